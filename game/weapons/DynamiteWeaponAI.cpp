// The dynamite's answers to the computer player (see DynamiteWeapon.h). Its
// labels are the program's own, also where they name other weapons.
#include <numbers>

#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerState.h"
#include "weapons/DynamiteWeapon.h"

namespace {
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
// 75 and 80 degrees.
constexpr float kDisposeAngle = 1.3089969f;
constexpr float kDestroyAngle = 1.3962635f;
}  // namespace

bool DynamiteWeapon::HandleAIInstruction(PlayerTask& player) {
  ComputerPlayerState* ai = player.GetAIState();
  const AIInstruction* top = ai ? ai->GetTopInstruction() : nullptr;
  if (!top) return false;
  bool result = false;
  // The weapon base's target steps come first; when one of them handles the instruction, its
  // result is returned as is.
  if (HandleAITargetStep(player, false, &result)) return result;
  switch (top->type) {
    case kAIDisposeOfWeapon:
      // Disposing throws at full power at 75 degrees.
      ai->ReplaceTopWith({AIInstruction::FirePower(1.0f), AIInstruction::AimTo(kDisposeAngle)},
                         "Dynamite - dispose.");
      return true;
    case kAIEmergencyFire:
      // Only the emergency throw wraps its steps in Committed; it aims at pi/2.
      ai->ReplaceTopWith({ComputerPlayerState::Committed(AIInstruction::FirePower(1.0f)),
                          ComputerPlayerState::Committed(AIInstruction::AimTo(kHalfPi))},
                         "Dynamite - emergency fire.");
      return true;
    case kAIDestroyBlocks:
      // Destroying blocks throws at full power at 80 degrees.
      ai->ReplaceTopWith({AIInstruction::FirePower(1.0f), AIInstruction::AimTo(kDestroyAngle)},
                         "Dynamite - destroy.");
      return true;
    case kAIFireThroughDivider:
      return AIFireThroughDivider(player, "Grenade - fire through divider.");
    default:
      // Any other instruction is left unhandled and reported as false.
      return false;
  }
}
