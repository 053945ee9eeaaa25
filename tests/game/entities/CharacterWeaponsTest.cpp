// The character's weapon handling: swapping between the stack and the
// list, putting weapons away (back to the list, back on the stack, removed,
// kept in the hand), CanSwap, the HUD record's rules, dropping and emptying
// the special weapons, the weapon and hand positions, and the missiles in
// flight.
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ProbeEntity.h"
#include "WeaponTestRig.h"
#include "ZuvLogCapture.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/WeaponHudRecord.h"
#include "tasks/WeaponList.h"
#include "weapons/BazookaWeapon.h"

namespace {

constexpr int kFrame = 40;

class CharacterWeaponsTest : public GameWorldTest {
 protected:
  void SetUp() override {
    WeaponTestRig::Install(world);
    world.AddPlayer(0);
    world.messages.Keep<WeaponHudRecord>(MSG_HUD_WEAPON_UPDATE);
  }
  CharacterEntity* Aiming() {
    CharacterEntity* character = world.AddCharacter(1201, 0);
    EXPECT_TRUE(WeaponTestRig::RunUntilAiming(world, *character));
    return character;
  }
  // Steps until the character has drawn back and aims again (after a swap).
  void Redraw(CharacterEntity& character) {
    EXPECT_TRUE(WeaponTestRig::RunUntilState(world, character, 1, 20));
    EXPECT_TRUE(WeaponTestRig::RunUntilAiming(world, character, 60));
  }
  std::vector<WeaponHudRecord> HudRecords() {
    std::vector<WeaponHudRecord> records;
    for (const RecordedMessage& m : world.messages.Of(MSG_HUD_WEAPON_UPDATE)) {
      records.push_back(*m.Data<WeaponHudRecord>());
    }
    return records;
  }
};

TEST_F(CharacterWeaponsTest, SwapsAlternateBetweenTheStackAndTheListWhoseEntryStays) {
  CharacterEntity* character = Aiming();
  int listColour = 0;
  world.weapons().GetWeapon(0, &listColour);
  ASSERT_EQ(character->GetWeaponListIndex(), 1);
  // With an empty stack a swap does nothing.
  character->SwapWeapon();
  EXPECT_FALSE(character->IsSwapRequested());
  EXPECT_TRUE(character->IsSwapping());
  world.Run(10, kFrame);
  EXPECT_EQ(character->GetAnimState(), 2);

  character->PushWeapon(1626, 3);
  struct Expect {
    int type;
    int colour;
    bool fromStack;
  };
  for (const Expect& e : {Expect{1626, 3, true}, Expect{1302, listColour, false},
                          Expect{1626, 3, true}, Expect{1302, listColour, false}}) {
    character->SwapWeapon();
    EXPECT_TRUE(character->IsSwapRequested());
    // A second request before the first is done is ignored.
    character->SwapWeapon();
    Redraw(*character);
    BaseWeapon* weapon = character->GetHeldWeapon();
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->GetTypeId(), e.type);
    EXPECT_EQ(weapon->GetColour(), e.colour);
    EXPECT_EQ(character->IsFromStack(), e.fromStack);
    // The list weapon went back to its entry while the other was out.
    EXPECT_EQ(character->GetWeaponListIndex(), e.fromStack ? 0 : 1);
    EXPECT_EQ(character->GetWeaponStack()->GetCount(), e.fromStack ? 0u : 1u);
  }
}

