// One step of what a computer player is doing: the records of its
// instruction stack (ComputerPlayerState, ComputerPlayerInstructions.cpp).
// A decision or a hazard turns into a few instructions ("MoveTo", "AimTo",
// "HitOneOf", "Fire", ...) that run from the top of the stack over the
// following frames; a producer pushes the step to run last first.
//
// An instruction has a type (AIInstructionType, 0-32), three argument words,
// a candidate list (targets of "HitOneOf", "Find Trajectory" and "Check
// Trajectory", the entities a "Check Reverse Trajectory" ignores), a
// trajectory, a committed flag (the instruction survives a decision
// timeout; instructions pushed on top of it inherit it) and a label, a
// static text naming the activity it belongs to.
//
// Changes from the plain design:
// - The argument words are tagged values (AIWord): an int, a float or an
//   entity, never an integer that holds a pointer; an entity is kept as an
//   EntityRef, so a target that was deleted reads as none.
// - The candidate lists hold EntityRefs for the same reason.
#pragma once

#include <cstdint>
#include <vector>

#include "ZVector3.h"
#include "entities/EntityRef.h"
#include "weapons/AITrajectory.h"

class BaseEntity;

enum AIInstructionType : int32_t {
  kAIStopPaddling = 0,
  kAIStopAt = 1,
  kAIMoveLeft = 2,
  kAIMoveRight = 3,
  kAIAimUp = 4,
  kAIAimDown = 5,
  kAIStopAiming = 6,
  kAIMoveTo = 7,
  kAIAimTo = 8,
  kAITurnToFace = 9,
  kAICollectItem = 10,
  kAIFirePower = 11,
  kAIFire = 12,
  kAIWait = 13,
  kAIHitObjectDirectly = 14,
  kAIAimAtObject = 15,
  kAIAimAtPosition = 16,
  kAIShowTrajectory = 17,
  kAIWeaponProcessing = 18,
  kAISwapWeapons = 19,
  kAIHitOneOf = 20,
  kAICheckTrajectory = 21,
  kAICheckReverseTrajectory = 22,
  kAIDisposeOfWeapon = 23,
  kAIAimToOnTrajectory = 24,
  kAIFireAtPoint = 25,
  kAIFindTrajectory = 26,
  kAITryNextDecision = 27,
  kAIEmergencyFire = 28,
  kAIFireThroughDivider = 29,
  kAIDestroyBlocks = 30,
  kAIDeleteOnDividerClosed = 31,
  kAIAimAlongTrajectory = 32,
  // The type of the shared last-executed copy before the first execution.
  kAIInvalidInstruction = 33,
};
constexpr int kAIInstructionTypes = 33;

// The display name of an instruction type ("MoveTo", "HitOneOf", ...);
// "INVALID!!!" for 33 and for any other value.
const char* AIInstructionName(int type);
// The types a monitor watches ("CollectItem", "HitObjectDirectly",
// "AimAtObject", "HitOneOf", "Fire Through Divider", "Delete On Divider
// Closed").
bool IsMonitoredInstruction(int type);
// The types whose push ends the quick target check ("FirePower", "Fire",
// "Check Trajectory", "Check Reverse Trajectory", "Dispose Of Weapon",
// "Find Trajectory", "Emergency Fire").
bool EndsQuickTargetCheck(int type);

// One argument word: nothing, an int, a float or an entity. A word read as
// another kind answers 0 (or none).
class AIWord {
 public:
  enum Kind : uint8_t { kNone = 0, kInt, kFloat, kEntity };

  AIWord() = default;
  static AIWord Int(int32_t value);
  static AIWord Float(float value);
  static AIWord Entity(const BaseEntity* entity);
  static AIWord Entity(EntityRef ref);

  Kind GetKind() const { return m_kind; }
  int32_t AsInt() const { return m_kind == kInt ? m_int : 0; }
  float AsFloat() const { return m_kind == kFloat ? m_float : 0.0f; }
  EntityRef AsEntityRef() const { return m_kind == kEntity ? m_entity : EntityRef(); }
  // The entity while it lives, else null.
  BaseEntity* AsEntity() const { return m_kind == kEntity ? m_entity.Get() : nullptr; }

  // Same kind and the same value (floats by their bits, entities by handle).
  bool operator==(const AIWord& other) const;

 private:
  Kind m_kind = kNone;
  int32_t m_int = 0;
  float m_float = 0.0f;
  EntityRef m_entity;
};

struct AIInstruction {
  int32_t type = kAIInvalidInstruction;
  AIWord param[3];
  std::vector<EntityRef> candidates;
  TrajectoryParams trajectory;
  uint8_t committed = 0;
  const char* label = nullptr;

  // Same type, argument words, candidates (element by element) and
  // committed flag; the trajectory and the label are not compared.
  bool IsSameAs(const AIInstruction& other) const;

  // An instruction of the type with no arguments, not committed, no label.
  static AIInstruction Of(int type);
  // Built with their arguments.
  static AIInstruction MoveTo(float x, bool committed = false);
  static AIInstruction StopAt(float x);
  static AIInstruction AimTo(float angle);
  static AIInstruction TurnToFace(int facing);
  static AIInstruction CollectItem(const BaseEntity* item);
  static AIInstruction FirePower(float fraction);
  static AIInstruction Wait(int32_t ms);
  static AIInstruction HitObjectDirectly(const BaseEntity* target);
  static AIInstruction AimAtObject(const BaseEntity* target);
  static AIInstruction AimAtPosition(const ZVector3& position);
  static AIInstruction HitOneOf(std::vector<EntityRef> candidates);
  static AIInstruction AimToOnTrajectory(float angle, const TrajectoryParams& trajectory);
  static AIInstruction FireAtPoint(const ZVector3& point);
  static AIInstruction WithTrajectory(int type, const TrajectoryParams& trajectory,
                                      std::vector<EntityRef> candidates = {});

  // The three words as a position (x, y, z floats).
  ZVector3 GetPosition() const;
  void SetPosition(const ZVector3& position);
};

// The 19 static prototypes a producer pushes copies of: not committed, no
// label, no candidates, zero arguments but for the facing of "TurnToFace"
// and the charge of "FirePower".
namespace AIPrototype {
const AIInstruction& StopPaddling();
const AIInstruction& MoveLeft();
const AIInstruction& MoveRight();
const AIInstruction& TurnToFaceLeft();
const AIInstruction& TurnToFaceRight();
const AIInstruction& AimUp();
const AIInstruction& AimDown();
const AIInstruction& StopAiming();
const AIInstruction& FireFullPower();
const AIInstruction& FireHalfPower();
const AIInstruction& WeaponProcessing();
const AIInstruction& SwapWeapons();
const AIInstruction& Fire();
const AIInstruction& DisposeOfWeapon();
const AIInstruction& TryNextDecision();
const AIInstruction& EmergencyFire();
const AIInstruction& FireThroughDivider();
const AIInstruction& DestroyBlocks();
const AIInstruction& DeleteOnDividerClosed();
}  // namespace AIPrototype
