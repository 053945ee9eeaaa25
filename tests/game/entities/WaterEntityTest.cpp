// The water entity: set-up by layout, the 5 ms simulation, the level and
// its limits, height queries, disturbances, the registration slots and the
// side freeze.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GameTestWorld.h"
#include "entities/PlayField.h"
#include "entities/WaterEntity.h"

namespace {

class WaterTest : public GameWorldTest {
 protected:
  // Creates a water and runs Init on it with the layout and a level, 100 unless another is given.
  WaterEntity* MakeWater(int layout, float level = 100.0f) {
    auto* water = world.Create<WaterEntity>(WaterEntity::kTypeId);
    water->Init(layout, level);
    return water;
  }
  // A full-width water on a 10 x 10 grid over 80 x 160 units.
  WaterEntity* MakeSquareWater() {
    // Init sizes the height field from what the resource reports. Here that is 80 / 10 = 8 units a
    // column and 160 / 10 = 16 units a row.
    world.graphics.SetWaterSize(WaterEntity::kResourceFull, {10, 10, 80.0f, 160.0f});
    return MakeWater(WaterEntity::kLayoutFull);
  }
  // The level limits of the world's fixtures at squash q (offsets above y).
  static float Limit(float value, float q) { return (value - 440.0f) * q * 0.95f + 440.0f; }
};

// The full layout sits at x 0, spans 720 units in 90 columns and fills both slots. Left and right
// sit at ±180, span 360 units in 45 columns and fill one slot each. Rows, depth and y are the same
// for all three.
TEST_F(WaterTest, InitPlacesEachLayoutAndSizesItsGridFromTheInstance) {
  struct Case {
    int layout;
    uint32_t resource;
    float x;
    uint16_t columns;
    float width;
    bool left, right;
  };
  const Case cases[] = {
      {WaterEntity::kLayoutFull, WaterEntity::kResourceFull, 0.0f, 90, 720.0f, true, true},
      {WaterEntity::kLayoutLeft, WaterEntity::kResourceLeft, -180.0f, 45, 360.0f, true, false},
      {WaterEntity::kLayoutRight, WaterEntity::kResourceRight, 180.0f, 45, 360.0f, false, true},
  };
  for (const Case& c : cases) {
    // Empties both slots so that an earlier case's water cannot hold them.
    WaterEntity::ClearRegistrations();
    WaterEntity* water = MakeWater(c.layout, 55.0f);
    EXPECT_STREQ(water->GetName(), "Water");
    EXPECT_TRUE(water->IsInitialised());
    EXPECT_EQ(water->GetPosition(), ZVector3(c.x, -240, 0));
    EXPECT_EQ(water->GetLevel(), 55.0f);
    EXPECT_EQ(water->GetTargetLevel(), 55.0f);
    EXPECT_EQ(water->IsRightSide(), c.layout == WaterEntity::kLayoutRight);
    const WaterHeightField& field = water->GetHeightField();
    EXPECT_EQ(field.columns, c.columns);
    EXPECT_EQ(field.rows, 7);
    EXPECT_EQ(field.width, c.width);
    EXPECT_EQ(water->GetDepthExtent(), 112.0f);
    // The heights buffer is aligned to 64 bytes.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(field.heights) % 64, 0u);
    EXPECT_EQ(water->GetCollisionShape().GetKind(), kShapeWater);
    EXPECT_EQ(water->GetCollisionShape().GetSurface(), &field);
    EXPECT_EQ(water->GetCollisionShape().GetCategory(), kCategoryWater);
    // The shape has the water kind and category but collides with nothing itself.
    EXPECT_EQ(water->GetCollisionShape().GetCollidesWith(), 0);
    EXPECT_EQ(WaterEntity::GetLeftWater() == water, c.left);
    EXPECT_EQ(WaterEntity::GetRightWater() == water, c.right);
    const auto& instance = world.graphics.Get(water->GetInstance());
    EXPECT_EQ(instance.resourceId, c.resource);
    EXPECT_EQ(instance.position, ZVector3(c.x, -240, 0));
    // The instance holds one height per cell, for example 90 × 7 = 630 for the full layout.
    EXPECT_EQ(instance.waterHeights.size(), c.columns * 7u);
    EXPECT_EQ(instance.waterOffset, 55.0f);
    // A second Init changes nothing.
    water->Init(WaterEntity::kLayoutLeft, 10.0f);
    EXPECT_EQ(water->GetLayout(), c.layout);
    // Still only the one instance made from this resource.
    EXPECT_EQ(world.graphics.CreatedCount(c.resource), 1);
    water->SetAlive(false);
    // The step removes the killed water before the next case.
    world.Step(40);
  }
}

TEST_F(WaterTest, InitNeedsAResourceManagerAndALayout) {
  auto* water = world.Create<WaterEntity>(WaterEntity::kTypeId);
  // Layout 4 is none of the three layouts, so Init does nothing.
  water->Init(4, 10.0f);
  EXPECT_FALSE(water->IsInitialised());
  // Init fails without a resource manager as well. The manager is put back at once because the
  // fixture's world still uses it.
  g_GraphicalResourceManager = nullptr;
  water->Init(WaterEntity::kLayoutFull, 10.0f);
  g_GraphicalResourceManager = &world.graphics;
  EXPECT_FALSE(water->IsInitialised());
  EXPECT_EQ(WaterEntity::GetLeftWater(), nullptr);
  // Used before Init: the height is its y, disturbances do nothing.
  water->SetPosition(0, -240, 0);
  EXPECT_EQ(water->GetHeightAt(0, 0), -240.0f);
  water->DisturbCell(0, 0, 3, 1);
  water->DisturbAt(0, 0, 3, 1);
  water->ClearWaves();
  // There is no grid yet, so every speed reads 0.
  EXPECT_EQ(water->GetSpeed(0, 0), 0.0f);
  water->Update(40);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
  EXPECT_EQ(water->GetLevel(), 220.0f);
  EXPECT_EQ(water->GetStepTime(), 0);
  EXPECT_TRUE(world.graphics.LogLines().empty());
}

// The step time counts down to the next 5 ms step, and an update takes a step whenever the count
// starts at 0.
TEST_F(WaterTest, TheSimulationRunsInWhole5msStepsAndKeepsTheRest) {
  WaterEntity* water = MakeWater(WaterEntity::kLayoutFull, 100.0f);
  water->SetLevel(-40.0f, false, false);  // target 200
  const auto& instance = world.graphics.Get(water->GetInstance());
  const int updates = instance.waterHeightUpdates;
  // From 0, 12 ms takes steps at 0, 5 and 10 ms and leaves 3 ms to the next. The level climbs
  // toward 200 by 0.05 a step, and the heights are sent to the instance once for this update.
  water->Update(12);
  EXPECT_EQ(water->GetStepTime(), 3);
  EXPECT_NEAR(water->GetLevel(), 100.15f, 1e-4f);  // three steps of 0.05
  EXPECT_EQ(instance.waterHeightUpdates, updates + 1);
  // 0 ms changes nothing. 3 ms brings the count to 0 without a step, so neither the level nor the
  // instance changes.
  water->Update(0);
  water->Update(3);
  EXPECT_EQ(water->GetStepTime(), 0);
  EXPECT_NEAR(water->GetLevel(), 100.15f, 1e-4f);
  EXPECT_EQ(instance.waterHeightUpdates, updates + 1);
  // 1 ms now takes a step: the level is 100.2 and 4 ms remain to the next step.
  water->Update(1);
  EXPECT_EQ(water->GetStepTime(), 4);
  EXPECT_NEAR(water->GetLevel(), 100.2f, 1e-4f);
  EXPECT_EQ(instance.waterHeightUpdates, updates + 2);
  // The instance's offset is the level plus the swell.
  EXPECT_EQ(instance.waterOffset, water->GetLevel() + water->GetSwell());
}

// A cell at distance d less than the radius gets value × (1 - d / radius). A value of 0 takes the
// radius as the value, so cell (1, 0) gets 3 × (1 - 1/3) = 2.
TEST_F(WaterTest, DisturbCellSetsSpeedsWithinTheRadiusFallingOffWithDistance) {
  WaterEntity* water = MakeSquareWater();
  water->DisturbCell(0, 0, 3.0f, 0.0f);  // value 0: the radius
  EXPECT_EQ(water->GetSpeed(0, 0), 3.0f);
  EXPECT_FLOAT_EQ(water->GetSpeed(1, 0), 2.0f);
  EXPECT_FLOAT_EQ(water->GetSpeed(0, 1), 2.0f);
  EXPECT_FLOAT_EQ(water->GetSpeed(1, 1), 3.0f * (1.0f - std::sqrt(2.0f) / 3.0f));
  EXPECT_FLOAT_EQ(water->GetSpeed(2, 2), 3.0f * (1.0f - std::sqrt(8.0f) / 3.0f));
  for (unsigned r = 0; r < 10; ++r) {
    for (unsigned c = 0; c < 10; ++c) {
      // Cells at distance 3 or more stay at 0.
      if (std::sqrt(float(r * r + c * c)) >= 3.0f) {
        EXPECT_EQ(water->GetSpeed(c, r), 0.0f);
      }
    }
  }
  // Set, not added, within |radius|; outside the grid nothing.
  water->DisturbCell(0, 0, -2.0f, 1.5f);
  EXPECT_EQ(water->GetSpeed(0, 0), 1.5f);
  EXPECT_FLOAT_EQ(water->GetSpeed(1, 0), 0.75f);
  EXPECT_FLOAT_EQ(water->GetSpeed(2, 0), 1.0f);  // distance 2: kept from before
  // A centre outside the 10 × 10 grid changes nothing.
  water->DisturbCell(10, 0, 3.0f, 9.0f);
  water->DisturbCell(0, 10, 3.0f, 9.0f);
  // A radius of 1e9 reaches every cell; the far corner (9, 9) lies at distance √162.
  water->DisturbCell(0, 0, 1e9f, 0.0f);
  EXPECT_EQ(water->GetSpeed(9, 9), 1e9f * (1.0f - std::sqrt(162.0f) / 1e9f));
}

TEST_F(WaterTest, SpeedsAreLimitedAfterAStepAndHeightsFollowThem) {
  WaterEntity* water = MakeSquareWater();
  water->DisturbCell(5, 5, 1.0f, 40.0f);
  water->DisturbCell(2, 2, 1.0f, -40.0f);
  EXPECT_EQ(water->GetSpeed(5, 5), 40.0f);
  water->Update(5);
  // After a step each speed is clamped to [-4, 2], so 40 becomes 2 and -40 becomes -4. From flat
  // water, the heights take those speeds.
  EXPECT_EQ(water->GetSpeed(5, 5), 2.0f);
  EXPECT_EQ(water->GetSpeed(2, 2), -4.0f);
  EXPECT_EQ(water->GetHeightField().Height(5, 5), 2.0f);
  EXPECT_EQ(water->GetHeightField().highest, 2.0f);
  EXPECT_EQ(water->GetHeightField().lowest, -4.0f);
  // ClearWaves zeroes both the speeds and the heights.
  water->ClearWaves();
  EXPECT_EQ(water->GetSpeed(5, 5), 0.0f);
  EXPECT_EQ(water->GetHeightField().Height(2, 2), 0.0f);
}

// The step computed cell by cell with a test per neighbour: the water's
// rows, run several cells at a time, must give exactly its results, on grids
// with and without inner cells, rows above and below, and with signed zeros.
TEST_F(WaterTest, AStepGivesExactlyTheResultsOfTheCellByCellRule) {
  struct Grid {
    int columns, rows;
  };
  // The grids cover these cases: 1 × 1 has no neighbours, 1 × 6 and 7 × 1 have a single column or
  // row, 2 × 2 has no inner cell, 3 × 3 has one, and 13 × 5 has many.
  for (const Grid grid : {Grid{1, 1}, Grid{1, 6}, Grid{7, 1}, Grid{2, 2}, Grid{3, 3}, Grid{13, 5}}) {
    SCOPED_TRACE(std::to_string(grid.columns) + " x " + std::to_string(grid.rows));
    world.graphics.SetWaterSize(WaterEntity::kResourceFull, {static_cast<uint16_t>(grid.columns),
                                                              static_cast<uint16_t>(grid.rows), 80.0f, 160.0f});
    WaterEntity* water = MakeWater(WaterEntity::kLayoutFull);
    const int cells = grid.columns * grid.rows;
    ASSERT_EQ(water->GetHeightField().columns * water->GetHeightField().rows, cells);
    std::vector<float> heights(cells), speeds(cells);
    uint32_t seed = 12345;
    // A fixed linear congruential generator, so every run draws the same values. The 10 bits taken
    // give -512 to 511, divided by 37.
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<float>(static_cast<int>(seed >> 16 & 0x3FF) - 512) / 37.0f;
    };
    for (int i = 0; i < cells; ++i) {
      // Every fifth cell from index 3 starts at -0.0, to check that the sign of zero comes out the
      // same.
      heights[i] = water->GetHeights()[i] = i % 5 == 3 ? -0.0f : next();
      // A radius under one cell sets the cell's speed alone.
      const unsigned column = static_cast<unsigned>(i % grid.columns), row = static_cast<unsigned>(i / grid.columns);
      water->DisturbCell(column, row, 0.5f, next());
      speeds[i] = water->GetSpeed(column, row);
    }
    for (int step = 0; step < 6; ++step) {
      // The factor for one 5 ms step.
      const float k = 5.0f * 0.059880238f;
      for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
          const int i = r * grid.columns + c;
          // n sums only the neighbours inside the grid, so edge cells have fewer terms.
          float n = 0.0f;
          if (r > 0) n += heights[i - grid.columns];
          if (r + 1 < grid.rows) n += heights[i + grid.columns];
          if (c > 0) n += heights[i - 1];
          if (c + 1 < grid.columns) n += heights[i + 1];
          // Every speed is computed from the old heights before any height moves. Each is damped
          // by 0.989 and clamped to [-4, 2].
          speeds[i] = std::clamp((speeds[i] + k * 0.12f * (0.122f * n - 0.97f * 0.5f * heights[i])) * 0.989f, -4.0f,
                                 2.0f);
        }
      }
      // highest and lowest start from cell 0's height before the step, so that old value takes
      // part too.
      float highest = heights[0], lowest = heights[0];
      for (int i = 0; i < cells; ++i) {
        heights[i] += speeds[i];
        highest = std::max(highest, heights[i]);
        lowest = std::min(lowest, heights[i]);
      }
      water->Update(5);
      for (int i = 0; i < cells; ++i) {
        const unsigned column = static_cast<unsigned>(i % grid.columns), row = static_cast<unsigned>(i / grid.columns);
        // Both the sign bit and the value are compared, so -0.0 and 0.0 must match exactly.
        ASSERT_EQ(std::signbit(water->GetSpeed(column, row)), std::signbit(speeds[i])) << "step " << step << " cell " << i;
        ASSERT_EQ(water->GetSpeed(column, row), speeds[i]) << "step " << step << " cell " << i;
        ASSERT_EQ(std::signbit(water->GetHeights()[i]), std::signbit(heights[i])) << "step " << step << " cell " << i;
        ASSERT_EQ(water->GetHeights()[i], heights[i]) << "step " << step << " cell " << i;
      }
      EXPECT_EQ(water->GetHeightField().highest, highest);
      EXPECT_EQ(water->GetHeightField().lowest, lowest);
    }
    // Killing it frees its slots before the next grid's water is made.
    water->SetAlive(false);
  }
}

