/*
 * Registers the four custom triangle-set container classes; each subclass keeps its base's fields
 * and numbers its own fields after them: 2 and 3 in the base, 4 in both direct subclasses, and 5
 * in the indexed strip set.
 */
#include "ZCustomTriangleSet.h"

ZSCN_BEGIN_CONTAINER(ZCustomTriangleSet, ZGeometry, CLSID_ZCustomTriangleSet)
  ZUV_FIELD(2, PrimitiveCount, Uint32, m_PrimitiveCount, kScnField, 0u)
  ZUV_CTR_FIELD(3, StreamSet, m_StreamSet, kScnField, ZStreamSet)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZCustomTriangleStripSet, ZCustomTriangleSet, CLSID_ZCustomTriangleStripSet)
  ZUV_ARRAY_FIELD(4, StripLength, Uint16, m_StripLength, kScnField)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZIndexedCustomTriangleSet, ZCustomTriangleSet,
                     CLSID_ZIndexedCustomTriangleSet)
  ZUV_CTR_FIELD(4, IndexSet, m_IndexSet, kScnField, ZIndexSet)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZIndexedCustomTriangleStripSet, ZIndexedCustomTriangleSet,
                     CLSID_ZIndexedCustomTriangleStripSet)
  ZUV_ARRAY_FIELD(5, StripLength, Uint16, m_StripLength, kScnField)
ZSCN_END_CONTAINER()
