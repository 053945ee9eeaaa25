// The missile base: the closed-form flight, lifetime and the fall below
// -300, the lost missile and its Junk, off-screen bounds, water entry and
// leaving the water, the contact dispatch by the other's type, the default
// hits (splats, approach test, bounce, parachute) and the mission counters.
#include <array>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ProbeEntity.h"
#include "entities/CollisionManager.h"
#include "entities/FallingObjectEntity.h"
#include "entities/WaterEntity.h"
#include "tasks/GameModeCounters.h"
#include "tasks/PlayerTask.h"
#include "weapons/BaseMissile.h"
#include "weapons/ExplosionEntity.h"
#include "weapons/RadiusCollisionChecker.h"

namespace {

constexpr int kMissileType = 1315;
constexpr int kFrame = 40;

// A missile that notes which hit operation the dispatch chose instead of
// running it.
class RecordingMissile : public BaseMissile {
 public:
  static BaseEntity* Make(int) { return new RecordingMissile(); }

  void OnHitBlock(BaseEntity*, const ZVector3*, const ZVector3*) override { Note("block"); }
  void OnHitWater(BaseEntity*, const ZVector3*, const ZVector3*) override { Note("water"); }
  void OnHitSolid(BaseEntity*, const ZVector3*, const ZVector3*) override { Note("solid"); }
  void OnHitDivider(BaseEntity*, const ZVector3*, const ZVector3*) override { Note("divider"); }
  void OnHitPickup(BaseEntity*, const ZVector3*, const ZVector3*) override { Note("pickup"); }
  void OnHitParachute(BaseEntity*, const ZVector3*, const ZVector3*) override {
    Note("parachute");
  }
  void OnHitBoat(BaseEntity* boat, const ZVector3*, const ZVector3*) override {
    Note("boat");
    struck = boat;
  }
  void OnHitCharacter(BaseEntity* character, const ZVector3*, const ZVector3*) override {
    Note("character");
    struck = character;
  }
  void Explode(float radius, int side, int damage) override {
    Note("explode " + std::to_string(static_cast<int>(radius)) + " " + std::to_string(side) +
         " " + std::to_string(damage));
  }
  void SetGravityForTest(float gravity) { m_gravity = gravity; }
  void SetInWaterForTest(bool inWater) { m_inWater = inWater; }

  void Note(const std::string& what) { hits.push_back(what); }
  std::vector<std::string> hits;
  BaseEntity* struck = nullptr;
};

class BaseMissileTest : public GameWorldTest {
 protected:
  void SetUp() override { StubEntity::c_next = StubEntityConfig{}; }

  // A missile of the base class, placed and aimed as a weapon does.
  BaseMissile* Missile(const ZVector3& at, const ZVector3& velocity, int side = 0) {
    auto* missile = dynamic_cast<BaseMissile*>(world.root().CreateEntityOfType(kMissileType));
    missile->SetPosition(at.x, at.y, at.z);
    missile->SetVelocity(velocity.x, velocity.y, velocity.z);
    missile->SetSide(side);
    return missile;
  }
  RecordingMissile* Recording(const ZVector3& at = ZVector3(0, 0, 0)) {
    ScopedEntityCreator recording(kMissileType, &RecordingMissile::Make);
    return static_cast<RecordingMissile*>(Missile(at, ZVector3(0, 0, 0)));
  }
  // An entity of any type id, standing at the point.
  ProbeEntity* Other(int type, const ZVector3& at = ZVector3(0, 0, 0)) {
    auto* other = world.Create<ProbeEntity>(ProbeEntity::kTypeId);
    other->SetTypeId(type);
    other->SetPosition(at);
    return other;
  }

