/*
 * Registers the scene library's render-state attribute classes and their fields. The anonymous
 * namespace builds name tables for enumerations, which the enum fields refer to by address and
 * which stay private to this file. Each ZSCN_BEGIN_ATTRIBUTE block names a class, its base class
 * and its class id. It then lists the class's fields, each with an index, a name, a type, a
 * member, a flag and a default. ZAttribute itself adds no fields; every attribute takes its state
 * id from the state manager once, when it is constructed, by its class index.
 */
#include "ZAttribute.h"

#include "ZStateManager.h"

namespace {
// Shared by the CompareFunction fields of ZAlphaTest, ZStencilTest and ZDepthTest. Their defaults,
// kCompareFunctionAlways for the first two and kCompareFunctionLessEqual for depth, are names
// listed here, so renaming an entry affects all three classes.
ZUV_ENUM_DESCRIPTION(c_CompareFunction, "CompareFunction", "kCompareFunctionNever",
                     "kCompareFunctionLess", "kCompareFunctionEqual",
                     "kCompareFunctionLessEqual", "kCompareFunctionGreater",
                     "kCompareFunctionNotEqual", "kCompareFunctionGreaterEqual",
                     "kCompareFunctionAlways");
// Used by the FailOp, DepthPassOp and DepthFailOp fields of ZStencilTest, each defaulting to
// kStencilOpKeep.
ZUV_ENUM_DESCRIPTION(c_StencilOp, "StencilOp", "kStencilOpKeep", "kStencilOpZero",
                     "kStencilOpReplace", "kStencilOpIncrClamp", "kStencilOpDecrClamp",
                     "kStencilOpInvert", "kStencilOpIncrWrap", "kStencilOpDecrWrap");
// Only ZShadeMode uses this table. Its field defaults to kShadeModeSmooth, not to the Invalid name
// listed first.
ZUV_ENUM_DESCRIPTION(c_ShadeMode, "ShadeMode", "kShadeModeInvalid", "kShadeModeFlat",
                     "kShadeModeSmooth", "kShadeModePhong");
// ZCullFace's one field refers to this table and defaults to kCullModeBack.
ZUV_ENUM_DESCRIPTION(c_CullMode, "CullMode", "kCullModeOff", "kCullModeFront", "kCullModeBack");
// ZFillMode defaults to kFillModeSolid. As with ShadeMode, the table opens with an Invalid name
// that no field takes as its default.
ZUV_ENUM_DESCRIPTION(c_FillMode, "FillMode", "kFillModeInvalid", "kFillModePoint",
                     "kFillModeWireFrame", "kFillModeSolid");
// The Normalize field of ZLightingEnable refers to this table and defaults to kNormalizeNever.
ZUV_ENUM_DESCRIPTION(c_NormalizeMode, "NormalizeMode", "kNormalizeNever", "kNormalizeAlways",
                     "kNormalizeIfRequired");
// ZFog's Mode field refers to this table and defaults to kFogModeLinear, alongside its Start 0 and
// End 1 defaults.
ZUV_ENUM_DESCRIPTION(c_FogMode, "FogMode", "kFogModeNone", "kFogModeExp", "kFogModeExp2",
                     "kFogModeLinear");
// Both ZBlendModeGL factors refer to this table. With the defaults of One for the source and Zero
// for the destination, source times 1 plus destination times 0 leaves the source colour unchanged.
ZUV_ENUM_DESCRIPTION(c_BlendFactor, "BlendFactor", "kBlendFactorZero", "kBlendFactorOne",
                     "kBlendFactorDestColor", "kBlendFactorOneMinusDestColor",
                     "kBlendFactorSrcColor", "kBlendFactorOneMinusSrcColor",
                     "kBlendFactorSrcAlpha", "kBlendFactorOneMinusSrcAlpha",
                     "kBlendFactorDestAlpha", "kBlendFactorOneMinusDestAlpha",
                     "kBlendFactorSrcAlphaSaturate");
// The four colour source fields of ZMaterial refer to this table, each defaulting to
// kMaterialColorSourceMaterial.
ZUV_ENUM_DESCRIPTION(c_MaterialColorSource, "MaterialColorSource",
                     "kMaterialColorSourceMaterial", "kMaterialColorSourceColor1",
                     "kMaterialColorSourceColor2");
}  // namespace

