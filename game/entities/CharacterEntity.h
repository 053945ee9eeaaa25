// A player's avatar (entity types 1200-1209, "Character"): the figure that
// sits in the player's boat, aims and uses one weapon at a time, keeps
// spare weapons on a stack, paddles the boat, speaks, reacts to hits and
// missile strikes and plays its win and lose poses. The Player Task creates
// it (MSG_CREATE_ENTITY with the character's type), calls SetSide at once
// and drives it every frame through the operations below, as its side's
// input and messages ask.
//
// It creates its boat (BoatEntity) and its radius collision checker (type
// 1157, forwarding its contacts here); both are entities of their own that
// the root removes. Its tuning is the character record of its character id
// (CharacterRecord, game-value kind 5): animation speeds, collision and
// checker radius, checker height, aim speed, aim spring and aim mode.
//
// Each frame (Update): it follows the boat (seated 10 above it along the
// boat's tilt, shifted in depth by its side's offset), moves its checker,
// updates its aim by the record's aim mode (0-5), runs its animation state
// machine (UpdateAnimation, its own virtual operation after BaseEntity's),
// ramps its paddling sound, keeps its voice, idle and phone sounds panned
// with it and shows its collision size under /SHOWCHARRADIUS. Requests (aim,
// move, fire, hit, panic) live for one frame.
//
// The animation state machine (the body of UpdateAnimation) and the weapon
// handling (taking weapons out of the list and the stack, stowing,
// swapping, the HUD record, missiles in flight) belong to the weapons; the
// members they use are declared here with their start values, and the
// places that ask the held weapon (aiming, charging, firing) are marked
// below.
//
// Changes from the plain design:
// - Only types 1200 and 1201 (character 4500001, "MaleGrub") and 1208
//   (4500006, "SuperGoat") have a model, a name and a boat; the factory
//   builds those and, for the other types, makes nothing and logs
//   "Character type %d has no model" (their construction would use a boat
//   that does not exist).
// - fireDelay starts at 0.
// - The record is read from the store where it is used, never kept as a
//   pointer; the boat, the checker and the missiles in flight are kept by
//   their entity handles, so none of them is used once deleted.
// - RefreshCollisionSize gives the checker its character masks again after
//   the new radius (setting a checker's radius puts back its default masks).
// - A missile's side (its owner's player index) comes from the side reader
//   its family registers with the entity factory; a missile without one
//   strikes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "entities/BaseEntity.h"
#include "entities/EntityRef.h"
#include "entities/WeaponStack.h"
#include "tasks/GameRecords.h"

class BaseWeapon;
class BoatEntity;
class RadiusCollisionChecker;

class CharacterEntity : public BaseEntity {
 public:
  static constexpr int kGrubCharacterId = 4500001;
  static constexpr int kGoatCharacterId = 4500006;
  static constexpr int kGrubType = 1201;
  static constexpr int kGoatType = 1208;
  static constexpr uint32_t kGrubModel = 0x10C0001;
  static constexpr uint32_t kGoatModel = 0x10D0001;
  static constexpr int kGrubBoatType = 1211;
  static constexpr int kGoatBoatType = 1218;
  static constexpr uint32_t kDebugSprite = 0x2010004;
  static constexpr uint16_t kCategory = 16;
  static constexpr uint16_t kCollidesWith = 138;
  static constexpr float kStartZ = 15.0f;

  // Voice kinds (PlayVoice).
  enum VoiceKind : int32_t {
    kVoiceWin = 1,
    kVoiceCombo = 2,
    kVoiceDamagedByOpponent = 3,
    kVoiceDamagedBySelf = 4,
    kVoicePain = 5,
    kVoiceAirStrike = 6,
    kVoiceOpponentSunk = 7,
    kVoiceLaugh = 9,
  };

  // The avatar of a character id: model, boat, collision circle, checker,
  // aim at pi/4, an empty weapon stack, "Start" playing.
  explicit CharacterEntity(int characterId);
  // Stops the paddling sound, lets go of the hand paddle, the stack, the
  // debug marker, the missile list and the checker (the boat is an entity
  // of its own).
  ~CharacterEntity() override;

  bool AnnounceRemoval() override;
  void Update(int ms) override;
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  const char* GetName() override;
  // Its own virtual operation: the animation state machine, run once a frame
  // after the aim update with the frame time in seconds. It comes with the
  // weapons and does nothing until then.
  virtual void UpdateAnimation(float seconds);

