// The unit record of ZKernDLL.
#pragma once

#include "ZKernApi.h"
#include "ZUnit.h"
#include "ZuvGuid.h"

inline constexpr CLSID CLSID_ZKernUnit = ZuvGuid("8BF56F2A-99C3-4C44-9654-8E23615B2415");

extern ZKERN_API ZUnit g_ZKernUnit;
