// The event mapper over the window layer's scripted back end: messages
// posted to a window or made from injected input reach the window
// procedure, which offers them to the mapper; the pump then hands the events
// to a recording dispatcher.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "IZWin32EventMapper.h"
#include "ZHostTestSupport.h"
#include "ZHostUnit.h"
#include "ZKeyboardEvent.h"
#include "ZWin32EventMapper.h"
#include "win/user.h"
#include "win/zwin_user.h"

namespace {

// One record for each time the window procedure offers a message to the mapper while a test is
// running: the message and the mapper's answer.
struct Offered {
  UINT message;
  int32_t handled;
};

// Builds the scripted back end, a mapper and a visible popup window for each test. The window
// procedure is static, so it reaches the running fixture through s_test and records every offer in
// m_offered.
class MapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The back end is chosen before any window call below, so the class, the window and later
    // injected input all go through the scripted one.
    ZwinSetBackend(ZwinBackend::Scripted);
    ZwinSetIdleQuitDelay(200);
    m_mapper = Create<IZWin32EventMapper>(CLSID_ZWin32EventMapper, IID_IZWin32EventMapper);
    ASSERT_TRUE(m_mapper.Get());
    WNDCLASSA wc{};
    // Class registration takes a plain function pointer, which is why WindowProc is static and
    // finds the fixture through s_test.
    wc.lpfnWndProc = &MapperTest::WindowProc;
    wc.lpszClassName = "ZHostMapperTest";
    ASSERT_NE(RegisterClassA(&wc), 0);
    m_hwnd = CreateWindowExA(0, "ZHostMapperTest", "mapper", WS_POPUP | WS_VISIBLE, 100, 50, 640,
                             480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(m_hwnd);
    // What creating the window brought goes by before the mapper listens.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    // s_test is set only after the creation messages are drained. Those messages therefore reach
    // DefWindowProcA alone, and m_offered starts empty. Setting it earlier would queue creation
    // events for the first Pump to hand out.
    s_test = this;
  }

  void TearDown() override {
    // Cleared first, so the messages that DestroyWindow sends go straight to the default procedure
    // and never reach a mapper that is about to be released.
    s_test = nullptr;
    // The close tests have already destroyed the window, so IsWindow guards against destroying it
    // twice.
    if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
    m_mapper.Release();
    ZwinShutdown();
  }

  // The renderer's window procedure does this: offer the message to the
  // mapper (no listener, so events queue) and answer 0 when it was handled.
  static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Outside the span from the end of SetUp to the start of TearDown, messages skip the mapper.
    if (s_test) {
      // The null listener makes the mapper queue its events until Pump. A nonzero answer returns 0
      // and skips the default procedure. The close cases depend on an answer of 0, so that
      // DefWindowProcA goes on to destroy the window.
      int32_t handled =
          s_test->m_mapper->HandleMessage(nullptr, &s_test->m_window, hwnd, message, wParam, lParam);
      // Messages sent directly, such as those from SendMessageA or the window's destruction, are
      // recorded here too, not only the pumped ones.
      s_test->m_offered.push_back(Offered{message, handled});
      if (handled) return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }

  // What the mapper answered for the last offer of the message, -1 if never.
  int32_t HandledAnswer(UINT message) const {
    // The search runs newest first, so a message offered twice reports its latest answer. The -1
    // result keeps "never offered" apart from "answered 0".
    for (auto it = m_offered.rbegin(); it != m_offered.rend(); ++it) {
      if (it->message == message) return it->handled;
    }
    return -1;
  }

  // Pumps once with the recording dispatcher.
  int32_t Pump() { return m_mapper->Pump(&m_dispatcher); }

  // Non-null only between the end of SetUp and the start of TearDown.
  static MapperTest* s_test;
  ZuvPtr<IZWin32EventMapper> m_mapper;
  HWND m_hwnd = nullptr;
  // Only its address matters: each event must carry &m_window as its window.
  int m_window = 0;  // stands for the renderer's window object
  std::vector<Offered> m_offered;
  // Keeps the events in the order they arrive. Descriptions gives their text forms, which the
  // tests compare.
  RecordingDispatcher m_dispatcher;
};

MapperTest* MapperTest::s_test = nullptr;

