// The device of a program that draws nothing: every call is checked and
// every resource and state kept as on the OpenGL device (locks give real
// memory, states read back, Reset and lost devices behave alike), but no
// OpenGL context is made and nothing is drawn or shown. The window stays
// as it is (never made an OpenGL one), so that no GL library is loaded.
// The back buffer and the last frame cannot be read (E_NOTIMPL); the front
// buffer reads black. A handle that names no window gets no device.
#pragma once

#include "DeviceCore.h"

namespace zwin_d3d8 {

class NullDevice final : public DeviceCore {
 public:
  static HRESULT Create(Direct3DBase* factory, HWND hwnd, DWORD behavior, D3DPRESENT_PARAMETERS* parameters,
                        IDirect3DDevice8** device);

 private:
  NullDevice(Direct3DBase* factory, HWND hwnd, DWORD behavior, const D3DPRESENT_PARAMETERS& parameters);
  // The window's client area, as the OpenGL device measures its drawable.
  void ClientSize(UINT* width, UINT* height) override;
};

}  // namespace zwin_d3d8
