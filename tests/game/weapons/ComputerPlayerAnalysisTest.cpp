// The computer player's world analysis in the test world (the real Player
// Task with its real character and boat, grids from fixtures): the interval
// lists, the safe and clear zones with their hazards, the safe range, the
// colour groups, the block clearance, the divider path, the star and crate
// census, and the shared store's owners and ages.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "AIWorldRig.h"
#include "WeaponTestRig.h"
#include "entities/FallingObjectEntity.h"
#include "entities/FloatingEntity.h"
#include "entities/GameStatics.h"
#include "entities/LandBlockEntity.h"
#include "entities/PickupEntity.h"
#include "entities/WaterEntity.h"
#include "tasks/PlayerTask.h"
#include "weapons/BazookaMissile.h"
#include "weapons/ComputerPlayerShared.h"
#include "weapons/ComputerPlayerState.h"
#include "weapons/ShieldEntity.h"

namespace {

using Intervals = std::vector<std::pair<float, float>>;

Intervals Entries(const IntervalList& list) {
  Intervals out;
  for (const Interval& entry : list.entries) out.emplace_back(entry.lo, entry.hi);
  return out;
}

IntervalList ListOf(const Intervals& entries) {
  IntervalList list;
  for (const auto& [lo, hi] : entries) list.Add(lo, hi);
  return list;
}

void ExpectIntervals(const IntervalList& list, const Intervals& expected, float tolerance = 1e-3f) {
  ASSERT_EQ(list.Size(), expected.size()) << ::testing::PrintToString(Entries(list));
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(list.entries[i].lo, expected[i].first, tolerance) << "entry " << i;
    EXPECT_NEAR(list.entries[i].hi, expected[i].second, tolerance) << "entry " << i;
  }
}

