// Matrix cores: the children of the group are visited under Matrix, which
// the draw, cull-sort and bound passes combine with the matrix accumulated
// down to the group. A transform builds Matrix from components; a pivot
// transform rotates about a pivot point; a joint transform combines its
// rotation with a rotation axis and a joint orientation.
//
//   ZCore > ZMatrix > ZTransform > ZPivotTransform, ZJointTransform
//
// A transform carries a matrix-out-of-date byte besides its fields (never
// archived). The constructor sets it, and so do the setters of Translate,
// Rotate, Scale, RotateOrder, RotateAxis and JointOrientation; the setters
// of RotatePivot and ScalePivot do not. The traversal clears it when it
// rebuilds Matrix from the components.
#pragma once

#include "ZCore.h"

inline constexpr CLSID CLSID_ZMatrix = ZuvGuid("51672D19-B40A-4E08-B836-72A4CC51A649");
inline constexpr CLSID CLSID_ZTransform = ZuvGuid("6FBF0008-51C8-4407-9BA0-00864B1A0A8E");
inline constexpr CLSID CLSID_ZPivotTransform = ZuvGuid("2E8C61CC-E742-4CFF-A89D-DD043C76437C");
inline constexpr CLSID CLSID_ZJointTransform = ZuvGuid("2752EA87-BAD4-48EC-AF92-86470A92B186");

// The sequence in which the three axis rotations of Rotate apply.
enum RotateOrder : uint32_t {
  kRotateOrderXYZ = 0,
  kRotateOrderYZX = 1,
  kRotateOrderZXY = 2,
  kRotateOrderXZY = 3,
  kRotateOrderYXZ = 4,
  kRotateOrderZYX = 5,
};

class ZSCN_API ZMatrix : public ZCore {
  ZUV_DECLARE_CONTAINER(ZMatrix)
  ZUV_REF_ACCESSORS(ZMatrix43, Matrix)
  ZUV_VALUE_ACCESSORS(uint32_t, Flags)

 protected:
  explicit ZMatrix(uint16_t classIndex) : ZCore(classIndex) {}

  ZMatrix43 m_Matrix = ZMatrix43::Identity;
  uint32_t m_Flags = 0;
};

class ZSCN_API ZTransform : public ZMatrix {
  ZUV_DECLARE_CONTAINER(ZTransform)
  ZUV_REF_ACCESSORS(ZVector3, Translate)
  ZUV_REF_ACCESSORS(ZVector3, Rotate)
  ZUV_REF_ACCESSORS(ZVector3, Scale)
  ZUV_VALUE_ACCESSORS(RotateOrder, RotateOrder)

 public:
  // The matrix-out-of-date byte: nonzero while Matrix does not reflect the
  // components.
  uint8_t GetMatrixOutOfDate() const { return m_matrixOutOfDate; }
  void SetMatrixOutOfDate(uint8_t outOfDate) { m_matrixOutOfDate = outOfDate; }

 protected:
  explicit ZTransform(uint16_t classIndex) : ZMatrix(classIndex) {}
  // The component setters mark the matrix out of date.
  void OnFieldSet() { m_matrixOutOfDate = 1; }

  ZVector3 m_Translate{0, 0, 0};
  ZVector3 m_Rotate{0, 0, 0};
  ZVector3 m_Scale{1, 1, 1};
  RotateOrder m_RotateOrder = kRotateOrderXYZ;
  uint8_t m_matrixOutOfDate = 1;
};

// Rotates about RotatePivot. A pivot set through its setter takes effect at
// the next rebuild that another change causes.
class ZSCN_API ZPivotTransform : public ZTransform {
  ZUV_DECLARE_CONTAINER(ZPivotTransform)
  ZUV_REF_ACCESSORS(ZVector3, RotatePivot)
  ZUV_REF_ACCESSORS(ZVector3, ScalePivot)

 protected:
  explicit ZPivotTransform(uint16_t classIndex) : ZTransform(classIndex) {}
  // The pivot setters only store.
  void OnFieldSet() {}

  ZVector3 m_RotatePivot{0, 0, 0};
  ZVector3 m_ScalePivot{0, 0, 0};
};

// A skeleton joint.
class ZSCN_API ZJointTransform : public ZTransform {
  ZUV_DECLARE_CONTAINER(ZJointTransform)
  ZUV_REF_ACCESSORS(ZVector3, RotateAxis)
  ZUV_REF_ACCESSORS(ZVector3, JointOrientation)

 protected:
  explicit ZJointTransform(uint16_t classIndex) : ZTransform(classIndex) {}

  ZVector3 m_RotateAxis{0, 0, 0};
  ZVector3 m_JointOrientation{0, 0, 0};
};
