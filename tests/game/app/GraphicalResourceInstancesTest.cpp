// The graphical resource manager's instances: handles and their reuse,
// stale handles, the full pool, sprite items, screen-filter aliases,
// animated and plain models, sections that unload with their last instance
// and load again on demand, the census and the shutdown report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "GraphicalResourceFixture.h"
#include "ZSpriteSet.h"

namespace grmtest {
namespace {

// Every test in this fixture starts the manager first, and a failed start stops the test before
// its body runs; PrefilledSpritesTest derives from the plain fixture instead because it must save
// its own bundle before starting.
class InstancesTest : public GraphicalResourceTest {
 protected:
  void SetUp() override { ASSERT_TRUE(Start()); }
};

// Formats a handle as "0x" and at least eight lower-case hex digits, the form the deleting line
// uses, so -1 reads 0xffffffff and 0x1001 reads 0x00001001.
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%.8x", value);
  return text;
}

TEST_F(InstancesTest, ADeletedSlotComesBackWithANewHandleAndTheOldOneIsRefusedEverywhere) {
  const int32_t first = Create(kModel);
  // Slot 1 with use counter 1.
  EXPECT_EQ(first, 0x1001);
  EXPECT_TRUE(manager->IsValidHandle(first));
  manager->DeleteInstance(first);
  EXPECT_FALSE(manager->IsValidHandle(first));
  // The freed slot is handed out again, so the low twelve bits match the old handle while the use
  // counter above them moves from 1 to 2, giving 0x2001.
  const int32_t second = Create(kNode);
  EXPECT_EQ(second & 0xFFF, first & 0xFFF);
  EXPECT_NE(second, first);
  EXPECT_EQ(second, 0x2001);

  // Each operation meets a stale handle of its own: it logs its line once
  // (the handle in it where the line names one), and a second call with the
  // same handle changes nothing and logs nothing.
  struct Operation {
    std::function<bool(int32_t)> call;
    // Lines without a %08x ignore the handle passed to snprintf below, so one format call serves
    // both kinds.
    const char* line;  // a %08x takes the handle
  };
  const ZVector3 v(1, 2, 3);
  const uint8_t rgba[4] = {1, 2, 3, 4};
  ZMatrix43 matrix = ZMatrix43::Identity;
  int32_t animation = 77;
  uint16_t columns = 5, rows = 6;
  float width = 7, depth = 8;
  const float heights[4] = {};
  // The lambdas capture this raw pointer by reference; it stays valid because the fixture owns the
  // manager for the whole test.
  GraphicalResourceManager* m = manager.get();
  const std::vector<Operation> operations = {
      {[&](int32_t h) { return m->SetPosition(h, v); }, "*** Resource not found whilst setting position."},
      {[&](int32_t h) { return m->SetRotation(h, v); }, "*** Resource not found whilst setting rotation (%08x)."},
      {[&](int32_t h) { return m->SetScale(h, v); }, "*** Resource not found whilst setting scale."},
      {[&](int32_t h) { return m->SetScale(h, 2.0f); }, "*** Resource not found whilst setting scale."},
      {[&](int32_t h) { return m->SetColour(h, rgba); }, "*** Resource not found whilst setting colour."},
      {[&](int32_t h) { return m->SetAllItems(h, &v, &v, &v, rgba); },
       "*** Resource not found whilst setting 'all items' (%08x)."},
      {[&](int32_t h) { return m->SetVisible(h, false); }, "*** Resource not found whilst setting visibility."},
      {[&](int32_t h) { return m->SetFrame(h, 2); }, "*** Resource not found whilst setting frame."},
      {[&](int32_t h) { return m->SetTransform(h, matrix); }, "*** Resource not found whilst setting scale."},
      {[&](int32_t h) { return m->GetTransform(h, &matrix); }, "*** Resource not found whilst getting position."},
      {[&](int32_t h) { return m->SetRotationMatrix(h, ZMatrix3::Identity); },
       "*** Resource not found in SetRotation(ZMatrix3f) (%08x)."},
      {[&](int32_t h) { return m->SetMatrix(h, matrix); }, "*** Resource not found in SetMatrix (%08x)."},
      {[&](int32_t h) { return m->ConnectInstances(h, second, "node"); },
       "*** Source Instance not found whilst trying to connect."},
      {[&](int32_t h) { return m->ConnectInstances(second, h, "node"); },
       "*** Destination Instance not found whilst trying to connect."},
      {[&](int32_t h) { return m->PlayAnimation(h, "spin", &animation, 1.0f, 0.0f); },
       "*** Resource not found whilst playing animation."},
      {[&](int32_t h) { return m->PlayAnimationAtGameTime(h, "spin", &animation, 1.0f, 0.0f); },
       "*** Resource not found whilst playing animation."},
      {[&](int32_t h) { return m->IsConnected(h); }, "*** Resource not found whilst checking for connection."},
      {[&](int32_t h) { return m->IsAnimationFinished(h, 0); }, "*** Resource not found whilst querying animation."},
      {[&](int32_t h) { return m->StopAnimation(h, -1); }, "*** Resource not found whilst stoping animation."},
      {[&](int32_t h) { return m->SetAnimationTimeAndWeight(h, "spin", 0.0f, 1.0f); },
       "*** Resource not found whilst setting animation time and weight."},
      {[&](int32_t h) { return m->SetDividerPositions(h, 1, 2, 3, 4); },
       "*** Resource not found whilst setting divider positions."},
      {[&](int32_t h) { return m->GetWaterDimensions(h, &columns, &rows); },
       "*** Resource not found whilst querying water dimensions."},
      {[&](int32_t h) { return m->GetPhysicalWaterDimensions(h, &width, &depth); },
       "*** Resource not found whilst querying physical water dimensions."},
      {[&](int32_t h) { return m->SetWaterHeights(h, heights, 4, 0.0f); },
       "*** Resource not found whilst setting heights."},
      {[&](int32_t h) { return m->SetGradient(h, kGradient); }, "*** Resource not found whilst setting gradient."},
  };
  // A handle already refused once logs nothing more, so after each operation a fresh stale handle
  // is made by creating and deleting a node; the next operation then meets a handle that has never
  // been refused.
  int32_t stale = first;
  for (const Operation& operation : operations) {
    SCOPED_TRACE(operation.line);
    char line[96];
    // The expected line is built from the current stale handle, so a line that names the handle
    // matches only that one value.
    std::snprintf(line, sizeof line, operation.line, static_cast<uint32_t>(stale));
    {
      ZuvLogCapture log;
      EXPECT_FALSE(operation.call(stale));
      // Exactly one failure line is expected, with nothing else logged beside it.
      EXPECT_EQ(FailureLines(log), std::vector<std::string>{line});
    }
    ZuvLogCapture again;
    EXPECT_FALSE(operation.call(stale));
    EXPECT_TRUE(FailureLines(again).empty());
    stale = Create(kNode);
    manager->DeleteInstance(stale);
  }
  // None of the refused calls wrote through its out-parameters, and the connect calls that named
  // second as source or destination left it live.
  EXPECT_EQ(animation, 77);
  EXPECT_EQ(columns, 5);
  EXPECT_EQ(width, 7.0f);
  EXPECT_TRUE(manager->IsValidHandle(second));
}

// Both -1 and an already-deleted handle take the same not-found line, with the value in hex, and
// the live model is untouched by either.
TEST_F(InstancesTest, DeletingMinusOneOrADeletedHandleLogsItAndChangesNothing) {
  const int32_t handle = Create(kNode);
  manager->DeleteInstance(handle);
  const int32_t live = Create(kModel);
  for (int32_t gone : {-1, handle}) {
    ZuvLogCapture log;
    manager->DeleteInstance(gone);
    EXPECT_EQ(FailureLines(log),
              std::vector<std::string>{"*** Instance not found when deleting : " +
                                       Hex(static_cast<uint32_t>(gone))});
    EXPECT_TRUE(manager->IsValidHandle(live));
  }
  EXPECT_FALSE(manager->IsValidHandle(-1));
}

// The pool holds 4094 live instances; the next create fails quietly, with no log line, unlike a
// stale handle.
TEST_F(InstancesTest, AFullPoolRefusesTheNextInstanceAndLeavesTheHandle) {
  std::vector<int32_t> handles;
  for (int i = 0; i < 4094; ++i) {
    int32_t handle = -1;
    ASSERT_TRUE(manager->CreateInstance(kDot, &handle)) << i;
    handles.push_back(handle);
  }
  // Slots 1 to 4094: neither 0 nor 4095 is handed out.
  EXPECT_EQ(handles.front() & 0xFFF, 1);
  EXPECT_EQ(handles.back() & 0xFFF, 4094);
  ZuvLogCapture log;
  int32_t handle = 4321;
  // A node fails too, so the limit is on slots, not on any one kind of resource.
  EXPECT_FALSE(manager->CreateInstance(kNode, &handle));
  EXPECT_EQ(handle, 4321);
  EXPECT_TRUE(log.Lines().empty());
  manager->DeleteInstance(handles[100]);
  // Deleting one instance frees exactly its slot, and the next create takes that slot.
  EXPECT_TRUE(manager->CreateInstance(kNode, &handle));
  EXPECT_EQ(handle & 0xFFF, handles[100] & 0xFFF);
  // The dot's sprite arrays keep all 4094 items: deleting a dot frees its item without shrinking
  // the arrays, and the node that took the freed slot adds no item.
  EXPECT_EQ(SpritesOf(kDot)->m_FrameNumber.GetCount(), 4094u);
  for (int32_t h : handles) manager->DeleteInstance(h);
  manager->DeleteInstance(handle);
}

// Items are taken in creation order from index 0, each enabled with frame 0 and size 0.1 by 0.1;
// flag bit 4 of the sprite set is set before any dot exists and clear once there are some.
TEST_F(InstancesTest, AFreedSpriteItemIsReusedAndTheArraysGrowOneItemAtATime) {
  ZSpriteSet* sprites = SpritesOf(kDot);
  ASSERT_NE(sprites, nullptr);
  EXPECT_EQ(sprites->GetFlags() & 4, 4);
  const size_t rootChildren = RootChildren().size();
  const int32_t a = Create(kDot), b = Create(kDot), c = Create(kDot);
  EXPECT_EQ(sprites->GetFlags() & 4, 0);
  EXPECT_EQ(manager->GetInstance(a)->item, 0);
  EXPECT_EQ(manager->GetInstance(b)->item, 1);
  EXPECT_EQ(manager->GetInstance(c)->item, 2);
  EXPECT_EQ(manager->GetInstance(b)->spriteSet.Get(), sprites);
  EXPECT_EQ(manager->GetInstance(b)->group, nullptr);
  ASSERT_EQ(sprites->m_Enable.GetCount(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sprites->m_Enable[i], 1);
    EXPECT_EQ(sprites->m_FrameNumber[i], 0);
    EXPECT_EQ(sprites->m_Size[i].x, 0.1f);
    EXPECT_EQ(sprites->m_Size[i].y, 0.1f);
  }
  // Rotation and colour stay empty until a bitmap uses them.
  EXPECT_EQ(sprites->m_Rotation.GetCount(), 0u);
  EXPECT_EQ(sprites->m_Color.GetCount(), 0u);

  // Deleting only disables the item; the array keeps its length, and the next dot takes the lowest
  // free index, 1, rather than growing to index 3.
  manager->DeleteInstance(b);
  EXPECT_EQ(sprites->m_Enable[1], 0);
  const int32_t d = Create(kDot);
  EXPECT_EQ(manager->GetInstance(d)->item, 1);
  EXPECT_EQ(sprites->m_Enable[1], 1);
  EXPECT_EQ(sprites->m_Enable.GetCount(), 3u);
  EXPECT_EQ(RecordOf(kDot).itemBits, std::vector<uint32_t>{0xFFFFFFFFu});
  // The root holds the bitmap once, whatever the number of items.
  EXPECT_EQ(RootChildren().size(), rootChildren);
}

class PrefilledSpritesTest : public GraphicalResourceTest {};

// The bundle's own 40 items are left as they are, so the first new instance takes index 40 and a
// freed index 40 is reused.
TEST_F(PrefilledSpritesTest, ItemsABundlesSpriteSetAlreadyHoldsStayAsTheyAre) {
  // A bitmap filed with 40 items of its own (all on).
  BundleBuilder one;
  auto* sprites = static_cast<ZSpriteSet*>(one.AddBitmap("Images\\dot.tga", 64, 32)->GetGeometry());
  // Edit(40) gives room for 40 entries, which are then filled: frame 3 and enabled for every item,
  // while positions and sizes are only sized.
  std::memset(sprites->m_FrameNumber.Edit(40), 3, 40);
  std::memset(sprites->m_Enable.Edit(40), 1, 40);
  sprites->m_Position.Edit(40);
  sprites->m_Size.Edit(40);
  one.Save(folder, 1);
  ASSERT_TRUE(Start());
  // A second Init on a started manager is refused.
  EXPECT_FALSE(manager->Init(root, &render.services, sharing));  // once only
  // The loaded copy of the sprite set is read through the record's sprite node, not through the
  // builder's pointer, which belongs to the saved bundle.
  const auto* shape = static_cast<ZShape*>(RecordOf(kDot).spriteNode.Get());
  auto* loaded = static_cast<ZSpriteSet*>(shape->GetGeometry());
  const int32_t a = Create(kDot);
  EXPECT_EQ(manager->GetInstance(a)->item, 40);
  manager->DeleteInstance(a);
  EXPECT_EQ(loaded->m_Enable[40], 0);
  const int32_t b = Create(kDot);
  EXPECT_EQ(manager->GetInstance(b)->item, 40);
  // With 41 items in use, the record's item bits take two words where three items took one.
  EXPECT_EQ(RecordOf(kDot).itemBits.size(), 2u);
  for (uint32_t i = 0; i < 40; ++i) EXPECT_EQ(loaded->m_Enable[i], 1) << i;
}

// Only the first screen-filter instance adds a group under the root; the second has none, and
// deleting the first removes that group even while the second stays valid.
TEST_F(InstancesTest, TheSecondInstanceOfAScreenFilterHasNoNode) {
  const size_t before = RootChildren().size();
  const int32_t first = Create(kFilter);
  const int32_t second = Create(kFilter);
  ASSERT_NE(manager->GetInstance(first)->group, nullptr);
  EXPECT_EQ(manager->GetInstance(second)->group, nullptr);
  EXPECT_EQ(RootChildren().size(), before + 1);
  manager->DeleteInstance(first);
  EXPECT_EQ(RootChildren().size(), before);
  EXPECT_TRUE(manager->IsValidHandle(second));
  manager->DeleteInstance(second);
  EXPECT_FALSE(manager->IsValidHandle(second));
}

// Each animated instance gets a group named "Graph Clone (" plus the handle in decimal plus ")",
// holding its own copy of the model graph, plus an animation instance and a scheduler that share
// the record's clip library.
TEST_F(InstancesTest, AnimatedModelsGetTheirOwnCloneAndSchedulerPlainModelsShareOneGraph) {
  const int32_t a = Create(kAnimated), b = Create(kAnimated);
  const ZContainer* model = RecordOf(kAnimated).graph;
  for (int32_t handle : {a, b}) {
    const auto* slot = manager->GetInstance(handle);
    ASSERT_NE(slot->group, nullptr);
    EXPECT_EQ(std::string(slot->group->GetName()), "Graph Clone (" + std::to_string(handle) + ")");
    ASSERT_EQ(slot->group->m_Children.GetCount(), 1u);
    const ZContainer* child = reinterpret_cast<ZContainer*>(slot->group->m_Children[0]);
    EXPECT_NE(child, model);
    EXPECT_NE(slot->animInstance, nullptr);
    EXPECT_NE(slot->scheduler, nullptr);
    EXPECT_EQ(slot->animInstance->GetClipLibrary(), RecordOf(kAnimated).clipLibrary.Get());
    EXPECT_TRUE(UnderRoot(slot->group));
  }
  EXPECT_NE(manager->GetInstance(a)->group->m_Children[0],
            manager->GetInstance(b)->group->m_Children[0]);
  // The scheduler count follows the live animated instances: two, then one after a delete.
  EXPECT_EQ(manager->GetSchedulerCount(), 2u);
  // Animated models are not compiled (their clones move).
  EXPECT_FALSE(std::count(render.compile->Applied().begin(), render.compile->Applied().end(),
                          model));
  manager->DeleteInstance(a);
  EXPECT_EQ(manager->GetSchedulerCount(), 1u);

  // Plain models put the record's shared graph itself under a per-instance group named "Graph
  // Instance (handle)", whose core is a transform with unit scale; they get no scheduler.
  const int32_t c = Create(kModel), d = Create(kModel);
  for (int32_t handle : {c, d}) {
    const auto* slot = manager->GetInstance(handle);
    EXPECT_EQ(std::string(slot->group->GetName()),
              "Graph Instance (" + std::to_string(handle) + ")");
    ASSERT_EQ(slot->group->m_Children.GetCount(), 1u);
    EXPECT_EQ(reinterpret_cast<ZContainer*>(slot->group->m_Children[0]),
              RecordOf(kModel).graph.Get());
    EXPECT_EQ(slot->scheduler, nullptr);
    // A transform core with its three vectors set.
    auto* transform = static_cast<ZTransform*>(slot->group->GetCore());
    ASSERT_TRUE(IsA<ZTransform>(transform));
    EXPECT_EQ(transform->GetScale(), ZVector3(1, 1, 1));
  }
  manager->DeleteInstance(c);
}

// Section 3 is auto-unloading and section 2 is not; its live count drops with each delete, and
// only the last one unloads it.
TEST_F(InstancesTest, TheLastInstanceOfAnAutoUnloadSectionUnloadsItAndTheNextLoadsItAgain) {
  EXPECT_TRUE(manager->IsSectionAutoUnload(3));
  EXPECT_FALSE(manager->IsSectionAutoUnload(2));
  const int32_t sky = Create(kSky);
  const int32_t model = Create(kAnimated);
  EXPECT_FALSE(manager->IsSectionEmpty(3));
  EXPECT_EQ(manager->GetLiveCount(3), 2);
  const ZContainer* skyGroup = RecordOf(kSky).graph;
  manager->DeleteInstance(sky);
  // With the model still alive, the live count is 1 and the sky stays loaded.
  EXPECT_TRUE(RecordOf(kSky).loaded);
  {
    ZuvLogCapture log;
    manager->DeleteInstance(model);
    const std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Unloading empty section : 3"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Unloading Section : 3"), lines.end());
  }
  EXPECT_TRUE(manager->IsSectionEmpty(3));
  // Unloading clears the record's loaded flag, takes its group off the root and drops the
  // section's bundle.
  EXPECT_FALSE(RecordOf(kSky).loaded);
  EXPECT_FALSE(UnderRoot(skyGroup));
  EXPECT_EQ(manager->GetBundle(3), nullptr);

  ZuvLogCapture log;
  // Creating an instance of an unloaded resource loads its section again, and the reloaded sprite
  // set starts handing out items from 0.
  const int32_t again = Create(kSky);
  EXPECT_TRUE(Logged(log, "Loading section on demand : 3"));
  EXPECT_TRUE(RecordOf(kSky).loaded);
  EXPECT_TRUE(manager->IsValidHandle(again));
  EXPECT_EQ(manager->GetInstance(again)->item, 0);

  // A section kept: its last instance leaves it loaded.
  manager->SetSectionAutoUnload(3, false);
  manager->DeleteInstance(again);
  EXPECT_TRUE(RecordOf(kSky).loaded);
}

