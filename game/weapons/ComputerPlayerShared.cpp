/*
 * Holds the tuning record and the per-half analysis marks that all computer players share, and
 * builds the decision names. The tuning record keeps a float array and an int array, both indexed
 * by id minus kFirstId; IsInt chooses which one an id uses, and the getters and setters check
 * range and kind, so a wrong-kind read gives 0 and a wrong-kind write is ignored. SetDefaults runs
 * first, then Load overwrites only the ids the store holds.
 */
#include "weapons/ComputerPlayerShared.h"

#include <cstdio>

AITuning g_AITuning;
AiAnalysisMarks g_AiAnalysisMarks;

namespace {
// One default value for a tuning id; an integer id's value is stored as a float here.
struct TuningDefault {
  int id;
  float value;
};
// The computer player's defaults (floats, and the integers as whole
// numbers); the decision timeouts of kinds 0-11 follow from 6000037.
constexpr TuningDefault c_defaults[] = {
    {6000003, 0.0349f}, {6000004, 0.0175f}, {6000005, 15.0f},   {6000006, 5.0f},
    {6000007, 10.0f},   {6000008, 2.0f},    {6000009, 20.0f},   {6000013, 10.0f},
    {6000014, 75.0f},   {6000015, 2.0f},    {6000016, -50.0f},  {6000017, 2.0f},
    {6000018, 2.0f},    {6000019, 0.6f},    {6000020, 10.0f},   {6000021, 0.85f},
    {6000022, 0.5f},    {6000023, 0.75f},   {6000024, 2.0f},    {6000025, 2000.0f},
    {6000026, 2000.0f}, {6000027, 5.0f},    {6000028, 0.0698f}, {6000030, 3.0f},
    {6000032, 2.0f},    {6000033, 5.0f},    {6000034, 2.0f},    {6000035, 0.75f},
    {6000037, 5.0f},    {6000038, 7.5f},    {6000039, 10.0f},   {6000040, 5.0f},
    {6000041, 7.5f},    {6000042, 3.0f},    {6000043, 3.0f},    {6000044, 7.5f},
    {6000045, 7.5f},    {6000046, 7.5f},    {6000047, 7.5f},    {6000048, 2.0f},
};

constexpr const char* c_kindNames[kAIDecisionKinds] = {
    "Attack Opponent",          "Create Combos", "Trigger Combos", "Destroy My Blocks",
    "Destroy Opponents Blocks", "Collect Stars", "Collect Crates", "Free Up Stars",
    "Free Up Crates",           "Destroy Stars", "Destroy Crates", "Activate Utility",
};
constexpr const char* c_setNames[kAIDecisionSets] = {"Cur", "Next", "Spec"};

// "<kind> (<set>)" for every decision, built once.
struct DecisionNames {
  // Each slot holds 40 characters, and the longest name, "Destroy Opponents Blocks (Spec)", fits;
  // snprintf would cut anything longer.
  char text[kAIDecisionCount][40];
  DecisionNames() {
    for (int i = 0; i < kAIDecisionCount; ++i) {
      // Index i is kind i % 12 in set i / 12, so 13 becomes "Create Combos (Next)".
      std::snprintf(text[i], sizeof text[i], "%s (%s)", c_kindNames[i % kAIDecisionKinds],
                    c_setNames[i / kAIDecisionKinds]);
    }
  }
};
}  // namespace

bool AITuning::IsInt(int id) {
  return id == 6000010 || id == 6000011 || id == 6000025 || id == 6000026 || id == 6000033;
}

void AITuning::SetDefaults() {
  for (int i = 0; i < kCount; ++i) {
    m_floats[i] = 0.0f;
    m_ints[i] = 0;
  }
  // Ids missing from the table keep the 0 set above, and an integer default is cut toward zero by
  // the cast.
  for (const TuningDefault& row : c_defaults) {
    if (IsInt(row.id)) {
      SetInt(row.id, static_cast<int32_t>(row.value));
    } else {
      SetFloat(row.id, row.value);
    }
  }
}

void AITuning::Load(GameDataStore& store) {
  for (int id = kFirstId; id <= kLastId; ++id) {
    // Skipped, so that id keeps its default.
    if (id == kNotCopiedId) continue;
    if (IsInt(id)) {
      int value = 0;
      if (store.GetInt(id, &value)) SetInt(id, value);
    } else {
      float value = 0.0f;
      if (store.GetFloat(id, &value)) SetFloat(id, value);
    }
  }
}

float AITuning::GetFloat(int id) const {
  return Contains(id) && !IsInt(id) ? m_floats[id - kFirstId] : 0.0f;
}

int32_t AITuning::GetInt(int id) const {
  return Contains(id) && IsInt(id) ? m_ints[id - kFirstId] : 0;
}

void AITuning::SetFloat(int id, float value) {
  if (Contains(id) && !IsInt(id)) m_floats[id - kFirstId] = value;
}

void AITuning::SetInt(int id, int32_t value) {
  if (Contains(id) && IsInt(id)) m_ints[id - kFirstId] = value;
}

void AiAnalysisMarks::ClearHalf(int half) {
  // half & 1 maps any integer to 0 or 1, so 3 clears half 1.
  for (bool& mark : m_valid[half & 1]) mark = false;
}

void AiAnalysisMarks::ClearDividerPaths() {
  m_valid[0][kDividerPath] = false;
  m_valid[1][kDividerPath] = false;
}

void AiAnalysisMarks::ClearAll() {
  ClearHalf(0);
  ClearHalf(1);
}

const char* AIDecisionName(int index) {
  // Function-local static, so the names are built on the first call only.
  static const DecisionNames c_names;
  return index >= 0 && index < kAIDecisionCount ? c_names.text[index] : "";
}

void ResetComputerPlayerShared() {
  g_AITuning.SetDefaults();
  g_AiAnalysisMarks.ClearAll();
}
