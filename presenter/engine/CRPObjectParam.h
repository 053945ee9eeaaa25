// Parameter blocks: what an object section of a script fills in. A block
// knows its type's named fields; the parser writes each literal value into
// the block's template object and records, for a value written "#k", that
// creation parameter k of the enclosing group instance supplies it. Inside a
// group definition the block builds a fresh object from the template and the
// instance's parameters each time an instance makes its members.
//
// Edges made from a position plus a size (and a group's offset) stop at the
// 32-bit limits instead of wrapping round.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "CRPObject.h"

class CParamBlock;
class CParamCell;
class CRPInstancGrp;

// Where a literal field value goes: a member of the template object.
class CFieldTarget {
 public:
  CFieldTarget() = default;
  CFieldTarget(int32_t* number) : m_target(number) {}  // NOLINT: targets convert implicitly
  CFieldTarget(int16_t* number) : m_target(number) {}  // NOLINT
  CFieldTarget(uint8_t* number) : m_target(number) {}  // NOLINT
  CFieldTarget(std::string* text) : m_target(text) {}  // NOLINT
  CFieldTarget(std::vector<int32_t>* numbers) : m_target(numbers) {}  // NOLINT
  CFieldTarget(std::vector<std::string>* texts) : m_target(texts) {}  // NOLINT

  // Stores a number (cut to the member's width); false for a target that
  // holds no number.
  bool SetNumber(int32_t value);
  int32_t GetNumber() const;
  std::string* Text() const;
  std::vector<int32_t>* Numbers() const;
  std::vector<std::string>* Texts() const;
  bool IsSet() const { return m_target.index() != 0; }

 private:
  std::variant<std::monostate, int32_t*, int16_t*, uint8_t*, std::string*, std::vector<int32_t>*,
               std::vector<std::string>*>
      m_target;
};

// The parts of a list field that group parameters supply element by
// element: "#k" written as an element takes that element from creation
// parameter k, and the repeat "@n v" that ends a list may take its count
// ("@#k v") or its value ("@n #k") from one. The literal parts of the list
// are in the template, with 0 (or no text) where a parameter goes.
struct CListElementSources {
  struct Element {
    size_t index;
    int16_t parameter;
  };
  std::vector<Element> elements;
  bool hasRepeat = false;
  size_t repeatFrom = 0;             // the elements written before the repeat
  int32_t repeatCount = 0;           // a literal count
  int16_t repeatCountParameter = -1;
  int32_t repeatNumber = 0;          // a literal value
  std::string repeatText;
  int16_t repeatValueParameter = -1;

  bool Empty() const { return elements.empty() && repeatCountParameter < 0 && repeatValueParameter < 0; }
};

// One named field of a block. The key is compared byte for byte.
struct CParamField {
  std::string key;
  CFieldTarget target;
  int16_t* indexSlot = nullptr;  // -1: a literal (in the template); k >= 0: creation parameter k
  uint16_t type = 0;
};

class CRPObjectParam {
 public:
  // Elements a list field keeps at most.
  static constexpr int32_t kMaxListElements = 32767;

  // Takes the template; registers "Status" and then "Active" (Bool fields
  // of the template's status and active flag).
  explicit CRPObjectParam(std::unique_ptr<CRPObject> templateObject);
  virtual ~CRPObjectParam();
  CRPObjectParam(const CRPObjectParam&) = delete;
  CRPObjectParam& operator=(const CRPObjectParam&) = delete;

  // A new object of the block's type made from the template and the
  // creation parameters, placed at the offset (the creating group's
  // position) in that group. The base makes a plain object and does not
  // call Init.
  virtual CRPObject* CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                                  CRPInstancGrp* group);
  // The base fields: group, id, Active, Status, the rectangle and the saved
  // active flag. Derived blocks call it first, then copy their own fields.
  virtual void CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                              CRPInstancGrp* group);

  // A key already in the list gets the new target, slot and type; any other
  // key is appended.
  void AddField(std::string_view key, CFieldTarget target, int16_t* indexSlot, uint16_t type);
  // The first field whose key equals the text byte for byte; null for none.
  CParamField* FindField(std::string_view key);
  const std::vector<CParamField>& Fields() const { return m_fields; }

  CRPObject* Template() const { return m_template.get(); }
  // Hands the template over (at top level the template becomes the object).
  std::unique_ptr<CRPObject> TakeTemplate() { return std::move(m_template); }

  int16_t m_activeSlot = -1;
  int16_t m_xSlot = -1;
  int16_t m_ySlot = -1;
  int16_t m_widthSlot = -1;
  int16_t m_heightSlot = -1;
  int16_t m_statusSlot = -1;

  // The copy rule. The cell of a set slot when parameters are given (a slot
  // beyond the parameters is the type error with "Unknown type"); null when
  // the template supplies the value.
  static const CParamCell* SlotCell(int16_t slot, const CParamBlock* parameters, uint16_t expectedType,
                                    const char* location);
  // A Char or Bool field: parameter k (Char, Short, Long or Bool) or the
  // template's value; another type is the fatal type error for the field's
  // type and "COPY_PARAMETER macro".
  static int32_t CopyNumberField(int16_t slot, uint16_t fieldType, const CParamBlock* parameters,
                                 int32_t templateValue);
  // A text field: parameter k (String) or the template's text.
  static std::string CopyTextField(int16_t slot, const CParamBlock* parameters, const std::string& templateValue);
  // A position or size: parameter k of the types Char, String (read as a
  // decimal number), Short, Long or Bool, or the template's value; another
  // type is the fatal type error for "Long" and the location.
  static int32_t CopyCoordinate(int16_t slot, const CParamBlock* parameters, int32_t templateValue,
                                uint16_t expectedType, const char* location);
  // The copy rule for list fields (the slot is the field's own member, which
  // also finds its element sources). A whole list from parameter k must be a
  // list of numbers (Char, Short, Long or Bool elements) or a StringList;
  // an element (or a repeat count) from parameter k is a number (a decimal
  // text is read as one) in a list of numbers and a String in a list of
  // texts. Another type is the parameter type error for the field's or the
  // element's type.
  std::vector<int32_t> CopyNumberList(const int16_t& slot, uint16_t fieldType, const CParamBlock* parameters,
                                      const std::vector<int32_t>& templateValue) const;
  std::vector<std::string> CopyTextList(const int16_t& slot, const CParamBlock* parameters,
                                        const std::vector<std::string>& templateValue) const;

  // The element sources of the list field whose index slot this is; made
  // empty when asked for the first time. Null for a field without a slot.
  CListElementSources* ElementSources(const int16_t* slot);

 protected:
  std::unique_ptr<CRPObject> m_template;
  std::vector<CParamField> m_fields;
  // By the index slot of each list field that has any.
  std::map<const int16_t*, CListElementSources> m_elementSources;

 private:
  const CListElementSources* FindElementSources(const int16_t& slot) const;
};

// The block of a group instance written inside another group definition.
class CRPInstancGrpParam : public CRPObjectParam {
 public:
  // Takes the template group (a prototype); registers "InitOnCall".
  CRPInstancGrpParam(int16_t parameterListSlot, std::unique_ptr<CRPInstancGrp> templateGroup);

  // A new sub-group instance of the template's definition at the offset plus
  // its own position, with its parent as father.
  CRPObject* CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                          CRPInstancGrp* group) override;

  CRPInstancGrp* TemplateGroup() const;

  int16_t m_parameterListSlot = -1;
  int16_t m_initOnCallSlot = -1;
};
