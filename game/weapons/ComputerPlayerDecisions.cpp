// The computer player's frame and its decisions: the per-frame driver
// (UpdateAI), the decision pass that scores twelve kinds of activity for the
// held, next and stacked weapon and merges the 36 scores into one ranked
// list, the tries of that list with their timeouts, the quick target check
// and the reset.
#include <algorithm>
#include <cmath>

#include "ZuvLog.h"
#include "app/GameServices.h"
#include "app/GameSwitches.h"
#include "entities/CharacterEntity.h"
#include "entities/FloatGaugeEntity.h"
#include "entities/ILandBlock.h"
#include "entities/WaterEntity.h"
#include "tasks/GameRoot.h"
#include "tasks/LandTask.h"
#include "tasks/PlayerTask.h"
#include "tasks/RoundReport.h"
#include "weapons/AITuningIds.h"
#include "weapons/BaseWeapon.h"
#include "weapons/BazookaMissile.h"
#include "weapons/ComputerPlayerState.h"

namespace {
// The charge of each power level of the quick target check.
constexpr float c_quickCheckFractions[8] = {0.25f, 0.3f, 0.35f, 0.4f, 0.5f, 0.6f, 0.75f, 1.0f};
constexpr int kQuickCheckRunning = 8;
constexpr float kProbeGravity = -300.0f;
// A safe range that moves by more than this makes the reachability stale.
constexpr float kSafeRangeSlack = 0.1f;
// The value of a merged score array that has no entries left.
constexpr float kExhaustedArray = -99999.0f;

// The display switches of g_AiDisplayFlags read here.
constexpr int kGaugeDisplay = 0;
constexpr int kOpenBlocksDisplay = 1;
constexpr int kStackDisplay = 4;
constexpr int kDecisionDisplay = 5;
constexpr int kSafeZonesDisplay = 7;

constexpr ComputerPlayerState::Colour kOrange{255, 128, 0, 255};

FloatGaugeEntity* Gauge(const PlayerTask& player, int index) {
  return dynamic_cast<FloatGaugeEntity*>(player.GetDecisionGauge(index));
}
}  // namespace

// --- Access ---

CharacterEntity* ComputerPlayerState::GetCharacter() const { return m_player.GetCharacter(); }

BaseWeapon* ComputerPlayerState::GetHeldWeapon() const {
  const CharacterEntity* character = GetCharacter();
  return character ? character->GetHeldWeapon() : nullptr;
}

BaseWeapon* ComputerPlayerState::GetReadyWeapon() const {
  const CharacterEntity* character = GetCharacter();
  return character && character->IsReady() ? character->GetHeldWeapon() : nullptr;
}

void ComputerPlayerState::GetOwnSafeRange(float* lo, float* hi) {
  const BaseEntity* boat = m_player.GetBoatEntity();
  *lo = *hi = boat ? boat->GetPosition().x : 0.0f;
  GetSafeRange(GetHalf(), lo, hi);
}

void ComputerPlayerState::GetDecisionWeights(float weights[kAIDecisionKinds]) const {
  // The profile field of each kind: Collect and Free Up share theirs.
  constexpr int c_fields[kAIDecisionKinds - 1] = {18, 19, 20, 21, 22, 23, 24, 23, 24, 25, 26};
  const CharacterRecord profile = GetAIProfile();
  for (int kind = 0; kind < kAIDecisionKinds - 1; ++kind) {
    weights[kind] = profile.GetFloat(c_fields[kind]);
  }
  weights[kDecisionActivateUtility] = 1.0f;
}

// --- The frame ---

