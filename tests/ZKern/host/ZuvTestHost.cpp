#include "ZuvTestHost.h"

#include <cstdio>
#include <cstdlib>

#include "ZuvEngine.h"
#include "ZuvHostConfig.h"

void ZuvEngineEnvironment::SetUp() { ASSERT_EQ(ZuvInitialize(0), S_OK); }

void ZuvEngineEnvironment::TearDown() { ZuvCleanup(); }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The log's debugger output shows on standard error, where a failing
  // test's report shows it (tests that check lines record it instead). The
  // log file is started afresh by every test process, as the game does.
  setenv("ZWIN_DEBUG_OUTPUT", "1", 0);
  std::remove("ZUV_log.txt");
  ::testing::AddGlobalTestEnvironment(new ZuvEngineEnvironment);
  return RUN_ALL_TESTS();
}
