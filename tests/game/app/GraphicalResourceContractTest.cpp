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
// Live instances of every kind run the placement, colour, animation, link,
// divider and water operations; a frame between calls is the real
// manager's Update and a scene update, and the double's clock moving on.
// Transforms are compared to the first decimal of a game unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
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

// A transform to the decimals that float rounding of both sides leaves
// alike (-0 written as 0).
std::string Text(const ZMatrix43& m) {
  std::string text;
  char number[32];
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 3; ++column) {
      const float value = m[row][column];
      std::snprintf(number, sizeof number, row < 3 ? "%.2f " : "%.1f ",
                    std::fabs(value) < (row < 3 ? 0.005f : 0.05f) ? 0.0f : value);
      text += number;
    }
  }
  return text;
}

// The live half of the table: every kind of instance.
void RunLive(IGraphicalResources& graphics, const std::function<void(int)>& frame, Transcript& t) {
  auto note = [&](const std::string& label, bool answer) {
    t.answers.push_back(label + " " + B(answer));
  };
  auto transform = [&](const std::string& label, int32_t handle) {
    ZMatrix43 matrix = ZMatrix43::Identity;
    const bool answer = graphics.GetTransform(handle, &matrix);
    t.answers.push_back(label + " " + B(answer) + " " + (answer ? Text(matrix) : ""));
  };
  int32_t marker = -1, item = -1, model = -1, spinner = -1, host = -1;
  int32_t water = -1, divider = -1, filter = -1;
  note("create marker", graphics.CreateInstance(kNode, &marker));
  note("create item", graphics.CreateInstance(kDot, &item));
  note("create model", graphics.CreateInstance(kModel, &model));
  note("create spinner", graphics.CreateInstance(kAnimated, &spinner));
  note("create host", graphics.CreateInstance(kAnimated, &host));
  note("create water", graphics.CreateInstance(kWater, &water));
  note("create divider", graphics.CreateInstance(kDivider, &divider));
  note("create filter", graphics.CreateInstance(kFilter, &filter));
  frame(0);

  // Placement and what each kind reads back.
  note("marker position", graphics.SetPosition(marker, ZVector3(10, 20, 30)));
  note("marker rotation", graphics.SetRotation(marker, ZVector3(0, 0, 0.5f)));
  note("marker scale", graphics.SetScale(marker, 2.0f));
  note("item position", graphics.SetPosition(item, ZVector3(-30, 40, 0)));
  note("item rotation", graphics.SetRotation(item, ZVector3(0, 0, 1.0f)));
  note("divider position", graphics.SetPosition(divider, ZVector3(0, 10, 0)));
  frame(0);
  transform("marker transform", marker);
  transform("item transform", item);
  transform("water transform", water);
  transform("divider transform", divider);
  const uint8_t rgba[4] = {10, 20, 30, 40};
  note("item colour", graphics.SetColour(item, rgba));
  note("filter colour", graphics.SetColour(filter, rgba));
  note("model colour", graphics.SetColour(model, rgba));
  note("water colour", graphics.SetColour(water, rgba));
  note("divider colour", graphics.SetColour(divider, rgba));
  note("water all items", graphics.SetAllItems(water, nullptr, nullptr, nullptr, rgba));
  note("item frame", graphics.SetFrame(item, 2));
  note("marker hidden", graphics.SetVisible(marker, false));
  note("marker shown", graphics.SetVisible(marker, true));
  note("item hidden", graphics.SetVisible(item, false));
  note("draw char mode", graphics.SetDrawCharMode(0, 2));

  // Clips: finished after their length, queued behind, stopped; a model
  // without clips has nothing playing.
  int32_t first = -1, queued = -1, stopped = -1, timed = -1, untouched = 66;
  note("play", graphics.PlayAnimation(spinner, "spin", &first, 1.0f, 0.0f));
  note("queue", graphics.PlayAnimation(spinner, "spin", &queued, 1.0f, -1.0f));
  note("playing", graphics.IsAnimationFinished(spinner, first));
  frame(500);
  note("half way", graphics.IsAnimationFinished(spinner, first) ||
                       graphics.IsAnimationFinished(spinner, queued));
  frame(600);
  note("first ended", graphics.IsAnimationFinished(spinner, first));
  note("queued playing", graphics.IsAnimationFinished(spinner, queued));
  frame(1000);
  note("queued ended", graphics.IsAnimationFinished(spinner, queued));
  note("play to stop", graphics.PlayAnimation(spinner, "spin", &stopped, 1.0f, 0.0f));
  note("stop", graphics.StopAnimation(spinner, stopped));
  note("stopped ended", graphics.IsAnimationFinished(spinner, stopped));
  note("at game time", graphics.PlayAnimationAtGameTime(spinner, "spin", &timed, 1.0f, 0.0f));
  frame(1100);
  note("at game time ended", graphics.IsAnimationFinished(spinner, timed));
  note("time and weight", graphics.SetAnimationTimeAndWeight(spinner, "spin", 0.5f, 1.0f));
  note("missing clip", graphics.PlayAnimation(spinner, "Spin", &untouched, 1.0f, 0.0f));
  note("model play", graphics.PlayAnimation(model, "spin", &untouched, 1.0f, 0.0f));
  note("model finished", graphics.IsAnimationFinished(model, 0));
  note("model stop", graphics.StopAnimation(model, -1));
  note("out variable kept", untouched == 66);

  // Links: a group and an item follow the host's node.
  note("host position", graphics.SetPosition(host, ZVector3(40, 50, 0)));
  note("link marker", graphics.ConnectInstances(marker, host, "Body"));
  note("link item", graphics.ConnectInstances(item, host, "Body"));
  note("missing node", graphics.ConnectInstances(marker, host, "Tail"));
  frame(0);
  transform("linked marker", marker);
  transform("linked item", item);
  note("unlink marker", graphics.ConnectInstances(marker, -1, ""));
  note("unlink again", graphics.ConnectInstances(marker, -1, ""));

  // The divider and the water.
  note("divider positions", graphics.SetDividerPositions(divider, 150, 40, -20, -150));
  note("marker divider", graphics.SetDividerPositions(marker, 150, 40, -20, -150));
  uint16_t columns = 0, rows = 0;
  float width = 0, depth = 0;
  note("water size", graphics.GetWaterDimensions(water, &columns, &rows));
  note("water extent", graphics.GetPhysicalWaterDimensions(water, &width, &depth));
  t.answers.push_back("water " + std::to_string(columns) + " x " + std::to_string(rows) + ", " +
                      std::to_string(width) + " x " + std::to_string(depth));
  const std::vector<float> grid(90 * 7, 0.0f);
  note("short grid", graphics.SetWaterHeights(water, grid.data(), 90 * 7 - 1, 0.0f));
  note("grid", graphics.SetWaterHeights(water, grid.data(), 90 * 7, 10.0f));
  note("gradient", graphics.SetGradient(water, kGradient));
  note("model gradient", graphics.SetGradient(water, kModel));
  note("unknown gradient", graphics.SetGradient(water, kUnknown));
  note("marker gradient", graphics.SetGradient(marker, kGradient));

  for (int32_t made : {marker, item, model, spinner, host, water, divider, filter})
    graphics.DeleteInstance(made);
}

