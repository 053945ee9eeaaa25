// A whole bazooka shot in the headless world: two characters with weapon
// lists of bazookas, the fire control pressed and released as the Player
// Task passes it on, the character drawing and aiming, the missile leaving
// the muzzle along the aim at charge / divisor and flying its arc onto the
// other side's boat, the splat, the boat's damage, and the firer ready again
// with its next bazooka. Bounded by frame limits.
#include <cmath>
#include <numbers>
#include <optional>

#include "GameTestWorld.h"
#include "WeaponTestRig.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/PowerBarEntity.h"
#include "tasks/PlayerTask.h"
#include "weapons/BazookaMissile.h"
#include "weapons/BazookaWeapon.h"
#include "weapons/ExplosionEntity.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kFrame = 40;

class BazookaShotTest : public GameWorldTest {
 protected:
  void SetUp() override {
    WeaponTestRig::Install(world);
    float left = -200.0f, right = 200.0f;
    world.store.SetValue(GameDataStore::kKindFloat, 4000100, false, &left);
    world.store.SetValue(GameDataStore::kKindFloat, 4000101, false, &right);
    world.AddPlayer(0);
    world.AddPlayer(1);
    firer = world.AddCharacter(1201, 0);
    target = world.AddCharacter(1208, 1);
    ASSERT_NE(firer, nullptr);
    ASSERT_NE(target, nullptr);
    // Past the boats' blink after they were placed.
    world.Run(80, kFrame);
    ASSERT_TRUE(target->GetBoat()->IsVulnerable());
    ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, *firer));
  }

  // Where a missile that starts at p with velocity v comes down through the
  // height y, by the flight law.
  static float LandingX(const ZVector3& p, const ZVector3& v, float y) {
    const float g = BaseMissile::kGravity;
    const float t = (v.y + std::sqrt(v.y * v.y + 2.0f * g * (p.y - y))) / g;
    return p.x + v.x * t;
  }

  struct Shot {
    ZVector3 launchPoint;
    ZVector3 velocity;
    float charge;
    int usedMessages;
  };

  // Presses fire, holds it for the frames, releases it: the missile's start.
  std::optional<Shot> Fire(int holdFrames) {
    world.messages.Clear();
    world.root().PostMessage(MSG_INPUT_FIRE_PRESSED, 0, nullptr);
    world.Step(kFrame);
    auto* weapon = dynamic_cast<BazookaWeapon*>(firer->GetHeldWeapon());
    if (!weapon || !weapon->IsCharging()) return std::nullopt;
    world.Run(holdFrames, kFrame);
    const PowerBarEntity* bar = weapon->GetPowerBar();
    if (!bar) return std::nullopt;
    const float charge = bar->GetCharge();
    ZVector3 muzzle;
    weapon->GetPivotPosition(muzzle);
    const ZVector3 aim = weapon->GetAimDirection();
    world.root().PostMessage(MSG_INPUT_FIRE_RELEASED, 0, nullptr);
    world.Step(kFrame);
    const std::vector<BaseEntity*> missiles = world.EntitiesOf(BazookaMissile::kTypeId);
    if (missiles.size() != 1) return std::nullopt;
    auto* missile = static_cast<BazookaMissile*>(missiles[0]);
    EXPECT_EQ(missile->GetLaunchPoint(), muzzle);
    const float length = std::sqrt(aim.x * aim.x + aim.y * aim.y);
    const ZVector3 expected = ZVector3(aim.x / length, aim.y / length, 0) * (charge / 0.25f);
    EXPECT_TRUE(missile->GetLaunchVelocity().IsAlmostEqual(expected, 1e-3f));
    EXPECT_EQ(missile->GetSide(), 0);
    return Shot{missile->GetLaunchPoint(), missile->GetLaunchVelocity(), charge,
                world.messages.Count(MSG_WEAPON_USED)};
  }

  CharacterEntity* firer = nullptr;
  CharacterEntity* target = nullptr;
};

