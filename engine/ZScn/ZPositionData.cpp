/*
 * Registers ZPositionData's class record with its five parallel arrays as numbered scene fields.
 */
#include "ZPositionData.h"

// The arrays' counts are not tied together here.
ZSCN_BEGIN_CONTAINER(ZPositionData, ZContainer, CLSID_ZPositionData)
  ZUV_ARRAY_FIELD(0, Name, String, m_Name, kScnField)
  ZUV_ARRAY_FIELD(1, Type, Uint32, m_Type, kScnField)
  ZUV_ARRAY_FIELD(2, Pos, Coord3f, m_Pos, kScnField)
  ZUV_ARRAY_FIELD(3, Dir, Vector3f, m_Dir, kScnField)
  ZUV_ARRAY_FIELD(4, MineType, Uint32, m_MineType, kScnField)
ZSCN_END_CONTAINER()
