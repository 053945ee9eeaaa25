// Collision data of a level: collision meshes with physical properties
// (a node, so a mesh can stand in a scene tree, where the traversal treats
// it as a plain node) and the container that lists spheres and meshes.
//
//   ZNode > ZCollisionGeometry
//   ZContainer > ZCollisionData
#pragma once

#include "ZNode.h"

inline constexpr CLSID CLSID_ZCollisionGeometry = ZuvGuid("F61BF2D7-F882-4CDF-8893-3AA84AE16022");
inline constexpr CLSID CLSID_ZCollisionData = ZuvGuid("A5B702B6-4871-4065-8252-01117916FC0C");

// Vertices holds the mesh's coordinates as a flat float array, Indices its
// 16-bit vertex indices; the two are not parallel.
class ZSCN_API ZCollisionGeometry : public ZNode {
  ZUV_DECLARE_CONTAINER(ZCollisionGeometry)
  ZUV_VALUE_ACCESSORS(float, Restitution)
  ZUV_VALUE_ACCESSORS(float, Friction)
  ZUV_VALUE_ACCESSORS(float, Mass)

 public:
  ZMField<uint16_t> m_Indices;
  ZMField<float> m_Vertices;

 protected:
  explicit ZCollisionGeometry(uint16_t classIndex) : ZNode(classIndex) {}

  float m_Restitution = 0;
  float m_Friction = 0;
  float m_Mass = 0;
};

// Collision spheres (parallel SphereCentres and SphereRadii) and a list of
// collision meshes.
class ZSCN_API ZCollisionData : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZCollisionData)

 public:
  ZMField<ZVector3> m_SphereCentres;
  ZMField<float> m_SphereRadii;
  ZMField<ZCollisionGeometry*> m_Geom;

 protected:
  explicit ZCollisionData(uint16_t classIndex) : ZContainer(classIndex) {}
};
