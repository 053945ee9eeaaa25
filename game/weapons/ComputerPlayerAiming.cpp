// The computer players' probes, their three trajectory searches and the
// debug sprites (see ComputerPlayerState.h).
#include <algorithm>
#include <cmath>

#include "app/GameSwitches.h"
#include "app/IGraphicalResources.h"
#include "entities/WaterEntity.h"
#include "tasks/PlayerTask.h"
#include "tasks/Task.h"
#include "weapons/ComputerPlayerShared.h"
#include "weapons/ComputerPlayerState.h"
#include "weapons/RadiusCollisionChecker.h"

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kThreeHalvesPi = 4.712389f;
constexpr float kTwoPi = 6.2831855f;
// Once the halving bracket is narrower than this, NextProbeTime widens it by another march step.
constexpr float kHalvingBracket = 0.00001f;
// Seconds added to the time bracket each time it is opened or widened.
constexpr float kMarchStep = 0.5f;
// Time between successive dots of ShowTrajectory's path.
constexpr float kDotSeconds = 0.04f;
constexpr int kLandBlockType = 1116;
// A target that is a land block is aimed at half its half-size lower.
constexpr float kBlockTargetDrop = 8.0f;
// The reverse display's circle of dots round the target.
constexpr int kCircleDots = 50;
// Radius of the reverse display's circle. FindReverseTrajectory spaces its dots 0.02 of a turn
// apart, so the 50 dots close the circle.
constexpr float kCircleRadius = 50.0f;
// The smallest probe radius of the reverse search (its sector widths and
// time steps divide by it).
constexpr float kMinReverseRadius = 0.001f;

// The debug sprites, shared by every computer player; made on first use
// with the graphical resource manager of that moment (made again when it
// has changed, so handles of a manager that is gone are never used).
struct DebugSprites {
  // The manager the handles below were made with; null until Sprites first runs, and again after
  // Forget.
  IGraphicalResources* maker = nullptr;
  // -1 marks a handle that was never made or whose creation failed; every user of these arrays
  // skips it.
  int32_t dots[ComputerPlayerState::kDots];
  int32_t lines[ComputerPlayerState::kLines];
  int32_t markers[ComputerPlayerState::kMarkers];
  // Dots shown since the last clear.
  bool dotShown[ComputerPlayerState::kDots];

  DebugSprites() { Forget(); }
  void Forget() {
    maker = nullptr;
    std::fill(std::begin(dots), std::end(dots), -1);
    std::fill(std::begin(lines), std::end(lines), -1);
    std::fill(std::begin(markers), std::end(markers), -1);
    std::fill(std::begin(dotShown), std::end(dotShown), false);
  }
};

// A single set for the whole program, so every computer player draws into the same sprites.
DebugSprites c_sprites;

// The manager the sprites belong to, making them on first use; null
// without a manager.
IGraphicalResources* Sprites() {
  // Compares the current manager with the one that made the sprites. A different manager causes
  // the whole set to be made again, with each instance scaled and hidden until drawn.
  IGraphicalResources* graphics = g_GraphicalResourceManager;
  if (!graphics) return nullptr;
  if (c_sprites.maker == graphics) return graphics;
  c_sprites.Forget();
  c_sprites.maker = graphics;
  auto make = [graphics](uint32_t resource, int32_t* handles, int count, float scale) {
    graphics->SetBin(resource, ComputerPlayerState::kDebugBin);
    for (int i = 0; i < count; ++i) {
      // A failed instance keeps -1, and the remaining instances are still made.
      if (!graphics->CreateInstance(resource, &handles[i])) {
        handles[i] = -1;
        continue;
      }
      graphics->SetScale(handles[i], scale);
      graphics->SetVisible(handles[i], false);
    }
  };
  make(ComputerPlayerState::kDotResource, c_sprites.dots, ComputerPlayerState::kDots, 0.5f);
  make(ComputerPlayerState::kLineResource, c_sprites.lines, ComputerPlayerState::kLines, 1.0f);
  make(ComputerPlayerState::kMarkerResource, c_sprites.markers, ComputerPlayerState::kMarkers,
       0.75f);
  return graphics;
}

