/*
 * Defines the library's unit object g_ZProcUnit, named "ZProc", with its class id.
 */
#include "ZProcUnit.h"

ZUV_IMPLEMENT_UNIT(g_ZProcUnit, "ZProc", CLSID_ZProcUnit)
