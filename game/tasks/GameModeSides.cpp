/*
 * Runs the two sides' game-mode programs. Each frame and each offered message go to side 0's
 * current loop and then side 1's, each called with its own context and the other side's as enemy.
 * HandleProgramMessage swaps in a mode's programs, sets side codes and masks, and changes
 * counters. A static list of live instances lets FindOwner map a parameter block back to its side
 * context. RestartPrograms counts its active calls, so a restart asked for from inside its own
 * first Execute only resets.
 */
#include "tasks/GameModeSides.h"

#include <algorithm>
#include <vector>

#include "tasks/GameDataStore.h"
#include "tasks/GameMode.h"
#include "tasks/GameModeNode.h"
#include "tasks/MessageIds.h"

namespace {

constexpr int kGameValueSides = 5000003;

// Every GameModeSides that exists, for FindOwner.
std::vector<GameModeSides*>& LiveSides() {
  // A function-local static is built on first use, so constructors of other static objects can
  // register safely.
  static std::vector<GameModeSides*> live;
  return live;
}

}  // namespace

GameModeSides::GameModeSides() { LiveSides().push_back(this); }

// Removing the instance here keeps FindOwner from returning a context of a destroyed owner.
GameModeSides::~GameModeSides() {
  std::vector<GameModeSides*>& live = LiveSides();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool GameModeSides::RunFrame() {
  // Checked before running, so a loop that releases the programs during this frame still reports
  // true.
  const bool any = HasProgram(0) || HasProgram(1);
  if (sides[0].currentLoop) sides[0].currentLoop->Execute(sides[0], sides[1]);
  if (sides[1].currentLoop) sides[1].currentLoop->Execute(sides[1], sides[0]);
  return any;
}

bool GameModeSides::OfferMessage(const Message& message) {
  sides[0].messageContinue = 1;
  sides[1].messageContinue = 1;
  if (sides[0].currentLoop) sides[0].currentLoop->OnMessage(message, sides[0], sides[1]);
  if (sides[1].currentLoop) sides[1].currentLoop->OnMessage(message, sides[1], sides[0]);
  // True only when neither side's script cleared its flag while handling the message.
  return sides[0].messageContinue && sides[1].messageContinue;
}

bool GameModeSides::HandleProgramMessage(const Message& message) {
  // The side a counter message of side 1 acts on.
  GameModeSideContext& second = sides[1].currentLoop ? sides[1] : sides[0];
  GameModeSideContext& secondEnemy = sides[1].currentLoop ? sides[0] : sides[1];
  const int variable = message.param;
  // Indexes outside 0 to 25, negative ones included, make the counter messages do nothing.
  const bool isVariable = variable >= 0 && variable < GameModeSideContext::kVariables;
  switch (message.id) {
    case MSG_GME_ACTIVATE_MODE: {
      const auto* mode = static_cast<const GameMode*>(message.data);
      if (!mode) return true;
      int sideCount = 2;
      // sideCount starts at 2, so with no data store both sides get their own program.
      if (g_GameDataStore) g_GameDataStore->GetInt(kGameValueSides, &sideCount);
      sides[0].currentLoop = mode->GetProgram(0);
      if (sideCount < 2) {
        sides[1].currentLoop = nullptr;
        sides[0].sideCode = 2;
        sides[0].sideMask = 3;
        sides[1].sideCode = 2;
        sides[1].sideMask = 0;
      } else {
        sides[1].currentLoop = mode->GetProgram(1);
        sides[0].sideCode = 0;
        sides[1].sideCode = 1;
        sides[0].sideMask = 1;
        sides[1].sideMask = 2;
      }
      return true;
    }
    case MSG_RESET_COUNTER_SIDE0:
      if (isVariable) sides[0].variables[variable] = 0;
      return true;
    case MSG_RESET_COUNTER_SIDE1:
      if (isVariable) second.variables[variable] = 0;
      return true;
    case MSG_ADD_TO_COUNTER_SIDE0:
    case MSG_ADD_TO_COUNTER_SIDE1: {
      const bool first = message.id == MSG_ADD_TO_COUNTER_SIDE0;
      GameModeSideContext& own = first ? sides[0] : second;
      GameModeSideContext& enemy = first ? sides[1] : secondEnemy;
      if (!isVariable || !message.data) return true;
      const int32_t amount = *static_cast<const int32_t*>(message.data);
      // Adding as unsigned wraps rather than overflowing a signed int: 2147483647 plus 1 gives
      // -2147483648.
      own.variables[variable] = static_cast<int32_t>(
          static_cast<uint32_t>(own.variables[variable]) + static_cast<uint32_t>(amount));
      if (own.currentLoop) own.currentLoop->OnCounterUpdate(variable, own, enemy);
      return true;
    }
    case MSG_GME_RELEASE_PROGRAMS:
      ReleasePrograms();
      return true;
    default:
      return false;
  }
}

void GameModeSides::RestartPrograms() {
  // Example: side 0's Execute triggers a restart, so m_restarting is 1 and the inner call only
  // resets both loops.
  const bool nested = m_restarting > 0;
  ++m_restarting;
  for (int side = 0; side < 2; ++side) {
    GameModeSideContext& own = sides[side];
    if (!own.currentLoop) continue;
    own.currentLoop->Reset(own);
    if (!nested) own.currentLoop->Execute(own, sides[1 - side]);
  }
  --m_restarting;
}

void GameModeSides::ReleasePrograms() {
  sides[0].currentLoop = nullptr;
  sides[1].currentLoop = nullptr;
}

GameModeSideContext* GameModeSides::FindOwner(const void* params) {
  if (!params) return nullptr;
  for (GameModeSides* owner : LiveSides()) {
    for (GameModeSideContext& side : owner->sides) {
      // Matched by the address of the params member, so a block from another object gives null.
      if (&side.params == params) return &side;
    }
  }
  return nullptr;
}
