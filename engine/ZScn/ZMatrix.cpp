/*
 * Registers each matrix core's archived fields with index, name, field type, member and default,
 * matching the header's member initializers. A subclass's field indices continue after its base's.
 * RotateOrder is archived as an enum through a table of value names.
 */
#include "ZMatrix.h"

namespace {
// The names are listed in the order of the RotateOrder values 0 to 5, so a value's position in the
// list is its name.
ZUV_ENUM_DESCRIPTION(c_RotateOrder, "RotateOrder", "kRotateOrderXYZ", "kRotateOrderYZX",
                     "kRotateOrderZXY", "kRotateOrderXZY", "kRotateOrderYXZ", "kRotateOrderZYX");
}  // namespace

// ZMatrix takes indices 0 and 1 and ZTransform adds 2 to 5. The pivot and joint transforms both
// derive from ZTransform, so each uses 6 and 7 for its own fields.
ZSCN_BEGIN_CONTAINER(ZMatrix, ZCore, CLSID_ZMatrix)
  ZUV_FIELD(0, Matrix, Matrix43f, m_Matrix, kScnField, ZMatrix43::Identity)
  ZUV_FIELD(1, Flags, Uint32, m_Flags, kScnField, 0u)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZTransform, ZMatrix, CLSID_ZTransform)
  ZUV_FIELD(2, Translate, Vector3f, m_Translate, kScnField, 0.0f, 0.0f, 0.0f)
  ZUV_FIELD(3, Rotate, Vector3f, m_Rotate, kScnField, 0.0f, 0.0f, 0.0f)
  ZUV_FIELD(4, Scale, Vector3f, m_Scale, kScnField, 1.0f, 1.0f, 1.0f)
  ZUV_ENUM_FIELD(5, RotateOrder, m_RotateOrder, kScnField, &c_RotateOrder, kRotateOrderXYZ)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZPivotTransform, ZTransform, CLSID_ZPivotTransform)
  ZUV_FIELD(6, RotatePivot, Coord3f, m_RotatePivot, kScnField, 0.0f, 0.0f, 0.0f)
  ZUV_FIELD(7, ScalePivot, Coord3f, m_ScalePivot, kScnField, 0.0f, 0.0f, 0.0f)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZJointTransform, ZTransform, CLSID_ZJointTransform)
  ZUV_FIELD(6, RotateAxis, Vector3f, m_RotateAxis, kScnField, 0.0f, 0.0f, 0.0f)
  ZUV_FIELD(7, JointOrientation, Vector3f, m_JointOrientation, kScnField, 0.0f, 0.0f, 0.0f)
ZSCN_END_CONTAINER()