  ScopedEntityCreator m_missiles{kMissileType, [](int) -> BaseEntity* { return new BaseMissile(); }};
  ScopedEntityCreator m_probes{ProbeEntity::kTypeId, &ProbeEntity::Make};
  ScopedSideReader m_missileSides{kMissileType, &BaseMissile::ReadSide};
};

TEST_F(BaseMissileTest, ItStartsAsTheBaseDesignSays) {
  BaseMissile* missile = Missile(ZVector3(10, 20, 15), ZVector3(30, 40, 0), 1);
  EXPECT_EQ(missile->GetLifetimeMs(), 5000);
  EXPECT_EQ(missile->GetGravity(), 300.0f);
  EXPECT_EQ(missile->GetColour(), 2);
  EXPECT_TRUE(missile->IsFuseStopped());
  EXPECT_FALSE(missile->IsInFlight());
  EXPECT_EQ(missile->GetLaunchPoint(), ZVector3(10, 20, 15));
  EXPECT_EQ(missile->GetPreviousPosition(), ZVector3(10, 20, 15));
  EXPECT_EQ(missile->GetLaunchVelocity(), ZVector3(30, 40, 0));
  const CollisionShape& shape = missile->GetCollisionShape();
  EXPECT_EQ(shape.GetKind(), kShapeCircle);
  EXPECT_EQ(shape.GetRadius(), 3.0f);
  EXPECT_EQ(shape.GetCategory(), 64);
  EXPECT_EQ(shape.GetCollidesWith(), 3965);
  EXPECT_EQ(EntityRegistry::GetSideReader(kMissileType)(missile), 1);
  // Only 1316-1320 count as missiles.
  EXPECT_FALSE(missile->IsMissileType(1315));
  EXPECT_TRUE(missile->IsMissileType(1316));
}

TEST_F(BaseMissileTest, ItFliesTheClosedFormArcAndANewArcStartsFromEachSet) {
  const ZVector3 p0(-100, 0, 15), v0(120, 200, 0);
  BaseMissile* missile = Missile(p0, v0);
  for (int step = 1; step <= 20; ++step) {
    world.Step(kFrame);
    const float t = step * 0.04f;
    ASSERT_TRUE(missile->GetPosition().IsAlmostEqual(
        ZVector3(-100 + 120 * t, 200 * t - 150 * t * t, 15), 1e-3f))
        << step;
    EXPECT_TRUE(missile->GetVelocity().IsAlmostEqual(ZVector3(120, 200 - 300 * t, 0), 1e-3f));
  }
  // A new position and velocity start a new arc from there.
  const ZVector3 here = missile->GetPosition();
  missile->SetPosition(here);
  missile->SetVelocity(-50, 0, 0);
  EXPECT_EQ(missile->GetFlightTime(), 0.0f);
  world.Step(kFrame);
  EXPECT_TRUE(missile->GetPosition().IsAlmostEqual(
      BaseMissile::ArcPosition(here, ZVector3(-50, 0, 0), 300.0f, 0.04f), 1e-4f));
  EXPECT_EQ(missile->GetPreviousPosition(), here);
}

TEST_F(BaseMissileTest, TheLifetimeEndsOnThe126thStepAndAFallBelowMinus300AtOnce) {
  BaseMissile* missile = Missile(ZVector3(0, 200, 0), ZVector3(0, 0, 0));
  const EntityRef ref(missile);
  int steps = 0;
  while (ref && steps < 200) {
    missile->SetPosition(0, 200, 0);  // held up, so only its life ends it
    world.Step(kFrame);
    ++steps;
  }
  EXPECT_EQ(steps, 126);

  struct Case {
    float y;
    bool alive;
  };
  for (const Case& c : {Case{-300.0f, true}, Case{-300.01f, false}}) {
    const EntityRef low(Missile(ZVector3(0, c.y, 0), ZVector3(0, 0, 0)));
    world.Step(kFrame);  // the step looks at where it stood
    EXPECT_EQ(static_cast<bool>(low), c.alive) << c.y;
    world.Step(kFrame);
  }
}

TEST_F(BaseMissileTest, AMissileLostOnItsFirstStepCountsAndDropsJunkOnItsBoatOnlyThen) {
  ScopedEntityCreator junk(BaseMissile::kJunkType, &StubEntity::Make);
  g_MissileCounters[0] = 7;  // lost
  g_MissileCounters[1] = 8;  // spent
  world.answers.Answer(MSG_GET_PLAYER_POSITION, 0, ZVector3(150, -140, 15));

  // Side 0, placed below -300: lost on its first step, counted for the
  // first half, the Junk above the side's boat; spent when deleted.
  Missile(ZVector3(-20, -350, 15), ZVector3(0, 0, 0), 0);
  world.Step(kFrame);
  std::vector<BaseEntity*> junks = world.EntitiesOf(BaseMissile::kJunkType);
  ASSERT_EQ(junks.size(), 1u);
  EXPECT_EQ(junks[0]->GetPosition(), ZVector3(150, 270, 15));
  std::vector<RecordedMessage> counts = world.messages.Of(MSG_ADD_TO_COUNTER_SIDE0);
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0].param, 7);
  EXPECT_EQ(counts[1].param, 8);
  EXPECT_EQ(*counts[1].Data<int32_t>(), 1);
  EXPECT_EQ(world.messages.Count(MSG_ADD_TO_COUNTER_SIDE1), 0);

  // Side 3 counts for the second half; nobody answers for it, so the Junk
  // starts above the missile itself.
  world.messages.Clear();
  Missile(ZVector3(-20, -400, 15), ZVector3(0, 0, 0), 3);
  world.Step(kFrame);
  junks = world.EntitiesOf(BaseMissile::kJunkType);
  ASSERT_EQ(junks.size(), 2u);
  EXPECT_EQ(junks[1]->GetPosition(), ZVector3(-20, 270, 15));
  EXPECT_EQ(world.messages.Count(MSG_ADD_TO_COUNTER_SIDE1), 2);

  // Expiring later (its life) is no loss.
  BaseMissile* late = Missile(ZVector3(0, 100, 15), ZVector3(0, 0, 0), 0);
  late->SetLifetimeMs(50);
  world.Run(3, kFrame);
  EXPECT_FALSE(EntityRef(late));
  EXPECT_EQ(world.CountOf(BaseMissile::kJunkType), 2u);
  // Unbound counters count nothing.
  g_MissileCounters[0] = g_MissileCounters[1] = kCounterUnbound;
  world.messages.Clear();
  Missile(ZVector3(0, -400, 15), ZVector3(0, 0, 0), 0);
  world.Run(2, kFrame);
  EXPECT_EQ(world.messages.Count(MSG_ADD_TO_COUNTER_SIDE0), 0);
}

