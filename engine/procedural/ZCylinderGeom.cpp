/*
 * Builds a capped cylinder: a top centre vertex, s+1 rings of m vertices running from y = +Height
 * down to y = -Height, and a bottom centre vertex. SetRingTriangles wires them all into triangles.
 * GetMeshSize and FillMesh derive m and s from the float fields in the same way, through
 * GetCounts.
 */
#include "ZCylinderGeom.h"

#include <cmath>

#include "ZProcUnit.h"
#include "ZuvTruncate.h"

ZUV_BEGIN_CONTAINER(ZCylinderGeom, ZProceduralGeom, CLSID_ZCylinderGeom, g_ZProcUnit,
                    kComponentCategoryContainer)
  ZUV_FIELD(5, Radius, Float32, m_Radius, kScnField, 1.0f)
  ZUV_FIELD(6, Height, Float32, m_Height, kScnField, 2.0f)
  ZUV_FIELD(7, SubdivisionsAxis, Float32, m_SubdivisionsAxis, kScnField, 8.0f)
  ZUV_FIELD(8, SubdivisionsHeight, Float32, m_SubdivisionsHeight, kScnField, 1.0f)
  ZUV_ENUM_FIELD(9, Axis, m_Axis, kScnField, &c_GeomAxis, kGeomAxisY)
ZUV_END_CONTAINER()

ZCylinderGeom::~ZCylinderGeom() = default;

namespace {

// A float count truncated toward zero, when it is at least 1 and at most
// the vertex limit (NaN and infinities are not).
bool TruncatedCount(float value, uint32_t* count) {
  const int32_t whole = ZuvTruncateToInt32(value);
  // Truncation is toward zero: 8.9 gives 8, while 0.9 gives 0 and is refused.
  if (whole < 1 || static_cast<uint32_t>(whole) > kProceduralMaxVertices) return false;
  *count = static_cast<uint32_t>(whole);
  return true;
}

}  // namespace

bool ZCylinderGeom::GetCounts(uint32_t* m, uint32_t* s) const {
  return TruncatedCount(m_SubdivisionsAxis, m) && TruncatedCount(m_SubdivisionsHeight, s);
}

bool ZCylinderGeom::GetMeshSize(MeshSize* size) const {
  uint32_t m = 0, s = 0;
  if (!GetCounts(&m, &s)) return false;
  // This is computed in 64 bits because m and s may each be near the limit. The defaults, m 8 and
  // s 1, give 18 vertices and 32 triangles.
  const uint64_t vertices = uint64_t{m} * (s + 1) + 2;
  if (vertices > kProceduralMaxVertices) return false;
  size->vertices = static_cast<uint32_t>(vertices);
  size->triangles = 2 * m * (s + 1);
  return true;
}

void ZCylinderGeom::FillMesh(ZProceduralMesh& mesh) const {
  uint32_t m = 0, s = 0;
  // The result is ignored, so this relies on GetMeshSize having succeeded for the same fields.
  GetCounts(&m, &s);
  const float radius = m_Radius;
  const float height = m_Height;
  const uint32_t last = m * (s + 1) + 1;

  mesh.SetVertex(0, ZVector3(0, height, 0), ZVector3(0, 1, 0), 0, 0);
  for (uint32_t i = 0; i <= s; ++i) {
    // Ring i sits at height × (1 − 2i/s); with s = 2 the rings lie at +Height, 0 and −Height.
    const float y = height * (1.0f - 2.0f * static_cast<float>(i) / static_cast<float>(s));
    for (uint32_t j = 0; j < m; ++j) {
      const double a = ZuvProceduralAngle(j, m);
      const float c = static_cast<float>(std::cos(a));
      const float sn = static_cast<float>(std::sin(a));
      mesh.SetVertex(1 + i * m + j, ZVector3(radius * c, y, radius * sn), ZVector3(c, 0, sn),
                     static_cast<float>(j) / static_cast<float>(m),
                     static_cast<float>(i) / static_cast<float>(s));
    }
  }
  // The bottom centre's colour is taken at (1, 1).
  mesh.SetVertex(last, ZVector3(0, -height, 0), ZVector3(0, -1, 0), 0, 1, 1, 1);

  // rings = s + 1 matches the layout above: vertex 0 on top, ring i starting at 1 + i·m, and the
  // bottom centre at last.
  mesh.SetRingTriangles(m, s + 1);
}
