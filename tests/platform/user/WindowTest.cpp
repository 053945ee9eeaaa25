// Windows and their messages: creation, routing to window procedures, the
// retrieval order of the queue, the default window procedure, SDL window
// events, placement and activation.
#include <thread>

#include "UserTestSupport.h"

namespace {

// Keeps only the message IDs, in order, so whole sequences can be compared.
std::vector<UINT> Messages() {
  std::vector<UINT> out;
  for (auto& l : MessageLog()) out.push_back(l.message);
  return out;
}

using Windows = ScriptedTest;

TEST_F(Windows, CreationSendsItsMessagesInOrderAndAVisibleWindowIsActivated) {
  std::string createName;
  LPVOID param = nullptr;
  // The hook returns false for every message, so DefWindowProcA still answers each one while
  // WM_CREATE's CREATESTRUCTA is inspected.
  SetProcHook([&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m == WM_CREATE) {
      auto cs = reinterpret_cast<CREATESTRUCTA*>(l);
      createName = cs->lpszName;
      param = cs->lpCreateParams;
    }
    return false;
  });
  WNDCLASSA wc{};
  wc.lpfnWndProc = LoggingProc;
  wc.lpszClassName = "Order";
  ASSERT_NE(RegisterClassA(&wc), 0);
  EXPECT_EQ(RegisterClassA(&wc), 0) << "a class name is registered once";
  int cookie = 0;
  // The class is named in a different case from its registration, so class lookup ignores case;
  // &cookie is what WM_CREATE must see as lpCreateParams.
  HWND hwnd = CreateWindowExA(0, "ORDER", "Title", WS_POPUP | WS_VISIBLE, 10, 20, 300, 200, nullptr, nullptr,
                              nullptr, &cookie);
  ASSERT_TRUE(hwnd);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                                           WM_ACTIVATEAPP, WM_ACTIVATE}));
  EXPECT_EQ(createName, "Title");
  EXPECT_EQ(param, &cookie);
  // A WS_POPUP window has no frame, so the client size equals the 300 x 200 window size.
  EXPECT_EQ(Logged_(WM_SIZE)[0].lParam, MAKELPARAM(300, 200));
  EXPECT_EQ(Logged_(WM_MOVE)[0].lParam, MAKELPARAM(10, 20));
  EXPECT_EQ(Logged_(WM_ACTIVATE)[0].wParam, MAKEWPARAM(WA_ACTIVE, 0));
  EXPECT_EQ(GetActiveWindow(), hwnd);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE, static_cast<LONG>(WS_VISIBLE));
  char title[8];
  // The 8-byte buffer holds the 5 characters and the terminator, and the count leaves the
  // terminator out.
  EXPECT_EQ(GetWindowTextA(hwnd, title, sizeof(title)), 5);
  EXPECT_STREQ(title, "Title");
  // A class cannot be unregistered while one of its windows exists.
  EXPECT_FALSE(UnregisterClassA("Order", nullptr)) << "a window of the class exists";
  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_TRUE(UnregisterClassA("Order", nullptr));
}

