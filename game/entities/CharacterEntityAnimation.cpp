// The character's animation state machine (UpdateAnimation): the frame's
// requests become animations and actions. Most steps act only once the
// current animation (animHandle) has finished, so a state acts once per
// animation.
#include <algorithm>
#include <cstring>
#include <numbers>

#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/BoatEntity.h"
#include "entities/BubbleEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/WeaponTypes.h"
#include "weapons/BaseWeapon.h"

namespace {
// Half-turn constant that AimClipTime uses to turn an aim angle into an aim clip time.
constexpr float kPi = std::numbers::pi_v<float>;
// Resource id that ShowHandPaddle passes to CreateInstance for the paddle attached at the
// "CharHand" node.
constexpr uint32_t kHandPaddle = 0x10C0003;
// StartStroke loads m_strokeTimer with this, and UpdateAnimation counts it down every frame; in
// the weapon-ready states a held move swaps the weapon for paddling only once the timer is below
// zero, so after about 0.2 s of holding.
constexpr float kStrokeSeconds = 0.2f;
// Gap between bubbles while the boat is sunk; SinkingBubbles reloads m_bubbleTimer with it after
// each bubble.
constexpr float kBubbleSeconds = 0.14f;
constexpr float kBubbleSize = 0.3f;

// Record words: the animation speeds.
enum SpeedWord : int {
  // Indices passed to GetRecord().GetFloat; RecordSpeed scales each one by m_animSpeed, while
  // ThrowDelay reads kThrowSpeed unscaled.
  kDrawPaddleSpeed = 0,
  kSinkPrepSpeed = 1,
  kSinkLoopSpeed = 2,
  kHitSpeed = 3,
  kDrawPrepSpeed = 4,
  kDrawSpeed = 5,
  kFireSpeed = 6,
  kBackDrawSpeed = 7,
  kDrawThrownSpeed = 8,
  kThrowSpeed = 9,
  kBackDrawThrownSpeed = 10,
  kMoveSpeed = 11,
  kTurnSpeed = 12,
  kBackDrawPaddleSpeed = 13,
  kMovePrepSpeed = 14,
  kBackDrawPrepSpeed = 15,
  kBackMovePrepSpeed = 16,
  kAirStrikeSpeed = 17,
};

// InputCode reduces a frame's request flags to one of these codes, and StateStep and the per-state
// steps switch on it.
enum InputCodes : int {
  kCodeNone = 0,
  kCodeFired = 1,
  kCodeFirePressed = 2,
  kCodeSwap = 3,
  kCodeMoveLeft = 4,
  kCodeMoveRight = 5,
  kCodeAimUp = 6,
  kCodeAimDown = 7,
};

bool IsMove(int code) { return code == kCodeMoveLeft || code == kCodeMoveRight; }

// Types 1201 and 1203 paddle with the paddle in hand and turn with "Turn".
bool PaddlesInHand(int type) { return type == 1201 || type == 1203; }

// The aim clip's time for an aim angle: 3 at the top of the range.
float AimClipTime(float aimAngle) { return 3.0f - 6.0f * aimAngle / kPi; }
}  // namespace

// --- Helpers ---

int CharacterEntity::InputCode() const {
  // Fixed priority: a fire in the same frame as a move yields kCodeFired, so the states never see
  // that move; UpdateAnimation then clears the fire and move flags.
  if (m_firedRequest) return kCodeFired;
  if (m_firePressedRequest) return kCodeFirePressed;
  if (m_swapRequest) return kCodeSwap;
  if (m_aimUpRequest) return kCodeAimUp;
  if (m_aimDownRequest) return kCodeAimDown;
  if (m_moveLeftRequest) return kCodeMoveLeft;
  if (m_moveRightRequest) return kCodeMoveRight;
  return kCodeNone;
}

bool CharacterEntity::IsAnimationFinished() const {
  // Without a graphics manager every animation counts as finished, so states that wait on
  // animations still advance.
  return !g_GraphicalResourceManager ||
         g_GraphicalResourceManager->IsAnimationFinished(m_instance, m_animHandle);
}

