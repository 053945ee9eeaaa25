// This layer's own calls beside the window services of "win/user.h": the
// choice of back end, the SDL event hub and its consumers, scripted input
// and its manual clock, the SDL window behind a window handle, the window
// framebuffer that the painting calls draw into, the message-box back ends
// and the pure conversions that the tests and other stand-ins share.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "win/user.h"

union SDL_Event;
struct SDL_Window;

// ---- Back ends --------------------------------------------------------------

// Sdl: windows are SDL windows, input comes from SDL_PollEvent (events
// injected with ZwinInjectEvent are added), time is GetTickCount.
// Scripted: no SDL at all; windows exist as records with a framebuffer,
// input is only what tests inject or an input script holds, and time is a
// manual clock. Both runs are deterministic without a display.
enum class ZwinBackend { Sdl, Scripted };

// Chooses the back end; whatever ran before is shut down first. Without a
// call the first use chooses: ZWIN_BACKEND ("sdl" or "scripted") when set,
// else SDL when there is a display to show its windows on, else scripted
// (see ZwinDisplayMissing in "win/zwin_display.h"). In scripted mode the
// environment variable ZWIN_INPUT names an input script that is loaded.
void ZwinSetBackend(ZwinBackend backend);
ZwinBackend ZwinGetBackend();
// True for the scripted back end and for SDL's "offscreen" and "dummy"
// drivers: nobody can see a window or answer a box.
bool ZwinIsHeadless();
// Destroys every window, class, cursor, hook and queued message, forgets the
// consumers and stops SDL video; the next call starts again.
void ZwinShutdown();

// ---- The event hub ------------------------------------------------------------

// Every SDL event is taken once, by the hub, and handed first to every
// consumer in subscription order and then to the window-message translation.
// Consumers are called on the thread that pumps (the window thread), from
// inside ZwinPumpEvents, PeekMessage, GetMessage or WaitMessage. A consumer
// may unsubscribe itself or others while it is called.
using ZwinEventConsumer = std::function<void(const SDL_Event& event)>;
// Returns a token for ZwinUnsubscribeEvents (never 0).
int ZwinSubscribeEvents(ZwinEventConsumer consumer);
void ZwinUnsubscribeEvents(int token);
// Takes every pending event and fans it out. PeekMessage calls it first; so
// does any other reader of input (the DirectInput stand-in), so that no one
// loses another's events and input is never a frame late. Window-state
// changes that it finds become sent messages, delivered in the next
// PeekMessage, GetMessage or WaitMessage, never inside this call.
void ZwinPumpEvents();

// ---- Scripted input and the manual clock ----------------------------------------

// Queues an SDL event as if SDL had produced it now (any thread). Window ids
// of ZwinGetWindowId name the window; 0 means the active window.
void ZwinInjectEvent(const SDL_Event& event);
// Queues an event that becomes due when the clock reaches `time`.
void ZwinInjectEventAt(DWORD time, const SDL_Event& event);
// Reads an input script (one event per line, "#" starts a comment):
//   <ms> key down|up|repeat <SDL scancode name>     100 key down Left Alt
//   <ms> text <UTF-8 text>
//   <ms> move <x> <y>
//   <ms> button down|up left|middle|right|x1|x2 <x> <y> [clicks]
//   <ms> wheel <dx> <dy>
//   <ms> focus gained|lost
//   <ms> close
//   <ms> quit
// Coordinates are client coordinates of the active window. The times count
// from `baseTime` of the clock (a script loaded while a program runs can
// count from the moment it was loaded). False, with a line-numbered
// message, on a line it cannot read; nothing is queued then.
bool ZwinLoadInputScript(const char* path, std::string* error, DWORD baseTime = 0);
// The message time: the manual clock (scripted) or GetTickCount (SDL).
DWORD ZwinGetClock();
void ZwinSetClock(DWORD time);
void ZwinAdvanceClock(DWORD milliseconds);
// How long (real time) a scripted GetMessage waits for another thread's post
// once nothing is left to deliver, before it answers WM_QUIT; 0 waits
// forever. WaitMessage returns after the same delay. Default 10 seconds.
void ZwinSetIdleQuitDelay(DWORD milliseconds);
// The window id that events name the window by.
uint32_t ZwinGetWindowId(HWND hwnd);
HWND ZwinWindowFromId(uint32_t windowId);
// The screen size that GetSystemMetrics reports. 0 x 0 goes back to the
// display's (SDL) or 1024 x 768 (scripted). ZWIN_SCREEN=WxH sets it too.
// A window is made full screen in SDL only when it covers the display's
// real size.
void ZwinSetScreenSize(int width, int height);