// The counter above the slot bits holds twenty bits: use 1 is 0x1001, uses 2 to 0xFFFFE run in the
// loop, and use 0xFFFFF gives 0xFFFFF001 with the warning.
TEST_F(InstancesTest, TheUseCounterOfASlotWrapsAfterTwoToTheTwentyUsesWithAWarning) {
  const int32_t first = Create(kDot);
  EXPECT_EQ(first, 0x1001);
  manager->DeleteInstance(first);
  // Uses 2 to 0xFFFFE of slot 1.
  for (uint32_t use = 2; use <= 0xFFFFE; ++use) manager->DeleteInstance(Create(kDot));
  ZuvLogCapture log;
  const int32_t last = Create(kDot);
  EXPECT_EQ(static_cast<uint32_t>(last), 0xFFFFF001u);
  EXPECT_EQ(FailureLines(log), std::vector<std::string>{
                                   "*** Warning - a wrap-around has occurred whilst creating a "
                                   "unique GRM ID."});
  manager->DeleteInstance(last);
  // The counter starts again at 0, and the first handle of the slot comes
  // back to life one use later (as designed).
  const int32_t zero = Create(kDot);
  // After 0xFFFFF the counter goes back to 0, giving 0x0001, and use 1 again gives 0x1001, the
  // same value as first.
  EXPECT_EQ(zero, 0x0001);
  manager->DeleteInstance(zero);
  const int32_t again = Create(kDot);
  EXPECT_EQ(again, first);
  EXPECT_TRUE(manager->IsValidHandle(first));
}

