// GameApp: the game's application object, a Zuv3dAppBase with the game's
// start-up settings (the command line writes them before creation). One
// exists, on the stack of GameMain; g_GameApp points at it meanwhile.
//
// Creation first prepares the platform (the platform step): the runtime's
// random numbers are seeded from the tick count, the screen saver is
// switched off and the system kept awake, and on the NT family a low-level
// keyboard hook swallows Alt+Tab, Alt+Escape, Ctrl+Escape and
// Ctrl+Alt+Delete; Shutdown puts the screen saver and the hook back. Then
// the 3D creation of Zuv3dAppBase runs.
//
// Of the game's services the application owns the graphical resource
// manager (a member, published as g_GraphicalResourceManager from creation
// to destruction). Every creation of the render device refills
// g_RenderServices and sets the shading effects up again; the game's
// initialisation makes the root group ("Root Node") and starts the manager
// on it ("**** ERROR **** Error! Graphical resource manager init failed."
// when sections 2 and 1 do not load, and the game goes on); Shutdown
// reports and releases the manager's instances before the renderer goes.
// It also owns the audio resource manager (a member, published as
// g_AudioResourceManager from creation to destruction): the game's
// initialisation starts it after the graphical one, every update runs it,
// and Shutdown releases it after the graphical instances. The game's other
// services, the rest of its initialisation and of its per-frame update are
// not part of this class yet.
//
// Events: as the base, except that Escape ends the program only with the
// system-key flag (Alt+Escape through the window); plain Escape goes on to
// the other listeners.
#pragma once

#include <cstdint>

#include "app/AudioResourceManager.h"
#include "app/GraphicalResourceManager.h"
#include "app/Zuv3dAppBase.h"
#include "win/user.h"

class GameApp : public Zuv3dAppBase {
 public:
  GameApp();
  ~GameApp() override;

  // The platform step, then the 3D creation.
  HRESULT OnCreate() override;
  // Releases the graphical resources and the sound, restores the
  // platform, then releases the renderer.
  HRESULT Shutdown() override;
  // The root group and the graphical resource manager on it, then the
  // audio resource manager (unless /NOSOUND).
  HRESULT InitGame() override;
  // The base's, then the render services refilled and the shading effects
  // set up again.
  HRESULT SetDefaultRenderStates() override;
  // The audio resource manager's frame.
  void Update(int ms) override;
  int32_t HandleEvent(IZEvent* event) override;

  // The screen's two-argument offset operation (nothing happens with
  // Direct3D); the front end's screen-position option calls it.
  void SetScreenOffset(int x, int y);

  // The keyboard hook of the NT family.
  static LRESULT GameKeyboardHook(int code, WPARAM wParam, LPARAM lParam);

  // Start-up settings (see GameMain.h for the options that set them).
  uint8_t m_NoSound = 0;
  uint8_t m_MusicOn = 1;
  uint8_t m_ProfilingOverlay = 0;
  uint8_t m_ShowDebugMenu = 0;
  uint8_t m_BounceMode = 0;
  uint8_t m_FrontEndOn = 1;
  uint8_t m_LogosOn = 1;
  uint8_t m_SavedGameLoaded = 0;
  uint8_t m_FourPlayers = 0;
  uint8_t m_ShowDirections = 0;
  uint8_t m_CameraMovesAllowed = 0;
  uint8_t m_AiDetailsAllowed = 0;
  uint8_t m_DebugKeysEnabled = 0;
  uint8_t m_MapLocationsShown = 0;
  uint8_t m_AllRoutesEnabled = 0;
  // The text layer's text-check switch itself (frontend/Fonts.h).
  bool& m_CheckText;

  GraphicalResourceManager& GetGraphicalResources() { return m_GraphicalResources; }
  AudioResourceManager& GetAudioResources() { return m_Audio; }

  bool ScreenSaverWasActive() const { return m_ScreenSaverWasActive != 0; }
  bool KeyboardHookSet() const { return m_KeyboardHookSet != 0; }

 private:
  uint8_t m_ScreenSaverWasActive = 0;
  uint8_t m_ScreenSaverRunningSet = 0;
  uint8_t m_KeyboardHookSet = 0;
  HHOOK m_KeyboardHook = nullptr;
  bool m_PlatformPrepared = false;
  GraphicalResourceManager m_GraphicalResources;
  AudioResourceManager m_Audio;
};

// The application while GameMain runs, else null.
extern GameApp* g_GameApp;
