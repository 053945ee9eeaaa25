// Window classes and windows: creation and destruction with their messages,
// showing, placing and sizing (the record is the truth; SDL follows it and
// what SDL reports back is applied only when it differs), activation, update
// regions, the SDL window behind a handle and the client framebuffer.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "UserState.h"

namespace zwin {
namespace {

// Frame sizes of this layer.
constexpr int kCaption = 19;
constexpr int kFixedFrame = 3;
constexpr int kSizingFrame = 4;
constexpr int kBorder = 1;
constexpr int kMenu = 19;
constexpr int kClientEdge = 2;
// Caps each side of a client framebuffer, so a huge client gets at most 16384 × 16384 pixels
// (about 1 GiB of 32-bit pixels) and the part beyond the cap is not backed.
constexpr int kMaxFramebufferSide = 16384;

// Created handles start at 0x00010020 and grow by 0x10, so this fixed value is never issued to a
// window; IsWindow, GetClientRect, GetWindowRect and the coordinate converters handle it before
// any map lookup.
HWND DesktopHandle() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x00010010)); }

// Gives the frame thickness on each side of the client area. For example, WS_OVERLAPPEDWINDOW with
// a menu gives a frame of 4 and a top of 4 + 19 + 19 = 42, so the insets are {4, 42, 4, 4};
// WS_EX_CLIENTEDGE adds 2 on every side.
RECT Insets(DWORD style, DWORD exStyle, bool menu) {
  int frame = 0;
  // Only one frame kind counts: a sizing frame wins over a dialog frame, and a dialog frame wins
  // over a plain border.
  if (style & WS_THICKFRAME) {
    frame = kSizingFrame;
  } else if (style & WS_DLGFRAME) {
    frame = kFixedFrame;
  } else if (style & WS_BORDER) {
    frame = kBorder;
  }
  if (exStyle & WS_EX_CLIENTEDGE) frame += kClientEdge;
  RECT r{frame, frame, frame, frame};
  // WS_CAPTION is two bits (WS_BORDER | WS_DLGFRAME), so both must be set; a lone border or dialog
  // frame adds no caption height.
  if ((style & WS_CAPTION) == WS_CAPTION) r.top += kCaption;
  if (menu) r.top += kMenu;
  return r;
}

RECT InsetsOf(const Window& w) {
  // A child's menu field holds its control id (GWL_ID reads it back), so it never adds menu
  // height.
  return Insets(w.style, w.exStyle, w.menu != nullptr && !(w.style & WS_CHILD));
}

// Zero-width, zero-height and inverted rectangles all count as empty.
bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// An empty overlap collapses to {0,0,0,0}, so callers only need IsEmptyRect.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (IsEmptyRect(r)) return RECT{0, 0, 0, 0};
  return r;
}

SIZE ClientSize(const Window& w) {
  RECT c = ClientRectOnScreen(w);
  return SIZE{std::max(0, c.right - c.left), std::max(0, c.bottom - c.top)};
}

// Keeps the window's top-left and derives right and bottom from the insets. For example, a 640x480
// client with insets {4,42,4,4} makes a window 648 wide and 526 high.
void SetClientSize(Window& w, int cx, int cy) {
  RECT in = InsetsOf(w);
  w.rect.right = w.rect.left + in.left + cx + in.right;
  w.rect.bottom = w.rect.top + in.top + cy + in.bottom;
}

// Moves the whole window so the client's top-left lands on (x,y) and keeps the window size. With
// insets left 4 and top 42, a client origin of (100,100) puts the window at (96,58).
void SetClientOrigin(Window& w, int x, int y) {
  RECT in = InsetsOf(w);
  int width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
  w.rect.left = x - in.left;
  w.rect.top = y - in.top;
  w.rect.right = w.rect.left + width;
  w.rect.bottom = w.rect.top + height;
}

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageA(hwnd, message, wParam, lParam);
}

void SendSize(Window& w) {
  SIZE c = ClientSize(w);
  // A minimised window reports SIZE_MINIMIZED with a zero size in lParam; otherwise the current
  // client size goes with SIZE_MAXIMIZED or SIZE_RESTORED.
  WPARAM kind = w.iconic ? SIZE_MINIMIZED : w.zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED;
  Send(w.hwnd, WM_SIZE, kind, w.iconic ? 0 : MAKELPARAM(c.cx, c.cy));
}