// One row of the message table. The event field holds the dispatcher's description of the single
// expected event.
struct MessageCase {
  const char* name;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  const char* event;  // null: no event, the message is left to the default procedure
};

// Each message is posted alone and pumped once. It must give exactly one event and an answer of 1,
// or, when its row has no event, no event and an answer of 0.
TEST_F(MapperTest, TurnsEachMessageOfTheTableIntoItsEvent) {
  // The low word holds the key-state flags and the high word says which extra button. In the
  // table, MK_XBUTTON1 shows as mods 0x20 and MK_XBUTTON2 as 0x40.
  const WPARAM x1 = MAKEWPARAM(MK_XBUTTON1, XBUTTON1);
  const WPARAM x2 = MAKEWPARAM(MK_XBUTTON2, XBUTTON2);
  // The table fixes the mapping. Mods: left 0x01, right 0x02, shift 0x04, control 0x08, middle
  // 0x10, Alt 0x80 on the system key down. Buttons: left 0, middle 1, right 2, extras 4 and 5.
  // Mouse types: 0 move or wheel, 1 double click, 2 down, 3 up. Window types: 0 shown, 1 hidden, 2
  // size, 3 activate, 4 deactivate. Coordinates are read as signed 16-bit, so MAKELPARAM(10, -20)
  // becomes (10,-20). A WHEEL_DELTA of plus or minus one gives wheel 1 or -1.
  const MessageCase cases[] = {
      {"resize", WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480), "window type 2 size 640x480"},
      {"deactivate", WM_ACTIVATE, WA_INACTIVE, 0, "window type 4 size 0x0"},
      {"activate by click", WM_ACTIVATE, WA_CLICKACTIVE, 0, "window type 3 size 0x0"},
      {"shown", WM_SHOWWINDOW, 1, 0, "window type 0 size 0x0"},
      {"hidden", WM_SHOWWINDOW, 0, 0, "window type 1 size 0x0"},
      {"key down", WM_KEYDOWN, 'A', 0x001E0001, "key 0x41 down mods 0x00"},
      {"key up", WM_KEYUP, 'A', 0xC01E0001, "key 0x41 up mods 0x00"},
      {"system key down", WM_SYSKEYDOWN, VK_RETURN, 0x201C0001, "key 0x0D down mods 0x80"},
      {"system key up", WM_SYSKEYUP, VK_RETURN, 0xE01C0001, "key 0x0D up mods 0x00"},
      {"move", WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(10, -20),
       "mouse type 0 button 0 at (10,-20) mods 0x04 wheel 0"},
      {"left down", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4),
       "mouse type 2 button 0 at (3,4) mods 0x01 wheel 0"},
      {"right down", WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 40),
       "mouse type 2 button 2 at (30,40) mods 0x02 wheel 0"},
      {"middle down", WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(1, 2),
       "mouse type 2 button 1 at (1,2) mods 0x10 wheel 0"},
      {"first extra down", WM_XBUTTONDOWN, x1, MAKELPARAM(5, 6),
       "mouse type 2 button 4 at (5,6) mods 0x20 wheel 0"},
      {"left up", WM_LBUTTONUP, 0, MAKELPARAM(3, 4), "mouse type 3 button 0 at (3,4) mods 0x00 wheel 0"},
      {"right up", WM_RBUTTONUP, MK_SHIFT, MAKELPARAM(3, 4),
       "mouse type 3 button 2 at (3,4) mods 0x04 wheel 0"},
      {"middle up", WM_MBUTTONUP, 0, MAKELPARAM(-1, -2),
       "mouse type 3 button 1 at (-1,-2) mods 0x00 wheel 0"},
      {"second extra up", WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), MAKELPARAM(5, 6),
       "mouse type 3 button 5 at (5,6) mods 0x00 wheel 0"},
      {"left double click", WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(7, 8),
       "mouse type 1 button 0 at (7,8) mods 0x01 wheel 0"},
      {"right double click", WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(7, 8),
       "mouse type 1 button 2 at (7,8) mods 0x02 wheel 0"},
      {"middle double click", WM_MBUTTONDBLCLK, MK_MBUTTON, MAKELPARAM(7, 8),
       "mouse type 1 button 1 at (7,8) mods 0x10 wheel 0"},
      {"second extra double click", WM_XBUTTONDBLCLK, x2, MAKELPARAM(7, 8),
       "mouse type 1 button 5 at (7,8) mods 0x40 wheel 0"},
      {"wheel away", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(300, 200),
       "mouse type 0 button 0 at (300,200) mods 0x00 wheel 1"},
      {"wheel towards with control", WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -WHEEL_DELTA),
       MAKELPARAM(-300, 20), "mouse type 0 button 0 at (-300,20) mods 0x08 wheel -1"},
      {"character", WM_CHAR, 'a', 0, nullptr},
      {"application message", WM_USER + 1, 1, 2, nullptr},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both recorders are reset, so the checks below see only this row.
    m_dispatcher.Clear();
    m_offered.clear();
    // Posted rather than sent, so the message reaches the window procedure only through the pump's
    // dispatch.
    ASSERT_TRUE(PostMessageA(m_hwnd, c.message, c.wParam, c.lParam));
    // Pump answers 0 when it meets no quit.
    EXPECT_EQ(Pump(), 0);
    if (!c.event) {
      EXPECT_TRUE(m_dispatcher.Events().empty());
      EXPECT_EQ(HandledAnswer(c.message), 0);
      continue;
    }
    // An ASSERT, because Events()[0] below needs exactly one event.
    ASSERT_EQ(m_dispatcher.Descriptions(), std::vector<std::string>{c.event});
    IZEvent* event = m_dispatcher.Events()[0].Get();
    EXPECT_EQ(event->GetWindow(), &m_window);
    EXPECT_EQ(event->GetUserValue(), 0);
    EXPECT_EQ(HandledAnswer(c.message), 1);
  }
}

