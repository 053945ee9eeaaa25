// The thrown missiles: the grenade (models, masks, checker, bounces, the
// boat rule, going off at the end of its life with the splat, the painting
// and the damage circle, silently under water below -300, the fish rule
// telling its weapon) and the dynamite (model, spark marker and sparks, the
// "Burn" animation, the fuse as lifetime, the stick, ride and free cycle on
// a moving block, block destruction, the water that never gives gravity
// back, the fish rule without destruction).
#include <array>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ProbeEntity.h"
#include "WeaponTestRig.h"
#include "entities/HavocRadiusEntity.h"
#include "weapons/DynamiteMissile.h"
#include "weapons/ExplosionEntity.h"
#include "weapons/GrenadeMissile.h"
#include "weapons/GrenadeWeapon.h"
#include "weapons/RadiusCollisionChecker.h"

namespace {

constexpr int kFrame = 40;

class ThrownMissileTest : public GameWorldTest {
 protected:
  void SetUp() override {
    StubEntity::c_next = StubEntityConfig{};
    world.messages.Keep<std::array<float, 4>>(MSG_PAINT_BLOCKS);
    world.messages.Keep<std::array<float, 3>>(MSG_DESTROY_BLOCKS);
  }

  // A thrown missile as its weapon makes it: placed, aimed, thrown from the
  // point, its side and colour written.
  template <class M>
  M* Throw(const ZVector3& at, const ZVector3& velocity, int colour = 2, int side = 0) {
    auto* missile = dynamic_cast<M*>(world.root().CreateEntityOfType(M::kTypeId));
    missile->SetPosition(at);
    missile->SetVelocity(velocity);
    missile->SetThrowPoint(at);
    missile->SetSide(side);
    missile->SetColour(colour);
    return missile;
  }
  // An entity of any type id, standing at the point.
  ProbeEntity* Other(int type, const ZVector3& at = ZVector3(0, 0, 15)) {
    auto* other = world.Create<ProbeEntity>(ProbeEntity::kTypeId);
    other->SetTypeId(type);
    other->SetPosition(at);
    return other;
  }
  template <class T>
  T* Last(int type) {
    const std::vector<BaseEntity*> all = world.EntitiesOf(type);
    return all.empty() ? nullptr : static_cast<T*>(all.back());
  }
  ExplosionEntity* LastExplosion() { return Last<ExplosionEntity>(ExplosionEntity::kTypeId); }
  HavocRadiusEntity* LastDamage() { return Last<HavocRadiusEntity>(HavocRadiusEntity::kTypeId); }

