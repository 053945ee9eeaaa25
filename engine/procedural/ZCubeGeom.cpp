/*
 * Builds the triangle mesh of a box centred on the origin in one of two layouts. GetMeshSize
 * checks the three subdivision counts and reports the vertex and triangle counts. These counts
 * size the buffers that FillMesh then writes by index, so the two must agree. FillMesh takes the
 * 24-vertex fixed box when every count is 1, and otherwise lays out one grid per face.
 */
#include "ZCubeGeom.h"

#include "ZProcUnit.h"

ZUV_BEGIN_CONTAINER(ZCubeGeom, ZProceduralGeom, CLSID_ZCubeGeom, g_ZProcUnit,
                    kComponentCategoryContainer)
  ZUV_FIELD(5, Width, Float32, m_Width, kScnField, 1.0f)
  ZUV_FIELD(6, Height, Float32, m_Height, kScnField, 1.0f)
  ZUV_FIELD(7, Depth, Float32, m_Depth, kScnField, 1.0f)
  ZUV_FIELD(8, SubdivisionsWidth, Uint8, m_SubdivisionsWidth, kScnField, uint8_t{1})
  ZUV_FIELD(9, SubdivisionsHeight, Uint8, m_SubdivisionsHeight, kScnField, uint8_t{1})
  ZUV_FIELD(10, SubdivisionsDepth, Uint8, m_SubdivisionsDepth, kScnField, uint8_t{1})
ZUV_END_CONTAINER()

ZCubeGeom::~ZCubeGeom() = default;

bool ZCubeGeom::GetMeshSize(MeshSize* size) const {
  const uint32_t sw = m_SubdivisionsWidth;
  const uint32_t sh = m_SubdivisionsHeight;
  const uint32_t sd = m_SubdivisionsDepth;
  // A zero count would divide by zero in FillFaces, so it is refused here, before anything is
  // built.
  if (sw < 1 || sh < 1 || sd < 1) return false;
  // The ±Y faces have (sw+1)(sd+1) vertices, ±Z (sw+1)(sh+1) and ±X (sd+1)(sh+1). With all counts
  // 1 this gives 2 × (2 × 4 + 4) = 24 vertices and 4 × (1 + 2) = 12 triangles.
  size->vertices = 2 * ((sw + 1) * (sh + sd + 2) + (sd + 1) * (sh + 1));
  size->triangles = 4 * (sw * sh + sd * (sw + sh));
  // The uint8 counts can pass the limit: 128 each gives 2 × (129 × 258 + 129 × 129) = 99846
  // vertices and returns false, though the counts are still written.
  return size->vertices <= kProceduralMaxVertices;
}

void ZCubeGeom::FillMesh(ZProceduralMesh& mesh) const {
  if (IsFixedBox()) {
    FillFixedBox(mesh);
  } else {
    FillFaces(mesh);
  }
}

void ZCubeGeom::FillFixedBox(ZProceduralMesh& mesh) const {
  const float w = m_Width / 2, h = m_Height / 2, d = m_Depth / 2;
  // In the corner index, bit 0 picks +x, bit 1 picks +z and bit 2 picks +y.
  const ZVector3 p[8] = {{-w, -h, -d}, {w, -h, -d}, {-w, -h, d}, {w, -h, d},
                         {-w, h, -d},  {w, h, -d},  {-w, h, d},  {w, h, d}};
  const struct {
    int corners[4];
    ZVector3 normal;
  } faces[6] = {
      {{0, 1, 2, 3}, {0, -1, 0}}, {{4, 5, 6, 7}, {0, 1, 0}},  {{0, 1, 4, 5}, {0, 0, -1}},
      {{3, 2, 7, 6}, {0, 0, 1}},  {{2, 0, 6, 4}, {-1, 0, 0}}, {{1, 3, 5, 7}, {1, 0, 0}},
  };
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  // Vertex 4f+i is corner i of face f with texture coordinates uv[i], so each face has its own
  // four vertices and normal.
  for (uint32_t f = 0; f < 6; ++f)
    for (uint32_t i = 0; i < 4; ++i)
      mesh.SetVertex(4 * f + i, p[faces[f].corners[i]], faces[f].normal, uv[i][0], uv[i][1]);
  // Two triangles per face over vertices 4f to 4f+3; each pair splits the face's quad along one
  // diagonal.
  static constexpr uint16_t kIndices[36] = {0,  2,  3,  3,  1,  0,  4,  5,  6,  6,  5,  7,
                                            8,  9,  11, 11, 10, 8,  12, 13, 15, 15, 14, 12,
                                            16, 17, 19, 19, 18, 16, 20, 21, 23, 23, 22, 20};
  for (uint32_t t = 0; t < 12; ++t)
    mesh.SetTriangle(t, kIndices[3 * t], kIndices[3 * t + 1], kIndices[3 * t + 2]);
}

