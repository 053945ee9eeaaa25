#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerState.h"

ZVector3 TrajectoryParams::PointAt(float) const { return start; }
ZVector3 TrajectoryParams::VelocityAt(float) const { return velocity; }
float ImpactAngleOf(const ZVector3&) { return 0.0f; }

void ComputerPlayerState::CreateProbes() {}
void ComputerPlayerState::DisableProbes() {}
void ComputerPlayerState::KillProbes() {}
BaseEntity* ComputerPlayerState::GetProbe(int) const { return nullptr; }
bool ComputerPlayerState::TraceTrajectory(const std::vector<EntityRef>&, const TrajectoryParams&) {
  return true;
}
bool ComputerPlayerState::CheckTrajectoryClear(const std::vector<EntityRef>&,
                                               const TrajectoryParams&) {
  return true;
}
bool ComputerPlayerState::FindReverseTrajectory(const std::vector<EntityRef>&,
                                                const TrajectoryParams&) {
  return true;
}
bool ComputerPlayerState::IsInSafeRange(float) { return false; }
void ComputerPlayerState::ResetSearches() {}
void ComputerPlayerState::ShowTrajectory(const ZVector3&, const ZVector3&, const ZVector3&) {}
void ComputerPlayerState::DrawDot(int, const ZVector3&, const Colour*, float) {}
void ComputerPlayerState::HideDotsFrom(int) {}
void ComputerPlayerState::ClearDots(bool) {}
void ComputerPlayerState::DrawDebugLine(int, const ZVector3&, const ZVector3&, const Colour*,
                                        float) {}
void ComputerPlayerState::HideDebugLines() {}
void ComputerPlayerState::HideDebugLine(int) {}
void ComputerPlayerState::ShowDebugMarker(int, const ZVector3&, int) {}
void ComputerPlayerState::HideDebugMarker(int) {}
void ComputerPlayerState::HideDebugMarkers() {}
void ComputerPlayerState::ShowVisibilityStep(const std::vector<OutlineEdge>&, const ZVector3&,
                                             const ZVector3&, const OutlineEdge&,
                                             const ZVector3&, const ZVector3&) {}
bool ComputerPlayerState::March(int, const TrajectoryParams&) { return true; }
float ComputerPlayerState::NextProbeTime(const TrajectoryParams&, float t) const { return t; }
void ComputerPlayerState::PlaceVolley(const ZVector3&, const TrajectoryParams&) {}
