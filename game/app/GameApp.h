// GameApp: the game's application object, a Zuv3dAppBase with the game's
// start-up settings (the command line writes them before creation). One
// exists, on the stack of GameMain; g_GameApp points at it meanwhile.
//
// Creation first prepares the platform (the platform step): the runtime's
// random numbers are seeded from the tick count (or with the seed a
// headless run chose, SetSeed), the screen saver is
// switched off and the system kept awake, and on the NT family a low-level
// keyboard hook swallows Alt+Tab, Alt+Escape, Ctrl+Escape and
// Ctrl+Alt+Delete; Shutdown puts the screen saver and the hook back. Then
// the 3D creation of Zuv3dAppBase runs.
//
// The application owns the game's services as members (the game root, the
// graphical resource manager, the game-value store, the audio resource
// manager, the weapon list and the game-mode manager) and publishes them as
// g_GameRoot, g_GraphicalResourceManager, g_GameDataStore,
// g_AudioResourceManager, g_WeaponList and g_GameModeManager from creation
// to destruction. Every creation of the render device sets the game's
// render states (unlit, the sky's clear colour), refills g_RenderServices
// and sets the shading effects up again.
//
// Initialisation, in order: the root group ("Root Node"), the Input Task,
// the graphical resource manager on the root ("**** ERROR **** Error!
// Graphical resource manager init failed." and the game goes on), the
// audio resource manager (unless /NOSOUND), the Debug Task, the debug text
// (g_DebugTextStream), the start-up data (converted, defaults, loaded, the
// mode index), the main light, the camera, the scene, the 47 render bins
// (46 never drawn), the Game Mode Event, Timer, Particle and Audio tasks,
// the built-in keys and the debug keys' group, the saved game (else the
// default one), the sound volumes and the language, the Wiper Task, and
// last the Startup Logo Task or the Front End, Water and Cheats tasks with
// the front end's first request (or, without front end, the start of a
// game). Every message is sent to the application's own root.
//
// A frame: the game clock's time since the last frame (over 100 ms counts
// as 40 ms), the camera keys (only with camera moves allowed) and the
// camera's easing a quarter of the way each frame, the world update, the
// camera height from game value 2000004, the graphical resources with the
// real time and the sound with the frame time. Shutdown deletes every task
// and entity, reports and releases the graphical instances, releases the
// sound, the scene and the debug text stream, restores the platform and
// releases the renderer.
//
// Changes from the plain design:
// - The profiling display skips a frame whose duration (or smallest
//   duration) is 0 instead of dividing by it.
// - The camera's easing state and the profiling state are the
//   application's own instead of program-wide statics (one application
//   runs; tests make several).
// - On Linux the keyboard hook is installed but never called: Alt+Tab,
//   Alt+Escape, Ctrl+Escape and Ctrl+Alt+Delete stay with the desktop.
// - The attribute optimiser gets the draw action at every creation of the
//   render device, not once in initialisation: it kept the first
//   renderer's draw action (and so its window) alive after a toggle.
// - The destructor shows the mouse cursor again only when initialisation
//   hid it (over the main window), so the cursor's show count ends where it
//   began; an application that never initialised leaves it alone.
//
// Events: as the base, except that Escape ends the program only with the
// system-key flag (Alt+Escape through the window); plain Escape goes on to
// the other listeners.
//
// Headless runs: with a report file or the exit at the end of a match
// set, initialisation makes the Round Report task before every other task
// (tasks/RoundReport.h); every pass hands it the wall-clock times of its
// update and draw step, and with the exit at the end set, the pass in which
// the end of a match asked for a result screen clears the running flag
// after it: the program then shuts down as after a window close.
//
// Start-up data, changes from the plain design:
// - A converted ".dat" file that cannot be saved logs "*** Failed to save "
//   and its name (the conversion used to pass for a success), and its
//   values are loaded from memory for the run; standard error and the log
//   name such files (the mode index among them) and where, once (before,
//   an unwritable controls table left every key dead without a word).
// - The default language comes from the process's locale (LC_ALL,
//   LC_MESSAGES, LANG); a Polish locale gives the game's Polish texts (8)
//   where the plain design fell back to English.
// - The Japanese language's name (106) is "Nihongo" in Latin letters, as
//   the data set writes its Japanese texts: its fonts draw no kana.
// - The mode index is built again when a mode file is newer than it (see
//   GameModeManager.h).
// - Start-up fails (Create answers E_FAIL, IsStartupDataMissing is true)
//   when the start-up bundles cannot be loaded, instead of going on into a
//   game without its pictures.
// - A save game that cannot be written (at start-up, or later from the
//   menus, the map or a cheat) is named on standard error and in the log
//   with where it was written, once a run (SaveGameValues); the plain
//   design said nothing, and the player's settings and progress were
//   silently not kept.
// - A damaged save game is kept beside it as "GameSave.dat.damaged" (the
//   three newest: ".damaged", ".damaged.1", ".damaged.2"; an empty one is
//   not kept, so it never pushes out a copy) before the defaults are
//   written over it, and standard error and the log say so
//   (KeepDamagedSaveGame); the plain design replaced it without a word, and
//   the player's save was lost.
// - Only a save game that does not exist is missing: one that is there but
//   cannot be opened (no permission), or a damaged one that cannot be kept
//   aside, is left as it is for the run (the store holds it: the game's
//   saves stay in memory) and standard error and the log say so and why;
//   the plain design wrote the defaults over it.
// - The saved values are range-checked before use (SavedValueCheck): one
//   the game does not have is replaced by its default and named once on
//   standard error and in the log; a language the text table does not have
//   is taken as absent (the locale's, and the language list first, as on a
//   first start), instead of a game without texts, saved so for good.
#pragma once

