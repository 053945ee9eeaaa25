// Fog and the solar eclipse: the two fog layers, a bank's drift, wobble,
// shimmer and fade, killing banks (which only starts their fade), a bank
// shrunk to nothing before its alpha has run out, the generator's minute
// of banks from its side; the eclipse's darkening, dark and brightening
// curves, eyes for the sides that take part, and ending it in each phase.
#include <array>
#include <cmath>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "entities/CloudEntity.h"
#include "entities/EntityRef.h"
#include "entities/EyesEntity.h"
#include "entities/FogGeneratorEntity.h"
#include "entities/SolarEclipseEntity.h"
#include "entities/WaterEntity.h"

namespace {

constexpr float kSurface = -140.0f;  // the world's water: level 100
constexpr float kSeaDepth = 100.0f;

// Every fog test runs on a full-layout water at level 100, with MSG_GET_WATER_DEPTH answered by
// kSeaDepth.
class FogTest : public GameWorldTest {
 protected:
  // Runs before each test body, so the water and the depth answer are in place before any bank or
  // generator is created.
  void SetUp() override {
    world.AddWater(WaterEntity::kLayoutFull, 100.0f);
    world.answers.Answer(MSG_GET_WATER_DEPTH, kSeaDepth);
  }
  // Creates a bank and starts it at once from the given side; the raw pointer is only good while
  // the bank lives, so tests that outlast it hold an EntityRef instead.
  FogEntity* Bank(bool fromLeft) {
    auto* bank = world.Create<FogEntity>(FogEntity::kTypeId);
    bank->Start(fromLeft);
    return bank;
  }
  // Snapshots a reference to every fog bank in the world; an EntityRef tests false once its entity
  // is gone, so the snapshot shows later which banks went away.
  std::vector<EntityRef> Banks() const {
    std::vector<EntityRef> banks;
    for (BaseEntity* bank : world.EntitiesOf(FogEntity::kTypeId)) banks.emplace_back(bank);
    return banks;
  }
};

// Twelve banks, alternating sides, are checked against the expected values of whichever layer each
// one took; the layer is asked of the bank, not chosen by the test.
TEST_F(FogTest, ABankTakesOneOfTheTwoLayersAndDriftsWobblingOnTheWater) {
  // The expected values for one layer; startX is the left-side start, mirrored for banks from the
  // right, and drift is in units a millisecond.
  struct Layer {
    uint32_t sprite;
    float startX, z, size, drift, shade;
    int lifetime;
  };
  // Back layer: start x -440, depth -40, size 0.9, drift 0.0085 a ms, shade about 150, 42000 ms
  // before the fade; the front layer sits 40 in front, nearer the middle, and lasts 36000 ms.
  const Layer back{FogEntity::kBackSprite, -440, -40, 0.9f, 0.0085f, 150, 42000};
  const Layer front{FogEntity::kFrontSprite, -370, 40, 1.0f, 0.008f, 175, 36000};
  bool seen[2] = {false, false};
  // Even indices come from the left, odd ones from the right, so six banks start on each side;
  // seen records both layers turning up among the twelve.
  for (int bankIndex = 0; bankIndex < 12; ++bankIndex) {
    const bool fromLeft = bankIndex % 2 == 0;
    auto* bank = Bank(fromLeft);
    const Layer& layer = bank->IsBackLayer() ? back : front;
    seen[bank->IsBackLayer() ? 0 : 1] = true;
    const auto& sprite = world.graphics.Get(bank->GetInstance());
    EXPECT_EQ(sprite.resourceId, layer.sprite);
    EXPECT_LT(sprite.frame, 4);
    // A bank from the right starts at the mirrored x, so a front bank from the right starts at
    // 370.
    EXPECT_EQ(bank->GetPosition().x, fromLeft ? layer.startX : -layer.startX);
    EXPECT_FLOAT_EQ(bank->GetPosition().z, layer.z);
    EXPECT_EQ(bank->GetDirection(), fromLeft ? 1 : -1);
    EXPECT_EQ(bank->GetSize(), layer.size);
    EXPECT_EQ(bank->GetDriftSpeed(), layer.drift);
    EXPECT_EQ(bank->GetLifetime(), layer.lifetime);
    // The shade may vary by up to 10 either way; alpha starts between 160 and 220, and the fade
    // rate lies between -0.06 and -0.02 a ms.
    EXPECT_NEAR(bank->GetShade(), layer.shade, 10.0f);
    EXPECT_GE(bank->GetAlpha(), 160.0f);
    EXPECT_LE(bank->GetAlpha(), 220.0f);
    EXPECT_GE(bank->GetFadeRate(), -0.06f);
    EXPECT_LE(bank->GetFadeRate(), -0.02f);
    // Banks have no collision shape, so nothing can hit them.
    EXPECT_EQ(bank->GetCollisionShape().GetKind(), kShapeNone);

    const float x = bank->GetPosition().x;
    world.Step(40);
    // Drift is linear in time: a back-layer bank from the left moves 40 × 0.0085 = 0.34 to the
    // right in a 40 ms step.
    EXPECT_FLOAT_EQ(bank->GetPosition().x, x + (fromLeft ? 1 : -1) * 40 * layer.drift);
    const auto& drawn = world.graphics.Get(bank->GetInstance());
    EXPECT_EQ(drawn.position, bank->GetPosition());
    // The bank rests on the water: the surface plus 32 times the drawn y scale, less its height
    // offset, so a drawn scale of 1 puts it at -108 less the offset.
    EXPECT_NEAR(bank->GetPosition().y, kSurface + 32.0f * drawn.scale.y - bank->GetHeightOffset(),
                1e-3f);
    // The shimmer adds cos(0.06) × 10, about 9.98, to the shade, and the cast to uint8 truncates
    // it; a shade of 150 is drawn as 159 in red and green.
    const float c = std::cos(3.0f * 0.02f) * 10.0f + bank->GetShade();
    EXPECT_EQ(drawn.colour[0], static_cast<uint8_t>(c));
    EXPECT_EQ(drawn.colour[1], static_cast<uint8_t>(c));
    // Blue stays full and the drawn alpha is the bank's alpha truncated to a byte.
    EXPECT_EQ(drawn.colour[2], 255);
    EXPECT_EQ(drawn.colour[3], static_cast<uint8_t>(bank->GetAlpha()));
    // Each bank is killed before the next is made, so every iteration starts with no other bank
    // alive.
    bank->SetAlive(false);
  }
  EXPECT_TRUE(seen[0] && seen[1]);
  // Back banks draw in bin 16 and front banks in bin 24, and neither layer writes or checks depth.
  EXPECT_EQ(world.graphics.GetBin(FogEntity::kBackSprite), std::make_pair(16, 16));
  EXPECT_EQ(world.graphics.GetBin(FogEntity::kFrontSprite), std::make_pair(24, 24));
  for (uint32_t sprite : {FogEntity::kBackSprite, FogEntity::kFrontSprite}) {
    EXPECT_EQ(world.graphics.GetDepthWrite(sprite), 0);
    EXPECT_EQ(world.graphics.GetDepthCheck(sprite), 0);
  }
}

// The fade starts only after the lifetime has passed, and the bank is removed once its alpha drops
// below zero.
TEST_F(FogTest, AfterItsLifetimeABankFadesShrinksAndSlowsUntilItsAlphaRunsOut) {
  EntityRef ref = Bank(true);
  auto* bank = ref.Get<FogEntity>();
  const int lifetime = bank->GetLifetime();
  // Lifetime / 1000 steps of 1000 ms run exactly the lifetime (42 steps for 42000 ms), and at that
  // point the bank is not yet fading.
  world.Run(lifetime / 1000, 1000);
  EXPECT_FALSE(bank->IsFading());
  const float alpha = bank->GetAlpha(), size = bank->GetSize(), drift = bank->GetDriftSpeed();
  // The next update passes the lifetime; it starts the fade and applies one update of fading in
  // the same call.
  world.Step(1000);
  ASSERT_TRUE(bank->IsFading());
  // The first fading update already fades.
  EXPECT_FLOAT_EQ(bank->GetAlpha(), alpha + 1000 * bank->GetFadeRate());
  // Over that 1000 ms update the size falls by 0.08 and the drift speed by 0.0000005.
  EXPECT_FLOAT_EQ(bank->GetSize(), size - 0.08f);
  EXPECT_FLOAT_EQ(bank->GetDriftSpeed(), drift - 0.0000005f);
  while (ref && bank->GetAlpha() >= 0.0f) world.Step(100);
  // One more step is needed after alpha goes negative, because the bank is removed on the update
  // after it.
  world.Step(100);
  EXPECT_FALSE(ref);
}

TEST_F(FogTest, KillingBanksOnlyStartsTheirFadeAndABankShrunkToNothingStays) {
  // Three banks from both sides; the third is shrunk so it reaches size zero well before its alpha
  // runs out.
  std::vector<EntityRef> banks{Bank(true), Bank(false), Bank(true)};
  // Shrinks to nothing in 625 ms, long before its alpha (at least 160 at
  // 0.06 a ms) runs out.
  banks[2].Get<FogEntity>()->SetSize(0.05f);
  // The kill message goes to the root for the fog type; it reaches every bank but removes none of
  // them.
  world.root().SendMessage(MSG_KILL_ENTITIES_OF_TYPE, FogEntity::kTypeId, nullptr);
  // One step later all three are still alive and fading, so a killed bank fades out rather than
  // vanishing.
  world.Step(40);
  for (const EntityRef& bank : banks) {
    ASSERT_TRUE(bank);
    EXPECT_TRUE(bank.Get()->IsAlive());
    EXPECT_TRUE(bank.Get<FogEntity>()->IsFading());
  }
  // 25 steps of 40 ms make 1000 ms, past the 625 ms it takes to shrink; the size then stays at
  // zero instead of going negative.
  world.Run(25, 40);
  auto* shrunk = banks[2].Get<FogEntity>();
  ASSERT_NE(shrunk, nullptr);
  EXPECT_EQ(shrunk->GetSize(), 0.0f);
  EXPECT_GT(shrunk->GetAlpha(), 0.0f);
  // At size zero the bank draws with x and y scale 0 and z scale 1, and it stays in the world
  // until its alpha runs out.
  EXPECT_EQ(world.graphics.Get(shrunk->GetInstance()).scale, ZVector3(0, 0, 1));
  // All gone once their alpha has run out (at most 220 / 0.02 ms).
  world.Run(11000 / 40, 40);
  for (const EntityRef& bank : banks) EXPECT_FALSE(bank);
  // Once every bank is gone, no sprite handle of either layer is still live.
  EXPECT_EQ(world.graphics.LiveHandlesOf(FogEntity::kBackSprite).size() +
                world.graphics.LiveHandlesOf(FogEntity::kFrontSprite).size(),
            0u);
}

// A generator sends nothing until a mode is set; it then makes banks from its mode's side for a
// minute, removes itself, and has the remaining banks fade.
TEST_F(FogTest, TheGeneratorSendsBanksFromItsSideForAMinuteThenAllFade) {
  // Even modes send banks from the left and odd ones from the right.
  const struct {
    int mode;
    bool fromLeft;
  } modes[] = {{0, true}, {1, false}, {2, true}, {3, false}};
  for (const auto& mode : modes) {
    // Each probe generator only reports its side for a mode and is killed before the next one is
    // made.
    auto* generator = world.Create<FogGeneratorEntity>(FogGeneratorEntity::kTypeId);
    EXPECT_STREQ(generator->GetName(), "FogGeneratorEntity");
    generator->SetMode(mode.mode);
    EXPECT_EQ(generator->IsFromLeft(), mode.fromLeft) << mode.mode;
    generator->SetAlive(false);
  }
  // Two short steps remove the probe generators, and the clear leaves only the messages of the
  // generator under test.
  world.Step(16);
  world.Step(16);
  world.messages.Clear();

  // Not started: nothing.
  EntityRef ref = world.Create<FogGeneratorEntity>(FogGeneratorEntity::kTypeId);
  // Ten steps of 600 ms without SetMode make no bank.
  world.Run(10, 600);
  EXPECT_EQ(world.CountOf(FogEntity::kTypeId), 0u);
  // Mode 1 starts it from the right.
  ref.Get<FogGeneratorEntity>()->SetMode(1);
  world.messages.Clear();
  // 1000 chances of 0.13 in the minute.
  world.Run(100, 600);
  ASSERT_TRUE(ref);
  int made = 0;
  // Banks are counted by MSG_CREATE_ENTITY messages whose param is the fog type, which also counts
  // banks already removed.
  for (const auto& m : world.messages.Of(MSG_CREATE_ENTITY)) made += m.param == FogEntity::kTypeId;
  EXPECT_GT(made, 100);
  EXPECT_LT(made, 160);
  for (BaseEntity* bank : world.EntitiesOf(FogEntity::kTypeId)) {
    // Every bank made in mode 1 travels leftwards, with direction -1.
    EXPECT_EQ(static_cast<FogEntity*>(bank)->GetDirection(), -1);
  }
  // The step that takes the run past the minute removes the generator, and the snapshot taken
  // after it holds the banks still in the world.
  world.Step(600);
  EXPECT_FALSE(ref);
  const std::vector<EntityRef> banks = Banks();
  ASSERT_FALSE(banks.empty());
  world.Step(16);
  // On the following step the weather-ended message arrives once, along with a kill for the fog
  // type, and every bank from the snapshot is still alive but fading.
  EXPECT_EQ(world.messages.Count(MSG_WEATHER_ENDED), 1);
  EXPECT_EQ(world.messages.Of(MSG_KILL_ENTITIES_OF_TYPE).at(0).param, FogEntity::kTypeId);
  for (const EntityRef& bank : banks) {
    ASSERT_TRUE(bank);
    EXPECT_TRUE(bank.Get<FogEntity>()->IsFading());
  }
}

// Eclipse tests see two sides taking part, set through the data store before any eclipse is made.
class EclipseTest : public GameWorldTest {
 protected:
  void SetUp() override {
    // Players take part on sides 0 and 2.
    int32_t taking = 1;
    // Both values are written as ints equal to 1; the expected masks of 0b101 further down depend
    // on these two keys.
    world.store.SetValue(GameDataStore::Kind::kKindInt, 8000001, false, &taking);
    world.store.SetValue(GameDataStore::Kind::kKindInt, 8000003, false, &taking);
  }
  // The eclipse's darkness is read as the alpha byte of its overlay sprite.
  uint8_t Alpha(const SolarEclipseEntity& eclipse) const {
    return world.graphics.Get(eclipse.GetInstance()).colour[3];
  }
  // ORs 1 << param over every message with the id, so sides 0 and 2 give 0b101 = 5, and repeated
  // sides count once.
  int Sides(int id) const {
    int sides = 0;
    for (const auto& m : world.messages.Of(id)) sides |= 1 << m.param;
    return sides;
  }
};

TEST_F(EclipseTest, ItDarkensShowsEyesForThePlayersTakingPartAndBrightensAgain) {
  // Full cycle: 3000 ms of darkening, then 12000 ms of dark, then 1000 ms of brightening before
  // the eclipse is removed.
  EntityRef ref = world.Create(SolarEclipseEntity::kTypeId);
  auto* eclipse = ref.Get<SolarEclipseEntity>();
  EXPECT_STREQ(eclipse->GetName(), "Solar Eclipse");
  // The overlay reuses the cloud overlay resource and starts fully transparent, in colour 0, 0,
  // 10.
  const auto& overlay = world.graphics.Get(eclipse->GetInstance());
  EXPECT_EQ(overlay.resourceId, CloudEntity::kOverlayResource);
  EXPECT_EQ(overlay.colour, (std::array<uint8_t, 4>{0, 0, 10, 0}));
  world.Step(1500);
  // The eclipse music is sent once during the darkening.
  EXPECT_EQ(world.messages.Count(MSG_MUSIC_ECLIPSE), 1);
  EXPECT_EQ(Alpha(*eclipse), 191);  // (1 - 0.5^2) x 255
  // At exactly 3000 ms it is still darkening with no eyes; one more millisecond moves it into the
  // dark.
  world.Step(1500);
  EXPECT_EQ(eclipse->GetPhase(), SolarEclipseEntity::kDarkening);
  EXPECT_EQ(world.CountOf(EyesEntity::kTypeId), 0u);
  world.Step(1);
  EXPECT_EQ(eclipse->GetPhase(), SolarEclipseEntity::kDark);
  // The first dark update draws 254, and 12000 ms later the alpha reads 255.
  EXPECT_EQ(Alpha(*eclipse), 254);
  // Eyes are made only for sides taking part, so slots 0 and 2 are filled and slot 1 stays null;
  // the same sides are hidden.
  EXPECT_EQ(world.CountOf(EyesEntity::kTypeId), 2u);
  EXPECT_NE(eclipse->GetEyes(0), nullptr);
  EXPECT_EQ(eclipse->GetEyes(1), nullptr);
  EXPECT_NE(eclipse->GetEyes(2), nullptr);
  EXPECT_EQ(Sides(MSG_HIDE_PLAYER), 0b101);

  world.Step(12000);
  EXPECT_EQ(eclipse->GetPhase(), SolarEclipseEntity::kDark);
  EXPECT_EQ(Alpha(*eclipse), 255);
  // The dark ends one millisecond past 12000; the players of sides 0 and 2 are shown again, and
  // the eyes are gone by the next step.
  world.Step(1);
  EXPECT_EQ(eclipse->GetPhase(), SolarEclipseEntity::kBrightening);
  EXPECT_EQ(Sides(MSG_SHOW_PLAYER), 0b101);
  world.Step(16);
  EXPECT_EQ(world.CountOf(EyesEntity::kTypeId), 0u);
  // 16 + 484 = 500 ms into the brightening the alpha is 191 again, from 255 × (1 - 0.5²).
  world.Step(484);
  EXPECT_EQ(Alpha(*eclipse), 191);
  world.Step(500);
  // At 1000 ms the alpha is 0 but the eclipse still exists; it goes on the next millisecond, and
  // one more step delivers the weather-ended message once.
  ASSERT_TRUE(ref);
  EXPECT_EQ(Alpha(*eclipse), 0);
  world.Step(1);
  EXPECT_FALSE(ref);
  world.Step(16);
  EXPECT_EQ(world.messages.Count(MSG_WEATHER_ENDED), 1);
}

// End always moves to the brightening; from the darkening it picks the brightening time of equal
// darkness, from the dark it starts at 0, and during the brightening it changes nothing.
TEST_F(EclipseTest, EndBrightensFromEqualDarknessOrFromTheDarkAndNotAgainWhileBrightening) {
  struct Case {
    const char* name;
    int before;          // ms run before End (-1: into the brightening, then 300)
    uint32_t elapsed;    // the brightening's time after End
    int eyesShowsAfter;  // sides shown again by End
  };
  // Darkening alpha is 255 × (1 - (1 - t/3000)²) and brightening alpha is 255 × (1 - (e/1000)²);
  // at t = 600 both give 0.36 × 255 with e = 800, and at t = 1500 both give 191 with e = 500.
  const Case cases[] = {
      {"darkening at 1500", 1500, 500, 0},
      {"darkening at 600", 600, 800, 0},
      {"dark", 3001 + 4000, 0, 0b101},
      {"brightening", -1, 300, 0},
  };
  for (const Case& c : cases) {
    // Each case starts on an empty message log with a new eclipse, and the previous case's eclipse
    // is removed at the end of its iteration.
    world.messages.Clear();
    EntityRef ref = world.Create(SolarEclipseEntity::kTypeId);
    auto* eclipse = ref.Get<SolarEclipseEntity>();
    // Runs before milliseconds in steps of at most 1000: 7001 runs seven steps of 1000 and one of
    // 1, and 1500 runs 1000 then 500; a negative value skips the loop.
    for (int left = c.before; left > 0; left -= std::min(left, 1000)) {
      world.Step(std::min(left, 1000));
    }
    // The brightening case steps 1000 ms at a time until the phase changes, then 300 ms more, and
    // expects End to keep the elapsed at 300.
    if (c.before < 0) {
      while (eclipse->GetPhase() != SolarEclipseEntity::kBrightening) world.Step(1000);
      world.Step(300);
    }
    const uint8_t alpha = Alpha(*eclipse);
    const int phase = eclipse->GetPhase();
    // The log is cleared just before End, so Sides sees only the show messages End itself sends.
    world.messages.Clear();
    eclipse->End();
    EXPECT_EQ(eclipse->GetPhase(), SolarEclipseEntity::kBrightening) << c.name;
    EXPECT_EQ(eclipse->GetElapsed(), c.elapsed) << c.name;
    EXPECT_EQ(Sides(MSG_SHOW_PLAYER), c.eyesShowsAfter) << c.name;
    // A zero-length step redraws the overlay without advancing the brightening.
    world.Step(0);
    if (phase == SolarEclipseEntity::kDarkening) {
      // The darkening case allows 1 either way, because the alpha is recomputed from the mapped
      // brightening time.
      EXPECT_NEAR(Alpha(*eclipse), alpha, 1) << c.name;
    } else if (phase == SolarEclipseEntity::kDark) {
      EXPECT_EQ(Alpha(*eclipse), 255) << c.name;
    } else {
      EXPECT_EQ(Alpha(*eclipse), alpha) << c.name;
    }
    // Removed mid-brightening, the eclipse leaves no eyes behind after the next step.
    eclipse->SetAlive(false);
    world.Step(16);
    EXPECT_EQ(world.CountOf(EyesEntity::kTypeId), 0u) << c.name;
  }
}

// Four seconds puts the eclipse in the dark with both eyes; removing it there shows sides 0 and 2
// again and removes the eyes.
TEST_F(EclipseTest, AnEclipseRemovedInTheDarkShowsThePlayersAgain) {
  auto* eclipse = world.Create<SolarEclipseEntity>(SolarEclipseEntity::kTypeId);
  world.Run(4, 1000);
  ASSERT_EQ(world.CountOf(EyesEntity::kTypeId), 2u);
  world.messages.Clear();
  eclipse->SetAlive(false);
  world.Step(16);
  EXPECT_EQ(Sides(MSG_SHOW_PLAYER), 0b101);
  EXPECT_EQ(world.CountOf(EyesEntity::kTypeId), 0u);
}

}  // namespace
