// ZIndexSet: 16-bit vertex indices for the indexed geometry. IndexAPIHandle
// is the renderer's handle of the index buffer it made from Index (a
// run-time field, never archived).
#pragma once

#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZIndexSet = ZuvGuid("3980830B-1963-43FA-B753-116C5DA74C16");

class ZSCN_API ZIndexSet : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZIndexSet)
  ZUV_VALUE_ACCESSORS(uint32_t, IndexAPIHandle)

 public:
  ZMField<uint16_t> m_Index;

 protected:
  explicit ZIndexSet(uint16_t classIndex) : ZContainer(classIndex) {}

  uint32_t m_IndexAPIHandle = 0;
};
