/*
 * Registers ZIndexSet's fields: the run-time IndexAPIHandle, default 0, and the archived Index
 * array.
 */
#include "ZIndexSet.h"

ZSCN_BEGIN_CONTAINER(ZIndexSet, ZContainer, CLSID_ZIndexSet)
  ZUV_FIELD(0, IndexAPIHandle, Uint32, m_IndexAPIHandle, kScnRuntimeField, 0u)
  ZUV_ARRAY_FIELD(1, Index, Uint16, m_Index, kScnField)
ZSCN_END_CONTAINER()
