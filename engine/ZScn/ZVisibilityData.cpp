/*
 * Registers the fields of the visibility item (box corners, shape range and child indices, all
 * defaulting to zero) and of the visibility data (its item and shape arrays), each with its field
 * index.
 */
#include "ZVisibilityData.h"

ZSCN_BEGIN_CONTAINER(ZVisibilityDataItem, ZContainer, CLSID_ZVisibilityDataItem)
  ZUV_FIELD(0, Min, Coord3f, m_Min, kScnField, 0.0f, 0.0f, 0.0f)
  ZUV_FIELD(1, Max, Coord3f, m_Max, kScnField, 0.0f, 0.0f, 0.0f)
  ZUV_FIELD(2, ShapeCount, Uint16, m_ShapeCount, kScnField, uint16_t{0})
  ZUV_FIELD(3, ShapeIndex, Uint16, m_ShapeIndex, kScnField, uint16_t{0})
  ZUV_FIELD(4, Left, Uint16, m_Left, kScnField, uint16_t{0})
  ZUV_FIELD(5, Right, Uint16, m_Right, kScnField, uint16_t{0})
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZVisibilityData, ZContainer, CLSID_ZVisibilityData)
  ZUV_CTR_ARRAY_FIELD(0, Data, m_Data, kScnField, ZVisibilityDataItem)
  ZUV_CTR_ARRAY_FIELD(1, Shapes, m_Shapes, kScnField, ZShape)
ZSCN_END_CONTAINER()