TEST_F(BaseMissileTest, TheLostMissilesJunkFallsFromAboveTheBoat) {
  world.answers.Answer(MSG_GET_PLAYER_POSITION, 1, ZVector3(120, -140, 0));
  BaseMissile* missile = Missile(ZVector3(0, -400, 0), ZVector3(0, 0, 0), 1);
  const EntityRef ref(missile);
  world.Step(kFrame);
  EXPECT_FALSE(ref);
  const std::vector<BaseEntity*> junks = world.EntitiesOf(BaseMissile::kJunkType);
  ASSERT_EQ(junks.size(), 1u);
  auto* junk = dynamic_cast<JunkEntity*>(junks[0]);
  ASSERT_NE(junk, nullptr);
  EXPECT_EQ(junk->GetState(), FallingObjectEntity::kFalling);
  world.Step(kFrame);
  EXPECT_EQ(junk->GetPosition().x, 120.0f);
  EXPECT_LT(junk->GetPosition().y, 270.0f);
  EXPECT_LT(junk->GetVelocity().y, 0.0f);
}

TEST_F(BaseMissileTest, AnOffScreenBoundInTheFirstStepOnlyClearsInFlightLaterItIsLost) {
  ScopedEntityCreator junk(BaseMissile::kJunkType, &StubEntity::Make);
  BaseMissile* missile = Missile(ZVector3(0, 0, 0), ZVector3(100, 0, 0), 0);
  world.Step(kFrame);  // step 1: in flight
  ASSERT_TRUE(missile->IsInFlight());
  ASSERT_FALSE(missile->HasFlownBefore());
  ProbeEntity* offRight = Other(CollisionManager::kOffRightType);
  missile->OnCollision(offRight, nullptr, nullptr);
  EXPECT_FALSE(missile->IsInFlight());
  EXPECT_TRUE(missile->IsAlive());
  EXPECT_EQ(world.CountOf(BaseMissile::kJunkType), 0u);

  world.Step(kFrame);
  world.Step(kFrame);  // flew before
  ASSERT_TRUE(missile->HasFlownBefore());
  missile->OnCollision(Other(CollisionManager::kOffLeftType), nullptr, nullptr);
  EXPECT_FALSE(missile->IsAlive());
  EXPECT_EQ(world.CountOf(BaseMissile::kJunkType), 1u);
  // Dead, it has no shape for further contacts.
  EXPECT_EQ(missile->GetCollisionShape().GetKind(), kShapeNone);
}

