// The weapons' part of the computer player, with the real Player Task, its
// computer player made through the registered hook, its real character and
// boat, and grids from fixtures: the weapon base's step machines and their
// operations (the target, the aim's evaluation, the angle for a charge, the
// firing-location search, the straight-up shot), and each weapon class's
// shot counts and steps.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "AIWorldRig.h"
#include "WeaponTestRig.h"
#include "ZuvLogCapture.h"
#include "entities/CharacterEntity.h"
#include "entities/LandBlockEntity.h"
#include "entities/PowerBarEntity.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "weapons/BaseWeapon.h"
#include "weapons/AITuningIds.h"
#include "weapons/BazookaWeapon.h"
#include "weapons/ComputerPlayerShared.h"
#include "weapons/ComputerPlayerState.h"
#include "weapons/DynamiteWeapon.h"
#include "weapons/GrenadeWeapon.h"
#include "weapons/LaserWeapon.h"
#include "weapons/ShotgunWeapon.h"
#include "weapons/UtilityWeapons.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi / 2.0f;
// The boat's x for every test; SetUp places it here, and the narrow safe range in the bazooka
// dispose test is built as 60 either side of it.
constexpr float kBoatX = -150.0f;

// One instruction as the tests compare it.
struct Step {
  int type;
  // Holds an empty string where the instruction's label is null (see Steps), so a missing label
  // compares equal to "".
  std::string label;
  bool committed;
  // The defaulted comparison checks type, label and committed flag together, so a wrong label or a
  // lost committed flag fails a stack comparison as surely as a wrong type.
  bool operator==(const Step&) const = default;
};

// Found by GoogleTest through argument-dependent lookup, so a failed Steps() comparison prints
// each entry with its instruction name instead of raw bytes.
void PrintTo(const Step& step, std::ostream* out) {
  *out << "{" << AIInstructionName(step.type) << ", \"" << step.label << "\", "
       << (step.committed ? "committed" : "-") << "}";
}

// Each test starts with the boat at kBoatX and the character holding its weapon in the aiming
// state; the helpers read and rewrite the computer player's instruction stack, whose last element
// is the top.
class WeaponAITest : public GameWorldTest {
 protected:
  void SetUp() override {
    rig.PlaceBoat(kBoatX);
    // An ASSERT in SetUp ends the test before its body runs, so no test body sees a character that
    // never reached aiming.
    ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, Character()));
  }

  // Dereferenced without a check; it relies on the player having a character, which SetUp's aiming
  // run already needs.
  CharacterEntity& Character() { return *rig.player.GetCharacter(); }
  // The weapon held at the time of the call, so it changes after HoldFromStack; the dispose test
  // asserts that the one held after SetUp is the bazooka.
  BaseWeapon& Weapon() { return *Character().GetHeldWeapon(); }
  ComputerPlayerState& State() { return rig.state; }
  // A reference into the live state, so tests can index and read the top with back() right after a
  // weapon call.
  std::vector<AIInstruction>& Stack() { return rig.state.GetInstructions(); }

  ZVector3 Pivot() {
    // GetPivotPosition fills an out parameter, so the vector is declared first and returned by
    // value.
    ZVector3 pivot;
    Weapon().GetPivotPosition(pivot);
    return pivot;
  }
  ZVector3 Aim() {
    ZVector3 aim = Weapon().GetAimDirection();
    // The depth component is dropped and the rest renormalised, so the aim is a unit vector in the
    // x-y plane that can be compared with the 2D targets and angles the tests build.
    aim.z = 0.0f;
    aim.SafeNormalize();
    return aim;
  }

  // The stack from the bottom up.
  std::vector<Step> Steps() {
    std::vector<Step> steps;
    for (const AIInstruction& i : Stack()) {
      // A null label becomes "" because a std::string cannot be built from a null pointer; the
      // integer committed field becomes a bool.
      steps.push_back({i.type, i.label ? i.label : "", i.committed != 0});
    }
    return steps;
  }
  // For checks where only the order of instruction types matters and the labels would only add
  // noise.
  std::vector<int> Types() {
    std::vector<int> types;
    for (const AIInstruction& i : Stack()) types.push_back(i.type);
    return types;
  }
  // The stack holds only the instruction.
  void Only(const AIInstruction& instruction) {
    // Truncating to 0 empties the stack; the pushed instruction carries the label "Test.", which
    // is how the expected stacks tell the test's own instruction from the ones a weapon pushed.
    State().TruncateInstructions(0);
    State().PushInstruction(instruction, "Test.");
  }

  // The reachable edges of the player's cells: every cell 0 but the listed
  // ones, and the player's reachability taken as up to date.
  void SetReachable(const std::vector<std::pair<int, int>>& cells, EdgeMask mask = kAllEdges) {
    // The grid's width and height give the number of cells, one edge mask per cell.
    const BlockGrid grid = State().QueryBlockGrid(0);
    std::vector<EdgeMask>& masks = g_AIAnalysis.reachability[0];
    // Every cell is first set to 0, so any cell not listed counts as having no reachable edge.
    masks.assign(static_cast<size_t>(grid.width * grid.height), 0);
    // Cells are stored row after row: cell (col, row) sits at col + row * width, so in a 5-wide
    // grid (2, 2) is index 12 and in an 8-wide grid (6, 0) is index 6.
    for (const auto& [col, row] : cells) masks[static_cast<size_t>(col + row * grid.width)] = mask;
    // Marking player 0's first reachability entry valid is what lets the hand-written masks stand
    // as the current analysis.
    g_AiAnalysisMarks.SetValid(0, AiAnalysisMarks::kReachableFirst, true);
  }

  // Aims up as far as the character goes and waits for the aim to settle.
  void AimStraightUp() {
    // 60 frames of 40 ms give 2.4 s of aim input; AimAtPointEvaluation then asserts that the aim's
    // x is exactly 0, so this is long enough to reach the top of the aim's range.
    for (int i = 0; i < 60; ++i) {
      Character().AimUp();
      world.Step(40);
    }
  }
  // The character pushes the weapon on its stack, swaps to it and aims it.
  bool HoldFromStack(int type) {
    // The second argument is passed as it stands; after the swap the held weapon changes only over
    // later frames.
    Character().PushWeapon(type, 2);
    Character().SwapWeapon();
    // Waits up to 200 frames of 40 ms (8 s) for the swap to finish, stopping as soon as the held
    // weapon has the wanted type.
    for (int i = 0; i < 200 && Weapon().GetTypeId() != type; ++i) world.Step(40);
    // False if the swap never finished or the new weapon never reached aiming, so callers can
    // ASSERT on it.
    return Weapon().GetTypeId() == type && WeaponTestRig::RunUntilAiming(world, Character());
  }

  void SetDivisor(float divisor) {
    // Writes the divisor that GetAIFullSpeed reads; the first test shows the full speed is 100
    // divided by it.
    world.store.SetValue(GameDataStore::kKindFloat, PowerBarEntity::kDivisorValue, false, &divisor);
  }

  // Built after the base fixture's world, which it takes by reference; player 0 is the side whose
  // state, grid and safe range the tests change.
  AIWorldRig rig{world, 0, 1201, AIWorldRig::kTaskState};
};

TEST_F(WeaponAITest, TheFullLaunchSpeedTakesAMissingOrNonPositiveDivisorAs1) {
  // Each pair is a divisor and the full speed it gives: 100 / 0.25 = 400 and 100 / 2 = 50, while 0
  // and -2 both fall back to 100, as a divisor of 1 would.
  const std::pair<float, float> cases[] = {{0.25f, 400.0f}, {0.0f, 100.0f}, {-2.0f, 100.0f}, {2.0f, 50.0f}};
  for (const auto& [divisor, speed] : cases) {
    SetDivisor(divisor);
    EXPECT_FLOAT_EQ(BaseWeapon::GetAIFullSpeed(), speed) << divisor;
  }
  // A store with no divisor entry at all: the speed again falls back to 100.
  GameDataStore empty;
  g_GameDataStore = &empty;
  EXPECT_FLOAT_EQ(BaseWeapon::GetAIFullSpeed(), 100.0f);
  // Restores the world's store. EXPECT failures do not end the test, so this line runs even when
  // the check above fails.
  g_GameDataStore = &world.store;
}

