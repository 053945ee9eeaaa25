/*
 * Keeps the renderer's shared current context, device and reset count, and the two replaceable
 * platform entry points that the screen and the window procedure call through.
 */
#include "ZRenderInternal.h"

ZD3DContext* g_ZD3DCurrentContext = nullptr;
IDirect3DDevice8* g_ZD3DCurrentDevice = nullptr;
uint32_t g_ZD3DResetCount = 0;

namespace {

// Both pointers start at the platform functions, and a null passed to a setter restores them, so
// neither pointer is ever null.
ZD3DCreateFunc c_createDirect3D = &Direct3DCreate8;
WNDPROC c_defaultWindowProc = &DefWindowProcA;

}  // namespace

ZD3DCreateFunc ZD3DSetDirect3DCreator(ZD3DCreateFunc create) {
  ZD3DCreateFunc previous = c_createDirect3D;
  c_createDirect3D = create ? create : &Direct3DCreate8;
  return previous;
}

IDirect3D8* ZD3DCreateDirect3D() { return c_createDirect3D(D3D_SDK_VERSION); }

WNDPROC ZD3DSetDefaultWindowProc(WNDPROC proc) {
  WNDPROC previous = c_defaultWindowProc;
  c_defaultWindowProc = proc ? proc : &DefWindowProcA;
  return previous;
}

LRESULT ZD3DDefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return c_defaultWindowProc(hwnd, message, wParam, lParam);
}
