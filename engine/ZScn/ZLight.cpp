/*
 * Registers the fields and defaults of the light containers: ZLight, the directional, point and
 * spot lights, the OpenGL and Direct3D spot variants, and ZLightScope with its array of ZLight
 * containers. Each derived class numbers its fields after its base's last one, so a spot light's
 * Direction is field 13. The two spot variants are siblings and both start at field 14.
 */
#include "ZLight.h"

// Fields start at index 3; a new light is enabled and unscoped, with white diffuse color and black
// ambient and specular color.
ZSCN_BEGIN_CONTAINER(ZLight, ZNode, CLSID_ZLight)
  ZUV_FIELD(3, Enable, Bool, m_Enable, kScnField, true)
  ZUV_FIELD(4, Scoped, Bool, m_Scoped, kScnField, false)
  ZUV_FIELD(5, AmbientColor, Color3f, m_AmbientColor, kScnField, 0.0f, 0.0f, 0.0f)
  ZUV_FIELD(6, DiffuseColor, Color3f, m_DiffuseColor, kScnField, 1.0f, 1.0f, 1.0f)
  ZUV_FIELD(7, SpecularColor, Color3f, m_SpecularColor, kScnField, 0.0f, 0.0f, 0.0f)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZDirectionalLight, ZLight, CLSID_ZDirectionalLight)
  ZUV_FIELD(8, Direction, Vector3f, m_Direction, kScnField, 0.0f, 0.0f, -1.0f)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZPointLight, ZLight, CLSID_ZPointLight)
  ZUV_FIELD(8, Position, Coord3f, m_Position, kScnField, 0.0f, 0.0f, 0.0f)
  ZUV_FIELD(9, Range, Float32, m_Range, kScnField, 0.0f)
  ZUV_FIELD(10, ConstantAttenuation, Float32, m_ConstantAttenuation, kScnField, 1.0f)
  ZUV_FIELD(11, LinearAttenuation, Float32, m_LinearAttenuation, kScnField, 0.0f)
  ZUV_FIELD(12, QuadraticAttenuation, Float32, m_QuadraticAttenuation, kScnField, 0.0f)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZSpotLight, ZPointLight, CLSID_ZSpotLight)
  ZUV_FIELD(13, Direction, Vector3f, m_Direction, kScnField, 0.0f, 0.0f, -1.0f)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZOglSpotLight, ZSpotLight, CLSID_ZOglSpotLight)
  ZUV_FIELD(14, Cutoff, Float32, m_Cutoff, kScnField, 90.0f)
  ZUV_FIELD(15, Exponent, Float32, m_Exponent, kScnField, 1.0f)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZD3dSpotLight, ZSpotLight, CLSID_ZD3dSpotLight)
  ZUV_FIELD(14, Inner, Float32, m_Inner, kScnField, 0.0f)
  ZUV_FIELD(15, Falloff, Float32, m_Falloff, kScnField, 1.0f)
  ZUV_FIELD(16, Outer, Float32, m_Outer, kScnField, 90.0f)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZLightScope, ZCore, CLSID_ZLightScope)
  ZUV_CTR_ARRAY_FIELD(0, Light, m_Light, kScnField, ZLight)
ZSCN_END_CONTAINER()