void ComputerPlayerState::UpdateAI(int dt) {
  // The safe range watch.
  float lo = 0.0f;
  float hi = 0.0f;
  GetOwnSafeRange(&lo, &hi);
  if (std::fabs(lo - m_watchedSafeLo) > kSafeRangeSlack ||
      std::fabs(hi - m_watchedSafeHi) > kSafeRangeSlack) {
    m_watchedSafeLo = lo;
    m_watchedSafeHi = hi;
    MarkReachabilityStale(m_side);
  }
  if (!m_player.GetCharacterEntity() || !m_player.GetBoatEntity()) return;

  ForgetEntity(0);
  RefreshWeaponSlots(m_side);

  // The wait after a MoveTo outside the safe range.
  if (m_outOfRangeWaiting) {
    if (dt >= m_outOfRangeTimer) {
      ResetAI();
    } else {
      m_outOfRangeTimer -= dt;
    }
  }

  // Reversed controls: the player adapts after a while (the Player Task
  // then stops swapping the directions).
  if (m_player.IsReversedControls()) {
    if (!m_player.IsReverseAdapted()) {
      const int left = m_player.GetReverseTime();
      if (left == 0) {
        m_player.SetReverseTime(AITuneInt(AITuningId::kReverseAdaptMs));
      } else if (dt >= left) {
        m_player.SetReverseAdapted(true);
        m_player.SetReverseTime(0);
      } else {
        m_player.SetReverseTime(left - dt);
      }
    }
  } else {
    m_player.SetReverseAdapted(false);
  }

  AgeAnalysis();

  if (g_AiDisplayFlags[kSafeZonesDisplay]) ShowSafeZoneDots();
  if (g_AiDisplayFlags[kOpenBlocksDisplay]) ShowOpenBlockDots();

  MonitorActivities();
  HandleHazards();

  if (m_instructions.empty()) {
    RunDecisionPass();
  } else {
    if (g_AiDisplayFlags[kStackDisplay]) PrintInstructionStack();
    ExecuteInstructions(dt);
  }

  m_decisionTimeout -= static_cast<float>(dt) * 0.001f;
  if (g_AiDisplayFlags[kDecisionDisplay] && g_DebugTextStream) {
    *g_DebugTextStream << "Timeout in " << m_decisionTimeout << " seconds.\n";
  }
  // A committed top (a hazard response, a shot under way) survives the
  // timeout; it is tested again next frame.
  const bool committedTop = !m_instructions.empty() && m_instructions.back().committed;
  if (m_decisionTimeout <= 0.0f && !committedTop) {
    // The decision is abandoned: with the stack empty, the next frame ranks
    // the decisions afresh for the field as it is now.
    if (!m_instructions.empty()) TruncateInstructions(0);
    m_decisionTimeout = 0.0f;
  }

  RunQuickTargetCheck();
}

void ComputerPlayerState::ShowSafeZoneDots() {
  const int half = GetHalf();
  UpdateSafeZones(half);
  ClearDots(false);
  const float start = half == 0 ? -320.0f : 0.0f;
  const float end = start + 320.0f;
  const BaseEntity* waterEntity =
      g_GameRoot ? (half == 0 ? g_GameRoot->GetSide0Water() : g_GameRoot->GetSide1Water())
                 : nullptr;
  const auto* water = dynamic_cast<const WaterEntity*>(waterEntity);
  int i = 0;
  for (float x = start; x < end && i < kDots; x += 10.0f, ++i) {
    const float y = water ? water->GetHeightAt(x, 0.0f) : -240.0f;
    const Colour* colour = &kRed;
    if (g_AIAnalysis.safeList[half].Contains(x)) {
      colour = &kGreen;
    } else if (g_AIAnalysis.clearList[half].Contains(x)) {
      colour = &kOrange;
    }
    DrawDot(i, ZVector3(x, y, 0.0f), colour, 1.0f);
  }
}

void ComputerPlayerState::ShowOpenBlockDots() {
  ClearDots(false);
  const BlockGrid grid = QueryBlockGrid(GetHalf());
  if (!grid.blocks || grid.width <= 0 || grid.height <= 0) return;
  for (int row = 0; row < grid.height; ++row) {
    for (int col = 0; col < grid.width; ++col) {
      const int i = col + row * grid.width;
      if (i >= kDots) return;
      const BaseEntity* block = grid.blocks[i];
      if (!block) {
        HideDotsFrom(i);
        continue;
      }
      const bool open = IsCellReachable(grid, col, row);
      DrawDot(i, block->GetPosition(), open ? &kGreen : &kRed, 1.0f);
    }
  }
}

// --- The decision pass ---

