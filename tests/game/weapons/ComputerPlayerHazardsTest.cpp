// The computer player's hazard layer with the real Player Task, its
// computer player made through the registered hook, its character and boat
// and the real hazards (mines, buoys, missiles, pickups): the button bash,
// the shield, the safe zones, the mines, the health buoys and repairs, its
// own missiles leaving the screen on both halves (and the dodge's end with
// its missile), free pickups, piranhas
// and lightning; the dispatcher's order; the swap and dispose decisions and
// the reset.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AIWorldRig.h"
#include "WeaponTestRig.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/FloatingEntity.h"
#include "entities/ILandPickup.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "weapons/BazookaMissile.h"
#include "weapons/ComputerPlayerShared.h"
#include "weapons/ComputerPlayerState.h"

namespace {

constexpr float kBoatX = -150.0f;
constexpr float kWaterY = -140.0f;

struct Move {
  float x;
  bool committed;
  std::string label;
  bool operator==(const Move&) const = default;
};

void PrintTo(const Move& move, std::ostream* out) {
  *out << "{MoveTo " << move.x << ", " << (move.committed ? "committed" : "-") << ", \""
       << move.label << "\"}";
}

// The boat in the middle of its half (x -150 or 150) on water at -140, the
// character aiming its bazooka.
void Place(AIWorldRig& r) {
  const float x = (r.player.GetHalf() == 0) ? kBoatX : -kBoatX;
  r.SetWaterLevel(0, kWaterY);
  r.SetWaterLevel(1, kWaterY);
  r.PlaceBoat(x);
  ASSERT_TRUE(WeaponTestRig::RunUntilAiming(r.world, *r.player.GetCharacter()));
}

// The stack's "MoveTo" instructions.
std::vector<Move> Moves(const ComputerPlayerState& state) {
  std::vector<Move> moves;
  for (const AIInstruction& i : state.GetInstructions()) {
    if (i.type == kAIMoveTo) moves.push_back({i.param[0].AsFloat(), i.committed != 0, i.label ? i.label : ""});
  }
  return moves;
}

class ComputerPlayerHazardsTest : public GameWorldTest {
 protected:
  void SetUp() override { Place(rig); }

  ComputerPlayerState& State() { return rig.state; }
  std::vector<AIInstruction>& Stack() { return rig.state.GetInstructions(); }
  std::vector<int> Types() {
    std::vector<int> types;
    for (const AIInstruction& i : Stack()) types.push_back(i.type);
    return types;
  }
  void SafeRange(float* lo, float* hi) { State().GetOwnSafeRange(lo, hi); }
  void Clear() { State().TruncateInstructions(0); }

