// The utilities' answers to the computer player (see UtilityWeapons.h): the
// step on top of the computer player's stack is replaced by a press of fire
// (or a swap), or refused.
#include <algorithm>

#include "ZuvLog.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerState.h"
#include "weapons/UtilityWeapons.h"

namespace {
// Type ids 1201 to 1209, inclusive, count as characters for the piranha check, while other targets
// are judged by IsAIPlayerEntity.
constexpr int kFirstCharacter = 1201;
constexpr int kLastCharacter = 1209;

bool BonusModeRuns() { return ComputerPlayerState::QueryBonusModeSides() != 0; }

// A null entity is not a character.
bool IsCharacter(const BaseEntity* entity) {
  return entity && entity->GetTypeId() >= kFirstCharacter && entity->GetTypeId() <= kLastCharacter;
}

// The target of "HitObjectDirectly", the first candidate of "HitOneOf".
const BaseEntity* FirstTarget(const AIInstruction& step) {
  // HitOneOf looks only at its front candidate. Other step types, or an empty list, give null.
  if (step.type == kAIHitObjectDirectly) return step.param[0].AsEntity();
  if (step.type == kAIHitOneOf && !step.candidates.empty()) return step.candidates.front().Get();
  return nullptr;
}

// An empty candidate list gives false.
bool AnyPlayerCandidate(const AIInstruction& step) {
  return std::any_of(step.candidates.begin(), step.candidates.end(),
                     [](const EntityRef& ref) { return BaseWeapon::IsAIPlayerEntity(ref.Get()); });
}

// The top replaced by the step, committed when asked; true.
bool ReplaceTop(ComputerPlayerState& ai, const AIInstruction& step, const char* label,
                bool committed) {
  // The top step is swapped for a one-element list holding the new step, wrapped by Committed when
  // asked. The true return lets callers report a step as taken.
  ai.ReplaceTopWith({committed ? ComputerPlayerState::Committed(step) : step}, label);
  return true;
}

bool Fire(ComputerPlayerState& ai, const char* label, bool committed = false) {
  // Plain by default: the attack fires are uncommitted, while disposal and emergency fires pass
  // true.
  return ReplaceTop(ai, AIPrototype::Fire(), label, committed);
}

// The mine's, the sea monster's and the torpedo's attack: a "HitObjectDirectly"
// on a character or boat, or a "HitOneOf" with one among its candidates.
bool AttackOpponent(ComputerPlayerState& ai, const AIInstruction& step, const char* directLabel,
                    const char* anyLabel) {
  // A direct step needs its own target to be a player entity. A HitOneOf qualifies when any
  // candidate is one, not only the first.
  if (step.type == kAIHitObjectDirectly && BaseWeapon::IsAIPlayerEntity(FirstTarget(step))) {
    return Fire(ai, directLabel);
  }
  if (step.type == kAIHitOneOf && AnyPlayerCandidate(step)) return Fire(ai, anyLabel);
  return false;
}
}  // namespace