TEST(IntervalListTest, SubtractCases) {
  struct Case {
    const char* what;
    Intervals before;
    float a;
    float b;
    Intervals after;
  };
  const Case cases[] = {
      {"strictly inside splits", {{0, 10}}, 3, 5, {{0, 3}, {5, 10}}},
      {"covering several deletes them", {{0, 1}, {2, 3}, {4, 5}, {8, 9}}, -1, 6, {{8, 9}}},
      {"over the lower end cuts it", {{0, 10}}, -5, 4, {{4, 10}}},
      {"over the upper end cuts it", {{0, 10}}, 6, 15, {{0, 6}}},
      {"touching the lower end", {{0, 10}}, -5, 0, {{0, 10}}},
      {"touching the upper end", {{0, 10}}, 10, 12, {{0, 10}}},
      {"below every entry", {{0, 10}, {20, 30}}, -9, -1, {{0, 10}, {20, 30}}},
      {"above every entry", {{0, 10}, {20, 30}}, 31, 40, {{0, 10}, {20, 30}}},
      {"between two entries", {{0, 10}, {20, 30}}, 12, 18, {{0, 10}, {20, 30}}},
      {"from inside one into the next", {{0, 10}, {20, 30}}, 5, 25, {{0, 5}, {25, 30}}},
      {"exactly one entry", {{0, 10}, {20, 30}}, 0, 10, {{0, 0}, {10, 10}, {20, 30}}},
      {"empty list", {}, 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IntervalList list = ListOf(c.before);
    list.Subtract(c.a, c.b);
    ExpectIntervals(list, c.after);
  }
}

TEST(IntervalListTest, OverlapsCases) {
  const IntervalList list = ListOf({{0, 10}, {20, 30}});
  struct Case {
    float a;
    float b;
    bool overlaps;
  };
  const Case cases[] = {{-5, -1, false}, {-5, 0, true},  {5, 6, true},   {10, 15, true},
                        {11, 19, false}, {15, 20, true}, {31, 40, false}, {-100, 100, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(list.Overlaps(c.a, c.b), c.overlaps) << c.a << " " << c.b;
  }
  EXPECT_FALSE(IntervalList().Overlaps(0, 1));
}

TEST(IntervalListTest, ANonFiniteBoundChangesNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (auto [a, b] : {std::pair{nan, 5.0f}, {3.0f, nan}, {nan, nan}, {-inf, 5.0f}, {3.0f, inf}}) {
    IntervalList list = ListOf({{0, 10}, {20, 30}});
    list.Subtract(a, b);
    ExpectIntervals(list, {{0, 10}, {20, 30}});
    EXPECT_FALSE(list.Overlaps(a, b));
  }
}

class ComputerPlayerAnalysisTest : public GameWorldTest {
 protected:
  void SetUp() override {
    rig.PlaceBoat(kBoatX);
    // The bounds the hazards are measured against.
    bounds = rig.player.GetBounds();
  }

  // The half's lists rebuilt now.
  void Rebuild(int half = 0) {
    g_AIAnalysis.safeDirty[half] = 1;
    state().UpdateSafeZones(half);
  }
  ComputerPlayerState& state() { return rig.state; }
  LandBlockEntity* Block(int col, int row = 0, int half = 0) {
    return dynamic_cast<LandBlockEntity*>(rig.Cell(half, col, row));
  }
  void AddFlags(LandBlockEntity* block, uint8_t flags) {
    block->SetBlockFlags(static_cast<uint8_t>(block->GetBlockFlags() | flags));
  }

  static constexpr float kBoatX = -150.0f;
  AIWorldRig rig{world};
  PlayerTask::Bounds bounds;
};

TEST_F(ComputerPlayerAnalysisTest, TheRigsPlayerIsARealComputerPlayer) {
  EXPECT_FALSE(rig.player.IsHumanControlled());
  EXPECT_NE(rig.player.GetCharacter(), nullptr);
  EXPECT_NE(rig.player.GetBoat(), nullptr);
  EXPECT_EQ(rig.player.GetAIState(), nullptr);
  EXPECT_LT(bounds.minX, kBoatX);
  EXPECT_GT(bounds.maxX, kBoatX);
}

TEST_F(ComputerPlayerAnalysisTest, HazardsLeaveTheSafeListUnlessTheHalfIsShielded) {
  // Row 0 high up: a falling block (col 0), a falling block in the water
  // (col 2), then blocks moved low: one in the unsafe band above the
  // player (col 4) and one below its headroom (col 6).
  rig.SetGrid(0, {"R.R.R.R"});
  AddFlags(Block(0), ILandBlock::kBlockFalling);
  AddFlags(Block(2), ILandBlock::kBlockFalling | LandBlockEntity::kBlockInWater);
  const float base = bounds.maxY + 16.0f;
  Block(4)->SetPosition(ZVector3(Block(4)->GetPosition().x, base + 20.0f, 0.0f));
  Block(6)->SetPosition(ZVector3(Block(6)->GetPosition().x, base - 5.0f, 0.0f));
  BaseEntity* junk = world.Create(JunkEntity::kTypeId);
  ASSERT_NE(junk, nullptr);
  junk->SetPosition(ZVector3(-80.0f, 100.0f, 0.0f));
  const float junkR = junk->GetCollisionShape().GetRadius();
  auto* mine = world.Create<MineEntity>(MineEntity::kTypeId);
  ASSERT_NE(mine, nullptr);
  mine->Surface(0);
  mine->SetPosition(ZVector3(-245.0f, -140.0f, 0.0f));
  const float mineR = mine->GetCollisionShape().GetRadius();
  ASSERT_GT(junkR, 0.0f);
  ASSERT_LT(junkR, 50.0f);
  // The mine covers the lower end of the gap between cols 0 and 4.
  ASSERT_GT(mineR, 29.0f);
  ASSERT_LT(mineR, 35.0f);

  Rebuild();
  // Col 0 at x -290, col 4 at -194, col 6 at -146; half-size 16.
  ExpectIntervals(g_AIAnalysis.safeList[0], {{-320, -306},
                                             {-245 + mineR, -210},
                                             {-178, -162},
                                             {-130, -80 - junkR},
                                             {-80 + junkR, -16}});
  ExpectIntervals(g_AIAnalysis.clearList[0], {{-320, -162}, {-130, -16}});
  EXPECT_EQ(g_AIAnalysis.safeDirty[0], 0);
  EXPECT_EQ(g_AIAnalysis.safeOwner[0], rig.player.GetTaskId());

  // A shield of the half with its full 18000 ms: only the low blocks count.
  auto* shield = world.Create<ShieldEntity>(ShieldEntity::kTypeId);
  ASSERT_NE(shield, nullptr);
  shield->ActivateForSide(2);
  ASSERT_EQ(shield->GetTimeLeftMs(), 18000);
  Rebuild();
  ExpectIntervals(g_AIAnalysis.safeList[0], {{-320, -210}, {-178, -162}, {-130, -16}});
  ExpectIntervals(g_AIAnalysis.clearList[0], {{-320, -162}, {-130, -16}});

  // A shield of the other half protects nothing here.
  shield->ActivateForSide(1);
  shield->SetAlive(false);
  auto* other = world.Create<ShieldEntity>(ShieldEntity::kTypeId);
  other->ActivateForSide(1);
  Rebuild();
  EXPECT_EQ(g_AIAnalysis.safeList[0].Size(), 5u);
}

TEST_F(ComputerPlayerAnalysisTest, ListsAreRebuiltOnlyWhileDirty) {
  rig.SetGrid(0, {"R"});
  AddFlags(Block(0), ILandBlock::kBlockFalling);
  Rebuild();
  ExpectIntervals(g_AIAnalysis.safeList[0], {{-320, -306}, {-274, -16}});
  // Not dirty: the block's move is not seen.
  Block(0)->SetPosition(ZVector3(-200.0f, 200.0f, 0.0f));
  state().UpdateSafeZones(0);
  ExpectIntervals(g_AIAnalysis.safeList[0], {{-320, -306}, {-274, -16}});
  // The owner's frame ages them; the next use rebuilds.
  state().AgeAnalysis();
  EXPECT_EQ(g_AIAnalysis.safeDirty[0], 1);
  state().UpdateSafeZones(0);
  ExpectIntervals(g_AIAnalysis.safeList[0], {{-320, -216}, {-184, -16}});
}

TEST_F(ComputerPlayerAnalysisTest, AFlyingMissileTakesOutItsLandingZone) {
  // Side 1's missile from the left, rising towards the player.
  const ZVector3 from(-300.0f, 0.0f, 0.0f);
  const ZVector3 velocity(100.0f, 100.0f, 0.0f);
  BazookaMissile* missile = WeaponTestRig::LaunchBazookaMissile(world, from, velocity, 2, 1);
  ASSERT_NE(missile, nullptr);
  ASSERT_EQ(missile->GetGravity(), 300.0f);
  // Where the flight law crosses the player's top and the water, on the way
  // down.
  auto crossing = [&](float h) {
    const float g = 300.0f;
    const float t = (velocity.y + std::sqrt(velocity.y * velocity.y + 2 * g * (from.y - h))) / g;
    return from.x + velocity.x * t;
  };
  const float water = -140.0f;
  Rebuild();
  ExpectIntervals(g_AIAnalysis.safeList[0],
                  {{-320, crossing(bounds.maxY)}, {crossing(water), -16}}, 0.01f);

  // Flying away from the player it is ignored.
  missile->SetVelocity(-100.0f, 100.0f, 0.0f);
  Rebuild();
  ExpectIntervals(g_AIAnalysis.safeList[0], {{-320, -16}});
}

TEST_F(ComputerPlayerAnalysisTest, OwnMissilesOnTheWayDownAndMissilesInTheWaterAreSkipped) {
  BazookaMissile* own = WeaponTestRig::LaunchBazookaMissile(
      world, ZVector3(-300.0f, 0.0f, 0.0f), ZVector3(100.0f, -10.0f, 0.0f), 2, 0);
  ASSERT_NE(own, nullptr);
  Rebuild();
  ExpectIntervals(g_AIAnalysis.safeList[0], {{-320, -16}});
  own->SetAlive(false);

  // In the water the missile has no gravity: its landing formula would
  // divide by 0.
  BazookaMissile* sunk = WeaponTestRig::LaunchBazookaMissile(
      world, ZVector3(-250.0f, -160.0f, 0.0f), ZVector3(100.0f, -50.0f, 0.0f), 2, 1);
  ASSERT_NE(sunk, nullptr);
  sunk->OnHitWater(world.EntitiesOf(WaterEntity::kTypeId).front(), nullptr, nullptr);
  ASSERT_EQ(sunk->GetGravity(), 0.0f);
  Rebuild();
  ExpectIntervals(g_AIAnalysis.safeList[0], {{-320, -16}});
}

TEST_F(ComputerPlayerAnalysisTest, SafeRangeKeepsTheBoundsInsideTheIntervalOrFallsBackToTheBoat) {
  rig.SetGrid(0, {"R......."});
  AddFlags(Block(0), ILandBlock::kBlockFalling);
  float lo = 0.0f;
  float hi = 0.0f;
  Rebuild();
  state().GetSafeRange(0, &lo, &hi);
  // The interval [-274, -16] with the boat 20 in from either end of the
  // bounds.
  EXPECT_NEAR(lo, -274.0f + (kBoatX - bounds.minX), 1e-3f);
  EXPECT_NEAR(hi, -16.0f - (bounds.maxX - kBoatX), 1e-3f);
  EXPECT_TRUE(state().IsInSafeRange(kBoatX));
  EXPECT_FALSE(state().IsInSafeRange(-10.0f));

  // The bounds' middle in no interval: the boat's own x for both ends.
  Block(0)->SetPosition(ZVector3(kBoatX, 200.0f, 0.0f));
  Rebuild();
  state().GetSafeRange(0, &lo, &hi);
  EXPECT_EQ(lo, kBoatX);
  EXPECT_EQ(hi, kBoatX);
}

TEST_F(ComputerPlayerAnalysisTest, ColourGroupsJoinThroughRainbowBlocks) {
  // Rows: a red pair and a yellow pair joined by a rainbow block; a second
  // red group; an anchor and a popping red block in no group. The rainbow
  // block also stands alone in a group of every other colour.
  rig.SetGrid(0, {"RRWYY",
                  ".....",
                  "R.A.R"});
  Block(4, 2)->SetHitDelay(100);
  state().BuildColourGroups(0);
  const auto& red = g_AIAnalysis.groups[0][ILandBlock::kRed];
  const auto& yellow = g_AIAnalysis.groups[0][ILandBlock::kYellow];
  ASSERT_EQ(red.size(), 2u);
  ASSERT_EQ(yellow.size(), 1u);
  EXPECT_EQ(red[0].columns, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(red[0].rows, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(red[0].blocks[2], Block(2));
  EXPECT_EQ(red[1].columns, (std::vector<int32_t>{0}));
  EXPECT_EQ(red[1].rows, (std::vector<int32_t>{2}));
  EXPECT_EQ(yellow[0].columns, (std::vector<int32_t>{2, 3, 4}));
  for (int colour : {ILandBlock::kGreen, ILandBlock::kPurple, ILandBlock::kOrange,
                     ILandBlock::kGrey}) {
    const auto& groups = g_AIAnalysis.groups[0][colour];
    ASSERT_EQ(groups.size(), 1u) << colour;
    EXPECT_EQ(groups[0].blocks, (std::vector<BaseEntity*>{Block(2)})) << colour;
  }
  EXPECT_TRUE(g_AIAnalysis.groups[0][ILandBlock::kRainbow].empty());
  BaseEntity* block = nullptr;
  int col = -1;
  int row = -1;
  EXPECT_TRUE(red[1].GetCell(0, &block, &col, &row));
  EXPECT_EQ(block, Block(0, 2));
  EXPECT_FALSE(red[1].GetCell(1, &block, &col, &row));
}

TEST_F(ComputerPlayerAnalysisTest, ClearanceIsTheLowestBlockAboveTheWater) {
  rig.SetWaterLevel(0, -150.0f);
  rig.SetWaterLevel(1, -100.0f);
  rig.SetGrid(0, {"RR..", ".R..", "...."});
  rig.SetGrid(1, {"...."});
  state().UpdateBlockClearance(0);
  state().UpdateBlockClearance(1);
  EXPECT_FLOAT_EQ(g_AIAnalysis.clearance[0], (200.0f - 20.0f) - -150.0f);
  EXPECT_FLOAT_EQ(g_AIAnalysis.clearance[1], 240.0f - -100.0f);
}

TEST_F(ComputerPlayerAnalysisTest, TheDividerPathNeedsAnOpenDividerAndAFreeGap) {
  rig.SetEmptyGrid(0, 4, 2);
  rig.SetEmptyGrid(1, 4, 2);
  rig.SetDivider(false);
  EXPECT_FALSE(state().ComputeDividerPath(0));
  EXPECT_FALSE(state().IsDividerOpen());
  rig.SetDivider(true, 60.0f, -20.0f);
  EXPECT_TRUE(state().ComputeDividerPath(0));
  EXPECT_TRUE(state().ComputeDividerPath(1));
  float upper = 0.0f;
  float lower = 0.0f;
  state().GetDividerGap(&upper, &lower);
  EXPECT_EQ(upper, 60.0f);
  EXPECT_EQ(lower, -20.0f);

  // The gap's middle is 20: a block low in the gap far from the divider
  // blocks the path; one close to the divider leaves it free.
  rig.topY = 0.0f;
  rig.SetGrid(0, {"R"});
  rig.SetGrid(1, {"R"});
  struct Case {
    float x;
    float y;
    bool clear;
  };
  const Case cases[] = {{-100.0f, 0.0f, false}, {-10.0f, 0.0f, true},  {-100.0f, 30.0f, true},
                        {-100.0f, -30.0f, true}, {-110.0f, 0.0f, true}, {-60.0f, 10.0f, false}};
  for (const Case& c : cases) {
    Block(0, 0, 0)->SetPosition(ZVector3(c.x, c.y, 0.0f));
    Block(0, 0, 1)->SetPosition(ZVector3(-c.x, c.y, 0.0f));
    EXPECT_EQ(state().ComputeDividerPath(0), c.clear) << c.x << " " << c.y;
    EXPECT_EQ(state().ComputeDividerPath(1), c.clear) << "mirrored " << c.x << " " << c.y;
  }

  // The cached answer holds until the divider's messages mark it stale.
  Block(0, 0, 0)->SetPosition(ZVector3(-100.0f, 0.0f, 0.0f));
  EXPECT_FALSE(state().IsDividerPathClear(0));
  Block(0, 0, 0)->SetPosition(ZVector3(-10.0f, 0.0f, 0.0f));
  EXPECT_FALSE(state().IsDividerPathClear(0));
  g_AiAnalysisMarks.ClearDividerPaths();
  EXPECT_TRUE(state().IsDividerPathClear(0));
}

TEST_F(ComputerPlayerAnalysisTest, TheCensusCountsTrappedAndFreePickupsInTheSafeRange) {
  rig.topY = -60.0f;
  rig.SetGrid(0, {"...S..C.C.S"});
  // Loose pickups: a free star, a sinking (knocked loose) crate, and a
  // free crate outside the safe range.
  auto loose = [&](int type, float x, uint8_t flags) {
    BaseEntity* pickup = world.Create(type);
    pickup->SetPosition(ZVector3(x, -60.0f, 0.0f));
    LandPickupOf(pickup)->SetPickupFlags(flags);
  };
  loose(1117, -200.0f, 0);
  loose(1602, -190.0f, kPickupSinking);
  loose(1602, -5.0f, 0);
  int counts[4] = {-1, -1, -1, -1};
  state().CountStarsAndCrates(&counts[0], &counts[1], &counts[2], &counts[3]);
  // Trapped crates, free crates, trapped stars, free stars.
  EXPECT_EQ(std::vector<int>(counts, counts + 4), (std::vector<int>{2, 0, 2, 1}));
}

TEST_F(ComputerPlayerAnalysisTest, TheOwnerRefreshesAgesAndGivesUpWhatItOwned) {
  ASSERT_EQ(g_AIAnalysis.owner, -1);
  const int id = rig.player.GetTaskId();
  state().AgeAnalysis();
  EXPECT_EQ(g_AIAnalysis.owner, id);
  EXPECT_EQ(g_AIAnalysis.age, 0);
  state().AgeAnalysis();
  EXPECT_EQ(g_AIAnalysis.age, 1);
  Rebuild(1);
  state().AgeAnalysis();
  EXPECT_EQ(g_AIAnalysis.safeDirty[1], 1);
  EXPECT_EQ(g_AIAnalysis.safeDirty[0], -1);

  // Another player's frame neither refreshes nor ages what it does not own.
  g_AIAnalysis.owner = id + 100;
  g_AIAnalysis.age = 5;
  state().AgeAnalysis();
  EXPECT_EQ(g_AIAnalysis.age, 5);
  g_AIAnalysis.owner = id;

  g_AIAnalysis.reachability[0].assign(4, 1);
  rig.owned.reset();
  EXPECT_EQ(g_AIAnalysis.owner, -1);
  EXPECT_EQ(g_AIAnalysis.age, -1);
  EXPECT_EQ(g_AIAnalysis.safeOwner[1], -1);
  EXPECT_EQ(g_AIAnalysis.safeDirty[1], -1);
  EXPECT_TRUE(g_AIAnalysis.reachability[0].empty());
}

TEST(ComputerPlayerStoreTest, ResetGameStaticsEmptiesTheStore) {
  g_AIAnalysis.owner = 3;
  g_AIAnalysis.safeList[1].Add(0, 1);
  g_AIAnalysis.groups[0][2].emplace_back();
  g_AIAnalysis.weaponSlots[2].type[0] = 1302;
  ResetGameStatics();
  EXPECT_EQ(g_AIAnalysis.owner, -1);
  EXPECT_TRUE(g_AIAnalysis.safeList[1].IsEmpty());
  EXPECT_TRUE(g_AIAnalysis.groups[0][2].empty());
  EXPECT_EQ(g_AIAnalysis.weaponSlots[2].type[0], 0);
}

}  // namespace
