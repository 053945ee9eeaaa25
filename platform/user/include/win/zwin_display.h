// Whether the window layer found a display to open windows on.
#pragma once

#include <string>

// True when the back end was left to the first use and SDL's video could
// not start (no display to open a window on): windows then fell back to the
// scripted back end, which nobody sees. `why` gets SDL's reason. A back end
// chosen on purpose (ZWIN_BACKEND, ZwinSetBackend) is no missing display.
bool ZwinDisplayMissing(std::string* why = nullptr);
