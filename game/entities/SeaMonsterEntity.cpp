/*
 * Drives a sea monster that threatens a side's boat and then attacks it, plus the button-bash icon
 * shown while it holds on. Start places it under the player, and Update runs a state machine: it
 * rises and dives as a threat a set number of times, then rises to grab. A grab wobbles to rest
 * and becomes a hold, which the player's Struggle calls push upward until the hold time runs out
 * or the boat is pulled under. Leave, and the destructor of a started monster, call Release, which
 * stops the grab sound, kills the icon and posts the messages that restore the side's input.
 */
#include "entities/SeaMonsterEntity.h"

#include <algorithm>
#include <cmath>

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "app/ShiftDepth.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"

// Shared by every icon, so the sprite's bin and depth settings are applied once per process.
bool ButtonBashIconEntity::c_spriteSetUp = false;

namespace {
// Speeds are in units per millisecond and accelerations in units per millisecond squared, since
// Update scales them by ms.
constexpr float kThreatSpeed = 0.015f;
constexpr float kDiveAcceleration = 0.0005f;
constexpr uint32_t kThreatMs = 5000;
constexpr uint32_t kWaitMs = 2000;
constexpr float kAttackSpeed = 0.5f;
constexpr float kWobbleAcceleration = 0.0015f;
constexpr float kWobbleDamping = 0.8f;
constexpr float kWobbleSettled = 0.6f;
constexpr float kHoldAcceleration = 0.00015f;
constexpr float kLeavingSpeed = -0.1f;
constexpr float kLeavingAcceleration = 0.0015f;
constexpr float kRippleStrength = 4.0f;
constexpr float kDrawnBehind = -100.0f;
constexpr float kModelScale = 0.18f;
constexpr int kBashBindings = 4;

// Posted: it must outlive the send.
int c_pullUnderDamage = SeaMonsterEntity::kPullUnderDamage;

BaseEntity* MakeMonster(int) { return new SeaMonsterEntity(); }
BaseEntity* MakeIcon(int) { return new ButtonBashIconEntity(); }
const EntityRegistration c_monster({SeaMonsterEntity::kTypeId}, &MakeMonster,
                                   &SeaMonsterEntity::ReadSide);
const EntityRegistration c_icon({ButtonBashIconEntity::kTypeId}, &MakeIcon);

void Post(int id, int param, void* data = nullptr) {
  // Without a root the message is dropped.
  if (g_GameRoot) g_GameRoot->PostMessage(id, param, data);
}
}  // namespace

// --- ButtonBashIconEntity ---

ButtonBashIconEntity::ButtonBashIconEntity() {
  m_shape.SetNone();
  if (g_GraphicalResourceManager) {
    if (!c_spriteSetUp) {
      g_GraphicalResourceManager->SetBin(kSprite, kRenderBin);
      g_GraphicalResourceManager->SetDepthCheck(kSprite, false);
      g_GraphicalResourceManager->SetDepthWrite(kSprite, false);
      c_spriteSetUp = true;
    }
    g_GraphicalResourceManager->CreateInstance(kSprite, &m_instance);
    g_GraphicalResourceManager->SetScale(m_instance, kScale);
    g_GraphicalResourceManager->SetFrame(m_instance, 0);
  }
}

const char* ButtonBashIconEntity::GetName() { return "Button Bash Icon"; }

void ButtonBashIconEntity::Update(int) {
  if (g_GraphicalResourceManager) g_GraphicalResourceManager->SetPosition(m_instance, m_position);
}

void ButtonBashIconEntity::Flip() {
  // Alternates between frames 0 and 1 on each struggle.
  m_frame = static_cast<uint8_t>(1 - m_frame);
  if (g_GraphicalResourceManager) g_GraphicalResourceManager->SetFrame(m_instance, m_frame);
}

// --- SeaMonsterEntity ---

SeaMonsterEntity::SeaMonsterEntity() {
  m_shape.SetNone();
  SetStarted(false);
}

SeaMonsterEntity::~SeaMonsterEntity() {
  // Posted whether or not the monster started.
  Post(MSG_SEA_MONSTER_GONE, m_side);
  // A monster never started has taken nothing from any side.
  if (IsStarted()) Release();
}

const char* SeaMonsterEntity::GetName() { return "Sea Monster"; }

int SeaMonsterEntity::ReadSide(const BaseEntity* monster) {
  // Assumes the entity is a SeaMonsterEntity.
  return static_cast<const SeaMonsterEntity*>(monster)->m_side;
}

