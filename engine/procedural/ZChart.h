// ZChart: a node that carries a chart's values and colours and draws
// nothing (its draw handler answers 0).
//
// Fields (after ZNode's three): 3 Style (ChartStyle, bars), 4 Values
// (float array), 5 BackgroundColor (four floats, 0 0 0 1), 6 GraphColor
// (four floats, 0 0.6 0 1).
#pragma once

#include "IZProcedural.h"
#include "ZNode.h"
#include "ZProcApi.h"

extern ZPROC_API const ZEnumDescription c_ChartStyle;

class ZPROC_API ZChart : public ZNode {
  ZUV_DECLARE_CONTAINER(ZChart)
  ZUV_VALUE_ACCESSORS(ChartStyle, Style)
  ZUV_REF_ACCESSORS(ZColor4f, BackgroundColor)
  ZUV_REF_ACCESSORS(ZColor4f, GraphColor)

 public:
  ZMField<float> m_Values;

 protected:
  explicit ZChart(uint16_t classIndex) : ZNode(classIndex) {}
  ~ZChart() override;

  ChartStyle m_Style = kChartStyleBars;
  ZColor4f m_BackgroundColor{0, 0, 0, 1};
  ZColor4f m_GraphColor{0, 0.6f, 0, 1};
};