// The class has initialised (and the state manager has heard of it) before
// its first instance is made, so the id is already there.
ZAttribute::ZAttribute(uint16_t classIndex)
    : ZContainer(classIndex), m_StateId(ZStateManagerSingleton::GetAttributeId(classIndex)) {}

ZAttribute::~ZAttribute() = default;

// ZAttribute lists no fields of its own, and each class below names it as base. The indices given
// in these blocks feed the flattened field list that ZAnimInstance's Bind indexes by a channel's
// field number. Renumbering or reordering fields therefore changes which member a bound animation
// channel writes. Adding a field also moves the limit past which Bind refuses a channel.
ZSCN_BEGIN_ATTRIBUTE(ZAttribute, ZContainer, CLSID_ZAttribute)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_ATTRIBUTE(ZMaterial, ZAttribute, CLSID_ZMaterial)
  ZUV_FIELD(0, Diffuse, Color4f, m_Diffuse, kScnField, 0.2f, 0.2f, 0.2f, 1.0f)
  ZUV_FIELD(1, Ambient, Color4f, m_Ambient, kScnField, 0.8f, 0.8f, 0.8f, 1.0f)
  ZUV_FIELD(2, Specular, Color4f, m_Specular, kScnField, 0.0f, 0.0f, 0.0f, 0.0f)
  ZUV_FIELD(3, Emissive, Color4f, m_Emissive, kScnField, 0.0f, 0.0f, 0.0f, 0.0f)
  ZUV_ENUM_FIELD(4, DiffuseSource, m_DiffuseSource, kScnField, &c_MaterialColorSource,
                 kMaterialColorSourceMaterial)
  ZUV_ENUM_FIELD(5, AmbientSource, m_AmbientSource, kScnField, &c_MaterialColorSource,
                 kMaterialColorSourceMaterial)
  ZUV_ENUM_FIELD(6, SpecularSource, m_SpecularSource, kScnField, &c_MaterialColorSource,
                 kMaterialColorSourceMaterial)
  ZUV_ENUM_FIELD(7, EmissiveSource, m_EmissiveSource, kScnField, &c_MaterialColorSource,
                 kMaterialColorSourceMaterial)
  ZUV_FIELD(8, Power, Float32, m_Power, kScnField, 0.0f)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_ATTRIBUTE(ZAlphaTest, ZAttribute, CLSID_ZAlphaTest)
  ZUV_FIELD(0, Enable, Bool, m_Enable, kScnField, false)
  ZUV_ENUM_FIELD(1, CompareFunction, m_CompareFunction, kScnField, &c_CompareFunction,
                 kCompareFunctionAlways)
  ZUV_FIELD(2, RefValue, Float32, m_RefValue, kScnField, 0.0f)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_ATTRIBUTE(ZStencilTest, ZAttribute, CLSID_ZStencilTest)
  ZUV_FIELD(0, Enable, Bool, m_Enable, kScnField, false)
  ZUV_ENUM_FIELD(1, CompareFunction, m_CompareFunction, kScnField, &c_CompareFunction,
                 kCompareFunctionAlways)
  ZUV_ENUM_FIELD(2, FailOp, m_FailOp, kScnField, &c_StencilOp, kStencilOpKeep)
  ZUV_ENUM_FIELD(3, DepthPassOp, m_DepthPassOp, kScnField, &c_StencilOp, kStencilOpKeep)
  ZUV_ENUM_FIELD(4, DepthFailOp, m_DepthFailOp, kScnField, &c_StencilOp, kStencilOpKeep)
  ZUV_FIELD(5, RefValue, Uint8, m_RefValue, kScnField, uint8_t{0})
  ZUV_FIELD(6, TestMask, Uint8, m_TestMask, kScnField, uint8_t{255})
ZSCN_END_CONTAINER()

