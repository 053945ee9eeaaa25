/*
 * Registers the ZAction record and holds the base apply flow. Apply refreshes the method table
 * from the class record, runs PreApply, then dispatches, then always runs PostApply, and returns
 * the dispatch result. Options are a 32-bit mask that is set and tested by bit index.
 */
#include "ZAction.h"

#include "ZBoxUnit.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZAction, ZAction, CLSID_ZAction, g_ZBoxUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZAction)
  ZUV_INTERFACE_ENTRY(IZAction)
  ZUV_INTERFACE_ENTRY(IZTypedObject)
ZUV_END_INTERFACE_MAP()

HRESULT ZuvActionContinue(ZActionBase*, ZContainer*) { return S_OK; }

HRESULT ZuvActionStop(ZActionBase*, ZContainer*) { return kZuvActionStopped; }

void ZActionBase::OnFinalRelease() {
  // Only an action that has a list class is removed from it.
  if (m_pListClass) m_pListClass->RemoveActionInstance(this);
}

ZAction::~ZAction() {
  // An action destroyed without its final Release still leaves the list.
  OnFinalRelease();
}

HRESULT ZAction::Write(IZObjectOutputStream*) { return E_NOTIMPL; }

HRESULT ZAction::Read(IZObjectInputStream*) { return E_NOTIMPL; }

HRESULT ZAction::Apply(ZContainer* container) {
  if (!container) return E_POINTER;
  // The class's table may have been rebuilt (a library loaded) since the
  // last Apply.
  auto* record = static_cast<ZActionClass*>(GetClass());
  m_pClass = record;
  m_pMethods = record->GetMethodTable();
  m_methodCount = record->GetMethodCount();
  HRESULT hr = PreApply(container);
  if (FAILED(hr)) return hr;
  hr = Dispatch(container);
  // PostApply runs even when the dispatch fails, and its own result is ignored.
  PostApply(container);
  return hr;
}

HRESULT ZAction::PreApply(ZContainer*) { return S_OK; }

HRESULT ZAction::PostApply(ZContainer*) { return S_OK; }

HRESULT ZAction::SetOption(uint32_t bit, bool on) {
  // Bits 32 and up are refused, since shifting 1u by 32 or more is undefined.
  if (bit >= 32) return E_INVALIDARG;
  if (on) {
    m_options |= 1u << bit;
  } else {
    m_options &= ~(1u << bit);
  }
  return S_OK;
}

bool ZAction::TestOption(uint32_t bit) { return bit < 32 && (m_options & (1u << bit)) != 0; }
