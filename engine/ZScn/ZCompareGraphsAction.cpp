/*
 * Runs the comparison as an action over the candidate graph. PreApply seeds both stacks with the
 * root pair, and the method table picks a handler by the candidate's class. The general handler
 * walks a pair's persisted fields and descends into container fields through CompareBelow.
 * CompareBelow pushes each pair before dispatching and pops it after, so a handler always finds
 * its counterpart on top of the reference stack. The test handlers only add an early "equal"
 * answer in front of the general one.
 */
#include "ZCompareGraphsAction.h"

#include "ZAttribute.h"
#include "ZContainerClass.h"
#include "ZFieldDescriptor.h"
#include "ZMField.h"

// Interfaces not listed in this map are looked up in ZAction's map through the chain entry.
ZUV_IMPLEMENT_ACTION_RECORD(ZCompareGraphsAction, ZAction, CLSID_ZCompareGraphsAction, g_ZScnUnit,
                            nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZCompareGraphsAction)
  ZUV_INTERFACE_ENTRY(IZCompareGraphsAction)
  ZUV_CHAIN_INTERFACE_MAP(ZAction)
ZUV_END_INTERFACE_MAP()

ZUV_BEGIN_ACTION_METHODS(ZCompareGraphsAction, CLSID_ZCompareGraphsAction)
  ZUV_ACTION_METHOD(CLSID_ZContainer, ZuvCompareGraphContainer, 1)
  ZUV_ACTION_METHOD(CLSID_ZAlphaTest, ZuvCompareGraphAlphaTest, 1)
  ZUV_ACTION_METHOD(CLSID_ZDepthTest, ZuvCompareGraphDepthTest, 1)
  ZUV_ACTION_METHOD(CLSID_ZStencilTest, ZuvCompareGraphStencilTest, 1)
ZUV_END_ACTION_METHODS(ZCompareGraphsAction)

namespace {

// A success code, not a failure: SUCCEEDED treats it as success, so the code below tests answers
// against S_OK rather than with FAILED.
constexpr HRESULT kDifferent = 1;

ZCompareGraphsAction* Self(ZActionBase* base) { return static_cast<ZCompareGraphsAction*>(base); }

// The counterpart when it is of the container's own class, else null.
template <class T>
T* SameClassCounterpart(ZActionBase* action, ZContainer* container) {
  ZContainer* counterpart = Self(action)->GetCounterpart();
  // Class records are compared by pointer, so a counterpart of a subclass or base class also gives
  // null here.
  if (!counterpart || counterpart->GetContainerClass() != container->GetContainerClass())
    return nullptr;
  return static_cast<T*>(counterpart);
}

bool IsSharedMarked(const ZContainer* container) {
  return (container->GetFlags() & kContainerFlagShared) != 0;
}

}  // namespace

HRESULT ZCompareGraphsAction::Apply(ZContainer* container) {
  // Without a reference PreApply's answer ("different") is the result;
  // with one PreApply answers 0 and ZAction's Apply runs as usual.
  if (!m_reference) return PreApply(container);
  return ZAction::Apply(container);
}

// The stacks are cleared here rather than in PostApply, so after a run they still hold the root
// pair; with a reference set, the root's counterpart is m_reference.
HRESULT ZCompareGraphsAction::PreApply(ZContainer* container) {
  m_referenceStack.clear();
  m_candidateStack.clear();
  if (!m_reference) return kDifferent;
  m_candidateStack.push_back(container);
  m_referenceStack.push_back(m_reference);
  return S_OK;
}

HRESULT ZCompareGraphsAction::SetReference(ZContainer* reference) {
  m_reference = reference;
  return S_OK;
}

// Example: roots R and C point to R2 and C2, which point back to them; CompareBelow(R2, C2) pushes
// that pair, and C2's handler calls CompareBelow(R, C), finds it at index 0 and answers 0.
HRESULT ZCompareGraphsAction::CompareBelow(ZContainer* reference, ZContainer* candidate) {
  // A pair met again on its own path is a cycle: it is equal as far as the
  // walk can tell, and the pair's first visit decides the answer.
  for (size_t i = 0; i < m_referenceStack.size(); ++i)
    if (m_referenceStack[i] == reference && m_candidateStack[i] == candidate) return S_OK;
  m_referenceStack.push_back(reference);
  m_candidateStack.push_back(candidate);
  const HRESULT hr = Dispatch(candidate);
  // Popping whatever the answer keeps both stacks the same size and leaves the right counterpart
  // on top for the caller's next field.
  m_referenceStack.pop_back();
  m_candidateStack.pop_back();
  return hr;
}

