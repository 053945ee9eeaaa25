// The message queue of the window thread: posting from any thread, the
// retrieval order of the original platform (sent, posted and input, WM_QUIT,
// WM_PAINT), dispatching to window procedures, character translation and
// the default window procedure.
#include <algorithm>
#include <cstring>

#include "UserState.h"

namespace zwin {
namespace {

// Mouse move and the left, right and middle button messages, plus the X-button ones; the wheel
// messages lie between the two ranges and get no WM_SETCURSOR.
bool IsCursorMessage(UINT message) {
  return (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) ||
         (message >= WM_XBUTTONDOWN && message <= WM_XBUTTONDBLCLK);
}

// Called with the state's mutex held.
bool IsChildOf(HWND child, HWND parent) {
  State& s = S();
  // Returns true as soon as an ancestor equals parent; a window missing from the table, a null
  // link or 64 levels end the walk with false, so a cyclic parent link cannot hang it.
  for (int depth = 0; child && depth < 64; ++depth) {
    auto it = s.windows.find(reinterpret_cast<uintptr_t>(child));
    if (it == s.windows.end()) return false;
    if (it->second->parent == parent) return true;
    child = it->second->parent;
  }
  return false;
}

// Called with the state's mutex held.
bool WindowMatches(HWND messageWindow, HWND filter) {
  // A filter of -1 selects only messages with no window, a null filter takes every message, and
  // any other filter takes that window and every window below it.
  if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1))) return messageWindow == nullptr;
  if (!filter) return true;
  return messageWindow == filter || IsChildOf(messageWindow, filter);
}

bool RangeMatches(UINT message, UINT min, UINT max) {
  // Both bounds zero means no range filter; otherwise both bounds are inclusive.
  if (min == 0 && max == 0) return true;
  return message >= min && message <= max;
}

HWND Broadcast() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0xFFFF)); }

// Only the window thread reads the shared cursor; posts from any other thread carry the point {0,
// 0}.
POINT CursorForPost() { return OnWindowThread() ? S().cursor : POINT{0, 0}; }

// Scans from the front and stops at the first action or the first message passing both filters, so
// actions ahead of that message run first and those behind it wait for a later call. When nothing
// in the queue matches, a pending quit comes next, then a synthesized WM_PAINT.
BOOL Retrieve(LPMSG out, HWND hwnd, UINT min, UINT max, UINT remove) {
  State& s = S();
  for (;;) {
    std::unique_lock<std::mutex> lock(s.mutex);
    auto it = s.queue.begin();
    for (; it != s.queue.end(); ++it) {
      if (it->action) break;
      if (WindowMatches(it->msg.hwnd, hwnd) &&
          (it->msg.message == WM_QUIT || RangeMatches(it->msg.message, min, max))) {
        break;
      }
    }
    if (it != s.queue.end() && it->action) {
      // A sent message or a state change: it runs here and is not returned.
      auto action = std::move(it->action);
      s.queue.erase(it);
      // Released first because the action may post or send, and std::mutex cannot be locked twice
      // by one thread.
      lock.unlock();
      action();
      // The action may have changed the queue, so the scan starts again from the front.
      continue;
    }
    if (it != s.queue.end()) {
      MSG m = it->msg;
      if (remove & PM_REMOVE) s.queue.erase(it);
      s.lastMessageTime = static_cast<LONG>(m.time);
      lock.unlock();
      // A removed mouse message first sends WM_SETCURSOR to its window, with HTCLIENT in the low
      // word and the mouse message in the high word.
      if ((remove & PM_REMOVE) && m.hwnd && IsCursorMessage(m.message) && IsWindow(m.hwnd)) {
        SendMessageA(m.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd),
                     MAKELPARAM(static_cast<int>(HTCLIENT), static_cast<int>(m.message)));
      }
      *out = m;
      return TRUE;
    }
    s.unmatched = s.queue.size();
    // A quit comes only after every queued message that passes the filters, and only PM_REMOVE
    // clears it; the scripted backend stamps it with its own clock, or with Now() if that clock
    // reads 0.
    if (s.quitPosted) {
      if (remove & PM_REMOVE) s.quitPosted = false;
      DWORD time = s.backend == ZwinBackend::Scripted ? s.clock : 0;
      lock.unlock();
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(static_cast<intptr_t>(s.quitCode)), 0,
                 time ? time : Now(), s.cursor};
      return TRUE;
    }
    lock.unlock();
    // WM_PAINT is never dequeued: the window is reported on every call until something validates
    // it, as DefWindowProcA does for WM_PAINT. A window filter must name the top-level window
    // itself.
    if (RangeMatches(WM_PAINT, min, max)) {
      for (auto& w : TopLevelWindows()) {
        // Top-level windows are all this layer shows.
        if (w->hasUpdate && w->visible && !w->iconic && !w->destroying &&
            (!hwnd || w->hwnd == hwnd)) {
          *out = MSG{w->hwnd, WM_PAINT, 0, 0, Now(), s.cursor};
          return TRUE;
        }
      }
    }
    return FALSE;
  }
}

