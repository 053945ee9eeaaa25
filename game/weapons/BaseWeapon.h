// The abstract base of every weapon a character holds: the direct weapons
// (bazooka, dynamite, grenade, laser, shotgun) and, through the utility
// weapon base, the one-shot utilities. A weapon is an entity that the
// factory makes from a weapon type id; its holder (a CharacterEntity)
// drives it through the virtual operations below.
//
// The base owns the weapon's state machine, its colour (a random one drawn
// by every construction: rand() % 5 gives red, green, yellow, purple,
// orange), its count of uses left, the aiming crosshair and the power bar
// that a subclass creates, and two marker instances under the weapon
// model's "CrosshairPivot" and "CrosshairOrigin" nodes that give the launch
// point (the pivot, projected onto the plane z = 15 as seen from the camera
// at z = 500) and the aim direction (pivot minus origin, z 0). Its shape is
// a circle of radius 1 that only meets the divider (the holder's boat is
// told which side it touched).
//
// States: 0 idle, 1 ready, 2 aiming, 3 charging, 4 fired, 5 finished, 6
// released while aiming, 7 spent.
//   any but 1 --MakeReady--> 1 --StartAiming--> 2 (crosshair lit)
//   2 --StartCharging (crosshair lit or none)--> 3 (crosshair killed, power
//     bar shown at the muzzle); the bar fills by its rate in Update and a
//     full bar fires by itself
//   3 --Fire--> as the subclass says (the bazooka 5, thrown weapons 4)
//   4 --Update with no uses left--> 5 --Update (Release)--> 7
//   any --Finish--> 5 (crosshair unlit); 2 --Release--> 6
//   below 4 --Remove--> 0, from 4 --Remove--> 7; the weapon dies.
// The holder's calls, in order: SetColour (factory or holder), SetOwner,
// AttachCrosshairMarkers (right after hanging the weapon on its hand),
// MakeReady, StartAiming when its draw animation is done, StartCharging on a
// fire press while aiming, charging or fired, Fire on the release while
// charging, FireAt at the end of a throw, Finish at the end of a fire
// animation, Release or Remove when the weapon is put away or spent.
//
// Writing a weapon: derive, set usesLeft (and make a Crosshair, 1311, and a
// PowerBarEntity, 1321, with CreateEntityAt when it aims and charges), name
// it, answer CanSwap and GetAIProbeRadius (the computer player's table:
// 3.0 for bazooka, dynamite and grenade, 1.0 for the others), override Fire
// (ending with BaseWeapon::Fire, which counts the shot for the game mode and
// kills the power bar) and whatever else differs, and register a creator
// for its type ids. A weapon that stays in the hand when put away (the
// dynamite, the grenade once thrown, the shotgun and laser with one use
// left) overrides PutAway and TakeOut, which the holder calls by type; a
// weapon with a fuse answers GetRemainingFuse, which bounds the holder's
// throw delay. EvaluateShot and HandleAIInstruction are the computer
// player's hooks; their defaults count nothing and take no step.
//
// The factory's colour rule for coloured weapon ids calls SetColour through
// the colour hook that this base registers.
//
// Changes from the plain design:
// - The owner, crosshair and power bar are kept by their entity handles, so
//   none of them is used once the root has deleted it.
// - GetPivotPosition leaves a pivot at the camera's eye (z = 500)
//   unprojected instead of dividing by zero; GetAimDirection reads a
//   missing origin marker as the pivot itself (no direction).
// - An owner of type 1205 scales the weapon by 1 / game value 2000008 only
//   when that value is above 0 (else 1.0, as when it is absent).
// - The computer player's weapon steps take a launch-speed divisor (game
//   value 5001100) that is missing or not above 0 as 1.0, as the power bar
//   does (the full launch speed divides by it).
// - The straight-up shot takes only a block the boat can stand under in
//   its safe range: else its move waited, reset and chose it again.
// Kept as designed: StartCharging in state 1 kills the crosshair and shows
// the power bar without changing the state (the holder never calls it
// there).
//
// The computer player's weapon steps (WeaponAI.cpp): when the instruction
// on top of a computer player's stack needs the held weapon ("HitOneOf",
// "Fire At Point", "Dispose Of Weapon", ...), the computer player calls
// HandleAIInstruction, and the bazooka and the dynamite run two step
// machines of this base on it: AIFireAtPoint and AIHitObject, one step a
// call, each pushing a "Weapon Processing" so that it is called again once
// the instructions pushed above it have run. A step turns the boat to the
// target, checks the current aim with a probe flight ("Check
// Trajectory"), moves the aim, solves the angle for a few charges, or has
// the computer player search a firing place backwards from the target
// (AICalcLocation); a confirmed path fires with the charge it needs. The
// step state lives in the computer player's ComputerPlayerState, which the
// steps reach through the Player Task (a task without one takes no step).
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/EntityRef.h"

class CharacterEntity;
class ComputerPlayerState;
class Crosshair;
class PlayerTask;
class PowerBarEntity;
struct AIInstruction;

