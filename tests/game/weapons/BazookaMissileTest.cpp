// The bazooka missile: its model by colour, the flight sound, the shared
// trail, the turn along its flight, its radius-9 checker, block and pickup
// hits, the mid-air explosion at the end of its life, and leaving through
// an off-screen bound without an explosion and with its sound left playing.
#include <cmath>
#include <numbers>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ProbeEntity.h"
#include "WeaponTestRig.h"
#include "entities/CollisionManager.h"
#include "weapons/BazookaMissile.h"
#include "weapons/ExplosionEntity.h"
#include "weapons/RadiusCollisionChecker.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kFrame = 40;
constexpr int kLandBlock = 1116;

// A land block as the missile sees it: an entity with a colour type.
class BlockStub : public BaseEntity {
 public:
  static BaseEntity* Make(int) { return new BlockStub(); }
  static int Colour(const BaseEntity* block) {
    return static_cast<const BlockStub*>(block)->colourType;
  }
  int colourType = 1;
};

class BazookaMissileTest : public GameWorldTest {
 protected:
  void SetUp() override { m_previousReader = BaseMissile::SetBlockColourReader(&BlockStub::Colour); }
  void TearDown() override { BaseMissile::SetBlockColourReader(m_previousReader); }

  BazookaMissile* Missile(const ZVector3& at, const ZVector3& velocity, int colour = 2,
                          int side = 0) {
    return WeaponTestRig::LaunchBazookaMissile(world, at, velocity, colour, side);
  }
  BlockStub* Block(int colourType) {
    auto* block = static_cast<BlockStub*>(world.Create(kLandBlock));
    block->colourType = colourType;
    return block;
  }
  ExplosionEntity* LastExplosion() {
    const std::vector<BaseEntity*> explosions = world.EntitiesOf(ExplosionEntity::kTypeId);
    return explosions.empty() ? nullptr : static_cast<ExplosionEntity*>(explosions.back());
  }

  ScopedEntityCreator m_blocks{kLandBlock, &BlockStub::Make};
  ScopedEntityCreator m_probes{ProbeEntity::kTypeId, &ProbeEntity::Make};
  BaseMissile::BlockColourReader m_previousReader = nullptr;
};

TEST_F(BazookaMissileTest, ItIsTheRightModelSoundAndShapeAndTheFactorysSideReaderReadsIt) {
  BazookaMissile* missile = Missile(ZVector3(5, 6, 15), ZVector3(0, 0, 0), 3, 1);
  EXPECT_STREQ(missile->GetName(), "Bazooka Missile");
  EXPECT_EQ(EntityRegistry::GetSideReader(1316)(missile), 1);
  EXPECT_EQ(missile->GetExplosionScale(), 1.0f);
  EXPECT_EQ(missile->GetCollisionShape().GetCategory(), 64);
  EXPECT_EQ(missile->GetCollisionShape().GetCollidesWith(), 3453);
  ASSERT_NE(missile->GetFlightSound(), 0);
  EXPECT_EQ(world.audio.Plays().back().name, "BazookaFire");
  // The checker: radius 9, only the divider and missiles, at the missile.
  RadiusCollisionChecker* checker = missile->GetChecker();
  ASSERT_NE(checker, nullptr);
  EXPECT_EQ(checker->GetOwner(), missile);
  EXPECT_EQ(checker->GetRadius(), 9.0f);
  EXPECT_EQ(checker->GetCollisionShape().GetCategory(), 0);
  EXPECT_EQ(checker->GetCollisionShape().GetCollidesWith(), 576);
  EXPECT_EQ(checker->GetPosition(), ZVector3(5, 6, 15));

  // Models by colour at scale 0.12; another colour code leaves none.
  const uint32_t models[] = {0x10400ab, 0x1040099, 0x10400ad, 0x10400ae, 0x10400ac};
  for (int colour = 1; colour <= 5; ++colour) {
    missile->SetColour(colour);
    const FakeGraphicalResources::Instance& model = world.graphics.Get(missile->GetInstance());
    EXPECT_EQ(model.resourceId, models[colour - 1]);
    EXPECT_EQ(model.scale, ZVector3(0.12f, 0.12f, 0.12f));
  }
  const size_t live = world.graphics.LiveCount();
  missile->SetColour(6);
  EXPECT_EQ(missile->GetInstance(), -1);
  EXPECT_EQ(world.graphics.LiveCount(), live - 1);
  world.Step(kFrame);  // flies on unseen
  EXPECT_TRUE(missile->IsAlive());
}

