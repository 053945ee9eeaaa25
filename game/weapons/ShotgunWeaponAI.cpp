// The shotgun's answers to the computer player (see ShotgunWeapon.h).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "entities/ILandBlock.h"
#include "entities/LandBlockEntity.h"
#include "tasks/PlayerTask.h"
#include "weapons/AITuningIds.h"
#include "weapons/ComputerPlayerState.h"
#include "weapons/ShotgunWeapon.h"

namespace {
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
constexpr int kReloadWaitMs = 1500;
// The aim may lie this far above the target (radians) and still fire.
constexpr float kHighestAbove = 3.0f;
constexpr const char* kDefaultLabel = "Shotgun - default fire.";

// The elevation of the direction above the horizon, on whichever side it
// points.
float ElevationOf(const ZVector3& direction) {
  // Taking |x| gives the same angle whichever way the direction points: (-3, 3, 0) and (3, 3, 0)
  // both give pi/4.
  return std::atan2(direction.y, std::fabs(direction.x));
}
}  // namespace

int ShotgunWeapon::EvaluateShot(PlayerTask* player, BaseEntity* target, int counts[kShotCounts]) {
  // The base evaluation runs first. The shotgun then only marks the block's colour in counts and
  // always scores 0.
  BaseWeapon::EvaluateShot(player, target, counts);
  const ILandBlock* block = LandBlockOf(target);
  if (!counts || !block || target->GetTypeId() != LandBlockEntity::kTypeId) return 0;
  const int colour = block->GetColourType();
  // Colour types outside 0 to kShotCounts - 1 are ignored, so counts is never indexed out of
  // range.
  if (colour >= 0 && colour < kShotCounts) counts[colour] = 1;
  return 0;
}

bool ShotgunWeapon::HandleAIInstruction(PlayerTask& player) {
  ComputerPlayerState* ai = player.GetAIState();
  const AIInstruction* top = ai ? ai->GetTopInstruction() : nullptr;
  if (!top) return false;
  using State = ComputerPlayerState;
  switch (top->type) {
    case kAIHitObjectDirectly:
    case kAIHitOneOf:
    case kAIFireAtPoint: {
      ZVector3 target;
      if (top->type == kAIFireAtPoint) {
        target = top->GetPosition();
      } else {
        // Hit-one-of uses the first candidate. An empty list or a vanished entity declines the
        // instruction.
        const BaseEntity* entity = top->type == kAIHitObjectDirectly
                                       ? top->param[0].AsEntity()
                                       : (top->candidates.empty() ? nullptr
                                                                  : top->candidates.front().Get());
        if (!entity) return false;
        target = entity->GetPosition();
      }
      const BaseEntity* boat = player.GetBoatEntity();
      // Facing is 1 when the boat is left of the target, else 0 (also when there is no boat). A
      // mismatch pushes a turn and returns, so the aim is checked on a later call.
      const int wanted = boat && boat->GetPosition().x < target.x ? 1 : 0;
      if (wanted != ai->GetBoatFacing()) {
        ai->PushInstruction(AIInstruction::TurnToFace(wanted), kDefaultLabel);
        return true;
      }
      ZVector3 muzzle;
      GetPivotPosition(muzzle);
      const float aim = ai->GetAimElevation(*this);
      const float wantedAim = ElevationOf(target - muzzle);
      // For example, a wanted aim of 0.5 rad with an aim of 0.6 gives above = 0.1, which fires. An
      // aim of 0.4 gives -0.1, which fires only when the tolerance exceeds 0.1.
      const float above = aim - wantedAim;
      // Aimed above the target (or so little below that aiming again would
      // count as done at once): fire.
      if (above > -AITuneFloat(AITuningId::kAimBelowTolerance) && above < kHighestAbove) {
        ai->ReplaceTopWith({AIPrototype::Fire()}, kDefaultLabel);
      } else {
        // The requested aim is held between horizontal (0) and straight up (pi/2).
        ai->PushInstruction(AIInstruction::AimTo(std::clamp(wantedAim, 0.0f, kHalfPi)),
                            kDefaultLabel);
      }
      return true;
    }
    case kAIDisposeOfWeapon:
      // With both shots left there are two fires separated by a 1500 ms wait. That wait is longer
      // than the 1000 ms reload, so the second press finds the weapon loaded.
      if (m_usesLeft == 2) {
        ai->ReplaceTopWith({AIPrototype::Fire(), AIInstruction::Wait(kReloadWaitMs), AIPrototype::Fire()},
                           "Shotgun - dispose.");
      } else {
        ai->ReplaceTopWith({AIPrototype::Fire()}, "Shotgun - dispose.");
      }
      return true;
    case kAIEmergencyFire:
      // The same double shot, with both fires committed, ending aimed straight up.
      ai->ReplaceTopWith({State::Committed(AIPrototype::Fire()), AIInstruction::Wait(kReloadWaitMs),
                          State::Committed(AIPrototype::Fire()), AIInstruction::AimTo(kHalfPi)},
                         "Shotgun - emergency fire.");
      return true;
    case kAIFireThroughDivider: {
      // A closed divider declines the instruction.
      if (!ai->IsDividerOpen()) return false;
      float upper = 0.0f;
      float lower = 0.0f;
      ai->GetDividerGap(&upper, &lower);
      ZVector3 muzzle;
      GetPivotPosition(muzzle);
      // Aims toward x = 0 at the middle height of the gap. A muzzle exactly at x = 0 aims straight
      // up instead, since the direction would have no horizontal part.
      const float angle =
          muzzle.x == 0.0f ? kHalfPi
                           : ElevationOf(ZVector3(-muzzle.x, (upper + lower) / 2.0f - muzzle.y, 0.0f));
      ai->ReplaceTopWith({AIPrototype::Fire(), AIInstruction::AimTo(angle)},
                         "Shotgun - fire through divider");
      return true;
    }
    default:
      return false;
  }
}
