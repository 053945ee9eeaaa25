// ZCubeGeom: a box of Width by Height by Depth centred on the origin.
//
// With every subdivision count 1 it is the fixed box of 24 vertices (four
// per face) and 12 triangles, wound so that they face into the box. Any
// other counts lay the six faces out one after the other (+Y, -Y, -Z, +Z,
// -X, +X), each a grid of cells whose triangles face out of the box.
//
// Fields (after the base's): 5 Width, 6 Height, 7 Depth (float, 1 each),
// 8 SubdivisionsWidth, 9 SubdivisionsHeight, 10 SubdivisionsDepth (uint8,
// 1 each).
//
// Change from the shape's first description: a box builds only with at
// least one cell each way (0 divides by zero) and at most 65536 vertices
// (16-bit indices); otherwise it builds and draws nothing.
#pragma once

#include "ZProceduralGeom.h"

class ZPROC_API ZCubeGeom : public ZProceduralGeom {
  ZUV_DECLARE_CONTAINER(ZCubeGeom)
  ZUV_VALUE_ACCESSORS(float, Width)
  ZUV_VALUE_ACCESSORS(float, Height)
  ZUV_VALUE_ACCESSORS(float, Depth)
  ZUV_VALUE_ACCESSORS(uint8_t, SubdivisionsWidth)
  ZUV_VALUE_ACCESSORS(uint8_t, SubdivisionsHeight)
  ZUV_VALUE_ACCESSORS(uint8_t, SubdivisionsDepth)

 public:
  bool GetMeshSize(MeshSize* size) const override;

 protected:
  explicit ZCubeGeom(uint16_t classIndex) : ZProceduralGeom(classIndex) {}
  ~ZCubeGeom() override;
  void FillMesh(ZProceduralMesh& mesh) const override;
  void FillFixedBox(ZProceduralMesh& mesh) const;
  void FillFaces(ZProceduralMesh& mesh) const;
  bool IsFixedBox() const {
    return m_SubdivisionsWidth == 1 && m_SubdivisionsHeight == 1 && m_SubdivisionsDepth == 1;
  }

  float m_Width = 1;
  float m_Height = 1;
  float m_Depth = 1;
  uint8_t m_SubdivisionsWidth = 1;
  uint8_t m_SubdivisionsHeight = 1;
  uint8_t m_SubdivisionsDepth = 1;
};