TEST_F(Windows, CreateAnswerMinusOneDestroysTheWindowAgain) {
  SetProcHook([](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_CREATE) return false;
    *r = -1;
    return true;
  });
  HWND hwnd = MakeWindow("Refuses", 0, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  EXPECT_EQ(hwnd, nullptr);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(MessageLog()[0].hwnd));
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(Windows, PostedMessagesGoToTheirOwnProcedureAndSendCallsAtOnce) {
  std::vector<std::pair<HWND, UINT>> other;
  WNDCLASSA wc{};
  // A captureless lambda converts to the plain function pointer that lpfnWndProc needs.
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER + 7) return 1234;
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "Other";
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND a = MakeWindow("Logging", 0, WS_POPUP, 0, 0, 10, 10);
  HWND b = CreateWindowExA(0, "Other", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(a && b);
  MessageLog().clear();
  // SendMessageA calls the procedure at once and returns its result; the logging window's
  // DefWindowProcA answers 0 for the same message.
  EXPECT_EQ(SendMessageA(b, WM_USER + 7, 0, 0), 1234);
  EXPECT_EQ(SendMessageA(a, WM_USER + 7, 5, 6), 0);
  ASSERT_EQ(MessageLog().size(), 1u);
  EXPECT_EQ(MessageLog()[0].wParam, 5u);
  MessageLog().clear();
  EXPECT_TRUE(PostMessageA(b, WM_USER + 7, 0, 0));
  EXPECT_TRUE(PostMessageA(a, WM_USER + 1, 1, 2));
  EXPECT_TRUE(MessageLog().empty()) << "posting calls nothing";
  MSG msg;
  // Posted messages come out in posting order, b's first, and DispatchMessageA returns what the
  // procedure answered.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(DispatchMessageA(&msg), 1234);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  DispatchMessageA(&msg);
  ASSERT_EQ(MessageLog().size(), 1u);
  EXPECT_EQ(MessageLog()[0].hwnd, a);
  EXPECT_EQ(MessageLog()[0].message, WM_USER + 1);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Windows, QuitComesAfterPostedMessagesAndPaintAfterQuit) {
  HWND hwnd = MakeWindow("Logging", 0, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  Drain();
  InvalidateRect(hwnd, nullptr, FALSE);
  PostMessageA(hwnd, WM_USER, 0, 0);
  // The quit is posted between two posted messages, yet the order below shows it is retrieved only
  // after both.
  PostQuitMessage(3);
  PostMessageA(nullptr, WM_USER + 1, 0, 0);  // a thread message
  MSG msg;
  std::vector<UINT> order;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  order.push_back(msg.message);
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  order.push_back(msg.message);
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(DispatchMessageA(&msg), 0) << "a thread message goes to no procedure";
  // GetMessageA returns false for WM_QUIT, whose wParam carries the exit code given to
  // PostQuitMessage.
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  order.push_back(msg.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_PAINT}));
  // WM_PAINT stays until the window is validated.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_PAINT);
  DispatchMessageA(&msg);  // DefWindowProc validates
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Windows, FiltersSelectByWindowAndRange) {
  HWND a = MakeWindow("Logging", 0, WS_POPUP, 0, 0, 10, 10);
  HWND b = MakeWindow("Logging", 0, WS_POPUP, 0, 0, 10, 10);
  PostMessageA(a, WM_USER + 1, 0, 0);
  PostMessageA(b, WM_USER + 2, 0, 0);
  PostMessageA(a, WM_USER + 3, 0, 0);
  PostMessageA(nullptr, WM_USER + 4, 0, 0);
  MSG msg;
  // With a window filter, a's two messages are skipped, and they stay queued.
  ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2);
  // The range WM_USER + 3 to WM_USER + 9 passes over a's WM_USER + 1.
  ASSERT_TRUE(PeekMessageA(&msg, a, WM_USER + 3, WM_USER + 9, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 3);
  ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(static_cast<intptr_t>(-1)), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 4) << "-1 takes thread messages only";
  EXPECT_FALSE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
  // The only message left is a's WM_USER + 1, which the two filters skipped.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1);
}

TEST_F(Windows, AnotherThreadsPostWakesGetMessage) {
  HWND hwnd = MakeWindow("Logging", 0, WS_POPUP, 0, 0, 10, 10);
  // Raised so that the idle quit cannot come before the worker's post 50 ms later; the WM_QUIT
  // returned must be the posted one with its hwnd.
  ZwinSetIdleQuitDelay(5000);
  std::thread worker([hwnd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PostMessageA(hwnd, WM_QUIT, 0, 0);
  });
  MSG msg;
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.hwnd, hwnd);
  worker.join();
}

TEST_F(Windows, AScriptedRunWithNothingLeftEndsWithQuit) {
  MakeWindow("Logging", 0, WS_POPUP, 0, 0, 10, 10);
  // With nothing queued, after this short delay the scripted back end gives WM_QUIT instead of
  // blocking.
  ZwinSetIdleQuitDelay(20);
  MSG msg;
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_TRUE(WaitMessage()) << "WaitMessage comes back too";
}