TEST_F(WaterTest, TheFirstCellsOldHeightTakesPartInHighestAndLowest) {
  WaterEntity* water = MakeSquareWater();
  water->GetHeights()[0] = 1.0f;
  water->Update(5);
  EXPECT_LT(water->GetHeightField().Height(0, 0), 1.0f);
  // Cell 0 drops below 1 after the step, yet highest stays 1, its height before the step.
  EXPECT_EQ(water->GetHeightField().highest, 1.0f);
}

TEST_F(WaterTest, TheSwellSpringsBackAndDiesDown) {
  WaterEntity* water = MakeWater(WaterEntity::kLayoutFull);
  water->AddSwell(100.0f);
  water->Update(5);
  // After one 5 ms step the swell is 100 × 0.005 = 0.5.
  EXPECT_FLOAT_EQ(water->GetSwell(), 0.5f);
  EXPECT_FLOAT_EQ(water->GetSwellVelocity(), 95.0f * 0.98f);
  float highest = 0.0f;
  // 2000 more steps, 10 s in all: the swell overshoots, then dies down to under 0.1.
  for (int i = 0; i < 2000; ++i) {
    water->Update(5);
    highest = std::max(highest, water->GetSwell());
  }
  EXPECT_GT(highest, 4.0f);  // it rose well above the first step
  EXPECT_LT(std::fabs(water->GetSwell()), 0.1f);
}

