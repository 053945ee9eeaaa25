/*
 * Recounts the team sides from the game data store on each Update, to enable or disable the start
 * item before TextButton draws it.
 */
#include "frontend/TeamStartButton.h"

#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"

namespace {
BaseEntity* MakeTeamStartButton(int) { return new TeamStartButton(); }
const EntityRegistration c_registration({TeamStartButton::kTypeId}, &MakeTeamStartButton);
}  // namespace

TeamStartButton::TeamStartButton() = default;
TeamStartButton::~TeamStartButton() = default;

void TeamStartButton::Update(int ms) {
  if (g_GameDataStore) {
    int32_t left = 0, right = 0;
    for (int player = 0; player < 4; ++player) {
      int32_t side = 0;
      g_GameDataStore->GetInt(kFirstSide + player, &side);
      if (side == 1) ++left;
      if (side == 2) ++right;
    }
    // Two players on the left and one on the right enables the button and stores 3. Three on the
    // left and one on the right disables it but still stores 4.
    SetDisabled(!(left >= 1 && left <= 2 && right >= 1 && right <= 2));
    const int32_t players = left + right;
    g_GameDataStore->SetValue(GameDataStore::kKindInt, kPlayersInTeams, false, &players);
  }
  TextButton::Update(ms);
}
