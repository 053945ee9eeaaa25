/*
 * Runs a list of child actions on one container, each through PreApply, Apply and PostApply in
 * list order. The run stops at the first failure and returns its code. The list is edited by
 * index, and actions are looked up by class name or class id, with the first match winning.
 */
#include "ZGraphFilter.h"

#include <cstring>

#include "ZScnUnit.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZGraphFilter, ZAction, CLSID_ZGraphFilter, g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZGraphFilter)
  ZUV_INTERFACE_ENTRY(IZGraphFilter)
  ZUV_INTERFACE_ENTRY(IZActionSettings)
  ZUV_CHAIN_INTERFACE_MAP(ZAction)
ZUV_END_INTERFACE_MAP()

HRESULT ZGraphFilter::Apply(ZContainer* container) {
  // Indices, not iterators: an action may change the list while it runs.
  for (uint32_t i = 0; i < static_cast<uint32_t>(m_actions.GetCount()); ++i) {
    ZuvPtr<IZAction> action(m_actions[static_cast<int32_t>(i)].Get());
    if (!action) continue;
    HRESULT hr = action->PreApply(container);
    // Any failure ends the whole run. With actions A, B, C, if B's Apply fails, A has finished,
    // B's PostApply and all of C are skipped, and B's code is returned.
    if (FAILED(hr)) return hr;
    hr = action->Apply(container);
    if (FAILED(hr)) return hr;
    hr = action->PostApply(container);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT ZGraphFilter::PreApply(ZContainer*) { return S_OK; }

HRESULT ZGraphFilter::PostApply(ZContainer*) { return S_OK; }

HRESULT ZGraphFilter::SetContext(IUnknown* context) {
  m_context = context;
  return S_OK;
}

HRESULT ZGraphFilter::AddAction(IZAction* action) {
  if (!action) return E_POINTER;
  // No duplicate check: the same action added twice runs twice per Apply.
  m_actions.Add(action);
  return S_OK;
}

HRESULT ZGraphFilter::InsertAction(uint32_t index, IZAction* action) {
  if (!action) return E_POINTER;
  // Index may equal the count to append: with 3 actions, index 3 appends and index 4 gives
  // E_INVALIDARG.
  if (index > GetActionCount()) return E_INVALIDARG;
  m_actions.Insert(m_actions.GetData() + index, action);
  return S_OK;
}

HRESULT ZGraphFilter::RemoveAction(uint32_t index) {
  if (index >= GetActionCount()) return E_INVALIDARG;
  auto* slot = m_actions.GetData() + index;
  m_actions.Erase(slot, slot + 1);
  return S_OK;
}

IZAction* ZGraphFilter::GetAction(uint32_t index) {
  if (index >= GetActionCount()) return nullptr;
  return m_actions[static_cast<int32_t>(index)].Get();
}

int32_t ZGraphFilter::FindActionByName(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < m_actions.GetCount(); ++i) {
    ZuvClass* record = m_actions[i]->GetClass();
    const char* className = record ? record->GetClassName() : nullptr;
    // Case-sensitive exact match; entries without a class record or class name are passed over.
    if (className && std::strcmp(className, name) == 0) return i;
  }
  return -1;
}

int32_t ZGraphFilter::FindActionByClassId(const GUID* id) {
  if (!id) return -1;
  for (int32_t i = 0; i < m_actions.GetCount(); ++i) {
    ZuvClass* record = m_actions[i]->GetClass();
    const CLSID* clsid = record ? record->GetClsId() : nullptr;
    if (clsid && *clsid == *id) return i;
  }
  return -1;
}

HRESULT ZGraphFilter::SetEnabled(uint8_t enabled) {
  m_enabled = enabled;
  return S_OK;
}

// Flags are neither stored nor checked.
HRESULT ZGraphFilter::SetFlags(uint32_t) { return E_NOTIMPL; }
