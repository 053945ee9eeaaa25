// ZGeometry: the base of all geometry. Besides its fields it carries four
// pointer-sized renderer slots (not fields, never archived), null after
// construction, where a renderer keeps device objects of the geometry and
// releases what it put there.
#pragma once

#include "ZNode.h"

inline constexpr CLSID CLSID_ZGeometry = ZuvGuid("5B23F9B9-EF3F-4DE0-B7A9-87367921A69D");

class ZSCN_API ZGeometry : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZGeometry)
  ZUV_REF_ACCESSORS(ZBoundBox, BoundBox)
  ZUV_VALUE_ACCESSORS(UpdateMode, BoundMode)

 public:
  static constexpr uint32_t kRendererSlotCount = 4;

  // The transparency mode, 0 to 3: 0 opaque, 1 blended, 2 alpha-tested.
  // Plain geometry answers 0; geometry sets answer bits 1 and 2 of Flags.
  virtual uint32_t GetTransparencyMode();

  // Renderer slot i (null for an index out of range).
  void* GetRendererSlot(uint32_t i) const {
    return i < kRendererSlotCount ? m_rendererSlots[i] : nullptr;
  }
  void SetRendererSlot(uint32_t i, void* p) {
    if (i < kRendererSlotCount) m_rendererSlots[i] = p;
  }

 protected:
  explicit ZGeometry(uint16_t classIndex) : ZContainer(classIndex) {}

  ZBoundBox m_BoundBox = ZBoundBox::Empty;
  UpdateMode m_BoundMode = kUpdateModeDynamic;
  void* m_rendererSlots[kRendererSlotCount] = {};
};