float CharacterEntity::RecordSpeed(int word) const {
  return GetRecord().GetFloat(word) * m_animSpeed;
}

void CharacterEntity::PlayAnimation(const char* clip, float speed) {
  if (g_GraphicalResourceManager) {
    // The handle goes into m_animHandle, the one IsAnimationFinished checks, so when two clips are
    // played back to back, the state waits on the second.
    g_GraphicalResourceManager->PlayAnimation(m_instance, clip, &m_animHandle, speed, -1.0f);
  }
}

void CharacterEntity::AimClipOff(const char* clip) {
  if (g_GraphicalResourceManager) {
    // Zero time and zero weight take an aim clip out of the blend; SetAimClip puts it back at
    // weight 1.
    g_GraphicalResourceManager->SetAnimationTimeAndWeight(m_instance, clip, 0.0f, 0.0f);
  }
}

void CharacterEntity::SetAimClip(const char* clip, float time) {
  if (g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetAnimationTimeAndWeight(m_instance, clip, time, 1.0f);
  }
}

void CharacterEntity::DrawBack(const char* aimClip, const char* clip, int speedWord) {
  // State 1 makes DrawStep run once this back-draw clip finishes, and DrawStep then draws the next
  // weapon or moves on.
  if (aimClip) AimClipOff(aimClip);
  PlayAnimation(clip, RecordSpeed(speedWord));
  m_animState = 1;
}

void CharacterEntity::StartStroke(bool left) {
  // m_strokeStarted and the timer together time how long a move has been held; the weapon-ready
  // steps clear the flag once the timer has run out.
  m_strokeStarted = 1;
  if (BoatEntity* boat = GetBoat()) left ? boat->NudgeLeft() : boat->NudgeRight();
  m_strokeTimer = kStrokeSeconds;
}

void CharacterEntity::WeightsOff() {
  AimClipOff("FireAim");
  AimClipOff("ThrowAim");
}

void CharacterEntity::StopAllAnimations() {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  // -1 stops every animation on the instance; the boat's instance is stopped too so both stay in
  // step.
  graphics->StopAnimation(m_instance, -1);
  if (const BoatEntity* boat = GetBoat()) graphics->StopAnimation(boat->GetInstance(), -1);
}

void CharacterEntity::ShowHandPaddle() {
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  // Releasing first keeps repeated calls from leaving an older paddle instance in place.
  ReleaseHandPaddle();
  if (graphics->CreateInstance(kHandPaddle, &m_handMarker)) {
    graphics->ConnectInstances(m_handMarker, m_instance, "CharHand");
  }
}

void CharacterEntity::ReleaseHandPaddle() {
  if (m_handMarker != -1 && g_GraphicalResourceManager) {
    // Disconnected from the hand before deletion; the marker is set to -1 even when there is no
    // graphics manager.
    g_GraphicalResourceManager->ConnectInstances(m_handMarker, -1, "");
    g_GraphicalResourceManager->DeleteInstance(m_handMarker);
  }
  m_handMarker = -1;
}

void CharacterEntity::LeavePose() {
  // Used before the win, lose, hit and panic animations: weapon away, hand paddle gone, aim
  // weights off and all animations stopped.
  StowWeapon();
  ReleaseHandPaddle();
  WeightsOff();
  StopAllAnimations();
}

void CharacterEntity::CancelThrow() {
  BaseWeapon* weapon = GetHeldWeapon();
  if (!weapon) return;
  // A charging weapon is released first; an unfinished dynamite or grenade is then fired from the
  // hand position and finished, so it does not stay held.
  if (weapon->IsCharging()) weapon->Fire();
  const int type = weapon->GetTypeId();
  if ((IsDynamiteType(type) || IsGrenadeType(type)) && !weapon->IsFinished()) {
    const ZVector3 hand = GetHandPosition();
    weapon->FireAt(hand.x, hand.y, hand.z);
    weapon->Finish();
  }
}

