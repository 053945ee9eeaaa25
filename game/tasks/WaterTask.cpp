/*
 * Keeps the sea as one or two WaterEntity objects held in m_water. With a single sea both slots
 * hold the same entity, so GetWater(0) and GetWater(1) return the same pointer and Waters() yields
 * it only once. BuildWater kills the held waters, makes new ones from the sides game value and
 * publishes them and their targets in the game data store; MoveLevel and StoreLevel keep the
 * stored targets in step whenever a side's target moves. Update feeds each side's target into the
 * game-mode counters. The first time both waters reach their targets while the settled value is 0,
 * it starts the wave timer, whose ripple message HandleMessage turns into Wave.
 */
#include "tasks/WaterTask.h"

#include <cmath>

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/BackdropTheme.h"
#include "entities/GameMath.h"
#include "entities/PlayField.h"
#include "entities/WaterEntity.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameModeCounters.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/GameObjectValue.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/TaskRegistry.h"

namespace {
// The factory ignores both the root pointer and the int it is handed and builds a parentless
// WaterTask.
const TaskRegistration c_registration(WaterTask::kTypeId,
                                      [](GameRoot*, int) -> Task* { return new WaterTask; });

// Game data ids; StoreLevel writes side 1's target at kValueLeftLevel + 1, so the right level's id
// directly follows the left one.
constexpr int kValueSides = 5000003;
constexpr int kValueLeftLevel = 5000006;
constexpr int kValueSettled = 8000011;
constexpr int kValueDefaultLevel = 2000001;
constexpr int kValueLowerStep = 2000002;
constexpr int kValueLowestLevelSource = 2000005;
constexpr int kValueRaiseStep = 2000007;
constexpr int kValueLowestLevel = 2000009;
// The level about which block y-scales stretch the water.
constexpr float kScaleBase = 200.0f;
// Multiplies the squash both in ScaledLevel and in the factor compared against m_blockScale when
// the block y-scale message arrives.
constexpr float kScaleShrink = 0.95f;
// Stereo positions passed to PlaySound for the surge and wave sounds.
const ZVector3 kSurgePan(-320.0f, 0.0f, 0.0f);
const ZVector3 kWavePan(-160.0f, 0.0f, 0.0f);

// Starts from the fallback so that the fallback is what comes back when there is no game data
// store.
float GetFloatValue(int id, float fallback) {
  float value = fallback;
  if (g_GameDataStore) g_GameDataStore->GetFloat(id, &value);
  return value;
}

// Does nothing without a game data store, as do SetIntValue and every store access below.
void SetFloatValue(int id, float value) {
  if (g_GameDataStore) g_GameDataStore->SetValue(GameDataStore::kKindFloat, id, false, &value);
}

void SetIntValue(int id, int32_t value) {
  if (g_GameDataStore) g_GameDataStore->SetValue(GameDataStore::kKindInt, id, false, &value);
}

// Without a stored default level, the front-end level of -185 is used.
float DefaultLevel() { return GetFloatValue(kValueDefaultLevel, WaterTask::kFrontEndLevel); }

// A new water of the layout at the level (world y), or null.
WaterEntity* MakeWater(int layout, float level) {
  // The level arrives in world y but Init takes it relative to kPlayFieldFloorY.
  WaterEntity* water = CreateEntityOf<WaterEntity>(WaterEntity::kTypeId);
  if (water) water->Init(layout, level - kPlayFieldFloorY);
  return water;
}
}  // namespace

// The stored block scale starts as the bare squash, without the 0.95 factor that the block-scale
// message applies.
WaterTask::WaterTask() : m_blockScale(g_PlayFieldSquash) {
  SetName("Water Task");
  BuildWater();
  // With one sea the left water is the whole sea, so all of it starts at the front-end level.
  if (WaterEntity* left = GetWater(0)) left->SetLevel(kFrontEndLevel, true, false);
}

WaterTask::~WaterTask() {
  // A timer exists only once Update has seen both waters settle.
  if (m_waveTimer != -1) RemoveTimer(m_waveTimer);
}