  ScopedEntityCreator m_probes{ProbeEntity::kTypeId, &ProbeEntity::Make};
  ScopedBlockColourReader m_colours{&ProbeEntity::BlockColour};
};

TEST_F(ThrownMissileTest, TheGrenadeShowsItsColourAndNarrowsItsMaskWhenThrown) {
  auto* grenade = dynamic_cast<GrenadeMissile*>(world.root().CreateEntityOfType(1319));
  ASSERT_NE(grenade, nullptr);
  EXPECT_STREQ(grenade->GetName(), "Grenade Missile");
  EXPECT_EQ(grenade->GetCollisionShape().GetCategory(), 64);
  EXPECT_EQ(grenade->GetCollisionShape().GetCollidesWith(), 1853);
  EXPECT_EQ(grenade->GetLifetimeMs(), 5000);
  EXPECT_EQ(grenade->GetWeapon(), nullptr);
  RadiusCollisionChecker* checker = grenade->GetChecker();
  ASSERT_NE(checker, nullptr);
  EXPECT_EQ(checker->GetOwner(), grenade);
  EXPECT_EQ(checker->GetRadius(), 9.0f);
  EXPECT_EQ(checker->GetCollisionShape().GetCategory(), 0);
  EXPECT_EQ(checker->GetCollisionShape().GetCollidesWith(), 576);
  grenade->SetThrowPoint(ZVector3(1, 2, 15));
  EXPECT_EQ(grenade->GetCollisionShape().GetCollidesWith(), 525);
  grenade->SetSide(3);
  EXPECT_EQ(EntityRegistry::GetSideReader(1319)(grenade), 3);

  // The grenade models by colour at scale 0.15, the weight model otherwise.
  const std::pair<int, uint32_t> models[] = {{1, 0x10400c7}, {2, 0x1040083}, {3, 0x10400c9},
                                             {4, 0x10400ca}, {5, 0x10400c8}, {0, 0x1040036},
                                             {6, 0x1040036}};
  for (const auto& [colour, model] : models) {
    grenade->SetColour(colour);
    EXPECT_EQ(grenade->GetColour(), colour);
    const FakeGraphicalResources::Instance& instance = world.graphics.Get(grenade->GetInstance());
    EXPECT_EQ(instance.resourceId, model) << colour;
    EXPECT_EQ(instance.scale, ZVector3(0.15f, 0.15f, 0.15f));
    EXPECT_EQ(world.graphics.LiveHandlesOf(model).size(), 1u);
  }
  // It spins with its sideways speed and its checker follows it.
  grenade->SetPosition(ZVector3(0, 100, 15));
  grenade->SetVelocity(ZVector3(200, 0, 0));
  world.Step(kFrame);
  EXPECT_FLOAT_EQ(grenade->GetRotation().z, -0.2f);
  EXPECT_EQ(checker->GetPosition(), grenade->GetPosition());
}

TEST_F(ThrownMissileTest, GrenadesBounceOffBlocksAndBothBounceOffBoatsThatCount) {
  GrenadeMissile* grenade = Throw<GrenadeMissile>(ZVector3(0, 0, 15), ZVector3(100, 0, 0));
  world.Step(kFrame);
  const ZVector3 normal(-1, 0, 0);
  for (int colour : {2, 8, 9}) {
    ProbeEntity* block = Other(1116);
    block->colourType = colour;
    grenade->SetVelocity(ZVector3(100, 0, 0));
    grenade->OnCollision(block, nullptr, &normal);
    EXPECT_TRUE(grenade->IsAlive());
    EXPECT_LT(grenade->GetLaunchVelocity().x, 0.0f) << colour;
  }
  EXPECT_EQ(world.CountOf(ExplosionEntity::kTypeId), 0u);
  // Out of the way: the next missiles' checkers would bounce them off it.
  grenade->SetAlive(false);
  world.Step(kFrame);

  ScopedEntityCreator boats(1211, &StubEntity::Make);
  ScopedSideReader boatSides(1211, &StubEntity::Side);
  struct Case {
    ZVector3 velocity;
    int boatSide;
    bool bounces;
  };
  const Case cases[] = {
      {{50, 50, 0}, 0, false},  // its own boat, flying away from it
      {{50, -50, 0}, 0, true},  // falling back onto it
      {{50, 50, 0}, 1, true},   // the other side's boat
  };
  for (int type : {GrenadeMissile::kTypeId, DynamiteMissile::kTypeId}) {
    for (const Case& c : cases) {
      BaseMissile* missile = type == GrenadeMissile::kTypeId
                                 ? static_cast<BaseMissile*>(Throw<GrenadeMissile>(
                                       ZVector3(0, 0, 15), c.velocity))
                                 : Throw<DynamiteMissile>(ZVector3(0, 0, 15), c.velocity);
      world.Step(kFrame);
      StubEntity::c_next.side = c.boatSide;
      auto* boat = static_cast<StubEntity*>(world.Create(1211));
      const ZVector3 at = missile->GetPosition() + ZVector3(-30, -20, 0);
      boat->SetPosition(at.x, at.y, at.z);
      // A normal against its flight, so that a bounce always turns it.
      ZVector3 normal = missile->GetVelocity() * -1.0f;
      normal.Normalize();
      const ZVector3 before = missile->GetLaunchVelocity();
      const size_t plays = world.audio.Plays().size();
      missile->OnCollision(boat, nullptr, &normal);
      EXPECT_TRUE(missile->IsAlive());
      EXPECT_EQ(!(missile->GetLaunchVelocity() == before), c.bounces)
          << type << " " << c.velocity.y << " " << c.boatSide;
      EXPECT_EQ(world.audio.Plays().size(), plays);  // silently
      missile->SetAlive(false);
      boat->SetAlive(false);
    }
  }
  EXPECT_EQ(world.CountOf(ExplosionEntity::kTypeId), 0u);
}

TEST_F(ThrownMissileTest, AtTheEndOfItsLifeTheGrenadeSplatsPaintsAndLeavesADamageCircle) {
  GrenadeMissile* grenade = Throw<GrenadeMissile>(ZVector3(40, 30, 15), ZVector3(0, 0, 0), 4, 1);
  const EntityRef ref(grenade);
  const EntityRef checker(grenade->GetChecker());
  int ms = 0;
  while (ref && grenade->IsAlive() && ms < 6000) {
    grenade->SetPosition(ZVector3(40, 30, 15));  // held in the air
    world.Step(kFrame);
    ms += kFrame;
  }
  EXPECT_EQ(ms, 126 * kFrame);
  ExplosionEntity* splat = LastExplosion();
  ASSERT_NE(splat, nullptr);
  EXPECT_EQ(splat->GetKind(), 1);
  EXPECT_EQ(splat->GetColour(), 4);
  EXPECT_EQ(splat->GetSize(), 2.0f);
  EXPECT_EQ(splat->GetSide(), 1);
  EXPECT_EQ(world.audio.PlayCount("ColourSplat"), 1);
  const std::vector<RecordedMessage> paint = world.messages.Of(MSG_PAINT_BLOCKS);
  ASSERT_EQ(paint.size(), 1u);
  EXPECT_EQ(paint[0].param, 4);
  const std::array<float, 4> area = {40, 30, 5, 1};
  EXPECT_EQ((*paint[0].Data<std::array<float, 4>>()), area);
  HavocRadiusEntity* damage = LastDamage();
  ASSERT_NE(damage, nullptr);
  EXPECT_EQ(damage->GetDamage(), 25);
  EXPECT_EQ(damage->GetSide(), 1);
  EXPECT_EQ(damage->GetCollisionShape().GetRadius(), 30.0f);
  EXPECT_EQ(damage->GetPosition(), ZVector3(40, 30, 15));
  world.Step(kFrame);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(checker);
}

TEST_F(ThrownMissileTest, UnderWaterTheGrenadeKeepsItsLifeAndGoesOffSilentlyBelowMinus300) {
  world.AddWater(1, 100.0f);  // the surface at y = -140
  // Thrown in just under the surface.
  GrenadeMissile* grenade = Throw<GrenadeMissile>(ZVector3(50, -150, 15), ZVector3(0, -300, 0));
  const EntityRef ref(grenade);
  int frames = 0;
  while (ref && !grenade->IsInWater() && frames < 50) {
    world.Step(kFrame);
    ++frames;
  }
  ASSERT_TRUE(ref);
  ASSERT_TRUE(grenade->IsInWater());
  // Sinking on a line, its life still running out.
  int life = grenade->GetLifetimeMs();
  ZVector3 last = grenade->GetPosition();
  while (ref && frames < 150) {
    world.Step(kFrame);
    ++frames;
    if (!ref) break;
    EXPECT_EQ(grenade->GetLifetimeMs(), life - kFrame);
    EXPECT_NEAR(grenade->GetPosition().y - last.y, -150.0f * 0.04f, 1e-3f);
    life = grenade->GetLifetimeMs();
    last = grenade->GetPosition();
  }
  EXPECT_GT(life, 0);  // the depth ended it, not its life
  EXPECT_LT(last.y, -300.0f);
  ExplosionEntity* splat = LastExplosion();
  ASSERT_NE(splat, nullptr);
  EXPECT_EQ(splat->GetKind(), 1);
  EXPECT_EQ(world.audio.PlayCount("ColourSplat"), 0);
  EXPECT_EQ(world.messages.Count(MSG_PAINT_BLOCKS), 1);
}

TEST_F(ThrownMissileTest, AFishSetsBothOffThroughTheFishRuleWithoutPaintingOrDestroying) {
  GrenadeWeapon* weapon = world.Create<GrenadeWeapon>(GrenadeWeapon::kTypeId);
  weapon->SetSide(1);
  GrenadeMissile* grenade = Throw<GrenadeMissile>(ZVector3(-50, 0, 15), ZVector3(10, 0, 0), 3, 1);
  grenade->SetWeapon(weapon);
  DynamiteMissile* dynamite = Throw<DynamiteMissile>(ZVector3(60, 0, 15), ZVector3(0, 0, 0), 0, 1);
  const int fuse = world.audio.PlaySound("FuseLoop", nullptr);
  dynamite->SetFuseSound(fuse);
  world.Step(kFrame);
  world.messages.Clear();
  for (BaseMissile* missile : {static_cast<BaseMissile*>(grenade),
                               static_cast<BaseMissile*>(dynamite)}) {
    missile->OnCollision(Other(1113, missile->GetPosition()), nullptr, nullptr);
    EXPECT_FALSE(missile->IsAlive());
    ExplosionEntity* explosion = LastExplosion();
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->GetKind(), 3);
    EXPECT_EQ(explosion->GetColour(), 0);
    HavocRadiusEntity* damage = LastDamage();
    ASSERT_NE(damage, nullptr);
    EXPECT_EQ(damage->GetCollisionShape().GetRadius(), 80.0f);
    EXPECT_EQ(damage->GetDamage(), 20);
  }
  EXPECT_EQ(world.messages.Count(MSG_PAINT_BLOCKS), 0);
  EXPECT_EQ(world.messages.Count(MSG_DESTROY_BLOCKS), 0);
  // The grenade still told its weapon: the holder forgets the missile and
  // stows the weapon, which is finished.
  ASSERT_EQ(world.messages.Count(MSG_REMOVE_MISSILE), 1);
  EXPECT_EQ(world.messages.Of(MSG_REMOVE_MISSILE)[0].param, 1);
  EXPECT_EQ(world.messages.Of(MSG_REMOVE_MISSILE)[0].data, grenade);
  EXPECT_EQ(world.messages.Count(MSG_STOW_WEAPON), 1);
  EXPECT_EQ(weapon->GetState(), kWeaponStateFinished);
  EXPECT_EQ(weapon->GetGrenade(), nullptr);
  // The dynamite's fuse sound stops when it goes.
  world.Step(kFrame);
  EXPECT_FALSE(world.audio.IsKnown(fuse));
}

