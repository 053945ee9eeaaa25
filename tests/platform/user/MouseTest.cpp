// SDL mouse events become mouse messages in client coordinates with their
// key flags; the wheel carries screen coordinates; double clicks only for
// classes that ask for them; WM_SETCURSOR comes before each mouse message.
#include "UserTestSupport.h"

namespace {

// Each table row injects its setup events and drains their messages, then injects one event and
// expects exactly one message with the given wParam and lParam. Button and move positions are in
// client coordinates of a window whose client area starts at (100, 50), while the wheel's lParam
// is the last position in screen coordinates. wParam carries MK_ flags for the buttons and
// modifier keys held, with the wheel delta in its high word. Separate tests cover double clicks
// under CS_DBLCLKS, WM_SETCURSOR sent on removal, and routing to the window an event names.
struct MouseCase {
  const char* name;
  std::vector<SDL_Event (*)(HWND)> before;  // events whose messages are not checked
  // Builders take the window because each mouse event names the window it belongs to.
  SDL_Event (*event)(HWND);
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class MouseTranslation : public ScriptedTest, public ::testing::WithParamInterface<MouseCase> {};

// The window's client area starts at (100, 50) on the screen.
TEST_P(MouseTranslation, GivesMessageFlagsAndPosition) {
  const MouseCase& c = GetParam();
  HWND hwnd = MakeWindow("Mouse", 0, WS_POPUP | WS_VISIBLE, 100, 50, 320, 200);
  ASSERT_TRUE(hwnd);
  // Setup events run first and their messages are discarded, leaving buttons or keys held for the
  // checked event.
  for (auto make : c.before) ZwinInjectEvent(make(hwnd));
  Drain();
  ZwinInjectEvent(c.event(hwnd));
  auto got = Drain();
  ASSERT_EQ(got.size(), 1u) << c.name;
  EXPECT_EQ(got[0].hwnd, hwnd);
  EXPECT_EQ(got[0].message, c.message) << c.name;
  EXPECT_EQ(got[0].wParam, c.wParam) << c.name;
  EXPECT_EQ(got[0].lParam, c.lParam) << c.name;
}

SDL_Event Move(HWND h) { return MotionEvent(h, 10, 20); }
SDL_Event MoveNegative(HWND h) { return MotionEvent(h, -5, 7); }
SDL_Event LeftDown(HWND h) { return ButtonEvent(h, SDL_BUTTON_LEFT, true, 3, 4); }
SDL_Event LeftUp(HWND h) { return ButtonEvent(h, SDL_BUTTON_LEFT, false, 3, 4); }
SDL_Event RightDown(HWND h) { return ButtonEvent(h, SDL_BUTTON_RIGHT, true, 30, 40); }
SDL_Event MiddleDown(HWND h) { return ButtonEvent(h, SDL_BUTTON_MIDDLE, true, 1, 2); }
SDL_Event MiddleUp(HWND h) { return ButtonEvent(h, SDL_BUTTON_MIDDLE, false, 1, 2); }
SDL_Event X1Down(HWND h) { return ButtonEvent(h, SDL_BUTTON_X1, true, 5, 6); }
SDL_Event X2Up(HWND h) { return ButtonEvent(h, SDL_BUTTON_X2, false, 5, 6); }
// The trailing 2 is the click count, passed the same way as in the double-click test.
SDL_Event SecondLeftClick(HWND h) { return ButtonEvent(h, SDL_BUTTON_LEFT, true, 3, 4, 2); }
// One notch is 120 in the high word of wParam, and a negative y gives -120.
SDL_Event WheelAway(HWND h) { return WheelEvent(h, 0, 1); }
SDL_Event WheelToward(HWND h) { return WheelEvent(h, 0, -1); }
// The flipped flag reverses direction, so 2 notches give -240.
SDL_Event WheelFlipped(HWND h) { return WheelEvent(h, 0, 2, true); }
SDL_Event WheelSideways(HWND h) { return WheelEvent(h, 1, 0); }
SDL_Event ShiftDown(HWND) { return KeyEvent(SDL_SCANCODE_LSHIFT, true); }
SDL_Event ControlDown(HWND) { return KeyEvent(SDL_SCANCODE_RCTRL, true); }

// Worked example: "wheel with the right button" moves to (10, 20) and then presses the right
// button at (30, 40). The wheel therefore reports screen position (130, 90), with MK_RBUTTON in
// the low word. Extra buttons put XBUTTON1 or XBUTTON2 in the high word of wParam. Without
// CS_DBLCLKS, a press with click count 2 stays WM_LBUTTONDOWN.
INSTANTIATE_TEST_SUITE_P(
    Table, MouseTranslation,
    ::testing::Values(
        MouseCase{"move", {}, Move, WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)},
        MouseCase{"move left of the client area", {}, MoveNegative, WM_MOUSEMOVE, 0, MAKELPARAM(-5, 7)},
        MouseCase{"move with the left button held", {LeftDown}, Move, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 20)},
        MouseCase{"move with shift", {ShiftDown}, Move, WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(10, 20)},
        MouseCase{"left down", {}, LeftDown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4)},
        MouseCase{"left up", {LeftDown}, LeftUp, WM_LBUTTONUP, 0, MAKELPARAM(3, 4)},
        MouseCase{"right down with control and left held", {ControlDown, LeftDown}, RightDown, WM_RBUTTONDOWN,
                  MK_RBUTTON | MK_LBUTTON | MK_CONTROL, MAKELPARAM(30, 40)},
        MouseCase{"middle down", {}, MiddleDown, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(1, 2)},
        MouseCase{"middle up", {MiddleDown}, MiddleUp, WM_MBUTTONUP, 0, MAKELPARAM(1, 2)},
        MouseCase{"first extra button down", {}, X1Down, WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON1, XBUTTON1),
                  MAKELPARAM(5, 6)},
        MouseCase{"second extra button up", {}, X2Up, WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), MAKELPARAM(5, 6)},
        MouseCase{"double click without CS_DBLCLKS", {LeftDown, LeftUp}, SecondLeftClick, WM_LBUTTONDOWN,
                  MK_LBUTTON, MAKELPARAM(3, 4)},
        MouseCase{"wheel away", {Move}, WheelAway, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(110, 70)},
        MouseCase{"wheel toward", {Move}, WheelToward, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(110, 70)},
        MouseCase{"wheel flipped", {Move}, WheelFlipped, WM_MOUSEWHEEL, MAKEWPARAM(0, -240), MAKELPARAM(110, 70)},
        MouseCase{"wheel with the right button", {Move, RightDown}, WheelAway, WM_MOUSEWHEEL,
                  MAKEWPARAM(MK_RBUTTON, 120), MAKELPARAM(130, 90)},
        MouseCase{"wheel sideways", {Move}, WheelSideways, WM_MOUSEHWHEEL, MAKEWPARAM(0, 120),
                  MAKELPARAM(110, 70)}),
    [](const ::testing::TestParamInfo<MouseCase>& info) {
      std::string name;
      // Same renaming as the key table, to give valid test names.
      for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

using Mouse = ScriptedTest;

// With CS_DBLCLKS, click count 2 gives WM_RBUTTONDBLCLK and count 3 gives a plain press again,
// while the releases stay WM_RBUTTONUP.
TEST_F(Mouse, DoubleClicksOnlyForClassesThatAskAndTheThirdClickIsAPress) {
  HWND hwnd = MakeWindow("DoubleClicks", CS_DBLCLKS, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  ASSERT_TRUE(hwnd);
  std::vector<UINT> messages;
  for (Uint8 clicks = 1; clicks <= 3; ++clicks) {
    ZwinInjectEvent(ButtonEvent(hwnd, SDL_BUTTON_RIGHT, true, 1, 1, clicks));
    ZwinInjectEvent(ButtonEvent(hwnd, SDL_BUTTON_RIGHT, false, 1, 1, clicks));
  }
  for (auto& m : Drain()) messages.push_back(m.message);
  EXPECT_EQ(messages, (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_RBUTTONUP,
                                         WM_RBUTTONDOWN, WM_RBUTTONUP}));
}

TEST_F(Mouse, SetCursorIsSentBeforeEachRemovedMouseMessage) {
  HWND hwnd = MakeWindow("Mouse", 0, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  ASSERT_TRUE(hwnd);
  Drain();
  // Messages sent while the window was made are cleared, so only those dispatched below are
  // counted.
  MessageLog().clear();
  ZwinInjectEvent(MotionEvent(hwnd, 5, 5));
  ZwinInjectEvent(ButtonEvent(hwnd, SDL_BUTTON_LEFT, true, 5, 5));
  ZwinInjectEvent(WheelEvent(hwnd, 0, 1));
  MSG msg;
  // PM_NOREMOVE leaves the queue as it is and sends nothing.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_TRUE(MessageLog().empty()) << "peeking does not send it";
  std::vector<UINT> order;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageA(&msg);
  }
  for (auto& l : MessageLog()) order.push_back(l.message);
  // WM_SETCURSOR comes before the move and the press, but not before the wheel message.
  EXPECT_EQ(order, (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE, WM_SETCURSOR, WM_LBUTTONDOWN, WM_MOUSEWHEEL}));
  auto setCursor = Logged_(WM_SETCURSOR);
  ASSERT_EQ(setCursor.size(), 2u);
  EXPECT_EQ(setCursor[0].wParam, reinterpret_cast<WPARAM>(hwnd));
  // The low word is the hit-test code HTCLIENT and the high word is the mouse message being
  // removed.
  EXPECT_EQ(setCursor[0].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(setCursor[1].lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
}

// A motion event naming a goes to a even though b is active. GetCursorPos is in screen
// coordinates, so a at (0, 0) gives (7, 8), and MSG.pt for b at (200, 300) is (201, 302).
TEST_F(Mouse, EventsNameTheirWindowAndTheCursorPositionFollows) {
  HWND a = MakeWindow("Mouse", 0, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = MakeWindow("Mouse", 0, WS_POPUP | WS_VISIBLE, 200, 300, 100, 100);
  ASSERT_EQ(GetActiveWindow(), b);
  ZwinInjectEvent(MotionEvent(a, 7, 8));
  auto got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].hwnd, a);
  POINT p;
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, 8);
  ZwinInjectEvent(MotionEvent(b, 1, 2));
  got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].hwnd, b);
  EXPECT_EQ(got[0].pt.x, 201);
  EXPECT_EQ(got[0].pt.y, 302);
}

}  // namespace
