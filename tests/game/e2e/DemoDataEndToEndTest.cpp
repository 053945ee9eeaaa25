// The game's graphical resource manager over the data set the build made,
// end to end: every bundle loads, and every model of the model table plays
// each of its clips to the end on the manager's animation clock and has
// each of its nodes, as the game's entities use them: a clip that is missing
// would count as finished at once and log "*** Animation not found (", a
// node that is missing would leave what hangs on it unconnected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "DemoDataTestSupport.h"
#include "IZD3DResolveZUVShadersAction.h"
#include "IZOptimizeAttributesAction.h"
#include "ZuvLogCapture.h"
#include "app/EngineObjects.h"
#include "app/GraphicalResourceManager.h"
#include "app/RenderServices.h"

namespace demotest {
namespace {

constexpr uint32_t kMarker = 0x03020001;  // the empty node the game hangs on nodes
constexpr uint32_t kFrameMs = 50;

bool Logged(const ZuvLogCapture& log, const std::string& text) {
  return std::any_of(log.Lines().begin(), log.Lines().end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST(DemoDataEndToEnd, EveryModelPlaysItsClipsToTheEndAndHasItsNodes) {
  // The renderer's resolve action without a device, as the bundle
  // builder has it: the meshes built in code read their effect files.
  PlugIns plugIns;
  ASSERT_TRUE(plugIns.IsReady());
  RunFolderScope runFolder;
  ZuvPtr<ZGroup> root = MakeContainer<ZGroup>();
  auto sharing = CreateByClassId<IZOptimizeAttributesAction>(CLSID_ZOptimizeAttributesAction,
                                                             IID_IZOptimizeAttributesAction);
  auto resolve = CreateByClassId<IZD3DResolveZUVShadersAction>(CLSID_ZD3DResolveZUVShadersAction,
                                                               IID_IZD3DResolveZUVShadersAction);
  ASSERT_TRUE(resolve);
  RenderServices services;
  services.Set(nullptr, resolve.Get(), nullptr, nullptr);
  GraphicalResourceManager manager;
  {
    ZuvLogCapture log;
    ASSERT_TRUE(manager.Init(root, &services, sharing)) << log.Text();
  }
  const ModelTable table = LoadModelTable();
  std::set<std::string> seen;
  int clips = 0, nodes = 0;
  for (int row = 0; g_ResourceCatalogue[row].type != kResourceEnd; ++row) {
    const ResourceDefinition& definition = g_ResourceCatalogue[row];
    if (definition.type != kResourceGraph || !seen.insert(definition.fileName).second) continue;
    const ModelRow* model = table.Find(definition.fileName);
    ASSERT_NE(model, nullptr) << definition.fileName;
    SCOPED_TRACE(definition.fileName);
    ZuvLogCapture log;
    int32_t instance = -1;
    ASSERT_TRUE(manager.CreateInstance(definition.resourceId, &instance));
    for (const ModelClip& clip : model->clips) {
      int32_t animation = -1;
      ASSERT_TRUE(manager.PlayAnimation(instance, clip.name.c_str(), &animation, 1.0f, 0.0f))
          << clip.name;
      EXPECT_FALSE(manager.IsAnimationFinished(instance, animation)) << clip.name;
      // The clip ends within its length (and a frame), not before half of it.
      const int frames = static_cast<int>(std::ceil(clip.seconds * 1000.0f / kFrameMs)) + 1;
      int played = 0;
      while (played < frames && !manager.IsAnimationFinished(instance, animation)) {
        manager.Update(kFrameMs);
        ++played;
      }
      EXPECT_TRUE(manager.IsAnimationFinished(instance, animation)) << clip.name;
      EXPECT_GE(played * kFrameMs, clip.seconds * 500.0f) << clip.name;
      ++clips;
    }
    for (const ModelNode& node : model->nodes) {
      int32_t marker = -1;
      ASSERT_TRUE(manager.CreateInstance(kMarker, &marker));
      EXPECT_TRUE(manager.ConnectInstances(marker, instance, node.name.c_str())) << node.name;
      EXPECT_TRUE(manager.IsConnected(marker)) << node.name;
      manager.DeleteInstance(marker);
      ++nodes;
    }
    manager.DeleteInstance(instance);
    EXPECT_FALSE(Logged(log, "*** Animation not found (")) << log.Text();
    EXPECT_FALSE(Logged(log, "specified node could not be found")) << log.Text();
  }
  // Every row of the table was played through.
  size_t tableClips = 0, tableNodes = 0;
  for (const ModelRow& row : table.Rows()) {
    tableClips += row.clips.size();
    tableNodes += row.nodes.size();
  }
  EXPECT_EQ(seen.size(), table.Rows().size());
  EXPECT_EQ(static_cast<size_t>(clips), tableClips);
  EXPECT_EQ(static_cast<size_t>(nodes), tableNodes);
  manager.ReleaseAll();
  services.Clear();
}

}  // namespace
}  // namespace demotest
