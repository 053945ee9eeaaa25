// The weapon base's part of the computer player: the two step machines
// that aim and charge at a point or at an object, the operations they are
// made of, and the targeting steps the bazooka and the dynamite share.
//
// A step machine works on the instruction on top of the computer player's
// stack (the "Weapon Processing" that called it has been removed by the
// weapon's handler). Each call does one step and, as a rule, pushes a new
// "Weapon Processing" first, so the steps it pushes after that run before
// the machine is called again:
//   0  turn the boat to the target;
//   2  evaluate the current aim: reachable with a charge below full, check
//      the path with a probe flight (then 1); else move the aim up or down
//      ("AimTo"), or go on to 3;
//   1  the flight ended beyond the point (or hit the object): fire (5);
//      else 3;
//   3  solve the elevation for a quarter, half, three quarters and a full
//      charge ("Aim To On Trajectory", then 2 again); when none reaches, 4;
//   4  the firing-location search (AICalcLocation);
//   5  fire with the charge the evaluation found, then 6 (finished).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "app/GameServices.h"
#include "entities/CharacterEntity.h"
#include "entities/LandBlockEntity.h"
#include "entities/PowerBarEntity.h"
#include "tasks/GameDataStore.h"
#include "tasks/LandTask.h"
#include "tasks/PlayerTask.h"
#include "weapons/BaseWeapon.h"
#include "weapons/ComputerPlayerState.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi / 2.0f;
constexpr float kGravity = -300.0f;
// The charge of a full power bar.
constexpr float kFullCharge = 100.0f;
// The straight-up shot: a block this close to the pivot's x whose lower
// edges are open is shot from below.
constexpr float kStraightUpReach = 50.0f;
constexpr float kStraightUpSpeed = 10000.0f;
constexpr float kStraightUpRadius = 1.0f;
constexpr EdgeMask kLowerEdges = (1 << 4) | (1 << 5);
// Five degrees: the aim's step down when an object is overshot.
constexpr float kAimStepDown = 0.0872665f;
// The charges the angle search tries, in order.
constexpr float c_searchCharges[] = {0.25f, 0.5f, 0.75f, 1.0f};
// The location search: its first launch speed, the factor per round and
// the speed below which it gives up.
constexpr float kFirstSearchSpeed = 150.0f;
constexpr float kSearchSlowdown = 0.75f;
constexpr float kSlowestSearch = 50.0f;
// The probes of a path check are twice the weapon's probe radius.
constexpr float kCheckRadiusFactor = 2.0f;

constexpr const char* kFireAtPointLabel = "Base Weapon - fire at point.";
constexpr const char* kHitObjectLabel = "Base Weapon - hit object.";
constexpr const char* kCalcLocationLabel = "Base Weapon - calc loc.";
constexpr const char* kFireAtSomethingLabel = "Bazooka - fire at something.";
constexpr const char* kAttackOpponentLabel = "Bazooka - attack opponent.";

ZVector3 GravityVector() { return ZVector3(0.0f, kGravity, 0.0f); }

// The targets of a hit instruction: the entity of "HitObjectDirectly", the
// candidates of "HitOneOf" (none for another type).
std::vector<EntityRef> CandidatesOf(const AIInstruction& instruction) {
  if (instruction.type == kAIHitObjectDirectly) return {instruction.param[0].AsEntityRef()};
  if (instruction.type == kAIHitOneOf) return instruction.candidates;
  return {};
}

// The elevation of an aim direction: atan |y / x|, pi / 2 when x is 0.
float AimAngleOf(const ZVector3& direction) {
  return direction.x != 0.0f ? std::atan(std::fabs(direction.y / direction.x)) : kHalfPi;
}

// The cell of the block in the grid; false when the grid does not hold it.
bool FindCell(const BlockGrid& grid, const BaseEntity* block, unsigned* col, unsigned* row) {
  if (!grid.blocks || grid.width <= 0 || grid.height <= 0) return false;
  for (int r = 0; r < grid.height; ++r) {
    for (int c = 0; c < grid.width; ++c) {
      if (grid.blocks[c + r * grid.width] == block) {
        *col = static_cast<unsigned>(c);
        *row = static_cast<unsigned>(r);
        return true;
      }
    }
  }
  return false;
}

}  // namespace

float BaseWeapon::GetAIFullSpeed() {
  float divisor = 1.0f;
  if (g_GameDataStore) {
    float value = 0.0f;
    if (g_GameDataStore->GetFloat(PowerBarEntity::kDivisorValue, &value) && value > 0.0f) {
      divisor = value;
    }
  }
  return kFullCharge / divisor;
}

