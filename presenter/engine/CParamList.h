// The list value a message parameter can hold: up to 32 flagged elements,
// each a number, a text, or the name of a variable read when the receiver
// reads the element. Built from script values when a message is parsed or sent.
#pragma once

#include <cstdint>
#include <vector>

#include "RPValue.h"

class CParamList {
 public:
  static constexpr int kMaxFlaggedElements = 32;

  int16_t m_count = 0;
  uint32_t m_variableMask = 0;   // bit i: element i is a variable name
  uint32_t m_referenceMask = 0;  // bit i: element i is a creation-parameter number
  uint32_t m_textMask = 0;       // bit i: element i is a text
  std::vector<RPValue> m_values;

  static bool Bit(uint32_t mask, int index) {
    return index >= 0 && index < kMaxFlaggedElements && (mask >> index) & 1u;
  }
  bool IsVariable(int index) const { return Bit(m_variableMask, index); }
  bool IsReference(int index) const { return Bit(m_referenceMask, index); }
  bool IsText(int index) const { return Bit(m_textMask, index); }

  // Element index, or the number 0 outside the list.
  RPValue GetAt(int index) const {
    if (index < 0 || index >= m_count || static_cast<size_t>(index) >= m_values.size()) return RPValue();
    return m_values[static_cast<size_t>(index)];
  }
};