TEST_F(WaterTest, SetLevelHoldsTheTargetWithinTheLimitsAndTheLevelNeverPassesIt) {
  struct Case {
    float squash;
    float targetY;
    float expectedTarget;
  };
  // Targets are y + 240, held between Limit(20) and Limit(300). So 500 gives 740, held at 307;
  // -300 gives -60, raised to 41; and -100 gives 140, which is within. At squash 0.5 the limits
  // become 240.5 and 373.5, so 140 is raised to 240.5.
  const Case cases[] = {
      {1.0f, 500.0f, Limit(300.0f, 1.0f)},    // above the upper limit
      {1.0f, -300.0f, Limit(20.0f, 1.0f)},    // below the lower limit
      {1.0f, -100.0f, 140.0f},                // within
      {0.5f, 500.0f, Limit(300.0f, 0.5f)},    // the squash moves both limits
      {0.5f, -100.0f, Limit(20.0f, 0.5f)},
  };
  for (const Case& c : cases) {
    g_PlayFieldSquash = c.squash;
    WaterEntity* water = MakeWater(WaterEntity::kLayoutFull, 100.0f);
    // With true as the second argument, the level jumps to the target at once.
    water->SetLevel(c.targetY, true, false);
    EXPECT_NEAR(water->GetTargetLevel(), c.expectedTarget, 1e-3f) << c.targetY;
    EXPECT_EQ(water->GetLevel(), water->GetTargetLevel());
    water->SetAlive(false);
    world.Step(5);
  }
  // Restored because the global squash outlives the test.
  g_PlayFieldSquash = 1.0f;

  for (bool easing : {false, true}) {
    WaterEntity* water = MakeWater(WaterEntity::kLayoutFull, 100.0f);
    // Without the immediate flag the level stays at 100 and climbs over the steps that follow.
    water->SetLevel(-110.0f, false, easing);  // target 130
    EXPECT_EQ(water->GetLevel(), 100.0f);
    EXPECT_EQ(water->IsEasing(), easing);
    float last = water->GetLevel();
    for (int i = 0; i < 1000; ++i) {
      water->Update(5);
      // Each step may only raise the level, and never past 130.
      ASSERT_GE(water->GetLevel(), last);
      ASSERT_LE(water->GetLevel(), 130.0f);
      last = water->GetLevel();
    }
    EXPECT_EQ(water->GetLevel(), 130.0f);
    // Reaching the target ends easing.
    EXPECT_FALSE(water->IsEasing());
    // Down again: the other direction never passes either.
    water->SetLevel(-180.0f, false, false);
    for (int i = 0; i < 3000; ++i) {
      water->Update(5);
      ASSERT_GE(water->GetLevel(), 60.0f);
    }
    EXPECT_EQ(water->GetLevel(), 60.0f);
    water->SetAlive(false);
    world.Step(5);
  }
}