TEST_F(CharacterWeaponsTest, PutAwayUnfinishedListWeaponsGoBackStackWeaponsGoOnTheStack) {
  CharacterEntity* character = Aiming();
  // An unfinished list weapon: the index steps back.
  const EntityRef listWeapon(character->GetHeldWeapon());
  character->StowWeapon();
  EXPECT_EQ(character->GetHeldWeapon(), nullptr);
  EXPECT_EQ(character->GetWeaponListIndex(), 0);
  world.Step(kFrame);
  EXPECT_FALSE(listWeapon);

  // An unfinished stack weapon goes back on top of the stack.
  character->PushWeapon(1629, 1);
  character->PushWeapon(1627, 4);
  character->SwapWeapon();
  Redraw(*character);
  ASSERT_EQ(character->GetHeldWeapon()->GetTypeId(), 1627);
  EXPECT_EQ(character->GetWeaponStack()->GetCount(), 1u);
  character->StowWeapon();
  EXPECT_EQ(character->GetWeaponStack()->TopType(), 1627);
  EXPECT_EQ(character->GetWeaponStack()->TopColour(), 4);
  EXPECT_EQ(character->GetWeaponStack()->GetCount(), 2u);

  // A finished one is simply removed (the list weapon, swapped back to).
  character->SwapWeapon();
  Redraw(*character);
  BaseWeapon* weapon = character->GetHeldWeapon();
  ASSERT_NE(weapon, nullptr);
  const size_t stacked = character->GetWeaponStack()->GetCount();
  const int index = character->GetWeaponListIndex();
  weapon->Finish();
  character->StowWeapon();
  EXPECT_EQ(character->GetWeaponStack()->GetCount(), stacked);
  EXPECT_EQ(character->GetWeaponListIndex(), index);
  EXPECT_EQ(character->GetHeldWeapon(), nullptr);
}

TEST_F(CharacterWeaponsTest, WeaponsThatStayInTheHandArePutAwayThereAndTakenOutAgain) {
  StandInWeapon::Config dynamite;
  dynamite.thrown = true;
  StandInWeapon::Register dynamites(1646, dynamite);
  StandInWeapon::Config shotgun;
  shotgun.uses = 2;
  StandInWeapon::Register shotguns(1632, shotgun);
  StandInWeapon::Register grenades(1639, dynamite);

  struct Case {
    int type;
    int uses;
    bool fired;
    bool staysInHand;
    bool canSwap;
  };
  const Case cases[] = {
      {1646, 1, false, true, false},  // dynamite, unfinished
      {1639, 1, false, false, true},  // a grenade not yet thrown
      {1639, 1, true, true, true},    // a grenade in flight
      {1632, 2, false, false, true},  // shotgun with two shots
      {1632, 1, false, true, false},  // ... with one left
  };
  for (const Case& c : cases) {
    // The first draw takes the stacked weapon.
    CharacterEntity* character = world.AddCharacter(1201, 0);
    character->PushWeapon(c.type, 2);
    character->SwapWeapon();
    ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, *character)) << c.type;
    auto* weapon = static_cast<StandInWeapon*>(character->GetHeldWeapon());
    ASSERT_EQ(weapon->GetTypeId(), c.type);
    weapon->SetUses(c.uses);
    if (c.fired) weapon->SetState(kWeaponStateFired);
    EXPECT_EQ(character->CanSwap(), c.canSwap) << c.type << " " << c.uses;
    StandInWeapon::Calls().clear();
    character->StowWeapon();
    EXPECT_EQ(character->GetHeldWeapon() == weapon, c.staysInHand) << c.type << " " << c.uses;
    EXPECT_EQ(StandInWeapon::Calls(),
              c.staysInHand ? std::vector<std::string>{"PutAway"} : std::vector<std::string>{});
    if (c.staysInHand && c.canSwap) {
      // Swapped back to the list: still in the hand, so shown again.
      character->SwapWeapon();
      ASSERT_TRUE(WeaponTestRig::RunUntilState(world, *character, 1, 20));
      ASSERT_TRUE(WeaponTestRig::RunUntilState(world, *character, 4, 20));
      EXPECT_EQ(character->GetHeldWeapon(), weapon);
      EXPECT_EQ(StandInWeapon::Calls(), (std::vector<std::string>{"PutAway", "PutAway", "TakeOut"}));
    }
    character->DropWeapon();
    character->GetBoat()->SetAlive(false);
    character->SetAlive(false);
    world.Step(kFrame);
  }
}

