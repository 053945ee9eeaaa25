/*
 * Turns script value texts into list elements, makes the resolved copy a message statement sends,
 * and packs creation-parameter cells into a parameter. Parse marks '#' and '&' elements in the
 * reference and variable masks; CopyResolved and ApplyParameterPacking both read a cell's value
 * through CellValue. kPackings gives, for packing kinds 1 to 4, where each part's cell number lies
 * in the index word and where its value goes in the parameter.
 */
#include "CParamList.h"

#include <algorithm>

#include "RPStrings.h"
#include "ValueTypes.h"

namespace {
// The value a cell gives a list element or a whole parameter.
RPValue CellValue(const CParamCell& cell) {
  switch (cell.Type()) {
    case kTypeShortList: {
      // The list's first two values fill the element, low half first.
      const std::vector<int32_t>* v = cell.GetNumbers();
      uint32_t low = v && !v->empty() ? static_cast<uint16_t>((*v)[0]) : 0u;
      uint32_t high = v && v->size() > 1 ? static_cast<uint16_t>((*v)[1]) : 0u;
      // Values {5, 3} give 5 | (3 << 16) = 196613; each value is first cut to 16 bits, so -1
      // becomes 0xFFFF, and a missing value counts as 0.
      return static_cast<int32_t>(low | (high << 16));
    }
    case kTypeLongList: {
      const std::vector<int32_t>* v = cell.GetNumbers();
      return v && !v->empty() ? (*v)[0] : 0;
    }
    default:
      return cell.AsValue();
  }
}

struct PackedPart {
  uint32_t flag;        // the part's bit in the flag word
  uint32_t indexShift;  // where the cell number stands in the index word
  uint32_t indexMask;
  uint32_t valueShift;  // where the part stands in the parameter
  uint32_t valueMask;
};

struct PackingKind {
  PackedPart parts[4];
  int count;
};

constexpr PackingKind kPackings[5] = {
    {{}, 0},  // kind 0: the whole parameter
    {{{0x10, 12, 0xFFF, 0, 0xFFFF}, {0x40, 0, 0xFFF, 16, 0xFFFF}}, 2},
    {{{0x10, 12, 0xFFF, 0, 0xFFFF}, {0x40, 6, 0x3F, 16, 0xFF}, {0x80, 0, 0x3F, 24, 0xFF}}, 3},
    {{{0x10, 18, 0x3F, 0, 0xFF}, {0x20, 12, 0x3F, 8, 0xFF}, {0x40, 0, 0xFFF, 16, 0xFFFF}}, 3},
    {{{0x10, 18, 0x3F, 0, 0xFF}, {0x20, 12, 0x3F, 8, 0xFF}, {0x40, 6, 0x3F, 16, 0xFF}, {0x80, 0, 0x3F, 24, 0xFF}},
     4},
};
}  // namespace

std::shared_ptr<CParamList> CParamList::Parse(const std::vector<std::string>& values, int32_t first, int32_t count,
                                              uint32_t textMask) {
  auto list = std::make_shared<CParamList>();
  // Clamping keeps the count within the int16_t m_count; a negative count gives an empty list.
  count = std::clamp(count, 0, kMaxElements);
  list->m_count = static_cast<int16_t>(count);
  list->m_textMask = textMask;
  list->m_values.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const int64_t position = int64_t{first} + i;
    RPValue& element = list->m_values[static_cast<size_t>(i)];
    // Positions outside the values, including those before a negative first, become -1.
    if (position < 0 || position >= static_cast<int64_t>(values.size())) {
      element = -1;
      continue;
    }
    const std::string& text = values[static_cast<size_t>(position)];
    const bool isText = Bit(textMask, i);
    const bool flagged = (!text.empty() && (text[0] == '#' || text[0] == '&'));
    // Only the first 32 elements have mask bits, so a '#' or '&' element from index 32 on fails
    // the whole parse instead of losing its flag.
    if (flagged && i >= kMaxFlaggedElements) return nullptr;
    // '#' and '&' are tested before the text mask, so "#7" in a text element still becomes
    // reference 7.
    if (!text.empty() && text[0] == '#') {
      list->m_referenceMask |= 1u << i;
      element = ReadDecimal(std::string_view(text).substr(1));
    } else if (!text.empty() && text[0] == '&') {
      list->m_variableMask |= 1u << i;
      element = RPValue::MakeText(text.substr(1));
    } else if (isText) {
      element = RPValue::MakeText(text);
    } else if (EqualsNoCase(text, "TRUE")) {
      element = 1;
    } else if (EqualsNoCase(text, "FALSE")) {
      element = 0;
    } else {
      element = ReadDecimal(text);
    }
  }
  return list;
}

