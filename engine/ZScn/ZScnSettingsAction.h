// ZScnSettingsAction: the part shared by tool actions that answer an
// interface of their own (derived from IZAction, with SetContext,
// GetContext, SetFlags and GetFlags in its slots) and IZActionSettings:
// the context they hold a reference to and the 32-bit flags value. Apply,
// PreApply and PostApply are ZAction's; an action that needs its own
// declares them again.
//
//   class ZSCN_API ZCalculateNormalsAction
//       : public ZScnSettingsAction<IZCalculateNormalsAction> {
//     ZUV_DECLARE_ACTION_CLASS(ZCalculateNormalsAction)
//    protected:
//     ZCalculateNormalsAction() : ZScnSettingsAction(1) {}
//   };
#pragma once

#include "IZActionSettings.h"
#include "ZScnActionOperations.h"
#include "ZuvPtr.h"

template <class Interface>
class ZScnSettingsAction : public ZAction, public Interface, public IZActionSettings {
 public:
  ZSCN_ACTION_OPERATIONS_OF_ZACTION()
  ZSCN_ACTION_APPLY_OF_ZACTION()
  HRESULT PreApply(ZContainer* container) override { return ZAction::PreApply(container); }
  HRESULT PostApply(ZContainer* container) override { return ZAction::PostApply(container); }

  // Keeps a reference to the object (no walk uses it); 0.
  HRESULT SetContext(IUnknown* context) override {
    m_context = context;
    return S_OK;
  }
  // The object, no reference added.
  IUnknown* GetContext() override { return m_context; }
  HRESULT SetFlags(uint32_t flags) override {
    m_flags = flags;
    return S_OK;
  }
  uint32_t GetFlags() override { return m_flags; }

 protected:
  explicit ZScnSettingsAction(uint32_t flags) : m_flags(flags) {}
  ~ZScnSettingsAction() override = default;

  uint32_t m_flags;

 private:
  ZuvPtr<IUnknown> m_context;
};
