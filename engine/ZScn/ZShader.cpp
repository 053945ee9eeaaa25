/*
 * Registers ZShader's Flags and Name; Name, a single string, has no flag.
 */
#include "ZShader.h"

ZSCN_BEGIN_CONTAINER(ZShader, ZContainer, CLSID_ZShader)
  ZUV_FIELD(0, Flags, Uint32, m_Flags, kScnField, 0u)
  ZUV_FIELD(1, Name, String, m_Name, 0)
ZSCN_END_CONTAINER()