#include <cstdint>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AudioResourceManager.h"
#include "app/GraphicalResourceManager.h"
#include "ZTextStream.h"
#include "ZVector3.h"
#include "app/Zuv3dAppBase.h"
#include "tasks/ControlBinding.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameModeManager.h"
#include "tasks/GameRoot.h"
#include "tasks/WeaponList.h"
#include "win/user.h"

class ZGroup;

class GameApp : public Zuv3dAppBase {
 public:
  GameApp();
  ~GameApp() override;

  // The platform step, then the 3D creation; E_FAIL when the game's
  // start-up data could not be loaded.
  HRESULT OnCreate() override;
  // True after a start-up that failed because the graphical resources'
  // start-up sections could not be loaded.
  bool IsStartupDataMissing() const { return m_StartupDataMissing; }
  // True the first time a run asks (SaveGameValues names a failed save once).
  bool FirstSaveFailure() { return !std::exchange(m_SaveFailureNamed, true); }
  // The platform step: publishes the services, seeds the runtime's random
  // numbers, keeps the screen awake and sets the keyboard hook (Shutdown
  // puts the platform back).
  void PreparePlatform();
  // Releases the graphical resources and the sound, restores the
  // platform, then releases the renderer.
  HRESULT Shutdown() override;
  // The root group and the graphical resource manager on it, then the
  // audio resource manager (unless /NOSOUND).
  HRESULT InitGame() override;
  // Unlit by default, the base's states, the draw action to the attribute
  // optimiser, the render services refilled, the sky's clear colour (45,
  // 166, 255) and the shading effects set up again.
  HRESULT SetDefaultRenderStates() override;
  // One frame: the frame time (over 100 ms counts as 40), the camera keys
  // and easing, the world, the graphical resources (with the real time)
  // and the sound.
  void Update(int ms) override;
  // The base's pass (draw step and update), then the wall-clock times to
  // the run's report and, with the exit at the end set, the end of the run
  // once the report saw the end of a match.
  void TimedUpdate(int ms) override;
  // The frame-rate lines of the profiling overlay.
  void PostDrawScene() override;
  int32_t HandleEvent(IZEvent* event) override;

  // The frame time after the clamp.
  int GetFrameTime() const { return m_FrameTime; }
  // The frame time the game uses for an elapsed time: over 100 ms is 40.
  static int ClampFrameTime(int elapsedMs) { return elapsedMs > 100 ? 40 : elapsedMs; }
  const ZVector3& GetCameraTarget() const { return m_CameraTarget; }
  const ZVector3& GetCameraPosition() const { return m_CameraPosition; }
  const ZVector3& GetCameraUp() const { return m_CameraUp; }

  // The screen's two-argument offset operation (nothing happens with
  // Direct3D); the front end's screen-position option calls it.
  void SetScreenOffset(int x, int y);

