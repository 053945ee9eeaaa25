// The computer player's instruction stack: pushing and truncating, the
// execution of up to 15 instructions a frame from the top, the monitor of
// the activities that watch a target, the computer player's part of the
// Player Task's message handling, and the stack text and activity marker
// of the debug displays.
//
// Instructions act by sending the controller's input messages with the
// Player Task's input id at once (the Player Task turns them into its
// input flags and the character's actions, as for a person), by steering
// the boat directly, or through the held weapon's HandleAIInstruction.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "FastTrig.h"
#include "ZuvLog.h"
#include "app/GameServices.h"
#include "app/GameSwitches.h"
#include "app/IGraphicalResources.h"
#include "entities/BoatEntity.h"
#include "entities/CharacterEntity.h"
#include "entities/ILandBlock.h"
#include "entities/ILandPickup.h"
#include "entities/LandBlockEntity.h"
#include "frontend/TextEntity.h"
#include "tasks/Message.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "tasks/Task.h"
#include "weapons/AITuningIds.h"
#include "weapons/BaseWeapon.h"
#include "weapons/ComputerPlayerState.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi / 2.0f;
// Radians to degrees multiplier, used only when an angle is written to the log or to the stack
// text.
constexpr float kDegrees = 180.0f / kPi;
// Caps the loop in ExecuteInstructions. An instruction that finishes at once (returns true) lets
// the new top run in the same frame, so this bounds the work done in one frame even when
// instructions keep completing immediately.
constexpr int kMaxExecutionsPerFrame = 15;
// "Fire" holds the button this long.
constexpr int kFireHoldMs = 1000;
// The drag MoveTo predicts with when the boat's is outside (0, 1).
constexpr float kLowestDrag = 0.01f;
constexpr float kHighestDrag = 0.99f;
// MoveTo: a speed below this ends an uncommitted stop.
constexpr float kSlowSpeed = 1.0f;
// Aim Along Trajectory: the eased boat is close enough to its place.
constexpr float kPlaceTolerance = 2.0f;
// The stack text fills up to this many lines.
constexpr int kStackLines = 10;
// The pickup flags of the monitor: knocked loose.
constexpr uint8_t kPickupKnockedLoose = 1 << 1;

// The display switches of g_AiDisplayFlags read here.
constexpr int kStackDisplay = 4;
// kTargetsDisplay gates the white dots drawn for Hit Object Directly and Hit One Of.
// kMarkerDisplay gates the arrow and text of ShowActivityMarker.
constexpr int kTargetsDisplay = 6;
constexpr int kMarkerDisplay = 8;

// The activity marker: a frame of the arrow strip and a text.
constexpr uint32_t kMarkerResource = 0x20200D1;
// Entity type passed to CreateEntityOf when the marker's text is created.
constexpr int kMarkerTextType = 1124;
// The amount the '?' pulse phase advances per call. The phase wraps in [0, 1), so one pulse lasts
// about 33 to 34 calls.
constexpr float kMarkerPulseStep = 0.03f;

// The labels of "Try Next Decision" when a weapon refuses a step.
constexpr const char* kWeaponProcessingFailed = "Previous weapon failed to carry out activity.";
constexpr const char* kHitOneOfFailed = "Weapon failed to add instructions for HOO.";
constexpr const char* kDividerStepFailed = "FTD/DB Weapon couldn't accomodate action.";
// Label of the Stop Paddling that the monitor pushes when it gives up an activity. Later pushes
// with a null label inherit it from the top.
constexpr const char* kMonitorLabel = "Removing Monitored Activity.";

// Shared by all computer players.
AIInstruction c_lastExecuted;
// Phase of the '?' pulse, kept in [0, 1). Like c_lastExecuted it is one value, so every computer
// player showing '?' advances the same phase.
float c_markerPhase = 0.0f;

// May return null. Every write below checks it first.
ZTextStream* DebugText() { return g_DebugTextStream; }
}  // namespace

// Returns the shared statics to their starting values. The first top seen afterwards is compared
// with an invalid instruction instead of one left over from earlier, and the pulse restarts at
// scale 1 (sin 0).
void ComputerPlayerState::ResetInstructionStatics() {
  c_lastExecuted = AIInstruction::Of(kAIInvalidInstruction);
  c_markerPhase = 0.0f;
}

// The instruction that any computer player most recently logged as a new top.
const AIInstruction& ComputerPlayerState::GetLastExecuted() { return c_lastExecuted; }

// Sends the input message to the Player Task under its own input id with no data, the same route a
// controller's input takes. The Player Task then sets its input flags from it.
void ComputerPlayerState::SendInput(int messageId) {
  m_player.SendMessage(messageId, m_player.GetInputId(), nullptr);
}

// Returns 0 when the yaw is exactly -pi/2, 1 when it is exactly +pi/2, and 2 for any other yaw or
// when there is no boat. The stack text shows 2 as the boat turning, and Aim To and Aim Along
// Trajectory wait while it is 2.
int ComputerPlayerState::GetBoatFacing() const {
  const BaseEntity* boat = m_player.GetBoatEntity();
  if (!boat) return 2;
  const float yaw = boat->GetRotation().y;
  if (yaw == -kHalfPi) return 0;
  if (yaw == kHalfPi) return 1;
  return 2;
}

// g is the normalized aim's x, negated for facing 0, so aiming forward gives a positive g on
// either facing. The magnitude is clamped to 1 before InvCos0 so rounding cannot leave its domain.
// A negative g means aiming behind, and the result is reflected to pi minus the angle found for
// |g|.
float ComputerPlayerState::GetAimElevation(BaseWeapon& weapon) const {
  ZVector3 direction = weapon.GetAimDirection();
  direction.SafeNormalize();
  const float g = (GetBoatFacing() == 0 ? -1.0f : 1.0f) * direction.x;
  const float elevation = FastTrig::InvCos0(std::min(std::fabs(g), 1.0f));
  return g < 0.0f ? kPi - elevation : elevation;
}

// Returns ln(drag), which is negative for drag in (0, 1). Example: 0.5 gives about -0.693. A drag
// of 0 or NaN is treated as 0.01 (about -4.6), and 1.2 as 0.99 (about -0.01).
float ComputerPlayerState::PredictionLogDrag(float drag) {
  // The boat's speed falls by the factor `drag` a second, so it comes to
  // rest v / -ln(drag) further on; a drag outside (0, 1) would divide by 0
  // or take the log of nothing, and counts as the nearest drag inside.
  if (!(drag > 0.0f)) {
    drag = kLowestDrag;
  } else if (drag >= 1.0f) {
    drag = kHighestDrag;
  }
  return std::log(drag);
}

// Where the boat would coast to: x - v / ln(drag). Example: x 100, velocity 10, drag 0.5 gives 100
// - 10 / -0.693 ≈ 114.4.
float ComputerPlayerState::PredictBoatStop(float boatX, float velocityX, float drag) {
  return boatX - velocityX / PredictionLogDrag(drag);
}

// --- Pushing and truncating ---

