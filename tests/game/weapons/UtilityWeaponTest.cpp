// The utility weapons: the base (icon, answers to the holder and the
// computer player, target sides, the pop-up text, fire without uses), each
// utility's use with its messages, timers and texts, the refusals ("Duff")
// in a bonus mode and while an effect is on, double damage over the players
// taking part, where the dropped objects fall, the phone call's fuse and
// ring, and a character using a utility from its stack.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GameTestWorld.h"
#include "WeaponTestRig.h"
#include "entities/CharacterEntity.h"
#include "entities/CrateEntity.h"
#include "entities/FallingObjectEntity.h"
#include "entities/FloatingEntity.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/PlayerTask.h"
#include "weapons/ExplosionEntity.h"
#include "weapons/ShieldEntity.h"
#include "weapons/TorpedoMissile.h"
#include "weapons/UtilityWeapons.h"

namespace {

// Each frame is 40 ms. A single world.Step of this length is enough for a message posted during a
// use to reach the tasks before the next check.
constexpr int kFrame = 40;
// In a bonus mode these six utilities play "Duff" and keep their use, while those in kOtherTypes
// go ahead. Together the two lists cover every crate utility; phone call 1529 is in neither.
constexpr int kHavocTypes[] = {1607, 1608, 1610, 1613, 1619, 1656};
constexpr int kOtherTypes[] = {1609, 1611, 1612, 1615, 1616, 1617, 1618, 1621, 1622};

// A message that reached the tasks, and when (ms of the test's clock).
struct Arrival {
  // The message's id as recorded by world.messages.
  int id;
  // The message's param. ArrivedAt matches on both id and param.
  int param;
  // The fixture's clock when the hook ran. Only Run advances that clock, so anything arriving
  // inside a plain world.Step gets the same stamp as the last Run.
  int atMs;
};

// The fixture records every message with a time and answers queries through world.answers. Its
// helpers create utilities that are already aiming, so each test can use them with a single
// StartCharging.
class UtilityWeaponTest : public GameWorldTest {
 protected:
  // Registers the three shield clips on ShieldEntity::kResource, each 1.0 long, before any test
  // can create a shield.
  void SetUp() override {
    // A clip-name list is used so that all three clips share the same resource and length.
    for (const char* clip : {"ShieldSpin", "ShieldScaleUp", "ShieldScaleDown"}) {
      world.graphics.AddClip(ShieldEntity::kResource, clip, 1.0f);
    }
    // The hook copies id and param and stamps them with the current clock. TearDown clears it
    // because it captures this.
    world.messages.onMessage = [this](const RecordedMessage& m) {
      // The record is ordered by arrival, so ArrivedAt finds the earliest match first.
      arrivals.push_back({m.id, m.param, clock});
    };
  }
  // The world outlives the record the hook writes to.
  void TearDown() override { world.messages.onMessage = nullptr; }
  // A utility of the type for the side, aiming and held by nobody.
  UtilityWeapon* Aiming(int type, int side) {
    // Returns nullptr when the factory makes nothing for the type. The EXPECT below then marks the
    // test failed with the type number instead of crashing in SetOwner.
    auto* weapon = world.Create<UtilityWeapon>(type);
    EXPECT_NE(weapon, nullptr) << type;
    if (!weapon) return nullptr;
    // There is no holder, only a side. The target side and the pop-up text side are both derived
    // from this side.
    weapon->SetOwner(nullptr, side);
    // MakeReady must come before StartAiming. A utility that has only been made ready ignores
    // StartCharging, as the last part of the use test shows.
    weapon->MakeReady();
    weapon->StartAiming();
    // Every caller depends on the aiming state, because only an aiming utility can be used.
    EXPECT_EQ(weapon->GetState(), kWeaponStateAiming);
    return weapon;
  }
  // The world runs for the time; the clock counts it.
  void Run(int ms, int step = 100) {
    // The loop runs ceil(ms / step) steps. For example, Run(1500) is 15 steps of 100 ms, and
    // Run(1) is still one whole step of 100 ms.
    for (int t = 0; t < ms; t += step) {
      // The clock moves before the step, so a message that arrives during a step is stamped with
      // that step's end. A timer due at 8000 ms after a use at 0 is therefore recorded at 8000 to
      // 8100, which is why the timer checks allow 100 ms of slack.
      clock += step;
      world.Step(step);
    }
  }
  // When the message (and param) first arrived, or -1.
  int ArrivedAt(int id, int param) const {
    // This is a linear scan from the oldest arrival. Tests that clear arrivals before a use are
    // measuring only that use.
    for (const Arrival& a : arrivals) {
      if (a.id == id && a.param == param) return a.atMs;
    }
    // A result of -1 means the message never arrived. The double damage test relies on this to
    // show that no OFF was sent for player 2.
    return -1;
  }
  // The pop-up texts shown: text and side.
  std::vector<std::pair<std::string, int>> Texts() const {
    // Each pair holds the params' text and their kSide int, in the order the texts were created.
    std::vector<std::pair<std::string, int>> texts;
    for (const RecordedMessage& m : world.messages.Of(MSG_GME_CREATE_TEXT)) {
      // This assumes every MSG_GME_CREATE_TEXT carries GameModeEventParams data, as
      // ShowPickupText's records do.
      const GameModeEventParams& p = *m.Data<GameModeEventParams>();
      texts.emplace_back(static_cast<const char*>(p.text), p.ints[GameModeEventParams::kSide]);
    }
    return texts;
  }
  // The int32_t braces give the recorded answer an int32_t type, whatever type the literal had.
  void Havoc(int sides) { world.answers.Answer(MSG_GET_HAVOC_MODE_SIDES, int32_t{sides}); }
  // What the last use did: its weapon-used posts and "Duff"s.
  int Used() const { return world.messages.Count(MSG_WEAPON_USED); }