TEST_F(ThrownMissileTest, TheDynamiteBurnsAndSparksFromItsFuseTip) {
  WeaponTestRig::Install(world);
  DynamiteMissile* dynamite = Throw<DynamiteMissile>(ZVector3(20, 50, 15), ZVector3(0, 0, 0), 0);
  EXPECT_STREQ(dynamite->GetName(), "Dynamite Missile");
  EXPECT_EQ(dynamite->GetLifetimeMs(), 20000);
  EXPECT_EQ(dynamite->GetFuseSeconds(), 20.0f);
  EXPECT_EQ(dynamite->GetCollisionShape().GetCategory(), 64);
  EXPECT_EQ(dynamite->GetCollisionShape().GetCollidesWith(), 525);
  EXPECT_EQ(dynamite->GetChecker()->GetRadius(), 9.0f);
  EXPECT_EQ(dynamite->GetChecker()->GetPosition(), ZVector3(20, 50, 15));
  EXPECT_EQ(dynamite->GetScale(), ZVector3(0.1f, 0.1f, 0.1f));
  const FakeGraphicalResources::Instance& model = world.graphics.Get(dynamite->GetInstance());
  EXPECT_EQ(model.resourceId, DynamiteMissile::kModel);
  EXPECT_EQ(model.scale, ZVector3(0.1f, 0.1f, 0.1f));
  const FakeGraphicalResources::Instance& marker = world.graphics.Get(dynamite->GetSparkLocator());
  EXPECT_EQ(marker.parent, dynamite->GetInstance());
  EXPECT_EQ(marker.parentNode, "ParticleLocator");

  // A spark every 100 ms at the fuse tip; "Burn" again whenever it ends.
  world.messages.Clear();
  std::vector<int> sparkFrames;
  for (int frame = 1; frame <= 30; ++frame) {
    dynamite->SetPosition(ZVector3(20, 50, 15));  // held in the air
    const int before = world.messages.Count(MSG_SPAWN_PARTICLES);
    world.Step(kFrame);
    if (world.messages.Count(MSG_SPAWN_PARTICLES) != before) {
      sparkFrames.push_back(frame);
    }
  }
  EXPECT_EQ(sparkFrames, (std::vector<int>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30}));
  const ParticleParams& spark = *world.messages.Of(MSG_SPAWN_PARTICLES).back().Data<ParticleParams>();
  EXPECT_EQ(spark.position, world.graphics.WorldTransform(dynamite->GetSparkLocator()).translation);
  EXPECT_EQ(spark.resourceId, 0x20400a2u);
  EXPECT_EQ(spark.flags, 0xec116u);
  EXPECT_EQ(spark.lifetime, 2.1f);
  EXPECT_EQ(spark.colourRate, ZVector4(0, 0, 0, -0.2f));
  // 1.2 s of a 0.5 s clip: started on the first step and twice again.
  int burns = 0;
  for (const std::string& call : world.graphics.CallsOf("PlayAnimation")) {
    burns += call.find("Burn") != std::string::npos;
  }
  EXPECT_EQ(burns, 3);
}