Transcript RunTable(IGraphicalResources& graphics, const std::function<void(int)>& frame) {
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
  note("gradient", graphics.SetGradient(dot, kGradient));
  note("play at game time", graphics.PlayAnimationAtGameTime(dot, "spin", &animation, 1, 0));
  note("nothing written", matrix == ZMatrix43::Identity && animation == 66 && columns == 3 &&
                              rows == 4 && width == 5 && depth == 6);

  RunLive(graphics, frame, t);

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
  const Transcript real = RunTable(*manager, [this](int ms) {
    manager->Update(static_cast<uint32_t>(ms));
    UpdateScene();
  });

  FakeGraphicalResources fake;
  fake.SetMissingResource(kUnknown);
  fake.AddBitmap(kDot);
  fake.AddBitmap(kSky);
  fake.AddBitmap(kGradient);
  fake.SetResourceType(kDivider, kResourceDivider);
  // The spin model's clip and its "Body" at the model's origin.
  fake.AddClip(kAnimated, "spin", 1.0f);
  fake.AddNode(kAnimated, "Body", ZVector3(0, 0, 0));
  const Transcript recorded = RunTable(fake, [&fake](int ms) { fake.Advance(ms); });

  EXPECT_EQ(recorded.answers, real.answers);
  EXPECT_EQ(recorded.lines, real.lines);
  // The table reaches what it means to.
  EXPECT_NE(std::find(real.answers.begin(), real.answers.end(), "pool held 4084 more"),
            real.answers.end());
  EXPECT_GE(real.lines.size(), 30u);
  EXPECT_NE(std::find(real.answers.begin(), real.answers.end(), "queued playing false"),
            real.answers.end());
}

}  // namespace
}  // namespace grmtest