bool BaseWeapon::GetAITarget(const AIInstruction& instruction, ZVector3* target) {
  const BaseEntity* entity = nullptr;
  switch (instruction.type) {
    case kAIHitObjectDirectly:
      entity = instruction.param[0].AsEntity();
      break;
    case kAIHitOneOf:
      if (!instruction.candidates.empty()) entity = instruction.candidates.front().Get();
      break;
    case kAIFireAtPoint:
      *target = instruction.GetPosition();
      return true;
    default:
      return false;
  }
  if (!entity) return false;
  *target = entity->GetPosition();
  if (entity->GetTypeId() == LandBlockEntity::kTypeId) target->y -= LandBlockEntity::GetHalfSize() / 2.0f;
  return true;
}

void BaseWeapon::SetAIStep(PlayerTask& player, int step, bool result) {
  m_aiResult = result;
  ComputerPlayerState* ai = player.GetAIState();
  if (!ai) return;
  ai->m_weaponAIStep = step;
  if (step == 2) {
    ai->m_aimLowerBound = 0.0f;
    ai->m_aimUpperBound = kHalfPi;
  } else if (step == 3 || step == 4) {
    m_aiFlagA = m_aiFlagB = false;
    if (step == 4) ai->m_locationSearchStart = 1;
  }
}

bool BaseWeapon::AINeedsTurn(PlayerTask& player, int* facing) {
  ComputerPlayerState* ai = player.GetAIState();
  const BaseEntity* boat = player.GetBoatEntity();
  const AIInstruction* top = ai ? ai->GetTopInstruction() : nullptr;
  ZVector3 target;
  if (!boat || !top || !GetAITarget(*top, &target)) return false;
  const int wanted = boat->GetPosition().x < target.x ? 1 : 0;
  if (wanted == ai->GetBoatFacing()) return false;
  *facing = wanted;
  return true;
}

int BaseWeapon::AIEvaluateAim(PlayerTask& player) {
  ComputerPlayerState* ai = player.GetAIState();
  const AIInstruction* top = ai ? ai->GetTopInstruction() : nullptr;
  ZVector3 target;
  if (!top || !GetAITarget(*top, &target)) return 6;
  ZVector3 pivot;
  ZVector3 u;
  GetAimFrame(pivot, u);
  u.z = 0.0f;
  u.SafeNormalize();
  const float dx = target.x - pivot.x;
  const float dy = target.y - pivot.y;
  const float a = dx * dx * kGravity;
  const float d1 = 2.0f * u.x * (dy * u.x - dx * u.y);
  const float d2 = 2.0f * u.x * (dy * u.x + dx * u.y);
  if (d1 == 0.0f && d2 == 0.0f) return 1;
  const float s1 = d1 != 0.0f ? a / d1 : -1.0f;
  const float s2 = d2 != 0.0f ? a / d2 : -1.0f;
  if (s1 <= 0.0f && s2 <= 0.0f) return u.x * dx < 0.0f ? 2 : 4;
  float s = 0.0f;
  if (s1 >= 0.0f && s2 >= 0.0f) {
    s = std::min(s1, s2);
  } else {
    s = s1 >= 0.0f ? s1 : s2;
  }
  const float full = GetAIFullSpeed();
  ai->m_neededPower = std::sqrt(s) / full;
  if (ai->m_neededPower <= 1.0f) return 0;

  // A full charge along the aim: where does it come down at the target's
  // height?
  const float vy = full * u.y;
  const float disc = vy * vy - 2.0f * kGravity * (pivot.y - target.y);
  if (disc < 0.0f) return 5;
  const float t = (-vy - std::sqrt(disc)) / kGravity;
  const float landing = pivot.x + full * u.x * t;
  const float beyond = landing - target.x;
  const float near = pivot.x - target.x;
  return (beyond > 0.0f && near > 0.0f) || (beyond < 0.0f && near < 0.0f) ? 3 : 4;
}

