// The character with the real weapons in its hand, for the rules that its
// own tests check with stand-ins: CanSwap over every weapon type (and the
// weapons' own answers for the computer player), the put-away rules that
// keep an unfinished dynamite, a thrown grenade and a shotgun or laser with
// one shot left shrunk in the hand and show them again, and a hit that
// throws an unfinished grenade or dynamite from the hand.
#include <array>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "WeaponTestRig.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "tasks/WeaponList.h"
#include "weapons/Crosshair.h"
#include "weapons/DynamiteMissile.h"
#include "weapons/DynamiteWeapon.h"
#include "weapons/ExplosionEntity.h"
#include "weapons/GrenadeMissile.h"
#include "weapons/GrenadeWeapon.h"

namespace {

constexpr int kFrame = 40;

class HeldWeaponsTest : public GameWorldTest {
 protected:
  void SetUp() override {
    WeaponTestRig::Install(world);
    world.AddPlayer(0);
  }
  // A character of side 0 aiming the weapon it drew from its stack (the
  // weapon list of bazookas is the other source).
  CharacterEntity* Holding(int type, int colour) {
    CharacterEntity* character = WeaponTestRig::HoldingFromStack(world, type, colour);
    EXPECT_NE(character, nullptr) << type;
    return character;
  }
  void Retire(CharacterEntity* character) {
    character->DropWeapon();
    character->GetBoat()->SetAlive(false);
    character->SetAlive(false);
    world.Run(2, kFrame);
  }
  void Press() { WeaponTestRig::PressFire(world); }
  void Release() { WeaponTestRig::ReleaseFire(world); }
};

TEST_F(HeldWeaponsTest, TheFactoryMakesEveryWeaponAndMissileTypeWithItsColour) {
  struct Case {
    int type;
    const char* name;
    int colour;  // -1: the random colour the weapon base drew
  };
  const Case cases[] = {
      {1304, "Shotgun Weapon", -1},  {1632, "Shotgun Weapon", 2},  {1633, "Shotgun Weapon", 3},
      {1634, "Shotgun Weapon", 4},   {1635, "Shotgun Weapon", 5},  {1636, "Shotgun Weapon", 1},
      {1305, "Grenade Weapon", -1},  {1639, "Grenade Weapon", 2},  {1640, "Grenade Weapon", 3},
      {1641, "Grenade Weapon", 4},   {1642, "Grenade Weapon", 5},  {1643, "Grenade Weapon", 1},
      {1307, "Dynamite Weapon", -1}, {1646, "Dynamite Weapon", 0}, {1647, "Dynamite Weapon", 0},
      {1648, "Dynamite Weapon", 0},  {1649, "Dynamite Weapon", 0}, {1650, "Dynamite Weapon", 0},
      {1623, "Laser Weapon", -1},    {1317, "Laser Missile", -2},  {1318, "Shotgun Missile", -2},
      {1319, "Grenade Missile", -2}, {1320, "Dynamite Missile", -2},
  };
  for (const Case& c : cases) {
    BaseEntity* entity = world.Create(c.type);
    ASSERT_NE(entity, nullptr) << c.type;
    EXPECT_STREQ(entity->GetName(), c.name) << c.type;
    if (auto* weapon = dynamic_cast<BaseWeapon*>(entity)) {
      if (c.colour >= 0) {
        EXPECT_EQ(weapon->GetColour(), c.colour) << c.type;
      } else {
        EXPECT_GE(weapon->GetColour(), 1);
        EXPECT_LE(weapon->GetColour(), 5);
      }
    } else {
      EXPECT_NE(dynamic_cast<BaseMissile*>(entity), nullptr) << c.type;
    }
    entity->SetAlive(false);
  }
  world.Step(kFrame);
}

TEST_F(HeldWeaponsTest, TheCanSwapTableOverEveryWeaponType) {
  struct Case {
    int type;
    int shots;            // presses of fire before asking
    bool characterSwaps;  // CharacterEntity::CanSwap
    bool weaponSwaps;     // the weapon's own answer for the computer player
    float probe;
  };
  const Case cases[] = {
      {1302, 0, true, true, 3.0f},   {1625, 0, true, true, 3.0f},  {1307, 0, false, false, 3.0f},
      {1650, 0, false, false, 3.0f}, {1305, 0, true, true, 3.0f},  {1643, 0, true, true, 3.0f},
      {1304, 0, true, true, 1.0f},   {1634, 1, false, false, 1.0f}, {1623, 0, true, true, 1.0f},
      {1623, 1, false, false, 1.0f},
  };
  for (const Case& c : cases) {
    CharacterEntity* character = Holding(c.type, 2);
    for (int shot = 0; shot < c.shots; ++shot) Press();
    BaseWeapon* weapon = character->GetHeldWeapon();
    ASSERT_NE(weapon, nullptr) << c.type;
    EXPECT_EQ(weapon->GetTypeId(), c.type);
    EXPECT_EQ(character->CanSwap(), c.characterSwaps) << c.type << " " << c.shots;
    EXPECT_EQ(weapon->CanSwap(), c.weaponSwaps) << c.type << " " << c.shots;
    EXPECT_EQ(weapon->GetAIProbeRadius(), c.probe) << c.type;
    Retire(character);
  }
}

TEST_F(HeldWeaponsTest, UnfinishedWeaponsArePutAwayInTheHandWhileThePlayerPaddlesAndShownAgain) {
  struct Case {
    int type;
    int shots;
    bool staysInHand;
    float putAwayScale;
    float shownScale;
  };
  const Case cases[] = {
      {1646, 0, true, 0.1f, 1.0f},   // dynamite
      {1632, 1, true, 0.01f, 1.0f},  // shotgun, one shot left
      {1623, 1, true, 0.1f, 1.0f},   // laser, one shot left
      {1639, 0, false, 0, 0},        // grenade not thrown
      {1632, 0, false, 0, 0},        // shotgun, both shots left
  };
  for (const Case& c : cases) {
    CharacterEntity* character = Holding(c.type, 3);
    for (int shot = 0; shot < c.shots; ++shot) {
      Press();
      ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, *character, 50));
    }
    BaseWeapon* weapon = character->GetHeldWeapon();
    const EntityRef ref(weapon);
    Crosshair* crosshair = weapon->GetCrosshair();
    // Paddling: the weapon goes away.
    for (int frame = 0; frame < 60 && character->GetAnimState() != 7; ++frame) {
      character->MoveRight();
      world.Step(kFrame);
    }
    ASSERT_EQ(character->GetAnimState(), 7) << c.type;
    EXPECT_EQ(character->GetHeldWeapon() == weapon, c.staysInHand) << c.type << " " << c.shots;
    EXPECT_EQ(!ref, !c.staysInHand);
    if (!c.staysInHand) {
      Retire(character);
      continue;
    }
    const ZVector3 small(c.putAwayScale, c.putAwayScale, c.putAwayScale);
    EXPECT_EQ(world.graphics.Get(weapon->GetInstance()).scale, small) << c.type;
    EXPECT_EQ(weapon->GetScale(), small);
    EXPECT_FALSE(crosshair->IsShown());
    // Stopping: drawn again, the same weapon, at full size.
    ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, *character, 100)) << c.type;
    EXPECT_EQ(character->GetHeldWeapon(), weapon);
    const ZVector3 full(c.shownScale, c.shownScale, c.shownScale);
    EXPECT_EQ(world.graphics.Get(weapon->GetInstance()).scale, full) << c.type;
    EXPECT_TRUE(crosshair->IsShown());
    Retire(character);
  }
}