TEST_F(CharacterWeaponsTest, TheHudRecordIsSentWhenItChangesAndTellsANewWeaponFromASwap) {
  CharacterEntity* character = world.AddCharacter(1201, 0);
  ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, *character));
  int colour0 = 0, colour1 = 0;
  world.weapons().GetWeapon(0, &colour0);
  world.weapons().GetWeapon(1, &colour1);
  // The draw sent one: the held bazooka (changed), the next entry.
  std::vector<WeaponHudRecord> records = HudRecords();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back(), (WeaponHudRecord{0, 1, 0, 0, 1302, colour0, 1302, colour1}));
  const size_t sent = records.size();

  // A crate weapon: the stack's top changes, the held weapon does not.
  character->PushWeapon(1628, 5);
  records = HudRecords();
  ASSERT_EQ(records.size(), sent + 1);
  EXPECT_EQ(records.back(), (WeaponHudRecord{0, 0, 1628, 5, 1302, colour0, 1302, colour1}));
  // Nothing changed: nothing sent.
  world.Run(5, kFrame);
  EXPECT_EQ(HudRecords().size(), sent + 1);

  // A swap: a new weapon in the hand but not "changed".
  character->SwapWeapon();
  Redraw(*character);
  records = HudRecords();
  ASSERT_GT(records.size(), sent + 1);
  EXPECT_EQ(records.back().changed, 0);
  EXPECT_EQ(records.back().heldType, 1628);
  EXPECT_EQ(records.back().stackedType, 0);

  // A weapon that has fired shows as none in the hand.
  character->GetHeldWeapon()->Release();  // aiming: released, counts as fired
  const size_t before = HudRecords().size();
  character->PushWeapon(1625, 2);
  records = HudRecords();
  ASSERT_EQ(records.size(), before + 1);
  EXPECT_EQ(records.back().heldType, 0);
  EXPECT_EQ(records.back().heldColour, 0);
  EXPECT_EQ(world.messages.Of(MSG_HUD_WEAPON_UPDATE).back().param, 0);
}

TEST_F(CharacterWeaponsTest, DropAndEmptySpecialWeaponsStartAgain) {
  CharacterEntity* character = Aiming();
  world.Run(20, kFrame);
  EXPECT_EQ(character->GetWeaponListIndex(), 1);
  const EntityRef held(character->GetHeldWeapon());
  character->DropWeapon();
  EXPECT_EQ(character->GetHeldWeapon(), nullptr);
  EXPECT_EQ(character->GetWeaponListIndex(), 0);
  EXPECT_EQ(character->GetAnimState(), 0);
  world.Step(kFrame);
  EXPECT_FALSE(held);
  EXPECT_EQ(world.graphics.Get(character->GetInstance()).clipSettings.at("FireAim").weight, 0.0f);

  // A stack weapon in the hand goes with the stack; a list weapon stays.
  ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, *character));
  const EntityRef listWeapon(character->GetHeldWeapon());
  character->PushWeapon(1626, 3);
  character->EmptySpecialWeapons();
  EXPECT_TRUE(character->GetWeaponStack()->IsEmpty());
  EXPECT_EQ(character->GetHeldWeapon(), listWeapon.Get());
  character->PushWeapon(1626, 3);
  character->SwapWeapon();
  Redraw(*character);
  ASSERT_EQ(character->GetHeldWeapon()->GetTypeId(), 1626);
  const EntityRef stackWeapon(character->GetHeldWeapon());
  character->EmptySpecialWeapons();
  EXPECT_EQ(character->GetHeldWeapon(), nullptr);
  EXPECT_EQ(character->GetAnimState(), 1);  // paddle in hand: back through the draw
  world.Step(kFrame);
  EXPECT_FALSE(stackWeapon);
  EXPECT_EQ(HudRecords().back().stackedType, 0);
}

