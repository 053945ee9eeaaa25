/*
 * Before a save game loads, notes the default of each checked game value; after the load, restores
 * any value outside its rule and reports each replacement as text. The constructor keeps only the
 * values the store holds in the expected kind. Mend reads each value again, so a value the store
 * no longer holds in that kind is skipped.
 */
#include "app/SavedValueCheck.h"

#include <cstdio>

#include "app/GameApp.h"
#include "tasks/GameDataStore.h"

SavedValueCheck::SavedValueCheck(GameDataStore& store) : m_store(store) {
  const Checked table[] = {
      {kLanguage, "language", Rule::kLanguage, 0, 0, false, 0},
      {1000202, "rounds per match", Rule::kRounds, 0, 0, false, 0},
      {8000010, "music volume", Rule::kRange, 0, 5, false, 0},
      {8000009, "effects volume", Rule::kRange, 0.0, 1.0, true, 0},
      {1000017, "graphics option", Rule::kRange, 0, 1, false, 0},
      {1000201, "sound option", Rule::kRange, 0, 1, false, 0},
      {1000207, "screen offset x", Rule::kRange, -31, 31, false, 0},
      {1000208, "screen offset y", Rule::kRange, -31, 31, false, 0},
      {1000209, "control scheme of player 1", Rule::kRange, 0, 2, false, 0},
      {1000210, "control scheme of player 2", Rule::kRange, 0, 2, false, 0},
      {1000211, "vibration of player 1", Rule::kRange, 0, 1, false, 0},
      {1000212, "vibration of player 2", Rule::kRange, 0, 1, false, 0},
      {7000014, "unlocked characters", Rule::kBitsOf, 0, 0, false, 0},
      {7000015, "unlocked game modes", Rule::kBitsOf, 0, 0, false, 0},
  };
  // checked is a copy, so filling in its noted default leaves the table unchanged.
  for (Checked checked : table) {
    if (checked.isFloat) {
      float value = 0.0f;
      if (!m_store.GetFloat(checked.id, &value)) continue;
      checked.value = value;
    } else {
      int value = 0;
      if (!m_store.GetInt(checked.id, &value)) continue;
      checked.value = value;
    }
    m_checked.push_back(checked);
  }
}

bool SavedValueCheck::InRange(const Checked& checked, double value) {
  switch (checked.rule) {
    case Rule::kLanguage:
      return IsGameLanguage(static_cast<int>(value));
    case Rule::kRounds:
      return value == 1 || value == 3 || value == 5;
    case Rule::kBitsOf: {
      // For a bit set, the noted default holds the required bits: with default 0x3, a saved 0x7
      // passes and a saved 0x5 fails.
      const uint32_t bits = static_cast<uint32_t>(static_cast<int32_t>(checked.value));
      return (static_cast<uint32_t>(static_cast<int32_t>(value)) & bits) == bits;
    }
    case Rule::kRange:
      // Not a number is in no range.
      return value >= checked.low && value <= checked.high;
  }
  return false;
}

std::vector<std::string> SavedValueCheck::Mend() {
  std::vector<std::string> mended;
  for (const Checked& checked : m_checked) {
    char text[96];
    if (checked.isFloat) {
      float value = 0.0f;
      // A value that is in range, or is no longer held as a float, is left alone.
      if (!m_store.GetFloat(checked.id, &value) || InRange(checked, value)) continue;
      std::snprintf(text, sizeof text, "%s = %g", checked.name, static_cast<double>(value));
      m_store.SetFloat(checked.id, static_cast<float>(checked.value));
    } else {
      int value = 0;
      if (!m_store.GetInt(checked.id, &value) || InRange(checked, value)) continue;
      std::snprintf(text, sizeof text, "%s = %d", checked.name, value);
      // A bit set keeps what it unlocks beyond the default's bits.
      const int32_t kept = checked.rule == Rule::kBitsOf ? value : 0;
      m_store.SetInt(checked.id, static_cast<int32_t>(static_cast<uint32_t>(kept) |
                                                      static_cast<uint32_t>(static_cast<int32_t>(checked.value))));
      if (checked.rule == Rule::kLanguage) m_languageMended = true;
    }
    mended.push_back(text);
  }
  return mended;
}