  // Filled by the message hook. Tests clear it together with world.messages before measuring a
  // use.
  std::vector<Arrival> arrivals;
  // Test time in ms, advanced only by Run. A use's start time is read from it.
  int clock = 0;
};

// --- The base ---

TEST_F(UtilityWeaponTest, EveryUtilityIsAnUnaimedOneUseIconTheFactoryMakes) {
  // Sixteen type ids, each with the class name the registry must report for it. Phone call 1529 is
  // included here although the crate scan leaves it out.
  const std::map<int, const char*> types = {
      {1607, "SeaMonsterWeapon"}, {1608, "WeatherWeapon"},       {1609, "ReverseWeapon"},
      {1610, "TimeStopWeapon"},   {1611, "WaterBalanceWeapon"},  {1612, "BoatRepairWeapon"},
      {1613, "PiranhaWeapon"},    {1615, "FishFoodWeapon"},      {1616, "SailorsDelightWeapon"},
      {1617, "ShieldWeapon"},     {1618, "DoubleDamageWeapon"},  {1619, "TorpedoWeapon"},
      {1621, "SpeedUpWeapon"},    {1622, "GhostCratesWeapon"},   {1656, "MineWeapon"},
      {1529, "PhoneCallWeapon"}};
  for (const auto& [type, className] : types) {
    // ASSERT ends the test at the first wrong name, before Create is tried with a type that might
    // be missing.
    ASSERT_STREQ(EntityRegistry::Find(type)->className, className);
    auto* weapon = world.Create<UtilityWeapon>(type);
    ASSERT_NE(weapon, nullptr) << type;
    EXPECT_EQ(weapon->GetTypeId(), type);
    EXPECT_STREQ(weapon->GetName(), "Weapon");
    EXPECT_EQ(weapon->GetUsesLeft(), 1);
    EXPECT_FALSE(weapon->IsHandHeld());
    EXPECT_TRUE(weapon->IsStorable());
    EXPECT_TRUE(weapon->CanSwap());
    EXPECT_EQ(weapon->GetAIProbeRadius(), 1.0f);
    EXPECT_EQ(weapon->GetCrosshair(), nullptr);
    EXPECT_EQ(weapon->GetPowerBar(), nullptr);
    // Filling every count with 7 first means the all-zero check proves EvaluateShot wrote each
    // entry, rather than just leaving them alone.
    int counts[BaseWeapon::kShotCounts];
    std::fill(std::begin(counts), std::end(counts), 7);
    EXPECT_EQ(weapon->EvaluateShot(nullptr, nullptr, counts), 0);
    EXPECT_EQ(std::count(std::begin(counts), std::end(counts), 0), BaseWeapon::kShotCounts);
    // The icon is the weapon's own graphics instance. It is the same shared resource for every
    // type, at scale 1.2.
    const auto& icon = world.graphics.Get(weapon->GetInstance());
    EXPECT_EQ(icon.resourceId, UtilityWeapon::kIconResource);
    EXPECT_EQ(icon.scale, ZVector3(1.2f, 1.2f, 1.2f));
  }
}

TEST_F(UtilityWeaponTest, EveryUtilityACrateCanHoldIsOneTheFactoryMakes) {
  std::vector<int> given;
  // Every crate contents code from 0 to 100 is mapped to a weapon type. Only the utilities are
  // kept: 1529, 1656, and 1607 to 1622 without 1614.
  for (int code = 0; code <= 100; ++code) {
    const int type = CrateEntity::WeaponForContents(code);
    const bool utility = type == 1529 || (type >= 1607 && type <= 1622 && type != 1614) ||
                         type == 1656;
    if (!utility) continue;
    // Repeats are kept, so the final count is of codes that give a utility, not of distinct types.
    given.push_back(type);
    auto* weapon = world.Create<UtilityWeapon>(type);
    ASSERT_NE(weapon, nullptr) << code;
    EXPECT_EQ(weapon->GetTypeId(), type);
  }
  // Speed up, ghost crates, mine, sea monster to boat repair, fish food to
  // torpedo.
  EXPECT_EQ(given.size(), 14u);
}

// Players 0 and 1 are always taking part. Players 2 and 3 join only at the first four-player case,
// so every two-player case must come first in the table.
TEST_F(UtilityWeaponTest, TheTargetSideIsTheOtherHalfsPlayerThatTakesPart) {
  struct Case {
    int side;
    bool fourPlayers;
    int target;
  };
  // With two players, any side, even -1, targets 0 or 1. With four, 2 and 3 target each other,
  // while 0, 1 and 5 target the other of the pair 0 and 1.
  const Case cases[] = {{0, false, 1}, {1, false, 0}, {2, false, 1}, {3, false, 0},
                        {-1, false, 1}, {0, true, 1},  {1, true, 0},  {2, true, 3},
                        {3, true, 2},   {5, true, 1}};
  world.AddPlayer(0);
  world.AddPlayer(1);
  for (const Case& c : cases) {
    // The IsPlayerActive(3) check adds players 2 and 3 only once, however many four-player cases
    // follow.
    if (c.fourPlayers && !UtilityWeapon::IsPlayerActive(3)) {
      world.AddPlayer(2);
      world.AddPlayer(3);
    }
    // This confirms the world's player set matches the case before reading the target.
    EXPECT_EQ(UtilityWeapon::IsPlayerActive(2), c.fourPlayers);
    UtilityWeapon* weapon = Aiming(1613, c.side);
    EXPECT_EQ(weapon->GetTargetSide(), c.target) << c.side << " " << c.fourPlayers;
  }
}

TEST_F(UtilityWeaponTest, ThePickupTextRisesOverAHalfOrTheMiddle) {
  // The weapon's type and side do not matter here. ShowPickupText takes the side as its own
  // argument.
  UtilityWeapon* weapon = Aiming(1622, 0);
  // Sides 0 and 1 are the two halves, and side 2 is the middle. Each call creates exactly one
  // text.
  for (int side : {0, 1, 2}) weapon->ShowPickupText(side, "HELLO");
  const auto records = world.messages.Of(MSG_GME_CREATE_TEXT);
  ASSERT_EQ(records.size(), 3u);
  using P = GameModeEventParams;
  // The third record, for side 2, is checked in full. The first two are checked only for their
  // side.
  const P& middle = *records[2].Data<P>();
  EXPECT_EQ(records[2].param, 0);
  EXPECT_STREQ(middle.text, "HELLO");
  EXPECT_EQ(middle.ints[P::kSide], 2);
  EXPECT_EQ(records[0].Data<P>()->ints[P::kSide], 0);
  EXPECT_EQ(records[1].Data<P>()->ints[P::kSide], 1);
  // Every vector the middle text must carry, by index. Indices not listed here are not checked.
  const std::map<int, ZVector4> vectors = {
      {P::kPosition, ZVector4(0, -30, 0, 0)},   {P::kScale1, ZVector4(1.6f, 1.6f, 1.6f, 1.6f)},
      {P::kScale2, ZVector4(1, 1, 1, 1)},       {P::kScale5, ZVector4(1, 1, 1, 1)},
      {P::kVelocity, ZVector4(0, 0.15f, 0, 0)}, {P::kGravity, ZVector4(0, 0, 0, 0)},
      {P::kFill1, ZVector4(1, 0.23f, 0.15f, 1)}, {P::kFill2, ZVector4(1, 0.86f, 0.11f, 1)},
      {P::kFill3, ZVector4(0.2f, 0.92f, 0.05f, 1)}, {P::kOutline1, ZVector4(0, 0, 0, 1)},
      {P::kOutline3, ZVector4(0, 0, 0, 1)},     {P::kLifetime, ZVector4(0.4f, 0.8f, 1.2f, 1.6f)},
      {P::kOrientation, ZVector4(0, 0, 0, 0)}};
  for (const auto& [index, value] : vectors) EXPECT_EQ(middle.vectors[index], value) << index;
  for (int i = 0; i < P::kInts; ++i) {
    // Every int is zero except kJustify and kSide, which are both 2 for the middle.
    EXPECT_EQ(middle.ints[i], i == P::kJustify ? 2 : i == P::kSide ? 2 : 0) << i;
  }
}

TEST_F(UtilityWeaponTest, EveryUseThatIsNotRefusedPostsWeaponUsedOnceAndSpendsItsUse) {
  world.AddPlayer(0);
  world.AddPlayer(1);
  // Havoc types used by side 1 with no havoc mode answered: each use goes ahead and is spent.
  for (int type : kHavocTypes) {
    world.messages.Clear();
    UtilityWeapon* weapon = Aiming(type, 1);
    // A use happens inside StartCharging. The uses-left check comes before any step.
    weapon->StartCharging();
    EXPECT_EQ(weapon->GetUsesLeft(), 0) << type;
    // With no use left, a second StartCharging must neither post a second weapon-used nor play
    // "Duff".
    weapon->StartCharging();  // no use left: nothing
    // MSG_WEAPON_USED arrives only after a step, so the count is read after stepping.
    world.Step(kFrame);
    EXPECT_EQ(Used(), 1) << type;
    // The weapon-used param is the user's side, 1 here.
    EXPECT_EQ(world.messages.Of(MSG_WEAPON_USED).at(0).param, 1);
  }
  for (int type : kOtherTypes) {
    world.messages.Clear();
    UtilityWeapon* weapon = Aiming(type, 1);
    weapon->StartCharging();
    EXPECT_EQ(weapon->GetUsesLeft(), 0) << type;
    weapon->StartCharging();
    world.Step(kFrame);
    EXPECT_EQ(Used(), 1) << type;
  }
  // No havoc mode and no effect already on, so not one of the fifteen uses was refused.
  EXPECT_EQ(world.audio.PlayCount("Duff"), 0);
  // Only an aiming utility is used: not before it aims, nor while charging.
  UtilityWeapon* ready = world.Create<UtilityWeapon>(1622);
  ready->MakeReady();
  ready->StartCharging();
  EXPECT_EQ(ready->GetUsesLeft(), 1);
}

TEST_F(UtilityWeaponTest, InABonusModeTheAttackingUtilitiesPlayDuffAndKeepTheirUse) {
  world.AddPlayer(0);
  world.AddPlayer(1);
  // With the havoc mode answered, the six havoc types are refused and the rest still work.
  Havoc(2);
  for (int type : kHavocTypes) {
    world.messages.Clear();
    const int duffs = world.audio.PlayCount("Duff");
    UtilityWeapon* weapon = Aiming(type, 0);
    // The entity count before the use shows that a refused use spawns nothing, such as a torpedo
    // or mine.
    const size_t entities = world.root().GetEntities().size();
    weapon->StartCharging();
    world.Step(kFrame);
    EXPECT_EQ(world.audio.PlayCount("Duff"), duffs + 1) << type;
    EXPECT_EQ(weapon->GetUsesLeft(), 1) << type;
    // A refused utility stays aiming, so the holder can still put it away or try again.
    EXPECT_EQ(weapon->GetState(), kWeaponStateAiming) << type;
    EXPECT_EQ(Used(), 0) << type;
    EXPECT_EQ(world.root().GetEntities().size(), entities) << type;
    EXPECT_TRUE(Texts().empty()) << type;
  }
  for (int type : kOtherTypes) {
    world.messages.Clear();
    UtilityWeapon* weapon = Aiming(type, 0);
    weapon->StartCharging();
    world.Step(kFrame);
    EXPECT_EQ(weapon->GetUsesLeft(), 0) << type;
    EXPECT_EQ(Used(), 1) << type;
  }
  // The total of six means one "Duff" for each havoc type and none for the other types.
  EXPECT_EQ(world.audio.PlayCount("Duff"), 6);
}

TEST_F(UtilityWeaponTest, SpeedUpReverseTimeStopSeaMonsterAndWeatherAreRefusedWhileTheirEffectIsOn) {
  struct Case {
    int type;
    int query;
    // A query can be about the user's side or the target's. With side 1 using, the target is 0.
    int param;  // the side the query asks about (user side 1, target 0)
  };
  // Time stop appears twice: it is refused both when the target is already frozen and when the
  // user's own boat is sinking.
  const Case cases[] = {{1621, MSG_SPEED_UP_ON, 1},
                        {1609, MSG_REVERSE_CONTROLS_ON, 0},
                        {1610, MSG_IS_FROZEN, 0},
                        {1610, MSG_IS_BOAT_SINKING, 1},
                        {1607, MSG_IS_SEA_MONSTER_ACTIVE, AnsweringTask::kAnyParam},
                        {1608, MSG_IS_WEATHER_ACTIVE, AnsweringTask::kAnyParam}};
  for (const Case& c : cases) {
    // Answering true for the query and param is what makes the effect look active.
    world.answers.Answer(c.query, c.param, true);
    UtilityWeapon* weapon = Aiming(c.type, 1);
    const int duffs = world.audio.PlayCount("Duff");
    // The refusal happens inside StartCharging, with no step needed before "Duff" is counted.
    weapon->StartCharging();
    EXPECT_EQ(world.audio.PlayCount("Duff"), duffs + 1) << c.type << " " << c.query;
    EXPECT_EQ(weapon->GetUsesLeft(), 1) << c.type;
    // The effect over, it works.
    world.answers.Forget(c.query, c.param);
    weapon->StartCharging();
    EXPECT_EQ(weapon->GetUsesLeft(), 0) << c.type;
  }
}

// --- Each utility's use ---

TEST_F(UtilityWeaponTest, TimedEffectsSendTheirMessagesArmTheirTimersAndShowTheirTexts) {
  world.AddPlayer(0);
  world.AddPlayer(1);
  struct Timer {
    int id;
    int param;
    int ms;
  };
  struct Case {
    int type;
    int side;
    // These messages must arrive during StartCharging itself, stamped with the start clock.
    std::vector<std::pair<int, int>> sent;  // id, param, at once
    std::vector<Timer> timers;
    // A side of -1 means no text is expected. The sea monster shows none.
    std::pair<std::string, int> text;
  };
  // Reverse used by side 2 acts on side 1 and shows its text over half 1. Time stop used by side 3
  // freezes side 0 and asks about boat 3. Ghost crates shows its text in the middle.
  const Case cases[] = {
      {1609, 2, {{MSG_REVERSE_CONTROLS_ON, 1}, {MSG_MUSIC_CONTROLS_REVERSED, 0}},
       {{MSG_REVERSE_CONTROLS_ENDING, 1, 8000}, {MSG_REVERSE_CONTROLS_OFF, 1, 10000},
        {MSG_MUSIC_SPECIAL_CONDITION_ENDS, 0, 10000}},
       {"REVERSED", 1}},
      {1610, 3, {{MSG_IS_FROZEN, 0}, {MSG_IS_BOAT_SINKING, 3}, {MSG_FREEZE_SIDE, 0}},
       {{MSG_UNFREEZE_SIDE, 0, 15000}, {MSG_FREEZE_ENDING, 0, 13000},
        {MSG_MUSIC_SPECIAL_CONDITION_ENDS, 0, 15000}},
       {"TIME STOP", 0}},
      {1613, 0, {{MSG_PIRANHAS_ON, 1}}, {{MSG_PIRANHAS_OFF, 1, 10000}}, {"PIRANHAS", 1}},
      {1621, 1, {{MSG_SPEED_UP_ON, 1}},
       {{MSG_SPEED_UP_ENDING, 1, 8000}, {MSG_SPEED_UP_OFF, 1, 10000}}, {"SPEED UP", 1}},
      {1607, 1, {{MSG_IS_SEA_MONSTER_ACTIVE, 0}, {MSG_START_SEA_MONSTER, 0}}, {}, {"", -1}},
      {1622, 3, {{MSG_GHOST_CRATES, 1}}, {}, {"GHOST CRATES", 2}},
  };
  for (const Case& c : cases) {
    world.messages.Clear();
    arrivals.clear();
    // The start is the clock before the use. Every timer is measured from here.
    const int start = clock;
    UtilityWeapon* weapon = Aiming(c.type, c.side);
    weapon->StartCharging();
    for (const auto& [id, param] : c.sent) {
      EXPECT_EQ(ArrivedAt(id, param), start) << c.type << " sends " << id;
    }
    if (c.text.second >= 0) {
      EXPECT_EQ(Texts(), (std::vector<std::pair<std::string, int>>{c.text})) << c.type;
    } else {
      EXPECT_TRUE(Texts().empty());
    }
    // The timers go off after their time, also once the weapon is gone.
    weapon->Remove();
    // 16000 ms covers the longest timer, time stop's 15000, with its step of slack.
    Run(16000);
    for (const Timer& t : c.timers) {
      const int at = ArrivedAt(t.id, t.param) - start;
      EXPECT_GE(at, t.ms) << c.type << " timer " << t.id;
      EXPECT_LE(at, t.ms + 100) << c.type << " timer " << t.id;
    }
  }
  // The posted ones: weather for the user's side, the time stop's music.
  world.messages.Clear();
  arrivals.clear();
  Aiming(1608, 3)->StartCharging();
  Aiming(1610, 1)->StartCharging();
  EXPECT_EQ(world.messages.Count(MSG_START_WEATHER), 0);
  // This single step delivers both posts from the two uses.
  world.Step(kFrame);
  // The weather param is the user's side, 3, not a target.
  EXPECT_EQ(world.messages.Of(MSG_START_WEATHER).at(0).param, 3);
  EXPECT_EQ(world.messages.Count(MSG_MUSIC_WATER_FREEZE), 1);
}

TEST_F(UtilityWeaponTest, GhostCratesAndSailorsDelightPostTheirMusicAfterWeaponUsed) {
  world.AddPlayer(0);
  world.AddPlayer(1);
  // Each utility paired with the music message it posts. Double damage is included too.
  for (const auto& [type, music] : {std::pair{1622, MSG_MUSIC_INVISIBLE},
                                     std::pair{1616, MSG_MUSIC_VINDALOO},
                                     std::pair{1618, MSG_MUSIC_DOUBLE_DAMAGE}}) {
    world.messages.Clear();
    Aiming(type, 0)->StartCharging();
    world.Step(kFrame);
    std::vector<int> posted;
    // world.messages.Ids() are in arrival order. Filtering down to the two ids checks that
    // weapon-used comes first.
    for (int id : world.messages.Ids()) {
      if (id == MSG_WEAPON_USED || id == music) posted.push_back(id);
    }
    EXPECT_EQ(posted, (std::vector<int>{MSG_WEAPON_USED, music})) << type;
  }
}

TEST_F(UtilityWeaponTest, WaterBalanceSetsBothWatersToTheirMean) {
  // Keep<float> makes the float data of each set message readable afterwards.
  world.messages.Keep<float>(MSG_SET_WATER_LEVEL);
  // Levels -150 and -100 have a mean of -125, and both waters are set to it.
  world.answers.Answer(MSG_GET_WATER_LEVEL, 1326, -150.0f);
  world.answers.Answer(MSG_GET_WATER_LEVEL, 1327, -100.0f);
  Aiming(1611, 1)->StartCharging();
  auto sets = world.messages.Of(MSG_SET_WATER_LEVEL);
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].param, 1326);
  EXPECT_EQ(sets[1].param, 1327);
  EXPECT_EQ(*sets[0].Data<float>(), -125.0f);
  EXPECT_EQ(*sets[1].Data<float>(), -125.0f);
  EXPECT_EQ(world.audio.PlayCount("WaterBalanceUtility"), 1);
  EXPECT_EQ(Texts(), (std::vector<std::pair<std::string, int>>{{"WATER BALANCE", 2}}));
  // One water for both halves: the unanswered half shares the other's level.
  world.messages.Clear();
  world.answers.Forget(MSG_GET_WATER_LEVEL, 1327);
  Aiming(1611, 0)->StartCharging();
  sets = world.messages.Of(MSG_SET_WATER_LEVEL);
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(*sets[1].Data<float>(), -150.0f);
  // No water task: nothing is set, the use is still spent.
  world.messages.Clear();
  // With neither level answered, no set is sent, but the use is still spent.
  world.answers.Forget(MSG_GET_WATER_LEVEL, 1326);
  UtilityWeapon* weapon = Aiming(1611, 0);
  weapon->StartCharging();
  EXPECT_EQ(world.messages.Count(MSG_SET_WATER_LEVEL), 0);
  EXPECT_EQ(weapon->GetUsesLeft(), 0);
}

