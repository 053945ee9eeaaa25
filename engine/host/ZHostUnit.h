// The unit of ZHostDLL, the host library: window and input events, the
// Win32 event mapper that makes them from window messages, and the
// DirectInput keyboard, mouse and controller devices with their manager.
// The game links the unit record only, so that the library loads with it;
// every class is reached by class id.
#pragma once

#include "ZHostApi.h"
#include "ZUnit.h"
#include "ZuvGuid.h"

inline constexpr CLSID CLSID_ZHostUnit = ZuvGuid("316D8AB1-71AA-4026-A338-5A87C681CF46");

extern ZHOST_API ZUnit g_ZHostUnit;
