/*
 * Resolves script variable names to entries by walking a group's father chain and then the global
 * table, and reads and writes those entries as numbers, texts or array elements. For an element
 * reference, the name is parsed, its index expression evaluated and the index range-checked before
 * any array slot is touched. When a lookup or check fails, a box is shown and the caller returns
 * without changing the variable. CopyVar builds a group instance's own variables from their
 * declarations, filling names that end in '!' from the creation parameters. The array edits copy
 * texts into new storage, so an edited array shares no text with its source.
 */
#include "ScriptVariables.h"

#include <algorithm>

#include "CExpression.h"
#include "CRPInstancGrp.h"
#include "ScriptErrors.h"
#include "ValueTypes.h"

namespace {
// Null until SetGlobalVariables is called; LookupVar then reports the global table as null.
CGenArray* g_globalVariables = nullptr;

// These texts appear as the second line of the index-error box, naming the operation that failed.
constexpr std::string_view kGetValInt = "GetValInt: Index out of range";
constexpr std::string_view kSetValInt = "SetValInt: Index out of range";
constexpr std::string_view kGetValTxt = "GetValTxt: Index out of range";
constexpr std::string_view kSetValTxt = "SetValTxt: Index out of range";

// The entry a system command names, or null after the undefined warning.
CVarEntry* FindOrWarn(std::string_view name, CRPInstancGrp* group) {
  CVarEntry* entry = LookupEntry(name, group);
  // Only a warning is shown here, so the array edits and SetCharVar silently do nothing for an
  // unknown name.
  if (entry == nullptr) WarnUndefined(name);
  return entry;
}

// The text a name designates: a text variable's, or a checked element's of
// a text array; null for the other kinds.
std::string* TextOf(CVarEntry& entry, std::string_view name, CRPInstancGrp* group, std::string_view operation) {
  // A plain text variable gives its storage whatever the name says, so an element reference on it
  // is not checked.
  if (entry.Kind() == VarKind::Text) return entry.Text().get();
  int32_t index = 0;
  if (entry.Kind() == VarKind::TextArray && ResolveElementIndex(entry, name, group, operation, index))
    return (*entry.Texts())[static_cast<size_t>(index)].get();
  return nullptr;
}
}  // namespace

CGenArray* GlobalVariables() { return g_globalVariables; }

void SetGlobalVariables(CGenArray* table) { g_globalVariables = table; }

CGenArray* LookupVar(std::string_view name, CRPInstancGrp* group, int32_t& index) {
  // The innermost group is searched first, so a variable there hides one of the same name in a
  // father group or in the global table; a group without a table is skipped.
  for (CRPInstancGrp* scope = group; scope != nullptr; scope = scope->GetFather()) {
    CGenArray* table = scope->Variables();
    if (table == nullptr) continue;
    int32_t found = table->Find(name);
    if (found >= 0) {
      index = found;
      return table;
    }
  }
  // When there is no global table the returned table is null, and the index is -2 for a numeric
  // name and -1 otherwise.
  index = g_globalVariables != nullptr ? g_globalVariables->Find(name) : (IsNumericName(name) ? -2 : -1);
  return g_globalVariables;
}

CVarEntry* LookupEntry(std::string_view name, CRPInstancGrp* group, int32_t* index) {
  int32_t found = -1;
  CGenArray* table = LookupVar(name, group, found);
  if (index != nullptr) *index = found;
  // A null table, as when there is no global table, gives a null entry whatever the index.
  return table != nullptr ? table->GetEntry(found) : nullptr;
}

CVarEntry* FindVarEntry(std::string_view name, CRPInstancGrp* group) {
  CVarEntry* entry = LookupEntry(name, group);
  // Callers must still check for null, because control returns here when the quit does not end the
  // process.
  if (entry == nullptr) ReportVariableNotFound(name);
  return entry;
}