void ComputerPlayerState::PushInstruction(const AIInstruction& instruction, const char* label) {
  // The copy takes the given label; with a null label it inherits the label of the current top. It
  // also inherits committed from the top, so helper steps pushed by a committed activity are
  // committed as well.
  AIInstruction copy = instruction;
  copy.label = label;
  if (!m_instructions.empty()) {
    const AIInstruction& top = m_instructions.back();
    if (!label) copy.label = top.label;
    if (top.committed) copy.committed = 1;
  }
  // A new Move To forgets any remembered direction, so ExecuteMoveTo records which side of the
  // boat the target is on when it first runs.
  if (copy.type == kAIMoveTo) m_moveStarted = 0;
  if (EndsQuickTargetCheck(copy.type)) StopQuickTargetCheck();
  // Lets this new Aim Along Trajectory push its single level aim again (see
  // ExecuteAimAlongTrajectory).
  if (copy.type == kAIAimAlongTrajectory) m_alongTrajectoryLevelled = 0;
  m_instructions.push_back(std::move(copy));
  // The monitor receives the index of each monitored type. Indices stay correct because the stack
  // only grows at the top and TruncateInstructions drops every index at or above its cut.
  if (IsMonitoredInstruction(m_instructions.back().type)) {
    m_monitoredIndices.push_back(static_cast<int32_t>(m_instructions.size() - 1));
  }
}

// Removes the instruction at index and everything above it. The progress flags of the removed
// types are reset so a later instruction of that type starts over. An index at or past the size
// does nothing, and index 0 empties the stack.
void ComputerPlayerState::TruncateInstructions(size_t index) {
  if (index >= m_instructions.size()) return;
  for (size_t i = index; i < m_instructions.size(); ++i) {
    switch (m_instructions[i].type) {
      case kAIMoveTo:
        m_moveStarted = 0;
        break;
      case kAISwapWeapons:
        m_swapRequested = 0;
        break;
      case kAICheckTrajectory:
      case kAICheckReverseTrajectory:
        // Removing a trajectory check marks the search as done.
        m_searchDone = 1;
        break;
      case kAIFindTrajectory:
        m_reverseRestart = 1;
        break;
      case kAIAimToOnTrajectory:
        m_trajectoryAimPhase = 0;
        break;
      default:
        break;
    }
  }
  m_instructions.erase(m_instructions.begin() + static_cast<std::ptrdiff_t>(index),
                       m_instructions.end());
  // Indices at or above the cut pointed at removed slots, so they are dropped.
  std::erase_if(m_monitoredIndices,
                [index](int32_t monitored) { return monitored >= static_cast<int32_t>(index); });
}

// --- Execution ---

void ComputerPlayerState::ExecuteInstructions(int dt) {
  // Runs the top repeatedly. A true result from ExecuteInstruction means the top finished within
  // this frame and the new top may run too; false ends the frame. Instructions below the top wait
  // until those above them are removed.
  for (int n = 0; n < kMaxExecutionsPerFrame && !m_instructions.empty(); ++n) {
    const size_t top = m_instructions.size() - 1;
    // Logs only when the top differs from the last instruction executed by any computer player, so
    // a top that stays for many frames is not logged every frame.
    if (!m_instructions[top].IsSameAs(c_lastExecuted)) {
      if (g_AiDisplayFlags[kStackDisplay]) {
        g_GlobalApp_LogContext.Info() << "   Act - " << AIInstructionName(m_instructions[top].type)
                                      << "\n";
      }
      c_lastExecuted = m_instructions[top];
    }
    // Runs for each top executed this frame, so the marker ends up showing the last one.
    ShowActivityMarker(m_instructions[top]);
    if (!ExecuteInstruction(top, dt)) break;
  }
}

// Releases the paddles while the weapon is not ready. Stop Paddling is pushed only while left or
// right is held, so it is not pushed again every frame once they are released.
void ComputerPlayerState::WaitForWeapon() {
  if (g_AiDisplayFlags[kStackDisplay] && DebugText()) {
    *DebugText() << "*** WAITING FOR WEAPON ***\n";
  }
  const PlayerTask::InputFlags& held = m_player.GetInputFlags();
  if (held.left || held.right) PushInstruction(AIPrototype::StopPaddling(), nullptr);
}

// Shared by the weapon-handled steps. It waits, returning false, until there is a ready weapon:
// aiming for the two hit steps, and with the character ready for action for Weapon Processing. It
// then lets the weapon handle the step. When the weapon refuses, the step and everything above it
// are removed, a labelled Try Next Decision is pushed, and true lets that run in the same frame.
bool ComputerPlayerState::RunWeaponStep(size_t index) {
  const int type = m_instructions[index].type;
  const CharacterEntity* character = GetCharacter();
  BaseWeapon* weapon = GetReadyWeapon();
  bool ready = weapon != nullptr;
  if (ready && (type == kAIHitObjectDirectly || type == kAIHitOneOf)) ready = weapon->IsAiming();
  if (ready && type == kAIWeaponProcessing) ready = character->IsReadyForAction();
  if (!ready) {
    WaitForWeapon();
    return false;
  }
  // The weapon takes care of the step (it may push or remove instructions).
  if (weapon->HandleAIInstruction(m_player)) return false;
  // The weapon may have changed the stack, so the cut happens only if index is still inside it.
  if (index < m_instructions.size()) TruncateInstructions(index);
  const char* label = nullptr;
  switch (type) {
    case kAIEmergencyFire:
      // A refused Emergency Fire is just removed. No new decision is tried and the frame ends.
      return false;
    case kAIWeaponProcessing:
      label = kWeaponProcessingFailed;
      break;
    case kAIHitOneOf:
      label = kHitOneOfFailed;
      break;
    case kAIFireThroughDivider:
    case kAIDestroyBlocks:
      label = kDividerStepFailed;
      break;
    default:
      break;
  }
  PushInstruction(AIPrototype::TryNextDecision(), label);
  return true;
}