TEST_F(WaterTest, TheEasingModeClosesASeventhOfTheGapAStep) {
  WaterEntity* water = MakeWater(WaterEntity::kLayoutFull, 100.0f);
  water->SetLevel(-100.0f, false, true);  // target 140
  water->Update(5);
  // (6 × 100 + 140) / 7 = 740 / 7, about 105.71.
  EXPECT_FLOAT_EQ(water->GetLevel(), (6.0f * 100.0f + 140.0f) / 7.0f);
}

TEST_F(WaterTest, HeightsAreReadFromZMinusDepthAndOutsideTheSurfaceTheyAreItsY) {
  WaterEntity* left = MakeWater(WaterEntity::kLayoutLeft, 100.0f);
  WaterEntity* right = MakeWater(WaterEntity::kLayoutRight, 80.0f);
  // The last row of the left water is raised.
  for (int c = 0; c < 45; ++c) left->GetHeights()[6 * 45 + c] = 4.0f;
  // A height is the cell's height plus the level plus the water's y: 4 + 100 - 240.
  EXPECT_EQ(left->GetHeightAt(-180, 0), 4.0f + 100.0f - 240.0f);  // z 0 reads the last row
  // z -112, the back edge, reads row 0, which is still flat: 100 - 240.
  EXPECT_EQ(left->GetHeightAt(-180, -112), -140.0f);               // the back edge: row 0
  EXPECT_EQ(left->GetHeightAt(-180, 56), 4.0f + 100.0f - 240.0f);  // the front edge
  // The left water spans x -360 to 0. Just past either edge the query answers the water's y, -240.
  for (float x : {-360.5f, 0.5f}) EXPECT_EQ(left->GetHeightAt(x, 0), -240.0f) << x;
  for (float z : {-112.5f, 56.5f}) EXPECT_EQ(left->GetHeightAt(-180, z), -240.0f) << z;
  EXPECT_EQ(right->GetHeightAt(-0.5f, 0), -240.0f);
  EXPECT_EQ(right->GetHeightAt(360.5f, 0), -240.0f);
  // The right water's right edge, 360, still counts as inside.
  EXPECT_EQ(right->GetHeightAt(360.0f, 0), 80.0f - 240.0f);
  left->AddSwell(200.0f);
  left->Update(5);
  EXPECT_FLOAT_EQ(left->GetHeightAt(-300, -100), left->GetSwell() + left->GetLevel() - 240.0f +
                                                      left->GetHeightField().Height(0, 7));
}