// A null colour means white; the address of the r byte is handed to the graphics calls.
const uint8_t* Rgba(const ComputerPlayerState::Colour* colour) {
  static constexpr ComputerPlayerState::Colour c_white = ComputerPlayerState::kWhite;
  return colour ? &colour->r : &c_white.r;
}

bool Contains(const std::vector<EntityRef>& list, const BaseEntity* entity) {
  for (const EntityRef& ref : list) {
    if (ref.Get() == entity) return true;
  }
  return false;
}

RadiusCollisionChecker* AsProbe(const EntityRef& ref) {
  return dynamic_cast<RadiusCollisionChecker*>(ref.Get());
}
}  // namespace

// --- Paths ---

ZVector3 TrajectoryParams::PointAt(float t) const {
  // Position under constant acceleration: start + v t + a t²/2. Example: start 0, v (10, 20), a
  // (0, -10) at t = 2 gives (20, 20).
  return start + velocity * t + acceleration * (0.5f * t * t);
}

ZVector3 TrajectoryParams::VelocityAt(float t) const { return velocity + acceleration * t; }

float ImpactAngleOf(const ZVector3& velocity) {
  // Angle from the horizontal, between 0 and half pi. A velocity with zero x gives half pi
  // directly instead of dividing by zero.
  if (velocity.x == 0.0f) return kHalfPi;
  return std::fabs(std::atan(velocity.y / velocity.x));
}

// --- Probes ---

void ComputerPlayerState::CreateProbes() {
  // Probes are made only once until KillProbes clears created. Slots that already hold a probe are
  // kept, and a failed creation leaves its slot empty for later code to skip.
  if (m_probes.created) return;
  for (EntityRef& slot : m_probes.probes) {
    if (slot) continue;
    auto* probe = CreateEntityOf<RadiusCollisionChecker>(kProbeType);
    if (!probe) continue;
    // Probes start disabled; March and PlaceVolley enable them when they place them.
    probe->SetEnabled(false);
    // Probes fly through each other, the characters (with the radius
    // checker each character carries, 1157) and the boats.
    probe->AddIgnoredType(kProbeType);
    probe->AddIgnoredType(RadiusCollisionChecker::kCharacterTypeId);
    for (int type = 1201; type <= 1209; ++type) probe->AddIgnoredType(type);
    for (int type = 1211; type <= 1219; ++type) probe->AddIgnoredType(type);
    slot = EntityRef(probe);
  }
  m_probes.created = true;
}

// The probes stay alive and keep their slots, unlike with KillProbes.
void ComputerPlayerState::DisableProbes() {
  for (const EntityRef& slot : m_probes.probes) {
    if (RadiusCollisionChecker* probe = AsProbe(slot)) probe->SetEnabled(false);
  }
}

void ComputerPlayerState::KillProbes() {
  for (EntityRef& slot : m_probes.probes) {
    if (BaseEntity* probe = slot.Get()) KillEntity(probe);
    // Every slot is emptied, even when its entity is already gone.
    slot.Reset();
  }
  m_probes.created = false;
}

BaseEntity* ComputerPlayerState::GetProbe(int i) const {
  return i >= 0 && i < kProbes ? m_probes.probes[i].Get() : nullptr;
}

// Puts the searches back at their start. The next March then places its probes at the start point,
// and the next FindReverseTrajectory restarts from the target.
void ComputerPlayerState::ResetSearches() {
  m_searchDone = 1;
  m_marchEnding = 0;
  m_reverseRestart = 1;
  m_searchSuccess = 0;
  m_resultEntity.Reset();
  m_probesInFlight = 0;
}

// --- The forward marches ---

