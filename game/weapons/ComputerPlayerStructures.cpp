#include "tasks/LandTask.h"
#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerState.h"

bool IsOutsideGrid(const BlockGrid&, unsigned, unsigned) { return true; }
BaseEntity* GetBlockAt(const BlockGrid&, unsigned, unsigned) { return nullptr; }
BaseEntity* GetItemAt(const BlockGrid&, unsigned, unsigned) { return nullptr; }
bool IsShiftedRow(const BlockGrid&, unsigned) { return false; }
void StepToNeighbour(int, const BlockGrid&, unsigned, unsigned, unsigned*, unsigned*) {}
void StepAcrossEdge(int, const BlockGrid&, unsigned, unsigned, unsigned*, unsigned*) {}
void BlockGroup::AddCell(BaseEntity*, int, int) {}
bool BlockGroup::GetCell(size_t, BaseEntity**, int*, int*) const { return false; }
int OutlineEdge::ClassifyWindow(const ZVector3&, const ZVector3&, const ZVector3[4]) { return 0; }
void BlockStructure::AddBlockCell(EdgeMask, BaseEntity*, int, int) {}
void BlockStructure::AddItemCell(EdgeMask, BaseEntity*, int, int) {}
void BlockStructure::AddOutlineEdge(const BlockGrid&, const GridGeometry&, int, int, int) {}
int BlockStructure::FindCell(int, int) const { return -1; }
void BlockStructure::RemoveCell(size_t) {}
ZVector3 PlaceCellPoint(const BlockGrid&, const GridGeometry&, float, float, unsigned) {
  return ZVector3(0.0f, 0.0f, 0.0f);
}

std::vector<BlockStructure>& ComputerPlayerState::GetStructures(int half) {
  return g_AIAnalysis.structures[half & 1];
}
void ComputerPlayerState::BuildStructures(int, const BlockGrid&, std::vector<uint8_t>&) {}
const std::vector<EdgeMask>& ComputerPlayerState::GetReachability(int playerIndex) {
  return g_AIAnalysis.reachability[playerIndex & 3];
}
void ComputerPlayerState::ComputeReachability(int) {}
void ComputerPlayerState::GetFiringWindow(int, ZVector3*, ZVector3*) {}
void ComputerPlayerState::TestEdgeVisibility(std::vector<OutlineEdge>&, const ZVector3&,
                                             const ZVector3&) {}
bool ComputerPlayerState::IsCellReachable(const BlockGrid&, unsigned, unsigned) { return false; }
int ComputerPlayerState::CountReachableEdges(const BlockGrid&, unsigned, unsigned) { return 0; }
EdgeMask ComputerPlayerState::GetReachableEdges(const BlockGrid&, unsigned, unsigned) { return 0; }
bool ComputerPlayerState::IsGroupReachable(const BlockGrid&, const BlockGroup&) { return false; }
int ComputerPlayerState::CountGroupReachableEdges(const BlockGrid&, const BlockGroup&) { return 0; }
CharacterRecord ComputerPlayerState::GetAIProfile() const { return CharacterRecord::Default(); }
void ComputerPlayerState::MarkReachabilityStale(int) {}