void SendMove(Window& w) {
  RECT c = ClientRectOnScreen(w);
  Send(w.hwnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
}

// Keeps only the 8 newest requests, so requests SDL never reports cannot pile up; a later report
// of a dropped request is then treated as a change made from outside.
void RememberPending(std::deque<SIZE>& q, SIZE s) {
  q.push_back(s);
  while (q.size() > 8) q.pop_front();
}
void RememberPending(std::deque<POINT>& q, POINT p) {
  q.push_back(p);
  while (q.size() > 8) q.pop_front();
}

// Puts the record's client place and size onto its SDL window.
void SyncSdlGeometry(Window& w, bool moved, bool sized) {
  // Child windows and the scripted back end have no SDL window; for them the record alone holds
  // the geometry.
  if (!w.sdl) return;
  RECT c = ClientRectOnScreen(w);
  // The fullscreen decision comes first; while fullscreen, the SDL window fills the display and
  // the record's size and place are not pushed to it.
  ApplyFullscreen(w);
  if (w.fullscreen) return;
  if (sized) {
    SIZE s = ClientSize(w);
    // SDL needs sizes of at least 1, so a zero-sized client asks for 1x1, and that same 1x1 is
    // remembered so the echo can be matched.
    int cx = std::max(1, static_cast<int>(s.cx)), cy = std::max(1, static_cast<int>(s.cy));
    int ow, oh;
    SDL_GetWindowSize(w.sdl, &ow, &oh);
    if (ow != cx || oh != cy) {
      // The request is remembered before it is made, so the size event it causes is recognised in
      // OnSdlWindowEvent and not applied back onto the record.
      RememberPending(w.pendingSizes, SIZE{cx, cy});
      SDL_SetWindowSize(w.sdl, cx, cy);
    }
  }
  if (moved) {
    int ox, oy;
    SDL_GetWindowPosition(w.sdl, &ox, &oy);
    if (ox != c.left || oy != c.top) {
      RememberPending(w.pendingMoves, POINT{c.left, c.top});
      SDL_SetWindowPosition(w.sdl, c.left, c.top);
    }
  }
}

// SDL unloads the system's GL libraries when its last GL window goes and
// loads them again for the next one (a renderer made again, Alt+Return).
// Mesa keeps a little memory for each load that no unload gives back (the
// dispatch table's function names, its EGL and driver state), and a leak
// report made after the unload cannot name the library it came from. The
// GL libraries loaded (the GL, EGL and GLX libraries, Mesa's dispatch and
// gallium libraries, the drivers of a "dri" folder) stay from a GL window to
// the end of the process instead: pinned when a GL window is made and again
// before one is destroyed (by then the driver is loaded too).
int KeepIfGlLibrary(dl_phdr_info* info, size_t, void*) {
  // An entry with no name, such as the main program's, is skipped; returning 0 keeps
  // dl_iterate_phdr walking every loaded object.
  const char* path = info->dlpi_name;
  if (!path || !*path) return 0;
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  // Libraries are matched by folder ("/dri/") or by the prefix of the file name after the last
  // slash.
  const bool gl = std::strstr(path, "/dri/") || std::strncmp(name, "libGL", 5) == 0 ||
                  std::strncmp(name, "libEGL", 6) == 0 || std::strncmp(name, "libglapi", 8) == 0 ||
                  std::strncmp(name, "libgallium", 10) == 0;
  // RTLD_NOLOAD yields a handle only for a library already loaded and loads nothing new;
  // RTLD_NODELETE keeps it mapped until the process ends, and the extra reference taken here is
  // never dropped.
  if (gl) dlopen(path, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);  // only what is loaded; never closed
  return 0;
}

// Can be called repeatedly; pinning an already pinned library only adds another reference.
void KeepGlLibrariesLoaded() { dl_iterate_phdr(&KeepIfGlLibrary, nullptr); }

// Whether windows of a CS_OWNDC class are made with OpenGL (ZwinSetOpenGLWindows).
std::atomic<bool> g_openGLWindows{true};

bool CreateSdlWindow(Window& w, bool opengl) {
  State& s = S();
  // Returning true with no SDL window counts as success: a scripted back end and child windows
  // live only in the record.
  if (s.backend != ZwinBackend::Sdl || (w.style & WS_CHILD)) return true;
  // The window is made hidden, so it appears only through Show, after WM_SHOWWINDOW bookkeeping,
  // and never before WM_CREATE has run.
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (opengl) flags |= SDL_WINDOW_OPENGL;
  if (w.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  // Uses the same caption test as Insets, so a window without a full caption gets no SDL
  // decorations and SDL's client area matches the record's.
  if ((w.style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
  RECT c = ClientRectOnScreen(w);
  SIZE size = ClientSize(w);
  std::string title = ZwinAnsiToUtf8(w.title.c_str());
  SDL_Window* sdl = SDL_CreateWindow(title.c_str(), c.left, c.top, std::max(1, static_cast<int>(size.cx)),
                                     std::max(1, static_cast<int>(size.cy)), flags);
  // On failure nothing is stored in the record, and CreateWindowExA returns null before the window
  // is registered.
  if (!sdl) {
    std::fprintf(stderr, "zwin: SDL_CreateWindow failed: %s\n", SDL_GetError());
    return false;
  }
  // Pinning comes after creation, because SDL loads the GL libraries while making the window.
  if (opengl) KeepGlLibrariesLoaded();
  w.sdl = sdl;
  w.opengl = opengl;
  w.windowId = SDL_GetWindowID(sdl);
  // A new SDL window starts windowed, and requests made to an earlier SDL window no longer relate
  // to its events, so both are reset before ApplyFullscreen compares.
  w.fullscreen = false;
  w.pendingSizes.clear();
  w.pendingMoves.clear();
  ApplyFullscreen(w);
  return true;
}

// Erasing the record from the map under the mutex comes first, so lookups stop finding the handle.
// Then its queued messages are dropped, its SDL window is destroyed, and the class count falls so
// UnregisterClassA can succeed. Activation is cleared without any WM_ACTIVATE.
void ReleaseWindow(const std::shared_ptr<Window>& w) {
  State& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.windows.erase(reinterpret_cast<uintptr_t>(w->hwnd));
  }
  DropMessagesFor(w->hwnd);
  if (w->sdl) {
    // Pins again just before destruction, when the GL driver libraries are loaded as well.
    if (w->opengl) KeepGlLibrariesLoaded();
    SDL_DestroyWindow(w->sdl);
    w->sdl = nullptr;
  }
  if (w->cls) --w->cls->liveWindows;
  if (s.active == w->hwnd) s.active = nullptr;
}

// `fromSdl`: SDL reported the change; it is not asked for again.
void Show(Window& w, bool show, bool fromSdl = false) {
  // With no change there are no messages, which also ends the echo when SDL reports a show or hide
  // that came from here.
  if (w.visible == show) return;
  w.visible = show;
  if (show) {
    w.style |= WS_VISIBLE;
  } else {
    w.style &= ~WS_VISIBLE;
  }
  // `fromSdl` skips asking SDL for a state it has just reported.
  if (w.sdl && !fromSdl) {
    if (show) {
      SDL_ShowWindow(w.sdl);
    } else {
      SDL_HideWindow(w.sdl);
    }
  }
  // WM_SHOWWINDOW is sent after the record and style are updated, so IsWindowVisible inside the
  // handler already gives the new state.
  Send(w.hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (show) {
    // Showing queues a full repaint with erase and marks the whole framebuffer dirty, so the next
    // PresentDirty copies all of it.
    InvalidateRect(w.hwnd, nullptr, TRUE);
    ZwinMarkDirty(w.hwnd, nullptr);
  }
}

void Minimize(Window& w, bool minimize) {
  if (w.iconic == minimize) return;
  w.iconic = minimize;
  if (minimize) {
    w.style |= WS_MINIMIZE;
  } else {
    w.style &= ~WS_MINIMIZE;
  }
  if (w.sdl) {
    if (minimize) {
      SDL_MinimizeWindow(w.sdl);
    } else {
      SDL_RestoreWindow(w.sdl);
    }
  }
  // WM_SIZE carries SIZE_MINIMIZED when minimising; when restoring it carries the client size, and
  // the client is invalidated.
  SendSize(w);
  if (!minimize) InvalidateRect(w.hwnd, nullptr, TRUE);
}

// Moves and sizes are judged separately: moved compares the window's top-left, and sized compares
// client sizes. The framebuffer is resized and SDL is synced before WM_MOVE and WM_SIZE go out, so
// their handlers see a framebuffer that already matches.
void ApplyPlacement(Window& w, const RECT& rect, UINT flags) {
  bool moved = rect.left != w.rect.left || rect.top != w.rect.top;
  SIZE before = ClientSize(w);
  w.rect = rect;
  SIZE after = ClientSize(w);
  bool sized = before.cx != after.cx || before.cy != after.cy;
  if (sized) ResizeFramebuffer(w);
  SyncSdlGeometry(w, moved, sized);
  if (moved) SendMove(w);
  if (sized) {
    SendSize(w);
    // SWP_NOREDRAW (MoveWindow with repaint FALSE) keeps the update region untouched after a
    // resize.
    if (!(flags & SWP_NOREDRAW)) InvalidateRect(w.hwnd, nullptr, TRUE);
  }
}

}  // namespace

// A null handle returns before the lock. The returned shared_ptr keeps the record alive for the
// caller even if ReleaseWindow erases it meanwhile.
std::shared_ptr<Window> FindWindowRecord(HWND hwnd) {
  State& s = S();
  if (!hwnd) return nullptr;
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == s.windows.end() ? nullptr : it->second;
}

// Returns a snapshot, so callers can send messages, which may create or destroy windows, without
// holding the mutex; the order is ascending handle, which is creation order.
std::vector<std::shared_ptr<Window>> TopLevelWindows() {
  State& s = S();
  std::vector<std::shared_ptr<Window>> out;
  std::lock_guard<std::mutex> lock(s.mutex);
  for (auto& entry : s.windows) {
    if (!(entry.second->style & WS_CHILD)) out.push_back(entry.second);
  }
  return out;
}

// A zero or unknown SDL window id falls back to the active window.
HWND ActiveOrNamedWindow(uint32_t windowId) {
  if (windowId != 0) {
    if (HWND named = ZwinWindowFromId(windowId)) return named;
  }
  return S().active;
}

// A window smaller than its insets gets an empty client at the inset corner instead of an inverted
// one.
RECT ClientRectOnScreen(const Window& w) {
  RECT in = InsetsOf(w);
  RECT r{w.rect.left + in.left, w.rect.top + in.top, w.rect.right - in.right, w.rect.bottom - in.bottom};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// A null target deactivates; an unknown or dying target is ignored. s.active changes before any
// message, so handlers calling GetActiveWindow see the new window. Switching from A to B sends A
// WM_ACTIVATE(WA_INACTIVE, lParam B) and B WM_ACTIVATE(WA_ACTIVE, lParam A); WM_ACTIVATEAPP goes
// only when going from no window or to none.
void ActivateWindow(HWND target) {
  State& s = S();
  if (target) {
    auto w = FindWindowRecord(target);
    if (!w || w->destroying) return;
  }
  HWND old = s.active;
  if (old == target) return;
  s.active = target;
  // If the old window's record is already gone, it gets no deactivation messages.
  if (auto o = FindWindowRecord(old)) {
    Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, o->iconic ? 1 : 0), reinterpret_cast<LPARAM>(target));
    if (!target) Send(old, WM_ACTIVATEAPP, FALSE, 0);
  }
  if (auto t = FindWindowRecord(target)) {
    if (!old) Send(target, WM_ACTIVATEAPP, TRUE, 0);
    // Checked again because a WM_ACTIVATEAPP handler may have activated another window; then the
    // target's WM_ACTIVATE is skipped.
    if (s.active == target) {
      Send(target, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, t->iconic ? 1 : 0), reinterpret_cast<LPARAM>(old));
    }
  }
}

// Makes a zeroed buffer of the capped client size and copies the overlapping top-left rows using
// each buffer's own pitch; for example, 800x600 to 640x480 keeps a 640x480 block. The whole new
// buffer is then marked dirty.
void ResizeFramebuffer(Window& w) {
  SIZE c = ClientSize(w);
  int width = std::min(static_cast<int>(c.cx), kMaxFramebufferSide);
  int height = std::min(static_cast<int>(c.cy), kMaxFramebufferSide);
  // No reallocation when the capped size is unchanged, for example two client sizes that are both
  // beyond the cap.
  if (width == w.fbWidth && height == w.fbHeight) return;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
  int keepW = std::min(width, w.fbWidth), keepH = std::min(height, w.fbHeight);
  for (int y = 0; y < keepH; ++y) {
    std::memcpy(&pixels[static_cast<size_t>(y) * width], &w.pixels[static_cast<size_t>(y) * w.fbWidth],
                static_cast<size_t>(keepW) * 4);
  }
  w.pixels.swap(pixels);
  w.fbWidth = width;
  w.fbHeight = height;
  w.hasDirty = true;
  w.dirty = RECT{0, 0, width, height};
}

namespace {
// The dirty flag is cleared even when nothing is drawn, so pixels drawn while hidden, minimised or
// under GL are not shown later until marked again. The vector is wrapped as a 32-bit RGB888
// surface with a pitch of width × 4, and only the dirty rectangle is blitted.
void Present(Window& w) {
  if (!w.hasDirty) return;
  w.hasDirty = false;
  // GL windows present through GL, so their framebuffer is never copied to the screen.
  if (!w.sdl || w.opengl || !w.visible || w.iconic || w.fbWidth == 0 || w.fbHeight == 0) return;
  SDL_Surface* target = SDL_GetWindowSurface(w.sdl);
  if (!target) return;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      w.pixels.data(), w.fbWidth, w.fbHeight, 32, w.fbWidth * 4, SDL_PIXELFORMAT_RGB888);
  if (!source) return;
  // With no blending, the unused top byte of each pixel cannot affect the copy.
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  // Clips the dirty area again, because the framebuffer may have shrunk since the area was marked.
  RECT d = Intersect(w.dirty, RECT{0, 0, w.fbWidth, w.fbHeight});
  SDL_Rect rect{d.left, d.top, d.right - d.left, d.bottom - d.top};
  SDL_Rect to = rect;
  SDL_BlitSurface(source, &rect, target, &to);
  SDL_FreeSurface(source);
  if (rect.w > 0 && rect.h > 0) SDL_UpdateWindowSurfaceRects(w.sdl, &rect, 1);
}
}  // namespace

