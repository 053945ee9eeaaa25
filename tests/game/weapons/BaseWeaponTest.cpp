// The weapon base and the bazooka: the state transitions, charging and the
// crosshair, the launch geometry from the aiming markers, the owner's
// scale, the shot counter, the colour and crate hooks of the factory, and
// the bazooka's shot: speed charge / divisor along the aim, released early
// or fired by a full bar, the damage factor fixed at firing.
#include <cmath>
#include <numbers>
#include <string>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ProbeEntity.h"
#include "WeaponTestRig.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/PowerBarEntity.h"
#include "tasks/GameModeCounters.h"
#include "tasks/PlayerTask.h"
#include "weapons/BazookaMissile.h"
#include "weapons/BazookaWeapon.h"
#include "weapons/Crosshair.h"
#include "win/kernel.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kFrame = 40;
constexpr int kPlainType = 1304;
constexpr int kAimingType = 1305;

StandInWeapon::Config Plain() {
  StandInWeapon::Config config;
  config.aims = false;
  return config;
}

class BaseWeaponTest : public GameWorldTest {
 protected:
  // A weapon of the base alone, and one with a crosshair and a power bar.
  StandInWeapon* Weapon() { return world.Create<StandInWeapon>(kPlainType); }
  StandInWeapon* AimingWeapon() { return world.Create<StandInWeapon>(kAimingType); }
  BazookaWeapon* Bazooka(int type = BazookaWeapon::kTypeId) {
    return world.Create<BazookaWeapon>(type);
  }
  // A character whose first bazooka aims, facing right.
  CharacterEntity* Aiming() {
    WeaponTestRig::Install(world);
    world.AddPlayer(0);
    CharacterEntity* character = world.AddCharacter(1201, 0);
    EXPECT_TRUE(WeaponTestRig::RunUntilAiming(world, *character));
    return character;
  }

  StandInWeapon::Register m_plain{kPlainType, Plain()};
  StandInWeapon::Register m_aiming{kAimingType, StandInWeapon::Config()};
};

TEST_F(BaseWeaponTest, StateTransitions) {
  enum Op { kMakeReady, kStartAiming, kRelease, kFinish, kRemove, kUpdate };
  struct Case {
    int from;
    Op op;
    int to;
    bool dies;
  };
  const Case cases[] = {
      {0, kMakeReady, 1, false},   {4, kMakeReady, 1, false},   {7, kMakeReady, 1, false},
      {1, kStartAiming, 2, false}, {0, kStartAiming, 0, false}, {3, kStartAiming, 3, false},
      {2, kRelease, 6, false},     {5, kRelease, 7, false},     {3, kRelease, 3, false},
      {1, kFinish, 5, false},      {6, kFinish, 5, false},      {0, kRemove, 0, true},
      {2, kRemove, 0, true},       {3, kRemove, 0, true},       {4, kRemove, 7, true},
      {5, kRemove, 7, true},       {6, kRemove, 7, true},       {4, kUpdate, 5, false},
      {5, kUpdate, 7, false},      {2, kUpdate, 2, false},      {3, kUpdate, 3, false},
  };
  for (const Case& c : cases) {
    StandInWeapon* weapon = Weapon();
    weapon->SetState(c.from);
    weapon->SetUses(0);
    switch (c.op) {
      case kMakeReady: weapon->MakeReady(); break;
      case kStartAiming: weapon->StartAiming(); break;
      case kRelease: weapon->Release(); break;
      case kFinish: weapon->Finish(); break;
      case kRemove: weapon->Remove(); break;
      case kUpdate: weapon->Update(kFrame); break;
    }
    EXPECT_EQ(weapon->GetState(), c.to) << c.from << " op " << c.op;
    EXPECT_EQ(!weapon->IsAlive(), c.dies) << c.from << " op " << c.op;
    const EntityRef ref(weapon);
    world.Step(kFrame);
    EXPECT_EQ(!ref, c.dies);
    if (ref) weapon->SetAlive(false);
    world.Step(kFrame);
  }
}

