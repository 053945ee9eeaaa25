// The graphical resource manager with the real renderer, on OpenGL under
// SDL's offscreen driver: the renderer is made by class id as the game's 3D
// creation makes it (the program links neither the renderer nor its
// class), the manager starts over two tiny bundles, and an instance of a
// model resource shows in the frame until it is deleted; a sprite item,
// the divider and the water built in code change the frame as they are
// placed, opened and lowered, through the renderer's geometry helper.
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
#include "ZImage.h"
#include "ZSimpleShader.h"
#include "ZTextureStage.h"
#include "ZUnit.h"
#include "ZuvConfig.h"
#include "ZuvLog.h"
#include "ZuvLogCapture.h"
#include "ZuvPlugInHome.h"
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

// The renderer as the game's 3D creation makes it, in a window of the
// size, with the game's camera at (0, 0, 50) looking at the origin through
// the view window given (at distance 1), and the render services of its
// objects. Frame draws a root as the game's loop does and reads the frame
// back (0xAARRGGBB, rows from the top).
class OffscreenRenderer {
 public:
  OffscreenRenderer(int width, int height, const ZFrustum& view)
      : m_width(width), m_height(height) {
    screen = CreateByClassId<IZD3DScreen>(CLSID_ZD3DScreen, IID_IZD3DScreen);
    window = CreateByClassId<IZD3DWindow>(CLSID_ZD3DWindow, IID_IZD3DWindow);
    context = CreateByClassId<IZD3DContext>(CLSID_ZD3DContext, IID_IZD3DContext);
    if (!screen || !window || !context) return;
    if (FAILED(window->Create(screen.Get(), "resources", 0, 0, width, height, nullptr, false,
                              false)) ||
        FAILED(context->Attach(window.Get())) || FAILED(context->MakeCurrent()))
      return;
    draw = CreateByClassId<IZD3DDrawAction>(CLSID_ZD3DDrawAction, IID_IZD3DDrawAction);
    resolve = CreateByClassId<IZD3DResolveZUVShadersAction>(CLSID_ZD3DResolveZUVShadersAction,
                                                            IID_IZD3DResolveZUVShadersAction);
    compile = CreateByClassId<IZD3DCompileAction>(CLSID_ZD3DCompileAction, IID_IZD3DCompileAction);
    geometry = CreateByClassId<IZGeomHelper>(CLSID_ZD3DGeomHelper, IID_IZGeomHelper);
    sharing = CreateByClassId<IZOptimizeAttributesAction>(CLSID_ZOptimizeAttributesAction,
                                                          IID_IZOptimizeAttributesAction);
    bound = CreateByClassId<IZBoundAction>(CLSID_ZBoundAction, IID_IZBoundAction);
    cull = CreateByClassId<IZCullSortAction>(CLSID_ZCullSortAction, IID_IZCullSortAction);
    camera = CreateByClassId<IZCamera>(CLSID_ZCamera, IID_IZCamera);
    if (!draw || !resolve || !compile || !geometry || !sharing || !bound || !cull || !camera)
      return;
    draw->SetContext(context.Get());
    resolve->SetDevice(screen->GetDevice());
    resolve->SetDrawAction(draw.Get());
    compile->SetDrawAction(draw.Get());
    geometry->SetDevice(screen->GetDevice());
    services.Set(compile.Get(), resolve.Get(), draw.Get(), geometry.Get());
    camera->SetPosition(ZVector3(0, 0, 50));
    camera->SetTarget(ZVector3(0, 0, 0));
    camera->SetUp(ZVector3(0, 1, 0));
    camera->SetProjectionParameters(view);
    m_ready = SUCCEEDED(cull->SetCamera(camera.Get()));
  }
  ~OffscreenRenderer() { services.Clear(); }

  bool IsReady() const { return m_ready; }

  std::vector<DWORD> Frame(ZGroup* root) {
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
    if (static_cast<int>(width) != m_width || static_cast<int>(height) != m_height) pixels.clear();
    pixels.resize(static_cast<size_t>(m_width) * m_height);
    return pixels;
  }