// Only top-level windows can have an SDL window, so children are never presented.
void PresentDirty() {
  for (auto& w : TopLevelWindows()) Present(*w);
}

// Goes in reverse creation order, so children, which are made after their parents, are released
// first.
void DestroyAllWindows() {
  State& s = S();
  std::vector<std::shared_ptr<Window>> all;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto& e : s.windows) all.push_back(e.second);
  }
  // At shutdown windows go without messages, as at the end of a process.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    (*it)->destroying = true;
    ReleaseWindow(*it);
  }
  s.active = nullptr;
}

// Reports display 0's desktop mode only with the SDL back end and SDL video running; otherwise it
// returns false and leaves the outputs unwritten.
bool DisplaySize(int* width, int* height) {
  State& s = S();
  if (s.backend != ZwinBackend::Sdl || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return false;
  *width = mode.w;
  *height = mode.h;
  return true;
}

// Priority: a set screen size (both sides positive), then the display, then 1024x768.
void ScreenSize(int* width, int* height) {
  State& s = S();
  if (s.screenWidth > 0 && s.screenHeight > 0) {
    *width = s.screenWidth;
    *height = s.screenHeight;
    return;
  }
  if (DisplaySize(width, height)) return;
  *width = 1024;
  *height = 768;
}

// Fullscreen-desktop is chosen only when the screen size equals the display, the window has no
// full caption and no sizing frame, and it covers exactly (0,0)–(display width, display height).
// ZWIN_WINDOWED set to anything but empty or "0" forces windowed. For example, a popup at
// 0,0,1920,1080 on a 1920x1080 display goes fullscreen.
void ApplyFullscreen(Window& w) {
  if (!w.sdl) return;
  int dw, dh, sw, sh;
  bool want = false;
  const char* windowed = std::getenv("ZWIN_WINDOWED");
  if (DisplaySize(&dw, &dh) && !(windowed && *windowed && *windowed != '0')) {
    ScreenSize(&sw, &sh);
    want = sw == dw && sh == dh && (w.style & WS_CAPTION) != WS_CAPTION && !(w.style & WS_THICKFRAME) &&
           w.rect.left == 0 && w.rect.top == 0 && w.rect.right == dw && w.rect.bottom == dh;
  }
  // SDL is only told when the decision changes.
  if (want == w.fullscreen) return;
  w.fullscreen = want;
  SDL_SetWindowFullscreen(w.sdl, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // Leaving fullscreen puts the SDL window back on the record's client size and place.
  if (!want) {
    RECT c = ClientRectOnScreen(w);
    SIZE s = ClientSize(w);
    SDL_SetWindowSize(w.sdl, std::max(1, static_cast<int>(s.cx)), std::max(1, static_cast<int>(s.cy)));
    SDL_SetWindowPosition(w.sdl, c.left, c.top);
  }
}

void OnDisplayChanged() {
  State& s = S();
  int w, h;
  ScreenSize(&w, &h);
  // Windows are told only when the size differs from the last one sent, so repeated display events
  // with the same size send nothing.
  if (w == s.reportedWidth && h == s.reportedHeight) return;
  s.reportedWidth = w;
  s.reportedHeight = h;
  // Every top-level window is told, with 32 bits per pixel in wParam and the width and height
  // packed in lParam.
  for (auto& win : TopLevelWindows()) Send(win->hwnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(w, h));
}

// Runs the change as a queued action on the window thread, so record changes and messages happen
// only when that thread pumps its queue. The handle is looked up again there, because the window
// may have been destroyed since the event.
void OnSdlWindowEvent(const SDL_WindowEvent& e) {
  HWND hwnd = ActiveOrNamedWindow(e.windowID);
  if (!hwnd) return;
  Uint8 kind = e.event;
  int a = e.data1, b = e.data2;
  PostAction([hwnd, kind, a, b] {
    auto w = FindWindowRecord(hwnd);
    if (!w || w->destroying) return;
    switch (kind) {
      case SDL_WINDOWEVENT_SHOWN:
        Show(*w, true, true);
        break;
      case SDL_WINDOWEVENT_HIDDEN:
        Show(*w, false, true);
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        InvalidateRect(hwnd, nullptr, FALSE);
        ZwinMarkDirty(hwnd, nullptr);
        break;
      case SDL_WINDOWEVENT_MOVED: {
        // Finding a match removes it and every older request. For example, with (10,10) and
        // (20,20) pending, a report of (20,20) clears both, while a report of (10,10) clears only
        // the first.
        for (size_t i = 0; i < w->pendingMoves.size(); ++i) {
          if (w->pendingMoves[i].x == a && w->pendingMoves[i].y == b) {
            w->pendingMoves.erase(w->pendingMoves.begin(), w->pendingMoves.begin() + i + 1);
            return;
          }
        }
        RECT c = ClientRectOnScreen(*w);
        // A report of the place the record already has changes nothing.
        if (c.left == a && c.top == b) return;
        // SDL reports the client origin; the record's window rectangle follows and keeps its size.
        SetClientOrigin(*w, a, b);
        SendMove(*w);
        break;
      }
      // Both events share one path: whichever arrives second finds the record already at that size
      // and stops.
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESIZED: {
        for (size_t i = 0; i < w->pendingSizes.size(); ++i) {
          if (w->pendingSizes[i].cx == a && w->pendingSizes[i].cy == b) {
            w->pendingSizes.erase(w->pendingSizes.begin(), w->pendingSizes.begin() + i + 1);
            return;
          }
        }
        SIZE c = ClientSize(*w);
        // Ignored while minimised, when already equal, and for negative sizes.
        if (w->iconic || (c.cx == a && c.cy == b) || a < 0 || b < 0) return;
        // Same order as ApplyPlacement: record, framebuffer, WM_SIZE, then a full invalidation
        // with erase.
        SetClientSize(*w, a, b);
        ResizeFramebuffer(*w);
        SendSize(*w);
        InvalidateRect(hwnd, nullptr, TRUE);
        break;
      }
      case SDL_WINDOWEVENT_MINIMIZED:
        if (!w->iconic) {
          w->iconic = true;
          w->style |= WS_MINIMIZE;
          SendSize(*w);
          // A window that becomes minimised while active loses activation.
          if (S().active == hwnd) ActivateWindow(nullptr);
        }
        break;
      case SDL_WINDOWEVENT_MAXIMIZED:
        // Only the flag changes; the new geometry arrives through the size and move events.
        w->zoomed = true;
        break;
      case SDL_WINDOWEVENT_RESTORED:
        w->zoomed = false;
        if (w->iconic) {
          w->iconic = false;
          w->style &= ~WS_MINIMIZE;
          SendSize(*w);
          InvalidateRect(hwnd, nullptr, TRUE);
        }
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        ActivateWindow(hwnd);
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        if (S().active == hwnd) ActivateWindow(nullptr);
        break;
      case SDL_WINDOWEVENT_CLOSE:
        // The window is not destroyed here; what happens is left to whatever handles SC_CLOSE.
        Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      default:
        break;
    }
  });
}

}  // namespace zwin

using namespace zwin;

// ---- Classes -----------------------------------------------------------------

namespace {
// Rejects a null proc, a null, atom or empty name, and a name already registered in any letter
// case ("Main" clashes with "MAIN"). Atoms count up from 0xC000 and are never reused after
// unregistering.
ATOM Register(UINT style, WNDPROC proc, HINSTANCE instance, HICON icon, HCURSOR cursor, HBRUSH brush,
              LPCSTR name) {
  EnsureStarted();
  State& s = S();
  if (!proc || !name || IS_INTRESOURCE(name) || !*name) return 0;
  std::string key = Lower(name);
  if (s.classes.count(key)) return 0;
  auto cls = std::make_shared<WindowClass>();
  cls->name = name;
  cls->atom = s.nextAtom++;
  cls->style = style;
  cls->proc = proc;
  cls->instance = instance;
  cls->icon = icon;
  cls->cursor = cursor;
  cls->background = brush;
  s.classes[key] = cls;
  return cls->atom;
}

std::shared_ptr<WindowClass> FindClass(LPCSTR name) {
  State& s = S();
  if (!name) return nullptr;
  // An integer-resource name is an atom and is found by a linear search; any other name is found
  // by its lower-case key.
  if (IS_INTRESOURCE(name)) {
    ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    for (auto& c : s.classes) {
      if (c.second->atom == atom) return c.second;
    }
    return nullptr;
  }
  auto it = s.classes.find(Lower(name));
  return it == s.classes.end() ? nullptr : it->second;
}
}  // namespace

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) return 0;
  return Register(wc->style, wc->lpfnWndProc, wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground,
                  wc->lpszClassName);
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  // Accepts only a cbSize of this build's struct or kWndClassExSize32; any other size returns 0.
  if (!wc || (wc->cbSize != sizeof(WNDCLASSEXA) && wc->cbSize != kWndClassExSize32)) return 0;
  return Register(wc->style, wc->lpfnWndProc, wc->hInstance, wc->hIcon, wc->hCursor, wc->hbrBackground,
                  wc->lpszClassName);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  EnsureStarted();
  auto cls = FindClass(className);
  // Refuses while any window of the class lives; the instance argument is not checked.
  if (!cls || cls->liveWindows > 0) return FALSE;
  S().classes.erase(Lower(cls->name.c_str()));
  return TRUE;
}

