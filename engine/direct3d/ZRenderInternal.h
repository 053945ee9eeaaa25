// What the renderer library's classes share: the current context and
// device that every draw handler draws with, the count of successful device
// resets, and the two platform entry points that tests may replace.
#pragma once

#include <cstdint>

#include "ZRenderApi.h"
#include "win/d3d8.h"
#include "win/user.h"

class ZD3DContext;

// The context made current last (ZD3DContext::MakeCurrent) and its device;
// plain pointers without references, null until a context is made current
// and again after ZD3DContext::ReleaseCurrent or the release of the current
// context.
extern ZRENDER_API ZD3DContext* g_ZD3DCurrentContext;
extern ZRENDER_API IDirect3DDevice8* g_ZD3DCurrentDevice;

// Raised by ZD3DWindow::Present after every Reset that succeeded. A reset
// device is back at Direct3D's default states, so whoever keeps a shadow of
// the device's states sends them all again when this count has changed.
extern ZRENDER_API uint32_t g_ZD3DResetCount;

// Makes the Direct3D object the way Direct3DCreate8 does. The screen calls
// it with the DirectX 8.1 SDK version; a test can replace it (null restores
// Direct3DCreate8) to see a machine without Direct3D. Returns the previous.
using ZD3DCreateFunc = IDirect3D8* (*)(UINT sdkVersion);
ZRENDER_API ZD3DCreateFunc ZD3DSetDirect3DCreator(ZD3DCreateFunc create);
IDirect3D8* ZD3DCreateDirect3D();

// The default window procedure the window's procedure passes messages on to
// (DefWindowProcA unless replaced; null restores it). A test can wrap it to
// see which messages reach it. Returns the previous.
ZRENDER_API WNDPROC ZD3DSetDefaultWindowProc(WNDPROC proc);
LRESULT ZD3DDefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
