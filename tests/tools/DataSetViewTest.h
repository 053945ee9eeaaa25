// A fixture of the OpenGL tests over the data set the build made: the game's
// view drawn by the real renderer on SDL's offscreen driver (RenderRig),
// with the plug-ins found by class id, the run folder as the current folder
// and default storage, the game's bins and root, and the game's graphical
// resource manager started on them. The view shows the play field as the
// game does: 640 x 480 game units in 160 x 120 pixels, so pixel (px, py)
// shows the game's point (4 px - 318, 238 - 4 py).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DemoDataTestSupport.h"
#include "Picture.h"
#include "RenderRig.h"
#include "app/GraphicalResourceManager.h"

namespace demotest {

// 0xAARRGGBB, opaque.
inline DWORD Argb(Rgba c) { return 0xFF000000u | c.r << 16 | c.g << 8 | c.b; }

class DataSetViewTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;

  // The pixel that shows the game's point (x, y); 0 outside the frame.
  static DWORD At(const std::vector<DWORD>& frame, float x, float y) {
    const int px = static_cast<int>((x + 320.0f) / 4.0f), py = static_cast<int>((240.0f - y) / 4.0f);
    if (px < 0 || px >= kWidth || py < 0 || py >= kHeight ||
        frame.size() != static_cast<size_t>(kWidth * kHeight))
      return 0;
    return frame[static_cast<size_t>(py) * kWidth + px];
  }

 protected:
  void SetUp() override {
    ASSERT_TRUE(plugIns.IsReady());
    ASSERT_TRUE(rig.IsReady());
    ASSERT_TRUE(rig.UseGameBins());
    root = RenderRig::GameRoot();
    manager = std::make_unique<GraphicalResourceManager>();
    ASSERT_TRUE(manager->Init(root, &rig.services, rig.sharing));
  }
  void TearDown() override {
    if (manager) manager->ReleaseAll();
    manager.reset();
    root.Release();
  }

  PlugIns plugIns;
  RunFolderScope runFolder;
  RenderRig rig{kWidth, kHeight, ZFrustum(-0.64f, 0.64f, -0.48f, 0.48f, 1, 200, false)};
  ZuvPtr<ZGroup> root;
  std::unique_ptr<GraphicalResourceManager> manager;
};

}  // namespace demotest
