/*
 * Keeps script variables as CVarEntry objects owned through unique_ptr in each CGenArray's vector,
 * sorted by name so that Find can search by halves. The order comes from CompareNames, which reads
 * the global g_strictNames. Each table registers itself in a static set from construction to
 * destruction, so SetStrictNames can sort them all again when the order changes. Entries hold text
 * and array storage through shared pointers, so the references AsValue hands to expressions point
 * at the variable's own storage. SetVal assigns by name, evaluating integers as expressions and
 * building new storage for texts.
 */
#include "CGenArray.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "CExpression.h"
#include "RPStrings.h"
#include "ScriptErrors.h"
#include "ScriptVariables.h"

namespace {
bool g_strictNames = false;

// Every live table, so that the switch to exact names can sort them again.
// Never destroyed: tables may outlive the end of main.
std::unordered_set<CGenArray*>& LiveTables() {
  static auto* tables = new std::unordered_set<CGenArray*>();
  return *tables;
}

// Bytes compare unsigned, and a prefix sorts first: "ab" comes before "abc".
int CompareExact(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}
}  // namespace

bool IsValidArrayCount(int64_t count) { return count >= 1 && count <= kMaxArrayCount; }

bool IsNumericName(std::string_view text, int32_t* value) {
  if (text.empty()) return false;
  int32_t number = 0;
  // from_chars fails on overflow, so "2147483648" is not numeric and no name wraps into a number.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (std::to_string(number) != text) return false;
  if (value != nullptr) *value = number;
  return true;
}

bool IsElementRef(std::string_view name) { return !name.empty() && name.back() == ']'; }

std::string_view BaseName(std::string_view name) {
  if (!IsElementRef(name)) return name;
  // "tab[i]" gives "tab"; a name that ends in "]" but has no "[" stays whole.
  size_t open = name.find('[');
  return open == std::string_view::npos ? name : name.substr(0, open);
}

// ---- Entries ------------------------------------------------------------------

std::unique_ptr<CVarEntry> CVarEntry::MakeInteger(std::string name, RPValue value) {
  std::unique_ptr<CVarEntry> e(new CVarEntry(std::move(name), VarKind::Integer));
  e->m_value = std::move(value);
  return e;
}

std::unique_ptr<CVarEntry> CVarEntry::MakeText(std::string name, std::string text) {
  std::unique_ptr<CVarEntry> e(new CVarEntry(std::move(name), VarKind::Text));
  e->m_text = std::make_shared<std::string>(std::move(text));
  return e;
}

std::unique_ptr<CVarEntry> CVarEntry::MakeIntArray(std::string name, std::vector<int32_t> values) {
  std::unique_ptr<CVarEntry> e(new CVarEntry(std::move(name), VarKind::IntArray));
  if (values.size() > static_cast<size_t>(kMaxArrayCount)) values.resize(kMaxArrayCount);
  e->m_ints = std::make_shared<std::vector<int32_t>>(std::move(values));
  return e;
}

std::unique_ptr<CVarEntry> CVarEntry::MakeTextArray(std::string name, const std::vector<std::string>& texts) {
  std::unique_ptr<CVarEntry> e(new CVarEntry(std::move(name), VarKind::TextArray));
  e->m_texts = std::make_shared<std::vector<TextStorage>>();
  size_t n = std::min(texts.size(), static_cast<size_t>(kMaxArrayCount));
  e->m_texts->reserve(n);
  // Each element gets its own storage, so replacing one element later leaves the others alone.
  for (size_t i = 0; i < n; ++i) e->m_texts->push_back(std::make_shared<std::string>(texts[i]));
  return e;
}

std::unique_ptr<CVarEntry> CVarEntry::MakeBuiltin(std::string name, BuiltinFunction function) {
  std::unique_ptr<CVarEntry> e(new CVarEntry(std::move(name), VarKind::Builtin));
  e->m_function = function;
  return e;
}

std::unique_ptr<CVarEntry> CVarEntry::MakeBinding(std::string nameWithBang, VarKind kind, int32_t parameter) {
  std::unique_ptr<CVarEntry> e(new CVarEntry(std::move(nameWithBang), kind));
  e->m_parameter = parameter;
  return e;
}

