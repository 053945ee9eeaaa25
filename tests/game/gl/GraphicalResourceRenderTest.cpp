// The graphical resource manager with the real renderer, on OpenGL under
// SDL's offscreen driver: the renderer is made by class id as the game's 3D
// creation makes it (the program links neither the renderer nor its
// class), the manager starts over two tiny bundles, and an instance of a
// model resource shows in the frame until it is deleted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "BundleFiles.h"
#include "IZD3DCompileAction.h"
#include "IZD3DContext.h"
#include "IZD3DDrawAction.h"
#include "IZD3DGeomHelper.h"
#include "IZD3DResolveZUVShadersAction.h"
#include "IZD3DScreen.h"
#include "IZD3DWindow.h"
#include "IZOptimizeAttributesAction.h"
#include "ZAttribute.h"
#include "ZBoundAction.h"
#include "ZCamera.h"
#include "ZCullSortAction.h"
#include "ZGeoSet.h"
#include "ZSimpleShader.h"
#include "ZUnit.h"
#include "ZuvConfig.h"
#include "ZuvPlugInHome.h"
#include "ZuvLog.h"
#include "ZuvLogCapture.h"
#include "app/EngineObjects.h"
#include "app/GameApp.h"
#include "app/GameServices.h"
#include "app/GraphicalResourceManager.h"
#include "app/RenderServices.h"
#include "win/zwin_d3d8.h"
#include "win/zwin_user.h"

namespace {

constexpr int kSize = 64;
constexpr uint32_t kQuad = 0x0102000e;
constexpr DWORD kOrange = 0xFFFF8000;
constexpr DWORD kSky = 0xFF2DA6FF;  // the game's clear colour

const ResourceDefinition kCatalogue[] = {
    {kResourceGraph, kQuad, 0, 0, "Graphs\\quad.zuv"},
    {kResourceEnd, 0, 0, 0, ""},
};

// Whether a line of the log contains the text.
bool Logged(const ZuvLogCapture& log, const std::string& text) {
  for (const std::string& line : log.Lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Whether each colour channel of 0xAARRGGBB is within 2 of the expected.
bool Near(DWORD pixel, DWORD expected) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                 static_cast<int>((expected >> shift) & 0xFF)) > 2)
      return false;
  return true;
}

// A 20 x 20 quad at the origin facing +z, under a plain shader whose
// material glows orange, with lighting on.
ZuvPtr<ZGroup> OrangeQuad() {
  ZuvPtr<ZCoord3fSet> coords = MakeContainer<ZCoord3fSet>();
  const ZVector3 corners[6] = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0},
                               {-10, -10, 0}, {10, 10, 0},  {-10, 10, 0}};
  ZVector3* positions = coords->m_Coord.Edit(6);
  for (int i = 0; i < 6; ++i) positions[i] = corners[i];
  ZuvPtr<ZTriangleSet> triangles = MakeContainer<ZTriangleSet>();
  triangles->SetCoordSet(coords);
  triangles->SetPrimitiveCount(2);
  ZuvPtr<ZMaterial> material = MakeContainer<ZMaterial>();
  material->SetEmissive(ZColor4f(1.0f, 0.5f, 0.0f, 1.0f));
  material->SetDiffuse(ZColor4f(0, 0, 0, 1));
  material->SetAmbient(ZColor4f(0, 0, 0, 1));
  ZuvPtr<ZLightingEnable> lighting = MakeContainer<ZLightingEnable>();
  lighting->SetEnable(true);
  ZuvPtr<ZCullFace> culling = MakeContainer<ZCullFace>();
  culling->SetCullMode(kCullModeOff);
  ZuvPtr<ZSimpleShader> shader = MakeContainer<ZSimpleShader>();
  shader->m_Attributes.Append(material.Get());
  shader->m_Attributes.Append(lighting.Get());
  shader->m_Attributes.Append(culling.Get());
  ZuvPtr<ZShape> shape = MakeContainer<ZShape>();
  shape->SetShader(shader);
  shape->SetGeometry(triangles);
  ZuvPtr<ZGroup> model = MakeContainer<ZGroup>();
  model->SetName(ZString("Quad"));
  model->m_Children.Append(shape.Get());
  return model;
}