float ComputerPlayerState::NextProbeTime(const TrajectoryParams& trajectory, float t) const {
  // Finds the time after t at which the path is one probe radius from its point at t, by halving
  // the bracket [t, t + 0.5 s]. The test compares squared distance with r², allowing a quarter
  // radius either way. Example: r 4 aims at 16 within 1, so a step whose squared length is 15 to
  // 17 is accepted. A negative miss means the point is still too close, so lo moves up.
  const ZVector3 from = trajectory.PointAt(t);
  const float r = trajectory.radius;
  const float wanted = r * r;
  const float tolerance = 0.25f * r;
  float lo = t;
  float hi = t + kMarchStep;
  for (int halving = 0; halving < kMaxHalvings; ++halving) {
    const float mid = (lo + hi) * 0.5f;
    const ZVector3 step = trajectory.PointAt(mid) - from;
    const float miss = step.x * step.x + step.y * step.y + step.z * step.z - wanted;
    if (std::fabs(miss) <= tolerance) return mid;
    if (miss < 0.0f) {
      lo = mid;
    } else {
      hi = mid;
    }
    // Not one radius away within the bracket: look further on.
    if (hi - lo < kHalvingBracket) hi += kMarchStep;
  }
  // After kMaxHalvings rounds without a hit, the upper bound is returned, so the march still moves
  // forward.
  return hi;
}

// Runs as a state machine across calls. The first call after a finished search puts count probes
// at the start and returns false. Each later call first reads what the probes placed last time
// touched. If nothing ended the search, it lays the probes out as a chain, each one radius past
// the previous, continuing from the last probe's time. Returns true only when the search is over,
// with m_searchDone, m_resultEntity, m_resultPoint, m_resultTime and m_searchSuccess set.
bool ComputerPlayerState::March(int count, const std::vector<EntityRef>& list,
                                const TrajectoryParams& trajectory, bool clearCheck) {
  if (m_searchDone) {
    m_searchTime = 0.0f;
    m_marchEnding = 0;
    CreateProbes();
    // Probes are visible only while the predicted-trajectory display flag is on.
    const bool shown = g_AiDisplayFlags[kPredictedTrajectoryDisplay] != 0;
    for (int i = 0; i < count; ++i) {
      RadiusCollisionChecker* probe = AsProbe(m_probes.probes[i]);
      if (!probe) continue;
      probe->SetVisible(shown);
      probe->SetRadius(trajectory.radius);
      probe->SetPosition(trajectory.start);
      probe->SetEnabled(true);
      m_probes.time[i] = 0.0f;
    }
    m_searchDone = 0;
    return false;
  }

  for (int i = 0; i < count; ++i) {
    const RadiusCollisionChecker* probe = AsProbe(m_probes.probes[i]);
    if (!probe || probe->GetTouched().empty()) continue;
    // Only the march's 3 s of flight count (the last placements go past).
    if (m_probes.time[i] > kMarchSeconds) continue;
    const std::vector<BaseEntity*>& touched = probe->GetTouched();
    const std::vector<ZVector3>& points = probe->GetContactPoints();
    size_t chosen = 0;
    // For the clear check, list holds exclusions. Any other touch means the path is blocked, so
    // success is 0 and the impact angle at that probe's time is kept.
    if (clearCheck) {
      // The first touch that is not excluded ends the march; a probe that
      // touched only excluded entities flies on.
      size_t found = touched.size();
      for (size_t k = 0; k < touched.size(); ++k) {
        if (list.empty() || !Contains(list, touched[k])) {
          found = k;
          break;
        }
      }
      if (found == touched.size()) continue;
      chosen = found;
      m_searchSuccess = 0;
      m_impactAngle = ImpactAngleOf(trajectory.VelocityAt(m_probes.time[i]));
    } else {
      m_searchSuccess = 0;
      for (size_t k = 0; k < touched.size(); ++k) {
        if (Contains(list, touched[k])) {
          chosen = k;
          m_searchSuccess = 1;
          break;
        }
      }
    }
    m_resultEntity = EntityRef(touched[chosen]);
    // Uses the contact point when the probe reported one at that index; otherwise uses the
    // entity's position.
    m_resultPoint = chosen < points.size() ? points[chosen] : touched[chosen]->GetPosition();
    m_resultTime = m_probes.time[i];
    m_searchDone = 1;
    DisableProbes();
    return true;
  }

  // The chain passed the end of the march on the previous call and still hit nothing. A clear
  // check therefore succeeds and a trace fails, and the result time is the last probe's time.
  if (m_marchEnding) {
    // The last placements touched nothing either.
    m_resultTime = m_searchTime;
    m_searchSuccess = clearCheck ? 1 : 0;
    m_resultEntity.Reset();
    m_searchDone = 1;
    DisableProbes();
    return true;
  }
  float t = m_searchTime;
  for (int i = 0; i < count; ++i) {
    RadiusCollisionChecker* probe = AsProbe(m_probes.probes[i]);
    if (!probe) continue;
    // Each probe starts from the time of the probe before it, so count probes cover count radii of
    // path per call.
    t = NextProbeTime(trajectory, t);
    probe->SetPosition(trajectory.PointAt(t));
    m_probes.time[i] = t;
  }
  m_searchTime = t;
  // Past the march's time: the probes just placed are read once more
  // before the path counts as clear.
  if (t >= kMarchSeconds) m_marchEnding = 1;
  return false;
}