bool ParseArrayRef(std::string_view reference, std::string& baseName, int32_t& index, CRPInstancGrp* group) {
  if (!IsElementRef(reference)) return false;
  size_t open = reference.find('[');
  if (open == std::string_view::npos) return false;
  // The base name is everything before the first '[', so "A[B[1]+2]" gives base "A".
  baseName = std::string(reference.substr(0, open));
  // The index expression runs to the "]" that matches the first "[", or to
  // the final "]" when the brackets never balance.
  size_t close = reference.size() - 1;
  // For "A[B[1]+2]", depth goes 1, 2, 1, 0 and closes at the last ']', so the expression evaluated
  // is "B[1]+2".
  int depth = 0;
  for (size_t i = open; i < reference.size(); ++i) {
    if (reference[i] == '[') ++depth;
    else if (reference[i] == ']' && --depth == 0) {
      close = i;
      break;
    }
  }
  // The index is whatever the expression evaluates to; checking its range is left to
  // ResolveElementIndex.
  index = Evaluate(reference.substr(open + 1, close - open - 1), group);
  return true;
}

bool ResolveElementIndex(const CVarEntry& entry, std::string_view reference, CRPInstancGrp* group,
                         std::string_view operation, int32_t& index) {
  std::string base;
  if (!ParseArrayRef(reference, base, index, group)) return false;
  // An out-of-range index shows the box and gives false, so no caller indexes the array with it.
  if (entry.InRange(index)) return true;
  ReportIndexError(reference, index, operation);
  return false;
}

std::string ValueToText(const RPValue& value) {
  if (value.IsInt()) return std::to_string(value.AsInt());
  if (const std::string* text = value.AsText()) return *text;
  // Objects, lists and payloads all read as "0".
  return "0";
}

RPValue GetValInt(std::string_view name, CRPInstancGrp* group) {
  CVarEntry* entry = FindVarEntry(name, group);
  if (entry == nullptr) return RPValue();
  // An array named without an element reference goes on to AsValue.
  if (entry->IsArray() && IsElementRef(name)) {
    int32_t index = 0;
    if (!ResolveElementIndex(*entry, name, group, kGetValInt, index)) return RPValue();
    return entry->ElementValue(index);
  }
  return entry->AsValue();
}

void SetValInt(std::string_view name, CRPInstancGrp* group, const RPValue& value) {
  CVarEntry* entry = FindVarEntry(name, group);
  if (entry == nullptr) return;
  switch (entry->Kind()) {
    case VarKind::Integer:
      // The whole RPValue is stored, so an integer variable can also hold a text or object
      // reference.
      entry->Value() = value;
      return;
    case VarKind::IntArray: {
      // ReportIsArray ends the process; the return only matters when the exit hook returns.
      if (!IsElementRef(name)) return ReportIsArray(name);
      int32_t index = 0;
      if (ResolveElementIndex(*entry, name, group, kSetValInt, index))
        (*entry->Ints())[static_cast<size_t>(index)] = value.AsInt();
      return;
    }
    case VarKind::Text:
    case VarKind::TextArray:
      // Text kinds take the value as text, so 42 is stored as "42"; SetValTxt looks the name up
      // again and checks any element index itself.
      SetValTxt(name, group, ValueToText(value));
      return;
    case VarKind::Builtin:
      return;  // a built-in keeps its entry point
  }
}

std::string GetValTxt(std::string_view name, CRPInstancGrp* group) {
  CVarEntry* entry = FindVarEntry(name, group);
  if (entry == nullptr) return std::string();
  if (entry->IsArray()) {
    if (!IsElementRef(name)) {
      ReportIsArray(name);
      return std::string();
    }
    int32_t index = 0;
    if (!ResolveElementIndex(*entry, name, group, kGetValTxt, index)) return std::string();
    return ValueToText(entry->ElementValue(index));
  }
  // A text variable whose storage is null reads as empty.
  if (entry->Kind() == VarKind::Text) return entry->Text() ? *entry->Text() : std::string();
  if (entry->Kind() == VarKind::Integer) return ValueToText(entry->Value());
  return std::string();
}

