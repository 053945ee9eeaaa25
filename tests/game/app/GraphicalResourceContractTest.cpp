// The contract between the recording double of the graphical resource
// manager (FakeGraphicalResources, behind g_GraphicalResourceManager in the
// tests of tasks, entities and the front end) and the real manager: one
// table of calls runs against both and must give the same answers, the same
// not-found and failure lines, handles that are valid and refused alike,
// and the same census. Handle values differ (the double's count from 0);
// whether each is valid does not.
//
// What callers pass in is copied: the table hands in a position and a
// handle variable from the heap and frees them at once; a kept pointer
// would show under the address sanitizer when the real manager applies the
// stored offset again at the next load of the section. The interface takes
// no counted object, so neither side can take a reference the other does
// not.
//
// The operations of later changes (placement, animation, links, water)
// are in the table with stale handles only, until they are built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "FakeGraphicalResources.h"
#include "GraphicalResourceFixture.h"

namespace grmtest {
namespace {

struct Transcript {
  std::vector<std::string> answers;
  std::vector<std::string> lines;
};

std::string B(bool value) { return value ? "true" : "false"; }

Transcript RunTable(IGraphicalResources& graphics) {
  Transcript t;
  ZuvLogCapture log;
  auto note = [&](const std::string& label, bool answer) {
    t.answers.push_back(label + " " + B(answer));
  };

  // Instances, a stale handle and an unknown id.
  int32_t dot = -1, model = -1, node = -1;
  {
    auto heapHandle = std::make_unique<int32_t>(-1);
    note("create dot", graphics.CreateInstance(kDot, heapHandle.get()));
    dot = *heapHandle;
  }
  note("create model", graphics.CreateInstance(kModel, &model));
  int32_t untouched = 55;
  note("create unknown", graphics.CreateInstance(kUnknown, &untouched));
  note("unknown left the handle", untouched == 55);
  note("dot valid", graphics.IsValidHandle(dot));
  note("-1 valid", graphics.IsValidHandle(-1));
  graphics.DeleteInstance(dot);
  note("dot valid after delete", graphics.IsValidHandle(dot));
  graphics.DeleteInstance(dot);
  graphics.DeleteInstance(-1);
  note("create node", graphics.CreateInstance(kNode, &node));
  note("node valid", graphics.IsValidHandle(node));
  note("dot still refused", graphics.IsValidHandle(dot));

  // Every operation refuses the stale handle with its line and writes
  // nothing.
  const ZVector3 v(1, 2, 3);
  const uint8_t rgba[4] = {9, 9, 9, 9};
  ZMatrix43 matrix = ZMatrix43::Identity;
  int32_t animation = 66;
  uint16_t columns = 3, rows = 4;
  float width = 5, depth = 6;
  const float heights[2] = {};
  note("position", graphics.SetPosition(dot, v));
  note("rotation", graphics.SetRotation(dot, v));
  note("scale", graphics.SetScale(dot, v));
  note("scale 1", graphics.SetScale(dot, 2.0f));
  note("colour", graphics.SetColour(dot, rgba));
  note("all items", graphics.SetAllItems(dot, &v, nullptr, nullptr, rgba));
  note("visible", graphics.SetVisible(dot, false));
  note("frame", graphics.SetFrame(dot, 1));
  note("set transform", graphics.SetTransform(dot, matrix));
  note("get transform", graphics.GetTransform(dot, &matrix));
  note("connect", graphics.ConnectInstances(dot, node, "x"));
  note("play", graphics.PlayAnimation(dot, "spin", &animation, 1.0f, 0.0f));
  note("play at game time", graphics.PlayAnimationAtGameTime(dot, "spin", &animation, 1.0f, 0.0f));
  note("finished", graphics.IsAnimationFinished(dot, 0));
  note("stop", graphics.StopAnimation(dot, -1));
  note("time and weight", graphics.SetAnimationTimeAndWeight(dot, "spin", 0.0f, 1.0f));
  note("divider", graphics.SetDividerPositions(dot, 1, 2, 3, 4));
  note("water size", graphics.GetWaterDimensions(dot, &columns, &rows));
  note("water extent", graphics.GetPhysicalWaterDimensions(dot, &width, &depth));
  note("water heights", graphics.SetWaterHeights(dot, heights, 2, 0.0f));
  note("nothing written", matrix == ZMatrix43::Identity && animation == 66 && columns == 3 &&
                              rows == 4 && width == 5 && depth == 6);

  // Resource-wide settings, known and unknown ids.
  note("bin", graphics.SetBin(kModel, 20));
  note("bins", graphics.SetBin(kWhite, 4, 5));
  note("bin unknown", graphics.SetBin(kUnknown, 3));
  note("depth write", graphics.SetDepthWrite(kDot, false));
  note("depth check", graphics.SetDepthCheck(kDot, false));
  note("depth write unknown", graphics.SetDepthWrite(kUnknown, true));
  note("depth check unknown", graphics.SetDepthCheck(kUnknown, true));
  {
    auto heapOffset = std::make_unique<ZVector3>(10.0f, 20.0f, 0.0f);
    note("offset", graphics.SetBitmapOffset(kSky, *heapOffset));
  }
  note("offset unknown", graphics.SetBitmapOffset(kUnknown, v));

  // Sections: live counts, and a section that unloads with its last
  // instance and loads again (the offset given above is applied again).
  graphics.SetSectionAutoUnload(3, true);
  note("section 3 empty", graphics.IsSectionEmpty(3));
  int32_t sky = -1;
  note("create sky", graphics.CreateInstance(kSky, &sky));
  note("section 3 empty with sky", graphics.IsSectionEmpty(3));
  graphics.DeleteInstance(sky);
  note("section 3 empty again", graphics.IsSectionEmpty(3));
  note("create sky again", graphics.CreateInstance(kSky, &sky));
  note("section 0 empty", graphics.IsSectionEmpty(0));
  note("section 255 empty", graphics.IsSectionEmpty(255));

  // The census: one node, two models, three skies, four dots (distinct
  // counts: the order of equal ones follows the real manager's slots).
  std::vector<int32_t> more(7, -1);
  for (size_t i = 0; i < more.size(); ++i)
    graphics.CreateInstance(i < 4 ? kDot : i < 6 ? kSky : kModel, &more[i]);
  graphics.DumpInstanceCounts();

  // A full pool: the same number of instances fit, and the one too many
  // leaves the handle.
  std::vector<int32_t> filler;
  int32_t handle = -1;
  while (filler.size() < 5000 && graphics.CreateInstance(kNode, &handle)) filler.push_back(handle);
  t.answers.push_back("pool held " + std::to_string(filler.size()) + " more");
  handle = 77;
  note("full pool", graphics.CreateInstance(kNode, &handle));
  note("full pool left the handle", handle == 77);
  for (int32_t made : filler) graphics.DeleteInstance(made);
  note("room again", graphics.CreateInstance(kNode, &handle));

  graphics.DeleteInstance(handle);
  for (int32_t made : more) graphics.DeleteInstance(made);
  for (int32_t made : {model, node, sky}) graphics.DeleteInstance(made);
  note("all gone", !graphics.IsValidHandle(model) && !graphics.IsValidHandle(sky));

  // Lines that name the stale handle name it by its role.
  char stale[16];
  std::snprintf(stale, sizeof stale, "%08x", static_cast<uint32_t>(dot));
  for (std::string line : log.Lines()) {
    if (line.rfind("*** ", 0) != 0 && line.rfind("Count : ", 0) != 0) continue;
    const size_t at = line.find(stale);
    if (at != std::string::npos) line.replace(at, 8, "<dot>");
    t.lines.push_back(line);
  }
  return t;
}

class GraphicalResourceContractTest : public GraphicalResourceTest {};

TEST_F(GraphicalResourceContractTest, TheDoubleAnswersTheTableAsTheManagerDoes) {
  // Section 3 without the model that lacks its geometry (its load line is
  // not the table's).
  BundleBuilder three;
  three.AddModel("Graphs\\spin.zuv", MakeAnimatedModel(), MakeSpinClips());
  three.AddModel("Graphs\\hollow.zuv");
  three.AddPicture("Images\\map.tga", 3);
  three.AddBitmap("Images\\sky.tga", 64, 64);
  three.Save(folder, 3);
  ASSERT_TRUE(Start());
  const Transcript real = RunTable(*manager);

  FakeGraphicalResources fake;
  fake.SetMissingResource(kUnknown);
  fake.AddBitmap(kDot);
  fake.AddBitmap(kSky);
  const Transcript recorded = RunTable(fake);

  EXPECT_EQ(recorded.answers, real.answers);
  EXPECT_EQ(recorded.lines, real.lines);
  // The table reaches what it means to.
  EXPECT_NE(std::find(real.answers.begin(), real.answers.end(), "pool held 4084 more"),
            real.answers.end());
  EXPECT_GE(real.lines.size(), 25u);
}

}  // namespace
}  // namespace grmtest
