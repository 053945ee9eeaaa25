// The Weather Task with the real weather entities in a test world: each
// weather started against the caller's opponent and ended by its entity,
// one weather at a time, the draw's odds, the target rule, the sinking of
// the target, the weather query and a start that makes nothing.
#include <map>
#include <memory>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ZuvLogCapture.h"
#include "entities/CloudEntity.h"
#include "entities/FogGeneratorEntity.h"
#include "entities/LeafGeneratorEntity.h"
#include "entities/MeteorGeneratorEntity.h"
#include "entities/SolarEclipseEntity.h"
#include "tasks/WeatherTask.h"
#include "win/kernel.h"

namespace {

// SetUp creates the task by message and keeps a pointer to it; the ASSERT ends the test at once if
// the root holds no Weather Task.
class WeatherTaskTest : public GameWorldTest {
 protected:
  void SetUp() override {
    world.root().SendMessage(MSG_CREATE_TASK, WeatherTask::kTypeId, nullptr);
    GameRoot::TaskIterator it;
    ASSERT_TRUE(world.root().FindFirstTask(it, WeatherTask::kTypeId));
    task = static_cast<WeatherTask*>(it.task);
  }
  void Send(int id, int param, void* data = nullptr) { world.root().SendMessage(id, param, data); }
  bool AskActive() {
    bool active = false;
    Send(MSG_IS_WEATHER_ACTIVE, 0, &active);
    return active;
  }
  // The kind starts at -1, so a player whom no weather answers reads as -1 rather than as a
  // weather.
  int AskKind(int player) {
    int32_t kind = -1;
    Send(MSG_GET_WEATHER_KIND, player, &kind);
    return kind;
  }
  // Seeds the runtime so that the next draw gives the weather.
  static void SeedFor(int weather) {
    // Tries seeds 1 to 999 for one whose first DrawWeather gives the weather, then seeds with it
    // again, so the next draw from the runtime generator repeats that weather.
    for (unsigned seed = 1; seed < 1000; ++seed) {
      zwin_srand(seed);
      if (WeatherTask::DrawWeather() == weather) {
        zwin_srand(seed);
        return;
      }
    }
    // FAIL only returns from this helper; the calling test goes on with whatever seed was set
    // last.
    FAIL() << "no seed draws " << weather;
  }
  // The weather ends as its entity goes: killed, reaped, its end delivered.
  void EndWeather(BaseEntity* weather) {
    // The entity is killed, then two 20 ms steps let it be reaped and its end reach the task.
    weather->SetAlive(false);
    world.Run(2, 20);
  }

