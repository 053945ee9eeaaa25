// Value type codes, the parameter cell that stores one creation parameter, the
// parameter block made of cells, and the fatal parameter type error.
//
// A cell owns what it holds: texts and lists are released with it, a nested
// parameter list and the rectangles are shared, so releasing a block never
// frees a rectangle or a nested block that something else still uses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "RPValue.h"
#include "win/types.h"

enum : uint16_t {
  kTypeChar = 0,
  kTypeString = 1,
  kTypeShort = 2,
  kTypeLong = 3,
  kTypeBool = 4,
  kTypeCharList = 5,
  kTypeStringList = 6,
  kTypeShortList = 7,
  kTypeLongList = 8,
  kTypeBoolList = 9,
  kTypeRect = 10,
  kTypeRectList = 11,
  kTypeParamList = 12,
  kTypeVarName = 13,
  kTypeCount = 14,
};

// The name the type error prints: "Char" ... "Var name", "Unknown type" for
// codes of 14 and more.
const char* ValueTypeName(uint32_t code);
bool IsListType(uint32_t code);

class CParamBlock;

class CParamCell {
 public:
  // A Long of value 0.
  CParamCell() = default;
  // Char, Short, Long, Bool (or any code the table does not know).
  static CParamCell Number(uint16_t type, int32_t value);
  // String or Var name.
  static CParamCell Text(uint16_t type, std::string text);
  // CharList, ShortList, LongList or BoolList; at most 65535 values are kept.
  static CParamCell Numbers(uint16_t type, std::vector<int32_t> values);
  static CParamCell Texts(std::vector<std::string> texts);
  static CParamCell Rect(std::shared_ptr<RECT> rect);
  static CParamCell Rects(std::shared_ptr<std::vector<RECT>> rects);
  static CParamCell Block(std::shared_ptr<CParamBlock> block);

  uint16_t Type() const { return m_type; }
  // The element count of a list type; 0 for the others.
  uint16_t Count() const { return m_count; }
  // The first 32-bit word of the cell: type code in bits 0-15, count in 16-31.
  uint32_t HeaderWord() const { return m_type | (static_cast<uint32_t>(m_count) << 16); }

  // The value of a scalar cell; 0 for the others.
  int32_t GetNumber() const;
  const std::string* GetText() const;
  std::shared_ptr<std::string> TextStorage() const;
  const std::vector<int32_t>* GetNumbers() const;
  const std::vector<std::string>* GetTexts() const;
  std::shared_ptr<RECT> GetRect() const;
  std::shared_ptr<std::vector<RECT>> GetRects() const;
  std::shared_ptr<CParamBlock> GetBlock() const;

  // The cell as a value: a number for scalars, a text reference for String
  // and Var name, the number 0 for the others.
  RPValue AsValue() const;

  // Takes over the storage of a LongList or StringList cell, which becomes a
  // Long so that it no longer releases that storage.
  std::vector<int32_t> TakeNumbers();
  std::vector<std::string> TakeTexts();

  // Releases what the cell holds; the type stays.
  void Release();

 private:
  template <class T>
  static CParamCell List(uint16_t type, std::vector<T> values);

  uint16_t m_type = kTypeLong;
  uint16_t m_count = 0;
  std::variant<int32_t, std::shared_ptr<std::string>, std::vector<int32_t>, std::vector<std::string>,
               std::shared_ptr<RECT>, std::shared_ptr<std::vector<RECT>>, std::shared_ptr<CParamBlock>>
      m_storage{0};
};

// A parameter block: a count of cells and the cells. Shared between a group
// instance and the nested groups created from it.
class CParamBlock {
 public:
  std::vector<CParamCell> m_cells;

  int32_t GetCount() const { return static_cast<int32_t>(m_cells.size()); }
  // The cell at index, or null outside the block.
  CParamCell* GetAt(int32_t index);
  const CParamCell* GetAt(int32_t index) const;
};

// Releases the storage of every cell; rectangles and nested blocks that are
// held elsewhere stay alive.
void ReleaseParamBlock(CParamBlock& block);

// "<expected>, <given>: <location>", the first line of the type error.
std::string ParamTypeErrorText(uint32_t expected, uint32_t given, const char* location);
// Shows the type error (" %s \n %s" with that text and "Type of parameter
// mismatch", caption "Erreur") and ends the program with exit code 1.
// Callers stop their work when it returns (only an exit hook under test does).
void ParamTypeError(uint32_t expected, uint32_t given, const char* location);
