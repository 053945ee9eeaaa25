// The state of the window layer and the helpers its parts share. Windows,
// the queue and the hub belong to the thread that started the layer (the
// window thread); other threads only post messages and inject events, under
// the state's mutex.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "win/user.h"
#include "win/zwin_user.h"

namespace zwin {

struct WindowClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  int liveWindows = 0;
};

struct Window {
  HWND hwnd = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  std::string title;  // as the caller gave it (ANSI)
  RECT rect{};        // window rectangle, screen coordinates
  bool visible = false;
  bool iconic = false;
  bool zoomed = false;
  bool destroying = false;
  LONG_PTR userData = 0;
  // Update region, kept as one bounding rectangle in client coordinates.
  bool hasUpdate = false;
  bool erase = false;
  RECT update{};
  // SDL side.
  uint32_t windowId = 0;
  SDL_Window* sdl = nullptr;
  bool opengl = false;
  bool fullscreen = false;
  std::deque<SIZE> pendingSizes;    // sizes we asked SDL for, not yet reported
  std::deque<POINT> pendingMoves;   // client origins likewise
  // Framebuffer of the client area.
  std::vector<uint32_t> pixels;
  int fbWidth = 0;
  int fbHeight = 0;
  bool hasDirty = false;
  RECT dirty{};
};

// A queue entry is a posted message, or a sent message (or a window-state
// change) that runs when the window thread next looks at its queue.
struct QueueEntry {
  MSG msg{};
  std::function<void()> action;
};

struct InjectedEvent {
  DWORD due;
  uint64_t order;
  SDL_Event event;
};

struct State {
  std::mutex mutex;
  std::condition_variable changed;

  bool started = false;
  ZwinBackend backend = ZwinBackend::Scripted;
  bool sdlVideo = false;        // we started SDL video
  bool headlessDriver = false;  // offscreen or dummy driver
  bool displayMissing = false;  // SDL video failed at the first use: windows fell back to scripted
  std::string displayError;     // why it failed
  uint32_t wakeEventType = 0;
  std::thread::id windowThread;

  // Windows in creation order (handles only grow).
  std::map<uintptr_t, std::shared_ptr<Window>> windows;
  uintptr_t nextHandle = 0x00010020;
  uint32_t nextWindowId = 1;
  std::map<std::string, std::shared_ptr<WindowClass>> classes;  // by lower-case name
  ATOM nextAtom = 0xC000;
  HWND active = nullptr;

  // Message queue.
  std::deque<QueueEntry> queue;
  size_t unmatched = 0;  // entries left after the last failed retrieval
  bool quitPosted = false;
  int quitCode = 0;
  LONG lastMessageTime = 0;

  // Injected events, ordered by due time then arrival.
  std::deque<InjectedEvent> injected;
  uint64_t injectOrder = 0;
  DWORD clock = 0;
  DWORD idleQuitDelay = 10000;
  bool pumping = false;

  // Consumers of the hub.
  std::vector<std::pair<int, std::shared_ptr<ZwinEventConsumer>>> consumers;
  int nextConsumer = 1;

  // Keyboard and mouse state kept from the events (events pushed into SDL
  // do not update SDL's own state).
  BYTE keys[256] = {};  // 0x80 down, 0x01 toggled
  LPARAM lastKeyDown = 0;
  POINT cursor{};
  WPARAM buttons = 0;   // MK_ button bits

  // Screen.
  int screenWidth = 0;   // 0: the display's
  int screenHeight = 0;
  int reportedWidth = 0;  // the size WM_DISPLAYCHANGE last told
  int reportedHeight = 0;

  ZwinEraseHandler eraseHandler = nullptr;
};

State& S();

// Starts the chosen (or automatic) back end once; safe to call often.
void EnsureStarted();
bool OnWindowThread();
// Waits until input or a post may have arrived (see GetMessage).
bool WaitForInput(bool quitWhenIdle);
// Waits at most `milliseconds` (INFINITE: without a limit) until input or a
// post may have arrived; a scripted run also wakes when its next scripted
// event is due on the clock. False when the time ran out.
bool WaitForInputFor(DWORD milliseconds);
// Wakes the window thread after another thread posted.
void WakeWindowThread();

// Windows.
std::shared_ptr<Window> FindWindowRecord(HWND hwnd);
std::vector<std::shared_ptr<Window>> TopLevelWindows();
HWND ActiveOrNamedWindow(uint32_t windowId);
void ActivateWindow(HWND target);
RECT ClientRectOnScreen(const Window& w);
void ResizeFramebuffer(Window& w);
void PresentDirty();
void DestroyAllWindows();
void OnSdlWindowEvent(const SDL_WindowEvent& e);
void OnDisplayChanged();
void ScreenSize(int* width, int* height);
bool DisplaySize(int* width, int* height);
void ApplyFullscreen(Window& w);

// Queue.
DWORD Now();
void PostEntry(QueueEntry entry);
void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostAction(std::function<void()> action);
void DropMessagesFor(HWND hwnd);
void ClearQueue();

// Translation of SDL events into messages (the hub calls it).
void TranslateEvent(const SDL_Event& event);
WPARAM MouseKeyFlags();

// Cursors.
void ResetCursors();
void ApplyCursorToSdl();

// Hooks and system switches.
void ResetSystem();

// Lower-case ASCII copy.
std::string Lower(const char* text);

}  // namespace zwin
