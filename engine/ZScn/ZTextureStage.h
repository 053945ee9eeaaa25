// Texture stages: one texture unit's sampling and addressing state and its
// texture-coordinate matrix, and the stages that name their images.
//
//   ZContainer > ZTextureStage > ZOglTextureStage
//   ZTextureStage > ZTextureMap > ZOglTextureMap
//   ZTextureStage > ZCubeTextureMap   (six faces; not a ZTextureMap)
//
// ZTextureStage is also the class of the render-state manager's default
// texture stage, which the manager makes when the class first initialises.
// ApiHandle is the renderer's handle and is never archived.
#pragma once

#include "ZImage.h"
#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZTextureStage = ZuvGuid("73798F07-9792-4DDE-AD87-76D1AEA37684");
inline constexpr CLSID CLSID_ZOglTextureStage = ZuvGuid("FC111CA2-50F3-48E6-9F07-19B24A98699C");
inline constexpr CLSID CLSID_ZTextureMap = ZuvGuid("EDE002E0-1BD1-4B80-8A2E-C2A042C58B1A");
inline constexpr CLSID CLSID_ZOglTextureMap = ZuvGuid("BB248D9C-0051-4E53-B0C1-60355A2D215F");
inline constexpr CLSID CLSID_ZCubeTextureMap = ZuvGuid("DAB2F571-6D05-4186-BA9E-D74561D7CD7F");

enum AddressMode : uint32_t {
  kAddressModeInvalid,
  kAddressModeRepeat,
  kAddressModeMirror,
  kAddressModeClamp,
  kAddressModeBorder,
};

enum FilterMode : uint32_t {
  kFilterModeNone,
  kFilterModeNearest,
  kFilterModeLinear,
  kFilterModeAnisotropic,
  kFilterMode_Count,
};

enum OglBlend : uint32_t { kOglBlendReplace, kOglBlendModulate, kOglBlendDecal, kOglBlendBlend };

class ZSCN_API ZTextureStage : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZTextureStage)
  ZUV_VALUE_ACCESSORS(uint32_t, ApiHandle)
  ZUV_VALUE_ACCESSORS(float, MaxAnisotropy)
  ZUV_VALUE_ACCESSORS(uint32_t, FourCC)
  ZUV_VALUE_ACCESSORS(bool, Enable)
  ZUV_VALUE_ACCESSORS(uint8_t, TexCoordIndex)
  ZUV_VALUE_ACCESSORS(uint8_t, MaxMipMapLevel)
  ZUV_VALUE_ACCESSORS(AddressMode, AddressModeS)
  ZUV_VALUE_ACCESSORS(AddressMode, AddressModeT)
  ZUV_VALUE_ACCESSORS(FilterMode, MagFilter)
  ZUV_VALUE_ACCESSORS(FilterMode, MinFilter)
  ZUV_VALUE_ACCESSORS(FilterMode, MipFilter)
  ZUV_REF_ACCESSORS(ZMatrix4, Matrix)

 protected:
  explicit ZTextureStage(uint16_t classIndex) : ZContainer(classIndex) {}
  ~ZTextureStage() override;

  uint32_t m_ApiHandle = 0;
  float m_MaxAnisotropy = 1;
  uint32_t m_FourCC = 0;
  bool m_Enable = false;
  uint8_t m_TexCoordIndex = 0;
  uint8_t m_MaxMipMapLevel = 0;
  AddressMode m_AddressModeS = kAddressModeRepeat;
  AddressMode m_AddressModeT = kAddressModeRepeat;
  FilterMode m_MagFilter = kFilterModeLinear;
  FilterMode m_MinFilter = kFilterModeLinear;
  FilterMode m_MipFilter = kFilterModeNone;
  ZMatrix4 m_Matrix = ZMatrix4::Identity;
};

class ZSCN_API ZOglTextureStage : public ZTextureStage {
  ZUV_DECLARE_CONTAINER(ZOglTextureStage)
  ZUV_VALUE_ACCESSORS(OglBlend, Blend)
  ZUV_REF_ACCESSORS(ZColor4f, BlendColor)

 protected:
  explicit ZOglTextureStage(uint16_t classIndex) : ZTextureStage(classIndex) {}
  ~ZOglTextureStage() override;

  OglBlend m_Blend = kOglBlendModulate;
  ZColor4f m_BlendColor{0, 0, 0, 1.0f};
};

// A texture stage with one image; the default traversal visits Texture.
class ZSCN_API ZTextureMap : public ZTextureStage {
  ZUV_DECLARE_CONTAINER(ZTextureMap)
  ZUV_CTR_ACCESSORS(ZImage, Texture)

 protected:
  explicit ZTextureMap(uint16_t classIndex) : ZTextureStage(classIndex) {}
  ~ZTextureMap() override;

  ZCtrField<ZImage> m_Texture;
};

class ZSCN_API ZOglTextureMap : public ZTextureMap {
  ZUV_DECLARE_CONTAINER(ZOglTextureMap)
  ZUV_VALUE_ACCESSORS(OglBlend, Blend)
  ZUV_REF_ACCESSORS(ZColor4f, BlendColor)

 protected:
  explicit ZOglTextureMap(uint16_t classIndex) : ZTextureMap(classIndex) {}
  ~ZOglTextureMap() override;

  OglBlend m_Blend = kOglBlendModulate;
  ZColor4f m_BlendColor{0, 0, 0, 1.0f};
};

// The six faces of a cube texture.
class ZSCN_API ZCubeTextureMap : public ZTextureStage {
  ZUV_DECLARE_CONTAINER(ZCubeTextureMap)
  ZUV_CTR_ACCESSORS(ZImage, Right)
  ZUV_CTR_ACCESSORS(ZImage, Left)
  ZUV_CTR_ACCESSORS(ZImage, Top)
  ZUV_CTR_ACCESSORS(ZImage, Bottom)
  ZUV_CTR_ACCESSORS(ZImage, Front)
  ZUV_CTR_ACCESSORS(ZImage, Back)

 protected:
  explicit ZCubeTextureMap(uint16_t classIndex) : ZTextureStage(classIndex) {}
  ~ZCubeTextureMap() override;

  ZCtrField<ZImage> m_Right;
  ZCtrField<ZImage> m_Left;
  ZCtrField<ZImage> m_Top;
  ZCtrField<ZImage> m_Bottom;
  ZCtrField<ZImage> m_Front;
  ZCtrField<ZImage> m_Back;
};