TEST_F(ThrownMissileTest, TheFuseIsTheLifetimeAndItsEndDestroysTheBlocksAround) {
  struct Case {
    float seconds;
    int lifetime;
  };
  for (const Case& c : {Case{2.5f, 2500}, Case{5.0f, 5000}, Case{0.0009f, 0}, Case{0.04f, 40}}) {
    DynamiteMissile* dynamite = Throw<DynamiteMissile>(ZVector3(0, 0, 15), ZVector3(0, 0, 0));
    dynamite->SetFuseSeconds(c.seconds);
    EXPECT_EQ(dynamite->GetLifetimeMs(), c.lifetime) << c.seconds;
    dynamite->SetAlive(false);
  }
  world.Step(kFrame);
  // A fuse of 0 ends on the next update.
  DynamiteMissile* dynamite = Throw<DynamiteMissile>(ZVector3(-30, 70, 15), ZVector3(0, 0, 0), 0, 2);
  dynamite->SetExplosionScale(2.0f);
  dynamite->SetFuseSeconds(0.0f);
  const int fuse = world.audio.PlaySound("FuseLoop", nullptr);
  dynamite->SetFuseSound(fuse);
  const int32_t handle = dynamite->GetHandle();
  const EntityRef ref(dynamite);
  world.messages.Clear();
  world.Step(kFrame);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(world.audio.IsKnown(fuse));
  ExplosionEntity* bang = LastExplosion();
  ASSERT_NE(bang, nullptr);
  EXPECT_EQ(bang->GetKind(), 3);
  EXPECT_EQ(bang->GetColour(), 0);
  EXPECT_EQ(bang->GetSize(), 2.0f);
  EXPECT_EQ(bang->GetSide(), 2);
  // The blocks within 4 x its scale block sizes go; the dynamite is named
  // by its entity handle.
  const std::vector<RecordedMessage> destroy = world.messages.Of(MSG_DESTROY_BLOCKS);
  ASSERT_EQ(destroy.size(), 1u);
  EXPECT_EQ(destroy[0].param, handle);
  const std::array<float, 3> reach = {-30, 70, 8};
  EXPECT_EQ((*destroy[0].Data<std::array<float, 3>>()), reach);
  HavocRadiusEntity* damage = LastDamage();
  ASSERT_NE(damage, nullptr);
  EXPECT_EQ(damage->GetDamage(), 30);
  EXPECT_EQ(damage->GetCollisionShape().GetRadius(), 30.0f);
  EXPECT_EQ(damage->GetSide(), 2);
}

