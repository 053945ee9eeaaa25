/*
 * Registers ZSkin, whose Skeleton refers to one interior node, and ZBone, whose two matrices
 * default to identity and whose Affine flag defaults to false.
 */
#include "ZSkin.h"

ZSCN_BEGIN_CONTAINER(ZSkin, ZInteriorNode, CLSID_ZSkin)
  ZUV_CTR_FIELD(4, Skeleton, m_Skeleton, kScnField, ZInteriorNode)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZBone, ZInteriorNode, CLSID_ZBone)
  ZUV_FIELD(4, PoseMatrix, Matrix4f, m_PoseMatrix, kScnField, ZMatrix4::Identity)
  ZUV_FIELD(5, Transform, Matrix4f, m_Transform, kScnField, ZMatrix4::Identity)
  ZUV_FIELD(6, Affine, Bool, m_Affine, kScnField, false)
ZSCN_END_CONTAINER()
