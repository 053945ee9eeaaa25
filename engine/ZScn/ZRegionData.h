// ZRegionData: the vertices of a region of a level.
#pragma once

#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZRegionData = ZuvGuid("8C9A275B-3949-4054-BDC7-B0997E16073D");

class ZSCN_API ZRegionData : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZRegionData)

 public:
  ZMField<ZVector3> m_Vertices;

 protected:
  explicit ZRegionData(uint16_t classIndex) : ZContainer(classIndex) {}
};