HRESULT ZuvCompareGraphContainer(ZActionBase* action, ZContainer* container) {
  ZCompareGraphsAction* self = Self(action);
  ZContainer* counterpart = self->GetCounterpart();
  // Two nulls are equal; a null against a container differs.
  if (!counterpart || !container) return counterpart == container ? S_OK : kDifferent;
  const ZContainerClass* record = container->GetContainerClass();
  if (!record || record != counterpart->GetContainerClass()) return kDifferent;

  for (uint32_t i = 0; i < record->GetFlattenedFieldCount(); ++i) {
    const ZFieldDescriptor* field = record->GetEnumField(i);
    if (!field || !field->IsPersisted()) continue;
    // Values other than container references are compared by the field's descriptor, counterpart
    // first.
    if (field->GetType() != &ZFieldType::c_CtrType) {
      if (!field->Compare(counterpart, container)) return kDifferent;
      continue;
    }
    if (field->IsArray()) {
      const auto* array = static_cast<const ZMFDescriptor*>(field);
      uint32_t count = 0;
      uint32_t counterpartCount = 0;
      const auto* elements = static_cast<ZContainer* const*>(array->ReadField(container, &count));
      const auto* counterpartElements =
          static_cast<ZContainer* const*>(array->ReadField(counterpart, &counterpartCount));
      // The arrays must match in length. Elements are then paired by position, and an element both
      // arrays share (or two nulls) counts as equal without descending.
      if (count != counterpartCount) return kDifferent;
      for (uint32_t j = 0; j < count; ++j) {
        ZContainer* element = elements[j];
        ZContainer* other = counterpartElements[j];
        if (element == other) continue;
        if (!element || !other) return kDifferent;
        const HRESULT hr = self->CompareBelow(other, element);
        // The first answer other than 0 ends the comparison, and later elements and fields are not
        // read.
        if (hr != S_OK) return hr;
      }
    } else {
      const auto* single = static_cast<const ZSFDescriptor*>(field);
      ZContainer* value = nullptr;
      ZContainer* other = nullptr;
      single->GetValue(container, &value);
      single->GetValue(counterpart, &other);
      // Unlike array elements, a value that both fields share is still compared through
      // CompareBelow.
      if (!value && !other) continue;
      if (!value || !other) return kDifferent;
      const HRESULT hr = self->CompareBelow(other, value);
      if (hr != S_OK) return hr;
    }
  }
  return S_OK;
}

HRESULT ZuvCompareGraphAlphaTest(ZActionBase* action, ZContainer* container) {
  auto* test = static_cast<ZAlphaTest*>(container);
  // A missing counterpart, or one of another class, goes to the general handler, which answers 1.
  const ZAlphaTest* other = SameClassCounterpart<ZAlphaTest>(action, container);
  // Both tests must be disabled and both must carry the shared mark; otherwise every field is
  // compared, even for disabled tests.
  if (other && !test->GetEnable() && !other->GetEnable() && IsSharedMarked(test) &&
      IsSharedMarked(other))
    return S_OK;
  return ZuvCompareGraphContainer(action, container);
}

HRESULT ZuvCompareGraphDepthTest(ZActionBase* action, ZContainer* container) {
  auto* test = static_cast<ZDepthTest*>(container);
  const ZDepthTest* other = SameClassCounterpart<ZDepthTest>(action, container);
  // Both being disabled is enough here; if either test is enabled, the full comparison runs.
  if (other && !test->GetEnable() && !other->GetEnable()) return S_OK;
  return ZuvCompareGraphContainer(action, container);
}

HRESULT ZuvCompareGraphStencilTest(ZActionBase* action, ZContainer* container) {
  auto* test = static_cast<ZStencilTest*>(container);
  const ZStencilTest* other = SameClassCounterpart<ZStencilTest>(action, container);
  if (other && !test->GetEnable() && !other->GetEnable()) return S_OK;
  return ZuvCompareGraphContainer(action, container);
}