// The close arrives as injected device input for this window, and the mapper is offered it as
// WM_CLOSE. It queues window type 5 but answers 0, so the default procedure destroys the window.
// The search uses find rather than an exact match because the destruction can bring more events.
TEST_F(MapperTest, CloseQueuesItsEventAndLetsTheDefaultProcedureDestroyTheWindow) {
  ZwinInjectEvent([this] {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = ZwinGetWindowId(m_hwnd);
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    return e;
  }());
  EXPECT_EQ(Pump(), 0);
  const auto events = m_dispatcher.Descriptions();
  EXPECT_NE(std::find(events.begin(), events.end(), "window type 5 size 0x0"), events.end());
  EXPECT_EQ(HandledAnswer(WM_CLOSE), 0);
  EXPECT_FALSE(IsWindow(m_hwnd));
}

// Every key carries KMOD_NUM. The expected mods in the device test show only the Alt bit, so num
// lock does not reach the mods.
SDL_Event Key(SDL_Scancode scancode, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = SDL_SCANCODE_TO_KEYCODE(scancode);
  e.key.keysym.mod = KMOD_NUM;
  return e;
}

// Injected device input becomes messages only inside Pump, and the events reach the dispatcher in
// injection order.
TEST_F(MapperTest, InputFromTheDevicesArrivesInOrderAfterThePump) {
  const uint32_t window = ZwinGetWindowId(m_hwnd);
  // clicks = 1 keeps each press a single click rather than a double one.
  auto button = [window](Uint8 which, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window;
    e.button.button = which;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
  };
  // With SDL_MOUSEWHEEL_NORMAL the sign of y is kept, so 1 and -1 show as wheel 1 and wheel -1.
  auto wheel = [window](int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window;
    e.wheel.y = y;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
  };
  // Alt+Return, then the right button pressed and the middle one released,
  // then one notch of the wheel each way.
  ZwinInjectEvent(Key(SDL_SCANCODE_LALT, true));
  // Return pressed while Alt is held is expected as a system key with mods 0x80. Its release shows
  // mods 0x00, though Alt is still down.
  ZwinInjectEvent(Key(SDL_SCANCODE_RETURN, true));
  ZwinInjectEvent(Key(SDL_SCANCODE_RETURN, false));
  ZwinInjectEvent(Key(SDL_SCANCODE_LALT, false));
  ZwinInjectEvent(button(SDL_BUTTON_RIGHT, true, 30, 40));
  // The middle button was never pressed; its release still gives an up event.
  ZwinInjectEvent(button(SDL_BUTTON_MIDDLE, false, 30, 40));
  ZwinInjectEvent(wheel(1));
  ZwinInjectEvent(wheel(-1));
  EXPECT_EQ(Pump(), 0);

  // Plain moves that come with the clicks are left out, and so are the
  // positions (the wheel's are screen coordinates).
  std::vector<std::string> got;
  for (const std::string& d : m_dispatcher.Descriptions()) {
    // rfind with position 0 tests for a prefix. Type 0 events without wheel motion are plain moves
    // and are dropped, while wheel events, also type 0, are kept.
    if (d.rfind("mouse type 0", 0) == 0 && d.find("wheel 0") != std::string::npos) continue;
    const size_t at = d.find(" at (");
    // Cuts from " at (" through the closing parenthesis. For example, "mouse type 2 button 2 at
    // (30,40) mods 0x02 wheel 0" becomes "mouse type 2 button 2 mods 0x02 wheel 0".
    got.push_back(at == std::string::npos ? d : d.substr(0, at) + d.substr(d.find(')', at) + 1));
  }
  const std::vector<std::string> want = {
      "key 0x12 down mods 0x80",  "key 0x0D down mods 0x80", "key 0x0D up mods 0x00",
      "key 0x12 up mods 0x00",
      // The right button stays held: its key flag comes with what follows.
      "mouse type 2 button 2 mods 0x02 wheel 0", "mouse type 3 button 1 mods 0x02 wheel 0",
      "mouse type 0 button 0 mods 0x02 wheel 1", "mouse type 0 button 0 mods 0x02 wheel -1"};
  EXPECT_EQ(got, want);
}

