// The shotgun: the weapon in a character's hand (a shot on the press with
// its smoke and sound, the reload of a second in which a press fires and
// spends nothing, the reload setting it aiming again, spent after two,
// CanSwap only before the first) and the shot: the nearest contact strictly
// ahead of the muzzle taken in the frame it was fired, by type and colour.
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ProbeEntity.h"
#include "WeaponTestRig.h"
#include "entities/CharacterEntity.h"
#include "entities/LandBlockEntity.h"
#include "entities/ParachuteEntity.h"
#include "entities/StarEntity.h"
#include "tasks/WeaponList.h"
#include "weapons/Crosshair.h"
#include "weapons/ExplosionEntity.h"
#include "weapons/ShotgunMissile.h"
#include "weapons/ShotgunWeapon.h"

namespace {

constexpr int kFrame = 40;

class ShotgunTest : public GameWorldTest {
 protected:
  LandBlockEntity* Block(int colour, const ZVector3& at) {
    auto* block = world.Create<LandBlockEntity>(LandBlockEntity::kTypeId);
    block->SetPosition(at);
    block->SetColourType(colour);
    block->SetState(1);
    return block;
  }
  // A shot from `at` along the direction, as the weapon makes one.
  ShotgunMissile* Shot(const ZVector3& at, const ZVector3& direction, int colour = 3,
                       int side = 1) {
    auto* shot =
        dynamic_cast<ShotgunMissile*>(world.root().CreateEntityOfType(ShotgunMissile::kTypeId));
    shot->SetPosition(at);
    shot->SetVelocity(0, 0, 0);
    shot->SetDirection(direction * 10.0f);
    shot->SetSide(side);
    shot->SetColour(colour);
    return shot;
  }
  // The explosions started by a missile (of its side), leaving out the
  // pickups' own bursts.
  std::vector<ExplosionEntity*> ShotExplosions(int side) {
    std::vector<ExplosionEntity*> found;
    for (BaseEntity* entity : world.EntitiesOf(ExplosionEntity::kTypeId)) {
      auto* explosion = static_cast<ExplosionEntity*>(entity);
      if (explosion->GetSide() == side && explosion->GetKind() != 0) found.push_back(explosion);
    }
    return found;
  }
  void Press() { WeaponTestRig::PressFire(world); }
};

TEST_F(ShotgunTest, ItFiresOnThePressReloadsForASecondAndIsSpentAfterTwoShots) {
  WeaponTestRig::Install(world);
  world.AddPlayer(0);
  CharacterEntity* character = WeaponTestRig::HoldingFromStack(world, 1633, 3);
  ASSERT_NE(character, nullptr);
  auto* shotgun = dynamic_cast<ShotgunWeapon*>(character->GetHeldWeapon());
  ASSERT_NE(shotgun, nullptr);
  EXPECT_STREQ(shotgun->GetName(), "Shotgun Weapon");
  EXPECT_EQ(shotgun->GetColour(), 3);
  EXPECT_EQ(world.graphics.Get(shotgun->GetInstance()).resourceId, ShotgunWeapon::kSprite);
  EXPECT_EQ(world.graphics.GetBin(ShotgunWeapon::kSmokeSprite).first, 19);
  EXPECT_EQ(shotgun->GetPowerBar(), nullptr);
  EXPECT_NE(shotgun->GetCrosshair(), nullptr);
  EXPECT_EQ(shotgun->GetAIProbeRadius(), 1.0f);
  EXPECT_EQ(shotgun->GetUsesLeft(), 2);
  EXPECT_TRUE(shotgun->IsLoaded());
  EXPECT_TRUE(shotgun->CanSwap());
  EXPECT_TRUE(character->CanSwap());

  // A block of its colour on the line of the aim, 60 from the muzzle.
  ZVector3 muzzle;
  shotgun->GetPivotPosition(muzzle);
  ZVector3 u = shotgun->GetAimDirection();
  u.Normalize();
  LandBlockEntity* block = Block(3, muzzle + u * 60.0f);
  world.messages.Clear();
  Press();
  // The smoke at the muzzle, the shot, the block struck in the same frame.
  std::vector<RecordedMessage> smoke;
  for (const RecordedMessage& m : world.messages.Of(MSG_SPAWN_PARTICLES)) {
    if (m.Data<ParticleParams>()->resourceId == ShotgunWeapon::kSmokeSprite) smoke.push_back(m);
  }
  ASSERT_EQ(smoke.size(), 1u);
  const ParticleParams& puff = *smoke[0].Data<ParticleParams>();
  EXPECT_TRUE(puff.position.IsAlmostEqual(muzzle, 1e-3f));
  EXPECT_EQ(puff.scale, ZVector3(1.3f, 1.3f, 1.3f));
  EXPECT_EQ(puff.lifetime, 0.1f);
  EXPECT_EQ(puff.flags, 0xc000u);
  const std::vector<RecordedMessage> struck = world.messages.Of(MSG_BLOCK_STRUCK);
  ASSERT_EQ(struck.size(), 1u);
  EXPECT_EQ(struck[0].data, block);
  EXPECT_NE(struck[0].param, 0);  // the shot's handle
  const std::vector<ExplosionEntity*> flares = ShotExplosions(0);
  ASSERT_EQ(flares.size(), 1u);
  EXPECT_EQ(flares[0]->GetKind(), 4);
  EXPECT_EQ(flares[0]->GetColour(), 3);
  EXPECT_EQ(flares[0]->GetSize(), 1.0f);
  EXPECT_EQ(world.CountOf(ShotgunMissile::kTypeId), 0u);  // gone after its frame
  EXPECT_EQ(world.messages.Count(MSG_WEAPON_USED), 1);
  EXPECT_EQ(world.audio.PlayCount("ShotgunShot"), 1);
  EXPECT_EQ(shotgun->GetUsesLeft(), 1);
  EXPECT_EQ(shotgun->GetState(), kWeaponStateAiming);
  EXPECT_FALSE(shotgun->IsLoaded());
  EXPECT_FALSE(shotgun->CanSwap());
  EXPECT_FALSE(character->CanSwap());

  // Pressed again within the second: nothing fires and nothing is spent.
  world.Run(5, kFrame);
  Press();
  EXPECT_EQ(world.messages.Count(MSG_WEAPON_USED), 1);
  EXPECT_EQ(world.audio.PlayCount("ShotgunShot"), 1);
  EXPECT_EQ(shotgun->GetUsesLeft(), 1);
  EXPECT_EQ(shotgun->GetState(), kWeaponStateCharging);
  WeaponTestRig::ReleaseFire(world);
  EXPECT_EQ(shotgun->GetState(), kWeaponStateCharging);
  // The reload: loaded and aiming again, whatever the state was.
  int frames = 8;
  while (!shotgun->IsLoaded() && frames < 40) {
    world.Step(kFrame);
    ++frames;
  }
  EXPECT_EQ(frames, 25);
  EXPECT_EQ(shotgun->GetState(), kWeaponStateAiming);
  EXPECT_EQ(world.audio.PlayCount("ShotgunReload"), 1);
  // The last shot.
  ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, *character, 20));
  Press();
  EXPECT_EQ(world.audio.PlayCount("ShotgunShot"), 2);
  EXPECT_EQ(shotgun->GetUsesLeft(), 0);
  EXPECT_EQ(shotgun->GetState(), kWeaponStateSpent);
  EXPECT_FALSE(shotgun->IsLoaded());
  EXPECT_TRUE(character->CanSwap());  // no use left is not "one left"
}