bool BaseWeapon::AISolveAngleForPower(PlayerTask& player, float power) {
  ComputerPlayerState* ai = player.GetAIState();
  const AIInstruction* top = ai ? ai->GetTopInstruction() : nullptr;
  ZVector3 target;
  if (!top || !GetAITarget(*top, &target)) return false;
  ZVector3 pivot;
  GetPivotPosition(pivot);
  const float speed = power * GetAIFullSpeed();
  const float dx = target.x - pivot.x;
  const float dy = target.y - pivot.y;
  if (dx == 0.0f) return false;
  const float e = std::fabs(dx);
  const float s2 = speed * speed;
  const float disc = s2 * (2.0f * kGravity * dy + s2) - e * e * kGravity * kGravity;
  if (disc < 0.0f) return false;
  const float root = std::sqrt(disc);
  const float low = std::clamp(std::atan(-(s2 - root) / (e * kGravity)), 0.0f, kHalfPi);
  const float high = std::clamp(std::atan(-(s2 + root) / (e * kGravity)), 0.0f, kHalfPi);
  ai->m_plannedAngle = std::min(low, high);
  TrajectoryParams& path = ai->m_plannedTrajectory;
  path.start = ZVector3(pivot.x, pivot.y, 0.0f);
  path.velocity = ZVector3(speed * std::cos(ai->m_plannedAngle),
                           speed * std::sin(ai->m_plannedAngle), 0.0f);
  path.acceleration = GravityVector();
  path.radius = 0.0f;
  return true;
}

void BaseWeapon::AICalcLocation(PlayerTask& player) {
  ComputerPlayerState* ai = player.GetAIState();
  const AIInstruction* top = ai ? ai->GetTopInstruction() : nullptr;
  if (!top) return;
  ZVector3 target;
  if (!GetAITarget(*top, &target)) target = ZVector3(0.0f, 0.0f, 0.0f);
  std::vector<EntityRef> candidates = CandidatesOf(*top);
  // A reverse search from the target at the speed.
  auto search = [&](float speed) {
    TrajectoryParams path;
    path.start = target;
    path.velocity = ZVector3(speed, 0.0f, 0.0f);
    path.acceleration = GravityVector();
    path.radius = GetAIProbeRadius();
    ai->PushInstruction(AIPrototype::WeaponProcessing(), kCalcLocationLabel);
    ai->PushInstruction(AIInstruction::WithTrajectory(kAIFindTrajectory, path, candidates),
                        nullptr);
  };

  if (ai->m_locationSearchStart) {
    ai->m_searchSpeed = kFirstSearchSpeed;
    search(ai->m_searchSpeed);
    ai->m_locationSearchStart = 0;
    return;
  }
  if (ai->m_searchSuccess) {
    const FiringSolution& solution = ai->m_previousBest;
    float lo = 0.0f;
    float hi = 0.0f;
    ai->GetOwnSafeRange(&lo, &hi);
    if (solution.landingPoint.x >= lo && solution.landingPoint.x <= hi) {
      // The boat follows the shot from the target back to its landing.
      ai->m_locationSearchStart = 1;
      ai->PushInstruction(AIPrototype::WeaponProcessing(), kCalcLocationLabel);
      ai->PushInstruction(AIInstruction::WithTrajectory(kAIAimAlongTrajectory, solution.shot),
                          nullptr);
      SetAIStep(player, 2, true);
      return;
    }
  }
  ai->m_searchSpeed *= kSearchSlowdown;
  if (ai->m_searchSpeed < kSlowestSearch) {
    // No firing place: the weapon's handler reports that it cannot carry
    // the instruction out.
    SetAIStep(player, 6, false);
    ai->m_locationSearchStart = 1;
    return;
  }
  search(ai->m_searchSpeed);
}

void BaseWeapon::AIFireAtPoint(PlayerTask& player) { RunAIStep(player, false); }

void BaseWeapon::AIHitObject(PlayerTask& player) {
  ComputerPlayerState* ai = player.GetAIState();
  const CharacterEntity* character = player.GetCharacter();
  if (!ai || !ai->GetTopInstruction()) return;
  if (!character || !character->IsReadyForAction() || !character->IsAimSettled()) {
    ai->PushInstruction(AIPrototype::WeaponProcessing(), kHitObjectLabel);
    return;
  }
  if (AIShootStraightUp(player)) return;
  RunAIStep(player, true);
}

