/*
 * Turns a parsed object section into objects: literal values sit in a template object through
 * named field targets, while each slot member holds -1 or the number of the creation parameter
 * that replaces the value. SlotCell decides which source wins, and the Copy helpers read and
 * type-check one value at a time. List fields also consult per-element sources, which are kept by
 * the address of the field's slot member. CopyParameters fills the base fields and the rectangle
 * shifted by the group's offset, while the sub-group block builds a whole group instance with its
 * own parameter block.
 */
#include "CRPObjectParam.h"

#include <algorithm>
#include <charconv>

#include "CRPErrorManager.h"
#include "CRPInstancGrp.h"
#include "RPNumbers.h"
#include "RPStrings.h"
#include "StringTable.h"
#include "ValueTypes.h"

namespace {
// Location names handed to ParamTypeError, so an error tells which copy path met the wrong type.
constexpr const char* kCopyMacro = "COPY_PARAMETER macro";
constexpr const char* kCopyParameters = "CopyParameters function";
constexpr const char* kSubGroup = "Sub-group";

// Types whose cells give a number through GetNumber; every copy of a number field accepts any of
// the four, whatever the field's declared type.
bool IsNumberType(uint16_t type) {
  return type == kTypeChar || type == kTypeShort || type == kTypeLong || type == kTypeBool;
}

// Offset plus value, or -1 for the value -1 (an edge left unset).
int32_t Place(int32_t offset, int32_t value) { return value == -1 ? -1 : SaturatingAdd(offset, value); }
}  // namespace

// ---- Field targets ------------------------------------------------------------

bool CFieldTarget::SetNumber(int32_t value) {
  // Narrowing is by static_cast: 300 stored into a uint8_t member becomes 44, and 70000 stored
  // into an int16_t member becomes 4464.
  if (auto* p = std::get_if<int32_t*>(&m_target)) **p = value;
  else if (auto* p16 = std::get_if<int16_t*>(&m_target)) **p16 = static_cast<int16_t>(value);
  else if (auto* p8 = std::get_if<uint8_t*>(&m_target)) **p8 = static_cast<uint8_t>(value);
  else return false;
  return true;
}

// Text and list targets read as 0, so a returned 0 does not prove the target holds a number.
int32_t CFieldTarget::GetNumber() const {
  if (auto* p = std::get_if<int32_t*>(&m_target)) return **p;
  if (auto* p16 = std::get_if<int16_t*>(&m_target)) return **p16;
  if (auto* p8 = std::get_if<uint8_t*>(&m_target)) return **p8;
  return 0;
}

// Each typed getter returns null unless the variant holds exactly that pointer type.
std::string* CFieldTarget::Text() const {
  auto* p = std::get_if<std::string*>(&m_target);
  return p ? *p : nullptr;
}

std::vector<int32_t>* CFieldTarget::Numbers() const {
  auto* p = std::get_if<std::vector<int32_t>*>(&m_target);
  return p ? *p : nullptr;
}

std::vector<std::string>* CFieldTarget::Texts() const {
  auto* p = std::get_if<std::vector<std::string>*>(&m_target);
  return p ? *p : nullptr;
}

// ---- The base block -----------------------------------------------------------

CRPObjectParam::CRPObjectParam(std::unique_ptr<CRPObject> templateObject) : m_template(std::move(templateObject)) {
  // A null template is replaced by a plain object, so the field targets below and every later copy
  // have members to point at.
  if (!m_template) m_template = std::make_unique<CRPObject>();
  // Both base fields are typed Bool although the members are 32-bit; registering Status first
  // fixes their order in Fields().
  AddField("Status", &m_template->m_status, &m_statusSlot, kTypeBool);
  AddField("Active", &m_template->m_active, &m_activeSlot, kTypeBool);
}

CRPObjectParam::~CRPObjectParam() = default;

void CRPObjectParam::AddField(std::string_view key, CFieldTarget target, int16_t* indexSlot, uint16_t type) {
  // Re-registering a key retargets the existing entry instead of adding a second one that
  // FindField would never reach.
  if (CParamField* field = FindField(key)) {
    field->target = target;
    field->indexSlot = indexSlot;
    field->type = type;
    return;
  }
  m_fields.push_back({std::string(key), target, indexSlot, type});
}

CParamField* CRPObjectParam::FindField(std::string_view key) {
  // A linear scan in registration order; since AddField keeps keys unique, the first match is the
  // only one.
  for (CParamField& field : m_fields)
    if (field.key == key) return &field;
  return nullptr;
}