TEST_F(BaseWeaponTest, TheStateQueries) {
  struct Case {
    int state;
    bool aiming, charging, fired, finished, idle, ready;
  };
  const Case cases[] = {
      {0, false, false, false, false, true, false}, {1, false, false, false, false, false, true},
      {2, true, false, false, false, false, false}, {3, false, true, false, false, false, false},
      {4, false, false, true, false, false, false}, {5, false, false, false, true, false, false},
      {6, false, false, true, false, false, false}, {7, false, false, true, true, true, false},
  };
  StandInWeapon* weapon = Weapon();
  for (const Case& c : cases) {
    weapon->SetState(c.state);
    EXPECT_EQ(weapon->IsAiming(), c.aiming) << c.state;
    EXPECT_EQ(weapon->IsCharging(), c.charging) << c.state;
    EXPECT_EQ(weapon->HasFired(), c.fired) << c.state;
    EXPECT_EQ(weapon->IsFinished(), c.finished) << c.state;
    EXPECT_EQ(weapon->IsIdle(), c.idle) << c.state;
    EXPECT_EQ(weapon->IsReady(), c.ready) << c.state;
  }
  // The base's answers for what the classes do not say.
  EXPECT_STREQ(weapon->BaseWeapon::GetName(), "Weapon");
  EXPECT_TRUE(weapon->BaseWeapon::IsHandHeld());
  EXPECT_FALSE(weapon->BaseWeapon::IsThrown());
  EXPECT_TRUE(weapon->IsStorable());
  EXPECT_EQ(weapon->GetTypeId(), kPlainType);
  EXPECT_EQ(weapon->GetChargeFraction(), 1.0f);
  int counts[BaseWeapon::kShotCounts];
  std::fill(std::begin(counts), std::end(counts), 9);
  EXPECT_EQ(weapon->EvaluateShot(nullptr, nullptr, counts), 0);
  for (int count : counts) EXPECT_EQ(count, 0);
  PlayerTask player(0);
  EXPECT_FALSE(weapon->HandleAIInstruction(player));
  // Its shape meets the divider only.
  EXPECT_EQ(weapon->GetCollisionShape().GetRadius(), 1.0f);
  EXPECT_EQ(weapon->GetCollisionShape().GetCategory(), 0);
  EXPECT_EQ(weapon->GetCollisionShape().GetCollidesWith(), 512);
}

TEST_F(BaseWeaponTest, ChargingNeedsALitCrosshairAndShowsTheBarAtTheMuzzle) {
  StandInWeapon* weapon = AimingWeapon();
  Crosshair* crosshair = weapon->GetCrosshair();
  PowerBarEntity* bar = weapon->GetPowerBar();
  // Aiming with an unlit crosshair: nothing at all.
  weapon->SetState(2);
  weapon->StartCharging();
  EXPECT_EQ(weapon->GetState(), 2);
  EXPECT_TRUE(crosshair->IsAlive());
  EXPECT_FALSE(bar->IsBarVisible());
  // Lit: charging, the crosshair killed, the bar shown.
  crosshair->SetLit(true);
  weapon->StartCharging();
  EXPECT_EQ(weapon->GetState(), 3);
  EXPECT_FALSE(crosshair->IsAlive());
  EXPECT_EQ(weapon->GetCrosshair(), nullptr);
  EXPECT_TRUE(bar->IsBarVisible());
  // Charging fills the bar at its rate (100 a second).
  weapon->Update(kFrame);
  EXPECT_FLOAT_EQ(bar->GetCharge(), 5.0f);
  EXPECT_FLOAT_EQ(weapon->GetChargeFraction(), 0.05f);

  // Ready (the holder never does this): the crosshair goes and the bar
  // shows, the state stays.
  StandInWeapon* ready = AimingWeapon();
  ready->SetState(1);
  ready->StartCharging();
  EXPECT_EQ(ready->GetState(), 1);
  EXPECT_EQ(ready->GetCrosshair(), nullptr);
  EXPECT_TRUE(ready->GetPowerBar()->IsBarVisible());
  // Without a bar a weapon charges for ever.
  StandInWeapon* plain = Weapon();
  plain->SetState(2);
  plain->StartCharging();
  EXPECT_EQ(plain->GetState(), 3);
  world.Run(100, kFrame);
  EXPECT_EQ(plain->GetState(), 3);
}

