// The unit of ZFxDLL, the effects library: the token parser, the effect-file
// keyword table and parser, the shaded-geometry helper and the platform-
// neutral shader-resolution action.
#pragma once

#include "ZFxApi.h"
#include "ZUnit.h"
#include "ZuvGuid.h"

inline constexpr CLSID CLSID_ZFxUnit = ZuvGuid("B8AFCFFE-E2AD-4BEB-9FB0-E61A49165647");

extern ZFX_API ZUnit g_ZFxUnit;
