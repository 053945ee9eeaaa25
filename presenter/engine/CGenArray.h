// Script variables: typed, named entries kept in sorted tables. One table
// holds the global variables and the built-in functions of the expression
// language; every group instance has its own table, and every group
// definition keeps its declarations in one.
//
// Names compare without regard to ASCII case until the script asks for exact
// names (STRICTVARNAME); from then on every table compares bytes exactly, and
// every live table is sorted again at the switch so that names filed under
// the old order are still found.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "RPValue.h"

class CRPInstancGrp;

enum class VarKind : uint8_t { Integer = 0, Text = 1, IntArray = 2, TextArray = 3, Builtin = 4 };

// A built-in function of the expression language: the number of arguments
// and their values (numbers, or references to texts), one value back.
using BuiltinFunction = int32_t (*)(int32_t count, const RPValue* args);

using TextStorage = std::shared_ptr<std::string>;
using IntArrayStorage = std::shared_ptr<std::vector<int32_t>>;
using TextArrayStorage = std::shared_ptr<std::vector<TextStorage>>;

// Arrays hold 1 to 32767 elements.
constexpr int32_t kMaxArrayCount = 32767;
bool IsValidArrayCount(int64_t count);

// A reference to the storage of an array variable, as an expression value.
class CArrayRef : public CRPPayload {
 public:
  IntArrayStorage ints;
  TextArrayStorage texts;
};

class CVarEntry {
 public:
  static std::unique_ptr<CVarEntry> MakeInteger(std::string name, RPValue value);
  static std::unique_ptr<CVarEntry> MakeText(std::string name, std::string text);
  // Arrays longer than 32767 elements keep their first 32767.
  static std::unique_ptr<CVarEntry> MakeIntArray(std::string name, std::vector<int32_t> values);
  static std::unique_ptr<CVarEntry> MakeTextArray(std::string name, const std::vector<std::string>& texts);
  static std::unique_ptr<CVarEntry> MakeBuiltin(std::string name, BuiltinFunction function);
  // A declaration bound to creation parameter number: its name ends in "!",
  // its kind says what the variable becomes (a text count of 0 for arrays).
  static std::unique_ptr<CVarEntry> MakeBinding(std::string nameWithBang, VarKind kind, int32_t parameter);

  const std::string& Name() const { return m_name; }
  VarKind Kind() const { return m_kind; }
  bool IsArray() const { return m_kind == VarKind::IntArray || m_kind == VarKind::TextArray; }
  // The element count of an array; 0 for the other kinds.
  int16_t Count() const;
  // The parameter number of a binding declaration; -1 for the others.
  int32_t Parameter() const { return m_parameter; }

  // The value field as an expression sees it: an integer variable's value
  // (a number or a reference), a reference to a text or an array, 0 for a
  // built-in.
  RPValue AsValue() const;

  RPValue& Value() { return m_value; }
  const RPValue& Value() const { return m_value; }
  const TextStorage& Text() const { return m_text; }
  const IntArrayStorage& Ints() const { return m_ints; }
  const TextArrayStorage& Texts() const { return m_texts; }
  BuiltinFunction Function() const { return m_function; }

  // The element of an array as a value: a number, or a reference to the
  // element's text; the index must lie inside the array.
  RPValue ElementValue(int32_t index) const;
  bool InRange(int32_t index) const { return index >= 0 && index < Count(); }

  // Turns the entry into a text variable holding a copy of the text (what it
  // held before is released).
  void BecomeText(std::string text);

 private:
  CVarEntry(std::string name, VarKind kind) : m_name(std::move(name)), m_kind(kind) {}

  std::string m_name;
  VarKind m_kind;
  RPValue m_value;  // integer variables
  TextStorage m_text;
  IntArrayStorage m_ints;
  TextArrayStorage m_texts;
  BuiltinFunction m_function = nullptr;
  int32_t m_parameter = -1;
};

class CGenArray {
 public:
  CGenArray();
  explicit CGenArray(std::unique_ptr<CVarEntry> entry);
  ~CGenArray();
  CGenArray(const CGenArray&) = delete;
  CGenArray& operator=(const CGenArray&) = delete;

  // Files the entry in name order. An entry of the same name and kind keeps
  // its value and the new one is dropped; one of another kind stays too, and
  // the box "Variable %s of a different type already defined" says so.
  // Returns the index of the entry that now holds the name, or -1.
  int32_t Insert(std::unique_ptr<CVarEntry> entry);
  void Remove(std::string_view name);
  // The index of the entry; -1 when absent, -2 for a numeric name. An element
  // reference is looked up by its base name.
  int32_t Find(std::string_view name) const;
  CVarEntry* GetEntry(int32_t index) const;
  BuiltinFunction FindFunction(std::string_view name) const;
  // The value field of the entry; the number -1 for the index -1.
  RPValue GetVal(int32_t index) const;
  // Element number element of the array at index (the fatal index error when
  // it lies outside).
  RPValue GetVal(int32_t index, int32_t element) const;
  // Assigns a value text by name in this table, in the group's context:
  // integers read it as an expression, texts by the text rule. A negative
  // result when the name has no entry here (-1, or -2 for a numeric name),
  // or -3 when it names a whole array or a built-in (nothing changes).
  int32_t SetVal(std::string_view name, const std::string& valueText, CRPInstancGrp* group);
  void Clear();

  int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }

  // Exact names from now on (the program only ever switches on; tests switch
  // back). Every live table is sorted again under the new order.
  static void SetStrictNames(bool strict);
  static bool StrictNames();
  // Negative, 0 or positive under the comparison in force.
  static int CompareNames(std::string_view a, std::string_view b);

 private:
  void Resort();

  std::vector<std::unique_ptr<CVarEntry>> m_entries;
};

// True for a text that reads as a decimal integer and prints back to exactly
// the same text ("12", "-5"; not "007", "+5" or "-0").
bool IsNumericName(std::string_view text, int32_t* value = nullptr);
// The part of a name before its first "[" when the name ends in "]" (an
// element reference); else the whole name.
std::string_view BaseName(std::string_view name);
bool IsElementRef(std::string_view name);
