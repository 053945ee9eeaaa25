// Cores: the policy object of a group. When a group has a core, the
// traversal makes the group the current parent and visits the core, which
// decides how the group's children are visited: all of them (ZCore,
// ZSwitch, ZBillboard), only when the action's options match
// (ZTraversalMask), or one chosen by level of detail (ZDetail,
// ZDetailSwitch). Matrix cores are in ZMatrix.h, light scopes in ZLight.h.
//
//   ZContainer > ZCore > ZSwitch, ZBillboard, ZTraversalMask
//   ZCore > ZDetail > ZDetailSwitch
#pragma once

#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZCore = ZuvGuid("342A9484-87C8-4D47-B5A2-76A71267E169");
inline constexpr CLSID CLSID_ZSwitch = ZuvGuid("6D0B4510-61B3-44F0-A283-C117E3B45ABF");
inline constexpr CLSID CLSID_ZBillboard = ZuvGuid("CABB345A-195F-48EE-ACC4-4B6C40E6F6C7");
inline constexpr CLSID CLSID_ZTraversalMask = ZuvGuid("205CEF8F-1718-4CCF-9394-132C0353AF8E");
inline constexpr CLSID CLSID_ZDetail = ZuvGuid("1FCCBA77-C894-4FAC-A5A3-A3F99D2E91C9");
inline constexpr CLSID CLSID_ZDetailSwitch = ZuvGuid("F5E7812F-0355-4BED-ABBE-84644A893305");

enum BillboardAlignment : uint32_t {
  kBillboardAlignmentAxial = 0,
  kBillboardAlignmentPointEye = 1,
  kBillboardAlignmentPointObject = 2,
};
enum BillboardVector : uint32_t {
  kBillboardVectorPositiveX = 0,
  kBillboardVectorNegativeX = 1,
  kBillboardVectorPositiveY = 2,
  kBillboardVectorNegativeY = 3,
  kBillboardVectorPositiveZ = 4,
  kBillboardVectorNegativeZ = 5,
};
enum DetailMode : uint32_t { kDetailModeDynamic = 0, kDetailModeStatic = 1 };

// Visits every child of the group that owns it.
class ZSCN_API ZCore : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZCore)

 protected:
  explicit ZCore(uint16_t classIndex) : ZContainer(classIndex) {}
};

// ChildMask is stored and archived; the traversal visits every child.
class ZSCN_API ZSwitch : public ZCore {
  ZUV_DECLARE_CONTAINER(ZSwitch)
  ZUV_REF_ACCESSORS(uint64_t, ChildMask)

 protected:
  explicit ZSwitch(uint16_t classIndex) : ZCore(classIndex) {}

  uint64_t m_ChildMask = 0;
};

// How the children are to be turned towards the viewer.
class ZSCN_API ZBillboard : public ZCore {
  ZUV_DECLARE_CONTAINER(ZBillboard)
  ZUV_REF_ACCESSORS(ZVector3, ConstraintAxis)
  ZUV_VALUE_ACCESSORS(BillboardAlignment, Alignment)
  ZUV_VALUE_ACCESSORS(BillboardVector, FrontVector)
  ZUV_VALUE_ACCESSORS(BillboardVector, UpVector)

 public:
  ZMField<ZVector3> m_Position;

 protected:
  explicit ZBillboard(uint16_t classIndex) : ZCore(classIndex) {}

  ZVector3 m_ConstraintAxis{0, 1, 0};
  BillboardAlignment m_Alignment = kBillboardAlignmentAxial;
  BillboardVector m_FrontVector = kBillboardVectorPositiveZ;
  BillboardVector m_UpVector = kBillboardVectorPositiveY;
};

// Visits the children only when Mask shares a bit with the action's
// option mask.
class ZSCN_API ZTraversalMask : public ZCore {
  ZUV_DECLARE_CONTAINER(ZTraversalMask)
  ZUV_VALUE_ACCESSORS(uint32_t, Mask)

 protected:
  explicit ZTraversalMask(uint16_t classIndex) : ZCore(classIndex) {}

  uint32_t m_Mask = 0x7FFFFFFF;
};

// Level of detail: visits the one child whose index is Detail with its
// fraction cut off, limited to the children there are.
class ZSCN_API ZDetail : public ZCore {
  ZUV_DECLARE_CONTAINER(ZDetail)
  ZUV_VALUE_ACCESSORS(float, Detail)
  ZUV_VALUE_ACCESSORS(DetailMode, DetailMode)

 protected:
  explicit ZDetail(uint16_t classIndex) : ZCore(classIndex) {}

  float m_Detail = 0;
  DetailMode m_DetailMode = kDetailModeDynamic;
};

// Detail chosen by the view depth of Center against the Range entries.
class ZSCN_API ZDetailSwitch : public ZDetail {
  ZUV_DECLARE_CONTAINER(ZDetailSwitch)
  ZUV_REF_ACCESSORS(ZVector3, Center)

 public:
  ZMField<float> m_Range;

 protected:
  explicit ZDetailSwitch(uint16_t classIndex) : ZDetail(classIndex) {}

  ZVector3 m_Center{0, 0, 0};
};