WaterEntity* WaterTask::GetWater(int side) const {
  // side & 1 folds any int onto a slot: side 2 reads slot 0 and side 3 reads slot 1.
  return m_water[side & 1].Get<WaterEntity>();
}

bool WaterTask::HasTwoSides() const {
  WaterEntity* right = GetWater(1);
  // This is false with one sea, because both refs hold the same entity, and also false when the
  // right water has been purged.
  return right && right != GetWater(0);
}

// One sea gives a count of 1, so loops over the result never act twice on the same entity. Two
// halves give left then right, with a count of 2.
int WaterTask::Waters(WaterEntity* waters[2]) const {
  int count = 0;
  if (WaterEntity* left = GetWater(0)) waters[count++] = left;
  if (HasTwoSides()) waters[count++] = GetWater(1);
  return count;
}

float WaterTask::LevelOf(const WaterEntity& water) {
  return water.GetLevel() + water.GetPosition().y;
}

float WaterTask::TargetOf(const WaterEntity& water) {
  return water.GetTargetLevel() + water.GetPosition().y;
}

// Worked example with a squash of 1: v = -185 gives (-385) x 0.95 + 200 = -165.75.
float WaterTask::ScaledLevel(float v) {
  return (v - kScaleBase) * g_PlayFieldSquash * kScaleShrink + kScaleBase;
}

int WaterTask::SideOfCode(int code) {
  if (code == kLeftCode) return 0;
  if (code == kRightCode) return 1;
  return -1;
}

WaterEntity* WaterTask::WaterAt(float x) const {
  WaterEntity* right = GetWater(1);
  // x = 0 counts as the right side. With one sea both sides resolve to the same water.
  return x < 0.0f || !right ? GetWater(0) : right;
}

void WaterTask::StoreLevel(int side) {
  // Records the target rather than the current level, so a value read mid-move already shows where
  // the water is heading.
  if (WaterEntity* water = GetWater(side)) SetFloatValue(kValueLeftLevel + side, TargetOf(*water));
}

// The water then moves toward the new target over later frames rather than jumping, and the stored
// value follows the new target.
void WaterTask::MoveLevel(int side, float level) {
  WaterEntity* water = GetWater(side);
  if (!water) return;
  water->SetLevel(level, false, false);
  StoreLevel(side);
}

void WaterTask::ApplyGradient(WaterEntity* water) {
  // The gradient comes from the shared theme value, so a theme change shows only after a later
  // call such as this one.
  if (water && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetGradient(water->GetInstance(),
                                            GetThemeValue(kThemeWaterGradient));
  }
}

void WaterTask::BuildWater() {
  WaterEntity* old[2];
  // The old waters are collected before the refs are cleared; going through Waters ensures a
  // single sea is killed once, not twice.
  const int oldCount = Waters(old);
  for (int i = 0; i < oldCount; ++i) KillEntity(old[i]);
  m_water[0].Reset();
  m_water[1].Reset();

  // Without a stored value the count stays 1, and any value other than 2 builds one full-width
  // sea.
  int sides = 1;
  if (g_GameDataStore) g_GameDataStore->GetInt(kValueSides, &sides);
  const float level = DefaultLevel();
  WaterEntity* left;
  WaterEntity* right;
  if (sides == 2) {
    left = MakeWater(WaterEntity::kLayoutLeft, level);
    right = MakeWater(WaterEntity::kLayoutRight, level);
    // The left half gets its gradient here. The right one, or the single sea, gets it once below,
    // because with one sea right equals left.
    ApplyGradient(left);
  } else {
    left = right = MakeWater(WaterEntity::kLayoutFull, level);
  }
  ApplyGradient(right);
  m_water[0] = left;
  m_water[1] = right;

  if (g_GameDataStore) {
    // Both values are always written, so with one sea the left and right values name the same
    // entity.
    SetGameObjectValue(*g_GameDataStore, WaterEntity::kLeftWaterValue, left, kGameObjectWater);
    SetGameObjectValue(*g_GameDataStore, WaterEntity::kRightWaterValue, right, kGameObjectWater);
    StoreLevel(0);
    StoreLevel(1);
    // Clearing settled lets Update restart the wave timer once the new waters reach their targets.
    SetIntValue(kValueSettled, 0);
    float lowest = 0.0f;
    // The lowest level is copied only when its source value exists.
    if (g_GameDataStore->GetFloat(kValueLowestLevelSource, &lowest)) {
      SetFloatValue(kValueLowestLevel, lowest);
    }
  }
  WaterEntity* waters[2];
  const int count = Waters(waters);
  // Applied after the store writes, and once per distinct water.
  for (int i = 0; i < count; ++i) waters[i]->SetLevel(level, true, false);
}

