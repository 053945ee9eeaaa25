/*
 * Registers ZPathFinderData's class record, with its seven node and edge arrays as scene fields
 * numbered 0 to 6.
 */
#include "ZPathFinderData.h"

// Positions register as Coord3f and directions as Vector3f, though both members are ZVector3
// arrays.
ZSCN_BEGIN_CONTAINER(ZPathFinderData, ZContainer, CLSID_ZPathFinderData)
  ZUV_ARRAY_FIELD(0, NodePosition, Coord3f, m_NodePosition, kScnField)
  ZUV_ARRAY_FIELD(1, NodeDirection, Vector3f, m_NodeDirection, kScnField)
  ZUV_ARRAY_FIELD(2, NodeCost, Float32, m_NodeCost, kScnField)
  ZUV_ARRAY_FIELD(3, EdgeIndexBase, Uint16, m_EdgeIndexBase, kScnField)
  ZUV_ARRAY_FIELD(4, EdgeCount, Uint8, m_EdgeCount, kScnField)
  ZUV_ARRAY_FIELD(5, EdgeTargets, Uint16, m_EdgeTargets, kScnField)
  ZUV_ARRAY_FIELD(6, EdgeCost, Float32, m_EdgeCost, kScnField)
ZSCN_END_CONTAINER()
