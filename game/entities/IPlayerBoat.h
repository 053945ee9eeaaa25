// What the Player Task and the Hud Task ask of a player's boat (entity
// types 1110 and 1210-1219): its owner's player index, damage and repairs,
// lives, the title letters, the flags the player messages switch (the
// shield's vulnerability, the sea monster's hold and pull), its state and
// health, and its collision size. The boat class implements it beside
// BaseEntity, and so does the tests' stand-in boat; the tasks keep the boat
// as an entity and reach this view through PlayerBoatOf, which answers null
// for an entity of any other class.
//
// Rules every implementation keeps: the boat announces its removal
// (MSG_ENTITY_REMOVED); SetLives sends MSG_HUD_SET_LIVES (param the owner's
// index, the lives in the data slot) for the display; ApplyDamage answers
// true when the damage was taken or ignored; state 9 is sunk.
#pragma once

#include "entities/BaseEntity.h"

class IPlayerBoat {
 public:
  static constexpr int kStateSunk = 9;

  virtual ~IPlayerBoat() = default;

  // The owner's player index (0-3).
  virtual void SetSide(int side) = 0;
  virtual bool ApplyDamage(int amount, int attackerSide) = 0;
  virtual void RestoreHealth() = 0;
  virtual int GetLives() const = 0;
  virtual void SetLives(int lives) = 0;
  virtual void ClearTitleLetters() = 0;
  virtual void SetVulnerable(bool vulnerable) = 0;
  virtual void SetHeldByMonster(bool held) = 0;
  virtual bool IsHeldByMonster() const = 0;
  // The sea monster's hold mark: pulled under when it lets go.
  virtual void SetPulledUnder(bool pulled) = 0;
  virtual int GetState() const = 0;
  virtual int GetHealth() const = 0;
  virtual int GetMaxHealth() const = 0;
  // The collision circle takes the radius of the boat's model again.
  virtual void RefreshCollisionSize() = 0;
};

// The boat view of an entity, or null (none, or another class).
inline IPlayerBoat* PlayerBoatOf(BaseEntity* entity) { return dynamic_cast<IPlayerBoat*>(entity); }