  // The keyboard hook of the NT family.
  static LRESULT GameKeyboardHook(int code, WPARAM wParam, LPARAM lParam);

  // Start-up data (GameAppStartupData.cpp), in the order initialisation
  // calls them: ConvertDataFiles, RegisterGameValues, LoadDataFiles(true),
  // LoadDataFiles(false), BuildModeIndex, later RegisterDefaultBindings.
  // Converts the text tables of the game folder ("boats.txt", "chars.txt",
  // "unilang.txt", "aitweaks.txt", "tweakme.txt", "hiscore.txt",
  // "controls.txt", "controlsps2.txt") into the store's ".dat" files under
  // "demo\data\", each with its failure line; the store is cleared between
  // them, except after the high scores, which the PC controls file also
  // holds. A converted file that cannot be saved logs "*** Failed to save "
  // and its name, and its values are kept in memory for this run (the store
  // loads them from there).
  void ConvertDataFiles();
  // One language file per language code (1, 2, 3, 4, 5, 8, 9) from the
  // columns of "unilang.txt".
  void ConvertLanguageFiles();
  // The default value of every game value the game expects to exist, with
  // its kind and persistence; 99 is the language of the system's locale.
  void RegisterGameValues();
  // Loads the converted files; the controls of the console set when
  // consoleControls, else those of the PC.
  void LoadDataFiles(bool consoleControls);
  // The game-mode index: read from "demo\data\gmindex.dat", else (or when
  // a mode file is newer) built from "demo\modes\*.txt" and saved.
  void BuildModeIndex();
  // Names on standard error and in the log, once a run for each, the
  // converted files that could not be written since the last call, with
  // where; the game plays on with their values from memory.
  void ReportUnwrittenTables();
  // Loads the save game "demo\data\GameSave.dat" (m_SavedGameLoaded), else
  // the default save "demo\data\DfGmSv.dat": a damaged save game is kept
  // aside (KeepDamagedSaveGame), one that cannot be opened is held
  // (HoldSaveGame), and the values of a loaded one are range-checked
  // (SavedValueCheck): those out of range are named on standard error and
  // in the log, and a language the game does not have brings the language
  // list first.
  void LoadSaveGame();
  // A save game that is there but damaged is renamed to
  // "demo\data\GameSave.dat.damaged", the copies kept before moved on to
  // ".damaged.1" and ".damaged.2" (the oldest goes), before the defaults are
  // written over it; an empty one is not kept. When it cannot be kept, it
  // is held (HoldSaveGame). Standard error and the log say which in one
  // line: where it was kept, or why it could not be.
  void KeepDamagedSaveGame();
  // Leaves the save game as it is for the rest of the run: the store keeps
  // the game's saves in memory; standard error and the log say so in one
  // line, after `what` ("is damaged and could not be kept as ...").
  void HoldSaveGame(const std::string& what);
  // Sends the built-in key table to the Input Task, one MSG_INPUT_BIND_CONTROL
  // per row up to the end record.
  void RegisterDefaultBindings();
  // The built-in key table, its end record (device type 3) last.
  static const std::vector<ControlBinding>& DefaultBindings();

  // Start-up settings (see GameMain.h for the options that set them).
  uint8_t m_NoSound = 0;
  uint8_t m_MusicOn = 1;
  uint8_t m_ProfilingOverlay = 0;
  uint8_t m_ShowDebugMenu = 0;
  uint8_t m_BounceMode = 0;
  uint8_t m_FrontEndOn = 1;
  uint8_t m_LogosOn = 1;
  uint8_t m_SavedGameLoaded = 0;
  bool m_SaveFailureNamed = false;
  // Converted files that could not be written, not yet named, and those
  // named.
  std::vector<std::string> m_UnwrittenTables;
  std::vector<std::string> m_UnwrittenNamed;
  uint8_t m_FourPlayers = 0;
  uint8_t m_ShowDirections = 0;
  uint8_t m_CameraMovesAllowed = 0;
  uint8_t m_AiDetailsAllowed = 0;
  uint8_t m_DebugKeysEnabled = 0;
  uint8_t m_MapLocationsShown = 0;
  uint8_t m_AllRoutesEnabled = 0;
  // The text layer's text-check switch itself (frontend/Fonts.h).
  bool& m_CheckText;
  // Headless runs (GameMain sets them from the environment): the file of
  // the run's report (empty: none), and whether the run ends after the
  // pass in which the end of a match asked for a result screen.
  std::string m_RoundReportFile;
  uint8_t m_ExitAtEnd = 0;
  bool m_StartupDataMissing = false;

