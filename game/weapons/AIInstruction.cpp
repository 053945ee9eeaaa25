/*
 * Builds the computer player's instruction records and names their types. Each factory starts from
 * Of(type) and fills what its type reads: MakePrototype puts one argument in the first word,
 * SetPosition spreads a point over all three words, and candidates or a trajectory are set for the
 * search types. AIWord keeps one kind tag beside the int, float and entity fields, so a word read
 * as the wrong kind answers zero or none. Each AIPrototype function builds its instruction once,
 * on its first call, and hands back the same record; a producer pushes a copy of it.
 */
#include "weapons/AIInstruction.h"

#include <bit>
#include <utility>

namespace {
// Indexed by type value, so the order must follow AIInstructionType. The extra last entry answers
// every out-of-range type, and a new type needs its name at its own index, ahead of that entry.
constexpr const char* c_names[kAIInstructionTypes + 1] = {
    "Stop Paddling",
    "Stop At",
    "MoveLeft",
    "MoveRight",
    "AimUp",
    "AimDown",
    "Stop Aiming",
    "MoveTo",
    "AimTo",
    "TurnToFace",
    "CollectItem",
    "FirePower",
    "Fire",
    "Wait",
    "HitObjectDirectly",
    "AimAtObject",
    "AimAtPosition",
    "ShowTrajectory",
    "Weapon Processing",
    "Swap Weapons",
    "HitOneOf",
    "Check Trajectory",
    "Check Reverse Trajectory",
    "Dispose Of Weapon",
    "Aim To On Trajectory",
    "Fire At Point",
    "Find Trajectory",
    "Try Next Decision",
    "Emergency Fire",
    "Fire Through Divider",
    "Destroy Blocks",
    "Delete On Divider Closed",
    "Aim Along Trajectory",
    "INVALID!!!",
};

// With no first argument, param[0] stays a kNone word, which reads as 0 or none whatever kind a
// reader asks for.
AIInstruction MakePrototype(int type, AIWord first = AIWord()) {
  AIInstruction instruction = AIInstruction::Of(type);
  instruction.param[0] = first;
  return instruction;
}
}  // namespace

const char* AIInstructionName(int type) {
  // The range test keeps the table read in bounds: 20 gives "HitOneOf", while 33
  // (kAIInvalidInstruction), -1 and 40 all give the last entry.
  return type >= 0 && type < kAIInstructionTypes ? c_names[type] : c_names[kAIInstructionTypes];
}

// A new type that a monitor must watch needs a case here as well.
bool IsMonitoredInstruction(int type) {
  switch (type) {
    case kAICollectItem:
    case kAIHitObjectDirectly:
    case kAIAimAtObject:
    case kAIHitOneOf:
    case kAIFireThroughDivider:
    case kAIDeleteOnDividerClosed:
      return true;
    default:
      return false;
  }
}

// Checked when an instruction is pushed, so a new firing or trajectory type that should end the
// check needs a case here.
bool EndsQuickTargetCheck(int type) {
  switch (type) {
    case kAIFirePower:
    case kAIFire:
    case kAICheckTrajectory:
    case kAICheckReverseTrajectory:
    case kAIDisposeOfWeapon:
    case kAIFindTrajectory:
    case kAIEmergencyFire:
      return true;
    default:
      return false;
  }
}

// --- AIWord ---

AIWord AIWord::Int(int32_t value) {
  // Only the field that matches the tag is set; the others keep their zero defaults, and the
  // accessors never read them.
  AIWord word;
  word.m_kind = kInt;
  word.m_int = value;
  return word;
}

AIWord AIWord::Float(float value) {
  AIWord word;
  word.m_kind = kFloat;
  word.m_float = value;
  return word;
}

// Wraps the pointer in an EntityRef, so the word reads none once that entity is deleted.
AIWord AIWord::Entity(const BaseEntity* entity) { return Entity(EntityRef(entity)); }

AIWord AIWord::Entity(EntityRef ref) {
  AIWord word;
  word.m_kind = kEntity;
  word.m_entity = ref;
  return word;
}

bool AIWord::operator==(const AIWord& other) const {
  if (m_kind != other.m_kind) return false;
  switch (m_kind) {
    case kInt:
      return m_int == other.m_int;
    case kFloat:
      // Comparing bits makes a NaN equal to a NaN with the same bits, but 0.0 and -0.0 unequal.
      return std::bit_cast<uint32_t>(m_float) == std::bit_cast<uint32_t>(other.m_float);
    case kEntity:
      return m_entity == other.m_entity;
    default:
      // Two kNone words are always equal, because they carry no value.
      return true;
  }
}

// --- AIInstruction ---

bool AIInstruction::IsSameAs(const AIInstruction& other) const {
  // The candidate vectors compare by length, then element by element in order, so the same targets
  // in another order make the instructions differ.
  return type == other.type && param[0] == other.param[0] && param[1] == other.param[1] &&
         param[2] == other.param[2] && candidates == other.candidates &&
         committed == other.committed;
}

AIInstruction AIInstruction::Of(int type) {
  AIInstruction instruction;
  instruction.type = type;
  return instruction;
}

AIInstruction AIInstruction::MoveTo(float x, bool committed) {
  AIInstruction instruction = MakePrototype(kAIMoveTo, AIWord::Float(x));
  // Stored as a 0 or 1 byte.
  instruction.committed = committed ? 1 : 0;
  return instruction;
}

