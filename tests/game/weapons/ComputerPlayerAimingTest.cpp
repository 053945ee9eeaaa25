// The computer player's probes and trajectory searches through the real
// collision pass of the test world (each search step runs where the
// Player Task's update would, after the pass), the decision time the found
// solutions buy, and the debug sprites.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "AIWorldRig.h"
#include "app/GameSwitches.h"
#include "entities/CollisionManager.h"
#include "entities/WaterEntity.h"
#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerShared.h"
#include "weapons/ComputerPlayerState.h"
#include "weapons/RadiusCollisionChecker.h"

namespace {

constexpr float kPi = 3.14159265f;
const ZVector3 kGravity(0.0f, -300.0f, 0.0f);

TrajectoryParams Path(const ZVector3& start, const ZVector3& velocity, const ZVector3& accel,
                      float radius = 3.0f) {
  TrajectoryParams path;
  path.start = start;
  path.velocity = velocity;
  path.acceleration = accel;
  path.radius = radius;
  return path;
}

class ComputerPlayerAimingTest : public GameWorldTest {
 protected:
  void SetUp() override { rig.PlaceBoat(-150.0f); }

  // Runs 20 ms frames with the search step in each until it finishes;
  // the number of frames, or -1 when it did not finish within the limit.
  int RunSearch(const std::function<bool()>& step, int limit = 400) {
    int frames = -1;
    int frame = 0;
    rig.EachFrame([&] {
      if (frames < 0 && step()) frames = frame;
    });
    for (; frame < limit && frames < 0; ++frame) world.Step(20);
    rig.EachFrame(nullptr);
    return frames;
  }
  ComputerPlayerState& state() { return rig.state; }

