// One real SDL window under SDL's offscreen driver: it opens, shows what is
// painted, takes input from SDL's own queue, is captured and closes; and a
// window of a CS_OWNDC class carries an OpenGL context.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "PngRead.h"
#include "win/gdi.h"
#include "win/user.h"
#include "win/zwin_user.h"

namespace {

class SdlWindow : public ::testing::Test {
 protected:
  // The offscreen driver is forced only when SDL_VIDEODRIVER is unset, because overwrite is 0.
  // ZWIN_BACKEND is cleared so the environment cannot pick another backend, and a failed start
  // stops the test here.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    unsetenv("ZWIN_BACKEND");
    ZwinSetBackend(ZwinBackend::Sdl);
    ASSERT_EQ(ZwinGetBackend(), ZwinBackend::Sdl) << "SDL video did not start";
  }
  // Each test closes the layer, so every test starts from a fresh backend.
  void TearDown() override { ZwinShutdown(); }
};

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// The return of RegisterClassA is not checked, so registering the same name again does no harm.
// The black class brush makes unpainted pixels read as 0x000000.
HWND Make(const char* name, UINT classStyle, int width, int height) {
  WNDCLASSA wc{};
  wc.style = classStyle;
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = name;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RegisterClassA(&wc);
  // The title is given in a single-byte code page, and the test below expects SDL to hold it in
  // UTF-8, where the last byte becomes two.
  return CreateWindowExA(0, name, "Corvane \xE9", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                         nullptr, nullptr);
}

// Reads one pixel of the window surface and converts it from the surface's own format to
// 0x00RRGGBB. When there is no surface it returns 0xFFFFFFFF, which matches no expected colour.
// The byte offset is y * pitch + x * bytesPerPixel; for example, (10, 20) at 4 bytes and a pitch
// of 640 gives 12840.
uint32_t SurfacePixel(SDL_Window* window, int x, int y) {
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (!s) return 0xFFFFFFFFu;
  SDL_LockSurface(s);
  Uint32 raw = 0;
  std::memcpy(&raw, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
              s->format->BytesPerPixel);
  SDL_UnlockSurface(s);
  Uint8 r, g, b;
  SDL_GetRGB(raw, s->format, &r, &g, &b);
  return (static_cast<uint32_t>(r) << 16) | (g << 8) | b;
}

TEST_F(SdlWindow, OpensPaintsTakesInputIsCapturedAndCloses) {
  // Headless mode is expected only when the offscreen driver really ran, because a caller's
  // SDL_VIDEODRIVER may choose another.
  if (std::string(SDL_GetCurrentVideoDriver()) == "offscreen") {
    EXPECT_TRUE(ZwinIsHeadless());
  }
  HWND hwnd = Make("Smoke", 0, 160, 120);
  ASSERT_TRUE(hwnd);
  SDL_Window* window = ZwinGetSdlWindow(hwnd);
  ASSERT_TRUE(window);
  // Class style 0 has no CS_OWNDC, so the window is made without OpenGL.
  EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Corvane \xC3\xA9");
  int w, h;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120);

  HDC dc = GetDC(hwnd);
  RECT r{10, 20, 50, 40};
  HBRUSH orange = CreateSolidBrush(RGB(255, 128, 0));
  ASSERT_EQ(FillRect(dc, &r, orange), 1);
  DeleteObject(orange);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  // FillRect includes the left and top edges, so (10, 20) is orange and (9, 20), one pixel to the
  // left, is still black.
  EXPECT_EQ(SurfacePixel(window, 10, 20), 0xFF8000u) << "the framebuffer was shown";
  EXPECT_EQ(SurfacePixel(window, 9, 20), 0x000000u);

  // Input through SDL's own queue.
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  // The window ID routes the pushed SDL event to this window, so it comes back as a message whose
  // hwnd is this window.
  key.key.windowID = SDL_GetWindowID(window);
  key.key.state = SDL_PRESSED;
  key.key.keysym.scancode = SDL_SCANCODE_RETURN;
  key.key.keysym.sym = SDLK_RETURN;
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  bool sawKey = false;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Other messages may come through the same drain, so the loop only records whether the Return
    // key-down appeared.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && msg.hwnd == hwnd) sawKey = true;
    DispatchMessageA(&msg);
  }
  EXPECT_TRUE(sawKey);

  std::string path = ::testing::TempDir() + "zwin_sdl_capture.png";
  ASSERT_EQ(ZwinCaptureWindow(hwnd, path.c_str()), S_OK);
  std::vector<uint32_t> pixels;
  int pw, ph;
  ASSERT_TRUE(ReadPng(path, &pixels, &pw, &ph));
  ASSERT_EQ(pw, 160);
  // Row 20, column 10 is index 20 * 160 + 10 = 3210 in the captured image.
  EXPECT_EQ(pixels[20 * pw + 10], 0xFF8000u);
  // FillRect leaves out the right and bottom edges, so (50, 40), at index 6450, stays black.
  EXPECT_EQ(pixels[40 * pw + 50], 0x000000u);
  ReleaseDC(hwnd, dc);

  EXPECT_TRUE(DestroyWindow(hwnd));
  EXPECT_FALSE(IsWindow(hwnd));
  // Destroying the window also drops its SDL window from the mapping.
  EXPECT_EQ(ZwinGetSdlWindow(hwnd), nullptr);
}

TEST_F(SdlWindow, OwnDcWindowsCarryAnOpenGlContext) {
  // A class with CS_OWNDC gets an OpenGL-capable SDL window at creation, and the test proves it by
  // making a context current on it.
  HWND gl = Make("ZD3DWindow", CS_VREDRAW | CS_HREDRAW | CS_OWNDC, 64, 48);
  ASSERT_TRUE(gl);
  SDL_Window* window = ZwinGetSdlWindow(gl);
  ASSERT_TRUE(window);
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL);
  EXPECT_TRUE(ZwinIsOpenGLWindow(gl));
  SDL_GLContext context = SDL_GL_CreateContext(window);
  ASSERT_TRUE(context) << SDL_GetError();
  EXPECT_EQ(SDL_GL_MakeCurrent(window, context), 0);
  SDL_GL_DeleteContext(context);

  // Another window is made OpenGL-capable on request; its handle stays.
  HWND plain = Make("Plain", 0, 32, 32);
  ASSERT_TRUE(plain);
  ASSERT_FALSE(ZwinIsOpenGLWindow(plain));
  uint32_t oldId = ZwinGetWindowId(plain);
  // Enabling OpenGL may recreate the SDL window. The HWND stays the same, but its window ID may
  // change.
  SDL_Window* again = ZwinEnableOpenGL(plain);
  ASSERT_TRUE(again);
  EXPECT_TRUE(SDL_GetWindowFlags(again) & SDL_WINDOW_OPENGL);
  EXPECT_TRUE(SDL_GetWindowFlags(again) & SDL_WINDOW_SHOWN);
  EXPECT_EQ(ZwinGetSdlWindow(plain), again);
  EXPECT_EQ(ZwinWindowFromId(ZwinGetWindowId(plain)), plain);
  // The old ID maps back to the window only when it did not change; otherwise it maps to nothing.
  EXPECT_EQ(ZwinWindowFromId(oldId), oldId == ZwinGetWindowId(plain) ? plain : nullptr);
}

}  // namespace
