// The procedural geometry library is a plug-in: nothing links against it,
// nor against the renderer. This program knows both only through their
// headers of class ids and interfaces. A Direct3D draw action and a bound
// action made before the library is installed and loaded take its rows
// once the first request for a sphere has loaded it: the sphere is drawn on
// OpenGL under SDL's offscreen driver as the game draws a frame, and
// bounded after it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "IZD3DContext.h"
#include "IZD3DDrawAction.h"
#include "IZD3DScreen.h"
#include "IZD3DWindow.h"
#include "IZProcedural.h"
#include "ZAttribute.h"
#include "ZBoundAction.h"
#include "ZCamera.h"
#include "ZCullSortAction.h"
#include "ZMatrix.h"
#include "ZScnTestSupport.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZUnit.h"
#include "ZuvConfig.h"
#include "ZuvEngine.h"
#include "ZuvPlugInHome.h"
#include "win/zwin_d3d8.h"
#include "win/zwin_user.h"

namespace {

constexpr int kSize = 64;

// Whether each colour channel of 0xAARRGGBB is within 2 of the expected.
bool Near(DWORD pixel, DWORD expected) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                 static_cast<int>((expected >> shift) & 0xFF)) > 2)
      return false;
  return true;
}

TEST(ZProcPlugIn, ALiveDirect3DDrawActionDrawsASphereOfTheLibraryLoadedByClassId) {
  // The renderer's library alone at first: the class database built for its
  // first class loads every library it lists.
  ZuvPlugInHome home(ZUV_PROC_PLUGIN_BIN, {"ZRenderDLL.so"});
  ASSERT_TRUE(home.IsReady());
  ZwinSetBackend(ZwinBackend::Sdl);
  ASSERT_EQ(ZuvInitialize(0), S_OK);
  ASSERT_EQ(ZuvSetConfigVar("HOME", ZString(home.Path().c_str())), S_OK);
  {
    ZuvPtr<IZD3DScreen> screen = ZuvCreateByClassId<IZD3DScreen>(CLSID_ZD3DScreen, IID_IZD3DScreen);
    ZuvPtr<IZD3DWindow> window = ZuvCreateByClassId<IZD3DWindow>(CLSID_ZD3DWindow, IID_IZD3DWindow);
    ZuvPtr<IZD3DContext> context =
        ZuvCreateByClassId<IZD3DContext>(CLSID_ZD3DContext, IID_IZD3DContext);
    ASSERT_TRUE(screen && window && context);
    ASSERT_EQ(window->Create(screen.Get(), "procedural", 0, 0, kSize, kSize, nullptr, false, false),
              S_OK);
    ASSERT_EQ(context->Attach(window.Get()), S_OK);
    ASSERT_EQ(context->MakeCurrent(), S_OK);
    ZuvPtr<IZD3DDrawAction> draw =
        ZuvCreateByClassId<IZD3DDrawAction>(CLSID_ZD3DDrawAction, IID_IZD3DDrawAction);
    ZuvPtr<IZBoundAction> bound =
        ZuvCreateByClassId<IZBoundAction>(CLSID_ZBoundAction, IID_IZBoundAction);
    ZuvPtr<IZCullSortAction> cull =
        ZuvCreateByClassId<IZCullSortAction>(CLSID_ZCullSortAction, IID_IZCullSortAction);
    ZuvPtr<IZCamera> camera = ZuvCreateByClassId<IZCamera>(CLSID_ZCamera, IID_IZCamera);
    ASSERT_TRUE(draw && bound && cull && camera);
    ASSERT_EQ(draw->SetContext(context.Get()), S_OK);
    // The defaults the game sets, but with culling off: the procedural
    // shapes' triangles are not all wound one way.
    Held<ZCullFace> culling = Make<ZCullFace>();
    culling->SetCullMode(kCullModeOff);
    Held<ZShadeMode> shading = Make<ZShadeMode>();
    shading->SetShadeMode(kShadeModeSmooth);
    Held<ZFillMode> fill = Make<ZFillMode>();
    fill->SetFillMode(kFillModeSolid);
    for (ZAttribute* attribute : std::initializer_list<ZAttribute*>{culling, shading, fill})
      ASSERT_EQ(draw->AddDefaultAttribute(attribute), S_OK);
    // Looking down -z at the square (-1, -1) to (1, 1) at depth 1.
    camera->SetPosition(ZVector3(0, 0, 0));
    camera->SetTarget(ZVector3(0, 0, -1));
    camera->SetUp(ZVector3(0, 1, 0));
    camera->SetProjectionParameters(ZFrustum(-1, 1, -1, 1, 1, 3, true));
    ASSERT_EQ(cull->SetCamera(camera.Get()), S_OK);

    // Installed now, the library is loaded by the first request for one of
    // its classes (which builds the class database again).
    ASSERT_EQ(ZUnit::FindUnit("ZProc"), nullptr);
    ASSERT_TRUE(home.Add("ZProcDLL.so"));
    ZuvPtr<IUnknown> object = ZuvCreateByClassId<IUnknown>(CLSID_ZSphereGeom, IID_IUnknown);
    ASSERT_TRUE(object);
    ZUnit* unit = ZUnit::FindUnit("ZProc");
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->IsInitialized());
    EXPECT_TRUE(unit->IsLoadedByClassDb());
    ZContainer* sphere = ZuvContainerOf(object);
    ASSERT_NE(sphere, nullptr);
    float radius = 0.5f;
    FieldOf(sphere, "Radius")->SetFromFloats(sphere, 1, &radius);

    // A red sphere, lit by its emissive colour alone, at depth 2.5 (in the
    // far half of the projection's depth range, which Direct3D keeps).
    Held<ZMaterial> material = Make<ZMaterial>();
    material->SetEmissive(ZColor4f(1, 0, 0, 1));
    material->SetDiffuse(ZColor4f(0, 0, 0, 1));
    material->SetAmbient(ZColor4f(0, 0, 0, 1));
    Held<ZLightingEnable> lighting = Make<ZLightingEnable>();
    lighting->SetEnable(true);
    Held<ZSimpleShader> shader = Make<ZSimpleShader>();
    shader->m_Attributes.Append(material);
    shader->m_Attributes.Append(lighting);
    Held<ZShape> shape = Make<ZShape>();
    shape->SetShader(shader);
    shape->SetGeometry(static_cast<ZGeometry*>(sphere));
    Held<ZMatrix> translation = Make<ZMatrix>();
    ZMatrix43 m = ZMatrix43::Identity;
    m.translation = ZVector3(0, 0, -2.5f);
    translation->SetMatrix(m);
    Held<ZGroup> group = Make<ZGroup>();
    group->SetCore(translation);
    group->m_Children.Append(shape);
    Held<ZGroup> root = Make<ZGroup>();
    root->m_Children.Append(group);

    // One frame as the game draws it.
    EXPECT_EQ(bound->Apply(root), S_OK);
    EXPECT_TRUE(shape->GetBounds().IsEmpty());  // not drawn yet: no bounds
    cull->Reset();
    ASSERT_EQ(cull->Apply(root), S_OK);
    const float black[4] = {0, 0, 0, 1};
    context->SetClearColor(black);
    ASSERT_EQ(context->BeginScene(), S_OK);
    context->Clear(3);
    D3DMATRIX projection;
    std::memcpy(&projection, camera->GetProjectionMatrix(), sizeof projection);
    context->SetProjectionMatrix(&projection);
    draw->SetViewMatrix(camera->GetViewMatrix());
    ASSERT_EQ(draw->Apply(cull->GetDrawList()), S_OK);
    ASSERT_EQ(context->EndScene(), S_OK);
    window->Present();

    // The sphere (an octagon in outline, of about 15 pixels' radius) about
    // the centre, black around it.
    std::vector<DWORD> pixels;
    UINT width = 0, height = 0;
    ASSERT_EQ(ZwinD3D8ReadBackBuffer(screen->GetDevice(), &pixels, &width, &height), S_OK);
    ASSERT_EQ(width, static_cast<UINT>(kSize));
    ASSERT_EQ(height, static_cast<UINT>(kSize));
    auto pixel = [&](int x, int y) { return pixels[y * kSize + x]; };
    const int c = kSize / 2;
    for (auto [x, y] : {std::pair{c, c}, {c - 12, c}, {c + 12, c}, {c, c - 12}, {c, c + 12}})
      EXPECT_TRUE(Near(pixel(x, y), 0xFFFF0000))
          << x << "," << y << ": " << std::hex << pixel(x, y);
    for (auto [x, y] : {std::pair{c - 20, c}, {c + 20, c}, {c, c - 20}, {c, c + 20}, {1, 1}})
      EXPECT_TRUE(Near(pixel(x, y), 0xFF000000))
          << x << "," << y << ": " << std::hex << pixel(x, y);

    // Drawn once, bounded from now on.
    EXPECT_EQ(bound->Apply(shape), S_OK);
    EXPECT_NEAR(bound->GetBoundBox()->max.y, 0.5f, 1e-6f);
    EXPECT_NEAR(bound->GetBoundBox()->min.y, -0.5f, 1e-6f);
  }
  ZuvCleanup();
  ZwinShutdown();
}

}  // namespace
