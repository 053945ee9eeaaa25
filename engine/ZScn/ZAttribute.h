// Render attributes: small containers, each holding one kind of
// fixed-function render state. Shaders and passes list them; the draw
// action applies them through the render-state manager (ZStateManager.h),
// which applies an attribute only when it is not the one in force or has
// changed since it was applied.
//
//   ZContainer > ZAttribute > ZMaterial, ZAlphaTest, ZStencilTest,
//     ZZBufferWriteEnable, ZDepthTest, ZShadeMode, ZCullFace, ZFillMode,
//     ZPointSize, ZLineWidth, ZLineStipple, ZLightingEnable, ZFog,
//     ZBlendModeGL
//
// Their class records have category 3, by which the state manager knows
// them, and every setter sets the container's dirty flag after it stored
// the value, so that the attribute is applied again. Reading an archive
// stores the fields directly and leaves the flag byte as it was written.
#pragma once

#include "ZScnContainer.h"

// Class ids, one per attribute class, listed in the same order as the classes below. Each is a
// compile-time constant made by ZuvGuid from its text form.
inline constexpr CLSID CLSID_ZAttribute = ZuvGuid("8CB8D55A-66B7-4FC6-8635-E74C3CEC029B");
inline constexpr CLSID CLSID_ZMaterial = ZuvGuid("38CC48EC-6CAF-41FD-B74E-ED5C9E610BAE");
inline constexpr CLSID CLSID_ZAlphaTest = ZuvGuid("75287369-18AD-4F7B-A462-578E6409DCDD");
inline constexpr CLSID CLSID_ZStencilTest = ZuvGuid("C2C235D9-D561-4FA9-9C7E-096F56EA46F6");
inline constexpr CLSID CLSID_ZZBufferWriteEnable = ZuvGuid("B27CAC2C-EAFF-405A-9F27-C2B7527DE113");
inline constexpr CLSID CLSID_ZDepthTest = ZuvGuid("60FE094A-07FC-4715-9A3C-3C625A2BBB3A");
inline constexpr CLSID CLSID_ZShadeMode = ZuvGuid("1A23E6FF-8022-4660-9403-667A8C1CA368");
inline constexpr CLSID CLSID_ZCullFace = ZuvGuid("37466FD7-03E7-45DD-A426-5741C759724A");
inline constexpr CLSID CLSID_ZFillMode = ZuvGuid("8534B6B6-BF3C-4302-AEB3-8D7A49F0A0C6");
inline constexpr CLSID CLSID_ZPointSize = ZuvGuid("83A13BCA-544B-485F-B603-413EDAA67F84");
inline constexpr CLSID CLSID_ZLineWidth = ZuvGuid("C0EEACB9-6D3A-40C4-8969-7714203C2FF8");
inline constexpr CLSID CLSID_ZLineStipple = ZuvGuid("66284828-7ABD-4628-968A-2AF9FB521532");
inline constexpr CLSID CLSID_ZLightingEnable = ZuvGuid("82FBBB09-FE60-4810-BA94-5B5DDAC5D958");
inline constexpr CLSID CLSID_ZFog = ZuvGuid("279DB758-4C1A-4601-9FC7-C0F9A44B7B0F");
inline constexpr CLSID CLSID_ZBlendModeGL = ZuvGuid("EF995274-86AA-4002-975C-DE2B248ABFE7");

// Stored as uint32_t, so a field of this type takes four bytes. Values count up from 0 in the
// order listed, from Never at 0 to Always at 7. Alpha, stencil and depth tests all use this type.
enum CompareFunction : uint32_t {
  kCompareFunctionNever,
  kCompareFunctionLess,
  kCompareFunctionEqual,
  kCompareFunctionLessEqual,
  kCompareFunctionGreater,
  kCompareFunctionNotEqual,
  kCompareFunctionGreaterEqual,
  kCompareFunctionAlways,
};

// Keep is 0, so a stencil operation that was never set leaves the stencil value as it is. Each
// clamp and wrap pair differs only in what happens past the ends of the stencil range.
enum StencilOp : uint32_t {
  kStencilOpKeep,
  kStencilOpZero,
  kStencilOpReplace,
  kStencilOpIncrClamp,
  kStencilOpDecrClamp,
  kStencilOpInvert,
  kStencilOpIncrWrap,
  kStencilOpDecrWrap,
};

