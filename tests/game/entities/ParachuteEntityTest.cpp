// The parachute (launch, descent on its cargo node, missile hits by type and
// side with the crate table, the sea) and the cheat beach ball (launch, the
// waves, the divider).
#include <algorithm>
#include <array>
#include <cmath>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "WeaponTestRig.h"
#include "entities/BeachBallEntity.h"
#include "entities/CrateEntity.h"
#include "entities/DividerEntity.h"
#include "entities/ParachuteEntity.h"
#include "entities/WaterEntity.h"
#include "tasks/EntityRegistry.h"
#include "weapons/BazookaMissile.h"
#include "weapons/ExplosionEntity.h"
#include "win/kernel.h"

namespace {

// The type argument is ignored, so every type registered with this factory gets a bare
// BaseMissile.
BaseEntity* MakePlainMissile(int) { return new BaseMissile(); }

class ParachuteTest : public GameWorldTest {
 protected:
  // Launch draws random numbers, so any test that predicts its values seeds the generator first.
  ParachuteEntity* Launch(int side, float speed = 0.12f) {
    auto* parachute = world.Create<ParachuteEntity>(ParachuteEntity::kTypeId);
    parachute->Launch(side, speed);
    return parachute;
  }
  ExplosionEntity* LastExplosion() {
    const std::vector<BaseEntity*> explosions = world.EntitiesOf(ExplosionEntity::kTypeId);
    // Returns the newest explosion, or nullptr when there is none.
    return explosions.empty() ? nullptr : static_cast<ExplosionEntity*>(explosions.back());
  }
  // A missile of the type (the bazooka's own class, a plain missile for
  // the others) and side.
  BaseMissile* Missile(int type, int side) {
    // Precondition: the type must make a BaseMissile or a subclass of it; 1316 is not among
    // m_missiles.
    auto* missile = dynamic_cast<BaseMissile*>(world.Create(type));
    missile->SetSide(side);
    return missile;
  }

