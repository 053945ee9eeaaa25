/*
 * Registers TAnimatedNode's four animatable fields after ZNode's; Offset goes through ReadOffset
 * and RecordOffset, so every set is recorded and every read counted.
 */
#include "ZAnimatedTestNode.h"

// The field numbers 3 to 6 must match kOffsetField to kSamplesField in the header, which test
// channels use as field indices.
ZSCN_BEGIN_CONTAINER(TAnimatedNode, ZNode, CLSID_TAnimatedNode)
  ZUV_FIELD_EX(3, Offset, Vector3f, m_Offset, kScnField, nullptr, &TAnimatedNode::ReadOffset,
               &TAnimatedNode::RecordOffset, 0.0f, 0.0f, 0.0f)
  ZUV_FIELD(4, Fade, Float32, m_Fade, kScnField, 0.0f)
  ZUV_FIELD(5, Steps, Int32, m_Steps, kScnField, int32_t{0})
  ZUV_ARRAY_FIELD(6, Samples, Float32, m_Samples, kScnField)
ZSCN_END_CONTAINER()
