// The log and the configuration before any engine starts, in a program
// that exports no configuration table: every channel writes to standard
// error (the console to standard output) with its mark, and there is no
// table and no store.
#include <gtest/gtest.h>

#include <string>

#include "ZuvConfig.h"
#include "ZuvLog.h"

namespace {

TEST(ZuvLogWithoutEngine, ChannelsWriteToTheStandardStreams) {
  ASSERT_FALSE(ZuvIsLogOpen());
  ::testing::internal::CaptureStderr();
  g_Global_LogContext.Stream(kZuvLogInfo) << "engine " << 1 << "\n";
  g_Global_LogContext.Stream(kZuvLogWarning) << "two\nlines\n";
  g_Global_LogContext.Stream(kZuvLogError).PrintF("%s %d\n", "error", 3);
  g_GlobalApp_LogContext.Info() << "app info\n";
  g_GlobalApp_LogContext.Warning() << "app warning\n";
  g_GlobalApp_LogContext.Error() << "app error\n";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "+ engine 1\n! two\n! lines\n* error 3\napp info\n***Warning : app warning\n"
            "***Error   : app error\n");
  ::testing::internal::CaptureStdout();
  g_Global_LogContext.Stream(kZuvLogConsole) << "console\n";
  g_GlobalApp_LogContext.Console() << "app console\n";
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "> console\napp console\n");
}

TEST(ZuvLogWithoutEngine, ANonExportingHostHasNoTableAndNoStore) {
  EXPECT_EQ(ZuvGetHostConfigTable(), nullptr);
  uint32_t size = 3;
  EXPECT_EQ(ZuvGetInternalConfigVar("ZString.ArenaSize", size), E_FAIL);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(ZuvGetConfigVar("AppName"), "");
  bool flag = true;
  EXPECT_EQ(ZuvGetConfigVar("AppName", flag), E_FAIL);
}

}  // namespace
