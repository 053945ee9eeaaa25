// The short-lived emitters and the game-over display: the cadence and
// count of the steam, smoke and particle-emitter bursts, their records, the
// star's flight, and the game-over text's growth up to the screen's
// margins, its colours held at their peak and the screen it asks for by
// game type.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "GameTestWorld.h"
#include "entities/GameOverEntity.h"
#include "entities/ParticleEmitterEntity.h"
#include "entities/ParticleParams.h"
#include "entities/SmokeEntity.h"
#include "entities/SteamEntity.h"
#include "frontend/Fonts.h"
#include "frontend/TextEntity.h"

namespace {

using Rgba = std::array<uint8_t, 4>;
Rgba ToRgba(const uint8_t* c) { return Rgba{c[0], c[1], c[2], c[3]}; }

class EmittersTest : public GameWorldTest {
 protected:
  // Steps at the frame time until no entity of the type is left (or the
  // limit), and gives the times at which bursts were sent.
  std::vector<int> RunBursts(int typeId, int ms, int limitMs) {
    std::vector<int> times;
    int t = 0;
    while (world.CountOf(typeId) != 0 && t < limitMs) {
      const int before = world.messages.Count(MSG_SPAWN_PARTICLES);
      world.Step(ms);
      t += ms;
      if (world.messages.Count(MSG_SPAWN_PARTICLES) > before) times.push_back(t);
    }
    gone = t;
    return times;
  }
  int gone = 0;
};

TEST_F(EmittersTest, SteamPuffsSevenTimesEvery48MsAndGoes) {
  auto* steam = world.Create<SteamEntity>(SteamEntity::kTypeId);
  ASSERT_NE(steam, nullptr);
  EXPECT_STREQ(steam->GetName(), "Steam");
  steam->SetPosition(-120, -200, 4);
  const std::vector<int> times = RunBursts(SteamEntity::kTypeId, 16, 2000);
  EXPECT_EQ(times, (std::vector<int>{48, 96, 144, 192, 240, 288, 336}));
  EXPECT_EQ(gone, 336);
  const ParticleParams* puff = world.messages.Of(MSG_SPAWN_PARTICLES)[0].Data<ParticleParams>();
  EXPECT_EQ(puff->position, ZVector3(-120, -170, 4));
  EXPECT_EQ(puff->resourceId, SteamEntity::kPuffSprite);
  EXPECT_EQ(puff->count, 3u);
  EXPECT_EQ(puff->flags, 0x1D05Cu);
  EXPECT_EQ(puff->lifetime, 1.5f);
  EXPECT_EQ(puff->velocity, ZVector3(0, 100, 0));
  EXPECT_EQ(puff->colour, ZVector4(1, 1, 1, 0.3f));
  EXPECT_EQ(puff->colourRate, ZVector4(1, 1, 1, -0.8f));
  EXPECT_EQ(puff->positionSpread, ZVector3(4, 0, 2));
  EXPECT_EQ(puff->velocitySpread, ZVector3(10, 40, 2));
  EXPECT_EQ(world.graphics.GetBin(SteamEntity::kPuffSprite), std::make_pair(19, 19));
}

TEST_F(EmittersTest, SmokePuffsSixTimesInNewGreys) {
  auto* smoke = world.Create<SmokeEntity>(SmokeEntity::kTypeId);
  ASSERT_NE(smoke, nullptr);
  EXPECT_STREQ(smoke->GetName(), "Smoke");
  smoke->SetPosition(30, 0, 0);
  const std::vector<int> times = RunBursts(SmokeEntity::kTypeId, 16, 2000);
  EXPECT_EQ(times, (std::vector<int>{64, 128, 192, 256, 320, 384}));
  EXPECT_EQ(world.graphics.GetBin(SmokeEntity::kPuffSprite), std::make_pair(33, 33));
  EXPECT_EQ(world.graphics.GetDepthWrite(SmokeEntity::kPuffSprite), 0);
  std::vector<float> greys;
  for (const RecordedMessage& m : world.messages.Of(MSG_SPAWN_PARTICLES)) {
    const ParticleParams* puff = m.Data<ParticleParams>();
    EXPECT_EQ(puff->position, ZVector3(30, 0, 0));
    EXPECT_EQ(puff->count, 1u);
    EXPECT_EQ(puff->flags, 0x1C058u);
    EXPECT_EQ(puff->colourRate, ZVector4(0.5f, 0.5f, 0.5f, -0.3f));
    const ZVector4& c = puff->colour;
    EXPECT_EQ(c.x, c.y);
    EXPECT_GE(c.x, 0.2f);
    EXPECT_LE(c.x, 0.4f);
    EXPECT_GE(c.z, c.x);
    EXPECT_LE(c.z, c.x + 0.3f + 1e-6f);
    EXPECT_GE(c.w, 0.5f);
    EXPECT_LE(c.w, 0.8f);
    greys.push_back(c.x);
  }
  EXPECT_NE(greys.front(), greys.back());
}

TEST_F(EmittersTest, AParticleEmitterFliesTwoSecondsAndTrailsTwelveBursts) {
  auto* emitter = world.Create<ParticleEmitterEntity>(ParticleEmitterEntity::kTypeId);
  ASSERT_NE(emitter, nullptr);
  EXPECT_STREQ(emitter->GetName(), "Particle Emitter");
  EXPECT_EQ(world.graphics.GetBin(ParticleEmitterEntity::kStarSprite), std::make_pair(19, 19));
  EXPECT_EQ(world.graphics.GetBin(ParticleEmitterEntity::kSparkleSprite), std::make_pair(19, 19));
  EXPECT_EQ(world.graphics.Get(emitter->GetInstance()).resourceId,
            ParticleEmitterEntity::kStarSprite);
  const ParticleParams& record = emitter->GetBurst();
  // The sparkles fade at -0.4 - k / 84 per second, k drawn once (0-63).
  const float k = (-0.4f - record.colourRate.w) / 0.011904762f;
  EXPECT_NEAR(k, std::round(k), 1e-3f);
  EXPECT_GE(std::round(k), 0.0f);
  EXPECT_LE(std::round(k), 63.0f);
  EXPECT_EQ(record.flags, 0x1C018u);
  EXPECT_EQ(record.count, 2u);

  emitter->SetPosition(0, 0, 0);
  emitter->SetVelocity(100, 200, 0);
  world.Step(16);
  // One step of the flight: gravity, damping, then the move.
  const float vx = 100 * 0.999f;
  const float vy = 200 - 0.016f * 300;
  EXPECT_NEAR(emitter->GetVelocity().x, vx, 1e-4f);
  EXPECT_NEAR(emitter->GetVelocity().y, vy, 1e-4f);
  EXPECT_TRUE(emitter->GetPosition().IsAlmostEqual(ZVector3(vx * 0.016f, vy * 0.016f, 0), 1e-4f));
  EXPECT_EQ(world.graphics.Get(emitter->GetInstance()).position, emitter->GetPosition());

  std::vector<int> times = RunBursts(ParticleEmitterEntity::kTypeId, 16, 5000);
  for (int& t : times) t += 16;
  std::vector<int> expected;
  for (int i = 1; i <= 12; ++i) expected.push_back(160 * i);
  EXPECT_EQ(times, expected);
  // Gone at the first update past 2000 ms.
  EXPECT_EQ(gone + 16, 2016);
  const auto bursts = world.messages.Of(MSG_SPAWN_PARTICLES);
  EXPECT_EQ(bursts.back().Data<ParticleParams>()->resourceId, ParticleEmitterEntity::kSparkleSprite);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

TEST_F(EmittersTest, TheGameOverTextHoldsItsPeakColoursAndEndsTheGameAtSix) {
  const ZString words("GAME OVER");
  world.store.SetValue(GameDataStore::kKindString, GameOverEntity::kTextValue, false, &words);
  struct Row {
    int gameType;
    int screen;
  };
  for (const Row& row : {Row{kGameTypeDebug, 15005}, Row{kGameTypeTournament, 15020},
                         Row{1, 15060}, Row{0, 15060}}) {
    SCOPED_TRACE(row.gameType);
    world.store.SetInt(kGameValueGameType, row.gameType);
    world.messages.Clear();
    auto* over = world.Create<GameOverEntity>(GameOverEntity::kTypeId);
    ASSERT_NE(over, nullptr);
    EXPECT_STREQ(over->GetName(), "Game Over");
    TextEntity* text = over->GetText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTypeId(), TextEntity::kTypeId);
    EXPECT_EQ(text->GetText(), "GAME OVER");
    EXPECT_EQ(text->GetAlignment(), TextEntity::kAlignCentre);
    EXPECT_EQ(text->GetPosition(), ZVector3(0, 0, 30));
    EXPECT_EQ(ToRgba(text->GetColour()), (Rgba{25, 255, 25, 1}));
    EXPECT_EQ(ToRgba(text->GetSecondColour()), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(text->GetScale(), ZVector3(1, 1, 1));

    // The peak colours from 1 s to 5 s; 100 ms before the end next to the
    // start colours again.
    const Rgba fillPeak = {255, 220, 255, 255};
    const Rgba outlinePeak = {150, 30, 40, 255};
    int steps = 0;
    for (int at : {10, 30, 50}) {
      SCOPED_TRACE(at * 100);
      world.Run(at - steps, 100);
      steps = at;
      EXPECT_EQ(ToRgba(text->GetColour()), fillPeak);
      EXPECT_EQ(ToRgba(text->GetSecondColour()), outlinePeak);
    }
    EXPECT_EQ(world.messages.Count(MSG_MUSIC_END_OF_ROUND), 1);
    world.Run(9, 100);
    EXPECT_NEAR(text->GetColour()[0], 25 + 230 / 10, 1);
    EXPECT_NEAR(text->GetColour()[3], 1 + 254 / 10, 1);
    EXPECT_NEAR(text->GetSecondColour()[3], 255 / 10, 1);
    EXPECT_EQ(world.messages.Count(MSG_END_OF_GAME_CLEANUP), 0);

    world.Step(100);
    EXPECT_EQ(world.CountOf(GameOverEntity::kTypeId), 0u);
    EXPECT_EQ(world.CountOf(TextEntity::kTypeId), 0u);
    world.Step(100);
    const std::vector<int> ids = world.messages.Ids();
    const auto cleanup = std::find(ids.begin(), ids.end(), MSG_END_OF_GAME_CLEANUP);
    ASSERT_NE(cleanup, ids.end());
    ASSERT_NE(cleanup + 1, ids.end());
    EXPECT_EQ(*(cleanup + 1), row.screen);
  }
}

// The fonts with every character 30 units after the one before it.
class GameOverGrowthTest : public EmittersTest {
 protected:
  void SetUp() override {
    InitFonts();
    g_FontKerning.Clear();
    for (int8_t& pair : g_FontKerning.pairs) pair = 30;
  }
  void TearDown() override { ResetFonts(); }
};

TEST_F(GameOverGrowthTest, TheGameOverTextGrowsUntilItFillsTheScreenBetweenItsMarginsAndHoldsThere) {
  // Words of 9, 15 and 42 characters: each grows by 1.5 a second from 1 (or
  // from its largest, when that is under 1) until its ink, outline and
  // all, spans the screen (640 units of the play field) less 40 units at
  // each side as the camera (the eye 500 units before the play field) sees
  // it at the words' depth, 30 units nearer, and holds that size to the
  // end.
  const float room = 560.0f * (500.0f - 30.0f) / 500.0f;
  for (const char* words : {"GAME OVER", "PARTIE TERMIN\xC3\x89" "E", "GAME OVER, GAME OVER, GAME OVER, GAME OVER"}) {
    SCOPED_TRACE(words);
    const ZString text(words);
    world.store.SetValue(GameDataStore::kKindString, GameOverEntity::kTextValue, false, &text);
    auto* over = world.Create<GameOverEntity>(GameOverEntity::kTypeId);
    ASSERT_NE(over, nullptr);
    TextEntity* shown = over->GetText();
    ASSERT_NE(shown, nullptr);
    const float ink = static_cast<float>(shown->GetWidth()) + 19.0f;  // half a letter at each end, outlines
    const float largest = over->GetLargestScale();
    EXPECT_NEAR(ink * largest, room, 0.01f);
    EXPECT_FLOAT_EQ(shown->GetScale().x, std::min(1.0f, largest));
    bool held = false;
    for (int ms = 100; ms < GameOverEntity::kShowMs; ms += 100) {
      world.Step(100);
      const float scale = shown->GetScale().x;
      ASSERT_NEAR(scale, std::min(1.0f + 1.5f * static_cast<float>(ms) / 1000.0f, largest), 1e-4f) << ms;
      ASSERT_LE(ink * scale, room + 0.01f) << ms;
      held |= scale == largest;
    }
    EXPECT_TRUE(held);
    world.Run(2, 100);
    EXPECT_EQ(world.CountOf(GameOverEntity::kTypeId), 0u);
  }
}

}  // namespace
