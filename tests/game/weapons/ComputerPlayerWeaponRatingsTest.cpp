// The computer player's weapon slots and ratings in the test world: the
// held, next and stacked weapons of the real character, the constant rows,
// the bazooka's attack by divider state, weapons without ratings, and the
// computed utility values against small fixtures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AIWorldRig.h"
#include "WeaponTestRig.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/FloatingEntity.h"
#include "entities/ILandBlock.h"
#include "tasks/PlayerTask.h"
#include "tasks/WeaponList.h"
#include "weapons/ComputerPlayerState.h"
#include "weapons/ShieldEntity.h"
#include "weapons/TorpedoMissile.h"

namespace {

// Flattens a capability into its six ratings in a fixed order (attack, create combos, trigger
// combos, through divider, destroy blocks, utility), so that a whole row compares with one
// EXPECT_EQ and a failure prints every value.
std::vector<float> Values(const WeaponCapability& c) {
  return {c.attack, c.createCombos, c.triggerCombos, c.throughDivider, c.destroyBlocks, c.utility};
}

// A world for the ratings: the rig's player at x -150, empty 6 x 4 grids,
// five sea creatures a half, no bonus mode and no weather, both waters at
// -140.
struct RatingsWorld {
  // Each call sets an answer that the analysis reads, so the ratings start from a known world: the
  // boat at x -150, two empty 6 x 4 grids, five sea creatures a half, bonus-mode sides 0, weather
  // inactive with kind 7, and both waters at -140. Cases override single answers afterwards.
  RatingsWorld() {
    rig.PlaceBoat(-150.0f);
    rig.SetEmptyGrid(0, 6, 4);
    rig.SetEmptyGrid(1, 6, 4);
    SeaLife(0, 5);
    SeaLife(1, 5);
    BonusModes(0);
    world.answers.Answer(MSG_IS_WEATHER_ACTIVE, false);
    WeatherKind(7);
    rig.SetWaterLevel(0, -140.0f);
    rig.SetWaterLevel(1, -140.0f);
  }
  // The computed cases call this after the constructor to move a half's count away from 5, for
  // example to 6 or 7 on half 1.
  void SeaLife(int half, int32_t count) { world.answers.Answer(MSG_GET_SEALIFE_COUNT, half, count); }
  // Answered for half 0 only; the cases pass 1 or 2 to turn a bonus mode on and 0 keeps it off.
  void BonusModes(int32_t sides) { world.answers.Answer(MSG_GET_HAVOC_MODE_SIDES, 0, sides); }
  void WeatherKind(int32_t kind) { world.answers.Answer(MSG_GET_WEATHER_KIND, 0, kind); }
  // Fills half 0 row by row from the top left, six cells a row. For 19 blocks that is three full
  // rows plus the first cell of row 3 (19 / 6 = 3, 19 % 6 = 1). The count must stay within the
  // grid's 24 cells.
  void Blocks(int count) {
    std::vector<std::string> rows(4, std::string(6, '.'));
    for (int i = 0; i < count; ++i) rows[static_cast<size_t>(i / 6)][static_cast<size_t>(i % 6)] = 'R';
    rig.SetGrid(0, rows);
  }
  // Creates one entity of type 1602 for each x, all at y -150.
  void LooseCrates(std::initializer_list<float> xs) {
    for (float x : xs) world.Create(1602)->SetPosition(ZVector3(x, -150.0f, 0.0f));
  }
  // Fills a fresh capability for the type against the rig's player and state and returns only the
  // utility, the one value the computed cases compare.
  float Utility(int type) {
    WeaponCapability capability;
    capability.Fill(type, rig.player, rig.state);
    return capability.utility;
  }

  GameTestWorld world;
  AIWorldRig rig{world};
};

class ComputerPlayerRatingsTest : public ::testing::Test {
 protected:
  // The six ratings of the type for the rig's player.
  std::vector<float> Rate(int type) {
    WeaponCapability capability;
    capability.Fill(type, rig.player, rig.state);
    return Values(capability);
  }
  CharacterEntity& character() { return *rig.player.GetCharacter(); }

