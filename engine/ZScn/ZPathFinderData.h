// ZPathFinderData: a graph for path finding. NodePosition, NodeDirection,
// NodeCost, EdgeIndexBase and EdgeCount have one entry per node; the edges
// of node i are the EdgeCount[i] entries of EdgeTargets (target node index)
// and EdgeCost that begin at EdgeIndexBase[i]. The engine stores the arrays
// and interprets none of them.
#pragma once

#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZPathFinderData = ZuvGuid("C1208DDC-8144-4955-A440-2113257B10C5");

class ZSCN_API ZPathFinderData : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZPathFinderData)

 public:
  ZMField<ZVector3> m_NodePosition;
  ZMField<ZVector3> m_NodeDirection;
  ZMField<float> m_NodeCost;
  ZMField<uint16_t> m_EdgeIndexBase;
  ZMField<uint8_t> m_EdgeCount;
  ZMField<uint16_t> m_EdgeTargets;
  ZMField<float> m_EdgeCost;

 protected:
  explicit ZPathFinderData(uint16_t classIndex) : ZContainer(classIndex) {}
};
