/*
 * Builds the enum descriptions that the billboard and detail fields use, then registers each core
 * class's field table.
 */
#include "ZCore.h"

namespace {
// The names are listed in the order of the enum's values, starting from 0.
ZUV_ENUM_DESCRIPTION(c_BillboardAlignment, "BillboardAlignment", "kBillboardAlignmentAxial",
                     "kBillboardAlignmentPointEye", "kBillboardAlignmentPointObject");
// Both the FrontVector and UpVector fields use this one description.
ZUV_ENUM_DESCRIPTION(c_BillboardVector, "BillboardVector", "kBillboardVectorPositiveX",
                     "kBillboardVectorNegativeX", "kBillboardVectorPositiveY",
                     "kBillboardVectorNegativeY", "kBillboardVectorPositiveZ",
                     "kBillboardVectorNegativeZ");
ZUV_ENUM_DESCRIPTION(c_DetailMode, "DetailMode", "kDetailModeDynamic", "kDetailModeStatic");
}  // namespace

// ZCore adds no fields. Each derived table numbers its fields from 0, except ZDetailSwitch, which
// continues at 2 after ZDetail's 0 and 1. Every default given below equals the matching member
// initialiser in the header.
ZSCN_BEGIN_CONTAINER(ZCore, ZContainer, CLSID_ZCore)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZSwitch, ZCore, CLSID_ZSwitch)
  ZUV_FIELD(0, ChildMask, Bitfield64, m_ChildMask, kScnField, uint64_t{0})
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZBillboard, ZCore, CLSID_ZBillboard)
  ZUV_FIELD(0, ConstraintAxis, Vector3f, m_ConstraintAxis, kScnField, 0.0f, 1.0f, 0.0f)
  ZUV_ENUM_FIELD(1, Alignment, m_Alignment, kScnField, &c_BillboardAlignment,
                 kBillboardAlignmentAxial)
  ZUV_ENUM_FIELD(2, FrontVector, m_FrontVector, kScnField, &c_BillboardVector,
                 kBillboardVectorPositiveZ)
  ZUV_ENUM_FIELD(3, UpVector, m_UpVector, kScnField, &c_BillboardVector,
                 kBillboardVectorPositiveY)
  ZUV_ARRAY_FIELD(4, Position, Coord3f, m_Position, kScnField)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZTraversalMask, ZCore, CLSID_ZTraversalMask)
  ZUV_FIELD(0, Mask, Uint32, m_Mask, kScnField, 0x7FFFFFFFu)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZDetail, ZCore, CLSID_ZDetail)
  ZUV_FIELD(0, Detail, Float32, m_Detail, kScnField, 0.0f)
  ZUV_ENUM_FIELD(1, DetailMode, m_DetailMode, kScnField, &c_DetailMode, kDetailModeDynamic)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZDetailSwitch, ZDetail, CLSID_ZDetailSwitch)
  ZUV_FIELD(2, Center, Coord3f, m_Center, kScnField, 0.0f, 0.0f, 0.0f)
  ZUV_ARRAY_FIELD(3, Range, Float32, m_Range, kScnField)
ZSCN_END_CONTAINER()
