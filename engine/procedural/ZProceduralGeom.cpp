/*
 * Provides the base of the procedural shapes: their archived fields, the ring triangulation shared
 * by round shapes, and BuildCachedGeom. BuildCachedGeom builds a shape's indexed triangle set on
 * first request and caches it in CachedGeom. Subclasses override GetMeshSize to report counts and
 * FillMesh to write vertices and indices into buffers of those sizes. The base reports no counts,
 * so it builds nothing.
 */
#include "ZProceduralGeom.h"

#include "ZProcUnit.h"
#include "ZTextStream.h"

ZUV_ENUM_DESCRIPTION(c_GeomAxis, "GeomAxis", "kGeomAxisX", "kGeomAxisY", "kGeomAxisZ");

ZUV_BEGIN_CONTAINER(ZProceduralGeom, ZGeometry, CLSID_ZProceduralGeom, g_ZProcUnit,
                    kComponentCategoryContainer)
  ZUV_FIELD(2, Flags, Uint16, m_Flags, kScnField, uint16_t{3})
  ZUV_IFACE_FIELD(3, ColorFunc, m_ColorFunc, kScnRuntimeField, IID_IZColorEvaluator2D)
  ZUV_CTR_FIELD(4, CachedGeom, m_CachedGeom, kScnRuntimeField, ZIndexedTriangleSet)
ZUV_END_CONTAINER()

ZProceduralGeom::~ZProceduralGeom() = default;

void ZProceduralMesh::SetRingTriangles(uint32_t m, uint32_t rings) {
  // Vertex 0 is the top centre, ring l holds vertices m·l + 1 to m·l + m, and last is the bottom
  // centre. There are 2·m·rings triangles, so m 8 with 2 rings gives 32.
  const uint32_t last = m * rings + 1;
  uint32_t t = 0;
  for (uint32_t j = 0; j < m; ++j) SetTriangle(t++, 0, j + 1, (j + 1) % m + 1);
  for (uint32_t l = 0; l + 1 < rings; ++l) {
    const uint32_t a = m * l + 1;
    const uint32_t b = m * (l + 1) + 1;
    for (uint32_t j = 0; j < m; ++j) {
      // The modulo wraps the last segment back to the ring's first vertex.
      const uint32_t next = (j + 1) % m;
      SetTriangle(t++, a + j, b + j, b + next);
      SetTriangle(t++, a + next, b + next, a + j);
    }
  }
  const uint32_t ring = m * (rings - 1);
  for (uint32_t j = 0; j < m; ++j) SetTriangle(t++, last, ring + j + 1, ring + (j + 1) % m + 1);
}

bool ZProceduralGeom::GetMeshSize(MeshSize*) const { return false; }

void ZProceduralGeom::FillMesh(ZProceduralMesh&) const {}

namespace {

// "ZCubeGeom (Width 1, ..., SubdivisionsDepth 0)": the class and the fields
// that describe the shape (those after the base's).
void WriteShape(ZTextStream& out, ZContainer* shape) {
  ZContainerClass* record = shape->GetContainerClass();
  out << record->GetClassName() << " (";
  // Fields before this index belong to the base, so only the subclass's own fields are written.
  const uint32_t first = ZProceduralGeom::c_class.GetFlattenedFieldCount();
  for (uint32_t i = first; i < record->GetFlattenedFieldCount(); ++i) {
    const ZFieldDescriptor* field = record->GetEnumField(i);
    if (i > first) out << ", ";
    out << field->GetName() << " ";
    field->Write(out, shape);
  }
  out << ")";
}

}  // namespace

ZIndexedTriangleSet* ZProceduralGeom::BuildCachedGeom() {
  // A cached set is returned as it is, so fields changed after the first build do not rebuild it
  // here.
  if (ZIndexedTriangleSet* cached = m_CachedGeom.Get()) return cached;
  MeshSize size{};
  // The vertex count is checked again here, whatever a subclass reports.
  if (!GetMeshSize(&size) || size.vertices == 0 || size.vertices > kProceduralMaxVertices) {
    // The warning is logged at most once per object, but every refused call still returns null.
    if (!m_refusalLogged) {
      ZTextStream& out = LogWarningStream();
      WriteShape(out, this);
      out << ": no geometry can be built from these fields; the shape draws nothing\n";
      m_refusalLogged = true;
    }
    return nullptr;
  }

  ZuvPtr<ZIndexedTriangleSet> set(ZuvCreateContainer<ZIndexedTriangleSet>());
  ZuvPtr<ZCoord3fSet> coords(ZuvCreateContainer<ZCoord3fSet>());
  ZuvPtr<ZIndexSet> indexSet(ZuvCreateContainer<ZIndexSet>());
  // If any creation fails, nothing is cached, so a later call tries again.
  if (!set || !coords || !indexSet) return nullptr;
  ZProceduralMesh mesh;
  set->SetCoordSet(coords);
  // Every buffer is sized from size before FillMesh writes into it by index.
  mesh.positions = coords->m_Coord.Edit(size.vertices);
  if (m_Flags & kProceduralFlagNormals) {
    ZuvPtr<ZNormal3fSet> normals(ZuvCreateContainer<ZNormal3fSet>());
    if (!normals) return nullptr;
    set->SetNormalSet(normals);
    mesh.normals = normals->m_Normal.Edit(size.vertices);
  }
  if (m_Flags & kProceduralFlagTexCoords) {
    ZuvPtr<ZTexCoord2fSet> texCoords(ZuvCreateContainer<ZTexCoord2fSet>());
    if (!texCoords) return nullptr;
    set->SetTexCoordSet(texCoords);
    mesh.texCoords = texCoords->m_TexCoord.Edit(size.vertices);
  }
  if (IZColorEvaluator2D* colorFunc = m_ColorFunc.Get()) {
    ZuvPtr<ZColor4ubSet> colors(ZuvCreateContainer<ZColor4ubSet>());
    if (!colors) return nullptr;
    set->SetColorSet(colors);
    mesh.colors = colors->m_Color.Edit(size.vertices);
    mesh.colorFunc = colorFunc;
  }
  set->SetIndexSet(indexSet);
  // Three indices per triangle.
  mesh.indices = indexSet->m_Index.Edit(3 * size.triangles);
  FillMesh(mesh);
  set->SetPrimitiveCount(size.triangles);
  // Last, once everything is filled.
  SetCachedGeom(set);
  return set;
}
