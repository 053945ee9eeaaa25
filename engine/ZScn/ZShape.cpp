#include "ZShape.h"

ZSCN_BEGIN_CONTAINER(ZShape, ZNode, CLSID_ZShape)
  ZUV_FIELD(3, Flags, Uint32, m_Flags, kScnField, 0u)
  ZUV_CTR_FIELD(4, Shader, m_Shader, kScnField, ZShader)
  ZUV_CTR_FIELD(5, Geometry, m_Geometry, kScnField, ZGeometry)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZSkinShape, ZShape, CLSID_ZSkinShape)
  // The bones may lie above the shape (a skin shape placed under one of
  // its own bones): nothing descends them.
  ZUV_CTR_ARRAY_FIELD(6, Bones, m_Bones, kScnField | kZFieldFlagBackReference, ZBone)
ZSCN_END_CONTAINER()