TEST_F(BazookaShotTest, APressAndReleaseHitsTheOtherBoatAndTheFirerDrawsItsNextBazooka) {
  // The character aims at pi / 4 from straight up, facing right.
  EXPECT_EQ(firer->GetShownAimAngle(), kPi / 4);
  const std::optional<Shot> shot = Fire(19);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->usedMessages, 1);
  // Up and to the right at pi / 4, from the muzzle on the plane z = 15.
  EXPECT_EQ(shot->launchPoint.z, 15.0f);
  EXPECT_NEAR(shot->velocity.x, shot->velocity.y, 1e-3f);
  EXPECT_GT(shot->velocity.x, 0.0f);
  // The arc comes down on the target's boat.
  const float landing = LandingX(shot->launchPoint, shot->velocity, -130.0f);
  EXPECT_NEAR(landing, target->GetPosition().x, 25.0f) << shot->charge;

  const int health = target->GetBoat()->GetHealth();
  int damage = 0;
  world.store.GetInt(8000014, &damage);
  auto* missile = static_cast<BazookaMissile*>(world.EntitiesOf(BazookaMissile::kTypeId)[0]);
  const EntityRef missileRef(missile);
  float t = missile->GetFlightTime();
  for (int frame = 0; frame < 150 && missileRef; ++frame) {
    // Frame after frame the missile is where the flight law puts it.
    EXPECT_TRUE(missile->GetPosition().IsAlmostEqual(
        BaseMissile::ArcPosition(shot->launchPoint, shot->velocity, BaseMissile::kGravity, t),
        1e-3f));
    world.Step(kFrame);
    t += 0.04f;
  }
  EXPECT_FALSE(missileRef) << "the missile did not end";
  EXPECT_EQ(target->GetBoat()->GetHealth(), health - damage);
  // One splat in the missile's colour, no damage circle.
  const std::vector<BaseEntity*> explosions = world.EntitiesOf(ExplosionEntity::kTypeId);
  ASSERT_EQ(explosions.size(), 1u);
  EXPECT_EQ(static_cast<ExplosionEntity*>(explosions[0])->GetKind(), 1);
  EXPECT_EQ(world.CountOf(1659), 0u);

  // The firer took the next list entry, another bazooka, without drawing
  // back, and aims it.
  EXPECT_EQ(firer->GetWeaponListIndex(), 2);
  EXPECT_TRUE(WeaponTestRig::RunUntilAiming(world, *firer, 50));
  EXPECT_EQ(firer->GetAnimState(), 2);
  EXPECT_EQ(world.CountOf(BazookaWeapon::kTypeId), 1u);
}

TEST_F(BazookaShotTest, AHigherAimComesDownShorterWhereTheArcSays) {
  // Aim 24 degrees higher (towards straight up) at the character's aim
  // speed of 40 degrees a second.
  for (int frame = 0; frame < 15; ++frame) {
    firer->AimUp();
    world.Step(kFrame);
  }
  EXPECT_NEAR(firer->GetShownAimAngle(), kPi / 4 - 24 * kPi / 180, 1e-4f);
  ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, *firer));
  world.Run(5, kFrame);  // the aim clip settles
  const std::optional<Shot> shot = Fire(19);
  ASSERT_TRUE(shot);
  EXPECT_GT(shot->velocity.y, shot->velocity.x);
  const float landing = LandingX(shot->launchPoint, shot->velocity, -140.0f);
  EXPECT_LT(landing, target->GetPosition().x - 60.0f);

  const int health = target->GetBoat()->GetHealth();
  auto* missile = static_cast<BazookaMissile*>(world.EntitiesOf(BazookaMissile::kTypeId)[0]);
  const EntityRef missileRef(missile);
  ZVector3 last = missile->GetPosition();
  for (int frame = 0; frame < 150 && missileRef && !missile->IsInWater(); ++frame) {
    last = missile->GetPosition();
    world.Step(kFrame);
  }
  ASSERT_TRUE(missileRef);
  EXPECT_TRUE(missile->IsInWater());
  // Into the water between the boats, where the arc crosses the surface.
  EXPECT_NEAR(last.x, landing, 15.0f);
  EXPECT_EQ(target->GetBoat()->GetHealth(), health);
}

}  // namespace
