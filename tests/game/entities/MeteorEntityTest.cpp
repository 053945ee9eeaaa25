// The meteor shower: a meteor's start on the arc above the field, its trail
// and smoke every update that gathers more than 10 ms (and its spin in the
// others), damage on every contact with a boat, the steaming splash and the
// sinking with the sideways speed following the vertical one (also from a
// vertical speed of 0); the generator's twenty seconds of meteors and
// flashes.
#include <cmath>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "entities/BoatEntity.h"
#include "entities/EntityRef.h"
#include "entities/LightFlashEntity.h"
#include "entities/MeteorGeneratorEntity.h"
#include "entities/ParticleParams.h"
#include "entities/WaterEntity.h"

namespace {

// Both helpers go through the world: Meteor() builds a meteor through the entity factory, and
// Created() counts the recorded MSG_CREATE_ENTITY messages whose param equals a type id, over
// everything recorded since the last Clear.
class MeteorTest : public GameWorldTest {
 protected:
  CosmicMeteorEntity* Meteor() {
    return world.Create<CosmicMeteorEntity>(CosmicMeteorEntity::kTypeId);
  }
  int Created(int type) const {
    int count = 0;
    for (const auto& m : world.messages.Of(MSG_CREATE_ENTITY)) count += m.param == type;
    return count;
  }
};

TEST_F(MeteorTest, AMeteorFliesFromTheArcAboveTheFieldDownAcrossIt) {
  // Keeping the ParticleParams payload of each particle message is what lets the bursts below be
  // read back with Data<ParticleParams>().
  world.messages.Keep<ParticleParams>(MSG_SPAWN_PARTICLES);
  // Eight meteors sample the random start, and every check in the loop has to hold whatever the
  // draw.
  for (int i = 0; i < 8; ++i) {
    auto* meteor = Meteor();
    EXPECT_STREQ(meteor->GetName(), "Cosmic Meteor");
    EXPECT_EQ(meteor->GetState(), FallingObjectEntity::kFlying);
    const ZVector3 at = meteor->GetPosition();
    // A distance of 340 from the origin with y at or above 0 puts the start on the upper half of
    // that circle.
    EXPECT_NEAR(std::sqrt(at.x * at.x + at.y * at.y), 340.0f, 1e-3f);
    EXPECT_GE(at.y, 0.0f);
    const ZVector3 v = meteor->GetVelocity();
    const float speed = v.Magnitude();
    EXPECT_TRUE(speed >= 400.0f - 1e-2f && speed <= 800.0f + 1e-2f) << speed;
    EXPECT_LT(v.y, 0.0f);
    // Requiring |v.x| to be no larger than -v.y keeps the heading within 45 degrees of straight
    // down; for example v = (-300, -400), of speed 500, passes.
    EXPECT_LE(std::fabs(v.x), -v.y + 1e-3f);
    // The spin grows with the square of the speed: at speed 500 it is 500 * 500 * 0.00002 = 5.
    EXPECT_NEAR(std::fabs(meteor->GetSpin().z), speed * speed * 0.00002f, 1e-3f);
    EXPECT_TRUE(meteor->GetSize() >= 1.6f && meteor->GetSize() <= 2.4f);
    const CollisionShape& shape = meteor->GetCollisionShape();
    EXPECT_EQ(shape.GetRadius(), 15.0f);
    EXPECT_EQ(shape.GetCategory(), FallingObjectEntity::kCategory);
    const auto& model = world.graphics.Get(meteor->GetInstance());
    EXPECT_EQ(model.resourceId, CosmicMeteorEntity::kModel);
    EXPECT_EQ(model.scale.x, meteor->GetSize());
    EXPECT_EQ(world.audio.Plays().back().name, "Meteor");
    EXPECT_EQ(meteor->GetTrackedSound(), world.audio.Plays().back().handle);
    // The trail sprite is turned to the angle between the velocity and the x axis, which acos
    // gives in the range 0 to pi.
    EXPECT_FLOAT_EQ(meteor->GetTrailRecord().rotation.z, std::acos(v.x / speed));
    EXPECT_FLOAT_EQ(meteor->GetTrailRecord().scale.x, 1.5f * meteor->GetSize());
    EXPECT_FLOAT_EQ(meteor->GetSmokeRecord().scale.x, 0.9f * meteor->GetSize());
    EXPECT_EQ(meteor->GetSmokeRecord().flags, 0x1C058u);
    // Each meteor is killed before the next is made, so it takes no part in the later updates.
    meteor->SetAlive(false);
  }
  EXPECT_EQ(world.graphics.GetBin(CosmicMeteorEntity::kModel), std::make_pair(16, 16));
  EXPECT_EQ(world.graphics.GetBin(CosmicMeteorEntity::kTrailSprite), std::make_pair(19, 19));
  EXPECT_EQ(world.graphics.GetBin(CosmicMeteorEntity::kSmokeSprite), std::make_pair(19, 19));
  // Three SetBin calls after eight meteors show that each resource gets its bin once, not once per
  // meteor.
  EXPECT_EQ(world.graphics.CallsOf("SetBin").size(), 3u);

  // A straight line, its sound panned along; a trail at 0.3 of its speed.
  world.Step(16);
  auto* meteor = Meteor();
  const ZVector3 from = meteor->GetPosition(), v = meteor->GetVelocity();
  // Clearing here leaves only the next update's messages in bursts.
  world.messages.Clear();
  world.Step(20);
  // Velocity is in units a second, so 20 ms moves the meteor by v * 0.02, with no change of speed
  // inside the update.
  EXPECT_TRUE(meteor->GetPosition().IsAlmostEqual(from + v * 0.02f, 1e-3f));
  EXPECT_EQ(world.audio.Pans().back().handle, meteor->GetTrackedSound());
  const auto bursts = world.messages.Of(MSG_SPAWN_PARTICLES);
  // 20 ms is more than 10, so this update emits exactly two bursts: the trail first, then the
  // smoke.
  ASSERT_EQ(bursts.size(), 2u);
  const ParticleParams& trail = *bursts[0].Data<ParticleParams>();
  EXPECT_EQ(trail.resourceId, CosmicMeteorEntity::kTrailSprite);
  EXPECT_TRUE(trail.velocity.IsAlmostEqual(v * 0.3f, 1e-3f));
  EXPECT_EQ(trail.position, meteor->GetPosition());
  const ParticleParams& smoke = *bursts[1].Data<ParticleParams>();
  EXPECT_EQ(smoke.resourceId, CosmicMeteorEntity::kSmokeSprite);
  // The smoke is grey, with equal red and green between 0.4 and 0.6 and an alpha between 0.5 and
  // 0.8.
  EXPECT_EQ(smoke.colour.x, smoke.colour.y);
  EXPECT_TRUE(smoke.colour.x >= 0.4f && smoke.colour.x <= 0.6f);
  EXPECT_TRUE(smoke.colour.w >= 0.5f && smoke.colour.w <= 0.8f);
}

TEST_F(MeteorTest, ItEmitsWheneverMoreThan10MsHaveGatheredAndSpinsOtherwise) {
  // Time gathers across updates and is spent once it passes 10 ms. At 6 ms the sums run 6, 12
  // (emit), 6, 12, so every other update emits. At 10 ms, 10 is not more than 10, which gives the
  // same pattern. At 4 ms the sums run 4, 8, 12, so every third update emits. From 11 ms on, every
  // update emits.
  const struct {
    int ms;
    std::vector<bool> emits;  // per update
  } cases[] = {
      {6, {false, true, false, true, false, true}},
      {10, {false, true, false, true, false, true}},
      {11, {true, true, true, true, true, true}},
      {30, {true, true, true, true, true, true}},
      {4, {false, false, true, false, false, true}},
  };
  for (const auto& c : cases) {
    EntityRef ref = Meteor();
    auto* meteor = ref.Get<CosmicMeteorEntity>();
    std::vector<bool> emits;
    for (size_t update = 0; update < c.emits.size(); ++update) {
      const int before = world.messages.Count(MSG_SPAWN_PARTICLES);
      const float turn = meteor->GetRotation().z;
      world.Step(c.ms);
      ASSERT_TRUE(ref);
      // An emitting update adds exactly two particle messages.
      const bool emitted = world.messages.Count(MSG_SPAWN_PARTICLES) == before + 2;
      emits.push_back(emitted);
      // The rotation stays put on an emitting update and turns by spin * ms / 1000 on the others.
      EXPECT_NEAR(meteor->GetRotation().z,
                  turn + (emitted ? 0.0f : meteor->GetSpin().z * c.ms * 0.001f), 1e-5f);
    }
    EXPECT_EQ(emits, c.emits) << c.ms;
    meteor->SetAlive(false);
    // Step(0) lets the world remove the dead meteor before the next case starts.
    world.Step(0);
  }
}

TEST_F(MeteorTest, ItDamagesABoatInEveryUpdateOfTheContact) {
  auto* boat = world.Create<BoatEntity>(1211);
  boat->SetSide(3);
  auto* meteor = Meteor();
  world.messages.Keep<int>(MSG_BOAT_DAMAGE);
  for (int update = 0; update < 3; ++update) {
    // Contact is fed by hand once per update, so each of the three updates carries one collision.
    meteor->OnCollision(boat, nullptr, nullptr);
    world.Step(16);
  }
  const auto damage = world.messages.Of(MSG_BOAT_DAMAGE);
  ASSERT_EQ(damage.size(), 3u);
  for (const auto& m : damage) {
    // Each damage message carries the boat's side (3) as param and 20 as its amount, and each of
    // the three contacts plays the hit sound.
    EXPECT_EQ(m.param, 3);
    EXPECT_EQ(*m.Data<int>(), 20);
  }
  EXPECT_EQ(world.audio.PlayCount("CannonballHitBoat"), 3);
}

TEST_F(MeteorTest, InTheSeaItSteamsAndSinksWithItsSidewaysSpeedFollowing) {
  world.AddWater(WaterEntity::kLayoutFull, 100.0f);
  EntityRef ref = Meteor();
  auto* meteor = ref.Get<CosmicMeteorEntity>();
  world.messages.Clear();
  // The meteor gets up to 200 updates of 16 ms, 3.2 s in all, to reach the water at level 100.
  for (int frame = 0; frame < 200 && !meteor->HasHitWater(); ++frame) world.Step(16);
  ASSERT_TRUE(meteor->HasHitWater());
  EXPECT_EQ(meteor->GetState(), FallingObjectEntity::kFloating);
  EXPECT_EQ(world.audio.PlayCount("SplashWithSteam"), 1);
  EXPECT_EQ(Created(1129), 1);  // the big splash
  const auto creates = world.messages.Of(MSG_CREATE_ENTITY);
  // The steam entity is the last entity created, coming after the splash.
  EXPECT_EQ(creates.back().param, CosmicMeteorEntity::kSteamType);
  EXPECT_EQ(world.CountOf(CosmicMeteorEntity::kSteamType), 1u);

  // Below the surface it eases towards -100 a second; the ratio of its
  // speeds stays, so it sinks on a straight line, spinning every update.
  world.Step(16);
  const ZVector3 v = meteor->GetVelocity();
  for (int frame = 0; frame < 30 && ref; ++frame) {
    const float turn = meteor->GetRotation().z;
    world.Step(16);
    // The sideways and vertical speeds are scaled by the same factor in each update, so their
    // ratio holds to within 1e-4.
    EXPECT_NEAR(meteor->GetVelocity().x / meteor->GetVelocity().y, v.x / v.y, 1e-4f);
    // Under water it turns in every 16 ms update, whereas in flight every 16 ms update emits and
    // so leaves the rotation alone.
    EXPECT_NE(meteor->GetRotation().z, turn);
  }
  EXPECT_GT(meteor->GetVelocity().y, v.y);
  EXPECT_LT(std::fabs(meteor->GetVelocity().x), std::fabs(v.x));
  // From a vertical speed of 0 it keeps its sideways speed.
  meteor->SetVelocity(50, 0, 0);
  // With y at 0 there is no ratio to keep, so x must stay exactly 50 while y moves off 0 and stays
  // finite.
  world.Step(16);
  EXPECT_EQ(meteor->GetVelocity().x, 50.0f);
  EXPECT_TRUE(std::isfinite(meteor->GetVelocity().y));
  EXPECT_NE(meteor->GetVelocity().y, 0.0f);
}

TEST_F(MeteorTest, TheGeneratorRainsMeteorsAndFlashesForTwentySeconds) {
  EntityRef ref = world.Create(MeteorGeneratorEntity::kTypeId);
  EXPECT_STREQ(ref.Get()->GetName(), "MeteorGeneratorEntity");
  // The generator has no collision shape, so nothing collides with it.
  EXPECT_EQ(ref.Get()->GetCollisionShape().GetKind(), kShapeNone);
  // One long update makes several of each.
  world.Step(1200);
  EXPECT_GE(Created(CosmicMeteorEntity::kTypeId) + Created(LightFlashEntity::kTypeId), 2);
  // The single 1200 ms update starts the firestorm music once.
  EXPECT_EQ(world.messages.Count(MSG_MUSIC_FIRESTORM), 1);
  // 20 s: 333 chances of 0.1 each.
  world.Run(188, 100);
  // The 188 updates of 100 ms, after the first 1.2 s, bring the total to exactly 20 s, and at that
  // point the generator is still there.
  ASSERT_TRUE(ref);
  const int meteors = Created(CosmicMeteorEntity::kTypeId);
  const int flashes = Created(LightFlashEntity::kTypeId);
  // About 33 of each are expected, so the bounds of 20 and 50 leave room for chance.
  EXPECT_GT(meteors, 20);
  EXPECT_LT(meteors, 50);
  EXPECT_GT(flashes, 20);
  EXPECT_LT(flashes, 50);
  world.Step(100);
  // The next 100 ms takes the total past 20 s and removes the generator.
  EXPECT_FALSE(ref);
  world.Step(16);
  // The weather-ended message shows up only after one more update.
  EXPECT_EQ(world.messages.Count(MSG_WEATHER_ENDED), 1);
}

}  // namespace
