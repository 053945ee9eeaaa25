// The event hub: every event reaches every consumer once and in order,
// whoever pumps; scripted input with its manual clock and input scripts.
#include <cstdlib>
#include <filesystem>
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

// The environment of the test process, replaced for one case and put back.
class DisplayEnvironment {
 public:
  static constexpr const char* kNames[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "ZWIN_BACKEND"};
  DisplayEnvironment() {
    for (const char* name : kNames)
      if (const char* value = std::getenv(name)) m_kept.emplace_back(name, value);
    for (const char* name : kNames) unsetenv(name);
  }
  ~DisplayEnvironment() {
    for (const char* name : kNames) unsetenv(name);
    for (const auto& [name, value] : m_kept) setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::vector<std::pair<std::string, std::string>> m_kept;
};

struct DisplayCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> set;  // the rest unset
  bool missing;
  const char* why;  // a part of the reason; "" for any
  ZwinBackend backend;
};

// Left to the first use (or ZWIN_BACKEND=sdl), the back end is SDL only
// where a person could see its windows: a display named that SDL opens, or
// a driver asked for by name. Otherwise the windows fall back to the
// scripted back end and the layer says there is no display, and why; SDL's
// video is not left running. A back end chosen on purpose is no missing
// display.
TEST(HubWithoutDisplay, ABackEndNobodyCouldSeeIsAMissingDisplay) {
  const DisplayCase cases[] = {
      // What a person meets: none of the variables set, nothing forced.
      // SDL itself would choose its offscreen driver and run unseen.
      {"nothing set", {}, true, "neither DISPLAY nor WAYLAND_DISPLAY is set", ZwinBackend::Scripted},
      {"SDL asked for without a display", {{"ZWIN_BACKEND", "sdl"}}, true, "neither DISPLAY nor WAYLAND_DISPLAY",
       ZwinBackend::Scripted},
      {"an X11 driver asked for and no X server", {{"SDL_VIDEODRIVER", "x11"}}, true, "", ZwinBackend::Scripted},
      {"the offscreen driver asked for", {{"SDL_VIDEODRIVER", "offscreen"}}, false, "", ZwinBackend::Sdl},
      {"the scripted back end asked for", {{"ZWIN_BACKEND", "scripted"}}, false, "", ZwinBackend::Scripted},
  };
  for (const DisplayCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool missing = false;
    std::string why;
    ZwinBackend backend = ZwinBackend::Sdl;
    Uint32 videoLeft = 0;
    {
      DisplayEnvironment environment;
      for (const auto& [name, value] : c.set) setenv(name, value, 1);
      ZwinShutdown();
      missing = ZwinDisplayMissing(&why);
      backend = ZwinGetBackend();
      videoLeft = SDL_WasInit(SDL_INIT_VIDEO);
      ZwinShutdown();
    }
    EXPECT_EQ(missing, c.missing);
    EXPECT_EQ(backend, c.backend);
    if (c.missing) {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
      EXPECT_FALSE(why.empty());
      EXPECT_EQ(videoLeft, 0u);
    }
  }

  ZwinSetBackend(ZwinBackend::Scripted);
  EXPECT_FALSE(ZwinDisplayMissing());
  ZwinShutdown();
}

// A display named that cannot be opened: SDL goes on to its offscreen
// driver on its own, which shows nothing. (Where the machine has a console
// display, SDL may open that instead, which a person does see: the test
// skips there, in a suite of its own so that ctest shows the skip.)
TEST(HubFallbackWithoutDisplay, ADriverSdlFallsBackToThatShowsNothingIsAMissingDisplay) {
  std::error_code none;
  if (std::filesystem::exists("/dev/dri", none)) GTEST_SKIP() << "SDL may open the console's display here";
  bool missing = false;
  std::string why;
  Uint32 videoLeft = 0;
  {
    DisplayEnvironment environment;
    setenv("DISPLAY", ":4711", 1);
    ZwinShutdown();
    missing = ZwinDisplayMissing(&why);
    videoLeft = SDL_WasInit(SDL_INIT_VIDEO);
    ZwinShutdown();
  }
  EXPECT_TRUE(missing);
  EXPECT_NE(why.find("SDL fell back to its offscreen driver, which shows nothing"), std::string::npos) << why;
  EXPECT_EQ(videoLeft, 0u);
}

}  // namespace
