// The renderer is a plug-in: nothing links against it. Asking the object
// manager for the screen's class id finds ZRenderDLL through the class
// database of the engine's home and loads it; the program knows the
// screen, the window and the context only through their interface headers.
// It then makes the rest of the game's renderer by class id as the game's
// 3D creation does (draw action, shader-resolution action, compile action,
// geometry helper), draws one frame on OpenGL under SDL's offscreen driver
// and captures it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "IZD3DCompileAction.h"
#include "IZD3DContext.h"
#include "IZD3DDrawAction.h"
#include "IZD3DGeomHelper.h"
#include "IZD3DResolveZUVShadersAction.h"
#include "IZD3DScreen.h"
#include "IZD3DWindow.h"
#include "IZuvmo.h"
#include "ZImage.h"
#include "ZNode.h"
#include "ZUnit.h"
#include "ZuvConfig.h"
#include "ZuvEngine.h"
#include "ZuvPtr.h"
#include "win/user.h"
#include "win/zwin_user.h"

namespace {

template <class I>
ZuvPtr<I> CreateByClassId(REFCLSID clsid, REFIID iid) {
  I* raw = nullptr;
  ZuvPtr<I> held;
  if (SUCCEEDED(ZuvGetZuvmo()->CreateInstance(clsid, iid, reinterpret_cast<void**>(&raw))))
    held.Attach(raw);
  return held;
}

TEST(ZRenderPlugIn, TheRendererLoadsByClassIdAndDrawsAFrame) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zrender-home-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path home = pattern;
  std::filesystem::create_directories(home / "bin");
  std::filesystem::create_symlink(std::string(ZUV_RENDER_PLUGIN_BIN) + "/ZRenderDLL.so",
                                  home / "bin" / "ZRenderDLL.so");
  ZwinSetBackend(ZwinBackend::Sdl);

  ASSERT_EQ(ZuvInitialize(0), S_OK);
  ASSERT_EQ(ZuvSetConfigVar("HOME", ZString(home.string().c_str())), S_OK);
  ASSERT_EQ(ZUnit::FindUnit("ZRender"), nullptr);
  {
    ZuvPtr<IZD3DScreen> screen = CreateByClassId<IZD3DScreen>(CLSID_ZD3DScreen, IID_IZD3DScreen);
    ASSERT_TRUE(screen);
    ZUnit* unit = ZUnit::FindUnit("ZRender");
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->IsInitialized());
    EXPECT_TRUE(unit->IsLoadedByClassDb());
    ZuvPtr<IZD3DWindow> window = CreateByClassId<IZD3DWindow>(CLSID_ZD3DWindow, IID_IZD3DWindow);
    ZuvPtr<IZD3DContext> context =
        CreateByClassId<IZD3DContext>(CLSID_ZD3DContext, IID_IZD3DContext);
    ASSERT_TRUE(window && context);

    ASSERT_EQ(window->Create(screen.Get(), "plug-in", 50, 40, 320, 240, nullptr, false, false),
              S_OK);
    ASSERT_EQ(context->Attach(window.Get()), S_OK);
    ASSERT_EQ(context->MakeCurrent(), S_OK);
    const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    context->SetClearColor(orange);
    EXPECT_EQ(context->BeginScene(), S_OK);
    EXPECT_EQ(context->Clear(3), S_OK);
    ZuvPtr<IZD3DDrawAction> draw =
        CreateByClassId<IZD3DDrawAction>(CLSID_ZD3DDrawAction, IID_IZD3DDrawAction);
    ASSERT_TRUE(draw);
    EXPECT_EQ(draw->SetContext(context.Get()), S_OK);
    ZuvPtr<IZD3DResolveZUVShadersAction> resolve = CreateByClassId<IZD3DResolveZUVShadersAction>(
        CLSID_ZD3DResolveZUVShadersAction, IID_IZD3DResolveZUVShadersAction);
    ZuvPtr<IZD3DCompileAction> compile =
        CreateByClassId<IZD3DCompileAction>(CLSID_ZD3DCompileAction, IID_IZD3DCompileAction);
    ZuvPtr<IZGeomHelper> helper = CreateByClassId<IZGeomHelper>(CLSID_ZD3DGeomHelper, IID_IZGeomHelper);
    ASSERT_TRUE(resolve && compile && helper);
    EXPECT_EQ(resolve->SetDevice(screen->GetDevice()), S_OK);
    EXPECT_EQ(resolve->SetDrawAction(draw.Get()), S_OK);
    EXPECT_EQ(compile->SetDrawAction(draw.Get()), S_OK);
    EXPECT_EQ(helper->SetDevice(screen->GetDevice()), S_OK);
    // The shaded-geometry helper asks for the effects library's face; the
    // game may ask for the renderer's own id of the geometry helper.
    ZuvPtr<IZResolveZUVShadersAction> neutral = CreateByClassId<IZResolveZUVShadersAction>(
        CLSID_ZD3DResolveZUVShadersAction, IID_IZResolveZUVShadersAction);
    EXPECT_TRUE(neutral);
    IZGeomHelper* renderersId = nullptr;
    ASSERT_EQ(helper->QueryInterface(IID_IZD3DGeomHelper, reinterpret_cast<void**>(&renderersId)), S_OK);
    EXPECT_EQ(renderersId, helper.Get());
    renderersId->Release();

    ZuvPtr<ZGroup> empty(ZuvCreateContainer<ZGroup>());
    EXPECT_EQ(resolve->Apply(empty.Get()), S_OK);
    EXPECT_EQ(compile->Apply(empty.Get()), S_OK);
    EXPECT_EQ(draw->Apply(empty.Get()), S_OK);
    EXPECT_EQ(context->EndScene(), S_OK);
    EXPECT_EQ(window->Present(), S_OK);

    ZImage* image = ZuvCreateContainer<ZImage>();
    ZuvPtr<ZImage> held(image);
    ASSERT_EQ(window->GetFrontBuffer(0, 0, 320, 240, image, 0, 0), S_OK);
    // The window's picture at its own size: the clear colour all over.
    ASSERT_EQ(image->GetWidth(), 320);
    ASSERT_EQ(image->GetHeight(), 240);
    auto pixel = [&](int x, int y) {
      const uint8_t* p = image->m_Data.GetData() + static_cast<uint32_t>(y) * image->m_Strides[0] +
                         static_cast<uint32_t>(x) * 3;
      return std::string{static_cast<char>(p[0]), static_cast<char>(p[1]), static_cast<char>(p[2])};
    };
    const std::string orangeBytes{'\xFF', '\x7F', '\x00'};
    for (int y : {0, 120, 239})
      for (int x : {0, 160, 319}) EXPECT_EQ(pixel(x, y), orangeBytes);
  }
  ZuvCleanup();
  ZwinShutdown();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
}

}  // namespace
