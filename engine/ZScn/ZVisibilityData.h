// A visibility tree: its items (axis-aligned boxes with a range of shapes
// and two child indices) and the shapes they refer to.
//
//   ZContainer > ZVisibilityDataItem, ZVisibilityData
#pragma once

#include "ZShape.h"

inline constexpr CLSID CLSID_ZVisibilityDataItem = ZuvGuid("9DA5A578-D1B3-48F3-83E9-4676AA6EFB64");
inline constexpr CLSID CLSID_ZVisibilityData = ZuvGuid("0DDCF601-D963-4871-AEF9-63340C2BF681");

// Min and Max are the box's corners; ShapeIndex and ShapeCount a range of
// the Shapes of the ZVisibilityData that lists the item; Left and Right the
// indices of the item's children in that container's Data.
class ZSCN_API ZVisibilityDataItem : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZVisibilityDataItem)
  ZUV_REF_ACCESSORS(ZVector3, Min)
  ZUV_REF_ACCESSORS(ZVector3, Max)
  ZUV_VALUE_ACCESSORS(uint16_t, ShapeCount)
  ZUV_VALUE_ACCESSORS(uint16_t, ShapeIndex)
  ZUV_VALUE_ACCESSORS(uint16_t, Left)
  ZUV_VALUE_ACCESSORS(uint16_t, Right)

 protected:
  explicit ZVisibilityDataItem(uint16_t classIndex) : ZContainer(classIndex) {}

  ZVector3 m_Min{0, 0, 0};
  ZVector3 m_Max{0, 0, 0};
  uint16_t m_ShapeCount = 0;
  uint16_t m_ShapeIndex = 0;
  uint16_t m_Left = 0;
  uint16_t m_Right = 0;
};

class ZSCN_API ZVisibilityData : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZVisibilityData)

 public:
  ZMField<ZVisibilityDataItem*> m_Data;
  ZMField<ZShape*> m_Shapes;

 protected:
  explicit ZVisibilityData(uint16_t classIndex) : ZContainer(classIndex) {}
};
