/*
 * Carries out the verify action's checks. The method table binds scene classes to handlers. The
 * handlers for interior nodes, shaders, shapes and skin shapes report faults, and those for nodes
 * then call the standard traversal so the walk goes on. Error and Warning count each message
 * before passing it to Report, which formats it and writes it to the output stream when one is
 * set. PreApply clears both counters, so the counts cover a single Apply.
 */
#include "ZVerifyAction.h"

#include <cinttypes>
#include <cstdio>

#include "ZCustomShader.h"
#include "ZDefaultTraversal.h"
#include "ZNode.h"
#include "ZScnUnit.h"
#include "ZShape.h"
#include "ZSimpleShader.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZVerifyAction, ZAction, CLSID_ZVerifyAction, g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZVerifyAction)
  ZUV_INTERFACE_ENTRY(IZVerifyAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZAction, IZVerifyAction)
  ZUV_INTERFACE_ENTRY_IID(IID_IZTypedObject, IZVerifyAction)
ZUV_END_INTERFACE_MAP()

HRESULT ZVerifyAction::PreApply(ZContainer*) {
  m_errorCount = 0;
  m_warningCount = 0;
  return S_OK;
}

// vsnprintf returns the length the whole message would have had, not the length that fit. A
// 1500-character message gives n = 1500 and is cut to the 1023 characters stored before the
// terminator, which is not written. A zero or negative result (an empty message or a formatting
// failure) writes nothing. With no stream set, it returns before formatting, after Error or
// Warning has already counted the message.
void ZVerifyAction::Report(const char* format, va_list args) {
  if (!m_output) return;
  char buffer[1024];
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n <= 0) return;
  uint32_t length = static_cast<uint32_t>(n) < sizeof buffer ? static_cast<uint32_t>(n)
                                                             : uint32_t{sizeof buffer - 1};
  m_output->Write(buffer, length, nullptr);
}

void ZVerifyAction::Error(const char* format, ...) {
  ++m_errorCount;
  va_list args;
  va_start(args, format);
  Report(format, args);
  va_end(args);
}

void ZVerifyAction::Warning(const char* format, ...) {
  ++m_warningCount;
  va_list args;
  va_start(args, format);
  Report(format, args);
  va_end(args);
}

// Used for the indented follow-up lines of an error; no counter changes.
void ZVerifyAction::Detail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Report(format, args);
  va_end(args);
}

namespace {

// The cast relies on these handlers being run by a ZVerifyAction, as the method table at the end
// arranges.
ZVerifyAction* VerifyActionOf(ZActionBase* base) { return static_cast<ZVerifyAction*>(base); }

const char* ClassNameOf(ZContainer* container) { return container->GetClass()->GetClassName(); }

uintptr_t AddressOf(const void* container) { return reinterpret_cast<uintptr_t>(container); }

// The name of the field `name` as its descriptor gives it.
const char* FieldNameOf(ZContainer* container, const char* name) {
  // Falls back to the name passed in when the container's class has no descriptor for it.
  const ZFieldDescriptor* field = container->GetContainerClass()->FindField(name);
  return field ? field->GetName() : name;
}

// Calls visit(i, j, e[i], e[j]) for every pair i < j of non-null elements.
template <class T, class Visit>
void ForEachPair(const ZMField<T*>& elements, Visit visit) {
  // Visits at most n(n-1)/2 index pairs: for four non-null elements, (0,1), (0,2), (0,3), (1,2),
  // (1,3) and (2,3). A null at either position skips the pair. i and j stay the positions in the
  // field, so reports name the original slots.
  const uint32_t n = elements.GetCount();
  for (uint32_t i = 0; i < n; ++i) {
    if (!elements[i]) continue;
    for (uint32_t j = i + 1; j < n; ++j) {
      if (elements[j]) visit(i, j, elements[i], elements[j]);
    }
  }
}

// Reports every pair of elements that are the same container.
template <class T>
void CheckDuplicateReferences(ZVerifyAction* self, ZContainer* owner, const char* fieldName,
                              const ZMField<T*>& elements) {
  const char* field = FieldNameOf(owner, fieldName);
  ForEachPair(elements, [&](uint32_t i, uint32_t j, ZContainer* first, ZContainer* second) {
    // Identity is by pointer: one container at slots 0, 2 and 5 gives three errors, for (0,2),
    // (0,5) and (2,5).
    if (first != second) return;
    self->Error("ERROR: Duplicate reference at field '%s' of %s container @ %016" PRIxPTR
                "  ([%u] == [%u]) \n",
                field, ClassNameOf(owner), AddressOf(owner), i, j);
    self->Detail("       (Referenced object: %s container @ %016" PRIxPTR ")\n",
                 ClassNameOf(first), AddressOf(first));
  });
}

// Reports every pair of attributes of the same class, or of classes one of
// which derives from the other: a shader applies one attribute of a kind.
template <class T>
void CheckDuplicateTypes(ZVerifyAction* self, ZContainer* owner, const char* fieldName,
                         const ZMField<T*>& elements) {
  const char* field = FieldNameOf(owner, fieldName);
  ForEachPair(elements, [&](uint32_t i, uint32_t j, ZContainer* first, ZContainer* second) {
    ZuvClass* firstClass = first->GetClass();
    ZuvClass* secondClass = second->GetClass();
    const char* kind = nullptr;
    // Relatedness is tested both ways, so the order of the two attributes in the field does not
    // matter; unrelated classes produce no report.
    if (firstClass == secondClass) {
      kind = "same";
    } else if (secondClass->IsKindOf(firstClass) || firstClass->IsKindOf(secondClass)) {
      kind = "derived";
    } else {
      return;
    }
    self->Error("ERROR: Duplicate instances of %s type at field '%s' of %s container @ %016" PRIxPTR
                "  ([%u] == [%u]) \n",
                kind, field, ClassNameOf(owner), AddressOf(owner), i, j);
    self->Detail("       (Referenced Object1: %s container @ %016" PRIxPTR ")\n",
                 ClassNameOf(first), AddressOf(first));
    self->Detail("       (Referenced Object2: %s container @ %016" PRIxPTR ")\n",
                 ClassNameOf(second), AddressOf(second));
  });
}

template <class Shader>
void CheckAttributes(ZActionBase* action, Shader* shader) {
  ZVerifyAction* self = VerifyActionOf(action);
  // Both checks run over the same field: a container listed twice yields one duplicate-reference
  // error and also one same-type error.
  CheckDuplicateReferences(self, shader, "Attributes", shader->m_Attributes);
  CheckDuplicateTypes(self, shader, "Attributes", shader->m_Attributes);
}

}  // namespace

