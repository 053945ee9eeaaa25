// A real graphical resource manager over a small catalogue of the tests'
// own, bundles the tests write and the render-services double: the
// fixture of the manager's tests and of the contract test that runs the
// recording double against it.
//
// The catalogue (kTestCatalogue), by section:
//   1  kDot          bitmap 16 x 16 of a 64 x 32 image (8 frames)
//   2  kModel        model "Graphs\ball.zuv" without clip library
//      kWhite        bitmap 32 x 32 of a 64 x 64 image (4 frames)
//      kWhiteClone   clone of kWhite
//      kFilter       screen filter (built in code)
//      kNode         empty node
//      kWater        the one-player water, 720 x 112 (built in code)
//      kWaterLeft    the left two-player water, 360 x 112
//      kDivider      divider 16 wide (built in code)
//   3  kAnimated     model "Graphs\spin.zuv" with the spin clips
//      kHollow       model "Graphs\hollow.zuv" without a geometry graph
//      kPicture      full-screen picture "Images\map.tga" (3 shapes)
//      kPictureClone clone of kPicture
//      kSky          bitmap 32 x 16 of a 64 x 64 image (8 frames)
//   4  kOrphanClone  clone of kLater, whose section is not loaded before 4
//   5  kLater        bitmap 16 x 16
//      kGradient     bitmap 4 x 64 of a 4 x 64 image (a water gradient)
// Sections 3 to 15 unload with their last instance, as in the game. The
// folder holds the effect files of the meshes built in code
// (GameDataFolder::WriteMeshEffects).
//
//   class MyTest : public GraphicalResourceTest {};
//   TEST_F(MyTest, Dots) {
//     ASSERT_TRUE(Start());
//     const int32_t dot = Create(kDot);
//   }
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BundleFiles.h"
#include "IZOptimizeAttributesAction.h"
#include "RenderServicesDouble.h"
#include "ZSpriteSet.h"
#include "ZuvLogCapture.h"
#include "app/EngineObjects.h"
#include "app/GameServices.h"
#include "app/GraphicalResourceManager.h"

namespace grmtest {

inline constexpr uint32_t kDot = 0x02010004;
inline constexpr uint32_t kModel = 0x0102000e;
inline constexpr uint32_t kWhite = 0x02020006;
inline constexpr uint32_t kWhiteClone = 0x02020009;
inline constexpr uint32_t kFilter = 0x0102000c;
inline constexpr uint32_t kNode = 0x03020001;
inline constexpr uint32_t kWater = 0x01020002;
inline constexpr uint32_t kWaterLeft = 0x01020003;
inline constexpr uint32_t kDivider = 0x0102000f;
inline constexpr uint32_t kGradient = 0x02050017;
inline constexpr uint32_t kAnimated = 0x01030001;
inline constexpr uint32_t kHollow = 0x01030002;
inline constexpr uint32_t kPicture = 0x02030004;
inline constexpr uint32_t kPictureClone = 0x02030005;
inline constexpr uint32_t kSky = 0x02030008;
inline constexpr uint32_t kOrphanClone = 0x02040001;
inline constexpr uint32_t kLater = 0x02050001;
inline constexpr uint32_t kUnknown = 0x02020777;

extern const ResourceDefinition kTestCatalogue[];

// The lines of the log that start with "*** " (the manager's not-found and
// failure lines), in order.
std::vector<std::string> FailureLines(const ZuvLogCapture& log);
// Whether a line of the log contains the text.
bool Logged(const ZuvLogCapture& log, const std::string& text);

class GraphicalResourceTest : public ::testing::Test {
 protected:
  GraphicalResourceTest();
  ~GraphicalResourceTest() override;

  // Writes the bundles of sections 1, 2, 3 and 5 (each test may change
  // them before Start).
  void WriteBundles();
  // Sections 2 and 3 as WriteBundles writes them, with other geometry
  // graphs for the ball (null: an empty group) and the spin model (which
  // keeps the spin clips: it needs a group "Body" with a transform).
  void WriteModelBundles(ZContainer* ball, ZContainer* spin);
  // The entries of section 3's bundle as WriteModelBundles writes them.
  static void AddSectionThree(BundleBuilder& three, ZContainer* spin);
  // Makes the manager over the table and starts it (Init); the manager is
  // g_GraphicalResourceManager until the test ends.
  bool Start(const ResourceDefinition* table = kTestCatalogue);

  // A new instance, expected to be made.
  int32_t Create(uint32_t resourceId);
  const GraphicalResourceManager::ResourceRecord& RecordOf(uint32_t resourceId) const;
  // The root's children in order.
  std::vector<ZContainer*> RootChildren() const;
  // The sprite set of a loaded bitmap resource, or null.
  ZSpriteSet* SpritesOf(uint32_t bitmap) const;
  // The transform of a live graph-like instance's group, or null.
  ZTransform* TransformOf(int32_t handle) const;
  // The scene update of a frame: a pass over the root (the bound action's)
  // rebuilds the matrices of the transforms whose components changed.
  void UpdateScene();
  // Whether the container is one of the root's children.
  bool UnderRoot(const ZContainer* container) const;

  GameDataFolder folder;
  RenderServicesDouble render;
  ZuvPtr<ZGroup> root;
  ZuvPtr<IZOptimizeAttributesAction> sharing;
  std::unique_ptr<GraphicalResourceManager> manager;

 private:
  IGraphicalResources* m_previous;
};

}  // namespace grmtest
