// The divider: construction, the gap above the water (seeded draws), the
// opening and closing slams with their sounds, the open duration, locking
// and releasing, the water closing the gap, its status and its shape.
#include <algorithm>
#include <array>

#include "GameTestWorld.h"
#include "entities/DividerEntity.h"
#include "win/kernel.h"

namespace {

// The step length in ms for every divider test. The duration and growth checks count frames of
// this length.
constexpr int kFrame = 10;

class DividerTest : public GameWorldTest {
 protected:
  void SetUp() override { SetWater(-100.0f); }
  // Answers both water-level queries, parameters 1326 and 1327, with the same level. Forgetting
  // both leaves the wall with no answer at all.
  void SetWater(float level) {
    world.answers.Answer(MSG_GET_WATER_LEVEL, 1326, level);
    world.answers.Answer(MSG_GET_WATER_LEVEL, 1327, level);
  }
  DividerEntity* Divider() { return world.Create<DividerEntity>(DividerEntity::kTypeId); }
  // Steps frames until the state is reached; false past the limit.
  bool RunUntil(const DividerEntity* divider, int state, int limit = 3000) {
    for (int frame = 0; frame < limit; ++frame) {
      if (divider->GetState() == state) return true;
      world.Step(kFrame);
    }
    return divider->GetState() == state;
  }
  // The volumes set on the slam sounds, in order.
  std::vector<float> SlamVolumes() const {
    std::vector<float> volumes;
    for (const FakeAudioResources::Play& play : world.audio.Plays()) {
      if (play.name != "DividerSlamOpen") continue;
      for (const FakeAudioResources::Change& change : world.audio.Volumes()) {
        if (change.handle == play.handle) volumes.push_back(change.value);
      }
    }
    return volumes;
  }
  // The four heights the model draws: top, gap top, gap bottom and bottom. When the wall is
  // closed, both gap ends sit at 0.
  std::array<float, 4> Segments(const DividerEntity* divider) {
    return world.graphics.Get(divider->GetInstance()).dividerPositions;
  }
  // Uses EXPECT rather than ASSERT, so a test keeps running even if the wall failed to open.
  DividerEntity* OpenDivider() {
    DividerEntity* divider = Divider();
    EXPECT_TRUE(divider->Open());
    EXPECT_TRUE(RunUntil(divider, DividerEntity::kOpen));
    return divider;
  }
};

TEST_F(DividerTest, ANewWallIsClosedAt400WithItsModelAndValues) {
  DividerEntity* divider = Divider();
  ASSERT_NE(divider, nullptr);
  EXPECT_STREQ(divider->GetName(), "Divider");
  EXPECT_TRUE(divider->AnnounceRemoval());
  EXPECT_EQ(divider->GetState(), DividerEntity::kClosed);
  EXPECT_EQ(divider->GetHeight(), 400.0f);
  EXPECT_EQ(divider->GetOpenDuration(), 10000);
  const CollisionShape& shape = divider->GetCollisionShape();
  EXPECT_EQ(shape.GetCategory(), 0x0200);
  EXPECT_EQ(shape.GetCollidesWith(), 0);
  EXPECT_EQ(shape.GetKind(), kShapeBox);
  // A closed wall is one box 16 wide, x from -8 to 8, spanning y ±200 for its height of 400.
  EXPECT_EQ(shape.GetCorner(0), ZVector3(-8, 200, 0));
  EXPECT_EQ(shape.GetCorner(1), ZVector3(8, -200, 0));
  const FakeGraphicalResources::Instance& model = world.graphics.Get(divider->GetInstance());
  EXPECT_EQ(model.resourceId, DividerEntity::kModel);
  EXPECT_EQ(model.position, ZVector3(0, 0, 0));
  EXPECT_EQ(model.dividerPositions, (std::array<float, 4>{200, 0, 0, -200}));
  EXPECT_EQ(world.graphics.GetBin(DividerEntity::kModel), std::make_pair(27, 27));
  // The open duration comes from the game data when it has one; the bin is
  // set once.
  int32_t duration = 5000;
  // The int stored at 1000002 overrides the 10000 ms duration for dividers created afterwards.
  world.store.SetValue(GameDataStore::kKindInt, 1000002, false, &duration);
  EXPECT_EQ(Divider()->GetOpenDuration(), 5000);
  EXPECT_EQ(world.graphics.CallsOf("SetBin").size(), 1u);
}

TEST_F(DividerTest, TheGapLiesAboveTheWaterWithinItsSizesForSeededDraws) {
  // Height 400, water -100, smallest gap 60, largest 160: a = 160, d = -50.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    zwin_srand(seed);
    // Reads the first two draws, then reseeds, so the divider's own two draws match r1 and r2.
    const float r1 = zwin_rand() / 32767.0f, r2 = zwin_rand() / 32767.0f;
    zwin_srand(seed);
    DividerEntity* divider = Divider();
    ASSERT_TRUE(divider->Open()) << seed;
    const float bottom = divider->GetOpenBottom(), top = divider->GetOpenTop();
    EXPECT_GE(bottom, -50.0f);
    EXPECT_LE(bottom, 100.0f);
    EXPECT_GE(top - bottom, 60.0f - 1e-3f);
    EXPECT_LE(top, 160.0f);
    // Worked for r1 = 0.5: the bottom is -50 + 75 = 25, and the top lies between 85 and min(160,
    // 185) = 160.
    EXPECT_FLOAT_EQ(bottom, -50.0f + r1 * 150.0f) << seed;
    const float lowest = bottom + 60.0f, highest = std::min(160.0f, bottom + 160.0f);
    EXPECT_FLOAT_EQ(top, lowest + r2 * (highest - lowest)) << seed;
    // Open only plans the gap. The wall first moves towards it, playing "DividerMovement" without
    // a position, and no slam has happened yet.
    EXPECT_EQ(divider->GetState(), DividerEntity::kMovingToGap);
    EXPECT_EQ(divider->GetSlamCount(), 0);
    EXPECT_EQ(world.audio.Plays().back().name, "DividerMovement");
    EXPECT_FALSE(world.audio.Plays().back().hasPosition);
  }
}

