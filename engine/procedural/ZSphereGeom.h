// ZSphereGeom: a sphere of Radius about the origin, SubdivisionsAxis
// segments around the Y axis and SubdivisionsHeight bands from pole to
// pole: the north pole, SubdivisionsHeight - 1 rings, the south pole.
//
// Fields (after the base's): 5 SubdivisionsAxis (uint8, 4), 6
// SubdivisionsHeight (uint8, 4), 7 Radius (float, 1).
//
// The triangles keep their generated order and winding (right-hand rule):
// the north fan faces into the sphere, the south fan out of it, and in
// every band cell the first triangle faces in and the second out, so the
// sphere is drawn with culling off.
//
// Change from the shape's first description: a sphere builds only with at
// least one segment and two bands (fewer divide by zero or name vertices
// that do not exist); otherwise it builds and draws nothing.
#pragma once

#include "ZProceduralGeom.h"

class ZPROC_API ZSphereGeom : public ZProceduralGeom {
  ZUV_DECLARE_CONTAINER(ZSphereGeom)
  ZUV_VALUE_ACCESSORS(uint8_t, SubdivisionsAxis)
  ZUV_VALUE_ACCESSORS(uint8_t, SubdivisionsHeight)
  ZUV_VALUE_ACCESSORS(float, Radius)

 public:
  bool GetMeshSize(MeshSize* size) const override;

 protected:
  explicit ZSphereGeom(uint16_t classIndex) : ZProceduralGeom(classIndex) {}
  ~ZSphereGeom() override;
  void FillMesh(ZProceduralMesh& mesh) const override;

  uint8_t m_SubdivisionsAxis = 4;
  uint8_t m_SubdivisionsHeight = 4;
  float m_Radius = 1;
};
