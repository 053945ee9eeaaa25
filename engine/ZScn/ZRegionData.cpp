#include "ZRegionData.h"

ZSCN_BEGIN_CONTAINER(ZRegionData, ZContainer, CLSID_ZRegionData)
  ZUV_ARRAY_FIELD(0, Vertices, Coord3f, m_Vertices, kScnField)
ZSCN_END_CONTAINER()