TEST_F(UtilityWeaponTest, FishFoodFallsOnTheOwnHalfAndSailorsDelightOnTheTargets) {
  world.AddPlayer(0);
  world.AddPlayer(1);
  // Even sides are on the left half (x < 0) and odd sides on the right. Each pass checks the
  // newest drop of each kind.
  for (int side : {0, 1, 2, 3}) {
    Aiming(1615, side)->StartCharging();
    Aiming(1616, side)->StartCharging();
    // back() is the drop from this pass's use, because earlier passes' drops stay in the world.
    auto* food = static_cast<FishFoodEntity*>(world.EntitiesOf(FishFoodEntity::kTypeId).back());
    auto* delight =
        static_cast<SailorsDelightEntity*>(world.EntitiesOf(SailorsDelightEntity::kTypeId).back());
    EXPECT_EQ(food->GetPosition().x < 0.0f, (side & 1) == 0) << side;
    // Sailors delight lands on the target's half, so an even side's drop is at x > 0.
    EXPECT_EQ(delight->GetPosition().x > 0.0f, (side & 1) == 0) << side;  // target: the other
    for (BaseEntity* dropped : {static_cast<BaseEntity*>(food), static_cast<BaseEntity*>(delight)}) {
      // Both drops start at height 270, at rest, with |x| between 1 and 320.
      EXPECT_EQ(dropped->GetPosition().y, 270.0f);
      EXPECT_GE(std::fabs(dropped->GetPosition().x), 1.0f);
      EXPECT_LE(std::fabs(dropped->GetPosition().x), 320.0f);
      EXPECT_EQ(dropped->GetVelocity(), ZVector3(0, 0, 0));
    }
    EXPECT_TRUE(delight->IsDeployed());
  }
}

