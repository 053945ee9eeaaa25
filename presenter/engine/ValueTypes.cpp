/*
 * Builds and reads parameter cells over a variant. Each factory sets the type code and stores one
 * alternative. Each getter uses get_if on the variant alone, so asking for the wrong kind gives
 * null or 0, and the getters never consult the type code. Texts, rectangles and nested blocks are
 * held by shared pointers, number and text lists by value, so releasing a cell frees its lists but
 * only its share of the rest.
 */
#include "ValueTypes.h"

#include <algorithm>

#include "CRPErrorManager.h"
#include "StringTable.h"

namespace {
// Indexed by type code, so its order must follow the enum.
constexpr const char* kTypeNames[kTypeCount] = {
    "Char",     "String",     "Short",    "Long", "Bool",      "CharList", "StringList",
    "ShortList", "LongList", "BoolList", "Rect", "RectList", "ParamList", "Var name"};
// The largest count that m_count's 16 bits can hold; longer lists are cut to it.
constexpr size_t kMaxListCount = 0xFFFF;
}  // namespace

const char* ValueTypeName(uint32_t code) { return code < kTypeCount ? kTypeNames[code] : "Unknown type"; }

bool IsListType(uint32_t code) {
  // Codes 5 to 9 and 11: Rect, ParamList and Var name are not lists.
  return (code >= kTypeCharList && code <= kTypeBoolList) || code == kTypeRectList;
}

CParamCell CParamCell::Number(uint16_t type, int32_t value) {
  CParamCell c;
  c.m_type = type;
  c.m_storage = value;
  return c;
}

CParamCell CParamCell::Text(uint16_t type, std::string text) {
  CParamCell c;
  c.m_type = type;
  c.m_storage = std::make_shared<std::string>(std::move(text));
  return c;
}

template <class T>
CParamCell CParamCell::List(uint16_t type, std::vector<T> values) {
  // Cut before the count is taken, so the cast below cannot wrap: 70000 values keep 65535.
  if (values.size() > kMaxListCount) values.resize(kMaxListCount);
  CParamCell c;
  c.m_type = type;
  c.m_count = static_cast<uint16_t>(values.size());
  c.m_storage = std::move(values);
  return c;
}

CParamCell CParamCell::Numbers(uint16_t type, std::vector<int32_t> values) { return List(type, std::move(values)); }

CParamCell CParamCell::Texts(std::vector<std::string> texts) { return List(kTypeStringList, std::move(texts)); }

CParamCell CParamCell::Rect(std::shared_ptr<RECT> rect) {
  CParamCell c;
  c.m_type = kTypeRect;
  c.m_storage = std::move(rect);
  return c;
}

CParamCell CParamCell::Rects(std::shared_ptr<std::vector<RECT>> rects) {
  CParamCell c;
  c.m_type = kTypeRectList;
  // Only the count is limited to 65535; the shared vector stays as given, and null counts 0.
  c.m_count = rects ? static_cast<uint16_t>(std::min(rects->size(), kMaxListCount)) : 0;
  c.m_storage = std::move(rects);
  return c;
}

CParamCell CParamCell::Block(std::shared_ptr<CParamBlock> block) {
  CParamCell c;
  c.m_type = kTypeParamList;
  c.m_storage = std::move(block);
  return c;
}

int32_t CParamCell::GetNumber() const {
  const int32_t* n = std::get_if<int32_t>(&m_storage);
  return n ? *n : 0;
}

const std::string* CParamCell::GetText() const {
  const auto* t = std::get_if<std::shared_ptr<std::string>>(&m_storage);
  return t ? t->get() : nullptr;
}

std::shared_ptr<std::string> CParamCell::TextStorage() const {
  const auto* t = std::get_if<std::shared_ptr<std::string>>(&m_storage);
  return t ? *t : nullptr;
}

const std::vector<int32_t>* CParamCell::GetNumbers() const { return std::get_if<std::vector<int32_t>>(&m_storage); }

const std::vector<std::string>* CParamCell::GetTexts() const {
  return std::get_if<std::vector<std::string>>(&m_storage);
}

std::shared_ptr<RECT> CParamCell::GetRect() const {
  const auto* r = std::get_if<std::shared_ptr<RECT>>(&m_storage);
  return r ? *r : nullptr;
}

std::shared_ptr<std::vector<RECT>> CParamCell::GetRects() const {
  const auto* r = std::get_if<std::shared_ptr<std::vector<RECT>>>(&m_storage);
  return r ? *r : nullptr;
}

std::shared_ptr<CParamBlock> CParamCell::GetBlock() const {
  const auto* b = std::get_if<std::shared_ptr<CParamBlock>>(&m_storage);
  return b ? *b : nullptr;
}

RPValue CParamCell::AsValue() const {
  if (const auto* n = std::get_if<int32_t>(&m_storage)) return RPValue(*n);
  // A text cell shares its storage with the value rather than copying it; lists, rectangles and
  // blocks give a default-constructed value.
  if (auto text = TextStorage()) return RPValue::FromText(std::move(text));
  return RPValue();
}

std::vector<int32_t> CParamCell::TakeNumbers() {
  std::vector<int32_t> values;
  if (auto* v = std::get_if<std::vector<int32_t>>(&m_storage)) values = std::move(*v);
  // Resetting to a Long 0 leaves nothing for a later Release; a cell of another kind returns an
  // empty vector and is reset all the same.
  m_type = kTypeLong;
  m_count = 0;
  m_storage = 0;
  return values;
}

std::vector<std::string> CParamCell::TakeTexts() {
  std::vector<std::string> texts;
  if (auto* v = std::get_if<std::vector<std::string>>(&m_storage)) texts = std::move(*v);
  m_type = kTypeLong;
  m_count = 0;
  m_storage = 0;
  return texts;
}

void CParamCell::Release() {
  // Shared storage (rectangles, nested blocks) goes when its last holder lets go.
  m_storage = 0;
  m_count = 0;
}

CParamCell* CParamBlock::GetAt(int32_t index) {
  // Negative and too-large indexes both give null.
  return (index >= 0 && index < GetCount()) ? &m_cells[static_cast<size_t>(index)] : nullptr;
}

const CParamCell* CParamBlock::GetAt(int32_t index) const {
  return (index >= 0 && index < GetCount()) ? &m_cells[static_cast<size_t>(index)] : nullptr;
}

void ReleaseParamBlock(CParamBlock& block) {
  // Cells keep their places and types, so GetCount is unchanged afterwards.
  for (CParamCell& cell : block.m_cells) cell.Release();
}

std::string ParamTypeErrorText(uint32_t expected, uint32_t given, const char* location) {
  std::string text = ValueTypeName(expected);
  text += ", ";
  text += ValueTypeName(given);
  text += ": ";
  // Expected 1, given 3 and location "x" give "String, Long: x"; a null location leaves the text
  // ending in ": ".
  text += location != nullptr ? location : "";
  return text;
}

void ParamTypeError(uint32_t expected, uint32_t given, const char* location) {
  std::string text = ParamTypeErrorText(expected, given, location);
  // The built text and the fixed second line fill kStrTwoLines, and the box is shown before the
  // quit call.
  CRPErrorManager::ShowMessage(kMbOk | kMbIconExclamation, kStrTwoLines, kStrErreur,
                               {text, "Type of parameter mismatch"});
  QuitApplication(0);
}