// The reference mask is not copied, so every element of the copy is a plain value or a variable
// name.
std::shared_ptr<CParamList> CParamList::CopyResolved(const CParamList& source, const CParamBlock* parameters) {
  auto copy = std::make_shared<CParamList>();
  copy->m_count = source.m_count;
  copy->m_variableMask = source.m_variableMask;
  copy->m_textMask = source.m_textMask;
  copy->m_values.resize(source.m_values.size());
  for (size_t i = 0; i < source.m_values.size(); ++i) {
    const int index = static_cast<int>(i);
    RPValue value = source.m_values[i];
    if (source.IsReference(index)) {
      // With no cell block or no cell of that number, the element becomes the default RPValue.
      const CParamCell* cell = parameters != nullptr ? parameters->GetAt(value.AsInt()) : nullptr;
      value = cell != nullptr ? CellValue(*cell) : RPValue();
      if (cell != nullptr && cell->Type() == kTypeVarName) copy->m_variableMask |= 1u << index;
    }
    // Texts and names get storage of their own.
    if (const std::string* text = value.AsText()) value = RPValue::MakeText(*text);
    copy->m_values[i] = std::move(value);
  }
  return copy;
}

uint32_t CParamList::MakeTextMask(std::initializer_list<int> indices) {
  uint32_t mask = 0;
  for (int k : indices)
    if (k >= 0 && k < kMaxFlaggedElements) mask |= 1u << k;
  return mask;
}

int32_t CParamList::ResolveListCount(int32_t sizeCode, int32_t valueCount) {
  int32_t count = sizeCode;
  // Example: with 5 values, -1 gives 5 and -2 gives 4; any other negative code clamps to 0.
  if (sizeCode == -1) count = valueCount;
  else if (sizeCode == -2) count = valueCount - 1;
  return std::clamp(count, 0, kMaxElements);
}

void ApplyParameterPacking(RPValue& parameter, bool& isVariable, uint32_t flagWord, uint32_t indexWord,
                           const CParamBlock* parameters) {
  const uint32_t kind = flagWord & 0x0F;
  // A kind above 4, or a flag word with none of bits 4-7 set, leaves the parameter and isVariable
  // untouched.
  if (kind >= std::size(kPackings) || (flagWord & 0xF0) == 0) return;
  auto cellAt = [&](uint32_t number) {
    return parameters != nullptr ? parameters->GetAt(static_cast<int32_t>(number)) : nullptr;
  };
  if (kind == 0) {
    const CParamCell* cell = cellAt(indexWord & 0xFFFFFF);
    parameter = cell != nullptr ? CellValue(*cell) : RPValue();
    if (const std::string* text = parameter.AsText()) parameter = RPValue::MakeText(*text);
    if (cell != nullptr && cell->Type() == kTypeVarName) isVariable = true;
    return;
  }
  // Example: flag word 0x51 is kind 1 with both parts taken; index word 0x3005 names cell 3 for
  // bits 0-15 and cell 5 for bits 16-31. Parts whose flag is clear keep their old bits.
  auto bits = static_cast<uint32_t>(parameter.AsInt());
  const PackingKind& packing = kPackings[kind];
  for (int p = 0; p < packing.count; ++p) {
    const PackedPart& part = packing.parts[p];
    if ((flagWord & part.flag) == 0) continue;
    const CParamCell* cell = cellAt((indexWord >> part.indexShift) & part.indexMask);
    auto value = static_cast<uint32_t>(cell != nullptr ? CellValue(*cell).AsInt() : 0);
    // A value wider than its part spills into the higher bits.
    bits = (bits & ~(part.valueMask << part.valueShift)) | (value << part.valueShift);
  }
  parameter = static_cast<int32_t>(bits);
}