TEST_F(WaterTest, DisturbancesMapRowsFromTheCentre) {
  WaterEntity* water = MakeSquareWater();  // 80 x 160, cells 8 x 16
  // x -36 is 4 units from the left edge at -40, which gives column 0. z 0 is 80 units from the
  // back edge, and 80 / 16 gives row 5.
  water->DisturbAt(-36, 0, 1.0f, 5.0f);      // column 0, row 5 (z 0 is the middle)
  EXPECT_EQ(water->GetSpeed(0, 5), 5.0f);
  // x 39.9 gives 79.9 / 8, column 9; z -79.9 gives 0.1 / 16, row 0.
  water->Disturb(WaterDisturbance{{39.9f, 0, -79.9f}, {0, 100, 0}, 1.0f, 6.0f});
  EXPECT_EQ(water->GetSpeed(9, 0), 6.0f);
  // Outside (bounds included) nothing; the right bound itself is past the
  // last column.
  water->ClearWaves();
  water->DisturbAt(-40.5f, 0, 1.0f, 5.0f);
  water->DisturbAt(0, 80.5f, 1.0f, 5.0f);
  // x 40 gives 80 / 8, column 10, which is past the last column.
  water->DisturbAt(40.0f, 0, 1.0f, 5.0f);
  for (unsigned r = 0; r < 10; ++r) {
    for (unsigned c = 0; c < 10; ++c) EXPECT_EQ(water->GetSpeed(c, r), 0.0f);
  }
}

