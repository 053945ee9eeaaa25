/*
 * Registers the fields of the collision mesh node and the collision data container, each default
 * matching the header's member initialisers.
 */
#include "ZCollisionGeometry.h"

// Field numbers start at 3 in this table but at 0 in ZCollisionData, whose Geom array is typed to
// hold collision meshes.
ZSCN_BEGIN_CONTAINER(ZCollisionGeometry, ZNode, CLSID_ZCollisionGeometry)
  ZUV_FIELD(3, Restitution, Float32, m_Restitution, kScnField, 0.0f)
  ZUV_FIELD(4, Friction, Float32, m_Friction, kScnField, 0.0f)
  ZUV_FIELD(5, Mass, Float32, m_Mass, kScnField, 0.0f)
  ZUV_ARRAY_FIELD(6, Indices, Uint16, m_Indices, kScnField)
  ZUV_ARRAY_FIELD(7, Vertices, Float32, m_Vertices, kScnField)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZCollisionData, ZContainer, CLSID_ZCollisionData)
  ZUV_ARRAY_FIELD(0, SphereCentres, Coord3f, m_SphereCentres, kScnField)
  ZUV_ARRAY_FIELD(1, SphereRadii, Float32, m_SphereRadii, kScnField)
  ZUV_CTR_ARRAY_FIELD(2, Geom, m_Geom, kScnField, ZCollisionGeometry)
ZSCN_END_CONTAINER()
