// The list value a message parameter can hold: up to 32 flagged elements,
// each a number, a text, or the name of a variable read when the receiver
// reads the element. Built from script values when a message is parsed, and
// copied with its creation-parameter references resolved when it is sent.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "RPValue.h"

class CParamBlock;

class CParamList {
 public:
  static constexpr int kMaxFlaggedElements = 32;
  static constexpr int32_t kMaxElements = 32767;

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

  // A list of count elements from the script's value texts, element i from
  // values[first + i] (-1 beyond the values given). "#n" makes a creation-
  // parameter reference, "&name" a variable name; text elements (textMask)
  // copy their text; the others read TRUE and FALSE (any case) as 1 and 0,
  // anything else as a decimal number. Null when an element from the 33rd on
  // would need a flag (the masks have 32 bits).
  static std::shared_ptr<CParamList> Parse(const std::vector<std::string>& values, int32_t first, int32_t count,
                                           uint32_t textMask);
  // The copy a message statement sends: creation-parameter references take
  // the value of their cell (a "Var name" cell makes the element a variable
  // name); the reference mask of the copy is clear.
  static std::shared_ptr<CParamList> CopyResolved(const CParamList& source, const CParamBlock* parameters);

  // Bit k set for every listed index k below 32.
  static uint32_t MakeTextMask(std::initializer_list<int> indices);
  // The element count a list size code gives for the number of values on
  // the script line: n for n > 0, all of them for -1, one fewer for -2.
  static int32_t ResolveListCount(int32_t sizeCode, int32_t valueCount);
};

// A message statement of a group action takes (parts of) a parameter from
// the group's creation parameters. The flag word's bits 0-3 give the packing
// kind, its bits 4-7 the parts taken; the index word names the cell of each
// part. Kind 0 replaces the whole parameter (a "Var name" cell makes it a
// variable reference); kinds 1-4 clear each part's bits and OR the cell's
// value in at the part's position.
void ApplyParameterPacking(RPValue& parameter, bool& isVariable, uint32_t flagWord, uint32_t indexWord,
                           const CParamBlock* parameters);
