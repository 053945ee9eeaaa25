/*
 * Builds a sphere's mesh for the procedural base. GetMeshSize turns the axis segment count m and
 * the band count n into vertex and triangle counts. FillMesh, given arrays of exactly those sizes,
 * writes the north pole, then n − 1 rings of m vertices, then the south pole, and then the ring
 * triangles.
 */
#include "ZSphereGeom.h"

#include <cmath>

#include "ZProcUnit.h"

ZUV_BEGIN_CONTAINER(ZSphereGeom, ZProceduralGeom, CLSID_ZSphereGeom, g_ZProcUnit,
                    kComponentCategoryContainer)
  ZUV_FIELD(5, SubdivisionsAxis, Uint8, m_SubdivisionsAxis, kScnField, uint8_t{4})
  ZUV_FIELD(6, SubdivisionsHeight, Uint8, m_SubdivisionsHeight, kScnField, uint8_t{4})
  ZUV_FIELD(7, Radius, Float32, m_Radius, kScnField, 1.0f)
ZUV_END_CONTAINER()

ZSphereGeom::~ZSphereGeom() = default;

bool ZSphereGeom::GetMeshSize(MeshSize* size) const {
  const uint32_t m = m_SubdivisionsAxis;
  const uint32_t n = m_SubdivisionsHeight;
  // With 8-bit fields the largest sphere, m = n = 255, has 64772 vertices, so only these two
  // limits can refuse a sphere.
  if (m < 1 || n < 2) return false;
  size->vertices = m * (n - 1) + 2;
  size->triangles = 2 * m * (n - 1);
  return true;
}

void ZSphereGeom::FillMesh(ZProceduralMesh& mesh) const {
  const uint32_t m = m_SubdivisionsAxis;
  const uint32_t n = m_SubdivisionsHeight;
  const float radius = m_Radius;
  const uint32_t last = m * (n - 1) + 1;

  mesh.SetVertex(0, ZVector3(0, radius, 0), ZVector3(0, 1, 0), 0, 0);
  for (uint32_t k = 1; k < n; ++k) {
    // Rings are spaced evenly in height, not in angle: for n = 4, h is 0.5, 0 and −0.5, and each
    // ring's radius is r = sqrt(1 − h²).
    const double h = 1.0 - 2.0 * k / n;
    const double r = std::sqrt(1.0 - h * h);
    for (uint32_t j = 0; j < m; ++j) {
      const double a = ZuvProceduralAngle(j, m);
      const ZVector3 normal(static_cast<float>(r * std::cos(a)), static_cast<float>(h),
                            static_cast<float>(r * std::sin(a)));
      mesh.SetVertex(1 + (k - 1) * m + j, normal * radius, normal,
                     static_cast<float>(j) / static_cast<float>(m),
                     static_cast<float>(k) / static_cast<float>(n));
    }
  }
  // The south pole's colour is taken at (1, 1).
  mesh.SetVertex(last, ZVector3(0, -radius, 0), ZVector3(0, -1, 0), 0, 1, 1, 1);

  mesh.SetRingTriangles(m, n - 1);
}