  WeatherTask* task = nullptr;
};

TEST_F(WeatherTaskTest, EachWeatherStartsAgainstTheOpponentAndEndsWithItsEntity) {
  struct Case {
    int weather;
    int typeId;
    bool aimed;  // answered only for the target
  };
  // aimed is true for rain, lightning and fog, which answer the kind only for player 1, the
  // target; leaves and the eclipse answer for player 0 as well.
  const Case cases[] = {{WeatherTask::kRain, RainCloudEntity::kTypeId, true},
                        {WeatherTask::kLightning, LightningCloudEntity::kTypeId, true},
                        {WeatherTask::kLeaves, LeafGeneratorEntity::kTypeId, false},
                        {WeatherTask::kFog, FogGeneratorEntity::kTypeId, true},
                        {WeatherTask::kEclipse, SolarEclipseEntity::kTypeId, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weather);
    EXPECT_FALSE(AskActive());
    SeedFor(c.weather);
    // Caller 0 with the default number of players has opponent 1, the target checked below.
    Send(MSG_START_WEATHER, 0);
    EXPECT_EQ(task->GetTarget(), 1);
    EXPECT_TRUE(AskActive());
    const std::vector<BaseEntity*> made = world.EntitiesOf(c.typeId);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(AskKind(1), c.weather);
    EXPECT_EQ(AskKind(0), c.aimed ? WeatherTask::kNoWeather : c.weather);
    // Only the cloud weathers keep a side and a task cloud pointer; only fog has a mode.
    if (auto* cloud = dynamic_cast<CloudEntity*>(made[0])) {
      EXPECT_TRUE(cloud->IsStarted());
      EXPECT_EQ(cloud->GetSide(), 1);
      EXPECT_EQ(task->GetCloud(), cloud);
    }
    if (auto* fog = dynamic_cast<FogGeneratorEntity*>(made[0])) {
      EXPECT_EQ(fog->GetMode(), 1);
      EXPECT_TRUE(fog->IsStarted());
    }
    world.messages.Clear();
    EndWeather(made[0]);
    EXPECT_EQ(world.messages.Count(MSG_WEATHER_ENDED), 1);
    EXPECT_EQ(world.messages.Count(MSG_MUSIC_SPECIAL_CONDITION_ENDS), 1);
    EXPECT_FALSE(AskActive());
    EXPECT_EQ(AskKind(1), WeatherTask::kNoWeather);
    EXPECT_EQ(task->GetCloud(), nullptr);
    EXPECT_EQ(task->GetFog(), nullptr);
    // Five more steps let the fading fog banks go before the next case checks that no weather is
    // active.
    world.Run(5, 20);  // fog banks fade away
  }
}

TEST_F(WeatherTaskTest, ASecondStartWhileAWeatherRunsChangesNothing) {
  SeedFor(WeatherTask::kRain);
  // Caller 1 targets player 0; starts from callers 0, 2 and 3 would aim elsewhere, but neither the
  // target nor the number of entities changes.
  Send(MSG_START_WEATHER, 1);
  ASSERT_EQ(task->GetTarget(), 0);
  const size_t entities = world.root().GetEntities().size();
  for (int caller : {0, 2, 3}) Send(MSG_START_WEATHER, caller);
  EXPECT_EQ(task->GetTarget(), 0) << "not even the target";
  EXPECT_EQ(world.root().GetEntities().size(), entities);
}

TEST_F(WeatherTaskTest, TheDrawGivesWeathers0To3And5EquallyOften) {
  zwin_srand(12345);
  std::map<int, int> counts;
  constexpr int kDraws = 10000;
  // 10000 draws from seed 12345: meteors, value 4, never come out, and each of the other five
  // lands within 200 of 2000.
  for (int i = 0; i < kDraws; ++i) ++counts[WeatherTask::DrawWeather()];
  EXPECT_EQ(counts.count(WeatherTask::kMeteors), 0u) << "4 is drawn again";
  ASSERT_EQ(counts.size(), 5u);
  for (const auto& [weather, count] : counts) {
    EXPECT_NEAR(count, kDraws / 5, kDraws / 50) << weather;
  }
}

TEST_F(WeatherTaskTest, TheTargetIsTheCallersOpponent) {
  struct Case {
    int caller;
    int players;
    int opponent;
  };
  // With two players 0 and 1 face each other and caller 2 faces 1; with four, 2 and 3 face each
  // other; caller 4 of 4 or caller -1 gives -1.
  const Case cases[] = {{0, 2, 1}, {1, 2, 0}, {2, 2, 1}, {2, 4, 3},
                        {3, 4, 2}, {4, 4, -1}, {-1, 2, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(WeatherTask::OpponentOf(c.caller, c.players), c.opponent)
        << c.caller << " of " << c.players;
  }
  // Through the message, with the players of game value 5000008; a caller
  // outside 0-3 keeps the target.
  int32_t players = 4;
  // Four players make caller 2's opponent 3; caller 9 then keeps that target of 3 and still starts
  // the weather.
  world.store.SetValue(GameDataStore::kKindInt, WeatherTask::kPlayersValue, false, &players);
  SeedFor(WeatherTask::kLeaves);
  Send(MSG_START_WEATHER, 2);
  EXPECT_EQ(task->GetTarget(), 3);
  EndWeather(task->GetLeaves());
  SeedFor(WeatherTask::kLeaves);
  Send(MSG_START_WEATHER, 9);
  EXPECT_EQ(task->GetTarget(), 3);
  EXPECT_TRUE(AskActive());
}

TEST_F(WeatherTaskTest, TheTargetsSinkingSendsTheCloudAwayAndEndsTheEclipse) {
  SeedFor(WeatherTask::kLightning);
  Send(MSG_START_WEATHER, 0);
  auto* cloud = static_cast<CloudEntity*>(task->GetCloud());
  ASSERT_NE(cloud, nullptr);
  // The lightning started by caller 0 aims at player 1, so player 0's sinking leaves the cloud as
  // it is and only player 1's sends it away.
  Send(MSG_BOAT_SUNK, 0);
  EXPECT_NE(cloud->GetState(), CloudEntity::kLeaving) << "another player's boat";
  EXPECT_TRUE(AskActive());
  Send(MSG_BOAT_SUNK, 1);
  EXPECT_EQ(cloud->GetState(), CloudEntity::kLeaving);
  EndWeather(cloud);

  SeedFor(WeatherTask::kEclipse);
  Send(MSG_START_WEATHER, 1);
  auto* eclipse = static_cast<SolarEclipseEntity*>(task->GetEclipse());
  ASSERT_NE(eclipse, nullptr);
  world.Run(10, 20);
  // The eclipse started by caller 1 aims at player 0: player 1's sinking leaves it darkening,
  // player 0's turns it to brightening.
  Send(MSG_BOAT_SUNK, 1);
  EXPECT_EQ(eclipse->GetPhase(), SolarEclipseEntity::kDarkening);
  Send(MSG_BOAT_SUNK, 0);
  EXPECT_EQ(eclipse->GetPhase(), SolarEclipseEntity::kBrightening);
}

TEST_F(WeatherTaskTest, MeteorsAnswerForEveryPlayer) {
  EXPECT_EQ(AskKind(0), WeatherTask::kNoWeather);
  // A meteor generator made directly, not by the task, answers meteors for every player while the
  // task reports no active weather.
  world.Create(MeteorGeneratorEntity::kTypeId);
  EXPECT_EQ(AskKind(0), WeatherTask::kMeteors);
  EXPECT_EQ(AskKind(3), WeatherTask::kMeteors);
  EXPECT_FALSE(AskActive()) << "not the task's weather";
}

TEST_F(WeatherTaskTest, AStartThatMakesNoWeatherLeavesTheTaskFree) {
  std::vector<std::unique_ptr<ScopedEntityCreator>> none;
  for (int type : {RainCloudEntity::kTypeId, LightningCloudEntity::kTypeId,
                   LeafGeneratorEntity::kTypeId, FogGeneratorEntity::kTypeId,
                   SolarEclipseEntity::kTypeId}) {
    // While these creators are held, no weather entity comes out of a start and the task stays
    // inactive; once they are cleared, the next start succeeds.
    none.push_back(std::make_unique<ScopedEntityCreator>(type, nullptr));
  }
  Send(MSG_START_WEATHER, 0);
  EXPECT_FALSE(AskActive());
  none.clear();
  Send(MSG_START_WEATHER, 0);
  EXPECT_TRUE(AskActive());

  ZuvLogCapture log;
  // Unlike the water, the Weather Task leaves at the end of a game, logging that it posts to go
  // away.
  Send(MSG_GAME_TASKS_GO_AWAY, 0);
  world.Step(20);
  GameRoot::TaskIterator it;
  EXPECT_FALSE(world.root().FindFirstTask(it, WeatherTask::kTypeId));
  EXPECT_NE(log.Text().find("Weather Task posting to go away \n"), std::string::npos);
}

}  // namespace