void ComputerPlayerState::RunDecisionPass() {
  const CharacterEntity* character = GetCharacter();
  if (!character || !character->IsReady() || !character->GetHeldWeapon() ||
      !character->IsReadyForAction()) {
    return;
  }
  // A bazooka missile of this player over its own half holds the pass back.
  bool ownMissileOverHalf = false;
  ForEachEntityOf(BazookaMissile::kTypeId, [this, &ownMissileOverHalf](BaseEntity* entity) {
    const auto* missile = dynamic_cast<const BaseMissile*>(entity);
    if (!missile || missile->GetSide() != m_side) return;
    const float x = missile->GetPosition().x;
    if (GetHalf() == 0 ? x < 0.0f : x > 0.0f) ownMissileOverHalf = true;
  });
  if (ownMissileOverHalf) return;
  if (g_AIAnalysis.age != 0) RefreshAnalysis();
  const WeaponSlots& slots = g_AIAnalysis.weaponSlots[m_side & 3];
  if (slots.type[WeaponSlots::kHeld] == 0) return;
  RoundReport::CountDecisionPass(m_side);  // the run's report counts the passes

  // Initial scores: the profile's weights.
  float weights[kAIDecisionKinds];
  GetDecisionWeights(weights);
  int trappedCrates = 0;
  int freeCrates = 0;
  int trappedStars = 0;
  int freeStars = 0;
  CountStarsAndCrates(&trappedCrates, &freeCrates, &trappedStars, &freeStars);

  for (int set = 0; set < 3; ++set) {
    const WeaponCapability& rating = slots.capability[set];
    const float m = rating.triggerCombos > rating.destroyBlocks ? rating.triggerCombos
                                                                  : rating.destroyBlocks;
    const float base[kAIDecisionKinds] = {
        rating.attack,
        rating.createCombos,
        rating.triggerCombos,
        rating.destroyBlocks,
        m,
        static_cast<float>(freeStars) * 1.5f,
        static_cast<float>(freeCrates) * 2.0f,
        static_cast<float>(trappedStars) * m * 0.2f,
        static_cast<float>(trappedCrates) * m * 0.2f,
        rating.throughDivider,
        rating.throughDivider,
        rating.utility,
    };
    for (int kind = 0; kind < kAIDecisionKinds; ++kind) {
      m_scores[set][kind] = weights[kind] * base[kind];
      m_order[set][kind] = kind;
    }
  }

  // Adjustments, in this order.
  float(&current)[kAIDecisionKinds] = m_scores[kDecisionCurrent];
  float(&next)[kAIDecisionKinds] = m_scores[kDecisionNext];
  float(&stacked)[kAIDecisionKinds] = m_scores[kDecisionStacked];
  auto scale = [](float(&scores)[kAIDecisionKinds], float factor) {
    for (float& score : scores) score *= factor;
  };
  auto scaleKind = [this](int kind, float factor) {
    for (auto& scores : m_scores) scores[kind] *= factor;
  };
  BaseWeapon* held = character->GetHeldWeapon();
  if (!held->CanSwap()) {
    scale(next, 0.0f);
    scale(stacked, 0.0f);
  }
  if (g_AIAnalysis.clearance[GetHalf()] <= AITuneFloat(AITuningId::kClearanceThreshold)) {
    const float factor = AITuneFloat(AITuningId::kLowClearanceFactor);
    current[kDecisionDestroyMyBlocks] *= factor;
    current[kDecisionTriggerCombos] *= factor;
  }
  if (QueryWaterLevel(GetHalf()) > AITuneFloat(AITuningId::kWaterThreshold)) {
    const float factor = AITuneFloat(AITuningId::kHighWaterFactor);
    scaleKind(kDecisionCollectStars, factor);
    scaleKind(kDecisionFreeUpStars, factor);
  }
  const bool storable = slots.heldStorable != 0;
  if (storable) {
    scale(stacked, AITuneFloat(AITuningId::kDisposeFactor));
  } else {
    scale(next, AITuneFloat(AITuningId::kDisposeFactor));
    if (slots.value[WeaponSlots::kHeld] == slots.value[WeaponSlots::kNext]) {
      current[kDecisionCreateCombos] *= AITuneFloat(AITuningId::kSameColourFactor);
    }
  }
  if (IsDividerPathClear(0) && IsDividerPathClear(1)) {
    const float factor = AITuneFloat(AITuningId::kOpenDividerFactor);
    for (int kind : {kDecisionAttackOpponent, kDecisionDestroyCrates,
                     kDecisionDestroyOpponentsBlocks, kDecisionDestroyStars}) {
      scaleKind(kind, factor);
    }
  }
  scale(storable ? next : stacked, m_swapFactor);

  m_decisionList.clear();

  // Each weapon's kinds by score, highest first; equal scores keep the
  // lower kind first (only a strictly smaller first score is exchanged).
  for (int set = 0; set < 3; ++set) {
    int32_t* order = m_order[set];
    const float* scores = m_scores[set];
    for (int pass = 0; pass < kAIDecisionKinds - 1; ++pass) {
      for (int j = 0; j < kAIDecisionKinds - 1 - pass; ++j) {
        if (scores[order[j]] < scores[order[j + 1]]) std::swap(order[j], order[j + 1]);
      }
    }
  }

  // The three lists merged: the highest first, ties to the held weapon,
  // then the next, then the stacked one.
  int cursor[3] = {0, 0, 0};
  for (int n = 0; n < kAIDecisionCount; ++n) {
    int best = -1;
    float bestValue = kExhaustedArray;
    for (int set = 0; set < 3; ++set) {
      if (cursor[set] >= kAIDecisionKinds) continue;
      const float value = m_scores[set][m_order[set][cursor[set]]];
      if (best < 0 || value > bestValue) {
        best = set;
        bestValue = value;
      }
    }
    const int kind = m_order[best][cursor[best]++];
    m_decisionList.push_back(AIDecision{kind, best, m_scores[best][kind]});
  }

  if (g_AiDisplayFlags[kGaugeDisplay]) {
    for (int i = 0; i < kAIDecisionCount; ++i) {
      if (FloatGaugeEntity* gauge = Gauge(m_player, i)) {
        gauge->SetValue(m_scores[i / kAIDecisionKinds][i % kAIDecisionKinds]);
      }
    }
  }

  // The list is tried from its first entry.
  m_decisionCursor = 0;
  while (m_decisionCursor < m_decisionList.size()) {
    const AIDecision entry = m_decisionList[m_decisionCursor];
    if (TryDecision(entry)) return;
    ++m_decisionCursor;
  }
  PushInstruction(AIPrototype::DisposeOfWeapon(), "No activities available");
}

