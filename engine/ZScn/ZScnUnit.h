// The unit of ZScnDLL, the scene library: the container classes of the scene
// graph (nodes, cores, geometry, vertex data and streams, shaders,
// attributes, images, game data), the actions that walk them and the scene
// tools.
#pragma once

#include "ZScnApi.h"
#include "ZUnit.h"
#include "ZuvGuid.h"

inline constexpr CLSID CLSID_ZScnUnit = ZuvGuid("EDE0E1A0-BA5A-4DE2-AC80-0A2D641F7EBA");

extern ZSCN_API ZUnit g_ZScnUnit;