  AIWorldRig rig{world};
};

TEST_F(ComputerPlayerAimingTest, TheProbePoolIsMadeOnceAndIgnoresProbesCharactersAndBoats) {
  state().CreateProbes();
  ASSERT_EQ(world.CountOf(ComputerPlayerState::kProbeType), 200u);
  state().CreateProbes();
  EXPECT_EQ(world.CountOf(ComputerPlayerState::kProbeType), 200u);
  auto* probe = dynamic_cast<RadiusCollisionChecker*>(state().GetProbe(0));
  ASSERT_NE(probe, nullptr);
  EXPECT_FALSE(probe->IsEnabled());
  std::vector<int32_t> ignored = {1155, 1157};
  for (int type = 1201; type <= 1209; ++type) ignored.push_back(type);
  for (int type = 1211; type <= 1219; ++type) ignored.push_back(type);
  EXPECT_EQ(probe->GetIgnoredTypes(), ignored);
  state().KillProbes();
  world.Step(20);
  EXPECT_EQ(world.CountOf(ComputerPlayerState::kProbeType), 0u);
  EXPECT_EQ(state().GetProbe(0), nullptr);

  // Probes outlive the end of a game: they go with their computer player.
  state().CreateProbes();
  ASSERT_EQ(world.CountOf(ComputerPlayerState::kProbeType), 200u);
  rig.owned.reset();
  world.Step(20);
  EXPECT_EQ(world.CountOf(ComputerPlayerState::kProbeType), 0u);
}

TEST_F(ComputerPlayerAimingTest, APathThatHitsNothingForThreeSecondsIsClear) {
  // High over the half, straight along x, nothing in the way.
  const TrajectoryParams path = Path(ZVector3(-280.0f, 200.0f, 0.0f), ZVector3(60.0f, 0, 0),
                                     ZVector3(0, 0, 0));
  const std::vector<EntityRef> none;
  const int traced = RunSearch([&] { return state().TraceTrajectory(none, path); });
  ASSERT_GE(traced, 1);
  EXPECT_EQ(state().m_resultEntity.Get(), nullptr);
  EXPECT_EQ(state().m_searchSuccess, 0);
  EXPECT_GE(state().m_resultTime, 3.0f);
  EXPECT_EQ(state().m_searchDone, 1);

  const int checked = RunSearch([&] { return state().CheckTrajectoryClear(none, path); });
  ASSERT_GE(checked, 1);
  EXPECT_EQ(state().m_searchSuccess, 1);
  EXPECT_EQ(state().m_resultEntity.Get(), nullptr);
  // The long march flies 200 probes a frame: it gets there sooner.
  EXPECT_LT(checked, traced);
  for (int i = 0; i < ComputerPlayerState::kProbes; ++i) {
    EXPECT_FALSE(dynamic_cast<RadiusCollisionChecker*>(state().GetProbe(i))->IsEnabled());
  }
}

TEST_F(ComputerPlayerAimingTest, ProbesPassThroughTheCharacterAndBoatAndStopAtTheWater) {
  // Straight down through the character and the boat into the water.
  const TrajectoryParams path =
      Path(ZVector3(-150.0f, 0.0f, 0.0f), ZVector3(0.0f, -100.0f, 0.0f), ZVector3(0, 0, 0));
  BaseEntity* water = world.EntitiesOf(WaterEntity::kTypeId).front();
  ASSERT_GE(RunSearch([&] { return state().TraceTrajectory({}, path); }), 1);
  EXPECT_EQ(state().m_resultEntity.Get(), water);
  EXPECT_EQ(state().m_searchSuccess, 0);

  // The water as the target: a hit.
  ASSERT_GE(RunSearch([&] { return state().TraceTrajectory({EntityRef(water)}, path); }), 1);
  EXPECT_EQ(state().m_resultEntity.Get(), water);
  EXPECT_EQ(state().m_searchSuccess, 1);
  EXPECT_GT(state().m_resultTime, 1.0f);

  // The clear check stops there too (its first 200 placements cover the
  // whole 3 s, which it reads before it ends), with its impact angle
  // (straight down); with the water excluded it flies on to the floor of
  // the field.
  ASSERT_GE(RunSearch([&] { return state().CheckTrajectoryClear({}, path); }), 1);
  EXPECT_EQ(state().m_resultEntity.Get(), water);
  EXPECT_EQ(state().m_searchSuccess, 0);
  EXPECT_NEAR(state().m_impactAngle, kPi / 2.0f, 1e-4f);
  ASSERT_GE(RunSearch([&] { return state().CheckTrajectoryClear({EntityRef(water)}, path); }), 1);
  ASSERT_NE(state().m_resultEntity.Get(), nullptr);
  EXPECT_EQ(state().m_resultEntity.Get()->GetTypeId(), CollisionManager::kBottomWallType);
  EXPECT_EQ(state().m_searchSuccess, 0);
  EXPECT_NEAR(state().m_resultPoint.y, -240.0f, 1e-3f);
}

TEST_F(ComputerPlayerAimingTest, AStillPathEndsWithoutATarget) {
  // No velocity and no acceleration: the march never gets one radius on,
  // and each step's halving search ends after its bound.
  const TrajectoryParams path = Path(ZVector3(-200.0f, 200.0f, 0.0f), ZVector3(0, 0, 0),
                                     ZVector3(0, 0, 0));
  EXPECT_EQ(RunSearch([&] { return state().TraceTrajectory({}, path); }, 10), 2);
  EXPECT_EQ(state().m_resultEntity.Get(), nullptr);
}

TEST_F(ComputerPlayerAimingTest, ReverseVolleysStartWithFourProbesAndNeverPassThePool) {
  const TrajectoryParams shot = Path(ZVector3(-150.0f, 150.0f, 0.0f), ZVector3(400.0f, 0, 0), kGravity);
  std::vector<int> volleys;
  const int frames = RunSearch(
      [&] {
        const bool done = state().FindReverseTrajectory({}, shot);
        volleys.push_back(state().m_lastVolley);
        return done;
      },
      2000);
  ASSERT_GE(frames, 2) << "the search did not end";
  ASSERT_GE(volleys.size(), 2u);
  EXPECT_EQ(volleys[0], 0);  // the restart places nothing
  EXPECT_EQ(volleys[1], 4);
  int largest = 0;
  for (int volley : volleys) largest = std::max(largest, volley);
  EXPECT_LE(largest, 200);
  EXPECT_GT(largest, 4);
  EXPECT_EQ(state().m_reverseRestart, 1);
}

TEST_F(ComputerPlayerAimingTest, OutwardProbesResolveTheirSectorsWithoutASolution) {
  float lo = 0.0f;
  float hi = 0.0f;
  state().GetSafeRange(0, &lo, &hi);
  // A target beyond the left end of the safe range: the first volley's two
  // left-going probes are gone outward.
  const TrajectoryParams shot = Path(ZVector3(lo - 5.0f, 150.0f, 0.0f), ZVector3(400.0f, 0, 0), kGravity);
  int calls = 0;
  rig.EachFrame([&] {
    if (calls++ < 3) state().FindReverseTrajectory({}, shot);
  });
  world.Step(20);  // restart
  world.Step(20);  // the first volley placed
  EXPECT_EQ(state().m_lastVolley, 4);
  world.Step(20);  // read after the pass
  rig.EachFrame(nullptr);
  const float quarter = kPi / 4.0f;
  ASSERT_EQ(state().m_unexplored.Size(), 2u);
  EXPECT_NEAR(state().m_unexplored.entries[0].lo, 0.0f, 1e-4f);
  EXPECT_NEAR(state().m_unexplored.entries[0].hi, quarter, 1e-4f);
  EXPECT_NEAR(state().m_unexplored.entries[1].lo, 7.0f * quarter, 1e-4f);
  EXPECT_NEAR(state().m_unexplored.entries[1].hi, 2.0f * kPi, 1e-4f);
  EXPECT_EQ(state().m_searchSuccess, 0);
}

TEST_F(ComputerPlayerAimingTest, AnEquallyNearLandingReplacesTheBestOne) {
  // A target in the open; after the first volley each probe is told it
  // touched the water at a chosen point before the search reads it.
  const TrajectoryParams shot = Path(ZVector3(-150.0f, 150.0f, 0.0f), ZVector3(400.0f, 0, 0), kGravity);
  BaseEntity* water = world.EntitiesOf(WaterEntity::kTypeId).front();
  const float x = rig.player.GetCharacterEntity()->GetPosition().x;
  const float landings[4] = {x + 30.0f, x - 30.0f, x + 50.0f, x - 31.0f};
  int calls = 0;
  rig.EachFrame([&] {
    if (calls == 2) {
      for (int i = 0; i < 4; ++i) {
        const ZVector3 point(landings[i], -140.0f, 0.0f);
        const ZVector3 up(0.0f, 1.0f, 0.0f);
        state().GetProbe(i)->OnCollision(water, &point, &up);
      }
    }
    if (calls++ < 3) state().FindReverseTrajectory({}, shot);
  });
  state().m_decisionTimeout = 1.0f;
  world.Run(3, 20);
  rig.EachFrame(nullptr);
  ASSERT_EQ(state().m_searchSuccess, 1);
  // Probe 0 first, probe 1 as near (ties replace), probes 2 and 3 farther.
  EXPECT_EQ(state().GetBestLandingPoint().x, landings[1]);
  EXPECT_EQ(state().m_previousBest.landingPoint.x, landings[0]);
  EXPECT_EQ(state().m_bestSolution.landingEntity.Get(), water);
  // Each of the two solutions taken bought the decision 2 s.
  EXPECT_FLOAT_EQ(state().m_decisionTimeout, 1.0f + 2.0f * 2.0f);
  // The second probe's direction (3 pi / 4) and its flight from the target.
  const FiringSolution& best = state().m_bestSolution;
  EXPECT_NEAR(best.shot.velocity.x, 400.0f * std::cos(3.0f * kPi / 4.0f), 1e-2f);
  EXPECT_NEAR(best.shot.velocity.y, 400.0f * std::sin(3.0f * kPi / 4.0f), 1e-2f);
  EXPECT_EQ(best.shot.start, shot.start);
  EXPECT_EQ(best.shot.acceleration, kGravity);
  EXPECT_GT(best.flightTime, 0.0f);
  EXPECT_EQ(state().m_unexplored.Size(), 0u);
}

TEST_F(ComputerPlayerAimingTest, WithoutASpeedOrAnAccelerationTheSearchStillEnds) {
  const TrajectoryParams still = Path(ZVector3(-150.0f, 150.0f, 0.0f), ZVector3(0, 0, 0), kGravity);
  EXPECT_TRUE(state().FindReverseTrajectory({}, still));
  EXPECT_EQ(state().m_searchSuccess, 0);
  EXPECT_EQ(state().m_reverseRestart, 1);

  // No acceleration: the flight time grows by r / s a volley.
  const TrajectoryParams straight =
      Path(ZVector3(-150.0f, 150.0f, 0.0f), ZVector3(400.0f, 0, 0), ZVector3(0, 0, 0));
  EXPECT_FALSE(state().FindReverseTrajectory({}, straight));
  const float first = state().m_reverseFlightTime;
  EXPECT_FALSE(state().FindReverseTrajectory({}, straight));
  EXPECT_NEAR(state().m_reverseFlightTime - first, 3.0f / 400.0f, 1e-6f);
  EXPECT_TRUE(std::isfinite(state().m_reverseFlightTime));
}

TEST_F(ComputerPlayerAimingTest, ASolutionAgainstABlockLandsInTheSafeRangeAndFliesBackToIt) {
  // One block over the left half's own water.
  rig.UseHalfWaters(100.0f);
  rig.PlaceBoat(-150.0f);
  rig.topY = 40.0f;
  rig.SetGrid(0, {"......R"});
  BaseEntity* block = rig.Cell(0, 6, 0);
  ASSERT_NE(block, nullptr);
  const ZVector3 target = block->GetPosition() - ZVector3(0.0f, 8.0f, 0.0f);
  const TrajectoryParams shot = Path(ZVector3(0, 0, 0), ZVector3(400.0f, 0, 0), kGravity);
  const std::vector<EntityRef> candidates = {EntityRef(block)};
  const int frames =
      RunSearch([&] { return state().FindReverseTrajectory(candidates, shot); }, 3000);
  ASSERT_GE(frames, 1) << "the search did not end";
  ASSERT_EQ(state().m_searchSuccess, 1);

  const FiringSolution& best = state().m_bestSolution;
  float lo = 0.0f;
  float hi = 0.0f;
  state().GetSafeRange(0, &lo, &hi);
  EXPECT_GE(best.landingPoint.x, lo);
  EXPECT_LE(best.landingPoint.x, hi);
  auto* water = dynamic_cast<WaterEntity*>(best.landingEntity.Get());
  ASSERT_NE(water, nullptr);
  EXPECT_FALSE(water->IsRightSide());
  EXPECT_EQ(best.shot.start, target);

  // The missile's flight law from the landing point, with the velocity of
  // the landing reversed, comes back past the target.
  const ZVector3 landing = best.shot.VelocityAt(best.flightTime);
  const TrajectoryParams back = Path(best.landingPoint, -landing, kGravity);
  float nearest = 1e30f;
  for (int i = 0; i <= 2000; ++i) {
    const float t = best.flightTime * 1.5f * static_cast<float>(i) / 2000.0f;
    const ZVector3 d = back.PointAt(t) - target;
    nearest = std::min(nearest, std::sqrt(d.x * d.x + d.y * d.y));
  }
  EXPECT_LE(nearest, shot.radius + 0.05f);
  EXPECT_NEAR(best.impactAngle, ImpactAngleOf(landing), 1e-5f);
}

TEST_F(ComputerPlayerAimingTest, DebugSpritesAreDrawnOnlyUnderTheirDisplay) {
  const ZVector3 start(-150.0f, 0.0f, 0.0f);
  state().ShowTrajectory(start, ZVector3(100, 100, 0), kGravity);
  EXPECT_EQ(world.graphics.CreatedCount(ComputerPlayerState::kDotResource), 0);

  g_AiDisplayFlags[ComputerPlayerState::kPredictedTrajectoryDisplay] = 1;
  state().ShowTrajectory(start, ZVector3(100, 100, 0), kGravity);
  const std::vector<int32_t> dots = world.graphics.LiveHandlesOf(ComputerPlayerState::kDotResource);
  ASSERT_EQ(dots.size(), 300u);
  EXPECT_EQ(world.graphics.LiveHandlesOf(ComputerPlayerState::kLineResource).size(), 300u);
  EXPECT_EQ(world.graphics.LiveHandlesOf(ComputerPlayerState::kMarkerResource).size(), 20u);
  EXPECT_EQ(world.graphics.GetBin(ComputerPlayerState::kDotResource).first, 29);
  // Dot 25 one second along the path.
  const auto& dot = world.graphics.Get(dots[25]);
  EXPECT_TRUE(dot.visible);
  EXPECT_NEAR(dot.position.x, -150.0f + 100.0f, 1e-3f);
  EXPECT_NEAR(dot.position.y, 100.0f - 150.0f, 1e-3f);

  const ComputerPlayerState::Colour red = ComputerPlayerState::kRed;
  state().DrawDot(3, start, &red, 2.0f);
  EXPECT_EQ(world.graphics.Get(dots[3]).colour, (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(world.graphics.Get(dots[3]).scale, ZVector3(1.0f, 1.0f, 1.0f));
  state().ClearDots(false);
  for (int32_t handle : dots) EXPECT_FALSE(world.graphics.Get(handle).visible);
  EXPECT_EQ(world.graphics.Get(dots[3]).colour, (std::array<uint8_t, 4>{255, 255, 255, 255}));

  // A line from (0, 0) to (30, 40): 50 long, at its middle, turned by
  // -atan(4 / 3).
  state().DrawDebugLine(7, ZVector3(0, 0, 0), ZVector3(30, 40, 0), nullptr, 2.0f);
  const int32_t line = world.graphics.LiveHandlesOf(ComputerPlayerState::kLineResource)[7];
  EXPECT_EQ(world.graphics.Get(line).position, ZVector3(15, 20, 0));
  EXPECT_EQ(world.graphics.Get(line).scale, ZVector3(50, 2, 1));
  EXPECT_NEAR(world.graphics.Get(line).rotation.z, -std::atan(4.0f / 3.0f), 1e-5f);
  state().HideDebugLines();
  EXPECT_FALSE(world.graphics.Get(line).visible);
}

TEST(ComputerPlayerSpritesTest, ANewWorldMakesItsOwnSprites) {
  for (int run = 0; run < 2; ++run) {
    GameTestWorld world;
    AIWorldRig rig(world);
    rig.state.DrawDot(0, ZVector3(0, 0, 0), nullptr, 1.0f);
    EXPECT_EQ(world.graphics.CreatedCount(ComputerPlayerState::kDotResource), 300) << run;
  }
}

}  // namespace
