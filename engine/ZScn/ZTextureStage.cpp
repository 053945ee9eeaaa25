/*
 * Supplies the out-of-line destructors and the field tables of the five texture stage classes,
 * along with name tables for their three enums. Each table entry gives a field's index, name,
 * value type, member, flag and default. ZUV_CTR_FIELD entries name the contained class, ZImage, in
 * place of a default. The defaults repeat the member initialisers in the header, so a changed
 * default belongs in both places.
 */
#include "ZTextureStage.h"

namespace {
// Each description gives the enum's name and then its enumerators' names in declaration order,
// starting from value 0. A new enumerator needs its name added at the same position.
ZUV_ENUM_DESCRIPTION(c_AddressMode, "AddressMode", "kAddressModeInvalid", "kAddressModeRepeat",
                     "kAddressModeMirror", "kAddressModeClamp", "kAddressModeBorder");
ZUV_ENUM_DESCRIPTION(c_FilterMode, "FilterMode", "kFilterModeNone", "kFilterModeNearest",
                     "kFilterModeLinear", "kFilterModeAnisotropic", "kFilterMode_Count");
ZUV_ENUM_DESCRIPTION(c_OglBlend, "OglBlend", "kOglBlendReplace", "kOglBlendModulate",
                     "kOglBlendDecal", "kOglBlendBlend");
}  // namespace

ZTextureStage::~ZTextureStage() = default;
ZOglTextureStage::~ZOglTextureStage() = default;
ZTextureMap::~ZTextureMap() = default;
ZOglTextureMap::~ZOglTextureMap() = default;
ZCubeTextureMap::~ZCubeTextureMap() = default;

// Indices continue down the inheritance chain. ZTextureStage takes 0 to 11, each of its direct
// subclasses starts at 12, and ZOglTextureMap, below ZTextureMap, starts at 13. ApiHandle alone
// carries kScnRuntimeField; every other field in this file is kScnField.
ZSCN_BEGIN_CONTAINER(ZTextureStage, ZContainer, CLSID_ZTextureStage)
  ZUV_FIELD(0, ApiHandle, Uint32, m_ApiHandle, kScnRuntimeField, 0u)
  ZUV_FIELD(1, MaxAnisotropy, Float32, m_MaxAnisotropy, kScnField, 1.0f)
  ZUV_FIELD(2, FourCC, Uint32, m_FourCC, kScnField, 0u)
  ZUV_FIELD(3, Enable, Bool, m_Enable, kScnField, false)
  ZUV_FIELD(4, TexCoordIndex, Uint8, m_TexCoordIndex, kScnField, uint8_t{0})
  ZUV_FIELD(5, MaxMipMapLevel, Uint8, m_MaxMipMapLevel, kScnField, uint8_t{0})
  ZUV_ENUM_FIELD(6, AddressModeS, m_AddressModeS, kScnField, &c_AddressMode, kAddressModeRepeat)
  ZUV_ENUM_FIELD(7, AddressModeT, m_AddressModeT, kScnField, &c_AddressMode, kAddressModeRepeat)
  ZUV_ENUM_FIELD(8, MagFilter, m_MagFilter, kScnField, &c_FilterMode, kFilterModeLinear)
  ZUV_ENUM_FIELD(9, MinFilter, m_MinFilter, kScnField, &c_FilterMode, kFilterModeLinear)
  ZUV_ENUM_FIELD(10, MipFilter, m_MipFilter, kScnField, &c_FilterMode, kFilterModeNone)
  ZUV_FIELD(11, Matrix, Matrix4f, m_Matrix, kScnField, ZMatrix4::Identity)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZOglTextureStage, ZTextureStage, CLSID_ZOglTextureStage)
  ZUV_ENUM_FIELD(12, Blend, m_Blend, kScnField, &c_OglBlend, kOglBlendModulate)
  ZUV_FIELD(13, BlendColor, Color4f, m_BlendColor, kScnField, 0.0f, 0.0f, 0.0f, 1.0f)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZTextureMap, ZTextureStage, CLSID_ZTextureMap)
  ZUV_CTR_FIELD(12, Texture, m_Texture, kScnField, ZImage)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZOglTextureMap, ZTextureMap, CLSID_ZOglTextureMap)
  ZUV_ENUM_FIELD(13, Blend, m_Blend, kScnField, &c_OglBlend, kOglBlendModulate)
  ZUV_FIELD(14, BlendColor, Color4f, m_BlendColor, kScnField, 0.0f, 0.0f, 0.0f, 1.0f)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZCubeTextureMap, ZTextureStage, CLSID_ZCubeTextureMap)
  ZUV_CTR_FIELD(12, Right, m_Right, kScnField, ZImage)
  ZUV_CTR_FIELD(13, Left, m_Left, kScnField, ZImage)
  ZUV_CTR_FIELD(14, Top, m_Top, kScnField, ZImage)
  ZUV_CTR_FIELD(15, Bottom, m_Bottom, kScnField, ZImage)
  ZUV_CTR_FIELD(16, Front, m_Front, kScnField, ZImage)
  ZUV_CTR_FIELD(17, Back, m_Back, kScnField, ZImage)
ZSCN_END_CONTAINER()