enum WeaponState : int32_t {
  kWeaponStateIdle = 0,
  kWeaponStateReady = 1,
  kWeaponStateAiming = 2,
  kWeaponStateCharging = 3,
  kWeaponStateFired = 4,
  kWeaponStateFinished = 5,
  kWeaponStateReleasedWhileAiming = 6,
  kWeaponStateSpent = 7,
};

class BaseWeapon : public BaseEntity {
 public:
  static constexpr uint32_t kMarkerResource = 0x3020001;
  static constexpr float kRadius = 1.0f;
  static constexpr uint16_t kCollidesWith = 512;  // the divider
  static constexpr int kDividerType = 1111;
  // The holder's entity type whose model is scaled by game value 2000008.
  static constexpr int kScaledOwnerType = 1205;
  static constexpr int kScaleValue = 2000008;
  // The plane the launch point is projected onto, and the camera's eye.
  static constexpr float kLaunchZ = 15.0f;
  static constexpr float kEyeZ = 500.0f;
  // The counts EvaluateShot fills, by block colour code 0-9.
  static constexpr int kShotCounts = 10;

  // State idle, a random colour, no markers; a circle of radius 1 that meets
  // only the divider.
  BaseWeapon();
  // Detaches and deletes the markers (Remove killed the crosshair and bar).
  ~BaseWeapon() override;

  // Follows the pivot marker (or the owner), fills the power bar while
  // charging, and moves on from fired and finished.
  void Update(int ms) override;
  // The divider tells the owner's boat which side it touched.
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  const char* GetName() override;

  // Its own virtual operations, in this order.
  virtual bool IsAiming();
  virtual bool IsHandHeld();
  virtual bool IsThrown();
  virtual bool IsCharging();
  // Fired, released while aiming, or spent.
  virtual bool HasFired();
  virtual bool IsFinished();
  virtual void MakeReady();
  // Aiming becomes released-while-aiming, finished becomes spent.
  virtual void Release();
  virtual bool IsIdle();
  virtual bool IsReady();
  virtual bool IsStorable();
  // The entity type id.
  virtual int GetTypeId() const { return BaseEntity::GetTypeId(); }
  virtual void StartCharging();
  // The base part: the game mode's shot counter, and the power bar killed.
  virtual void Fire();
  virtual void Launch(float x, float y, float z);
  virtual void AimUp();
  virtual void AimDown();
  virtual void SetOwner(CharacterEntity* owner, int side);
  virtual Crosshair* GetCrosshair();
  // Crosshair and power bar killed, instance deleted, state 0 (below 4) or
  // 7, and the weapon dies at the end of the frame.
  virtual void Remove();
  virtual void NoOp();
  // Stores the colour and gives it to the crosshair.
  virtual void SetColour(int colour);
  // Charge over maximum of the power bar; 1.0 without one.
  virtual float GetChargeFraction();
  virtual void SetCarrierAngle(float angle);
  // The computer player's colour counts of a shot at the target block,
  // indexed by colour code; the default leaves them 0 and answers 0.
  virtual int EvaluateShot(PlayerTask* player, BaseEntity* target, int counts[kShotCounts]);
  // The radius of the probe that tests this weapon's trajectories.
  virtual float GetAIProbeRadius() = 0;
  // A weapon step of the computer player; the default takes none.
  virtual bool HandleAIInstruction(PlayerTask& player);
  virtual void FireAt(float x, float y, float z);
  virtual int32_t GetPivotMarker();
  // Whether the computer player may swap this weapon away.
  virtual bool CanSwap() = 0;
  // The hand-held put-away: shrunk and hidden in the hand (PutAway), shown
  // again (TakeOut); the holder calls them for the types that stay in the
  // hand. The base does nothing.
  virtual void PutAway();
  virtual void TakeOut();
  // Seconds left on a fuse that burns in the hand (a very large value
  // without one); bounds the holder's throw delay.
  virtual float GetRemainingFuse();

  // Ready to aiming, the crosshair lit.
  void StartAiming();
  // Finished from any state, the crosshair unlit.
  void Finish();
  // The two markers under the weapon model's aiming nodes (only with a
  // crosshair).
  void AttachCrosshairMarkers();
  // The launch point: the pivot marker projected onto z = 15; (0, 0, 0)
  // without a marker.
  void GetPivotPosition(ZVector3& out);
  // Pivot minus origin, z 0 (stored); a zero vector without a pivot marker.
  ZVector3 GetAimDirection();
  void GetAimFrame(ZVector3& launchPoint, ZVector3& direction);

