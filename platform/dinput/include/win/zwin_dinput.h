// This layer's own calls beside DirectInput: the conversions from SDL input
// to DirectInput data (shared with the doubles and the tests) and the hook
// that lets a test double stand in for DirectInput8Create.
//
// How the stand-in works: every DirectInput object subscribes to the window
// layer's event hub ("win/zwin_user.h") and keeps its own keyboard, mouse
// and controller state from the events the hub hands out, because events
// injected into SDL do not change SDL's own keyboard and mouse state. A read
// (GetDeviceState, GetDeviceData, Poll) first pumps the hub, so input is
// never a frame late. Controllers are SDL joysticks; their hot-plug and data
// events reach the layer through the hub too (in the scripted back end the
// layer takes them from SDL's queue and injects them into the hub).
//
// Choose the window layer's back end before creating a DirectInput object:
// ZwinSetBackend and ZwinShutdown forget the hub's subscribers.
#pragma once

#include <cstdint>
#include <functional>

#include "win/dinput.h"

// The DirectInput key code of an SDL scancode, 0 when the key has none.
BYTE ZwinDikFromSdlScancode(int sdlScancode);
// The name of a key code ("Esc", "Right Alt", ...), "" when it has none.
const char* ZwinDikName(BYTE dik);
// The button number (0 left, 1 right, 2 middle, 3 X1, 4 X2, 5-7 further)
// of an SDL mouse button, -1 when it has none.
int ZwinDiMouseButtonFromSdl(int sdlButton);
// An SDL hat position as a POV in hundredths of a degree clockwise from
// north; 0xFFFFFFFF when centred or when the bits make no direction.
DWORD ZwinPovFromSdlHat(uint8_t hat);
// An SDL axis value (-32768..32767) in a range: without dead zone and with
// full saturation (10000) the range is covered linearly end to end, so
// 0..65535 gives the SDL value + 32768. The dead zone and saturation are in
// ten-thousandths of the half range around the centre.
LONG ZwinScaleAxis(int sdlValue, LONG min, LONG max, DWORD deadZone, DWORD saturation);

// Puts a factory in front of DirectInput8Create (an empty one removes it).
using ZwinDirectInputFactory =
    std::function<HRESULT(HINSTANCE instance, DWORD version, REFIID riid, LPVOID* out,
                          LPUNKNOWN outer)>;
void ZwinOverrideDirectInput(ZwinDirectInputFactory factory);