HRESULT ZuvVerifyContainer(ZActionBase*, ZContainer*) { return S_OK; }

HRESULT ZuvVerifyInteriorNode(ZActionBase* action, ZContainer* container) {
  auto* node = static_cast<ZInteriorNode*>(container);
  // Checked before the traversal, so a node's duplicate children are reported ahead of any fault
  // found inside them.
  CheckDuplicateReferences(VerifyActionOf(action), node, "Children", node->m_Children);
  return ZuvActionInteriorNode(action, container);
}

HRESULT ZuvVerifyGroup(ZActionBase* action, ZContainer* container) {
  return ZuvActionGroup(action, container);
}

HRESULT ZuvVerifyCore(ZActionBase* action, ZContainer* container) {
  return ZuvActionCore(action, container);
}

HRESULT ZuvVerifyNode(ZActionBase*, ZContainer*) { return S_OK; }

HRESULT ZuvVerifySimpleShader(ZActionBase* action, ZContainer* container) {
  CheckAttributes(action, static_cast<ZSimpleShader*>(container));
  return S_OK;
}

HRESULT ZuvVerifyCustomShader(ZActionBase* action, ZContainer* container) {
  CheckAttributes(action, static_cast<ZCustomShader*>(container));
  return S_OK;
}

HRESULT ZuvVerifyShape(ZActionBase* action, ZContainer* container) {
  ZVerifyAction* self = VerifyActionOf(action);
  auto* shape = static_cast<ZShape*>(container);
  // The two checks are independent: a shape with neither gets two warnings, and neither warning
  // stops the shape traversal below.
  if (!shape->GetGeometry()) {
    self->Warning("Warning: No geometry attached to shape '%s' @ %016" PRIxPTR "\n",
                  shape->GetName().GetText(), AddressOf(shape));
  }
  if (!shape->GetShader()) {
    self->Warning("Warning: No shader attached to shape '%s' @ %016" PRIxPTR "\n",
                  shape->GetName().GetText(), AddressOf(shape));
  }
  return ZuvActionShape(action, container);
}

HRESULT ZuvVerifySkinShape(ZActionBase* action, ZContainer* container) {
  auto* shape = static_cast<ZSkinShape*>(container);
  // Delegating to ZuvVerifyShape gives a skin shape the shape checks too, after its bones warning.
  if (shape->m_Bones.GetCount() == 0) {
    VerifyActionOf(action)->Warning("Warning: no bones in ZSkinShape node @ %016" PRIxPTR "\n",
                                    AddressOf(shape));
  }
  return ZuvVerifyShape(action, container);
}

ZUV_BEGIN_ACTION_METHODS(ZVerifyAction, CLSID_ZVerifyAction)
  ZUV_ACTION_METHOD(CLSID_ZContainer, ZuvVerifyContainer, 1)
  ZUV_ACTION_METHOD(CLSID_ZInteriorNode, ZuvVerifyInteriorNode, 1)
  ZUV_ACTION_METHOD(CLSID_ZGroup, ZuvVerifyGroup, 1)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvVerifyCore, 1)
  ZUV_ACTION_METHOD(CLSID_ZNode, ZuvVerifyNode, 1)
  ZUV_ACTION_METHOD(CLSID_ZSimpleShader, ZuvVerifySimpleShader, 1)
  ZUV_ACTION_METHOD(CLSID_ZCustomShader, ZuvVerifyCustomShader, 1)
  ZUV_ACTION_METHOD(CLSID_ZShape, ZuvVerifyShape, 1)
  ZUV_ACTION_METHOD(CLSID_ZSkinShape, ZuvVerifySkinShape, 1)
ZUV_END_ACTION_METHODS(ZVerifyAction)
