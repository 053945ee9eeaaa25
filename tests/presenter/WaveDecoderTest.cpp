// The two codings of compressed sounds, against reference decoders written
// from their formulas, and the generated 8-bit delta tables.
#include <gtest/gtest.h>

#include "WaveDecoders.h"
#include "WaveTestSupport.h"

namespace {

using wave_test::DecodeDelta8Reference;
using wave_test::DecodeImaReference;
using wave_test::Noise;
using wave_test::Samples16;

std::vector<int16_t> Ima(const std::vector<uint8_t>& data, int channels) {
  std::vector<uint8_t> out(data.size() * 4);
  CAdpcmState state[2];
  if (channels == 1) DecodeImaMono(data.data(), out.data(), data.size() * 2, state[0]);
  else DecodeImaStereo(data.data(), out.data(), data.size(), state);
  return Samples16(out);
}

std::vector<int16_t> Delta8(const std::vector<uint8_t>& data, int channels) {
  std::vector<uint8_t> out(data.size() * 2);
  CAdpcmState state[2];
  if (channels == 1) DecodeDelta8Mono(data.data(), out.data(), data.size(), state[0]);
  else DecodeDelta8Stereo(data.data(), out.data(), data.size() / 2, state);
  return Samples16(out);
}

TEST(WaveDecoderTest, Delta8TablesFollowTheirFormulas) {
  BuildDelta8Tables();
  EXPECT_EQ(Delta8Step(0), 127);
  EXPECT_EQ(Delta8Step(24960), 32767);
  for (int k = 0; k <= 44; ++k) EXPECT_EQ(Delta8IndexMove(k), -1) << k;
  EXPECT_GT(Delta8IndexMove(45), 0);
  EXPECT_EQ(Delta8IndexMove(127), 128);
  for (int k = 0; k < 128; ++k) EXPECT_EQ(Delta8IndexMove(k + 128), Delta8IndexMove(k)) << k;

  const wave_test::RefDelta8Tables& ref = wave_test::Delta8Reference();
  int mismatches = 0;
  for (int i = 0; i < kDelta8StepCount; ++i) {
    if (Delta8Step(i) != ref.step[i]) ++mismatches;
    if (i > 0) {
      ASSERT_GE(Delta8Step(i), Delta8Step(i - 1)) << i;
    }
  }
  EXPECT_EQ(mismatches, 0);
  for (int k = 0; k < kDelta8IndexCount; ++k) EXPECT_EQ(Delta8IndexMove(k), ref.move[k]) << k;
}

TEST(WaveDecoderTest, ImaNibblesDecodeHighFirst) {
  // 0x7F: nibble 7 from (0, 0) gives 7/8 + 7 + 7/2 + 7/4 = 11 with the index
  // moving to 8; nibble 15 then subtracts 16/8 + 16 + 8 + 4 = 30. 0x08:
  // nibble 0 adds 34/8 = 4, nibble 8 subtracts 31/8 = 3.
  EXPECT_EQ(Ima({0x7F, 0x08}, 1), (std::vector<int16_t>{11, -19, -15, -18}));
  // Stereo pairs: the high nibbles make the first frame, the low ones the
  // next; each channel keeps its own state (left: 7 then 0 at index 8,
  // adding 16/8; right: 0 then 7).
  EXPECT_EQ(Ima({0x70, 0x07}, 2), (std::vector<int16_t>{11, 0, 13, 11}));
}

TEST(WaveDecoderTest, CodingsMatchTheReferenceDecoders) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    int channels;
  };
  std::vector<uint8_t> loud(600, 0x77);  // every nibble a large positive step: clips at 32767
  std::vector<uint8_t> falling(600, 0xC0);  // delta: bit 7 subtracts, bit 6 adds the step
  const Case cases[] = {
      {"noise", Noise(4000, 1), 1},
      {"noise stereo", Noise(4000, 2), 2},
      {"clipping", loud, 1},
      {"clipping down", falling, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ima(c.data, c.channels), DecodeImaReference(c.data, c.channels)) << "IMA " << c.name;
    EXPECT_EQ(Delta8(c.data, c.channels), DecodeDelta8Reference(c.data, c.channels)) << "delta " << c.name;
  }
  EXPECT_EQ(Ima(loud, 1).back(), 32767);
  EXPECT_EQ(Delta8(falling, 1).back(), -32768);
}

}  // namespace
