// The renderer's OpenGL tests draw frames as the game draws one: the
// camera, the cull-sort action's draw list, the context's begin, clear and
// projection, the draw action, end and present, on a 64 x 64 window under
// SDL's offscreen driver; then they read the back buffer's pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ZBoundAction.h"
#include "ZCamera.h"
#include "ZCullSortAction.h"
#include "ZImage.h"
#include "ZRenderDrawSupport.h"

namespace rendertest {

constexpr int kSize = 64;

// The renderer of one window: screen, window, context and draw action.
struct Renderer {
  ZuvPtr<ZD3DScreen> screen;
  ZuvPtr<ZD3DWindow> window;
  ZuvPtr<ZD3DContext> context;

  void Open() {
    screen = MakeScreen();
    window = MakeWindow();
    context = MakeContext();
    ASSERT_TRUE(screen && window && context);
    ASSERT_EQ(window->Create(screen.Get(), "draw", 0, 0, kSize, kSize, nullptr, false, false), S_OK);
    ASSERT_EQ(context->Attach(window.Get()), S_OK);
    ASSERT_EQ(context->MakeCurrent(), S_OK);
  }
  void Close() {
    context.Release();
    window.Release();
    screen.Release();
  }
};

class GlFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZwinSetBackend(ZwinBackend::Sdl);
    renderer.Open();
    draw = MakeDrawAction();
    camera = CreateHeld<ZCamera, IZCamera>(CLSID_ZCamera, IID_IZCamera);
    IZCullSortAction* cullSort = nullptr;
    ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZCullSortAction, IID_IZCullSortAction,
                                            reinterpret_cast<void**>(&cullSort)),
              S_OK);
    cull.Attach(cullSort);
    IZAction* bounds = nullptr;
    ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZBoundAction, IID_IZAction,
                                            reinterpret_cast<void**>(&bounds)),
              S_OK);
    bound.Attach(bounds);
    ASSERT_TRUE(draw && camera);
    ASSERT_EQ(draw->SetContext(static_cast<IZD3DContext*>(renderer.context.Get())), S_OK);
    // Looking down -z at the square (-1, -1) to (1, 1); depths 2 to 3 fall in
    // the far half of the projection's range, which Direct3D keeps.
    camera->SetPosition(ZVector3(0, 0, 0));
    camera->SetTarget(ZVector3(0, 0, -1));
    camera->SetUp(ZVector3(0, 1, 0));
    camera->SetProjectionParameters(ZFrustum(-1, 1, -1, 1, 1, 3, true));
    ASSERT_EQ(cull->SetCamera(camera.Get()), S_OK);
    // The game's default render states: back faces culled, smooth shading,
    // solid fill.
    auto* culling = g.Add<ZCullFace>();
    culling->SetCullMode(kCullModeBack);
    auto* shading = g.Add<ZShadeMode>();
    shading->SetShadeMode(kShadeModeSmooth);
    auto* fill = g.Add<ZFillMode>();
    fill->SetFillMode(kFillModeSolid);
    for (ZAttribute* attribute : std::initializer_list<ZAttribute*>{culling, shading, fill})
      ASSERT_EQ(draw->AddDefaultAttribute(attribute), S_OK);
  }
  void TearDown() override {
    g.Clear();
    cull.Release();
    bound.Release();
    camera.Release();
    draw.Release();
    renderer.Close();
    ZwinShutdown();
  }

  // One frame of the graph, as the game draws it: with the lights of the
  // scene and, after the draw list, the overlay drawn at once (as the game
  // draws its debug text), when they are set.
  void Frame(ZNode* root, const float clear[4]) {
    bound->Apply(root);
    cull->Reset();
    ASSERT_EQ(cull->Apply(root), S_OK);
    ZDisplayList* list = cull->GetDrawList();
    ZD3DContext* context = renderer.context.Get();
    context->SetClearColor(clear);
    ASSERT_EQ(context->BeginScene(), S_OK);
    context->Clear(3);
    D3DMATRIX projection;
    std::memcpy(&projection, camera->GetProjectionMatrix(), sizeof projection);
    context->SetProjectionMatrix(&projection);
    draw->SetViewMatrix(camera->GetViewMatrix());
    if (scene) {
      ASSERT_EQ(draw->DrawGraph(scene), S_OK);
    }
    ASSERT_EQ(draw->Apply(list), S_OK);
    if (overlay) {
      ASSERT_EQ(draw->Apply(overlay), S_OK);
    }
    ASSERT_EQ(context->EndScene(), S_OK);
    renderer.window->Present();
  }
  void Frame(ZNode* root) {
    const float black[4] = {0, 0, 0, 1};
    Frame(root, black);
  }

  // The back buffer's pixel at (x, y) from the top left, 0xAARRGGBB.
  DWORD Pixel(int x, int y) {
    std::vector<DWORD> pixels;
    UINT w = 0, h = 0;
    EXPECT_EQ(ZwinD3D8ReadBackBuffer(renderer.screen->GetDevice(), &pixels, &w, &h), S_OK);
    return x < static_cast<int>(w) && y < static_cast<int>(h) ? pixels[y * w + x] : 0;
  }
  // Whether each channel is within `tolerance` of the expected one.
  static bool Near(DWORD pixel, DWORD expected, int tolerance = 2) {
    return NearColor(pixel, expected, tolerance);
  }

  // A 2 x 2 image whose rows (bottom first) are red and green, blue and
  // white.
  ZImage* QuarterImage() { return g.Hold(rendertest::QuarterImage()); }

  ZGroup* Root(std::initializer_list<ZNode*> children) {
    auto* root = g.Add<ZGroup>();
    for (ZNode* child : children) root->m_Children.Append(child);
    return root;
  }

  Renderer renderer;
  Containers g;
  ZuvPtr<ZD3DDrawAction> draw;
  ZuvPtr<ZCamera> camera;
  ZuvPtr<IZCullSortAction> cull;
  ZuvPtr<IZAction> bound;
  IUnknown* scene = nullptr;       // the game's scene, not held
  ZContainer* overlay = nullptr;  // not held
};

}  // namespace rendertest
