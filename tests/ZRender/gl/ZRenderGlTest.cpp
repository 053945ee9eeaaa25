// The renderer on OpenGL under SDL's offscreen driver: a windowed and a
// full-screen window clear, present and capture the clear colour, and a
// device lost while presenting is reset and draws again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZImage.h"
#include "ZRenderTestSupport.h"

namespace rendertest {
namespace {

class GlRenderTest : public ::testing::Test {
 protected:
  void SetUp() override { ZwinSetBackend(ZwinBackend::Sdl); }
  void TearDown() override {
    context.Release();
    window.Release();
    screen.Release();
    *ZwinD3D8GlobalScript() = ZwinD3D8Script{};
    ZwinShutdown();
  }

  void Open(bool fullScreen, int32_t x, int32_t y, int32_t width, int32_t height) {
    screen = MakeScreen();
    window = MakeWindow();
    context = MakeContext();
    ASSERT_TRUE(screen && window && context);
    ASSERT_EQ(window->Create(screen.Get(), "gl", x, y, width, height, nullptr, fullScreen, false),
              S_OK);
    ASSERT_EQ(context->Attach(window.Get()), S_OK);
    ASSERT_EQ(context->MakeCurrent(), S_OK);
  }

  // One frame as the game draws it: begin, clear target and depth, end,
  // present.
  void Frame(const float rgba[4]) {
    context->SetClearColor(rgba);
    context->BeginScene();
    context->Clear(3);
    context->EndScene();
    EXPECT_EQ(window->Present(), S_OK);
  }

  // The back buffer's pixel, 0xAARRGGBB.
  DWORD BackPixel(UINT x, UINT y, UINT* width = nullptr, UINT* height = nullptr) {
    std::vector<DWORD> pixels;
    UINT w = 0, h = 0;
    EXPECT_EQ(ZwinD3D8ReadBackBuffer(screen->GetDevice(), &pixels, &w, &h), S_OK);
    if (width) *width = w;
    if (height) *height = h;
    return y < h && x < w ? pixels[static_cast<size_t>(y) * w + x] : 0;
  }

