// The thrown weapons in a character's hand: the grenade (its sprite made by
// the first colour, the throw taken at the release and made at the end of
// the throw delay from the hand, the grenade set off by the next press, no
// grenade set off before one was thrown, the weapon deleted while its
// grenade flies) and the dynamite (its burning sprite and fuse sound, the
// fuse handed to the stick, MSG_WEAPON_USED twice per throw, the throw
// delay bounded by the fuse, the self-throw when the fuse runs out in the
// hand, burning on while put away).
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "WeaponTestRig.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/PowerBarEntity.h"
#include "tasks/PlayerTask.h"
#include "tasks/WeaponList.h"
#include "weapons/Crosshair.h"
#include "weapons/DynamiteMissile.h"
#include "weapons/DynamiteWeapon.h"
#include "weapons/ExplosionEntity.h"
#include "weapons/GrenadeMissile.h"
#include "weapons/GrenadeWeapon.h"

namespace {

constexpr int kFrame = 40;

class ThrownWeaponTest : public GameWorldTest {
 protected:
  void SetUp() override {
    WeaponTestRig::Install(world);
    world.weapons().FillRandom(0);
    world.AddPlayer(0);
  }
  // A character of side 0 aiming the weapon it took from its stack.
  CharacterEntity* Holding(int type, int colour) {
    CharacterEntity* character = WeaponTestRig::HoldingFromStack(world, type, colour);
    EXPECT_NE(character, nullptr) << type;
    return character;
  }
  void Press() { WeaponTestRig::PressFire(world); }
  void Release() { WeaponTestRig::ReleaseFire(world); }
  // Steps until an entity of the type exists; null when none came.
  template <class T>
  T* RunUntilMade(int type, int limit = 100) {
    for (int frame = 0; frame < limit && world.CountOf(type) == 0; ++frame) world.Step(kFrame);
    const std::vector<BaseEntity*> made = world.EntitiesOf(type);
    return made.empty() ? nullptr : static_cast<T*>(made.back());
  }
};

TEST_F(ThrownWeaponTest, TheGrenadesSpriteComesWithItsFirstColour) {
  auto* grenade = world.Create<GrenadeWeapon>(GrenadeWeapon::kTypeId);
  ASSERT_NE(grenade, nullptr);
  EXPECT_STREQ(grenade->GetName(), "Grenade Weapon");
  EXPECT_EQ(grenade->GetInstance(), -1);
  EXPECT_EQ(grenade->GetUsesLeft(), 2);
  EXPECT_TRUE(grenade->IsThrown());
  EXPECT_TRUE(grenade->IsHandHeld());
  EXPECT_TRUE(grenade->IsStorable());
  EXPECT_TRUE(grenade->CanSwap());
  EXPECT_EQ(grenade->GetAIProbeRadius(), 3.0f);
  EXPECT_EQ(grenade->GetCollisionShape().GetCategory(), 0);
  EXPECT_EQ(grenade->GetCollisionShape().GetCollidesWith(), 0);
  ASSERT_NE(grenade->GetCrosshair(), nullptr);
  ASSERT_NE(grenade->GetPowerBar(), nullptr);
  grenade->SetColour(3);
  const int32_t sprite = grenade->GetInstance();
  EXPECT_EQ(world.graphics.Get(sprite).resourceId, 0x10400c9u);
  EXPECT_EQ(world.graphics.Get(sprite).scale, ZVector3(1.5f, 1.5f, 1.5f));
  EXPECT_EQ(grenade->GetScale(), ZVector3(1.5f, 1.5f, 1.5f));
  // A later colour: the crosshair's, not the sprite's.
  grenade->SetColour(5);
  EXPECT_EQ(grenade->GetInstance(), sprite);
  EXPECT_EQ(world.graphics.Get(sprite).resourceId, 0x10400c9u);
  EXPECT_EQ(grenade->GetColour(), 5);
  const uint8_t orange[4] = {255, 142, 5, 255};
  EXPECT_TRUE(std::equal(orange, orange + 4, grenade->GetCrosshair()->GetColourRgba()));
  // The factory colours the crate grenades; no colour shows the weight.
  const std::pair<int, uint32_t> crates[] = {{1639, 0x1040083}, {1640, 0x10400c9},
                                             {1641, 0x10400ca}, {1642, 0x10400c8},
                                             {1643, 0x10400c7}};
  for (const auto& [type, model] : crates) {
    auto* crate = world.Create<GrenadeWeapon>(type);
    EXPECT_EQ(world.graphics.Get(crate->GetInstance()).resourceId, model) << type;
  }
  auto* plain = world.Create<GrenadeWeapon>(GrenadeWeapon::kTypeId);
  plain->SetColour(0);
  EXPECT_EQ(world.graphics.Get(plain->GetInstance()).resourceId, 0x1040036u);
}

TEST_F(ThrownWeaponTest, AGrenadeLeavesTheHandAfterTheThrowDelayAndTheNextPressSetsItOff) {
  CharacterEntity* character = Holding(GrenadeWeapon::kTypeId, 2);
  auto* weapon = static_cast<GrenadeWeapon*>(character->GetHeldWeapon());
  const EntityRef weaponRef(weapon);
  Press();
  ASSERT_TRUE(weapon->IsCharging());
  world.Run(9, kFrame);
  const float charge = weapon->GetPowerBar()->GetCharge();
  const ZVector3 aim = weapon->GetAimDirection();
  world.messages.Clear();
  Release();
  // The throw is taken: fired, MSG_WEAPON_USED once, the bar gone.
  EXPECT_EQ(weapon->GetState(), kWeaponStateFired);
  EXPECT_EQ(world.messages.Count(MSG_WEAPON_USED), 1);
  EXPECT_EQ(world.messages.Count(MSG_ADD_TO_COUNTER_SIDE0), 0);
  EXPECT_EQ(weapon->GetPowerBar(), nullptr);
  EXPECT_FLOAT_EQ(weapon->GetThrowSpeed(), charge / 0.25f);
  EXPECT_EQ(weapon->GetThrowDirection(), aim);
  EXPECT_EQ(character->GetAnimState(), 5);
  EXPECT_EQ(world.CountOf(GrenadeMissile::kTypeId), 0u);

  // At the end of the delay: one grenade from the hand, recorded in flight.
  auto* grenade = RunUntilMade<GrenadeMissile>(GrenadeMissile::kTypeId, 20);
  ASSERT_NE(grenade, nullptr);
  const EntityRef grenadeRef(grenade);
  EXPECT_EQ(grenade->GetLaunchPoint(), character->GetHandPosition());
  const float length = aim.Magnitude();
  EXPECT_TRUE(grenade->GetLaunchVelocity().IsAlmostEqual(
      ZVector3(aim.x / length, aim.y / length, 0) * (charge / 0.25f), 1e-3f));
  EXPECT_EQ(grenade->GetSide(), 0);
  EXPECT_EQ(grenade->GetColour(), 2);
  EXPECT_EQ(grenade->GetWeapon(), weapon);
  EXPECT_EQ(grenade->GetCollisionShape().GetCollidesWith(), 525);
  EXPECT_EQ(world.audio.PlayCount("LandscapeScramble"), 1);
  EXPECT_EQ(character->GetMissileCount(), 1);
  EXPECT_EQ(weapon->GetUsesLeft(), 1);
  EXPECT_EQ(weapon->GetLaunchCount(), 1);
  EXPECT_EQ(weapon->GetGrenade(), grenade);
  EXPECT_EQ(weapon->GetCrosshair(), nullptr);
  EXPECT_EQ(weapon->GetInstance(), -1);

  // While it flies the character draws nothing and keeps the weapon.
  world.Run(10, kFrame);
  EXPECT_EQ(character->GetHeldWeapon(), weapon);
  ASSERT_TRUE(grenadeRef);
  // The next press sets it off where it is.
  const ZVector3 at = grenade->GetPosition();
  world.messages.Clear();
  Press();
  EXPECT_FALSE(grenadeRef);
  const std::vector<BaseEntity*> explosions = world.EntitiesOf(ExplosionEntity::kTypeId);
  ASSERT_EQ(explosions.size(), 1u);
  EXPECT_EQ(static_cast<ExplosionEntity*>(explosions[0])->GetKind(), 1);
  EXPECT_TRUE(explosions[0]->GetPosition().IsAlmostEqual(at, 20.0f));
  EXPECT_EQ(world.messages.Count(MSG_REMOVE_MISSILE), 1);
  EXPECT_EQ(world.messages.Count(MSG_STOW_WEAPON), 1);
  EXPECT_EQ(character->GetMissileCount(), 0);
  // The weapon finished and was put away for good.
  EXPECT_FALSE(weaponRef);
  EXPECT_EQ(character->GetHeldWeapon(), nullptr);
}

TEST_F(ThrownWeaponTest, APressBeforeAnyGrenadeWasThrownSetsNothingOff) {
  CharacterEntity* character = Holding(1640, 3);
  auto* weapon = static_cast<GrenadeWeapon*>(character->GetHeldWeapon());
  Press();
  Release();
  ASSERT_EQ(weapon->GetState(), kWeaponStateFired);
  ASSERT_EQ(character->GetAnimState(), 5);
  // A press during the throw delay: fired, but nothing launched yet.
  Press();
  EXPECT_EQ(weapon->GetLaunchCount(), 0);
  EXPECT_EQ(world.CountOf(ExplosionEntity::kTypeId), 0u);
  // The throw still comes, and its grenade flies on.
  auto* grenade = RunUntilMade<GrenadeMissile>(GrenadeMissile::kTypeId, 20);
  ASSERT_NE(grenade, nullptr);
  world.Run(3, kFrame);
  EXPECT_TRUE(grenade->IsAlive());
  EXPECT_EQ(world.CountOf(ExplosionEntity::kTypeId), 0u);
}

TEST_F(ThrownWeaponTest, AWeaponDeletedWhileItsGrenadeFliesSetsItOffAndIsNotCalledBack) {
  CharacterEntity* character = Holding(GrenadeWeapon::kTypeId, 4);
  Press();
  Release();
  auto* grenade = RunUntilMade<GrenadeMissile>(GrenadeMissile::kTypeId, 20);
  ASSERT_NE(grenade, nullptr);
  const EntityRef grenadeRef(grenade);
  ASSERT_EQ(character->GetMissileCount(), 1);
  // The game mode reloads the weapon list: the weapon goes.
  world.messages.Clear();
  character->DropWeapon();
  world.Step(kFrame);
  EXPECT_FALSE(grenadeRef);
  EXPECT_EQ(world.messages.Count(MSG_REMOVE_MISSILE), 1);
  EXPECT_EQ(world.messages.Count(MSG_STOW_WEAPON), 0);
  EXPECT_EQ(world.messages.Count(MSG_PAINT_BLOCKS), 1);
  EXPECT_EQ(character->GetMissileCount(), 0);
  EXPECT_EQ(world.CountOf(GrenadeWeapon::kTypeId), 0u);
}

TEST_F(ThrownWeaponTest, TheDynamiteBurnsFromItsMakingAndHandsItsFuseToTheStick) {
  world.audio.SetSoundLength("FuseLoop", 100000);
  auto* dynamite = world.Create<DynamiteWeapon>(1648);
  ASSERT_NE(dynamite, nullptr);
  EXPECT_STREQ(dynamite->GetName(), "Dynamite Weapon");
  EXPECT_EQ(dynamite->GetColour(), 0);
  EXPECT_EQ(dynamite->GetUsesLeft(), 1);
  EXPECT_FALSE(dynamite->CanSwap());
  EXPECT_TRUE(dynamite->IsThrown());
  EXPECT_EQ(dynamite->GetAIProbeRadius(), 3.0f);
  EXPECT_EQ(dynamite->GetFuseSeconds(), 5.0f);
  EXPECT_EQ(world.graphics.Get(dynamite->GetInstance()).resourceId, DynamiteWeapon::kSprite);
  EXPECT_EQ(world.graphics.CallsOf("PlayAnimation").size(), 1u);
  const int fuse = dynamite->GetFuseSound();
  ASSERT_NE(fuse, 0);
  EXPECT_EQ(world.audio.Plays().back().name, "FuseLoop");
  EXPECT_FALSE(world.audio.Plays().back().hasPosition);

  // Released after 4 s of its fuse.
  world.Player(0)->SetDamageFactor(2.0f);  // double damage on
  dynamite->MakeReady();
  dynamite->StartAiming();
  world.Run(100, kFrame);
  EXPECT_NEAR(dynamite->GetFuseSeconds(), 1.0f, 1e-4f);
  dynamite->GetCrosshair()->SetLit(false);  // not needed to charge
  dynamite->StartCharging();
  ASSERT_TRUE(dynamite->IsCharging());
  world.messages.Clear();
  dynamite->Fire();
  dynamite->FireAt(0, 0, 0);
  EXPECT_EQ(dynamite->GetUsesLeft(), 0);
  EXPECT_EQ(world.messages.Count(MSG_WEAPON_USED), 1);  // sent at the release
  auto* stick = static_cast<DynamiteMissile*>(world.EntitiesOf(DynamiteMissile::kTypeId).at(0));
  EXPECT_NEAR(stick->GetLifetimeMs(), 1000, 1);
  EXPECT_NEAR(stick->GetFuseSeconds(), 1.0f, 1e-4f);
  EXPECT_EQ(stick->GetFuseSound(), fuse);
  EXPECT_EQ(dynamite->GetFuseSound(), 0);
  EXPECT_EQ(stick->GetExplosionScale(), 2.0f);
  EXPECT_EQ(stick->GetColour(), 0);
  EXPECT_EQ(stick->GetSide(), 0);
  EXPECT_EQ(stick->GetCollisionShape().GetCollidesWith(), 525);
  EXPECT_EQ(dynamite->GetInstance(), -1);
  EXPECT_EQ(dynamite->GetCrosshair(), nullptr);
  // A second launch makes no second stick.
  dynamite->Launch(0, 0, 0);
  EXPECT_EQ(world.CountOf(DynamiteMissile::kTypeId), 1u);
  // The second MSG_WEAPON_USED was posted when the stick was made.
  world.Step(kFrame);
  EXPECT_EQ(world.messages.Count(MSG_WEAPON_USED), 2);
  // The weapon goes; the fuse sound is the stick's now and plays on.
  dynamite->Remove();
  world.Step(kFrame);
  EXPECT_TRUE(world.audio.IsKnown(fuse));
}

TEST_F(ThrownWeaponTest, TheDynamiteThrownByHandCarriesTheFuseLeft) {
  CharacterEntity* character = Holding(DynamiteWeapon::kTypeId, 0);
  auto* weapon = static_cast<DynamiteWeapon*>(character->GetHeldWeapon());
  while (weapon->GetFuseSeconds() > 1.0f) world.Step(kFrame);
  Press();
  world.messages.Clear();
  Release();
  ASSERT_EQ(character->GetAnimState(), 5);
  EXPECT_NEAR(character->GetFireDelay(), 0.33f, 1e-6f);
  float fuse = weapon->GetFuseSeconds();
  while (world.CountOf(DynamiteMissile::kTypeId) == 0 && fuse > 0.0f) {
    fuse = weapon->GetFuseSeconds();
    world.Step(kFrame);
  }
  auto* stick = static_cast<DynamiteMissile*>(world.EntitiesOf(DynamiteMissile::kTypeId).at(0));
  // The fuse as the character threw it, less the stick's first update.
  EXPECT_NEAR(stick->GetLifetimeMs(), fuse * 1000.0f - kFrame, 1.0f);
  EXPECT_GT(stick->GetLifetimeMs(), 500);
  EXPECT_EQ(stick->GetLaunchPoint().z, 15.0f);  // from the muzzle
  world.Step(kFrame);
  // Sent at the release, posted with the stick.
  EXPECT_EQ(world.messages.Count(MSG_WEAPON_USED), 2);
}

TEST_F(ThrownWeaponTest, TheThrowDelayOfADynamiteIsBoundByItsFuse) {
  CharacterEntity* character = Holding(DynamiteWeapon::kTypeId, 0);
  auto* weapon = static_cast<DynamiteWeapon*>(character->GetHeldWeapon());
  while (weapon->GetFuseSeconds() > 0.2f) world.Step(kFrame);
  Press();
  const float fuse = weapon->GetFuseSeconds();
  Release();
  ASSERT_EQ(character->GetAnimState(), 5);
  // The delay (0.33 s for this character) is cut to the fuse left when the
  // throw began.
  EXPECT_LE(character->GetFireDelay(), fuse);
  EXPECT_LT(character->GetFireDelay(), 0.2f);
  // The stick leaves with no fuse and goes off at once.
  for (int frame = 0; frame < 10 && world.messages.Count(MSG_DESTROY_BLOCKS) == 0; ++frame) {
    world.Step(kFrame);
  }
  EXPECT_EQ(world.messages.Count(MSG_DESTROY_BLOCKS), 1);
}

TEST_F(ThrownWeaponTest, ADynamiteHeldFiveSecondsThrowsItselfFromTheHand) {
  CharacterEntity* character = Holding(1646, 0);
  auto* weapon = static_cast<DynamiteWeapon*>(character->GetHeldWeapon());
  world.messages.Keep<std::array<float, 3>>(MSG_DESTROY_BLOCKS);
  world.messages.Clear();
  ZVector3 muzzle;
  float fuse = weapon->GetFuseSeconds();
  int frames = 0;
  while (world.messages.Count(MSG_DESTROY_BLOCKS) == 0 && frames < 200) {
    weapon->GetPivotPosition(muzzle);
    fuse = weapon->GetFuseSeconds();
    world.Step(kFrame);
    ++frames;
  }
  // When its five seconds ran out (counted from its making): the frame
  // after the one that left it (about) nothing.
  EXPECT_NEAR(fuse, 0.0f, 0.001f);
  // The stick left the muzzle in the hand and, its fuse out, went off on
  // its first update, where it started.
  ASSERT_EQ(world.messages.Count(MSG_DESTROY_BLOCKS), 1);
  const auto& reach = *world.messages.Of(MSG_DESTROY_BLOCKS)[0].Data<std::array<float, 3>>();
  EXPECT_NEAR(reach[0], muzzle.x, 1e-3f);
  EXPECT_NEAR(reach[1], muzzle.y, 1e-3f);
  const ZVector3 hand = character->GetHandPosition();
  EXPECT_LT(std::hypot(reach[0] - hand.x, reach[1] - hand.y), 35.0f);
  EXPECT_EQ(weapon->GetUsesLeft(), 0);
  // Thrown by its own fire: MSG_WEAPON_USED sent, and posted with the stick.
  world.Step(kFrame);
  EXPECT_EQ(world.messages.Count(MSG_WEAPON_USED), 2);
}

TEST_F(ThrownWeaponTest, APutAwayDynamiteBurnsAndSparksOnAndThrowsItself) {
  CharacterEntity* character = Holding(1647, 0);
  auto* weapon = static_cast<DynamiteWeapon*>(character->GetHeldWeapon());
  const EntityRef weaponRef(weapon);
  // A spark every 100 ms at the fuse tip.
  world.messages.Clear();
  world.Run(6, kFrame);
  std::vector<RecordedMessage> sparks = world.messages.Of(MSG_SPAWN_PARTICLES);
  ASSERT_EQ(sparks.size(), 2u);
  ZVector3 tip;
  ASSERT_TRUE(ReadNodePosition(world.graphics, weapon->GetInstance(), "ParticleLocator", &tip));
  EXPECT_EQ(sparks.back().Data<ParticleParams>()->position, tip);
  EXPECT_EQ(sparks.back().Data<ParticleParams>()->lifetime, 2.1f);
  // Paddling puts it away in the hand, where it keeps burning.
  for (int frame = 0; frame < 20; ++frame) {
    character->MoveRight();
    world.Step(kFrame);
  }
  ASSERT_EQ(character->GetAnimState(), 7);  // paddling
  ASSERT_EQ(character->GetHeldWeapon(), weapon);
  EXPECT_EQ(world.graphics.Get(weapon->GetInstance()).scale, ZVector3(0.1f, 0.1f, 0.1f));
  EXPECT_FALSE(weapon->GetCrosshair()->IsShown());
  const float fuse = weapon->GetFuseSeconds();
  world.messages.Clear();
  world.Run(10, kFrame);
  EXPECT_NEAR(weapon->GetFuseSeconds(), fuse - 0.4f, 1e-4f);
  EXPECT_GE(world.messages.Count(MSG_SPAWN_PARTICLES), 3);
  // Until the fuse runs out: the stick leaves the hand, the sparks stop.
  for (int frame = 0; frame < 150 && world.messages.Count(MSG_DESTROY_BLOCKS) == 0; ++frame) {
    world.Step(kFrame);
  }
  EXPECT_EQ(world.messages.Count(MSG_DESTROY_BLOCKS), 1);
  ASSERT_TRUE(weaponRef);
  EXPECT_EQ(weapon->GetUsesLeft(), 0);
  world.messages.Clear();
  world.Run(5, kFrame);
  EXPECT_EQ(world.messages.Count(MSG_SPAWN_PARTICLES), 0);
}

}  // namespace