TEST_F(ThrownMissileTest, TheDynamiteSticksToABlockRidesItAndFallsFromItWithItsLastVelocity) {
  ProbeEntity* block = Other(1116, ZVector3(0, 0, 15));
  block->Circle(0, 0, 16.0f, kCategoryLandBlock, 0);
  block->colourType = 3;
  DynamiteMissile* dynamite = Throw<DynamiteMissile>(ZVector3(-40, 2, 15), ZVector3(100, 0, 0));
  for (int frame = 0; frame < 20 && !dynamite->IsStuck(); ++frame) world.Step(kFrame);
  ASSERT_TRUE(dynamite->IsStuck());
  EXPECT_EQ(dynamite->GetStuckTo(), block);
  EXPECT_EQ(dynamite->GetCollisionShape().GetRadius(), 9.0f);
  EXPECT_EQ(dynamite->GetCollisionShape().GetCategory(), 0);
  EXPECT_EQ(dynamite->GetVelocity(), ZVector3(0, 0, 0));
  const ZVector3 offset = dynamite->GetStickOffset();
  EXPECT_EQ(dynamite->GetPosition(), block->GetPosition() + offset);
  EXPECT_LT(offset.x, 0.0f);  // where it met the block, on its left

  // Another block touching it meanwhile changes nothing.
  ProbeEntity* other = Other(1116, dynamite->GetPosition() + ZVector3(-5, 0, 0));
  other->SetVelocity(ZVector3(0, 300, 0));
  const ZVector3 nowhere(0, 0, 0);
  dynamite->OnCollision(other, &nowhere, nullptr);
  EXPECT_EQ(dynamite->GetPosition(), block->GetPosition() + offset);
  other->SetAlive(false);

  // The block falls: the dynamite rides along at the block's velocity.
  for (int frame = 0; frame < 10; ++frame) {
    block->SetPosition(block->GetPosition() + ZVector3(0, -4, 0));
    block->SetVelocity(ZVector3(0, -100, 0));
    world.Step(kFrame);
    EXPECT_TRUE(dynamite->IsStuck());
    EXPECT_EQ(dynamite->GetPosition(), block->GetPosition() + offset);
    EXPECT_EQ(dynamite->GetLaunchVelocity(), ZVector3(0, -100, 0));
  }
  // The block is gone from under it: one frame it stays where it was...
  const ZVector3 left = dynamite->GetPosition();
  block->SetPosition(ZVector3(250, 0, 15));
  block->SetVelocity(ZVector3(0, 0, 0));
  world.Step(kFrame);
  EXPECT_FALSE(dynamite->IsStuck());
  EXPECT_EQ(dynamite->GetPosition(), left);
  // ... then falls from there, starting with the block's last velocity.
  world.Step(kFrame);
  EXPECT_EQ(dynamite->GetStuckTo(), nullptr);
  EXPECT_TRUE(dynamite->GetPosition().IsAlmostEqual(
      BaseMissile::ArcPosition(left, ZVector3(0, -100, 0), 300.0f, 0.04f), 1e-4f));
  EXPECT_EQ(dynamite->GetCollisionShape().GetRadius(), 3.0f);
  EXPECT_EQ(dynamite->GetCollisionShape().GetCategory(), 0);
}

TEST_F(ThrownMissileTest, ADynamiteInTheWaterSinksOnAStraightLineForGood) {
  world.AddWater(1, 100.0f);  // the surface at y = -140
  DynamiteMissile* dynamite = Throw<DynamiteMissile>(ZVector3(50, -150, 15), ZVector3(20, -300, 0));
  for (int frame = 0; frame < 50 && !dynamite->IsInWater(); ++frame) world.Step(kFrame);
  ASSERT_TRUE(dynamite->IsInWater());
  EXPECT_EQ(dynamite->GetGravity(), 0.0f);
  // Even lifted above the surface it keeps no gravity.
  dynamite->SetPosition(ZVector3(50, 0, 15));
  const ZVector3 velocity = dynamite->GetLaunchVelocity();
  for (int frame = 0; frame < 10; ++frame) {
    world.Step(kFrame);
    EXPECT_EQ(dynamite->GetVelocity(), velocity);
  }
  EXPECT_TRUE(dynamite->GetPosition().IsAlmostEqual(ZVector3(50, 0, 15) + velocity * 0.4f, 1e-3f));
  EXPECT_TRUE(dynamite->IsAlive());
}

}  // namespace
