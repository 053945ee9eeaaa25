// The short-lived emitters and the game-over display: the cadence and
// count of the steam, smoke and particle-emitter bursts, their records, the
// star's flight, and the game-over text's growth, colour pulse and the
// screen it asks for by game type.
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

TEST_F(EmittersTest, TheGameOverTextPeaksAtThreeSecondsAndEndsTheGameAtSix) {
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

    world.Run(30, 100);
    EXPECT_EQ(world.messages.Count(MSG_MUSIC_END_OF_ROUND), 1);
    EXPECT_NEAR(over->GetTextScale(), 1 + 1.5f * 3, 1e-4f);
    const Rgba fill = ToRgba(text->GetColour());
    const Rgba outline = ToRgba(text->GetSecondColour());
    const Rgba fillPeak = {255, 220, 255, 255};
    const Rgba outlinePeak = {255, 100, 100, 128};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(fill[i], fillPeak[i], 1) << i;
      EXPECT_NEAR(outline[i], outlinePeak[i], 1) << i;
    }
    world.Run(29, 100);
    // 100 ms before the end: next to the start colours again.
    EXPECT_NEAR(text->GetColour()[0], 25 + 230 / 30, 1);
    EXPECT_NEAR(text->GetSecondColour()[3], 128 / 30, 1);
    EXPECT_NEAR(text->GetScale().x, 1 + 1.5f * 5.9f, 1e-3f);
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

}  // namespace