// Example: window {100,100,300,250}, client {104,126,296,246}: frame 4, caption rows 104 to 125,
// caption height 22, so with WS_SYSMENU x from 104 to 125 on those rows is HTSYSMENU. The right
// and bottom edges count as outside.
LRESULT HitTest(HWND hwnd, int x, int y) {
  auto w = FindWindowRecord(hwnd);
  if (!w) return HTNOWHERE;
  const RECT& r = w->rect;
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return HTNOWHERE;
  RECT c = ClientRectOnScreen(*w);
  if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return HTCLIENT;
  RECT in{c.left - r.left, c.top - r.top, r.right - c.right, r.bottom - c.bottom};
  // WS_CAPTION is two style bits, and both must be set.
  bool caption = (w->style & WS_CAPTION) == WS_CAPTION;
  int frame = in.left;
  if (caption && y >= r.top + frame && y < c.top && x >= c.left && x < c.right) {
    int captionHeight = c.top - (r.top + frame);
    if ((w->style & WS_SYSMENU) && x < c.left + captionHeight) return HTSYSMENU;
    return HTCAPTION;
  }
  // Caption rows outside the client columns are neither top nor bottom, so they fall through to
  // HTLEFT or HTRIGHT.
  if (!(w->style & WS_THICKFRAME)) return HTBORDER;
  bool left = x < c.left, right = x >= c.right, top = y < r.top + frame, bottom = y >= c.bottom;
  if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
  if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
  return left ? HTLEFT : HTRIGHT;
}

// The control characters that a key gives; 0 for none.
int ControlCharacter(WPARAM vk) {
  // Tab gives a character only without Ctrl; letters and the bracket keys give one only with Ctrl
  // and without Alt, so Ctrl+C gives 3.
  bool control = GetKeyState(VK_CONTROL) < 0;
  bool alt = GetKeyState(VK_MENU) < 0;
  switch (vk) {
    case VK_RETURN: return control ? 0x0A : 0x0D;
    case VK_BACK: return control ? 0x7F : 0x08;
    case VK_TAB: return control ? 0 : 0x09;
    case VK_ESCAPE: return 0x1B;
    default: break;
  }
  if (!control || alt) return 0;
  if (vk >= 'A' && vk <= 'Z') return static_cast<int>(vk - 'A' + 1);
  if (vk == VK_OEM_4) return 0x1B;
  if (vk == VK_OEM_5) return 0x1C;
  if (vk == VK_OEM_6) return 0x1D;
  return 0;
}

}  // namespace

// Any thread may post; the wake comes after the lock is released.
void PostEntry(QueueEntry entry) {
  State& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.queue.push_back(std::move(entry));
  }
  WakeWindowThread();
}

void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  QueueEntry e;
  e.msg = MSG{hwnd, message, wParam, lParam, Now(), S().cursor};
  PostEntry(std::move(e));
}

// Retrieve runs the callback in queue order on the retrieving thread; it never reaches the caller
// as a message.
void PostAction(std::function<void()> action) {
  QueueEntry e;
  e.action = std::move(action);
  PostEntry(std::move(e));
}

void DropMessagesFor(HWND hwnd) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Actions stay queued, whatever window they refer to.
  s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                               [&](const QueueEntry& e) { return !e.action && e.msg.hwnd == hwnd; }),
                s.queue.end());
}

}  // namespace zwin

