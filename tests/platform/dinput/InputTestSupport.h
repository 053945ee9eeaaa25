// Shared pieces of the DirectInput tests: a window layer with a visible,
// active window, a DirectInput object, devices set up as the game sets
// them up, injected SDL events and buffered reads.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "win/dinput.h"
#include "win/user.h"
#include "win/zwin_dinput.h"
#include "win/zwin_user.h"

struct ComRelease {
  void operator()(IUnknown* object) const {
    if (object) object->Release();
  }
};
template <class T>
using ComPtr = std::unique_ptr<T, ComRelease>;

class InputTest : public ::testing::Test {
 protected:
  // Scripted back end unless a test chooses SDL's.
  void SetUp() override { Start(ZwinBackend::Scripted); }
  void TearDown() override;
  void Start(ZwinBackend backend);

  // A device just made (checked).
  ComPtr<IDirectInputDevice8A> Create(REFGUID instance);
  // A device ready to read: data format, a buffer of 50, the cooperative
  // level and acquired (all checked).
  ComPtr<IDirectInputDevice8A> Ready(REFGUID instance, LPCDIDATAFORMAT format, DWORD cooperation);
  ComPtr<IDirectInputDevice8A> OpenKeyboard() { return Ready(GUID_SysKeyboard, &c_dfDIKeyboard, 0x15); }
  ComPtr<IDirectInputDevice8A> OpenMouse() { return Ready(GUID_SysMouse, &c_dfDIMouse2, 0x16); }

  HWND window_ = nullptr;
  ComPtr<IDirectInput8A> input_;
};

// Reads up to `count` buffered elements; the result code goes to *hr.
std::vector<DIDEVICEOBJECTDATA> Read(IDirectInputDevice8A* device, DWORD count = 50,
                                     HRESULT* hr = nullptr, DWORD flags = 0);
void SetBufferSize(IDirectInputDevice8A* device, DWORD size);
// The device's capabilities in the full record (checked).
DIDEVCAPS Capabilities(IDirectInputDevice8A* device);

void InjectKey(SDL_Scancode scancode, bool down, bool repeat = false);
void InjectFocus(HWND window, bool gained);
SDL_Event Motion(int x, int y, int xrel, int yrel);
SDL_Event Wheel(int y, bool flipped = false);
SDL_Event Button(Uint8 button, bool down);