void WaterTask::ResetLevels() {
  // Moves each water at once to the scaled default and reapplies the gradient.
  const float level = ScaledLevel(DefaultLevel());
  WaterEntity* waters[2];
  const int count = Waters(waters);
  for (int i = 0; i < count; ++i) {
    waters[i]->SetLevel(level, true, false);
    ApplyGradient(waters[i]);
  }
}

void WaterTask::Wave() {
  // Both numbers are drawn whatever the grid, so the sequence stays the same.
  const int column = zwin_rand();
  // The row is always taken from the first kWaveRows rows.
  const int row = zwin_rand() % kWaveRows;
  if (WaterEntity* left = GetWater(0)) {
    const int columns = left->GetHeightField().columns;
    // A water without a grid is skipped here, which keeps the modulo below from dividing by zero.
    if (columns > 0) {
      const int b = column % columns;
      left->DisturbCell(static_cast<unsigned>(b), static_cast<unsigned>(row), m_waveRadius[0],
                        m_waveStrength[0]);
      if (HasTwoSides()) {
        WaterEntity* right = GetWater(1);
        // Mirroring example: with 40 columns on each half, a raw draw of 97 gives b = 17 on the
        // left and column 22 on the right. A right half narrower than b would give a negative
        // index, which is skipped.
        const int mirrored = right->GetHeightField().columns - b - 1;
        if (mirrored >= 0) {
          right->DisturbCell(static_cast<unsigned>(mirrored), static_cast<unsigned>(row),
                             m_waveRadius[1], m_waveStrength[1]);
        }
      }
    }
  }
  if (!m_wavesSound || !g_AudioResourceManager) return;
  IAudioResources& audio = *g_AudioResourceManager;
  // Each of the two handles is restarted only once its sound has stopped, so this task never runs
  // more than two wave sounds at a time.
  for (int& sound : m_waveSounds) {
    if (audio.IsSoundPlaying(sound)) continue;
    sound = audio.PlaySound("Wave", &kWavePan);
    audio.SetSoundVolume(sound, kWaveVolume);
  }
}

void WaterTask::Update(int dt) {
  Task::Update(dt);
  const float scale = g_PlayFieldSquash;
  // A squash of 0 or a non-finite squash leaves the target unscaled, avoiding a division by zero.
  const bool scaled = scale != 0.0f && std::isfinite(scale);
  const auto counter = static_cast<int8_t>(g_WaterTaskCounter);
  for (int side = 0; side < 2; ++side) {
    WaterEntity* water = GetWater(side);
    if (!water) continue;
    float target = TargetOf(*water);
    // Worked example: a target of 100 with a squash of 0.5 gives (100 - 200) / 0.5 + 200 = 0.
    if (scaled) target = (target - kScaleBase) / scale + kScaleBase;
    ResetCounter(static_cast<uint8_t>(side), counter);
    // Each frame the counter is reset and then raised by the truncated target, so it holds that
    // value rather than accumulating. With one sea both sides report the same water.
    AddToCounter(static_cast<uint8_t>(side), counter, TruncToInt(target));
  }

  int settled = 1;
  // A missing settled value, or any nonzero value, ends the frame, so the timer starts only on the
  // transition from 0.
  if (!g_GameDataStore || !g_GameDataStore->GetInt(kValueSettled, &settled) || settled != 0) return;
  WaterEntity* left = GetWater(0);
  WaterEntity* right = GetWater(1);
  if (!left || !right) return;
  // The test uses exact float equality, so a water still easing toward its target keeps the timer
  // off.
  if (left->GetLevel() != left->GetTargetLevel() || right->GetLevel() != right->GetTargetLevel()) {
    return;
  }
  SetIntValue(kValueSettled, 1);
  if (m_waveTimer != -1) RemoveTimer(m_waveTimer);
  // Any earlier timer is removed first so that only one ever posts the ripple message.
  m_waveTimer = AddTimer(m_wavePeriod, MSG_WATER_RIPPLE, 1, 0);
}

