// The data set drawn by the real renderer on SDL's offscreen driver, through
// the game's resource manager over the run folder, in one frame of the
// game's view (640 x 480 game units in 160 x 120 pixels, so pixel (px, py)
// shows the game's point (4 px - 318, 238 - 4 py)). The bundles' entries,
// filed without device objects, are compiled and resolved by the section
// loader on this device; the meshes built in code read the data set's
// effect files and textures. Each shows at known pixels: the game backdrop
// at the Game Logic Task's placement, a model in its material's colour, a
// sprite frame of the points that pop up (its number in yellow), the divider
// open around its gap and the water below its surface.
#include <gtest/gtest.h>

#include <set>

#include "DataSetViewTest.h"
#include "ZSpriteSet.h"
#include "app/EngineObjects.h"

namespace demotest {
namespace {

constexpr uint32_t kGameBackdrop = 0x020a0001;  // "Images\back1.tga"
constexpr uint32_t kRays = 0x0103002d;          // "Graphs\vs_rays.zuv", a hexagon 20 across
constexpr uint32_t kScores = 0x02040097;        // "Images\scores1.tga", numbered 32 x 32
constexpr uint32_t kDivider = 0x0104000e;
constexpr uint32_t kWater = 0x01020002;  // one player's, 720 wide

int Red(DWORD c) { return (c >> 16) & 0xFF; }
int Green(DWORD c) { return (c >> 8) & 0xFF; }
int Blue(DWORD c) { return c & 0xFF; }

class DataSetRenderTest : public DataSetViewTest {
 protected:
  int32_t Create(uint32_t id) {
    int32_t handle = -1;
    EXPECT_TRUE(manager->CreateInstance(id, &handle)) << std::hex << id;
    return handle;
  }
};

TEST_F(DataSetRenderTest, EveryKindOfResourceShowsAtItsPixelsInOneFrame) {
  // The backdrop where the Game Logic Task puts it: it fills the view.
  const int32_t backdrop = Create(kGameBackdrop);
  const ZVector3 place(0, 0, -70), turn(0, 0, 0), size(4.75f, 2.4f, 1.0f);
  ASSERT_TRUE(manager->SetAllItems(backdrop, &place, &turn, &size, nullptr));
  // A model up left, a sprite frame up right, made four times its size.
  const int32_t rays = Create(kRays);
  ASSERT_TRUE(manager->SetPosition(rays, ZVector3(-200, 140, 0)));
  const int32_t score = Create(kScores);
  ASSERT_TRUE(manager->SetPosition(score, ZVector3(200, 140, 10)));
  ASSERT_TRUE(manager->SetScale(score, 4.0f));
  ASSERT_TRUE(manager->SetFrame(score, 2));
  // The divider open from 60 down to -20, the water's surface at -120.
  const int32_t divider = Create(kDivider);
  ASSERT_TRUE(manager->SetDividerPositions(divider, 230, 60, -20, -230));
  const int32_t water = Create(kWater);
  const std::vector<float> flat(90 * 7, 0.0f);
  ASSERT_TRUE(manager->SetWaterHeights(water, flat.data(), 90 * 7, -120));

  const std::vector<DWORD> frame = rig.Frame(root);
  ASSERT_EQ(frame.size(), static_cast<size_t>(kWidth * kHeight));
  const DWORD backdropColour = Argb(kGameBackdropColour);
  for (const auto& [x, y] : {std::pair{-310.0f, 230.0f},
                             {310.0f, 230.0f},
                             {-100.0f, 0.0f},
                             {100.0f, 40.0f},
                             {0.0f, 20.0f}}) {
    EXPECT_TRUE(NearColour(At(frame, x, y), backdropColour, 3))
        << "the backdrop at " << x << ", " << y << ": " << std::hex << At(frame, x, y);
  }
  // The rays' middle.
  EXPECT_TRUE(NearColour(At(frame, -200, 140), 0xFFFFF2B2, 3)) << std::hex << At(frame, -200, 140);
  // The divider's bar above and below the gap, in its texture's browns.
  for (float y : {150.0f, -120.0f}) {
    const DWORD bar = At(frame, 0, y);
    EXPECT_FALSE(NearColour(bar, backdropColour, 10)) << y << ": " << std::hex << bar;
    EXPECT_TRUE(Red(bar) > Green(bar) && Green(bar) > Blue(bar)) << y << ": " << std::hex << bar;
  }
  // The water below its surface, in the gradient's blues.
  for (float x : {-250.0f, 250.0f}) {
    const DWORD sea = At(frame, x, -200);
    EXPECT_FALSE(NearColour(sea, backdropColour, 10)) << x << ": " << std::hex << sea;
    EXPECT_GT(Blue(sea), Red(sea)) << x << ": " << std::hex << sea;
  }

  // The sprite: the points of its frame ("20", "50") in the sheet's
  // yellow, which differ from frame to frame.
  const DWORD yellow = Argb(Rgba(250, 220, 30));
  auto yellowPixels = [&](uint8_t shown) {
    EXPECT_TRUE(manager->SetFrame(score, shown));
    const std::vector<DWORD> pixels = rig.Frame(root);
    std::set<int> found;
    for (int y = 0; y < kHeight / 2; ++y)
      for (int x = kWidth / 2; x < kWidth; ++x)
        if (NearColour(pixels[y * kWidth + x], yellow, 8)) found.insert(y * kWidth + x);
    return found;
  };
  const std::set<int> twenty = yellowPixels(1), fifty = yellowPixels(2);
  EXPECT_GT(twenty.size(), 20u) << "the number shows";
  EXPECT_GT(fifty.size(), 20u);
  EXPECT_NE(twenty, fifty) << "each frame its own number";

  for (int32_t handle : {backdrop, rays, score, divider, water}) manager->DeleteInstance(handle);
}

}  // namespace
}  // namespace demotest