bool ComputerPlayerState::TryDecision(const AIDecision& entry) {
  // Every try sets the timeout, the exhausted one too: left at 0 (after a
  // reset, or a timeout), its "Dispose Of Weapon" was abandoned in the same
  // frame it began.
  m_decisionTimeout = AITuneFloat(AITuningId::kDecisionTimeout);
  if (entry.score < AITuneFloat(AITuningId::kExhaustedScore)) {
    PushInstruction(AIPrototype::DisposeOfWeapon(), "All decisions exhausted.");
    return true;
  }
  if (g_AiDisplayFlags[kGaugeDisplay]) {
    for (int i = 0; i < kAIDecisionCount; ++i) {
      if (FloatGaugeEntity* gauge = Gauge(m_player, i)) {
        gauge->SetLevel(i == entry.Index() ? 1.0f : 0.5f);
      }
    }
    g_GlobalApp_LogContext.Info() << "Decision - " << AIDecisionName(entry.Index()) << "\n";
  }

  const WeaponSlots& slots = g_AIAnalysis.weaponSlots[m_side & 3];
  const bool storable = slots.heldStorable != 0;
  const int colour = slots.value[WeaponSlots::kHeld];
  switch (entry.set) {
    case kDecisionCurrent: {
      bool taken = false;
      switch (entry.kind) {
        case kDecisionAttackOpponent:
          taken = DecideAttackOpponent();
          break;
        case kDecisionCreateCombos:
          taken = DecideCreateCombos(colour);
          break;
        case kDecisionTriggerCombos:
        case kDecisionFreeUpStars:
        case kDecisionFreeUpCrates:
          taken = DecideTriggerCombos(colour);
          break;
        case kDecisionDestroyMyBlocks:
          taken = DecideDestroyMyBlocks();
          break;
        case kDecisionDestroyOpponentsBlocks:
          taken = DecideDestroyOpponentsBlocks();
          break;
        case kDecisionCollectStars:
          taken = DecideCollectStars();
          break;
        case kDecisionCollectCrates:
          taken = DecideCollectCrates();
          break;
        case kDecisionDestroyStars:
          taken = DecideDestroyStars();
          break;
        case kDecisionDestroyCrates:
          taken = DecideDestroyCrates();
          break;
        case kDecisionActivateUtility:
          taken = DecideActivateUtility();
          break;
        default:
          break;
      }
      if (taken) {
        m_lastDecisionWasSwap = 0;
        m_swapFactor = 1.0f;
        m_decisionTimeout = AITuneFloat(AITuningId::kFirstKindTimeout + entry.kind);
      }
      return taken;
    }
    case kDecisionNext:
    case kDecisionStacked: {
      // The next weapon is reached by swapping a storable held weapon away,
      // else by disposing of it; the stacked one the other way round.
      const bool swap = (entry.set == kDecisionNext) == storable;
      // No weapon carries out what the field rules out: the activities
      // through the divider while its path is blocked, an attack without an
      // opponent. Swapping or disposing for them only throws weapons away.
      if (IsRuledOutForEveryWeapon(entry.kind)) return false;
      if (!swap) return DecideDisposeWeapon();
      if (m_lastDecisionWasSwap) m_swapFactor *= AITuneFloat(AITuningId::kSwapDecay);
      m_lastDecisionWasSwap = 1;
      return DecideSwapWeapon();
    }
    default:
      return false;
  }
}