TEST_F(BaseWeaponTest, FireCountsTheShotOnlyWhenTheModeBindsACounterAndKillsTheBar) {
  struct Case {
    int side;
    uint8_t counter;
    int message;  // 0: none
  };
  for (const Case& c : {Case{0, kCounterUnbound, 0}, Case{2, 4, MSG_ADD_TO_COUNTER_SIDE0},
                        Case{3, 4, MSG_ADD_TO_COUNTER_SIDE1}}) {
    g_WeaponCounter = c.counter;
    StandInWeapon* weapon = AimingWeapon();
    weapon->SetSide(c.side);
    world.messages.Clear();
    weapon->BaseWeapon::Fire();
    EXPECT_EQ(weapon->GetPowerBar(), nullptr);
    EXPECT_EQ(world.messages.Count(MSG_ADD_TO_COUNTER_SIDE0) +
                  world.messages.Count(MSG_ADD_TO_COUNTER_SIDE1),
              c.message ? 1 : 0);
    if (c.message) {
      ASSERT_EQ(world.messages.Count(c.message), 1);
      EXPECT_EQ(world.messages.Of(c.message)[0].param, 4);
      EXPECT_EQ(*world.messages.Of(c.message)[0].Data<int32_t>(), 1);
    }
  }
}

TEST_F(BaseWeaponTest, ColoursComeFromTheRuntimesRandomNumbersAndTheFactory) {
  // rand() % 5: 0 red, 1 green, 2 yellow, 3 purple, 4 orange.
  const int map[5] = {2, 3, 1, 4, 5};
  for (int draw = 0; draw < 8; ++draw) {
    zwin_srand(100 + draw);
    const int expected = map[zwin_rand() % 5];
    zwin_srand(100 + draw);
    EXPECT_EQ(Weapon()->GetColour(), expected);
  }
  // The crate bazookas: the factory's colour and storable; 1302 neither.
  struct Case {
    int type;
    int colour;
    bool storable;
  };
  for (const Case& c : {Case{1625, 2, true}, Case{1626, 3, true}, Case{1627, 4, true},
                        Case{1628, 5, true}, Case{1629, 1, true}}) {
    BazookaWeapon* bazooka = Bazooka(c.type);
    ASSERT_NE(bazooka, nullptr) << c.type;
    EXPECT_EQ(bazooka->GetColour(), c.colour);
    EXPECT_EQ(bazooka->IsStorable(), c.storable);
  }
  BazookaWeapon* plain = Bazooka();
  EXPECT_FALSE(plain->IsStorable());
  EXPECT_STREQ(plain->GetName(), "Bazooka Weapon");
  EXPECT_TRUE(plain->CanSwap());
  EXPECT_EQ(plain->GetAIProbeRadius(), 3.0f);
  EXPECT_EQ(plain->GetUsesLeft(), 1);
  EXPECT_EQ(world.graphics.Get(plain->GetInstance()).resourceId, BazookaWeapon::kSprite);
  EXPECT_EQ(world.graphics.GetBin(BazookaWeapon::kSprite), std::make_pair(18, 18));
  // SetColour reaches the crosshair.
  plain->SetColour(5);
  EXPECT_EQ(plain->GetCrosshair()->GetColourRgba()[1], 142);
}

