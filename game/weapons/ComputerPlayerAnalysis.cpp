#include <cmath>

#include "entities/DividerEntity.h"
#include "tasks/LandTask.h"
#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerState.h"

AIAnalysis g_AIAnalysis;

void AIAnalysis::Reset() { *this = AIAnalysis(); }

void AIAnalysis::ForgetPlayer(int taskId, int playerIndex) {
  if (owner == taskId) {
    owner = -1;
    age = -1;
  }
  for (int half = 0; half < kHalves; ++half) {
    if (safeOwner[half] == taskId) {
      safeOwner[half] = -1;
      safeDirty[half] = -1;
    }
  }
  if (playerIndex >= 0 && playerIndex < kPlayers) reachability[playerIndex] = {};
}

void IntervalList::Subtract(float, float) {}
bool IntervalList::Overlaps(float, float) const { return false; }
bool IntervalList::Contains(float) const { return false; }

ComputerPlayerState::ComputerPlayerState(PlayerTask& player)
    : m_player(player), m_side(player.GetSide()), m_taskId(player.GetTaskId()) {}

ComputerPlayerState::~ComputerPlayerState() { g_AIAnalysis.ForgetPlayer(m_taskId, m_side); }

void ComputerPlayerState::ResetStatics() { g_AIAnalysis.Reset(); }

void ComputerPlayerState::UpdateSafeZones(int) {}
void ComputerPlayerState::SubtractFallingBlocks(int) {}
void ComputerPlayerState::SubtractLowBlocks(int) {}
void ComputerPlayerState::SubtractJunk(int) {}
void ComputerPlayerState::SubtractMissileZones(int) {}
void ComputerPlayerState::GetSafeRange(int, float*, float*) {}
void ComputerPlayerState::GetSafeRangeOf(const PlayerTask&, int, float*, float*) {}
void ComputerPlayerState::RefreshAnalysis() {}
void ComputerPlayerState::BuildColourGroups(int) {}
void ComputerPlayerState::UpdateBlockClearance(int) {}
bool ComputerPlayerState::ComputeDividerPath(int) { return false; }
bool ComputerPlayerState::IsDividerPathClear(int) { return false; }
bool ComputerPlayerState::IsDividerOpen() { return false; }
void ComputerPlayerState::GetDividerGap(float*, float*) {}
void ComputerPlayerState::CountStarsAndCrates(int*, int*, int*, int*) {}
BlockGrid ComputerPlayerState::QueryBlockGrid(int) const { return BlockGrid{}; }
GridGeometry ComputerPlayerState::QueryGridGeometry(int) const { return GridGeometry{}; }
DividerStatus ComputerPlayerState::QueryDividerStatus() const { return DividerStatus{}; }
float ComputerPlayerState::QueryWaterLevel(int) const { return 0.0f; }
float ComputerPlayerState::GetWaterEntityHeight(int) const { return -240.0f; }
float ComputerPlayerState::GetTopY() const { return 0.0f; }
void ComputerPlayerState::AgeAnalysis() {}
