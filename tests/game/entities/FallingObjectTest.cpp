// The falling objects: the contact dispatch, the splash of the first water
// contact only, floating and bubbles, fish food's nibbles, bites and release
// of the fish, junk's kinds and its hits on a character's head, and the
// Sailors Delight's chilli, its water-target bookkeeping and its expiry.
#include <array>
#include <cmath>
#include <map>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ProbeEntity.h"
#include "WeaponTestRig.h"
#include "entities/BigSplashEntity.h"
#include "entities/BoatEntity.h"
#include "entities/BubbleEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/CollisionManager.h"
#include "entities/FallingObjectEntity.h"
#include "entities/WaterEntity.h"

namespace {

constexpr int kFrame = 40;
const ZVector3 kStill(0, 0, 0);

class FallingObjectTest : public GameWorldTest {
 protected:
  void SetUp() override {
    // The Sailors Delight's models with their nodes and clips.
    world.graphics.AddNode(SailorsDelightEntity::kResource, "locator1", ZVector3(0, -50, 0));
    world.graphics.AddClip(SailorsDelightEntity::kResource, "Fishermans_Friend_Air_Clip", 1.0f);
    world.graphics.AddClip(SailorsDelightEntity::kResource, "Fishermans_Friend_Clip", 1.0f);
    world.graphics.AddNode(SailorsDelightEntity::kChilliResource, "Bubbles", ZVector3(0, 30, 0));
    world.graphics.AddClip(SailorsDelightEntity::kChilliResource, "ChilliSinkSource", 1.0f);
    for (const JunkKind& kind : JunkEntity::c_kinds) {
      if (*kind.animation) world.graphics.AddClip(kind.resource, kind.animation, 0.5f);
    }
  }

  template <class T>
  T* Drop(int type, const ZVector3& at) {
    T* object = world.Create<T>(type);
    if (object) object->SetPosition(at);
    return object;
  }
  // An entity of any type id standing at the point.
  ProbeEntity* Other(int type, const ZVector3& at = ZVector3(0, 0, 0)) {
    auto* other = world.Create<ProbeEntity>(ProbeEntity::kTypeId);
    other->SetTypeId(type);
    other->SetPosition(at);
    return other;
  }
  // The first water contact of the object, at its place.
  void HitWater(FallingObjectEntity* object) {
    const ZVector3 at = object->GetPosition();
    object->OnCollision(Other(WaterEntity::kTypeId), &at, nullptr);
  }

