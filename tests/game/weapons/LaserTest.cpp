// The laser: the weapon's two shots on two presses in a character's hand
// (beams from the weapon towards the crosshair, spent after the second,
// nothing with an unlit crosshair, CanSwap while fresh) and the beam: the
// stopper's choice, the blocks popped strictly before it, pickups and
// parachutes on the way, reflections off the divider's front and bouncy
// blocks, a character struck only by a reflected beam, the drawn beam
// clipped at 700 and thinning out over 500 ms, and a chain of reflections
// between two bouncy blocks that ends.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ProbeEntity.h"
#include "WeaponTestRig.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/LandBlockEntity.h"
#include "entities/ParachuteEntity.h"
#include "entities/StarEntity.h"
#include "tasks/WeaponList.h"
#include "weapons/Crosshair.h"
#include "weapons/LaserMissile.h"
#include "weapons/LaserWeapon.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kFrame = 40;

class LaserTest : public GameWorldTest {
 protected:
  LandBlockEntity* Block(int colour, const ZVector3& at) {
    return WeaponTestRig::PlaceBlock(world, colour, at);
  }
  ProbeEntity* Other(int type, const ZVector3& at = ZVector3(0, 0, 0)) {
    auto* other = world.Create<ProbeEntity>(ProbeEntity::kTypeId);
    other->SetTypeId(type);
    other->SetPosition(at);
    return other;
  }
  // A beam from `at` along the direction, as the weapon makes one.
  LaserMissile* Beam(const ZVector3& at, const ZVector3& direction, int side = 0, int colour = 3) {
    auto* beam = dynamic_cast<LaserMissile*>(world.root().CreateEntityOfType(LaserMissile::kTypeId));
    beam->SetPosition(at);
    beam->SetVelocity(direction);
    beam->SetDirection(direction);
    beam->SetSide(side);
    beam->SetColour(colour);
    beam->SetMinDistance(0.0f);
    return beam;
  }
  // Gathers a contact at the distance along a beam from the origin going
  // right.
  static void Touch(LaserMissile* beam, BaseEntity* other, float distance,
                    const ZVector3& normal = ZVector3(-1, 0, 0)) {
    const ZVector3 point(distance, 0, 0);
    beam->OnCollision(other, &point, &normal);
  }
  std::vector<LaserMissile*> Beams() {
    std::vector<LaserMissile*> beams;
    for (BaseEntity* entity : world.EntitiesOf(LaserMissile::kTypeId)) {
      beams.push_back(static_cast<LaserMissile*>(entity));
    }
    return beams;
  }

  ScopedEntityCreator m_probes{ProbeEntity::kTypeId, &ProbeEntity::Make};
};

TEST_F(LaserTest, TwoPressesGiveTwoBeamsTowardsTheCrosshairAndLeaveTheLaserSpent) {
  WeaponTestRig::Install(world);
  world.AddPlayer(0);
  CharacterEntity* character = WeaponTestRig::HoldingFromStack(world, LaserWeapon::kTypeId, 4);
  ASSERT_NE(character, nullptr);
  auto* laser = dynamic_cast<LaserWeapon*>(character->GetHeldWeapon());
  ASSERT_NE(laser, nullptr);
  EXPECT_STREQ(laser->GetName(), "Laser Weapon");
  EXPECT_EQ(world.graphics.Get(laser->GetInstance()).resourceId, LaserWeapon::kSprite);
  EXPECT_EQ(laser->GetPowerBar(), nullptr);
  EXPECT_EQ(laser->GetAIProbeRadius(), 1.0f);
  EXPECT_EQ(laser->GetUsesLeft(), 2);
  EXPECT_TRUE(laser->CanSwap());
  EXPECT_TRUE(character->CanSwap());
  Crosshair* crosshair = laser->GetCrosshair();
  ASSERT_NE(crosshair, nullptr);

  // Two blocks on the line to the crosshair: the beam pops them both.
  const ZVector3 start = crosshair->GetWeaponPosition();
  const ZVector3 offset = crosshair->GetOffsetFromWeapon();
  ZVector3 u = offset;
  u.Normalize();
  EXPECT_NEAR(std::atan2(u.x, u.y), kPi / 4, 0.01f);  // up and to the right
  const EntityRef near(Block(2, start + u * 60.0f));
  const EntityRef far(Block(5, start + u * 150.0f));
  world.messages.Clear();
  WeaponTestRig::PressFire(world);
  std::vector<LaserMissile*> beams = Beams();
  ASSERT_EQ(beams.size(), 1u);
  EXPECT_TRUE(beams[0]->GetPosition().IsAlmostEqual(start + u * (0.5f * 700.0f), 1e-2f));
  EXPECT_EQ(beams[0]->GetSide(), 0);
  EXPECT_EQ(beams[0]->GetColour(), 4);
  EXPECT_TRUE(beams[0]->GetVelocity().IsAlmostEqual(offset * 10.0f, 1e-3f));
  EXPECT_FALSE(near);
  EXPECT_FALSE(far);
  EXPECT_EQ(world.messages.Count(MSG_WEAPON_USED), 1);
  ASSERT_EQ(world.audio.PlayCount("LaserBeamAttack"), 1);
  for (const FakeAudioResources::Play& play : world.audio.Plays()) {
    if (play.name == "LaserBeamAttack") {
      EXPECT_TRUE(play.position.IsAlmostEqual(start, 1e-3f));
    }
  }
  EXPECT_EQ(laser->GetUsesLeft(), 1);
  EXPECT_EQ(laser->GetState(), kWeaponStateAiming);
  EXPECT_FALSE(laser->CanSwap());
  EXPECT_FALSE(character->CanSwap());
  EXPECT_EQ(crosshair, laser->GetCrosshair());  // kept through the shots

  // The second press once the character aims again.
  ASSERT_TRUE(WeaponTestRig::RunUntilAiming(world, *character, 50));
  WeaponTestRig::PressFire(world);
  EXPECT_EQ(world.messages.Count(MSG_WEAPON_USED), 2);
  EXPECT_EQ(world.audio.PlayCount("LaserBeamAttack"), 2);
  EXPECT_EQ(laser->GetUsesLeft(), 0);
  EXPECT_EQ(laser->GetState(), kWeaponStateSpent);
  EXPECT_TRUE(laser->IsIdle());
}