void SeaMonsterEntity::Start(int side) {
  m_side = side;
  if (g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetBin(kModel, kRenderBin);
    // A restarted monster keeps its existing instance.
    if (m_instance == -1) g_GraphicalResourceManager->CreateInstance(kModel, &m_instance);
  }
  m_shape.SetNone();
  m_surfaceCount = 0;
  m_wobble = 1.0f;
  m_grabLoopSound = 0;
  m_bashIcon.Reset();
  m_holdTime = 0;
  m_pushBack = kDefaultPushBack;
  if (g_GameDataStore) g_GameDataStore->GetFloat(kPushBackValue, &m_pushBack);
  Threaten();
  // Started is set last, and Update does nothing until then.
  SetStarted(true);
}

void SeaMonsterEntity::PlaySound(const char* name) {
  if (g_AudioResourceManager) g_AudioResourceManager->PlaySound(name, &m_position);
}

void SeaMonsterEntity::PlaceUnderPlayer() {
  m_playerPosition = GetPlayerPosition(m_side, m_playerPosition);
  m_position.Set(m_playerPosition.x, kDepth, 0.0f);
}

void SeaMonsterEntity::Threaten() {
  PlaceUnderPlayer();
  m_monsterState = kThreatRise;
  PlaySound("MonsterThreat");
  m_stateTime = 0;
}

void SeaMonsterEntity::Update(int ms) {
  if (!IsStarted()) return;
  const float dt = static_cast<float>(ms);
  // A negative ms adds no time.
  m_stateTime += static_cast<uint32_t>(std::max(ms, 0));
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  // Restarts the looping move animation whenever it finishes.
  if (graphics && graphics->IsAnimationFinished(m_instance, m_moveAnimHandle)) {
    graphics->PlayAnimation(m_instance, "Monster_Move", &m_moveAnimHandle, 1.0f, -1.0f);
  }

  switch (m_monsterState) {
    case kThreatRise:
      m_speed = kThreatSpeed;
      m_position.y += kThreatSpeed * dt;
      // Over 5000 ms at 0.015 per ms it rises about 75 units before diving.
      if (m_stateTime > kThreatMs) m_monsterState = kDive;
      break;
    case kDive:
      // The dive starts at the rise speed of 0.015 and loses 0.0005 per ms each ms, so it turns
      // downward after 30 ms.
      m_speed -= kDiveAcceleration * dt;
      m_position.y += m_speed * dt;
      if (m_position.y < kDepth) {
        m_stateTime = 0;
        m_monsterState = kWait;
      }
      break;
    case kWait:
      if (m_stateTime > kWaitMs) {
        ++m_surfaceCount;
        // After kThreats surfacings the next rise is the attack.
        if (m_surfaceCount < kThreats) {
          Threaten();
        } else {
          PlaceUnderPlayer();
          m_monsterState = kAttackRise;
          PlaySound("MonsterWin");
        }
      }
      break;
    case kAttackRise:
      AttackRise(ms);
      break;
    case kGrabWobble:
      GrabWobble(ms);
      break;
    case kHold:
      Hold(ms);
      break;
    case kLeaving:
      // The speed eases towards -0.1 from either side by 0.0015 per ms each ms.
      if (m_speed > kLeavingSpeed) {
        m_speed -= kLeavingAcceleration * dt;
      } else if (m_speed < kLeavingSpeed) {
        m_speed += kLeavingAcceleration * dt;
      }
      m_position.y += m_speed * dt;
      // Sinking below the start depth ends the entity.
      if (m_position.y < kDepth) SetAlive(false);
      break;
    default:
      break;
  }

  if (graphics) {
    ZVector3 drawn = m_position;
    ZVector3 scale(kModelScale, kModelScale, kModelScale);
    // Works on copies, so m_position and the model scale constant stay unchanged.
    ShiftDepth(&drawn, &scale, kDrawnBehind);
    const ZVector3 level(0.0f, 0.0f, 0.0f);
    graphics->SetAllItems(m_instance, &drawn, &level, &scale, nullptr);
  }
}

void SeaMonsterEntity::AttackRise(int ms) {
  m_speed = kAttackSpeed;
  m_position.y += kAttackSpeed * static_cast<float>(ms);
  m_playerPosition = GetPlayerPosition(m_side, m_playerPosition);
  // Keeps rising until it is within kBelowPlayer of the player's height.
  if (m_position.y <= m_playerPosition.y - kBelowPlayer) return;

  m_grabHeight = m_position.y;
  // The position, three zeros and the strength 4 make up the seven floats the ripple message
  // carries.
  float ripple[7] = {m_position.x, m_position.y, m_position.z, 0.0f, 0.0f, 0.0f, kRippleStrength};
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_WATER_RIPPLE, 0, ripple);
  // No answer: the side may not be hit.
  uint8_t canGrab = 0;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_CAN_GRAB_BOAT, m_side, &canGrab);
  // A grab needs the side's consent and the monster within kGrabReach across; otherwise the
  // monster leaves.
  if (canGrab && std::fabs(m_position.x - m_playerPosition.x) < kGrabReach) {
    Post(MSG_SEA_MONSTER_GRAB, m_side);
    Post(MSG_RELEASED_OFF, m_side);
    m_monsterState = kGrabWobble;
    PlaySound("MonsterBreakBoat");
    if (g_AudioResourceManager) {
      m_grabLoopSound = g_AudioResourceManager->PlaySound("MonsterGrabLoop", &m_position);
    }
  } else {
    Leave();
  }
}

