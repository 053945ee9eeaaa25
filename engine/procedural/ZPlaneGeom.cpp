/*
 * Builds a flat grid of (w+1) by (k+1) vertices with two triangles per cell, in the plane chosen
 * by Axis. GetMeshSize refuses a zero count, so the divisions by w and k in FillMesh never meet
 * zero.
 */
#include "ZPlaneGeom.h"

#include "ZProcUnit.h"

ZUV_BEGIN_CONTAINER(ZPlaneGeom, ZProceduralGeom, CLSID_ZPlaneGeom, g_ZProcUnit,
                    kComponentCategoryContainer)
  ZUV_FIELD(5, Width, Float32, m_Width, kScnField, 1.0f)
  ZUV_FIELD(6, Height, Float32, m_Height, kScnField, 1.0f)
  ZUV_FIELD(7, SubdivisionsWidth, Uint8, m_SubdivisionsWidth, kScnField, uint8_t{1})
  ZUV_FIELD(8, SubdivisionsHeight, Uint8, m_SubdivisionsHeight, kScnField, uint8_t{1})
  ZUV_ENUM_FIELD(9, Axis, m_Axis, kScnField, &c_GeomAxis, kGeomAxisY)
ZUV_END_CONTAINER()

ZPlaneGeom::~ZPlaneGeom() = default;

bool ZPlaneGeom::GetMeshSize(MeshSize* size) const {
  const uint32_t w = m_SubdivisionsWidth;
  const uint32_t k = m_SubdivisionsHeight;
  if (w < 1 || k < 1) return false;
  size->vertices = (w + 1) * (k + 1);
  // Counts are at most 255, so vertices stay within 256 × 256 = 65536. For example, 2 by 3 cells
  // give 12 vertices and 12 triangles.
  size->triangles = 2 * w * k;
  return true;
}

void ZPlaneGeom::FillMesh(ZProceduralMesh& mesh) const {
  const uint32_t w = m_SubdivisionsWidth;
  const uint32_t k = m_SubdivisionsHeight;
  for (uint32_t r = 0; r <= k; ++r) {
    for (uint32_t q = 0; q <= w; ++q) {
      const float u = static_cast<float>(q) / static_cast<float>(w);
      const float v = static_cast<float>(r) / static_cast<float>(k);
      const float e = (u - 0.5f) * m_Width;
      const float f = (v - 0.5f) * m_Height;
      ZVector3 position, normal;
      // Any Axis value other than X and Y takes the last branch, the XY plane.
      if (m_Axis == kGeomAxisX) {
        position = ZVector3(0, e, f);
        normal = ZVector3(1, 0, 0);
      } else if (m_Axis == kGeomAxisY) {
        position = ZVector3(e, 0, f);
        normal = ZVector3(0, 1, 0);
      } else {
        position = ZVector3(e, f, 0);
        normal = ZVector3(0, 0, 1);
      }
      mesh.SetVertex((w + 1) * r + q, position, normal, u, v);
    }
  }
  uint32_t t = 0;
  for (uint32_t r = 0; r < k; ++r) {
    for (uint32_t q = 0; q < w; ++q) {
      // a is the cell's corner in row r and b the same column in row r + 1; both triangles share
      // the diagonal from a to b + 1.
      const uint32_t a = (w + 1) * r + q;
      const uint32_t b = (w + 1) * (r + 1) + q;
      mesh.SetTriangle(t++, a, b, b + 1);
      mesh.SetTriangle(t++, b + 1, a, a + 1);
    }
  }
}
