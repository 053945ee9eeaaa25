// The event hub: every event reaches every consumer once and in order,
// whoever pumps; scripted input with its manual clock and input scripts.
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "win/kernel.h"

#include "UserTestSupport.h"
#include "win/zwin_display.h"

namespace {

using Hub = ScriptedTest;

TEST_F(Hub, EveryConsumerSeesEveryEventOnceInOrderWhoeverPumps) {
  HWND hwnd = MakeWindow("Hub", 0, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  Drain();
  std::vector<Uint32> first, second;
  int a = ZwinSubscribeEvents([&](const SDL_Event& e) { first.push_back(e.type); });
  int b = ZwinSubscribeEvents([&](const SDL_Event& e) { second.push_back(e.type); });
  ASSERT_NE(a, b);
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_A, true));
  ZwinInjectEvent(MotionEvent(hwnd, 1, 1));
  ZwinPumpEvents();  // as an input device reads its buffer
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_A, false));
  auto messages = Drain();  // as the message pump does
  ZwinPumpEvents();
  std::vector<Uint32> want{SDL_KEYDOWN, SDL_MOUSEMOTION, SDL_KEYUP};
  EXPECT_EQ(first, want);
  EXPECT_EQ(second, want);
  ASSERT_EQ(messages.size(), 3u) << "the window lost nothing either";
  EXPECT_EQ(messages[0].message, WM_KEYDOWN);
  EXPECT_EQ(messages[1].message, WM_MOUSEMOVE);
  EXPECT_EQ(messages[2].message, WM_KEYUP);
  ZwinUnsubscribeEvents(a);
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_B, true));
  ZwinPumpEvents();
  EXPECT_EQ(first.size(), 3u);
  EXPECT_EQ(second.size(), 4u);
}

TEST_F(Hub, AConsumerMayUnsubscribeWhileCalled) {
  std::vector<int> calls;
  int second = 0;
  int first = ZwinSubscribeEvents([&](const SDL_Event&) {
    calls.push_back(1);
    ZwinUnsubscribeEvents(second);
  });
  second = ZwinSubscribeEvents([&](const SDL_Event&) { calls.push_back(2); });
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_A, true));
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_A, false));
  ZwinPumpEvents();
  EXPECT_EQ(calls, (std::vector<int>{1, 1}));
  ZwinUnsubscribeEvents(first);
}

TEST_F(Hub, ScriptedEventsWaitForTheirTimeAndWaitingJumpsToIt) {
  HWND hwnd = MakeWindow("Hub", 0, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  Drain();
  ZwinSetClock(1000);
  ZwinInjectEventAt(1500, KeyEvent(SDL_SCANCODE_A, true));
  ZwinInjectEventAt(1200, KeyEvent(SDL_SCANCODE_B, true));
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  ZwinAdvanceClock(200);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>('B'));
  EXPECT_EQ(msg.time, 1200u);
  EXPECT_EQ(msg.hwnd, hwnd);
  EXPECT_TRUE(WaitMessage());
  EXPECT_EQ(ZwinGetClock(), 1500u);
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>('A'));
  EXPECT_EQ(GetMessageTime(), 1500);
}

TEST_F(Hub, AnInputScriptDrivesAWholeRun) {
  std::string path = ::testing::TempDir() + "zwin_input.txt";
  std::ofstream(path) << "# a short session\n"
                         "10 key down Left Alt\n"
                         "20 key down F4\n"
                         "30 move 4 5\n"
                         "40 button down left 4 5 2\n"
                         "50 wheel 0 -1\n"
                         "60 text \xC3\xA9t\xC3\xA9\n"
                         "70 close\n";
  HWND hwnd = MakeWindow("Hub", 0, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  Drain();
  std::string error;
  ASSERT_TRUE(ZwinLoadInputScript(path.c_str(), &error)) << error;
  ZwinSetIdleQuitDelay(20);
  std::vector<std::pair<DWORD, UINT>> got;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_PAINT) {
      ValidateRect(msg.hwnd, nullptr);
      continue;
    }
    got.emplace_back(msg.time, msg.message);
  }
  EXPECT_EQ(got, (std::vector<std::pair<DWORD, UINT>>{{10, WM_SYSKEYDOWN},
                                                      {20, WM_SYSKEYDOWN},
                                                      {30, WM_MOUSEMOVE},
                                                      {40, WM_LBUTTONDOWN},
                                                      {50, WM_MOUSEWHEEL},
                                                      {60, WM_SYSCHAR},
                                                      {60, WM_SYSCHAR},
                                                      {60, WM_SYSCHAR}}));
  EXPECT_FALSE(IsWindow(hwnd)) << "the close line closed the window";
}