const CParamCell* CRPObjectParam::SlotCell(int16_t slot, const CParamBlock* parameters, uint16_t expectedType,
                                           const char* location) {
  // A slot of -1, or a creation without a parameter block, means the template value stands and no
  // type check is made.
  if (slot < 0 || parameters == nullptr) return nullptr;
  const CParamCell* cell = parameters->GetAt(slot);
  // A slot past the end of the block is reported with kTypeCount as the found type; the null
  // return then sends the caller to the template value.
  if (cell == nullptr) ParamTypeError(expectedType, kTypeCount, location);
  return cell;
}

int32_t CRPObjectParam::CopyNumberField(int16_t slot, uint16_t fieldType, const CParamBlock* parameters,
                                        int32_t templateValue) {
  const CParamCell* cell = SlotCell(slot, parameters, fieldType, kCopyMacro);
  if (cell == nullptr) return templateValue;
  if (!IsNumberType(cell->Type())) {
    ParamTypeError(fieldType, cell->Type(), kCopyMacro);
    return templateValue;
  }
  return cell->GetNumber();
}

std::string CRPObjectParam::CopyTextField(int16_t slot, const CParamBlock* parameters,
                                          const std::string& templateValue) {
  const CParamCell* cell = SlotCell(slot, parameters, kTypeString, kCopyMacro);
  if (cell == nullptr) return templateValue;
  if (cell->Type() != kTypeString) {
    ParamTypeError(kTypeString, cell->Type(), kCopyMacro);
    return templateValue;
  }
  // A String cell without text yields an empty string, not the template's text.
  return cell->GetText() ? *cell->GetText() : std::string();
}

int32_t CRPObjectParam::CopyCoordinate(int16_t slot, const CParamBlock* parameters, int32_t templateValue,
                                       uint16_t expectedType, const char* location) {
  const CParamCell* cell = SlotCell(slot, parameters, expectedType, location);
  if (cell == nullptr) return templateValue;
  // Text is read with ReadDecimal, so a String parameter such as "120" can place an object; a
  // String cell with no text gives 0, not the template value.
  if (cell->Type() == kTypeString) return cell->GetText() ? ReadDecimal(*cell->GetText()) : 0;
  if (!IsNumberType(cell->Type())) {
    ParamTypeError(expectedType, cell->Type(), location);
    return templateValue;
  }
  return cell->GetNumber();
}

// ---- List fields ----------------------------------------------------------------

CListElementSources* CRPObjectParam::ElementSources(const int16_t* slot) {
  // The key is the slot member's address, so only the field's own slot, not a copy of its value,
  // finds these sources later; operator[] creates an empty entry on first use.
  if (slot == nullptr) return nullptr;
  return &m_elementSources[slot];
}

const CListElementSources* CRPObjectParam::FindElementSources(const int16_t& slot) const {
  // Entries that ElementSources created but nothing filled count as absent, so the template list
  // is returned unchanged.
  auto it = m_elementSources.find(&slot);
  return it == m_elementSources.end() || it->second.Empty() ? nullptr : &it->second;
}

namespace {
bool IsNumberListType(uint16_t type) {
  return type == kTypeCharList || type == kTypeShortList || type == kTypeLongList || type == kTypeBoolList;
}

// A number element of a list from creation parameter k.
int32_t ElementNumber(int16_t parameter, uint16_t elementType, const CParamBlock* parameters, int32_t templateValue) {
  // Elements go through CopyCoordinate, so a decimal String is accepted as a number element as
  // well.
  return CRPObjectParam::CopyCoordinate(parameter, parameters, templateValue, elementType, kCopyMacro);
}

std::string ElementText(int16_t parameter, const CParamBlock* parameters, const std::string& templateValue) {
  return CRPObjectParam::CopyTextField(parameter, parameters, templateValue);
}

// The template's list with the elements and the repeat that creation
// parameters supply; the repeat count is kept to what a list may hold.
template <class T, class ReadElement>
std::vector<T> FillElements(const CListElementSources& sources, const CParamBlock* parameters, std::vector<T> list,
                            T repeatValue, ReadElement readElement) {
  // Element indexes beyond the template list are ignored rather than growing it.
  for (const CListElementSources::Element& element : sources.elements)
    if (element.index < list.size()) list[element.index] = readElement(element.parameter, list[element.index]);
  // A repeat with only literal parts is left as the template holds it; it is rebuilt only when a
  // parameter gives its count or its value.
  if (sources.hasRepeat && (sources.repeatCountParameter >= 0 || sources.repeatValueParameter >= 0)) {
    int32_t count = sources.repeatCount;
    if (sources.repeatCountParameter >= 0)
      count = ElementNumber(sources.repeatCountParameter, kTypeLong, parameters, count);
    // The count is clamped so the list never passes kMaxListElements: with 3 elements before the
    // repeat and a parameter count of 40000, the count becomes 32764 and the list 32767 long. A
    // negative count becomes 0, and a repeatFrom beyond the limit allows no copies.
    const auto room = static_cast<int64_t>(CRPObjectParam::kMaxListElements) - static_cast<int64_t>(sources.repeatFrom);
    count = static_cast<int32_t>(std::clamp<int64_t>(count, 0, std::max<int64_t>(room, 0)));
    if (sources.repeatValueParameter >= 0) repeatValue = readElement(sources.repeatValueParameter, repeatValue);
    // The template's elements from the repeat onward are dropped before the new copies are
    // appended; a list shorter than repeatFrom is kept whole.
    list.resize(std::min(list.size(), sources.repeatFrom));
    list.insert(list.end(), static_cast<size_t>(count), repeatValue);
  }
  return list;
}
}  // namespace