// ---- The SDL window of a window ------------------------------------------------

// NULL in the scripted back end and for child windows.
SDL_Window* ZwinGetSdlWindow(HWND hwnd);
// Windows of a class with CS_OWNDC are created with SDL_WINDOW_OPENGL, and
// the hub requests 8 bits of red, green, blue and alpha, a 24-bit depth and
// an 8-bit stencil buffer, double-buffered (set other SDL_GL attributes after
// the back end started and before the window is made). For another window
// this makes its SDL window again with SDL_WINDOW_OPENGL (same place, size,
// title and visibility) and returns the new one; the window handle stays.
// NULL when there is no SDL window.
SDL_Window* ZwinEnableOpenGL(HWND hwnd);
bool ZwinIsOpenGLWindow(HWND hwnd);
// Off: windows of a CS_OWNDC class are made without OpenGL too, so that a
// program that draws nothing (its Direct3D devices null ones,
// ZwinD3D8SetNullDevices) loads no GL library; ZwinEnableOpenGL still makes
// one an OpenGL window. On at start; windows made before keep their kind.
void ZwinSetOpenGLWindows(bool on);
// Keeps the GL libraries loaded now (GL, EGL, GLX, Mesa's dispatch and
// driver libraries) until the process ends, as the window layer does for its
// GL windows: a program or test that makes a GL window with SDL itself calls
// it before destroying that window, so that Mesa's memory kept until exit is
// reported with the library that holds it (and suppressed by name).
void ZwinKeepGlLibrariesLoaded();

// ---- The window framebuffer ------------------------------------------------------

// Each window has a framebuffer of its client size, 0x00RRGGBB per pixel,
// black at first; painting draws into it and the SDL back end shows it
// through the window surface (not for OpenGL windows). Pixels outlive a
// resize where they still fit.
struct ZwinFramebuffer {
  uint32_t* pixels;
  int32_t width;
  int32_t height;
  int32_t pitch;  // pixels per row
};
bool ZwinGetFramebuffer(HWND hwnd, ZwinFramebuffer* framebuffer);
// Marks client pixels as changed (NULL: all); they are shown at the next
// pump of messages or at ZwinPresent.
void ZwinMarkDirty(HWND hwnd, const RECT* rect);
void ZwinPresent(HWND hwnd);

// For the painting calls: takes the window's update rectangle and clears it
// (FALSE when there was none); `erase` tells whether it asked for erasing.
BOOL ZwinTakeUpdateRect(HWND hwnd, LPRECT rect, BOOL* erase);
// DefWindowProc answers WM_ERASEBKGND by calling this with the class brush.
using ZwinEraseHandler = BOOL (*)(HWND hwnd, HDC dc, HBRUSH brush);
void ZwinSetEraseHandler(ZwinEraseHandler handler);

// ---- Message boxes --------------------------------------------------------------

// A back end shows a box and answers with IDOK, IDCANCEL, ... Texts are
// UTF-8, line feeds as given.
class IZwinMessageBoxSink {
 public:
  virtual ~IZwinMessageBoxSink() = default;
  virtual int Show(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;
};

// Accept: OK, Yes, Retry. Decline: Cancel (No for Yes/No, Abort for
// Abort/Retry/Ignore; OK when OK is the only button).
enum class ZwinMessageBoxPolicy { Accept, Decline };
int ZwinMessageBoxAnswer(UINT type, ZwinMessageBoxPolicy policy);

struct ZwinMessageBoxRecord {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
  int answer;
};

// For tests: records every box and answers from a queue of answers, then by
// a policy.
class ZwinRecordingMessageBoxes : public IZwinMessageBoxSink {
 public:
  explicit ZwinRecordingMessageBoxes(ZwinMessageBoxPolicy fallback = ZwinMessageBoxPolicy::Accept)
      : fallback_(fallback) {}
  void QueueAnswer(int answer) { answers_.push_back(answer); }
  const std::vector<ZwinMessageBoxRecord>& Records() const { return records_; }
  void Clear() { records_.clear(); }
  int Show(HWND owner, const std::string& text, const std::string& caption, UINT type) override;