TEST_F(LaserTest, APressWhileTheCrosshairIsUnlitFiresNothing) {
  auto* laser = world.Create<LaserWeapon>(LaserWeapon::kTypeId);
  laser->MakeReady();
  laser->StartAiming();
  laser->GetCrosshair()->SetLit(false);
  laser->StartCharging();
  EXPECT_EQ(laser->GetState(), kWeaponStateAiming);
  EXPECT_EQ(laser->GetUsesLeft(), 2);
  EXPECT_EQ(world.CountOf(LaserMissile::kTypeId), 0u);
  // Lit: a beam; releasing fire does nothing.
  laser->GetCrosshair()->SetLit(true);
  laser->StartCharging();
  EXPECT_EQ(world.CountOf(LaserMissile::kTypeId), 1u);
  laser->Fire();
  EXPECT_EQ(laser->GetState(), kWeaponStateAiming);
  EXPECT_EQ(laser->GetUsesLeft(), 1);
}

TEST_F(LaserTest, TheStopperIsTheNearestOfTheDividersFrontAnAnchorOrBouncyBlockOrForAReflectedBeamACharacter) {
  enum Kind { kDividerFront, kDividerBack, kAnchor, kBouncy, kCharacter, kRed };
  struct Case {
    Kind kind;
    bool reflected;
    float stop;       // the beam's length (700: no stopper)
    bool reflects;
  };
  const Case cases[] = {
      {kDividerFront, false, 80, true}, {kDividerBack, false, 700, false},
      {kAnchor, false, 80, false},      {kBouncy, false, 80, true},
      {kCharacter, false, 700, false},  {kCharacter, true, 80, false},
      {kRed, false, 700, false},
  };
  for (const Case& c : cases) {
    LaserMissile* beam = Beam(ZVector3(0, 0, 0), ZVector3(1, 0, 0));
    if (c.reflected) beam->SetReflection(1);
    BaseEntity* stopper = nullptr;
    ZVector3 normal(-1, 0, 0);
    switch (c.kind) {
      case kDividerFront: stopper = Other(1111); break;
      case kDividerBack: stopper = Other(1111); normal.Set(1, 0, 0); break;
      case kAnchor: stopper = Block(8, ZVector3(80, 0, 0)); break;
      case kBouncy: stopper = Block(9, ZVector3(80, 0, 0)); break;
      case kCharacter: stopper = Other(1203); break;
      case kRed: stopper = Block(2, ZVector3(80, 0, 0)); break;
    }
    // A block before it and one beyond it.
    const EntityRef before(Block(3, ZVector3(40, 0, 0)));
    const EntityRef beyond(Block(4, ZVector3(120, 0, 0)));
    Touch(beam, before.Get(), 40);
    Touch(beam, stopper, 80, normal);
    Touch(beam, beyond.Get(), 120);
    world.messages.Clear();
    beam->Update(kFrame);
    EXPECT_EQ(beam->GetBeamLength(), c.stop) << c.kind << " " << c.reflected;
    EXPECT_FALSE(before.Get()->IsAlive());
    EXPECT_EQ(beyond.Get()->IsAlive(), c.stop < 120) << c.kind;
    EXPECT_EQ(stopper->IsAlive(), c.kind != kRed);  // a plain block is popped
    EXPECT_EQ(world.messages.Count(MSG_FORGET_DEAD_BLOCKS), 1);
    const std::vector<LaserMissile*> beams = Beams();
    EXPECT_EQ(beams.size(), c.reflects ? 2u : 1u) << c.kind;
    if (c.reflects) {
      // Back from the stopping point, as a reflected beam that ignores what
      // lies within a unit of where it starts.
      LaserMissile* back = beams.back();
      EXPECT_EQ(back->GetPosition(), ZVector3(80, 0, 0));
      EXPECT_TRUE(back->GetDirection().IsAlmostEqual(ZVector3(-1, 0, 0), 1e-6f));
      EXPECT_TRUE(back->IsReflected());
      EXPECT_EQ(back->GetReflection(), 1);
      EXPECT_EQ(back->GetMinDistance(), 1.0f);
      EXPECT_EQ(back->GetSide(), 0);
      EXPECT_EQ(back->GetColour(), 3);
    }
    for (BaseEntity* entity : world.EntitiesOf(LaserMissile::kTypeId)) entity->SetAlive(false);
    for (BaseEntity* entity : world.EntitiesOf(LandBlockEntity::kTypeId)) entity->SetAlive(false);
    world.Step(kFrame);
  }
}