TEST_F(WaterTest, KillingAWaterEmptiesItsSlotsAndTheQueriesThenAnswerTheFloor) {
  WaterEntity* left = MakeWater(WaterEntity::kLayoutLeft, 100.0f);
  WaterEntity* right = MakeWater(WaterEntity::kLayoutRight, 100.0f);
  // -10 is on the left half: level 100 above y -240 gives -140.
  EXPECT_EQ(BaseEntity::GetWaterHeightAt(-10, 0), -140.0f);
  left->SetAlive(false);
  EXPECT_EQ(WaterEntity::GetLeftWater(), nullptr);
  EXPECT_EQ(WaterEntity::GetRightWater(), right);
  EXPECT_FALSE(left->IsInitialised());
  // With the left slot empty, the query answers the floor, -240.
  EXPECT_EQ(BaseEntity::GetWaterHeightAt(-10, 0), -240.0f);
  EXPECT_EQ(BaseEntity::GetWaterHeightAt(10, 0), -140.0f);
  world.Step(40);

  // A full water fills both slots, replacing the right water there.
  WaterEntity* full = MakeWater(WaterEntity::kLayoutFull, 100.0f);
  EXPECT_EQ(WaterEntity::GetRightWater(), full);
  right->SetAlive(false);  // no longer registered: the full water stays
  EXPECT_EQ(WaterEntity::GetRightWater(), full);
  full->SetAlive(false);
  EXPECT_EQ(WaterEntity::GetLeftWater(), nullptr);
  EXPECT_EQ(WaterEntity::GetRightWater(), nullptr);
  world.Step(40);
  EXPECT_EQ(world.CountOf(WaterEntity::kTypeId), 0u);

  // A water deleted without being killed (shutdown) gives its slots up too.
  MakeWater(WaterEntity::kLayoutFull, 100.0f);
  // DeleteAllEntities deletes without killing first, and the slots are emptied anyway.
  world.root().DeleteAllEntities();
  EXPECT_EQ(WaterEntity::GetLeftWater(), nullptr);
  EXPECT_EQ(BaseEntity::GetWaterHeightAt(0, 0), -240.0f);
}