  ZuvPtr<IZD3DScreen> screen;
  ZuvPtr<IZD3DWindow> window;
  ZuvPtr<IZD3DContext> context;
  ZuvPtr<IZD3DDrawAction> draw;
  ZuvPtr<IZD3DResolveZUVShadersAction> resolve;
  ZuvPtr<IZD3DCompileAction> compile;
  ZuvPtr<IZGeomHelper> geometry;
  ZuvPtr<IZOptimizeAttributesAction> sharing;
  ZuvPtr<IZBoundAction> bound;
  ZuvPtr<IZCullSortAction> cull;
  ZuvPtr<IZCamera> camera;
  RenderServices services;

 private:
  int m_width;
  int m_height;
  bool m_ready = false;
};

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
    OffscreenRenderer renderer(kSize, kSize, ZFrustum(-1, 1, -1, 1, 1, 100, false));
    ASSERT_TRUE(renderer.IsReady());
    ZuvPtr<ZGroup> root = MakeContainer<ZGroup>();
    root->SetName(ZString("Root Node"));
    {
      GraphicalResourceManager manager(kCatalogue);
      ASSERT_TRUE(manager.Init(root, &renderer.services, renderer.sharing));
      auto centre = [&] { return renderer.Frame(root)[(kSize / 2) * kSize + kSize / 2]; };
      EXPECT_TRUE(Near(centre(), kSky)) << std::hex << centre();
      int32_t quad = -1;
      ASSERT_TRUE(manager.CreateInstance(kQuad, &quad));
      const DWORD shown = centre();
      EXPECT_TRUE(Near(shown, kOrange)) << std::hex << shown;
      manager.DeleteInstance(quad);
      const DWORD gone = centre();
      EXPECT_TRUE(Near(gone, kSky)) << std::hex << gone;
      manager.ReleaseAll();
    }
  }
  ZwinShutdown();
}