TEST_F(HeldWeaponsTest, AThrownGrenadeWaitsInTheHandUntilItHasGoneOff) {
  CharacterEntity* character = Holding(1641, 4);
  auto* weapon = static_cast<GrenadeWeapon*>(character->GetHeldWeapon());
  const EntityRef ref(weapon);
  Press();
  Release();
  for (int frame = 0; frame < 20 && !weapon->GetGrenade(); ++frame) world.Step(kFrame);
  ASSERT_NE(weapon->GetGrenade(), nullptr);
  // The character goes back to draw, puts the thrown grenade away in its
  // hand and waits while the grenade flies.
  ASSERT_TRUE(WeaponTestRig::RunUntilState(world, *character, 1, 50));
  for (int frame = 0; frame < 40 && weapon->GetScale().x > 1.0f; ++frame) world.Step(kFrame);
  world.Run(5, kFrame);
  EXPECT_EQ(character->GetAnimState(), 1);
  EXPECT_EQ(character->GetHeldWeapon(), weapon);
  EXPECT_EQ(weapon->GetScale(), ZVector3(0.1f, 0.1f, 0.1f));
  EXPECT_EQ(weapon->GetState(), kWeaponStateFired);
  // Gone off: the weapon is finished and stowed for good, and the character
  // draws its next weapon (a bazooka of the list).
  weapon->GetGrenade()->Detonate();
  EXPECT_FALSE(ref.Get()->IsAlive());
  EXPECT_EQ(character->GetHeldWeapon(), nullptr);
  EXPECT_EQ(character->GetMissileCount(), 0);
  world.Step(kFrame);
  EXPECT_FALSE(ref);
  ASSERT_NE(character->GetHeldWeapon(), nullptr);
  EXPECT_EQ(character->GetHeldWeapon()->GetTypeId(), 1302);
}