  // Stores the side (0-3) in the character and its boat, resets the boat and
  // places it at the side's start (game value 4000100 + side, z 15); sides
  // 1-3 sit 60 further back.
  void SetSide(int side);
  // This frame's requests.
  void MoveLeft() { m_moveLeftRequest = 1; }
  void MoveRight() { m_moveRightRequest = 1; }
  // Aim requests count only while the held weapon is hand-held.
  void AimUp();
  void AimDown();
  void ClearInput();
  // Fire control pressed: a grenade of its own in flight (the oldest
  // missile) is detonated and nothing else happens; otherwise the held
  // weapon starts charging when it may, and the press is noted for the state
  // machine.
  void OnFirePressed();
  // Fire control released: a charging weapon fires.
  void OnFireReleased();
  // Pain voice and hit reaction (the boat's damage comes from the Player
  // Task).
  void OnHit();
  // The boat's ApplyDamage and its answer.
  bool DamageBoat(int amount, int attackerSide);
  // Pain voice and panic reaction.
  void OnPanic();
  // A bazooka missile reached the character or its boat: voices by whose
  // missile it was, knock-back, pain and the boat's damage (game value
  // 8000014).
  void OnMissileStrike(BaseEntity* missile);
  // Plays the voice of the kind at the character unless one plays; a pain
  // voice cuts a playing voice that is not one (and then plays the short
  // pain sample). Nothing while the boat has no health.
  void PlayVoice(int kind);
  // On one call in two at random, when no idle sound plays: "Fart1" and a
  // bubble under the boat.
  void PlayIdleSound();
  void StartPhoneRing() { m_phoneRinging = 1; }
  // Stores the flag and makes the boat vulnerable (true) or not.
  void SetReleased(bool released);
  // Speed-up on: the boat paddles twice as hard and animations run four
  // times as fast.
  void SetSpeedBoost(bool on);
  // Win or lose pose requested; the boat stops taking damage.
  void Win();
  void Lose();
  // Back to the start of a round: start position, lives, an empty weapon
  // stack, the "Start" animation, sounds stopped, requests cleared.
  void ResetForRound();
  void EnablePaddleSound() { m_paddleSoundEnabled = 1; }
  // The side was frozen: the paddling sound stops and ramps from nothing.
  void ResetPaddleSound();
  // The paddling sound for a frame with a move request: started (at half its
  // base frequency and volume 0.1) unless it plays; the state machine calls
  // it each such frame.
  void StartPaddleSound();
  // Collision circle and checker radius again from the record.
  void RefreshCollisionSize();
  // The animation has finished and the state is 2, 4 or 12.
  bool IsReady() const;
  bool IsReadyForAction() const { return IsReady(); }
  // The state is 2 or 12.
  bool IsWeaponReady() const { return m_animState == 2 || m_animState == 12; }
  // The aiming animation shows the aim angle (within 0.01).
  bool IsAimSettled() const;
  // The aim angle in the world: the boat's tilt added when it faces left,
  // taken off otherwise.
  float GetAimAngle() const;
  bool CanAimUp() const { return m_aimTarget > 0.0f; }
  bool CanAimDown() const;
  ZVector3 GetCheckerPosition() const;
  float GetCheckerRadius() const;
  // Plays the animation on the model and, except for the type's model-only
  // clips, the same one on the boat.
  void PlayPairedAnimation(const char* clip, float speed);

  BoatEntity* GetBoat() const;
  RadiusCollisionChecker* GetChecker() const;
  int GetSide() const { return m_side; }
  int GetCharacterId() const { return m_characterId; }
  const std::string& GetVoiceName() const { return m_name; }
  int GetAnimState() const { return m_animState; }
  float GetAimTarget() const { return m_aimTarget; }
  // The aim angle the character shows (without the boat's tilt).
  float GetShownAimAngle() const { return m_aimAngle; }
  float GetAimRate() const { return m_aimRate; }
  float GetAnimSpeed() const { return m_animSpeed; }
  float GetDepthOffset() const { return m_depthOffset; }
  int GetLastVoiceKind() const { return m_lastVoiceKind; }
  int GetVoiceSound() const { return m_voiceSound; }
  int GetPaddleSound() const { return m_paddleSound; }
  int GetPaddleFrequency() const { return m_paddleFrequency; }
  float GetPaddleRamp() const { return m_paddleRamp; }
  bool IsPaddlePlaying() const { return m_paddlePlaying != 0; }
  bool IsPaddleSoundEnabled() const { return m_paddleSoundEnabled != 0; }
  bool HasWon() const { return m_won != 0; }
  bool HasLost() const { return m_lost != 0; }
  bool IsReleased() const { return m_released != 0; }
  bool IsSpeedBoosted() const { return m_speedBoost != 0; }
  bool IsPhoneRinging() const { return m_phoneRinging != 0; }
  bool IsFirePressedRequest() const { return m_firePressedRequest != 0; }
  bool IsHitRequest() const { return m_hitRequest != 0; }
  bool IsPanicRequest() const { return m_panicRequest != 0; }
  bool IsMoveLeftRequest() const { return m_moveLeftRequest != 0; }
  bool IsMoveRightRequest() const { return m_moveRightRequest != 0; }
  float GetModelScale() const { return m_modelScale; }
  WeaponStack* GetWeaponStack() const { return m_weaponStack.get(); }
  int GetWeaponListIndex() const { return m_weaponListIndex; }
  // Written by the Player Task for the game-mode firing commands and for a
  // computer-played side; the character itself does not read them.
  void SetFiringAllowed(bool allowed) { m_firingAllowed = allowed ? 1 : 0; }
  bool IsFiringAllowed() const { return m_firingAllowed != 0; }
  void SetComputerPlayer(bool computer) { m_computerPlayer = computer ? 1 : 0; }
  bool IsComputerPlayer() const { return m_computerPlayer != 0; }
  // The character's record (the defaults when the store has none).
  CharacterRecord GetRecord() const;

