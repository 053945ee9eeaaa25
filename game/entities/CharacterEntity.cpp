/*
 * Runs a character that rides its boat. The constructor creates the model, boat, name and type
 * only for the Grub and Goat ids. It sizes the collision circle and a separate radius checker from
 * the character record and plays "Start". Each Update puts the character on the boat's tilted
 * seat, steers the aim, then runs animation, paddle sound, other sounds and the debug marker. Land
 * blocks and bazooka missiles knock the boat back, and missiles damage it. The boat and checker
 * are held by EntityRef and fetched on each use, so every path handles their absence. The
 * destructor kills the checker.
 */
#include "entities/CharacterEntity.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "ZuvLog.h"
#include "app/GameSwitches.h"
#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "app/ShiftDepth.h"
#include "entities/BlockContentsEntity.h"
#include "entities/BoatEntity.h"
#include "entities/BubbleEntity.h"
#include "entities/GameMath.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "weapons/BaseWeapon.h"
#include "weapons/RadiusCollisionChecker.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi / 2.0f;
constexpr float kDegreesToRadians = 0.017453292f;

// Game values the character reads.
constexpr int kValueFirstStartX = 4000100;
// This factor is read only for character id 4500005; it multiplies the 0.1 model scale.
constexpr int kValueModelScale = 2000008;
constexpr int kValueHitScore = 5001133;
constexpr int kValueHitDamage = 8000014;
constexpr int kScaledCharacterId = 4500005;

// Record words.
constexpr int kWordCollisionRadius = 27;
constexpr int kWordCheckerRadius = 28;
constexpr int kWordCheckerHeight = 29;
constexpr int kWordAimSpeed = 33;
constexpr int kWordSpringStiffness = 35;
constexpr int kWordSpringDamping = 37;
constexpr int kWordAimMode = 38;

// Other entities' types the character reacts to.
constexpr int kLandBlockType = 1116;
constexpr int kBazookaMissileType = 1316;
constexpr int kBlockContentsType = 1661;
constexpr int kGrenadeMissileType = 1319;
constexpr int kLateIdleType = 1204;
constexpr int kSteadyPaddleType = 1206;

// Every side but 0 gets this depth offset. It goes to the boat and is applied to the drawn copy in
// FollowBoat.
constexpr float kSideDepthOffset = -60.0f;
// Sideways knock-back speed from a land block that is not falling.
constexpr float kLandBlockPush = 20.0f;
constexpr float kIdleBubbleDepth = 50.0f;

BaseEntity* MakeCharacter(int characterId) { return new CharacterEntity(characterId); }

// Types whose character has no model, name or boat in this game.
template <int kType>
BaseEntity* RefuseCharacter(int) {
  g_GlobalApp_LogContext.Warning().PrintF("Character type %d has no model\n", kType);
  return nullptr;
}

// The cast is unchecked; it relies on the registry calling this only for entities of the
// registered character types.
int CharacterSide(const BaseEntity* entity) {
  return static_cast<const CharacterEntity*>(entity)->GetSide();
}

const EntityRegistration c_characters({1200, 1201, 1208}, &MakeCharacter, &CharacterSide);
const EntityRegistration c_without1202({1202}, &RefuseCharacter<1202>, &CharacterSide);
const EntityRegistration c_without1203({1203}, &RefuseCharacter<1203>, &CharacterSide);
const EntityRegistration c_without1204({1204}, &RefuseCharacter<1204>, &CharacterSide);
const EntityRegistration c_without1205({1205}, &RefuseCharacter<1205>, &CharacterSide);
const EntityRegistration c_without1206({1206}, &RefuseCharacter<1206>, &CharacterSide);
const EntityRegistration c_without1207({1207}, &RefuseCharacter<1207>, &CharacterSide);
const EntityRegistration c_without1209({1209}, &RefuseCharacter<1209>, &CharacterSide);

// Both differences point one way (both at least 0 or both below 0).
bool SameWay(float a, float b) { return (a >= 0.0f && b >= 0.0f) || (a < 0.0f && b < 0.0f); }

