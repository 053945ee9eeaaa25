#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerState.h"

void WeaponCapability::Fill(int, PlayerTask&, ComputerPlayerState&) { *this = WeaponCapability(); }

void ComputerPlayerState::RefreshWeaponSlots(int) {}

bool ComputerPlayerState::ArePiranhasOnSide(const PlayerTask&) const { return false; }
