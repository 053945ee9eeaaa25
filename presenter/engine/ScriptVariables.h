// Reading and writing variables by name: the scope walk from a group
// outward to the global table, element references, the text rule, the copy
// of a group declaration into an instance, and the array edits of the system
// commands. Every reader of variables goes through these.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "CGenArray.h"

class CParamBlock;
class CRPInstancGrp;

// The global table of the running program (null before it exists).
CGenArray* GlobalVariables();
void SetGlobalVariables(CGenArray* table);

// Walks the group, then the groups that enclose it, then the global table:
// the first table that holds the name, with its index. When none does, the
// global table with its Find result (-1, or -2 for a numeric name); null
// when no global table exists.
CGenArray* LookupVar(std::string_view name, CRPInstancGrp* group, int32_t& index);
// The entry LookupVar finds, or null; the lookup's index goes to *index.
CVarEntry* LookupEntry(std::string_view name, CRPInstancGrp* group, int32_t* index = nullptr);
// The entry LookupVar finds; a missing variable is fatal ("%s not found").
CVarEntry* FindVarEntry(std::string_view name, CRPInstancGrp* group);

// An integer variable's value (a number or a reference); the element for an
// element reference to an array (an integer, or a reference to the text of
// a text-array element); the value field for the other kinds.
RPValue GetValInt(std::string_view name, CRPInstancGrp* group);
// Integers (and references) are stored; an element of an integer array is
// set; texts and text-array elements receive the decimal text.
void SetValInt(std::string_view name, CRPInstancGrp* group, const RPValue& value);
// A copy of a text variable or text-array element; the decimal text of an
// integer or integer-array element.
std::string GetValTxt(std::string_view name, CRPInstancGrp* group);
// A text-array element receives a copy; any other variable becomes a text
// variable holding a copy.
void SetValTxt(std::string_view name, CRPInstancGrp* group, const std::string& text);

// Splits name[expression] into the base name and the value of the index
// expression (brackets may nest inside it), evaluated in the group context.
// False for a text that is no element reference.
bool ParseArrayRef(std::string_view reference, std::string& baseName, int32_t& index, CRPInstancGrp* group);
// The index of an element reference to the entry's array, checked against
// its count: outside it the index error with the operation's text. False
// when the reference is no element reference or the index is outside.
bool ResolveElementIndex(const CVarEntry& entry, std::string_view reference, CRPInstancGrp* group,
                         std::string_view operation, int32_t& index);

// The text an assignment gives a text: the text of the text variable (or
// text-array element) the value text names, else the value text itself.
std::string ApplyTextRule(const std::string& valueText, CRPInstancGrp* group, std::string_view operation);

// The decimal text of a number, the text of a text reference, "0" otherwise.
std::string ValueToText(const RPValue& value);

// A group instance's variable from a declaration: the declared value, or for
// a name ending in "!" the creation parameter it names (a copy of it; a
// parameter of the wrong type is the fatal parameter type error).
std::unique_ptr<CVarEntry> CopyVar(const CVarEntry& declaration, const CParamBlock* parameters);

// The array edits of the system commands. Names are resolved from the group
// outward; an unknown name warns and nothing changes.
// Target elements from the start index on receive the source elements from
// 0 on (integer targets only where they differ from keep); a negative start
// reports the index error and writes nothing.
void ReplaceArray(std::string_view target, std::string_view source, int32_t start, int32_t keep,
                  CRPInstancGrp* group);
// Appends the second array's elements to the first (arrays of one kind; at
// most 32767 elements in all, else nothing changes).
void AddTailArray(std::string_view first, std::string_view second, CRPInstancGrp* group);
// Replaces the character at position of a text variable or text-array
// element by the first character of the text; a position outside the text
// changes nothing, an empty text cuts the text there.
void SetCharVar(std::string_view name, int32_t position, const std::string& character, CRPInstancGrp* group);