TEST_F(LaserTest, OfTwoStoppersAtOneDistanceTheFirstGatheredWinsAndABlockThereStays) {
  LaserMissile* beam = Beam(ZVector3(0, 0, 0), ZVector3(1, 0, 0));
  LandBlockEntity* plain = Block(2, ZVector3(60, 0, 0));
  LandBlockEntity* anchor = Block(8, ZVector3(60, 0, 0));
  LandBlockEntity* bouncy = Block(9, ZVector3(60, 0, 0));
  Touch(beam, plain, 60);
  Touch(beam, anchor, 60);
  Touch(beam, bouncy, 60);
  beam->Update(kFrame);
  EXPECT_EQ(beam->GetBeamLength(), 60.0f);
  EXPECT_TRUE(plain->IsAlive());  // exactly at the stopper: not popped
  EXPECT_EQ(world.CountOf(LaserMissile::kTypeId), 1u);  // the anchor: no reflection
}

TEST_F(LaserTest, ABeamWithoutStopperPopsWhatItGatheredBeyondItsMinimumAndIsDrawn700Long) {
  world.audio.SetSoundLength("LaserBeamLoop", 100000);
  LaserMissile* beam = Beam(ZVector3(10, 20, 0), ZVector3(0, 1, 0), 1, 5);
  beam->SetMinDistance(10.0f);
  EXPECT_STREQ(beam->GetName(), "Laser Missile");
  EXPECT_EQ(beam->GetInstance(), -1);
  EXPECT_EQ(beam->GetExplosionScale(), 0.0f);
  const int loop = beam->GetLoopSound();
  EXPECT_EQ(world.audio.Plays().back().name, "LaserBeamLoop");
  EXPECT_EQ(world.graphics.GetBin(LaserMissile::kBeamModel).first, 19);
  // Blocks behind it, within its minimum, just beyond it and far off; a
  // star, a parachute and a character on the way.
  LandBlockEntity* behind = Block(1, ZVector3(10, 0, 0));
  LandBlockEntity* within = Block(1, ZVector3(10, 25, 0));
  LandBlockEntity* next = Block(1, ZVector3(10, 40, 0));
  LandBlockEntity* distant = Block(6, ZVector3(10, 2000, 0));
  auto* star = world.Create<StarEntity>(StarEntity::kTypeId);
  auto* parachute = world.Create<ParachuteEntity>(ParachuteEntity::kTypeId);
  parachute->Launch(1, 0.1f);
  ProbeEntity* character = Other(1201);
  const ZVector3 up(0, -1, 0);
  for (auto [entity, y] : std::vector<std::pair<BaseEntity*, float>>{
           {behind, 0}, {within, 25}, {next, 40}, {distant, 2000}, {star, 100},
           {parachute, 150}, {character, 60}}) {
    const ZVector3 point(10, y, 0);
    beam->OnCollision(entity, &point, &up);
  }
  EXPECT_EQ(beam->GetContactCount(), 7u);
  world.messages.Clear();
  beam->Update(kFrame);
  EXPECT_TRUE(behind->IsAlive());
  EXPECT_TRUE(within->IsAlive());
  EXPECT_FALSE(next->IsAlive());
  EXPECT_FALSE(distant->IsAlive());
  EXPECT_FALSE(star->IsAlive());
  EXPECT_FALSE(parachute->IsAlive());
  EXPECT_TRUE(character->IsAlive());
  EXPECT_EQ(beam->GetContactCount(), 0u);
  EXPECT_EQ(beam->GetCollisionShape().GetCategory(), 0);
  EXPECT_EQ(beam->GetCollisionShape().GetCollidesWith(), 0);
  // Sparks at both ends of the drawn beam.
  const std::vector<RecordedMessage> sparks = world.messages.Of(MSG_SPAWN_PARTICLES);
  std::vector<ZVector3> ends;
  for (const RecordedMessage& m : sparks) {
    if (m.Data<ParticleParams>()->resourceId == LaserMissile::kSparkSprite) {
      ends.push_back(m.Data<ParticleParams>()->position);
    }
  }
  EXPECT_EQ(ends, (std::vector<ZVector3>{ZVector3(10, 20, 0), ZVector3(10, 720, 0)}));
  const ParticleParams& spark = LaserMissile::GetSparkParams();
  EXPECT_EQ(spark.flags, 0x4c008u);
  EXPECT_EQ(spark.lifetime, 0.5f);
  EXPECT_EQ(spark.rotationSpread, ZVector3(0, 0, kPi));
  // The model: stretched to 700, turned to the beam (straight up), at its
  // middle, hidden on the frame it was worked out.
  EXPECT_EQ(beam->GetBeamLength(), 700.0f);
  EXPECT_EQ(beam->GetPosition(), ZVector3(10, 370, 0));
  const FakeGraphicalResources::Instance* model = world.graphics.Find(beam->GetInstance());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->resourceId, LaserMissile::kBeamModel);
  EXPECT_FALSE(model->visible);
  EXPECT_NEAR(std::fabs(beam->GetRotation().z), kPi, 0.01f);
  ZMatrix43 expected;
  expected.SetRotation(ZVector3(0, 0, 1), beam->GetRotation().z + kPi / 2);
  expected.PreScale(0.1f * 0.129f * 700.0f, 0.3f, 0.2f);
  expected.PostTranslate(1.0f, 37.0f, 0.0f);
  EXPECT_TRUE(model->transform.IsAlmostEqual(expected, 1e-5f));
  // Shown, thinning out over 500 ms, then gone with its sound.
  const EntityRef ref(beam);
  for (int ms = 500; ms > 0; ms -= kFrame) {
    world.Step(kFrame);
    if (!ref) break;
    EXPECT_TRUE(world.graphics.Get(beam->GetInstance()).visible);
    EXPECT_NEAR(beam->GetScale().y, ms * 0.0006f, 1e-6f);
  }
  world.Step(kFrame);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(world.audio.IsKnown(loop));
}