  AIWorldRig rig{world, 0, 1201, AIWorldRig::kTaskState};
};

TEST_F(ComputerPlayerHazardsTest, WhileTheSeaMonsterHoldsTheBoatFireAlternatesAndNothingElseRuns) {
  // A lightning cloud would make the boat flee.
  world.root().SendMessage(MSG_LIGHTNING_CLOUD_ON, 0, nullptr);
  world.root().SendMessage(MSG_SEA_MONSTER_GRAB, 0, nullptr);
  ASSERT_TRUE(rig.player.IsHeldByMonster());
  world.messages.Clear();
  for (int frame = 0; frame < 4; ++frame) {
    State().HandleHazards();
    EXPECT_TRUE(Stack().empty());
    world.Step(20);
  }
  std::vector<int> fire;
  for (const RecordedMessage& m : world.messages.All()) {
    if (m.id == MSG_INPUT_FIRE_PRESSED || m.id == MSG_INPUT_FIRE_RELEASED) {
      EXPECT_EQ(m.param, 0);
      fire.push_back(m.id);
    }
  }
  EXPECT_EQ(fire, (std::vector<int>{MSG_INPUT_FIRE_PRESSED, MSG_INPUT_FIRE_RELEASED,
                                    MSG_INPUT_FIRE_PRESSED, MSG_INPUT_FIRE_RELEASED}));

  // Let go, the handlers run again.
  world.root().SendMessage(MSG_SEA_MONSTER_LET_GO, 0, nullptr);
  State().HandleHazards();
  EXPECT_EQ(Types(), std::vector<int>{kAIMoveTo});
}

TEST_F(ComputerPlayerHazardsTest, AHeldFireIsReleasedFirstInTheMonstersHold) {
  rig.player.GetInputFlags().fire = 1;
  State().HandleHazards();
  world.root().SendMessage(MSG_SEA_MONSTER_GRAB, 0, nullptr);
  world.messages.Clear();
  State().HandleHazards();
  world.Step(20);
  ASSERT_EQ(world.messages.Count(MSG_INPUT_FIRE_RELEASED), 1);
  EXPECT_EQ(world.messages.Count(MSG_INPUT_FIRE_PRESSED), 0);
}

TEST_F(ComputerPlayerHazardsTest, AShieldWorthUsingIsFiredOrFetched) {
  WeaponSlots& slots = g_AIAnalysis.weaponSlots[0];
  struct Case {
    const char* what;
    int held;
    int stacked;
    bool storable;
    bool dividerOpen;
    int pushed;  // -1: nothing
  };
  const Case cases[] = {
      {"held, rated 1", 1617, 0, false, true, kAIFire},
      {"held, rated 0", 1617, 0, false, false, -1},
      {"stacked, a storable weapon held", 1302, 1617, true, true, kAIDisposeOfWeapon},
      {"stacked, a weapon held that cannot be stored", 1302, 1617, false, true, kAISwapWeapons},
      {"neither", 1302, 1612, false, true, -1},
      {"no held weapon", 0, 1617, false, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.SetDivider(c.dividerOpen);
    slots.type[WeaponSlots::kHeld] = c.held;
    slots.type[WeaponSlots::kStacked] = c.stacked;
    slots.heldStorable = c.storable ? 1 : 0;
    Clear();
    State().PushInstruction(AIInstruction::Wait(1000), "Something else.");
    State().m_decisionCursor = 3;
    const bool pushed = State().HandleShieldActivation();
    EXPECT_EQ(pushed, c.pushed >= 0);
    if (c.pushed < 0) {
      EXPECT_EQ(Types(), std::vector<int>{kAIWait});
      continue;
    }
    // The stack was cleared first (a reset).
    ASSERT_EQ(Types(), std::vector<int>{c.pushed});
    EXPECT_EQ(Stack()[0].committed, 1);
    EXPECT_STREQ(Stack()[0].label, "Handle Shield Activation.");
    EXPECT_EQ(State().m_decisionCursor, UINT32_MAX);
  }
}

TEST_F(ComputerPlayerHazardsTest, TheSafeZoneHandlerMovesToTheNearestRoomyIntervalOrFiresAtOnce) {
  const PlayerTask::Bounds bounds = rig.player.GetBounds();
  const float mid = (bounds.minX + bounds.maxX) / 2.0f;
  const float room = bounds.maxX - bounds.minX + 2.0f;
  struct Case {
    const char* what;
    std::vector<Interval> safe;
    int pushed;  // -1: nothing
    float x;
  };
  const Case cases[] = {
      {"safe where it stands", {{-320, -16}}, -1, 0},
      {"two as far: the first", {{mid - 140, mid - 70}, {mid + 70, mid + 140}}, kAIMoveTo, mid - 105},
      {"the nearer one", {{mid - 160, mid - 70}, {mid + 60, mid + 130}}, kAIMoveTo, mid + 95},
      {"too narrow", {{mid - 100, mid - 100 + room}, {mid + 60, mid + 130}}, kAIMoveTo, mid + 95},
      {"none wide enough", {{mid - 100, mid - 100 + room - 1}}, kAIEmergencyFire, 0},
      {"none at all", {}, kAIEmergencyFire, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_AIAnalysis.safeList[0].entries = c.safe;
    g_AIAnalysis.safeDirty[0] = 0;
    g_AIAnalysis.clearList[0].Clear();
    Clear();
    State().m_decisionTimeout = 1.0f;
    EXPECT_EQ(State().HandleSafeZones(), c.pushed >= 0);
    if (c.pushed < 0) {
      EXPECT_TRUE(Stack().empty());
      continue;
    }
    ASSERT_EQ(Types(), std::vector<int>{c.pushed});
    EXPECT_EQ(Stack()[0].committed, 1);
    EXPECT_STREQ(Stack()[0].label, "Handle Safe Zones.");
    if (c.pushed == kAIMoveTo) {
      EXPECT_FLOAT_EQ(Stack()[0].param[0].AsFloat(), c.x);
      EXPECT_FLOAT_EQ(State().m_decisionTimeout, 10.0f);
    }
  }
  // The clear interval around the player bounds the way.
  g_AIAnalysis.safeList[0].entries = {{mid - 160, mid - 70}, {mid + 60, mid + 130}};
  g_AIAnalysis.clearList[0].entries = {{mid - 200, mid + 20}};
  Clear();
  State().HandleSafeZones();
  EXPECT_EQ(Moves(State()), (std::vector<Move>{{mid - 115, true, "Handle Safe Zones."}}));
}

TEST_F(ComputerPlayerHazardsTest, AnUnarmedMineIsApproachedOnceUntilTheReset) {
  float lo = 0.0f;
  float hi = 0.0f;
  SafeRange(&lo, &hi);
  auto* mine = world.Create<MineEntity>(MineEntity::kTypeId);
  ASSERT_NE(mine, nullptr);
  // On the water: it has surfaced; nobody touched it.
  mine->SetPosition(kBoatX + 60.0f, kWaterY + 5.0f, 0.0f);
  ASSERT_TRUE(mine->HasSurfaced());
  ASSERT_FALSE(mine->IsArmed());
  EXPECT_TRUE(State().HandleMines());
  EXPECT_EQ(Moves(State()), (std::vector<Move>{{kBoatX + 60.0f, false, "Handle Mines."}}));
  EXPECT_EQ(State().m_mineApproached, 1);
  Clear();
  EXPECT_FALSE(State().HandleMines());
  State().ResetAI();
  EXPECT_EQ(State().m_mineApproached, 0);
  EXPECT_TRUE(State().HandleMines());
  Clear();

  // Armed, it is fled from: to the end of the safe range away from it.
  mine->OnBoatContact(rig.player.GetBoatEntity());
  EXPECT_TRUE(State().HandleMines());
  EXPECT_EQ(Moves(State()), (std::vector<Move>{{lo, true, "Handle Mines."}}));
  Clear();
  mine->SetPosition(kBoatX - 60.0f, kWaterY + 5.0f, 0.0f);
  EXPECT_TRUE(State().HandleMines());
  EXPECT_EQ(Moves(State()), (std::vector<Move>{{hi, true, "Handle Mines."}}));
  Clear();
  // A mine on the other half is not this player's.
  mine->SetPosition(60.0f, kWaterY + 5.0f, 0.0f);
  EXPECT_FALSE(State().HandleMines());
  // One still under water is fled from too.
  auto* deep = world.Create<MineEntity>(MineEntity::kTypeId);
  deep->SetPosition(kBoatX + 30.0f, kWaterY - 80.0f, 0.0f);
  EXPECT_TRUE(State().HandleMines());
  EXPECT_EQ(Moves(State()), (std::vector<Move>{{lo, true, "Handle Mines."}}));
}

TEST_F(ComputerPlayerHazardsTest, LowHealthFetchesABuoyBelowHalfAndRepairsBelowThreeQuarters) {
  const float one = 1.0f;
  world.store.SetValue(GameDataStore::kKindFloat, 6000036, false, &one);
  BoatEntity* boat = rig.player.GetBoat();
  ASSERT_NE(boat, nullptr);
  const int maximum = boat->GetMaxHealth();
  ASSERT_EQ(maximum % 4, 0);
  // Past the blinking after the boat's start (no damage meanwhile).
  world.Run(80, 40);
  auto* buoy = world.Create<HealthBuoyEntity>(HealthBuoyEntity::kTypeId);
  ASSERT_NE(buoy, nullptr);
  buoy->SetPosition(kBoatX - 40.0f, kWaterY, 0.0f);
  // The boat repair on the weapon stack.
  rig.player.GetCharacter()->PushWeapon(1612, 0);
  struct Case {
    const char* what;
    int health;
    bool held;  // the repair held, else stacked
    bool storable;
    int pushed;  // -1 nothing
  };
  const Case cases[] = {
      {"below half: the buoy", maximum / 2 - 1, false, false, kAIMoveTo},
      {"exactly half: no buoy, the stacked repair", maximum / 2, false, false, kAISwapWeapons},
      {"stacked behind a storable weapon", maximum / 2, false, true, -1},
      {"three quarters", maximum * 3 / 4, false, false, -1},
      {"a little less", maximum * 3 / 4 - 1, false, false, kAISwapWeapons},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boat->RestoreHealth();
    if (c.health < maximum) boat->ApplyDamage(maximum - c.health, 1);
    ASSERT_EQ(boat->GetHealth(), c.health);
    WeaponSlots& slots = g_AIAnalysis.weaponSlots[0];
    slots.type[WeaponSlots::kHeld] = 1302;
    slots.type[WeaponSlots::kStacked] = 1612;
    slots.heldStorable = c.storable ? 1 : 0;
    Clear();
    EXPECT_EQ(State().HandleHealthBuoys(), c.pushed >= 0);
    if (c.pushed < 0) {
      EXPECT_TRUE(Stack().empty());
      continue;
    }
    ASSERT_EQ(Types(), std::vector<int>{c.pushed});
    EXPECT_EQ(Stack()[0].committed, 1);
    EXPECT_STREQ(Stack()[0].label, "Handle Health Buoys.");
    if (c.pushed == kAIMoveTo) {
      EXPECT_FLOAT_EQ(Stack()[0].param[0].AsFloat(), kBoatX - 40.0f);
    }
  }

  // The repair held and ready: fired.
  rig.player.GetCharacter()->SwapWeapon();
  for (int i = 0; i < 200 && rig.player.GetCharacter()->GetHeldWeapon()->GetTypeId() != 1612; ++i) {
    world.Step(40);
  }
  ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, *rig.player.GetCharacter()));
  State().RefreshWeaponSlots(0);
  ASSERT_EQ(g_AIAnalysis.weaponSlots[0].type[WeaponSlots::kHeld], 1612);
  boat->RestoreHealth();
  boat->ApplyDamage(maximum / 2, 1);
  Clear();
  EXPECT_TRUE(State().HandleHealthBuoys());
  ASSERT_EQ(Types(), std::vector<int>{kAIFire});
  EXPECT_EQ(Stack()[0].committed, 1);
}

// Own missiles over the own half that fly off the screen within 3 s above
// the water: the boat dodges to one end of its safe range and back.
TEST(ComputerPlayerOffscreenMissilesTest, OwnMissilesOverTheOwnHalfOnBothHalves) {
  for (const int side : {0, 1}) {
    SCOPED_TRACE(side);
    // x and the x velocity as seen from the own half (the right half's
    // mirrored).
    struct Case {
      const char* what;
      int missileSide;
      float x;
      float y;
      float vx;
      float vy;
      bool dodged;
    };
    const Case cases[] = {
        {"outwards, high", -1, -200, 0, -200, 100, true},
        {"inwards, high", -1, -200, 100, 300, 200, true},
        {"outwards, below the water at the wall", -1, -200, -100, -200, -100, false},
        {"slowly: more than 3 s to the wall", -1, -200, 0, -30, 300, false},
        {"straight up", -1, -200, 0, 0, 300, false},
        {"over the other half", -1, 100, 0, 200, 100, false},
        {"the other side's", -2, -200, 0, -200, 100, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      GameTestWorld world;
      AIWorldRig rig(world, side, 1201, AIWorldRig::kTaskState);
      Place(rig);
      const float mirror = side == 0 ? 1.0f : -1.0f;
      const int missileSide = c.missileSide == -1 ? side : 1 - side;
      ASSERT_NE(WeaponTestRig::LaunchBazookaMissile(world, ZVector3(c.x * mirror, c.y, 0.0f),
                                                    ZVector3(c.vx * mirror, c.vy, 0.0f), 2,
                                                    missileSide),
                nullptr);
      float lo = 0.0f;
      float hi = 0.0f;
      rig.state.GetOwnSafeRange(&lo, &hi);
      EXPECT_EQ(rig.state.HandleWeaponsGoingOffscreen(), c.dodged);
      if (!c.dodged) {
        EXPECT_TRUE(rig.state.GetInstructions().empty());
        continue;
      }
      // Turned right (yaw above 0) the boat goes to the upper end first,
      // turned left to the lower end; the second move (pushed last) runs
      // first and takes the label of the first.
      const float yaw = rig.player.GetBoatEntity()->GetRotation().y;
      const float first = yaw < 0.0f ? lo : hi;
      const float second = yaw < 0.0f ? hi : lo;
      const std::string label = "Handle Weapons Going Offscreen.";
      EXPECT_EQ(Moves(rig.state),
                (std::vector<Move>{{first, true, label}, {second, true, label}}));
    }
  }
}

// Through the task's own frame: the dodge ends with the missile it
// watched, and the paddling with it.
TEST_F(ComputerPlayerHazardsTest, TheOffscreenDodgeEndsWhenItsMissileIsGone) {
  rig.SetGrid(0, {"...."});
  // The decision's activity below the dodge.
  State().PushInstruction(AIInstruction::Wait(100000), "Decision.");
  State().m_decisionTimeout = 100.0f;
  BazookaMissile* missile =
      WeaponTestRig::LaunchBazookaMissile(world, ZVector3(-200.0f, 0.0f, 0.0f), ZVector3(-200.0f, 100.0f, 0.0f));
  ASSERT_NE(missile, nullptr);
  world.root().SendMessage(MSG_START_GAME, 0, nullptr);
  world.Step(20);
  world.Step(20);
  ASSERT_EQ(Moves(State()).size(), 2u);
  EXPECT_EQ(Moves(State())[0].label, "Handle Weapons Going Offscreen.");
  ASSERT_TRUE(rig.player.GetInputFlags().left || rig.player.GetInputFlags().right);

  missile->SetAlive(false);  // it hit something
  world.Step(20);
  world.Step(20);
  EXPECT_TRUE(Moves(State()).empty());
  EXPECT_EQ(Types(), std::vector<int>{kAIWait});
  EXPECT_FALSE(rig.player.GetInputFlags().left || rig.player.GetInputFlags().right);
}

TEST_F(ComputerPlayerHazardsTest, FreePickupsInReachAreCollectedNearestFirst) {
  float lo = 0.0f;
  float hi = 0.0f;
  SafeRange(&lo, &hi);
  auto place = [&](int type, float x, float y, uint8_t flags) {
    BaseEntity* item = world.Create(type);
    item->SetPosition(x, y, 0.0f);
    LandPickupOf(item)->SetPickupFlags(flags);
    return item;
  };
  const float low = rig.player.GetBounds().minY;
  place(1602, kBoatX + 50.0f, low + 10.0f, ILandPickup::kAttached);      // still held
  place(1117, kBoatX - 30.0f, low - 5.0f, ILandPickup::kReleased);      // below the bounds
  place(1602, hi + 20.0f, low + 10.0f, ILandPickup::kReleased);         // out of range
  EXPECT_FALSE(State().HandleCollectingStarsAndCrates());
  place(1602, kBoatX + 40.0f, low + 60.0f, ILandPickup::kReleased);
  place(1117, kBoatX - 40.0f, low + 60.0f, ILandPickup::kReleased);     // as near: the crate wins
  EXPECT_TRUE(State().HandleCollectingStarsAndCrates());
  EXPECT_EQ(Moves(State()), (std::vector<Move>{{kBoatX + 40.0f, true, "Handle Collecting Stars And Crates."}}));
  Clear();
  place(1117, kBoatX - 20.0f, low + 60.0f, ILandPickup::kReleased);
  EXPECT_TRUE(State().HandleCollectingStarsAndCrates());
  EXPECT_EQ(Moves(State()), (std::vector<Move>{{kBoatX - 20.0f, true, "Handle Collecting Stars And Crates."}}));
}

TEST_F(ComputerPlayerHazardsTest, PiranhasAndLightningAreFledUnlessShieldedAndTheLightningFlagGoesWith24026) {
  float lo = 0.0f;
  float hi = 0.0f;
  SafeRange(&lo, &hi);
  const float far = std::fabs(lo - kBoatX) > std::fabs(hi - kBoatX) ? lo : hi;
  const std::vector<Move> flee = {{far, true, "Handle Lightning Cloud."}};

  world.root().SendMessage(MSG_LIGHTNING_CLOUD_ON, 1, nullptr);  // the other player's
  EXPECT_FALSE(State().HandleLightningCloud());
  world.root().SendMessage(MSG_LIGHTNING_CLOUD_ON, 0, nullptr);
  EXPECT_TRUE(State().HandleLightningCloud());
  EXPECT_EQ(Moves(State()), flee);
  Clear();
  world.root().SendMessage(MSG_SHIELD_ON, 0, nullptr);
  EXPECT_FALSE(State().HandleLightningCloud());
  world.root().SendMessage(MSG_SHIELD_OFF, 0, nullptr);
  EXPECT_TRUE(State().HandleLightningCloud());
  Clear();
  world.root().SendMessage(MSG_LIGHTNING_CLOUD_OFF, 0, nullptr);
  EXPECT_FALSE(rig.player.IsLightningTarget());
  EXPECT_FALSE(State().HandleLightningCloud());

  // Piranhas only while the own sea life is there.
  world.root().SendMessage(MSG_PIRANHAS_ON, 0, nullptr);
  EXPECT_FALSE(State().HandlePiranhas());
  world.answers.Answer(MSG_GET_SEALIFE_COUNT, int32_t{3});
  EXPECT_TRUE(State().HandlePiranhas());
  EXPECT_EQ(Moves(State()), (std::vector<Move>{{far, true, "Handle Piranhas."}}));
  Clear();
  world.root().SendMessage(MSG_PIRANHAS_OFF, 0, nullptr);
  EXPECT_FALSE(State().HandlePiranhas());

  // A boat as far from both ends goes to the upper one.
  g_AIAnalysis.safeList[0].entries = {{kBoatX - 80.0f, kBoatX + 80.0f}};
  g_AIAnalysis.safeDirty[0] = 0;
  SafeRange(&lo, &hi);
  ASSERT_NEAR(kBoatX - lo, hi - kBoatX, 1e-3f);
  world.root().SendMessage(MSG_LIGHTNING_CLOUD_ON, 0, nullptr);
  EXPECT_TRUE(State().HandleLightningCloud());
  EXPECT_EQ(Moves(State()), (std::vector<Move>{{hi, true, "Handle Lightning Cloud."}}));
}

TEST_F(ComputerPlayerHazardsTest, TheDispatcherTriesTheHandlersInOrderAndStopsAtACommittedStep) {
  world.root().SendMessage(MSG_LIGHTNING_CLOUD_ON, 0, nullptr);
  BaseEntity* crate = world.Create(1602);
  crate->SetPosition(kBoatX + 30.0f, rig.player.GetBounds().minY + 50.0f, 0.0f);
  LandPickupOf(crate)->SetPickupFlags(ILandPickup::kReleased);
  // The first handler with something to do: the free crate before the
  // lightning, on top of the decision's steps.
  State().PushInstruction(AIInstruction::Wait(1000), "Decision.");
  State().HandleHazards();
  ASSERT_EQ(Types(), (std::vector<int>{kAIWait, kAIMoveTo}));
  EXPECT_STREQ(Stack()[1].label, "Handle Collecting Stars And Crates.");
  // While a committed step is on the stack, nothing more.
  crate->SetAlive(false);
  world.root().ReapEntities();
  State().HandleHazards();
  EXPECT_EQ(Types(), (std::vector<int>{kAIWait, kAIMoveTo}));
  // Without it, the lightning.
  Clear();
  State().HandleHazards();
  ASSERT_EQ(Types(), std::vector<int>{kAIMoveTo});
  EXPECT_STREQ(Stack()[0].label, "Handle Lightning Cloud.");
}

TEST_F(ComputerPlayerHazardsTest, SwapAndDisposeDecisionsAndTheReset) {
  State().PushInstruction(AIInstruction::Wait(1000), "Decision.");
  State().m_decisionList = {{0, 1, 2.0f}};
  State().m_decisionCursor = 0;
  State().m_weaponAIStep = 2;
  State().m_locationSearchStart = 0;
  State().m_angleSearchTried = 1;
  EXPECT_TRUE(State().DecideDisposeWeapon());
  EXPECT_EQ(Types(), (std::vector<int>{kAIWait, kAIDisposeOfWeapon}));
  EXPECT_STREQ(Stack()[1].label, "Dispose of weapon.");
  EXPECT_EQ(State().m_weaponAIStep, 2);

  EXPECT_TRUE(State().DecideSwapWeapon());
  EXPECT_EQ(Types(), std::vector<int>{kAISwapWeapons});
  EXPECT_STREQ(Stack()[0].label, "Swap Weapon.");
  EXPECT_FLOAT_EQ(State().m_decisionTimeout, 10.0f);
  // The reset: the weapon steps finished, the searches afresh.
  EXPECT_TRUE(State().GetDecisionList().empty());
  EXPECT_EQ(State().m_weaponAIStep, 6);
  EXPECT_EQ(State().m_locationSearchStart, 1);
  EXPECT_EQ(State().m_angleSearchTried, 0);
  EXPECT_EQ(g_AIAnalysis.owner, -1);
}

TEST_F(ComputerPlayerHazardsTest, AnExhaustedListsDisposalOutlastsTheFrameItBegins) {
  // Every score 0 after a reset: the list is exhausted at its first entry.
  CharacterRecord profile;
  ASSERT_TRUE(world.store.GetCharacterRecord(4500001, &profile));
  for (int field = 18; field <= 26; ++field) profile.SetFloat(field, 0.0f);
  world.store.SetValue(GameDataStore::kKindCharacter, 4500001, false, &profile);
  State().ResetAI();
  rig.SetGrid(0, {"...."});
  world.root().SendMessage(MSG_START_GAME, 0, nullptr);
  world.Step(20);
  ASSERT_FALSE(Stack().empty());
  EXPECT_EQ(Stack()[0].type, kAIDisposeOfWeapon);
  EXPECT_STREQ(Stack()[0].label, "All decisions exhausted.");
  EXPECT_GT(State().m_decisionTimeout, 9.0f);
  // The bazooka's disposal goes on over the next frames.
  world.Step(20);
  world.Step(20);
  ASSERT_FALSE(Stack().empty());
  EXPECT_EQ(Stack()[0].type, kAIMoveTo);
  EXPECT_STREQ(Stack()[0].label, "Bazooka - dispose.");
}

}  // namespace
