// The unit record of ZVecDLL.
#pragma once

#include "ZUnit.h"
#include "ZVecApi.h"
#include "ZuvGuid.h"

inline constexpr CLSID CLSID_ZVecUnit = ZuvGuid("30EFC2E6-7073-4983-B495-A60B65EE4824");

extern ZVEC_API ZUnit g_ZVecUnit;