int16_t CVarEntry::Count() const {
  size_t n = 0;
  if (m_kind == VarKind::IntArray && m_ints) n = m_ints->size();
  if (m_kind == VarKind::TextArray && m_texts) n = m_texts->size();
  // The count is clamped to 32767 so that narrowing to int16_t cannot turn it negative; missing
  // storage counts as 0.
  return static_cast<int16_t>(std::min(n, static_cast<size_t>(kMaxArrayCount)));
}

RPValue CVarEntry::AsValue() const {
  switch (m_kind) {
    case VarKind::Integer:
      return m_value;
    case VarKind::Text:
      return RPValue::FromText(m_text);
    case VarKind::IntArray:
    case VarKind::TextArray: {
      // A fresh reference that shares the array storage, so what is read through it follows later
      // writes to the elements.
      auto ref = std::make_shared<CArrayRef>();
      ref->ints = m_ints;
      ref->texts = m_texts;
      return RPValue::MakePayload(std::move(ref));
    }
    case VarKind::Builtin:
      break;
  }
  return RPValue();
}

RPValue CVarEntry::ElementValue(int32_t index) const {
  // An index outside the array gives the default value without any report; GetVal(index, element)
  // reports instead.
  if (!InRange(index)) return RPValue();
  if (m_kind == VarKind::IntArray) return RPValue((*m_ints)[static_cast<size_t>(index)]);
  if (m_kind == VarKind::TextArray) return RPValue::FromText((*m_texts)[static_cast<size_t>(index)]);
  return RPValue();
}

void CVarEntry::BecomeText(std::string text) {
  // Every other storage is dropped and new text storage is made, so an entry of any kind can
  // become a text variable.
  m_kind = VarKind::Text;
  m_value = RPValue();
  m_ints.reset();
  m_texts.reset();
  m_function = nullptr;
  m_text = std::make_shared<std::string>(std::move(text));
}

// ---- Tables -------------------------------------------------------------------

CGenArray::CGenArray() { LiveTables().insert(this); }

CGenArray::CGenArray(std::unique_ptr<CVarEntry> entry) : CGenArray() {
  if (entry) m_entries.push_back(std::move(entry));
}

CGenArray::~CGenArray() { LiveTables().erase(this); }

bool CGenArray::StrictNames() { return g_strictNames; }

int CGenArray::CompareNames(std::string_view a, std::string_view b) {
  return g_strictNames ? CompareExact(a, b) : CompareNoCase(a, b);
}

void CGenArray::SetStrictNames(bool strict) {
  // Only an actual change resorts the tables, so repeated calls with the same setting do nothing.
  if (g_strictNames == strict) return;
  g_strictNames = strict;
  for (CGenArray* table : LiveTables()) table->Resort();
}

void CGenArray::Resort() {
  // stable_sort keeps entries that compare equal in their current order, which matters when names
  // that differ as bytes become equal again under case-blind comparison.
  std::stable_sort(m_entries.begin(), m_entries.end(),
                   [](const auto& a, const auto& b) { return CompareNames(a->Name(), b->Name()) < 0; });
}

int32_t CGenArray::Insert(std::unique_ptr<CVarEntry> entry) {
  if (!entry) return -1;
  // A linear scan in which the first entry not below the new name is its slot. For example, with
  // "a" and "c", inserting "B" under case-blind names stops at "c" and lands at index 1.
  for (size_t i = 0; i < m_entries.size(); ++i) {
    int order = CompareNames(m_entries[i]->Name(), entry->Name());
    if (order == 0) {
      // The first definition stays; a definition of another kind says so.
      if (m_entries[i]->Kind() != entry->Kind()) WarnRedefined(entry->Name());
      // The new entry is destroyed on return either way; only a match of the same kind reports its
      // index.
      return m_entries[i]->Kind() == entry->Kind() ? static_cast<int32_t>(i) : -1;
    }
    if (order > 0) {
      m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(i), std::move(entry));
      return static_cast<int32_t>(i);
    }
  }
  m_entries.push_back(std::move(entry));
  return GetCount() - 1;
}