// Invalid is 0, so a zero-filled value names no mode; ZShadeMode starts at Smooth instead.
enum ShadeMode : uint32_t { kShadeModeInvalid, kShadeModeFlat, kShadeModeSmooth, kShadeModePhong };

// Off is 0, so a zero value culls nothing, while ZCullFace starts at Back.
enum CullMode : uint32_t { kCullModeOff, kCullModeFront, kCullModeBack };

// As with ShadeMode, 0 is Invalid, and ZFillMode starts at Solid.
enum FillMode : uint32_t { kFillModeInvalid, kFillModePoint, kFillModeWireFrame, kFillModeSolid };

// Only ZLightingEnable::Normalize uses this type, and it starts at Never (0).
enum NormalizeMode : uint32_t { kNormalizeNever, kNormalizeAlways, kNormalizeIfRequired };

// None is 0, yet ZFog starts at Linear and relies on its Enable flag, which is false by default,
// to keep fog off.
enum FogMode : uint32_t { kFogModeNone, kFogModeExp, kFogModeExp2, kFogModeLinear };

// Eleven factors, from Zero (0) to SrcAlphaSaturate (10), stored as uint32_t.
enum BlendFactor : uint32_t {
  kBlendFactorZero,
  kBlendFactorOne,
  kBlendFactorDestColor,
  kBlendFactorOneMinusDestColor,
  kBlendFactorSrcColor,
  kBlendFactorOneMinusSrcColor,
  kBlendFactorSrcAlpha,
  kBlendFactorOneMinusSrcAlpha,
  kBlendFactorDestAlpha,
  kBlendFactorOneMinusDestAlpha,
  kBlendFactorSrcAlphaSaturate,
};

// Material is 0, so each of ZMaterial's four source fields starts out pointing at the material's
// own colour of the same name.
enum MaterialColorSource : uint32_t {
  kMaterialColorSourceMaterial,
  kMaterialColorSourceColor1,
  kMaterialColorSourceColor2,
};

// The base of every attribute. It declares no field (so the field ids of
// every attribute class start at 0) and carries the state id of its class,
// which the state manager gave the class when it initialised (0: none).
class ZSCN_API ZAttribute : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZAttribute)

 public:
  uint16_t GetStateId() const { return m_StateId; }

 protected:
  // Protected in every attribute class. Each derived constructor takes the class index and passes
  // it straight through to ZContainer.
  explicit ZAttribute(uint16_t classIndex);
  ~ZAttribute() override;
  // Every generated setter of an attribute class marks the attribute dirty.
  void OnFieldSet() { SetDirty(); }

  uint16_t m_StateId;
};

// The lighting material. Diffuse starts 0.2 grey and Ambient 0.8 grey.
class ZSCN_API ZMaterial : public ZAttribute {
  ZUV_DECLARE_CONTAINER(ZMaterial)
  ZUV_REF_ACCESSORS(ZColor4f, Diffuse)
  ZUV_REF_ACCESSORS(ZColor4f, Ambient)
  ZUV_REF_ACCESSORS(ZColor4f, Specular)
  ZUV_REF_ACCESSORS(ZColor4f, Emissive)
  ZUV_VALUE_ACCESSORS(MaterialColorSource, DiffuseSource)
  ZUV_VALUE_ACCESSORS(MaterialColorSource, AmbientSource)
  ZUV_VALUE_ACCESSORS(MaterialColorSource, SpecularSource)
  ZUV_VALUE_ACCESSORS(MaterialColorSource, EmissiveSource)
  ZUV_VALUE_ACCESSORS(float, Power)

 protected:
  explicit ZMaterial(uint16_t classIndex) : ZAttribute(classIndex) {}

  // Diffuse and Ambient both start opaque (alpha 1). Specular and Emissive below start fully zero,
  // alpha included.
  ZColor4f m_Diffuse{0.2f, 0.2f, 0.2f, 1.0f};
  ZColor4f m_Ambient{0.8f, 0.8f, 0.8f, 1.0f};
  ZColor4f m_Specular{0, 0, 0, 0};
  ZColor4f m_Emissive{0, 0, 0, 0};
  MaterialColorSource m_DiffuseSource = kMaterialColorSourceMaterial;
  MaterialColorSource m_AmbientSource = kMaterialColorSourceMaterial;
  MaterialColorSource m_SpecularSource = kMaterialColorSourceMaterial;
  MaterialColorSource m_EmissiveSource = kMaterialColorSourceMaterial;
  float m_Power = 0;
};