TEST_F(BaseWeaponTest, TheLaunchPointIsThePivotSeenOnTheZ15PlaneAndTheAimPivotMinusOrigin) {
  world.graphics.AddNode(BazookaWeapon::kSprite, "CrosshairPivot", ZVector3(30, 40, -85));
  world.graphics.AddNode(BazookaWeapon::kSprite, "CrosshairOrigin", ZVector3(0, 0, -85));
  BazookaWeapon* weapon = Bazooka();
  // Without markers: no launch point and no aim; the weapon follows its
  // owner.
  ZVector3 point(9, 9, 9);
  weapon->GetPivotPosition(point);
  EXPECT_EQ(point, ZVector3(0, 0, 0));
  EXPECT_EQ(weapon->GetAimDirection(), ZVector3(0, 0, 0));

  weapon->AttachCrosshairMarkers();
  ASSERT_NE(weapon->GetPivotMarker(), -1);
  ASSERT_NE(weapon->GetOriginMarker(), -1);
  world.graphics.SetPosition(weapon->GetInstance(), ZVector3(100, 50, 0));
  weapon->GetPivotPosition(point);
  // The pivot at (130, 90, -85): 485 / 585 of it, on z = 15.
  EXPECT_TRUE(point.IsAlmostEqual(ZVector3(130 * 485 / 585.0f, 90 * 485 / 585.0f, 15), 1e-3f));
  EXPECT_EQ(weapon->GetAimDirection(), ZVector3(30, 40, 0));
  ZVector3 launch, aim;
  weapon->GetAimFrame(launch, aim);
  EXPECT_EQ(launch, point);
  EXPECT_EQ(aim, ZVector3(30, 40, 0));
  world.Step(kFrame);
  EXPECT_EQ(weapon->GetPosition(), point);
  // A second attach hangs the same markers again.
  const int32_t pivot = weapon->GetPivotMarker();
  weapon->AttachCrosshairMarkers();
  EXPECT_EQ(weapon->GetPivotMarker(), pivot);

  // Deleted, it takes its markers with it.
  const int32_t origin = weapon->GetOriginMarker();
  weapon->Remove();
  world.Step(kFrame);
  EXPECT_FALSE(world.graphics.IsLive(pivot));
  EXPECT_FALSE(world.graphics.IsLive(origin));
}

TEST_F(BaseWeaponTest, AnOwnerOfType1205ScalesTheWeaponByTheInverseOfItsModelScale) {
  WeaponTestRig::Install(world);
  CharacterEntity* owner = world.AddCharacter(1201, 0);
  float factor = 1.25f;
  world.store.SetValue(GameDataStore::kKindFloat, 2000008, false, &factor);
  struct Case {
    int ownerType;
    float scale;
  };
  for (const Case& c : {Case{1201, 1.0f}, Case{1205, 0.8f}}) {
    owner->SetTypeId(c.ownerType);
    BazookaWeapon* weapon = Bazooka();
    weapon->SetOwner(owner, 2);
    EXPECT_EQ(weapon->GetOwner(), owner);
    EXPECT_EQ(weapon->GetSide(), 2);
    EXPECT_EQ(weapon->GetCrosshair()->GetOwner(), owner);
    EXPECT_NEAR(world.graphics.Get(weapon->GetInstance()).scale.x, c.scale, 1e-6f);
    // Without a pivot marker it stands where its owner is.
    world.Step(kFrame);
    EXPECT_EQ(weapon->GetPosition(), owner->GetPosition());
  }
  owner->SetTypeId(1201);
}

TEST_F(BaseWeaponTest, TheDividerTellsTheOwnersBoatWhichSideItTouched) {
  WeaponTestRig::Install(world);
  CharacterEntity* owner = world.AddCharacter(1201, 0);
  BazookaWeapon* weapon = Bazooka();
  weapon->SetOwner(owner, 0);
  ScopedEntityCreator probes(ProbeEntity::kTypeId, &ProbeEntity::Make);
  auto* divider = world.Create<ProbeEntity>(ProbeEntity::kTypeId);
  divider->SetTypeId(1111);
  BoatEntity* boat = owner->GetBoat();
  const ZVector3 right(boat->GetPosition().x + 10, 0, 0);
  const float x = boat->GetPosition().x;
  weapon->OnCollision(divider, &right, nullptr);
  world.Step(kFrame);
  // Bounced off to the left.
  EXPECT_LT(boat->GetPosition().x, x);
}

