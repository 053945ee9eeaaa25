// IZD3DDrawAction: the draw action of the Direct3D renderer. It is the
// scene library's draw action (IZDrawAction) with three setters that keep a
// shadow of the device's states, so that a value the device already holds
// is not sent again within one Apply:
//
//   IZD3DDrawAction* draw = nullptr;
//   ZuvGetZuvmo()->CreateInstance(CLSID_ZD3DDrawAction, IID_IZD3DDrawAction,
//                                 reinterpret_cast<void**>(&draw));
//   draw->SetContext(context);                 // an IZD3DContext
//   ... every frame, inside the context's BeginScene and EndScene:
//   draw->SetViewMatrix(camera->GetViewMatrix());
//   draw->DrawGraph(scene);                    // the scene's lights
//   draw->Apply(cullSort->GetDrawList());
//
// Every device call goes to the device of the context made current last
// (IZD3DContext::MakeCurrent). This header only declares interfaces: code
// that includes it does not link against ZRenderDLL.
#pragma once

#include <cstdint>

#include "ZDrawAction.h"
#include "ZuvGuid.h"
#include "win/d3d8.h"

inline constexpr CLSID CLSID_ZD3DDrawAction = ZuvGuid("97BA585C-A3AE-4C80-8B7C-44F6BCC7EF82");
inline constexpr IID IID_IZD3DDrawAction = ZuvGuid("52FD48DF-DC93-49B7-AB8B-AABAAEE3A087");

struct IZD3DDrawAction : public IZDrawAction {
  // Each makes the device call of the same name unless the shadow shows the
  // value already set in this Apply; the shadow then holds the value. The
  // stage is taken modulo 256. Render states 0 to 255, stage states 0 to 31
  // of stages 0 to 7 are shadowed; other numbers go to the device every
  // time. A texture is compared by pointer. Always 0.
  virtual HRESULT SetRenderState(uint32_t state, uint32_t value) = 0;
  virtual HRESULT SetTexture(uint32_t stage, IDirect3DBaseTexture8* texture) = 0;
  virtual HRESULT SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) = 0;

 protected:
  ~IZD3DDrawAction() = default;
};
