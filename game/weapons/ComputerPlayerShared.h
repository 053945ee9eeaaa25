// What the computer players of all Player Tasks share: the tuning values of
// "aitweaks.txt" (game values 6000001-6000048) copied into one record, the
// world-analysis validity marks of the two halves, and the names of the 36
// decisions (the decision gauges' labels and the decision log lines).
//
// Tuning: each Player Task copies the values into g_AITuning when it is made
// and when the data files were read again (MSG_FE_RELOAD_TEXT_DATA, 15098).
// Integers are 6000010, 6000011, 6000025, 6000026 and 6000033; 6000036 is
// not copied (the boat reads it from the store itself); every other id is a
// float. A value missing from the store keeps what the record holds (the
// store's missing-value switch logs it); the record starts with the
// computer player's defaults, and 0 for the ids it has none for, so no value
// is ever uninitialised.
//
// Analysis marks: four flags per half, set by the computer player when it
// has analysed that half and cleared by the Player Tasks when the half's land
// changes: the structure, the reachability of the half's two player indices
// (index 0 the lower one), and the path through the divider.
//
// ResetGameStatics puts the tuning back to its defaults and clears every
// mark.
#pragma once

#include <cstdint>

#include "tasks/GameDataStore.h"

struct AITuning {
  static constexpr int kFirstId = 6000001;
  static constexpr int kLastId = 6000048;
  static constexpr int kCount = kLastId - kFirstId + 1;
  // The boat's computer damage factor, read from the store by the boat.
  static constexpr int kNotCopiedId = 6000036;

  static bool Contains(int id) { return id >= kFirstId && id <= kLastId; }
  static bool IsInt(int id);

  // The computer player's defaults.
  AITuning() { SetDefaults(); }
  void SetDefaults();
  // Copies every value of the ids the store holds (6000036 left out).
  void Load(GameDataStore& store);

  // The value of an id in range (0 for an id out of range or of the other
  // kind).
  float GetFloat(int id) const;
  int32_t GetInt(int id) const;
  void SetFloat(int id, float value);
  void SetInt(int id, int32_t value);

 private:
  float m_floats[kCount];
  int32_t m_ints[kCount];
};

extern AITuning g_AITuning;

class AiAnalysisMarks {
 public:
  static constexpr int kStructure = 0;
  static constexpr int kReachableFirst = 1;
  static constexpr int kReachableSecond = 2;
  static constexpr int kDividerPath = 3;
  static constexpr int kMarks = 4;

  bool IsValid(int half, int mark) const { return m_valid[half & 1][mark & 3]; }
  void SetValid(int half, int mark, bool valid) { m_valid[half & 1][mark & 3] = valid; }
  // Every mark of the half out of date.
  void ClearHalf(int half);
  // The divider-path mark of both halves out of date.
  void ClearDividerPaths();
  void ClearAll();

 private:
  bool m_valid[2][kMarks] = {};
};

extern AiAnalysisMarks g_AiAnalysisMarks;

// The twelve decision kinds for each of the three weapons a decision can use
// (0 the held weapon, 1 the next weapon of the weapon list, 2 the stacked
// weapon).
constexpr int kAIDecisionKinds = 12;
constexpr int kAIDecisionSets = 3;
constexpr int kAIDecisionCount = kAIDecisionKinds * kAIDecisionSets;
// The name of decision kind + 12 x set, e.g. "Create Combos (Next)"; "" out
// of range.
const char* AIDecisionName(int index);

// Program start: the defaults and no valid marks.
void ResetComputerPlayerShared();