TEST_F(UtilityWeaponTest, RepairAndShieldFinishThemselvesTheOthersStayAiming) {
  world.AddPlayer(0);
  world.AddPlayer(1);
  // Side 3 is on the right half, so the buoy appears at x = 280.
  UtilityWeapon* repair = Aiming(1612, 3);
  repair->StartCharging();
  // Repair and shield move straight to finished inside StartCharging.
  EXPECT_EQ(repair->GetState(), kWeaponStateFinished);
  ASSERT_EQ(world.CountOf(HealthBuoyEntity::kTypeId), 1u);
  auto* buoy = static_cast<HealthBuoyEntity*>(world.EntitiesOf(HealthBuoyEntity::kTypeId)[0]);
  EXPECT_TRUE(buoy->IsStarted());
  EXPECT_EQ(buoy->GetPosition().x, 280.0f);  // the user's half
  world.Step(kFrame);
  // The repair dock music is posted, so it arrives only after the step.
  EXPECT_EQ(world.messages.Count(MSG_MUSIC_REPAIR_DOCK_APPEARS), 1);

  UtilityWeapon* shield = Aiming(1617, 2);
  shield->StartCharging();
  EXPECT_EQ(shield->GetState(), kWeaponStateFinished);
  ASSERT_EQ(world.CountOf(ShieldEntity::kTypeId), 1u);
  auto* bubble = static_cast<ShieldEntity*>(world.EntitiesOf(ShieldEntity::kTypeId)[0]);
  EXPECT_TRUE(bubble->IsActive());
  // The shield belongs to the user's side, 2, which is also MSG_SHIELD_ON's param.
  EXPECT_EQ(bubble->GetSide(), 2);
  EXPECT_EQ(world.messages.Of(MSG_SHIELD_ON).at(0).param, 2);

  // None of these finish themselves. Each stays aiming after its use is spent.
  for (int type : {1609, 1611, 1615, 1616, 1618, 1621, 1622, 1607, 1619, 1656}) {
    UtilityWeapon* weapon = Aiming(type, 0);
    weapon->StartCharging();
    EXPECT_EQ(weapon->GetState(), kWeaponStateAiming) << type;
  }
}

