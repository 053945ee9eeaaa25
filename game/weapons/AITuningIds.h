// The game values of the computer player's tuning ("aitweaks.txt") that its
// decisions and instructions read from g_AITuning (ComputerPlayerShared.h),
// by what they tune. The defaults are in ComputerPlayerShared.cpp; the ints
// are 6000025, 6000026 and 6000033, every other id here is a float.
#pragma once

#include "weapons/ComputerPlayerShared.h"

namespace AITuningId {
// Instructions.
constexpr int kAimAboveTolerance = 6000003;     // AimTo: done this far above the angle
constexpr int kAimBelowTolerance = 6000004;     // AimTo: done this far below the angle
constexpr int kAimSettleDistance = 6000005;     // AimAtPosition: settling starts
constexpr int kAimDoneDistance = 6000006;       // AimAtPosition: done
constexpr int kStopDistance = 6000007;          // Stop At and MoveTo: position tolerance
constexpr int kLooseStopDistance = 6000008;     // MoveTo: an uncommitted stop
constexpr int kStopSpeed = 6000009;             // Stop At and MoveTo: speed tolerance
constexpr int kOutOfRangeWaitMs = 6000025;      // int: MoveTo's wait outside the safe range
constexpr int kAlongNearDistance = 6000027;     // Aim Along Trajectory: near the crossing
constexpr int kAlongAngleTolerance = 6000028;   // Aim Along Trajectory: aim close enough
// Decisions.
constexpr int kDecisionTimeout = 6000013;       // seconds for a decision being tried
constexpr int kClearanceThreshold = 6000014;    // low block clearance
constexpr int kLowClearanceFactor = 6000015;    // Trigger Combos and Destroy My Blocks
constexpr int kWaterThreshold = 6000016;        // high water
constexpr int kHighWaterFactor = 6000017;       // the star decisions
constexpr int kExhaustedScore = 6000019;        // below it the list counts as exhausted
constexpr int kDisposeFactor = 6000021;         // the option reached by disposing
constexpr int kSameColourFactor = 6000024;      // Create Combos, held and next alike
constexpr int kReverseAdaptMs = 6000026;        // int: time to adapt to reversed controls
constexpr int kGreyGroupOpenSides = 6000033;    // int: Create Combos targets a grey group
constexpr int kOpenDividerFactor = 6000034;     // attacking decisions, both paths clear
constexpr int kSwapDecay = 6000035;             // swapFactor per repeated swap
constexpr int kFirstKindTimeout = 6000037;      // + kind: timeout of a taken decision
}  // namespace AITuningId


// The tuning value of a float id, or of an int id.
inline float AITuneFloat(int id) { return g_AITuning.GetFloat(id); }
inline int AITuneInt(int id) { return g_AITuning.GetInt(id); }
