/*
 * Implements the print action: its class record, its interface map, and a one-row method table
 * whose handler wraps the output stream in a ZTextStream and calls PrintContainer. PrintContainer
 * recurses on its own through container fields and container arrays. It keeps m_path as the stack
 * of open blocks, for cycle detection, and m_indent as the prefix every line starts with. Indent
 * and Undent move the indent length by the step, and SetIndentLength rebuilds the prefix text to
 * match; PreApply resets both before each run.
 */
#include "ZPrintAction.h"

#include <algorithm>

#include "ZFieldDescriptor.h"
#include "ZScnUnit.h"
#include "ZTextStream.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZPrintAction, ZAction, CLSID_ZPrintAction, g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZPrintAction)
  ZUV_INTERFACE_ENTRY(IZPrintAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZPrintAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZPrintAction)
ZUV_END_INTERFACE_MAP()

HRESULT ZPrintAction::PreApply(ZContainer*) {
  // Clears the indent and the path so each apply starts at column 0 with no open blocks.
  SetIndentLength(0);
  m_path.clear();
  return S_OK;
}

HRESULT ZPrintAction::SetIndentStep(uint32_t step) {
  m_indentStep = step;
  return S_OK;
}

HRESULT ZPrintAction::SetArrayLimit(uint32_t limit) {
  m_arrayLimit = limit;
  return S_OK;
}

HRESULT ZPrintAction::SetPrintOption(uint32_t option) {
  m_printOption = option;
  return S_OK;
}

void ZPrintAction::Indent() { SetIndentLength(m_indentLength + m_indentStep); }

void ZPrintAction::Undent() {
  // Clamps at 0 instead of wrapping: with step 2, a length of 3 becomes 1 and a length of 1
  // becomes 0.
  SetIndentLength(m_indentLength > m_indentStep ? m_indentLength - m_indentStep : 0);
}

void ZPrintAction::SetIndentLength(uint64_t length) {
  m_indentLength = length;
  // The text follows the length as far as a string can hold it.
  const uint32_t wanted = static_cast<uint32_t>(std::min<uint64_t>(length, ZString::kMaxLength));
  uint32_t have = m_indent.GetLength();
  // Shrinking chops the text; growing appends spaces in chunks of at most sizeof kSpaces - 1, the
  // literal without its terminator.
  if (wanted < have) {
    m_indent.Chop(wanted);
    return;
  }
  static constexpr char kSpaces[] = "                                                                ";
  while (have < wanted) {
    const uint32_t n = std::min<uint32_t>(wanted - have, sizeof kSpaces - 1);
    m_indent.Extend(kSpaces, n);
    have += n;
  }
}

void ZPrintAction::PrintContainer(ZTextStream& text, ZContainer* container) {
  if (!container) return;
  const char* className = container->GetClass()->GetClassName();
  const void* address = container;
  // Only open blocks are searched: a container shared by two siblings prints in full both times,
  // and only one that is its own ancestor prints as a cycle.
  if (std::find(m_path.begin(), m_path.end(), container) != m_path.end()) {
    text << m_indent << "<cycle> " << className << " @ " << address << zendl;
    return;
  }
  // Pushed before the fields are walked and popped after the closing brace, so m_path matches the
  // nesting at every call.
  m_path.push_back(container);
  text << m_indent << className << " @ " << address << " {" << zendl;
  Indent();
  // The flattened list holds the fields of the class chain, root class
  // first, each class's in declaration order.
  const ZContainerClass* record = container->GetContainerClass();
  for (uint32_t i = 0; i < record->GetFlattenedFieldCount(); ++i) {
    const ZFieldDescriptor* field = record->GetEnumField(i);
    // An index without a descriptor prints nothing.
    if (!field) continue;
    if (field->IsArray()) {
      PrintArray(text, container, static_cast<const ZMFDescriptor*>(field));
      continue;
    }
    text << m_indent << field->GetName() << " = ";
    field->Write(text, container);
    text << zendl;
    // The value line shows the pointer; the target's block follows one level deeper, and a null
    // target adds nothing because PrintContainer returns on null.
    if (field->GetType() == &ZFieldType::c_CtrType) {
      ZContainer* target = nullptr;
      static_cast<const ZSFDescriptor*>(field)->GetValue(container, &target);
      Indent();
      PrintContainer(text, target);
      Undent();
    }
  }
  Undent();
  text << m_indent << "}" << zendl;
  m_path.pop_back();
}

void ZPrintAction::PrintArray(ZTextStream& text, ZContainer* container,
                              const ZMFDescriptor* field) {
  text << m_indent << field->GetName() << " (count = " << field->GetCount(container) << ") ["
       << zendl;
  Indent();
  if (field->GetType() == &ZFieldType::c_CtrType) {
    // The elements are read again each step, as every walk over an array
    // does.
    for (uint32_t j = 0; j < field->GetCount(container); ++j) {
      uint32_t count = 0;
      // ReadField's count output is not used; the element is taken by index from the returned
      // pointer, and the loop stops at GetCount.
      PrintContainer(text, static_cast<ZContainer* const*>(field->ReadField(container, &count))[j]);
    }
    Undent();
  } else {
    text << m_indent;
    field->Write(text, container, m_arrayLimit, m_indent);
    // Undent comes before the newline so that the closing bracket lines up with the array's name
    // line.
    Undent();
    text << zendl;
  }
  text << m_indent << "]" << zendl;
}

HRESULT ZuvPrintContainer(ZActionBase* action, ZContainer* container) {
  auto* self = static_cast<ZPrintAction*>(action);
  IZSequentialStream* output = self->GetOutputStream();
  // With no stream the container is not walked at all, and the apply still reports success.
  if (!output) return S_OK;
  ZTextStream text(output);
  self->PrintContainer(text, container);
  return S_OK;
}

// The single row on ZContainer receives the root; every nested block comes from PrintContainer's
// own recursion.
ZUV_BEGIN_ACTION_METHODS(ZPrintAction, CLSID_ZPrintAction)
  ZUV_ACTION_METHOD(CLSID_ZContainer, ZuvPrintContainer, 1)
ZUV_END_ACTION_METHODS(ZPrintAction)