std::vector<int32_t> CRPObjectParam::CopyNumberList(const int16_t& slot, uint16_t fieldType,
                                                    const CParamBlock* parameters,
                                                    const std::vector<int32_t>& templateValue) const {
  // A whole list supplied by parameter k replaces the template list entirely, and element sources
  // are not consulted.
  if (const CParamCell* cell = SlotCell(slot, parameters, fieldType, kCopyMacro)) {
    // A number-list cell that holds no vector is also a type error, reported with the cell's own
    // type.
    if (!IsNumberListType(cell->Type()) || cell->GetNumbers() == nullptr) {
      ParamTypeError(fieldType, cell->Type(), kCopyMacro);
      return templateValue;
    }
    return *cell->GetNumbers();
  }
  const CListElementSources* sources = FindElementSources(slot);
  // Without a parameter block no element can be read, so the template list is returned as is.
  if (sources == nullptr || parameters == nullptr) return templateValue;
  // The element type: Char for a CharList, and so on.
  const auto elementType = static_cast<uint16_t>(fieldType - (kTypeCharList - kTypeChar));
  // The literal repeat value comes from the sources. Each element parameter is checked against the
  // element type, which the line above finds by assuming each list type lies as far from its
  // element type as CharList does from Char.
  return FillElements<int32_t>(*sources, parameters, templateValue, sources->repeatNumber,
                               [&](int16_t parameter, int32_t value) {
                                 return ElementNumber(parameter, elementType, parameters, value);
                               });
}

std::vector<std::string> CRPObjectParam::CopyTextList(const int16_t& slot, const CParamBlock* parameters,
                                                      const std::vector<std::string>& templateValue) const {
  // Text lists follow the same order: a whole StringList parameter first, then the per-element
  // sources, then the template.
  if (const CParamCell* cell = SlotCell(slot, parameters, kTypeStringList, kCopyMacro)) {
    if (cell->Type() != kTypeStringList || cell->GetTexts() == nullptr) {
      ParamTypeError(kTypeStringList, cell->Type(), kCopyMacro);
      return templateValue;
    }
    return *cell->GetTexts();
  }
  const CListElementSources* sources = FindElementSources(slot);
  if (sources == nullptr || parameters == nullptr) return templateValue;
  return FillElements<std::string>(*sources, parameters, templateValue, sources->repeatText,
                                   [&](int16_t parameter, const std::string& value) {
                                     return ElementText(parameter, parameters, value);
                                   });
}

// ---- Objects ----------------------------------------------------------------------

CRPObject* CRPObjectParam::CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                                        CRPInstancGrp* group) {
  // The base block makes a plain object on the heap and does not call Init.
  auto* object = new CRPObject();
  CopyParameters(*object, xOffset, yOffset, parameters, group);
  return object;
}

