// The fish: the kinds table, entering and leaving, the first update's kind
// bit, steering (pitch limit, the kept wanted direction, the attractor,
// finite headings of fish at one point), darts, keeping to the half, piranha
// mode with its bites and shocks, explosions and their scoring by half, the
// exploding fish's flight, and the side freeze of the world objects.
#include <cmath>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ProbeEntity.h"
#include "entities/BigSplashEntity.h"
#include "entities/BoatEntity.h"
#include "entities/BubbleEntity.h"
#include "entities/FishEntity.h"
#include "entities/FloatingEntity.h"
#include "entities/HavocRadiusEntity.h"
#include "entities/WaterEntity.h"
#include "win/kernel.h"

namespace {

// Frame length in ms for world.Step. Some expectations scale with it, but the growth check notes
// that a step counts for at most 15 ms, so a 40 ms frame advances growth and deceleration by only
// 15 ms.
constexpr int kFrame = 40;
// The answer every fish gets to the depth query. The half-keeping test bounds |z| by half of it
// less 10, which is 90.
constexpr float kSeaDepth = 200.0f;

// True only when all three components are finite, so one NaN or infinity fails it. The
// stacked-fish test needs this because a direction between fish at one point has zero length.
bool IsFinite(const ZVector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Fixture in which every fish learns the sea depth and every kind's model has its clip, so
// creating any kind finds its animation. The helpers build fish, probes posing as any type id, and
// damage circles.
class FishEntityTest : public GameWorldTest {
 protected:
  void SetUp() override {
    world.answers.Answer(MSG_GET_WATER_DEPTH, kSeaDepth);
    // One clip per row of the kinds table, keyed by the row's model, so a fish whose row is
    // swapped later still finds its clip.
    for (const FishKind& kind : FishEntity::c_kinds) {
      world.graphics.AddClip(kind.model, kind.animation, 1.0f);
    }
  }
  // Creates a fish without entering it, so it stays parked with scale 0 until Enter is called.
  // Type 1113 is the row every fallback in the kinds test resolves to.
  FishEntity* Fish(int type = 1113) { return world.Create<FishEntity>(type); }
  // A fish at the point, heading along +x, at cruise speed and full size.
  FishEntity* FishAt(const ZVector3& at, bool leftHalf = true, int type = 1113) {
    FishEntity* fish = Fish(type);
    // Enter chooses the half and edge; the position and heading set next override where it
    // entered, but the half it was given stays.
    fish->Enter(leftHalf, 0.0f);
    fish->SetPosition(at);
    // A yaw of pi/2 with zero pitch is the +x heading the helper's comment promises; the entry
    // test shows a left-edge fish heading (1, 0, 0).
    fish->SetYawPitch(1.5707964f, 0.0f);
    return fish;
  }
  // A probe whose type id is swapped, so a contact dispatches as if from that type without
  // building the real entity. It relies on m_probes registering the probe's maker.
  ProbeEntity* Other(int type, const ZVector3& at = ZVector3(0, 0, 0)) {
    auto* other = world.Create<ProbeEntity>(ProbeEntity::kTypeId);
    other->SetTypeId(type);
    other->SetPosition(at);
    return other;
  }
  HavocRadiusEntity* Blast(int side, const ZVector3& at) {
    auto* blast = world.Create<HavocRadiusEntity>(HavocRadiusEntity::kTypeId);
    // A circle of 50 and 20 at the point; the side passed here is the one the explosion test
    // checks the score against.
    blast->Start(at.x, at.y, at.z, 50.0f, 20, side);
    return blast;
  }

  // Registers ProbeEntity's maker for the fixture's whole life; without it Other cannot create its
  // probes.
  ScopedEntityCreator m_probes{ProbeEntity::kTypeId, &ProbeEntity::Make};
};

TEST_F(FishEntityTest, TheKindsTableFallsBackToTheTypesVariantOneRow) {
  struct Case {
    int type, variant;
    int rowType, rowVariant;
  };
  // Exact rows come back as they are. A variant with no row falls to variant 1 of its type, so
  // (1113, 7) and (1135, 0) both land there. (1652, 3) and the unknown 999 fall to (1113, 1), even
  // though 1652 has a variant 0 row.
  const Case cases[] = {{1113, 1, 1113, 1}, {1136, 1, 1136, 1}, {1114, 1, 1114, 1},
                        {1135, 1, 1135, 1}, {1652, 0, 1652, 0}, {1113, 7, 1113, 1},
                        {1135, 0, 1135, 1}, {1652, 3, 1113, 1}, {999, 1, 1113, 1}};
  for (const Case& c : cases) {
    const FishKind& kind = FishEntity::FindKind(c.type, c.variant);
    EXPECT_EQ(kind.type, c.rowType) << c.type << " " << c.variant;
    EXPECT_EQ(kind.variant, c.rowVariant) << c.type << " " << c.variant;
  }
  // A fish of a level whose variant has no row swims as variant 1.
  FishEntity::SetSeaLifeVariant(4);
  FishEntity* fish = Fish(1136);
  EXPECT_EQ(fish->GetVariant(), 4);
  EXPECT_EQ(&fish->GetKind(), &FishEntity::FindKind(1136, 1));
}

TEST_F(FishEntityTest, ANewFishIsConfiguredForItsKindAndEntersFromItsEdge) {
  world.AddWater(WaterEntity::kLayoutFull, 100.0f);  // the level at -140
  FishEntity* fish = Fish(1136);
  EXPECT_STREQ(fish->GetName(), "Fish");
  const FishKind& kind = fish->GetKind();
  EXPECT_GE(fish->GetCruiseSpeed(), kind.cruiseMin);
  EXPECT_LE(fish->GetCruiseSpeed(), kind.cruiseMax);
  EXPECT_GE(fish->GetBurstSpeed(), kind.burstMin);
  EXPECT_LE(fish->GetBurstSpeed(), kind.burstMax);
  EXPECT_EQ(fish->GetSeaDepth(), kSeaDepth);
  EXPECT_FALSE(fish->KeepsToHalf());
  EXPECT_FALSE(fish->IsStarted());
  EXPECT_EQ(fish->GetScaleFactor(), 0.0f);
  EXPECT_EQ(fish->GetGrowthRate(), kind.growth);
  const CollisionShape& shape = fish->GetCollisionShape();
  EXPECT_EQ(shape.GetRadius(), 30.0f);
  EXPECT_EQ(shape.GetCategory(), 4);
  EXPECT_EQ(shape.GetCollidesWith(), 642);
  const auto& model = world.graphics.Get(fish->GetInstance());
  EXPECT_EQ(fish->GetInstance(), fish->GetNormalModel());
  EXPECT_EQ(model.resourceId, kind.model);
  EXPECT_EQ(model.position, FishEntity::kFishParkPosition);
  EXPECT_EQ(model.animations.back().clip, "Fish_Move");
  // The kind's model is drawn in bins 22 and 23.
  EXPECT_EQ(world.graphics.GetBin(kind.model), std::make_pair(22, 23));

  // The -6 is the depth shift. A left entry puts it 60 beyond the left edge at -320, so x is -380;
  // y falls between -240 and 40 below the level.
  fish->Enter(true, -6.0f);
  EXPECT_EQ(fish->GetPosition().x, -320.0f - 60.0f);
  EXPECT_GE(fish->GetPosition().y, -240.0f);
  EXPECT_LE(fish->GetPosition().y, -140.0f - 40.0f);
  EXPECT_EQ(fish->GetSpeed(), fish->GetCruiseSpeed());
  EXPECT_TRUE(fish->GetHeading().IsAlmostEqual(ZVector3(1, 0, 0), 1e-3f));
  FishEntity* right = Fish(1114);
  right->Enter(false, 0.0f);
  EXPECT_EQ(right->GetPosition().x, 320.0f + 60.0f);
  EXPECT_TRUE(right->GetHeading().IsAlmostEqual(ZVector3(-1, 0, 0), 1e-3f));

  // The first update adds the kind's bit, so fish of one kind meet.
  world.Step(kFrame);
  EXPECT_TRUE(fish->IsStarted());
  // The first update ORs a bit for the kind into both the category and the collides-with mask, so
  // only fish of one kind meet each other. Kind 1136 gets 8192 and kind 1114 gets 16384.
  EXPECT_EQ(shape.GetCategory(), 4 | 8192);
  EXPECT_EQ(shape.GetCollidesWith(), 642 | 8192);
  EXPECT_EQ(right->GetCollisionShape().GetCategory(), 4 | 16384);
  EXPECT_EQ(Fish(1113)->GetTypeId(), 1113);
  // It grows from nothing at 0.001 a ms and swims in.
  EXPECT_NEAR(fish->GetScaleFactor(), 0.015f, 1e-6f);  // the step is limited to 15 ms
  EXPECT_GT(fish->GetPosition().x, -380.0f);
  // Drawn shifted in depth, turned by (-pitch, yaw, 0).
  const auto& drawn = world.graphics.Get(fish->GetInstance());
  EXPECT_EQ(drawn.rotation, ZVector3(-fish->GetPitch(), fish->GetYaw(), 0));
  // Shifted 6 back, it is drawn 506 / 500 times as large.
  EXPECT_NEAR(drawn.scale.x, fish->GetScaleFactor() * 506.0f / 500.0f, 1e-6f);
}

TEST_F(FishEntityTest, ThePitchNeverPassesHalfARadianHoweverSteepTheWantedDirection) {
  world.AddWater(WaterEntity::kLayoutFull, 200.0f);  // the level at -40
  FishEntity* up = FishAt(ZVector3(-150, -150, 0));
  FishEntity* down = FishAt(ZVector3(-150, -150, 0), true, 1136);
  // Attractors 5000 away make the wanted direction almost vertical, so only the clamp holds the
  // pitch. Each step is checked, and the end value must equal the limit exactly.
  up->SetAttractor(ZVector3(-150, 5000, 0));
  down->SetAttractor(ZVector3(-150, -5000, 0));
  for (int i = 0; i < 200; ++i) {
    world.Step(kFrame);
    ASSERT_LE(up->GetPitch(), 0.5f);
    ASSERT_GE(down->GetPitch(), -0.5f);
  }
  EXPECT_EQ(up->GetPitch(), 0.5f);
  EXPECT_EQ(down->GetPitch(), -0.5f);
}

TEST_F(FishEntityTest, WithNothingToSteerByAFishKeepsItsLastWantedDirection) {
  world.AddWater(WaterEntity::kLayoutFull, 200.0f);
  FishEntity* fish = FishAt(ZVector3(-150, -140, 0));
  // The length-2 direction comes back normalised to (0, 0, -1). With no attractor or neighbours,
  // the next five steps leave it unchanged while the yaw turns towards it.
  fish->SetWantedDirection(ZVector3(0, 0, -2));
  world.Step(kFrame);
  EXPECT_EQ(fish->GetWantedDirection(), ZVector3(0, 0, -1));
  EXPECT_LT(fish->GetHeading().z, 0.0f);  // it turns that way
  const float yaw = fish->GetYaw();
  world.Run(5, kFrame);
  EXPECT_EQ(fish->GetWantedDirection(), ZVector3(0, 0, -1));
  EXPECT_GT(fish->GetYaw(), yaw);  // from +x round towards -z
}

TEST_F(FishEntityTest, AFishThatReachedItsAttractorStopsButKeepsTurning) {
  world.AddWater(WaterEntity::kLayoutFull, 200.0f);
  FishEntity* fish = FishAt(ZVector3(-150, -140, 0));
  // The offset (0, 5, 5) is about 7.07 away, inside the body radius of 10, so the fish holds its
  // place while still turning. Clearing the attractor lets it swim again.
  fish->SetAttractor(ZVector3(-150, -135, 5));  // within its body radius, 10
  const ZVector3 at = fish->GetPosition();
  const float yaw = fish->GetYaw();
  world.Run(3, kFrame);
  EXPECT_EQ(fish->GetPosition(), at);
  EXPECT_NE(fish->GetYaw(), yaw);
  fish->ClearAttractor();
  world.Step(kFrame);
  EXPECT_NE(fish->GetPosition(), at);
}

TEST_F(FishEntityTest, ADartingFishIgnoresDartsUntilBackAtCruiseSpeedAndAnAttractedOneNeverDarts) {
  world.AddWater(WaterEntity::kLayoutFull, 200.0f);
  FishEntity* fish = FishAt(ZVector3(-150, -140, 0));
  fish->Dart(ZVector3(0, 0, 1));
  EXPECT_EQ(fish->GetSpeed(), fish->GetBurstSpeed());
  EXPECT_EQ(fish->GetWantedDirection(), ZVector3(0, 0, 1));
  world.Step(kFrame);
  // Speed is still above cruise after one step, so the next Dart is inside the window in which the
  // direction is ignored but the speed is reset to burst.
  ASSERT_GT(fish->GetSpeed(), fish->GetCruiseSpeed());
  fish->Dart(ZVector3(0, 0, -1));
  EXPECT_EQ(fish->GetWantedDirection(), ZVector3(0, 0, 1));  // ignored
  EXPECT_EQ(fish->GetSpeed(), fish->GetBurstSpeed());         // but off again
  // It slows down by the kind's deceleration to cruise speed.
  int frames = 0;
  while (fish->GetSpeed() > fish->GetCruiseSpeed() && frames < 1000) {
    world.Step(kFrame);
    ++frames;
  }
  // The frames needed times 15 ms times the deceleration should cover the gap from burst to cruise
  // speed. The tolerance allows for the final step stopping at cruise speed.
  EXPECT_NEAR(frames * 15 * fish->GetKind().deceleration,
              fish->GetBurstSpeed() - fish->GetCruiseSpeed(), 15 * 0.00005f + 1e-5f);
  // Junk falling by makes it dart away from the junk.
  fish->OnCollision(Other(1145, fish->GetPosition() + ZVector3(0, 10, 0)), nullptr, nullptr);
  EXPECT_EQ(fish->GetSpeed(), fish->GetBurstSpeed());
  EXPECT_EQ(fish->GetWantedDirection(), ZVector3(0, -10, 0));

  // Attracted, it never darts: not by junk, not by chance.
  FishEntity* attracted = FishAt(ZVector3(-200, -140, 0));
  FishEntity* free = FishAt(ZVector3(-100, -140, 0));
  attracted->SetAttractor(ZVector3(-200, -140, 0));
  attracted->Dart(ZVector3(1, 0, 0));
  EXPECT_EQ(attracted->GetSpeed(), attracted->GetCruiseSpeed());
  bool freeDarted = false;
  // 60 ms steps, matching the stated chance per 60 ms. The free fish is put back each step so it
  // never reaches an edge or the surface.
  for (int i = 0; i < 3000; ++i) {
    world.Step(60);
    ASSERT_EQ(attracted->GetSpeed(), attracted->GetCruiseSpeed()) << i;
    freeDarted = freeDarted || free->GetSpeed() > free->GetCruiseSpeed();
    free->SetPosition(-100, -140, 0);  // kept in open water
  }
  EXPECT_TRUE(freeDarted);  // a chance of 0.001 each 60 ms
}

TEST_F(FishEntityTest, WithTwoHalvesAFishKeepsToItsOwn) {
  int halves = 2;
  // Storing 2 under this key before the fish exist is what makes KeepsToHalf true below.
  world.store.SetInt(5000003, halves);
  world.AddWater(WaterEntity::kLayoutFull, 200.0f);
  FishEntity* left = FishAt(ZVector3(-20, -140, 0));
  FishEntity* right = FishAt(ZVector3(5, -140, 0), false);
  ASSERT_TRUE(left->KeepsToHalf());
  world.Step(kFrame);
  // Each fish is pushed away from the middle line: -1 on the left, +1 on the right. Both end at
  // least 10 from it, and the left one at least 20 below the -40 level.
  EXPECT_EQ(left->GetAvoidance().x, -1.0f);
  EXPECT_EQ(right->GetAvoidance().x, 1.0f);
  EXPECT_LE(left->GetPosition().x, -10.0f);
  EXPECT_GE(right->GetPosition().x, 10.0f);
  EXPECT_LE(left->GetPosition().y, -40.0f - 10.0f - 10.0f);
  EXPECT_LE(std::fabs(left->GetPosition().z), kSeaDepth / 2 - 10.0f);
}

TEST_F(FishEntityTest, ALeavingFishSwimsOutAndDiesBeyondItsEdge) {
  world.AddWater(WaterEntity::kLayoutFull, 200.0f);
  FishEntity* fish = FishAt(ZVector3(-340, -140, 0));
  fish->SetYawPitch(-1.5707964f, 0.0f);
  fish->Leave();
  // The ref turns false once the fish is destroyed, so the loop never touches a dead fish.
  // MSG_FISH_GONE carries the fish's address, compared as a pointer only.
  const EntityRef ref(fish);
  int frames = 0;
  while (ref && frames < 200) {
    world.Step(kFrame);
    if (ref) {
      EXPECT_EQ(fish->GetWantedDirection(), ZVector3(-1, 0, 0));
    }
    ++frames;
  }
  EXPECT_FALSE(ref);
  ASSERT_EQ(world.messages.Count(MSG_FISH_GONE), 1);
  EXPECT_EQ(world.messages.Of(MSG_FISH_GONE)[0].data, static_cast<void*>(fish));
}

TEST_F(FishEntityTest, FishAtOnePointGetFiniteHeadings) {
  world.AddWater(WaterEntity::kLayoutFull, 200.0f);
  FishEntity* a = FishAt(ZVector3(-150, -140, 0));
  FishEntity* b = FishAt(ZVector3(-150, -140, 0));
  FishEntity* c = FishAt(ZVector3(-150, -140, 0));
  world.Step(kFrame);  // started: they meet
  for (int i = 0; i < 20; ++i) {
    // Positions are reset and neighbours re-added each pass, because steering clears the neighbour
    // list, as the count of 0 below shows.
    for (FishEntity* fish : {a, b, c}) fish->SetPosition(-150, -140, 0);
    a->AddNeighbour(*b);
    b->AddNeighbour(*a);
    c->AddNeighbour(*a);
    c->AddNeighbour(*b);
    world.Step(kFrame);
    for (FishEntity* fish : {a, b, c}) {
      ASSERT_TRUE(IsFinite(fish->GetHeading())) << i;
      ASSERT_TRUE(IsFinite(fish->GetPosition())) << i;
      ASSERT_TRUE(IsFinite(fish->GetWantedDirection())) << i;
    }
  }
  // A school swims together: a fish with neighbours steers by them.
  FishEntity* d = FishAt(ZVector3(-100, -140, 20));
  FishEntity* e = FishAt(ZVector3(-100, -140, -20));
  d->AddNeighbour(*e);
  world.Step(kFrame);
  EXPECT_TRUE(IsFinite(d->GetWantedDirection()));
  EXPECT_EQ(d->GetNeighbourCount(), 0);  // cleared after steering
}

TEST_F(FishEntityTest, APiranhaBitesBoatsInReachAndShocksOnEveryTenthBite) {
  world.AddWater(WaterEntity::kLayoutFull, 200.0f);
  world.messages.Keep<int32_t>(MSG_BOAT_HIT_PANIC);
  FishEntity* fish = FishAt(ZVector3(-150, -140, 0));
  auto* boat = world.Create<BoatEntity>(1211);
  // The side is later read as the message parameter of the shock; the small boat is side 2 and the
  // big one side 0.
  boat->SetSide(2);
  auto* big = world.Create<BoatEntity>(1217);
  big->SetSide(0);
  // Not a piranha: no bite.
  boat->SetPosition(fish->GetPosition() + ZVector3(5, 0, 0));
  fish->Bite(boat);
  EXPECT_EQ(fish->GetBites(), 0);

  fish->SetPiranhaMode(true, 0);
  EXPECT_TRUE(fish->GetCollisionShape().GetCollidesWith() & FishEntity::kBoatBit);
  struct Case {
    BoatEntity* boat;
    float distance;
    bool bites;
  };
  // Reach depends on the boat type: under 20 for 1211 and under 25 for 1217. The comparison is
  // strict, so 20.0 and 25.0 miss.
  const Case cases[] = {{boat, 19.9f, true}, {boat, 20.0f, false}, {big, 24.9f, true},
                        {big, 25.0f, false}};
  for (const Case& c : cases) {
    c.boat->SetPosition(fish->GetPosition() + ZVector3(0, c.distance, 0));
    const int before = fish->GetBites();
    fish->OnCollision(c.boat, nullptr, nullptr);
    EXPECT_EQ(fish->GetBites() - before, c.bites ? 1 : 0) << c.distance;
  }
  EXPECT_EQ(world.audio.PlayCount("FishBite"), 2);
  EXPECT_EQ(world.audio.Plays().back().position, fish->GetPosition());
  boat->SetPosition(fish->GetPosition());
  // Two bites from the cases plus 28 makes 30. A shock on every tenth gives three
  // MSG_BOAT_HIT_PANIC messages, seen only after the next step posts them, each with strength 10
  // for side 2.
  for (int i = 0; i < 28; ++i) fish->Bite(boat);
  EXPECT_EQ(fish->GetBites(), 30);
  world.Step(kFrame);  // posted
  const auto shocks = world.messages.Of(MSG_BOAT_HIT_PANIC);
  ASSERT_EQ(shocks.size(), 3u);
  EXPECT_EQ(shocks[0].param, 2);
  EXPECT_EQ(*shocks[0].Data<int32_t>(), 10);
}

TEST_F(FishEntityTest, PiranhaModeShrinksSwapsTheRowAndModelAndGrowsAndOffWhileShrinkingGoesBack) {
  world.AddWater(WaterEntity::kLayoutFull, 200.0f);
  // The side-1 player sits to the right, at x 150, so a fish chasing side 1 from x -150 wants to
  // go almost straight along +x.
  world.answers.Answer(MSG_GET_PLAYER_POSITION, 1, ZVector3(150, -140, 0));
  FishEntity* fish = FishAt(ZVector3(-150, -140, 0));
  world.Run(20, kFrame);
  const float grown = fish->GetScaleFactor();
  ASSERT_GT(grown, 0.0f);
  const int32_t normal = fish->GetNormalModel();

  fish->SetPiranhaMode(true, 1);
  // Piranha mode first shrinks the fish at 0.001 a ms. The kind row and model swap only when the
  // shrink ends, so the loop below waits for the instance to change.
  EXPECT_EQ(fish->GetGrowthRate(), -0.001f);
  EXPECT_EQ(fish->GetPiranhaTarget(), 1);
  // It chases the target side's boat at once.
  world.Step(kFrame);
  EXPECT_GT(fish->GetWantedDirection().x, 0.9f);
  while (fish->GetInstance() == normal) world.Step(kFrame);
  EXPECT_EQ(fish->GetKind().type, FishEntity::kPiranhaKey);
  EXPECT_EQ(fish->GetInstance(), fish->GetPiranhaModel());
  EXPECT_EQ(world.graphics.Get(fish->GetPiranhaModel()).resourceId, 0x1040066u);
  EXPECT_FALSE(world.graphics.Get(normal).visible);
  EXPECT_TRUE(world.graphics.Get(fish->GetPiranhaModel()).visible);
  EXPECT_EQ(world.graphics.Get(fish->GetPiranhaModel()).animations.back().clip, "biteSource");
  EXPECT_GE(fish->GetCruiseSpeed(), 0.12f);
  world.Run(200, kFrame);
  // After the swap it grows back to the piranha's full size of 0.09, where growth stops at 0.
  EXPECT_EQ(fish->GetScaleFactor(), 0.09f);  // the piranha's full size
  EXPECT_EQ(fish->GetGrowthRate(), 0.0f);

  // Off while shrinking: it still shrinks away, then the normal row is back.
  fish->SetPiranhaMode(true, 1);
  world.Step(kFrame);
  // Turning the mode off clears the boat bit at once, but the shrink in progress carries on. The
  // normal row and the same normal model instance return only when it ends, and then it grows
  // again.
  fish->SetPiranhaMode(false, 1);
  EXPECT_FALSE(fish->GetCollisionShape().GetCollidesWith() & FishEntity::kBoatBit);
  EXPECT_LT(fish->GetGrowthRate(), 0.0f);
  const int32_t piranha = fish->GetPiranhaModel();
  while (fish->GetInstance() == piranha) world.Step(kFrame);
  EXPECT_EQ(fish->GetKind().type, 1113);
  EXPECT_EQ(fish->GetInstance(), normal);  // the same model again
  EXPECT_TRUE(world.graphics.Get(normal).visible);
  EXPECT_FALSE(world.graphics.Get(piranha).visible);
  EXPECT_GT(fish->GetGrowthRate(), 0.0f);
}

TEST_F(FishEntityTest, AnExplosionScoresForThePlayerOnWhoseHalfTheFishIs) {
  struct Case {
    float x;
    int side;
    bool scores;
  };
  // The halves split at x 0: x below 0 is the left half, scored by sides 0 and 2; x of 0 or more
  // is the right half, scored by sides 1 and 3. So x -0.5 gives side 1 nothing, while x 0 scores
  // for side 1 but not side 0.
  const Case cases[] = {{-100, 0, true},  {-100, 2, true},  {-100, 1, false}, {-100, 3, false},
                        {0, 1, true},     {100, 1, true},   {100, 3, true},   {100, 0, false},
                        {100, 2, false},  {-0.5f, 1, false}, {0, 0, false}};
  for (const Case& c : cases) {
    world.messages.Clear();
    FishEntity* fish = FishAt(ZVector3(c.x, -140, 0));
    const int32_t model = fish->GetInstance();
    const size_t bursts = world.CountOf(ExplodingFishEntity::kTypeId);
    fish->OnCollision(Blast(c.side, fish->GetPosition()), nullptr, nullptr);
    EXPECT_FALSE(fish->IsAlive());
    EXPECT_FALSE(world.graphics.IsLive(model));
    EXPECT_EQ(world.CountOf(ExplodingFishEntity::kTypeId), bursts + 1) << c.x << " " << c.side;
    EXPECT_EQ(world.messages.Count(MSG_FISH_GONE), 1);
    world.Step(kFrame);  // the score is posted
    const auto scores = world.messages.Of(MSG_ADD_SCORE);
    ASSERT_EQ(scores.size(), c.scores ? 1u : 0u) << c.x << " " << c.side;
    if (c.scores) {
      EXPECT_EQ(scores[0].param, c.side);
      EXPECT_EQ(scores[0].DataInt(), 250);
    }
  }
  // Every explosion plays the sound once, scored or not: 11 cases, 11 plays.
  EXPECT_EQ(world.audio.PlayCount("CuteAnimal"), 11);
  // A second damage circle in the same pass finds it dead.
  world.messages.Clear();
  FishEntity* fish = FishAt(ZVector3(-100, -140, 0));
  fish->OnCollision(Blast(0, fish->GetPosition()), nullptr, nullptr);
  // The first blast kills the fish, so the second in the same pass adds neither a score nor a
  // sound. Only side 0's 250 is posted, and the count rises to 12.
  fish->OnCollision(Blast(2, fish->GetPosition()), nullptr, nullptr);
  world.Step(kFrame);
  ASSERT_EQ(world.messages.Count(MSG_ADD_SCORE), 1);
  EXPECT_EQ(world.messages.Of(MSG_ADD_SCORE)[0].param, 0);
  EXPECT_EQ(world.audio.PlayCount("CuteAnimal"), 12);
}

TEST_F(FishEntityTest, AnExplodingFishLeapsSplashesOutAndInSwimsWithBubblesAndSinksAway) {
  world.AddWater(WaterEntity::kLayoutFull, 100.0f);  // the surface at -140
  auto* burst = world.Create<ExplodingFishEntity>(ExplodingFishEntity::kTypeId);
  EXPECT_STREQ(burst->GetName(), "Exploding Fish");
  burst->Launch(ZVector3(-50, -150, 30));
  // Launch drops the z of 30 to 0. The sprite starts on a frame below 8 at half scale and has no
  // collision shape, so it hits nothing.
  EXPECT_EQ(burst->GetPosition(), ZVector3(-50, -150, 0));
  const auto& sprite = world.graphics.Get(burst->GetInstance());
  EXPECT_LT(sprite.frame, 8);
  EXPECT_EQ(sprite.scale, ZVector3(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(world.graphics.GetBin(ExplodingFishEntity::kResource).first, 23);
  EXPECT_EQ(burst->GetCollisionShape().GetKind(), kShapeNone);
  const float speed = burst->GetVelocity().Magnitude();
  EXPECT_GE(speed, 0.3f - 1e-5f);
  EXPECT_LE(speed, 0.5f + 1e-5f);
  EXPECT_GT(burst->GetVelocity().y, 0.0f);
  EXPECT_LE(std::fabs(burst->GetSpin().z), 0.015f);

  const EntityRef ref(burst);
  int frames = 0;
  float highest = -300.0f;
  while (ref && frames < 1000) {
    highest = std::max(highest, burst->GetPosition().y);
    world.Step(kFrame);
    ++frames;
  }
  EXPECT_FALSE(ref);
  EXPECT_GT(highest, -140.0f);
  // Out and back in: one splash each way, with bubbles while it swims.
  const auto ripples = world.messages.Of(MSG_WATER_RIPPLE);
  ASSERT_EQ(ripples.size(), 2u);
  // Leaving the water ripples with +5 times 0.18 and re-entering with -5 times 0.18, in that
  // order. Exactly two ripples means one splash each way.
  EXPECT_NEAR((*ripples[0].Data<std::array<float, 7>>())[6], 5.0f * 0.18f, 1e-5f);
  EXPECT_NEAR((*ripples[1].Data<std::array<float, 7>>())[6], -5.0f * 0.18f, 1e-5f);
  EXPECT_GT(world.graphics.CreatedCount(BubbleEntity::kSprite), 5);
}

TEST_F(FishEntityTest, FreezingASideSkipsExactlyThatSidesFishBuoysAndMines) {
  world.AddWater(WaterEntity::kLayoutFull, 200.0f);
  FishEntity* leftFish = FishAt(ZVector3(-150, -140, 0));
  FishEntity* rightFish = FishAt(ZVector3(150, -140, 0), false);
  auto* leftBuoy = world.Create<HealthBuoyEntity>(HealthBuoyEntity::kTypeId);
  // Surface takes a side: odd sides 1 and 3 go to the right half and even sides 0 and 2 to the
  // left. Freezing side 1 must stop exactly the right-half objects.
  leftBuoy->Surface(0);
  auto* rightMine = world.Create<MineEntity>(MineEntity::kTypeId);
  rightMine->Surface(1);
  auto* rightBuoy = world.Create<HealthBuoyEntity>(HealthBuoyEntity::kTypeId);
  rightBuoy->Surface(3);
  auto* leftMine = world.Create<MineEntity>(MineEntity::kTypeId);
  leftMine->Surface(2);
  world.root().SendMessage(MSG_FREEZE_SIDE, 1, nullptr);
  const BaseEntity* right[] = {rightFish, rightMine, rightBuoy};
  const BaseEntity* left[] = {leftFish, leftBuoy, leftMine};
  ZVector3 before[3];
  for (int i = 0; i < 3; ++i) before[i] = right[i]->GetPosition();
  world.Run(3, kFrame);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(right[i]->IsFrozen()) << i;
    // A frozen object keeps its exact position through three steps. After MSG_UNFREEZE_SIDE, one
    // step is enough for the mine to move again.
    EXPECT_EQ(right[i]->GetPosition(), before[i]) << i;
    EXPECT_FALSE(left[i]->IsFrozen()) << i;
  }
  EXPECT_NE(leftBuoy->GetPosition().y, -300.0f);
  world.root().SendMessage(MSG_UNFREEZE_SIDE, 1, nullptr);
  world.Step(kFrame);
  EXPECT_NE(rightMine->GetPosition(), before[1]);
}

}  // namespace
