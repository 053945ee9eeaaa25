// The Weather Task (task type 1108, "Weather Task", built without a parent):
// starts one weather at a time against a player when the weather utility
// (or a game-mode script's STARTWEATHER) asks, and knows which weather runs.
// The weathers are entities: the rain cloud (1143) and the lightning cloud
// (1148), started over the target with CloudEntity::Start; the leaf
// generator (1151); the fog generator (1150), started with
// FogGeneratorEntity::SetMode and the target; the solar eclipse (1140). Each
// posts MSG_WEATHER_ENDED when it is deleted.
//
// Messages:
//   2302 logs "Weather Task posting to go away \n" and posts its deletion.
//   24004 (param the caller) while no weather is active: the target becomes
//     the caller's opponent (0 -> 1, 1 -> 0, 2 -> 3 with four players
//     (game value 5000008) and 1 otherwise, 3 -> 2; another caller keeps the
//     target) and a random weather starts: r = the runtime's random number
//     modulo 6, drawn again while it is 4: 0 rain, 1 lightning, 2 leaves,
//     3 fog, 5 eclipse (one in five each).
//   24003 (a weather ended): MSG_MUSIC_SPECIAL_CONDITION_ENDS, no weather
//     active, every weather forgotten.
//   24005: *data (bool) = whether a weather is active.
//   21001 (a boat sank) with param the target: the cloud leaves and the
//     eclipse ends.
//   24024 (param a player): *data (int) = 4 while a meteor generator
//     (1149) exists, else 5 for an eclipse, 2 for a leaf generator, 0 for a
//     rain cloud over that player, 1 for a lightning cloud over that
//     player, 3 for a fog generator against that player, else 7.
//
// Changes from the plain design:
// - The weathers are held by EntityRef, so one deleted without its end
//   message (a purge) is never reached through a dangling pointer.
// - A weather counts as active only when its entity was made: a start that
//   made nothing would otherwise have blocked every later weather, as no
//   end message would ever come.
#pragma once

#include "entities/EntityRef.h"
#include "tasks/Task.h"

class WeatherTask : public Task {
 public:
  static constexpr int kTypeId = 1108;
  enum Weather : int {
    kRain = 0,
    kLightning = 1,
    kLeaves = 2,
    kFog = 3,
    kMeteors = 4,
    kEclipse = 5,
    kNoWeather = 7,
  };
  static constexpr int kMeteorGeneratorType = 1149;
  static constexpr int kPlayersValue = 5000008;

  WeatherTask();

  void HandleMessage(Message* message) override;

  // A weather of the random draw: r = zwin_rand() % 6 until r is not 4.
  static int DrawWeather();
  // The opponent of the caller for the number of players; -1 when the
  // caller is none of 0-3.
  static int OpponentOf(int caller, int players);

  int GetTarget() const { return m_target; }
  bool IsActive() const { return m_active; }
  BaseEntity* GetCloud() const { return m_cloud.Get(); }
  BaseEntity* GetEclipse() const { return m_eclipse.Get(); }
  BaseEntity* GetLeaves() const { return m_leaves.Get(); }
  BaseEntity* GetFog() const { return m_fog.Get(); }
  // What 24024 answers for the player.
  int GetWeatherKind(int player) const;

 private:
  void StartWeather();

  int m_target = -1;
  EntityRef m_cloud;
  EntityRef m_eclipse;
  EntityRef m_leaves;
  EntityRef m_fog;
  bool m_active = false;
};
