/*
 * Carries out each utility's effect inside its StartCharging, and also runs the phone call's ring
 * and fuse. Each StartCharging returns at once unless CanUse holds. A blocked effect ends in
 * Refuse. Otherwise the effect is triggered through game-root messages, new entities or unowned
 * timers, and SpendUse follows. A utility's text goes over half `side & 1`, or the middle for 2.
 * Static registrations tie each weapon type id to a factory that builds a new default weapon. The
 * phone rings from MakeReady, and Update counts down its fuse. A Fire that spends the use ends the
 * call; otherwise the fuse runs out and the phone explodes.
 */
#include "weapons/UtilityWeapons.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/IAudioResources.h"
#include "entities/CharacterEntity.h"
#include "entities/FallingObjectEntity.h"
#include "entities/FloatingEntity.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "weapons/ExplosionEntity.h"
#include "weapons/ShieldEntity.h"
#include "weapons/TorpedoMissile.h"

namespace {
// The int argument is ignored; each call returns a freshly constructed weapon.
template <class T>
BaseEntity* Make(int) {
  return new T();
}
const EntityRegistration c_seaMonster({SeaMonsterWeapon::kTypeId}, &Make<SeaMonsterWeapon>);
const EntityRegistration c_weather({WeatherWeapon::kTypeId}, &Make<WeatherWeapon>);
const EntityRegistration c_reverse({ReverseWeapon::kTypeId}, &Make<ReverseWeapon>);
const EntityRegistration c_timeStop({TimeStopWeapon::kTypeId}, &Make<TimeStopWeapon>);
const EntityRegistration c_waterBalance({WaterBalanceWeapon::kTypeId}, &Make<WaterBalanceWeapon>);
const EntityRegistration c_boatRepair({BoatRepairWeapon::kTypeId}, &Make<BoatRepairWeapon>);
const EntityRegistration c_piranha({PiranhaWeapon::kTypeId}, &Make<PiranhaWeapon>);
const EntityRegistration c_fishFood({FishFoodWeapon::kTypeId}, &Make<FishFoodWeapon>);
const EntityRegistration c_sailorsDelight({SailorsDelightWeapon::kTypeId},
                                          &Make<SailorsDelightWeapon>);
const EntityRegistration c_shield({ShieldWeapon::kTypeId}, &Make<ShieldWeapon>);
const EntityRegistration c_doubleDamage({DoubleDamageWeapon::kTypeId}, &Make<DoubleDamageWeapon>);
const EntityRegistration c_torpedo({TorpedoWeapon::kTypeId}, &Make<TorpedoWeapon>);
const EntityRegistration c_speedUp({SpeedUpWeapon::kTypeId}, &Make<SpeedUpWeapon>);
const EntityRegistration c_ghostCrates({GhostCratesWeapon::kTypeId}, &Make<GhostCratesWeapon>);
const EntityRegistration c_mine({MineWeapon::kTypeId}, &Make<MineWeapon>);
const EntityRegistration c_phoneCall({PhoneCallWeapon::kTypeId}, &Make<PhoneCallWeapon>);

// These water ids are the params for the water-level queries and settings, one for each half.
constexpr int kLeftWater = 1326;
constexpr int kRightWater = 1327;
// This is the height at which fish food and Sailors Delight are created, with kStill as their zero
// rotation and velocity.
constexpr float kDropY = 270.0f;
const ZVector3 kStill(0.0f, 0.0f, 0.0f);

// The amount the phone's blast costs its holder's boat (the sent data
// points at it).
int c_phoneDamage = PhoneCallWeapon::kDamage;
}  // namespace

void SeaMonsterWeapon::StartCharging() {
  if (!CanUse()) return;
  // Short-circuiting means the havoc query is sent only when no sea monster is out.
  if (AskFlag(MSG_IS_SEA_MONSTER_ACTIVE, 0) || IsHavocModeActive()) return Refuse();
  Send(MSG_START_SEA_MONSTER, GetTargetSide());
  SpendUse();
}

void WeatherWeapon::StartCharging() {
  if (!CanUse()) return;
  if (AskFlag(MSG_IS_WEATHER_ACTIVE, 0) || IsHavocModeActive()) return Refuse();
  Post(MSG_START_WEATHER, m_side);
  SpendUse();
}

void ReverseWeapon::StartCharging() {
  if (!CanUse()) return;
  // The target is fixed once, so the query, all three timers and the text all use the same side.
  const int target = GetTargetSide();
  // The question itself turns the controls round when they were not.
  if (AskFlag(MSG_REVERSE_CONTROLS_ON, target)) return Refuse();
  Send(MSG_MUSIC_CONTROLS_REVERSED, 0);
  ArmTimer(8000, MSG_REVERSE_CONTROLS_ENDING, target);
  ArmTimer(10000, MSG_REVERSE_CONTROLS_OFF, target);
  ArmTimer(10000, MSG_MUSIC_SPECIAL_CONDITION_ENDS, 0);
  // `target & 1` folds sides 2 and 3 onto halves 0 and 1, so target 3 shows the text over the
  // right half.
  ShowGameText(target & 1, kTextValue);
  SpendUse();
}

