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
// The animation state machine (UpdateAnimation, CharacterEntityAnimation.cpp)
// turns the frame's requests into animations and actions: drawing a weapon
// out of the boat, aiming (the blended "FireAim" / "ThrowAim" clips at time
// 3 - 6 aim / pi, which turn the model's "CharHand" node and with it the
// weapon hung there), firing, throwing, putting the weapon away to paddle,
// paddling and turning the boat, the hit and panic reactions, sinking, and
// the win and lose poses. States: 0 idle, 1 draw, 2 hand weapon ready, 3
// last shot, 4 thrown weapon ready, 5 throw delay, 6 move prep, 7 paddling,
// 8 hit, 9 panic, 11 sinking, 12 other weapon ready, 13 won, 14 lost, 15 no
// weapon. Most steps act once the current animation has finished.
//
// The weapon handling (CharacterEntityWeapons.cpp): weapons come from the
// weapon list (g_WeaponList, at a running index) and from the character's
// weapon stack (last in, first out); one is taken out into the hand, put
// away, swapped, dropped; the weapon HUD learns of changes through
// MSG_HUD_WEAPON_UPDATE; the held weapon and the hand have world positions;
// the missiles of its weapons in flight are counted (no new weapon is drawn
// while one flies).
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
// - The held weapon and the last weapon shown on the HUD are kept by their
//   entity handles too.
// - Type 1200 throws after the delay of type 1201 (the same character, no
//   delay of its own); a throw speed of 0 or below in the record counts as
//   1 for the delay (it divides by it).
// - GetWeaponPosition of a weapon without a pivot marker logs its line and
//   answers the character's own position, as the weapon itself follows its
//   owner then.
// - A list weapon put away unfinished steps the list index back, never
//   below 0.
// - A draw that makes no weapon (a weapon type without a class) leaves the
//   character in the draw state, to try the next entry on the next frame.
// - A move key pressed while aiming a hand weapon nudges the boat before it
//   paddles it: paddling first left the boat mid-stroke, which the nudge
//   took for a turn, so a boat already facing that way was never pushed.
// Kept as designed: while missileCount is above 0 no weapon is drawn (the
// count falls only on MSG_REMOVE_MISSILE, which the grenades send).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "entities/BaseEntity.h"
#include "entities/EntityRef.h"
#include "entities/IPlayerCharacter.h"
#include "entities/WeaponHudRecord.h"
#include "entities/WeaponStack.h"
#include "tasks/GameRecords.h"

class BaseWeapon;
class BoatEntity;
class RadiusCollisionChecker;

class CharacterEntity : public BaseEntity, public IPlayerCharacter {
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
  // after the aim update with the frame time in seconds.
  virtual void UpdateAnimation(float seconds);

