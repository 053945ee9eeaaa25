// Clip animation and linked instances of the graphical resource manager,
// with the real animation instance and scheduler over the tests' spin
// clips (one clip "spin" of one second that turns the node "Body" about
// z): playing, queueing, stopping and querying clips, the one animation
// clock, clips started at the game clock, instances without clips, and
// instances hung under named nodes of others (groups and bitmap items),
// with the link roots that stay right when a target goes.
#include <gtest/gtest.h>

#include <cmath>

#include "GraphicalResourceFixture.h"
#include "tasks/TimerTask.h"

namespace grmtest {
namespace {

class AnimationTest : public GraphicalResourceTest {
 protected:
  void SetUp() override { ASSERT_TRUE(Start()); }

  // The "Body" group of an animated instance's own clone.
  ZGroup* BodyOf(int32_t handle) {
    const auto* slot = manager->GetInstance(handle);
    auto* model = reinterpret_cast<ZContainer*>(slot->group->m_Children[0]);
    auto* children = &static_cast<ZGroup*>(model)->m_Children;
    return static_cast<ZGroup*>(reinterpret_cast<ZContainer*>((*children)[0]));
  }
  float SpinOf(int32_t handle) {
    return static_cast<ZTransform*>(BodyOf(handle)->GetCore())->GetRotate().z;
  }
  IZAnimScheduler* SchedulerOf(int32_t handle) {
    return manager->GetInstance(handle)->scheduler.Get();
  }
};

TEST_F(AnimationTest, AClipPlaysForItsLengthOverRateOnTheOneClock) {
  const int32_t spinner = Create(kAnimated);
  int32_t animation = -5;
  ASSERT_TRUE(manager->PlayAnimation(spinner, "spin", &animation, 1.0f, 0.0f));
  EXPECT_GE(animation, 0);
  EXPECT_FALSE(manager->IsAnimationFinished(spinner, animation));
  manager->Update(500);
  EXPECT_NEAR(manager->GetAnimationClock(), 0.5f, 1e-6f);
  EXPECT_NEAR(SpinOf(spinner), 0.5f, 1e-3f);
  EXPECT_FALSE(manager->IsAnimationFinished(spinner, animation));
  manager->Update(600);
  EXPECT_TRUE(manager->IsAnimationFinished(spinner, animation));
  // The last pose stays; the clock goes back to 0 once nothing plays.
  EXPECT_NEAR(SpinOf(spinner), 1.0f, 1e-3f);
  EXPECT_EQ(manager->GetAnimationClock(), 0.0f);

  // At rate 2 the clip takes half the time.
  ASSERT_TRUE(manager->PlayAnimation(spinner, "spin", &animation, 2.0f, 0.0f));
  manager->Update(400);
  EXPECT_FALSE(manager->IsAnimationFinished(spinner, animation));
  manager->Update(200);
  EXPECT_TRUE(manager->IsAnimationFinished(spinner, animation));
}

TEST_F(AnimationTest, ANegativeBlendQueuesTheClipBehindTheOnePlaying) {
  const int32_t spinner = Create(kAnimated);
  int32_t first = -1, second = -1;
  ASSERT_TRUE(manager->PlayAnimation(spinner, "spin", &first, 1.0f, 0.0f));
  ASSERT_TRUE(manager->PlayAnimation(spinner, "spin", &second, 1.0f, -1.0f));
  EXPECT_NE(first, second);
  EXPECT_FALSE(SchedulerOf(spinner)->IsActive(second));  // waiting
  manager->Update(500);
  EXPECT_FALSE(manager->IsAnimationFinished(spinner, first));
  EXPECT_FALSE(manager->IsAnimationFinished(spinner, second));
  manager->Update(600);
  EXPECT_TRUE(manager->IsAnimationFinished(spinner, first));
  EXPECT_FALSE(manager->IsAnimationFinished(spinner, second));
  EXPECT_NEAR(SpinOf(spinner), 0.1f, 1e-3f);  // the queued clip from its start
  manager->Update(1000);
  EXPECT_TRUE(manager->IsAnimationFinished(spinner, second));
  EXPECT_EQ(manager->GetAnimationClock(), 0.0f);
}

TEST_F(AnimationTest, StoppedAndUnknownAnimationsAreFinished) {
  const int32_t spinner = Create(kAnimated);
  int32_t animation = -1;
  ASSERT_TRUE(manager->PlayAnimation(spinner, "spin", &animation, 1.0f, 0.0f));
  manager->Update(100);
  EXPECT_TRUE(manager->StopAnimation(spinner, animation));
  EXPECT_TRUE(manager->IsAnimationFinished(spinner, animation));
  EXPECT_TRUE(manager->IsAnimationFinished(spinner, animation + 100));
  // -1 stops everything.
  int32_t a = -1, b = -1;
  ASSERT_TRUE(manager->PlayAnimation(spinner, "spin", &a, 1.0f, 0.0f));
  ASSERT_TRUE(manager->PlayAnimation(spinner, "spin", &b, 1.0f, -1.0f));
  EXPECT_TRUE(manager->StopAnimation(spinner, -1));
  EXPECT_TRUE(manager->IsAnimationFinished(spinner, a));
  EXPECT_TRUE(manager->IsAnimationFinished(spinner, b));
  manager->Update(100);
  EXPECT_EQ(manager->GetAnimationClock(), 0.0f);
}

TEST_F(AnimationTest, AMissingClipIsLoggedAndTheOutVariableKept) {
  const int32_t spinner = Create(kAnimated);
  ZuvLogCapture log;
  int32_t animation = 77;
  EXPECT_FALSE(manager->PlayAnimation(spinner, "Spin", &animation, 1.0f, 0.0f));
  EXPECT_FALSE(manager->PlayAnimationAtGameTime(spinner, "wobble", &animation, 1.0f, 0.0f));
  EXPECT_FALSE(manager->SetAnimationTimeAndWeight(spinner, "", 0.5f, 1.0f));
  EXPECT_EQ(animation, 77);
  EXPECT_EQ(FailureLines(log), (std::vector<std::string>{"*** Animation not found (Spin)",
                                                         "*** Animation not found (wobble)",
                                                         "*** Animation not found ()"}));
  EXPECT_FALSE(SchedulerOf(spinner)->IsScheduled(0));
}

TEST_F(AnimationTest, TheClockStaysAtZeroWhileNothingPlays) {
  manager->Update(0);
  EXPECT_EQ(manager->GetAnimationClock(), 0.0f);
  const int32_t spinner = Create(kAnimated);
  for (int frame = 0; frame < 3; ++frame) {
    manager->Update(40);
    EXPECT_EQ(manager->GetAnimationClock(), 0.0f);
  }
  // A clip of one instance runs the clock for all; a new instance takes
  // the running clock.
  int32_t animation = -1;
  ASSERT_TRUE(manager->PlayAnimation(spinner, "spin", &animation, 1.0f, 0.0f));
  manager->Update(300);
  const int32_t late = Create(kAnimated);
  EXPECT_NEAR(static_cast<ZAnimScheduler*>(SchedulerOf(late))->GetTime(), 0.3f, 1e-6f);
  manager->Update(800);
  EXPECT_EQ(manager->GetAnimationClock(), 0.0f);
  EXPECT_EQ(static_cast<ZAnimScheduler*>(SchedulerOf(late))->GetTime(), 0.0f);
}

uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

TEST_F(AnimationTest, AClipStartedAtTheGameClockStartsWithinTheFrame) {
  const int32_t spinner = Create(kAnimated);
  int32_t animation = -1;
  ASSERT_TRUE(manager->PlayAnimation(spinner, "spin", &animation, 1.0f, 0.0f));
  manager->Update(200);
  // 120 ms of the frame have passed since its game time was taken.
  g_now = 5000;
  TimerTask::SetClockFunction(&TestClock);
  {
    TimerTask timers;
    UpdateGameTime();
    g_now = 5120;
    int32_t late = -1;
    ASSERT_TRUE(manager->PlayAnimationAtGameTime(spinner, "spin", &late, 1.0f, 0.0f));
    const ZAnimScheduleEntry* entry = SchedulerOf(spinner)->FindEntry(late);
    ASSERT_NE(entry, nullptr);
    EXPECT_NEAR(entry->start, 0.2f + 0.12f, 1e-5f);
    EXPECT_NEAR(entry->end, 1.32f, 1e-5f);
  }
  TimerTask::SetClockFunction(nullptr);
  // Without a Timer Task the game clock stands: the clip starts now.
  int32_t now = -1;
  ASSERT_TRUE(manager->PlayAnimationAtGameTime(spinner, "spin", &now, 1.0f, 0.0f));
  EXPECT_NEAR(SchedulerOf(spinner)->FindEntry(now)->start, 0.2f, 1e-5f);
}

TEST_F(AnimationTest, TimeAndWeightHoldAClipAtATime) {
  const int32_t spinner = Create(kAnimated);
  EXPECT_TRUE(manager->SetAnimationTimeAndWeight(spinner, "spin", 0.4f, 0.7f));
  const ZAnimClipState* state = manager->GetInstance(spinner)->animInstance->GetClipState(0);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->offset, 0.4f);
  EXPECT_EQ(state->scale, 0.0f);
  EXPECT_EQ(state->weight, 0.7f);
}

TEST_F(AnimationTest, InstancesWithoutClipsHaveNothingPlaying) {
  for (uint32_t resource : {kModel, kDot, kFilter}) {
    SCOPED_TRACE(testing::Message() << std::hex << resource);
    const int32_t handle = Create(resource);
    ZuvLogCapture log;
    int32_t animation = 5;
    // Callers poll until it is finished: it is.
    EXPECT_TRUE(manager->IsAnimationFinished(handle, 0));
    EXPECT_TRUE(manager->IsAnimationFinished(handle, -1));
    EXPECT_FALSE(manager->PlayAnimation(handle, "spin", &animation, 1.0f, 0.0f));
    EXPECT_FALSE(manager->StopAnimation(handle, -1));
    EXPECT_FALSE(manager->SetAnimationTimeAndWeight(handle, "spin", 0.0f, 1.0f));
    EXPECT_EQ(animation, 5);
    EXPECT_EQ(FailureLines(log), (std::vector<std::string>{"*** Animation not found (spin)",
                                                           "*** Animation not found (spin)"}));
  }
}

// --- Links ----------------------------------------------------------------------------

// A model whose "Body" stands 2, 3 (scene units) from its origin: the
// spin clips turn it.
ZuvPtr<ZGroup> OffsetModel() {
  ZuvPtr<ZGroup> model = MakeAnimatedModel();
  auto* body = static_cast<ZGroup*>(reinterpret_cast<ZContainer*>(model->m_Children[0]));
  static_cast<ZTransform*>(body->GetCore())->SetTranslate(ZVector3(2, 3, 0));
  return model;
}

class LinkTest : public AnimationTest {
 protected:
  void SetUp() override {
    WriteModelBundles(nullptr, OffsetModel());
    AnimationTest::SetUp();
  }
  std::vector<ZContainer*> ChildrenOf(ZInteriorNode* node) {
    std::vector<ZContainer*> children;
    for (ZNode* child : node->m_Children) children.push_back(reinterpret_cast<ZContainer*>(child));
    return children;
  }
  ZVector3 WorldOf(int32_t handle) {
    ZMatrix43 matrix;
    EXPECT_TRUE(manager->GetTransform(handle, &matrix));
    return matrix.translation;
  }
};

TEST_F(LinkTest, AGroupHungOnANodeMovesWithItAndComesBackToTheRoot) {
  const int32_t host = Create(kAnimated), node = Create(kNode);
  ASSERT_TRUE(manager->SetPosition(host, ZVector3(100, 0, 0)));
  ZGroup* group = manager->GetInstance(node)->group;
  ZGroup* body = BodyOf(host);
  ASSERT_TRUE(manager->ConnectInstances(node, host, "Body"));
  EXPECT_TRUE(manager->IsConnected(node));
  EXPECT_FALSE(UnderRoot(group));
  const std::vector<ZContainer*> hung = ChildrenOf(body);
  ASSERT_EQ(hung.size(), 2u);
  EXPECT_TRUE(IsA<ZProxy>(hung[0]));
  EXPECT_EQ(hung[1], group);
  EXPECT_EQ(manager->GetInstance(node)->linkRoot.Get(), manager->GetInstance(host)->group.Get());

  // Game units: the body's offset (x 10) from the host's position.
  EXPECT_TRUE(WorldOf(node).IsAlmostEqual(ZVector3(120, 30, 0), 1e-3f));
  ASSERT_TRUE(manager->SetPosition(host, ZVector3(0, 50, 0)));
  EXPECT_TRUE(WorldOf(node).IsAlmostEqual(ZVector3(20, 80, 0), 1e-3f));
  // The spin turns the body, and the node with it.
  int32_t animation = -1;
  ASSERT_TRUE(manager->PlayAnimation(host, "spin", &animation, 1.0f, 0.0f));
  manager->Update(250);
  ZMatrix43 matrix;
  ASSERT_TRUE(manager->GetTransform(node, &matrix));
  EXPECT_NEAR(matrix.rotation.m[0][0], std::cos(0.25f), 1e-3f);
  EXPECT_NEAR(std::fabs(matrix.rotation.m[0][1]), std::sin(0.25f), 1e-3f);

  // Hidden and shown again, the group stays on its node.
  EXPECT_TRUE(manager->SetVisible(node, false));
  EXPECT_EQ(ChildrenOf(body).back(), manager->GetInstance(node)->hideSelector.Get());
  EXPECT_TRUE(manager->SetVisible(node, true));
  EXPECT_EQ(ChildrenOf(body).back(), group);
  EXPECT_FALSE(UnderRoot(group));

  // Target -1 detaches: the group is the root's again, the node bare.
  ASSERT_TRUE(manager->ConnectInstances(node, -1, ""));
  EXPECT_FALSE(manager->IsConnected(node));
  EXPECT_TRUE(UnderRoot(group));
  EXPECT_TRUE(ChildrenOf(body).empty());
  EXPECT_EQ(manager->GetInstance(node)->linkRoot, nullptr);

  // Deleting a linked instance detaches it first.
  ASSERT_TRUE(manager->ConnectInstances(node, host, "Body"));
  manager->DeleteInstance(node);
  EXPECT_TRUE(ChildrenOf(body).empty());
  EXPECT_FALSE(UnderRoot(group));
}

TEST_F(LinkTest, DetachingWhatIsFreeOrHangingOnAMissingNodeChangesNothing) {
  const int32_t host = Create(kAnimated), node = Create(kNode);
  const std::vector<ZContainer*> before = RootChildren();
  EXPECT_TRUE(manager->ConnectInstances(node, -1, ""));
  EXPECT_EQ(RootChildren(), before);
  EXPECT_FALSE(manager->IsConnected(node));

  ZuvLogCapture log;
  EXPECT_FALSE(manager->ConnectInstances(node, host, "Tail"));
  EXPECT_EQ(FailureLines(log),
            std::vector<std::string>{"*** Failed to connect instances - specified node could not "
                                     "be found!"});
  EXPECT_EQ(RootChildren(), before);
  EXPECT_FALSE(manager->IsConnected(node));
  // An attached instance stays where it hangs.
  ASSERT_TRUE(manager->ConnectInstances(node, host, "Body"));
  EXPECT_FALSE(manager->ConnectInstances(node, host, "Tail"));
  EXPECT_TRUE(manager->IsConnected(node));
  EXPECT_EQ(ChildrenOf(BodyOf(host)).size(), 2u);
  // A bitmap has no group to search.
  const int32_t dot = Create(kDot);
  EXPECT_FALSE(manager->ConnectInstances(node, dot, "Body"));
  EXPECT_TRUE(manager->IsConnected(node));
}

TEST_F(LinkTest, ABitmapItemOnANodeIsAtTheNodesPlaceAfterTheNextUpdate) {
  const int32_t host = Create(kAnimated), dot = Create(kDot);
  ASSERT_TRUE(manager->SetPosition(host, ZVector3(-40, 10, 0)));
  ASSERT_TRUE(manager->ConnectInstances(dot, host, "Body"));
  EXPECT_EQ(manager->GetLinkedItemCount(), 1u);
  // The item stays in its sprite set; only the proxy hangs on the node.
  const std::vector<ZContainer*> hung = ChildrenOf(BodyOf(host));
  ASSERT_EQ(hung.size(), 1u);
  EXPECT_TRUE(IsA<ZProxy>(hung[0]));
  ZSpriteSet* sprites = SpritesOf(kDot);
  const uint32_t item = static_cast<uint32_t>(manager->GetInstance(dot)->item);
  EXPECT_EQ(sprites->m_Position[item], ZVector3(0, 0, 0));
  manager->Update(0);
  // x 10 into game units, x 0.1 into the sprite set.
  EXPECT_TRUE(sprites->m_Position[item].IsAlmostEqual(ZVector3(-2, 4, 0), 1e-4f));
  EXPECT_TRUE(WorldOf(dot).IsAlmostEqual(ZVector3(-20, 40, 0), 1e-3f));

  manager->DeleteInstance(dot);
  EXPECT_EQ(manager->GetLinkedItemCount(), 0u);
  EXPECT_TRUE(ChildrenOf(BodyOf(host)).empty());
}

TEST_F(LinkTest, ALinkRootStaysRightWhenATargetGoesAndItsSlotIsReused) {
  // top <- middle ("Body") <- leaf ("Body").
  const int32_t top = Create(kAnimated), middle = Create(kAnimated), leaf = Create(kAnimated);
  ASSERT_TRUE(manager->ConnectInstances(middle, top, "Body"));
  ASSERT_TRUE(manager->ConnectInstances(leaf, middle, "Body"));
  ZGroup* topGroup = manager->GetInstance(top)->group;
  EXPECT_EQ(manager->GetInstance(leaf)->linkRoot.Get(), topGroup);
  EXPECT_TRUE(manager->GetTransform(leaf, nullptr));

  // The middle goes; the leaf stays hung on the middle's node.
  manager->DeleteInstance(middle);
  EXPECT_TRUE(manager->IsConnected(leaf));
  EXPECT_EQ(manager->GetInstance(leaf)->linkRoot.Get(), topGroup);
  EXPECT_EQ(manager->GetInstance(leaf)->linkTarget, nullptr);
  // A new instance in the freed slot is nobody's target.
  const int32_t reused = Create(kModel);
  ASSERT_EQ(reused & 0xFFF, middle & 0xFFF);
  ASSERT_TRUE(manager->ConnectInstances(reused, top, "Body"));
  const int32_t marker = Create(kNode);
  ASSERT_TRUE(manager->ConnectInstances(marker, leaf, "Body"));
  // The walk ends at the leaf, whose target is gone.
  EXPECT_EQ(manager->GetInstance(marker)->linkRoot.Get(), manager->GetInstance(leaf)->group.Get());
  EXPECT_EQ(manager->GetInstance(leaf)->linkRoot.Get(), topGroup);
}

TEST_F(LinkTest, AGroupCannotHangBelowItself) {
  const int32_t top = Create(kAnimated), below = Create(kAnimated);
  ASSERT_TRUE(manager->ConnectInstances(below, top, "Body"));
  ZuvLogCapture log;
  EXPECT_FALSE(manager->ConnectInstances(top, below, "Body"));
  EXPECT_FALSE(manager->ConnectInstances(top, top, "Body"));
  EXPECT_EQ(FailureLines(log).size(), 2u);
  EXPECT_FALSE(manager->IsConnected(top));
  EXPECT_TRUE(UnderRoot(manager->GetInstance(top)->group));
}

}  // namespace
}  // namespace grmtest
