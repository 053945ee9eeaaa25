/*
 * Registers ZStreamSet's fields: arrays of system and vertex streams, and one weight-set
 * container, numbered 0 to 2.
 */
#include "ZStreamSet.h"

ZSCN_BEGIN_CONTAINER(ZStreamSet, ZContainer, CLSID_ZStreamSet)
  ZUV_CTR_ARRAY_FIELD(0, SystemStreams, m_SystemStreams, kScnField, ZSystemStream)
  ZUV_CTR_ARRAY_FIELD(1, VertexStreams, m_VertexStreams, kScnField, ZVertexStream)
  ZUV_CTR_FIELD(2, WeightSet, m_WeightSet, kScnField, ZWeightSet)
ZSCN_END_CONTAINER()