TEST_F(WaterTest, AWaterSetUpAgainAfterItsDeathKeepsOneSurface) {
  // Killing clears the initialisation, so Init runs again. It keeps a single live surface for the
  // resource, takes the new level and logs nothing.
  WaterEntity* water = MakeWater(WaterEntity::kLayoutLeft, 100.0f);
  water->SetAlive(false);
  water->Init(WaterEntity::kLayoutLeft, 50.0f);
  EXPECT_EQ(world.graphics.LiveHandlesOf(WaterEntity::kResourceLeft).size(), 1u);
  EXPECT_EQ(water->GetLevel(), 50.0f);
  EXPECT_TRUE(world.graphics.LogLines().empty());
}

TEST_F(WaterTest, FreezingASideFreezesOnlyThatSidesWater) {
  WaterEntity* left = MakeWater(WaterEntity::kLayoutLeft, 100.0f);
  WaterEntity* right = MakeWater(WaterEntity::kLayoutRight, 100.0f);
  EXPECT_EQ(world.root().GetSide0Water(), left);
  EXPECT_EQ(world.root().GetSide1Water(), right);
  world.root().SendMessage(MSG_FREEZE_SIDE, 3, nullptr);  // player 3: the right half
  EXPECT_FALSE(left->IsFrozen());
  EXPECT_TRUE(right->IsFrozen());
  // In 12 ms the left water steps and has 3 ms to go, while the frozen right water takes no step.
  world.Step(12);
  EXPECT_EQ(left->GetStepTime(), 3);
  EXPECT_EQ(right->GetStepTime(), 0);
  world.root().SendMessage(MSG_UNFREEZE_SIDE, 1, nullptr);
  EXPECT_FALSE(right->IsFrozen());
}

}  // namespace