TEST_F(BaseMissileTest, WaterEntrySplashesSinksStraightAndAboveTheSurfaceFallsAgain) {
  // The surface at -140; the test gives the water contacts itself.
  world.AddWater(1, 100.0f)->GetCollisionShape().SetNone();
  BaseMissile* missile = Missile(ZVector3(-50, -143, 15), ZVector3(80, -100, 0), 0);
  ProbeEntity* water = world.Create<ProbeEntity>(ProbeEntity::kTypeId);
  water->SetTypeId(1006);
  world.Step(kFrame);
  world.messages.Clear();
  const ZVector3 at = missile->GetPosition();
  const ZVector3 velocity = missile->GetVelocity();
  missile->OnCollision(water, &at, nullptr);
  EXPECT_TRUE(missile->IsInWater());
  EXPECT_EQ(missile->GetGravity(), 0.0f);
  EXPECT_EQ(world.audio.PlayedNames().back(), "Splash");
  EXPECT_EQ(world.audio.Plays().back().position, at);
  // The Big Splash ripples the water at the missile's x.
  const std::vector<RecordedMessage> ripples = world.messages.Of(MSG_WATER_RIPPLE);
  ASSERT_EQ(ripples.size(), 1u);
  EXPECT_EQ((*ripples[0].Data<std::array<float, 7>>())[0], at.x);
  world.Step(kFrame);  // posted: delivered at the next update
  const std::vector<RecordedMessage> inWater = world.messages.Of(MSG_MISSILE_IN_WATER);
  ASSERT_EQ(inWater.size(), 1u);
  EXPECT_EQ(inWater[0].param, 1326);
  EXPECT_EQ(inWater[0].DataInt(), 0);
  // A straight sink along (0.2 vx, -|0.5 vy|).
  const ZVector3 sink(0.2f * velocity.x, -std::fabs(0.5f * velocity.y), 0);
  EXPECT_EQ(missile->GetLaunchVelocity(), sink);
  EXPECT_TRUE(missile->GetPosition().IsAlmostEqual(at + sink * 0.04f, 1e-4f));
  // A second water contact under water does nothing.
  missile->OnCollision(water, &at, nullptr);
  EXPECT_EQ(world.audio.PlayCount("Splash"), 1);

  // Moved above the surface it falls again.
  missile->SetPosition(missile->GetPosition().x, -100, 15);
  missile->SetVelocity(0, 0, 0);
  world.Step(kFrame);
  EXPECT_EQ(missile->GetGravity(), 300.0f);
  EXPECT_LT(missile->GetVelocity().y, 0.0f);
  // On the right of x = 0 it names the right water.
  BaseMissile* right = Missile(ZVector3(50, -143, 15), ZVector3(0, -10, 0), 1);
  world.Step(kFrame);  // falling at 22
  world.messages.Clear();
  right->OnCollision(water, nullptr, nullptr);
  // The arc's launch velocity keeps -|0.5 vy|; the current one is at least
  // 30 down.
  EXPECT_NEAR(right->GetLaunchVelocity().y, -11.0f, 1e-4f);
  EXPECT_EQ(right->GetVelocity().y, -30.0f);
  world.Step(kFrame);
  ASSERT_EQ(world.messages.Count(MSG_MISSILE_IN_WATER), 1);
  EXPECT_EQ(world.messages.Of(MSG_MISSILE_IN_WATER)[0].param, 1327);
  EXPECT_EQ(world.messages.Of(MSG_MISSILE_IN_WATER)[0].DataInt(), 1);
}