  // For every test of this fixture, types 1315 and 1317 to 1320 make plain missiles.
  ScopedEntityCreator m_missiles[5] = {{1315, &MakePlainMissile},
                                       {1317, &MakePlainMissile},
                                       {1318, &MakePlainMissile},
                                       {1319, &MakePlainMissile},
                                       {1320, &MakePlainMissile}};
};

TEST_F(ParachuteTest, ALaunchedParachuteHangsItsCargoAndSinksFrom290) {
  // Seeding, drawing twice and seeding again tells the test the two draws Launch will take: the
  // first sets the fall speed and the second sets the x of the descent point.
  zwin_srand(5);
  const float r1 = zwin_rand() / 32767.0f, r2 = zwin_rand() / 32767.0f;
  zwin_srand(5);
  ParachuteEntity* parachute = Launch(1, 0.12f);
  EXPECT_STREQ(parachute->GetName(), "Parachute");
  EXPECT_EQ(parachute->GetSide(), 1);
  EXPECT_EQ(EntityRegistry::GetSideReader(ParachuteEntity::kTypeId)(parachute), 1);
  // The fall speed is 0.12 scaled by 0.8 to 1.2, which gives 0.096 to 0.144.
  EXPECT_FLOAT_EQ(parachute->GetFallSpeed(), 0.12f * (0.8f + 0.4f * r1));
  // For side 1 the descent x lies between 64 and 256.
  const float x = 64.0f + 192.0f * r2;
  EXPECT_FLOAT_EQ(parachute->GetDescentPoint().x, x);
  EXPECT_EQ(parachute->GetDescentPoint().y, 290.0f);
  EXPECT_TRUE(parachute->IsStarted());
  EXPECT_EQ(parachute->GetBurstKind(), 3);
  const CollisionShape& shape = parachute->GetCollisionShape();
  EXPECT_EQ(shape.GetKind(), kShapeCircle);
  EXPECT_EQ(shape.GetRadius(), 25.0f);
  EXPECT_EQ(shape.GetCategory(), 2048);
  EXPECT_EQ(shape.GetCollidesWith(), 1137);
  const FakeGraphicalResources::Instance& cargo = world.graphics.Get(parachute->GetCargo());
  const FakeGraphicalResources::Instance& marker = world.graphics.Get(parachute->GetMarker());
  EXPECT_EQ(world.graphics.Get(parachute->GetModel()).resourceId, ParachuteEntity::kModel);
  EXPECT_EQ(cargo.resourceId, ParachuteEntity::kCargoSprite);
  EXPECT_EQ(cargo.parent, parachute->GetModel());
  EXPECT_EQ(cargo.parentNode, "cargo");
  EXPECT_EQ(marker.resourceId, ParachuteEntity::kMarkerSprite);
  EXPECT_EQ(marker.parentNode, "locator1");
  // The collision circle sits on the cargo, 40 under the model.
  EXPECT_FLOAT_EQ(parachute->GetPosition().x, x);
  EXPECT_FLOAT_EQ(parachute->GetPosition().y, 250.0f);

  const float fall = parachute->GetFallSpeed();
  // The descent point drops by the elapsed milliseconds times the fall speed; for example, 100 ms
  // at 0.12 is a drop of 12.
  world.Step(100);
  EXPECT_EQ(parachute->GetElapsed(), 100u);
  EXPECT_FLOAT_EQ(parachute->GetDescentPoint().y, 290.0f - 100.0f * fall);
  world.Step(100);
  // After two updates the model shows 290 - 100 * fall rather than 290 - 200 * fall, so it lags
  // one update behind the descent point, and the collision position lags along with it.
  EXPECT_FLOAT_EQ(world.graphics.Get(parachute->GetModel()).position.y, 290.0f - 100.0f * fall);
  EXPECT_FLOAT_EQ(parachute->GetPosition().y, 250.0f - 100.0f * fall);
  // Its falling clip plays over and over.
  const auto& animations = world.graphics.Get(parachute->GetModel()).animations;
  // The clip starts as a single animation entry with rate 1 and blend -1.
  ASSERT_EQ(animations.size(), 1u);
  EXPECT_EQ(animations[0].clip, "Falling_Target");
  EXPECT_EQ(animations[0].rate, 1.0f);
  EXPECT_EQ(animations[0].blend, -1.0f);
  world.Run(20, 100);
  // After 2 s more the clip has been started a second time, which adds a second entry.
  EXPECT_EQ(world.graphics.Get(parachute->GetModel()).animations.size(), 2u);
  // The left side's parachutes come down on the left.
  EXPECT_LT(Launch(2)->GetDescentPoint().x, -63.0f);
}

TEST_F(ParachuteTest, AMissileHitBurstsItAndOnlyItsOwnHalfsDirectWeaponsWinACrate) {
  // Each case gives the missile's type and side, the parachute's side, the expected explosion
  // kind, and whether a crate appears.
  struct Case {
    int type, missileSide, parachuteSide, kind;
    bool crate;
  };
  // Types 1316, 1317 and 1318 burst it with kind 5 and the others with kind 3. A crate appears
  // only for those three types, and only when the missile's side and the parachute's side are both
  // even or both odd, as the case of 1 against 3 shows.
  const Case cases[] = {{1316, 0, 0, 5, true},  {1316, 1, 0, 5, false}, {1316, 3, 1, 5, true},
                        {1317, 2, 0, 5, true},  {1318, 1, 0, 5, false}, {1318, 1, 3, 5, true},
                        {1319, 0, 0, 3, false}, {1320, 1, 1, 3, false}, {1315, 0, 0, 3, false}};
  for (const Case& c : cases) {
    ParachuteEntity* parachute = Launch(c.parachuteSide);
    BaseMissile* missile = Missile(c.type, c.missileSide);
    const size_t crates = world.CountOf(CrateEntity::kTypeId);
    // The same seeding trick yields the draw, from 0 to 34, that picks the crate's contents.
    zwin_srand(9);
    const int draw = zwin_rand() % 35;
    zwin_srand(9);
    parachute->OnMissileHit(missile);
    EXPECT_FALSE(parachute->IsAlive());
    ExplosionEntity* burst = LastExplosion();
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->GetKind(), c.kind) << c.type << " " << c.missileSide;
    EXPECT_EQ(burst->GetSide(), c.parachuteSide);
    EXPECT_EQ(burst->GetPosition(), parachute->GetPosition());
    const std::vector<BaseEntity*> now = world.EntitiesOf(CrateEntity::kTypeId);
    ASSERT_EQ(now.size(), crates + (c.crate ? 1 : 0)) << c.type << " " << c.missileSide;
    if (c.crate) {
      auto* crate = static_cast<CrateEntity*>(now.back());
      int expected = ParachuteEntity::CrateContentsForDraw(draw);
      // The crate stores contents 26 as 53.
      if (expected == 26) expected = 53;
      EXPECT_EQ(crate->GetContents(), expected);
      EXPECT_EQ(crate->GetPosition(), parachute->GetPosition());
      // The crate is both held and buoyant, and has no hold time left.
      EXPECT_EQ(crate->GetPickupFlags(), kPickupHeld | kPickupBuoyant);
      EXPECT_EQ(crate->GetHoldCountdown(), 0);
    }
    // Burst, it takes no second hit.
    parachute->OnMissileHit(missile);
    parachute->Burst();
    // After the second hit and the direct Burst, the last explosion and the crate count are still
    // those left by the first hit.
    EXPECT_EQ(LastExplosion(), burst);
    EXPECT_EQ(world.CountOf(CrateEntity::kTypeId), now.size());
  }
}