void TimeStopWeapon::StartCharging() {
  if (!CanUse()) return;
  // This is the opponent's half: sides 0 and 2 give 1, and sides 1 and 3 give 0.
  const int half = 1 - (m_side & 1);
  // The sinking check asks about the user's own side, while the freeze checks ask about the
  // opponent's half.
  if (IsHavocModeActive() || AskFlag(MSG_IS_FROZEN, half) || AskFlag(MSG_IS_BOAT_SINKING, m_side)) {
    return Refuse();
  }
  Send(MSG_FREEZE_SIDE, half);
  Post(MSG_MUSIC_WATER_FREEZE, 0);
  ArmTimer(15000, MSG_UNFREEZE_SIDE, half);
  ArmTimer(13000, MSG_FREEZE_ENDING, half);
  ArmTimer(15000, MSG_MUSIC_SPECIAL_CONDITION_ENDS, 0);
  SpendUse();
  ShowGameText(half, kTextValue);
}

void WaterBalanceWeapon::StartCharging() {
  if (!CanUse()) return;
  // NaN marks a level the query left unwritten, because an answer writes into the float.
  float right = std::numeric_limits<float>::quiet_NaN();
  float left = std::numeric_limits<float>::quiet_NaN();
  Send(MSG_GET_WATER_LEVEL, kRightWater, &right);
  Send(MSG_GET_WATER_LEVEL, kLeftWater, &left);
  // A half nobody answers for shares the other's water.
  if (std::isnan(right)) right = left;
  if (std::isnan(left)) left = right;
  if (!std::isnan(left)) {
    float mean = (left + right) * 0.5f;
    Send(MSG_SET_WATER_LEVEL, kLeftWater, &mean);
    // Send hands the receiver a writable pointer, so the mean is worked out again instead of
    // reusing what the first send may have changed.
    mean = (left + right) * 0.5f;
    Send(MSG_SET_WATER_LEVEL, kRightWater, &mean);
  }
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("WaterBalanceUtility", nullptr);
  SpendUse();
  ShowGameText(2, kTextValue);
}

void BoatRepairWeapon::StartCharging() {
  if (!CanUse()) return;
  // The cast yields null if creation fails or makes no FloatingEntity. Then nothing surfaces, but
  // the music still plays and the use is still spent.
  auto* buoy = dynamic_cast<FloatingEntity*>(CreateEntity(HealthBuoyEntity::kTypeId));
  Post(MSG_MUSIC_REPAIR_DOCK_APPEARS, 0);
  if (buoy) buoy->Surface(m_side & 1);
  // The finished state is set before the use is spent.
  m_state = kWeaponStateFinished;
  SpendUse();
}

void PiranhaWeapon::StartCharging() {
  if (!CanUse()) return;
  if (IsHavocModeActive()) return Refuse();
  const int target = GetTargetSide();
  Send(MSG_PIRANHAS_ON, target);
  ArmTimer(10000, MSG_PIRANHAS_OFF, target);
  ShowGameText(target & 1, kTextValue);
  SpendUse();
}

void FishFoodWeapon::StartCharging() {
  if (!CanUse()) return;
  // RandomX(true) gives a negative x. An even side, 0 or 2, therefore drops the food on the left
  // half.
  CreateEntityAt(FishFoodEntity::kTypeId, ZVector3(RandomX((m_side & 1) == 0), kDropY, 0.0f),
                 kStill, kStill);
  SpendUse();
}

void SailorsDelightWeapon::StartCharging() {
  if (!CanUse()) return;
  // The food falls by the target's half, not the user's: target 1 gives a positive x, on the
  // right.
  const bool left = (GetTargetSide() & 1) == 0;
  BaseEntity* entity = CreateEntityAt(SailorsDelightEntity::kTypeId,
                                      ZVector3(RandomX(left), kDropY, 0.0f), kStill, kStill);
  if (auto* delight = dynamic_cast<SailorsDelightEntity*>(entity)) delight->Deploy();
  SpendUse();
  Post(MSG_MUSIC_VINDALOO, 0);
}

void ShieldWeapon::StartCharging() {
  if (!CanUse()) return;
  if (auto* shield = dynamic_cast<ShieldEntity*>(CreateEntity(ShieldEntity::kTypeId))) {
    shield->ActivateForSide(m_side);
  }
  m_state = kWeaponStateFinished;
  SpendUse();
}

void DoubleDamageWeapon::StartCharging() {
  if (!CanUse()) return;
  int duration = 0;
  // The duration stays 0 when there is no data store or the value is missing, and a negative one
  // is raised to 0.
  if (g_GameDataStore) g_GameDataStore->GetInt(kDurationValue, &duration);
  duration = std::max(duration, 0);
  // Both players of the user's half that take part.
  for (int player = m_side & 1; player < 4; player += 2) {
    if (!IsPlayerActive(player)) continue;
    // A refusal here leaves in place any timers already armed for an earlier player of the loop.
    if (AskFlag(MSG_DAMAGE_FACTOR_ON, player)) return Refuse();
    // A 10000 ms duration warns at 8000 ms and ends at 10000 ms. A 1500 ms duration warns at once.
    ArmTimer(std::max(duration - kEndingBeforeMs, 0), MSG_DAMAGE_FACTOR_ENDING, player);
    ArmTimer(duration, MSG_DAMAGE_FACTOR_OFF, player);
  }
  ShowPickupText(m_side & 1, "2X");
  SpendUse();
  Post(MSG_MUSIC_DOUBLE_DAMAGE, 0);
}