TEST_F(BaseMissileTest, TheDispatchByTheOthersType) {
  RecordingMissile* missile = Recording();
  auto* checker = world.Create<RadiusCollisionChecker>(RadiusCollisionChecker::kCharacterTypeId);
  ProbeEntity* owner = Other(1201);
  checker->SetOwner(owner);
  struct Case {
    int type;
    const char* hit;  // "" for nothing
  };
  const Case cases[] = {
      {1006, "water"},     {1111, "divider"},   {1113, "explode 80 2 20"},
      {1114, "explode 80 2 20"}, {1135, "explode 80 2 20"}, {1136, "explode 80 2 20"},
      {1116, "block"},     {1117, "pickup"},    {1154, "pickup"},
      {1602, "pickup"},    {1121, "solid"},     {1153, ""},
      {1155, ""},          {1201, "character"}, {1209, "character"},
      {1210, "solid"},     {1211, "boat"},      {1219, "boat"},
      {1400, ""},          {1401, ""},          {1402, ""},
      {1403, ""},          {1406, ""},          {1407, ""},
      {1659, ""},          {1660, "parachute"}, {1316, "solid"},
      {1104, "solid"},
  };
  missile->SetSide(2);
  for (const Case& c : cases) {
    missile->hits.clear();
    ProbeEntity* other = Other(c.type);
    missile->OnCollision(other, nullptr, nullptr);
    const std::vector<std::string> expected =
        *c.hit ? std::vector<std::string>{c.hit} : std::vector<std::string>{};
    EXPECT_EQ(missile->hits, expected) << c.type;
    other->SetAlive(false);
  }
  // A character's checker stands for its character.
  missile->hits.clear();
  missile->OnCollision(checker, nullptr, nullptr);
  EXPECT_EQ(missile->hits, std::vector<std::string>{"character"});
  EXPECT_EQ(missile->struck, owner);

  // The water only while the missile has gravity; in the water unlisted
  // types pass through.
  missile->hits.clear();
  missile->SetGravityForTest(0.0f);
  missile->OnCollision(Other(1006), nullptr, nullptr);
  missile->SetInWaterForTest(true);
  missile->OnCollision(Other(1316), nullptr, nullptr);
  EXPECT_TRUE(missile->hits.empty());
  // Dead: nothing.
  missile->SetInWaterForTest(false);
  missile->SetAlive(false);
  missile->OnCollision(Other(1116), nullptr, nullptr);
  EXPECT_TRUE(missile->hits.empty());
}

