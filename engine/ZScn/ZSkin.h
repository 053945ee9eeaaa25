// Skinned models: a skin visits its skeleton first, then its children; a
// bone is one node of a skeleton.
//
//   ZInteriorNode > ZSkin, ZBone
#pragma once

#include "ZNode.h"

inline constexpr CLSID CLSID_ZSkin = ZuvGuid("428C389D-F4F7-41BD-AA94-359EAD62DF6E");
inline constexpr CLSID CLSID_ZBone = ZuvGuid("0D0FFE87-0BED-47A4-A5EF-72E1F7496954");

class ZSCN_API ZSkin : public ZInteriorNode {
  ZUV_DECLARE_CONTAINER(ZSkin)
  ZUV_CTR_ACCESSORS(ZInteriorNode, Skeleton)

 protected:
  explicit ZSkin(uint16_t classIndex) : ZInteriorNode(classIndex) {}

  ZCtrField<ZInteriorNode> m_Skeleton;
};

// PoseMatrix is the bone's pose; Transform its current matrix, written by
// the run-time actions while they traverse the skeleton.
class ZSCN_API ZBone : public ZInteriorNode {
  ZUV_DECLARE_CONTAINER(ZBone)
  ZUV_REF_ACCESSORS(ZMatrix4, PoseMatrix)
  ZUV_REF_ACCESSORS(ZMatrix4, Transform)
  ZUV_VALUE_ACCESSORS(bool, Affine)

 protected:
  explicit ZBone(uint16_t classIndex) : ZInteriorNode(classIndex) {}

  ZMatrix4 m_PoseMatrix = ZMatrix4::Identity;
  ZMatrix4 m_Transform = ZMatrix4::Identity;
  bool m_Affine = false;
};
