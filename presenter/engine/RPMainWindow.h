// The program's one window: message boxes, the title, the cursor position and
// the programs the scripts start all refer to it. Start-up sets it once the
// window exists; until then (and in tests without a window) it is null.
#pragma once

#include "win/types.h"

HWND RPMainWindow();
void SetRPMainWindow(HWND window);
