// The computer player's one hook into the Player Task, registered when the
// program starts: a computer-controlled Player Task makes its
// ComputerPlayerState through it and hands it each frame (UpdateAI), each
// message (HandleAIMessage), its resets (ResetAI) and the frames with
// firing off (the decision list emptied).
#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerState.h"

namespace {
ComputerPlayerState* Create(PlayerTask& player) { return new ComputerPlayerState(player); }
void Destroy(ComputerPlayerState* state) { delete state; }
void Update(PlayerTask&, ComputerPlayerState& state, int dt) { state.UpdateAI(dt); }
void HandleMessage(PlayerTask&, ComputerPlayerState& state, Message* message) {
  state.HandleAIMessage(message);
}
void Reset(PlayerTask&, ComputerPlayerState& state) { state.ResetAI(); }
void ClearDecisions(PlayerTask&, ComputerPlayerState& state) { state.ClearDecisions(); }

const ComputerPlayerHook c_hook{&Create, &Destroy, &Update, &HandleMessage, &Reset,
                                &ClearDecisions};

struct HookRegistration {
  HookRegistration() { PlayerTask::SetComputerPlayerHook(&c_hook); }
};
const HookRegistration c_registration;
}  // namespace

const ComputerPlayerHook* ComputerPlayerState::GetHook() { return &c_hook; }