class ZSCN_API ZAlphaTest : public ZAttribute {
  ZUV_DECLARE_CONTAINER(ZAlphaTest)
  ZUV_VALUE_ACCESSORS(bool, Enable)
  ZUV_VALUE_ACCESSORS(CompareFunction, CompareFunction)
  ZUV_VALUE_ACCESSORS(float, RefValue)

 protected:
  explicit ZAlphaTest(uint16_t classIndex) : ZAttribute(classIndex) {}

  // The test starts off. With Always and RefValue 0, enabling it alone passes every fragment until
  // the function is changed.
  bool m_Enable = false;
  CompareFunction m_CompareFunction = kCompareFunctionAlways;
  float m_RefValue = 0;
};

class ZSCN_API ZStencilTest : public ZAttribute {
  ZUV_DECLARE_CONTAINER(ZStencilTest)
  ZUV_VALUE_ACCESSORS(bool, Enable)
  ZUV_VALUE_ACCESSORS(CompareFunction, CompareFunction)
  ZUV_VALUE_ACCESSORS(StencilOp, FailOp)
  ZUV_VALUE_ACCESSORS(StencilOp, DepthPassOp)
  ZUV_VALUE_ACCESSORS(StencilOp, DepthFailOp)
  ZUV_VALUE_ACCESSORS(uint8_t, RefValue)
  ZUV_VALUE_ACCESSORS(uint8_t, TestMask)

 protected:
  explicit ZStencilTest(uint16_t classIndex) : ZAttribute(classIndex) {}

  // Disabled by default. With Always and all three operations set to Keep, enabling it alone
  // neither rejects a fragment nor changes the stencil buffer.
  bool m_Enable = false;
  CompareFunction m_CompareFunction = kCompareFunctionAlways;
  StencilOp m_FailOp = kStencilOpKeep;
  StencilOp m_DepthPassOp = kStencilOpKeep;
  StencilOp m_DepthFailOp = kStencilOpKeep;
  // RefValue and TestMask are 8-bit, ranging from 0 to 255. The mask starts at 255, all eight bits
  // set, so the whole reference takes part in the comparison.
  uint8_t m_RefValue = 0;
  uint8_t m_TestMask = 255;
};

class ZSCN_API ZZBufferWriteEnable : public ZAttribute {
  ZUV_DECLARE_CONTAINER(ZZBufferWriteEnable)
  ZUV_VALUE_ACCESSORS(bool, Enable)

 protected:
  explicit ZZBufferWriteEnable(uint16_t classIndex) : ZAttribute(classIndex) {}

  // Depth writes start on, unlike most of the enables here, which start false.
  bool m_Enable = true;
};

class ZSCN_API ZDepthTest : public ZAttribute {
  ZUV_DECLARE_CONTAINER(ZDepthTest)
  ZUV_VALUE_ACCESSORS(CompareFunction, CompareFunction)
  ZUV_VALUE_ACCESSORS(bool, Enable)
  ZUV_VALUE_ACCESSORS(float, NearZ)
  ZUV_VALUE_ACCESSORS(float, FarZ)

 protected:
  explicit ZDepthTest(uint16_t classIndex) : ZAttribute(classIndex) {}

  // Depth testing starts on with LessEqual, so a fragment at the same depth as the stored one
  // still passes. NearZ 0 and FarZ 1 span the whole 0 to 1 depth range.
  CompareFunction m_CompareFunction = kCompareFunctionLessEqual;
  bool m_Enable = true;
  float m_NearZ = 0;
  float m_FarZ = 1;
};

class ZSCN_API ZShadeMode : public ZAttribute {
  ZUV_DECLARE_CONTAINER(ZShadeMode)
  ZUV_VALUE_ACCESSORS(ShadeMode, ShadeMode)

 protected:
  explicit ZShadeMode(uint16_t classIndex) : ZAttribute(classIndex) {}

  // Starts at Smooth rather than the Invalid value 0.
  ShadeMode m_ShadeMode = kShadeModeSmooth;
};

class ZSCN_API ZCullFace : public ZAttribute {
  ZUV_DECLARE_CONTAINER(ZCullFace)
  ZUV_VALUE_ACCESSORS(CullMode, CullMode)

 protected:
  explicit ZCullFace(uint16_t classIndex) : ZAttribute(classIndex) {}

  // Back faces are culled by default.
  CullMode m_CullMode = kCullModeBack;
};

