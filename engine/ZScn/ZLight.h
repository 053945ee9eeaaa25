// Lights and light scopes. The gather-scene action reports every light it
// meets; positions and directions are in the light node's coordinate space.
//
//   ZNode > ZLight > ZDirectionalLight
//   ZLight > ZPointLight > ZSpotLight > ZOglSpotLight, ZD3dSpotLight
//   ZCore > ZLightScope
#pragma once

#include "ZNode.h"

inline constexpr CLSID CLSID_ZLight = ZuvGuid("F067D53F-C570-4ED5-BA90-70E3D9A52D6D");
inline constexpr CLSID CLSID_ZDirectionalLight = ZuvGuid("B55FB36A-D16D-4CA2-9AB0-04347D45EC19");
inline constexpr CLSID CLSID_ZPointLight = ZuvGuid("6A673B1F-2756-418C-B328-D3BC7713F32F");
inline constexpr CLSID CLSID_ZSpotLight = ZuvGuid("9D5476FE-7B52-4F36-BC83-34AF5007E3E6");
inline constexpr CLSID CLSID_ZOglSpotLight = ZuvGuid("BF5EDC40-8751-4AC2-960A-666D9758E5FD");
inline constexpr CLSID CLSID_ZD3dSpotLight = ZuvGuid("EDB3D1D6-2054-4413-9A7F-7B8BF3FC5E64");
inline constexpr CLSID CLSID_ZLightScope = ZuvGuid("E2C2CED7-C0A6-48B3-8E2F-596B71FC96E4");

class ZSCN_API ZLight : public ZNode {
  ZUV_DECLARE_CONTAINER(ZLight)
  ZUV_VALUE_ACCESSORS(bool, Enable)
  ZUV_VALUE_ACCESSORS(bool, Scoped)
  ZUV_REF_ACCESSORS(ZColor3f, AmbientColor)
  ZUV_REF_ACCESSORS(ZColor3f, DiffuseColor)
  ZUV_REF_ACCESSORS(ZColor3f, SpecularColor)

 protected:
  explicit ZLight(uint16_t classIndex) : ZNode(classIndex) {}

  bool m_Enable = true;
  bool m_Scoped = false;
  ZColor3f m_AmbientColor{0, 0, 0};
  ZColor3f m_DiffuseColor{1, 1, 1};
  ZColor3f m_SpecularColor{0, 0, 0};
};

class ZSCN_API ZDirectionalLight : public ZLight {
  ZUV_DECLARE_CONTAINER(ZDirectionalLight)
  ZUV_REF_ACCESSORS(ZVector3, Direction)

 protected:
  explicit ZDirectionalLight(uint16_t classIndex) : ZLight(classIndex) {}

  ZVector3 m_Direction{0, 0, -1};
};

// Attenuation: constant, linear and quadratic terms.
class ZSCN_API ZPointLight : public ZLight {
  ZUV_DECLARE_CONTAINER(ZPointLight)
  ZUV_REF_ACCESSORS(ZVector3, Position)
  ZUV_VALUE_ACCESSORS(float, Range)
  ZUV_VALUE_ACCESSORS(float, ConstantAttenuation)
  ZUV_VALUE_ACCESSORS(float, LinearAttenuation)
  ZUV_VALUE_ACCESSORS(float, QuadraticAttenuation)

 protected:
  explicit ZPointLight(uint16_t classIndex) : ZLight(classIndex) {}

  ZVector3 m_Position{0, 0, 0};
  float m_Range = 0;
  float m_ConstantAttenuation = 1;
  float m_LinearAttenuation = 0;
  float m_QuadraticAttenuation = 0;
};

class ZSCN_API ZSpotLight : public ZPointLight {
  ZUV_DECLARE_CONTAINER(ZSpotLight)
  ZUV_REF_ACCESSORS(ZVector3, Direction)

 protected:
  explicit ZSpotLight(uint16_t classIndex) : ZPointLight(classIndex) {}

  ZVector3 m_Direction{0, 0, -1};
};

// The cone as a cut-off angle and an exponent.
class ZSCN_API ZOglSpotLight : public ZSpotLight {
  ZUV_DECLARE_CONTAINER(ZOglSpotLight)
  ZUV_VALUE_ACCESSORS(float, Cutoff)
  ZUV_VALUE_ACCESSORS(float, Exponent)

 protected:
  explicit ZOglSpotLight(uint16_t classIndex) : ZSpotLight(classIndex) {}

  float m_Cutoff = 90;
  float m_Exponent = 1;
};

// The cone as inner and outer angles and a fall-off.
class ZSCN_API ZD3dSpotLight : public ZSpotLight {
  ZUV_DECLARE_CONTAINER(ZD3dSpotLight)
  ZUV_VALUE_ACCESSORS(float, Inner)
  ZUV_VALUE_ACCESSORS(float, Falloff)
  ZUV_VALUE_ACCESSORS(float, Outer)

 protected:
  explicit ZD3dSpotLight(uint16_t classIndex) : ZSpotLight(classIndex) {}

  float m_Inner = 0;
  float m_Falloff = 1;
  float m_Outer = 90;
};

// A list of lights; the traversal treats it as ZCore.
class ZSCN_API ZLightScope : public ZCore {
  ZUV_DECLARE_CONTAINER(ZLightScope)

 public:
  ZMField<ZLight*> m_Light;

 protected:
  explicit ZLightScope(uint16_t classIndex) : ZCore(classIndex) {}
};