TEST_F(Windows, DestroyingDropsTheWindowsMessagesAndPostsFail) {
  HWND a = MakeWindow("Logging", 0, WS_POPUP, 0, 0, 10, 10);
  HWND b = MakeWindow("Logging", 0, WS_POPUP, 0, 0, 10, 10);
  PostMessageA(a, WM_USER, 0, 0);
  PostMessageA(b, WM_USER, 0, 0);
  MessageLog().clear();
  ASSERT_TRUE(DestroyWindow(a));
  // Destroying a also removes its queued WM_USER, so only b's message is left for Drain.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(DestroyWindow(a));
  EXPECT_FALSE(PostMessageA(a, WM_USER, 0, 0));
  // Sending to a destroyed window reaches no procedure and yields 0.
  EXPECT_EQ(SendMessageA(a, WM_USER, 0, 0), 0);
  auto left = Drain();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].hwnd, b);
}

TEST_F(Windows, DefaultProcedureClosesAndAltF4Closes) {
  HWND hwnd = MakeWindow("Logging", 0, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  // KeyEvent's default modifiers are just KMOD_NUM, so this F4 press comes without Alt.
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_F4, true));  // F4 alone does nothing
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_TRUE(IsWindow(hwnd));
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_F4, false));
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_LALT, true));
  // The modifiers still show no Alt, so the combination is recognised from the earlier left-Alt
  // press; the F4 release before it ends the first press.
  ZwinInjectEvent(KeyEvent(SDL_SCANCODE_F4, true));
  MessageLog().clear();
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_FALSE(IsWindow(hwnd));
  // The chain is WM_SYSCOMMAND with SC_CLOSE, then WM_CLOSE, then DestroyWindow, each exactly
  // once.
  auto sys = Logged_(WM_SYSCOMMAND);
  ASSERT_EQ(sys.size(), 1u);
  EXPECT_EQ(sys[0].wParam, SC_CLOSE);
  EXPECT_EQ(Logged_(WM_CLOSE).size(), 1u);
  EXPECT_EQ(Logged_(WM_DESTROY).size(), 1u);
}

