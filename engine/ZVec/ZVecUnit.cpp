// The library's unit, its one module and its entry point.
//
// The "InvSqrt" module (priority 32) builds the inverse square root table
// when the unit initialises and frees it at cleanup. The library has no class
// records, so the entry point may stand in this file, behind the module's
// registration, wherever the file falls in the link order.
#include "ZVecUnit.h"

#include "InvSqrtTable.h"
#include "ZuvEngine.h"

ZUV_IMPLEMENT_UNIT(g_ZVecUnit, "ZVec", CLSID_ZVecUnit)

namespace {
ZAutoInit c_invSqrtModule("InvSqrt", ZVecInitInvSqrtTable, ZVecCleanupInvSqrtTable, 32, &g_ZVecUnit);
}  // namespace

ZUV_IMPLEMENT_DLL_ENTRY_POINT(g_ZVecUnit)