void WaterTask::HandleMessage(Message* message) {
  void* data = message->data;
  switch (message->id) {
    case MSG_GAME_TASKS_GO_AWAY:
      // The sides value must be 1 before BuildWater runs so that the rebuild yields the single
      // front-end sea.
      SetIntValue(kValueSides, 1);
      SetThemeValue(kThemeWaterGradient, kFrontEndGradient);
      ApplyGradient(GetWater(0));
      BuildWater();
      m_blockScale = 1.0f;
      if (WaterEntity* left = GetWater(0)) left->SetLevel(kFrontEndLevel, true, false);
      m_waveStrength[0] = m_waveStrength[1] = 1.0f;
      break;

    case MSG_GET_WATER_LEVEL: {
      // An unknown side code writes nothing, leaving the caller's float as it was.
      const int side = SideOfCode(message->param);
      WaterEntity* water = side < 0 ? nullptr : GetWater(side);
      if (water && data) *static_cast<float*>(data) = LevelOf(*water);
      break;
    }
    case MSG_SET_WATER_LEVEL: {
      const int side = SideOfCode(message->param);
      if (side >= 0 && data) MoveLevel(side, *static_cast<const float*>(data));
      break;
    }
    case MSG_WATER_RIPPLE:
      if (!data) {
        Wave();
      } else {
        // {x, y, z, velocity x, y, z, radius}
        const auto* ripple = static_cast<const float*>(data);
        if (WaterEntity* water = WaterAt(ripple[0])) {
          // Only x, z and the radius are used; the velocity components are ignored.
          water->DisturbAt(ripple[0], ripple[2], ripple[6], 0.0f);
        }
      }
      break;
    case MSG_GET_WATER_HEIGHT: {
      if (!data) break;
      // {x, z, out y}
      auto* query = static_cast<float*>(data);
      // The out y is written only when a water exists.
      if (WaterEntity* water = WaterAt(query[0])) query[2] = water->GetHeightAt(query[0], query[1]);
      break;
    }
    case MSG_GET_WAVE_STRENGTH:
      // param & 1 means any param selects a half, with odd values selecting the right one.
      if (data) *static_cast<float*>(data) = m_waveStrength[message->param & 1];
      break;
    case MSG_SET_WAVE_STRENGTH:
      if (data) m_waveStrength[message->param & 1] = *static_cast<const float*>(data);
      break;
    case MSG_GET_WATER_DEPTH:
      // The depth always comes from the left water, whatever the side count.
      if (WaterEntity* left = GetWater(0); left && data) {
        *static_cast<float*>(data) = left->GetDepthExtent();
      }
      break;

    case MSG_MISSILE_IN_WATER: {
      // The water rises when a missile falls in on its own half.
      const int half = MessageDataToInt(data);
      int side = -1;
      // Trace with two halves: code 1326 with half 0 raises side 0, and code 1327 with half 1
      // raises side 1. Code 1326 with half 1 raises nothing. With one sea every missile raises
      // side 0.
      if (!HasTwoSides() || (message->param == kLeftCode && half == 0)) {
        side = 0;
      } else if (message->param == kRightCode && half == 1) {
        side = 1;
      }
      WaterEntity* water = side < 0 ? nullptr : GetWater(side);
      if (!water) break;
      // The step defaults to 0 when unset, in which case the target stays where it was but the
      // surge still sounds.
      MoveLevel(side, TargetOf(*water) + GetFloatValue(kValueRaiseStep, 0.0f));
      if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("WaterSurge", &kSurgePan);
      break;
    }
    case MSG_WATER_SET_SIDES:
      // A param of 1 gives one sea; any other value gives two halves.
      SetIntValue(kValueSides, message->param == 1 ? 1 : 2);
      BuildWater();
      break;
    case MSG_LOWER_WATER: {
      int side = -1;
      // Unlike the missile case there is no half check: the left code, or any code with one sea,
      // lowers side 0.
      if (message->param == kLeftCode || !HasTwoSides()) {
        side = 0;
      } else if (message->param == kRightCode) {
        side = 1;
      }
      WaterEntity* water = side < 0 ? nullptr : GetWater(side);
      if (water) MoveLevel(side, TargetOf(*water) - GetFloatValue(kValueLowerStep, 0.0f));
      break;
    }
    case MSG_WATER_FRONT_END:
      SetThemeValue(kThemeWaterGradient, kFrontEndGradient);
      // Only the left water changes, which with one sea is the whole sea.
      if (WaterEntity* left = GetWater(0)) {
        ApplyGradient(left);
        left->SetVisible(true);
        left->SetLevel(kFrontEndLevel, true, false);
      }
      m_wavesSound = true;
      break;
    case MSG_WATER_REPLACE: {
      WaterEntity* waters[2];
      const int count = Waters(waters);
      for (int i = 0; i < count; ++i) {
        const ZVector3& at = waters[i]->GetPosition();
        // Keeps x and y, zeroes z and pushes the new position to the graphics instance.
        waters[i]->SetPosition(at.x, at.y, 0.0f);
        if (g_GraphicalResourceManager) {
          g_GraphicalResourceManager->SetPosition(waters[i]->GetInstance(),
                                                  waters[i]->GetPosition());
        }
      }
      break;
    }
    case MSG_WATER_HIDE:
      m_wavesSound = false;
      // Only the left water is hidden; a separate right half stays visible.
      if (WaterEntity* left = GetWater(0)) left->SetVisible(false);
      break;

    case MSG_GME_WIN_CONDITION: {
      if (!data) break;
      const int side = static_cast<const GameModeEventParams*>(data)->ints[GameModeEventParams::kSide];
      // Sides 1 and 2 both name the right water, other values name none, and with one sea all
      // three resolve to the same water.
      WaterEntity* water = side == 0 ? GetWater(0) : (side == 1 || side == 2) ? GetWater(1) : nullptr;
      if (water) water->SetLevel(ScaledLevel(DefaultLevel()), false, true);
      break;
    }
    case MSG_GME_SET_BLOCK_Y_SCALE: {
      const float factor = g_PlayFieldSquash * kScaleShrink;
      // Example: going from a stored 0.95 to a factor of 0.475, a level of 100 becomes (100 - 200)
      // x 0.475 / 0.95 + 200 = 150. A stored scale of 0 skips the remap and avoids a division by
      // zero.
      if (factor != m_blockScale) {
        if (m_blockScale != 0.0f) {
          WaterEntity* waters[2];
          const int count = Waters(waters);
          for (int i = 0; i < count; ++i) {
            const float v = LevelOf(*waters[i]);
            waters[i]->SetLevel((v - kScaleBase) * factor / m_blockScale + kScaleBase, true, false);
          }
        }
        m_blockScale = factor;
      }
      // ResetLevels then puts every water at the scaled default level at once.
      ResetLevels();
      break;
    }
    case MSG_WATER_RESET_LEVEL:
      ResetLevels();
      break;
    case MSG_WATER_CLEAR_WAVES: {
      WaterEntity* waters[2];
      const int count = Waters(waters);
      // Each distinct water is cleared once.
      for (int i = 0; i < count; ++i) waters[i]->ClearWaves();
      break;
    }
    default:
      break;
  }
}
