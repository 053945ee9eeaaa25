/*
 * Implements the ZPak unit record g_ZPakUnit, named "ZPak", with its class id.
 */
#include "ZPakUnit.h"

ZUV_IMPLEMENT_UNIT(g_ZPakUnit, "ZPak", CLSID_ZPakUnit)