// The voice sample's suffix of a kind.
const char* VoiceSuffix(int kind, bool interrupted) {
  switch (kind) {
    case CharacterEntity::kVoiceWin:
    case CharacterEntity::kVoiceOpponentSunk:
      return "OpponentSunk";
    case CharacterEntity::kVoiceCombo:
      return "Combo";
    case CharacterEntity::kVoiceDamagedByOpponent:
      return "DamagedByOpp";
    case CharacterEntity::kVoiceDamagedBySelf:
      return "DamagedBySelf";
    case CharacterEntity::kVoicePain:
      return interrupted ? "PainShort" : "PainLong";
    case CharacterEntity::kVoiceLaugh:
      return "Laugh";
    case CharacterEntity::kVoiceAirStrike:
    case 8:
      return "Radio";
    default:
      return "";
  }
}

bool IsPlaying(int sound) {
  return sound != 0 && g_AudioResourceManager && g_AudioResourceManager->IsSoundPlaying(sound);
}

// The handle is zeroed even when there is no audio manager, so callers can always test it against
// 0 afterwards.
void StopSound(int32_t* sound) {
  if (*sound != 0 && g_AudioResourceManager) g_AudioResourceManager->StopSound(*sound);
  *sound = 0;
}
}  // namespace

// Aim target and aim angle both start at pi/4. Ids other than Grub and Goat get no model instance,
// boat, name or type here.
CharacterEntity::CharacterEntity(int characterId)
    : m_characterId(characterId),
      m_aimTarget(kPi / 4.0f),
      m_aimAngle(kPi / 4.0f),
      m_weaponStack(std::make_unique<WeaponStack>()) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  BoatEntity* boat = nullptr;
  if (characterId == kGrubCharacterId || characterId == kGoatCharacterId) {
    const bool grub = characterId == kGrubCharacterId;
    if (graphics) graphics->CreateInstance(grub ? kGrubModel : kGoatModel, &m_instance);
    boat = dynamic_cast<BoatEntity*>(CreateEntity(grub ? kGrubBoatType : kGoatBoatType));
    m_name = grub ? "MaleGrub" : "SuperGoat";
    SetTypeId(grub ? kGrubType : kGoatType);
  }
  // For other ids this holds null, so GetBoat returns null and every boat-dependent step is
  // skipped.
  m_boat = EntityRef(boat);
  if (boat) {
    boat->SetOwner(this);
    boat->SetCharacterInstance(m_instance);
  }
  // The base scale is 0.1. For id 4500005 it is multiplied by game value 2000008 when present, so
  // 0.1 with a value of 2 gives 0.2.
  m_modelScale = 0.1f;
  if (characterId == kScaledCharacterId && g_GameDataStore) {
    float factor = 1.0f;
    if (g_GameDataStore->GetFloat(kValueModelScale, &factor)) m_modelScale *= factor;
  }
  const CharacterRecord record = GetRecord();
  m_shape.SetCircle(record.GetFloat(kWordCollisionRadius));
  m_shape.SetMasks(kCategory, kCollidesWith);

  // The checker shares the character's masks and sits above the character at the record's checker
  // height.
  if (auto* checker = dynamic_cast<RadiusCollisionChecker*>(
          CreateEntity(RadiusCollisionChecker::kCharacterTypeId))) {
    m_checker = EntityRef(checker);
    checker->SetRadius(record.GetFloat(kWordCheckerRadius));
    if (g_ShowCharacterRadius) checker->SetVisible(true);
    checker->SetOwner(this);
    checker->GetCollisionShape().SetMasks(kCategory, kCollidesWith);
    checker->SetPosition(m_position.x, m_position.y + record.GetFloat(kWordCheckerHeight), 0.0f);
  }
  PlayPairedAnimation("Start", 1.0f);
}

CharacterEntity::~CharacterEntity() {
  StopSound(&m_paddleSound);
  if (g_GraphicalResourceManager) {
    if (m_handMarker != -1) {
      // The hand marker is disconnected before it is deleted.
      g_GraphicalResourceManager->ConnectInstances(m_handMarker, -1, "");
      g_GraphicalResourceManager->DeleteInstance(m_handMarker);
    }
    if (m_debugMarker != -1) g_GraphicalResourceManager->DeleteInstance(m_debugMarker);
  }
  m_handMarker = m_debugMarker = -1;
  m_weaponStack.reset();
  m_missiles.clear();
  // The checker is this character's to end.
  if (BaseEntity* checker = m_checker.Get(); checker && g_GameRoot) g_GameRoot->KillEntity(checker);
}