// ---- Windows -----------------------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  EnsureStarted();
  State& s = S();
  // Windows can only be made on the window thread; any other thread gets null.
  if (!OnWindowThread()) return nullptr;
  auto cls = FindClass(className);
  if (!cls) return nullptr;
  // A child needs a parent that exists.
  if ((style & WS_CHILD) && !FindWindowRecord(parent)) return nullptr;

  auto w = std::make_shared<Window>();
  w->cls = cls;
  w->proc = cls->proc;
  // WS_VISIBLE is taken out, so the window stays hidden through WM_CREATE and is shown by
  // ShowWindow at the end.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->parent = parent;
  w->menu = menu;
  w->instance = instance;
  w->title = windowName ? windowName : "";
  int sw, sh;
  ScreenSize(&sw, &sh);
  bool overlapped = !(style & (WS_POPUP | WS_CHILD));
  // CW_USEDEFAULT in x also decides y, and in width also decides height: overlapped windows get
  // (32,32) and three quarters of the screen (768x576 on 1024x768), while popups and children get
  // zero.
  if (x == CW_USEDEFAULT) {
    x = overlapped ? 32 : 0;
    y = overlapped ? 32 : 0;
  }
  if (width == CW_USEDEFAULT) {
    width = overlapped ? sw * 3 / 4 : 0;
    height = overlapped ? sh * 3 / 4 : 0;
  }
  // Negative sizes become 0, and sizes above 32767 are cut to it.
  width = std::clamp(width, 0, 32767);
  height = std::clamp(height, 0, 32767);
  w->rect = RECT{x, y, x + width, y + height};
  if (style & WS_MAXIMIZE) {
    w->zoomed = true;
    if (style & WS_POPUP) {
      w->rect = RECT{0, 0, sw, sh};
    } else {
      RECT in = Insets(style, exStyle, false);
      w->rect = RECT{-in.left, -in.left, sw + in.right, sh + in.bottom};
    }
  }
  if (style & WS_MINIMIZE) w->iconic = true;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    w->hwnd = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += 0x10;
    // This is a provisional id; CreateSdlWindow replaces it with SDL's id, so only windows without
    // an SDL window keep it, and ZwinWindowFromId still finds them by it.
    w->windowId = 0x40000000u + s.nextWindowId++;
  }
  // The GL choice is made per class (CS_OWNDC) and by the global switch. On failure the handle
  // number is spent, but nothing is registered.
  if (!CreateSdlWindow(*w, (cls->style & CS_OWNDC) != 0 && g_openGLWindows.load())) return nullptr;
  ResizeFramebuffer(*w);
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Registered before WM_NCCREATE, so the window procedure can already look its own handle up.
    s.windows[reinterpret_cast<uintptr_t>(w->hwnd)] = w;
  }
  ++cls->liveWindows;
  HWND hwnd = w->hwnd;

  // Follows CREATESTRUCTA's field order; it points at locals, which stay valid through both sends.
  CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                   className, exStyle};
  // A zero from WM_NCCREATE aborts with WM_NCDESTROY only, without WM_DESTROY, and the record is
  // released.
  if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    Send(hwnd, WM_NCDESTROY, 0, 0);
    w->destroying = true;
    ReleaseWindow(w);
    return nullptr;
  }
  // -1 from WM_CREATE goes through the full DestroyWindow path, so WM_DESTROY is sent too.
  if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // The window procedure may have destroyed the window during WM_CREATE.
  if (!IsWindow(hwnd)) return nullptr;
  SendSize(*w);
  SendMove(*w);
  // A window created with WS_MINIMIZE is already iconic, so the show adds no second WM_SIZE;
  // IsWindow is checked again because the show's handlers may destroy it.
  if (style & WS_VISIBLE) ShowWindow(hwnd, (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  auto w = FindWindowRecord(hwnd);
  // Returns FALSE for an unknown window, one already being destroyed, or a call from another
  // thread. Setting `destroying` first makes re-entrant calls fail and hides the window from
  // ActivateWindow and ZwinWindowFromId.
  if (!w || w->destroying || !OnWindowThread()) return FALSE;
  w->destroying = true;
  State& s = S();
  if (w->visible) {
    w->visible = false;
    // Hiding here sends no WM_SHOWWINDOW.
    if (w->sdl) SDL_HideWindow(w->sdl);
  }
  if (s.active == hwnd) ActivateWindow(nullptr);
  Send(hwnd, WM_DESTROY, 0, 0);
  // Children go after their parent has had WM_DESTROY.
  std::vector<HWND> children;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Children are collected under the lock and destroyed after it is released, because
    // DestroyWindow sends messages and FindWindowRecord takes the same non-recursive mutex.
    for (auto& e : s.windows) {
      if (e.second->parent == hwnd) children.push_back(e.second->hwnd);
    }
  }
  // Each child gets its own WM_DESTROY and WM_NCDESTROY, and its own children before its
  // WM_NCDESTROY.
  for (HWND child : children) DestroyWindow(child);
  Send(hwnd, WM_NCDESTROY, 0, 0);
  ReleaseWindow(w);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  // The desktop handle counts as a window although it is not in the map; a window being destroyed
  // still counts until it is released.
  if (hwnd == DesktopHandle()) return TRUE;
  auto w = FindWindowRecord(hwnd);
  return w != nullptr;
}