TEST_F(HeldWeaponsTest, AHitThrowsAnUnfinishedGrenadeOrDynamiteFromTheHand) {
  world.messages.Keep<std::array<float, 3>>(MSG_DESTROY_BLOCKS);
  // A dynamite only aimed drops from the muzzle at rest, with its fuse.
  {
    CharacterEntity* character = Holding(1649, 0);
    auto* weapon = static_cast<DynamiteWeapon*>(character->GetHeldWeapon());
    ZVector3 muzzle;
    weapon->GetPivotPosition(muzzle);
    const float fuse = weapon->GetFuseSeconds();
    character->OnHit();
    world.Step(kFrame);
    EXPECT_EQ(character->GetAnimState(), 8);
    const std::vector<BaseEntity*> sticks = world.EntitiesOf(DynamiteMissile::kTypeId);
    ASSERT_EQ(sticks.size(), 1u);
    auto* stick = static_cast<DynamiteMissile*>(sticks[0]);
    EXPECT_TRUE(stick->GetLaunchPoint().IsAlmostEqual(muzzle, 1e-3f));
    EXPECT_EQ(stick->GetLaunchVelocity(), ZVector3(0, 0, 0));
    EXPECT_NEAR(stick->GetLifetimeMs(), fuse * 1000.0f - kFrame, 1.0f);
    EXPECT_EQ(character->GetHeldWeapon(), nullptr);  // finished and put away
    stick->SetAlive(false);
    Retire(character);
  }
  // A charging dynamite leaves with the throw taken at that moment.
  {
    CharacterEntity* character = Holding(1307, 0);
    auto* weapon = static_cast<DynamiteWeapon*>(character->GetHeldWeapon());
    Press();
    ASSERT_TRUE(weapon->IsCharging());
    world.Run(5, kFrame);
    character->OnHit();
    world.Step(kFrame);
    const std::vector<BaseEntity*> sticks = world.EntitiesOf(DynamiteMissile::kTypeId);
    ASSERT_EQ(sticks.size(), 1u);
    auto* stick = static_cast<DynamiteMissile*>(sticks[0]);
    EXPECT_GT(stick->GetLaunchVelocity().Magnitude(), 10.0f);
    EXPECT_GT(stick->GetLaunchVelocity().x, 0.0f);  // along the aim
    stick->SetAlive(false);
    Retire(character);
  }
  // A grenade leaves the hand too; its weapon, finished and put away, sets
  // it off as it goes.
  {
    CharacterEntity* character = Holding(1305, 5);
    const ZVector3 hand = character->GetHandPosition();
    world.messages.Clear();
    character->OnHit();
    world.Step(kFrame);
    EXPECT_EQ(world.audio.PlayCount("LandscapeScramble"), 1);
    EXPECT_EQ(world.CountOf(GrenadeWeapon::kTypeId), 0u);
    EXPECT_EQ(world.CountOf(GrenadeMissile::kTypeId), 0u);
    const std::vector<BaseEntity*> splats = world.EntitiesOf(ExplosionEntity::kTypeId);
    ASSERT_EQ(splats.size(), 1u);
    EXPECT_EQ(static_cast<ExplosionEntity*>(splats[0])->GetColour(), 5);
    EXPECT_TRUE(splats[0]->GetPosition().IsAlmostEqual(hand, 1.0f));
    EXPECT_EQ(world.messages.Count(MSG_ADD_MISSILE), 1);
    EXPECT_EQ(world.messages.Count(MSG_REMOVE_MISSILE), 1);
    EXPECT_EQ(character->GetMissileCount(), 0);
  }
}

}  // namespace