void SeaMonsterEntity::GrabWobble(int ms) {
  const float dt = static_cast<float>(ms);
  if (m_wobble > kWobbleSettled) {
    const float pull = m_position.y > m_grabHeight ? -kWobbleAcceleration : kWobbleAcceleration;
    // The speed is scaled by m_wobble every update, so the spring around the grab height loses
    // energy each update as well as at each downward pass.
    m_speed = m_wobble * (m_speed + pull * dt);
    const float before = m_position.y;
    m_position.y += m_speed * dt;
    // Each pass down through the grab height damps the bobbing more.
    if (before > m_grabHeight && m_position.y <= m_grabHeight) m_wobble *= kWobbleDamping;
  }
  // Once the wobble has dropped to 0.6 or below, the grab settles into the hold.
  if (m_wobble > kWobbleSettled) return;

  m_monsterState = kHold;
  m_waterLevel = GetWaterHeightAt(m_position.x, m_position.z);
  m_stateTime = 0;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_RELEASED_ON, m_side, nullptr);
  const ZVector3 zero(0.0f, 0.0f, 0.0f);
  // The icon starts at the origin; m_bashIcon lets Struggle flip it and Release kill it.
  m_bashIcon = CreateEntityAt(ButtonBashIconEntity::kTypeId, zero, zero, zero);
}

void SeaMonsterEntity::Hold(int ms) {
  const float dt = static_cast<float>(ms);
  m_speed -= kHoldAcceleration * dt;
  // The monster may sink but never rise above the grab height.
  m_position.y = std::min(m_position.y + m_speed * dt, m_grabHeight);
  // The boat is pulled under once the monster is more than kPullUnderDepth below the grab height.
  if (m_grabHeight - kPullUnderDepth > m_position.y) {
    // Pulled under: the monster wins.
    Post(MSG_BOAT_HIT_PANIC, m_side, &c_pullUnderDamage);
    Post(MSG_BOAT_PULLED_UNDER, m_side);
    Leave();
    PlaySound("MonsterBreakBoat");
    PlaySound("MonsterWin");
    return;
  }
  m_holdTime += static_cast<uint32_t>(std::max(ms, 0));
  // Surviving longer than kHoldOutMs of hold makes the monster give up.
  if (m_holdTime > kHoldOutMs) {
    // Held out: the monster gives up.
    PlaySound("MonsterLose");
    Post(MSG_SEA_MONSTER_LET_GO, m_side);
    Leave();
  }
}

void SeaMonsterEntity::Struggle() {
  // Only counts while holding and sinking; each push adds m_pushBack to the speed and flips the
  // icon.
  if (m_monsterState != kHold || !(m_speed < 0.0f)) return;
  m_speed += m_pushBack;
  if (auto* icon = m_bashIcon.Get<ButtonBashIconEntity>()) icon->Flip();
}

void SeaMonsterEntity::Leave() {
  // Repeated calls do nothing, so a leaving monster releases only once here.
  if (m_monsterState == kLeaving) return;
  m_monsterState = kLeaving;
  Release();
}

void SeaMonsterEntity::Release() {
  if (g_AudioResourceManager) g_AudioResourceManager->StopSound(m_grabLoopSound);
  m_grabLoopSound = 0;
  // Kills the icon only while the root exists, then forgets it either way.
  if (BaseEntity* icon = m_bashIcon.Get(); icon && g_GameRoot) g_GameRoot->KillEntity(icon);
  m_bashIcon.Reset();
  Post(MSG_INPUT_ENABLE_BINDINGS, m_side);
  // Restores the side's normal bindings and turns off the bash bindings, which sit four above the
  // side.
  Post(MSG_INPUT_DISABLE_BINDINGS, m_side + kBashBindings);
  Post(MSG_RELEASED_ON, m_side);
  Post(MSG_SEA_MONSTER_LET_GO, m_side);
  Post(MSG_RESET_PLAYER_INPUT, m_side);
}