TEST_F(BaseWeaponTest, ABazookaFiresOnlyWhileChargingAtChargeOverDivisorAlongTheAim) {
  CharacterEntity* character = Aiming();
  auto* bazooka = static_cast<BazookaWeapon*>(character->GetHeldWeapon());
  // Outside charging, Fire does nothing.
  world.messages.Clear();
  bazooka->Fire();
  EXPECT_EQ(world.CountOf(BazookaMissile::kTypeId), 0u);
  EXPECT_EQ(world.messages.Count(MSG_WEAPON_USED), 0);
  EXPECT_EQ(bazooka->GetUsesLeft(), 1);

  // Released at the very start of charging: speed 1 / divisor.
  bazooka->StartCharging();
  ASSERT_TRUE(bazooka->IsCharging());
  ZVector3 launch, aim;
  bazooka->GetAimFrame(launch, aim);
  world.Step(kFrame);  // the press's frame would not fill it further than this
  const float charge = bazooka->GetPowerBar()->GetCharge();
  bazooka->GetAimFrame(launch, aim);
  bazooka->Fire();
  const std::vector<BaseEntity*> missiles = world.EntitiesOf(BazookaMissile::kTypeId);
  ASSERT_EQ(missiles.size(), 1u);
  auto* missile = static_cast<BazookaMissile*>(missiles[0]);
  const float speed = charge / 0.25f;
  const ZVector3 unit = aim * (1.0f / std::sqrt(aim.x * aim.x + aim.y * aim.y));
  EXPECT_TRUE(missile->GetLaunchVelocity().IsAlmostEqual(unit * speed, 1e-3f));
  EXPECT_EQ(missile->GetLaunchPoint(), launch);
  EXPECT_EQ(missile->GetColour(), bazooka->GetColour());
  EXPECT_EQ(missile->GetSide(), 0);
  EXPECT_EQ(bazooka->GetUsesLeft(), 0);
  EXPECT_EQ(bazooka->GetState(), 5);
  EXPECT_EQ(bazooka->GetPowerBar(), nullptr);
  EXPECT_EQ(world.messages.Count(MSG_WEAPON_USED), 1);
  EXPECT_EQ(world.messages.Of(MSG_WEAPON_USED)[0].param, 0);
  // Up and right at pi / 4 from straight up, facing right (the aim clip
  // settles to within a hundredth of its time).
  EXPECT_NEAR(unit.x, std::sin(kPi / 4), 5e-3f);
  EXPECT_NEAR(unit.y, std::cos(kPi / 4), 5e-3f);
}

TEST_F(BaseWeaponTest, AFullBarFiresByItselfWithTheDamageFactorOfThatMoment) {
  CharacterEntity* character = Aiming();
  world.Player(0)->SetDamageFactor(2.0f);
  world.root().PostMessage(MSG_INPUT_FIRE_PRESSED, 0, nullptr);
  auto* bazooka = static_cast<BazookaWeapon*>(character->GetHeldWeapon());
  int frames = 0;
  while (world.CountOf(BazookaMissile::kTypeId) == 0 && frames < 100) {
    world.Step(kFrame);
    ++frames;
  }
  // 1 to 100 at 100 a second: about a second, nobody releasing fire.
  EXPECT_GE(frames, 25);
  EXPECT_LE(frames, 27);
  auto* missile =
      static_cast<BazookaMissile*>(world.EntitiesOf(BazookaMissile::kTypeId)[0]);
  EXPECT_NEAR(missile->GetLaunchVelocity().Magnitude(), 100.0f / 0.25f, 1e-2f);
  EXPECT_EQ(missile->GetExplosionScale(), 2.0f);
  EXPECT_TRUE(bazooka->IsFinished());
  // Double damage ending later changes nothing in flight.
  world.Player(0)->SetDamageFactor(1.0f);
  world.Step(kFrame);
  EXPECT_EQ(missile->GetExplosionScale(), 2.0f);
}

TEST_F(BaseWeaponTest, WithoutMarkersABazookaFiresStraightUpAtSpeed10WithoutABar) {
  BazookaWeapon* bazooka = Bazooka();
  const EntityRef bar(bazooka->GetPowerBar());
  bar.Get()->SetAlive(false);
  world.Step(kFrame);
  ASSERT_EQ(bazooka->GetPowerBar(), nullptr);
  bazooka->MakeReady();
  bazooka->StartAiming();
  bazooka->GetCrosshair()->SetLit(true);
  bazooka->StartCharging();
  bazooka->Fire();
  const std::vector<BaseEntity*> missiles = world.EntitiesOf(BazookaMissile::kTypeId);
  ASSERT_EQ(missiles.size(), 1u);
  EXPECT_EQ(static_cast<BazookaMissile*>(missiles[0])->GetLaunchVelocity(), ZVector3(0, 10, 0));
}

}  // namespace