  ScopedEntityCreator m_probes{ProbeEntity::kTypeId, &ProbeEntity::Make};
};

// --- The base ---

TEST_F(FallingObjectTest, TheDispatchByTheOthersType) {
  // A falling object that notes which hook the dispatch chose.
  struct Noting : FallingObjectEntity {
    std::vector<std::string> hooks;
    void OnHitWater(const ZVector3&) override { hooks.push_back("water"); }
    void OnFishContact(BaseEntity*) override { hooks.push_back("fish"); }
    void OnLeaveScreen() override { hooks.push_back("leave"); }
    void OnBoatContact(BaseEntity*) override { hooks.push_back("boat"); }
    void OnCharacterContact(BaseEntity*, const ZVector3*, const ZVector3*) override {
      hooks.push_back("character");
    }
  };
  ScopedEntityCreator noting(1102, [](int) -> BaseEntity* { return new Noting(); });
  auto* object = world.Create<Noting>(1102);
  const std::pair<int, const char*> cases[] = {
      {1006, "water"},     {1006, ""},          {1110, "boat"},  {1211, "boat"},
      {1219, "boat"},      {1210, ""},          {1113, "fish"},  {1114, "fish"},
      {1135, "fish"},      {1136, "fish"},      {1201, "character"}, {1209, "character"},
      {1200, ""},          {1404, ""},          {1405, ""},      {1406, ""},
      {1407, "leave"},     {1659, ""},          {1145, ""}};
  for (const auto& [type, hook] : cases) {
    object->hooks.clear();
    const ZVector3 at(0, 0, 0);
    object->OnCollision(Other(type), &at, nullptr);
    EXPECT_EQ(object->hooks, *hook ? std::vector<std::string>{hook} : std::vector<std::string>{})
        << type;
  }
  EXPECT_TRUE(object->HasHitWater());
  const CollisionShape& shape = object->GetCollisionShape();
  EXPECT_EQ(shape.GetCategory(), 2);
  EXPECT_EQ(shape.GetCollidesWith(), 1077);
  EXPECT_EQ(object->GetTargetFloatSpeed(), 300.0f);
  EXPECT_EQ(object->GetFloatStiffness(), 8.0f);
}

TEST_F(FallingObjectTest, FishFoodDropsSplashesOnceCallsTheFishOfItsHalfAndFloats) {
  world.AddWater(WaterEntity::kLayoutFull, 100.0f);  // the surface at -140
  world.messages.Keep<ZVector3>(MSG_FISH_ATTRACT);
  auto* food = Drop<FishFoodEntity>(FishFoodEntity::kTypeId, ZVector3(-100, 270, 0));
  ASSERT_NE(food, nullptr);
  EXPECT_STREQ(food->GetName(), "Fish Food");
  EXPECT_EQ(food->GetCollisionShape().GetRadius(), 20.0f);
  EXPECT_EQ(world.graphics.Get(food->GetInstance()).resourceId, FishFoodEntity::kResource);
  int frames = 0;
  while (!food->HasHitWater() && frames < 100) {
    world.Step(kFrame);
    ++frames;
  }
  ASSERT_LT(frames, 100);
  EXPECT_EQ(food->GetState(), FallingObjectEntity::kFloating);
  EXPECT_EQ(world.audio.PlayCount("SplashCannonball"), 1);
  const auto landed = world.messages.Of(MSG_FISH_FOOD_LANDED);
  ASSERT_EQ(landed.size(), 1u);
  EXPECT_EQ(landed[0].param, 0);
  // The splash ripples with its strength, -10.
  const auto ripples = world.messages.Of(MSG_WATER_RIPPLE);
  ASSERT_FALSE(ripples.empty());
  EXPECT_NEAR((*ripples.back().Data<std::array<float, 7>>())[6], -10.0f * 0.18f, 1e-5f);

  // Floating: it keeps calling the fish to the point 30 below it, bubbles
  // rise in pairs, and the water's further contacts splash nothing.
  world.messages.Clear();
  const int bubbles = world.graphics.CreatedCount(BubbleEntity::kSprite);
  world.Run(100, kFrame);
  EXPECT_EQ(world.audio.PlayCount("SplashCannonball"), 1);
  EXPECT_EQ(world.messages.Count(MSG_FISH_FOOD_LANDED), 0);
  const auto attracts = world.messages.Of(MSG_FISH_ATTRACT);
  EXPECT_EQ(attracts.size(), 100u);
  const ZVector3 point = *attracts.back().Data<ZVector3>();
  EXPECT_EQ(point.x, food->GetPosition().x);
  EXPECT_NEAR(point.y, food->GetPosition().y - 30.0f, 2.0f);
  // A pair every 50 ms or so (they pop at once at the surface).
  EXPECT_GE(world.graphics.CreatedCount(BubbleEntity::kSprite) - bubbles, 2 * 100 * kFrame / 80);
  EXPECT_NEAR(food->GetPosition().y, -140.0f, 25.0f);
  // Uneaten, the bottom bound does not take it.
  food->OnCollision(world.collision().GetBoundary(CollisionManager::kOffBottomType), nullptr,
                    nullptr);
  EXPECT_TRUE(food->IsAlive());

  // Food that lands on the right calls the right half's fish.
  auto* right = Drop<FishFoodEntity>(FishFoodEntity::kTypeId, ZVector3(10, -100, 0));
  HitWater(right);
  EXPECT_EQ(world.messages.Of(MSG_FISH_FOOD_LANDED).back().param, 1);
}

TEST_F(FallingObjectTest, FishNibbleWithinReachEveryFifthBitesAndTheThirdBiteReleasesTheFish) {
  auto* food = Drop<FishFoodEntity>(FishFoodEntity::kTypeId, ZVector3(-100, -100, 0));
  food->SetState(FallingObjectEntity::kFlying);  // it stays where it is
  // Two fish within 20 of the point 30 below, one just out of reach.
  const ZVector3 point = food->GetAttractPoint();
  // (A fish's circle is its sensing radius, 30.)
  Other(1113)->Circle(point.x + 5, point.y, 30, 4, 0);
  Other(1136)->Circle(point.x, point.y - 19.9f, 30, 4, 0);
  Other(1114)->Circle(point.x, point.y + 20, 30, 4, 0);
  world.Step(kFrame);
  EXPECT_EQ(food->GetNibbles(), 2u);  // two fish in one frame: two nibbles
  world.Run(2, kFrame);
  EXPECT_EQ(food->GetNibbles(), 6u);
  EXPECT_EQ(world.audio.PlayCount("FishBite"), 1);
  EXPECT_EQ(world.audio.Plays().back().position, food->GetPosition());

  // A bite every 400 nibbles, shown by the strip's frame.
  while (food->GetNibbles() < 400) world.Step(kFrame);
  EXPECT_EQ(food->GetBites(), 1u);
  EXPECT_EQ(world.graphics.Get(food->GetInstance()).frame, 1);
  EXPECT_EQ(world.audio.PlayCount("FishBite"), 80);
  while (food->GetNibbles() < 1200) {
    EXPECT_EQ(world.messages.Count(MSG_FISH_ATTRACT_END), 0);
    world.Step(kFrame);
  }
  EXPECT_EQ(food->GetBites(), 3u);
  EXPECT_EQ(food->GetTargetFloatSpeed(), -50.0f);
  EXPECT_EQ(world.graphics.Get(food->GetInstance()).frame, 3);
  // Eaten: no more nibbles; the release arrives with the next frame.
  world.Step(kFrame);
  EXPECT_EQ(food->GetNibbles(), 1200u);
  EXPECT_EQ(world.messages.Count(MSG_FISH_ATTRACT_END), 1);
  // Floating, eaten food calls no fish; it leaves by the bottom bound.
  food->SetState(FallingObjectEntity::kFloating);
  world.messages.Clear();
  world.Step(kFrame);
  EXPECT_EQ(world.messages.Count(MSG_FISH_ATTRACT), 0);
  food->OnCollision(world.collision().GetBoundary(CollisionManager::kOffBottomType), nullptr,
                    nullptr);
  EXPECT_FALSE(food->IsAlive());
}

TEST_F(FallingObjectTest, FloatingBelowTheWavesEasesToTheTargetSpeedAndAboveThemFalls) {
  world.AddWater(WaterEntity::kLayoutFull, 100.0f);
  auto* junk = Drop<JunkEntity>(JunkEntity::kTypeId, ZVector3(50, -200, 0));
  junk->SetState(FallingObjectEntity::kFloating);
  junk->SetVelocity(0, 0, 0);
  junk->Float(100);
  // (-80 - 0) x 8 x 0.1 below the surface.
  EXPECT_NEAR(junk->GetVelocity().y, -64.0f, 1e-4f);
  junk->SetPosition(50, -100, 0);
  junk->SetVelocity(0, 0, 0);
  junk->Float(100);
  EXPECT_NEAR(junk->GetVelocity().y, -80.0f, 1e-4f);  // gravity 800
  // Each step moves it by velocity x ms / 1000.
  junk->SetVelocity(0, -50, 0);
  junk->SetState(FallingObjectEntity::kFlying);
  world.Step(kFrame);
  EXPECT_NEAR(junk->GetPosition().y, -100.0f - 2.0f, 1e-4f);
  EXPECT_EQ(world.graphics.Get(junk->GetInstance()).position, junk->GetPosition());
}

// --- Junk ---

TEST_F(FallingObjectTest, JunkIsOneOfFiveKindsAndItsFirstOneSetsTheirBinsOnce) {
  std::map<int, int> seen;
  for (int i = 0; i < 40; ++i) {
    auto* junk = world.Create<JunkEntity>(JunkEntity::kTypeId);
    const JunkKind& kind = JunkEntity::c_kinds[junk->GetKind()];
    ++seen[junk->GetKind()];
    const auto& instance = world.graphics.Get(junk->GetInstance());
    ASSERT_EQ(instance.resourceId, kind.resource);
    EXPECT_EQ(instance.scale, ZVector3(kind.scale, kind.scale, kind.scale));
    EXPECT_EQ(junk->GetCollisionShape().GetRadius(), kind.radius);
    EXPECT_EQ(junk->GetBubbleSpread(), kind.radius);
    EXPECT_EQ(junk->GetCollisionShape().GetCollidesWith(), 1057);
    EXPECT_STREQ(junk->GetAnimationName(), kind.animation);
    EXPECT_EQ(instance.animations.size(), *kind.animation ? 1u : 0u);
  }
  EXPECT_EQ(seen.size(), 5u);
  for (const JunkKind& kind : JunkEntity::c_kinds) {
    EXPECT_EQ(world.graphics.GetBin(kind.resource).first, 16);
    EXPECT_EQ(world.graphics.CallsOf("SetBin 0x0" + [&] {
      char hex[16];
      snprintf(hex, sizeof hex, "%07x", kind.resource);
      return std::string(hex);
    }()).size(), 1u);
  }
}

TEST_F(FallingObjectTest, JunkHitsAHeadAtMostThreeTimesOnlyWhileFallingAndBouncesAway) {
  WeaponTestRig::Install(world);
  world.messages.Keep<int32_t>(MSG_BOAT_DAMAGE);
  CharacterEntity* grub = world.AddCharacter(1201, 1);
  ASSERT_NE(grub, nullptr);
  // High above the head, so that only the test's contacts reach it.
  auto* junk = Drop<JunkEntity>(JunkEntity::kTypeId, grub->GetPosition() + ZVector3(-5, 200, 0));
  for (int hit = 1; hit <= 4; ++hit) {
    const ZVector3 last = junk->GetPosition();
    world.Step(kFrame);  // the update remembers its place, then moves
    ASSERT_NE(junk->GetPosition(), last);
    junk->SetVelocity(0, -100, 0);
    const ZVector3 at = junk->GetPosition();
    junk->OnCollision(grub, &at, nullptr);
    EXPECT_EQ(junk->GetHits(), static_cast<uint32_t>(hit));
    if (hit <= 3) {
      // Off the head, away from the character on its right.
      EXPECT_EQ(junk->GetVelocity(), ZVector3(-120, 50, 0)) << hit;
      EXPECT_EQ(junk->GetPosition(), last);
      EXPECT_EQ(world.audio.Plays().back().position, at);
    } else {
      EXPECT_EQ(junk->GetVelocity(), ZVector3(0, -100, 0));
      EXPECT_EQ(junk->GetPosition(), at);
    }
  }
  EXPECT_EQ(world.audio.PlayCount("AnvilHitsHead"), 3);
  const auto damage = world.messages.Of(MSG_BOAT_DAMAGE);
  ASSERT_EQ(damage.size(), 3u);
  EXPECT_EQ(damage[0].param, 1);
  EXPECT_EQ(*damage[0].Data<int32_t>(), 20);
  const auto ripples = world.messages.Of(MSG_WATER_RIPPLE);
  ASSERT_GE(ripples.size(), 3u);
  const auto& ripple = *ripples[0].Data<std::array<float, 7>>();
  EXPECT_EQ(ripple[4], -100.0f);
  EXPECT_NEAR(ripple[6], -3.3f, 1e-6f);

  // Moving up it never hurts; nor onto a boat without health.
  auto* rising = Drop<JunkEntity>(JunkEntity::kTypeId, grub->GetPosition() + ZVector3(5, 40, 0));
  rising->SetVelocity(0, 10, 0);
  rising->OnCollision(grub, nullptr, nullptr);
  EXPECT_EQ(rising->GetHits(), 0u);
  for (int i = 0; i < 200 && !grub->GetBoat()->IsVulnerable(); ++i) {
    rising->SetPosition(grub->GetPosition() + ZVector3(5, 200, 0));  // held up out of reach
    world.Step(kFrame);
  }
  grub->GetBoat()->ApplyDamage(10000, 0);
  ASSERT_LE(grub->GetBoat()->GetHealth(), 0);
  rising->SetVelocity(0, -10, 0);
  rising->OnCollision(grub, nullptr, nullptr);
  EXPECT_EQ(rising->GetHits(), 0u);
  EXPECT_EQ(world.messages.Count(MSG_BOAT_DAMAGE), 3);
  // Right of the character it bounces right.
  auto* right = Drop<JunkEntity>(JunkEntity::kTypeId, grub->GetPosition() + ZVector3(5, 40, 0));
  CharacterEntity* other = world.AddCharacter(1201, 0);
  other->SetPosition(right->GetPosition().x - 10, other->GetPosition().y, 0);
  right->SetVelocity(0, -10, 0);
  right->OnCollision(other, nullptr, nullptr);
  EXPECT_EQ(right->GetVelocity().x, 120.0f);
}

TEST_F(FallingObjectTest, JunksSidewaysSpeedDecaysFasterAfloat) {
  auto* junk = Drop<JunkEntity>(JunkEntity::kTypeId, ZVector3(0, 200, 0));
  junk->SetVelocity(-5, 0, 0);
  world.Step(kFrame);
  EXPECT_NEAR(junk->GetVelocity().x, -5.0f + 0.04f * kFrame, 1e-5f);
  junk->SetState(FallingObjectEntity::kFloating);
  junk->SetVelocity(5, 0, 0);
  world.Step(kFrame);
  EXPECT_EQ(junk->GetVelocity().x, 1.0f);
  world.Step(kFrame);
  EXPECT_EQ(junk->GetVelocity().x, 0.0f);  // stops at 0
}

// --- Sailors Delight ---

class SailorsDelightTest : public FallingObjectTest {
 protected:
  void SetUp() override {
    FallingObjectTest::SetUp();
    // The Water Task's "water target" of each half (its wave strength;
    // WaterTaskTest runs the real task), a different number per half here
    // so that a mix-up of the halves shows.
    world.answers.Handle(MSG_GET_WATER_TARGET, [this](Message* m) {
      *static_cast<float*>(m->data) = targets[m->param & 1];
    });
    world.answers.Handle(MSG_SET_WATER_TARGET, [this](Message* m) {
      targets[m->param & 1] = *static_cast<float*>(m->data);
    });
  }
  SailorsDelightEntity* Delight(const ZVector3& at, bool deploy) {
    auto* delight = Drop<SailorsDelightEntity>(SailorsDelightEntity::kTypeId, at);
    if (deploy) delight->Deploy();
    return delight;
  }

