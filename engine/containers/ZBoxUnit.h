// The unit of ZBoxDLL, the container library: containers and their classes,
// field types and descriptors, array-field data and actions.
#pragma once

#include "ZBoxApi.h"
#include "ZUnit.h"
#include "ZuvGuid.h"

inline constexpr CLSID CLSID_ZBoxUnit = ZuvGuid("EA63281A-FBDB-4E98-8619-D00E5452711D");

extern ZBOX_API ZUnit g_ZBoxUnit;