BOOL IsWindowVisible(HWND hwnd) {
  auto w = FindWindowRecord(hwnd);
  return w && w->visible;
}

BOOL IsIconic(HWND hwnd) {
  auto w = FindWindowRecord(hwnd);
  return w && w->iconic;
}

BOOL IsZoomed(HWND hwnd) {
  auto w = FindWindowRecord(hwnd);
  return w && w->zoomed;
}

BOOL ShowWindow(HWND hwnd, int command) {
  auto w = FindWindowRecord(hwnd);
  if (!w || w->destroying) return FALSE;
  // ShowWindow returns the visibility before the call.
  BOOL was = w->visible ? TRUE : FALSE;
  State& s = S();
  switch (command) {
    case SW_HIDE:
      if (w->visible) {
        Show(*w, false);
        if (s.active == hwnd) ActivateWindow(nullptr);
      }
      break;
    // Shows first, so the window is visible while minimised, then drops activation.
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      Show(*w, true);
      Minimize(*w, true);
      if (s.active == hwnd) ActivateWindow(nullptr);
      break;
    case SW_SHOWMINIMIZED:
      // Minimised and active: WM_ACTIVATE tells it in its high word, also to
      // a window that was active already.
      Show(*w, true);
      Minimize(*w, true);
      // Clearing activation first gets past ActivateWindow's early return when the window is
      // already active.
      if (s.active == hwnd) ActivateWindow(nullptr);
      ActivateWindow(hwnd);
      break;
    case SW_SHOWMAXIMIZED: {
      Show(*w, true);
      Minimize(*w, false);
      w->zoomed = true;
      int sw, sh;
      ScreenSize(&sw, &sh);
      RECT r{0, 0, sw, sh};
      // Popups cover the screen exactly; other windows get a rectangle widened by their frame
      // insets.
      if (!(w->style & WS_POPUP)) {
        RECT in = InsetsOf(*w);
        r = RECT{-in.left, -in.left, sw + in.right, sh + in.bottom};
      }
      ApplyPlacement(*w, r, 0);
      ActivateWindow(hwnd);
      break;
    }
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      Show(*w, true);
      break;
    case SW_SHOW:
      Show(*w, true);
      ActivateWindow(hwnd);
      break;
    // Any other command shows, restores from minimised and activates.
    default:  // SW_SHOWNORMAL, SW_RESTORE, SW_SHOWDEFAULT
      Show(*w, true);
      Minimize(*w, false);
      ActivateWindow(hwnd);
      break;
  }
  return was;
}