// Runs one step of the instruction at index, which is the top. True means the instruction finished
// and the next top may run this frame. False ends the frame, whether the instruction stays, was
// removed, or pushed a helper above itself for the next frame.
bool ComputerPlayerState::ExecuteInstruction(size_t index, int dt) {
  AIInstruction& instruction = m_instructions[index];
  const PlayerTask::InputFlags& held = m_player.GetInputFlags();
  BaseEntity* boat = m_player.GetBoatEntity();
  switch (instruction.type) {
    // Releases both paddle directions and finishes at once.
    case kAIStopPaddling:
      SendInput(MSG_INPUT_LEFT_RELEASED);
      SendInput(MSG_INPUT_RIGHT_RELEASED);
      TruncateInstructions(index);
      return true;
    // Waits until the boat is within the stop distance of x and slower than the stop speed. It
    // then zeroes only the x velocity and removes itself; the frame still ends.
    case kAIStopAt: {
      if (!boat) return false;
      const float x = instruction.param[0].AsFloat();
      const ZVector3 velocity = boat->GetVelocity();
      if (std::fabs(x - boat->GetPosition().x) < AITuneFloat(AITuningId::kStopDistance) &&
          std::fabs(velocity.x) < AITuneFloat(AITuningId::kStopSpeed)) {
        boat->SetVelocity(0.0f, velocity.y, velocity.z);
        TruncateInstructions(index);
      }
      return false;
    }
    // Releases the aim inputs and the opposite paddle before pressing, so only one direction is
    // held. The instruction goes at once, but the press stays held until something releases it.
    case kAIMoveLeft:
    case kAIMoveRight: {
      const bool left = instruction.type == kAIMoveLeft;
      SendInput(MSG_INPUT_UP_RELEASED);
      SendInput(MSG_INPUT_DOWN_RELEASED);
      SendInput(left ? MSG_INPUT_RIGHT_RELEASED : MSG_INPUT_LEFT_RELEASED);
      SendInput(left ? MSG_INPUT_LEFT_PRESSED : MSG_INPUT_RIGHT_PRESSED);
      TruncateInstructions(index);
      return false;
    }
    // The pressed aim stays held after this instruction is gone, until a Stop Aiming releases it.
    case kAIAimUp:
      SendInput(MSG_INPUT_UP_PRESSED);
      SendInput(MSG_INPUT_DOWN_RELEASED);
      TruncateInstructions(index);
      return false;
    case kAIAimDown:
      SendInput(MSG_INPUT_UP_RELEASED);
      SendInput(MSG_INPUT_DOWN_PRESSED);
      TruncateInstructions(index);
      return false;
    // Unlike Aim Up and Aim Down it returns true, so the instruction below runs in the same frame
    // with the aim released.
    case kAIStopAiming:
      SendInput(MSG_INPUT_UP_RELEASED);
      SendInput(MSG_INPUT_DOWN_RELEASED);
      TruncateInstructions(index);
      return true;
    case kAIMoveTo:
      return ExecuteMoveTo(index);
    case kAIAimTo:
      return ExecuteAimTo(index);
    // A facing other than 0 or 1, or one already reached, ends the turn and pushes Stop Paddling
    // to release the paddle used for turning. Otherwise it paddles toward the wanted side, pushing
    // the press only when it is not already held.
    case kAITurnToFace: {
      const int facing = instruction.param[0].AsInt();
      if ((facing != 0 && facing != 1) || facing == GetBoatFacing()) {
        TruncateInstructions(index);
        PushInstruction(AIPrototype::StopPaddling(), nullptr);
      } else if (facing == 1 && !held.right) {
        PushInstruction(AIPrototype::MoveRight(), nullptr);
      } else if (facing == 0 && !held.left) {
        PushInstruction(AIPrototype::MoveLeft(), nullptr);
      }
      return false;
    }
    // Keeps a Move To to the item's x above itself. The monitor keeps that Move To's x on the item
    // and gives up if the item leaves the safe range; an emptied item ends the activity here.
    case kAICollectItem: {
      const BaseEntity* item = instruction.param[0].AsEntity();
      if (!item) {
        TruncateInstructions(index);
        return false;
      }
      PushInstruction(AIInstruction::MoveTo(item->GetPosition().x), nullptr);
      return false;
    }
    // Holds fire until the weapon's charge fraction reaches param 0, then releases and removes
    // itself. Example: with 0.75, fire stays pressed until the charge fraction is at least 0.75.
    case kAIFirePower: {
      BaseWeapon* weapon = GetReadyWeapon();
      if (!weapon) {
        WaitForWeapon();
        return false;
      }
      if (weapon->GetChargeFraction() >= instruction.param[0].AsFloat()) {
        TruncateInstructions(index);
        SendInput(MSG_INPUT_FIRE_RELEASED);
      } else {
        SendInput(MSG_INPUT_FIRE_PRESSED);
      }
      return false;
    }
    // If fire is still held it is released first and this is tried again next frame, so each shot
    // is a fresh press. With an aiming ready weapon it presses fire, and a timer sends the release
    // under the input id after 1000 ms.
    case kAIFire: {
      if (held.fire) {
        SendInput(MSG_INPUT_FIRE_RELEASED);
        return false;
      }
      BaseWeapon* weapon = GetReadyWeapon();
      if (weapon && weapon->IsAiming()) {
        TruncateInstructions(index);
        SendInput(MSG_INPUT_FIRE_PRESSED);
        m_player.AddTimer(kFireHoldMs, MSG_INPUT_FIRE_RELEASED, 0, m_player.GetInputId());
      }
      return false;
    }
    // param 0 counts the remaining milliseconds, reduced by dt each frame. Example: 500 with dt 16
    // leaves 4 after 31 frames, and the 32nd frame goes to -12 and removes it.
    case kAIWait: {
      const int32_t left = instruction.param[0].AsInt() - dt;
      instruction.param[0] = AIWord::Int(left);
      if (left <= 0) TruncateInstructions(index);
      return false;
    }
    // A target that was emptied (by ForgetEntity or the monitor) ends the step; otherwise the
    // weapon handles it.
    case kAIHitObjectDirectly: {
      const BaseEntity* target = instruction.param[0].AsEntity();
      if (!target) {
        TruncateInstructions(index);
        return false;
      }
      if (g_AiDisplayFlags[kTargetsDisplay]) {
        ClearDots(false);
        DrawDot(0, target->GetPosition(), &kWhite, 2.0f);
      }
      return RunWeaponStep(index);
    }
    // Pushes an Aim At Position for the target's current position. The monitor moves that position
    // with the target, and when aiming finishes ExecuteAimAtPosition empties this instruction's
    // target, so its next run removes it.
    case kAIAimAtObject: {
      const BaseEntity* target = instruction.param[0].AsEntity();
      if (!target) {
        TruncateInstructions(index);
        return false;
      }
      PushInstruction(AIInstruction::AimAtPosition(target->GetPosition()), nullptr);
      return false;
    }
    case kAIAimAtPosition:
      return ExecuteAimAtPosition(index);
    // Draws the path for the debug display and finishes at once.
    case kAIShowTrajectory: {
      const TrajectoryParams path = instruction.trajectory;
      ShowTrajectory(path.start, path.velocity, path.acceleration);
      TruncateInstructions(index);
      return true;
    }
    // Works in phases kept in m_swapRequested. First it presses and releases swap once, then it
    // waits until the character's weapon is ready. A weapon that cannot swap ends the step at
    // once, and while it waits, a held paddle is released.
    case kAISwapWeapons: {
      const CharacterEntity* character = GetCharacter();
      BaseWeapon* weapon = GetReadyWeapon();
      if (weapon && !weapon->CanSwap()) {
        TruncateInstructions(index);
        m_swapRequested = 0;
      } else if (!m_swapRequested) {
        SendInput(MSG_INPUT_SWAP_PRESSED);
        SendInput(MSG_INPUT_SWAP_RELEASED);
        m_swapRequested = 1;
      } else if (character && character->IsWeaponReady()) {
        TruncateInstructions(index);
        m_swapRequested = 0;
      } else if (held.left || held.right) {
        PushInstruction(AIPrototype::StopPaddling(), nullptr);
      }
      return false;
    }
    // An empty candidate list ends the step. In the display, the first candidate is drawn larger
    // as the current target.
    case kAIHitOneOf: {
      if (instruction.candidates.empty()) {
        TruncateInstructions(index);
        return false;
      }
      if (g_AiDisplayFlags[kTargetsDisplay]) {
        ClearDots(false);
        for (size_t k = 0; k < instruction.candidates.size() && k < kDots; ++k) {
          if (const BaseEntity* candidate = instruction.candidates[k].Get()) {
            DrawDot(static_cast<int>(k), candidate->GetPosition(), &kWhite, k == 0 ? 2.0f : 1.0f);
          }
        }
      }
      return RunWeaponStep(index);
    }
    case kAICheckTrajectory: {
      // Copied so the candidates and path passed by reference stay valid even if the stack changes
      // during the call. The step stays until the call reports it is done.
      const AIInstruction check = instruction;
      if (!TraceTrajectory(check.candidates, check.trajectory)) return false;
      TruncateInstructions(index);
      return true;
    }
    case kAICheckReverseTrajectory: {
      const AIInstruction check = instruction;
      if (!CheckTrajectoryClear(check.candidates, check.trajectory)) return false;
      TruncateInstructions(index);
      return true;
    }
    case kAIFindTrajectory: {
      const AIInstruction search = instruction;
      if (!FindReverseTrajectory(search.candidates, search.trajectory)) return false;
      TruncateInstructions(index);
      return true;
    }
    case kAIAimToOnTrajectory:
      return ExecuteAimToOnTrajectory(index);
    // Empties the whole stack, not just from index up, then asks for the next decisions. False
    // makes any new instructions start next frame.
    case kAITryNextDecision:
      TruncateInstructions(0);
      TryNextDecisions();
      return false;
    // The monitor gives up the activity while the divider is closed. Reaching the top only removes
    // this instruction.
    case kAIDeleteOnDividerClosed:
      TruncateInstructions(index);
      return false;
    case kAIAimAlongTrajectory: {
      const TrajectoryParams path = instruction.trajectory;
      // Removed only when the call reports done and index is still inside the stack after the
      // call.
      if (ExecuteAimAlongTrajectory(path) && index < m_instructions.size()) {
        TruncateInstructions(index);
      }
      return false;
    }
    case kAIWeaponProcessing:
    case kAIDisposeOfWeapon:
    case kAIFireAtPoint:
    case kAIEmergencyFire:
    case kAIFireThroughDivider:
    case kAIDestroyBlocks:
      return RunWeaponStep(index);
    // Any other type stays where it is and ends the frame.
    default:
      return false;
  }
}