void SetValTxt(std::string_view name, CRPInstancGrp* group, const std::string& text) {
  CVarEntry* entry = FindVarEntry(name, group);
  if (entry == nullptr || entry->Kind() == VarKind::Builtin) return;
  if (entry->Kind() == VarKind::TextArray) {
    if (!IsElementRef(name)) return ReportIsArray(name);
    int32_t index = 0;
    if (ResolveElementIndex(*entry, name, group, kSetValTxt, index))
      (*entry->Texts())[static_cast<size_t>(index)] = std::make_shared<std::string>(text);
    return;
  }
  // Every kind other than a text array or a built-in, whether integer, text or int array, is
  // handed to BecomeText.
  entry->BecomeText(text);
}

std::string ApplyTextRule(const std::string& valueText, CRPInstancGrp* group, std::string_view operation) {
  // If the value names a text variable or an in-range text-array element, that variable's text is
  // used; any other name, including an integer variable's, is returned as literal text.
  if (CVarEntry* source = LookupEntry(valueText, group)) {
    if (source->Kind() == VarKind::Text) return source->Text() ? *source->Text() : std::string();
    if (source->Kind() == VarKind::TextArray && IsElementRef(valueText)) {
      int32_t element = 0;
      if (!ResolveElementIndex(*source, valueText, group, operation, element)) return std::string();
      return *(*source->Texts())[static_cast<size_t>(element)];
    }
  }
  return valueText;
}

// ---- Group declarations -------------------------------------------------------

std::unique_ptr<CVarEntry> CopyVar(const CVarEntry& declaration, const CParamBlock* parameters) {
  std::string name = declaration.Name();
  // A trailing '!' marks a declaration bound to a creation parameter; the new variable takes the
  // name without it, so "count!" becomes "count".
  const bool binding = !name.empty() && name.back() == '!';
  const CParamCell* cell = nullptr;
  uint16_t given = kTypeCount;  // "Unknown type" for a parameter that does not exist
  if (binding) {
    name.pop_back();
    cell = parameters != nullptr ? parameters->GetAt(declaration.Parameter()) : nullptr;
    // If the parameter cell is missing, given keeps kTypeCount, and the type error then reports an
    // unknown type.
    if (cell != nullptr) given = cell->Type();
  }
  auto typeError = [&](uint16_t expected) { ParamTypeError(expected, given, "CopyVar function"); };

  switch (declaration.Kind()) {
    case VarKind::Integer:
      if (!binding) return CVarEntry::MakeInteger(name, declaration.Value());
      // Both short and long parameters are accepted as numbers.
      if (given == kTypeShort || given == kTypeLong) return CVarEntry::MakeInteger(name, cell->GetNumber());
      typeError(kTypeLong);
      // On a type mismatch the box is shown and the variable is still created, with value 0.
      return CVarEntry::MakeInteger(name, 0);
    case VarKind::Text:
      if (!binding) return CVarEntry::MakeText(name, declaration.Text() ? *declaration.Text() : std::string());
      if (given == kTypeString) return CVarEntry::MakeText(name, cell->GetText() ? *cell->GetText() : std::string());
      typeError(kTypeString);
      return CVarEntry::MakeText(name, std::string());
    case VarKind::IntArray:
      // The list is copied: the parameter block keeps its own for the next
      // instance and for members made again after KILLCHILDS.
      if (!binding) return CVarEntry::MakeIntArray(name, declaration.Ints() ? *declaration.Ints() : std::vector<int32_t>());
      if (given == kTypeLongList) return CVarEntry::MakeIntArray(name, *cell->GetNumbers());
      typeError(kTypeLongList);
      return CVarEntry::MakeIntArray(name, {});
    case VarKind::TextArray: {
      std::vector<std::string> texts;
      if (!binding) {
        if (declaration.Texts())
          for (const TextStorage& t : *declaration.Texts()) texts.push_back(t ? *t : std::string());
      } else if (given == kTypeStringList) {
        texts = *cell->GetTexts();
      } else {
        typeError(kTypeStringList);
      }
      // A bound text array whose parameter has the wrong type is created empty.
      return CVarEntry::MakeTextArray(name, texts);
    }
    case VarKind::Builtin:
      break;
  }
  // A built-in keeps its function; a '!' on its name is only stripped.
  return CVarEntry::MakeBuiltin(name, declaration.Function());
}

