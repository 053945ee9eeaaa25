// ZPositionData: named positions of a level. Entry i is called Name[i], has
// type Type[i] (a PositionType value; the field is a plain 32-bit array, so
// printing shows numbers), lies at Pos[i] facing Dir[i] and has MineType[i].
#pragma once

#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZPositionData = ZuvGuid("DE034903-C8C5-451A-93A6-1353B47B69F9");

enum PositionType : uint32_t {
  kPositionTypeVehicleStart = 0,
  kPositionTypeRespawn = 1,
  kPositionTypeCrateDrop = 2,
  kPositionTypeSentryGun = 3,
  kPositionTypeProximityMine = 4,
  kPositionTypeCheckpoint = 5,
  kPositionTypeGameObjective = 6,
};

class ZSCN_API ZPositionData : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZPositionData)

 public:
  ZMField<ZString> m_Name;
  ZMField<uint32_t> m_Type;
  ZMField<ZVector3> m_Pos;
  ZMField<ZVector3> m_Dir;
  ZMField<uint32_t> m_MineType;

 protected:
  explicit ZPositionData(uint16_t classIndex) : ZContainer(classIndex) {}
};
