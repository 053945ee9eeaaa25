// ZStreamSet: the streams of one custom triangle set, and the skinning
// weights of their vertices. The traversal visits WeightSet, then every
// vertex stream, then every system stream.
#pragma once

#include "ZDataStream.h"
#include "ZVertexDataSet.h"

inline constexpr CLSID CLSID_ZStreamSet = ZuvGuid("1538AF2F-A40D-4416-9836-A23E673EB8B3");

class ZSCN_API ZStreamSet : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZStreamSet)
  ZUV_CTR_ACCESSORS(ZWeightSet, WeightSet)

 public:
  ZMField<ZSystemStream*> m_SystemStreams;
  ZMField<ZVertexStream*> m_VertexStreams;

 protected:
  explicit ZStreamSet(uint16_t classIndex) : ZContainer(classIndex) {}

  ZCtrField<ZWeightSet> m_WeightSet;
};
