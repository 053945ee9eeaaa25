// Container classes the tests derive from the scene classes, the way
// another library derives its own: through the exported constructors.
#pragma once

#include "ZGeoSet.h"
#include "ZNode.h"

inline constexpr CLSID CLSID_TChartNode = ZuvGuid("B2000000-0000-4000-8000-000000000001");
inline constexpr CLSID CLSID_TDerivedTriangleSet = ZuvGuid("B2000000-0000-4000-8000-000000000002");

// A node with one field of its own: its id follows ZNode's three.
class TChartNode final : public ZNode {
  ZUV_DECLARE_CONTAINER(TChartNode)
  ZUV_VALUE_ACCESSORS(uint32_t, Style)

 private:
  explicit TChartNode(uint16_t classIndex) : ZNode(classIndex) {}
  uint32_t m_Style = 7;
};

// A triangle set under another name: it has no twin of its own.
class TDerivedTriangleSet final : public ZTriangleSet {
  ZUV_DECLARE_CONTAINER(TDerivedTriangleSet)

 private:
  explicit TDerivedTriangleSet(uint16_t classIndex) : ZTriangleSet(classIndex) {}
};
