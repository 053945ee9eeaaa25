// The grenade's answers to the computer player (see GrenadeWeapon.h): every
// step throws it straight up at full charge and presses fire again a moment
// later, which sets the grenade off in flight.
#include <numbers>

#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerState.h"
#include "weapons/GrenadeWeapon.h"

namespace {
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
constexpr int kEmergencyWaitMs = 50;
constexpr int kDefaultWaitMs = 100;
}  // namespace

bool GrenadeWeapon::HandleAIInstruction(PlayerTask& player) {
  ComputerPlayerState* ai = player.GetAIState();
  const AIInstruction* top = ai ? ai->GetTopInstruction() : nullptr;
  if (!top) return false;
  using State = ComputerPlayerState;
  if (top->type == kAIDisposeOfWeapon || top->type == kAIEmergencyFire) {
    ai->ReplaceTopWith({State::Committed(AIPrototype::Fire()), AIInstruction::Wait(kEmergencyWaitMs),
                        State::Committed(AIInstruction::FirePower(1.0f)),
                        State::Committed(AIInstruction::AimTo(kHalfPi))},
                       "Grenade - emergency fire / dispose.");
  } else {
    ai->ReplaceTopWith({AIPrototype::Fire(), AIInstruction::Wait(kDefaultWaitMs),
                        AIInstruction::FirePower(1.0f), AIInstruction::AimTo(kHalfPi)},
                       "Grenade - default action.");
  }
  return true;
}
