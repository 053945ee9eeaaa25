// The unit of ZRenderDLL, the Direct3D 8 renderer: the screen with its
// display modes, the window with its device, the drawing context, and the
// classes that draw scene graphs on the device.
#pragma once

#include "ZRenderApi.h"
#include "ZUnit.h"
#include "ZuvGuid.h"

inline constexpr CLSID CLSID_ZRenderUnit = ZuvGuid("9D138BFC-6B66-45BC-AF48-7649ECCD508B");

extern ZRENDER_API ZUnit g_ZRenderUnit;