TEST_F(ShotgunTest, TheShotTakesTheNearestContactStrictlyAheadOfTheMuzzle) {
  enum Kind { kNone, kOwnColour, kRainbow, kOtherColour, kOverridden, kBouncy, kBehind,
              kDivider, kStar };
  struct Case {
    Kind kind;
    int explosionKind;  // -1: no explosion of the shot
    float size;
    bool struck;        // MSG_BLOCK_STRUCK for the near block
  };
  const Case cases[] = {
      {kNone, -1, 0, false},          {kOwnColour, 4, 1.0f, true},  {kRainbow, 4, 1.0f, true},
      {kOtherColour, 1, 0.5f, true},  {kOverridden, 4, 1.0f, true}, {kBouncy, -1, 0, false},
      {kBehind, -1, 0, false},        {kDivider, 1, 0.5f, false},   {kStar, 1, 0.5f, false},
  };
  ScopedEntityCreator probes(ProbeEntity::kTypeId, &ProbeEntity::Make);
  for (const Case& c : cases) {
    const ZVector3 near(40, 100, 0);
    BaseEntity* target = nullptr;
    switch (c.kind) {
      case kNone: break;
      case kOwnColour: target = Block(3, near); break;
      case kRainbow: target = Block(7, near); break;
      case kOtherColour: target = Block(2, near); break;
      case kOverridden: target = Block(5, near); break;
      case kBouncy: target = Block(9, near); break;
      case kBehind: target = Block(3, ZVector3(-40, 100, 0)); break;
      case kDivider: {
        auto* divider = world.Create<ProbeEntity>(ProbeEntity::kTypeId);
        divider->Box(40, 100, -2, 100, 2, -100, kCategoryDivider, 0);
        divider->SetTypeId(1111);
        target = divider;
        break;
      }
      case kStar:
        target = world.Create<StarEntity>(StarEntity::kTypeId);
        target->SetPosition(near);
        break;
    }
    // Something further along: only the nearest is hit.
    const EntityRef targetRef(target);
    const EntityRef beyond(c.kind == kBehind || c.kind == kNone ? nullptr
                                                                 : Block(3, {90, 100, 0}));
    ShotgunMissile* shot = Shot(ZVector3(0, 100, 0), ZVector3(1, 0, 0));
    if (c.kind == kOverridden) shot->SetColourOverride(3);
    const EntityRef shotRef(shot);
    world.messages.Clear();
    world.Step(kFrame);
    EXPECT_FALSE(shotRef) << c.kind;
    const std::vector<ExplosionEntity*> explosions = ShotExplosions(1);
    if (c.explosionKind < 0) {
      EXPECT_TRUE(explosions.empty()) << c.kind;
    } else {
      ASSERT_EQ(explosions.size(), 1u) << c.kind;
      EXPECT_EQ(explosions[0]->GetKind(), c.explosionKind) << c.kind;
      EXPECT_EQ(explosions[0]->GetSize(), c.size) << c.kind;
      EXPECT_EQ(explosions[0]->GetColour(), 3);
      EXPECT_NEAR(explosions[0]->GetPosition().y, 100.0f, 1e-3f);
      EXPECT_LT(explosions[0]->GetPosition().x, 41.0f);
    }
    const std::vector<RecordedMessage> struck = world.messages.Of(MSG_BLOCK_STRUCK);
    EXPECT_EQ(struck.size(), c.struck ? 1u : 0u) << c.kind;
    if (c.struck) {
      EXPECT_EQ(struck[0].data, target);
    }
    // The star burst (and went at the end of the frame); nothing beyond was
    // touched.
    if (targetRef.GetHandle() != 0) {
      EXPECT_EQ(!targetRef, c.kind == kStar) << c.kind;
    }
    if (beyond.GetHandle() != 0) {
      EXPECT_TRUE(beyond.Get()->IsAlive()) << c.kind;
    }
    for (int type : {LandBlockEntity::kTypeId, ProbeEntity::kTypeId, StarEntity::kTypeId,
                     ExplosionEntity::kTypeId, 1111}) {
      for (BaseEntity* entity : world.EntitiesOf(type)) entity->SetAlive(false);
    }
    world.Step(kFrame);
  }
}

TEST_F(ShotgunTest, AParachuteOnTheLineTakesTheShot) {
  auto* parachute = world.Create<ParachuteEntity>(ParachuteEntity::kTypeId);
  parachute->Launch(1, 0.1f);
  ShotgunMissile* shot = Shot(ZVector3(0, 0, 0), ZVector3(0, 1, 0), 2, 3);
  const ZVector3 point(0, 50, 0);
  shot->OnCollision(parachute, &point, nullptr);
  EXPECT_EQ(shot->GetContactCount(), 1u);
  shot->Update(kFrame);
  EXPECT_FALSE(shot->IsAlive());
  // A shotgun shot of the parachute's half: the star burst and a crate.
  EXPECT_FALSE(parachute->IsAlive());
  EXPECT_EQ(parachute->GetBurstKind(), 5);
  EXPECT_EQ(world.CountOf(1602), 1u);
}

}  // namespace
