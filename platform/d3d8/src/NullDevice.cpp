/*
 * Makes a device that keeps state without drawing, refusing handles that name no window, and
 * measures the window's client area with each side at least one pixel.
 */
#include "NullDevice.h"

#include <algorithm>

#include "win/user.h"

namespace zwin_d3d8 {

NullDevice::NullDevice(Direct3DBase* factory, HWND hwnd, DWORD behavior, const D3DPRESENT_PARAMETERS& parameters)
    : DeviceCore(factory, hwnd, behavior, parameters) {}

HRESULT NullDevice::Create(Direct3DBase* factory, HWND hwnd, DWORD behavior, D3DPRESENT_PARAMETERS* parameters,
                           IDirect3DDevice8** device) {
  // As for an OpenGL device, a handle must name a window.
  if (!IsWindow(hwnd)) return D3DERR_NOTAVAILABLE;
  NullDevice* created = new NullDevice(factory, hwnd, behavior, *parameters);
  // The parameters the device holds after these two steps are copied back to the caller's
  // structure below.
  created->ApplyParameters(created->m_parameters);
  created->ResetStates();
  *parameters = created->m_parameters;
  *device = created;
  return D3D_OK;
}

void NullDevice::ClientSize(UINT* width, UINT* height) {
  RECT client{};
  // A failed query counts as a 1×1 area; a zero-width client area also measures 1 wide through the
  // max below.
  if (!GetClientRect(m_window, &client)) client = RECT{0, 0, 1, 1};
  *width = static_cast<UINT>(std::max<LONG>(client.right - client.left, 1));
  *height = static_cast<UINT>(std::max<LONG>(client.bottom - client.top, 1));
}

}  // namespace zwin_d3d8