bool ComputerPlayerState::TraceTrajectory(const std::vector<EntityRef>& targets,
                                          const TrajectoryParams& trajectory) {
  // A trace uses kTraceProbes of the pool; the clear check below uses all kProbes.
  return March(kTraceProbes, targets, trajectory, false);
}

bool ComputerPlayerState::CheckTrajectoryClear(const std::vector<EntityRef>& exclusions,
                                               const TrajectoryParams& trajectory) {
  return March(kProbes, exclusions, trajectory, true);
}

// --- The reverse search ---

bool ComputerPlayerState::FindReverseTrajectory(const std::vector<EntityRef>& candidates,
                                                const TrajectoryParams& trajectory) {
  // Searches outwards from the target. Rings of probes are placed where a shot leaving the target
  // at speed s and angle θ would be at the ring's flight time, and each probe stands for a sector
  // of angles. A probe that hits something, or that heads away from the safe range, closes its
  // sector. A hit on this half's water inside the safe range is kept as a firing solution, and the
  // solution nearest the character wins. Each call reads the previous volley and places the next.
  ZVector3 target = trajectory.start;
  if (!candidates.empty()) {
    if (const BaseEntity* first = candidates.front().Get()) {
      target = first->GetPosition();
      if (first->GetTypeId() == kLandBlockType) target.y -= kBlockTargetDrop;
    }
  }
  // Keeps the sector widths and time steps finite when the radius is zero.
  const float radius = std::max(trajectory.radius, kMinReverseRadius);

  if (m_reverseRestart) {
    m_searchTime = 0.0f;
    m_searchSuccess = 0;
    m_hasSolution = false;
    m_probesInFlight = 0;
    m_lastVolley = 0;
    // The launch speed is read from the x component of the given velocity.
    m_reverseSpeed = trajectory.velocity.x;
    // Without a launch speed no probe leaves the target.
    if (!(m_reverseSpeed > 0.0f) || !std::isfinite(m_reverseSpeed)) return true;
    CreateProbes();
    for (int i = 0; i < kProbes; ++i) {
      RadiusCollisionChecker* probe = AsProbe(m_probes.probes[i]);
      if (!probe) continue;
      probe->SetVisible(false);
      probe->SetRadius(radius);
      probe->SetPosition(target);
      probe->SetEnabled(false);
      m_probes.time[i] = 0.0f;
    }
    // The first ring's flight time is radius / (s sin(pi/4)). Example: radius 2 and s 10 give
    // about 0.283 s.
    m_reverseFlightTime = radius / (m_reverseSpeed * std::sin(kPi / 4.0f));
    m_unexplored.Clear();
    // All directions, from 0 to two pi, start out unexplored.
    m_unexplored.Add(0.0f, kTwoPi);
    m_reverseRestart = 0;
    return false;
  }

  // Green dots mark directions that are still unexplored; red dots mark closed ones.
  if (g_AiDisplayFlags[kReverseTrajectoryDisplay]) {
    ClearDots(false);
    for (int i = 0; i < kCircleDots; ++i) {
      const float angle = kTwoPi * 0.02f * static_cast<float>(i);
      const ZVector3 at = target + ZVector3(std::cos(angle), std::sin(angle), 0.0f) * kCircleRadius;
      DrawDot(i, at, m_unexplored.Contains(angle) ? &kGreen : &kRed, 1.0f);
    }
  }

  float lo = 0.0f;
  float hi = 0.0f;
  GetSafeRange(GetHalf(), &lo, &hi);
  const BaseEntity* character = m_player.GetCharacterEntity();
  const float characterX = character ? character->GetPosition().x : GetCharacterX();
  const float s = m_reverseSpeed;
  // Only the slots the last volley reached are read; m_probesInFlight is the slot index where
  // PlaceVolley stopped.
  for (int k = 0; k < m_probesInFlight && k < kProbes; ++k) {
    const RadiusCollisionChecker* probe = AsProbe(m_probes.probes[k]);
    if (!probe) continue;
    const float x = probe->GetPosition().x;
    const float angle = m_probes.angle[k];
    // A probe left of the safe range flying left (angle between half pi and three halves pi), or
    // right of it flying right, closes its sector without a hit.
    const bool outward = (x < lo && angle > kHalfPi && angle < kThreeHalvesPi) ||
                         (x > hi && (angle < kHalfPi || angle > kThreeHalvesPi));
    bool resolved = outward;
    if (!outward && !probe->GetTouched().empty()) {
      const std::vector<BaseEntity*>& touched = probe->GetTouched();
      const std::vector<ZVector3>& points = probe->GetContactPoints();
      size_t first = touched.size();
      for (size_t i = 0; i < touched.size(); ++i) {
        if (!Contains(candidates, touched[i])) {
          first = i;
          break;
        }
      }
      // Touches made only on the candidates themselves leave the sector open.
      if (first == touched.size()) continue;
      resolved = true;
      const auto* water = dynamic_cast<const WaterEntity*>(touched[first]);
      const ZVector3 point = first < points.size() ? points[first] : touched[first]->GetPosition();
      // Own water is a WaterEntity of exactly that type whose side matches this player's half.
      const bool ownWater = water && water->GetTypeId() == WaterEntity::kTypeId &&
                            water->IsRightSide() == (GetHalf() == 1);
      if (ownWater && lo <= point.x && point.x <= hi) {
        const float distance = std::fabs(point.x - characterX);
        // A new landing point replaces the best one when it is at least as close to the
        // character's x, so ties go to the later probe.
        if (!m_hasSolution ||
            distance <= std::fabs(m_bestSolution.landingPoint.x - characterX)) {
          FiringSolution solution;
          solution.landingEntity = EntityRef(water);
          solution.landingPoint = point;
          solution.flightTime = m_probes.time[k];
          solution.shot.start = target;
          solution.shot.velocity = ZVector3(s * std::cos(angle), s * std::sin(angle), 0.0f);
          solution.shot.acceleration = trajectory.acceleration;
          solution.shot.radius = trajectory.radius;
          solution.impactAngle = ImpactAngleOf(solution.shot.VelocityAt(solution.flightTime));
          // m_previousBest receives the old best, or the new solution itself when it is the first
          // one.
          m_previousBest = m_hasSolution ? m_bestSolution : solution;
          m_bestSolution = solution;
          m_hasSolution = true;
          m_searchSuccess = 1;
          // Each accepted solution adds the tuned solution time to m_decisionTimeout.
          m_decisionTimeout += g_AITuning.GetFloat(kSolutionTimeValue);
        }
      }
    }
    if (resolved) {
      const float width = m_probes.width[k];
      // Removes angle ± width, a span twice the sector width that PlaceVolley gave the probe.
      m_unexplored.Subtract(angle - width, angle + width);
    }
  }

  std::vector<Interval>& open = m_unexplored.entries;
  // Drops empty or reversed intervals that Subtract can leave behind, such as one cut down to a
  // single point.
  open.erase(std::remove_if(open.begin(), open.end(),
                            [](const Interval& interval) { return !(interval.hi > interval.lo); }),
             open.end());
  // Every direction is closed, so the search ends and the next call restarts it. The outcome is
  // whatever m_hasSolution and m_searchSuccess hold.
  if (open.empty()) {
    DisableProbes();
    m_probesInFlight = 0;
    m_reverseRestart = 1;
    return true;
  }

  PlaceVolley(target, trajectory);

  // The flight time of the next volley: one radius further along.
  const ZVector3& a = trajectory.acceleration;
  // m is the size of the acceleration. Without acceleration, each ring lies one radius further out
  // at speed s, so the step is radius / s: for example 2 / 10 = 0.2 s. With acceleration, the step
  // comes from the expression below. Example: m 10, t 0, s 10, radius 2 give n 10 and a step of
  // (sqrt(180) - 10) / 10, about 0.34 s.
  const float m = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  const float t = m_reverseFlightTime;
  if (m > 0.0f) {
    const float n = m * t + s;
    m_reverseFlightTime = t + (std::sqrt(4.0f * m * radius + n * n) - n) / m;
  } else {
    m_reverseFlightTime = t + radius / s;
  }
  return false;
}