// A sprite item placed and scaled, the divider opened to a gap and the
// one-player water set to a level, each seen in the frame: the real
// renderer's geometry helper writes the meshes' vertices into its buffers,
// and the sprite set draws its items. The view shows the play field as the
// game does: 640 x 480 game units in 64 x 48 pixels, so pixel (px, py)
// shows the game's point (10 px - 315, 235 - 10 py).
TEST(GraphicalResourceRender, AnItemTheDividerAndTheWaterChangeTheFrame) {
  constexpr uint32_t kDot = 0x02010004, kWater = 0x01020002, kDivider = 0x0102000f;
  const ResourceDefinition catalogue[] = {
      {kResourceBitmap, kDot, 16, 16, "Images\\dot.tga"},
      {kResourceWater, kWater, 720, 112, "Images\\back1ref.tga"},
      {kResourceDivider, kDivider, 16, 0, "ZEF\\divider.tga"},
      {kResourceEnd, 0, 0, 0, ""},
  };
  ZuvPlugInHome home(ZUV_BIN_FOLDER, {"ZRenderDLL.so"});
  ASSERT_TRUE(home.IsReady());
  ASSERT_EQ(ZuvSetConfigVar("HOME", ZString(home.Path().c_str())), S_OK);
  ZwinSetBackend(ZwinBackend::Sdl);
  GameDataFolder folder;
  folder.WriteMeshEffects();
  // A white 16 x 16 frame 0 of a 64 x 32 sheet.
  BundleBuilder one;
  auto* font = static_cast<ZTexFont*>(one.AddBitmap("Images\\dot.tga", 64, 32)->GetShader());
  font->m_CharCoords.Append(ZVector2(0.0f, 0.0f));
  font->m_CharSizes.Append(ZVector2(0.25f, 0.5f));
  ZImage* sheet = static_cast<ZTextureMap*>(font->m_TextureStages[0])->GetTexture();
  std::memset(sheet->m_Data.EditInPlace(), 0xFF, sheet->m_Data.GetCount());
  one.Save(folder, 1);
  BundleBuilder two;
  two.Save(folder, 2);
  constexpr int kWidth = 64, kHeight = 48;
  {
    OffscreenRenderer renderer(kWidth, kHeight,
                               ZFrustum(-0.64f, 0.64f, -0.48f, 0.48f, 1, 200, false));
    ASSERT_TRUE(renderer.IsReady());
    // The game's bins: 47, of which 46 is never drawn (hidden groups wait
    // there).
    ASSERT_EQ(renderer.cull->SetBinCount(47), S_OK);
    ASSERT_EQ(renderer.cull->SetBinSortMode(46, kBinSortDisabled), S_OK);
    // The game's root: its fixed bound lies inside the view, so nothing
    // below it is culled.
    ZuvPtr<ZGroup> root = MakeContainer<ZGroup>();
    root->SetBounds(ZBoundSphere(ZVector3(0.0f, 0.0f, 20.0f), 1.0f));
    root->SetBoundMode(kUpdateModeStatic);
    {
      GraphicalResourceManager manager(catalogue);
      ASSERT_TRUE(manager.Init(root, &renderer.services, renderer.sharing));
      int32_t dot = -1, water = -1, divider = -1;
      ASSERT_TRUE(manager.CreateInstance(kDot, &dot));
      ASSERT_TRUE(manager.CreateInstance(kWater, &water));
      ASSERT_TRUE(manager.CreateInstance(kDivider, &divider));
      auto pixel = [&](const std::vector<DWORD>& frame, int x, int y) {
        return frame[y * kWidth + x];
      };
      auto dark = [](DWORD colour) { return (colour & 0xFFFFFF) == 0; };

      // As built: the item at the origin, the divider closed from 200 to
      // -200, the water's rows at 0 down to -50.
      const std::vector<DWORD> before = renderer.Frame(root);
      // The item placed at (150, 100) and 4 times its size (64 units).
      ASSERT_TRUE(manager.SetPosition(dot, ZVector3(150, 100, 0)));
      ASSERT_TRUE(manager.SetScale(dot, 4.0f));
      // The divider opened from 50 down to -50.
      ASSERT_TRUE(manager.SetDividerPositions(divider, 200, 50, -50, -200));
      // The water's surface at -150.
      const std::vector<float> flat(90 * 7, 0.0f);
      ASSERT_TRUE(manager.SetWaterHeights(water, flat.data(), 90 * 7, -150));
      const std::vector<DWORD> after = renderer.Frame(root);

      struct Probe {
        const char* what;
        int x, y;
        DWORD before, after;  // 0: dark
      };
      const Probe probes[] = {
          {"where the scaled item reaches (175, 95)", 49, 14, kSky, 0xFFFFFFFF},
          {"the divider's gap at (5, 35)", 32, 20, 0, kSky},
          {"above the lowered water at (-195, -45)", 12, 28, 0, kSky},
          {"below its surface at (-195, -165)", 12, 40, kSky, 0},
      };
      for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        for (const auto& [frame, expected] :
             {std::pair{&before, p.before}, std::pair{&after, p.after}}) {
          const DWORD seen = pixel(*frame, p.x, p.y);
          EXPECT_TRUE(expected == 0 ? dark(seen) : Near(seen, expected)) << std::hex << seen;
        }
      }
      EXPECT_TRUE(Near(pixel(after, 2, 2), kSky));

      // A hidden divider waits in bin 46, which is not drawn.
      const DWORD bar = pixel(after, 32, 10);
      EXPECT_TRUE(dark(bar)) << std::hex << bar;
      ASSERT_TRUE(manager.SetVisible(divider, false));
      const DWORD hidden = pixel(renderer.Frame(root), 32, 10);
      EXPECT_TRUE(Near(hidden, kSky)) << std::hex << hidden;
      manager.ReleaseAll();
    }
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