// One line per resource with live instances: the three dots come first, then the two single ones
// in the order shown, which is not the order they were created.
TEST_F(InstancesTest, TheCensusCountsLiveInstancesPerResourceMostFirst) {
  Create(kNode);
  Create(kDot);
  Create(kDot);
  Create(kModel);
  Create(kDot);
  ZuvLogCapture log;
  manager->DumpInstanceCounts();
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "Count : 3\tType : 2\tSection : 1\tID : 4",
                             "Count : 1\tType : 3\tSection : 2\tID : 1",
                             "Count : 1\tType : 1\tSection : 2\tID : 14",
                         }));
}

// The report counts the live instances and lists them by handle in decimal, 4097 being 0x1001 and
// 4098 being 0x1002, before each loaded section is unloaded, section 2 first.
TEST_F(InstancesTest, ReleaseAllReportsTheLiveInstancesAndDropsEverything) {
  Create(kModel);
  const int32_t dot = Create(kDot);
  ZuvLogCapture log;
  manager->ReleaseAll();
  const std::vector<std::string> expected = {
      "**********************************************************",
      "*** Some resources have not been released (2)",
      "**********************************************************",
      "    (1)\tInstance : 4097\tSection:2 Type:1 ID:14",
      "    (2)\tInstance : 4098\tSection:1 Type:2 ID:4",
      "Unloading Section : 2",
      "Unloading Section : 1",
  };
  const std::vector<std::string> lines = log.Lines();
  // Only the first lines are compared; any lines logged after them are ignored.
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
  EXPECT_FALSE(manager->IsValidHandle(dot));
  // Nothing survives: no resources, no children under the root, and no creation afterwards, even
  // for a resource that existed before.
  EXPECT_EQ(manager->GetResourceCount(), 0);
  EXPECT_EQ(root->m_Children.GetCount(), 0u);
  EXPECT_FALSE(manager->CreateInstance(kModel, nullptr));
}

}  // namespace
}  // namespace grmtest