  // Declared before the two references, so the world and rig they bind to are built first.
  RatingsWorld w;
  GameTestWorld& world = w.world;
  AIWorldRig& rig = w.rig;
};

TEST_F(ComputerPlayerRatingsTest, ConstantRowsByWeaponClass) {
  // Opens the divider first, because type 1302's attack depends on it (see the next test).
  rig.SetDivider(true);
  struct Case {
    int type;
    std::vector<float> values;
  };
  // Pairs of types share a row, for example 1302 and 1629; each inner vector is in the order that
  // Values produces.
  const Case cases[] = {
      {1302, {0.75f, 0.9f, 1.0f, 1.0f, 0, 0}},  {1629, {0.75f, 0.9f, 1.0f, 1.0f, 0, 0}},
      {1304, {0, 0.5f, 1.0f, 1.0f, 0, 0}},      {1636, {0, 0.5f, 1.0f, 1.0f, 0, 0}},
      {1305, {0, 1.0f, 0, 0, 0, 0}},            {1643, {0, 1.0f, 0, 0, 0, 0}},
      {1307, {0, 0, 0, 1.0f, 1.0f, 0}},         {1650, {0, 0, 0, 1.0f, 1.0f, 0}},
      {1623, {0.5f, 0, 0, 1.0f, 1.0f, 0}},      {1616, {0, 0, 0, 0, 0, 1.0f}},
      {1607, {1.0f, 0, 0, 0, 0, 1.0f}},         {1608, {0.1f, 0, 0, 0, 0, 1.0f}},
      {1613, {1.0f, 0, 0, 0, 0, 0}},            {1619, {1.0f, 0, 0, 0, 0, 1.0f}},
      {1656, {1.0f, 0, 0, 0, 0, 1.0f}},
  };
  // Streaming the type names the failing row.
  for (const Case& c : cases) EXPECT_EQ(Rate(c.type), c.values) << c.type;
}

TEST_F(ComputerPlayerRatingsTest, TheBazookaAttacksThroughAnOpenDivider) {
  rig.SetDivider(true);
  // With the divider open, type 1302 attacks at 0.75; closed, it and 1627 drop to 0.05.
  EXPECT_EQ(Rate(1302)[0], 0.75f);
  rig.SetDivider(false);
  EXPECT_EQ(Rate(1302)[0], 0.05f);
  EXPECT_EQ(Rate(1627)[0], 0.05f);
}

TEST_F(ComputerPlayerRatingsTest, APhoneCallOrAnUnknownTypeRatesNothing) {
  for (int type : {1529, 0, 1116, 9999}) {
    WeaponCapability capability;
    // Filling 1305 first leaves a non-zero createCombos, so the comparison with a default
    // capability shows that Fill clears every value for these types instead of leaving the earlier
    // ones.
    capability.Fill(1305, rig.player, rig.state);
    capability.Fill(type, rig.player, rig.state);
    EXPECT_EQ(capability, WeaponCapability()) << type;
  }
}

TEST_F(ComputerPlayerRatingsTest, SlotsFollowTheCharactersWeapons) {
  rig.SetDivider(true);
  // Nothing held yet: the next slot is the weapon list's entry.
  rig.state.RefreshWeaponSlots(0);
  // A reference into the global analysis, so it sees every later refresh of index 0 without being
  // read again.
  const WeaponSlots& slots = g_AIAnalysis.weaponSlots[0];
  int listColour = 0;
  // Returns the list entry's type and writes its colour, which the next slot's value must match.
  const int listType = world.weapons().GetWeapon(0, &listColour);
  ASSERT_NE(listType, 0);
  EXPECT_EQ(slots.type[WeaponSlots::kHeld], 0);
  EXPECT_EQ(Values(slots.capability[WeaponSlots::kHeld]), Values(WeaponCapability()));
  EXPECT_EQ(slots.type[WeaponSlots::kNext], listType);
  EXPECT_EQ(slots.value[WeaponSlots::kNext], listColour);
  EXPECT_EQ(slots.capability[WeaponSlots::kNext].attack, 0.75f);
  EXPECT_EQ(slots.type[WeaponSlots::kStacked], 0);

  // A stand-in shotgun from the stack in the hand, a grenade on the stack.
  StandInWeapon::Register shotgun(1633, StandInWeapon::Config{});
  // Pushes 1643 with value 1 and then 1633 with value 3. After the swap, 1633 is in the hand and
  // 1643 stays stacked, as the checks below expect.
  character().PushWeapon(1643, 1);
  character().PushWeapon(1633, 3);
  character().SwapWeapon();
  // Steps the world until the character aims, so a held weapon exists before the slots are
  // refreshed.
  ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, character()));
  auto* held = dynamic_cast<StandInWeapon*>(character().GetHeldWeapon());
  ASSERT_NE(held, nullptr);
  rig.state.RefreshWeaponSlots(0);
  EXPECT_EQ(slots.type[WeaponSlots::kHeld], 1633);
  EXPECT_EQ(slots.value[WeaponSlots::kHeld], held->GetColour());
  // The same row that type 1304 and type 1636 have in the constant cases.
  EXPECT_EQ(Values(slots.capability[WeaponSlots::kHeld]),
            (std::vector<float>{0, 0.5f, 1.0f, 1.0f, 0, 0}));
  // The slot stores the in-use state as 1 or 0.
  EXPECT_EQ(slots.heldStorable, character().IsHeldWeaponInUse() ? 1 : 0);
  EXPECT_EQ(slots.type[WeaponSlots::kStacked], 1643);
  EXPECT_EQ(slots.value[WeaponSlots::kStacked], 1);
  EXPECT_EQ(slots.capability[WeaponSlots::kStacked].createCombos, 1.0f);

  // Once it has fired it is no weapon to rate.
  held->SetState(kWeaponStateFired);
  rig.state.RefreshWeaponSlots(0);
  EXPECT_EQ(slots.type[WeaponSlots::kHeld], 0);
  EXPECT_EQ(Values(slots.capability[WeaponSlots::kHeld]), Values(WeaponCapability()));

  // An index without a Player Task or out of range changes nothing.
  g_AIAnalysis.weaponSlots[1].type[0] = 77;
  rig.state.RefreshWeaponSlots(1);
  rig.state.RefreshWeaponSlots(4);
  rig.state.RefreshWeaponSlots(-1);
  EXPECT_EQ(g_AIAnalysis.weaponSlots[1].type[0], 77);
}