  int GetState() const { return m_state; }
  int GetUsesLeft() const { return m_usesLeft; }
  int GetColour() const { return m_colour; }
  int GetSide() const { return m_side; }
  void SetSide(int side) { m_side = side; }
  CharacterEntity* GetOwner() const;
  PowerBarEntity* GetPowerBar() const;
  int32_t GetOriginMarker() const { return m_originMarker; }
  const ZVector3& GetStoredAimDirection() const { return m_aimDirection; }
  float GetCarrierAngle() const { return m_carrierAngle; }
  int GetLaunchCount() const { return m_launchCount; }
  // The flag IsStorable answers in the base (the holder clears it for
  // weapons it draws).
  void SetStorable(bool storable) { m_storable = storable; }
  // The holder's depth shift, given with the weapon position.
  void SetDepthOffset(float offset) { m_depthOffset = offset; }
  float GetDepthOffset() const { return m_depthOffset; }
  bool GetAIResult() const { return m_aiResult; }
  void SetAIResult(bool result) { m_aiResult = result; }
  bool GetAIFlagA() const { return m_aiFlagA; }
  bool GetAIFlagB() const { return m_aiFlagB; }

  // --- The computer player's weapon steps (WeaponAI.cpp) ---
  // The launch speed of a full charge: 100 / game value 5001100.
  static float GetAIFullSpeed();
  // One step of the machine that fires at the point of a "Fire At Point"
  // on top of the stack, or hits the entity of a "HitObjectDirectly" or
  // the first candidate of a "HitOneOf".
  void AIFireAtPoint(PlayerTask& player);
  void AIHitObject(PlayerTask& player);
  // The machine's step and this weapon's AI result; entering step 2 opens
  // the aim search to 0 - pi / 2, steps 3 and 4 clear the AI flags, step 4
  // starts the location search afresh.
  void SetAIStep(PlayerTask& player, int step, bool result);
  // Whether the boat must turn to face the target, and the facing (0 left,
  // 1 right) it must take.
  bool AINeedsTurn(PlayerTask& player, int* facing);
  // The current aim against the target: 0 reachable with neededPower (at
  // most a full charge), 1 no aim across, 2 the target behind the aim, 3 a
  // full charge comes down short, 4 long, 5 the target's height out of
  // reach, 6 no target.
  int AIEvaluateAim(PlayerTask& player);
  // The lower elevation that reaches the target with the charge (a
  // fraction of a full one), in plannedAngle and plannedTrajectory; false
  // when none does or the target is at the pivot's x.
  bool AISolveAngleForPower(PlayerTask& player, float power);
  // One step of the firing-location search: a reverse search from the
  // target at a launch speed that falls by a quarter each round, until a
  // landing inside the safe range is found or the speed drops below 50.
  void AICalcLocation(PlayerTask& player);
  // The target point of the instruction (a land block's lowered by half
  // its half-size, where the shot meets it from below); false for an
  // instruction without one.
  static bool GetAITarget(const AIInstruction& instruction, ZVector3* target);
  // A character or a boat of a player (1201-1219 but the bare boat 1210):
  // the targets the weapons attack through the divider.
  static bool IsAIPlayerEntity(const BaseEntity* entity);

 protected:
  // The crosshair and the power bar the subclass made.
  void SetCrosshair(Crosshair* crosshair);
  void SetPowerBar(PowerBarEntity* powerBar);
  // A Crosshair (1311) or a PowerBarEntity (1321) made at the weapon's
  // position with zero rotation and velocity, kept as the weapon's own.
  void MakeCrosshair();
  void MakePowerBar();
  void KillCrosshair();
  void KillPowerBar();
  // The put-away in the hand and the taking out again: the entity scale
  // (s, s, s) applied to the sprite, the crosshair shown or hidden.
  void SetHandScale(float scale, bool showCrosshair);

  // The computer player's targeting steps of the bazooka and the dynamite
  // ("HitObjectDirectly", "HitOneOf", "Fire At Point", "Weapon
  // Processing"), the first two with the quick target check when asked;
  // false for another type, else the step's answer in result.
  bool HandleAITargetStep(PlayerTask& player, bool quickCheck, bool* result);
  // "Fire Through Divider" while the path through the divider is clear:
  // the top is replaced by a "Fire At Point" at the middle of the gap
  // under a "Delete On Divider Closed" with the label; false otherwise.
  bool AIFireThroughDivider(PlayerTask& player, const char* label);
  // A step of either machine (the object machine's checks done).
  void RunAIStep(PlayerTask& player, bool hitObject);
  // The object machine's shot straight up at a candidate block close above
  // whose lower edges are open and under which the boat may stand (its
  // place in the safe range); false when there is none.
  bool AIShootStraightUp(PlayerTask& player);

  bool m_aiResult = true;
  bool m_aiFlagA = false;
  bool m_aiFlagB = false;
  bool m_storable = true;
  int32_t m_launchCount = 0;
  EntityRef m_powerBar;
  int32_t m_state = kWeaponStateIdle;
  EntityRef m_owner;
  int32_t m_side = 0;
  EntityRef m_crosshair;
  int32_t m_usesLeft = 0;
  int32_t m_colour;
  int32_t m_pivotMarker = -1;
  int32_t m_originMarker = -1;
  ZVector3 m_aimDirection{0.0f, 0.0f, 0.0f};
  float m_carrierAngle = 0.0f;
  float m_depthOffset = 0.0f;
};