TEST_F(DividerTest, OpenFailsWithoutRoomOrWhenNotClosedAndChangesNothing) {
  SetWater(80.0f);  // d = 130: 30 left below the top, under the smallest gap
  DividerEntity* divider = Divider();
  zwin_srand(3);
  const int next = zwin_rand();
  zwin_srand(3);
  EXPECT_FALSE(divider->Open());
  // A failed Open takes no draw from the generator.
  EXPECT_EQ(zwin_rand(), next);
  EXPECT_EQ(divider->GetState(), DividerEntity::kClosed);
  EXPECT_EQ(divider->GetOpenTop(), 0.0f);
  EXPECT_TRUE(world.audio.Plays().empty());
  SetWater(-100.0f);
  ASSERT_TRUE(divider->Open());
  // A second Open while the wall is already moving fails.
  EXPECT_FALSE(divider->Open());
  // Nobody answers the water levels: the floor counts.
  world.answers.Forget(MSG_GET_WATER_LEVEL, 1326);
  world.answers.Forget(MSG_GET_WATER_LEVEL, 1327);
  DividerEntity* another = Divider();
  ASSERT_TRUE(another->Open());
  EXPECT_GE(another->GetOpenBottom(), -190.0f);
}

TEST_F(DividerTest, OpeningMovesToTheGapThenSlamsOpenThreeTimesAtHalvingVolumes) {
  DividerEntity* divider = Divider();
  ASSERT_TRUE(divider->Open());
  // The planned gap's middle. The opening message comes once the wall has reached it, with the gap
  // top still there.
  const float middle = (divider->GetOpenTop() + divider->GetOpenBottom()) / 2.0f;
  int stateAtOpening = -1;
  float gapAtOpening = 0.0f;
  // Records the state and gap top at the moment MSG_DIVIDER_OPENING is sent.
  world.messages.onMessage = [&](const RecordedMessage& message) {
    if (message.id != MSG_DIVIDER_OPENING) return;
    stateAtOpening = divider->GetState();
    gapAtOpening = divider->GetGapTop();
  };
  // While it moves to the gap the status already says open.
  DividerStatus status{};
  divider->GetStatus(&status);
  EXPECT_EQ(status.open, 1);
  EXPECT_EQ(status.gapTop, divider->GetOpenTop());
  EXPECT_EQ(status.gapBottom, divider->GetOpenBottom());
  EXPECT_EQ(status.height, 400.0f);
  // The status reports a half thickness of 16, while the collision box spans 8 on either side.
  EXPECT_EQ(status.halfThickness, 16.0f);

  ASSERT_TRUE(RunUntil(divider, DividerEntity::kOpen));
  EXPECT_EQ(world.messages.Count(MSG_DIVIDER_OPENING), 1);
  EXPECT_EQ(stateAtOpening, DividerEntity::kOpening);
  EXPECT_EQ(gapAtOpening, middle);
  EXPECT_EQ(SlamVolumes(), (std::vector<float>{1.0f, 0.5f, 0.25f}));
  EXPECT_EQ(divider->GetGapTop(), divider->GetOpenTop());
  EXPECT_EQ(divider->GetGapBottom(), divider->GetOpenBottom());
  EXPECT_EQ(Segments(divider), (std::array<float, 4>{200, divider->GetOpenTop(),
                                                     divider->GetOpenBottom(), -200}));
  const CollisionShape& shape = divider->GetCollisionShape();
  // Open, the shape is two boxes: one from 200 down to the open top and one from the open bottom
  // down to -200, both ±8 in x.
  EXPECT_EQ(shape.GetKind(), kShapeTwoBoxes);
  EXPECT_EQ(shape.GetCorner(0), ZVector3(-8, 200, 0));
  EXPECT_EQ(shape.GetCorner(1), ZVector3(8, divider->GetOpenTop(), 0));
  EXPECT_EQ(shape.GetCorner(2), ZVector3(-8, divider->GetOpenBottom(), 0));
  EXPECT_EQ(shape.GetCorner(3), ZVector3(8, -200, 0));
  // Open, it slams no more.
  world.Run(100, kFrame);
  EXPECT_EQ(SlamVolumes().size(), 3u);
}