void CGenArray::Remove(std::string_view name) {
  int32_t index = Find(name);
  // An element reference removes the whole array because Find looks up the base name; a numeric
  // name gives -2 and removes nothing.
  if (index >= 0) m_entries.erase(m_entries.begin() + index);
}

int32_t CGenArray::Find(std::string_view name) const {
  std::string_view base = BaseName(name);
  // A numeric name gives -2 whatever the table holds; this is tested on the full name before any
  // search.
  if (IsNumericName(name)) return -2;
  if (m_entries.empty()) return -1;
  int32_t low = 0;
  int32_t high = GetCount() - 1;
  // Both ends are tested first, and a base below the first entry is absent. The loop then keeps
  // low below and high above the name until they are adjacent. For example, with 5 entries and the
  // name at 3, it runs low 0 and high 4, then middle 2 is below so low becomes 2, then middle 3
  // matches.
  int order = CompareNames(m_entries[static_cast<size_t>(low)]->Name(), base);
  if (order == 0) return low;
  if (CompareNames(m_entries[static_cast<size_t>(high)]->Name(), base) == 0) return high;
  if (order > 0) return -1;
  while (high - low > 1) {
    int32_t middle = low + (high - low) / 2;
    order = CompareNames(m_entries[static_cast<size_t>(middle)]->Name(), base);
    if (order == 0) return middle;
    if (order < 0) low = middle;
    else high = middle;
  }
  return -1;
}

CVarEntry* CGenArray::GetEntry(int32_t index) const {
  return (index >= 0 && index < GetCount()) ? m_entries[static_cast<size_t>(index)].get() : nullptr;
}

BuiltinFunction CGenArray::FindFunction(std::string_view name) const {
  CVarEntry* entry = GetEntry(Find(name));
  return (entry != nullptr && entry->Kind() == VarKind::Builtin) ? entry->Function() : nullptr;
}

RPValue CGenArray::GetVal(int32_t index) const {
  if (index == -1) return RPValue(-1);
  CVarEntry* entry = GetEntry(index);
  return entry != nullptr ? entry->AsValue() : RPValue();
}

RPValue CGenArray::GetVal(int32_t index, int32_t element) const {
  CVarEntry* entry = GetEntry(index);
  if (entry == nullptr || !entry->InRange(element)) {
    ReportIndexError("In CGenArray::GetVal(int,int)", element, "CGenArray::GetVal: Index out of range");
    return RPValue();
  }
  return entry->ElementValue(element);
}

int32_t CGenArray::SetVal(std::string_view name, const std::string& valueText, CRPInstancGrp* group) {
  static constexpr std::string_view kOperation = "CGenArray::SetVal: Index out of range";
  int32_t found = Find(name);
  CVarEntry* entry = GetEntry(found);
  // Find's -1 or -2 is passed through unchanged.
  if (entry == nullptr) return found < 0 ? found : -1;

  if (entry->IsArray()) {
    int32_t index = 0;
    if (!IsElementRef(name)) {
      // A whole array cannot take one value.
      WarnIsArray(entry->Name());
      return -3;
    }
    // The index check reports its own error; the array stays unchanged and -3 is returned.
    if (!ResolveElementIndex(*entry, name, group, kOperation, index)) return -3;
    if (entry->Kind() == VarKind::TextArray) {
      // A text element is given new storage from the text rule, while an integer element keeps
      // only the number of the expression.
      std::string text = ApplyTextRule(valueText, group, kOperation);
      (*entry->Texts())[static_cast<size_t>(index)] = std::make_shared<std::string>(std::move(text));
    } else {
      (*entry->Ints())[static_cast<size_t>(index)] = Evaluate(valueText, group);
    }
    return found;
  }
  switch (entry->Kind()) {
    case VarKind::Integer:
      // An integer variable stores the whole value, so it can hold a reference as well as a
      // number, unlike an integer-array element.
      entry->Value() = EvaluateValue(valueText, group);
      return found;
    case VarKind::Text:
      entry->BecomeText(ApplyTextRule(valueText, group, kOperation));
      return found;
    default:
      return -3;  // a built-in keeps its entry point
  }
}

void CGenArray::Clear() { m_entries.clear(); }