 private:
  ZwinMessageBoxPolicy fallback_;
  std::deque<int> answers_;
  std::vector<ZwinMessageBoxRecord> records_;
};

// Without a display: writes one line per box to a file (appended) or to
// standard error, and answers by the policy at once.
class ZwinLogMessageBoxes : public IZwinMessageBoxSink {
 public:
  explicit ZwinLogMessageBoxes(ZwinMessageBoxPolicy policy, std::string path = std::string())
      : policy_(policy), path_(std::move(path)) {}
  int Show(HWND owner, const std::string& text, const std::string& caption, UINT type) override;

 private:
  ZwinMessageBoxPolicy policy_;
  std::string path_;
};

// Installs a back end (not owned; NULL goes back to the automatic choice).
// The automatic choice: ZWIN_MSGBOX=log or sdl when set; else the log back
// end when headless or CI is set, the SDL box otherwise (which falls back to
// the log when it cannot be shown). The log back end's file is ZWIN_MSGBOX_LOG
// (standard error when unset) and its policy ZWIN_MSGBOX_ANSWER ("accept" or
// "decline", default decline, so that no Retry loop runs forever).
void ZwinSetMessageBoxSink(IZwinMessageBoxSink* sink);

// ---- Keyboard, text and cursor conversions ------------------------------------------

struct ZwinKeyInfo {
  BYTE vk;          // generic virtual key (VK_SHIFT for both Shift keys)
  BYTE sidedVk;     // VK_LSHIFT, VK_RCONTROL, ...; equal to vk for other keys
  BYTE scanCode;    // PC set-1 make code
  bool extended;    // the E0-prefixed keys: lParam bit 24
};
// The virtual key follows the layout for letters (the SDL key code) and the
// key's place for everything else; the keypad gives navigation keys while
// Num Lock (KMOD_NUM of `mod`) is off. False for keys without one.
bool ZwinKeyFromSdl(int sdlScancode, int sdlKeycode, uint16_t mod, ZwinKeyInfo* info);
// The Windows-1252 byte of a code point, -1 when it has none.
int ZwinCodePointToWindows1252(uint32_t codePoint);
// Text for Linux: valid UTF-8 stays as it is, anything else is read as
// Windows-1252.
std::string ZwinAnsiToUtf8(const char* text);

// Turns AND/XOR cursor masks (1 bit per pixel, `rowBytes` bytes per row,
// top row first unless `bottomUp`) into the data and mask of
// SDL_CreateCursor (width rounded up to a multiple of 8, new pixels
// transparent): mask = NOT AND, data = NOT (AND xor XOR).
void ZwinCursorMasksToSdl(const uint8_t* andMask, const uint8_t* xorMask, int width, int height,
                          int rowBytes, bool bottomUp, std::vector<uint8_t>* data,
                          std::vector<uint8_t>* mask);

// What a cursor handle holds, for tests and for showing it again.
struct ZwinCursorImage {
  int width = 0;   // SDL width (a multiple of 8 for two-colour cursors)
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  bool system = false;         // one of the IDC_ cursors
  int systemId = 0;            // its IDC_ number
  bool color = false;          // ARGB pixels instead of data and mask
  std::vector<uint8_t> data;   // two-colour: SDL data and mask
  std::vector<uint8_t> mask;
  std::vector<uint32_t> argb;  // colour: 0xAARRGGBB, top row first
};
bool ZwinGetCursorImage(HCURSOR cursor, ZwinCursorImage* image);