TEST(GraphicalResourceRender, AnInstanceOfAModelIsDrawnUntilItIsDeleted) {
  ZuvPlugInHome home(ZUV_BIN_FOLDER, {"ZRenderDLL.so"});
  ASSERT_TRUE(home.IsReady());
  ASSERT_EQ(ZuvSetConfigVar("HOME", ZString(home.Path().c_str())), S_OK);
  ZwinSetBackend(ZwinBackend::Sdl);
  GameDataFolder folder;
  BundleBuilder one;
  one.Save(folder, 1);
  BundleBuilder two;
  two.AddModel("Graphs\\quad.zuv", OrangeQuad());
  two.Save(folder, 2);
  {
    // The renderer, as the game's 3D creation makes it.
    auto screen = CreateByClassId<IZD3DScreen>(CLSID_ZD3DScreen, IID_IZD3DScreen);
    auto window = CreateByClassId<IZD3DWindow>(CLSID_ZD3DWindow, IID_IZD3DWindow);
    auto context = CreateByClassId<IZD3DContext>(CLSID_ZD3DContext, IID_IZD3DContext);
    ASSERT_TRUE(screen && window && context);
    ASSERT_EQ(window->Create(screen.Get(), "resources", 0, 0, kSize, kSize, nullptr, false, false),
              S_OK);
    ASSERT_EQ(context->Attach(window.Get()), S_OK);
    ASSERT_EQ(context->MakeCurrent(), S_OK);
    auto draw = CreateByClassId<IZD3DDrawAction>(CLSID_ZD3DDrawAction, IID_IZD3DDrawAction);
    auto resolve = CreateByClassId<IZD3DResolveZUVShadersAction>(
        CLSID_ZD3DResolveZUVShadersAction, IID_IZD3DResolveZUVShadersAction);
    auto compile = CreateByClassId<IZD3DCompileAction>(CLSID_ZD3DCompileAction,
                                                       IID_IZD3DCompileAction);
    auto geometry = CreateByClassId<IZGeomHelper>(CLSID_ZD3DGeomHelper, IID_IZGeomHelper);
    auto sharing = CreateByClassId<IZOptimizeAttributesAction>(CLSID_ZOptimizeAttributesAction,
                                                               IID_IZOptimizeAttributesAction);
    auto bound = CreateByClassId<IZBoundAction>(CLSID_ZBoundAction, IID_IZBoundAction);
    auto cull = CreateByClassId<IZCullSortAction>(CLSID_ZCullSortAction, IID_IZCullSortAction);
    auto camera = CreateByClassId<IZCamera>(CLSID_ZCamera, IID_IZCamera);
    ASSERT_TRUE(draw && resolve && compile && geometry && sharing && bound && cull && camera);
    ASSERT_EQ(draw->SetContext(context.Get()), S_OK);
    resolve->SetDevice(screen->GetDevice());
    resolve->SetDrawAction(draw.Get());
    compile->SetDrawAction(draw.Get());
    geometry->SetDevice(screen->GetDevice());
    RenderServices services;
    services.Set(compile.Get(), resolve.Get(), draw.Get(), geometry.Get());
    // The game's camera: at (0, 0, 50), looking at the origin.
    camera->SetPosition(ZVector3(0, 0, 50));
    camera->SetTarget(ZVector3(0, 0, 0));
    camera->SetUp(ZVector3(0, 1, 0));
    camera->SetProjectionParameters(ZFrustum(-1, 1, -1, 1, 1, 100, false));
    ASSERT_EQ(cull->SetCamera(camera.Get()), S_OK);

    ZuvPtr<ZGroup> root = MakeContainer<ZGroup>();
    root->SetName(ZString("Root Node"));
    {
      GraphicalResourceManager manager(kCatalogue);
      ASSERT_TRUE(manager.Init(root, &services, sharing));
      auto frame = [&]() -> DWORD {
        bound->Apply(root);
        cull->Reset();
        EXPECT_EQ(cull->Apply(root), S_OK);
        const float clear[4] = {45 / 255.0f, 166 / 255.0f, 1.0f, 1.0f};
        context->SetClearColor(clear);
        EXPECT_EQ(context->BeginScene(), S_OK);
        context->Clear(3);
        D3DMATRIX projection;
        std::memcpy(&projection, camera->GetProjectionMatrix(), sizeof projection);
        context->SetProjectionMatrix(&projection);
        draw->SetViewMatrix(camera->GetViewMatrix());
        EXPECT_EQ(draw->Apply(cull->GetDrawList()), S_OK);
        EXPECT_EQ(context->EndScene(), S_OK);
        window->Present();
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        EXPECT_EQ(ZwinD3D8ReadBackBuffer(screen->GetDevice(), &pixels, &width, &height), S_OK);
        return width == kSize && height == kSize ? pixels[(kSize / 2) * kSize + kSize / 2] : 0;
      };
      EXPECT_TRUE(Near(frame(), kSky)) << std::hex << frame();
      int32_t quad = -1;
      ASSERT_TRUE(manager.CreateInstance(kQuad, &quad));
      const DWORD shown = frame();
      EXPECT_TRUE(Near(shown, kOrange)) << std::hex << shown;
      manager.DeleteInstance(quad);
      const DWORD gone = frame();
      EXPECT_TRUE(Near(gone, kSky)) << std::hex << gone;
      manager.ReleaseAll();
    }
    services.Clear();
  }
  ZwinShutdown();
}