TEST_F(ParachuteTest, TheCrateTableHas35DrawsOfWeapons) {
  // The table is weighted by repeats: 48 fills four of the 35 draws and 44 fills three.
  const std::array<int, 35> table = {75, 75, 74, 74, 52, 12, 3,  51, 59, 60, 61, 62,
                                     63, 64, 65, 66, 67, 68, 69, 69, 43, 44, 44, 44,
                                     45, 46, 48, 48, 48, 48, 26, 49, 50, 53, 53};
  for (int draw = 0; draw < 35; ++draw) {
    EXPECT_EQ(ParachuteEntity::CrateContentsForDraw(draw), table[draw]) << draw;
    // Every entry gives a weapon, with 26 read as 53, the way the crate stores it.
    EXPECT_NE(CrateEntity::WeaponForContents(table[draw] == 26 ? 53 : table[draw]), 0);
  }
  // Draws outside 0 to 34 give 0.
  EXPECT_EQ(ParachuteEntity::CrateContentsForDraw(35), 0);
  EXPECT_EQ(ParachuteEntity::CrateContentsForDraw(-1), 0);
}

TEST_F(ParachuteTest, ABazookaMissileFlyingIntoItIsCaughtThroughTheMissileBase) {
  ParachuteEntity* parachute = Launch(0);
  world.Step(10);
  // The missile starts 40 under the parachute's position and flies straight up at 400 from side 2,
  // which is even like the parachute's side 0, so it has to win a crate.
  const ZVector3 at = parachute->GetPosition() - ZVector3(0, 40, 0);
  WeaponTestRig::LaunchBazookaMissile(world, at, ZVector3(0, 400, 0), 2, 2);
  // The hit gets up to 30 updates of 10 ms to happen.
  for (int frame = 0; frame < 30 && world.CountOf(ParachuteEntity::kTypeId) > 0; ++frame) {
    world.Step(10);
  }
  EXPECT_EQ(world.CountOf(ParachuteEntity::kTypeId), 0u);
  EXPECT_EQ(world.CountOf(CrateEntity::kTypeId), 1u);
  bool starBurst = false;
  for (BaseEntity* entity : world.EntitiesOf(ExplosionEntity::kTypeId)) {
    // Any explosion of kind 5 among those present counts.
    starBurst |= static_cast<ExplosionEntity*>(entity)->GetKind() == 5;
  }
  EXPECT_TRUE(starBurst);
}

TEST_F(ParachuteTest, ReachingTheSeaBurstsItPlainlyWithoutACrate) {
  world.AddWater(WaterEntity::kLayoutFull, 420.0f);  // surface at 180
  // At a base of 0.2 the fall speed is 0.16 to 0.24 a millisecond, so the second of updates is
  // enough to drop the 110 from 290 to the surface at 180.
  Launch(1, 0.2f);
  for (int frame = 0; frame < 100 && world.CountOf(ParachuteEntity::kTypeId) > 0; ++frame) {
    world.Step(10);
  }
  EXPECT_EQ(world.CountOf(ParachuteEntity::kTypeId), 0u);
  ExplosionEntity* burst = LastExplosion();
  ASSERT_NE(burst, nullptr);
  // The sea gives the plain kind 3 burst, and no crate appears.
  EXPECT_EQ(burst->GetKind(), 3);
  EXPECT_EQ(world.CountOf(CrateEntity::kTypeId), 0u);
}

