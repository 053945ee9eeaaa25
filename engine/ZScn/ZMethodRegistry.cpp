/*
 * Registers the two parallel run-time arrays, method interfaces and names, as container fields.
 */
#include "ZMethodRegistry.h"

ZSCN_BEGIN_CONTAINER(ZMethodRegistry, ZContainer, CLSID_ZMethodRegistry)
  ZUV_IFACE_ARRAY_FIELD(0, Method, m_Method, kScnRuntimeField, IID_IZProceduralMethod)
  ZUV_ARRAY_FIELD(1, Name, String, m_Name, kScnRuntimeField)
ZSCN_END_CONTAINER()