bool BaseWeapon::AIShootStraightUp(PlayerTask& player) {
  ComputerPlayerState* ai = player.GetAIState();
  const std::vector<EntityRef> candidates = CandidatesOf(*ai->GetTopInstruction());
  ZVector3 pivot;
  GetPivotPosition(pivot);
  const BlockGrid grid = ai->QueryBlockGrid(ai->GetHalf());
  // The boat stands where the pivot lies under the block: only a place in
  // the safe range (else the move to it waits and the computer player
  // starts over, choosing the same shot again).
  const BaseEntity* character = player.GetCharacterEntity();
  const float pivotOffset = character ? character->GetPosition().x - pivot.x : 0.0f;
  float lo = 0.0f;
  float hi = 0.0f;
  ai->GetOwnSafeRange(&lo, &hi);
  const BaseEntity* best = nullptr;
  float bestDistance = 1000000.0f;
  for (const EntityRef& ref : candidates) {
    const BaseEntity* block = ref.Get();
    if (!block || block->GetTypeId() != LandBlockEntity::kTypeId) continue;
    const float distance = std::fabs(block->GetPosition().x - pivot.x);
    if (!(distance < bestDistance && distance < kStraightUpReach)) continue;
    const float place = block->GetPosition().x + pivotOffset;
    if (!(place >= lo && place <= hi)) continue;
    unsigned col = 0;
    unsigned row = 0;
    if (!FindCell(grid, block, &col, &row)) continue;
    if ((ai->GetReachableEdges(grid, col, row) & kLowerEdges) == kLowerEdges) {
      best = block;
      bestDistance = distance;
    }
  }
  if (!best) return false;
  TrajectoryParams path;
  path.start = ZVector3(best->GetPosition().x, pivot.y, 0.0f);
  path.velocity = ZVector3(0.0f, kStraightUpSpeed, 0.0f);
  path.acceleration = GravityVector();
  path.radius = kStraightUpRadius;
  ai->RemoveTopInstruction();
  ai->PushInstruction(AIInstruction::FirePower(1.0f), kHitObjectLabel);
  ai->PushInstruction(AIInstruction::AimToOnTrajectory(kHalfPi, path), nullptr);
  return true;
}

void BaseWeapon::RunAIStep(PlayerTask& player, bool hitObject) {
  ComputerPlayerState* ai = player.GetAIState();
  const AIInstruction* top = ai ? ai->GetTopInstruction() : nullptr;
  if (!top) return;
  const char* label = hitObject ? kHitObjectLabel : kFireAtPointLabel;
  ZVector3 target;
  const bool hasTarget = GetAITarget(*top, &target);
  const std::vector<EntityRef> candidates = CandidatesOf(*top);
  const CharacterEntity* character = player.GetCharacter();
  // The object machine checked these before it came here.
  const bool settled = character && character->IsReadyForAction() && character->IsAimSettled();
  auto pushStep = [&] { ai->PushInstruction(AIPrototype::WeaponProcessing(), label); };

  switch (ai->m_weaponAIStep) {
    case 0: {
      int facing = 0;
      if (AINeedsTurn(player, &facing)) {
        pushStep();
        ai->PushInstruction(facing == 0 ? AIPrototype::TurnToFaceLeft()
                                        : AIPrototype::TurnToFaceRight(),
                            nullptr);
      } else {
        SetAIStep(player, 2, true);
        if (hitObject) m_aiFlagA = m_aiFlagB = false;
        pushStep();
      }
      break;
    }
    case 1: {
      pushStep();
      if (hitObject) {
        if (ai->m_searchSuccess) {
          SetAIStep(player, 5, true);
        } else {
          SetAIStep(player, 3, true);
          ai->StartQuickTargetCheck(candidates, GetAIFullSpeed());
        }
      } else {
        // The checked flight ended beyond the point: the shot reaches it.
        ZVector3 pivot;
        GetPivotPosition(pivot);
        const float reached = std::fabs(pivot.x - ai->m_resultPoint.x);
        const bool beyond = hasTarget && reached > std::fabs(pivot.x - target.x);
        SetAIStep(player, beyond ? 5 : 3, true);
      }
      break;
    }
    case 2: {
      if (!settled || !GetPowerBar()) {
        pushStep();
        break;
      }
      const int code = AIEvaluateAim(player);
      ZVector3 pivot;
      ZVector3 direction;
      GetAimFrame(pivot, direction);
      const float angle = AimAngleOf(direction);
      switch (code) {
        case 0: {
          direction.z = 0.0f;
          direction.SafeNormalize();
          TrajectoryParams path;
          path.start = pivot;
          path.velocity = direction * (ai->m_neededPower * GetAIFullSpeed());
          path.acceleration = GravityVector();
          path.radius = kCheckRadiusFactor * GetAIProbeRadius();
          pushStep();
          ai->PushInstruction(AIInstruction::WithTrajectory(kAICheckTrajectory, path, candidates),
                              nullptr);
          ai->PushInstruction(AIInstruction::WithTrajectory(kAIShowTrajectory, path), nullptr);
          SetAIStep(player, 1, true);
          break;
        }
        case 3:
          if (hitObject) {
            ai->PushInstruction(AIInstruction::AimTo(std::max(0.0f, angle - kAimStepDown)), label);
          } else {
            ai->m_aimUpperBound = angle;
            ai->PushInstruction(AIInstruction::AimTo((angle + ai->m_aimLowerBound) / 2.0f), label);
          }
          break;
        case 4:
          ai->m_aimLowerBound = angle;
          ai->PushInstruction(AIInstruction::AimTo((angle + ai->m_aimUpperBound) / 2.0f), label);
          break;
        default:
          pushStep();
          SetAIStep(player, 3, true);
          break;
      }
      break;
    }
    case 3: {
      if (!settled) {
        pushStep();
        break;
      }
      bool solved = false;
      if (!ai->m_angleSearchTried) {
        for (const float charge : c_searchCharges) {
          if (AISolveAngleForPower(player, charge)) {
            solved = true;
            break;
          }
        }
      }
      ai->m_angleSearchTried = 1;
      pushStep();
      if (solved) {
        ai->PushInstruction(
            AIInstruction::AimToOnTrajectory(ai->m_plannedAngle, ai->m_plannedTrajectory), nullptr);
        SetAIStep(player, 2, true);
      } else {
        SetAIStep(player, 4, true);
      }
      break;
    }
    case 4:
      AICalcLocation(player);
      break;
    case 5:
      ai->RemoveTopInstruction();
      ai->PushInstruction(AIInstruction::FirePower(ai->m_neededPower), label);
      SetAIStep(player, 6, true);
      break;
    default:
      break;
  }
}

