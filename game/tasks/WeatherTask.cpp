/*
 * Runs one weather at a time against a target player. A start message picks the caller's opponent
 * as target and a random weather. StartWeather then creates the matching entity and keeps it in
 * one of four entity references. The end message clears all four references. m_active blocks new
 * starts and is set only when an entity was actually made. GetWeatherKind reads the same
 * references to say which weather affects a given player.
 */
#include "tasks/WeatherTask.h"

#include "ZuvLog.h"
#include "entities/CloudEntity.h"
#include "entities/FogGeneratorEntity.h"
#include "entities/LeafGeneratorEntity.h"
#include "entities/SolarEclipseEntity.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/TaskRegistry.h"
#include "win/kernel.h"

namespace {
// The factory ignores both arguments, so the task is built without a parent.
const TaskRegistration c_registration(WeatherTask::kTypeId,
                                      [](GameRoot*, int) -> Task* { return new WeatherTask; });
}  // namespace

WeatherTask::WeatherTask() { SetName("Weather Task"); }

int WeatherTask::DrawWeather() {
  int r;
  // Redraws while the result is kMeteors, so only 0-3 and 5 come back. For example, draws of 4
  // then 3 return 3 (fog).
  do {
    r = zwin_rand() % 6;
  } while (r == kMeteors);
  return r;
}

int WeatherTask::OpponentOf(int caller, int players) {
  switch (caller) {
    case 0:
      return 1;
    case 1:
      return 0;
    case 2:
      // Caller 2 faces player 3 only with four or more players. With players 3 (or 0 when the
      // store gave nothing) it faces player 1.
      return players >= 4 ? 3 : 1;
    case 3:
      return 2;
    default:
      // HandleMessage keeps the previous target when it gets -1.
      return -1;
  }
}

void WeatherTask::StartWeather() {
  switch (DrawWeather()) {
    case kRain:
      // A failed creation leaves the reference empty, and m_active then stays false.
      if (auto* cloud = CreateEntityOf<RainCloudEntity>(RainCloudEntity::kTypeId)) {
        cloud->Start(m_target);
        m_cloud = cloud;
      }
      break;
    case kLightning:
      if (auto* cloud = CreateEntityOf<LightningCloudEntity>(LightningCloudEntity::kTypeId)) {
        cloud->Start(m_target);
        m_cloud = cloud;
      }
      break;
    case kLeaves:
      m_leaves = CreateEntityOf<LeafGeneratorEntity>(LeafGeneratorEntity::kTypeId);
      break;
    case kFog:
      if (auto* fog = CreateEntityOf<FogGeneratorEntity>(FogGeneratorEntity::kTypeId)) {
        // GetWeatherKind compares the fog's mode with the asked player, so the mode carries the
        // target.
        fog->SetMode(m_target);
        m_fog = fog;
      }
      break;
    // DrawWeather never returns kMeteors, so this branch only ever handles kEclipse (5).
    default:
      m_eclipse = CreateEntityOf<SolarEclipseEntity>(SolarEclipseEntity::kTypeId);
      break;
  }
  // When nothing was created, the task stays inactive, so the next start message can try again.
  m_active = m_cloud || m_leaves || m_fog || m_eclipse;
}

int WeatherTask::GetWeatherKind(int player) const {
  GameRoot::EntityIterator it;
  // Any meteor generator in the game takes precedence over this task's own weathers.
  if (g_GameRoot && g_GameRoot->FindFirstEntity(it, kMeteorGeneratorType)) return kMeteors;
  // Eclipse and leaves answer for every player; a cloud or fog answers only for the player it
  // targets.
  if (m_eclipse) return kEclipse;
  if (m_leaves) return kLeaves;
  if (auto* cloud = m_cloud.Get<CloudEntity>(); cloud && cloud->GetSide() == player) {
    if (cloud->GetTypeId() == RainCloudEntity::kTypeId) return kRain;
    if (cloud->GetTypeId() == LightningCloudEntity::kTypeId) return kLightning;
  }
  if (auto* fog = m_fog.Get<FogGeneratorEntity>(); fog && fog->GetMode() == player) return kFog;
  return kNoWeather;
}

void WeatherTask::HandleMessage(Message* message) {
  switch (message->id) {
    case MSG_GAME_TASKS_GO_AWAY:
      g_GlobalApp_LogContext.Info() << "Weather Task posting to go away \n";
      PostMessage(MSG_DELETE_TASK, 0, this);
      break;
    case MSG_START_WEATHER: {
      // A start that arrives during a weather is dropped, not queued.
      if (m_active) break;
      int players = 0;
      if (g_GameDataStore) g_GameDataStore->GetInt(kPlayersValue, &players);
      const int opponent = OpponentOf(message->param, players);
      if (opponent >= 0) m_target = opponent;
      StartWeather();
      break;
    }
    case MSG_WEATHER_ENDED:
      SendMessage(MSG_MUSIC_SPECIAL_CONDITION_ENDS, 0, nullptr);
      m_active = false;
      m_cloud.Reset();
      m_eclipse.Reset();
      m_leaves.Reset();
      m_fog.Reset();
      break;
    case MSG_IS_WEATHER_ACTIVE:
      if (message->data) *static_cast<bool*>(message->data) = m_active;
      break;
    case MSG_BOAT_SUNK:
      // Only the target's boat ends the weather early. Leaves and fog keep running.
      if (message->param != m_target) break;
      if (auto* cloud = m_cloud.Get<CloudEntity>()) cloud->Leave();
      if (auto* eclipse = m_eclipse.Get<SolarEclipseEntity>()) eclipse->End();
      break;
    case MSG_GET_WEATHER_KIND:
      if (message->data) *static_cast<int32_t*>(message->data) = GetWeatherKind(message->param);
      break;
    default:
      break;
  }
}