float CharacterEntity::ThrowDelay() const {
  float base = 0.5f;
  switch (GetTypeId()) {
    case 1200:  // the same character as 1201
    case 1201:
      base = 0.33f;
      break;
    case 1204:
    case 1207:
      base = 0.3f;
      break;
    case 1205:
      base = 0.4f;
      break;
    case 1206:
      base = 0.6f;
      break;
    default:
      break;
  }
  float throwSpeed = GetRecord().GetFloat(kThrowSpeed);
  // The negated test also catches NaN; a zero, negative or NaN record speed counts as 1.
  if (!(throwSpeed > 0.0f)) throwSpeed = 1.0f;
  // Example: type 1201 with m_animSpeed 1 and throw speed 1.5 gives 0.33 / 1 / 1.5 = 0.22 s until
  // the throw fires.
  float delay = base / m_animSpeed / throwSpeed;
  BaseWeapon* weapon = GetHeldWeapon();
  // For type 1307 the delay is capped at the remaining fuse, so the FireAt in state 5 comes no
  // later than the fuse runs out.
  if (weapon && weapon->GetTypeId() == 1307) delay = std::min(delay, weapon->GetRemainingFuse());
  return delay;
}

// --- Overrides ---

void CharacterEntity::StartSinking() {
  // UpdateAnimation calls this on every frame the boat has no health; the state-11 guard makes it
  // act once, and so LoseLife runs once per sinking.
  if (m_animState == 11) return;
  StowWeapon();
  ReleaseHandPaddle();
  WeightsOff();
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (graphics) graphics->StopAnimation(m_instance, -1);
  // One speed for the character and the boat keeps their SinkPrep clips in step; the boat's handle
  // goes to m_boatAnimHandle.
  const float speed = RecordSpeed(kSinkPrepSpeed);
  PlayAnimation("SinkPrep", speed);
  BoatEntity* boat = GetBoat();
  if (graphics && boat) {
    graphics->PlayAnimation(boat->GetInstance(), "SinkPrep", &m_boatAnimHandle, speed, -1.0f);
  }
  if (boat) boat->LoseLife();
  m_animState = 11;
}

void CharacterEntity::SinkingBubbles(float dt) {
  // Example with dt 0.05: 0.14 goes to 0.09, 0.04 and then -0.01, so a bubble appears every third
  // frame.
  m_bubbleTimer -= dt;
  if (m_bubbleTimer >= 0.0f) return;
  m_bubbleTimer = kBubbleSeconds;
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return;
  // The model's bubble node, read through a locator hung there for the read.
  ZVector3 at = m_position;
  // at keeps the character's position unless ReadNodePosition writes the node's position into it.
  ReadNodePosition(*graphics, m_instance, "bubble_locator", &at);
  // Only a BubbleEntity is spawned; a null or other entity from CreateEntity gives no bubble that
  // frame.
  if (auto* bubble = dynamic_cast<BubbleEntity*>(CreateEntity(BubbleEntity::kTypeId))) {
    bubble->Spawn(at, kBubbleSize);
  }
}

void CharacterEntity::PlayPoseAnimation(bool won) {
  PlayPairedAnimation("Start", 1.0f);
  const int type = GetTypeId();
  const BoatEntity* boat = GetBoat();
  const char* clip = won ? "Win" : "Lose";
  // These characters have a pose for each way the boat faces.
  if (type == 1201 || type == 1204 || type == 1205 || type == 1207 || type == 1208 ||
      type == 1209) {
    // With no boat the right-facing pose is used.
    const bool left = boat && boat->FacesLeft();
    clip = won ? (left ? "LWin" : "RWin") : (left ? "LLose" : "RLose");
  }
  PlayPairedAnimation(clip, 1.0f);
  if (won) PlayVoice(kVoiceWin);
}

// --- The machine ---

