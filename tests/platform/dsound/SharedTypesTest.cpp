// The wave format and the 3D vector are declared by more than one platform
// header; a file that includes them together must compile and agree.
#include <gtest/gtest.h>

#include "win/winmm.h"
#include "win/d3d8types.h"
#include "win/dsound.h"

TEST(SharedTypes, HeadersDeclareTheSameRecords) {
  EXPECT_EQ(sizeof(WAVEFORMATEX), 18u);
  EXPECT_EQ(offsetof(WAVEFORMATEX, nAvgBytesPerSec), 8u);
  EXPECT_EQ(sizeof(D3DVECTOR), 12u);
  EXPECT_EQ(WAVE_FORMAT_PCM, 1);
}