TEST_F(ParachuteTest, AGoneParachuteDetachesAndDeletesItsInstances) {
  ParachuteEntity* parachute = Launch(0);
  const int32_t model = parachute->GetModel(), cargo = parachute->GetCargo(),
                marker = parachute->GetMarker();
  // ClearCalls leaves only the graphics calls that the removal makes.
  world.graphics.ClearCalls();
  parachute->SetAlive(false);
  world.Step(10);
  // On removal all three instances, the model, the cargo and the marker, are deleted.
  for (int32_t handle : {model, cargo, marker}) EXPECT_FALSE(world.graphics.IsLive(handle));
  // Only two detach calls are made, in this order: the cargo and then the marker are each
  // connected to parent -1.
  EXPECT_EQ(world.graphics.CallsOf("ConnectInstances"),
            (std::vector<std::string>{"ConnectInstances " + std::to_string(cargo) + " -1 ",
                                      "ConnectInstances " + std::to_string(marker) + " -1 "}));
  EXPECT_TRUE(world.graphics.LogLines().empty());
}

// --- Beach ball ---

class BeachBallTest : public GameWorldTest {
 protected:
  // The water answered for 1326 lies at -50 and for 1327 at -100, and these set the balls' start
  // heights.
  void SetUp() override {
    world.answers.Answer(MSG_GET_WATER_LEVEL, 1326, -50.0f);
    world.answers.Answer(MSG_GET_WATER_LEVEL, 1327, -100.0f);
  }
  // Launch takes four random draws.
  BeachBallEntity* Ball(bool fromLeft) {
    auto* ball = world.Create<BeachBallEntity>(BeachBallEntity::kTypeId);
    ball->Launch(fromLeft);
    return ball;
  }
  // Steps until the ball is gone; the largest and smallest x it reached.
  std::pair<float, float> FlyOut(BeachBallEntity* ball, int limit = 600) {
    float lowest = ball->GetPosition().x, highest = lowest;
    // The loop runs up to limit updates of 10 ms, 6 s by default. The x range is sampled before
    // each update, so the position after the last update is not included; the lowest x is returned
    // first.
    for (int frame = 0; frame < limit && world.CountOf(BeachBallEntity::kTypeId) > 0; ++frame) {
      lowest = std::min(lowest, ball->GetPosition().x);
      highest = std::max(highest, ball->GetPosition().x);
      world.Step(10);
    }
    return {lowest, highest};
  }
};

TEST_F(BeachBallTest, ItIsThrownInFromOneEdgeOverTheFarHalfsWater) {
  // Seeding twice gives the four draws Launch takes, in this order: the x speed, the height, the y
  // speed and the spin.
  zwin_srand(4);
  const float r[4] = {zwin_rand() / 32767.0f, zwin_rand() / 32767.0f, zwin_rand() / 32767.0f,
                      zwin_rand() / 32767.0f};
  zwin_srand(4);
  BeachBallEntity* ball = Ball(true);
  EXPECT_STREQ(ball->GetName(), "Beach Ball");
  EXPECT_TRUE(ball->IsStarted());
  EXPECT_TRUE(ball->IsFromLeft());
  EXPECT_FALSE(ball->IsDividerPresent());
  EXPECT_EQ(ball->GetPosition().x, -370.0f);
  EXPECT_FLOAT_EQ(ball->GetVelocity().x, 0.3f + 0.1f * r[0]);
  // The ball starts 200 above the far half's water plus up to 140 more, so from the left that is
  // -100 + 200 = 100 up to 240.
  EXPECT_FLOAT_EQ(ball->GetPosition().y, 100.0f + 140.0f * r[1]);  // the right water's -100
  EXPECT_FLOAT_EQ(ball->GetVelocity().y, 0.2f * r[2]);
  EXPECT_EQ(ball->GetPosition().z, 0.0f);
  EXPECT_FLOAT_EQ(ball->GetSpin().x, -0.003f + 0.006f * r[3]);
  EXPECT_EQ(ball->GetSpin().y, 0.0f);
  EXPECT_EQ(ball->GetCollisionShape().GetKind(), kShapeNone);
  const FakeGraphicalResources::Instance& sprite = world.graphics.Get(ball->GetInstance());
  EXPECT_EQ(sprite.resourceId, BeachBallEntity::kSprite);
  EXPECT_EQ(sprite.scale, ZVector3(0.3f, 0.3f, 0.3f));
  EXPECT_EQ(world.graphics.GetBin(BeachBallEntity::kSprite).first, 45);

  BeachBallEntity* other = Ball(false);
  EXPECT_EQ(other->GetPosition().x, 370.0f);
  EXPECT_LE(other->GetVelocity().x, -0.3f);
  // From the right the start is -50 + 200 = 150 at least.
  EXPECT_GE(other->GetPosition().y, 150.0f);  // the left water's -50
  // Each frame it moves, turns and falls.
  const ZVector3 at = other->GetPosition(), v = other->GetVelocity();
  // In one 10 ms update, x moves by v.x * 10, v.y loses 0.01 to gravity, rotation.x grows by spin
  // * 10 from 0, and the sprite follows the position.
  world.Step(10);
  EXPECT_FLOAT_EQ(other->GetPosition().x, at.x + v.x * 10.0f);
  EXPECT_FLOAT_EQ(other->GetVelocity().y, v.y - 0.01f);
  EXPECT_EQ(world.graphics.Get(other->GetInstance()).position, other->GetPosition());
  EXPECT_FLOAT_EQ(other->GetRotation().x, other->GetSpin().x * 10.0f);
}