void CharacterEntity::UpdateAnimation(float dt) {
  // Counted down in every state, so the timer is already negative when a new stroke starts without
  // StartStroke.
  m_strokeTimer -= dt;
  const BoatEntity* boat = GetBoat();
  // Only one of these runs in a frame, in the order sinking, win, lose, hit, panic; each state
  // check keeps the branch from restarting its own animation every frame.
  if (boat && boat->GetHealth() <= 0) {
    StartSinking();
    // Bubbles are produced on every frame the boat has no health, not only when sinking starts.
    SinkingBubbles(dt);
  } else if (m_won && m_animState != 13) {
    LeavePose();
    PlayPoseAnimation(true);
    m_animState = 13;
  } else if (m_lost && m_animState != 14) {
    LeavePose();
    PlayPoseAnimation(false);
    m_animState = 14;
  } else if (m_hitRequest && m_animState != 8) {
    CancelThrow();
    LeavePose();
    PlayAnimation("Hit", RecordSpeed(kHitSpeed));
    m_animState = 8;
  } else if (m_panicRequest && m_animState != 9) {
    CancelThrow();
    LeavePose();
    PlayPairedAnimation("Panic", 1.0f);
    m_animState = 9;
  }

  // The state step runs in the same frame, after any override above; a state just set, such as 8,
  // waits there on its new animation.
  const int code = InputCode();
  StateStep(code, dt);

  if (m_moveLeftRequest || m_moveRightRequest) {
    StartPaddleSound();
  } else {
    m_paddlePlaying = 0;
  }
  // Fire, move, hit and panic requests last one frame; swap and aim requests are not cleared here.
  m_firedRequest = m_moveRightRequest = m_moveLeftRequest = 0;
  m_firePressedRequest = m_hitRequest = m_panicRequest = 0;
}

void CharacterEntity::StateStep(int code, float dt) {
  BoatEntity* boat = GetBoat();
  switch (m_animState) {
    case 0:  // idle
      if (!IsAnimationFinished()) return;
      PlayPairedAnimation("Start", 1.0f);
      // Paddle-in-hand types, and any input other than a move, go through DrawPrep into the draw
      // state; other types start paddling by way of MovePrep and state 6.
      if (PaddlesInHand(GetTypeId()) || !IsMove(code)) {
        PlayAnimation("DrawPrep", RecordSpeed(kDrawPrepSpeed));
        m_animState = 1;
      } else {
        PlayAnimation("MovePrep", RecordSpeed(kMovePrepSpeed));
        m_animState = 6;
      }
      return;
    case 1:  // draw
      DrawStep(code);
      // Clearing the flag after each draw step means a stroke always starts fresh in the next
      // weapon-ready state.
      m_strokeStarted = 0;
      return;
    case 2:
      HandWeaponReadyStep(code);
      return;
    case 3: {  // last shot
      // Reached from HandWeaponReadyStep once a weapon has no uses left; it waits for the Fire
      // clip.
      if (!IsAnimationFinished()) return;
      BaseWeapon* weapon = GetHeldWeapon();
      int nextType = 0;
      GetNextWeaponInfo(&nextType, nullptr);
      AimClipOff("FireAim");
      if (weapon && weapon->IsFinished() && nextType == weapon->GetTypeId()) {
        // The same weapon again: straight from the list, without drawing back.
        StowWeapon();
        TakeOutFromList(true);
        AttachWeaponToHand();
        m_animState = 2;
      } else {
        DrawBack(nullptr, "BackDraw", kBackDrawSpeed);
      }
      return;
    }
    case 4:
      ThrownWeaponReadyStep(code);
      return;
    case 5:  // throw delay
      // Example: a delay of 0.22 s with dt 0.1 goes to 0.12, then 0.02, then -0.08, so the weapon
      // fires at the hand on the third frame and the character returns to idle.
      m_fireDelay -= dt;
      if (m_fireDelay < 0.0f) {
        m_animState = 0;
        if (BaseWeapon* weapon = GetHeldWeapon()) {
          const ZVector3 hand = GetHandPosition();
          weapon->FireAt(hand.x, hand.y, hand.z);
        }
      }
      return;
    case 6:  // move prep
      if (IsAnimationFinished()) m_animState = 7;
      return;
    case 7:
      PaddlingStep(code);
      return;
    case 8:  // hit
      if (IsAnimationFinished()) m_animState = 0;
      return;
    case 9:  // panic: it can still paddle
      // The boat can still be paddled while the panic clip plays, but only on frames that carry a
      // fresh panic request, since UpdateAnimation clears it each frame.
      if (IsAnimationFinished()) {
        m_animState = 0;
      } else if (m_panicRequest) {
        PlayVoice(kVoicePain);
        if (boat && code == kCodeMoveLeft) boat->PaddleLeft();
        if (boat && code == kCodeMoveRight) boat->PaddleRight();
      }
      return;
    case 11:  // sinking
      // Health above zero during sinking can only mean the boat was restored, so the character
      // goes back to idle.
      if (boat && boat->GetHealth() > 0) {
        // The boat was reset.
        StopAllAnimations();
        PlayPairedAnimation("Start", 1.0f);
        m_animState = 0;
      } else if (IsAnimationFinished()) {
        // Each time the animation check passes, the sink countdown is started and SinkLoop is
        // played again.
        if (boat) boat->StartSinkCountdown();
        PlayPairedAnimation("SinkLoop", RecordSpeed(kSinkLoopSpeed));
      }
      return;
    case 12:
      OtherWeaponReadyStep(code);
      return;
    case 14:  // lost: the pose again
      // The lose pose repeats; the won state 13 plays its pose once and then stays in the default
      // branch.
      if (IsAnimationFinished()) PlayPoseAnimation(false);
      return;
    case 15:  // no weapon
      // A move leaves the no-weapon state at once so DrawStep can start paddling, and a weapon
      // appearing sends it to draw.
      if (IsMove(code)) {
        StopAllAnimations();
        m_animState = 1;
      } else if (IsWeaponAvailable()) {
        m_animState = 1;
      } else if (IsAnimationFinished()) {
        PlayPairedAnimation("Breathe", 1.0f);
      }
      return;
    default:  // 13 won
      return;
  }
}