BOOL UpdateWindow(HWND hwnd) {
  auto w = FindWindowRecord(hwnd);
  if (!w) return FALSE;
  // WM_PAINT is sent directly, and only when there is an update region and the window is visible;
  // the result is TRUE for any known window.
  if (w->hasUpdate && w->visible) Send(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

// The z-order argument is ignored. SWP_NOMOVE keeps the position, and SWP_NOSIZE keeps the size;
// new sizes are clamped to 0..32767.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  auto w = FindWindowRecord(hwnd);
  if (!w || w->destroying) return FALSE;
  RECT r = w->rect;
  if (!(flags & SWP_NOMOVE)) {
    r.right = x + (r.right - r.left);
    r.bottom = y + (r.bottom - r.top);
    r.left = x;
    r.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    r.right = r.left + std::clamp(cx, 0, 32767);
    r.bottom = r.top + std::clamp(cy, 0, 32767);
  }
  // Showing comes before the placement and hiding after it; activation happens only when not
  // suppressed and the window ends visible.
  if (flags & SWP_SHOWWINDOW) Show(*w, true);
  ApplyPlacement(*w, r, flags);
  if (flags & SWP_HIDEWINDOW) {
    Show(*w, false);
    if (S().active == hwnd) ActivateWindow(nullptr);
  }
  if (!(flags & SWP_NOACTIVATE) && w->visible) ActivateWindow(hwnd);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // MoveWindow never activates.
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Only raises the SDL window; activation and messages are unchanged.
BOOL BringWindowToTop(HWND hwnd) {
  auto w = FindWindowRecord(hwnd);
  if (!w) return FALSE;
  if (w->sdl) SDL_RaiseWindow(w->sdl);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  // The desktop's client area is the screen size.
  if (hwnd == DesktopHandle()) {
    int sw, sh;
    ScreenSize(&sw, &sh);
    *rect = RECT{0, 0, sw, sh};
    return TRUE;
  }
  auto w = FindWindowRecord(hwnd);
  if (!w) return FALSE;
  SIZE c = ClientSize(*w);
  *rect = RECT{0, 0, c.cx, c.cy};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (hwnd == DesktopHandle()) return GetClientRect(hwnd, rect);
  auto w = FindWindowRecord(hwnd);
  if (!w) return FALSE;
  *rect = w->rect;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  if (!point) return FALSE;
  // Desktop client coordinates are screen coordinates, so the point is left unchanged.
  if (hwnd == DesktopHandle()) return TRUE;
  auto w = FindWindowRecord(hwnd);
  if (!w) return FALSE;
  RECT c = ClientRectOnScreen(*w);
  point->x += c.left;
  point->y += c.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  if (!point) return FALSE;
  if (hwnd == DesktopHandle()) return TRUE;
  auto w = FindWindowRecord(hwnd);
  if (!w) return FALSE;
  RECT c = ClientRectOnScreen(*w);
  point->x -= c.left;
  point->y -= c.top;
  return TRUE;
}

// Grows the rectangle by the same insets ClientRectOnScreen removes. For example, (0,0,640,480)
// with WS_OVERLAPPEDWINDOW and a menu becomes (-4,-42,644,484), which CreateWindowExA turns back
// into a 640x480 client.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  RECT in = Insets(style, exStyle, menu != FALSE);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  auto w = FindWindowRecord(hwnd);
  if (!w) return FALSE;
  w->title = text ? text : "";
  // The title is kept in ANSI, and SDL gets a UTF-8 copy.
  if (w->sdl) SDL_SetWindowTitle(w->sdl, ZwinAnsiToUtf8(w->title.c_str()).c_str());
  return TRUE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  auto w = FindWindowRecord(hwnd);
  // The buffer is emptied even for an unknown window.
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  if (!w) return 0;
  // Copies at most size − 1 bytes and always terminates: a size of 4 with "Hello" gives "Hel" and
  // returns 3.
  int n = static_cast<int>(std::min<size_t>(w->title.size(), static_cast<size_t>(size - 1)));
  std::memcpy(buffer, w->title.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

int GetWindowTextLengthA(HWND hwnd) {
  auto w = FindWindowRecord(hwnd);
  return w ? static_cast<int>(w->title.size()) : 0;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  // Returns the first match in creation order; a null class or title matches anything. Classes
  // compare by atom or without letter case, while titles compare exactly.
  for (auto& w : TopLevelWindows()) {
    if (w->destroying) continue;
    if (className && !IS_INTRESOURCE(className) && Lower(className) != Lower(w->cls->name.c_str())) continue;
    if (className && IS_INTRESOURCE(className) &&
        static_cast<ATOM>(reinterpret_cast<uintptr_t>(className)) != w->cls->atom) {
      continue;
    }
    if (windowName && w->title != windowName) continue;
    return w->hwnd;
  }
  return nullptr;
}

HWND GetDesktopWindow() { return DesktopHandle(); }

HWND GetParent(HWND hwnd) {
  auto w = FindWindowRecord(hwnd);
  return w ? w->parent : nullptr;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  auto w = FindWindowRecord(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent);
    // GWL_ID reads the menu field, where a child's control id is kept.
    case GWL_ID: return reinterpret_cast<LONG_PTR>(w->menu);
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA: return w->userData;
    default: return 0;
  }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  auto w = FindWindowRecord(hwnd);
  if (!w) return 0;
  // The old value is read before the change. A null WNDPROC leaves the procedure as it is but
  // still returns the old one.
  LONG_PTR old = GetWindowLongPtrA(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC:
      if (value) w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_USERDATA: w->userData = value; break;
    // The visible bit always follows the record, so setting a style cannot show or hide a window.
    case GWL_STYLE: w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (w->visible ? WS_VISIBLE : 0); break;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
    // Any other index changes nothing and returns 0.
    default: return 0;
  }
  return old;
}

LONG GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrA(hwnd, index)); }

