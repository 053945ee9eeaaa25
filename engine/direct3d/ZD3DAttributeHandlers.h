// The render-attribute rows of "ZD3DDrawAction_Methods" and their validate
// twins. Each attribute becomes the same render states (and material) in
// both: the draw handler sets them through the draw action's shadow, so an
// unchanged state costs no device call, and the validate handler, which the
// shader-resolution action binds, sets them straight on the library's
// current device so that the device can judge a technique.
//
//   attribute            render states
//   ZShadeMode           SHADEMODE
//   ZCullFace            CULLMODE (Off NONE, Front CCW, Back CW)
//   ZFillMode            FILLMODE
//   ZPointSize           POINTSIZE (the float's bits)
//   ZLineWidth           none: E_NOTIMPL from both handlers
//   ZLineStipple         LINEPATTERN (repeat factor low, pattern high)
//   ZMaterial            SPECULARENABLE, DITHERENABLE, the device's material,
//                        COLORVERTEX and the four colour sources
//   ZAlphaTest           ALPHATESTENABLE, ALPHAFUNC, ALPHAREF (0..255, truncated)
//   ZStencilTest         STENCILENABLE, FUNC, REF, MASK, FAIL, PASS, ZFAIL
//   ZDepthTest           ZENABLE, ZFUNC
//   ZZBufferWriteEnable  ZWRITEENABLE
//   ZLightingEnable      LIGHTING, LOCALVIEWER, AMBIENT 0, NORMALIZENORMALS
//                        (left as it is for IfRequired)
//   ZBlendModeGL         ALPHABLENDENABLE (off for One, Zero), SRCBLEND, DESTBLEND
//
// ZFog has no handler: fog changes nothing on the device. ZLightingEnable
// ignores AmbientColor and TwoSided.
//
// Changes from the original behaviour:
// - the stencil operations map IncrClamp and DecrClamp to the saturating
//   INCRSAT and DECRSAT and IncrWrap and DecrWrap to the wrapping INCR and
//   DECR (the original table maps the clamping ones to the wrapping ones
//   and has no entry for the last two);
// - an enumeration value beyond its table (a damaged file) sets the state
//   to 0, which the device refuses, instead of reading past the table;
// - without a current device the validate handlers answer E_FAIL (the
//   original calls a null device); the draw handlers then set nothing.
#pragma once

#include "ZAction.h"
#include "ZRenderApi.h"

#define ZD3D_DECLARE_ATTRIBUTE_HANDLERS(Name)                                          \
  ZRENDER_API HRESULT ZuvD3DDraw##Name(ZActionBase* action, ZContainer* container);     \
  ZRENDER_API HRESULT ZuvD3DValidate##Name(ZActionBase* action, ZContainer* container);

ZD3D_DECLARE_ATTRIBUTE_HANDLERS(ShadeMode)
ZD3D_DECLARE_ATTRIBUTE_HANDLERS(CullFace)
ZD3D_DECLARE_ATTRIBUTE_HANDLERS(FillMode)
ZD3D_DECLARE_ATTRIBUTE_HANDLERS(PointSize)
ZD3D_DECLARE_ATTRIBUTE_HANDLERS(LineStipple)
ZD3D_DECLARE_ATTRIBUTE_HANDLERS(Material)
ZD3D_DECLARE_ATTRIBUTE_HANDLERS(AlphaTest)
ZD3D_DECLARE_ATTRIBUTE_HANDLERS(StencilTest)
ZD3D_DECLARE_ATTRIBUTE_HANDLERS(DepthTest)
ZD3D_DECLARE_ATTRIBUTE_HANDLERS(ZBufferWriteEnable)
ZD3D_DECLARE_ATTRIBUTE_HANDLERS(LightingEnable)
ZD3D_DECLARE_ATTRIBUTE_HANDLERS(BlendModeGL)

#undef ZD3D_DECLARE_ATTRIBUTE_HANDLERS

// Both handlers of ZLineWidth: E_NOTIMPL.
ZRENDER_API HRESULT ZuvD3DDrawLineWidth(ZActionBase* action, ZContainer* container);
