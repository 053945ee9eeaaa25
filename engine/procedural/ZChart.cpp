/*
 * Registers ZChart as a container under ZNode with four archived fields, and gives the draw action
 * a chart handler that does nothing.
 */
#include "ZChart.h"

#include "ZDrawAction.h"
#include "ZProcMethods.h"
#include "ZProcUnit.h"

ZUV_ENUM_DESCRIPTION(c_ChartStyle, "ChartStyle", "kChartStyleDots", "kChartStyleBars");

// Field ids start at 3, after ZNode's own fields, and each field's last argument is its default.
ZUV_BEGIN_CONTAINER(ZChart, ZNode, CLSID_ZChart, g_ZProcUnit, kComponentCategoryContainer)
  ZUV_ENUM_FIELD(3, Style, m_Style, kScnField, &c_ChartStyle, kChartStyleBars)
  ZUV_ARRAY_FIELD(4, Values, Float32, m_Values, kScnField)
  ZUV_FIELD(5, BackgroundColor, Color4f, m_BackgroundColor, kScnField, 0.0f, 0.0f, 0.0f, 1.0f)
  ZUV_FIELD(6, GraphColor, Color4f, m_GraphColor, kScnField, 0.0f, 0.6f, 0.0f, 1.0f)
ZUV_END_CONTAINER()

ZChart::~ZChart() = default;

// Neither argument is read, so a chart adds nothing to a draw and always answers S_OK.
HRESULT ZuvDrawChart(ZActionBase*, ZContainer*) { return S_OK; }

ZUV_BEGIN_ACTION_METHODS(ZDrawAction, CLSID_ZDrawAction)
  ZUV_ACTION_METHOD(CLSID_ZChart, ZuvDrawChart, 1)
ZUV_END_ACTION_METHODS(ZDrawAction)
