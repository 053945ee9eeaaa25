/*
 * Registers the statistics manager singleton and exposes only its interface.
 */
#include "ZStatisticsManager.h"

#include "ZKernUnit.h"

ZUV_IMPLEMENT_SINGLETON_CLASS(ZStatisticsManager, ZStatisticsManager, CLSID_ZStatisticsManager,
                              g_ZKernUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZStatisticsManager)
  ZUV_INTERFACE_ENTRY(IZStatisticsManager)
ZUV_END_INTERFACE_MAP()
