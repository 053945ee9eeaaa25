/*
 * Turns render-attribute containers into Direct3D 8 render states. Each Apply function reads its
 * attribute, maps enumeration values through a Lookup table and writes states through a policy
 * type. The macro then defines two handlers per attribute. The draw handler writes through the
 * draw action's shadow, and the validate handler writes straight to g_ZD3DCurrentDevice. Both set
 * the same states from the same attribute and differ only in that path and in their result when no
 * device is current.
 */
#include "ZD3DAttributeHandlers.h"

#include <cstring>

#include "ZAttribute.h"
#include "ZD3DDrawAction.h"
#include "ZRenderInternal.h"
#include "ZuvTruncate.h"

namespace {

// The entry of a value's table; 0 (no Direct3D value) past its end.
template <size_t N>
uint32_t Lookup(const uint32_t (&table)[N], uint32_t value) {
  // An index at or past N yields 0. For example, kCull has 3 entries, so a cull mode of 3 sets
  // CULLMODE to 0.
  return value < N ? table[value] : 0;
}

// The attribute's enumeration value is used directly as the index, so each table's order must
// match its enumeration.
constexpr uint32_t kCompare[] = {D3DCMP_NEVER,   D3DCMP_LESS,     D3DCMP_EQUAL,
                                 D3DCMP_LESSEQUAL, D3DCMP_GREATER, D3DCMP_NOTEQUAL,
                                 D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS};
// Values 0 and 1 both give FLAT. In kFill below, 0 and 1 both give POINT.
constexpr uint32_t kShade[] = {D3DSHADE_FLAT, D3DSHADE_FLAT, D3DSHADE_GOURAUD, D3DSHADE_PHONG};
constexpr uint32_t kCull[] = {D3DCULL_NONE, D3DCULL_CCW, D3DCULL_CW};
constexpr uint32_t kFill[] = {D3DFILL_POINT, D3DFILL_POINT, D3DFILL_WIREFRAME, D3DFILL_SOLID};
constexpr uint32_t kBlend[] = {D3DBLEND_ZERO,      D3DBLEND_ONE,         D3DBLEND_DESTCOLOR,
                               D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR,
                               D3DBLEND_SRCALPHA,  D3DBLEND_INVSRCALPHA, D3DBLEND_DESTALPHA,
                               D3DBLEND_INVDESTALPHA, D3DBLEND_SRCALPHASAT};
constexpr uint32_t kColorSource[] = {D3DMCS_MATERIAL, D3DMCS_COLOR1, D3DMCS_COLOR2};
// Indices 3 and 4 saturate, and indices 6 and 7 wrap.
constexpr uint32_t kStencilOp[] = {D3DSTENCILOP_KEEP,    D3DSTENCILOP_ZERO,    D3DSTENCILOP_REPLACE,
                                   D3DSTENCILOP_INCRSAT, D3DSTENCILOP_DECRSAT, D3DSTENCILOP_INVERT,
                                   D3DSTENCILOP_INCR,    D3DSTENCILOP_DECR};

// Where a handler's states go: through the draw action's shadow, or
// straight to the device.
struct ShadowedStates {
  // The device is kept beside the action because SetMaterial has no shadow and goes straight to
  // the device. Both policy types therefore expose device.
  ZD3DDrawAction* action;
  IDirect3DDevice8* device;
  void Set(D3DRENDERSTATETYPE state, uint32_t value) { action->SetRenderState(state, value); }
};

struct DeviceStates {
  IDirect3DDevice8* device;
  void Set(D3DRENDERSTATETYPE state, uint32_t value) { device->SetRenderState(state, value); }
};

// Render states take a float as its bit pattern, and memcpy copies the bits without aliasing the
// types. For example, 1.0f gives 0x3F800000.
uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

D3DCOLORVALUE ColorValue(const ZColor4f& color) { return {color.r, color.g, color.b, color.a}; }

template <class States>
void ApplyShadeMode(States& states, ZContainer* container) {
  states.Set(D3DRS_SHADEMODE, Lookup(kShade, static_cast<ZShadeMode*>(container)->GetShadeMode()));
}

template <class States>
void ApplyCullFace(States& states, ZContainer* container) {
  states.Set(D3DRS_CULLMODE, Lookup(kCull, static_cast<ZCullFace*>(container)->GetCullMode()));
}

template <class States>
void ApplyFillMode(States& states, ZContainer* container) {
  states.Set(D3DRS_FILLMODE, Lookup(kFill, static_cast<ZFillMode*>(container)->GetFillMode()));
}

template <class States>
void ApplyPointSize(States& states, ZContainer* container) {
  states.Set(D3DRS_POINTSIZE, Bits(static_cast<ZPointSize*>(container)->GetPointSize()));
}

template <class States>
void ApplyLineStipple(States& states, ZContainer* container) {
  auto* stipple = static_cast<ZLineStipple*>(container);
  // The repeat factor fills the low 16 bits and the pattern the high 16. For example, repeat 2
  // with pattern 0x00FF gives 0x00FF0002.
  states.Set(D3DRS_LINEPATTERN,
             uint32_t{stipple->GetRepeatFactor()} | uint32_t{stipple->GetPattern()} << 16);
}

template <class States>
void ApplyMaterial(States& states, ZContainer* container) {
  auto* material = static_cast<ZMaterial*>(container);
  D3DMATERIAL8 record;
  record.Diffuse = ColorValue(material->GetDiffuse());
  record.Ambient = ColorValue(material->GetAmbient());
  record.Specular = ColorValue(material->GetSpecular());
  record.Emissive = ColorValue(material->GetEmissive());
  record.Power = material->GetPower();
  const ZColor4f& specular = material->GetSpecular();
  // Specular lighting is on only when r+g+b of the specular colour is positive: black turns it
  // off, and alpha is ignored.
  states.Set(D3DRS_SPECULARENABLE, specular.r + specular.g + specular.b > 0.0f ? 1 : 0);
  // Dithering is turned on whenever a material is applied.
  states.Set(D3DRS_DITHERENABLE, 1);
  // The material goes straight to the device in both handlers, because the shadow covers only
  // render states.
  states.device->SetMaterial(&record);
  const uint32_t diffuse = material->GetDiffuseSource();
  const uint32_t ambient = material->GetAmbientSource();
  const uint32_t specularSource = material->GetSpecularSource();
  const uint32_t emissive = material->GetEmissiveSource();
  // When all four sources are the material, vertex colour is turned off and the four source states
  // keep their previous values.
  if (diffuse == kMaterialColorSourceMaterial && ambient == kMaterialColorSourceMaterial &&
      specularSource == kMaterialColorSourceMaterial && emissive == kMaterialColorSourceMaterial) {
    states.Set(D3DRS_COLORVERTEX, 0);
    return;
  }
  states.Set(D3DRS_DIFFUSEMATERIALSOURCE, Lookup(kColorSource, diffuse));
  states.Set(D3DRS_EMISSIVEMATERIALSOURCE, Lookup(kColorSource, emissive));
  states.Set(D3DRS_AMBIENTMATERIALSOURCE, Lookup(kColorSource, ambient));
  states.Set(D3DRS_SPECULARMATERIALSOURCE, Lookup(kColorSource, specularSource));
  states.Set(D3DRS_COLORVERTEX, 1);
}

template <class States>
void ApplyAlphaTest(States& states, ZContainer* container) {
  auto* test = static_cast<ZAlphaTest*>(container);
  if (!test->GetEnable()) {
    states.Set(D3DRS_ALPHATESTENABLE, 0);
    return;
  }
  states.Set(D3DRS_ALPHATESTENABLE, 1);
  states.Set(D3DRS_ALPHAFUNC, Lookup(kCompare, test->GetCompareFunction()));
  // The reference value is truncated toward zero, so 127.9 gives 127.
  states.Set(D3DRS_ALPHAREF, static_cast<uint32_t>(ZuvTruncateToInt32(test->GetRefValue())));
}

template <class States>
void ApplyStencilTest(States& states, ZContainer* container) {
  auto* test = static_cast<ZStencilTest*>(container);
  if (!test->GetEnable()) {
    states.Set(D3DRS_STENCILENABLE, 0);
    return;
  }
  states.Set(D3DRS_STENCILENABLE, 1);
  states.Set(D3DRS_STENCILFUNC, Lookup(kCompare, test->GetCompareFunction()));
  // The reference and the mask are passed on without mapping.
  states.Set(D3DRS_STENCILREF, test->GetRefValue());
  states.Set(D3DRS_STENCILMASK, test->GetTestMask());
  states.Set(D3DRS_STENCILFAIL, Lookup(kStencilOp, test->GetFailOp()));
  states.Set(D3DRS_STENCILPASS, Lookup(kStencilOp, test->GetDepthPassOp()));
  states.Set(D3DRS_STENCILZFAIL, Lookup(kStencilOp, test->GetDepthFailOp()));
}

template <class States>
void ApplyDepthTest(States& states, ZContainer* container) {
  auto* test = static_cast<ZDepthTest*>(container);
  if (!test->GetEnable()) {
    states.Set(D3DRS_ZENABLE, 0);
    return;
  }
  states.Set(D3DRS_ZENABLE, 1);
  states.Set(D3DRS_ZFUNC, Lookup(kCompare, test->GetCompareFunction()));
}

template <class States>
void ApplyZBufferWriteEnable(States& states, ZContainer* container) {
  states.Set(D3DRS_ZWRITEENABLE, static_cast<ZZBufferWriteEnable*>(container)->GetEnable() ? 1 : 0);
}

template <class States>
void ApplyLightingEnable(States& states, ZContainer* container) {
  auto* lighting = static_cast<ZLightingEnable*>(container);
  if (!lighting->GetEnable()) {
    states.Set(D3DRS_LIGHTING, 0);
    return;
  }
  states.Set(D3DRS_LIGHTING, 1);
  states.Set(D3DRS_LOCALVIEWER, lighting->GetLocalViewer() ? 1 : 0);
  // The global ambient colour is forced to 0 whenever lighting is on.
  states.Set(D3DRS_AMBIENT, 0);
  // Any other normalize value leaves NORMALIZENORMALS as the device already has it.
  if (lighting->GetNormalize() == kNormalizeNever)
    states.Set(D3DRS_NORMALIZENORMALS, 0);
  else if (lighting->GetNormalize() == kNormalizeAlways)
    states.Set(D3DRS_NORMALIZENORMALS, 1);
}

template <class States>
void ApplyBlendModeGL(States& states, ZContainer* container) {
  auto* blend = static_cast<ZBlendModeGL*>(container);
  // One, Zero is plain replacement, so blending is switched off and the two factor states keep
  // their previous values.
  if (blend->GetSourceFactor() == kBlendFactorOne && blend->GetDestFactor() == kBlendFactorZero) {
    states.Set(D3DRS_ALPHABLENDENABLE, 0);
    return;
  }
  states.Set(D3DRS_ALPHABLENDENABLE, 1);
  states.Set(D3DRS_SRCBLEND, Lookup(kBlend, blend->GetSourceFactor()));
  states.Set(D3DRS_DESTBLEND, Lookup(kBlend, blend->GetDestFactor()));
}

}  // namespace

