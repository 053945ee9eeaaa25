/*
 * Gives each window-layer test the scripted back end and a shared record of what window procedures
 * receive. LoggingProc appends each message to MessageLog, then lets an optional ProcHook answer
 * it or passes it to DefWindowProcA. Drain empties the queue without dispatching. The event
 * builders take window IDs from ZwinGetWindowId, so injected events reach the intended HWND.
 */
#include "UserTestSupport.h"

#include <cstring>

namespace {
ProcHook g_hook;
}

std::vector<Logged>& MessageLog() {
  // A function-local static shared by all tests, which is why SetUp clears it.
  static std::vector<Logged> log;
  return log;
}

void SetProcHook(ProcHook hook) { g_hook = std::move(hook); }

LRESULT LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The message is logged before the hook runs, so messages the hook answers are recorded too.
  MessageLog().push_back(Logged{hwnd, message, wParam, lParam});
  LRESULT answer = 0;
  // An empty hook is skipped, and a hook that returns false hands the message on to
  // DefWindowProcA.
  if (g_hook && g_hook(hwnd, message, wParam, lParam, &answer)) return answer;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::vector<Logged> Logged_(UINT message) {
  std::vector<Logged> out;
  for (auto& l : MessageLog()) {
    if (l.message == message) out.push_back(l);
  }
  return out;
}

void ScriptedTest::SetUp() {
  ZwinSetBackend(ZwinBackend::Scripted);
  // The idle delay bounds how long a retrieval with nothing queued waits before WM_QUIT comes
  // back; single tests raise or lower it.
  ZwinSetIdleQuitDelay(200);
  MessageLog().clear();
  SetProcHook(nullptr);
}

void ScriptedTest::TearDown() {
  // Cleared before ZwinShutdown so that a hook capturing a finished test's locals by reference is
  // not called during shutdown.
  SetProcHook(nullptr);
  ZwinSetMessageBoxSink(nullptr);
  ZwinShutdown();
}

HWND ScriptedTest::MakeWindow(const char* className, UINT classStyle, DWORD style, int x, int y,
                              int width, int height) {
  WNDCLASSA wc{};
  wc.style = classStyle;
  wc.lpfnWndProc = LoggingProc;
  wc.lpszClassName = className;
  // Registering a name a second time fails, so the result is ignored and later calls reuse the
  // first class.
  RegisterClassA(&wc);
  return CreateWindowExA(0, className, "test", style, x, y, width, height, nullptr, nullptr, nullptr,
                         nullptr);
}

std::vector<MSG> ScriptedTest::Drain() {
  std::vector<MSG> out;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_PAINT) {
      // WM_PAINT stays queued until the window is validated, so without this call the loop would
      // not end.
      ValidateRect(msg.hwnd, nullptr);
      continue;
    }
    out.push_back(msg);
  }
  return out;
}

SDL_Event KeyEvent(SDL_Scancode scancode, bool down, bool repeat, Uint16 mod, SDL_Keycode sym) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = scancode;
  // With no keycode given, one is derived from the scancode, and letters become lowercase
  // characters: SDL_SCANCODE_C gives 'a' + 2 = 'c'.
  if (sym == 0) {
    sym = SDL_SCANCODE_TO_KEYCODE(scancode);
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) sym = 'a' + (scancode - SDL_SCANCODE_A);
  }
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event TextEvent(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // e is zero-filled and at most size - 1 bytes are copied, so the last byte always stays a
  // terminator.
  std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
  return e;
}

SDL_Event MotionEvent(HWND hwnd, int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = ZwinGetWindowId(hwnd);
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event ButtonEvent(HWND hwnd, Uint8 button, bool down, int x, int y, Uint8 clicks) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = ZwinGetWindowId(hwnd);
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = clicks;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event WheelEvent(HWND hwnd, int x, int y, bool flipped) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = ZwinGetWindowId(hwnd);
  e.wheel.x = x;
  e.wheel.y = y;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}

SDL_Event WindowEvent(HWND hwnd, Uint8 kind, int data1, int data2) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = ZwinGetWindowId(hwnd);
  e.window.event = kind;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}