// Steers toward x by pressing left or right and predicting where the boat would coast to. Once the
// predicted stop is within the stop distance and no paddle is held, it sets the velocity that
// coasts exactly to x. An uncommitted move to an x outside the own safe range waits and starts the
// out-of-range timer.
bool ComputerPlayerState::ExecuteMoveTo(size_t index) {
  const float x = m_instructions[index].param[0].AsFloat();
  const uint8_t committed = m_instructions[index].committed;
  BaseEntity* boat = m_player.GetBoatEntity();
  if (!boat) return false;
  if (!committed) {
    float lo = 0.0f;
    float hi = 0.0f;
    GetOwnSafeRange(&lo, &hi);
    // The test is written so a NaN x also counts as out of range.
    if (!(x >= lo && x <= hi)) {
      // The timer starts once per wait; reaching the code below clears the flag.
      if (!m_outOfRangeWaiting) {
        m_outOfRangeWaiting = 1;
        m_outOfRangeTimer = AITuneInt(AITuningId::kOutOfRangeWaitMs);
      }
      return false;
    }
  }
  m_outOfRangeWaiting = 0;

  ZVector3 position = boat->GetPosition();
  ZVector3 velocity = boat->GetVelocity();
  // right is 1 when x is at or to the right of the boat.
  const uint8_t right = x < position.x ? 0 : 1;
  if (m_moveStarted) {
    if (right != m_moveTargetRight) {
      // The boat has crossed the target: a slow one stops there.
      if (std::fabs(velocity.x) <= AITuneFloat(AITuningId::kStopSpeed)) {
        velocity.x = 0.0f;
        position.x = x;
        boat->SetVelocity(velocity);
        boat->SetPosition(position);
      } else {
        // A fast crossing records the new side, and the paddling below then pushes back toward the
        // target.
        m_moveTargetRight = right;
      }
    }
  } else {
    m_moveTargetRight = right;
    m_moveStarted = 1;
  }

  const auto* boatEntity = dynamic_cast<const BoatEntity*>(boat);
  // The drag is field 1 of the boat record. An entity that is not a BoatEntity uses the default
  // record.
  const BoatRecord record = boatEntity ? boatEntity->GetRecord() : BoatRecord::Default();
  const float stop = PredictBoatStop(position.x, velocity.x, record.GetFloat(1));
  const float distance = std::fabs(stop - x);
  const PlayerTask::InputFlags& held = m_player.GetInputFlags();
  if (distance < AITuneFloat(AITuningId::kStopDistance)) {
    if (!held.left && !held.right) {
      // The speed whose predicted stop is x.
      const float speed = PredictionLogDrag(record.GetFloat(1)) * (position.x - x);
      // Example: boat at 100, x 110, drag 0.5 gives -0.693 * (100 - 110) ≈ 6.93, and 100 - 6.93 /
      // -0.693 = 110.
      boat->SetVelocity(speed, velocity.y, velocity.z);
      // A committed move, a distance within the loose stop distance, or a speed under 1 ends the
      // move. Otherwise it stays and corrects again next frame.
      if (committed || distance < AITuneFloat(AITuningId::kLooseStopDistance) ||
          std::fabs(speed) < kSlowSpeed) {
        TruncateInstructions(index);
      }
      return false;
    }
    // Still paddling near the target: the release is pushed carrying committed, and true lets it
    // run this frame.
    AIInstruction stopPaddling = AIPrototype::StopPaddling();
    stopPaddling.committed = committed;
    PushInstruction(stopPaddling, nullptr);
    return true;
  }
  // A predicted stop at or short of x means paddle right; otherwise paddle left. A press is pushed
  // only when that side is not already held.
  if (stop <= x) {
    if (!held.right) {
      AIInstruction move = AIPrototype::MoveRight();
      move.committed = committed;
      PushInstruction(move, nullptr);
    }
  } else if (!held.left) {
    AIInstruction move = AIPrototype::MoveLeft();
    move.committed = committed;
    PushInstruction(move, nullptr);
  }
  return false;
}