void CharacterEntity::DrawStep(int code) {
  if (!IsAnimationFinished()) return;
  // Aim time restarts at 0, so a fresh hand weapon eases toward its aim in HandWeaponReadyStep.
  m_aimAnimTime = 0.0f;
  StowWeapon();
  ReleaseHandPaddle();
  m_swapRequest = 0;
  const int type = GetTypeId();
  const BoatEntity* boat = GetBoat();
  const int health = BoatHealth();
  // For other types two clips are played, so state 6 waits on MovePrep, the second one; type 1203
  // plays nothing new here.
  if (IsMove(code)) {
    if (type == 1201) {
      ShowHandPaddle();
      PlayAnimation("DrawPaddle", RecordSpeed(kDrawPaddleSpeed));
    } else if (type != 1203) {
      PlayAnimation("BackDrawPrep", RecordSpeed(kBackDrawPrepSpeed));
      PlayAnimation("MovePrep", RecordSpeed(kMovePrepSpeed));
    }
    m_animState = 6;
    return;
  }
  const bool facing = boat && (boat->FacesLeft() || boat->FacesRight());
  // A weapon is drawn only with no missiles in flight, a live boat that faces either way, and
  // something in the list or stack.
  if (m_missileCount == 0 && health > 0 && facing && IsWeaponAvailable()) {
    // A weapon type without a class makes none: try again next frame.
    if (!TakeOutWeapon() || !GetHeldWeapon()) return;
    AttachWeaponToHand();
    if (g_AudioResourceManager) g_AudioResourceManager->PlaySound("WeaponDraw", &m_position);
    BaseWeapon* weapon = GetHeldWeapon();
    // Thrown weapons go to state 4, weapons that are neither thrown nor hand-held to state 12, and
    // the rest to state 2.
    if (weapon->IsThrown()) {
      PlayAnimation("DrawThrown", RecordSpeed(kDrawThrownSpeed));
      m_animState = 4;
    } else if (!weapon->IsHandHeld()) {
      PlayAnimation("DrawThrown", RecordSpeed(kDrawThrownSpeed));
      m_animState = 12;
    } else {
      PlayAnimation("Draw", RecordSpeed(kDrawSpeed));
      m_animState = 2;
    }
    return;
  }
  SendHudRecord();
  // With nothing left to draw and a live boat the character rests in state 15; in other cases it
  // stays in state 1 and tries again next frame.
  if (health > 0 && !IsWeaponAvailable()) {
    PlayPairedAnimation("BackDrawPrep", 1.0f);
    m_animState = 15;
  }
}