bool CharacterEntity::AnnounceRemoval() { return true; }

const char* CharacterEntity::GetName() { return "Character"; }

// Starts from the record defaults and lets the store fill in the record of this character id.
CharacterRecord CharacterEntity::GetRecord() const {
  CharacterRecord record = CharacterRecord::Default();
  if (g_GameDataStore) g_GameDataStore->GetCharacterRecord(m_characterId, &record);
  return record;
}

BoatEntity* CharacterEntity::GetBoat() const { return m_boat.Get<BoatEntity>(); }

RadiusCollisionChecker* CharacterEntity::GetChecker() const {
  return m_checker.Get<RadiusCollisionChecker>();
}

int CharacterEntity::BoatHealth() const {
  const BoatEntity* boat = GetBoat();
  return boat ? boat->GetHealth() : 0;
}

// Sides outside 0-3 answer false and leave x untouched. Otherwise x is 0 unless the store holds
// game value 4000100 + side; side 2 reads 4000102.
bool CharacterEntity::GetStartX(float* x) const {
  if (m_side < 0 || m_side > 3) return false;
  *x = 0.0f;
  if (g_GameDataStore) g_GameDataStore->GetFloat(kValueFirstStartX + m_side, x);
  return true;
}

// --- The held weapon ---

bool CharacterEntity::HeldWeaponIsHandHeld() const {
  BaseWeapon* weapon = GetHeldWeapon();
  return weapon && weapon->IsHandHeld();
}

// Charging starts only from the aiming, charging or fired states. Release (below) fires only a
// weapon that is charging.
void CharacterEntity::PressHeldWeapon() {
  BaseWeapon* weapon = GetHeldWeapon();
  if (weapon && (weapon->IsAiming() || weapon->IsCharging() || weapon->HasFired())) {
    weapon->StartCharging();
  }
}

void CharacterEntity::ReleaseHeldWeapon() {
  BaseWeapon* weapon = GetHeldWeapon();
  if (weapon && weapon->IsCharging()) weapon->Fire();
}

// The held reference is cleared even when its weapon was already deleted.
void CharacterEntity::RemoveHeldWeapon() {
  if (BaseWeapon* weapon = GetHeldWeapon()) {
    DetachWeapon(weapon);
    weapon->Remove();
  }
  m_heldWeapon.Reset();
}

// --- Side, round and poses ---

void CharacterEntity::SetSide(int side) {
  m_side = side;
  BoatEntity* boat = GetBoat();
  if (!boat) return;
  boat->SetSide(side);
  boat->Reset();
  float x = 0.0f;
  if (!GetStartX(&x)) return;
  boat->SetStartPosition(x, kStartZ);
  m_depthOffset = side == 0 ? 0.0f : kSideDepthOffset;
  boat->SetDepthOffset(m_depthOffset);
}

// A fresh weapon stack replaces the old one. ResetLives also resets the boat after the new start
// position is set.
void CharacterEntity::ResetForRound() {
  m_animState = 0;
  m_won = m_lost = 0;
  if (BoatEntity* boat = GetBoat()) {
    float x = 0.0f;
    if (GetStartX(&x)) boat->SetStartPosition(x, kStartZ);
    boat->ResetLives();
  }
  m_weaponListIndex = 0;
  m_weaponStack = std::make_unique<WeaponStack>();
  if (m_heldWeapon) RemoveHeldWeapon();
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    graphics->StopAnimation(m_instance, m_animHandle);
    if (const BoatEntity* boat = GetBoat()) {
      graphics->StopAnimation(boat->GetInstance(), m_boatAnimHandle);
    }
  }
  PlayPairedAnimation("Start", 1.0f);
  StopSound(&m_paddleSound);
  ClearInput();
}

// Win, Lose and an unreleased character leave the boat unable to take damage.
void CharacterEntity::Win() {
  m_won = 1;
  m_lost = 0;
  if (BoatEntity* boat = GetBoat()) boat->SetVulnerable(false);
}

void CharacterEntity::Lose() {
  m_lost = 1;
  m_won = 0;
  if (BoatEntity* boat = GetBoat()) boat->SetVulnerable(false);
}

