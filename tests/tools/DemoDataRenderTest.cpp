// The data set drawn by the real renderer on SDL's offscreen driver, through
// the game's resource manager over the run folder: the bundles' entries,
// filed without device objects, are compiled and resolved by the section
// loader on this device and show at known pixels: the game backdrop's plain
// colour, a model's glowing colour, and a sprite frame in its sheet's
// colour with its number in white.
#include <gtest/gtest.h>

#include <set>

#include "DemoDataTestSupport.h"
#include "RenderRig.h"
#include "ZSpriteSet.h"
#include "app/EngineObjects.h"
#include "app/GraphicalResourceManager.h"

namespace demotest {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr uint32_t kGameBackdrop = 0x020a0001;  // "Images\back1.tga"
constexpr uint32_t kRays = 0x0103002d;          // "Graphs\vs_rays.zuv", a hexagon 20 across
constexpr uint32_t kScores = 0x02040097;        // "Images\scores1.tga", numbered 32 x 32

DWORD Argb(Rgba c) { return 0xFF000000u | c.r << 16 | c.g << 8 | c.b; }

class DataSetRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plugIns.IsReady());
    ASSERT_TRUE(rig.IsReady());
    root = MakeContainer<ZGroup>();
    root->SetName(ZString("Root Node"));
    manager = std::make_unique<GraphicalResourceManager>();
    ASSERT_TRUE(manager->Init(root, &rig.services, rig.sharing));
  }
  void TearDown() override {
    if (manager) manager->ReleaseAll();
    manager.reset();
    root.Release();
  }

  DWORD At(const std::vector<DWORD>& pixels, int x, int y) const {
    return pixels.empty() ? 0 : pixels[static_cast<size_t>(y) * kWidth + x];
  }

  PlugIns plugIns;
  RunFolderScope runFolder;
  RenderRig rig{kWidth, kHeight};
  ZuvPtr<ZGroup> root;
  std::unique_ptr<GraphicalResourceManager> manager;
};

TEST_F(DataSetRenderTest, TheBackdropAModelAndASpriteFrameShowInTheirColours) {
  const std::vector<DWORD> empty = rig.Frame(root);
  ASSERT_FALSE(empty.empty());
  EXPECT_TRUE(NearColour(At(empty, kWidth / 2, kHeight / 2), RenderRig::kSky));

  // The game backdrop: the picture's tiles, completed on this device.
  int32_t backdrop = -1;
  ASSERT_TRUE(manager->CreateInstance(kGameBackdrop, &backdrop));
  const std::vector<DWORD> picture = rig.Frame(root);
  EXPECT_TRUE(NearColour(At(picture, kWidth / 2, kHeight / 2), Argb(kGameBackdropColour), 3))
      << std::hex << At(picture, kWidth / 2, kHeight / 2);
  EXPECT_TRUE(NearColour(At(picture, 2, 2), RenderRig::kSky))
      << "the picture at the origin, scale 1";
  manager->DeleteInstance(backdrop);

  // A model in its material's colour.
  int32_t rays = -1;
  ASSERT_TRUE(manager->CreateInstance(kRays, &rays));
  const std::vector<DWORD> model = rig.Frame(root);
  EXPECT_TRUE(NearColour(At(model, kWidth / 2, kHeight / 2), 0xFFFFE67F, 3))
      << std::hex << At(model, kWidth / 2, kHeight / 2);
  manager->DeleteInstance(rays);

  // A sprite of the numbered sheet, made large: the sheet's colour, and
  // the number in white, which differs from frame to frame.
  int32_t score = -1;
  ASSERT_TRUE(manager->CreateInstance(kScores, &score));
  const auto* record = manager->FindRecord(kScores);
  ASSERT_TRUE(record && IsA<ZShape>(record->spriteNode));
  auto* sprites =
      static_cast<ZSpriteSet*>(static_cast<ZShape*>(record->spriteNode.Get())->GetGeometry());
  const int32_t item = manager->GetInstance(score)->item;
  sprites->m_Size.Set(item, ZVector2(0.6f, 0.6f));
  auto whitePixels = [&](uint8_t frame) {
    sprites->m_FrameNumber.Set(item, frame);
    const std::vector<DWORD> pixels = rig.Frame(root);
    std::set<int> white;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (NearColour(At(pixels, x, y), 0xFFFFFFFF, 8)) white.insert(y * kWidth + x);
    return std::make_pair(white, pixels);
  };
  const auto [one, frameOne] = whitePixels(1);
  const auto [two, frameTwo] = whitePixels(2);
  EXPECT_GT(one.size(), 20u) << "the number shows";
  EXPECT_GT(two.size(), 20u);
  EXPECT_NE(one, two) << "each frame its own number";
  int sheetColoured = 0;
  const DWORD colour = Argb(SheetColour("Images\\scores1.tga"));
  for (DWORD pixel : frameOne) sheetColoured += NearColour(pixel, colour, 3);
  EXPECT_GT(sheetColoured, 200) << "the frame in its sheet's colour";
  manager->DeleteInstance(score);
}

}  // namespace
}  // namespace demotest