TEST_F(WeaponAITest, TheTargetOfEachInstruction) {
  // A block centred at (10, 50); hitting it directly aims 8 below its centre, at (10, 42).
  LandBlockEntity* block = WeaponTestRig::PlaceBlock(world, 2, ZVector3(10.0f, 50.0f, 0.0f));
  BaseEntity* boat = rig.player.GetBoatEntity();
  struct Case {
    const char* what;
    AIInstruction instruction;
    bool has;
    ZVector3 target;
  };
  const Case cases[] = {
      {"a point", AIInstruction::FireAtPoint(ZVector3(1, 2, 3)), true, ZVector3(1, 2, 3)},
      {"a block is met from below", AIInstruction::HitObjectDirectly(block), true,
       ZVector3(10, 42, 0)},
      {"the first candidate", AIInstruction::HitOneOf({EntityRef(boat), EntityRef(block)}), true,
       boat->GetPosition()},
      {"no candidates", AIInstruction::HitOneOf({}), false, ZVector3()},
      {"another type", AIInstruction::Wait(10), false, ZVector3()},
  };
  for (const Case& c : cases) {
    // Filled with -1 so that a call which writes nothing would not match a zero target.
    ZVector3 target(-1, -1, -1);
    EXPECT_EQ(BaseWeapon::GetAITarget(c.instruction, &target), c.has) << c.what;
    if (c.has) {
      EXPECT_TRUE(target.IsAlmostEqual(c.target, 1e-4f)) << c.what;
    }
  }
  // A target that was deleted is no target.
  const AIInstruction hit = AIInstruction::HitObjectDirectly(block);
  block->SetAlive(false);
  world.root().ReapEntities();
  ZVector3 target;
  EXPECT_FALSE(BaseWeapon::GetAITarget(hit, &target));
}

TEST_F(WeaponAITest, AimEvaluationCodes) {
  // Codes returned by AIEvaluateAim: 0 on the path, 1 for an aim with no x movement, 2 steeply
  // above and behind, 3 short, 4 steeply above and ahead, 5 out of reach, 6 no target.
  const ZVector3 p = Pivot();
  const ZVector3 u = Aim();
  // The cases below assume the aim faces right and upwards at about 45 degrees, as it is after
  // SetUp.
  ASSERT_GT(u.x, 0.5f);  // facing right at about 45 degrees
  ASSERT_GT(u.y, 0.5f);
  // A point on the path along the aim at half the full speed (400).
  const float speed = BaseWeapon::GetAIFullSpeed();
  ASSERT_FLOAT_EQ(speed, 400.0f);
  // The gravity term 150 t² is half of an acceleration of 300. At t = 0.2 s a launch at half of
  // 400 travels 200 * 0.2 = 40 along the aim and drops 150 * 0.04 = 6, which gives a point that
  // half power reaches exactly.
  const float t = 0.2f;
  const ZVector3 halfPower = p + u * (0.5f * speed * t) + ZVector3(0.0f, -150.0f * t * t, 0.0f);
  struct Case {
    const char* what;
    AIInstruction top;
    int code;
  };
  const Case cases[] = {
      {"on the path at half charge", AIInstruction::FireAtPoint(halfPower), 0},
      {"steeply above, behind", AIInstruction::FireAtPoint(p + ZVector3(-10, 100, 0)), 2},
      {"steeply above, ahead", AIInstruction::FireAtPoint(p + ZVector3(10, 100, 0)), 4},
      {"far ahead a little lower: short", AIInstruction::FireAtPoint(p + ZVector3(1000, -10, 0)), 3},
      {"far ahead and high: out of reach", AIInstruction::FireAtPoint(p + ZVector3(1000, 500, 0)), 5},
      {"no target", AIInstruction::Wait(100), 6},
  };
  for (const Case& c : cases) {
    Only(c.top);
    EXPECT_EQ(Weapon().AIEvaluateAim(rig.player), c.code) << c.what;
  }
  // Evaluating the on-path point again and then reading m_neededPower shows that the evaluation
  // also stores the charge fraction it found: 200 / 400 = 0.5.
  Only(cases[0].top);
  Weapon().AIEvaluateAim(rig.player);
  EXPECT_NEAR(State().m_neededPower, 0.5f, 1e-3f);

  // Aimed straight up the aim crosses no x.
  AimStraightUp();
  ASSERT_EQ(Aim().x, 0.0f);
  // Any target 50 to the side gives code 1 once the aim has no x component.
  Only(AIInstruction::FireAtPoint(Pivot() + ZVector3(50, 0, 0)));
  EXPECT_EQ(Weapon().AIEvaluateAim(rig.player), 1);
}