  float targets[2] = {100.0f, 200.0f};
};

TEST_F(SailorsDelightTest, ItFallsAsASweetAndDeploysOnceAsASinkingChilli) {
  SailorsDelightEntity* delight = Delight(ZVector3(-60, 270, 0), false);
  EXPECT_STREQ(delight->GetName(), "Sailors Delight");
  const int32_t sweet = delight->GetInstance();
  EXPECT_EQ(world.graphics.Get(sweet).resourceId, SailorsDelightEntity::kResource);
  EXPECT_EQ(world.graphics.Get(delight->GetMarkerInstance()).parentNode, "locator1");
  EXPECT_EQ(world.graphics.Get(sweet).animations.back().clip, "Fishermans_Friend_Air_Clip");
  EXPECT_EQ(delight->GetTargetFloatSpeed(), -30.0f);

  delight->Deploy();
  const int32_t chilli = delight->GetInstance();
  EXPECT_FALSE(world.graphics.IsLive(sweet));
  const auto& model = world.graphics.Get(chilli);
  EXPECT_EQ(model.resourceId, SailorsDelightEntity::kChilliResource);
  EXPECT_EQ(model.scale, ZVector3(0.28f, 0.14f, 0.28f));
  EXPECT_EQ(model.position, ZVector3(-60, 270, 0));
  EXPECT_EQ(delight->GetRotation(), ZVector3(0, 0, 2.1f));
  const auto& marker = world.graphics.Get(delight->GetMarkerInstance());
  EXPECT_EQ(marker.parent, chilli);
  EXPECT_EQ(marker.parentNode, "Bubbles");
  EXPECT_STREQ(delight->GetSplashSound(), "SplashWithSteam");
  EXPECT_EQ(delight->GetFloatStiffness(), 20.0f);
  EXPECT_EQ(delight->GetTargetFloatSpeed(), -9.1f);
  EXPECT_STREQ(delight->GetAnimationName(), "ChilliSinkSource");
  // Once only.
  delight->Deploy();
  EXPECT_EQ(delight->GetInstance(), chilli);
  EXPECT_EQ(world.graphics.CreatedCount(SailorsDelightEntity::kChilliResource), 1);
  // Splashes and bubbles come from the marker under "Bubbles".
  const ZVector3 emit = world.graphics.WorldTransform(delight->GetMarkerInstance()).translation;
  EXPECT_NE(emit, delight->GetPosition());
  EXPECT_EQ(delight->GetEmitPosition(), emit);
  // It never leaves by the bottom bound.
  delight->OnCollision(world.collision().GetBoundary(CollisionManager::kOffBottomType), nullptr,
                       nullptr);
  EXPECT_TRUE(delight->IsAlive());
}

TEST_F(SailorsDelightTest, ADeployedOneRaisesItsHalfsTargetOnLandingAndLowersItOnceWhenItDies) {
  SailorsDelightEntity* delight = Delight(ZVector3(40, -130, 0), true);
  HitWater(delight);
  EXPECT_EQ(targets[1], 205.0f);
  EXPECT_EQ(targets[0], 100.0f);
  EXPECT_EQ(world.audio.PlayCount("SplashWithSteam"), 1);
  EXPECT_EQ(world.graphics.Get(delight->GetInstance()).animations.back().clip, "ChilliSinkSource");
  EXPECT_EQ(world.graphics.Get(delight->GetInstance()).animations.back().blend, 0.3f);
  // The round's clean-up and its own expiry in one frame: lowered once.
  world.root().SendMessage(MSG_END_OF_ROUND, 0, nullptr);
  delight->SetAlive(false);
  EXPECT_EQ(targets[1], 200.0f);

  // Killed before it reached the water: nothing to lower.
  SailorsDelightEntity* early = Delight(ZVector3(-40, 100, 0), true);
  early->SetAlive(false);
  EXPECT_EQ(targets[0], 100.0f);
  // An undeployed one lands with its own clip and leaves the target alone.
  SailorsDelightEntity* sweet = Delight(ZVector3(-40, -130, 0), false);
  HitWater(sweet);
  EXPECT_EQ(world.graphics.Get(sweet->GetInstance()).animations.back().clip,
            "Fishermans_Friend_Clip");
  sweet->SetAlive(false);
  EXPECT_EQ(targets[0], 100.0f);
  // Without a task that answers the target query, no target is written.
  world.answers.Forget(MSG_GET_WATER_TARGET);
  world.messages.Clear();
  SailorsDelightEntity* unanswered = Delight(ZVector3(40, -130, 0), true);
  HitWater(unanswered);
  unanswered->SetAlive(false);
  EXPECT_EQ(world.messages.Count(MSG_SET_WATER_TARGET), 0);
  EXPECT_FALSE(unanswered->HasRaisedWater());
}

TEST_F(SailorsDelightTest, After20SecondsAfloatItDiesAndOnlyADeployedOneDropsAFreshOne) {
  SailorsDelightEntity* deployed = Delight(ZVector3(70, -130, 0), true);
  SailorsDelightEntity* sweet = Delight(ZVector3(-70, -130, 0), false);
  HitWater(deployed);
  HitWater(sweet);
  deployed->Float(20000);
  sweet->Float(20000);
  EXPECT_TRUE(deployed->IsAlive());
  EXPECT_EQ(world.CountOf(SailorsDelightEntity::kTypeId), 2u);
  deployed->Float(1);
  sweet->Float(1);
  EXPECT_FALSE(deployed->IsAlive());
  EXPECT_FALSE(sweet->IsAlive());
  deployed->Float(1);  // dead: no second drop
  const auto all = world.EntitiesOf(SailorsDelightEntity::kTypeId);
  ASSERT_EQ(all.size(), 3u);
  auto* fresh = static_cast<SailorsDelightEntity*>(all[2]);
  EXPECT_FALSE(fresh->IsDeployed());
  EXPECT_EQ(fresh->GetPosition(), ZVector3(deployed->GetPosition().x, 275, 0));
  EXPECT_EQ(fresh->GetVelocity(), kStill);
  EXPECT_EQ(targets[1], 200.0f);  // raised on landing, lowered on expiry
}

}  // namespace
