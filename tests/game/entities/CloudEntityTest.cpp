// The weather clouds and their flashes: a cloud following its player and
// keeping 110 above the water, the rain cloud's rain, water target and
// level rises and its sound, the lightning cloud's overlay, the strike
// after 2000 ms under the player (shielded or not), the bolt's zap and
// flicker, and the one-at-a-time light flash.
#include <array>
#include <cmath>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "entities/CloudEntity.h"
#include "entities/EntityRef.h"
#include "entities/LightFlashEntity.h"
#include "entities/LightningBoltEntity.h"
#include "entities/ParticleParams.h"
#include "entities/WaterEntity.h"

namespace {

using Rgba = std::array<uint8_t, 4>;
constexpr float kSurface = -140.0f;  // the world's water: level 100

class CloudTest : public GameWorldTest {
 protected:
  void SetUp() override { world.AddWater(WaterEntity::kLayoutFull, 100.0f); }
  void PlacePlayer(int side, float x, float y) {
    world.answers.Answer(MSG_GET_PLAYER_POSITION, side, ZVector3(x, y, 0));
  }
  void ShieldSide(int side, bool shielded) {
    world.answers.Answer(MSG_CAN_GRAB_BOAT, side, static_cast<uint8_t>(shielded ? 0 : 1));
  }
  template <class T>
  T* StartCloud(int type, int side) {
    auto* cloud = world.Create<T>(type);
    cloud->Start(side);
    return cloud;
  }
  Rgba ColourOf(int32_t instance) const { return world.graphics.Get(instance).colour; }
};

TEST_F(CloudTest, ACloudFollowsItsPlayerButNeverDipsBelow110AboveTheWater) {
  // The player lower than the water allows: the cloud keeps to -30.
  PlacePlayer(1, 100, -230);
  auto* cloud = StartCloud<RainCloudEntity>(RainCloudEntity::kTypeId, 1);
  EXPECT_STREQ(cloud->GetName(), "Cloud");
  EXPECT_EQ(cloud->GetPosition(), ZVector3(400, -120, 0));
  EXPECT_EQ(cloud->GetCollisionShape().GetKind(), kShapeNone);
  float x = 400.0f;
  for (int frame = 0; frame < 50; ++frame) {
    world.Step(20);
    x = 0.96f * x + 0.04f * 100.0f;
    ASSERT_NEAR(cloud->GetPosition().x, x, 1e-3f);
    ASSERT_EQ(cloud->GetPosition().y, kSurface + 110.0f);
  }
  // Drawn there with its wobble and its colour.
  const auto& drawn = world.graphics.Get(cloud->GetInstance());
  EXPECT_EQ(drawn.position, cloud->GetPosition());
  EXPECT_EQ(drawn.scale, cloud->GetWobbleScale());
  const float phase = 0.005f * 50 * 20;
  EXPECT_NEAR(drawn.scale.x, 1.08f + 0.04f * std::cos(phase), 1e-4f);
  EXPECT_NEAR(drawn.scale.y, 1.08f - 0.08f * std::cos(phase), 1e-4f);
  // A higher player draws it up, 4 % of the way a frame.
  PlacePlayer(1, 100, 0);
  world.Step(20);
  EXPECT_NEAR(cloud->GetPosition().y, 0.96f * (kSurface + 110.0f) + 0.04f * 110.0f, 1e-3f);
  // The left side's cloud comes from the left.
  PlacePlayer(2, 0, 0);
  EXPECT_EQ(StartCloud<LightningCloudEntity>(LightningCloudEntity::kTypeId, 2)->GetPosition().x,
            -400.0f);
}

class RainCloudTest : public CloudTest {
 protected:
  void SetUp() override {
    CloudTest::SetUp();
    world.audio.SetSoundLength("RainLoop", 1000000);
    // The Water Task's "water target" of the right half, its wave strength
    // (WaterTaskTest runs the real task), and the half's level.
    world.answers.Handle(MSG_GET_WATER_TARGET, 1, [this](Message* m) {
      *static_cast<float*>(m->data) = target;
    });
    world.answers.Handle(MSG_SET_WATER_TARGET, 1, [this](Message* m) {
      target = *static_cast<float*>(m->data);
    });
    world.answers.Handle(MSG_GET_WATER_LEVEL, 1327, [this](Message* m) {
      *static_cast<float*>(m->data) = level;
    });
    world.answers.Handle(MSG_SET_WATER_LEVEL, 1327, [this](Message* m) {
      level = *static_cast<float*>(m->data);
    });
    world.messages.Keep<ParticleParams>(MSG_SPAWN_PARTICLES);
    PlacePlayer(3, 150, -120);
  }
  float target = 40.0f;
  float level = -150.0f;
};

TEST_F(RainCloudTest, ItRainsEvery100MsAndRaisesTheLevelBy10Per52RainsForGood) {
  EntityRef cloud = StartCloud<RainCloudEntity>(RainCloudEntity::kTypeId, 3);
  auto* rain = cloud.Get<RainCloudEntity>();
  EXPECT_EQ(world.graphics.GetBin(RainCloudEntity::kCloudResource), std::make_pair(24, 24));
  EXPECT_EQ(world.graphics.GetBin(RainCloudEntity::kRainSprite), std::make_pair(24, 24));
  // The records as set up.
  EXPECT_EQ(rain->GetRainRecord().count, 4u);
  EXPECT_EQ(rain->GetRainRecord().flags, 0xC004u);
  EXPECT_EQ(rain->GetSplashRecord().resourceId, RainCloudEntity::kSplashSprite);
  EXPECT_EQ(rain->GetSplashRecord().frameMax, 1.0f);

  // Arriving takes one update: the rain sound starts silent.
  world.Step(101);
  EXPECT_EQ(rain->GetState(), CloudEntity::kActive);
  ASSERT_EQ(world.audio.PlayCount("RainLoop"), 1);
  const int sound = rain->GetRainSound();
  EXPECT_EQ(world.audio.GetVolume(sound), 0.0f);
  EXPECT_EQ(world.messages.Count(MSG_SPAWN_PARTICLES), 0);

  // Each 101 ms frame rains once: a slanted burst and four splashes.
  world.Step(101);
  const auto bursts = world.messages.Of(MSG_SPAWN_PARTICLES);
  ASSERT_EQ(bursts.size(), 5u);
  const ParticleParams& drops = *bursts[0].Data<ParticleParams>();
  EXPECT_EQ(drops.resourceId, RainCloudEntity::kRainSprite);
  const float a = (rain->GetPosition().x - rain->GetPlayerPosition().x) * 0.005f;
  EXPECT_GT(a, 0.0f);
  EXPECT_NEAR(drops.velocity.x * drops.velocity.x + drops.velocity.y * drops.velocity.y,
              150.0f * 150.0f, 0.5f);
  EXPECT_LT(drops.velocity.y, 0.0f);
  EXPECT_NEAR(drops.rotation.z, -std::atan(drops.velocity.x / -drops.velocity.y), 1e-4f);
  for (size_t i = 1; i < 5; ++i) {
    const ParticleParams& splash = *bursts[i].Data<ParticleParams>();
    EXPECT_EQ(splash.resourceId, RainCloudEntity::kSplashSprite);
    EXPECT_NEAR(splash.position.y, BaseEntity::GetWaterHeightAt(splash.position.x,
                                                                splash.position.z), 1e-4f);
    EXPECT_LE(std::fabs(splash.position.z), 20.0f);
  }
  EXPECT_NEAR(world.audio.GetVolume(sound), 0.0707f, 1e-5f);

  // Rains 2 to 51 raise nothing, the 52nd raises the level by 10.
  world.Run(50, 101);
  EXPECT_EQ(level, -150.0f);
  EXPECT_EQ(world.audio.GetVolume(sound), 1.0f);
  world.Step(101);
  EXPECT_EQ(level, -140.0f);
  EXPECT_EQ(rain->GetRainCount(), 0);
  world.Run(52, 101);
  EXPECT_EQ(level, -130.0f);

  // After 15 s it leaves: cloud and rain fade out, and it is gone with its
  // sound; the rises stay.
  world.Run(44, 101);
  EXPECT_EQ(rain->GetState(), CloudEntity::kActive);
  world.Step(101);
  EXPECT_EQ(rain->GetState(), CloudEntity::kLeaving);
  world.Run(14, 101);
  ASSERT_TRUE(cloud);
  EXPECT_EQ(rain->GetColour()[3], 0);
  world.Step(101);
  EXPECT_FALSE(cloud);
  EXPECT_EQ(world.audio.Stops(), std::vector<int>{sound});
  EXPECT_EQ(level, -130.0f);
  world.Step(16);
  EXPECT_EQ(world.messages.Count(MSG_WEATHER_ENDED), 1);
}

TEST_F(RainCloudTest, ItAddsOneToTheWaterTargetAndTakesBackExactlyThatOne) {
  auto* rain = StartCloud<RainCloudEntity>(RainCloudEntity::kTypeId, 3);
  EXPECT_EQ(target, 41.0f);
  EXPECT_TRUE(rain->HasRaisedTarget());
  // A Sailors Delight raises the target meanwhile: that change stays.
  target += 5.0f;
  world.Run(3, 40);
  rain->Leave();
  rain->SetAlive(false);
  world.Step(40);
  EXPECT_EQ(world.CountOf(RainCloudEntity::kTypeId), 0u);
  EXPECT_EQ(target, 45.0f);
}

TEST_F(RainCloudTest, WithoutAWaterTaskItChangesNoTargetAndNoLevel) {
  world.answers.Forget(MSG_GET_WATER_TARGET, 1);
  world.answers.Forget(MSG_GET_WATER_LEVEL, 1327);
  auto* rain = StartCloud<RainCloudEntity>(RainCloudEntity::kTypeId, 1);
  EXPECT_FALSE(rain->HasRaisedTarget());
  world.Run(60, 101);
  rain->SetAlive(false);
  world.Step(16);
  EXPECT_EQ(world.messages.Count(MSG_SET_WATER_TARGET), 0);
  EXPECT_EQ(world.messages.Count(MSG_SET_WATER_LEVEL), 0);
}

class LightningCloudTest : public CloudTest {
 protected:
  // Frames of 20 ms until the cloud is active; the overlay darkens by 1 a
  // frame to 120 on the way.
  void RunUntilActive(LightningCloudEntity* cloud) {
    for (int frame = 0; frame < 200 && cloud->GetState() == CloudEntity::kArriving; ++frame) {
      world.Step(20);
    }
    ASSERT_EQ(cloud->GetState(), CloudEntity::kActive);
  }
  int CountCreated(int type) const {
    int count = 0;
    for (const auto& m : world.messages.Of(MSG_CREATE_ENTITY)) count += m.param == type;
    return count;
  }
};

TEST_F(LightningCloudTest, ItDarkensTheOverlayToAlpha120AndTellsThePlayerTask) {
  PlacePlayer(0, -100, -120);
  EntityRef ref = StartCloud<LightningCloudEntity>(LightningCloudEntity::kTypeId, 0);
  auto* cloud = ref.Get<LightningCloudEntity>();
  EXPECT_EQ(world.messages.Of(MSG_LIGHTNING_CLOUD_ON).at(0).param, 0);
  EXPECT_EQ(world.graphics.GetBin(LightningCloudEntity::kCloudResource), std::make_pair(32, 32));
  const int32_t overlay = cloud->GetOverlayInstance();
  EXPECT_EQ(world.graphics.Get(overlay).resourceId, CloudEntity::kOverlayResource);
  EXPECT_EQ(ColourOf(overlay), (Rgba{0, 0, 50, 0}));
  world.Step(20);
  EXPECT_EQ(ColourOf(overlay), (Rgba{0, 0, 50, 1}));
  world.Step(100);  // 5 a frame at 100 ms
  EXPECT_EQ(ColourOf(overlay), (Rgba{0, 0, 50, 6}));
  RunUntilActive(cloud);
  EXPECT_EQ(ColourOf(overlay), (Rgba{0, 0, 50, 120}));

  // Leaving fades the cloud by 4 and the overlay by 1 a 20 ms frame; it is
  // gone when both are clear, with its overlay.
  cloud->Leave();
  world.Run(63, 20);
  ASSERT_TRUE(ref);
  EXPECT_EQ(cloud->GetColour()[3], 3);
  EXPECT_EQ(ColourOf(overlay)[3], 57);
  world.Run(57, 20);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(world.graphics.IsLive(overlay));
  EXPECT_EQ(world.messages.Of(MSG_LIGHTNING_CLOUD_OFF).at(0).param, 0);
  world.Step(20);
  EXPECT_EQ(world.messages.Count(MSG_WEATHER_ENDED), 1);
}

TEST_F(LightningCloudTest, ItStrikesAfter2000MsWithin30UnitsAndMovingAwayResetsTheWait) {
  // A shielded side: the strike sounds play, the bolt zaps nothing.
  ShieldSide(1, true);
  PlacePlayer(1, 60, -120);
  auto* cloud = StartCloud<LightningCloudEntity>(LightningCloudEntity::kTypeId, 1);
  RunUntilActive(cloud);
  ASSERT_LT(std::fabs(cloud->GetPosition().x - 60.0f), 30.0f);
  // 60 frames under the player, then two away: the wait starts again.
  world.Run(60, 20);
  EXPECT_EQ(cloud->GetTimeUnderPlayer(), 1200);
  PlacePlayer(1, 300, -120);
  world.Step(20);  // the place of the last follow step still counts
  EXPECT_EQ(cloud->GetTimeUnderPlayer(), 1220);
  world.Step(20);
  EXPECT_EQ(cloud->GetTimeUnderPlayer(), 0);
  PlacePlayer(1, 60, -120);
  world.Step(20);
  EXPECT_EQ(cloud->GetTimeUnderPlayer(), 0);
  ASSERT_LT(std::fabs(cloud->GetPosition().x - 60.0f), 30.0f);
  world.Run(100, 20);
  EXPECT_EQ(cloud->GetTimeUnderPlayer(), 2000);
  EXPECT_EQ(CountCreated(LightningBoltEntity::kTypeId), 0);
  EXPECT_EQ(world.audio.PlayCount("ThunderClap"), 0);

  world.Step(20);
  ASSERT_EQ(CountCreated(LightningBoltEntity::kTypeId), 1);
  EXPECT_EQ(cloud->GetTimeUnderPlayer(), 0);
  EXPECT_EQ(cloud->GetLitFrame(), 1);
  EXPECT_EQ(world.audio.PlayCount("ThunderClap"), 1);
  EXPECT_EQ(world.audio.PlayCount("HitByLightning"), 1);
  auto* bolt = world.EntitiesOf(LightningBoltEntity::kTypeId).at(0);
  EXPECT_FALSE(static_cast<LightningBoltEntity*>(bolt)->IsZapped());
  EXPECT_EQ(world.messages.Count(MSG_BOAT_HIT_PANIC), 0);
  EXPECT_EQ(world.messages.Count(MSG_HIDE_PLAYER), 0);
  // The lit frame shows for 500 ms.
  world.Step(20);
  EXPECT_EQ(world.graphics.Get(cloud->GetInstance()).frame, 1);
  world.Run(25, 20);
  EXPECT_EQ(world.graphics.Get(cloud->GetInstance()).frame, 0);
}

class LightningBoltTest : public CloudTest {
 protected:
  void SetUp() override {
    CloudTest::SetUp();
    world.graphics.CreateInstance(CloudEntity::kOverlayResource, &overlay);
    PlacePlayer(0, -50, -150);
    world.messages.Keep<int>(MSG_BOAT_HIT_PANIC);
    world.messages.Clear();
  }
  LightningBoltEntity* Strike(int side) {
    auto* bolt = world.Create<LightningBoltEntity>(LightningBoltEntity::kTypeId);
    bolt->Start(side, overlay, kCloud);
    return bolt;
  }
  static constexpr uint8_t kCloud[4] = {0, 0, 50, 120};
  int32_t overlay = -1;
};

TEST_F(LightningBoltTest, AnUnshieldedPlayerIsZappedHurtAndHiddenInTheLitFlashes) {
  ShieldSide(0, false);
  world.answers.Answer(MSG_GET_BOAT_TYPE, 0, 1218);
  world.answers.Answer(MSG_GET_BOAT_ROTATION, 0, ZVector3(0, 1.5f, 0));
  EntityRef ref = Strike(0);
  auto* bolt = ref.Get<LightningBoltEntity>();
  EXPECT_STREQ(bolt->GetName(), "Lightning Bolt");
  ASSERT_TRUE(bolt->IsZapped());
  const auto& zap = world.graphics.Get(bolt->GetZapInstance());
  EXPECT_EQ(zap.resourceId, LightningBoltEntity::kWideZapResource);
  EXPECT_EQ(zap.scale, ZVector3(-1.2f, 1.2f, 1.2f));
  EXPECT_EQ(zap.position, ZVector3(-50, -130, 0));
  const auto& boltModel = world.graphics.Get(bolt->GetBoltInstance());
  EXPECT_EQ(boltModel.position, ZVector3(-50, -80, 0));
  EXPECT_EQ(boltModel.scale, ZVector3(0.3f, 0.9f, 1.0f));
  EXPECT_EQ(world.graphics.GetBin(LightningBoltEntity::kBoltResource), std::make_pair(31, 31));
  EXPECT_EQ(world.graphics.GetBin(LightningBoltEntity::kZapResource), std::make_pair(32, 32));
  // A puff of smoke 35 above the boat and 20 damage with a panic.
  const auto creates = world.messages.Of(MSG_CREATE_ENTITY);
  ASSERT_EQ(creates.size(), 2u);
  EXPECT_EQ(creates[1].param, 1128);
  const auto panics = world.messages.Of(MSG_BOAT_HIT_PANIC);
  ASSERT_EQ(panics.size(), 1u);
  EXPECT_EQ(panics[0].param, 0);
  EXPECT_EQ(*panics[0].Data<int>(), 20);

  // Every 50 ms the overlay flashes and the player hides in the light.
  const struct {
    bool lit;
    int hides;
    int shows;
  } flashes[] = {{true, 1, 0}, {false, 1, 1}, {true, 2, 1}, {false, 2, 2}};
  PlacePlayer(0, -40, -150);
  for (const auto& flash : flashes) {
    world.Step(60);
    ASSERT_EQ(bolt->IsLit(), flash.lit);
    EXPECT_EQ(ColourOf(overlay), flash.lit ? (Rgba{255, 255, 255, 200}) : (Rgba{0, 0, 50, 120}));
    EXPECT_EQ(world.messages.Count(MSG_HIDE_PLAYER), flash.hides);
    EXPECT_EQ(world.messages.Count(MSG_SHOW_PLAYER), flash.shows);
    EXPECT_EQ(world.graphics.Get(bolt->GetBoltInstance()).visible, flash.lit);
    EXPECT_EQ(world.graphics.Get(bolt->GetZapInstance()).visible, flash.lit);
  }
  EXPECT_EQ(world.graphics.Get(bolt->GetZapInstance()).position, ZVector3(-40, -130, 0));

  // After 500 ms it ends once: the player shown, the cloud's colour back,
  // the models gone.
  const int32_t boltModelHandle = bolt->GetBoltInstance(), zapHandle = bolt->GetZapInstance();
  world.Run(5, 60);
  EXPECT_FALSE(ref);
  EXPECT_EQ(ColourOf(overlay), (Rgba{0, 0, 50, 120}));
  EXPECT_FALSE(world.graphics.IsLive(boltModelHandle));
  EXPECT_FALSE(world.graphics.IsLive(zapHandle));
  const int shows = world.messages.Count(MSG_SHOW_PLAYER);
  world.Step(16);
  EXPECT_EQ(world.messages.Count(MSG_SHOW_PLAYER), shows + 1);
}

TEST_F(LightningBoltTest, AShieldedPlayerSeesOnlyTheBoltAndTheFlashes) {
  ShieldSide(0, true);
  auto* bolt = Strike(0);
  EXPECT_FALSE(bolt->IsZapped());
  EXPECT_EQ(bolt->GetZapInstance(), -1);
  EXPECT_EQ(world.messages.Count(MSG_CREATE_ENTITY), 1);
  EXPECT_EQ(world.messages.Count(MSG_BOAT_HIT_PANIC), 0);
  for (int frame = 0; frame < 4; ++frame) {
    world.Step(60);
    EXPECT_TRUE(world.graphics.Get(bolt->GetBoltInstance()).visible);
  }
  EXPECT_EQ(world.messages.Count(MSG_HIDE_PLAYER), 0);
  EXPECT_EQ(world.messages.Count(MSG_SHOW_PLAYER), 0);
  // A plain zap model for other boats, facing its way.
  ShieldSide(1, false);
  world.answers.Answer(MSG_GET_BOAT_TYPE, 1, 1211);
  world.answers.Answer(MSG_GET_BOAT_ROTATION, 1, ZVector3(0, -1.5f, 0));
  auto* other = Strike(1);
  const auto& zap = world.graphics.Get(other->GetZapInstance());
  EXPECT_EQ(zap.resourceId, LightningBoltEntity::kZapResource);
  EXPECT_EQ(zap.scale.x, 1.2f);
}

TEST_F(CloudTest, OnlyOneLightFlashShowsAtATime) {
  EntityRef first = world.Create(LightFlashEntity::kTypeId);
  auto* flash = first.Get<LightFlashEntity>();
  EXPECT_STREQ(flash->GetName(), "Light Flash");
  const int32_t overlay = flash->GetInstance();
  EXPECT_EQ(world.graphics.Get(overlay).resourceId, CloudEntity::kOverlayResource);
  EXPECT_EQ(ColourOf(overlay), (Rgba{0, 0, 0, 230}));
  // A second one while the first lives vanishes unseen.
  EntityRef second = world.Create(LightFlashEntity::kTypeId);
  EXPECT_FALSE(second.Get()->IsAlive());
  EXPECT_EQ(second.Get()->GetInstance(), -1);
  EXPECT_EQ(LightFlashEntity::GetLiveCount(), 2);
  world.Step(100);
  EXPECT_FALSE(second);
  EXPECT_EQ(ColourOf(overlay), (Rgba{0, 0, 0, 230}));
  world.Step(1);
  EXPECT_EQ(ColourOf(overlay), (Rgba{255, 255, 255, 200}));
  world.Step(149);
  ASSERT_TRUE(first);
  world.Step(1);
  EXPECT_FALSE(first);
  EXPECT_EQ(LightFlashEntity::GetLiveCount(), 0);
  // A third one after the first has gone shows.
  EntityRef third = world.Create(LightFlashEntity::kTypeId);
  EXPECT_TRUE(third.Get()->IsAlive());
  EXPECT_NE(third.Get()->GetInstance(), -1);
}

}  // namespace