TEST_F(DividerTest, AnOpenGapClosesAfterTheOpenDurationWithThreeSlams) {
  DividerEntity* divider = OpenDivider();
  world.messages.Clear();
  // 1000 frames of 10 ms reach exactly 10000 ms and the wall stays open. Only the next frame
  // passes the duration.
  world.Run(1000, kFrame);  // 10000 ms: not yet past the duration
  EXPECT_EQ(divider->GetState(), DividerEntity::kOpen);
  world.Step(kFrame);
  EXPECT_EQ(divider->GetState(), DividerEntity::kClosing);
  EXPECT_EQ(world.messages.Count(MSG_DIVIDER_CLOSING), 1);
  EXPECT_EQ(world.audio.Plays().back().name, "DividerMovement");
  ASSERT_TRUE(RunUntil(divider, DividerEntity::kClosed));
  // The opening's three slams, followed by the closing's three at the same volumes.
  EXPECT_EQ(SlamVolumes(), (std::vector<float>{1.0f, 0.5f, 0.25f, 1.0f, 0.5f, 0.25f}));
  EXPECT_EQ(divider->GetGapTop(), divider->GetGapBottom());
  EXPECT_EQ(divider->GetCollisionShape().GetKind(), kShapeBox);
  DividerStatus status{};
  divider->GetStatus(&status);
  EXPECT_EQ(status.open, 0);
  // Closed, the last sound is stopped.
  const int last = divider->GetMovementSound();
  world.Step(kFrame);
  // One frame after reaching closed, the movement sound is stopped and its handle is cleared to 0.
  EXPECT_EQ(divider->GetMovementSound(), 0);
  EXPECT_FALSE(world.audio.IsKnown(last));
}

TEST_F(DividerTest, LockingWhileOpenClosesAndGrowsTo480AndUnlockingShrinksBackClosed) {
  DividerEntity* divider = OpenDivider();
  world.messages.Clear();
  // Locking an open wall closes it and sends the closing message.
  divider->Lock(true);
  EXPECT_EQ(world.messages.Count(MSG_DIVIDER_CLOSING), 1);
  EXPECT_EQ(divider->GetState(), DividerEntity::kLocked);
  world.Run(10, kFrame);
  // The height grows by 15 in 100 ms, 0.15 per ms, and stops at 480, where the ends sit at ±240.
  EXPECT_FLOAT_EQ(divider->GetHeight(), 415.0f);
  world.Run(2000, kFrame);
  EXPECT_EQ(divider->GetState(), DividerEntity::kLocked);
  EXPECT_EQ(divider->GetHeight(), 480.0f);
  EXPECT_EQ(divider->GetGapTop(), divider->GetGapBottom());
  // Three slams while opening and three while closing under the lock.
  EXPECT_EQ(SlamVolumes().size(), 6u);
  EXPECT_EQ(Segments(divider)[0], 240.0f);
  EXPECT_EQ(Segments(divider)[3], -240.0f);
  DividerStatus status{};
  divider->GetStatus(&status);
  EXPECT_EQ(status.open, 0);
  EXPECT_EQ(status.height, 480.0f);
  // A locked wall does not open.
  EXPECT_FALSE(divider->Open());

  // Unlocking releases the wall, which shrinks at the same rate: 480 - 15 = 465 after 100 ms. It
  // then closes at 400, with its box back to ±200, and can open again.
  divider->Lock(false);
  EXPECT_EQ(divider->GetState(), DividerEntity::kReleased);
  world.Run(10, kFrame);
  EXPECT_FLOAT_EQ(divider->GetHeight(), 465.0f);
  ASSERT_TRUE(RunUntil(divider, DividerEntity::kClosed));
  EXPECT_EQ(divider->GetHeight(), 400.0f);
  world.Run(50, kFrame);
  EXPECT_EQ(divider->GetState(), DividerEntity::kClosed);
  EXPECT_EQ(divider->GetCollisionShape().GetCorner(0), ZVector3(-8, 200, 0));
  EXPECT_TRUE(divider->Open());
}