// Active, foreground and focus windows are the same single value.
HWND GetActiveWindow() { return S().active; }

HWND SetActiveWindow(HWND hwnd) {
  HWND old = S().active;
  // An unknown or null handle returns null and leaves activation unchanged.
  if (!FindWindowRecord(hwnd)) return nullptr;
  ActivateWindow(hwnd);
  return old;
}

HWND GetForegroundWindow() { return S().active; }

BOOL SetForegroundWindow(HWND hwnd) {
  auto w = FindWindowRecord(hwnd);
  if (!w) return FALSE;
  if (w->sdl) SDL_RaiseWindow(w->sdl);
  ActivateWindow(hwnd);
  return TRUE;
}

HWND GetFocus() { return S().active; }

HWND SetFocus(HWND hwnd) {
  HWND old = S().active;
  // SetFocus(nullptr) returns the current window and changes nothing.
  if (hwnd && !FindWindowRecord(hwnd)) return nullptr;
  if (hwnd) ActivateWindow(hwnd);
  return old;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    // A null handle invalidates every top-level window.
    for (auto& w : TopLevelWindows()) InvalidateRect(w->hwnd, rect, erase);
    return TRUE;
  }
  auto w = FindWindowRecord(hwnd);
  if (!w) return FALSE;
  SIZE c = ClientSize(*w);
  RECT all{0, 0, c.cx, c.cy};
  RECT r = rect ? Intersect(*rect, all) : all;
  if (IsEmptyRect(r)) return TRUE;
  // The region is a bounding rectangle: (0,0,10,10) then (50,50,60,60) give (0,0,60,60). An erase
  // request stays until the region is validated or taken.
  w->update = w->hasUpdate ? Union(w->update, r) : r;
  w->hasUpdate = true;
  if (erase) w->erase = true;
  // Wakes any thread waiting on `changed`, since there is now something to paint.
  S().changed.notify_all();
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  auto w = FindWindowRecord(hwnd);
  if (!w) return FALSE;
  if (!w->hasUpdate) return TRUE;
  // A bounding rectangle can only shrink when a whole side is covered.
  if (!rect) {
    w->hasUpdate = false;
    w->erase = false;
    return TRUE;
  }
  RECT u = w->update;
  if (rect->left <= u.left && rect->right >= u.right) {
    if (rect->top <= u.top && rect->bottom >= u.bottom) {
      w->hasUpdate = false;
      w->erase = false;
      return TRUE;
    }
    // Example: for an update region of (0,0,100,100), validating (0,0,100,40) leaves
    // (0,40,100,100), while validating only the middle, (0,30,100,60), leaves it unchanged.
    if (rect->top <= u.top && rect->bottom > u.top) u.top = rect->bottom;
    if (rect->bottom >= u.bottom && rect->top < u.bottom) u.bottom = rect->top;
  } else if (rect->top <= u.top && rect->bottom >= u.bottom) {
    if (rect->left <= u.left && rect->right > u.left) u.left = rect->right;
    if (rect->right >= u.right && rect->left < u.right) u.right = rect->left;
  }
  w->update = u;
  if (IsEmptyRect(u)) {
    w->hasUpdate = false;
    w->erase = false;
  }
  return TRUE;
}