TEST_F(Windows, DefaultProcedureAnswers) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = LoggingProc;
  wc.lpszClassName = "Framed";
  wc.hCursor = LoadCursorA(nullptr, IDC_CROSS);
  ASSERT_TRUE(RegisterClassA(&wc));
  // Client area at (103, 122), 640 x 480: fixed frame 3, caption 19.
  HWND hwnd = CreateWindowExA(0, "Framed", "", WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 100, 646, 505, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_TRUE(hwnd);
  // Frame as in the existing comment: client x runs 103 to 742 (103 + 640 - 1) and y runs 122 to
  // 601. The caption band is y 103 to 121, border x 100 to 102, and the window ends before y 605
  // (100 + 505).
  struct {
    int x, y;
    LRESULT hit;
  } hits[] = {{103, 122, HTCLIENT}, {742, 601, HTCLIENT}, {110, 110, HTSYSMENU}, {300, 110, HTCAPTION},
              {101, 300, HTBORDER}, {99, 300, HTNOWHERE}, {300, 605, HTNOWHERE}};
  for (auto& h : hits) {
    EXPECT_EQ(DefWindowProcA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(h.x, h.y)), h.hit) << h.x << "," << h.y;
  }
  EXPECT_EQ(DefWindowProcA(hwnd, WM_NCCREATE, 0, 0), TRUE);
  EXPECT_EQ(DefWindowProcA(hwnd, WM_NCRBUTTONUP, 0, 0), 0);
  EXPECT_EQ(DefWindowProcA(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
  EXPECT_TRUE(IsWindow(hwnd));
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  // Over the caption DefWindowProcA returns FALSE and sets no cursor; over the client area it sets
  // the class cursor and returns TRUE.
  EXPECT_EQ(DefWindowProcA(hwnd, WM_SETCURSOR, 0, MAKELPARAM(HTCAPTION, WM_MOUSEMOVE)), FALSE);
  EXPECT_EQ(DefWindowProcA(hwnd, WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_CROSS)) << "the class cursor";
  MessageLog().clear();
  // The default answer to WM_CLOSE destroys the window.
  EXPECT_EQ(DefWindowProcA(hwnd, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(Windows, UpdateWindowPaintsAtOnceAndOnlyWhenSomethingIsInvalid) {
  HWND hwnd = MakeWindow("Logging", 0, WS_POPUP | WS_VISIBLE, 0, 0, 100, 80);
  Drain();
  MessageLog().clear();
  UpdateWindow(hwnd);
  // Nothing is invalid yet, so UpdateWindow sends no WM_PAINT.
  EXPECT_TRUE(MessageLog().empty());
  RECT r{10, 10, 20, 20};
  InvalidateRect(hwnd, &r, FALSE);
  RECT s{50, 5, 60, 15};
  InvalidateRect(hwnd, &s, FALSE);
  RECT u;
  // The update rectangle is the union of the two: left min(10, 50) = 10, top min(10, 5) = 5, right
  // max(20, 60) = 60, bottom max(20, 15) = 20.
  ASSERT_TRUE(GetUpdateRect(hwnd, &u, FALSE));
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.top, 5);
  EXPECT_EQ(u.right, 60);
  EXPECT_EQ(u.bottom, 20);
  UpdateWindow(hwnd);
  // UpdateWindow sends WM_PAINT directly, and DefWindowProcA validates, so no update rectangle
  // remains.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_PAINT}));
  EXPECT_FALSE(GetUpdateRect(hwnd, &u, FALSE));
}

TEST_F(Windows, SdlWindowEventsBecomeSentMessagesDeliveredByTheNextRetrieval) {
  // CS_HREDRAW | CS_VREDRAW makes the resize invalidate the window, which is why the peek below
  // returns WM_PAINT.
  HWND hwnd = MakeWindow("Logging", CS_HREDRAW | CS_VREDRAW, WS_POPUP | WS_VISIBLE, 0, 0, 100, 80);
  Drain();
  MessageLog().clear();
  ZwinInjectEvent(WindowEvent(hwnd, SDL_WINDOWEVENT_FOCUS_LOST));
  ZwinInjectEvent(WindowEvent(hwnd, SDL_WINDOWEVENT_SIZE_CHANGED, 100, 80));  // no change: nothing
  ZwinInjectEvent(WindowEvent(hwnd, SDL_WINDOWEVENT_SIZE_CHANGED, 200, 150));
  ZwinInjectEvent(WindowEvent(hwnd, SDL_WINDOWEVENT_FOCUS_GAINED));
  ZwinPumpEvents();
  EXPECT_TRUE(MessageLog().empty()) << "pumping alone calls no window procedure";
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_PAINT) << "sent messages are not returned; the resize invalidated";
  // Focus loss gives WM_ACTIVATE then WM_ACTIVATEAPP. The one real resize gives WM_SIZE. Focus
  // gain gives them in the reverse order.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATEAPP, WM_SIZE, WM_ACTIVATEAPP, WM_ACTIVATE}));
  EXPECT_EQ(MessageLog()[0].wParam, MAKEWPARAM(WA_INACTIVE, 0));
  EXPECT_EQ(MessageLog()[1].wParam, static_cast<WPARAM>(FALSE));
  EXPECT_EQ(MessageLog()[2].lParam, MAKELPARAM(200, 150));
  EXPECT_EQ(MessageLog()[4].wParam, MAKEWPARAM(WA_ACTIVE, 0));
  RECT c;
  GetClientRect(hwnd, &c);
  EXPECT_EQ(c.right, 200);
  EXPECT_EQ(c.bottom, 150);
  ZwinFramebuffer fb;
  ASSERT_TRUE(ZwinGetFramebuffer(hwnd, &fb));
  EXPECT_EQ(fb.width, 200);
  EXPECT_EQ(fb.height, 150);
}

TEST_F(Windows, CloseBoxAndSessionEndAskTheWindowToClose) {
  HWND a = MakeWindow("Logging", 0, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  HWND b = MakeWindow("Logging", 0, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  // The SDL close request closes only a, through WM_CLOSE and the default procedure; SDL_QUIT then
  // asks b, making two WM_CLOSE in all.
  ZwinInjectEvent(WindowEvent(a, SDL_WINDOWEVENT_CLOSE));
  Drain();
  EXPECT_FALSE(IsWindow(a));
  EXPECT_TRUE(IsWindow(b));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ZwinInjectEvent(quit);
  Drain();
  EXPECT_FALSE(IsWindow(b));
  EXPECT_EQ(Logged_(WM_CLOSE).size(), 2u);
}

TEST_F(Windows, MinimisingTellsSizeAndActivation) {
  HWND hwnd = MakeWindow("Logging", 0, WS_POPUP | WS_VISIBLE, 0, 0, 100, 80);
  MessageLog().clear();
  ShowWindow(hwnd, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(hwnd));
  // The high word of WM_ACTIVATE's wParam is 1 while the window is minimised.
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SIZE, WM_ACTIVATE, WM_ACTIVATEAPP}));
  EXPECT_EQ(MessageLog()[0].wParam, SIZE_MINIMIZED);
  EXPECT_EQ(MessageLog()[1].wParam, MAKEWPARAM(WA_INACTIVE, 1));
  MessageLog().clear();
  ShowWindow(hwnd, SW_MINIMIZE);
  // Minimising an already minimised window sends nothing.
  EXPECT_TRUE(MessageLog().empty());
  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SIZE, WM_ACTIVATEAPP, WM_ACTIVATE}));
  // Restoring reports the old 100 x 80 client size again.
  EXPECT_EQ(MessageLog()[0].lParam, MAKELPARAM(100, 80));
  EXPECT_EQ(MessageLog()[2].wParam, MAKEWPARAM(WA_ACTIVE, 0));
  MessageLog().clear();
  ShowWindow(hwnd, SW_SHOWMINIMIZED);
  auto activate = Logged_(WM_ACTIVATE);
  ASSERT_EQ(activate.size(), 2u);
  // From the restored state SW_SHOWMINIMIZED deactivates and then activates again, this time with
  // the minimised flag.
  EXPECT_EQ(activate[1].wParam, MAKEWPARAM(WA_ACTIVE, 1)) << "active and minimised";
}