void TorpedoWeapon::StartCharging() {
  if (!CanUse()) return;
  if (IsHavocModeActive()) return Refuse();
  const int target = GetTargetSide();
  // If the cast fails, no torpedo runs, yet the text shows and the use is spent.
  if (auto* torpedo = dynamic_cast<TorpedoMissile*>(CreateEntity(TorpedoMissile::kTypeId))) {
    torpedo->Launch(m_side, target);
  }
  ShowGameText(target & 1, kTextValue);
  SpendUse();
}

void SpeedUpWeapon::StartCharging() {
  if (!CanUse()) return;
  // The question itself turns the speed-up on when it was not.
  if (AskFlag(MSG_SPEED_UP_ON, m_side)) return Refuse();
  ArmTimer(8000, MSG_SPEED_UP_ENDING, m_side);
  ArmTimer(10000, MSG_SPEED_UP_OFF, m_side);
  ShowGameText(m_side & 1, kTextValue);
  SpendUse();
}

void GhostCratesWeapon::StartCharging() {
  if (!CanUse()) return;
  // The param is the user's half, not the user's side.
  Send(MSG_GHOST_CRATES, m_side & 1);
  ShowGameText(2, kTextValue);
  SpendUse();
  Post(MSG_MUSIC_INVISIBLE, 0);
}

void MineWeapon::StartCharging() {
  if (!CanUse()) return;
  if (IsHavocModeActive()) return Refuse();
  if (auto* mine = dynamic_cast<FloatingEntity*>(CreateEntity(MineEntity::kTypeId))) {
    // The mine surfaces on the opponent's half: side 0 or 2 puts it on half 1.
    mine->Surface(1 - (m_side & 1));
  }
  SpendUse();
}

// --- PhoneCallWeapon ---

PhoneCallWeapon::~PhoneCallWeapon() { StopRing(); }

// A handle of 0 means no ring is playing. Resetting it makes repeated calls, from Fire, Update,
// MakeReady and the destructor, harmless.
void PhoneCallWeapon::StopRing() {
  if (m_ringSound != 0 && g_AudioResourceManager) g_AudioResourceManager->StopSound(m_ringSound);
  m_ringSound = 0;
}

// m_fuseMs is not reset here, so a second MakeReady carries on the countdown already under way.
void PhoneCallWeapon::MakeReady() {
  m_ringing = true;
  StopRing();  // a second MakeReady rings once, not twice
  const CharacterEntity* owner = GetOwner();
  // The ring plays at the owner when there is one, and otherwise at the weapon's own position.
  const ZVector3 at = owner ? owner->GetPosition() : m_position;
  if (g_AudioResourceManager) m_ringSound = g_AudioResourceManager->PlaySound("ObrinCall", &at);
  BaseWeapon::MakeReady();
}

void PhoneCallWeapon::Fire() {
  // UtilityWeapon::Fire spends a use only when one is left, so a drop in the count is the sign the
  // call was answered.
  const int usesBefore = m_usesLeft;
  UtilityWeapon::Fire();
  if (m_usesLeft < usesBefore) {
    // Answered.
    m_ringing = false;
    StopRing();
  }
}

void PhoneCallWeapon::Update(int ms) {
  if (m_ringing) {
    // The fuse counts down only while ringing, and it must go below 0. With 16 ms frames, 1500
    // reaches -4 on the 94th frame.
    m_fuseMs -= ms;
    // Checking the uses stops a second explosion after the use has been spent.
    if (m_fuseMs < 0 && m_usesLeft != 0) {
      --m_usesLeft;
      m_ringing = false;
      StopRing();
      const CharacterEntity* owner = GetOwner();
      const ZVector3 at = owner ? owner->GetPosition() : m_position;
      const ZVector3 rotation = owner ? owner->GetRotation() : m_rotation;
      const ZVector3 velocity = owner ? owner->GetVelocity() : m_velocity;
      BaseEntity* entity = CreateEntityAt(ExplosionEntity::kTypeId, at, rotation, velocity);
      // The explosion starts only when creation gives an ExplosionEntity, but the boat damage is
      // sent either way.
      if (auto* explosion = dynamic_cast<ExplosionEntity*>(entity)) {
        explosion->Start(3, at.x, at.y, at.z, m_side, static_cast<uint8_t>(m_colour), 1.0f);
      }
      m_state = kWeaponStateFired;
      // The data is the address of the file-scope amount, which stays valid for the synchronous
      // send.
      Send(MSG_BOAT_DAMAGE, m_side, &c_phoneDamage);
    }
  }
  // The base update runs every frame, whether or not the phone is ringing.
  BaseWeapon::Update(ms);
}