void ComputerPlayerState::PlaceVolley(const ZVector3& target, const TrajectoryParams& trajectory) {
  const double s = m_reverseSpeed;
  const double t = m_reverseFlightTime;
  const double radius = std::max(trajectory.radius, kMinReverseRadius);
  // The sector each probe resolves: the angle one radius subtends at the
  // probes' distance (half the circle at most).
  const double ratio = t * s > 0.0 ? std::min(1.0, radius / (t * s)) : 1.0;
  // Example: radius 5 at distance t·s = 10 gives ratio 0.5 and width 2·asin(0.5) = pi/3. Once the
  // radius reaches t·s, the width is pi.
  const double width = 2.0 * std::asin(ratio);
  const bool shown = g_AiDisplayFlags[kReverseTrajectoryDisplay] != 0;
  // The drop caused by acceleration at time t, added so each probe sits where a shot at its angle
  // would be.
  const ZVector3 fall = trajectory.acceleration * static_cast<float>(0.5 * t * t);

  int slot = 0;
  int placed = 0;
  std::vector<Interval>& open = m_unexplored.entries;
  for (size_t j = 0; j < open.size();) {
    // Fits as many whole sectors as the interval holds, with each probe centred in its own sector.
    // Example: with width 1.0, the full circle gets 6 probes at 0.5, 1.5, up to 5.5 rad.
    const int n = static_cast<int>((static_cast<double>(open[j].hi) - open[j].lo) / width);
    // An interval too narrow for even one probe is dropped, so it counts as explored.
    if (n == 0) {
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(j));
      continue;
    }
    for (int k = 0; k < n; ++k) {
      // The pool is full: the other directions wait for the next volley.
      while (slot < kProbes && !AsProbe(m_probes.probes[slot])) ++slot;
      if (slot >= kProbes) break;
      RadiusCollisionChecker* probe = AsProbe(m_probes.probes[slot]);
      const double angle = open[j].lo + (k + 0.5) * width;
      const ZVector3 out(static_cast<float>(s * std::cos(angle) * t),
                         static_cast<float>(s * std::sin(angle) * t), 0.0f);
      probe->SetPosition(target + out + fall);
      m_probes.time[slot] = static_cast<float>(t);
      m_probes.angle[slot] = static_cast<float>(angle);
      m_probes.width[slot] = static_cast<float>(width);
      probe->SetEnabled(true);
      probe->SetVisible(shown);
      ++slot;
      ++placed;
    }
    ++j;
  }
  // Slots past the last placed probe are switched off, so the next read sees only this volley.
  for (int i = slot; i < kProbes; ++i) {
    if (RadiusCollisionChecker* probe = AsProbe(m_probes.probes[i])) {
      probe->SetEnabled(false);
      probe->SetVisible(false);
    }
  }
  // m_probesInFlight counts slots up to the last one used, including skipped empty slots;
  // m_lastVolley counts only the probes actually placed.
  m_probesInFlight = slot;
  m_lastVolley = placed;
}