TEST_F(BaseMissileTest, BlocksBoatsAndCharactersSplatWithTheApproachTestOnTheOwnSide) {
  ScopedEntityCreator boats(1211, &StubEntity::Make);
  ScopedSideReader boatSides(1211, &StubEntity::Side);
  // A block: a splat without colour, then the missile is gone.
  BaseMissile* missile = Missile(ZVector3(10, 20, 15), ZVector3(50, 0, 0), 1);
  missile->SetColour(4);
  world.Step(kFrame);
  missile->OnCollision(Other(1116), nullptr, nullptr);
  EXPECT_FALSE(missile->IsAlive());
  std::vector<BaseEntity*> explosions = world.EntitiesOf(ExplosionEntity::kTypeId);
  ASSERT_EQ(explosions.size(), 1u);
  auto* splat = static_cast<ExplosionEntity*>(explosions[0]);
  EXPECT_EQ(splat->GetKind(), 1);
  EXPECT_EQ(splat->GetSide(), 1);
  EXPECT_EQ(splat->GetPosition(), missile->GetPosition());

  // An own boat: a splat only when the missile comes towards it (on either
  // axis).
  struct Case {
    ZVector3 boatOffset;
    ZVector3 velocity;
    int boatSide;
    bool splats;
  };
  const Case cases[] = {
      {{-30, -20, 0}, {50, 50, 0}, 0, false},   // flying away up and right
      {{-30, -20, 0}, {-50, 50, 0}, 0, true},   // back towards it in x
      {{-30, -20, 0}, {50, -50, 0}, 0, true},   // falling back onto it
      {{-30, -20, 0}, {50, 50, 0}, 1, true},    // another side: always
  };
  for (const Case& c : cases) {
    StubEntity::c_next.side = c.boatSide;
    BaseMissile* own = Missile(ZVector3(0, 0, 15), c.velocity, 0);
    own->SetColour(3);
    world.Step(kFrame);
    auto* boat = static_cast<StubEntity*>(world.Create(1211));
    const ZVector3 at = own->GetPosition() + c.boatOffset;
    boat->SetPosition(at.x, at.y, at.z);
    const size_t before = world.CountOf(ExplosionEntity::kTypeId);
    own->OnCollision(boat, nullptr, nullptr);
    EXPECT_EQ(!own->IsAlive(), c.splats) << c.velocity.x << " " << c.velocity.y;
    EXPECT_EQ(world.CountOf(ExplosionEntity::kTypeId), before + (c.splats ? 1 : 0));
    if (c.splats) {
      auto* explosion =
          static_cast<ExplosionEntity*>(world.EntitiesOf(ExplosionEntity::kTypeId).back());
      EXPECT_EQ(explosion->GetKind(), 1);
    }
    own->SetAlive(false);
    boat->SetAlive(false);
  }
}

TEST_F(BaseMissileTest, SolidsBounceAndParachutesTakeTheMissile) {
  BaseMissile* missile = Missile(ZVector3(0, 0, 15), ZVector3(100, 0, 0), 0);
  world.Step(kFrame);
  const ZVector3 before = missile->GetPreviousPosition();
  const ZVector3 normal(-1, 0, 0);
  missile->OnCollision(Other(1104), nullptr, &normal);
  // Back where it was, the normal part reversed at 0.9, a new arc.
  EXPECT_EQ(missile->GetPosition(), before);
  EXPECT_TRUE(missile->GetLaunchVelocity().IsAlmostEqual(ZVector3(-90, -12, 0), 1e-3f));
  EXPECT_EQ(missile->GetFlightTime(), 0.0f);

  BaseEntity* caught = nullptr;
  static BaseEntity** c_caught;
  c_caught = &caught;
  BaseMissile::ParachuteCatcher previous = BaseMissile::SetParachuteCatcher(
      [](BaseEntity*, BaseMissile* m) { *c_caught = m; });
  ProbeEntity* parachute = Other(1660);
  missile->OnCollision(parachute, nullptr, nullptr);
  BaseMissile::SetParachuteCatcher(previous);
  EXPECT_EQ(caught, missile);
  EXPECT_FALSE(missile->IsAlive());
}

TEST_F(BaseMissileTest, DetonateCallsTheHookOnlyInFlightAndTheRootsHookReachesIt) {
  struct Counting : BaseMissile {
    void OnDetonate() override { ++detonations; }
    int detonations = 0;
  };
  ScopedEntityCreator counting(kMissileType, [](int) -> BaseEntity* { return new Counting(); });
  auto* missile = static_cast<Counting*>(Missile(ZVector3(0, 0, 0), ZVector3(0, 0, 0)));
  missile->Detonate();  // not in flight yet
  EXPECT_EQ(missile->detonations, 0);
  EXPECT_FALSE(missile->IsAlive());

  auto* flying = static_cast<Counting*>(Missile(ZVector3(0, 0, 0), ZVector3(0, 0, 0)));
  world.Step(kFrame);
  // The root's clear-projectiles command detonates through the hook.
  EntityRegistry::GetDetonateHook()(flying);
  EXPECT_EQ(flying->detonations, 1);
  flying->Detonate();
  EXPECT_EQ(flying->detonations, 1);  // dead: once only
}

}  // namespace