TEST_F(LaserTest, OnlyAReflectedBeamStrikesACharacter) {
  WeaponTestRig::Install(world);
  world.weapons().FillRandom(0);
  world.AddPlayer(1);
  CharacterEntity* character = world.AddCharacter(1208, 1);
  world.Run(80, kFrame);  // past the boat's blink
  BoatEntity* boat = character->GetBoat();
  ASSERT_TRUE(boat->IsVulnerable());
  const int health = boat->GetHealth();
  int damage = 0;
  world.store.GetInt(8000014, &damage);
  ASSERT_GT(damage, 0);
  for (bool reflected : {false, true}) {
    LaserMissile* beam = Beam(character->GetPosition() - ZVector3(100, 0, 0), ZVector3(1, 0, 0));
    if (reflected) beam->SetReflection(3);
    const ZVector3 point = character->GetPosition();
    const ZVector3 normal(-1, 0, 0);
    beam->OnCollision(character, &point, &normal);
    beam->Update(kFrame);
    EXPECT_EQ(beam->GetBeamLength(), reflected ? 100.0f : 700.0f);
    EXPECT_EQ(boat->GetHealth(), reflected ? health - damage : health);
  }
}

TEST_F(LaserTest, AChainOfReflectionsBetweenTwoBouncyBlocksEnds) {
  // Two rubber blocks (32 x 32 boxes) facing each other across the beam.
  Block(9, ZVector3(-100, 100, 0));
  Block(9, ZVector3(100, 100, 0));
  Beam(ZVector3(0, 100, 0), ZVector3(1, 0, 0));
  int frames = 0;
  while (world.CountOf(LaserMissile::kTypeId) > 0 && frames < 100) {
    world.Step(kFrame);
    ++frames;
  }
  EXPECT_EQ(world.CountOf(LaserMissile::kTypeId), 0u);
  // The first beam and sixteen reflections, each worked out on a frame of
  // its own, back and forth between the faces at -84 and 84.
  EXPECT_EQ(world.graphics.CreatedCount(LaserMissile::kBeamModel), 17);
  EXPECT_EQ(world.CountOf(LandBlockEntity::kTypeId), 2u);
}

}  // namespace