TEST_F(BazookaMissileTest, EachFrameItTurnsAlongItsFlightPansItsSoundAndDropsATrail) {
  struct Case {
    ZVector3 velocity;
    float turn;
  };
  // Weightless steps are checked by giving the velocity right before each.
  const Case cases[] = {{{0, -100, 0}, 0.0f},
                        {{100, 0, 0}, kPi / 2},
                        {{-100, 0, 0}, -kPi / 2},
                        {{0.001f, 100, 0}, kPi},
                        {{100, -100, 0}, kPi / 4}};
  BazookaMissile* missile = Missile(ZVector3(0, 100, 15), ZVector3(0, 0, 0));
  for (const Case& c : cases) {
    missile->SetPosition(0, 100, 15);
    missile->SetVelocity(c.velocity.x, c.velocity.y, c.velocity.z);
    world.messages.Clear();
    world.Step(kFrame);
    const ZVector3 v = missile->GetVelocity();
    EXPECT_NEAR(missile->GetRotation().x, kPi / 2, 1e-6f);
    const float expected = std::atan2(v.x, -v.y);
    // The fast normalisation and arc cosine are good to a few thousandths.
    EXPECT_NEAR(missile->GetRotation().z, expected, 5e-3f) << c.velocity.x << " " << c.velocity.y;
    EXPECT_NEAR(std::fabs(missile->GetRotation().z), std::fabs(c.turn), 0.2f);
    EXPECT_EQ(world.graphics.Get(missile->GetInstance()).rotation, missile->GetRotation());
    // One trail particle 10 behind it along its flight.
    const std::vector<RecordedMessage> trail = world.messages.Of(MSG_SPAWN_PARTICLES);
    ASSERT_EQ(trail.size(), 1u);
    const ParticleParams& params = *trail[0].Data<ParticleParams>();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y);
    EXPECT_TRUE(params.position.IsAlmostEqual(missile->GetPosition() - v * (10.0f / speed), 0.05f));
    EXPECT_EQ(params.resourceId, 0x20400a2u);
    EXPECT_EQ(params.flags, 0xec116u);
    EXPECT_EQ(params.lifetime, 2.0f);
    EXPECT_EQ(params.acceleration, ZVector3(0, 150, 0));
    EXPECT_EQ(world.audio.Pans().back().handle, missile->GetFlightSound());
    EXPECT_EQ(world.audio.Pans().back().value, missile->GetPosition().x);
    // The checker goes along.
    EXPECT_EQ(missile->GetChecker()->GetPosition(), missile->GetPosition());
  }
  // Every missile fills the one record again with its own start.
  Missile(ZVector3(-40, 30, 15), ZVector3(0, 0, 0));
  EXPECT_EQ(BazookaMissile::GetTrailParams().position, ZVector3(0, 0, 0));
  EXPECT_EQ(BazookaMissile::GetTrailParams().scale, ZVector3(0.4f, 0.4f, 0.4f));
}

TEST_F(BazookaMissileTest, BlockHitsByColour) {
  struct Case {
    int missileColour;
    int blockColour;
    int override;
    int kind;  // 0: a silent bounce, no explosion
  };
  const Case cases[] = {
      {2, 2, 0, 4},  // its own colour: a colour flare
      {2, 7, 0, 4},  // a rainbow block
      {2, 3, 0, 1},  // another colour: a splat
      {2, 6, 0, 1},  // grey
      {2, 8, 0, 1},  // anchor
      {2, 3, 2, 4},  // the first block it struck gave it its own colour
      {2, 2, 5, 1},  // ... or another one
      {4, 9, 0, 0},  // bouncy
  };
  for (const Case& c : cases) {
    BazookaMissile* missile = Missile(ZVector3(0, 0, 15), ZVector3(60, 0, 0), c.missileColour, 1);
    missile->SetColourOverride(c.override);
    missile->SetExplosionScale(2.0f);
    world.Step(kFrame);
    const int sound = missile->GetFlightSound();
    const ZVector3 normal(-1, 0, 0);
    const size_t explosions = world.CountOf(ExplosionEntity::kTypeId);
    missile->OnCollision(Block(c.blockColour), nullptr, &normal);
    // The flight sound stops in every case.
    EXPECT_EQ(missile->GetFlightSound(), 0);
    EXPECT_FALSE(world.audio.IsKnown(sound));
    if (c.kind == 0) {
      EXPECT_TRUE(missile->IsAlive());
      EXPECT_EQ(world.CountOf(ExplosionEntity::kTypeId), explosions);
      EXPECT_LT(missile->GetLaunchVelocity().x, 0.0f);  // bounced
    } else {
      EXPECT_FALSE(missile->IsAlive());
      ExplosionEntity* explosion = LastExplosion();
      ASSERT_NE(explosion, nullptr);
      EXPECT_EQ(explosion->GetKind(), c.kind) << c.blockColour << " " << c.override;
      EXPECT_EQ(explosion->GetSide(), 1);
    }
    missile->SetAlive(false);
    world.Step(kFrame);
  }
}

