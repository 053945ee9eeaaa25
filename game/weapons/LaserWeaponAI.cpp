// The laser's answers to the computer player (see LaserWeapon.h).
#include <numbers>

#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerState.h"
#include "weapons/LaserWeapon.h"

namespace {
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
// 85, 45 and 30 degrees.
constexpr float kSecondEmergencyAngle = 1.4835299f;
constexpr float kFirstAngle = 0.7853982f;
constexpr float kSecondAngle = 0.5235988f;
}  // namespace

bool LaserWeapon::HandleAIInstruction(PlayerTask& player) {
  ComputerPlayerState* ai = player.GetAIState();
  const AIInstruction* top = ai ? ai->GetTopInstruction() : nullptr;
  if (!top) return false;
  using State = ComputerPlayerState;
  if (top->type == kAIEmergencyFire) {
    // Straight up, then at 85 degrees.
    ai->ReplaceTopWith({State::Committed(AIPrototype::Fire()),
                        AIInstruction::AimTo(kSecondEmergencyAngle),
                        State::Committed(AIPrototype::Fire()), AIInstruction::AimTo(kHalfPi)},
                       "Laser - emergency.");
    return true;
  }
  // From the outer end of the safe range, facing inwards: 45, then 30
  // degrees.
  float lo = 0.0f;
  float hi = 0.0f;
  ai->GetOwnSafeRange(&lo, &hi);
  const bool right = player.GetHalf() == 1;
  ai->ReplaceTopWith({AIPrototype::Fire(), AIInstruction::AimTo(kSecondAngle), AIPrototype::Fire(),
                      AIInstruction::AimTo(kFirstAngle), AIInstruction::TurnToFace(right ? 0 : 1),
                      AIInstruction::MoveTo(right ? hi : lo)},
                     "Laser - default action.");
  return true;
}