void CharacterEntity::HandWeaponReadyStep(int code) {
  if (!IsAnimationFinished()) return;
  BaseWeapon* weapon = GetHeldWeapon();
  BoatEntity* boat = GetBoat();
  switch (code) {
    case kCodeFired:
      AimClipOff("FireAim");
      PlayAnimation("Fire", RecordSpeed(kFireSpeed));
      // Out of uses leads to the last-shot state; otherwise the state stays 2 and the next fire
      // waits until the Fire clip ends.
      if (weapon && weapon->GetUsesLeft() <= 0) {
        m_animState = 3;
        weapon->Finish();
      }
      return;
    case kCodeSwap:
      DrawBack("FireAim", "BackDraw", kBackDrawSpeed);
      return;
    case kCodeMoveLeft:
    case kCodeMoveRight: {
      // A charging weapon blocks paddling.
      if (weapon && weapon->IsCharging()) return;
      const bool left = code == kCodeMoveLeft;
      // The nudge comes first, so that it finds the boat facing its way
      // rather than mid-stroke.
      if (!m_strokeStarted) StartStroke(left);
      if (boat) left ? boat->PaddleLeft() : boat->PaddleRight();
      // In the frame the timer runs out the boat is paddled twice before the weapon goes back.
      if (m_strokeStarted && m_strokeTimer < 0.0f) {
        // Held long enough: the weapon goes away to paddle.
        if (boat) left ? boat->PaddleLeft() : boat->PaddleRight();
        DrawBack("FireAim", "BackDraw", kBackDrawSpeed);
        m_strokeStarted = 0;
      }
      return;
    }
    default: {
      const float t = AimClipTime(m_aimAngle);
      // Eases halfway to the target each frame: from 0 toward 2 it goes 1, 1.5, 1.75.
      if (m_aimAnimTime != t) m_aimAnimTime += (t - m_aimAnimTime) * 0.5f;
      if (weapon) weapon->StartAiming();
      // Clearing m_swapping lets SendHudRecord flag the next new weapon as changed.
      m_swapping = 0;
      SetAimClip("FireAim", m_aimAnimTime);
      // With no move input, a stroke whose time has run out is forgotten.
      if (m_strokeTimer < 0.0f) m_strokeStarted = 0;
      return;
    }
  }
}

void CharacterEntity::ThrownWeaponReadyStep(int code) {
  if (!IsAnimationFinished()) return;
  BaseWeapon* weapon = GetHeldWeapon();
  switch (code) {
    case kCodeFired:
      AimClipOff("ThrowAim");
      PlayAnimation("Throw", RecordSpeed(kThrowSpeed));
      m_animState = 5;
      m_fireDelay = ThrowDelay();
      return;
    case kCodeSwap:
      DrawBack("ThrowAim", "BackDraw", kBackDrawSpeed);
      return;
    case kCodeMoveLeft:
    case kCodeMoveRight:
      if (weapon && weapon->IsCharging()) return;
      // Unlike a hand weapon, a ready thrown weapon does not paddle the boat; a move held past the
      // stroke time puts it back with BackDrawThrown.
      if (m_strokeStarted) {
        if (m_strokeTimer < 0.0f) {
          DrawBack("ThrowAim", "BackDrawThrown", kBackDrawThrownSpeed);
          m_strokeStarted = 0;
        }
      } else {
        StartStroke(code == kCodeMoveLeft);
      }
      return;
    default:
      if (!weapon) {
        AimClipOff("ThrowAim");
        // With no weapon in hand the aim clip is dropped and DrawStep runs at once, which may draw
        // the next weapon or enter state 15.
        DrawStep(code);
      } else {
        weapon->StartAiming();
        SetAimClip("ThrowAim", AimClipTime(m_aimAngle));
      }
      if (m_strokeTimer < 0.0f) m_strokeStarted = 0;
      return;
  }
}

