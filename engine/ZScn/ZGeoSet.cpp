/*
 * Registers the archived fields of the geometry set classes and keeps a table pairing each plain
 * set class with its indexed twin. It also derives how many vertices a set's primitives read. The
 * twin table is read by position through ZuvGetGeoSetTwin and searched by class id in
 * ZuvCreateGeoSetCounterpart. The vertex count comes from PrimitiveCount alone for list and point
 * sets, and from the length arrays for strip and fan sets.
 */
#include "ZGeoSet.h"

#include "IZuvmo.h"
#include "ZCustomTriangleSet.h"

// Field numbers continue the parent's: ZGeometry takes 0 and 1, so these run 2 to 8, and each
// subclass numbers its own fields after them.
ZSCN_BEGIN_CONTAINER(ZGeoSet, ZGeometry, CLSID_ZGeoSet)
  ZUV_FIELD(2, Flags, Uint32, m_Flags, kScnField, 0u)
  ZUV_FIELD(3, PrimitiveCount, Uint32, m_PrimitiveCount, kScnField, 0u)
  ZUV_CTR_FIELD(4, CoordSet, m_CoordSet, kScnField, ZCoordSet)
  ZUV_CTR_FIELD(5, NormalSet, m_NormalSet, kScnField, ZNormalSet)
  ZUV_CTR_FIELD(6, ColorSet, m_ColorSet, kScnField, ZColorSet)
  ZUV_CTR_FIELD(7, TexCoordSet, m_TexCoordSet, kScnField, ZTexCoordSet)
  ZUV_CTR_FIELD(8, WeightSet, m_WeightSet, kScnField, ZWeightSet)
ZSCN_END_CONTAINER()

uint32_t ZGeoSet::GetTransparencyMode() { return ZuvGetTransparencyMode(m_Flags); }

// IndexSet takes number 9, which is why the indexed strip and fan classes below number their
// length arrays 10 while the plain ones use 9.
ZSCN_BEGIN_CONTAINER(ZIndexedGeoSet, ZGeoSet, CLSID_ZIndexedGeoSet)
  ZUV_CTR_FIELD(9, IndexSet, m_IndexSet, kScnField, ZIndexSet)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZPointSet, ZGeoSet, CLSID_ZPointSet)
ZSCN_END_CONTAINER()
ZSCN_BEGIN_CONTAINER(ZPointSpriteSet, ZGeoSet, CLSID_ZPointSpriteSet)
  ZUV_ARRAY_FIELD(9, PointSizeArray, Float32, m_PointSizeArray, kScnField)
ZSCN_END_CONTAINER()
ZSCN_BEGIN_CONTAINER(ZLineSet, ZGeoSet, CLSID_ZLineSet)
ZSCN_END_CONTAINER()
ZSCN_BEGIN_CONTAINER(ZTriangleSet, ZGeoSet, CLSID_ZTriangleSet)
ZSCN_END_CONTAINER()
ZSCN_BEGIN_CONTAINER(ZLineStripSet, ZGeoSet, CLSID_ZLineStripSet)
  ZUV_ARRAY_FIELD(9, StripLength, Uint16, m_StripLength, kScnField)
ZSCN_END_CONTAINER()
ZSCN_BEGIN_CONTAINER(ZTriangleStripSet, ZGeoSet, CLSID_ZTriangleStripSet)
  ZUV_ARRAY_FIELD(9, StripLength, Uint16, m_StripLength, kScnField)
ZSCN_END_CONTAINER()
ZSCN_BEGIN_CONTAINER(ZTriangleFanSet, ZGeoSet, CLSID_ZTriangleFanSet)
  ZUV_ARRAY_FIELD(9, FanLength, Uint16, m_FanLength, kScnField)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZIndexedPointSet, ZIndexedGeoSet, CLSID_ZIndexedPointSet)
ZSCN_END_CONTAINER()
ZSCN_BEGIN_CONTAINER(ZIndexedLineSet, ZIndexedGeoSet, CLSID_ZIndexedLineSet)
ZSCN_END_CONTAINER()
ZSCN_BEGIN_CONTAINER(ZIndexedTriangleSet, ZIndexedGeoSet, CLSID_ZIndexedTriangleSet)
ZSCN_END_CONTAINER()
ZSCN_BEGIN_CONTAINER(ZIndexedLineStripSet, ZIndexedGeoSet, CLSID_ZIndexedLineStripSet)
  ZUV_ARRAY_FIELD(10, StripLength, Uint16, m_StripLength, kScnField)
ZSCN_END_CONTAINER()
ZSCN_BEGIN_CONTAINER(ZIndexedTriangleStripSet, ZIndexedGeoSet, CLSID_ZIndexedTriangleStripSet)
  ZUV_ARRAY_FIELD(10, StripLength, Uint16, m_StripLength, kScnField)
ZSCN_END_CONTAINER()
ZSCN_BEGIN_CONTAINER(ZIndexedTriangleFanSet, ZIndexedGeoSet, CLSID_ZIndexedTriangleFanSet)
  ZUV_ARRAY_FIELD(10, FanLength, Uint16, m_FanLength, kScnField)
ZSCN_END_CONTAINER()