TEST(ComputerPlayerComputedRatingsTest, UtilitiesFollowTheGame) {
  using W = RatingsWorld;
  struct Case {
    const char* what;
    int type;
    std::function<void(W&)> arrange;
    float utility;
  };
  // Keeps the constructor's world unchanged.
  auto nothing = [](W&) {};
  const Case cases[] = {
      {"repair at full health", 1612, nothing, 0.0f},
      // 60 of a computer side's damage at the factor 0.5: 70 of 100 left.
      {"repair when damaged", 1612,
       [](W& w) {
         BoatEntity* boat = w.rig.player.GetBoat();
         // Past the blinking of its arrival, when damage counts.
         for (int frame = 0; frame < 200 && boat->IsBlinking(); ++frame) w.world.Step(40);
         // 60 damage at factor 0.5 costs 30, so 100 - 30 = 70 health is left.
         boat->ApplyDamage(60, 1);
         EXPECT_EQ(boat->GetHealth(), 70);
       },
       1.0f},
      {"double damage, 19 blocks", 1618, [](W& w) { w.Blocks(19); }, 0.0f},
      {"double damage, 24 blocks", 1618, [](W& w) { w.Blocks(24); }, 0.04f},
      {"double damage while on", 1618,
       [](W& w) {
         w.Blocks(24);
         // With the factor already 2, the double-damage rating drops to 0 even with 24 blocks.
         w.rig.player.SetDamageFactor(2.0f);
       },
       0.0f},
      {"fish food, 5 creatures", 1615, nothing, 0.0f},
      {"fish food, 3 creatures", 1615, [](W& w) { w.SeaLife(0, 3); }, 1.0f},
      {"fish food, piranhas", 1615, [](W& w) { w.rig.state.m_piranhasOnSide = 1; }, 1.0f},
      {"ghost crates, 3", 1622, [](W& w) { w.rig.SetGrid(0, {"CCC"}); }, 0.0f},
      {"ghost crates, 4", 1622, [](W& w) { w.rig.SetGrid(0, {"CCCC"}); }, 1.0f},
      {"mine", 1656, nothing, 1.0f},
      {"mine in a bonus mode", 1656, [](W& w) { w.BonusModes(2); }, 0.0f},
      {"sea monster in a bonus mode", 1607, [](W& w) { w.BonusModes(1); }, 0.0f},
      {"piranhas, 6 opposite", 1613, [](W& w) { w.SeaLife(1, 6); }, 0.0f},
      {"piranhas, 7 opposite", 1613, [](W& w) { w.SeaLife(1, 7); }, 1.0f},
      {"piranhas, 7 opposite and fish food there", 1613,
       [](W& w) {
         w.SeaLife(1, 7);
         // Places an entity of type 1102 at x 100, on the half opposite the boat at x -150.
         w.world.Create(1102)->SetPosition(ZVector3(100.0f, 0.0f, 0.0f));
       },
       0.0f},
      {"piranhas, 7 opposite in a bonus mode", 1613,
       [](W& w) {
         w.SeaLife(1, 7);
         w.BonusModes(1);
       },
       0.0f},
      {"reverse, nobody opposite", 1609, nothing, 1.0f},
      {"reverse, a person opposite", 1609, [](W& w) { w.world.AddPlayer(1, true); }, 1.0f},
      {"reverse, the computer opposite", 1609, [](W& w) { w.world.AddPlayer(3, false); }, 0.0f},
      {"speed up, 2 loose crates", 1621, [](W& w) { w.LooseCrates({-200.0f, -100.0f}); }, 0.0f},
      {"speed up, 3 loose crates", 1621, [](W& w) { w.LooseCrates({-200.0f, -100.0f, -60.0f}); },
       1.0f},
      {"speed up, 3 crates, one outside the safe range", 1621,
       [](W& w) { w.LooseCrates({-200.0f, -100.0f, -20.0f}); }, 0.0f},
      {"time stop, divider closed", 1610, nothing, 0.0f},
      {"time stop, divider open", 1610, [](W& w) { w.rig.SetDivider(true); }, 1.0f},
      {"time stop, open in a bonus mode", 1610,
       [](W& w) {
         w.rig.SetDivider(true);
         w.BonusModes(1);
       },
       0.0f},
      {"torpedo, 5 opposite", 1619, nothing, 1.0f},
      {"torpedo, 6 opposite", 1619, [](W& w) { w.SeaLife(1, 6); }, 0.0f},
      {"water balance, own 30 higher", 1611, [](W& w) { w.rig.SetWaterLevel(0, -110.0f); }, 1.0f},
      {"water balance, own 20 higher", 1611, [](W& w) { w.rig.SetWaterLevel(0, -120.0f); }, 1.0f},
      {"water balance, own 10 higher", 1611, [](W& w) { w.rig.SetWaterLevel(0, -130.0f); }, 0.0f},
      {"water balance, own lower", 1611, [](W& w) { w.rig.SetWaterLevel(1, -100.0f); }, 0.0f},
      {"weather, calm", 1608, nothing, 1.0f},
      {"weather, already running", 1608,
       [](W& w) { w.world.answers.Answer(MSG_IS_WEATHER_ACTIVE, true); }, 0.0f},
      {"shield, calm", 1617, nothing, 0.0f},
      {"shield, own shield up", 1617,
       [](W& w) {
         w.rig.SetDivider(true);
         // Activates the shield for side 2, the case this rig treats as its own shield.
         w.world.Create<ShieldEntity>(ShieldEntity::kTypeId)->ActivateForSide(2);
       },
       0.0f},
      {"shield, divider open", 1617, [](W& w) { w.rig.SetDivider(true); }, 1.0f},
      {"shield, torpedo coming", 1617,
       [](W& w) { w.world.Create<TorpedoMissile>(TorpedoMissile::kTypeId)->Launch(1, 2); }, 1.0f},
      {"shield, torpedo for the other half", 1617,
       [](W& w) { w.world.Create<TorpedoMissile>(TorpedoMissile::kTypeId)->Launch(0, 1); }, 0.0f},
      {"shield, mine on the own half", 1617,
       [](W& w) { w.world.Create(MineEntity::kTypeId)->SetPosition(ZVector3(0.0f, -140.0f, 0.0f)); },
       1.0f},
      {"shield, mine on the other half", 1617,
       [](W& w) { w.world.Create(MineEntity::kTypeId)->SetPosition(ZVector3(1.0f, -140.0f, 0.0f)); },
       0.0f},
      {"shield, boat outside its safe range", 1617,
       [](W& w) {
         w.rig.SetGrid(0, {"R"});
         // Lifts the single block to y 200 above the boat's x and marks it falling.
         w.rig.Cell(0, 0, 0)->SetPosition(ZVector3(-150.0f, 200.0f, 0.0f));
         LandBlockOf(w.rig.Cell(0, 0, 0))->SetBlockFlags(ILandBlock::kBlockFalling);
       },
       1.0f},
      {"shield, lightning", 1617, [](W& w) { w.WeatherKind(1); }, 1.0f},
      {"shield, leaves", 1617, [](W& w) { w.WeatherKind(2); }, 1.0f},
      {"shield, meteors", 1617, [](W& w) { w.WeatherKind(4); }, 1.0f},
      {"shield, eclipse", 1617, [](W& w) { w.WeatherKind(5); }, 1.0f},
      {"shield, fog", 1617, [](W& w) { w.WeatherKind(3); }, 0.0f},
  };
  // Each case builds its own RatingsWorld, so no answer or entity carries over. SCOPED_TRACE
  // labels a failure with the case's text, and the 1e-5 tolerance absorbs rounding in computed
  // utilities such as 0.04.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RatingsWorld w;
    c.arrange(w);
    EXPECT_NEAR(w.Utility(c.type), c.utility, 1e-5f);
  }
}

}  // namespace
