/*
 * Registers ZGeometry's archived fields, numbers 0 and 1; plain geometry always answers opaque.
 */
#include "ZGeometry.h"

ZSCN_BEGIN_CONTAINER(ZGeometry, ZContainer, CLSID_ZGeometry)
  ZUV_FIELD(0, BoundBox, BoundBox, m_BoundBox, kScnField, ZBoundBox::Empty)
  ZUV_ENUM_FIELD(1, BoundMode, m_BoundMode, kScnField, &c_UpdateMode, kUpdateModeDynamic)
ZSCN_END_CONTAINER()

uint32_t ZGeometry::GetTransparencyMode() { return 0; }