void CharacterEntity::SetReleased(bool released) {
  m_released = released ? 1 : 0;
  if (BoatEntity* boat = GetBoat()) boat->SetVulnerable(released);
}

void CharacterEntity::SetSpeedBoost(bool on) {
  m_speedBoost = on ? 1 : 0;
  if (BoatEntity* boat = GetBoat()) boat->SetSpeedBoost(on);
  // A speed boost also plays animations 4 times faster.
  m_animSpeed = on ? 4.0f : 1.0f;
}

// The boat plays the same clip under its own handle, so ResetForRound can stop each separately.
// The exceptions are the clips the character plays alone: Breathe or BackDrawPrep for type 1203,
// and Move, Breathe or BackDrawPrep for the Grub type.
void CharacterEntity::PlayPairedAnimation(const char* clip, float speed) {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  graphics->PlayAnimation(m_instance, clip, &m_animHandle, speed, -1.0f);
  // Clips of the character alone, by type.
  const int type = GetTypeId();
  const bool modelOnly =
      (type == 1203 && (!std::strcmp(clip, "Breathe") || !std::strcmp(clip, "BackDrawPrep"))) ||
      (type == kGrubType && (!std::strcmp(clip, "Move") || !std::strcmp(clip, "Breathe") ||
                             !std::strcmp(clip, "BackDrawPrep")));
  const BoatEntity* boat = GetBoat();
  if (boat && !modelOnly) {
    graphics->PlayAnimation(boat->GetInstance(), clip, &m_boatAnimHandle, speed, -1.0f);
  }
}

// --- Input ---

void CharacterEntity::AimUp() {
  // Aim requests are taken only with a hand-held weapon; the next UpdateAim consumes and clears
  // them.
  if (HeldWeaponIsHandHeld()) m_aimUpRequest = 1;
}

void CharacterEntity::AimDown() {
  if (HeldWeaponIsHandHeld()) m_aimDownRequest = 1;
}

void CharacterEntity::ClearInput() {
  m_aimUpRequest = m_aimDownRequest = 0;
  m_moveLeftRequest = m_moveRightRequest = 0;
}

// While missiles are tracked and the oldest is a grenade, pressing fire detonates it and does
// nothing else. Otherwise the weapon is pressed only when the boat faces a way, not while turning
// or sinking.
void CharacterEntity::OnFirePressed() {
  if (m_missileCount > 0 && !m_missiles.empty()) {
    BaseEntity* oldest = m_missiles.front().Get();
    if (oldest && oldest->GetTypeId() == kGrenadeMissileType) {
      if (EntityHook detonate = EntityRegistry::GetDetonateHook()) detonate(oldest);
      return;
    }
  }
  const BoatEntity* boat = GetBoat();
  if (m_heldWeapon && boat && (boat->FacesLeft() || boat->FacesRight())) PressHeldWeapon();
  m_firePressedRequest = 1;
}

void CharacterEntity::OnFireReleased() {
  if (m_heldWeapon) ReleaseHeldWeapon();
}

// --- Hits ---

bool CharacterEntity::DamageBoat(int amount, int attackerSide) {
  BoatEntity* boat = GetBoat();
  // Without a boat the damage counts as ignored (true), as ApplyDamage answers for ignored damage.
  return boat ? boat->ApplyDamage(amount, attackerSide) : true;
}

void CharacterEntity::OnHit() {
  PlayVoice(kVoicePain);
  m_hitRequest = 1;
}

void CharacterEntity::OnPanic() {
  PlayVoice(kVoicePain);
  m_panicRequest = 1;
}

// Knock-back starts from the boat's velocity with y made non-positive, so (3, 5) becomes (3, -5).
ZVector3 CharacterEntity::KnockBackBase(const BoatEntity& boat) const {
  ZVector3 velocity = boat.GetVelocity();
  if (velocity.y > 0.0f) velocity.y = -velocity.y;
  return velocity;
}

