// ZContextAction<I>: what many tool actions share. I is the action's own
// interface (derived from IZAction) that begins with SetContext and
// GetContext; the template gives it ZAction's operations, PreApply and
// PostApply that return 0, and the context: SetContext keeps a reference to
// the object (no walk uses it) and returns 0, GetContext returns it without
// a reference, and the action lets go of it when it goes. Each action keeps
// its own class record, whose parent is ZAction.
#pragma once

#include "ZScnActionOperations.h"
#include "ZuvPtr.h"

template <class I>
class ZContextAction : public ZAction, public I {
 public:
  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  ZSCN_ACTION_APPLY_OF_ZACTION()
  HRESULT PreApply(ZContainer*) override { return S_OK; }
  HRESULT PostApply(ZContainer*) override { return S_OK; }

  HRESULT SetContext(IUnknown* context) override {
    m_context = context;
    return S_OK;
  }
  IUnknown* GetContext() override { return m_context; }

 protected:
  ZContextAction() = default;
  ~ZContextAction() override = default;

 private:
  ZuvPtr<IUnknown> m_context;
};
