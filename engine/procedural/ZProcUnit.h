// The unit of ZProcDLL, the procedural geometry library: shapes whose
// triangles are generated from a few parameters the first time they are
// drawn, two nodes that only carry fields, and a 2D colour function.
#pragma once

#include "ZProcApi.h"
#include "ZUnit.h"
#include "ZuvGuid.h"

inline constexpr CLSID CLSID_ZProcUnit = ZuvGuid("8E578285-16E5-4DB1-B172-6346AAF62E68");

extern ZPROC_API ZUnit g_ZProcUnit;