  // Stores the side (0-3) in the character and its boat, resets the boat and
  // places it at the side's start (game value 4000100 + side, z 15); sides
  // 1-3 sit 60 further back.
  void SetSide(int side) override;
  // This frame's requests.
  void MoveLeft() override { m_moveLeftRequest = 1; }
  void MoveRight() override { m_moveRightRequest = 1; }
  // Aim requests count only while the held weapon is hand-held.
  void AimUp() override;
  void AimDown() override;
  void ClearInput() override;
  // Fire control pressed: a grenade of its own in flight (the oldest
  // missile) is detonated and nothing else happens; otherwise the held
  // weapon starts charging when it may, and the press is noted for the state
  // machine.
  void OnFirePressed() override;
  // Fire control released: a charging weapon fires.
  void OnFireReleased() override;
  // Pain voice and hit reaction (the boat's damage comes from the Player
  // Task).
  void OnHit() override;
  // The boat's ApplyDamage and its answer.
  bool DamageBoat(int amount, int attackerSide);
  // Pain voice and panic reaction.
  void OnPanic() override;
  // A bazooka missile reached the character or its boat: voices by whose
  // missile it was, knock-back, pain and the boat's damage (game value
  // 8000014).
  void OnMissileStrike(BaseEntity* missile);
  // Plays the voice of the kind at the character unless one plays; a pain
  // voice cuts a playing voice that is not one (and then plays the short
  // pain sample). Nothing while the boat has no health.
  void PlayVoice(int kind) override;
  // On one call in two at random, when no idle sound plays: "Fart1" and a
  // bubble under the boat.
  void PlayIdleSound() override;
  void StartPhoneRing() override { m_phoneRinging = 1; }
  // Stores the flag and makes the boat vulnerable (true) or not.
  void SetReleased(bool released) override;
  // Speed-up on: the boat paddles twice as hard and animations run four
  // times as fast.
  void SetSpeedBoost(bool on) override;
  // Win or lose pose requested; the boat stops taking damage.
  void Win() override;
  void Lose() override;
  // Back to the start of a round: start position, lives, an empty weapon
  // stack, the "Start" animation, sounds stopped, requests cleared.
  void ResetForRound() override;
  void EnablePaddleSound() override { m_paddleSoundEnabled = 1; }
  // The side was frozen: the paddling sound stops and ramps from nothing.
  void ResetPaddleSound() override;
  // The paddling sound for a frame with a move request: started (at half its
  // base frequency and volume 0.1) unless it plays; the state machine calls
  // it each such frame.
  void StartPaddleSound();
  // Collision circle and checker radius again from the record.
  void RefreshCollisionSize() override;
  // The animation has finished and the state is 2, 4 or 12.
  bool IsReady() const;
  bool IsReadyForAction() const override { return IsReady(); }
  // The state is 2 or 12.
  bool IsWeaponReady() const { return m_animState == 2 || m_animState == 12; }
  // The aiming animation shows the aim angle (within 0.01).
  bool IsAimSettled() const override;
  // The aim angle in the world: the boat's tilt added when it faces left,
  // taken off otherwise.
  float GetAimAngle() const;
  bool CanAimUp() const { return m_aimTarget > 0.0f; }
  bool CanAimDown() const;
  ZVector3 GetCheckerPosition() const override;
  float GetCheckerRadius() const override;
  // Plays the animation on the model and, except for the type's model-only
  // clips, the same one on the boat.
  void PlayPairedAnimation(const char* clip, float speed);
  // The held weapon spent a use (MSG_WEAPON_USED): the state machine plays
  // the fire or throw animation.
  void NoteWeaponUsed() override { m_firedRequest = 1; }

  // --- Weapons ---
  // The swap control: the next draw takes the other source's weapon (the
  // top of the stack, or back to the list weapon).
  void SwapWeapon() override;
  // Puts the held weapon away: weapons that stay in the hand are shrunk
  // there, a finished one is removed, an unfinished stack weapon goes back
  // on the stack and an unfinished list weapon back to the list.
  void StowWeapon() override;
  // A weapon picked up from a crate goes on the stack; the HUD is told.
  void PushWeapon(int type, int colour) override;
  // The game mode's EMPTYSPECIALWEAPONS: the stack emptied, a stack weapon
  // in the hand removed.
  void EmptySpecialWeapons() override;
  // The game mode's LOADWEAPONLIST: the held weapon removed and the weapon
  // list drawn from its start.
  void DropWeapon() override;
  // Own missiles in flight; both return the new count.
  int AddMissile(BaseEntity* missile) override;
  int RemoveMissile(BaseEntity* missile) override;
  int GetMissileCount() const { return m_missileCount; }
  // Type and colour of the held weapon while it has not fired and has uses
  // left, else 0, 0.
  void GetHeldWeaponInfo(int* type, int* colour) const;
  void GetStackedWeaponInfo(int* type, int* colour) const;
  // The weapon list's entry at the list index (0 without a list).
  void GetNextWeaponInfo(int* type, int* colour) const;
  // The held weapon's IsStorable; false without one.
  bool IsHeldWeaponInUse() const;
  // The held weapon's pivot in the world (the weapon is moved there); the
  // character's position without a weapon.
  ZVector3 GetWeaponPosition();
  // The held weapon's aim direction; zero without a weapon.
  ZVector3 GetWeaponAimDirection() const;
  // The world position of the model's "CharHand" node.
  ZVector3 GetHandPosition() const;
  // Whether the held weapon allows a swap.
  bool CanSwap() const;
  BaseWeapon* GetHeldWeapon() const;
  bool IsFromStack() const { return m_fromStack != 0; }
  bool IsSwapRequested() const { return m_swapRequest != 0; }
  bool IsSwapping() const { return m_swapping != 0; }
  const WeaponHudRecord& GetHudRecord() const { return m_hudRecord; }
  float GetAimAnimTime() const { return m_aimAnimTime; }
  float GetFireDelay() const { return m_fireDelay; }
  int32_t GetHandMarker() const { return m_handMarker; }

