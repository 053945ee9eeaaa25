// System parameters as the programs use them: the screen saver switches,
// the keep-awake state, and the low-level keyboard hook that is accepted and
// never called.
#include <set>

#include "UserState.h"

namespace zwin {
namespace {

struct Switches {
  bool known = false;
  bool wanted = false;  // the screen-saver setting; SDL starts with it off
  bool screenSaverRunning = false;
  EXECUTION_STATE execution = ES_CONTINUOUS;
  bool keptAwake = false;
  std::set<uintptr_t> hooks;
  uintptr_t nextHook = 0x00030010;
};

Switches& W() {
  static Switches* switches = new Switches();
  return *switches;
}

bool SdlRunning() { return S().backend == ZwinBackend::Sdl && SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool Wanted() {
  Switches& w = W();
  if (!w.known) {
    w.wanted = SdlRunning() && SDL_IsScreenSaverEnabled() == SDL_TRUE;
    w.known = true;
  }
  return w.wanted;
}

// The saver runs when it is wanted and nothing keeps the display awake.
void Apply() {
  if (!SdlRunning()) return;
  if (Wanted() && !W().keptAwake) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
}

}  // namespace

void ResetSystem() { W() = Switches(); }

}  // namespace zwin

using namespace zwin;

BOOL SystemParametersInfoA(UINT action, UINT param, PVOID data, UINT) {
  EnsureStarted();
  Switches& w = W();
  switch (action) {
    case SPI_GETSCREENSAVEACTIVE:
      if (!data) return FALSE;
      *static_cast<BOOL*>(data) = Wanted() ? TRUE : FALSE;
      return TRUE;
    case SPI_SETSCREENSAVEACTIVE:
      Wanted();
      w.wanted = param != 0;
      Apply();
      return TRUE;
    case SPI_SETSCREENSAVERRUNNING:
      // The switch that hid the system keys on the 95 family; nothing to do.
      if (data) *static_cast<BOOL*>(data) = w.screenSaverRunning ? TRUE : FALSE;
      w.screenSaverRunning = param != 0;
      return TRUE;
    case SPI_GETSCREENSAVERRUNNING:
      if (!data) return FALSE;
      *static_cast<BOOL*>(data) = w.screenSaverRunning ? TRUE : FALSE;
      return TRUE;
    case SPI_GETWORKAREA: {
      if (!data) return FALSE;
      int sw, sh;
      ScreenSize(&sw, &sh);
      *static_cast<RECT*>(data) = RECT{0, 0, sw, sh};
      return TRUE;
    }
    default:
      return FALSE;
  }
}

EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE flags) {
  EnsureStarted();
  Switches& w = W();
  EXECUTION_STATE previous = w.execution;
  if (flags & ES_CONTINUOUS) {
    w.keptAwake = (flags & (ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED)) != 0;
    w.execution = flags;
    Apply();
  }
  return previous;
}

HHOOK SetWindowsHookExA(int, HOOKPROC proc, HINSTANCE, DWORD) {
  if (!proc) return nullptr;
  Switches& w = W();
  uintptr_t h = w.nextHook;
  w.nextHook += 0x10;
  w.hooks.insert(h);
  return reinterpret_cast<HHOOK>(h);
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  return W().hooks.erase(reinterpret_cast<uintptr_t>(hook)) ? TRUE : FALSE;
}

LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM) { return 0; }