AIInstruction AIInstruction::StopAt(float x) { return MakePrototype(kAIStopAt, AIWord::Float(x)); }

AIInstruction AIInstruction::AimTo(float angle) {
  return MakePrototype(kAIAimTo, AIWord::Float(angle));
}

AIInstruction AIInstruction::TurnToFace(int facing) {
  return MakePrototype(kAITurnToFace, AIWord::Int(facing));
}

AIInstruction AIInstruction::CollectItem(const BaseEntity* item) {
  return MakePrototype(kAICollectItem, AIWord::Entity(item));
}

AIInstruction AIInstruction::FirePower(float fraction) {
  return MakePrototype(kAIFirePower, AIWord::Float(fraction));
}

AIInstruction AIInstruction::Wait(int32_t ms) { return MakePrototype(kAIWait, AIWord::Int(ms)); }

AIInstruction AIInstruction::HitObjectDirectly(const BaseEntity* target) {
  return MakePrototype(kAIHitObjectDirectly, AIWord::Entity(target));
}

AIInstruction AIInstruction::AimAtObject(const BaseEntity* target) {
  return MakePrototype(kAIAimAtObject, AIWord::Entity(target));
}

AIInstruction AIInstruction::AimAtPosition(const ZVector3& position) {
  AIInstruction instruction = Of(kAIAimAtPosition);
  // Takes all three words: x, y and z go into param[0] to param[2].
  instruction.SetPosition(position);
  return instruction;
}

AIInstruction AIInstruction::HitOneOf(std::vector<EntityRef> candidates) {
  AIInstruction instruction = Of(kAIHitOneOf);
  // The caller's vector is taken by value and moved in, so no second copy is made.
  instruction.candidates = std::move(candidates);
  return instruction;
}

AIInstruction AIInstruction::AimToOnTrajectory(float angle, const TrajectoryParams& trajectory) {
  AIInstruction instruction = MakePrototype(kAIAimToOnTrajectory, AIWord::Float(angle));
  instruction.trajectory = trajectory;
  return instruction;
}

AIInstruction AIInstruction::FireAtPoint(const ZVector3& point) {
  AIInstruction instruction = Of(kAIFireAtPoint);
  instruction.SetPosition(point);
  return instruction;
}

AIInstruction AIInstruction::WithTrajectory(int type, const TrajectoryParams& trajectory,
                                            std::vector<EntityRef> candidates) {
  AIInstruction instruction = Of(type);
  instruction.trajectory = trajectory;
  instruction.candidates = std::move(candidates);
  return instruction;
}

ZVector3 AIInstruction::GetPosition() const {
  // A word that does not hold a float reads 0: a MoveTo(120) gives (120, 0, 0).
  return ZVector3(param[0].AsFloat(), param[1].AsFloat(), param[2].AsFloat());
}

void AIInstruction::SetPosition(const ZVector3& position) {
  param[0] = AIWord::Float(position.x);
  param[1] = AIWord::Float(position.y);
  param[2] = AIWord::Float(position.z);
}

// --- Prototypes ---

namespace AIPrototype {
// Each expansion defines a function that holds a function-local static, built on its first call
// and thread-safe under C++11 rules. Callers get a const reference and must copy the record before
// changing it.
#define ZUV_AI_PROTOTYPE(name, ...)                           \
  const AIInstruction& name() {                               \
    static const AIInstruction c_prototype = MakePrototype(__VA_ARGS__); \
    return c_prototype;                                       \
  }
// Only TurnToFace (0 for left, 1 for right) and FirePower (a fraction of 1.0 or 0.5) give these
// prototypes an argument.
ZUV_AI_PROTOTYPE(StopPaddling, kAIStopPaddling)
ZUV_AI_PROTOTYPE(MoveLeft, kAIMoveLeft)
ZUV_AI_PROTOTYPE(MoveRight, kAIMoveRight)
ZUV_AI_PROTOTYPE(TurnToFaceLeft, kAITurnToFace, AIWord::Int(0))
ZUV_AI_PROTOTYPE(TurnToFaceRight, kAITurnToFace, AIWord::Int(1))
ZUV_AI_PROTOTYPE(AimUp, kAIAimUp)
ZUV_AI_PROTOTYPE(AimDown, kAIAimDown)
ZUV_AI_PROTOTYPE(StopAiming, kAIStopAiming)
ZUV_AI_PROTOTYPE(FireFullPower, kAIFirePower, AIWord::Float(1.0f))
ZUV_AI_PROTOTYPE(FireHalfPower, kAIFirePower, AIWord::Float(0.5f))
ZUV_AI_PROTOTYPE(WeaponProcessing, kAIWeaponProcessing)
ZUV_AI_PROTOTYPE(SwapWeapons, kAISwapWeapons)
ZUV_AI_PROTOTYPE(Fire, kAIFire)
ZUV_AI_PROTOTYPE(DisposeOfWeapon, kAIDisposeOfWeapon)
ZUV_AI_PROTOTYPE(TryNextDecision, kAITryNextDecision)
ZUV_AI_PROTOTYPE(EmergencyFire, kAIEmergencyFire)
ZUV_AI_PROTOTYPE(FireThroughDivider, kAIFireThroughDivider)
ZUV_AI_PROTOTYPE(DestroyBlocks, kAIDestroyBlocks)
ZUV_AI_PROTOTYPE(DeleteOnDividerClosed, kAIDeleteOnDividerClosed)
#undef ZUV_AI_PROTOTYPE
}  // namespace AIPrototype
