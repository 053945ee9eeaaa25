// The decisions a computer player weighs in a decision pass: twelve kinds
// of activity for each of the three weapons it could use (the held weapon,
// the next weapon of the weapon list, the weapon on top of its stack). The
// pass scores the 36 decisions, ranks them in one list and tries them in
// order until a handler pushes instructions (ComputerPlayerDecisions.cpp).
// The decision names are AIDecisionName (ComputerPlayerShared.h), index
// kind + 12 x set.
#pragma once

#include <cstdint>

#include "weapons/ComputerPlayerShared.h"

enum AIDecisionKind : int32_t {
  kDecisionAttackOpponent = 0,
  kDecisionCreateCombos = 1,
  kDecisionTriggerCombos = 2,
  kDecisionDestroyMyBlocks = 3,
  kDecisionDestroyOpponentsBlocks = 4,
  kDecisionCollectStars = 5,
  kDecisionCollectCrates = 6,
  kDecisionFreeUpStars = 7,
  kDecisionFreeUpCrates = 8,
  kDecisionDestroyStars = 9,
  kDecisionDestroyCrates = 10,
  kDecisionActivateUtility = 11,
};

// The weapon a decision uses.
enum AIDecisionSet : int32_t {
  kDecisionCurrent = 0,  // the held weapon
  kDecisionNext = 1,     // the next weapon of the weapon list
  kDecisionStacked = 2,  // the weapon on top of the weapon stack
};

struct AIDecision {
  int32_t kind = 0;
  int32_t set = 0;
  float score = 0.0f;

  // kind + 12 x set: the decision's gauge and name.
  int Index() const { return kind + kAIDecisionKinds * set; }
  bool operator==(const AIDecision&) const = default;
};