// ---- Array edits ----------------------------------------------------------------

void ReplaceArray(std::string_view target, std::string_view source, int32_t start, int32_t keep,
                  CRPInstancGrp* group) {
  CVarEntry* to = FindOrWarn(target, group);
  if (to == nullptr) return;
  CVarEntry* from = FindOrWarn(source, group);
  if (from == nullptr) return;
  // Mismatched kinds, or kinds that are not arrays, are ignored without any box.
  if (to->Kind() != from->Kind() || !to->IsArray()) return;
  if (start < 0) {
    ReportIndexError(target, start, "REPLACE_ARRAY: Index out of range");
    return;
  }
  const int32_t toCount = to->Count();
  const int32_t fromCount = from->Count();
  // Target slot i takes source slot i-start. For start 2 with 5 target and 6 source elements, i
  // runs 2 and 3 (both below 6-2), so target[2]=source[0] and target[3]=source[1].
  for (int32_t i = start; i < toCount && i < fromCount - start; ++i) {
    auto t = static_cast<size_t>(i);
    auto s = static_cast<size_t>(i - start);
    if (to->Kind() == VarKind::IntArray) {
      // An int element that already equals keep is left unchanged.
      if ((*to->Ints())[t] != keep) (*to->Ints())[t] = (*from->Ints())[s];
    } else {
      (*to->Texts())[t] = std::make_shared<std::string>(*(*from->Texts())[s]);
    }
  }
}

void AddTailArray(std::string_view first, std::string_view second, CRPInstancGrp* group) {
  CVarEntry* to = FindOrWarn(first, group);
  if (to == nullptr) return;
  CVarEntry* from = FindOrWarn(second, group);
  if (from == nullptr) return;
  if (to->Kind() != from->Kind() || !to->IsArray()) return;
  // If the combined count would exceed kMaxArrayCount, nothing is appended and no box is shown.
  if (int32_t{to->Count()} + from->Count() > kMaxArrayCount) return;
  if (to->Kind() == VarKind::IntArray) {
    std::vector<int32_t> tail = *from->Ints();  // the same array may be named twice
    // Appending from a copy matters because inserting a vector's own range while it grows could
    // invalidate the source iterators.
    to->Ints()->insert(to->Ints()->end(), tail.begin(), tail.end());
  } else {
    std::vector<TextStorage> tail;
    // Each appended text is duplicated, so the two arrays do not share strings.
    for (const TextStorage& t : *from->Texts()) tail.push_back(std::make_shared<std::string>(*t));
    to->Texts()->insert(to->Texts()->end(), tail.begin(), tail.end());
  }
}

void SetCharVar(std::string_view name, int32_t position, const std::string& character, CRPInstancGrp* group) {
  // A negative position changes nothing.
  if (position < 0) return;
  CVarEntry* entry = FindVarEntry(name, group);
  if (entry == nullptr) return;
  std::string* text = TextOf(*entry, name, group, "SETCHAR_VAR: Index out of range");
  // A position at or past the end of the text changes nothing, as does a name that is neither a
  // text nor an in-range text element.
  if (text == nullptr || static_cast<size_t>(position) >= text->size()) return;
  // An empty character cuts the text at the position, so "hello" at 2 becomes "he"; otherwise only
  // the first byte is used, so "x" gives "hexlo".
  if (character.empty()) text->resize(static_cast<size_t>(position));
  else (*text)[static_cast<size_t>(position)] = character[0];
}
