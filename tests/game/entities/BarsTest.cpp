// The bars: the boat's health bar (easing, colour bands, lengths, the slim
// sprites, a maximum of 0), the older eight-segment health display (its
// segments by value, its colour, the value running up and down), the
// decision gauges (layout in their list, the range widening upwards, the
// label, the level) and the power bar (ticks with rising pitch, segments
// along the aim, the charge sound, the divisor).
#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "GameTestWorld.h"
#include "entities/FloatGaugeEntity.h"
#include "entities/HealthDisplayEntity.h"
#include "entities/NewHealthDisplay.h"
#include "entities/PowerBarEntity.h"
#include "frontend/TextEntity.h"

namespace {

using Rgba = std::array<uint8_t, 4>;
constexpr float kPi = std::numbers::pi_v<float>;

Rgba ToRgba(const uint8_t* c) { return Rgba{c[0], c[1], c[2], c[3]}; }

class BarsTest : public GameWorldTest {
 protected:
  const FakeGraphicalResources::Instance& Sprite(int32_t handle) {
    return world.graphics.Get(handle);
  }
};

TEST_F(BarsTest, AHealthBarEasesHalfWayEachUpdateThroughTheColourBands) {
  auto* bar = world.Create<NewHealthDisplay>(NewHealthDisplay::kTypeId);
  ASSERT_NE(bar, nullptr);
  EXPECT_STREQ(bar->GetName(), "NewHealthDisplay");
  bar->SetPosition(100, 200, 0);
  EXPECT_EQ(Sprite(bar->GetBack()).resourceId, NewHealthDisplay::kBackSprite);
  EXPECT_EQ(Sprite(bar->GetFill()).resourceId, NewHealthDisplay::kFillSprite);
  EXPECT_EQ(Sprite(bar->GetFront()).resourceId, NewHealthDisplay::kFrontSprite);
  EXPECT_EQ(Sprite(bar->GetFill()).colour, (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(world.graphics.GetBin(NewHealthDisplay::kFrontSprite), std::make_pair(41, 41));
  EXPECT_EQ(world.graphics.GetBin(NewHealthDisplay::kSlimBackSprite), std::make_pair(39, 39));
  EXPECT_EQ(world.graphics.GetDepthWrite(NewHealthDisplay::kSlimFillSprite), 0);

  world.Step(40);
  EXPECT_EQ(Sprite(bar->GetFill()).colour, ToRgba(NewHealthDisplay::kHealthColourHigh));
  bar->SetHealth(40);
  struct Row {
    float shown;
    const uint8_t* colour;
  };
  for (const Row& row : {Row{0.7f, NewHealthDisplay::kHealthColourMiddle},
                         Row{0.55f, NewHealthDisplay::kHealthColourMiddle},
                         Row{0.475f, NewHealthDisplay::kHealthColourLow}}) {
    world.Step(40);
    EXPECT_NEAR(bar->GetShownFraction(), row.shown, 1e-6f);
    const FakeGraphicalResources::Instance& fill = Sprite(bar->GetFill());
    EXPECT_NEAR(fill.scale.x, row.shown * 0.6f, 1e-6f);
    EXPECT_NEAR(fill.position.x, 100 - (1 - row.shown) * 24, 1e-4f);
    EXPECT_EQ(fill.position.y, 200.0f);
    EXPECT_EQ(fill.colour, ToRgba(row.colour)) << row.shown;
  }
  world.Run(30, 40);
  EXPECT_EQ(Sprite(bar->GetFill()).colour, ToRgba(NewHealthDisplay::kHealthColourLow));
  bar->SetHealth(10);
  world.Run(30, 40);
  EXPECT_EQ(Sprite(bar->GetFill()).colour, ToRgba(NewHealthDisplay::kHealthColourCritical));
  EXPECT_EQ(Sprite(bar->GetBack()).position, ZVector3(100, 200, 0));
}

TEST_F(BarsTest, AHealthBarsLengthFollowsItsMaximumAndItsHealthStaysInRange) {
  auto* bar = world.Create<NewHealthDisplay>(NewHealthDisplay::kTypeId);
  bar->SetMaximum(150);
  EXPECT_TRUE(Sprite(bar->GetBack()).scale.IsAlmostEqual(ZVector3(0.9f, 0.6f, 0.6f), 1e-6f));
  EXPECT_EQ(Sprite(bar->GetFront()).scale, Sprite(bar->GetBack()).scale);
  bar->SetHealth(-5);
  EXPECT_EQ(bar->GetHealth(), 0);
  bar->SetHealth(400);
  EXPECT_EQ(bar->GetHealth(), 150);
  bar->SetHealth(75);
  world.Run(40, 40);
  // Half the bar missing: the fill's centre 36 per unit of missing fraction
  // to the left.
  EXPECT_NEAR(Sprite(bar->GetFill()).position.x, -0.5f * 36.0f, 1e-3f);

  // A bar without a maximum shows nothing, and no NaN.
  bar->SetMaximum(0);
  world.Run(40, 40);
  EXPECT_NEAR(bar->GetShownFraction(), 0.0f, 1e-6f);
  EXPECT_TRUE(std::isfinite(Sprite(bar->GetFill()).position.x));

  // The slim sprites of the crowded layouts: the front hidden.
  bar->SetMaximum(100);
  bar->ReleaseSprites();
  EXPECT_EQ(Sprite(bar->GetBack()).resourceId, NewHealthDisplay::kSlimBackSprite);
  EXPECT_EQ(Sprite(bar->GetFill()).resourceId, NewHealthDisplay::kSlimFillSprite);
  EXPECT_FALSE(Sprite(bar->GetFront()).visible);
  EXPECT_EQ(Sprite(bar->GetFront()).scale, ZVector3(0.6f, 0.6f, 0.6f));
  EXPECT_EQ(world.graphics.LiveHandlesOf(NewHealthDisplay::kBackSprite).size(), 0u);
  bar->SetAlive(false);
  world.Step(40);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

TEST_F(BarsTest, TheOlderHealthDisplayFillsItsSegmentsByValueAndRunsUpAndDown) {
  // No type id makes it: the display is built directly.
  auto display = std::make_unique<HealthDisplayEntity>();
  EXPECT_STREQ(display->GetName(), "Health Display");
  EXPECT_EQ(Sprite(display->GetFrame()).resourceId, HealthDisplayEntity::kFrameSprite);
  display->SetPosition(100, 50, 0);

  // 30: two whole segments, the third 5 of its 12.5 long, the rest hidden.
  display->SetValue(30);
  display->SetStep(0);
  display->Update(40);
  struct Row {
    float width;
    uint8_t alpha;
  };
  const Row kRows[HealthDisplayEntity::kSegments] = {{1, 255}, {1, 255}, {0.4f, 255}, {0, 0},
                                                     {0, 0},   {0, 0},   {0, 0},       {0, 0}};
  for (int i = 0; i < HealthDisplayEntity::kSegments; ++i) {
    SCOPED_TRACE(i);
    const FakeGraphicalResources::Instance& segment = Sprite(display->GetSegment(i));
    EXPECT_EQ(segment.resourceId, HealthDisplayEntity::kSegmentSprite);
    EXPECT_NEAR(segment.scale.x, kRows[i].width, 1e-5f);
    EXPECT_EQ(segment.scale.y, 1.0f);
    EXPECT_EQ(segment.colour, (Rgba{178, 77, 0, kRows[i].alpha}));
    EXPECT_TRUE(segment.position.IsAlmostEqual(ZVector3(45 + 15.5f * i, 49, 0), 1e-4f));
  }
  EXPECT_EQ(Sprite(display->GetFrame()).position, ZVector3(70, 51, 0));

  // Full: every segment whole and green; empty: none shown.
  display->SetValue(100);
  display->Update(40);
  for (int i = 0; i < HealthDisplayEntity::kSegments; ++i) {
    EXPECT_EQ(Sprite(display->GetSegment(i)).scale.x, 1.0f) << i;
    EXPECT_EQ(Sprite(display->GetSegment(i)).colour, (Rgba{0, 255, 0, 255})) << i;
  }
  display->SetValue(0);
  display->Update(40);
  for (int i = 0; i < HealthDisplayEntity::kSegments; ++i)
    EXPECT_EQ(Sprite(display->GetSegment(i)).colour, (Rgba{255, 0, 0, 0})) << i;

  // The value moves by its step after drawing and turns at 100 and at 0.
  display->SetValue(98);
  display->SetStep(1.5f);
  const float kUp[] = {99.5f, 100, 98.5f, 97};
  for (float expected : kUp) {
    display->Update(40);
    EXPECT_EQ(display->GetValue(), expected);
  }
  EXPECT_EQ(display->GetStep(), -1.5f);
  display->SetValue(2);
  const float kDown[] = {0.5f, 0, 1.5f};
  for (float expected : kDown) {
    display->Update(40);
    EXPECT_EQ(display->GetValue(), expected);
  }
  EXPECT_EQ(display->GetStep(), 1.5f);

  display.reset();
  EXPECT_EQ(world.graphics.LiveCount(), 0u) << "the frame and the segments go with it";
}

TEST_F(BarsTest, GaugesStandInARowAndWidenUpwardsKeepingTheirBottom) {
  std::vector<FloatGaugeEntity*> gauges;
  for (int i = 0; i < 36; ++i) {
    gauges.push_back(world.Create<FloatGaugeEntity>(FloatGaugeEntity::kTypeId));
  }
  EXPECT_EQ(FloatGaugeEntity::GetGauges().size(), 36u);
  EXPECT_EQ(gauges[0]->GetPosition(), ZVector3(311, -211, 0));
  EXPECT_EQ(gauges[1]->GetPosition().x, 297.0f);
  EXPECT_EQ(gauges[35]->GetPosition().x, -179.0f);
  EXPECT_STREQ(gauges[0]->GetName(), "Float Gauge");

  FloatGaugeEntity* gauge = gauges[0];
  gauge->SetValue(0.25f);
  world.Step(40);
  // Green up to the value, red above it.
  const FakeGraphicalResources::Instance& low = Sprite(gauge->GetLowPart());
  const FakeGraphicalResources::Instance& high = Sprite(gauge->GetHighPart());
  EXPECT_EQ(low.colour, (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(high.colour, (Rgba{255, 0, 0, 255}));
  EXPECT_TRUE(low.position.IsAlmostEqual(ZVector3(311, -236 + 6.25f, 0), 1e-4f));
  EXPECT_TRUE(low.scale.IsAlmostEqual(ZVector3(10 / 16.0f, 12.5f / 16, 1), 1e-6f));
  EXPECT_TRUE(high.position.IsAlmostEqual(ZVector3(311, -186 - 18.75f, 0), 1e-4f));

  gauge->SetValue(2.0f);
  world.Step(40);
  EXPECT_EQ(gauge->GetRangeLow(), 0.0f);
  EXPECT_EQ(gauge->GetRangeHigh(), 2.0f);
  EXPECT_EQ(gauge->GetHeight(), 100.0f);
  EXPECT_EQ(gauge->GetPosition().y, -186.0f);
  EXPECT_EQ(gauge->GetPosition().y - gauge->GetHeight() / 2, -236.0f);
  EXPECT_NEAR(Sprite(gauge->GetLowPart()).scale.y, 100 / 16.0f, 1e-5f);
  EXPECT_NEAR(Sprite(gauge->GetHighPart()).scale.y, 0.0f, 1e-6f);
  // A value below the range widens it downwards the same way.
  gauge->SetValue(-2.0f);
  world.Step(40);
  EXPECT_EQ(gauge->GetHeight(), 200.0f);
  EXPECT_EQ(gauge->GetPosition().y - gauge->GetHeight() / 2, -236.0f);

  // A gauge that goes leaves the list and kills its label.
  const EntityRef label(gauges[5]->GetLabel());
  gauges[5]->SetAlive(false);
  world.Step(40);
  world.Step(40);
  EXPECT_EQ(FloatGaugeEntity::GetGauges().size(), 35u);
  EXPECT_FALSE(label);
}

TEST_F(BarsTest, AGaugesLabelReadsUpwardsAboveItAndItsLevelFadesIt) {
  auto* gauge = world.Create<FloatGaugeEntity>(FloatGaugeEntity::kTypeId);
  TextEntity* label = gauge->GetLabel();
  ASSERT_NE(label, nullptr);
  gauge->SetLabel(ZString("Attack"));
  EXPECT_EQ(label->GetText(), "Attack");
  world.Step(40);
  EXPECT_EQ(label->GetPosition(), ZVector3(311, -211 + 25 + 4, 0));
  EXPECT_NEAR(label->GetRotation().z, -kPi / 2, 1e-6f);
  EXPECT_EQ(label->GetScale(), ZVector3(0.35f, 0.35f, 0.35f));
  EXPECT_EQ(label->GetAlignment(), TextEntity::kAlignLeft);

  gauge->SetLevel(1.0f);
  EXPECT_EQ(Sprite(gauge->GetLowPart()).colour, (Rgba{0, 255, 0, 255}));
  // Half level: half transparent and half way to white, each time alike.
  for (int pass = 0; pass < 2; ++pass) {
    gauge->SetLevel(0.5f);
    EXPECT_EQ(Sprite(gauge->GetLowPart()).colour, (Rgba{127, 255, 127, 127}));
    EXPECT_EQ(Sprite(gauge->GetHighPart()).colour, (Rgba{255, 127, 127, 127}));
  }
}

TEST_F(BarsTest, APowerBarChargingToFullSoundsTenRisingTicks) {
  auto* bar = world.Create<PowerBarEntity>(PowerBarEntity::kTypeId);
  ASSERT_NE(bar, nullptr);
  EXPECT_STREQ(bar->GetName(), "Power Bar");
  EXPECT_EQ(bar->GetCharge(), 1.0f);
  EXPECT_EQ(bar->GetMaximum(), 100.0f);
  EXPECT_EQ(bar->GetChargeRate(), 100.0f);
  EXPECT_EQ(bar->GetDivisor(), 0.25f);
  EXPECT_EQ(world.graphics.GetBin(PowerBarEntity::kSegmentSprite), std::make_pair(18, 18));
  for (int n = 0; n < PowerBarEntity::kSegments; ++n) {
    EXPECT_EQ(Sprite(bar->GetSegment(n)).frame, n);
  }
  // Hidden until shown.
  world.Step(40);
  EXPECT_FALSE(Sprite(bar->GetSegment(0)).visible);
  EXPECT_EQ(world.audio.PlayCount("PowerBar"), 0);

  bar->SetPosition(-100, -50, 15);
  bar->SetBasePoint(ZVector3(-100, -50, 15));
  bar->SetDirection(ZVector3(3, 4, 0));
  bar->SetBarVisible(true);
  world.Step(40);
  EXPECT_EQ(world.audio.PlayCount("PowerBar"), 1);
  EXPECT_TRUE(Sprite(bar->GetSegment(0)).visible);
  // At the starting charge of 1 nothing is lit.
  EXPECT_EQ(bar->GetTicksSounded(), 0u);
  EXPECT_TRUE(world.graphics.CallsOf("SetAllItems").empty());

  const int base = FakeAudioResources::kBaseFrequency;
  int ticks = 0;
  for (float charge = 1.0f; charge <= 100.0f; charge += 0.5f) {
    bar->SetCharge(charge);
    world.Step(40);
    if (world.audio.PlayCount("PowerBarTick") > ticks) {
      ++ticks;
      // The count becomes n as the charge passes 10 n - 5.
      EXPECT_NEAR(charge, 10.0f * ticks - 4.5f, 0.01f) << ticks;
      EXPECT_EQ(world.audio.Plays().back().position, ZVector3(-100, -50, 15));
      EXPECT_EQ(world.audio.Frequencies().back().value, base + 500 * ticks - 200);
    }
  }
  EXPECT_EQ(ticks, 10);
  EXPECT_EQ(world.audio.PlayCount("PowerBar"), 1);
  // The ten segments lie along the aim, 20 and then every 10 from the base.
  const ZVector3 d(0.6f, 0.8f, 0);
  const float angle = std::acos(0.8f) - kPi / 2;
  for (int i = 0; i < 10; ++i) {
    const FakeGraphicalResources::Instance& segment = Sprite(bar->GetSegment(i));
    EXPECT_TRUE(segment.position.IsAlmostEqual(ZVector3(-100, -50, 15) + d * (10.0f * i + 20),
                                               1e-3f));
    EXPECT_NEAR(segment.rotation.z, angle, 1e-3f);
    EXPECT_EQ(segment.colour, (Rgba{255, 255, 255, 255}));
  }
  // Destroyed: the segments go and the charge sound stops.
  const int chargeSound = bar->GetChargeSound();
  world.audio.SetDefaultLength(100000);
  bar->SetAlive(false);
  world.Step(40);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
  EXPECT_FALSE(world.audio.IsKnown(chargeSound));
}

TEST_F(BarsTest, APowerBarPointingLeftTurnsTheOtherWayAndADivisorOfZeroCountsAsNone) {
  auto* bar = world.Create<PowerBarEntity>(PowerBarEntity::kTypeId);
  bar->SetDirection(ZVector3(-3, 4, 0));
  bar->SetCharge(50);
  bar->SetBarVisible(true);
  world.Step(40);
  EXPECT_NEAR(Sprite(bar->GetSegment(0)).rotation.z, -std::acos(0.8f) - kPi / 2, 1e-3f);
  // A direction without length is taken as straight up.
  bar->SetDirection(ZVector3(0, 0, 0));
  world.Step(40);
  EXPECT_EQ(bar->GetDirection(), ZVector3(0, 1, 0));

  float zero = 0.0f;
  world.store.SetValue(GameDataStore::kKindFloat, PowerBarEntity::kDivisorValue, false, &zero);
  EXPECT_EQ(world.Create<PowerBarEntity>(PowerBarEntity::kTypeId)->GetDivisor(), 1.0f);
}

}  // namespace