// Aims to an elevation in [0, pi/2]. An angle outside is logged, clamped and written back, so the
// error is logged once per instruction.
bool ComputerPlayerState::ExecuteAimTo(size_t index) {
  float angle = m_instructions[index].param[0].AsFloat();
  if (angle < 0.0f) {
    g_GlobalApp_LogContext.Error() << "AI : Aiming to a negative angle (" << angle * kDegrees
                                   << " degrees)\n";
    angle = 0.0f;
    m_instructions[index].param[0] = AIWord::Float(angle);
  } else if (angle > kHalfPi) {
    g_GlobalApp_LogContext.Error() << "AI : Aiming to a massive angle (" << angle * kDegrees
                                   << " degrees)\n";
    angle = kHalfPi;
    m_instructions[index].param[0] = AIWord::Float(angle);
  }
  const CharacterEntity* character = GetCharacter();
  BaseWeapon* weapon = GetHeldWeapon();
  // Waits without a held weapon, while the character is not ready for action, or while the boat is
  // turning (facing 2).
  if (!weapon || !character->IsReadyForAction() || GetBoatFacing() == 2) return false;

  const float elevation = GetAimElevation(*weapon);
  // Separate tolerances apply above and below the target. Example: target 0.5 rad and elevation
  // 0.52 count as reached when the above tolerance exceeds 0.02.
  const bool reached = elevation == angle ||
                       (elevation > angle &&
                        elevation - angle < AITuneFloat(AITuningId::kAimAboveTolerance)) ||
                       (elevation < angle &&
                        angle - elevation < AITuneFloat(AITuningId::kAimBelowTolerance));
  const PlayerTask::InputFlags& held = m_player.GetInputFlags();
  if (!reached) {
    // The push happens only when the direction is not already held. The pressed input stays until
    // the Stop Aiming pushed on finishing.
    if (elevation > angle && character->CanAimDown()) {
      if (!held.down) PushInstruction(AIPrototype::AimDown(), nullptr);
      return false;
    }
    if (elevation < angle && character->CanAimUp()) {
      if (!held.up) PushInstruction(AIPrototype::AimUp(), nullptr);
      return false;
    }
  }
  // Reached, or the character cannot aim any further that way.
  TruncateInstructions(index);
  PushInstruction(AIPrototype::StopAiming(), nullptr);
  return true;
}

// Aims a ready weapon with a crosshair at a world point. If the point is on the other side of the
// character the boat turns first; then the aim is stepped up or down until the aim ray comes
// within the done distance of the point.
bool ComputerPlayerState::ExecuteAimAtPosition(size_t index) {
  const ZVector3 target = m_instructions[index].GetPosition();
  const CharacterEntity* character = GetCharacter();
  BaseWeapon* weapon = GetReadyWeapon();
  if (!weapon || !weapon->GetCrosshair()) return false;

  const int facing = GetBoatFacing();
  // 1 when the target is to the right of the character; an equal x counts as left.
  const int wanted = target.x > character->GetPosition().x ? 1 : 0;
  if (wanted != facing) {
    // Stop Aiming is pushed last, so it runs first and releases the aim; then the turn runs, and
    // after it this instruction runs again.
    PushInstruction(AIInstruction::TurnToFace(wanted), nullptr);
    PushInstruction(AIPrototype::StopAiming(), nullptr);
    return false;
  }
  ZVector3 pivot;
  weapon->GetPivotPosition(pivot);
  const ZVector3 direction = weapon->GetAimDirection();
  const float directionLength = direction.Magnitude();
  // No aim direction yet (its length divides).
  if (!(directionLength > 0.0f)) return false;
  const ZVector3 toTarget = target - pivot;
  // aimPoint is the point along the aim at the target's distance from the pivot, so error is the
  // gap between it and the target. Example: pivot (0,0), direction (1,0), target (3,4) gives
  // distance 5, aimPoint (5,0), error √20 ≈ 4.47.
  const ZVector3 aimPoint = pivot + direction * (toTarget.Magnitude() / directionLength);
  float error = aimPoint.Distance(target);
  // The cross product's sign tells which side of the aim line the target lies on. It is negated
  // for facing 1 so that a negative side means aim up on either facing. Example: facing 1,
  // direction (1,0), target offset (3,4) gives 4, negated to -4, so aim up.
  float side = toTarget.y * direction.x - toTarget.x * direction.y;
  if (facing == 1) side = -side;

  const float doneDistance = AITuneFloat(AITuningId::kAimDoneDistance);
  // Once the error comes within the settle distance, the best error is tracked. When the error
  // grows past the best, the aim has passed its closest point and is accepted by setting the error
  // to the done distance.
  if (m_aimSettling) {
    // Past the best aim: take it.
    if (error > m_aimBestDistance) {
      error = doneDistance;
      m_aimBestDistance = doneDistance;
    } else {
      m_aimBestDistance = error;
    }
  } else if (error <= AITuneFloat(AITuningId::kAimSettleDistance)) {
    m_aimSettling = 1;
    m_aimBestDistance = error;
  }

  if (error > doneDistance) {
    PushInstruction(side < 0.0f ? AIPrototype::AimUp() : AIPrototype::AimDown(), nullptr);
    return false;
  }
  m_aimSettling = 0;
  TruncateInstructions(index);
  if (!m_instructions.empty() && m_instructions.back().type == kAIAimAtObject) {
    m_instructions.back().param[0] = AIWord::Entity(EntityRef());
  }
  PushInstruction(AIPrototype::StopAiming(), nullptr);
  return false;
}

// Works in two phases kept in m_trajectoryAimPhase. The first pushes Aim To for param 0. The next
// run, after that is gone, finds where the path crosses the pivot's height and moves the boat so
// the pivot lies under the nearer crossing.
bool ComputerPlayerState::ExecuteAimToOnTrajectory(size_t index) {
  if (!m_trajectoryAimPhase) {
    const float angle = m_instructions[index].param[0].AsFloat();
    PushInstruction(AIInstruction::AimTo(angle), nullptr);
    m_trajectoryAimPhase = 1;
    return false;
  }
  BaseWeapon* weapon = GetReadyWeapon();
  if (!weapon) {
    WaitForWeapon();
    return false;
  }
  const TrajectoryParams path = m_instructions[index].trajectory;
  ZVector3 pivot;
  weapon->GetPivotPosition(pivot);
  // d is the discriminant of start.y + v.y·t + a.y·t²/2 = pivot.y. A negative d means the path
  // never reaches the pivot's height.
  const float d = path.velocity.y * path.velocity.y -
                  2.0f * (path.start.y - pivot.y) * path.acceleration.y;
  // Removed whatever the outcome, so a path with no crossing just ends here.
  TruncateInstructions(index);
  m_trajectoryAimPhase = 0;
  // Without a vertical acceleration there is no crossing to place the boat
  // at (the crossing times divide by it).
  if (d < 0.0f || path.acceleration.y == 0.0f) return false;
  // This Turn To Face sits under the Move To and restores the present facing after the move, since
  // paddling toward a side turns the boat.
  PushInstruction(AIInstruction::TurnToFace(GetBoatFacing()), nullptr);
  const float root = std::sqrt(d);
  auto crossingX = [&path](float t) {
    return path.start.x + path.velocity.x * t + path.acceleration.x * t * t / 2.0f;
  };
  const float x1 = crossingX((-path.velocity.y - root) / path.acceleration.y);
  const float x2 = crossingX((root - path.velocity.y) / path.acceleration.y);
  // Takes the crossing nearer the pivot, then adds the character's offset from the pivot. Example:
  // crossing 200, pivot 150, character 140 gives Move To 190, which puts the pivot at 200.
  const float chosen = std::fabs(x1 - pivot.x) < std::fabs(x2 - pivot.x) ? x1 : x2;
  PushInstruction(AIInstruction::MoveTo(chosen + GetCharacter()->GetPosition().x - pivot.x),
                  nullptr);
  return false;
}

