// The bazooka's answers to the computer player (see BazookaWeapon.h).
#include <cmath>
#include <numbers>

#include "entities/ILandBlock.h"
#include "tasks/GameRoot.h"
#include "tasks/LandTask.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "weapons/BazookaWeapon.h"
#include "weapons/ComputerPlayerState.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi / 2.0f;
constexpr float kThirdPi = kPi / 3.0f;
// The disposal shot: 15 degrees, fired while the boat walks 150 on.
constexpr float kDisposeAngle = 0.2617994f;
constexpr float kDisposeWalk = 150.0f;
constexpr float kEndMargin = 10.0f;
// An emergency shot this close to an end of the movement range goes
// inwards.
constexpr float kNearEnd = 100.0f;

constexpr const char* kDisposeLabel = "Bazooka - dispose.";
constexpr const char* kEmergencyLabel = "Bazooka - emergency fire.";
constexpr const char* kThroughDividerLabel = "Bazooka - fire through divider.";

// Returns 0 when the entity has no land-block view.
int ColourOf(BaseEntity* entity) {
  const ILandBlock* block = LandBlockOf(entity);
  return block ? block->GetColourType() : 0;
}

// Colours outside 0 to kShotCounts - 1 are dropped instead of being written past the array.
void Count(int counts[BaseWeapon::kShotCounts], int colour) {
  if (colour >= 0 && colour < BaseWeapon::kShotCounts) ++counts[colour];
}
}  // namespace

// Fills counts with the target's colour and then the colours of its six grid neighbours. The
// return is 0 on every path, so callers read only counts. Nothing is counted for a missing counts
// array, a target that is not a land block, or a target of the weapon's own colour m_colour.
// Example: a red target with two red neighbours and one blue neighbour adds 3 to red and 1 to
// blue.
int BazookaWeapon::EvaluateShot(PlayerTask* player, BaseEntity* target,
                                int counts[kShotCounts]) {
  BaseWeapon::EvaluateShot(player, target, counts);
  if (!counts || !LandBlockOf(target) || ColourOf(target) == m_colour) return 0;
  Count(counts, ColourOf(target));
  BlockGrid grid{};
  // The half comes from the player when there is one; otherwise it comes from the low bit of
  // m_side.
  const int half = player ? player->GetHalf() : (m_side & 1);
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GET_BLOCK_GRID, half, &grid);
  // An unanswered message leaves the grid zeroed, and this check rejects it.
  if (!grid.blocks || grid.width <= 0 || grid.height <= 0) return 0;
  for (int row = 0; row < grid.height; ++row) {
    for (int col = 0; col < grid.width; ++col) {
      if (grid.blocks[col + row * grid.width] != target) continue;
      for (int d = 0; d < 6; ++d) {
        unsigned ncol = 0;
        unsigned nrow = 0;
        StepToNeighbour(d, grid, static_cast<unsigned>(col), static_cast<unsigned>(row), &ncol,
                        &nrow);
        // Neighbour steps that go off the grid edge are skipped; an empty neighbour cell adds
        // nothing.
        if (IsOutsideGrid(grid, ncol, nrow)) continue;
        if (BaseEntity* neighbour = GetBlockAt(grid, ncol, nrow)) Count(counts, ColourOf(neighbour));
      }
      // The search stops at the first cell that holds the target.
      return 0;
    }
  }
  return 0;
}

// HandleAITargetStep gets the first chance at the instruction. The top instruction's type is
// dispatched only when that call does not take it. Returns false when there is no AI state or no
// instruction.
bool BazookaWeapon::HandleAIInstruction(PlayerTask& player) {
  ComputerPlayerState* ai = player.GetAIState();
  const AIInstruction* top = ai ? ai->GetTopInstruction() : nullptr;
  if (!top) return false;
  bool result = false;
  if (HandleAITargetStep(player, true, &result)) return result;
  switch (top->type) {
    case kAIDisposeOfWeapon:
      // The dispose instruction is popped before AIDispose pushes its own steps, so those steps
      // sit on top of the stack and the dispose instruction does not run again.
      ai->RemoveTopInstruction();
      AIDispose(player);
      // Every path through AIDispose sets m_aiResult to true.
      return m_aiResult;
    case kAIEmergencyFire:
      AIEmergencyFire(player);
      return true;
    case kAIFireThroughDivider:
      return AIFireThroughDivider(player, kThroughDividerLabel);
    default:
      return false;
  }
}