// Refreshes the safe zones through GetSafeRange, then tests x against the boat's range with both
// ends included.
bool ComputerPlayerState::IsInSafeRange(float x) {
  float lo = 0.0f;
  float hi = 0.0f;
  GetSafeRange(GetHalf(), &lo, &hi);
  return lo <= x && x <= hi;
}

// --- Debug sprites ---

void ComputerPlayerState::ResetDebugSprites() { c_sprites.Forget(); }

void ComputerPlayerState::ShowTrajectory(const ZVector3& start, const ZVector3& velocity,
                                         const ZVector3& acceleration) {
  // Does nothing unless the predicted-trajectory display is on. The dots are kDotSeconds apart
  // starting at t = 0, and all are white.
  if (!g_AiDisplayFlags[kPredictedTrajectoryDisplay]) return;
  TrajectoryParams path;
  path.start = start;
  path.velocity = velocity;
  path.acceleration = acceleration;
  for (int i = 0; i < kDots; ++i) {
    DrawDot(i, path.PointAt(kDotSeconds * static_cast<float>(i)), nullptr, 1.0f);
  }
}

// Out-of-range indices and missing sprites are ignored. The scale is half the given size, and
// dotShown lets ClearDots(false) hide just the dots drawn since the last clear.
void ComputerPlayerState::DrawDot(int i, const ZVector3& point, const Colour* colour, float size) {
  if (i < 0 || i >= kDots) return;
  IGraphicalResources* graphics = Sprites();
  if (!graphics || c_sprites.dots[i] == -1) return;
  const int32_t dot = c_sprites.dots[i];
  graphics->SetPosition(dot, point);
  graphics->SetScale(dot, ZVector3(size * 0.5f, size * 0.5f, size * 0.5f));
  graphics->SetColour(dot, Rgba(colour));
  graphics->SetVisible(dot, true);
  c_sprites.dotShown[i] = true;
}