// The erase argument is ignored; no WM_ERASEBKGND is sent.
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  auto w = FindWindowRecord(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
  return w->hasUpdate ? TRUE : FALSE;
}

// Frame metrics come from the same constants as Insets, so they agree with AdjustWindowRect; any
// index not listed returns 0.
int GetSystemMetrics(int index) {
  EnsureStarted();
  int sw, sh;
  ScreenSize(&sw, &sh);
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
      return sw;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return sh;
    case SM_CXFULLSCREEN: return sw;
    // The full-screen height leaves out one caption height: 768 − 19 = 749 on a 1024x768 screen.
    case SM_CYFULLSCREEN: return sh - kCaption;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
      return 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 16;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return kBorder;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME:
      return kFixedFrame;
    case SM_CXSIZEFRAME:
    case SM_CYSIZEFRAME:
      return kSizingFrame;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CYMENU: return kMenu;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
      return 1;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CMOUSEBUTTONS: return 5;
    default: return 0;
  }
}

// ---- This layer's own calls ---------------------------------------------------

uint32_t ZwinGetWindowId(HWND hwnd) {
  auto w = FindWindowRecord(hwnd);
  return w ? w->windowId : 0;
}

HWND ZwinWindowFromId(uint32_t windowId) {
  State& s = S();
  // Id 0 returns null without locking.
  if (windowId == 0) return nullptr;
  std::lock_guard<std::mutex> lock(s.mutex);
  for (auto& e : s.windows) {
    // Windows being destroyed are skipped, so SDL events for them fall back to the active window
    // in ActiveOrNamedWindow.
    if (e.second->windowId == windowId && !e.second->destroying) return e.second->hwnd;
  }
  return nullptr;
}

SDL_Window* ZwinGetSdlWindow(HWND hwnd) {
  auto w = FindWindowRecord(hwnd);
  return w ? w->sdl : nullptr;
}

void ZwinKeepGlLibrariesLoaded() { KeepGlLibrariesLoaded(); }

void ZwinSetOpenGLWindows(bool on) { g_openGLWindows = on; }

bool ZwinIsOpenGLWindow(HWND hwnd) {
  auto w = FindWindowRecord(hwnd);
  return w && w->sdl && w->opengl;
}

// Replaces a window's SDL window with a GL one. The old one is kept until the new one exists, so a
// failure restores it, and the window's id becomes the new SDL id. The new window starts hidden,
// so visibility and minimising are applied again.
SDL_Window* ZwinEnableOpenGL(HWND hwnd) {
  auto w = FindWindowRecord(hwnd);
  if (!w || !w->sdl) return nullptr;
  if (w->opengl) return w->sdl;
  SDL_Window* old = w->sdl;
  w->sdl = nullptr;
  if (!CreateSdlWindow(*w, true)) {
    w->sdl = old;
    return nullptr;
  }
  SDL_DestroyWindow(old);
  if (w->visible) SDL_ShowWindow(w->sdl);
  if (w->iconic) SDL_MinimizeWindow(w->sdl);
  return w->sdl;
}

bool ZwinGetFramebuffer(HWND hwnd, ZwinFramebuffer* framebuffer) {
  auto w = FindWindowRecord(hwnd);
  if (!w || !framebuffer) return false;
  // The pitch is in pixels, not bytes; the pointer holds only until the next ResizeFramebuffer
  // swaps in a new vector.
  framebuffer->pixels = w->pixels.empty() ? nullptr : w->pixels.data();
  framebuffer->width = w->fbWidth;
  framebuffer->height = w->fbHeight;
  framebuffer->pitch = w->fbWidth;
  return true;
}

void ZwinMarkDirty(HWND hwnd, const RECT* rect) {
  auto w = FindWindowRecord(hwnd);
  if (!w) return;
  RECT all{0, 0, w->fbWidth, w->fbHeight};
  // Clipped to the framebuffer and merged into one bounding rectangle; an empty result changes
  // nothing.
  RECT r = rect ? Intersect(*rect, all) : all;
  if (IsEmptyRect(r)) return;
  w->dirty = w->hasDirty ? Union(w->dirty, r) : r;
  w->hasDirty = true;
}

void ZwinPresent(HWND hwnd) {
  auto w = FindWindowRecord(hwnd);
  if (w) Present(*w);
}

BOOL ZwinTakeUpdateRect(HWND hwnd, LPRECT rect, BOOL* erase) {
  auto w = FindWindowRecord(hwnd);
  // Outputs are cleared first, so a FALSE return leaves an empty rectangle and no erase.
  if (erase) *erase = FALSE;
  if (rect) *rect = RECT{0, 0, 0, 0};
  if (!w || !w->hasUpdate) return FALSE;
  if (rect) *rect = w->update;
  if (erase) *erase = w->erase ? TRUE : FALSE;
  // Reads and clears the update region and its erase flag in one step, so a second call returns
  // FALSE until something is invalidated again.
  w->hasUpdate = false;
  w->erase = false;
  return TRUE;
}

void ZwinSetEraseHandler(ZwinEraseHandler handler) { S().eraseHandler = handler; }