void CharacterEntity::OtherWeaponReadyStep(int code) {
  if (!IsAnimationFinished()) return;
  BaseWeapon* weapon = GetHeldWeapon();
  BoatEntity* boat = GetBoat();
  // Aiming is restarted on every finished frame, whatever the input.
  if (weapon) weapon->StartAiming();
  switch (code) {
    case kCodeFired:
      PlayAnimation("AirStrike", RecordSpeed(kAirStrikeSpeed));
      // Two clips are played, so the next step waits on BackDrawThrown; the state stays 12 until
      // the uses run out.
      PlayAnimation("BackDrawThrown", RecordSpeed(kBackDrawThrownSpeed));
      PlayVoice(kVoiceAirStrike);
      if (!weapon || weapon->GetUsesLeft() <= 0) {
        m_animState = 1;
        if (weapon) weapon->Finish();
      }
      return;
    case kCodeSwap:
      DrawBack(nullptr, "BackDraw", kBackDrawSpeed);
      return;
    case kCodeMoveLeft:
    case kCodeMoveRight: {
      const bool left = code == kCodeMoveLeft;
      if (!m_strokeStarted) {
        StartStroke(left);
      } else if (m_strokeTimer < 0.0f) {
        if (boat) left ? boat->PaddleLeft() : boat->PaddleRight();
        DrawBack(nullptr, "BackDraw", kBackDrawSpeed);
        m_strokeStarted = 0;
      }
      return;
    }
    default:
      if (m_strokeTimer < 0.0f) m_strokeStarted = 0;
      return;
  }
}

void CharacterEntity::PlayMoveSound() {
  switch (GetTypeId()) {
    case 1201:
    case 1203:
    case 1207:
      // One paddling sound per stroke.
      StopPaddleSound();
      StartPaddleSound();
      break;
    case 1205:
      break;
    default:
      StartPaddleSound();
      break;
  }
}

void CharacterEntity::PaddlingStep(int code) {
  // Paddling ends any stroke timing left from a weapon-ready state.
  m_strokeStarted = 0;
  BoatEntity* boat = GetBoat();
  const int type = GetTypeId();
  if (IsMove(code) && boat) {
    const bool left = code == kCodeMoveLeft;
    // The paddle force is applied on every frame the move is held; the clip changes only when the
    // current one has finished.
    left ? boat->PaddleLeft() : boat->PaddleRight();
    const bool facing = left ? boat->FacesLeft() : boat->FacesRight();
    if (!IsAnimationFinished()) return;
    if (!facing) {
      // While the boat still faces the other way, type 1201 going right plays Move at double
      // speed, paddle-in-hand types play Turn, and the rest play Move at turn speed.
      if (!left && type == 1201) {
        PlayPairedAnimation("Move", RecordSpeed(kMoveSpeed) * 2.0f);
      } else {
        PlayPairedAnimation(PaddlesInHand(type) ? "Turn" : "Move", RecordSpeed(kTurnSpeed));
      }
      return;
    }
    PlayPairedAnimation("Move", RecordSpeed(kMoveSpeed));
    PlayMoveSound();
    return;
  }
  // A move with no boat does nothing.
  if (IsMove(code)) return;
  StopAllAnimations();
  PlayPairedAnimation("Start", 1.0f);
  BackMoveStep();
  // DrawStep returns at once unless the clip BackMoveStep just played is already finished, so the
  // draw usually happens on a later frame.
  DrawStep(code);
}

void CharacterEntity::BackMoveStep() {
  // Paddle-in-hand types go back to the draw state; others return to idle and clear the paddle
  // sound flag.
  if (PaddlesInHand(GetTypeId())) {
    PlayAnimation("BackDrawPaddle", RecordSpeed(kBackDrawPaddleSpeed));
    m_animState = 1;
  } else {
    PlayAnimation("BackMovePrep", RecordSpeed(kBackMovePrepSpeed));
    m_animState = 0;
    m_paddlePlaying = 0;
  }
}