TEST_F(UtilityWeaponTest, TheTorpedoHuntsTheTargetAndTheMineSurfacesOnTheOpponentsHalf) {
  world.AddPlayer(0);
  world.AddPlayer(1);
  // Player 2 is left out, so side 2's target is 3, the other active player of its pair.
  world.AddPlayer(3);
  Aiming(1619, 2)->StartCharging();
  auto* torpedo = static_cast<TorpedoMissile*>(world.EntitiesOf(TorpedoMissile::kTypeId).at(0));
  EXPECT_EQ(torpedo->GetSide(), 2);
  EXPECT_EQ(torpedo->GetTargetSide(), 3);
  EXPECT_TRUE(torpedo->IsStarted());
  // The text side is 1, the half of target 3.
  EXPECT_EQ(Texts(), (std::vector<std::pair<std::string, int>>{{"TORPEDO", 1}}));
  for (int side : {0, 1, 2, 3}) {
    Aiming(1656, side)->StartCharging();
    auto* mine = static_cast<MineEntity*>(world.EntitiesOf(MineEntity::kTypeId).back());
    EXPECT_TRUE(mine->IsStarted());
    // The mine belongs to the side of the opposing half, 1 - (side & 1), and surfaces on that
    // half. For even sides that is x > 0.
    EXPECT_EQ(mine->GetSide(), 1 - (side & 1));
    EXPECT_EQ(mine->GetPosition().x > 0.0f, (side & 1) == 0) << side;
  }
}

