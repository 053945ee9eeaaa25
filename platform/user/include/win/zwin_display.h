// Whether the window layer found a display to open windows on.
#pragma once

#include <string>

// True when the back end was left to the first use (or ZWIN_BACKEND=sdl
// asked for SDL without saying where) and there is no display that a
// person could see: no video driver was asked for (SDL_VIDEODRIVER) and
// neither DISPLAY nor WAYLAND_DISPLAY is set; or SDL's video cannot start;
// or SDL fell back on its own to a driver that shows nothing (offscreen,
// dummy). Windows then use the scripted back end, which nobody sees, and
// `why` gets the reason. A driver asked for by name (SDL_VIDEODRIVER=
// offscreen for a headless run) or a back end chosen on purpose
// (ZWIN_BACKEND=scripted, ZwinSetBackend) is no missing display. Both
// programs ask this before they make a window.
bool ZwinDisplayMissing(std::string* why = nullptr);

// What a person can do without a display, one line for both programs'
// message: SDL's console driver on a console without X or Wayland, or the
// offscreen driver for a run nobody watches.
constexpr const char kZwinNoDisplayAdvice[] =
    "On a console without X or Wayland, set SDL_VIDEODRIVER=kmsdrm to show it on the console's screen; "
    "for a run without a display, set SDL_VIDEODRIVER=offscreen.";