void CharacterEntity::OnCollision(BaseEntity* other, const ZVector3*, const ZVector3*) {
  BoatEntity* boat = GetBoat();
  // A sunk boat (health 0 or below) or a dead other entity causes no reaction.
  if (!boat || boat->GetHealth() <= 0 || !other || !other->IsAlive()) return;
  switch (other->GetTypeId()) {
    case kLandBlockType: {
      if (!boat->IsVulnerable()) return;
      ZVector3 velocity = KnockBackBase(*boat);
      // A falling block adds its downward speed. Otherwise the boat is pushed 20 away from the
      // block: a block at x 100 and a character at x 120 give +20.
      if (other->GetVelocity().y < 0.0f) {
        velocity.y += other->GetVelocity().y;
      } else {
        velocity.x = other->GetPosition().x < m_position.x ? kLandBlockPush : -kLandBlockPush;
      }
      m_velocity = velocity;
      boat->SetVelocity(velocity);
      if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("Thud", &m_position);
      // The pain voice follows the thud after 200 ms.
      AddTimer(200, MSG_VOICE_PAIN, false, true, m_side);
      m_hitRequest = 1;
      break;
    }
    case kBazookaMissileType:
      OnMissileStrike(other);
      break;
    case kBlockContentsType:
      boat->PickUpContents(dynamic_cast<BlockContentsEntity*>(other));
      break;
    default:
      break;
  }
}

void CharacterEntity::OnMissileStrike(BaseEntity* missile) {
  BoatEntity* boat = GetBoat();
  if (!boat || !missile || !boat->IsVulnerable() || !missile->IsAlive()) return;
  // The missile's side is its owner's player index, as its family tells.
  EntitySideReader sideOf = EntityRegistry::GetSideReader(missile->GetTypeId());
  // A missile type without a side reader is ignored.
  if (!sideOf) return;
  const int m = sideOf(missile), s = m_side;
  const ZVector3& at = missile->GetPosition();
  const ZVector3& speed = missile->GetVelocity();
  // An own missile counts when it moves towards the character on either axis. Example: character
  // at x 200, missile at x 150 with speed +x gives a difference of +50 with a positive speed, so
  // it hits.
  if (m == s) {
    // An own missile hurts only coming back towards the character.
    const bool towards =
        SameWay(m_position.x - at.x, speed.x) || SameWay(m_position.y - at.y, speed.y);
    if (!towards) return;
    int selfDelay = 1400;
    // Type 1204 plays its idle sound at 30 ms and delays the self-damage voice to 1900 ms instead
    // of 1400.
    if (GetTypeId() == kLateIdleType) {
      AddTimer(30, MSG_PLAY_IDLE_SOUND, false, true, s);
      selfDelay = 1900;
    }
    AddTimer(selfDelay, MSG_VOICE_DAMAGED_BY_SELF, false, true, s);
  } else {
    // Laugh and score go to the missile's side only when the sides differ in parity. Side 2
    // hitting side 0 scores nothing, but the damaged voice still plays.
    if (((m ^ s) & 1) != 0) {
      AddTimer(400, MSG_VOICE_LAUGH, false, true, m);
      int score = 0;
      if (g_GameDataStore) g_GameDataStore->GetInt(kValueHitScore, &score);
      if (g_GameRoot) g_GameRoot->PostMessage(MSG_ADD_SCORE, m, MessageDataFromInt(score));
    }
    AddTimer(1800, MSG_VOICE_DAMAGED_BY_OPPONENT, false, true, s);
  }
  ZVector3 velocity = KnockBackBase(*boat);
  // A missile coming down adds its downward speed. Otherwise the boat is put back at its previous
  // position.
  if (speed.y < 0.0f) {
    velocity.y += speed.y * (boat->IsVulnerable() ? 1.0f : 0.01f);
  } else {
    boat->SetPosition(boat->GetPreviousPosition());
  }
  m_velocity = velocity;
  boat->SetVelocity(velocity);
  PlayVoice(kVoicePain);
  m_hitRequest = 1;
  int damage = 0;
  if (g_GameDataStore) g_GameDataStore->GetInt(kValueHitDamage, &damage);
  // The damage is game value 8000014 (0 when absent), credited to the missile's side.
  boat->ApplyDamage(damage, m);
}

// --- Sounds ---