ZSCN_BEGIN_ATTRIBUTE(ZZBufferWriteEnable, ZAttribute, CLSID_ZZBufferWriteEnable)
  ZUV_FIELD(0, Enable, Bool, m_Enable, kScnField, true)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_ATTRIBUTE(ZDepthTest, ZAttribute, CLSID_ZDepthTest)
  ZUV_ENUM_FIELD(0, CompareFunction, m_CompareFunction, kScnField, &c_CompareFunction,
                 kCompareFunctionLessEqual)
  ZUV_FIELD(1, Enable, Bool, m_Enable, kScnField, true)
  ZUV_FIELD(2, NearZ, Float32, m_NearZ, kScnField, 0.0f)
  ZUV_FIELD(3, FarZ, Float32, m_FarZ, kScnField, 1.0f)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_ATTRIBUTE(ZShadeMode, ZAttribute, CLSID_ZShadeMode)
  ZUV_ENUM_FIELD(0, ShadeMode, m_ShadeMode, kScnField, &c_ShadeMode, kShadeModeSmooth)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_ATTRIBUTE(ZCullFace, ZAttribute, CLSID_ZCullFace)
  ZUV_ENUM_FIELD(0, CullMode, m_CullMode, kScnField, &c_CullMode, kCullModeBack)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_ATTRIBUTE(ZFillMode, ZAttribute, CLSID_ZFillMode)
  ZUV_ENUM_FIELD(0, FillMode, m_FillMode, kScnField, &c_FillMode, kFillModeSolid)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_ATTRIBUTE(ZPointSize, ZAttribute, CLSID_ZPointSize)
  ZUV_FIELD(0, PointSize, Float32, m_PointSize, kScnField, 1.0f)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_ATTRIBUTE(ZLineWidth, ZAttribute, CLSID_ZLineWidth)
  ZUV_FIELD(0, LineWidth, Float32, m_LineWidth, kScnField, 1.0f)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_ATTRIBUTE(ZLineStipple, ZAttribute, CLSID_ZLineStipple)
  ZUV_FIELD(0, RepeatFactor, Uint16, m_RepeatFactor, kScnField, uint16_t{1})
  ZUV_FIELD(1, Pattern, Uint16, m_Pattern, kScnField, uint16_t{65535})
ZSCN_END_CONTAINER()

ZSCN_BEGIN_ATTRIBUTE(ZLightingEnable, ZAttribute, CLSID_ZLightingEnable)
  ZUV_FIELD(0, Enable, Bool, m_Enable, kScnField, false)
  ZUV_FIELD(1, TwoSided, Bool, m_TwoSided, kScnField, false)
  ZUV_FIELD(2, LocalViewer, Bool, m_LocalViewer, kScnField, false)
  ZUV_ENUM_FIELD(3, Normalize, m_Normalize, kScnField, &c_NormalizeMode, kNormalizeNever)
  ZUV_FIELD(4, AmbientColor, Color4f, m_AmbientColor, kScnField, 0.0f, 0.0f, 0.0f, 1.0f)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_ATTRIBUTE(ZFog, ZAttribute, CLSID_ZFog)
  ZUV_FIELD(0, Enable, Bool, m_Enable, kScnField, false)
  ZUV_ENUM_FIELD(1, Mode, m_Mode, kScnField, &c_FogMode, kFogModeLinear)
  ZUV_FIELD(2, Color, Color4f, m_Color, kScnField, 0.0f, 0.0f, 0.0f, 0.0f)
  ZUV_FIELD(3, Start, Float32, m_Start, kScnField, 0.0f)
  ZUV_FIELD(4, End, Float32, m_End, kScnField, 1.0f)
  ZUV_FIELD(5, Density, Float32, m_Density, kScnField, 1.0f)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_ATTRIBUTE(ZBlendModeGL, ZAttribute, CLSID_ZBlendModeGL)
  ZUV_ENUM_FIELD(0, SourceFactor, m_SourceFactor, kScnField, &c_BlendFactor, kBlendFactorOne)
  ZUV_ENUM_FIELD(1, DestFactor, m_DestFactor, kScnField, &c_BlendFactor, kBlendFactorZero)
ZSCN_END_CONTAINER()
