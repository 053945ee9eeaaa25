// Shared pieces of the window-layer tests: a scripted back end per test, a
// window procedure that logs what it receives, and synthetic SDL events.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "win/user.h"
#include "win/zwin_user.h"

struct Logged {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Every message the logging procedure received, in order.
std::vector<Logged>& MessageLog();
// Optional answer of the logging procedure; when it returns false the
// message goes to DefWindowProc.
using ProcHook = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
void SetProcHook(ProcHook hook);
LRESULT LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The logged messages of one kind.
std::vector<Logged> Logged_(UINT message);

class ScriptedTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Registers a logging class (once per name) and makes a window.
  HWND MakeWindow(const char* className, UINT classStyle, DWORD style, int x, int y, int width,
                  int height);
  // Removes every waiting message; returns them in order (WM_PAINT is
  // answered by validating and left out).
  std::vector<MSG> Drain();
};

SDL_Event KeyEvent(SDL_Scancode scancode, bool down, bool repeat = false, Uint16 mod = KMOD_NUM,
                   SDL_Keycode sym = 0);
SDL_Event TextEvent(const char* utf8);
SDL_Event MotionEvent(HWND hwnd, int x, int y);
SDL_Event ButtonEvent(HWND hwnd, Uint8 button, bool down, int x, int y, Uint8 clicks = 1);
SDL_Event WheelEvent(HWND hwnd, int x, int y, bool flipped = false);
SDL_Event WindowEvent(HWND hwnd, Uint8 kind, int data1 = 0, int data2 = 0);
