// The computer player's hazard layer and the decisions that change its
// weapon. Until the weapons answer the computer player's steps
// (HandleAIInstruction) the layer checks nothing and neither the swap nor
// the disposal is taken, so a decision with the next or the stacked weapon
// declines and the next entry is tried.
#include "weapons/ComputerPlayerState.h"

void ComputerPlayerState::HandleHazards() {}

bool ComputerPlayerState::DecideSwapWeapon() { return false; }

bool ComputerPlayerState::DecideDisposeWeapon() { return false; }