using namespace zwin;

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
  if (!msg) return FALSE;
  // Backend events are pumped into the queue before the search; when nothing is found, the dirty
  // windows are presented, so a program that peeks in a loop still shows its drawing.
  ZwinPumpEvents();
  BOOL found = Retrieve(msg, hwnd, filterMin, filterMax, remove);
  if (!found) PresentDirty();
  return found;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return FALSE;
  for (;;) {
    // FALSE for WM_QUIT; otherwise this waits until some message passes the filters.
    if (PeekMessageA(msg, hwnd, filterMin, filterMax, PM_REMOVE)) return msg->message != WM_QUIT;
    WaitForInput(true);
  }
}

BOOL WaitMessage() {
  for (;;) {
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
    // A scripted run with nothing left comes back after the idle delay.
    if (!WaitForInput(false)) return TRUE;
  }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* /*handles*/, BOOL /*waitAll*/, DWORD milliseconds,
                                DWORD /*wakeMask*/) {
  // Only a wait on no handles is supported; the wake mask is not read, so any message ends the
  // wait.
  if (count != 0) return WAIT_FAILED;
  MSG msg;
  if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) return WAIT_OBJECT_0;
  // Input that has arrived may make no message; the caller looks again.
  return WaitForInputFor(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL TranslateMessage(const MSG* msg) {
  // Only control characters are made here; printable ones arrive from text input as their own
  // WM_CHAR messages. Every key message returns TRUE, with or without a character.
  if (!msg) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      int c = ControlCharacter(msg->wParam);
      if (c != 0 && msg->hwnd) {
        QueueEntry e;
        e.msg = MSG{msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR,
                    static_cast<WPARAM>(c), msg->lParam, msg->time, msg->pt};
        State& s = S();
        {
          // The character comes next, before later input.
          std::lock_guard<std::mutex> lock(s.mutex);
          s.queue.push_front(std::move(e));
        }
      }
      return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return TRUE;
    default:
      return FALSE;
  }
}

LRESULT DispatchMessageA(const MSG* msg) {
  // Thread messages, posted with a null handle, are not delivered.
  if (!msg || !msg->hwnd) return 0;
  auto w = FindWindowRecord(msg->hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The window procedure runs on the calling thread before this returns.
  if (hwnd == Broadcast()) {
    for (auto& w : TopLevelWindows()) SendMessageA(w->hwnd, message, wParam, lParam);
    return 0;
  }
  auto w = FindWindowRecord(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, message, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == Broadcast()) {
    for (auto& w : TopLevelWindows()) PostMessageA(w->hwnd, message, wParam, lParam);
    return TRUE;
  }
  // A null handle queues a thread message; a handle with no window record fails.
  if (hwnd && !FindWindowRecord(hwnd)) return FALSE;
  QueueEntry e;
  e.msg = MSG{hwnd, message, wParam, lParam, Now(), CursorForPost()};
  PostEntry(std::move(e));
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  State& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.quitPosted = true;
    s.quitCode = exitCode;
  }
  WakeWindowThread();
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Synthesized WM_QUIT and WM_PAINT leave this time unchanged.
LONG GetMessageTime() { return S().lastMessageTime; }

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
    case WM_NCACTIVATE:
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT:
      ValidateRect(hwnd, nullptr);
      return 0;
    case WM_ERASEBKGND: {
      auto w = FindWindowRecord(hwnd);
      // Erasing happens only when the class has a brush and an erase handler is registered.
      ZwinEraseHandler erase = S().eraseHandler;
      if (w && w->cls && w->cls->background && erase) {
        return erase(hwnd, reinterpret_cast<HDC>(wParam), w->cls->background);
      }
      return 0;
    }
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;  // no screen saver, no menu, no monitor power here
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the window.
      if (wParam == VK_F4 && (static_cast<uint32_t>(lParam) & (1u << 29))) {
        // Bit 29 is the context code, set while Alt is held, as TranslateKey builds it.
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_NCHITTEST:
      return HitTest(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_SETCURSOR: {
      auto w = FindWindowRecord(hwnd);
      // Only client hits on a class with a cursor set it; everything else returns FALSE.
      if (LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT && w && w->cls && w->cls->cursor) {
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      return FALSE;
    }
    case WM_MOUSEACTIVATE:
      return MA_ACTIVATE;
    case WM_GETTEXT:
      return GetWindowTextA(hwnd, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_SETTEXT:
      return SetWindowTextA(hwnd, reinterpret_cast<LPCSTR>(lParam));
    default:
      return 0;
  }
}