// A style, a menu flag, and the window rectangle expected around a 640 x 480 client at the origin.
struct AdjustCase {
  DWORD style;
  BOOL menu;
  RECT want;
};

// The worked frames: a caption frame is 3 and a caption 19, so top = -22. WS_OVERLAPPEDWINDOW's
// frame is 4, so -4 and -23. A menu adds another 19, so -41. A plain border is 1.
TEST(WindowGeometry, AdjustWindowRectAddsThisLayersFrames) {
  AdjustCase cases[] = {
      {WS_POPUP, FALSE, {0, 0, 640, 480}},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, {-3, -22, 643, 483}},
      {WS_OVERLAPPEDWINDOW, FALSE, {-4, -23, 644, 484}},
      {WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, TRUE, {-3, -41, 643, 483}},
      {WS_POPUP | WS_BORDER, FALSE, {-1, -1, 641, 481}},
  };
  for (auto& c : cases) {
    RECT r{0, 0, 640, 480};
    ASSERT_TRUE(AdjustWindowRect(&r, c.style, c.menu));
    EXPECT_EQ(r.left, c.want.left) << std::hex << c.style;
    EXPECT_EQ(r.top, c.want.top) << std::hex << c.style;
    EXPECT_EQ(r.right, c.want.right) << std::hex << c.style;
    EXPECT_EQ(r.bottom, c.want.bottom) << std::hex << c.style;
  }
}

