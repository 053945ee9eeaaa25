// ZD3DCompileAction: the compile pass of the Direct3D renderer
// (IZD3DCompileAction.h). Its method table "ZD3DCompileAction_Methods"
// binds three rows over the default traversal:
//
//   ZCore      ZuvActionCore: the children of the group that owns the core
//   ZShape     ZuvD3DCompileShape: the shape's geometry through the table,
//              unless the enable byte is 0; 0 whatever the geometry answers
//   ZGeometry  ZuvD3DCompileGeometry: nothing, 0
//
// so a graph is walked and left as it was. Option bits are taken modulo 32.
#pragma once

#include <cstdint>

#include "IZD3DCompileAction.h"
#include "ZDrawAction.h"
#include "ZRenderApi.h"
#include "ZScnActionOperations.h"
#include "ZuvPtr.h"

class ZRENDER_API ZD3DCompileAction final : public ZAction, public IZD3DCompileAction {
  ZUV_DECLARE_ACTION_CLASS(ZD3DCompileAction)

  // IZTypedObject and IZAction.
  HRESULT Write(IZObjectOutputStream* stream) override { return ZAction::Write(stream); }
  HRESULT Read(IZObjectInputStream* stream) override { return ZAction::Read(stream); }
  ZSCN_ACTION_APPLY_OF_ZACTION()
  HRESULT PreApply(ZContainer*) override { return S_OK; }
  HRESULT PostApply(ZContainer*) override { return S_OK; }
  HRESULT SetOption(uint32_t bit, bool on) override { return ZAction::SetOption(bit & 31, on); }
  bool TestOption(uint32_t bit) override { return ZAction::TestOption(bit & 31); }

  // IZD3DCompileAction.
  HRESULT SetContext(IUnknown* context) override;
  IUnknown* GetContext() override { return m_pContext.Get(); }
  HRESULT SetCompileEnabled(uint8_t enabled) override;
  uint8_t GetCompileEnabled() override { return m_enabled; }
  HRESULT SetCompileFlag(uint8_t flag) override;
  uint8_t GetCompileFlag() override { return m_flag; }
  HRESULT SetDrawAction(IZDrawAction* drawAction) override;
  IZDrawAction* GetDrawAction() override { return m_pDrawAction.Get(); }

 private:
  ZD3DCompileAction() = default;
  ~ZD3DCompileAction() override = default;

  ZuvPtr<IZDrawAction> m_pDrawAction;
  ZuvPtr<IUnknown> m_pContext;
  uint8_t m_flag = 0;
  uint8_t m_enabled = 1;
};

ZRENDER_API HRESULT ZuvD3DCompileShape(ZActionBase* action, ZContainer* container);
ZRENDER_API HRESULT ZuvD3DCompileGeometry(ZActionBase* action, ZContainer* container);