// Without a current device, the draw handler sets nothing and answers S_OK, while the validate
// handler answers E_FAIL. The container is cast without a check, so each table row must bind a
// handler only to its own attribute class.
#define ZD3D_IMPLEMENT_ATTRIBUTE_HANDLERS(Name)                                   \
  HRESULT ZuvD3DDraw##Name(ZActionBase* base, ZContainer* container) {            \
    IDirect3DDevice8* device = g_ZD3DCurrentDevice;                               \
    if (!device) return S_OK;                                                     \
    ShadowedStates states{static_cast<ZD3DDrawAction*>(base), device};            \
    Apply##Name(states, container);                                               \
    return S_OK;                                                                  \
  }                                                                               \
  HRESULT ZuvD3DValidate##Name(ZActionBase*, ZContainer* container) {             \
    IDirect3DDevice8* device = g_ZD3DCurrentDevice;                               \
    if (!device) return E_FAIL;                                                   \
    DeviceStates states{device};                                                  \
    Apply##Name(states, container);                                               \
    return S_OK;                                                                  \
  }

// Each line defines ZuvD3DDraw<Name> and ZuvD3DValidate<Name> for one attribute, matching the
// declarations in the header.
ZD3D_IMPLEMENT_ATTRIBUTE_HANDLERS(ShadeMode)
ZD3D_IMPLEMENT_ATTRIBUTE_HANDLERS(CullFace)
ZD3D_IMPLEMENT_ATTRIBUTE_HANDLERS(FillMode)
ZD3D_IMPLEMENT_ATTRIBUTE_HANDLERS(PointSize)
ZD3D_IMPLEMENT_ATTRIBUTE_HANDLERS(LineStipple)
ZD3D_IMPLEMENT_ATTRIBUTE_HANDLERS(Material)
ZD3D_IMPLEMENT_ATTRIBUTE_HANDLERS(AlphaTest)
ZD3D_IMPLEMENT_ATTRIBUTE_HANDLERS(StencilTest)
ZD3D_IMPLEMENT_ATTRIBUTE_HANDLERS(DepthTest)
ZD3D_IMPLEMENT_ATTRIBUTE_HANDLERS(ZBufferWriteEnable)
ZD3D_IMPLEMENT_ATTRIBUTE_HANDLERS(LightingEnable)
ZD3D_IMPLEMENT_ATTRIBUTE_HANDLERS(BlendModeGL)

#undef ZD3D_IMPLEMENT_ATTRIBUTE_HANDLERS

HRESULT ZuvD3DDrawLineWidth(ZActionBase*, ZContainer*) { return E_NOTIMPL; }