void CharacterEntity::PlayVoice(int kind) {
  // Without a boat, or with it sunk, no voice plays. A pain voice cuts a playing non-pain voice
  // and uses the short pain sample; any other playing voice blocks the new one.
  if (BoatHealth() <= 0 || !g_AudioResourceManager) return;
  bool interrupted = false;
  if (IsPlaying(m_voiceSound) && kind == kVoicePain && !m_painPlaying) {
    StopSound(&m_voiceSound);
    interrupted = true;
  }
  if (IsPlaying(m_voiceSound)) return;
  m_lastVoiceKind = kind;
  const std::string sound = m_name + VoiceSuffix(kind, interrupted);
  m_voiceSound = g_AudioResourceManager->PlaySound(sound.c_str(), &m_position);
  m_painPlaying = kind == kVoicePain ? 1 : 0;
}

void CharacterEntity::PlayIdleSound() {
  if (IsPlaying(m_idleSound) || BoatHealth() <= 0) return;
  // The idle sound plays half the time. The bubble 50 below the boat is spawned even without an
  // audio manager.
  if (zwin_rand() % 2 != 0) return;
  if (g_AudioResourceManager) m_idleSound = g_AudioResourceManager->PlaySound("Fart1", &m_position);
  const BoatEntity* boat = GetBoat();
  if (auto* bubble = dynamic_cast<BubbleEntity*>(CreateEntity(BubbleEntity::kTypeId)); bubble && boat) {
    const ZVector3& at = boat->GetPosition();
    bubble->Spawn(at.x, at.y - kIdleBubbleDepth, at.z, 0.3f);
  }
}

void CharacterEntity::StartPaddleSound() {
  if (!m_paddleSoundEnabled || !g_AudioResourceManager) return;
  if (IsPlaying(m_paddleSound)) {
    m_paddlePlaying = 1;
    return;
  }
  IAudioResources& audio = *g_AudioResourceManager;
  const std::string sound = m_name + "Boat";
  m_paddleSound = audio.PlaySound(sound.c_str(), &m_position);
  if (GetTypeId() != kSteadyPaddleType) {
    int base = m_paddleBaseFrequency;
    if (audio.GetSoundBaseFrequency(m_paddleSound, &base)) m_paddleBaseFrequency = base;
    m_paddleFrequency = m_paddleBaseFrequency / 2;
    audio.SetSoundFrequency(m_paddleSound, m_paddleFrequency);
  }
  audio.SetSoundVolume(m_paddleSound, 0.1f);
  m_paddleRamp = 0.0f;
  m_paddlePlaying = 1;
}

void CharacterEntity::StopPaddleSound() { StopSound(&m_paddleSound); }

void CharacterEntity::ResetPaddleSound() {
  m_paddleSoundEnabled = 1;
  m_paddleRamp = -1.0f;
  m_paddlePlaying = 0;
  StopSound(&m_paddleSound);
}

// Ramp up over 0.8 s: frequency runs from base/2 to 1.5 x base and volume from 0 to 1, so a ramp
// of 0.4 gives f 0.5, frequency = base and volume 0.5. Fading starts from at most 0.4 with f =
// ramp x 2.5, so it lasts at most 0.4 s.
void CharacterEntity::UpdatePaddleSound(float dt) {
  const int type = GetTypeId();
  // 1201, 1203, 1205 and 1207 play their paddling per stroke instead.
  const bool ramps = type == 1202 || type == 1204 || type == 1206 || type < 1201 || type > 1207;
  if (!ramps) return;
  if (m_animState == 11 || m_animState == 13 || m_animState == 14) m_paddlePlaying = 0;
  const int base = m_paddleBaseFrequency;
  float volume;
  if (m_paddlePlaying && m_paddleSoundEnabled) {
    m_paddleRamp += dt;
    if (m_paddleRamp < 0.8f) {
      const float f = m_paddleRamp * 1.25f;
      m_paddleFrequency = TruncToInt(static_cast<float>(base) * f) + base / 2;
      volume = f;
    } else {
      volume = 1.0f;
    }
  } else {
    m_paddleRamp = std::min(m_paddleRamp - dt, 0.4f);
    const float f = m_paddleRamp * 2.5f;
    m_paddleFrequency = TruncToInt(static_cast<float>(base) * f) + base / 2;
    volume = f;
  }
  // A negative ramp ends the fade. It also happens right after ResetPaddleSound sets the ramp to
  // -1.
  if (m_paddleRamp < 0.0f || BoatHealth() < 1) {
    StopSound(&m_paddleSound);
    return;
  }
  if (m_paddleSound == 0 || !g_AudioResourceManager) return;
  IAudioResources& audio = *g_AudioResourceManager;
  if (type != kSteadyPaddleType) audio.SetSoundFrequency(m_paddleSound, m_paddleFrequency);
  audio.SetSoundPan(m_paddleSound, m_position);
  audio.SetSoundVolume(m_paddleSound, volume);
}

