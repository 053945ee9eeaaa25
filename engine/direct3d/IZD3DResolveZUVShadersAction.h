// IZD3DResolveZUVShadersAction: the shader-resolution action of the
// Direct3D renderer. It is the effects library's resolve action
// (IZResolveZUVShadersAction) that also loads each custom shader's effect
// file, makes the vertex shaders its passes name, keeps only the
// techniques the device can draw, shares the shader's own attributes into
// its attribute passes and makes vertex and index buffers:
//
//   IZD3DResolveZUVShadersAction* resolve = nullptr;
//   ZuvGetZuvmo()->CreateInstance(CLSID_ZD3DResolveZUVShadersAction,
//                                 IID_IZD3DResolveZUVShadersAction,
//                                 reinterpret_cast<void**>(&resolve));
//   resolve->SetDevice(screen->GetDevice());
//   resolve->SetDrawAction(draw);
//   resolve->SetAttributeOptimiser(optimiser);   // may stay null
//   resolve->SetEffectDirectory(ZString("ZEF\\"));
//   resolve->Apply(shape);                       // or through ZUVShadedGeomHelper
//
// The object answers IZResolveZUVShadersAction and IZAction as well. This
// header only declares interfaces: code that includes it does not link
// against ZRenderDLL.
#pragma once

#include "IZResolveZUVShadersAction.h"
#include "ZuvGuid.h"
#include "win/d3d8.h"

struct IZDrawAction;

inline constexpr CLSID CLSID_ZD3DResolveZUVShadersAction =
    ZuvGuid("A13C54F7-74FD-498F-80B0-F2F9813D50F0");
inline constexpr IID IID_IZD3DResolveZUVShadersAction =
    ZuvGuid("1F842155-FDFE-4D9F-9FF2-DCC919E1C860");

struct IZD3DResolveZUVShadersAction : public IZResolveZUVShadersAction {
  // The device that validates techniques and holds the vertex shaders and
  // buffers made (a reference is held; null for none). 0.
  virtual HRESULT SetDevice(IDirect3DDevice8* device) = 0;
  // The draw action whose attributes are made dirty before a validation
  // (a reference is held; null for none). 0.
  virtual HRESULT SetDrawAction(IZDrawAction* drawAction) = 0;

 protected:
  ~IZD3DResolveZUVShadersAction() = default;
};