// Returns true when done or when it gives up (zero vertical acceleration, a level aim already
// pushed for a path that never comes down, or a place outside the safe range). It returns false
// while waiting or after pushing a helper. It faces the way the path slopes at its crossing of the
// pivot height, moves under the crossing, and matches the aim angle to the path's.
bool ComputerPlayerState::ExecuteAimAlongTrajectory(const TrajectoryParams& path) {
  const CharacterEntity* character = GetCharacter();
  BaseWeapon* weapon = GetReadyWeapon();
  if (!weapon || !character->IsReadyForAction()) return false;
  const PlayerTask::InputFlags& held = m_player.GetInputFlags();
  // Waits unless an aim input is held or the character's aim has settled.
  if (!held.up && !held.down && !character->IsAimSettled()) return false;

  ZVector3 pivot;
  ZVector3 aim;
  weapon->GetAimFrame(pivot, aim);
  const ZVector3& s = path.start;
  const ZVector3& v = path.velocity;
  const ZVector3& a = path.acceleration;
  const float d = v.y * v.y - 2.0f * (s.y - pivot.y) * a.y;
  if (d < 0.0f) {
    // The path never comes down to the pivot's height: aim level once.
    if (m_alongTrajectoryLevelled) return true;
    PushInstruction(AIInstruction::AimTo(0.0f), nullptr);
    m_alongTrajectoryLevelled = 1;
    return false;
  }
  // Without a vertical acceleration the crossing time divides by 0.
  if (a.y == 0.0f) return true;
  // With a negative a.y this minus root is the later of the two times, the crossing on the way
  // down.
  const float t = (-v.y - std::sqrt(d)) / a.y;
  const ZVector3 crossing = s + v * t + a * (t * t / 2.0f);
  const ZVector3 velocity = v + a * t;

  // The aim must slope the way the path does.
  const int aimSide = aim.x != 0.0f ? (aim.y / aim.x > 0.0f ? 1 : 0) : 2;
  if (velocity.x != 0.0f) {
    const int pathSide = velocity.y / velocity.x > 0.0f ? 1 : 0;
    if (aimSide != pathSide) {
      PushInstruction(AIInstruction::TurnToFace(pathSide), nullptr);
      return false;
    }
  }
  // atan gives angles in (-pi/2, pi/2); a vertical direction counts as pi/2.
  const float pathAngle = velocity.x != 0.0f ? std::atan(velocity.y / velocity.x) : kHalfPi;
  const float aimAngle = aim.x != 0.0f ? std::atan(aim.y / aim.x) : kHalfPi;

  // Near the crossing the boat moves a tenth of the way to its place each frame and loses a tenth
  // of its speed. Example: boat at 100 with place 120 goes to 102, and it counts as placed once
  // within 2 of 120.
  if (std::fabs(crossing.x - pivot.x) <= AITuneFloat(AITuningId::kAlongNearDistance)) {
    // Ease the boat to where the pivot lies under the crossing.
    BaseEntity* boat = m_player.GetBoatEntity();
    if (!boat) return false;
    ZVector3 position = boat->GetPosition();
    ZVector3 boatVelocity = boat->GetVelocity();
    const float place = position.x + crossing.x - pivot.x;
    position.x = 0.9f * position.x + 0.1f * place;
    boatVelocity.x *= 0.9f;
    boat->SetPosition(position);
    boat->SetVelocity(boatVelocity);
    if (std::fabs(position.x - place) <= kPlaceTolerance) {
      const float difference = std::fabs(aimAngle) - std::fabs(pathAngle);
      // Accepted only when the aim is between the path's steepness and that plus the tolerance.
      // Otherwise it aims to the path's steepness.
      if (difference >= 0.0f && difference <= AITuneFloat(AITuningId::kAlongAngleTolerance)) {
        return true;
      }
      PushInstruction(AIInstruction::AimTo(std::fabs(pathAngle)), nullptr);
    }
    return false;
  }
  const float target = crossing.x + character->GetPosition().x - pivot.x;
  float lo = 0.0f;
  float hi = 0.0f;
  GetOwnSafeRange(&lo, &hi);
  // A place outside the safe range, or a NaN place, gives up with true.
  if (!(target >= lo && target <= hi)) return true;
  PushInstruction(AIInstruction::MoveTo(target), nullptr);
  return false;
}

// --- Monitoring ---

void ComputerPlayerState::AbandonActivity(size_t index, bool tryNext) {
  // Drops the monitored instruction and everything above it, then pushes Stop Paddling (labelled
  // for the stack text) and Stop Aiming, so the aim is released first. With tryNext, the Try Next
  // Decision on top runs first and empties the stack before asking for new decisions.
  TruncateInstructions(index);
  PushInstruction(AIPrototype::StopPaddling(), kMonitorLabel);
  PushInstruction(AIPrototype::StopAiming(), nullptr);
  if (tryNext) PushInstruction(AIPrototype::TryNextDecision(), nullptr);
}

bool ComputerPlayerState::EndDodgeOfGoneMissile() {
  // Finds the lowest Move To whose dodged-missile word holds a missile that is gone or no longer
  // alive. It ends that dodge and everything above it and releases the paddles. Only one dodge is
  // ended per call.
  for (size_t i = 0; i < m_instructions.size(); ++i) {
    const AIInstruction& instruction = m_instructions[i];
    if (instruction.type != kAIMoveTo) continue;
    const AIWord& dodged = instruction.param[kDodgedMissileWord];
    // A Move To without an entity in that word is not a dodge.
    if (dodged.GetKind() != AIWord::kEntity) continue;
    const BaseEntity* missile = dodged.AsEntity();
    if (missile && missile->IsAlive()) continue;
    TruncateInstructions(i);
    PushInstruction(AIPrototype::StopPaddling(), kMonitorLabel);
    return true;
  }
  return false;
}

