// ZPlaneGeom: a flat grid of Width by Height centred on the origin,
// SubdivisionsWidth by SubdivisionsHeight cells, facing the axis Axis: the
// YZ plane for X, the XZ plane for Y, the XY plane for Z (and for any other
// value).
//
// Fields (after the base's): 5 Width (float, 1), 6 Height (float, 1), 7
// SubdivisionsWidth (uint8, 1), 8 SubdivisionsHeight (uint8, 1), 9 Axis
// (GeomAxis, Y).
//
// The triangles keep their generated order and winding (right-hand rule):
// the first triangle of every cell faces +Y for Y, but -X and -Z, against
// the stored normal, for the other two axes; the second faces the other
// way. A plane is drawn with culling off.
//
// Change from the shape's first description: a plane builds only with at
// least one cell each way (0 divides by zero); otherwise it builds and
// draws nothing.
#pragma once

#include "ZProceduralGeom.h"

class ZPROC_API ZPlaneGeom : public ZProceduralGeom {
  ZUV_DECLARE_CONTAINER(ZPlaneGeom)
  ZUV_VALUE_ACCESSORS(float, Width)
  ZUV_VALUE_ACCESSORS(float, Height)
  ZUV_VALUE_ACCESSORS(uint8_t, SubdivisionsWidth)
  ZUV_VALUE_ACCESSORS(uint8_t, SubdivisionsHeight)
  ZUV_VALUE_ACCESSORS(GeomAxis, Axis)

 public:
  bool GetMeshSize(MeshSize* size) const override;

 protected:
  explicit ZPlaneGeom(uint16_t classIndex) : ZProceduralGeom(classIndex) {}
  ~ZPlaneGeom() override;
  void FillMesh(ZProceduralMesh& mesh) const override;

  float m_Width = 1;
  float m_Height = 1;
  uint8_t m_SubdivisionsWidth = 1;
  uint8_t m_SubdivisionsHeight = 1;
  GeomAxis m_Axis = kGeomAxisY;
};