// --- The targeting steps of the bazooka and the dynamite ---

bool BaseWeapon::HandleAITargetStep(PlayerTask& player, bool quickCheck, bool* result) {
  ComputerPlayerState* ai = player.GetAIState();
  AIInstruction* top = ai ? ai->GetTopInstruction() : nullptr;
  if (!top) return false;
  const float speed = GetAIFullSpeed();
  auto aimAtSomething = [&] {
    SetAIStep(player, 0, true);
    ai->PushInstruction(AIPrototype::WeaponProcessing(), kFireAtSomethingLabel);
    *result = m_aiResult;
  };
  switch (top->type) {
    case kAIHitObjectDirectly:
      if (quickCheck) ai->StartQuickTargetCheck(CandidatesOf(*top), speed);
      aimAtSomething();
      return true;
    case kAIHitOneOf: {
      const std::vector<EntityRef> candidates = top->candidates;
      if (quickCheck) ai->StartQuickTargetCheck(candidates, speed);
      if (!candidates.empty() && IsAIPlayerEntity(candidates.front().Get())) {
        // The opponent is attacked through the divider.
        ai->RemoveTopInstruction();
        ai->PushInstruction(AIPrototype::FireThroughDivider(), kAttackOpponentLabel);
        *result = true;
        return true;
      }
      aimAtSomething();
      return true;
    }
    case kAIFireAtPoint:
      aimAtSomething();
      return true;
    case kAIWeaponProcessing: {
      ai->RemoveTopInstruction();
      const AIInstruction* below = ai->GetTopInstruction();
      const int type = below ? below->type : kAIInvalidInstruction;
      if (type == kAIHitObjectDirectly || type == kAIHitOneOf) {
        AIHitObject(player);
      } else if (type == kAIFireAtPoint) {
        AIFireAtPoint(player);
      }
      *result = m_aiResult;
      return true;
    }
    default:
      return false;
  }
}

bool BaseWeapon::AIFireThroughDivider(PlayerTask& player, const char* label) {
  ComputerPlayerState* ai = player.GetAIState();
  if (!ai || !ai->GetTopInstruction() || !ai->IsDividerPathClear(ai->GetHalf())) return false;
  float upper = 0.0f;
  float lower = 0.0f;
  ai->GetDividerGap(&upper, &lower);
  ai->RemoveTopInstruction();
  ai->PushInstruction(AIPrototype::DeleteOnDividerClosed(), label);
  ai->PushInstruction(AIInstruction::FireAtPoint(ZVector3(0.0f, (upper + lower) / 2.0f, 0.0f)),
                      nullptr);
  return true;
}

bool BaseWeapon::IsAIPlayerEntity(const BaseEntity* entity) {
  if (!entity) return false;
  const int type = entity->GetTypeId();
  return type >= 1201 && type <= 1219 && type != 1210;
}
