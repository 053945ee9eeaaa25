// The log file "ZUV_log.txt": opened in the working folder as the engine
// starts, written line by line, completed when the log closes, by
// ZuvCleanup or as the process ends; a killed process keeps its lines; one
// that cannot be opened is told to the program and logged in the log, not
// on standard error. Each scenario runs in a fresh process in a temporary
// working folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "../engine/InFolder.h"
#include "../engine/StreamTestSupport.h"
#include "StartupTestSupport.h"
#include "ZuvEngine.h"
#include "ZuvLog.h"
#include "ZuvLogFile.h"
#include "ZuvLogCapture.h"

namespace {

// How many lines are the text behind a "%7d | " time stamp.
size_t CountStamped(const std::vector<std::string>& lines, const std::string& text) {
  size_t count = 0;
  for (const std::string& line : lines) {
    size_t stamp = ZuvLogCapture::StampLength(line);
    count += stamp != 0 && line.compare(stamp, std::string::npos, text) == 0 ? 1 : 0;
  }
  return count;
}

// "---------------- <word> log @ " and the time in asctime's form.
bool IsBanner(const std::string& line, const std::string& word) {
  std::string head = "---------------- " + word + " log @ ";
  if (line.rfind(head, 0) != 0) return false;
  std::tm when{};
  const char* end = strptime(line.c_str() + head.size(), "%a %b %d %H:%M:%S %Y", &when);
  return end && *end == '\0';
}

size_t CountBanners(const std::vector<std::string>& lines, const std::string& word) {
  size_t count = 0;
  for (const std::string& line : lines) count += IsBanner(line, word) ? 1 : 0;
  return count;
}

void GoldenLinesScenario() {
  TempFolder temp;
  InFolder folder(temp.Path());
  ZuvLogCapture capture;
  ASSERT_EQ(ZuvInitialize(0), S_OK);
  EXPECT_TRUE(ZuvIsLogFileOpen());
  g_GlobalApp_LogContext.Warning() << "low on fuel\n";
  g_GlobalApp_LogContext.Info() << "plain application line\n";
  // Without debugger output the file still gets every line.
  ZuvSetDebugOutEnableMask(0);
  g_Global_LogContext.Stream(kZuvLogError) << "for the file only\n";
  ZuvSetDebugOutEnableMask(0x3F);
  EXPECT_EQ(capture.Text().find("for the file only"), std::string::npos);
  // Every line is in the file as soon as it is written.
  EXPECT_EQ(CountStamped(ZuvSplitLines(temp.Read("ZUV_log.txt")), "* for the file only"), 1u);
  ZuvCleanup();

  std::string text = temp.Read("ZUV_log.txt");
  std::vector<std::string> lines = ZuvSplitLines(text);
  ASSERT_GE(lines.size(), 4u) << text;
  EXPECT_TRUE(IsBanner(lines.front(), "Start")) << lines.front();
  EXPECT_EQ(CountStamped(lines, "+ ZKern      | Initialising module 'Memory'"), 1u) << text;
  EXPECT_EQ(CountStamped(lines, "+ Initialising unit 'ZKern'"), 1u) << text;
  EXPECT_EQ(CountStamped(lines, "***Warning : low on fuel"), 1u) << text;
  EXPECT_EQ(CountStamped(lines, "plain application line"), 1u) << text;
  EXPECT_EQ(CountStamped(lines, "* for the file only"), 1u) << text;
  // The footer, then two blank lines.
  EXPECT_EQ(text.substr(text.size() - 3), "\n\n\n");
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(IsBanner(lines.back(), "End")) << lines.back();
  // The debugger output saw the same start.
  EXPECT_EQ(capture.Text().rfind("---------------- Start log @ ", 0), 0u);
}

TEST(LogFile, GoldenLinesAndTheMaskLeavesTheFileAlone) {
  RunInFreshProcess(&GoldenLinesScenario);
}

void SetUpAgainScenario() {
  TempFolder temp;
  InFolder folder(temp.Path());
  ASSERT_EQ(ZuvInitialize(0), S_OK);
  ZuvCleanup();
  EXPECT_FALSE(ZuvIsLogOpen());
  ASSERT_EQ(ZuvInitialize(0), S_OK);
  EXPECT_TRUE(ZuvIsLogOpen());
  g_GlobalApp_LogContext.Info() << "second session\n";
  ZuvCleanup();

  std::vector<std::string> lines = ZuvSplitLines(temp.Read("ZUV_log.txt"));
  EXPECT_EQ(CountBanners(lines, "Start"), 2u);
  EXPECT_EQ(CountBanners(lines, "End"), 2u);
  EXPECT_EQ(CountStamped(lines, "second session"), 1u);
}

TEST(LogFile, TheLogOpensAgainAfterCleanup) { RunInFreshProcess(&SetUpAgainScenario); }

void UnopenableFileScenario() {
  TempFolder temp;
  std::filesystem::create_directory(temp.PathOf("ZUV_log.txt"));
  InFolder folder(temp.Path());
  ZuvLogCapture capture;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ZuvInitialize(0), S_OK);
  // The failed open is a line of the log itself (here its debugger
  // output), not a raw line on standard error; the program is told.
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, "");
  EXPECT_TRUE(ZuvIsLogOpen());
  EXPECT_FALSE(ZuvIsLogFileOpen());
  g_GlobalApp_LogContext.Error() << "still logged\n";
  ExpectInOrder(capture.Lines(), {"* ZKern\\Win32Storage (326): Unable to open file! (ZUV_log.txt) mode = 10",
                                  "+ ZKern      | Initialising module 'Memory'",
                                  "***Error   : still logged"});
  ZuvCleanup();
  EXPECT_FALSE(ZuvIsLogFileOpen());
}

TEST(LogFile, AFileThatCannotBeOpenedDoesNotStopStartUpAndIsLoggedInTheLog) {
  RunInFreshProcess(&UnopenableFileScenario);
}

TEST(LogFileDeathTest, AKilledProcessKeepsEveryLineItLogged) {
  TempFolder temp;
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        std::filesystem::current_path(temp.Path());
        ZuvInitialize(0);
        g_GlobalApp_LogContext.Info() << "before the kill\n";
        g_GlobalApp_LogContext.Info() << "half a line";
        raise(SIGKILL);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  std::string text = temp.Read("ZUV_log.txt");
  std::vector<std::string> lines = ZuvSplitLines(text);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(IsBanner(lines.front(), "Start")) << lines.front();
  EXPECT_EQ(CountStamped(lines, "+ Initialising unit 'ZKern'"), 1u) << text;
  EXPECT_EQ(CountStamped(lines, "before the kill"), 1u) << text;
  // Nothing closed the log: no footer.
  EXPECT_EQ(CountBanners(lines, "End"), 0u) << text;
}

TEST(LogFileDeathTest, AProcessEndingWithoutCleanupStillCompletesTheFile) {
  TempFolder temp;
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        std::filesystem::current_path(temp.Path());
        ZuvInitialize(0);
        g_GlobalApp_LogContext.Info() << "last words\n";
        ZuvFatalError("gone", 3);
      },
      ::testing::ExitedWithCode(999 & 0xFF), "");
  std::string text = temp.Read("ZUV_log.txt");
  std::vector<std::string> lines = ZuvSplitLines(text);
  EXPECT_EQ(CountStamped(lines, "last words"), 1u) << text;
  EXPECT_EQ(CountStamped(lines, "* ZKern      | FATAL ERROR: gone (00000003)"), 1u) << text;
  EXPECT_EQ(CountBanners(lines, "End"), 1u) << text;
}

}  // namespace