TEST_F(DividerTest, LockingAClosedOrMovingWallNeitherClosesNorSlamsIt) {
  DividerEntity* fresh = Divider();
  // Locking a wall that is not open only changes its state: no slams and no closing message.
  fresh->Lock(true);
  world.Run(100, kFrame);
  EXPECT_EQ(fresh->GetState(), DividerEntity::kLocked);
  EXPECT_TRUE(SlamVolumes().empty());
  EXPECT_EQ(world.messages.Count(MSG_DIVIDER_CLOSING), 0);
  DividerEntity* moving = Divider();
  ASSERT_TRUE(moving->Open());
  moving->Lock(true);
  EXPECT_EQ(moving->GetState(), DividerEntity::kLocked);
  EXPECT_EQ(world.messages.Count(MSG_DIVIDER_CLOSING), 0);
}

TEST_F(DividerTest, CloseActsInEveryStateAlsoOnAClosedWall) {
  DividerEntity* divider = Divider();
  // Close on a wall that is already closed still runs the closing phase, with its message and
  // three slams.
  divider->Close();
  EXPECT_EQ(divider->GetState(), DividerEntity::kClosing);
  EXPECT_EQ(world.messages.Count(MSG_DIVIDER_CLOSING), 1);
  ASSERT_TRUE(RunUntil(divider, DividerEntity::kClosed));
  EXPECT_EQ(SlamVolumes(), (std::vector<float>{1.0f, 0.5f, 0.25f}));
}

TEST_F(DividerTest, RisingWaterPushesTheGapsBottomUpAndPastItsTopClosesAtOnce) {
  DividerEntity* divider = OpenDivider();
  const float top = divider->GetOpenTop(), bottom = divider->GetOpenBottom();
  const size_t slams = SlamVolumes().size();
  world.messages.Clear();
  // The water below the gap changes nothing.
  SetWater(bottom - 60.0f);
  world.Step(kFrame);
  EXPECT_EQ(divider->GetGapBottom(), bottom);
  // Above its bottom it lifts it.
  SetWater(bottom - 40.0f);
  world.Step(kFrame);
  EXPECT_EQ(divider->GetState(), DividerEntity::kOpen);
  EXPECT_FLOAT_EQ(divider->GetGapBottom(), bottom + 10.0f);
  EXPECT_FLOAT_EQ(Segments(divider)[2], bottom + 10.0f);
  // Past its top the wall shuts there at once, without slams.
  SetWater(top - 40.0f);
  // Water at top - 40 puts d at top + 10, above the gap, so both gap ends collapse to the top at
  // once.
  world.Step(kFrame);
  EXPECT_EQ(divider->GetState(), DividerEntity::kClosed);
  EXPECT_EQ(divider->GetGapBottom(), top);
  EXPECT_EQ(divider->GetGapTop(), top);
  EXPECT_EQ(divider->GetCollisionShape().GetKind(), kShapeBox);
  EXPECT_EQ(SlamVolumes().size(), slams);
  EXPECT_EQ(world.messages.Count(MSG_DIVIDER_CLOSING), 0);
}

TEST_F(DividerTest, TheWallStopsItsSoundWhenItGoes) {
  DividerEntity* divider = Divider();
  ASSERT_TRUE(divider->Open());
  const int sound = divider->GetMovementSound();
  ASSERT_TRUE(world.audio.IsKnown(sound));
  // Killing the wall stops its movement sound and sends one removal message carrying its type id,
  // as AnnounceRemoval promised.
  divider->SetAlive(false);
  world.Step(kFrame);
  EXPECT_FALSE(world.audio.IsKnown(sound));
  ASSERT_EQ(world.messages.Count(MSG_ENTITY_REMOVED), 1);
  EXPECT_EQ(world.messages.Of(MSG_ENTITY_REMOVED)[0].param, DividerEntity::kTypeId);
}

}  // namespace
