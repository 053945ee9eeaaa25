// A node class of the animation tests with fields of several kinds to
// animate. Its Offset field goes through accessors of its own that record
// every value the field's descriptor sets and count the reads it makes (a
// set-from-floats call reads the field only to keep components its mask
// leaves out), so a test sees each set-from-floats call and its mask.
#pragma once

#include <vector>

#include "ZNode.h"

inline constexpr CLSID CLSID_TAnimatedNode = ZuvGuid("B2000000-0000-4000-8000-0000000000A1");

class TAnimatedNode final : public ZNode {
  ZUV_DECLARE_CONTAINER(TAnimatedNode)
  ZUV_REF_ACCESSORS(ZVector3, Offset)
  ZUV_VALUE_ACCESSORS(float, Fade)
  ZUV_VALUE_ACCESSORS(int32_t, Steps)

  // Flattened field indices: after ZNode's three.
  static constexpr uint8_t kOffsetField = 3;
  static constexpr uint8_t kFadeField = 4;
  static constexpr uint8_t kStepsField = 5;
  static constexpr uint8_t kSamplesField = 6;

  // The Offset field's accessors as its descriptor calls them.
  ZVector3 ReadOffset() const {
    ++m_offsetReads;
    return m_Offset;
  }
  void RecordOffset(const ZVector3& value) {
    m_offsetSets.push_back(value);
    SetOffset(value);
  }

  std::vector<ZVector3> m_offsetSets;
  mutable uint32_t m_offsetReads = 0;
  ZMField<float> m_Samples;

 private:
  explicit TAnimatedNode(uint16_t classIndex) : ZNode(classIndex) {}

  ZVector3 m_Offset{0, 0, 0};
  float m_Fade = 0;
  int32_t m_Steps = 0;
};
