// ZMatrixEntry: one world matrix of the cull-sort action's draw list; the
// draw action makes Matrix the current world matrix.
#pragma once

#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZMatrixEntry = ZuvGuid("CDE7DFF9-2195-4355-AD0D-01CD046938B9");

class ZSCN_API ZMatrixEntry : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZMatrixEntry)
  ZUV_REF_ACCESSORS(ZMatrix4, Matrix)

 protected:
  explicit ZMatrixEntry(uint16_t classIndex) : ZContainer(classIndex) {}

  ZMatrix4 m_Matrix = ZMatrix4::Identity;
};