TEST_F(UtilityWeaponTest, DoubleDamageActsForThePlayersOfTheHalfThatTakePart) {
  world.AddPlayer(0);
  world.AddPlayer(1);
  // Two players: only player 0 of the left half.
  Aiming(1618, 2)->StartCharging();
  std::vector<int> asked;
  for (const RecordedMessage& m : world.messages.Of(MSG_DAMAGE_FACTOR_ON)) asked.push_back(m.param);
  EXPECT_EQ(asked, std::vector<int>{0});
  EXPECT_EQ(Texts(), (std::vector<std::pair<std::string, int>>{{"2X", 0}}));
  Run(20000);
  // The clock started at 0 and Run stamps by 100 ms steps. ENDING arrives at exactly 18000 and OFF
  // at exactly 20000.
  EXPECT_EQ(ArrivedAt(MSG_DAMAGE_FACTOR_ENDING, 0), 18000);
  EXPECT_EQ(ArrivedAt(MSG_DAMAGE_FACTOR_OFF, 0), 20000);
  EXPECT_EQ(ArrivedAt(MSG_DAMAGE_FACTOR_OFF, 2), -1);

  // Four players: both of the right half.
  world.AddPlayer(2);
  world.AddPlayer(3);
  world.messages.Clear();
  Aiming(1618, 1)->StartCharging();
  asked.clear();
  for (const RecordedMessage& m : world.messages.Of(MSG_DAMAGE_FACTOR_ON)) asked.push_back(m.param);
  EXPECT_EQ(asked, (std::vector<int>{1, 3}));
  world.Step(kFrame);

  // The second finds it on: "Duff", no use spent, the first keeps its factor.
  world.messages.Clear();
  arrivals.clear();
  // Answering true for param 2 makes the side-0 use find the effect already on.
  world.answers.Answer(MSG_DAMAGE_FACTOR_ON, 2, true);
  UtilityWeapon* weapon = Aiming(1618, 0);
  // world.Step does not move the clock, so start is the clock after the earlier Run.
  const int start = clock;
  weapon->StartCharging();
  EXPECT_EQ(world.audio.PlayCount("Duff"), 1);
  EXPECT_EQ(weapon->GetUsesLeft(), 1);
  EXPECT_TRUE(Texts().empty());
  Run(20000);
  EXPECT_EQ(ArrivedAt(MSG_DAMAGE_FACTOR_OFF, 0) - start, 20000);
  // A refused use posts no weapon-used.
  EXPECT_EQ(Used(), 0);
}