  BoatEntity* GetBoat() const;
  BaseEntity* GetBoatEntity() const override { return m_boat.Get(); }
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
  void SetFiringAllowed(bool allowed) override { m_firingAllowed = allowed ? 1 : 0; }
  bool IsFiringAllowed() const { return m_firingAllowed != 0; }
  void SetComputerPlayer(bool computer) override { m_computerPlayer = computer ? 1 : 0; }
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
  // Stops the paddling sound (the next start plays it afresh).
  void StopPaddleSound();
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

  // Where the held weapon is asked. With no weapon held they answer as for
  // none.
  bool HeldWeaponIsHandHeld() const;
  void PressHeldWeapon();
  void ReleaseHeldWeapon();
  void RemoveHeldWeapon();

  // The state machine's parts (CharacterEntityAnimation.cpp).
  // The frame's input code: 1 fired, 2 fire pressed, 3 swap, 6 aim up, 7
  // aim down, 4 move left, 5 move right, 0 none (first match).
  int InputCode() const;
  bool IsAnimationFinished() const;
  // Plays a clip on the model alone at the speed times the animation speed.
  void PlayAnimation(const char* clip, float speed);
  // The record's speed n times the animation speed.
  float RecordSpeed(int word) const;
  // The aim clip at time 0 and weight 0.
  void AimClipOff(const char* clip);
  // The aim clip at the time, weight 1.
  void SetAimClip(const char* clip, float time);
  // Back to the draw state: the aim clip off (when named) and the clip at
  // the record's speed.
  void DrawBack(const char* aimClip, const char* clip, int speedWord);
  // A stroke from a ready state: the boat nudged, 0.2 s until a held move
  // key puts the weapon away.
  void StartStroke(bool left);
  void WeightsOff();
  void StopAllAnimations();
  void LeavePose();
  void CancelThrow();
  void StartSinking();
  void SinkingBubbles(float dt);
  void StateStep(int code, float dt);
  void DrawStep(int code);
  void HandWeaponReadyStep(int code);
  void ThrownWeaponReadyStep(int code);
  void OtherWeaponReadyStep(int code);
  void PaddlingStep(int code);
  void BackMoveStep();
  void PlayMoveSound();
  // "Start", then the win (or lose) pose; a win says so.
  void PlayPoseAnimation(bool won);
  // The seconds before a thrown weapon leaves the hand.
  float ThrowDelay() const;
  void ShowHandPaddle();
  void ReleaseHandPaddle();

  // The weapon handling's parts (CharacterEntityWeapons.cpp).
  // The list gives a type, or the stack is not empty.
  bool IsWeaponAvailable() const;
  // The weapon of the chosen source in the hand (false when none came).
  bool TakeOutWeapon();
  bool TakeOutFromList(bool fallBack);
  bool TakeOutFromStack(bool fallBack);
  // A new weapon of the type and colour, set up for this character.
  BaseWeapon* MakeWeapon(int type, int colour);
  // The held weapon hung under the hand with its markers; the HUD told.
  void AttachWeaponToHand();
  void DetachWeapon(BaseWeapon* weapon);
  // The HUD record compared with the weapons now, and sent when it changed.
  void SendHudRecord();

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
  EntityRef m_heldWeapon;
  EntityRef m_lastHeldWeapon;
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
  WeaponHudRecord m_hudRecord;
  float m_modelScale = 0.1f;
  float m_bubbleTimer = 0.14f;
  uint8_t m_paddleSoundEnabled = 1;
  EntityRef m_checker;
};