TEST_F(BazookaMissileTest, PickupsFlareAndStopTheSoundCrates1121Bounce) {
  for (int type : {1117, 1154, 1602}) {
    BazookaMissile* missile = Missile(ZVector3(0, 0, 15), ZVector3(60, 0, 0), 5);
    world.Step(kFrame);
    auto* pickup = world.Create<ProbeEntity>(ProbeEntity::kTypeId);
    pickup->SetTypeId(type);
    missile->OnCollision(pickup, nullptr, nullptr);
    EXPECT_FALSE(missile->IsAlive()) << type;
    EXPECT_EQ(missile->GetFlightSound(), 0);
    EXPECT_EQ(LastExplosion()->GetKind(), 4);
    world.Step(kFrame);
  }
  BazookaMissile* missile = Missile(ZVector3(0, 0, 15), ZVector3(60, 0, 0), 5);
  world.Step(kFrame);
  auto* crate = world.Create<ProbeEntity>(ProbeEntity::kTypeId);
  crate->SetTypeId(1121);
  const ZVector3 normal(-1, 0, 0);
  missile->OnCollision(crate, nullptr, &normal);
  EXPECT_TRUE(missile->IsAlive());
  EXPECT_NE(missile->GetFlightSound(), 0);
}

TEST_F(BazookaMissileTest, AtTheEndOfItsLifeItExplodesInMidAir) {
  world.audio.SetDefaultLength(100000);
  BazookaMissile* missile = Missile(ZVector3(0, 0, 15), ZVector3(0, 0, 0), 3, 1);
  const EntityRef ref(missile);
  const int sound = missile->GetFlightSound();
  int ms = 0;
  while (ref && ms < 6000) {
    missile->SetPosition(0, 0, 15);  // held in the air
    world.Step(kFrame);
    ms += kFrame;
  }
  EXPECT_EQ(ms, 126 * kFrame);
  ExplosionEntity* explosion = LastExplosion();
  ASSERT_NE(explosion, nullptr);
  EXPECT_EQ(explosion->GetKind(), 1);
  EXPECT_EQ(explosion->GetSide(), 1);
  // A splat without colour: the white ring.
  const std::vector<int32_t> rings = world.graphics.LiveHandlesOf(ExplosionEntity::kWhiteRing);
  EXPECT_EQ(rings.size(), 1u);
  // Its flight sound was stopped when it was deleted.
  EXPECT_FALSE(world.audio.IsKnown(sound));
}

TEST_F(BazookaMissileTest, LeavingThroughAnOffScreenBoundMakesNoExplosionAndLeavesTheSoundPlaying) {
  world.audio.SetDefaultLength(100000);
  BazookaMissile* missile = Missile(ZVector3(200, 0, 15), ZVector3(600, 0, 0));
  const EntityRef ref(missile);
  const EntityRef checker(missile->GetChecker());
  const int sound = missile->GetFlightSound();
  // It crosses the right-hand bound in the collision pass.
  for (int frame = 0; frame < 10 && ref; ++frame) world.Step(kFrame);
  EXPECT_FALSE(ref);
  EXPECT_EQ(world.CountOf(ExplosionEntity::kTypeId), 0u);
  EXPECT_TRUE(world.audio.IsKnown(sound));
  EXPECT_TRUE(world.audio.IsSoundPlaying(sound));
  EXPECT_TRUE(world.audio.Stops().empty());
  // The checker went with it.
  world.Step(kFrame);
  EXPECT_FALSE(checker);
}

TEST_F(BazookaMissileTest, TheGameModesClearProjectilesDetonatesItThroughTheMissileBase) {
  BazookaMissile* missile = Missile(ZVector3(0, 50, 15), ZVector3(10, 0, 0));
  const EntityRef ref(missile);
  world.Step(kFrame);
  world.root().SendMessage(MSG_GME_CLEAR_PROJECTILES, 0, nullptr);
  EXPECT_FALSE(missile->IsAlive());
  world.Step(kFrame);
  EXPECT_FALSE(ref);
}

TEST_F(BazookaMissileTest, TheCheckerMeetsTheDividerAtNineAndBouncesTheMissile) {
  // A divider stand-in: a box with the divider's category at x 0.
  auto* divider = world.Create<ProbeEntity>(ProbeEntity::kTypeId);
  divider->Box(0, 0, -2, 100, 2, -100, kCategoryDivider, 0);
  divider->SetTypeId(1111);
  // 8 units short of the divider: the missile's own circle (3) is clear of
  // it, the checker's (9) is not.
  BazookaMissile* missile = Missile(ZVector3(-10, 0, 15), ZVector3(25, 0, 0));
  world.Step(kFrame);
  world.Step(kFrame);
  EXPECT_TRUE(missile->IsAlive());
  EXPECT_LT(missile->GetLaunchVelocity().x, 0.0f);
}

}  // namespace
