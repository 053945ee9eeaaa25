// ZCylinderGeom: a closed cylinder along the Y axis from y = +Height to
// y = -Height (its length is twice Height), SubdivisionsAxis segments
// around and SubdivisionsHeight bands along it, with a centre vertex on
// each cap. The cap triangles share the rim vertices of the side, so the
// rim carries the side normals.
//
// Fields (after the base's): 5 Radius (float, 1), 6 Height (float, 2), 7
// SubdivisionsAxis (float, 8), 8 SubdivisionsHeight (float, 1), 9 Axis
// (GeomAxis, Y). Axis is kept and archived; the shape always stands along
// Y.
//
// The triangles keep their generated order and winding (right-hand rule):
// the top fan faces into the cylinder, the bottom fan out of it, and in
// every side cell the first triangle faces in and the second out, so the
// cylinder is drawn with culling off.
//
// Change from the shape's first description: the counts are truncated to
// integers when the shape is built and must then be at least 1, from
// finite values (0 divides by zero, and a huge or NaN count has no integer
// value), with at most 65536 vertices; otherwise it builds and draws
// nothing.
#pragma once

#include "ZProceduralGeom.h"

class ZPROC_API ZCylinderGeom : public ZProceduralGeom {
  ZUV_DECLARE_CONTAINER(ZCylinderGeom)
  ZUV_VALUE_ACCESSORS(float, Radius)
  ZUV_VALUE_ACCESSORS(float, Height)
  ZUV_VALUE_ACCESSORS(float, SubdivisionsAxis)
  ZUV_VALUE_ACCESSORS(float, SubdivisionsHeight)
  ZUV_VALUE_ACCESSORS(GeomAxis, Axis)

 public:
  bool GetMeshSize(MeshSize* size) const override;

 protected:
  explicit ZCylinderGeom(uint16_t classIndex) : ZProceduralGeom(classIndex) {}
  ~ZCylinderGeom() override;
  void FillMesh(ZProceduralMesh& mesh) const override;
  // The truncated counts, when both are at least 1.
  bool GetCounts(uint32_t* m, uint32_t* s) const;

  float m_Radius = 1;
  float m_Height = 2;
  float m_SubdivisionsAxis = 8;
  float m_SubdivisionsHeight = 1;
  GeomAxis m_Axis = kGeomAxisY;
};