// Replaces the emergency instruction with a committed full-power fire, then pushes the aim and
// turn steps on top of it. Within 100 of either end of the movement range, the shot aims at a
// third of pi and the character turns inwards; elsewhere it aims straight up at half pi. Example:
// range -300 to -20 with x at -250 gives -200 > -250, so the character faces right.
void BazookaWeapon::AIEmergencyFire(PlayerTask& player) {
  ComputerPlayerState* ai = player.GetAIState();
  ai->ReplaceTopWith({ComputerPlayerState::Committed(AIInstruction::FirePower(1.0f))},
                     kEmergencyLabel);
  const BaseEntity* character = player.GetCharacterEntity();
  const float x = character ? character->GetPosition().x : 0.0f;
  float lo = 0.0f;
  float hi = 0.0f;
  player.GetMovementRange(player.GetHalf(), &lo, &hi);
  if (lo + kNearEnd > x) {
    ai->PushSteps({AIInstruction::AimTo(kThirdPi), AIPrototype::TurnToFaceRight()}, nullptr);
  } else if (x > hi - kNearEnd) {
    ai->PushSteps({AIInstruction::AimTo(kThirdPi), AIPrototype::TurnToFaceLeft()}, nullptr);
  } else {
    ai->PushInstruction(AIInstruction::AimTo(kHalfPi), nullptr);
  }
}

void BazookaWeapon::AIDispose(PlayerTask& player) {
  ComputerPlayerState* ai = player.GetAIState();
  // The anchor search runs on each call until a call finds nothing. Only then is
  // m_disposeSearchDone set, and later calls go straight to the walking shot.
  if (!m_disposeSearchDone) {
    // A reachable anchor block of the own half, from the lowest row and
    // the last column back.
    const BlockGrid grid = ai->QueryBlockGrid(ai->GetHalf());
    if (grid.blocks) {
      for (int row = grid.height - 1; row >= 0; --row) {
        for (int col = grid.width - 1; col >= 0; --col) {
          BaseEntity* block = grid.blocks[col + row * grid.width];
          if (!block || ColourOf(block) != ILandBlock::kAnchor ||
              !ai->IsCellReachable(grid, static_cast<unsigned>(col), static_cast<unsigned>(row))) {
            continue;
          }
          ai->PushInstruction(AIInstruction::HitObjectDirectly(block), kDisposeLabel);
          m_aiResult = true;
          return;
        }
      }
    }
    m_disposeSearchDone = true;
  }

  float lo = 0.0f;
  float hi = 0.0f;
  ai->GetOwnSafeRange(&lo, &hi);
  const BaseEntity* character = player.GetCharacterEntity();
  const float x = character ? character->GetPosition().x : 0.0f;
  const bool right = player.GetHalf() == 1;
  // The walk needs at least 150 units of range. On the right half, when no more than 150 lies
  // between x and hi - 10, the walk starts from lo + 10 instead. Example: lo 20, hi 300, x 200
  // gives 290 - 200 = 90, so from = 30, to = 180, facing 1. With x at 100 the walk runs from 100
  // to 250. The left half mirrors this with facing 0, walking towards lower x.
  if (std::fabs(lo - hi) >= kDisposeWalk) {
    // Walk to f, turn outwards, aim low, fire at full power and walk on.
    float from = x;
    int facing = 0;
    float to = 0.0f;
    if (right) {
      if ((hi - kEndMargin) - x <= kDisposeWalk) from = lo + kEndMargin;
      facing = 1;
      to = from + kDisposeWalk;
    } else {
      if (x - (lo + kEndMargin) <= kDisposeWalk) from = hi - kEndMargin;
      to = from - kDisposeWalk;
    }
    // The list runs in reverse of the order given in the comment above: MoveTo(from), listed last,
    // is the first step described there.
    ai->PushSteps({AIInstruction::MoveTo(to), AIInstruction::FirePower(1.0f),
                   AIInstruction::AimTo(kDisposeAngle), AIInstruction::TurnToFace(facing),
                   AIInstruction::MoveTo(from)},
                  kDisposeLabel);
  } else {
    // A narrow range: an emergency shot from its far end, facing inwards.
    const float from = right ? hi - kEndMargin : lo + kEndMargin;
    ai->PushSteps({AIPrototype::EmergencyFire(), AIInstruction::TurnToFace(right ? 0 : 1),
                   AIInstruction::MoveTo(from)},
                  kDisposeLabel);
  }
  m_aiResult = true;
}