TEST_F(BeachBallTest, OnTheWavesASlowBallBouncesSilentlyAndAFastOneSplashes) {
  world.AddWater(WaterEntity::kLayoutFull, 100.0f);  // surface at -140
  BeachBallEntity* ball = Ball(true);
  const ZVector3 spin = ball->GetSpin();
  ball->SetPosition(-200, -110, 0);
  ball->SetVelocity(0.1f, -0.2f, 0);
  world.Step(10);
  // A bounce reverses the vertical speed at 0.8 of its size before gravity acts, so -0.2 becomes
  // 0.16 and then 0.15.
  EXPECT_FLOAT_EQ(ball->GetVelocity().y, 0.16f - 0.01f);
  EXPECT_EQ(world.audio.PlayCount("SplashCannonball"), 0);
  EXPECT_EQ(world.messages.Count(MSG_WATER_RIPPLE), 0);
  EXPECT_EQ(ball->GetSpin(), spin);
  ball->SetPosition(-200, -110, 0);
  ball->SetVelocity(0.3f, -0.3f, 0);
  world.Step(10);
  // Here -0.3 becomes 0.24. A downward speed of 0.3 is enough to splash, while 0.2 was not.
  EXPECT_FLOAT_EQ(ball->GetVelocity().y, 0.24f - 0.01f);
  EXPECT_EQ(world.audio.PlayCount("SplashCannonball"), 1);
  ASSERT_EQ(world.messages.Count(MSG_WATER_RIPPLE), 1);
  // The ripple's seventh value is -20 * 0.18 = -3.6.
  EXPECT_FLOAT_EQ((*world.messages.Of(MSG_WATER_RIPPLE)[0].Data<std::array<float, 7>>())[6],
                  -20.0f * 0.18f);
  // Each bounce tumbles it about the other axis.
  EXPECT_EQ(ball->GetSpin().x, 0.0f);
  // A bounce on the water plays no rubber sound.
  EXPECT_EQ(world.audio.PlayCount("BounceRubber"), 0);
}

TEST_F(BeachBallTest, WithADividerItTurnsBackAtTheCentreWithoutOneItCrossesTheField) {
  // Without a divider, each ball crosses to beyond 400 on the far side before it goes.
  for (bool fromLeft : {true, false}) {
    BeachBallEntity* ball = Ball(fromLeft);
    const auto [lowest, highest] = FlyOut(ball);
    EXPECT_EQ(world.CountOf(BeachBallEntity::kTypeId), 0u);
    EXPECT_GT(fromLeft ? highest : -lowest, 400.0f) << fromLeft;
  }
  EXPECT_EQ(world.audio.PlayCount("BounceRubber"), 0);

  // The divider is made before these balls, and each ball launched after it reports the divider as
  // present.
  world.Create(DividerEntity::kTypeId);
  for (bool fromLeft : {true, false}) {
    const int bounces = world.audio.PlayCount("BounceRubber");
    BeachBallEntity* ball = Ball(fromLeft);
    EXPECT_TRUE(ball->IsDividerPresent());
    const auto [lowest, highest] = FlyOut(ball);
    EXPECT_EQ(world.CountOf(BeachBallEntity::kTypeId), 0u);
    // It turned within a step of the line 50 from the centre and left by
    // its own edge.
    if (fromLeft) {
      EXPECT_GT(highest, -50.0f - 5.0f);
      EXPECT_LT(highest, 0.0f);
      EXPECT_LT(lowest, -400.0f);
    } else {
      EXPECT_LT(lowest, 50.0f + 5.0f);
      EXPECT_GT(lowest, 0.0f);
      EXPECT_GT(highest, 400.0f);
    }
    // Each turn at the divider plays the rubber sound exactly once.
    EXPECT_EQ(world.audio.PlayCount("BounceRubber"), bounces + 1);
  }
}

}  // namespace