void CharacterEntity::UpdateSounds() {
  if (!g_AudioResourceManager) return;
  IAudioResources& audio = *g_AudioResourceManager;
  // A finished voice clears its handle and the pain flag, so a later pain voice is not cut as if
  // one were still playing.
  if (m_voiceSound != 0) {
    if (audio.IsSoundPlaying(m_voiceSound)) {
      audio.SetSoundPan(m_voiceSound, m_position);
    } else {
      m_voiceSound = 0;
      m_painPlaying = 0;
    }
  }
  if (m_idleSound != 0) {
    if (audio.IsSoundPlaying(m_idleSound)) {
      audio.SetSoundPan(m_idleSound, m_position);
    } else {
      m_idleSound = 0;
    }
  }
  // While the phone rings, the sound restarts each time it ends. Once ringing stops, the sound is
  // stopped.
  if (m_phoneRinging) {
    if (IsPlaying(m_phoneSound)) {
      audio.SetSoundPan(m_phoneSound, m_position);
    } else {
      m_phoneSound = audio.PlaySound("PhoneRing", &m_position);
    }
  } else if (m_phoneSound != 0) {
    StopSound(&m_phoneSound);
  }
}

// --- Per frame ---

void CharacterEntity::FollowBoat(const BoatEntity& boat, const CharacterRecord& record) {
  const float tilt = boat.GetTilt();
  m_position = boat.GetPosition() +
               ZVector3(-std::sin(tilt) * m_seatHeight, std::cos(tilt) * m_seatHeight, 0.0f);
  m_rotation.Set(0.0f, boat.GetHeading(), tilt);
  m_scale.Set(m_modelScale, m_modelScale, m_modelScale);
  if (g_GraphicalResourceManager && m_instance != -1) {
    ZVector3 position = m_position, scale = m_scale;
    ShiftDepth(&position, &scale, m_depthOffset);
    g_GraphicalResourceManager->SetAllItems(m_instance, &position, &m_rotation, &scale, nullptr);
  }
  if (RadiusCollisionChecker* checker = GetChecker()) {
    checker->SetPosition(m_position.x, m_position.y + record.GetFloat(kWordCheckerHeight), 0.0f);
  }
}

void CharacterEntity::UpdateAim(float dt, const CharacterRecord& record) {
  // The aim speed is in degrees per second; dt is in seconds.
  const float step = record.GetFloat(kWordAimSpeed) * dt * kDegreesToRadians;
  if (m_aimUpRequest) {
    m_aimTarget -= step;
  } else if (m_aimDownRequest) {
    m_aimTarget += step;
  }
  m_aimTarget = std::clamp(m_aimTarget, 0.0f, kHalfPi);

  const float k1 = record.GetFloat(kWordSpringStiffness);
  const float k2 = record.GetFloat(kWordSpringDamping);
  // The error is against the world aim angle, which includes the boat's tilt, not the stored
  // m_aimAngle.
  const float e = m_aimTarget - GetAimAngle();
  bool changed = true;
  switch (record.GetInt(kWordAimMode)) {
    case 0:
      m_aimAngle = m_aimTarget;
      break;
    case 1: {
      // The world aim angle then equals the target.
      const BoatEntity* boat = GetBoat();
      const float tilt = boat ? boat->GetTilt() : 0.0f;
      m_aimAngle = boat && boat->FacesLeft() ? m_aimTarget - tilt : m_aimTarget + tilt;
      break;
    }
    case 2:
    case 4:
      m_aimRate += k1 * e * dt;
      // Damping is scaled by 1 - 2e/pi: full at an error of 0 and none at an error of pi/2.
      m_aimRate -= k2 * (1.0f - 2.0f * e / kPi) * m_aimRate * dt;
      // Mode 4 adds extra pull while the rate still runs against the error.
      if (record.GetInt(kWordAimMode) == 4 &&
          ((m_aimRate > 0.0f && e < 0.0f) || (m_aimRate < 0.0f && e > 0.0f))) {
        m_aimRate += k2 * e * dt;
      }
      m_aimAngle += m_aimRate * dt;
      break;
    case 3:
      m_aimAngle += e * 0.5f;
      break;
    case 5: {
      // Mode 5 moves at most 0.05 rad per second; with dt 0.016 an error of 0.3 moves 0.0008.
      const float most = 0.05f * dt;
      if (e > 0.0f) {
        m_aimAngle += std::min(e, most);
      } else if (e > -most) {
        m_aimAngle += e;
      } else {
        m_aimAngle -= most;
      }
      break;
    }
    default:
      changed = false;
      break;
  }
  // An unknown aim mode leaves the angle as it was, unclamped.
  if (changed) m_aimAngle = std::clamp(m_aimAngle, 0.0f, kHalfPi);
  m_aimUpRequest = m_aimDownRequest = 0;
}