// Checks the monitored activities once a frame and gives up the first one that can no longer go
// on. It returns right after, because giving up reshapes the stack.
void ComputerPlayerState::MonitorActivities() {
  if (EndDodgeOfGoneMissile()) return;
  float lo = 0.0f;
  float hi = 0.0f;
  bool haveRange = false;
  // A copy, since the loop body can change the stack and the index list; indices no longer inside
  // the stack are skipped.
  const std::vector<int32_t> monitored = m_monitoredIndices;
  for (const int32_t index : monitored) {
    if (index < 0 || static_cast<size_t>(index) >= m_instructions.size()) continue;
    const size_t i = static_cast<size_t>(index);
    AIInstruction& instruction = m_instructions[i];
    AIInstruction* above = i + 1 < m_instructions.size() ? &m_instructions[i + 1] : nullptr;
    switch (instruction.type) {
      case kAICollectItem: {
        BaseEntity* item = instruction.param[0].AsEntity();
        if (!item) return AbandonActivity(i, false);
        // The checks below apply only while a Move To sits right above, keeping its x on the item.
        if (!above || above->type != kAIMoveTo) break;
        const ILandPickup* pickup = LandPickupOf(item);
        if (pickup && (pickup->GetPickupFlags() & kPickupKnockedLoose)) {
          return AbandonActivity(i, false);
        }
        const float x = item->GetPosition().x;
        above->param[0] = AIWord::Float(x);
        // The safe range is fetched once per pass.
        if (!haveRange) {
          GetOwnSafeRange(&lo, &hi);
          haveRange = true;
        }
        if (!(x >= lo && x <= hi)) return AbandonActivity(i, false);
        break;
      }
      case kAIHitObjectDirectly:
        if (!instruction.param[0].AsEntity()) return AbandonActivity(i, false);
        break;
      case kAIAimAtObject: {
        const BaseEntity* target = instruction.param[0].AsEntity();
        if (!target) return AbandonActivity(i, false);
        // The Aim At Position above follows the target as it moves.
        if (above && above->type == kAIAimAtPosition) above->SetPosition(target->GetPosition());
        break;
      }
      case kAIHitOneOf: {
        std::vector<EntityRef>& candidates = instruction.candidates;
        for (size_t k = 0; k < candidates.size();) {
          const ILandBlock* block = LandBlockOf(candidates[k].Get());
          // A block that went into the water ends the activity at once.
          if (block && (block->GetBlockFlags() & LandBlockEntity::kBlockInWater)) {
            return AbandonActivity(i, true);
          }
          // One the Land Task is popping is no target any more.
          if (block && block->GetHitDelay() != 0) {
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
          } else {
            ++k;
          }
        }
        if (candidates.empty()) return AbandonActivity(i, false);
        break;
      }
      case kAIFireThroughDivider:
      case kAIDeleteOnDividerClosed:
        if (!IsDividerOpen()) return AbandonActivity(i, false);
        break;
      default:
        break;
    }
  }
}

// --- Messages ---

void ComputerPlayerState::ForgetEntity(int32_t handle) {
  // handle 0: every reference whose entity was deleted.
  auto gone = [handle](const EntityRef& ref) {
    // A nonzero handle matches that handle. Handle 0 matches references that had a handle but no
    // longer resolve. An empty reference (handle 0) matches in neither case.
    return handle != 0 ? ref.GetHandle() == handle : ref.GetHandle() != 0 && !ref;
  };
  for (size_t i = 0; i < m_instructions.size();) {
    AIInstruction& instruction = m_instructions[i];
    switch (instruction.type) {
      case kAICollectItem:
      case kAIHitObjectDirectly:
      case kAIAimAtObject:
        // A single-target step keeps its place with an emptied target; its executor or the monitor
        // then removes it.
        if (gone(instruction.param[0].AsEntityRef())) {
          instruction.param[0] = AIWord::Entity(EntityRef());
        }
        break;
      case kAIHitOneOf:
      case kAIFindTrajectory:
        if (!instruction.candidates.empty() && gone(instruction.candidates.front())) {
          // The first candidate was the target: the activity ends, and the
          // scan starts again from the bottom.
          TruncateInstructions(i);
          i = 0;
          continue;
        }
        // Other candidates referring to the entity are just dropped.
        std::erase_if(instruction.candidates, gone);
        break;
      default:
        break;
    }
    ++i;
  }
  // The quick target check's list forgets the entity too.
  std::erase_if(m_quickCheckTargets, gone);
}

// Side-specific messages are handled only when their param equals m_side.
void ComputerPlayerState::HandleAIMessage(Message* message) {
  if (!message) return;
  const int param = message->param;
  switch (message->id) {
    case MSG_ENTITY_REMOVED:
      if (const auto* entity = static_cast<const BaseEntity*>(message->data)) {
        // A handle of 0 is skipped, since ForgetEntity reads 0 as every deleted reference.
        if (entity->GetHandle() != 0) ForgetEntity(entity->GetHandle());
      }
      break;
    case MSG_BOAT_SUNK:
      if (param == m_side) ResetAI();
      break;
    case MSG_BOAT_DAMAGED:
      // Any boat damage marks the player as adapted while its controls are reversed; there is no
      // side check.
      if (m_player.IsReversedControls()) m_player.SetReverseAdapted(true);
      break;
    case MSG_WEAPON_USED:
      // A used weapon ends the lowest Fire Power or Fire and everything above it.
      if (param != m_side) break;
      for (size_t i = 0; i < m_instructions.size(); ++i) {
        const int type = m_instructions[i].type;
        if (type == kAIFirePower || type == kAIFire) {
          TruncateInstructions(i);
          break;
        }
      }
      break;
    case MSG_PIRANHAS_ON:
    case MSG_PIRANHAS_OFF:
      if (param == m_side) m_piranhasOnSide = message->id == MSG_PIRANHAS_ON ? 1 : 0;
      break;
    case MSG_END_OF_ROUND:
      ResetAI();
      break;
    case MSG_DEBUG_AI_GAUGES:
    case MSG_DEBUG_AI_OPEN_BLOCKS:
    case MSG_DEBUG_AI_PREDICTED_TRAJECTORIES:
    case MSG_DEBUG_AI_TRAJECTORY_CALCULATIONS:
    case MSG_DEBUG_AI_STACK:
    case MSG_DEBUG_AI_DECISIONS:
    case MSG_DEBUG_AI_TARGETS:
    case MSG_DEBUG_AI_SAFE_ZONES:
    case MSG_DEBUG_AI_CURRENT_ACTIVITIES:
      HandleDebugSwitch(message->id);
      break;
    default:
      break;
  }
}

// --- Debug displays ---

