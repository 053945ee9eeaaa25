// The game values that the front end's game set-up, saves and progress read
// and write (the store registers them at start-up; the front end adds the
// few it sets that may be missing), and the application's sound switches.
#pragma once

#include <cstdint>

#include "app/GameApp.h"
#include "tasks/GameDataStore.h"

namespace frontend_values {

constexpr int kLanguage = 99;
constexpr int kPlayerTakesPart = 1000005;    // + player 0-3: 0, or the team 1 or 2
constexpr int kPlayerIsPerson = 1000009;     // + player 0-3
constexpr int kVersusComputer = 1000010;     // player 1 a person (1) or the computer (0)
constexpr int kPlayerOfSide = 1000013;       // + side 0-3
constexpr int kCharacterOption = 1000017;
constexpr int kSoundOption = 1000201;
constexpr int kRounds = 1000202;
constexpr int kFarNode = 1000204;            // -1 while no route is under way
constexpr int kRouteIndex = 1000206;
constexpr int kControlScheme = 1000209;      // player 1's scheme, 0 or 1
constexpr int kDefaultWaterLevel = 2000001;  // float
constexpr int kPlayFieldLimits = 4000100;    // + 0-3, floats
constexpr int kWaterMode = 5000003;          // 1 one field, 2 two halves
constexpr int kGameStarting = 5000008;
constexpr int kStartValues[] = {5001103, 5001108, 5001109, 5001110};
constexpr int kPlayerTask = 8000001;         // + side 0-3: the side's Player Task (0: free)
constexpr int kGameType = 8000006;
constexpr int kMusicLevel = 8000010;
constexpr int kWaterSettled = 8000011;
constexpr int kLevelFile = 8000012;          // text
constexpr int kModeName = 8000017;           // text
constexpr int kWeaponFile = 8000018;         // text
constexpr int kChosenIndex = 10000001;       // the mode's index or the mission's number

// The int game value, or the fallback when it is missing.
inline int32_t ReadInt(int id, int32_t fallback) {
  int32_t value = fallback;
  if (g_GameDataStore) g_GameDataStore->GetInt(id, &value);
  return value;
}

// The float game value, or the fallback when it is missing.
inline float ReadFloat(int id, float fallback) {
  float value = fallback;
  if (g_GameDataStore) g_GameDataStore->GetFloat(id, &value);
  return value;
}

// Adds or sets the int game value (not persistent when added).
inline void WriteInt(int id, int32_t value) {
  if (g_GameDataStore) g_GameDataStore->SetValue(GameDataStore::kKindInt, id, false, &value);
}

// The application's music is on (also without an application).
inline bool MusicOn() { return !(g_GameApp && !g_GameApp->m_MusicOn); }
// The application runs without sound.
inline bool SoundOff() { return g_GameApp && g_GameApp->m_NoSound; }

}  // namespace frontend_values
