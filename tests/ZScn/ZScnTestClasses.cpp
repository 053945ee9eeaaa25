/*
 * Registers the two test classes, where TChartNode's Style field defaults to 7.
 */
#include "ZScnTestClasses.h"

ZSCN_BEGIN_CONTAINER(TChartNode, ZNode, CLSID_TChartNode)
  ZUV_FIELD(3, Style, Uint32, m_Style, kScnField, 7u)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(TDerivedTriangleSet, ZTriangleSet, CLSID_TDerivedTriangleSet)
ZSCN_END_CONTAINER()