void ComputerPlayerState::HideDotsFrom(int i) {
  if (i < 0 || i >= kDots) return;
  IGraphicalResources* graphics = Sprites();
  if (!graphics || c_sprites.dots[i] == -1) return;
  graphics->SetVisible(c_sprites.dots[i], false);
  c_sprites.dotShown[i] = false;
}

void ComputerPlayerState::ClearDots(bool all) {
  IGraphicalResources* graphics = Sprites();
  if (!graphics) return;
  for (int i = 0; i < kDots; ++i) {
    // With all false, only dots marked as shown are touched. Each cleared dot is also reset to
    // white.
    if (c_sprites.dots[i] == -1 || (!all && !c_sprites.dotShown[i])) continue;
    graphics->SetVisible(c_sprites.dots[i], false);
    graphics->SetColour(c_sprites.dots[i], Rgba(nullptr));
    c_sprites.dotShown[i] = false;
  }
}

void ComputerPlayerState::DrawDebugLine(int i, const ZVector3& from, const ZVector3& to,
                                        const Colour* colour, float width) {
  if (i < 0 || i >= kLines) return;
  IGraphicalResources* graphics = Sprites();
  if (!graphics || c_sprites.lines[i] == -1) return;
  const int32_t line = c_sprites.lines[i];
  const ZVector3 d = to - from;
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // A segment with zero x extent gets half pi directly; otherwise the sprite turns by minus the
  // angle of the segment's slope.
  const float turn = d.x == 0.0f ? kHalfPi : -std::atan(d.y / d.x);
  // The sprite is centred midway between the ends and stretched along x to the segment's length.
  graphics->SetPosition(line, (from + to) * 0.5f);
  graphics->SetScale(line, ZVector3(length, width, 1.0f));
  graphics->SetRotation(line, ZVector3(0.0f, 0.0f, turn));
  graphics->SetColour(line, Rgba(colour));
  graphics->SetVisible(line, true);
}

