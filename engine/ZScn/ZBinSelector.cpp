/*
 * Declares ZBinSelector's field table: OpaqueBin and TransparentBin default to 1 and 2, then the
 * Chain container, as field ids 0 to 2.
 */
#include "ZBinSelector.h"

ZSCN_BEGIN_CONTAINER(ZBinSelector, ZContainer, CLSID_ZBinSelector)
  ZUV_FIELD(0, OpaqueBin, Uint8, m_OpaqueBin, kScnField, uint8_t{1})
  ZUV_FIELD(1, TransparentBin, Uint8, m_TransparentBin, kScnField, uint8_t{2})
  ZUV_CTR_FIELD(2, Chain, m_Chain, kScnField, ZContainer)
ZSCN_END_CONTAINER()
