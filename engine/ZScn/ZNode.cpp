/*
 * Registers the fields of each scene-node class, with field numbers continuing from the base
 * class. ZNode takes 0 to 2 and each direct subclass starts at 3. ZGroup adds its core at 4, after
 * ZInteriorNode's children, and ZProxy registers no fields of its own.
 */
#include "ZNode.h"

// Names the UpdateMode values in order, so 0 reads as static and 1 as dynamic.
ZUV_ENUM_DESCRIPTION(c_UpdateMode, "UpdateMode", "kUpdateModeStatic", "kUpdateModeDynamic");

// Name carries flags 0 rather than kScnField, unlike the other node fields; a new node starts with
// an empty bound in dynamic mode.
ZSCN_BEGIN_CONTAINER(ZNode, ZContainer, CLSID_ZNode)
  ZUV_FIELD(0, Bounds, BoundSphere, m_Bounds, kScnField, ZBoundSphere::Empty)
  ZUV_ENUM_FIELD(1, BoundMode, m_BoundMode, kScnField, &c_UpdateMode, kUpdateModeDynamic)
  ZUV_FIELD(2, Name, String, m_Name, 0)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZInteriorNode, ZNode, CLSID_ZInteriorNode)
  ZUV_CTR_ARRAY_FIELD(3, Children, m_Children, kScnField, ZNode)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZGroup, ZInteriorNode, CLSID_ZGroup)
  ZUV_CTR_FIELD(4, Core, m_Core, kScnField, ZCore)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZProxy, ZNode, CLSID_ZProxy)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZDisplayList, ZNode, CLSID_ZDisplayList)
  ZUV_ARRAY_FIELD(3, Children, Pointer, m_Children, kScnField)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZSceneCamera, ZNode, CLSID_ZSceneCamera)
  ZUV_FIELD(3, FocalLength, Float32, m_FocalLength, kScnField, 0.0f)
  ZUV_FIELD(4, NearClip, Float32, m_NearClip, kScnField, 0.0f)
  ZUV_FIELD(5, FarClip, Float32, m_FarClip, kScnField, 0.0f)
  ZUV_FIELD(6, Aperture, Vector2f, m_Aperture, kScnField, 0.0f, 0.0f)
ZSCN_END_CONTAINER()