TEST_F(Hub, AnInputScriptCountsFromItsBaseTime) {
  std::string path = ::testing::TempDir() + "zwin_based_input.txt";
  std::ofstream(path) << "0 key down A\n"
                         "100 key up A\n";
  ZwinSetClock(5000);
  std::string error;
  ASSERT_TRUE(ZwinLoadInputScript(path.c_str(), &error, ZwinGetClock())) << error;
  std::vector<std::pair<DWORD, Uint32>> seen;
  int token = ZwinSubscribeEvents([&](const SDL_Event& e) { seen.emplace_back(ZwinGetClock(), e.type); });
  ZwinPumpEvents();
  ZwinAdvanceClock(99);
  ZwinPumpEvents();
  ZwinAdvanceClock(1);
  ZwinPumpEvents();
  ZwinUnsubscribeEvents(token);
  EXPECT_EQ(seen, (std::vector<std::pair<DWORD, Uint32>>{{5000, SDL_KEYDOWN}, {5100, SDL_KEYUP}}));
}

TEST_F(Hub, ABrokenInputScriptSaysWhereAndQueuesNothing) {
  struct {
    const char* text;
    const char* where;
  } cases[] = {{"10 key down NoSuchKey\n", ":2: unknown key"},
               {"# fine\n10 move 1\n", ":3: move needs"},
               {"5 jump\n", ":2: unknown event"},
               {"-3 quit\n", ":2: expected a time"},
               {"10 button down left\n", ":2: button needs"}};
  for (auto& c : cases) {
    std::string path = ::testing::TempDir() + "zwin_bad_input.txt";
    std::ofstream(path) << "10 key down A\n" << c.text;
    std::string error;
    EXPECT_FALSE(ZwinLoadInputScript(path.c_str(), &error)) << c.text;
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(ZwinLoadInputScript("/no/such/file", &error));
  std::vector<Uint32> seen;
  int token = ZwinSubscribeEvents([&](const SDL_Event& e) { seen.push_back(e.type); });
  ZwinAdvanceClock(1000);
  ZwinPumpEvents();
  EXPECT_TRUE(seen.empty());
  ZwinUnsubscribeEvents(token);
}

// Under SDL the clock is the tick count: with the kernel's manual time a
// timed event waits until the tick count reaches it.
TEST(HubUnderSdl, TimedEventsWaitForTheTickCount) {
  ZwinSetManualTime(true, 1000000);
  ZwinSetBackend(ZwinBackend::Sdl);
  if (ZwinGetBackend() != ZwinBackend::Sdl) {
    ZwinShutdown();
    ZwinSetManualTime(false);
    GTEST_SKIP() << "SDL video is not available";
  }
  std::vector<std::pair<DWORD, Uint32>> seen;
  int token = ZwinSubscribeEvents([&](const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) seen.emplace_back(GetTickCount(), e.type);
  });
  EXPECT_EQ(ZwinGetClock(), 1000u);
  ZwinInjectEventAt(1100, KeyEvent(SDL_SCANCODE_A, false));
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_A, true));  // due now
  ZwinPumpEvents();
  ZwinAdvanceManualTime(99000);
  ZwinPumpEvents();
  ZwinAdvanceManualTime(1000);
  ZwinPumpEvents();
  ZwinUnsubscribeEvents(token);
  ZwinShutdown();
  ZwinSetManualTime(false);
  EXPECT_EQ(seen, (std::vector<std::pair<DWORD, Uint32>>{{1000, SDL_KEYDOWN}, {1100, SDL_KEYUP}}));
}

// Left to the first use, the back end is SDL when its video starts; when it
// does not (a driver asked for that cannot start: no X server named), the
// windows fall back to the scripted back end and the layer says that there
// is no display. A back end chosen on purpose is no missing display.
TEST(HubWithoutDisplay, AFailedVideoStartIsAMissingDisplay) {
  const char* names[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "ZWIN_BACKEND"};
  std::vector<std::pair<std::string, std::string>> kept;
  for (const char* name : names)
    if (const char* value = std::getenv(name)) kept.emplace_back(name, value);
  for (const char* name : names) unsetenv(name);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  ZwinShutdown();
  std::string why;
  const bool missing = ZwinDisplayMissing(&why);
  const ZwinBackend fellBackTo = ZwinGetBackend();
  ZwinShutdown();
  unsetenv("SDL_VIDEODRIVER");
  for (const auto& [name, value] : kept) setenv(name.c_str(), value.c_str(), 1);
  EXPECT_TRUE(missing);
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(fellBackTo, ZwinBackend::Scripted);

  ZwinSetBackend(ZwinBackend::Scripted);
  EXPECT_FALSE(ZwinDisplayMissing());
  ZwinShutdown();
}

}  // namespace