namespace {

// Built when the library loads.
const CLSID* const c_geoSetTwins[kGeoSetTwinCount][2] = {
    {&CLSID_ZTriangleSet, &CLSID_ZIndexedTriangleSet},
    {&CLSID_ZTriangleStripSet, &CLSID_ZIndexedTriangleStripSet},
    {&CLSID_ZTriangleFanSet, &CLSID_ZIndexedTriangleFanSet},
    {&CLSID_ZLineSet, &CLSID_ZIndexedLineSet},
    {&CLSID_ZLineStripSet, &CLSID_ZIndexedLineStripSet},
    {&CLSID_ZPointSet, &CLSID_ZIndexedPointSet},
    {&CLSID_ZCustomTriangleSet, &CLSID_ZIndexedCustomTriangleSet},
    {&CLSID_ZCustomTriangleStripSet, &CLSID_ZIndexedCustomTriangleStripSet},
};

}  // namespace

const CLSID* ZuvGetGeoSetTwin(uint32_t row, uint32_t column) {
  // Row must be below 8 and column 0 or 1; for example, (0, 1) gives the indexed triangle set id
  // and (8, 0) gives null.
  if (row >= kGeoSetTwinCount || column > 1) return nullptr;
  return c_geoSetTwins[row][column];
}

ZContainer* ZuvCreateGeoSetCounterpart(ZContainer* geometry, uint32_t column) {
  // A column other than 0 or 1 would read past the row.
  if (!geometry || column > 1) return nullptr;
  const CLSID* clsid = geometry->GetClass()->GetClsId();
  if (!clsid) return nullptr;
  // The first row holding the class id in either column decides. Asking for the class's own column
  // creates a fresh instance of the same class: for a ZTriangleSet, column 0 gives another empty
  // ZTriangleSet and column 1 a ZIndexedTriangleSet. ZPointSpriteSet has no row and gets null.
  for (const auto& row : c_geoSetTwins) {
    if (*row[0] == *clsid || *row[1] == *clsid) {
      return ZuvContainerOf(ZuvInternalCreateInstance(*row[column]));
    }
  }
  return nullptr;
}

namespace {

// The sum of the first `strips` lengths (of those there are).
uint64_t SumLengths(const ZMField<uint16_t>& lengths, uint32_t strips) {
  // Clamped to the stored lengths: with lengths {4, 5, 3}, strips 2 gives 9 and strips 5 gives 12.
  const uint32_t n = strips < lengths.GetCount() ? strips : lengths.GetCount();
  uint64_t sum = 0;
  // Summed in 64 bits, so adding many 16-bit lengths cannot wrap.
  for (uint32_t i = 0; i < n; ++i) sum += lengths[i];
  return sum;
}

}  // namespace

uint64_t ZuvGetGeoSetVertexCount(const ZGeoSet* set) {
  if (!set) return 0;
  const ZuvClass* record = set->GetContainerClass();
  // Widened to 64 bits before multiplying, so count * 3 cannot wrap for any 32-bit count.
  const uint64_t count = set->GetPrimitiveCount();
  // IsKindOf matches subclasses too, so a class derived from any set checked here takes that set's
  // rule.
  if (record->IsKindOf(&ZPointSet::c_class) || record->IsKindOf(&ZPointSpriteSet::c_class) ||
      record->IsKindOf(&ZIndexedPointSet::c_class)) {
    return count;
  }
  if (record->IsKindOf(&ZLineSet::c_class) || record->IsKindOf(&ZIndexedLineSet::c_class)) {
    return count * 2;
  }
  if (record->IsKindOf(&ZTriangleSet::c_class) ||
      record->IsKindOf(&ZIndexedTriangleSet::c_class)) {
    // For example, a triangle list with PrimitiveCount 4 reads 12 vertices.
    return count * 3;
  }
  // For the strip and fan classes PrimitiveCount counts strips; a triangle strip set with
  // PrimitiveCount 2 and StripLength {4, 5} reads 9 vertices.
  const uint32_t strips = set->GetPrimitiveCount();
  if (record->IsKindOf(&ZLineStripSet::c_class)) {
    return SumLengths(static_cast<const ZLineStripSet*>(set)->m_StripLength, strips);
  }
  if (record->IsKindOf(&ZTriangleStripSet::c_class)) {
    return SumLengths(static_cast<const ZTriangleStripSet*>(set)->m_StripLength, strips);
  }
  if (record->IsKindOf(&ZTriangleFanSet::c_class)) {
    return SumLengths(static_cast<const ZTriangleFanSet*>(set)->m_FanLength, strips);
  }
  if (record->IsKindOf(&ZIndexedLineStripSet::c_class)) {
    return SumLengths(static_cast<const ZIndexedLineStripSet*>(set)->m_StripLength, strips);
  }
  if (record->IsKindOf(&ZIndexedTriangleStripSet::c_class)) {
    return SumLengths(static_cast<const ZIndexedTriangleStripSet*>(set)->m_StripLength, strips);
  }
  if (record->IsKindOf(&ZIndexedTriangleFanSet::c_class)) {
    return SumLengths(static_cast<const ZIndexedTriangleFanSet*>(set)->m_FanLength, strips);
  }
  // Reached by ZGeoSet and ZIndexedGeoSet themselves and by any set class not checked above.
  return 0;
}