void CRPObjectParam::CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset,
                                    const CParamBlock* parameters, CRPInstancGrp* group) {
  const CRPObject& t = *m_template;
  object.m_group = group;
  // The id always comes from the template; no parameter slot can change it.
  object.m_id = t.m_id;
  object.m_active = CopyNumberField(m_activeSlot, kTypeBool, parameters, t.m_active);
  object.m_status = CopyNumberField(m_statusSlot, kTypeBool, parameters, t.m_status);

  // Positions default to the template's left and top, and may come as Char, Short, Long, Bool or
  // decimal String parameters.
  const int32_t x = CopyCoordinate(m_xSlot, parameters, t.m_left, kTypeLong, kCopyParameters);
  const int32_t y = CopyCoordinate(m_ySlot, parameters, t.m_top, kTypeLong, kCopyParameters);

  // The template's right and bottom are its position plus its size; for a
  // position written as a parameter the template's position is 0.
  auto edge = [&](int16_t sizeSlot, int16_t positionSlot, int32_t position, int32_t templateEdge,
                  int32_t templatePosition) {
    // With a size parameter the edge is position plus size, the default size being the template's
    // edge minus its position; with position -1 the size alone becomes the edge.
    if (sizeSlot >= 0) {
      int32_t size = CopyCoordinate(sizeSlot, parameters, SaturatingSub(templateEdge, templatePosition), kTypeLong,
                                    kCopyParameters);
      return position == -1 ? size : SaturatingAdd(position, size);
    }
    // Without a size parameter the template's width is kept: left 10 and right 50 with no x slot
    // give base 40 and right 10 + 40 = 50, while with an x slot (template left 0, right 40) and x
    // 30 the right is 70.
    int32_t base = positionSlot >= 0 ? templateEdge : SaturatingSub(templateEdge, templatePosition);
    return SaturatingAdd(base, position);
  };
  const int32_t right = edge(m_widthSlot, m_xSlot, x, t.m_right, t.m_left);
  const int32_t bottom = edge(m_heightSlot, m_ySlot, y, t.m_bottom, t.m_top);

  // The group offset is applied last and spares -1 edges: with offset 100, the edges 10 and 50
  // become 110 and 150.
  object.m_left = Place(xOffset, x);
  object.m_top = Place(yOffset, y);
  object.m_right = Place(xOffset, right);
  object.m_bottom = Place(yOffset, bottom);
  // The saved flag starts equal to the active flag just copied, so an Active value from a
  // parameter also becomes the saved state.
  object.m_savedActive = object.m_active;
}

// ---- Sub-groups ---------------------------------------------------------------

CRPInstancGrpParam::CRPInstancGrpParam(int16_t parameterListSlot, std::unique_ptr<CRPInstancGrp> templateGroup)
    : CRPObjectParam(std::move(templateGroup)), m_parameterListSlot(parameterListSlot) {
  // InitOnCall is registered only when the template is a group; with any other template
  // CreateObject below returns null.
  if (CRPInstancGrp* group = TemplateGroup()) AddField("InitOnCall", &group->m_initOnCall, &m_initOnCallSlot, kTypeBool);
}

CRPInstancGrp* CRPInstancGrpParam::TemplateGroup() const {
  return m_template ? m_template->AsGroup() : nullptr;
}

CRPObject* CRPInstancGrpParam::CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                                            CRPInstancGrp* group) {
  CRPInstancGrp* t = TemplateGroup();
  if (t == nullptr) return nullptr;
  auto flag = [&](int16_t slot, int32_t templateValue) {
    // Group flags go through CopyCoordinate, so unlike the base block they also accept a decimal
    // String, and their errors are reported under "Sub-group".
    return CopyCoordinate(slot, parameters, templateValue, kTypeBool, kSubGroup);
  };
  const int32_t initOnCall = flag(m_initOnCallSlot, t->m_initOnCall);
  const int32_t active = flag(m_activeSlot, t->m_active);
  const int32_t status = flag(m_statusSlot, t->m_status);
  const int32_t x = CopyCoordinate(m_xSlot, parameters, t->m_left, kTypeLong, kSubGroup);
  const int32_t y = CopyCoordinate(m_ySlot, parameters, t->m_top, kTypeLong, kSubGroup);
  // A group has no size of its own: the size slots only have their types checked.
  CopyCoordinate(m_widthSlot, parameters, 0, kTypeLong, kSubGroup);
  CopyCoordinate(m_heightSlot, parameters, 0, kTypeLong, kSubGroup);

  // By default the instance shares the template's creation parameters; a ParamList parameter
  // replaces the whole block.
  std::shared_ptr<CParamBlock> values = t->CreationParameters();
  if (const CParamCell* cell = SlotCell(m_parameterListSlot, parameters, kTypeParamList, kSubGroup)) {
    if (cell->Type() != kTypeParamList) {
      ParamTypeError(kTypeParamList, cell->Type(), kSubGroup);
      return nullptr;
    }
    values = cell->GetBlock();
    const int32_t count = values ? values->GetCount() : 0;
    CGroupDefinition* definition = t->GetDefinition();
    // The supplied block must hold exactly as many parameters as the definition declares, a
    // missing block counting as 0; otherwise an error box is shown, the application is asked to
    // quit and null is returned.
    if (definition == nullptr || count != definition->m_paramCount) {
      CRPErrorManager::ShowMessage(kMbOk | kMbIconExclamation, kStrNbParametersError, kStrErreur);
      QuitApplication(0);
      return nullptr;
    }
  }

  // The position goes through SaturatingAdd, so a sum past the 32-bit range stops at the limit.
  auto* instance = new CRPInstancGrp(t->m_id, t->DefinitionRef(), SaturatingAdd(xOffset, x), SaturatingAdd(yOffset, y),
                                     initOnCall, active, status, std::move(values));
  instance->SetFather(group);
  return instance;
}