TEST_F(WeaponAITest, TheAngleSearchStopsAtTheFirstChargeThatReaches) {
  // With the divisor at 0.1 the full speed is 100 / 0.1 = 1000, so the charges 0.25, 0.5, 0.75 and
  // 1 launch at 250, 500, 750 and 1000.
  SetDivisor(0.1f);  // a full charge launches at 1000
  const ZVector3 p = Pivot();
  struct Case {
    float dx;
    float dy;
    float speed;  // of the first charge that reaches, 0 for none
  };
  // The farthest a launch at speed v can reach on level ground is v² / 300: 250 reaches about 208,
  // which covers dx 100; 500 reaches about 833, which covers 300; 750 reaches 1875, short of 2000,
  // so 1000 is needed; 1000 reaches about 3333, so 5000 is reached by no charge.
  const Case cases[] = {{100, 0, 250}, {-150, 30, 250}, {300, 0, 500}, {2000, 0, 1000}, {0, 50, 0},
                        {5000, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    const ZVector3 target = p + ZVector3(c.dx, c.dy, 0.0f);
    Only(AIInstruction::FireAtPoint(target));
    // Step 3 is the angle search; m_angleSearchTried is cleared so that each case runs the search
    // once.
    State().m_weaponAIStep = 3;
    State().m_angleSearchTried = 0;
    Weapon().AIFireAtPoint(rig.player);
    EXPECT_EQ(State().m_angleSearchTried, 1);
    if (c.speed == 0.0f) {
      // With no charge reaching the target the machine moves on to step 4, the location search,
      // and asks for it to start afresh (m_locationSearchStart 1), leaving only the processing
      // call above the instruction.
      EXPECT_EQ(Types(), (std::vector<int>{kAIFireAtPoint, kAIWeaponProcessing}));
      EXPECT_EQ(State().m_weaponAIStep, 4);
      EXPECT_EQ(State().m_locationSearchStart, 1);
      continue;
    }
    ASSERT_EQ(Types(), (std::vector<int>{kAIFireAtPoint, kAIWeaponProcessing, kAIAimToOnTrajectory}));
    // A reaching charge pushes an aim along the solved path and returns to step 2, where the aim
    // is evaluated again.
    EXPECT_EQ(State().m_weaponAIStep, 2);
    const TrajectoryParams& path = Stack().back().trajectory;
    EXPECT_FLOAT_EQ(Stack().back().param[0].AsFloat(), State().m_plannedAngle);
    EXPECT_NEAR(path.velocity.Magnitude(), c.speed, c.speed * 1e-4f);
    // The lower of the two elevations, and its path passes the target.
    EXPECT_GE(State().m_plannedAngle, 0.0f);
    EXPECT_LE(State().m_plannedAngle, kPi / 4.0f + 1e-4f);
    // The flight time is the horizontal distance over the horizontal speed; the height at that
    // time, with the 150 t² drop, must match the target within 0.05.
    const float time = std::fabs(c.dx) / path.velocity.x;
    EXPECT_NEAR(path.start.y + path.velocity.y * time - 150.0f * time * time, target.y, 0.05f);
  }

  // A target at the pivot's x is reached by no charge.
  Only(AIInstruction::FireAtPoint(p + ZVector3(0.0f, 10.0f, 0.0f)));
  // A target straight above the pivot gives no angle for any of the four charges.
  for (const float charge : {0.25f, 0.5f, 0.75f, 1.0f}) {
    EXPECT_FALSE(Weapon().AISolveAngleForPower(rig.player, charge)) << charge;
  }
  // Tried once for the instruction: the next time the location search
  // follows at once.
  Only(AIInstruction::FireAtPoint(p + ZVector3(100.0f, 0.0f, 0.0f)));
  // m_angleSearchTried is still 1 from the search above, so step 3 does not search again and goes
  // straight to step 4.
  State().m_weaponAIStep = 3;
  Weapon().AIFireAtPoint(rig.player);
  EXPECT_EQ(Types(), (std::vector<int>{kAIFireAtPoint, kAIWeaponProcessing}));
  EXPECT_EQ(State().m_weaponAIStep, 4);
}

TEST_F(WeaponAITest, TheLocationSearchSlowsByAQuarterAndGivesUpBelow50) {
  const ZVector3 target(-100.0f, 100.0f, 0.0f);
  Only(AIInstruction::FireAtPoint(target));
  // Entering step 4 through SetAIStep also sets m_locationSearchStart, so the first round starts
  // at the initial speed.
  Weapon().SetAIStep(rig.player, 4, true);
  EXPECT_EQ(State().m_locationSearchStart, 1);
  std::vector<float> speeds;
  for (int round = 0; round < 6; ++round) {
    // Each round keeps only the instruction at the bottom and clears m_searchSuccess, so every
    // search counts as failed and the next one is slower.
    State().TruncateInstructions(1);
    State().m_searchSuccess = 0;
    Weapon().AIFireAtPoint(rig.player);
    // A stack of one means the search gave up and pushed nothing.
    if (Stack().size() == 1) break;
    ASSERT_EQ(Types(), (std::vector<int>{kAIFireAtPoint, kAIWeaponProcessing, kAIFindTrajectory}));
    EXPECT_STREQ(Stack()[1].label, "Base Weapon - calc loc.");
    EXPECT_STREQ(Stack()[2].label, "Base Weapon - calc loc.");
    const TrajectoryParams& path = Stack()[2].trajectory;
    // The searched path starts at the target, not at the pivot, and uses the same downward
    // acceleration of 300.
    EXPECT_TRUE(path.start.IsAlmostEqual(target, 1e-4f));
    EXPECT_FLOAT_EQ(path.acceleration.y, -300.0f);
    EXPECT_FLOAT_EQ(path.radius, Weapon().GetAIProbeRadius());
    speeds.push_back(path.velocity.x);
  }
  // The speeds fall by a quarter each round: 150, 112.5, 84.375, 63.28; the next one, 63.28 * 0.75
  // = 47.46, is below 50, so the fifth round pushes nothing and ends the loop.
  ASSERT_EQ(speeds.size(), 4u);
  EXPECT_FLOAT_EQ(speeds[0], 150.0f);
  EXPECT_FLOAT_EQ(speeds[1], 112.5f);
  EXPECT_FLOAT_EQ(speeds[2], 84.375f);
  EXPECT_NEAR(speeds[3], 63.28f, 0.01f);
  // Given up at 47.46: the weapon reports that it cannot, and the next
  // search starts afresh.
  EXPECT_NEAR(State().m_searchSpeed, 47.46f, 0.01f);
  // Step 6 with a false result is how the weapon reports failure, and the start flag is set again
  // for the next search.
  EXPECT_EQ(State().m_weaponAIStep, 6);
  EXPECT_FALSE(Weapon().GetAIResult());
  EXPECT_EQ(State().m_locationSearchStart, 1);
}

TEST_F(WeaponAITest, AFoundFiringPlaceInsideTheSafeRangeIsTakenAndOneOutsideIsNot) {
  float lo = 0.0f;
  float hi = 0.0f;
  State().GetOwnSafeRange(&lo, &hi);
  for (const bool inside : {true, false}) {
    SCOPED_TRACE(inside);
    Only(AIInstruction::FireAtPoint(ZVector3(-100.0f, 100.0f, 0.0f)));
    Weapon().SetAIStep(rig.player, 4, true);
    // This first call starts the search at 150; the second call below reads its outcome.
    Weapon().AIFireAtPoint(rig.player);  // the search at 150
    State().TruncateInstructions(1);
    State().m_searchSuccess = 1;
    // A success with a landing point exactly at the upper end of the safe range is taken, and one
    // 1 unit beyond it is not, so the upper end counts as inside.
    State().m_previousBest.landingPoint = ZVector3(inside ? hi : hi + 1.0f, -140.0f, 0.0f);
    State().m_previousBest.shot.velocity = ZVector3(-80.0f, 60.0f, 0.0f);
    Weapon().AIFireAtPoint(rig.player);
    if (inside) {
      ASSERT_EQ(Types(), (std::vector<int>{kAIFireAtPoint, kAIWeaponProcessing, kAIAimAlongTrajectory}));
      // A taken place aims along the best shot found (x speed -80) and returns to step 2 to
      // evaluate the aim.
      EXPECT_FLOAT_EQ(Stack()[2].trajectory.velocity.x, -80.0f);
      EXPECT_EQ(State().m_weaponAIStep, 2);
      EXPECT_EQ(State().m_locationSearchStart, 1);
    } else {
      ASSERT_EQ(Types(), (std::vector<int>{kAIFireAtPoint, kAIWeaponProcessing, kAIFindTrajectory}));
      // An untaken place continues the search at the next speed, 150 * 0.75 = 112.5.
      EXPECT_FLOAT_EQ(Stack()[2].trajectory.velocity.x, 112.5f);
    }
  }
}

TEST_F(WeaponAITest, ABlockCloseAboveThatIsOpenFromBelowIsShotStraightUp) {
  // Blocks in row 0 (y 200): column 7 is about 3 units from the pivot's x,
  // column 6 about 27, column 5 about 51.
  rig.SetGrid(0, {".....RRR"});
  const ZVector3 pivot = Pivot();
  BaseEntity* near = rig.Cell(0, 7, 0);
  BaseEntity* within = rig.Cell(0, 6, 0);
  BaseEntity* far = rig.Cell(0, 5, 0);
  ASSERT_LT(std::fabs(near->GetPosition().x - pivot.x), 5.0f);
  ASSERT_LT(std::fabs(within->GetPosition().x - pivot.x), 50.0f);
  ASSERT_GT(std::fabs(far->GetPosition().x - pivot.x), 50.0f);
  // Bits 4 and 5 are the two edges this test uses as the lower ones; the second case shows that
  // bit 4 alone does not count as open from below.
  constexpr EdgeMask kBelow = (1 << 4) | (1 << 5);
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> open;
    EdgeMask mask;
    BaseEntity* shot;
  };
  const Case cases[] = {
      {"the nearest open block", {{7, 0}, {6, 0}}, kBelow, near},
      {"one lower edge is not enough", {{7, 0}, {6, 0}}, 1 << 4, nullptr},
      {"within 50", {{6, 0}, {5, 0}}, kAllEdges, within},
      {"beyond 50", {{5, 0}}, kAllEdges, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetReachable(c.open, c.mask);
    // The candidates are listed farthest first; the choice is made by distance from the pivot's x,
    // not by list order.
    Only(AIInstruction::HitOneOf({EntityRef(far), EntityRef(within), EntityRef(near)}));
    // The straight-up shot is tried whatever the step is; 6 shows that even a finished step does
    // not block it.
    State().m_weaponAIStep = 6;  // whatever the step
    Weapon().AIHitObject(rig.player);
    if (!c.shot) {
      // When no block is chosen the stack is left exactly as it was.
      EXPECT_EQ(Types(), std::vector<int>{kAIHitOneOf});
      continue;
    }
    // A chosen block replaces the whole stack: the aim straight up along the path on top and a
    // full charge below it, both labelled for the hit-object search.
    ASSERT_EQ(Steps(), (std::vector<Step>{{kAIFirePower, "Base Weapon - hit object.", false},
                                          {kAIAimToOnTrajectory, "Base Weapon - hit object.", false}}));
    EXPECT_FLOAT_EQ(Stack()[0].param[0].AsFloat(), 1.0f);
    EXPECT_FLOAT_EQ(Stack()[1].param[0].AsFloat(), kHalfPi);
    const TrajectoryParams& path = Stack()[1].trajectory;
    // The path starts at the block's x and the pivot's height, with a speed of 10000 upwards and a
    // probe radius of 1.
    EXPECT_TRUE(path.start.IsAlmostEqual(ZVector3(c.shot->GetPosition().x, pivot.y, 0.0f), 1e-3f));
    EXPECT_TRUE(path.velocity.IsAlmostEqual(ZVector3(0.0f, 10000.0f, 0.0f), 1e-3f));
    EXPECT_FLOAT_EQ(path.acceleration.y, -300.0f);
    EXPECT_FLOAT_EQ(path.radius, 1.0f);
  }

  // The boat must stand where the pivot lies under the block: a block whose
  // place is outside the safe range is passed over (its move would only
  // wait and start the activity over).
  const float offset = Character().GetPosition().x - pivot.x;
  const float nearPlace = near->GetPosition().x + offset;
  const float withinPlace = within->GetPosition().x + offset;
  ASSERT_GT(nearPlace, withinPlace);
  const PlayerTask::Bounds bounds = rig.player.GetBounds();
  const float boatX = rig.player.GetBoatEntity()->GetPosition().x;
  // Clearing the dirty flag keeps the hand-written list as the safe range that GetOwnSafeRange
  // reports.
  g_AIAnalysis.safeDirty[0] = 0;
  g_AIAnalysis.safeList[0].Clear();
  // The added bounds.maxX - boatX moves the list's end so that the safe range's upper end falls
  // between the two places, as the asserts below confirm.
  g_AIAnalysis.safeList[0].Add(-320.0f, (nearPlace + withinPlace) / 2.0f + (bounds.maxX - boatX));
  float lo = 0.0f;
  float hi = 0.0f;
  State().GetOwnSafeRange(&lo, &hi);
  ASSERT_LT(withinPlace, hi);
  ASSERT_GT(nearPlace, hi);
  SetReachable({{7, 0}, {6, 0}}, kBelow);
  Only(AIInstruction::HitOneOf({EntityRef(near), EntityRef(within)}));
  Weapon().AIHitObject(rig.player);
  ASSERT_EQ(Types(), (std::vector<int>{kAIFirePower, kAIAimToOnTrajectory}));
  // The nearer block's place lies outside the safe range, so the farther one inside it is shot.
  EXPECT_FLOAT_EQ(Stack()[1].trajectory.start.x, within->GetPosition().x);
  // With no place under either, none.
  g_AIAnalysis.safeList[0].Clear();
  // With the upper end below both places neither block can be stood under, so the instruction is
  // left alone.
  g_AIAnalysis.safeList[0].Add(-320.0f, withinPlace - 1.0f + (bounds.maxX - boatX));
  Only(AIInstruction::HitOneOf({EntityRef(near), EntityRef(within)}));
  State().m_weaponAIStep = 6;
  Weapon().AIHitObject(rig.player);
  EXPECT_EQ(Types(), std::vector<int>{kAIHitOneOf});
}

TEST_F(WeaponAITest, TheObjectMachineWaitsForTheCharacterAndTurnsTheBoatFirst) {
  // The boat is at -150 facing right, so a block at x -250 is behind it.
  LandBlockEntity* behind = WeaponTestRig::PlaceBlock(world, 2, ZVector3(-250.0f, 100.0f, 0.0f));
  Only(AIInstruction::HitObjectDirectly(behind));
  Weapon().SetAIStep(rig.player, 0, true);
  int facing = -1;
  EXPECT_TRUE(Weapon().AINeedsTurn(rig.player, &facing));
  // Facing 0 is the side towards lower x, the same value the emergency shots use near the upper
  // end of the range.
  EXPECT_EQ(facing, 0);
  // Step 0 with a target behind pushes a processing call and a turn above the instruction, the
  // turn on top.
  Weapon().AIHitObject(rig.player);
  EXPECT_EQ(Steps(), (std::vector<Step>{{kAIHitObjectDirectly, "Test.", false},
                                        {kAIWeaponProcessing, "Base Weapon - hit object.", false},
                                        {kAITurnToFace, "Base Weapon - hit object.", false}}));
  EXPECT_EQ(Stack()[2].param[0].AsInt(), 0);

  // A target ahead: step 2 opens the aim search, without a check yet.
  LandBlockEntity* ahead = WeaponTestRig::PlaceBlock(world, 2, ZVector3(-50.0f, 100.0f, 0.0f));
  Only(AIInstruction::HitObjectDirectly(ahead));
  Weapon().SetAIStep(rig.player, 0, true);
  // Set to a non-zero value to show that opening the aim search resets the bounds to 0 and half
  // pi.
  State().m_aimLowerBound = 1.0f;
  Weapon().AIHitObject(rig.player);
  EXPECT_EQ(Types(), (std::vector<int>{kAIHitObjectDirectly, kAIWeaponProcessing}));
  EXPECT_EQ(State().m_weaponAIStep, 2);
  EXPECT_EQ(State().m_aimLowerBound, 0.0f);
  EXPECT_FLOAT_EQ(State().m_aimUpperBound, kHalfPi);

  // While the aim moves nothing but the next call is pushed.
  Only(AIInstruction::HitObjectDirectly(ahead));
  // One aim input and one 40 ms frame leave the aim still moving.
  Character().AimUp();
  world.Step(40);
  ASSERT_FALSE(Character().IsAimSettled());
  // While the aim has not settled step 2 pushes only the processing call for the next frame and
  // stays at 2.
  Weapon().AIHitObject(rig.player);
  EXPECT_EQ(Types(), (std::vector<int>{kAIHitObjectDirectly, kAIWeaponProcessing}));
  EXPECT_EQ(State().m_weaponAIStep, 2);
}

TEST_F(WeaponAITest, AReachableAimIsCheckedThenFiredWithTheChargeItNeeds) {
  const ZVector3 p = Pivot();
  const ZVector3 u = Aim();
  const float speed = BaseWeapon::GetAIFullSpeed();
  const float t = 0.2f;
  // The same half-power point as in the evaluation test: 40 along the aim and 6 down.
  const ZVector3 target = p + u * (0.5f * speed * t) + ZVector3(0.0f, -150.0f * t * t, 0.0f);
  Only(AIInstruction::FireAtPoint(target));
  Weapon().SetAIStep(rig.player, 2, true);
  Weapon().AIFireAtPoint(rig.player);
  ASSERT_EQ(Types(), (std::vector<int>{kAIFireAtPoint, kAIWeaponProcessing, kAICheckTrajectory,
                                       kAIShowTrajectory}));
  const TrajectoryParams& path = Stack()[2].trajectory;
  EXPECT_TRUE(path.start.IsAlmostEqual(p, 1e-3f));
  EXPECT_NEAR(path.velocity.Magnitude(), 0.5f * speed, 0.05f);
  // The checked path uses twice the probe radius and the half-power speed of 200.
  EXPECT_FLOAT_EQ(path.radius, 2.0f * Weapon().GetAIProbeRadius());
  EXPECT_EQ(State().m_weaponAIStep, 1);

  // The checked flight ended short of the point: the angle search next.
  State().TruncateInstructions(1);
  // A result point 1 ahead of the pivot lies short of the target, so the next step is the angle
  // search.
  State().m_resultPoint = p + ZVector3(1.0f, 0.0f, 0.0f);
  Weapon().AIFireAtPoint(rig.player);
  EXPECT_EQ(State().m_weaponAIStep, 3);
  // Beyond it: fire with the charge found.
  State().TruncateInstructions(1);
  Weapon().SetAIStep(rig.player, 1, true);
  // A result point 5 beyond the target moves the machine to step 5, which pushes the fire.
  State().m_resultPoint = target + ZVector3(5.0f, 0.0f, 0.0f);
  Weapon().AIFireAtPoint(rig.player);
  // Truncating before step 5 runs shows that the fire replaces everything above and including the
  // instruction.
  State().TruncateInstructions(1);
  EXPECT_EQ(State().m_weaponAIStep, 5);
  Weapon().AIFireAtPoint(rig.player);
  ASSERT_EQ(Steps(), (std::vector<Step>{{kAIFirePower, "Base Weapon - fire at point.", false}}));
  // The charge is the 0.5 found when the aim was evaluated.
  EXPECT_NEAR(Stack()[0].param[0].AsFloat(), 0.5f, 1e-3f);
  EXPECT_EQ(State().m_weaponAIStep, 6);
}

TEST_F(WeaponAITest, AnAimThatOvershootsOrFallsShortIsMovedHalfWay) {
  const ZVector3 p = Pivot();
  // The current elevation, about 45 degrees after SetUp, measured from the horizontal.
  const float angle = std::atan(std::fabs(Aim().y / Aim().x));
  // Short: the upper bound comes down to the aim, the aim half way to the
  // lower one; long: the lower bound comes up, the aim half way to the
  // upper one. An object overshot is aimed five degrees lower.
  struct Case {
    bool object;
    ZVector3 target;
    float aimTo;
  };
  // A block 108 above is hit 8 below its centre, at the same point as the point case above it, so
  // the point and object cases compare at the same target.
  LandBlockEntity* high = WeaponTestRig::PlaceBlock(world, 2, p + ZVector3(10.0f, 108.0f, 0.0f));
  // With the lower bound at 0.25 and the upper at half pi: a short point gives (angle + 0.25) / 2
  // and a point overshot gives (angle + half pi) / 2.
  const Case cases[] = {
      {false, p + ZVector3(1000.0f, -10.0f, 0.0f), (angle + 0.25f) / 2.0f},
      {false, p + ZVector3(10.0f, 100.0f, 0.0f), (angle + kHalfPi) / 2.0f},
      {true, p + ZVector3(10.0f, 100.0f, 0.0f), (angle + kHalfPi) / 2.0f},
  };
  for (const Case& c : cases) {
    if (c.object) {
      Only(AIInstruction::HitObjectDirectly(high));
    } else {
      Only(AIInstruction::FireAtPoint(c.target));
    }
    Weapon().SetAIStep(rig.player, 2, true);
    State().m_aimLowerBound = 0.25f;
    c.object ? Weapon().AIHitObject(rig.player) : Weapon().AIFireAtPoint(rig.player);
    ASSERT_EQ(Types().back(), kAIAimTo);
    EXPECT_NEAR(Stack().back().param[0].AsFloat(), c.aimTo, 1e-4f);
  }
  // Short for an object: five degrees down.
  LandBlockEntity* low = WeaponTestRig::PlaceBlock(world, 2, p + ZVector3(1000.0f, -2.0f, 0.0f));
  Only(AIInstruction::HitObjectDirectly(low));
  Weapon().SetAIStep(rig.player, 2, true);
  Weapon().AIHitObject(rig.player);
  ASSERT_EQ(Types().back(), kAIAimTo);
  // A short object is not halved: the aim goes 0.0872665 rad (5 degrees) below the current
  // elevation.
  EXPECT_NEAR(Stack().back().param[0].AsFloat(), angle - 0.0872665f, 1e-4f);
  EXPECT_STREQ(Stack().back().label, "Base Weapon - hit object.");
}

// --- The weapons' hooks ---

TEST_F(WeaponAITest, TheBazookasShotCountsTheColoursAroundItsTarget) {
  // Row 1 is shifted: the neighbours of (1, 1) are (0, 1), (2, 1), (1, 0),
  // (2, 0), (1, 2) and (2, 2).
  rig.SetGrid(0, {".GGR",
                  ".GYR",
                  "R..."});
  // The bazooka is created on its own, apart from the held weapon.
  auto* bazooka = world.Create<BazookaWeapon>(BazookaWeapon::kTypeId);
  ASSERT_NE(bazooka, nullptr);
  bazooka->SetColour(2);  // red
  struct Case {
    const char* what;
    BaseEntity* target;
    std::vector<int> counts;
  };
  // Counts by index: 1 yellow, 2 red, 3 green. Around the green (1, 1) are two more greens and one
  // yellow: green 3, yellow 1. Around the yellow (2, 1) are two greens and two reds, plus the
  // yellow itself: yellow 1, red 2, green 2. A red target, the bazooka's own colour, and the boat
  // count nothing.
  const Case cases[] = {
      {"a green block", rig.Cell(0, 1, 1), {0, 1, 0, 3, 0, 0, 0, 0, 0, 0}},
      {"a yellow block", rig.Cell(0, 2, 1), {0, 1, 2, 2, 0, 0, 0, 0, 0, 0}},
      {"a red block", rig.Cell(0, 3, 0), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"the boat", rig.player.GetBoatEntity(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    int counts[BaseWeapon::kShotCounts];
    // Filled with 7 so that each zero in the results shows the slot was written.
    std::fill(counts, counts + BaseWeapon::kShotCounts, 7);
    EXPECT_EQ(bazooka->EvaluateShot(&rig.player, c.target, counts), 0);
    EXPECT_EQ(std::vector<int>(counts, counts + BaseWeapon::kShotCounts), c.counts) << c.what;
  }
  // The shotgun counts its target's colour, the others nothing.
  auto* shotgun = world.Create<ShotgunWeapon>(ShotgunWeapon::kTypeId);
  auto* grenade = world.Create<GrenadeWeapon>(GrenadeWeapon::kTypeId);
  ASSERT_TRUE(shotgun && grenade);
  int counts[BaseWeapon::kShotCounts] = {};
  // The shotgun counts one block of the target's colour, green at index 3.
  shotgun->EvaluateShot(&rig.player, rig.Cell(0, 1, 1), counts);
  EXPECT_EQ(std::vector<int>(counts, counts + 10), (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
  // The array still holds the shotgun's 1 at index 3; its coming back all zero shows the grenade
  // writes zeros over every slot.
  grenade->EvaluateShot(&rig.player, rig.Cell(0, 1, 1), counts);
  EXPECT_EQ(std::vector<int>(counts, counts + 10), std::vector<int>(10, 0));
}

TEST_F(WeaponAITest, ABazookaToDisposeOfGoesForAReachableAnchorOnceThenFiresItAway) {
  rig.SetGrid(0, {".A...",
                  ".....",
                  "..AA."});
  ASSERT_EQ(Weapon().GetTypeId(), BazookaWeapon::kTypeId);
  auto& bazooka = static_cast<BazookaWeapon&>(Weapon());
  // The lowest row first, from its last column: (3, 2) is closed, (2, 2)
  // open.
  SetReachable({{1, 0}, {2, 2}});
  Only(AIPrototype::DisposeOfWeapon());
  // The dispose is turned into a direct hit on the anchor, replacing the dispose instruction.
  EXPECT_TRUE(bazooka.HandleAIInstruction(rig.player));
  ASSERT_EQ(Steps(), (std::vector<Step>{{kAIHitObjectDirectly, "Bazooka - dispose.", false}}));
  EXPECT_EQ(Stack()[0].param[0].AsEntity(), rig.Cell(0, 2, 2));
  EXPECT_FALSE(bazooka.IsDisposeSearchDone());

  // None open: the search is done for this bazooka, which is fired away
  // from where the boat stands (150 and more of safe range: walk, turn
  // outwards, aim low, fire at full charge and walk on).
  SetReachable({});
  float lo = 0.0f;
  float hi = 0.0f;
  State().GetOwnSafeRange(&lo, &hi);
  ASSERT_GE(hi - lo, 150.0f);
  const float x = Character().GetPosition().x;
  // Where the character is within 160 of the lower end of the range, there is no room to walk 150
  // from where it stands, so the walk starts from 10 inside the upper end.
  const float from = x - (lo + 10.0f) <= 150.0f ? hi - 10.0f : x;
  Only(AIPrototype::DisposeOfWeapon());
  EXPECT_TRUE(bazooka.HandleAIInstruction(rig.player));
  EXPECT_TRUE(bazooka.IsDisposeSearchDone());
  const std::vector<Step> walk = {{kAIMoveTo, "Bazooka - dispose.", false},
                                  {kAIFirePower, "Bazooka - dispose.", false},
                                  {kAIAimTo, "Bazooka - dispose.", false},
                                  {kAITurnToFace, "Bazooka - dispose.", false},
                                  {kAIMoveTo, "Bazooka - dispose.", false}};
  // Read from the top down: walk to the start, face towards lower x, aim 0.2617994 rad (15
  // degrees), fire at full charge, then walk 150 towards lower x.
  ASSERT_EQ(Steps(), walk);
  EXPECT_FLOAT_EQ(Stack()[0].param[0].AsFloat(), from - 150.0f);
  EXPECT_FLOAT_EQ(Stack()[1].param[0].AsFloat(), 1.0f);
  EXPECT_FLOAT_EQ(Stack()[2].param[0].AsFloat(), 0.2617994f);
  EXPECT_EQ(Stack()[3].param[0].AsInt(), 0);
  EXPECT_FLOAT_EQ(Stack()[4].param[0].AsFloat(), from);

  // An anchor open again is not searched for by this bazooka.
  SetReachable({{2, 2}});
  Only(AIPrototype::DisposeOfWeapon());
  EXPECT_TRUE(bazooka.HandleAIInstruction(rig.player));
  EXPECT_EQ(Steps(), walk);

  // A narrow safe range: an emergency shot from its inner end, facing
  // inwards.
  g_AIAnalysis.safeList[0].Clear();
  // The range is 120 wide, less than the 150 the walk needs.
  g_AIAnalysis.safeList[0].Add(kBoatX - 60.0f, kBoatX + 60.0f);
  g_AIAnalysis.safeDirty[0] = 0;
  State().GetOwnSafeRange(&lo, &hi);
  ASSERT_LT(hi - lo, 150.0f);
  Only(AIPrototype::DisposeOfWeapon());
  EXPECT_TRUE(bazooka.HandleAIInstruction(rig.player));
  // From the top: move 10 inside the lower end, face towards higher x (1), and fire the emergency
  // shot there.
  EXPECT_EQ(Steps(), (std::vector<Step>{{kAIEmergencyFire, "Bazooka - dispose.", false},
                                        {kAITurnToFace, "Bazooka - dispose.", false},
                                        {kAIMoveTo, "Bazooka - dispose.", false}}));
  EXPECT_EQ(Stack()[1].param[0].AsInt(), 1);
  EXPECT_FLOAT_EQ(Stack()[2].param[0].AsFloat(), lo + 10.0f);
}

TEST_F(WeaponAITest, AnEmergencyBazookaShotGoesInwardsNearTheEndsAndUpElsewhere) {
  float lo = 0.0f;
  float hi = 0.0f;
  rig.player.GetMovementRange(0, &lo, &hi);
  struct Case {
    float x;
    float angle;
    int facing;  // -1: no turn
  };
  // Within 100 of either end (99 is, 101 is not) the shot aims at pi / 3 and faces inwards: 1 near
  // the lower end, 0 near the upper; elsewhere it aims straight up and does not turn.
  const Case cases[] = {
      {lo + 50.0f, kPi / 3.0f, 1},
      {lo + 99.0f, kPi / 3.0f, 1},
      {lo + 101.0f, kHalfPi, -1},
      {(lo + hi) / 2.0f, kHalfPi, -1},
      {hi - 99.0f, kPi / 3.0f, 0},
      {hi - 20.0f, kPi / 3.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    rig.PlaceBoat(c.x);
    ASSERT_NEAR(Character().GetPosition().x, c.x, 1e-3f);
    State().TruncateInstructions(0);
    // The instruction is committed, and every step pushed for it is committed as well.
    State().PushInstruction(ComputerPlayerState::Committed(AIPrototype::EmergencyFire()), "Test.");
    ASSERT_TRUE(Weapon().HandleAIInstruction(rig.player));
    std::vector<Step> expected = {{kAIFirePower, "Bazooka - emergency fire.", true},
                                  {kAIAimTo, "Bazooka - emergency fire.", true}};
    if (c.facing >= 0) expected.push_back({kAITurnToFace, "Bazooka - emergency fire.", true});
    ASSERT_EQ(Steps(), expected);
    EXPECT_FLOAT_EQ(Stack()[0].param[0].AsFloat(), 1.0f);
    EXPECT_FLOAT_EQ(Stack()[1].param[0].AsFloat(), c.angle);
    if (c.facing >= 0) {
      EXPECT_EQ(Stack()[2].param[0].AsInt(), c.facing);
    }
  }
}

TEST_F(WeaponAITest, TheBazookaAttacksThroughTheDividerAndAimsAtTheGap) {
  BaseEntity* boat = rig.player.GetBoatEntity();
  LandBlockEntity* block = WeaponTestRig::PlaceBlock(world, 2, ZVector3(-100.0f, 100.0f, 0.0f));
  // An opponent first: the quick check starts, the top becomes a shot
  // through the divider.
  Only(AIInstruction::HitOneOf({EntityRef(&Character()), EntityRef(boat)}));
  EXPECT_TRUE(Weapon().HandleAIInstruction(rig.player));
  EXPECT_EQ(Steps(), (std::vector<Step>{{kAIFireThroughDivider, "Bazooka - attack opponent.", false}}));
  // Starting the quick check keeps both candidates and uses the full launch speed.
  EXPECT_EQ(State().m_quickCheckActive, 1);
  EXPECT_EQ(State().m_quickCheckTargets.size(), 2u);
  EXPECT_FLOAT_EQ(State().m_quickCheckSpeed, BaseWeapon::GetAIFullSpeed());

  // The divider closed: no way through.
  rig.SetDivider(false);
  // The divider paths are cleared so the closed divider is judged again instead of the path found
  // earlier.
  g_AiAnalysisMarks.ClearDividerPaths();
  EXPECT_FALSE(Weapon().HandleAIInstruction(rig.player));
  // Open with a free gap: a shot at the gap's middle until it closes.
  rig.SetDivider(true, 60.0f, -20.0f);
  // Empty grids on both sides leave nothing in the gap's way.
  rig.SetEmptyGrid(0, 8, 4);
  rig.SetEmptyGrid(1, 8, 4);
  g_AiAnalysisMarks.ClearDividerPaths();
  ASSERT_TRUE(State().IsDividerPathClear(0));
  EXPECT_TRUE(Weapon().HandleAIInstruction(rig.player));
  EXPECT_EQ(Steps(), (std::vector<Step>{{kAIDeleteOnDividerClosed, "Bazooka - fire through divider.", false},
                                        {kAIFireAtPoint, "Bazooka - fire through divider.", false}}));
  // The shot goes at the gap's middle, (0, 20), with a step above it that removes the shot once
  // the divider closes.
  EXPECT_TRUE(Stack()[1].GetPosition().IsAlmostEqual(ZVector3(0.0f, 20.0f, 0.0f), 1e-4f));

  // A block among the candidates: the aim at something, from step 0.
  Only(AIInstruction::HitOneOf({EntityRef(block), EntityRef(boat)}));
  // The bazooka resets the machine to step 0 for a block, whatever the step was before.
  State().m_weaponAIStep = 6;
  EXPECT_TRUE(Weapon().HandleAIInstruction(rig.player));
  EXPECT_EQ(Steps(), (std::vector<Step>{{kAIHitOneOf, "Test.", false},
                                        {kAIWeaponProcessing, "Bazooka - fire at something.", false}}));
  EXPECT_EQ(State().m_weaponAIStep, 0);
  // Its "Weapon Processing" runs the object machine: the block is ahead, so
  // the aim search opens.
  EXPECT_TRUE(Weapon().HandleAIInstruction(rig.player));
  EXPECT_EQ(Types(), (std::vector<int>{kAIHitOneOf, kAIWeaponProcessing}));
  EXPECT_EQ(State().m_weaponAIStep, 2);
  // Steps the bazooka takes none of.
  Only(AIPrototype::DestroyBlocks());
  EXPECT_FALSE(Weapon().HandleAIInstruction(rig.player));
}

TEST_F(WeaponAITest, TheShotgunFiresOnceItsAimIsAboveTheTargetAndReAimsOtherwise) {
  ASSERT_TRUE(HoldFromStack(ShotgunWeapon::kTypeId));
  const ZVector3 muzzle = Pivot();
  const float aim = State().GetAimElevation(Weapon());
  // The tolerance is how far the aim may lie below the target's elevation and still count as level
  // with it.
  const float tolerance = AITuneFloat(AITuningId::kAimBelowTolerance);
  // A point ahead of the muzzle at the elevation.
  auto at = [&](float elevation) {
    // A point 80 from the muzzle in the given direction.
    return muzzle + ZVector3(std::cos(elevation), std::sin(elevation), 0.0f) * 80.0f;
  };
  struct Case {
    const char* what;
    ZVector3 target;
    int pushed;  // the new top: a re-aim or a turn, or the fire in place of the target
    float aimTo;
  };
  // The aim fires when it is level with or above the target, or below it by no more than the
  // tolerance; further below it is aimed again at the target's elevation. A target below the
  // horizon is fired at, and one behind the boat brings a turn towards lower x.
  const Case cases[] = {
      {"ten degrees below the aim", at(aim - 0.1745f), kAIFire, 0.0f},
      {"just below the aim", at(aim - 0.01f), kAIFire, 0.0f},
      {"level with the aim", at(aim), kAIFire, 0.0f},
      {"the aim just below, within its tolerance", at(aim + tolerance * 0.5f), kAIFire, 0.0f},
      {"the aim further below", at(aim + tolerance * 2.0f), kAIAimTo, aim + tolerance * 2.0f},
      {"twenty degrees above the aim", at(aim + 0.349f), kAIAimTo, aim + 0.349f},
      {"below the horizon", at(-0.3f), kAIFire, 0.0f},
      {"behind the boat", muzzle + ZVector3(-100.0f, 0.0f, 0.0f), kAITurnToFace, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Only(AIInstruction::FireAtPoint(c.target));
    EXPECT_TRUE(Weapon().HandleAIInstruction(rig.player));
    if (c.pushed == kAIFire) {
      // A fire replaces the target instruction; a re-aim or a turn is pushed above it.
      EXPECT_EQ(Steps(), (std::vector<Step>{{kAIFire, "Shotgun - default fire.", false}}));
      continue;
    }
    ASSERT_EQ(Steps(), (std::vector<Step>{{kAIFireAtPoint, "Test.", false},
                                          {c.pushed, "Shotgun - default fire.", false}}));
    if (c.pushed == kAIAimTo) {
      EXPECT_NEAR(Stack()[1].param[0].AsFloat(), c.aimTo, 1e-3f);
    } else {
      EXPECT_EQ(Stack()[1].param[0].AsInt(), 0);
    }
  }

  // Aimed straight up at a target far below, the aim is far above it:
  // aimed again, as low as the aim goes.
  AimStraightUp();
  Only(AIInstruction::FireAtPoint(Pivot() + ZVector3(1.0f, -200.0f, 0.0f)));
  EXPECT_TRUE(Weapon().HandleAIInstruction(rig.player));
  ASSERT_EQ(Types(), (std::vector<int>{kAIFireAtPoint, kAIAimTo}));
  // The target lies almost straight down, but the new aim is 0, the lowest elevation the aim
  // reaches.
  EXPECT_EQ(Stack()[1].param[0].AsFloat(), 0.0f);
}

TEST_F(WeaponAITest, TheTorpedoRefusesAnEmergencyShotInABonusModeAndSaysSoOnce) {
  auto* torpedo = world.Create<TorpedoWeapon>(TorpedoWeapon::kTypeId);
  ASSERT_NE(torpedo, nullptr);
  // The message answer sets the sides of the bonus mode to 2.
  world.answers.Answer(MSG_GET_HAVOC_MODE_SIDES, int32_t{2});
  ZuvLogCapture log;
  // Each of the three frames makes two refused calls, six in all, and the warning must still
  // appear only once.
  for (int frame = 0; frame < 3; ++frame) {
    Only(ComputerPlayerState::Committed(AIPrototype::EmergencyFire()));
    EXPECT_FALSE(torpedo->HandleAIInstruction(rig.player));
    Only(AIPrototype::DisposeOfWeapon());
    EXPECT_FALSE(torpedo->HandleAIInstruction(rig.player));
  }
  size_t lines = 0;
  for (size_t at = log.Text().find("Emergency firing a torp when not allowed!"); at != std::string::npos;
       at = log.Text().find("Emergency firing a torp when not allowed!", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 1u);
  // Nor does it attack then; without a bonus mode it does both.
  Only(AIInstruction::HitObjectDirectly(rig.player.GetBoatEntity()));
  // The same answer also stops an attack on the boat.
  EXPECT_FALSE(torpedo->HandleAIInstruction(rig.player));
  world.answers.Answer(MSG_GET_HAVOC_MODE_SIDES, int32_t{0});
  // With the answer set to 0 the attack is taken as a single fire.
  EXPECT_TRUE(torpedo->HandleAIInstruction(rig.player));
  EXPECT_EQ(Steps(), (std::vector<Step>{{kAIFire, "Torpedo - Attack Opponent.", false}}));
  // The instruction is not committed, yet the fire it brings is, so the torpedo marks it committed
  // itself.
  Only(AIPrototype::EmergencyFire());
  EXPECT_TRUE(torpedo->HandleAIInstruction(rig.player));
  EXPECT_EQ(Steps(), (std::vector<Step>{{kAIFire, "Torpedo - Emergency Fire / dispose.", true}}));
}

TEST_F(WeaponAITest, EachUtilitysStepsAndLabels) {
  BaseEntity* character = &Character();
  BaseEntity* boat = rig.player.GetBoatEntity();
  LandBlockEntity* block = WeaponTestRig::PlaceBlock(world, 2, ZVector3(-100.0f, 100.0f, 0.0f));
  const AIInstruction dispose = AIPrototype::DisposeOfWeapon();
  const AIInstruction emergency = AIPrototype::EmergencyFire();
  const AIInstruction hitBoat = AIInstruction::HitObjectDirectly(boat);
  const AIInstruction hitBlock = AIInstruction::HitObjectDirectly(block);
  const AIInstruction boatSecond = AIInstruction::HitOneOf({EntityRef(block), EntityRef(boat)});
  const AIInstruction boatFirst = AIInstruction::HitOneOf({EntityRef(boat), EntityRef(block)});
  const AIInstruction characterFirst = AIInstruction::HitOneOf({EntityRef(character)});
  const AIInstruction through = AIPrototype::FireThroughDivider();
  struct Case {
    int type;
    AIInstruction top;
    bool weather;
    bool taken;
    Step step;
  };
  // Utilities are created by their type number. The weather one swaps weapons while weather is
  // active; the mine takes the boat directly or as a later candidate but not a block; the sea
  // monster refuses the divider shot; the piranha takes only the character; the reverse takes the
  // boat only as the first of several candidates; 1529 takes neither dispose nor emergency.
  const Case cases[] = {
      {1612, dispose, false, true, {kAIFire, "Boat Repair - fire.", true}},
      {1612, boatFirst, false, false, {}},
      {1618, emergency, false, true, {kAIFire, "Double Damage - fire.", true}},
      {1615, dispose, false, true, {kAIFire, "Fish food - fire.", true}},
      {1622, emergency, false, true, {kAIFire, "Ghost Crates - fire.", true}},
      {1616, dispose, false, true, {kAIFire, "Sailors Delight - fire.", true}},
      {1617, emergency, false, true, {kAIFire, "Shield - fire.", true}},
      {1621, dispose, false, true, {kAIFire, "Speed up - emergency fire / dispose.", true}},
      {1610, emergency, false, true, {kAIFire, "Time Stop - emergency fire / dispose.", true}},
      {1608, dispose, false, true, {kAIFire, "Weather - emergency fire / dispose.", true}},
      {1608, dispose, true, true, {kAISwapWeapons, "Weather - emergency fire / dispose.", true}},
      {1611, dispose, false, true, {kAIFire, "Water Balance - dispose.", false}},
      {1611, emergency, false, true, {kAISwapWeapons, "Water Balance - emergency fire.", true}},
      {1656, emergency, false, true, {kAIFire, "Mine - emegency fire / dispose.", true}},
      {1656, hitBoat, false, true, {kAIFire, "Mine - attack opponent.", false}},
      {1656, hitBlock, false, false, {}},
      {1656, boatSecond, false, true, {kAIFire, "Mine - Attack opponent.", false}},
      {1656, through, false, true, {kAIFire, "Mine - fire through divider.", true}},
      {1607, dispose, false, true, {kAIFire, "Sea Monster - emergency fire / dispose.", true}},
      {1607, boatSecond, false, true, {kAIFire, "Sea Monster - attack opponent.", false}},
      {1607, through, false, false, {}},
      {1613, emergency, false, true, {kAIFire, "Piranha - emergency fire / dispose.", true}},
      {1613, boatFirst, false, false, {}},
      {1613, characterFirst, false, true, {kAIFire, "Piranha - attack opponent.", false}},
      {1609, dispose, false, true, {kAIFire, "Reverse - fire.", true}},
      {1609, boatSecond, false, false, {}},
      {1609, boatFirst, false, true, {kAIFire, "Reverse - attack opponent.", false}},
      {1609, hitBoat, false, false, {}},
      {1529, dispose, false, false, {}},
      {1529, emergency, false, false, {}},
  };
  // The own water is the lower one.
  rig.SetWaterLevel(0, -150.0f);
  rig.SetWaterLevel(1, -100.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + AIInstructionName(c.top.type));
    auto* utility = world.Create<BaseWeapon>(c.type);
    ASSERT_NE(utility, nullptr);
    world.answers.Answer(MSG_IS_WEATHER_ACTIVE, c.weather);
    Only(c.top);
    EXPECT_EQ(utility->HandleAIInstruction(rig.player), c.taken);
    if (c.taken) {
      // A taken instruction is replaced by the single step.
      EXPECT_EQ(Steps(), std::vector<Step>{c.step});
    } else {
      // A refused instruction is left on the stack as it was.
      EXPECT_EQ(Types(), std::vector<int>{c.top.type});
    }
    // Each utility is marked dead after its case so it does not stay in the world through the
    // later ones.
    utility->SetAlive(false);
  }
  // The own water higher: the water balance fires in an emergency.
  auto* balance = world.Create<BaseWeapon>(1611);
  // At -90 player 0's water is above player 1's at -100, which turns the emergency into a fire.
  rig.SetWaterLevel(0, -90.0f);
  Only(emergency);
  EXPECT_TRUE(balance->HandleAIInstruction(rig.player));
  EXPECT_EQ(Steps(), (std::vector<Step>{{kAIFire, "Water Balance - emergency fire.", true}}));
}

TEST_F(WeaponAITest, TheThrownAndRayWeaponsStepsAndLabels) {
  auto* dynamite = world.Create<DynamiteWeapon>(DynamiteWeapon::kTypeId);
  auto* grenade = world.Create<GrenadeWeapon>(GrenadeWeapon::kTypeId);
  auto* laser = world.Create<LaserWeapon>(LaserWeapon::kTypeId);
  auto* shotgun = world.Create<ShotgunWeapon>(ShotgunWeapon::kTypeId);
  ASSERT_TRUE(dynamite && grenade && laser && shotgun);
  float lo = 0.0f;
  float hi = 0.0f;
  // The lower end of the range is where the laser's dispose walks to.
  State().GetOwnSafeRange(&lo, &hi);
  struct Case {
    BaseWeapon* weapon;
    AIInstruction top;
    std::vector<Step> steps;
    std::vector<float> arguments;  // the float word of each step, 0 when none
  };
  const char* grenadeUp = "Grenade - emergency fire / dispose.";
  const char* grenadeDefault = "Grenade - default action.";
  const char* laserDefault = "Laser - default action.";
  // Angles in radians: dynamite disposes at 75 degrees, destroys at 80 and fires in an emergency
  // straight up; the laser's emergency fires straight up and then at 85 degrees; its dispose walks
  // to the lower end and fires at 45 and then at 30 degrees.
  const Case cases[] = {
      {dynamite, AIPrototype::DisposeOfWeapon(),
       {{kAIFirePower, "Dynamite - dispose.", false}, {kAIAimTo, "Dynamite - dispose.", false}},
       {1.0f, 1.3089969f}},
      {dynamite, AIPrototype::EmergencyFire(),
       {{kAIFirePower, "Dynamite - emergency fire.", true}, {kAIAimTo, "Dynamite - emergency fire.", true}},
       {1.0f, kHalfPi}},
      {dynamite, AIPrototype::DestroyBlocks(),
       {{kAIFirePower, "Dynamite - destroy.", false}, {kAIAimTo, "Dynamite - destroy.", false}},
       {1.0f, 1.3962635f}},
      {grenade, AIPrototype::DisposeOfWeapon(),
       {{kAIFire, grenadeUp, true}, {kAIWait, grenadeUp, true}, {kAIFirePower, grenadeUp, true},
        {kAIAimTo, grenadeUp, true}},
       {0.0f, 0.0f, 1.0f, kHalfPi}},
      {grenade, AIPrototype::DestroyBlocks(),
       {{kAIFire, grenadeDefault, false}, {kAIWait, grenadeDefault, false},
        {kAIFirePower, grenadeDefault, false}, {kAIAimTo, grenadeDefault, false}},
       {0.0f, 0.0f, 1.0f, kHalfPi}},
      {laser, AIPrototype::EmergencyFire(),
       {{kAIFire, "Laser - emergency.", true}, {kAIAimTo, "Laser - emergency.", true},
        {kAIFire, "Laser - emergency.", true}, {kAIAimTo, "Laser - emergency.", true}},
       {0.0f, 1.4835299f, 0.0f, kHalfPi}},
      {laser, AIPrototype::DisposeOfWeapon(),
       {{kAIFire, laserDefault, false}, {kAIAimTo, laserDefault, false}, {kAIFire, laserDefault, false},
        {kAIAimTo, laserDefault, false}, {kAITurnToFace, laserDefault, false},
        {kAIMoveTo, laserDefault, false}},
       {0.0f, 0.5235988f, 0.0f, 0.7853982f, 0.0f, lo}},
      {shotgun, AIPrototype::DisposeOfWeapon(),
       {{kAIFire, "Shotgun - dispose.", false}, {kAIWait, "Shotgun - dispose.", false},
        {kAIFire, "Shotgun - dispose.", false}},
       {0.0f, 0.0f, 0.0f}},
      {shotgun, AIPrototype::EmergencyFire(),
       {{kAIFire, "Shotgun - emergency fire.", true}, {kAIWait, "Shotgun - emergency fire.", true},
        {kAIFire, "Shotgun - emergency fire.", true}, {kAIAimTo, "Shotgun - emergency fire.", true}},
       {0.0f, 0.0f, 0.0f, kHalfPi}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.weapon->GetName()) + " " + AIInstructionName(c.top.type));
    Only(c.top);
    EXPECT_TRUE(c.weapon->HandleAIInstruction(rig.player));
    ASSERT_EQ(Steps(), c.steps);
    for (size_t i = 0; i < c.arguments.size(); ++i) {
      EXPECT_FLOAT_EQ(Stack()[i].param[0].AsFloat(), c.arguments[i]) << i;
    }
  }
  // The laser faces inwards from the left end; the waits are 50, 100 and
  // 1500 ms.
  Only(AIPrototype::DestroyBlocks());
  // The turn in the laser's destroy steps faces 1, towards higher x, since it stands at the lower
  // end.
  laser->HandleAIInstruction(rig.player);
  EXPECT_EQ(Stack()[4].param[0].AsInt(), 1);
  Only(AIPrototype::DisposeOfWeapon());
  grenade->HandleAIInstruction(rig.player);
  // The grenade's dispose waits 50 between the full charge and the fire; a plain fire waits 100.
  EXPECT_EQ(Stack()[1].param[0].AsInt(), 50);
  Only(AIPrototype::Fire());
  grenade->HandleAIInstruction(rig.player);
  EXPECT_EQ(Stack()[1].param[0].AsInt(), 100);
  // Through the divider only while it is open; the dynamite then aims at
  // the gap with the grenade's label, the shotgun fires at it (straight up
  // from a muzzle at x 0, as an unheld shotgun's is).
  Only(AIPrototype::FireThroughDivider());
  // While the divider is closed both weapons refuse and leave the stack unchanged.
  EXPECT_FALSE(dynamite->HandleAIInstruction(rig.player));
  EXPECT_FALSE(shotgun->HandleAIInstruction(rig.player));
  EXPECT_EQ(Types(), std::vector<int>{kAIFireThroughDivider});
  rig.SetDivider(true, 60.0f, -20.0f);
  rig.SetEmptyGrid(0, 8, 4);
  rig.SetEmptyGrid(1, 8, 4);
  g_AiAnalysisMarks.ClearDividerPaths();
  // The dynamite pushes the same two steps as the bazooka, labelled as the grenade's.
  EXPECT_TRUE(dynamite->HandleAIInstruction(rig.player));
  EXPECT_EQ(Steps(), (std::vector<Step>{{kAIDeleteOnDividerClosed, "Grenade - fire through divider.", false},
                                        {kAIFireAtPoint, "Grenade - fire through divider.", false}}));
  Only(AIPrototype::FireThroughDivider());
  EXPECT_TRUE(shotgun->HandleAIInstruction(rig.player));
  EXPECT_EQ(Steps(), (std::vector<Step>{{kAIFire, "Shotgun - fire through divider", false},
                                        {kAIAimTo, "Shotgun - fire through divider", false}}));
  // The shotgun fires straight up, half pi, at the gap.
  EXPECT_FLOAT_EQ(Stack()[1].param[0].AsFloat(), kHalfPi);
}

TEST_F(WeaponAITest, TheComputerPlayerAimsChecksAndFiresAtABlockThroughTheRealCollisionPass) {
  // A lone block up and ahead of the boat, out of the straight-up shot's
  // reach; the round runs the computer player in every frame.
  rig.SetGrid(0, {"............",
                  "............",
                  "............",
                  "..........G."});
  // The only block, green, at column 10 of row 3.
  BaseEntity* target = rig.Cell(0, 10, 3);
  State().ResetAI();
  State().PushInstruction(AIInstruction::HitObjectDirectly(target), "Test.");
  // A decision timeout of 30 gives the computer player time to finish the shot before it decides
  // again.
  State().m_decisionTimeout = 30.0f;
  world.root().SendMessage(MSG_START_GAME, 0, nullptr);
  std::vector<int> steps;
  float charge = 0.0f;
  // Up to 600 frames of 20 ms (12 s), stopping at the first block struck.
  for (int frame = 0; frame < 600 && world.messages.Count(MSG_BLOCK_STRUCK) == 0; ++frame) {
    world.Step(20);
    // Records each change of step, so a step held over many frames appears once.
    if (steps.empty() || steps.back() != State().m_weaponAIStep) steps.push_back(State().m_weaponAIStep);
    // Keeps the charge of the last full-charge step seen on top, which is the one that was fired.
    if (!Stack().empty() && Stack().back().type == kAIFirePower) charge = Stack().back().param[0].AsFloat();
  }
  // Turned already (0, 2): the aim moves up, each move starting the
  // machine again, until a checked flight hits the block (2, 1), which is
  // fired at with the charge it needs, below full (5, 6).
  ASSERT_GE(steps.size(), 5u);
  // Only the last four changes are fixed; how many aim moves come before them depends on the
  // search.
  EXPECT_EQ(std::vector<int>(steps.end() - 4, steps.end()), (std::vector<int>{2, 1, 5, 6}));
  EXPECT_GT(charge, 0.5f);
  EXPECT_LT(charge, 1.0f);
  // Exactly one shot is used, and the single block struck is the target.
  EXPECT_EQ(world.messages.Count(MSG_WEAPON_USED), 1);
  const std::vector<RecordedMessage> struck = world.messages.Of(MSG_BLOCK_STRUCK);
  ASSERT_EQ(struck.size(), 1u);
  EXPECT_EQ(struck[0].data, static_cast<void*>(target));
}

}  // namespace