void ComputerPlayerState::PrintInstructionStack() {
  // Writes one line per instruction from the bottom up, flagged M when monitored and C when
  // committed, with details for some types. It then pads to 10 lines with "Empty slot"; a taller
  // stack simply gives more lines.
  ZTextStream* out = DebugText();
  if (!out) return;
  const BaseEntity* boat = m_player.GetBoatEntity();
  const float boatX = boat ? boat->GetPosition().x : 0.0f;
  int lines = 0;
  for (size_t i = 0; i < m_instructions.size(); ++i) {
    const AIInstruction& instruction = m_instructions[i];
    const bool monitored = std::find(m_monitoredIndices.begin(), m_monitoredIndices.end(),
                                     static_cast<int32_t>(i)) != m_monitoredIndices.end();
    *out << "AI (" << (monitored ? "M" : " ") << (instruction.committed ? "C" : " ") << ") - "
         << AIInstructionName(instruction.type);
    switch (instruction.type) {
      case kAIWait:
        *out << "(" << instruction.param[0].AsInt() << ")";
        break;
      case kAIMoveTo:
        *out << "(" << instruction.param[0].AsFloat() << "<-" << boatX << ")";
        break;
      case kAIAimTo: {
        const float angle = instruction.param[0].AsFloat() * kDegrees;
        BaseWeapon* weapon = GetHeldWeapon();
        if (!weapon) {
          *out << "(" << angle << " - weapon away)";
        } else if (GetBoatFacing() == 2) {
          *out << "(" << angle << " - boat turning)";
        } else {
          *out << "(" << angle << "<-" << GetAimElevation(*weapon) * kDegrees << ")";
        }
        break;
      }
      case kAIStopAt:
      case kAIFirePower:
      case kAIAimToOnTrajectory:
        *out << "(" << instruction.param[0].AsFloat() << ")";
        break;
      case kAICollectItem:
      case kAIHitObjectDirectly:
      case kAIAimAtObject:
        // The entity by its type and name (an address would differ from
        // run to run).
        if (BaseEntity* entity = instruction.param[0].AsEntity()) {
          *out << "(" << entity->GetTypeId() << " " << entity->GetName() << ")";
        } else {
          *out << "(none)";
        }
        break;
      case kAITurnToFace: {
        const int facing = instruction.param[0].AsInt();
        if (facing == 0) *out << "(Left)";
        if (facing == 1) *out << "(Right)";
        if (facing == 2) *out << "(Turning)";
        break;
      }
      case kAIAimAtPosition:
      case kAIFireAtPoint:
        *out << "(" << instruction.GetPosition() << ")";
        break;
      case kAIHitOneOf:
      case kAIFindTrajectory:
        *out << "(" << static_cast<int>(instruction.candidates.size()) << " Entities)";
        break;
      default:
        break;
    }
    *out << "\n";
    ++lines;
  }
  for (; lines < kStackLines; ++lines) *out << "Empty slot\n";
}

void ComputerPlayerState::ShowActivityMarker(const AIInstruction& top) {
  // With the display off, the marker instance is deleted and the text entity killed, so both are
  // rebuilt when it is switched back on. With it on, both are made when missing and start hidden.
  // A top of any type not listed below leaves them as they were.
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!g_AiDisplayFlags[kMarkerDisplay]) {
    if (m_player.GetMarkerInstance() != -1) {
      if (graphics) graphics->DeleteInstance(m_player.GetMarkerInstance());
      m_player.SetMarkerInstance(-1);
    }
    if (BaseEntity* text = m_player.GetMarkerEntity()) {
      KillEntity(text);
      m_player.SetMarkerEntity(nullptr);
    }
    return;
  }
  int32_t marker = m_player.GetMarkerInstance();
  if (marker == -1 && graphics) {
    if (graphics->CreateInstance(kMarkerResource, &marker)) {
      graphics->SetFrame(marker, 1);
      graphics->SetVisible(marker, false);
    } else {
      // A failed create stores -1, so the create is tried again on the next call.
      marker = -1;
    }
    m_player.SetMarkerInstance(marker);
  }
  auto* text = dynamic_cast<TextEntity*>(m_player.GetMarkerEntity());
  if (!text) {
    text = CreateEntityOf<TextEntity>(kMarkerTextType);
    if (!text) return;
    text->SetVisible(false);
    m_player.SetMarkerEntity(text);
  }
  // Reset every call because the '?' pulse changes the scale.
  text->SetScale(0.5f, 0.5f, 0.5f);

  const BaseEntity* boat = m_player.GetBoatEntity();
  const ZVector3 boatPosition = boat ? boat->GetPosition() : ZVector3(0.0f, 0.0f, 0.0f);
  auto placeMarker = [&](const ZVector3& at, float turn) {
    if (!graphics || marker == -1) return;
    graphics->SetPosition(marker, at);
    graphics->SetRotation(marker, ZVector3(0.0f, 0.0f, turn));
    graphics->SetVisible(marker, true);
  };
  auto placeText = [&](const char* words, const ZVector3& at, int alignment) {
    text->SetText(words, 0, 1.0f);
    text->SetAlignment(alignment);
    text->SetPosition(at);
    text->SetVisible(true);
  };
  constexpr int kLeftAligned = 0;
  constexpr int kCentred = 2;
  switch (top.type) {
    case kAIStopAt:
    case kAIMoveTo: {
      const float water = BaseEntity::GetWaterHeightAt(boatPosition.x, boatPosition.z);
      // The arrow sits at the target x, 50 above the water at the boat, turned by -pi/2; the text
      // goes 20 above it.
      const ZVector3 at(top.param[0].AsFloat(), water + 50.0f, 0.0f);
      placeMarker(at, -kHalfPi);
      placeText(top.type == kAIStopAt ? "Stop Here" : "Move Here", at + ZVector3(0.0f, 20.0f, 0.0f),
                kCentred);
      break;
    }
    case kAIAimTo: {
      BaseWeapon* weapon = GetHeldWeapon();
      if (!weapon) break;
      ZVector3 pivot;
      weapon->GetPivotPosition(pivot);
      ZVector3 direction = weapon->GetAimDirection();
      direction.SafeNormalize();
      const ZVector3 at = pivot + direction * 20.0f;
      const float angle = top.param[0].AsFloat();
      // The angle is mirrored to pi minus it for facing 1, so the arrow points to the side the
      // boat faces.
      placeMarker(at, GetBoatFacing() == 1 ? kPi - angle : angle);
      placeText("Aim Here", at + ZVector3(0.0f, 20.0f, 0.0f), kCentred);
      break;
    }
    case kAIWait: {
      const ZVector3 at = boatPosition + ZVector3(0.0f, 50.0f, 0.0f);
      placeMarker(at, -kHalfPi);
      // Shows the remaining wait in seconds; for example 1500 ms appears as 1.500000.
      text->PrintF("Wait:%f", static_cast<double>(top.param[0].AsInt()) / 1000.0);
      text->SetAlignment(kLeftAligned);
      text->SetPosition(at + ZVector3(20.0f, 0.0f, 0.0f));
      text->SetVisible(true);
      break;
    }
    case kAIWeaponProcessing:
    case kAICheckTrajectory:
    case kAICheckReverseTrajectory:
    case kAIFindTrajectory: {
      // For these steps the arrow is hidden and a pulsing '?' shows above the boat.
      if (graphics && marker != -1) graphics->SetVisible(marker, false);
      placeText("?", boatPosition + ZVector3(0.0f, 50.0f, 0.0f), kCentred);
      // The scale swings between 0.5 and 1.5. Subtracting the floor keeps the phase in [0, 1) as
      // it advances.
      const float scale = 1.0f + 0.5f * std::sin(2.0f * kPi * c_markerPhase);
      text->SetScale(scale, scale, scale);
      c_markerPhase += kMarkerPulseStep;
      c_markerPhase -= std::floor(c_markerPhase);
      break;
    }
    default:
      break;
  }
}