void ComputerPlayerState::HideDebugLines() {
  // Unlike the drawing calls, this does not call Sprites, so it never makes sprites. It does
  // nothing when the sprites belong to another manager or to none.
  if (!c_sprites.maker || c_sprites.maker != g_GraphicalResourceManager) return;
  for (int32_t line : c_sprites.lines) {
    if (line == -1) continue;
    c_sprites.maker->SetVisible(line, false);
    c_sprites.maker->SetColour(line, Rgba(nullptr));
  }
}

void ComputerPlayerState::HideDebugLine(int i) {
  if (i < 0 || i >= kLines) return;
  if (!c_sprites.maker || c_sprites.maker != g_GraphicalResourceManager) return;
  if (c_sprites.lines[i] != -1) c_sprites.maker->SetVisible(c_sprites.lines[i], false);
}

void ComputerPlayerState::ShowDebugMarker(int i, const ZVector3& point, int frame) {
  if (i < 0 || i >= kMarkers) return;
  IGraphicalResources* graphics = Sprites();
  if (!graphics || c_sprites.markers[i] == -1) return;
  graphics->SetPosition(c_sprites.markers[i], point);
  // The frame number is narrowed to a byte for SetFrame.
  graphics->SetFrame(c_sprites.markers[i], static_cast<uint8_t>(frame));
  graphics->SetVisible(c_sprites.markers[i], true);
}

void ComputerPlayerState::HideDebugMarker(int i) {
  if (i < 0 || i >= kMarkers) return;
  if (!c_sprites.maker || c_sprites.maker != g_GraphicalResourceManager) return;
  if (c_sprites.markers[i] != -1) c_sprites.maker->SetVisible(c_sprites.markers[i], false);
}

void ComputerPlayerState::HideDebugMarkers() {
  for (int i = 0; i < kMarkers; ++i) HideDebugMarker(i);
}

// Line sprites 0 to 3 draw the window rectangle in yellow, with the other two corners built from
// the given ones at z 0.
void ComputerPlayerState::DrawWindowLines(const ZVector3& topLeft, const ZVector3& bottomRight) {
  const ZVector3 topRight(bottomRight.x, topLeft.y, 0.0f);
  const ZVector3 bottomLeft(topLeft.x, bottomRight.y, 0.0f);
  DrawDebugLine(0, topLeft, topRight, &kYellow, 3.0f);
  DrawDebugLine(1, topRight, bottomRight, &kYellow, 3.0f);
  DrawDebugLine(2, bottomRight, bottomLeft, &kYellow, 3.0f);
  DrawDebugLine(3, bottomLeft, topLeft, &kYellow, 3.0f);
}

void ComputerPlayerState::ShowVisibilityStep(const std::vector<OutlineEdge>& list,
                                             const ZVector3& topLeft,
                                             const ZVector3& bottomRight, const OutlineEdge& edge,
                                             const ZVector3& startRay, const ZVector3& endRay) {
  DrawWindowLines(topLeft, bottomRight);
  // Line sprites 4 and 5 show two 200-long rays from the edge's ends. Sprites from 6 onwards show
  // the outline edges, red for hidden and green otherwise, as many as fit in kLines.
  DrawDebugLine(4, edge.start, edge.start + startRay * 200.0f, &kWhite, 1.0f);
  DrawDebugLine(5, edge.end, edge.end + endRay * 200.0f, &kWhite, 1.0f);
  for (size_t i = 0; i < list.size() && i + 6 < kLines; ++i) {
    const bool hidden = list[i].edgeClass == OutlineEdge::kHidden;
    DrawDebugLine(static_cast<int>(i) + 6, list[i].start, list[i].end, hidden ? &kRed : &kGreen,
                  2.0f);
  }
  // Dots 0 and 1 mark the edge's ends at double size.
  DrawDot(0, edge.start, &kWhite, 2.0f);
  DrawDot(1, edge.end, &kWhite, 2.0f);
}
