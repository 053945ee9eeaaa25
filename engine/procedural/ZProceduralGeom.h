// ZProceduralGeom: the base of geometry whose triangles are generated from
// a few parameters. A shape generates nothing until it is first drawn: its
// draw handler then builds a ZIndexedTriangleSet (16-bit indices), keeps it
// in the run-time field CachedGeom and draws it; later draws only draw the
// kept set. Changing the shape's fields or ColorFunc afterwards does not
// rebuild it.
//
// The generated set has a CoordSet, a NormalSet when Flags bit 0 is set, a
// TexCoordSet when bit 1 is set, a ColorSet (one colour per vertex from
// ColorFunc at the vertex's texture coordinates) when ColorFunc is set, an
// IndexSet of three indices per triangle and PrimitiveCount triangles; its
// own Flags keep their default.
//
// Fields (ids after ZGeometry's two): 2 Flags (uint16, 3), 3 ColorFunc
// (interface IZColorEvaluator2D), 4 CachedGeom (ZIndexedTriangleSet).
//
// Changes from the shapes' first description:
// - ColorFunc is held but never archived (like CachedGeom): the colour
//   functions are plain objects that cannot stand in an archive, so a shape
//   read from a file has no colour function.
// - A shape whose fields are outside what it can build (too few
//   subdivisions, which divide by zero, or more vertices than 16-bit indices
//   name) builds nothing, draws nothing and adds no bounds; it says so once,
//   with its class and fields, on the warning log.
#pragma once

#include <cstdint>

#include "IZProcedural.h"
#include "ZGeoSet.h"
#include "ZProcApi.h"
#include "ZScnContainer.h"

extern ZPROC_API const ZEnumDescription c_GeomAxis;

// Flags bits.
inline constexpr uint16_t kProceduralFlagNormals = 1;
inline constexpr uint16_t kProceduralFlagTexCoords = 2;

// The most vertices a generated set can have (16-bit indices).
inline constexpr uint32_t kProceduralMaxVertices = 65536;

// 2 pi as the builders take it, and the angle of step j of m around an
// axis: j times the quotient rounded to float.
inline constexpr float kProceduralTwoPi = 6.2831855f;
inline float ZuvProceduralAngle(uint32_t j, uint32_t m) {
  const float step = kProceduralTwoPi / static_cast<float>(m);
  return static_cast<float>(j) * step;
}

// The arrays a builder fills, sized to their final lengths. Arrays the
// shape does not generate are null.
struct ZProceduralMesh {
  // Writes vertex i: the position, and where generated the normal, the
  // texture coordinates (u, v) and the colour at (u, v).
  void SetVertex(uint32_t i, const ZVector3& position, const ZVector3& normal, float u, float v) {
    SetVertex(i, position, normal, u, v, u, v);
  }
  // The same with the colour taken at (cu, cv).
  void SetVertex(uint32_t i, const ZVector3& position, const ZVector3& normal, float u, float v,
                 float cu, float cv) {
    positions[i] = position;
    if (normals) normals[i] = normal;
    if (texCoords) texCoords[i] = ZVector2(u, v);
    if (colors) colorFunc->Evaluate(cu, cv, &colors[i]);
  }
  void SetTriangle(uint32_t t, uint32_t a, uint32_t b, uint32_t c) {
    indices[3 * t] = static_cast<uint16_t>(a);
    indices[3 * t + 1] = static_cast<uint16_t>(b);
    indices[3 * t + 2] = static_cast<uint16_t>(c);
  }
  // The triangles of a shape of `rings` rings of m vertices around the Y
  // axis (vertex 1 + i m + j: ring i, step j) between a centre vertex 0 at
  // the top and a centre vertex m rings + 1 at the bottom: the top fan, two
  // triangles for every cell between two rings, the bottom fan.
  void SetRingTriangles(uint32_t m, uint32_t rings);

  ZVector3* positions = nullptr;
  ZVector3* normals = nullptr;
  ZVector2* texCoords = nullptr;
  ZColor4ub* colors = nullptr;
  IZColorEvaluator2D* colorFunc = nullptr;
  uint16_t* indices = nullptr;
};

class ZPROC_API ZProceduralGeom : public ZGeometry {
  ZUV_DECLARE_CONTAINER(ZProceduralGeom)
  ZUV_VALUE_ACCESSORS(uint16_t, Flags)
  ZUV_IFACE_ACCESSORS(IZColorEvaluator2D, ColorFunc)
  ZUV_CTR_ACCESSORS(ZIndexedTriangleSet, CachedGeom)

 public:
  struct MeshSize {
    uint32_t vertices;
    uint32_t triangles;
  };

  // CachedGeom, built first when it is empty; null when the shape builds
  // nothing (the first time with a warning).
  ZIndexedTriangleSet* BuildCachedGeom();
  // The vertex and triangle counts the fields describe; false when the
  // fields are outside what the shape can build. The base class and the
  // shapes without a builder build nothing.
  virtual bool GetMeshSize(MeshSize* size) const;

 protected:
  explicit ZProceduralGeom(uint16_t classIndex) : ZGeometry(classIndex) {}
  ~ZProceduralGeom() override;

  // Fills every vertex and triangle of the counts GetMeshSize gave.
  virtual void FillMesh(ZProceduralMesh& mesh) const;

  uint16_t m_Flags = 3;
  ZIfaceField<IZColorEvaluator2D> m_ColorFunc;
  ZCtrField<ZIndexedTriangleSet> m_CachedGeom;
  bool m_refusalLogged = false;  // not a field
};
