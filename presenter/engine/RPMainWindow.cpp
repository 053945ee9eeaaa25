/*
 * Keeps the window handle in one file-local global, set and read without locking.
 */
#include "RPMainWindow.h"

namespace {
HWND g_mainWindow = nullptr;
}  // namespace

HWND RPMainWindow() { return g_mainWindow; }

void SetRPMainWindow(HWND window) { g_mainWindow = window; }