  // The seed of the platform step instead of the tick count.
  void SetSeed(uint32_t seed) {
    m_Seed = seed;
    m_SeedSet = true;
  }
  // The seed the platform step used (the chosen one before it).
  uint32_t GetSeed() const { return m_Seed; }

  GameRoot& GetGameRoot() { return m_GameRoot; }
  GraphicalResourceManager& GetGraphicalResources() { return m_Resources; }
  GameDataStore& GetGameData() { return m_GameData; }
  AudioResourceManager& GetAudioResources() { return m_Audio; }
  WeaponList& GetWeapons() { return m_Weapons; }
  GameModeManager& GetGameModes() { return m_GameModes; }

  bool ScreenSaverWasActive() const { return m_ScreenSaverWasActive != 0; }
  bool KeyboardHookSet() const { return m_KeyboardHookSet != 0; }
  // Initialisation hid the mouse cursor over the window; the destructor
  // shows it again.
  bool CursorHidden() const { return m_CursorHidden; }

 private:
  uint8_t m_ScreenSaverWasActive = 0;
  uint8_t m_ScreenSaverRunningSet = 0;
  uint8_t m_KeyboardHookSet = 0;
  HHOOK m_KeyboardHook = nullptr;
  bool m_PlatformPrepared = false;
  bool m_CursorHidden = false;
  bool m_SeedSet = false;
  uint32_t m_Seed = 0;

  // Frame parts of Update.
  void ReadCameraKeys();
  bool IsKeyDown(int key);
  void EaseCamera();
  // MSG_CREATE_TASK to the root.
  void CreateTask(int typeId);
  // The game's steps of the initialisation after the data: light, camera,
  // scene and bins.
  void CreateScene(ZGroup* root);

  // The camera's easing: where it heads and where it is.
  ZVector3 m_CameraTarget{0.0f, 0.0f, 50.0f};
  ZVector3 m_CameraPosition{0.0f, 0.0f, 50.0f};
  ZVector3 m_CameraTargetUp{0.0f, 1.0f, 0.0f};
  ZVector3 m_CameraUp{0.0f, 1.0f, 0.0f};

  // The profiling display: the last 200 frame durations in microseconds.
  static constexpr int kProfiledFrames = 200;
  bool m_ProfilingFirstCall = true;
  uint32_t m_FrameDurations[kProfiledFrames] = {};
  int m_DurationIndex = 0;
  int m_DurationCount = 1;

  // The text stream g_DebugTextStream points at while the game runs.
  std::unique_ptr<ZTextStream> m_DebugTextStream;

  // The game's services, in the order they are made (and destroyed the
  // other way round).
  int m_FrameTime = 0;
  GameRoot m_GameRoot;
  GraphicalResourceManager m_Resources;
  GameDataStore m_GameData;
  AudioResourceManager m_Audio;
  WeaponList m_Weapons;
  GameModeManager m_GameModes;
};

// The application while GameMain runs, else null.
extern GameApp* g_GameApp;

// Whether the text table has the language code (1, 2, 3, 4, 5, 8 or 9).
bool IsGameLanguage(int code);
// Loads the language file of the code (1, 2, 3, 4, 5, 8 or 9; any other
// code loads nothing), sets game value 99 to the code and saves the game
// ("demo\data\GameSave.dat", SaveGameValues); the save's result.
bool LoadLanguage(int code);
// Writes the persistent game values to the save game
// ("demo\data\GameSave.dat"). A save that fails logs "*** Failed to save "
// and the name; the first failure of a run (of the application's life;
// every failure without an application) also says on standard error and in
// the log that the save game cannot be written and where. The save's result.
bool SaveGameValues();
// The game's language for the system's default locale: Spanish 5; German 3,
// also for Swiss French and Swiss Italian; French 2, also for Belgian
// Dutch; Italian 4; Japanese 9; Polish 8; everything else English 1.
void DefaultLanguageFromLocale(int* code);
// The same choice for one locale id.
int LanguageFromLcid(uint32_t lcid);