// The game's application owns the manager: it publishes it, starts it on
// its root group over the render services of its renderer (here over
// bundles of the game's own catalogue), hands the shading effects the new
// render objects when the display is made anew, and reports and releases
// the instances at shutdown.
TEST(GraphicalResourceRender, TheApplicationOwnsAndStartsTheManager) {
  ZuvPlugInHome home(ZUV_BIN_FOLDER, {"ZRenderDLL.so"});
  ASSERT_TRUE(home.IsReady());
  ASSERT_EQ(ZuvSetConfigVar("HOME", ZString(home.Path().c_str())), S_OK);
  ZwinSetBackend(ZwinBackend::Sdl);
  GameDataFolder folder;
  // Every entry the catalogue files in sections 1 and 2.
  BundleBuilder bundles[2];
  for (int row = 0; g_ResourceCatalogue[row].type != kResourceEnd; ++row) {
    const ResourceDefinition& definition = g_ResourceCatalogue[row];
    const int section = ResourceSection(definition.resourceId);
    if (section != 1 && section != 2) continue;
    BundleBuilder& bundle = bundles[section - 1];
    if (definition.type == kResourceGraph) bundle.AddModel(definition.fileName);
    if (definition.type == kResourceBitmap)
      bundle.AddBitmap(definition.fileName, static_cast<uint16_t>(definition.param1 * 2),
                       static_cast<uint16_t>(definition.param2 * 2));
  }
  bundles[0].Save(folder, 1);
  bundles[1].Save(folder, 2);
  IGraphicalResources* const before = g_GraphicalResourceManager;
  {
    const uint32_t mask = ZuvGetDebugOutEnableMask();
    GameApp app;
    ZuvSetDebugOutEnableMask(mask);
    app.m_RendererKind = Zuv3dAppBase::kRendererDirect3D;
    app.m_FullScreen = 0;
    app.m_ScreenWidth = kSize;
    app.m_ScreenHeight = kSize;
    ASSERT_EQ(app.Create("GrubsHavocGlTest", nullptr, 0, 0), S_OK);
    GraphicalResourceManager& manager = app.GetGraphicalResources();
    EXPECT_EQ(g_GraphicalResourceManager, &manager);
    ASSERT_TRUE(manager.IsInitialised());
    EXPECT_EQ(static_cast<ZContainer*>(manager.GetRoot()), app.GetRoot());
    EXPECT_EQ(std::string(manager.GetRoot()->GetName()), "Root Node");
    for (int32_t i = 0; i < manager.GetResourceCount(); ++i) {
      const auto* record = manager.GetResource(i);
      const int section = ResourceSection(record->resourceId);
      if (section == 1 || section == 2) {
        EXPECT_TRUE(record->loaded) << std::hex << record->resourceId;
      }
    }
    EXPECT_EQ(g_RenderServices.drawAction, static_cast<IZDrawAction*>(app.GetDrawAction()));
    EXPECT_EQ(g_RenderServices.geomHelper, app.GetGeomHelper());
    int32_t droplet = -1;
    ASSERT_TRUE(manager.CreateInstance(0x0202001c, &droplet));

    // The display made anew: new render objects in the services and the
    // shading effects.
    ASSERT_EQ(app.SetFullScreen(false), S_OK);
    EXPECT_EQ(g_RenderServices.drawAction, static_cast<IZDrawAction*>(app.GetDrawAction()));
    EXPECT_EQ(static_cast<ZEFToonCalc*>(manager.GetToonCalc())->GetDrawAction(),
              static_cast<IZDrawAction*>(app.GetDrawAction()));
    EXPECT_TRUE(manager.IsValidHandle(droplet));

    ZuvLogCapture log;
    app.Shutdown();
    EXPECT_TRUE(Logged(log, "*** Some resources have not been released (1)"));
    EXPECT_EQ(g_RenderServices.drawAction, nullptr);
    EXPECT_FALSE(manager.IsValidHandle(droplet));
  }
  EXPECT_EQ(g_GraphicalResourceManager, nullptr);
  g_GraphicalResourceManager = before;
  ZwinShutdown();
}

}  // namespace
