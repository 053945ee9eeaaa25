// ZMethodRegistry: procedural methods and their names, two parallel
// run-time arrays. Archives skip both, so a registry read back is empty.
#pragma once

#include "IZProceduralMethod.h"
#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZMethodRegistry = ZuvGuid("9B4934E8-3411-4F08-B6D7-5ECBF26DFFAC");

class ZSCN_API ZMethodRegistry : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZMethodRegistry)

 public:
  ZMField<IZProceduralMethod*> m_Method;
  ZMField<ZString> m_Name;

 protected:
  explicit ZMethodRegistry(uint16_t classIndex) : ZContainer(classIndex) {}
};