void ZCubeGeom::FillFaces(ZProceduralMesh& mesh) const {
  const uint32_t sw = m_SubdivisionsWidth;
  const uint32_t sh = m_SubdivisionsHeight;
  const uint32_t sd = m_SubdivisionsDepth;
  const float w = m_Width, h = m_Height, d = m_Depth;
  // Each face: its normal, the step across a row (V, Nc cells), the step
  // from row to row (U, Nr cells), the offset O of its centre times two,
  // and whether the first row of a strip is its upper row.
  const struct {
    ZVector3 normal;
    ZVector3 across;
    uint32_t columns;
    ZVector3 down;
    uint32_t rows;
    ZVector3 offset;
    bool upperFirst;
  } faces[6] = {
      {{0, 1, 0}, {w, 0, 0}, sw, {0, 0, d}, sd, {0, h, 0}, true},
      {{0, -1, 0}, {w, 0, 0}, sw, {0, 0, d}, sd, {0, -h, 0}, false},
      {{0, 0, -1}, {w, 0, 0}, sw, {0, h, 0}, sh, {0, 0, -d}, true},
      {{0, 0, 1}, {w, 0, 0}, sw, {0, h, 0}, sh, {0, 0, d}, false},
      {{-1, 0, 0}, {0, 0, -d}, sd, {0, h, 0}, sh, {-w, 0, 0}, true},
      {{1, 0, 0}, {0, 0, d}, sd, {0, h, 0}, sh, {w, 0, 0}, true},
  };
  uint32_t first = 0;
  uint32_t t = 0;
  for (const auto& face : faces) {
    const uint32_t nc = face.columns, nr = face.rows;
    for (uint32_t r = 0; r <= nr; ++r) {
      for (uint32_t q = 0; q <= nc; ++q) {
        const float u = static_cast<float>(q) / static_cast<float>(nc);
        const float v = static_cast<float>(r) / static_cast<float>(nr);
        // offset holds the full extent, so halving it puts the grid on the box's side. The +Y
        // face's first vertex is (-w/2, h/2, -d/2).
        const ZVector3 position = (v - 0.5f) * face.down + (u - 0.5f) * face.across +
                                  face.offset * 0.5f;
        mesh.SetVertex(first + r * (nc + 1) + q, position, face.normal, u, v);
      }
    }
    for (uint32_t r = 0; r < nr; ++r) {
      const uint32_t upper = first + (r + 1) * (nc + 1);
      const uint32_t lower = first + r * (nc + 1);
      // Swapping which row leads reverses the winding of both triangles in every cell of that
      // face.
      const uint32_t f = face.upperFirst ? upper : lower;
      const uint32_t s = face.upperFirst ? lower : upper;
      for (uint32_t q = 0; q < nc; ++q) {
        mesh.SetTriangle(t++, f + q, f + q + 1, s + q);
        mesh.SetTriangle(t++, f + q + 1, s + q + 1, s + q);
      }
    }
    // Each face's vertices follow the previous face's, and the triangle counter t runs on across
    // faces in the same way.
    first += (nr + 1) * (nc + 1);
  }
}