 protected:
  // The aim update of the frame (dt seconds): the target moves by the
  // requests at the record's aim speed, then the shown angle follows by the
  // aim mode.
  void UpdateAim(float dt, const CharacterRecord& record);
  // The paddling sound's ramp of the frame, for the types that ramp it.
  void UpdatePaddleSound(float dt);
  void UpdateSounds();
  void UpdateDebugMarker();
  // The boat's velocity with a rising part turned down: where a knock-back
  // starts.
  ZVector3 KnockBackBase(const BoatEntity& boat) const;
  // Places the character and its checker on the boat.
  void FollowBoat(const BoatEntity& boat, const CharacterRecord& record);
  // The start x of the side (game value 4000100 + side); false for sides
  // outside 0-3.
  bool GetStartX(float* x) const;
  int BoatHealth() const;

  // Where the held weapon is asked; the weapon classes fill these in. With
  // no weapon held they answer as the design does for none.
  bool HeldWeaponIsHandHeld() const;
  void PressHeldWeapon();
  void ReleaseHeldWeapon();
  void RemoveHeldWeapon();

  int32_t m_debugMarker = -1;
  uint8_t m_firingAllowed = 1;
  int32_t m_lastVoiceKind = 0;
  int32_t m_animState = 0;
  EntityRef m_boat;
  int32_t m_animHandle = -1;
  int32_t m_characterId;
  float m_aimTarget;
  float m_aimAngle;
  uint8_t m_aimUpRequest = 0;
  uint8_t m_aimDownRequest = 0;
  uint8_t m_moveLeftRequest = 0;
  uint8_t m_moveRightRequest = 0;
  uint8_t m_swapRequest = 0;
  uint8_t m_swapping = 0;
  uint8_t m_firedRequest = 0;
  uint8_t m_firePressedRequest = 0;
  uint8_t m_fromStack = 0;
  uint8_t m_computerPlayer = 0;
  uint8_t m_phoneRinging = 0;
  uint8_t m_painPlaying = 0;
  float m_aimRate = 0.0f;
  std::string m_name;
  int32_t m_voiceSound = 0;
  int32_t m_idleSound = 0;
  int32_t m_paddleSound = 0;
  int32_t m_phoneSound = 0;
  int32_t m_paddleBaseFrequency = 1000;
  int32_t m_paddleFrequency = 0;
  float m_paddleRamp = 0.0f;
  uint8_t m_paddlePlaying = 0;
  int32_t m_side = 0;
  uint8_t m_released = 1;
  uint8_t m_hitRequest = 0;
  uint8_t m_panicRequest = 0;
  BaseWeapon* m_heldWeapon = nullptr;
  BaseWeapon* m_lastHeldWeapon = nullptr;
  std::unique_ptr<WeaponStack> m_weaponStack;
  int32_t m_weaponListIndex = 0;
  int32_t m_handMarker = -1;
  float m_fireDelay = 0.0f;
  int32_t m_missileCount = 0;
  std::vector<EntityRef> m_missiles;  // oldest first
  float m_aimAnimTime = 0.0f;
  float m_animSpeed = 1.0f;
  float m_seatHeight = 10.0f;
  int32_t m_boatAnimHandle = -1;
  uint8_t m_won = 0;
  uint8_t m_lost = 0;
  uint8_t m_strokeStarted = 0;
  float m_strokeTimer = 0.0f;
  uint8_t m_speedBoost = 0;
  float m_depthOffset = 0.0f;
  uint8_t m_hudDirty = 1;
  float m_modelScale = 0.1f;
  float m_bubbleTimer = 0.14f;
  uint8_t m_paddleSoundEnabled = 1;
  EntityRef m_checker;
};