TEST_F(CharacterWeaponsTest, TheWeaponAndHandPositions) {
  CharacterEntity* character = world.AddCharacter(1201, 0);
  // Without a weapon: the character's own position.
  world.Step(kFrame);
  EXPECT_EQ(character->GetWeaponPosition(), character->GetPosition());
  EXPECT_EQ(character->GetWeaponAimDirection(), ZVector3(0, 0, 0));
  // The hand: 10 ahead and 15 up, facing right.
  const ZVector3 hand = character->GetHandPosition();
  EXPECT_TRUE(hand.IsAlmostEqual(character->GetPosition() + ZVector3(10, 15, 0), 1e-3f));
  const size_t live = world.graphics.LiveCount();
  character->GetHandPosition();
  EXPECT_EQ(world.graphics.LiveCount(), live);  // its locator is gone again

  ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, *character));
  // The pivot: 30 along the aim from the hand; the weapon moved there.
  const ZVector3 pivot = character->GetWeaponPosition();
  const ZVector3 aim = character->GetWeaponAimDirection();
  EXPECT_NEAR(aim.Magnitude(), 30.0f, 1e-3f);
  EXPECT_TRUE(pivot.IsAlmostEqual(character->GetHandPosition() + aim, 1e-3f));
  EXPECT_EQ(character->GetHeldWeapon()->GetPosition(), pivot);

  // A weapon without markers: the log line, and the character's position.
  StandInWeapon::Config bare;
  bare.aims = false;
  StandInWeapon::Register bares(1625, bare);
  character->PushWeapon(1625, 2);
  character->SwapWeapon();
  ASSERT_TRUE(WeaponTestRig::RunUntilState(world, *character, 1));
  ASSERT_TRUE(WeaponTestRig::RunUntilState(world, *character, 2));
  ZuvLogCapture log;
  EXPECT_EQ(character->GetWeaponPosition(), character->GetPosition());
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error!!! CharacterEntity-GetWeaponPosition"});
}

TEST_F(CharacterWeaponsTest, MissilesInFlightAreCountedAndTheCountNeverGoesBelowZero) {
  CharacterEntity* character = world.AddCharacter(1201, 0);
  ScopedEntityCreator probes(ProbeEntity::kTypeId, &ProbeEntity::Make);
  BaseEntity* a = world.Create(ProbeEntity::kTypeId);
  BaseEntity* b = world.Create(ProbeEntity::kTypeId);
  EXPECT_EQ(character->AddMissile(a), 1);
  EXPECT_EQ(character->AddMissile(b), 2);
  EXPECT_EQ(character->RemoveMissile(a), 1);
  EXPECT_EQ(character->RemoveMissile(b), 0);
  ZuvLogCapture log;
  EXPECT_EQ(character->RemoveMissile(b), 0);
  EXPECT_EQ(character->GetMissileCount(), 0);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{
                             "CharacterEntity - error trying to reduce missile count less than zero"});
}

TEST_F(CharacterWeaponsTest, FirePressedDetonatesTheOldestOwnGrenadeInFlightInstead) {
  CharacterEntity* character = Aiming();
  ScopedEntityCreator grenades(1319, &StubEntity::Make);
  Journal journal;
  StubEntity::c_next = StubEntityConfig{};
  StubEntity::c_next.journal = &journal;
  ScopedDetonateHook detonate(&StubEntity::Detonate);
  auto* grenade = static_cast<StubEntity*>(world.Create(1319));
  grenade->label = "grenade";
  character->AddMissile(grenade);
  character->OnFirePressed();
  EXPECT_EQ(journal, Journal{"grenade detonate"});
  EXPECT_TRUE(character->GetHeldWeapon()->IsAiming());  // not charging
  EXPECT_FALSE(character->IsFirePressedRequest());
  // Without it the weapon charges as usual.
  character->RemoveMissile(grenade);
  character->OnFirePressed();
  EXPECT_TRUE(character->GetHeldWeapon()->IsCharging());
  world.Step(kFrame);  // the detonated stub goes while its journal lives
  StubEntity::c_next = StubEntityConfig{};  // the local journal goes now
}

}  // namespace
