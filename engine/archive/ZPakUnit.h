// The unit of ZPakDLL, the zip archive library. A program that wants zip
// archives links the unit record, so that the library loads with it; the
// classes are reached by class id.
#pragma once

#include "ZPakApi.h"
#include "ZUnit.h"
#include "ZuvGuid.h"

inline constexpr CLSID CLSID_ZPakUnit = ZuvGuid("DD6588E1-1947-4402-8EA5-F66F8D3AF177");

extern ZPAK_API ZUnit g_ZPakUnit;
