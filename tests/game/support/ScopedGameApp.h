// An application object that is the running game's (g_GameApp) for the
// scope, never created, so that code which reads the start-up settings
// (m_NoSound, m_MusicOn, m_SavedGameLoaded, ...) sees the test's values.
// The application's constructor sets the engine's debug-output mask; the
// scope puts the previous mask and application back.
#pragma once

#include <cstdint>

#include "ZuvLog.h"
#include "app/GameApp.h"

class ScopedGameApp {
 public:
  ScopedGameApp() : m_mask(ZuvGetDebugOutEnableMask()), m_previous(g_GameApp) {
    ZuvSetDebugOutEnableMask(m_mask);
    g_GameApp = &app;
  }
  ~ScopedGameApp() { g_GameApp = m_previous; }
  ScopedGameApp(const ScopedGameApp&) = delete;
  ScopedGameApp& operator=(const ScopedGameApp&) = delete;

 private:
  uint32_t m_mask;
  GameApp* m_previous;

 public:
  GameApp app;
};
