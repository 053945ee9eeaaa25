// System parameters: the screen-saver and keep-awake switches, and the
// keyboard hook that is accepted and never called.
#include "UserTestSupport.h"

namespace {

using SystemSwitches = ScriptedTest;

// These tests check that SystemParametersInfoA and SetThreadExecutionState report and keep state
// as asked, and that a low-level keyboard hook is accepted but never called. The screen-saver flag
// first reads off, then holds what was set, and the work area follows ZwinSetScreenSize.
TEST_F(SystemSwitches, TheScreenSaverSettingIsKeptAndKeepAwakeReportsTheOldState) {
  BOOL active = TRUE;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  EXPECT_FALSE(active) << "the saver is off while the layer runs, as SDL keeps it";
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_SENDCHANGE));
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  EXPECT_TRUE(active);
  // A null output pointer fails.
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, nullptr, 0));
  BOOL old = TRUE;
  EXPECT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, &old, 0));
  EXPECT_FALSE(old);
  EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED), ES_CONTINUOUS);
  // Each call returns the previous flags, so this call gets back the three set by the one before.
  EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS), ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
  RECT work;
  ZwinSetScreenSize(800, 600);
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.right, 800);
  // An unknown action fails.
  EXPECT_FALSE(SystemParametersInfoA(0x1234, 0, nullptr, 0));
}

int g_hookCalls = 0;
LRESULT Hook(int, WPARAM, LPARAM) {
  ++g_hookCalls;
  return 1;
}

TEST_F(SystemSwitches, TheLowLevelKeyboardHookIsAcceptedAndNeverCalled) {
  HWND hwnd = MakeWindow("Hooked", 0, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  ASSERT_TRUE(hwnd);
  HHOOK hook = SetWindowsHookExA(WH_KEYBOARD_LL, Hook, nullptr, 0);
  ASSERT_TRUE(hook);
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_LALT, true));
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_TAB, true));
  auto got = Drain();
  EXPECT_EQ(got.size(), 2u) << "Alt+Tab still reaches the window";
  // Alt and Tab reach the window as two messages, and the hook is never called.
  EXPECT_EQ(g_hookCalls, 0);
  EXPECT_EQ(CallNextHookEx(hook, HC_ACTION, WM_KEYDOWN, 0), 0);
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  // Unhooking succeeds once; the second call on the same handle fails.
  EXPECT_FALSE(UnhookWindowsHookEx(hook));
}

}  // namespace
