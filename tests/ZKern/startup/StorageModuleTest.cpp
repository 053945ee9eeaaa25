// The "Storage" module of ZKern: its cleanup lets go of the default storage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../engine/StreamTestSupport.h"
#include "IZStream.h"
#include "ZuvEngine.h"
#include "ZuvLogCapture.h"
#include "ZuvStorage.h"

namespace {

// The storage is set only after ZuvInitialize, and ZuvSetDefaultStorage takes one reference (refs
// goes from 0 to 1). ZuvCleanup must drop it back to 0. The log positions check the cleanup order:
// 'ZuvClass', then 'Storage', then 'Memory'. A line that is missing gives npos, which is larger
// than any found position.
void CleanupReleasesTheDefaultStorageScenario() {
  ScriptedStorage storage(E_FAIL);
  ZuvLogCapture capture;
  ASSERT_EQ(ZuvInitialize(0), S_OK);
  ZuvSetDefaultStorage(&storage);
  EXPECT_EQ(storage.refs, 1);
  EXPECT_EQ(ZuvGetDefaultStorage(), &storage);
  ZuvCleanup();
  // The capture is read after ZuvCleanup, so it holds the cleanup lines.
  const std::string& log = capture.Text();
  EXPECT_EQ(storage.refs, 0);
  size_t classModule = log.find("Cleanup module 'ZuvClass'");
  size_t storageModule = log.find("Cleanup module 'Storage'");
  size_t memoryModule = log.find("Cleanup module 'Memory'");
  EXPECT_LT(classModule, storageModule) << log;
  EXPECT_LT(storageModule, memoryModule) << log;
}

TEST(StorageModule, CleanupReleasesTheDefaultStorage) {
  // The engine is started here, so the scenario runs in a child process. Any failure makes that
  // child exit with 1 instead of 0.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CleanupReleasesTheDefaultStorageScenario();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