void CharacterEntity::UpdateDebugMarker() {
  if (!g_ShowCharacterRadius || !g_GraphicalResourceManager) return;
  if (m_debugMarker == -1) {
    g_GraphicalResourceManager->CreateInstance(kDebugSprite, &m_debugMarker);
    static const uint8_t kRed[4] = {255, 0, 0, 128};
    g_GraphicalResourceManager->SetColour(m_debugMarker, kRed);
  }
  g_GraphicalResourceManager->SetPosition(m_debugMarker, m_position);
  // The marker is created on first use with the switch on, drawn red at half alpha and scaled to
  // an eighth of the radius.
  g_GraphicalResourceManager->SetScale(m_debugMarker, m_shape.GetRadius() * 0.125f);
}

void CharacterEntity::Update(int ms) {
  const float dt = static_cast<float>(ms) * 0.001f;
  const CharacterRecord record = GetRecord();
  // The boat is followed first, so aim, sound pan and marker all use this frame's position.
  if (const BoatEntity* boat = GetBoat()) FollowBoat(*boat, record);
  UpdateAim(dt, record);
  UpdateAnimation(dt);
  UpdatePaddleSound(dt);
  UpdateSounds();
  UpdateDebugMarker();
}

// --- Queries ---

void CharacterEntity::RefreshCollisionSize() {
  const CharacterRecord record = GetRecord();
  m_shape.SetCircle(record.GetFloat(kWordCollisionRadius));
  if (RadiusCollisionChecker* checker = GetChecker()) {
    checker->SetRadius(record.GetFloat(kWordCheckerRadius));
    checker->GetCollisionShape().SetMasks(kCategory, kCollidesWith);
  }
}

bool CharacterEntity::IsReady() const {
  // Ready means animation state 2, 4 or 12 with its clip finished.
  if (m_animState != 2 && m_animState != 4 && m_animState != 12) return false;
  return g_GraphicalResourceManager &&
         g_GraphicalResourceManager->IsAnimationFinished(m_instance, m_animHandle);
}

bool CharacterEntity::IsAimSettled() const {
  // The expected aim animation time is 3 - 6 x angle / pi: an angle of 0 gives 3, pi/4 gives 1.5
  // and pi/2 gives 0. A tolerance of 0.01 counts as settled.
  return std::fabs(m_aimAnimTime - (3.0f - 6.0f * m_aimAngle / kPi)) <= 0.01f;
}

float CharacterEntity::GetAimAngle() const {
  const BoatEntity* boat = GetBoat();
  if (!boat) return m_aimAngle;
  // World aim angle: the boat's tilt is added when facing left and subtracted otherwise.
  return boat->FacesLeft() ? m_aimAngle + boat->GetTilt() : m_aimAngle - boat->GetTilt();
}

bool CharacterEntity::CanAimDown() const { return m_aimTarget < kHalfPi; }

// Without a checker, the position falls back to the character's own and the radius to 0.
ZVector3 CharacterEntity::GetCheckerPosition() const {
  const RadiusCollisionChecker* checker = GetChecker();
  return checker ? checker->GetPosition() : m_position;
}

float CharacterEntity::GetCheckerRadius() const {
  const RadiusCollisionChecker* checker = GetChecker();
  return checker ? checker->GetRadius() : 0.0f;
}