class ZSCN_API ZFillMode : public ZAttribute {
  ZUV_DECLARE_CONTAINER(ZFillMode)
  ZUV_VALUE_ACCESSORS(FillMode, FillMode)

 protected:
  explicit ZFillMode(uint16_t classIndex) : ZAttribute(classIndex) {}

  // Starts at Solid rather than the Invalid value 0.
  FillMode m_FillMode = kFillModeSolid;
};

class ZSCN_API ZPointSize : public ZAttribute {
  ZUV_DECLARE_CONTAINER(ZPointSize)
  ZUV_VALUE_ACCESSORS(float, PointSize)

 protected:
  explicit ZPointSize(uint16_t classIndex) : ZAttribute(classIndex) {}

  // One unit by default, and ZLineWidth below starts the same.
  float m_PointSize = 1;
};

class ZSCN_API ZLineWidth : public ZAttribute {
  ZUV_DECLARE_CONTAINER(ZLineWidth)
  ZUV_VALUE_ACCESSORS(float, LineWidth)

 protected:
  explicit ZLineWidth(uint16_t classIndex) : ZAttribute(classIndex) {}

  float m_LineWidth = 1;
};

class ZSCN_API ZLineStipple : public ZAttribute {
  ZUV_DECLARE_CONTAINER(ZLineStipple)
  ZUV_VALUE_ACCESSORS(uint16_t, RepeatFactor)
  ZUV_VALUE_ACCESSORS(uint16_t, Pattern)

 protected:
  explicit ZLineStipple(uint16_t classIndex) : ZAttribute(classIndex) {}

  // RepeatFactor 1 with Pattern 65535, all sixteen bits set, gives a stipple with no gaps, so the
  // defaults draw solid lines.
  uint16_t m_RepeatFactor = 1;
  uint16_t m_Pattern = 65535;
};

class ZSCN_API ZLightingEnable : public ZAttribute {
  ZUV_DECLARE_CONTAINER(ZLightingEnable)
  ZUV_VALUE_ACCESSORS(bool, Enable)
  ZUV_VALUE_ACCESSORS(bool, TwoSided)
  ZUV_VALUE_ACCESSORS(bool, LocalViewer)
  ZUV_VALUE_ACCESSORS(NormalizeMode, Normalize)
  ZUV_REF_ACCESSORS(ZColor4f, AmbientColor)

 protected:
  explicit ZLightingEnable(uint16_t classIndex) : ZAttribute(classIndex) {}

  // Lighting, two-sided lighting and the local viewer all start off, normals are never normalised,
  // and the ambient colour starts as opaque black.
  bool m_Enable = false;
  bool m_TwoSided = false;
  bool m_LocalViewer = false;
  NormalizeMode m_Normalize = kNormalizeNever;
  ZColor4f m_AmbientColor{0, 0, 0, 1.0f};
};

class ZSCN_API ZFog : public ZAttribute {
  ZUV_DECLARE_CONTAINER(ZFog)
  ZUV_VALUE_ACCESSORS(bool, Enable)
  ZUV_VALUE_ACCESSORS(FogMode, Mode)
  ZUV_REF_ACCESSORS(ZColor4f, Color)
  ZUV_VALUE_ACCESSORS(float, Start)
  ZUV_VALUE_ACCESSORS(float, End)
  ZUV_VALUE_ACCESSORS(float, Density)

 protected:
  explicit ZFog(uint16_t classIndex) : ZAttribute(classIndex) {}

  // Off by default. Start 0 and End 1 feed the linear mode, Density 1 feeds the Exp and Exp2
  // modes, and the colour starts fully zero, alpha included.
  bool m_Enable = false;
  FogMode m_Mode = kFogModeLinear;
  ZColor4f m_Color{0, 0, 0, 0};
  float m_Start = 0;
  float m_End = 1;
  float m_Density = 1;
};

class ZSCN_API ZBlendModeGL : public ZAttribute {
  ZUV_DECLARE_CONTAINER(ZBlendModeGL)
  ZUV_VALUE_ACCESSORS(BlendFactor, SourceFactor)
  ZUV_VALUE_ACCESSORS(BlendFactor, DestFactor)

 protected:
  explicit ZBlendModeGL(uint16_t classIndex) : ZAttribute(classIndex) {}

  // One and Zero: the source is weighted 1 and the destination 0, so the usual blend equation
  // replaces the destination with the source.
  BlendFactor m_SourceFactor = kBlendFactorOne;
  BlendFactor m_DestFactor = kBlendFactorZero;
};