// --- The phone call ---

TEST_F(UtilityWeaponTest, ThePhoneBlowsUp1500MsAfterMakeReadyUnlessAnswered) {
  // Keep<int32_t> keeps each damage message's int32_t amount readable.
  world.messages.Keep<int32_t>(MSG_BOAT_DAMAGE);
  auto* phone = world.Create<PhoneCallWeapon>(PhoneCallWeapon::kTypeId);
  phone->SetOwner(nullptr, 1);
  phone->SetPosition(40, -100, 0);
  // MakeReady alone starts the ring and the fuse. The ring plays at the phone's position.
  phone->MakeReady();
  ASSERT_TRUE(phone->IsRinging());
  EXPECT_EQ(world.audio.Plays().back().name, "ObrinCall");
  EXPECT_EQ(world.audio.Plays().back().position, ZVector3(40, -100, 0));
  const int ring = phone->GetRingSound();
  // A very long ring makes sure the sound is stopped by the blast rather than ending on its own.
  world.audio.SetSoundLength("ObrinCall", 100000);
  phone->StartAiming();
  // 1500 ms exactly: the fuse reads zero, but the explosion comes only on the next step.
  Run(1500);
  EXPECT_EQ(phone->GetFuseMs(), 0);
  EXPECT_EQ(world.CountOf(ExplosionEntity::kTypeId), 0u);
  // Run(1) is still a whole 100 ms step, and the blast happens in it.
  Run(1);
  EXPECT_EQ(world.CountOf(ExplosionEntity::kTypeId), 1u);
  EXPECT_EQ(phone->GetUsesLeft(), 0);
  EXPECT_FALSE(world.audio.IsKnown(ring));
  const auto damage = world.messages.Of(MSG_BOAT_DAMAGE);
  ASSERT_EQ(damage.size(), 1u);
  // The 50 damage goes to the phone's own side, 1.
  EXPECT_EQ(damage[0].param, 1);
  EXPECT_EQ(*damage[0].Data<int32_t>(), 50);
  EXPECT_EQ(Used(), 0);  // blowing up is no answer
  world.Step(kFrame);
  EXPECT_GE(phone->GetState(), kWeaponStateFinished);
  // Two more seconds of running still give only one damage message, so the phone blows up once.
  Run(2000);
  EXPECT_EQ(world.messages.Count(MSG_BOAT_DAMAGE), 1);

  // Answered: fire pressed and released spends the use, the ring stops, no
  // blast follows.
  world.messages.Clear();
  auto* answered = world.Create<PhoneCallWeapon>(PhoneCallWeapon::kTypeId);
  answered->SetOwner(nullptr, 0);
  answered->MakeReady();
  answered->StartAiming();
  const int ringing = answered->GetRingSound();
  Run(1000);
  // Answering takes a press and then a release. StartCharging leaves the phone charging, and Fire
  // spends the use.
  answered->StartCharging();
  EXPECT_EQ(answered->GetState(), kWeaponStateCharging);
  answered->Fire();
  EXPECT_EQ(answered->GetUsesLeft(), 0);
  EXPECT_FALSE(answered->IsRinging());
  EXPECT_FALSE(world.audio.IsKnown(ringing));
  Run(2000);
  EXPECT_EQ(world.messages.Count(MSG_BOAT_DAMAGE), 0);
  EXPECT_EQ(world.CountOf(ExplosionEntity::kTypeId), 0u);
  // Only the answered phone posts weapon-used. The earlier blast did not.
  EXPECT_EQ(world.messages.Of(MSG_WEAPON_USED).size(), 1u);

  // A phone put away while ringing stops ringing.
  auto* dropped = world.Create<PhoneCallWeapon>(PhoneCallWeapon::kTypeId);
  dropped->MakeReady();
  const int third = dropped->GetRingSound();
  dropped->Remove();
  world.Step(kFrame);
  EXPECT_FALSE(world.audio.IsKnown(third));
}