bool ComputerPlayerState::IsRuledOutForEveryWeapon(int kind) {
  switch (kind) {
    case kDecisionAttackOpponent:
      return CountActivePlayers() == 1;
    case kDecisionDestroyOpponentsBlocks:
    case kDecisionDestroyStars:
    case kDecisionDestroyCrates:
      return !IsDividerPathClear(GetHalf());
    default:
      return false;
  }
}

void ComputerPlayerState::TryNextDecisions() {
  // The cursor wraps from all bits set to 0 after a reset.
  while (++m_decisionCursor < m_decisionList.size()) {
    const AIDecision entry = m_decisionList[m_decisionCursor];
    if (TryDecision(entry)) return;
  }
}

// --- The quick target check ---

void ComputerPlayerState::StartQuickTargetCheck(const std::vector<EntityRef>& targets,
                                                float speed) {
  m_quickCheckActive = 1;
  m_quickCheckState = 4;
  m_quickCheckLevel = 4;
  m_quickCheckSpeed = speed;
  m_quickCheckTargets = targets;
}

void ComputerPlayerState::StopQuickTargetCheck() {
  if (!m_quickCheckActive) return;
  m_quickCheckActive = 0;
  m_quickCheckTargets.clear();
  if (m_quickCheckState == kQuickCheckRunning && !m_searchDone) {
    // Its march ends here: the next search starts afresh on the probes.
    m_searchDone = 1;
    m_marchEnding = 0;
    DisableProbes();
  }
}

void ComputerPlayerState::RunQuickTargetCheck() {
  if (!m_quickCheckActive) return;
  const CharacterEntity* character = GetCharacter();
  BaseWeapon* weapon = GetReadyWeapon();
  if (!weapon || !character->IsReadyForAction() || !character->IsAimSettled()) return;

  if (m_quickCheckState >= 0 && m_quickCheckState < kQuickCheckRunning) {
    ZVector3 direction = weapon->GetAimDirection();
    direction.SafeNormalize();
    ZVector3 pivot;
    weapon->GetPivotPosition(pivot);
    m_quickCheckLevel = m_quickCheckState;
    m_quickCheckState = kQuickCheckRunning;
    m_quickCheckTrajectory.start = pivot;
    m_quickCheckTrajectory.acceleration = ZVector3(0.0f, kProbeGravity, 0.0f);
    m_quickCheckTrajectory.radius = weapon->GetAIProbeRadius();
    m_quickCheckTrajectory.velocity =
        direction * (m_quickCheckSpeed * c_quickCheckFractions[m_quickCheckLevel]);
    m_searchDone = 1;
  }
  if (m_quickCheckState != kQuickCheckRunning) return;
  if (!TraceTrajectory(m_quickCheckTargets, m_quickCheckTrajectory)) return;
  const int level = m_quickCheckLevel & 7;
  if (m_searchSuccess) {
    ResetAI();
    // The shot has a decision's time, as every try gives: with the reset's
    // 0 it was abandoned while fire was held, and the charge ran on to
    // full power.
    m_decisionTimeout = AITuneFloat(AITuningId::kDecisionTimeout);
    static const char* const c_label = "Quick Target Check";
    PushInstruction(AIInstruction::FirePower(c_quickCheckFractions[level]), c_label);
    const PlayerTask::InputFlags& held = m_player.GetInputFlags();
    if (held.up || held.down) PushInstruction(AIPrototype::StopAiming(), c_label);
    if (held.left || held.right) PushInstruction(AIPrototype::StopPaddling(), c_label);
  } else {
    m_quickCheckState = (level + 1) % kQuickCheckRunning;
  }
}

// --- Reset ---

void ComputerPlayerState::ResetAI() {
  if (!m_instructions.empty()) TruncateInstructions(0);
  m_decisionList.clear();
  m_decisionCursor = UINT32_MAX;
  m_swapRequested = 0;
  m_trajectoryAimPhase = 0;
  m_moveStarted = 0;
  m_aimSettling = 0;
  m_outOfRangeWaiting = 0;
  m_outOfRangeTimer = 0;
  m_decisionTimeout = 0.0f;
  m_quickCheckActive = 0;
  m_quickCheckTargets.clear();
  m_piranhasOnSide = 0;
  ResetWeaponSteps();
  ResetSearches();
  g_AIAnalysis.owner = -1;
}