bool UtilityAIStep(int type, PlayerTask& player) {
  // With no AI state or no top step, the utility takes no step.
  ComputerPlayerState* ai = player.GetAIState();
  const AIInstruction* top = ai ? ai->GetTopInstruction() : nullptr;
  if (!top) return false;
  const AIInstruction step = *top;
  // Disposing and emergency firing both mean getting rid of the utility.
  const bool getRidOf = step.type == kAIDisposeOfWeapon || step.type == kAIEmergencyFire;
  switch (type) {
    case 1612:
      // Fire runs only when getRidOf holds. Otherwise the result is false and the top step stays
      // untouched.
      return getRidOf && Fire(*ai, "Boat Repair - fire.", true);
    case 1618:
      return getRidOf && Fire(*ai, "Double Damage - fire.", true);
    case 1615:
      return getRidOf && Fire(*ai, "Fish food - fire.", true);
    case 1622:
      return getRidOf && Fire(*ai, "Ghost Crates - fire.", true);
    case 1616:
      return getRidOf && Fire(*ai, "Sailors Delight - fire.", true);
    case 1617:
      return getRidOf && Fire(*ai, "Shield - fire.", true);
    case 1621:
      return getRidOf && Fire(*ai, "Speed up - emergency fire / dispose.", true);
    case 1610:
      return getRidOf && Fire(*ai, "Time Stop - emergency fire / dispose.", true);
    case 1608:
      // While QueryWeatherActive reports a weather, the step becomes a swap instead of a fire.
      return getRidOf && ReplaceTop(*ai, ComputerPlayerState::QueryWeatherActive() ? AIPrototype::SwapWeapons() : AIPrototype::Fire(),
                                    "Weather - emergency fire / dispose.", true);
    case 1611: {
      // Disposal always fires, uncommitted. An emergency fires only when the own water is strictly
      // higher, so equal levels of 5 and 5 swap.
      if (step.type == kAIDisposeOfWeapon) return Fire(*ai, "Water Balance - dispose.");
      if (step.type != kAIEmergencyFire) return false;
      const bool higher = ai->QueryWaterLevel(player.GetHalf()) > ai->QueryWaterLevel(player.GetHalf() ^ 1);
      return ReplaceTop(*ai, higher ? AIPrototype::Fire() : AIPrototype::SwapWeapons(),
                        "Water Balance - emergency fire.", true);
    }
    case 1656:
      if (getRidOf) return Fire(*ai, "Mine - emegency fire / dispose.", true);
      // Besides attacks and disposal, the mine also fires through the divider.
      if (step.type == kAIFireThroughDivider) return Fire(*ai, "Mine - fire through divider.", true);
      return AttackOpponent(*ai, step, "Mine - attack opponent.", "Mine - Attack opponent.");
    case 1607:
      if (getRidOf) return Fire(*ai, "Sea Monster - emergency fire / dispose.", true);
      return AttackOpponent(*ai, step, "Sea Monster - attack opponent.",
                            "Sea Monster - attack opponent.");
    case 1613:
      if (getRidOf) return Fire(*ai, "Piranha - emergency fire / dispose.", true);
      // Only the first target counts here, and it must be a character with type 1201 to 1209;
      // boats do not qualify.
      return (step.type == kAIHitObjectDirectly || step.type == kAIHitOneOf) &&
             IsCharacter(FirstTarget(step)) && Fire(*ai, "Piranha - attack opponent.");
    case 1609:
      if (getRidOf) return Fire(*ai, "Reverse - fire.", true);
      // Only a HitOneOf whose front candidate is a player entity fires. Direct hits give no step.
      return step.type == kAIHitOneOf && BaseWeapon::IsAIPlayerEntity(FirstTarget(step)) &&
             Fire(*ai, "Reverse - attack opponent.");
    case 1619:
      if (getRidOf) return Fire(*ai, "Torpedo - Emergency Fire / dispose.", true);
      // An attack is refused while any bonus mode runs. Disposal above is not held back here.
      return !BonusModeRuns() &&
             AttackOpponent(*ai, step, "Torpedo - Attack Opponent.", "Torpedo - Attack Opponent.");
    default:
      return false;
  }
}

bool TorpedoWeapon::HandleAIInstruction(PlayerTask& player) {
  ComputerPlayerState* ai = player.GetAIState();
  const AIInstruction* top = ai ? ai->GetTopInstruction() : nullptr;
  // During a bonus mode, disposal and emergency steps are refused before the shared step. The top
  // stays, so the same step comes back in the next frame.
  if (top && (top->type == kAIDisposeOfWeapon || top->type == kAIEmergencyFire) && BonusModeRuns()) {
    if (!m_refusalLogged) {
      g_GlobalApp_LogContext.Info() << "Emergency firing a torp when not allowed!\n";
      m_refusalLogged = true;
    }
    return false;
  }
  // Otherwise the shared step runs under this weapon's own type id, 1619.
  return UtilityAIStep(kTypeId, player);
}
