// The small shared effects: big splashes and their droplets, bubbles, the
// particle record, the score pop-up, the damage circle, and the reset of
// their process-wide state.
#include <array>
#include <bit>
#include <cmath>
#include <new>
#include <numbers>

#include "GameTestWorld.h"
#include "entities/BigSplashEntity.h"
#include "entities/BubbleEntity.h"
#include "entities/GameStatics.h"
#include "entities/HavocRadiusEntity.h"
#include "entities/ParticleParams.h"
#include "entities/PlayField.h"
#include "entities/WaterDropletEntity.h"
#include "entities/WaterEntity.h"

namespace {

// Fixture for the shared-effect tests: it adds water to the test world and collects the live
// droplets that splashes throw.
class EffectsTest : public GameWorldTest {
 protected:
  // A full-width water whose surface is at y.
  WaterEntity* AddWater(float surfaceY) {
    auto* water = world.Create<WaterEntity>(WaterEntity::kTypeId);
    // Init is given the surface height plus 240, so that the surface lands at surfaceY;
    // AddWater(-100) passes 140, and droplets then start at y = -100.
    water->Init(WaterEntity::kLayoutFull, surfaceY + 240.0f);
    return water;
  }
  // Gathers the droplets anew on each call, so the count reflects removals made by the last step;
  // EntitiesOf yields base pointers, hence the casts.
  std::vector<WaterDropletEntity*> Droplets() {
    std::vector<WaterDropletEntity*> droplets;
    for (BaseEntity* entity : world.EntitiesOf(WaterDropletEntity::kTypeId)) {
      droplets.push_back(static_cast<WaterDropletEntity*>(entity));
    }
    return droplets;
  }
};

// A size of 30 throws 30 droplets spread 30 units either side of x = 50 and sends one ripple whose
// last value is 30 × 0.18 = 5.4.
TEST_F(EffectsTest, ASplashRipplesOnceAndThrowsOneDropletPerUnitOfSize) {
  AddWater(-100.0f);
  auto* splash = world.Create<BigSplashEntity>(BigSplashEntity::kTypeId);
  EXPECT_STREQ(splash->GetName(), "Big Splash");
  splash->Splash(50.0f, 30.0f);
  ASSERT_EQ(world.messages.Count(MSG_WATER_RIPPLE), 1);
  const RecordedMessage ripple = world.messages.Of(MSG_WATER_RIPPLE)[0];
  EXPECT_EQ(ripple.param, 0);
  // Ripple payload: the splash x, five zeros, then the size scaled by 0.18.
  const std::array<float, 7> expected = {50, 0, 0, 0, 0, 0, 30.0f * 0.18f};
  EXPECT_EQ((*ripple.Data<std::array<float, 7>>()), expected);
  const auto droplets = Droplets();
  ASSERT_EQ(droplets.size(), 30u);
  for (WaterDropletEntity* droplet : droplets) {
    EXPECT_TRUE(droplet->IsStarted());
    EXPECT_FALSE(droplet->IsRing());
    // Droplets are spread by up to the splash size either side of the centre, so 50 ± 30 gives 20
    // to 80.
    EXPECT_GE(droplet->GetPosition().x, 20.0f);
    EXPECT_LE(droplet->GetPosition().x, 80.0f);
    // Every droplet starts on the water surface that AddWater placed at -100.
    EXPECT_EQ(droplet->GetPosition().y, -100.0f);
    // Up at |size| x 0.06 x (0.2 ... 0.3) units per ms.
    EXPECT_GE(droplet->GetVelocity().y, 30.0f * 0.06f * 0.2f - 1e-5f);
    // The bounds are 0.36 to 0.54; the 1e-5 slack absorbs float rounding in the random scale.
    EXPECT_LE(droplet->GetVelocity().y, 30.0f * 0.06f * 0.3f + 1e-5f);
  }
  // The splash marks itself dead as soon as it has splashed and has no collision shape; the world
  // removes it at the next step, while its droplets outlive it.
  EXPECT_FALSE(splash->IsAlive());
  EXPECT_TRUE(splash->IsStarted());
  EXPECT_EQ(splash->GetCollisionShape().GetKind(), kShapeNone);
  world.Step(40);
  EXPECT_EQ(world.CountOf(BigSplashEntity::kTypeId), 0u);
  EXPECT_EQ(Droplets().size(), 30u);
}

// A negative size still throws droplets, here 2 rings that do not move, with sizes from 0.5 to
// 0.9; no water is needed for this.
TEST_F(EffectsTest, ASmallSplashThrowsRingsAndATinyOneOnlyRipples) {
  auto* splash = world.Create<BigSplashEntity>(BigSplashEntity::kTypeId);
  splash->Splash(-20.0f, -2.5f);
  const auto droplets = Droplets();
  ASSERT_EQ(droplets.size(), 2u);
  for (WaterDropletEntity* droplet : droplets) {
    EXPECT_TRUE(droplet->IsRing());
    EXPECT_EQ(droplet->GetVelocity(), ZVector3(0, 0, 0));
    EXPECT_GE(droplet->GetSize(), 0.5f);
    EXPECT_LE(droplet->GetSize(), 0.9f);
    EXPECT_EQ(world.graphics.Get(droplet->GetInstance()).resourceId,
              WaterDropletEntity::kRingSprite);
  }
  // The ripple keeps the sign of the size: -2.5 × 0.18 = -0.45.
  EXPECT_FLOAT_EQ((*world.messages.Of(MSG_WATER_RIPPLE)[0].Data<std::array<float, 7>>())[6],
                  -0.45f);
  auto* tiny = world.Create<BigSplashEntity>(BigSplashEntity::kTypeId);
  // A size of 0.9 throws no droplet at all but still ripples, so the droplet count stays at 2 and
  // the ripple count reaches 2.
  tiny->Splash(0.0f, 0.9f);
  EXPECT_EQ(Droplets().size(), 2u);
  EXPECT_EQ(world.messages.Count(MSG_WATER_RIPPLE), 2);
}

// At 60 ms a frame the timer passes 50 ms on every update, so the ring goes after 2 updates; at 30
// ms it passes on every second update, so it goes after 4.
TEST_F(EffectsTest, ARingIsRemovedTheSecondTimeItsTimerPasses50ms) {
  for (int frame : {60, 30}) {
    auto* droplet = world.Create<WaterDropletEntity>(WaterDropletEntity::kTypeId);
    droplet->Start(0.0f, 5.0f);
    const int32_t instance = droplet->GetInstance();
    int updates = 0;
    // Capped at 20 updates, so a ring that never expires fails the test instead of looping
    // forever.
    while (world.CountOf(WaterDropletEntity::kTypeId) > 0 && updates < 20) {
      world.Step(frame);
      ++updates;
      // While the ring lives, its graphics instance shows the ring's current frame after every
      // update.
      if (droplet && world.CountOf(WaterDropletEntity::kTypeId) > 0) {
        EXPECT_EQ(world.graphics.Get(instance).frame, droplet->GetRingFrame());
      }
    }
    EXPECT_EQ(updates, frame == 60 ? 2 : 4) << frame;
    // Removing the ring also releases its graphics instance.
    EXPECT_FALSE(world.graphics.IsLive(instance));
  }
}

TEST_F(EffectsTest, ADropletFliesAlongItsPathFallsBackAndBecomesARing) {
  AddWater(-100.0f);
  // Switches the scene's droplet sprite to lava before the splash, so thrown droplets use lava or
  // surflet sprites.
  WaterDropletEntity::SetSceneDropletResource(WaterDropletEntity::kLavaSprite);
  auto* splash = world.Create<BigSplashEntity>(BigSplashEntity::kTypeId);
  splash->Splash(0.0f, 20.0f);
  // Each sprite's render bin is set once, on the first start.
  for (uint32_t sprite :
       {WaterDropletEntity::kDropletSprite, WaterDropletEntity::kLavaSprite,
        WaterDropletEntity::kSurfletSprite, WaterDropletEntity::kRingSprite}) {
    // Starting droplets sets the render bin of all four droplet sprites, even ones no droplet uses
    // yet.
    EXPECT_EQ(world.graphics.GetBin(sprite), std::make_pair(24, 24));
  }
  // Exactly 4 SetBin calls for 20 droplets: the bins are not set again on later starts.
  EXPECT_EQ(world.graphics.CallsOf("SetBin").size(), 4u);
  auto droplets = Droplets();
  int surflets = 0, lava = 0;
  for (WaterDropletEntity* droplet : droplets) {
    const uint32_t resource = droplet->GetResource();
    EXPECT_TRUE(resource == WaterDropletEntity::kSurfletSprite ||
                resource == WaterDropletEntity::kLavaSprite);
    surflets += resource == WaterDropletEntity::kSurfletSprite;
    lava += resource == WaterDropletEntity::kLavaSprite;
    EXPECT_EQ(world.graphics.Get(droplet->GetInstance()).resourceId, resource);
  }
  EXPECT_GT(surflets, 0);
  EXPECT_GT(lava, 0);

  // After one step each sprite instance mirrors its droplet's position and size, and every droplet
  // has risen above the surface.
  world.Step(20);
  for (WaterDropletEntity* droplet : droplets) {
    const auto& instance = world.graphics.Get(droplet->GetInstance());
    EXPECT_EQ(instance.position, droplet->GetPosition());
    EXPECT_EQ(instance.scale.x, droplet->GetSize());
    EXPECT_GT(droplet->GetPosition().y, -100.0f);
    // Surflets go straight up, so they are turned by -π; other droplets face along their path,
    // within ±π.
    if (droplet->GetResource() == WaterDropletEntity::kSurfletSprite) {
      // Straight up: the sprite turned half round.
      EXPECT_FLOAT_EQ(droplet->GetRotation().z, -std::numbers::pi_v<float>);
    } else {
      EXPECT_LE(std::fabs(droplet->GetRotation().z), std::numbers::pi_v<float>);
    }
  }
  // Runs 200 steps of 20 ms.
  world.Run(200, 20);  // up, down, into the water, rings, gone
  EXPECT_EQ(world.CountOf(WaterDropletEntity::kTypeId), 0u);
  // Each of the 20 droplets (size 20) made one ring on falling back into the water.
  EXPECT_EQ(world.graphics.CreatedCount(WaterDropletEntity::kRingSprite), 20);
  // Only the water's instance is still live, so every droplet and ring instance was released.
  EXPECT_EQ(world.graphics.LiveCount(), 1u);  // the water
  EXPECT_TRUE(world.graphics.LogLines().empty());
}

// A bubble does nothing until Spawn, rises while wobbling at most 4.5 units about its x, and is
// removed below the water surface.
TEST_F(EffectsTest, ABubbleRisesWobblesAndPopsBelowTheSurface) {
  AddWater(0.0f);
  auto* bubble = world.Create<BubbleEntity>(BubbleEntity::kTypeId);
  EXPECT_FALSE(bubble->IsStarted());
  world.Step(40);  // not spawned: inert
  EXPECT_EQ(bubble->GetPosition(), ZVector3(0, 0, 0));
  // The spawn depth of 35 does not last: after each step z reads 0.
  bubble->Spawn(ZVector3(-100, -200, 35), 1.0f);
  EXPECT_STREQ(bubble->GetName(), "Bubble");
  EXPECT_EQ(world.graphics.GetBin(BubbleEntity::kSprite), std::make_pair(23, 23));
  EXPECT_EQ(bubble->GetCollisionShape().GetKind(), kShapeNone);
  EXPECT_EQ(bubble->GetCollisionShape().GetCategory(), 0);
  EXPECT_EQ(bubble->GetCollisionShape().GetCollidesWith(), kCategoryWater);
  // Rise speed is drawn between 0.04 and 0.08.
  EXPECT_GE(bubble->GetRiseSpeed(), 0.04f);
  EXPECT_LE(bubble->GetRiseSpeed(), 0.08f);
  const int32_t instance = bubble->GetInstance();
  float lastY = bubble->GetPosition().y;
  int frames = 0;
  while (world.CountOf(BubbleEntity::kTypeId) > 0 && frames < 1000) {
    // The factors are read before the step because the drawn scale lags one frame behind them.
    const float sx = bubble->GetWidthFactor(), sy = bubble->GetHeightFactor();
    world.Step(40);
    ++frames;
    if (world.CountOf(BubbleEntity::kTypeId) == 0) break;
    EXPECT_GT(bubble->GetPosition().y, lastY);
    lastY = bubble->GetPosition().y;
    EXPECT_EQ(bubble->GetPosition().z, 0.0f);
    // The wobble bound is 4 × 9/8 = 4.5 units either side of the spawn x of -100.
    EXPECT_LE(std::fabs(bubble->GetPosition().x + 100.0f), 4.0f * 9.0f / 8.0f);
    EXPECT_LE(bubble->GetWidthFactor(), bubble->GetLargestFactor());
    EXPECT_LE(bubble->GetHeightFactor(), bubble->GetLargestFactor());
    // The drawn scale is the squares of the factors from before the frame.
    EXPECT_EQ(world.graphics.Get(instance).scale, ZVector3(sx * sx, sy * sy, 1.0f));
  }
  EXPECT_EQ(world.CountOf(BubbleEntity::kTypeId), 0u);
  // The pop happens just under the surface at 0, before the bubble reaches it.
  EXPECT_LT(lastY, 0.0f);
  EXPECT_GT(lastY, -15.0f - 2.0f - 3.2f);  // within a frame's rise of the pop
  EXPECT_FALSE(world.graphics.IsLive(instance));
}

// A bubble of size 0 keeps both factors at 0.4 on every frame; a bubble spawned above the surface
// is gone after one step.
TEST_F(EffectsTest, ABubbleOfSizeZeroStaysRoundAndOneAboveTheWaterPopsAtOnce) {
  AddWater(0.0f);
  auto* round = world.Create<BubbleEntity>(BubbleEntity::kTypeId);
  round->Spawn(ZVector3(0, -220, 0), 0.0f);
  for (int i = 0; i < 30; ++i) {
    world.Step(40);
    EXPECT_EQ(round->GetWidthFactor(), 0.4f);
    EXPECT_EQ(round->GetHeightFactor(), 0.4f);
  }
  auto* above = world.Create<BubbleEntity>(BubbleEntity::kTypeId);
  above->Spawn(ZVector3(0, 10, 0), 0.5f);
  world.Step(40);
  // Only the round bubble remains; the one at y = 10 popped at its first step.
  EXPECT_EQ(world.CountOf(BubbleEntity::kTypeId), 1u);
  // The bubble sprite's bin is set only once, at the first spawn.
  EXPECT_EQ(world.graphics.CallsOf("SetBin").size(), 1u);
}

// The constructor must write every word, because placement-new over 0xAB bytes would show any word
// it skipped.
TEST(ParticleParams, ANewRecordHoldsTheDefaultsAndZeroInEveryOtherWord) {
  // Built over dirty memory, as a field of an arena object would be.
  alignas(ParticleParams) unsigned char memory[sizeof(ParticleParams)];
  std::memset(memory, 0xAB, sizeof memory);
  auto* record = new (memory) ParticleParams();
  for (int word = 0; word < ParticleParams::kWords; ++word) {
    uint32_t expected = 0;
    if (word == 0) expected = 0xFFFFFFFF;
    if (word == 1) expected = 1;
    if (word == 5) expected = std::bit_cast<uint32_t>(255.0f);
    if ((word >= 18 && word <= 20) || (word >= 24 && word <= 27)) {
      expected = std::bit_cast<uint32_t>(1.0f);
    }
    EXPECT_EQ(record->Word(word), expected) << "word " << word;
  }
  // acceleration.x lands in word 68 and flags in word 32, which pins the record layout.
  record->acceleration.Set(1, 2, 3);
  record->flags = 0x20002;
  EXPECT_EQ(record->Word(68), std::bit_cast<uint32_t>(1.0f));
  EXPECT_EQ(record->Word(32), 0x20002u);
  // Reset zeroes words 70 and 71 even after the fields above were set.
  record->Reset();
  EXPECT_EQ(record->Word(70), 0u);
  EXPECT_EQ(record->Word(71), 0u);
  // A record made with placement new is destroyed by hand; the buffer is not freed.
  record->~ParticleParams();
}

TEST_F(EffectsTest, TheScorePopUpShowsAndReturnsThePointsOfTheChain) {
  struct Case {
    unsigned index;
    int points;
    float scale;
    uint32_t sprite;
    float frame;
  };
  // Points grow with the chain index and stop at 1000 (indices 19 and 25 agree); indices 5 and 13
  // use the smaller 0.6 scale, and the sprite switches at index 12.
  const Case cases[] = {
      {0, 10, 0.8f, 0x2040097, 0},  {4, 20, 0.8f, 0x2040097, 1},
      {5, 20, 0.6f, 0x2040097, 1},  {7, 50, 0.8f, 0x2040097, 2},
      {12, 100, 0.8f, 0x20400B1, 0}, {13, 100, 0.6f, 0x20400B1, 0},
      {19, 1000, 0.8f, 0x20400B1, 3}, {25, 1000, 0.8f, 0x20400B1, 3},
  };
  for (const Case& c : cases) {
    // Clearing before each call lets the count check that exactly one burst is sent per call.
    world.messages.Clear();
    EXPECT_EQ(SpawnParticleBurst(c.index, 10.0f, 20.0f, 30.0f), c.points) << c.index;
    ASSERT_EQ(world.messages.Count(MSG_SPAWN_PARTICLES), 1);
    const RecordedMessage sent = world.messages.Of(MSG_SPAWN_PARTICLES)[0];
    EXPECT_EQ(sent.param, 0);
    const ParticleParams& burst = *sent.Data<ParticleParams>();
    EXPECT_EQ(burst.scale, ZVector3(c.scale, c.scale, c.scale)) << c.index;
    EXPECT_EQ(burst.resourceId, c.sprite) << c.index;
    EXPECT_EQ(burst.frame, c.frame) << c.index;
    EXPECT_EQ(burst.position, ZVector3(10, 20, 30));
    EXPECT_EQ(burst.count, 1u);
    EXPECT_EQ(burst.velocity, ZVector3(0, 40, 0));
    EXPECT_EQ(burst.scaleRate, ZVector3(0, -4, -2));
    EXPECT_EQ(burst.lifetime, 1.0f);
    EXPECT_EQ(burst.scaleDelay, 0.5f);
    EXPECT_EQ(burst.flags, 0x10C010u);
  }
  // Both pop-up sprites get bin 20, and only 2 SetBin calls are made across the 8 bursts.
  EXPECT_EQ(world.graphics.GetBin(0x2040097), std::make_pair(20, 20));
  EXPECT_EQ(world.graphics.GetBin(0x20400B1), std::make_pair(20, 20));
  EXPECT_EQ(world.graphics.CallsOf("SetBin").size(), 2u);
}

// A damage circle is removed at its second update, even with radius 0, which still makes a circle
// shape.
TEST_F(EffectsTest, ADamageCircleLivesExactlyTwoUpdates) {
  for (float radius : {30.0f, 0.0f}) {
    auto* zone = world.Create<HavocRadiusEntity>(HavocRadiusEntity::kTypeId);
    zone->Start(5, 6, 7, radius, 25, 3);
    EXPECT_STREQ(zone->GetName(), "Havoc Radius");
    EXPECT_TRUE(zone->IsStarted());
    EXPECT_EQ(zone->GetPosition(), ZVector3(5, 6, 7));
    EXPECT_EQ(zone->GetDamage(), 25);
    EXPECT_EQ(zone->GetSide(), 3);
    const CollisionShape& shape = zone->GetCollisionShape();
    EXPECT_EQ(shape.GetKind(), kShapeCircle);
    EXPECT_EQ(shape.GetRadius(), radius);
    EXPECT_EQ(shape.GetCategory(), 0x80);
    EXPECT_EQ(shape.GetCollidesWith(), 0x4);
    world.Step(40);
    EXPECT_EQ(world.CountOf(HavocRadiusEntity::kTypeId), 1u);
    // After the first step it has counted one update and is still present.
    EXPECT_EQ(zone->GetUpdateCount(), 1u);
    world.Step(40);
    EXPECT_EQ(world.CountOf(HavocRadiusEntity::kTypeId), 0u);
  }
}

// ResetGameStatics clears the once-only flags and the process-wide values, so every sprite bin is
// set again afterwards.
TEST_F(EffectsTest, ResetGameStaticsPutsTheSharedStateBackToProgramStart) {
  auto spawnBubble = [this] {
    world.Create<BubbleEntity>(BubbleEntity::kTypeId)->Spawn(ZVector3(0, -200, 0), 0.0f);
  };
  spawnBubble();
  spawnBubble();
  // Two bubbles still make only one SetBin for the bubble sprite.
  EXPECT_EQ(world.graphics.CallsOf("SetBin 0x02040054").size(), 1u);
  world.Create<WaterDropletEntity>(WaterDropletEntity::kTypeId)->Start(0, 1);
  SpawnParticleBurst(0, 0, 0, 0);
  WaterDropletEntity::SetSceneDropletResource(0x1234);
  g_PlayFieldSquash = 0.5f;
  auto* water = world.Create<WaterEntity>(WaterEntity::kTypeId);
  water->Init(WaterEntity::kLayoutFull, 10.0f);
  // The SetBin count before the reset is the baseline for the count that follows it.
  const size_t bins = world.graphics.CallsOf("SetBin").size();

  ResetGameStatics();
  EXPECT_EQ(g_PlayFieldSquash, 1.0f);
  EXPECT_EQ(WaterEntity::GetLeftWater(), nullptr);
  EXPECT_EQ(WaterDropletEntity::GetSceneDropletResource(), WaterDropletEntity::kDropletSprite);
  spawnBubble();
  world.Create<WaterDropletEntity>(WaterDropletEntity::kTypeId)->Start(0, 1);
  SpawnParticleBurst(0, 0, 0, 0);
  // After the reset, 1 bubble bin, 4 droplet bins and 2 burst bins are set again; a single burst
  // at index 0 sets both pop-up sprites' bins.
  EXPECT_EQ(world.graphics.CallsOf("SetBin").size(), bins + 1 + 4 + 2);
}

}  // namespace