TEST_F(Windows, SetWindowPosMovesOrSizesAsItsFlagsSay) {
  HWND other = MakeWindow("Logging", 0, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  RECT frame{0, 0, 640, 480};
  AdjustWindowRect(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE);
  HWND hwnd = MakeWindow("Logging", 0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, frame.right - frame.left,
                         frame.bottom - frame.top);
  SetActiveWindow(other);
  MessageLog().clear();
  // Size only, no activation (the flags 0x16).
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, 808, 627, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SIZE}));
  // WS_OVERLAPPEDWINDOW has frame 4 and caption 19, so 808 - 8 = 800 wide and 627 - 23 - 4 = 600
  // high.
  EXPECT_EQ(MessageLog()[0].lParam, MAKELPARAM(800, 600));
  EXPECT_EQ(GetActiveWindow(), other);
  MessageLog().clear();
  // Position only (0x15).
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_MOVE}));
  // The client origin is the window origin plus the frame: 50 + 4 = 54 and 60 + 23 = 83.
  EXPECT_EQ(MessageLog()[0].lParam, MAKELPARAM(54, 83));
  RECT w, c;
  GetWindowRect(hwnd, &w);
  GetClientRect(hwnd, &c);
  EXPECT_EQ(w.left, 50);
  EXPECT_EQ(w.top, 60);
  // The window rectangle is 50 + 808 = 858 by 60 + 627 = 687.
  EXPECT_EQ(w.right, 858);
  EXPECT_EQ(w.bottom, 687);
  EXPECT_EQ(c.right, 800);
  EXPECT_EQ(c.bottom, 600);
  POINT p{0, 0};
  ClientToScreen(hwnd, &p);
  EXPECT_EQ(p.x, 54);
  EXPECT_EQ(p.y, 83);
  ScreenToClient(hwnd, &p);
  EXPECT_EQ(p.x, 0);
  MessageLog().clear();
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 50, 60, 100, 100, SWP_NOZORDER));
  EXPECT_EQ(GetActiveWindow(), hwnd) << "activates without SWP_NOACTIVATE";
  EXPECT_TRUE(MoveWindow(hwnd, 0, 0, 200, 200, TRUE));
  // A null window makes SetWindowPos fail.
  EXPECT_FALSE(SetWindowPos(nullptr, nullptr, 0, 0, 1, 1, 0));
}

TEST_F(Windows, ScreenMetricsFollowTheChosenScreen) {
  ZwinSetScreenSize(1024, 768);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  // The centring offsets of an 800 x 600 picture on it.
  EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) - 800) / 2, 112);
  EXPECT_EQ((GetSystemMetrics(SM_CYSCREEN) - 600) / 2, 84);
  ZwinSetScreenSize(640, 480);
  RECT desk;
  GetWindowRect(GetDesktopWindow(), &desk);
  EXPECT_EQ(desk.right, 640);
  // A maximised pop-up covers the screen.
  HWND hwnd = MakeWindow("Logging", 0, WS_POPUP | WS_MAXIMIZE | WS_VISIBLE, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT);
  RECT c;
  GetClientRect(hwnd, &c);
  EXPECT_EQ(c.right, 640);
  EXPECT_EQ(c.bottom, 480);
  EXPECT_TRUE(IsZoomed(hwnd));
}

TEST_F(Windows, ADisplayChangeTellsEveryTopLevelWindowTheNewSize) {
  ZwinSetScreenSize(1024, 768);
  HWND a = MakeWindow("Logging", 0, WS_POPUP, 0, 0, 10, 10);
  HWND b = MakeWindow("Logging", 0, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  SDL_Event display{};
  display.type = SDL_DISPLAYEVENT;
  ZwinInjectEvent(display);
  Drain();
  // A display event with the screen size unchanged sends no WM_DISPLAYCHANGE.
  EXPECT_TRUE(Logged_(WM_DISPLAYCHANGE).empty()) << "nothing changed";
  ZwinSetScreenSize(1280, 1024);
  ZwinInjectEvent(display);
  Drain();
  auto changes = Logged_(WM_DISPLAYCHANGE);
  // Every top-level window, hidden a as well as visible b, gets one, in creation order. wParam
  // carries the bit depth and lParam the new size.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].hwnd, a);
  EXPECT_EQ(changes[1].hwnd, b);
  EXPECT_EQ(changes[0].wParam, 32u);
  EXPECT_EQ(changes[0].lParam, MAKELPARAM(1280, 1024));
}

TEST_F(Windows, FindWindowAndWindowData) {
  HWND hwnd = MakeWindow("Finder", 0, WS_POPUP, 0, 0, 10, 10);
  SetWindowTextA(hwnd, "Corvane");
  // Class names match without regard to case, and titles match too.
  EXPECT_EQ(FindWindowA("finder", nullptr), hwnd);
  EXPECT_EQ(FindWindowA(nullptr, "Corvane"), hwnd);
  EXPECT_EQ(FindWindowA("Progman", nullptr), nullptr);
  // SetWindowLongPtrA returns the previous value, which is 0 for fresh user data.
  EXPECT_EQ(SetWindowLongPtrA(hwnd, GWLP_USERDATA, 77), 0);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_USERDATA), 77);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&LoggingProc));
}

}  // namespace
