// What the Player Task asks of its character (entity types 1200-1209): the
// side it plays, its boat, the frame's move and aim requests, the fire and
// swap controls, the weapon operations of the player messages, voices and
// reactions, poses, the sounds the task switches, and what the computer
// player reads of its readiness, aim and weapon probe. The character class
// implements it beside BaseEntity, and so does the tests' stand-in
// character; the task keeps its character as an entity and reaches this
// view through PlayerCharacterOf, which answers null for an entity of any
// other class.
//
// Rules every implementation keeps: a character makes its own boat (an
// entity of its own, announced and removed by the root) when it is made,
// and GetBoatEntity answers it until it is deleted; the character announces
// its removal (MSG_ENTITY_REMOVED); the move and aim requests last one
// frame; RemoveMissile of a missile not counted leaves the count at 0.
#pragma once

#include "ZVector3.h"
#include "entities/BaseEntity.h"

class IPlayerCharacter {
 public:
  virtual ~IPlayerCharacter() = default;

  // The player index (0-3), passed on to the boat, which is placed at the
  // player's start.
  virtual void SetSide(int side) = 0;
  // The character's boat, or null once it has gone.
  virtual BaseEntity* GetBoatEntity() const = 0;

  // This frame's requests.
  virtual void MoveLeft() = 0;
  virtual void MoveRight() = 0;
  virtual void AimUp() = 0;
  virtual void AimDown() = 0;
  virtual void ClearInput() = 0;
  // The fire and swap controls.
  virtual void OnFirePressed() = 0;
  virtual void OnFireReleased() = 0;
  virtual void SwapWeapon() = 0;

  // Weapons.
  virtual void StowWeapon() = 0;
  virtual void PushWeapon(int type, int colour) = 0;
  virtual void EmptySpecialWeapons() = 0;
  virtual void DropWeapon() = 0;
  // Own missiles in flight; both return the new count.
  virtual int AddMissile(BaseEntity* missile) = 0;
  virtual int RemoveMissile(BaseEntity* missile) = 0;
  virtual void NoteWeaponUsed() = 0;

  // Voices, reactions and poses.
  virtual void OnHit() = 0;
  virtual void OnPanic() = 0;
  virtual void PlayVoice(int kind) = 0;
  virtual void PlayIdleSound() = 0;
  virtual void StartPhoneRing() = 0;
  virtual void SetReleased(bool released) = 0;
  virtual void SetSpeedBoost(bool on) = 0;
  virtual void Win() = 0;
  virtual void Lose() = 0;
  virtual void ResetForRound() = 0;
  virtual void EnablePaddleSound() = 0;
  virtual void ResetPaddleSound() = 0;
  // Collision circle and probe radius again from the character's record.
  virtual void RefreshCollisionSize() = 0;

  // Flags the Player Task writes for the game-mode firing commands and for
  // a computer-played side.
  virtual void SetFiringAllowed(bool allowed) = 0;
  virtual void SetComputerPlayer(bool computer) = 0;

  // What the computer player reads.
  virtual bool IsReadyForAction() const = 0;
  virtual bool IsAimSettled() const = 0;
  // The weapon probe: its position and radius.
  virtual ZVector3 GetCheckerPosition() const = 0;
  virtual float GetCheckerRadius() const = 0;
};

// The character view of an entity, or null (none, or another class).
inline IPlayerCharacter* PlayerCharacterOf(BaseEntity* entity) {
  return dynamic_cast<IPlayerCharacter*>(entity);
}