  ZuvPtr<ZD3DScreen> screen;
  ZuvPtr<ZD3DWindow> window;
  ZuvPtr<ZD3DContext> context;
};

// The red, green, blue bytes of the capture at a point of the picture (y
// counted from the top).
std::vector<uint8_t> Captured(ZImage* image, int x, int y) {
  const uint32_t stride = image->m_Strides[0];
  const uint32_t row = static_cast<uint32_t>(image->GetHeight() - 1 - y);
  const uint8_t* p = image->m_Data.GetData() + row * stride + static_cast<uint32_t>(x) * 3;
  return {p[0], p[1], p[2]};
}

const float kOrange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
const std::vector<uint8_t> kOrangeBytes = {255, 127, 0};

TEST_F(GlRenderTest, AWindowShowsTheClearColourAndItsCaptureIsItsClientArea) {
  Open(false, 40, 30, 200, 150);
  Frame(kOrange);
  UINT width = 0, height = 0;
  EXPECT_EQ(BackPixel(0, 0, &width, &height), 0xFFFF7F00u);
  // The back buffer is the client area, exactly the size asked for.
  EXPECT_EQ(width, 200u);
  EXPECT_EQ(height, 150u);
  POINT origin{0, 0};
  ClientToScreen(window->GetHwnd(), &origin);
  EXPECT_EQ(origin.x, 40);
  EXPECT_EQ(origin.y, 30);

  // The capture is cut from the desktop where the window shows: the clear
  // colour up to every edge, nothing of the black desktop around it.
  ZuvPtr<ZImage> image(ZuvCreateContainer<ZImage>());
  ASSERT_EQ(window->GetFrontBuffer(0, 0, 200, 150, image.Get(), 0, 0), S_OK);
  ASSERT_EQ(image->GetWidth(), 200);
  ASSERT_EQ(image->GetHeight(), 150);
  for (const POINT& p : {POINT{0, 0}, POINT{199, 0}, POINT{100, 75}, POINT{0, 149}, POINT{199, 149}})
    EXPECT_EQ(Captured(image.Get(), p.x, p.y), kOrangeBytes) << p.x << "," << p.y;
}

// Full screen covers the screen; the screen shows the back buffer scaled
// with its own aspect (a 16:9 one between black bands above and below on
// the 4:3 screen), and the capture is that picture at the size the game
// asked for, without the bands.
TEST_F(GlRenderTest, AFullScreenWindowCoversTheDesktopAndItsCaptureIsTheBackBuffersSize) {
  const SIZE sizes[] = {{320, 240}, {320, 180}};
  for (const SIZE& size : sizes) {
    const int32_t askedWidth = size.cx, askedHeight = size.cy;
    SCOPED_TRACE(std::to_string(askedWidth) + " x " + std::to_string(askedHeight));
    Open(true, 40, 30, askedWidth, askedHeight);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Frame(blue);
    UINT width = 0, height = 0;
    EXPECT_EQ(BackPixel(askedWidth - 1, askedHeight - 1, &width, &height), 0xFF0000FFu);
    EXPECT_EQ(width, static_cast<UINT>(askedWidth));
    EXPECT_EQ(height, static_cast<UINT>(askedHeight));
    int32_t x = 7, y = 7;
    ASSERT_EQ(window->GetPosition(&x, &y), S_OK);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    uint32_t clientWidth = 0, clientHeight = 0;
    ASSERT_EQ(window->GetClientSize(&clientWidth, &clientHeight), S_OK);
    EXPECT_EQ(static_cast<int>(clientWidth), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(static_cast<int>(clientHeight), GetSystemMetrics(SM_CYSCREEN));

    ZuvPtr<ZImage> image(ZuvCreateContainer<ZImage>());
    ASSERT_EQ(window->GetFrontBuffer(0, 0, askedWidth, askedHeight, image.Get(), 0, 0), S_OK);
    const int w = image->GetWidth(), h = image->GetHeight();
    EXPECT_EQ(w, askedWidth);
    EXPECT_EQ(h, askedHeight);
    const std::vector<uint8_t> blueBytes = {0, 0, 255};
    for (const POINT& p : {POINT{0, 0}, POINT{w - 1, 0}, POINT{w / 2, h / 2}, POINT{0, h - 1},
                           POINT{w - 1, h - 1}})
      EXPECT_EQ(Captured(image.Get(), p.x, p.y), blueBytes) << p.x << "," << p.y;
    context.Release();
    window.Release();
    screen.Release();
  }
}

TEST_F(GlRenderTest, ADeviceLostWhilePresentingIsResetAndDrawsAgain) {
  ZwinD3D8GlobalScript()->losePresentCountdown = 3;
  ZwinD3D8GlobalScript()->lostChecksBeforeReset = 1;
  Open(false, 0, 0, 160, 120);
  const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  const uint32_t resets = g_ZD3DResetCount;
  // Frames 1 and 2 present; 3 loses the device; 4 finds it not yet
  // resettable; 5 resets it; from 6 on the frames show again.
  for (int frame = 1; frame <= 5; ++frame) Frame(frame < 3 ? kOrange : green);
  EXPECT_EQ(g_ZD3DResetCount - resets, 1u);
  ZwinD3D8StateView state;
  ASSERT_TRUE(ZwinD3D8GetState(screen->GetDevice(), &state));
  EXPECT_FALSE(state.lost);
  for (int frame = 6; frame <= 7; ++frame) Frame(green);
  EXPECT_EQ(BackPixel(80, 60), 0xFF00FF00u);
  ZuvPtr<ZImage> image(ZuvCreateContainer<ZImage>());
  ASSERT_EQ(window->GetFrontBuffer(0, 0, 160, 120, image.Get(), 0, 0), S_OK);
  EXPECT_EQ(Captured(image.Get(), 80, 60), (std::vector<uint8_t>{0, 255, 0}));
  EXPECT_EQ(g_ZD3DResetCount - resets, 1u);
}

}  // namespace
}  // namespace rendertest
