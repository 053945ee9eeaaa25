// ZBinSelector: selects the render bins of a subtree. The cull-sort action
// files the opaque shapes of Chain into bin OpaqueBin and the transparent
// ones into bin TransparentBin; the traversal visits Chain.
#pragma once

#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZBinSelector = ZuvGuid("D6A2E9C4-C341-496C-80B7-BE5DD0F3739B");

class ZSCN_API ZBinSelector : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZBinSelector)
  ZUV_VALUE_ACCESSORS(uint8_t, OpaqueBin)
  ZUV_VALUE_ACCESSORS(uint8_t, TransparentBin)
  ZUV_CTR_ACCESSORS(ZContainer, Chain)

 protected:
  explicit ZBinSelector(uint16_t classIndex) : ZContainer(classIndex) {}

  uint8_t m_OpaqueBin = 1;
  uint8_t m_TransparentBin = 2;
  ZCtrField<ZContainer> m_Chain;
};