// The first Pump meets WM_QUIT after A's message has been offered, returns 1 and hands out
// nothing. The next Pump then delivers A's queued event together with B's.
TEST_F(MapperTest, AQuitStopsThePumpAndLeavesTheQueuedEventsForTheNext) {
  PostMessageA(m_hwnd, WM_KEYDOWN, 'A', 0);
  // A null window makes this a thread message, which no window procedure sees.
  PostMessageA(nullptr, WM_QUIT, 0, 0);
  PostMessageA(m_hwnd, WM_KEYDOWN, 'B', 0);
  EXPECT_EQ(Pump(), 1);
  EXPECT_TRUE(m_dispatcher.Events().empty());
  EXPECT_EQ(Pump(), 0);
  EXPECT_EQ(m_dispatcher.Descriptions(),
            (std::vector<std::string>{"key 0x41 down mods 0x00", "key 0x42 down mods 0x00"}));
}

// With translation off, every offered message, even an application message, is answered 1. It
// becomes a system event described as message in hex, then wParam and lParam in decimal.
TEST_F(MapperTest, WithoutTranslationEveryMessageBecomesOneSystemEvent) {
  EXPECT_TRUE(m_mapper->GetTranslate());
  EXPECT_EQ(m_mapper->SetTranslate(false), S_OK);
  EXPECT_FALSE(m_mapper->GetTranslate());
  // The scripted clock fixes the message time, so the event's MSG must carry exactly 5000.
  ZwinSetClock(5000);
  PostMessageA(m_hwnd, WM_USER + 3, 1, 2);
  // WM_KEYDOWN is 0x0100 and 'A' shows as 65, so the expected text is "system 0x0100 65 7".
  PostMessageA(m_hwnd, WM_KEYDOWN, 'A', 7);
  EXPECT_EQ(Pump(), 0);
  EXPECT_EQ(m_dispatcher.Descriptions(),
            (std::vector<std::string>{"system 0x0403 1 2", "system 0x0100 65 7"}));
  EXPECT_EQ(HandledAnswer(WM_USER + 3), 1);
  EXPECT_EQ(HandledAnswer(WM_KEYDOWN), 1);
  auto system = As<IZWin32SystemEvent>(m_dispatcher.Events()[0].Get(), IID_IZWin32SystemEvent);
  ASSERT_TRUE(system.Get());
  EXPECT_EQ(system->GetMessage()->hwnd, m_hwnd);
  EXPECT_EQ(system->GetMessage()->time, 5000u);

  // A message sent to the window procedure outside the pump is the one the
  // event carries, not the message the pump took last.
  m_dispatcher.Clear();
  // SendMessageA calls the window procedure at once, bypassing the queue. The event still waits
  // for the next Pump and carries WM_USER + 9, shown as 0x0409.
  SendMessageA(m_hwnd, WM_USER + 9, 3, 4);
  EXPECT_EQ(Pump(), 0);
  EXPECT_EQ(m_dispatcher.Descriptions(), std::vector<std::string>{"system 0x0409 3 4"});

  // The close request is still left to the default procedure; what the
  // window's destruction sends comes as system events behind it.
  m_dispatcher.Clear();
  PostMessageA(m_hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(Pump(), 0);
  const auto events = m_dispatcher.Descriptions();
  ASSERT_FALSE(events.empty());
  // WM_CLOSE (0x0010) comes first. WM_DESTROY (0x0002), which the default procedure's destruction
  // sends, is only required to appear somewhere after it.
  EXPECT_EQ(events.front(), "system 0x0010 0 0");
  EXPECT_NE(std::find(events.begin(), events.end(), "system 0x0002 0 0"), events.end());
  EXPECT_EQ(HandledAnswer(WM_CLOSE), 0);
  EXPECT_FALSE(IsWindow(m_hwnd));
}

// With a listener, HandleMessage delivers the event during the call itself, with no pump.
TEST_F(MapperTest, EventsGoStraightToAGivenListenerAndTheQueueDiesWithTheMapper) {
  // A baseline of live keyboard events, compared against after each step.
  const uint32_t before = ZKeyboardEvent::c_class.GetInstanceCount();
  EXPECT_EQ(m_mapper->HandleMessage(&m_dispatcher, &m_window, m_hwnd, WM_KEYDOWN, 'C', 0), 1);
  ASSERT_EQ(m_dispatcher.Descriptions(), std::vector<std::string>{"key 0x43 down mods 0x00"});
  m_dispatcher.Clear();  // the dispatcher held the only reference
  // Back to the baseline, so the mapper kept no reference to a delivered event.
  EXPECT_EQ(ZKeyboardEvent::c_class.GetInstanceCount(), before);

  // Without a listener they wait; a pump without one keeps them waiting.
  EXPECT_EQ(m_mapper->HandleMessage(nullptr, &m_window, m_hwnd, WM_KEYDOWN, 'D', 0), 1);
  EXPECT_EQ(m_mapper->HandleMessage(nullptr, &m_window, m_hwnd, WM_KEYUP, 'D', 0), 1);
  // A pump without a listener hands nothing out, so both events stay queued and stay alive.
  EXPECT_EQ(m_mapper->Pump(nullptr), 0);
  EXPECT_EQ(ZKeyboardEvent::c_class.GetInstanceCount(), before + 2);
  m_mapper.Release();
  // Releasing the mapper frees the queued events.
  EXPECT_EQ(ZKeyboardEvent::c_class.GetInstanceCount(), before);
}

// Checks the mapper's class record: its name, category and unit. The record names itself as its
// super class. The mapper answers IUnknown but neither the typed-object nor the dispatcher
// interface.
TEST(ZWin32EventMapper, RecordAndInterfaces) {
  ZuvPtr<IZWin32EventMapper> mapper =
      Create<IZWin32EventMapper>(CLSID_ZWin32EventMapper, IID_IZWin32EventMapper);
  ASSERT_TRUE(mapper.Get());
  ZuvClass* record = mapper->GetClass();
  EXPECT_EQ(record, &ZWin32EventMapper::c_class);
  EXPECT_STREQ(record->GetClassName(), "ZWin32EventMapper");
  EXPECT_EQ(record->GetSuperClass(), record);
  EXPECT_EQ(record->GetCategory(), kComponentCategoryClass);
  EXPECT_EQ(record->GetUnit(), &g_ZHostUnit);
  EXPECT_TRUE(Answers(mapper, IID_IUnknown));
  EXPECT_FALSE(Answers(mapper, IID_IZTypedObject));
  EXPECT_FALSE(Answers(mapper, IID_IZEventDispatcher));
}

}  // namespace