// --- Held by a character ---

TEST_F(UtilityWeaponTest, ACharacterUsesAShieldFromItsStackWithTheFireControl) {
  // The rig is installed before any character is added.
  WeaponTestRig::Install(world);
  world.AddPlayer(0);
  world.AddPlayer(1);
  // Character 1201 on side 0 holds the shield on its stack. A swap brings the shield out, and the
  // rig runs frames until it is aiming.
  CharacterEntity* grub = world.AddCharacter(1201, 0);
  grub->PushWeapon(ShieldWeapon::kTypeId, 0);
  grub->SwapWeapon();
  ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, *grub));
  BaseWeapon* weapon = grub->GetHeldWeapon();
  ASSERT_EQ(weapon->GetTypeId(), ShieldWeapon::kTypeId);
  // Fire input goes through the root as a press and a release for player 0, as a player's controls
  // would send it.
  world.root().PostMessage(MSG_INPUT_FIRE_PRESSED, 0, nullptr);
  world.root().PostMessage(MSG_INPUT_FIRE_RELEASED, 0, nullptr);
  world.Step(kFrame);
  ASSERT_EQ(world.CountOf(ShieldEntity::kTypeId), 1u);
  const EntityRef used(weapon);
  // The loop waits at most 100 frames for the weapon to be put away and its reference to go null.
  for (int i = 0; i < 100 && used; ++i) world.Step(kFrame);
  EXPECT_FALSE(used);  // finished and put away
  EXPECT_EQ(world.messages.Count(MSG_WEAPON_USED), 1);
}

}  // namespace
