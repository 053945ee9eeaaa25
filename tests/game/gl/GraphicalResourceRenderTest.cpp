// The graphical resource manager with the real renderer, on OpenGL under
// SDL's offscreen driver: the renderer is made by class id as the game's 3D
// creation makes it (the program links neither the renderer nor its
// class), the manager starts over two tiny bundles, and an instance of a
// model resource shows in the frame until it is deleted; a sprite item,
// the divider and the water built in code change the frame as they are
// placed, opened and lowered, through the renderer's geometry helper.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "BundleFiles.h"
#include "ModelWriter.h"
#include "RenderRig.h"
#include "ZAttribute.h"
#include "ZBinSelector.h"
#include "ZCustomShader.h"
#include "ZCustomTriangleSet.h"
#include "ZResolveZUVShadersAction.h"
#include "ZShape.h"
#include "ZUVShadedGeomHelper.h"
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
#include "win/user.h"
#include "win/zwin_user.h"

namespace {

constexpr int kSize = 64;
constexpr uint32_t kQuad = 0x0102000e;
constexpr DWORD kOrange = 0xFFFF8000;
constexpr DWORD kSky = RenderRig::kSky;
// The first of the game's two screen filters.
constexpr uint32_t kScreenFilter = 0x0102000c;

const ResourceDefinition kCatalogue[] = {
    {kResourceGraph, kQuad, 0, 0, "Graphs\\quad.zuv"},
    {kResourceEnd, 0, 0, 0, ""},
};

// The windows the process has: SDL numbers its windows from 1 up.
int ProcessWindows() {
  int count = 0;
  for (Uint32 id = 1; id < 4096; ++id)
    if (SDL_GetWindowFromID(id)) ++count;
  return count;
}

// Whether a line of the log contains the text.
bool Logged(const ZuvLogCapture& log, const std::string& text) {
  for (const std::string& line : log.Lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}


// A 20 x 20 quad at the origin facing +z, under a plain shader whose
// material glows orange, with lighting on.
ZuvPtr<ZGroup> OrangeQuad() {
  ModelRow quad;
  quad.file = "Graphs\\quad.zuv";
  quad.shape = "quad";
  quad.size[0] = quad.size[1] = 20.0f;
  quad.colour[0] = 1.0f;
  quad.colour[1] = 0.5f;
  quad.colour[2] = 0.0f;
  return BuildModelGraph(quad);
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
    RenderRig renderer(kSize, kSize, ZFrustum(-1, 1, -1, 1, 1, 100, false));
    ASSERT_TRUE(renderer.IsReady());
    ZuvPtr<ZGroup> root = MakeContainer<ZGroup>();
    root->SetName(ZString("Root Node"));
    {
      GraphicalResourceManager manager(kCatalogue);
      ASSERT_TRUE(manager.Init(root, &renderer.services, renderer.sharing));
      auto centre = [&] { return renderer.Frame(root)[(kSize / 2) * kSize + kSize / 2]; };
      EXPECT_TRUE(NearColour(centre(), kSky)) << std::hex << centre();
      int32_t quad = -1;
      ASSERT_TRUE(manager.CreateInstance(kQuad, &quad));
      const DWORD shown = centre();
      EXPECT_TRUE(NearColour(shown, kOrange)) << std::hex << shown;
      manager.DeleteInstance(quad);
      const DWORD gone = centre();
      EXPECT_TRUE(NearColour(gone, kSky)) << std::hex << gone;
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
    RenderRig renderer(kWidth, kHeight,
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
          EXPECT_TRUE(expected == 0 ? dark(seen) : NearColour(seen, expected)) << std::hex << seen;
        }
      }
      EXPECT_TRUE(NearColour(pixel(after, 2, 2), kSky));

      // A hidden divider waits in bin 46, which is not drawn.
      const DWORD bar = pixel(after, 32, 10);
      EXPECT_TRUE(dark(bar)) << std::hex << bar;
      ASSERT_TRUE(manager.SetVisible(divider, false));
      const DWORD hidden = pixel(renderer.Frame(root), 32, 10);
      EXPECT_TRUE(NearColour(hidden, kSky)) << std::hex << hidden;
      manager.ReleaseAll();
    }
  }
  ZwinShutdown();
}

// The game's application owns the manager: it publishes it, starts it on
// its root group over the render services of its renderer (here over
// bundles of the game's own catalogue), hands the shading effects, the
// mesh helper and the new resolve action what they need when the display
// is made anew (leaving one window), and reports and releases the
// instances at shutdown.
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
  folder.WriteMeshEffects();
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

    EXPECT_EQ(ProcessWindows(), 1);

    // The display made anew, twice (to full screen and back): new render
    // objects in the services, the shading effects and the mesh helper; the
    // new resolve action finds the effect files and shares attributes.
    ASSERT_EQ(app.SetFullScreen(true), S_OK);
    ASSERT_EQ(app.SetFullScreen(false), S_OK);
    EXPECT_EQ(g_RenderServices.drawAction, static_cast<IZDrawAction*>(app.GetDrawAction()));
    EXPECT_EQ(static_cast<ZEFToonCalc*>(manager.GetToonCalc())->GetDrawAction(),
              static_cast<IZDrawAction*>(app.GetDrawAction()));
    EXPECT_TRUE(manager.IsValidHandle(droplet));
    IZResolveZUVShadersAction* resolve = g_RenderServices.resolveAction;
    ASSERT_EQ(resolve, static_cast<IZResolveZUVShadersAction*>(app.GetResolveAction()));
    EXPECT_STREQ(resolve->GetEffectDirectory().GetText(), "ZEF\\");
    // The renderer's action is the effects library's one underneath.
    auto* effects = dynamic_cast<ZResolveZUVShadersAction*>(resolve);
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->GetAttributeOptimiser(), static_cast<IUnknown*>(app.GetAttributeOptimizer()));
    EXPECT_EQ(manager.GetShadedHelper()->GetResolveZUVShadersAction(), resolve);
    // The old windows are gone: the process shows one.
    EXPECT_EQ(ProcessWindows(), 1);
    EXPECT_EQ(FindWindowA("ZD3DWindow", nullptr), app.GetWindow()->GetHwnd());

    // A screen filter built on the new device reads its effect file: its
    // shader has the file's technique and its strips the declared stream.
    manager.DeleteInstance(droplet);
    manager.UnloadSection(ResourceSection(kScreenFilter));
    ASSERT_TRUE(manager.LoadSection(ResourceSection(kScreenFilter)));
    const auto* filter = manager.FindRecord(kScreenFilter);
    ASSERT_TRUE(filter && filter->loaded);
    auto* shape = static_cast<ZShape*>(static_cast<ZBinSelector*>(filter->graph.Get())->GetChain());
    ASSERT_TRUE(IsA<ZShape>(shape));
    EXPECT_EQ(static_cast<ZCustomShader*>(shape->GetShader())->m_Techniques.GetCount(), 1u);
    EXPECT_EQ(static_cast<ZCustomTriangleSet*>(shape->GetGeometry())->GetStreamSet()->m_VertexStreams.GetCount(),
              1u);
    ASSERT_TRUE(manager.CreateInstance(0x0202001c, &droplet));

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
