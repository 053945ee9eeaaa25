/*
 * Checks where OutputDebugString text goes. An installed hook gets each non-null text with its
 * context pointer until the hook is cleared. Standard error gets the text only when
 * ZWIN_DEBUG_OUTPUT is set or a debugger is attached.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "win/kernel.h"

TEST(DebugOutput, AHookRecordsEveryText) {
  std::vector<std::string> texts;
  ZwinSetDebugOutputHook([](const char* text, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(text);
  }, &texts);
  OutputDebugStringA("first line\n");
  OutputDebugString("second");
  // A null text does not reach the hook, so only two texts are recorded.
  OutputDebugStringA(nullptr);
  ZwinSetDebugOutputHook(nullptr, nullptr);
  OutputDebugStringA("not recorded");
  EXPECT_EQ(texts, (std::vector<std::string>{"first line\n", "second"}));
}

TEST(DebugOutput, GoesToStandardErrorOnlyWhenSwitchedOnOrDebugged) {
  unsetenv("ZWIN_DEBUG_OUTPUT");
  testing::internal::CaptureStderr();
  OutputDebugStringA("quiet\n");
  std::string quiet = testing::internal::GetCapturedStderr();
  // Under a debugger the quiet text may also reach standard error, so silence is checked only
  // without one.
  if (!IsDebuggerPresent()) {
    EXPECT_EQ(quiet, "");
  }

  setenv("ZWIN_DEBUG_OUTPUT", "1", 1);
  testing::internal::CaptureStderr();
  OutputDebugStringA("loud\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "loud\n");
  unsetenv("ZWIN_DEBUG_OUTPUT");
}
