// The program-wide pointers through which game code reaches the services of
// the running game. The application sets them when it creates its services
// and clears them when it destroys them; tests point them at their own
// objects (the test world of tests/game/support). Game code checks a
// pointer before it uses it wherever the service may be missing (a tool, a
// test, the moments before start-up and after shutdown).
#pragma once

class GameDataStore;
class GameModeManager;
class GameRoot;
class IAudioResources;
class IGraphicalResources;
class WeaponList;
class ZTextStream;

// The root of the game's message tree and owner of the tasks and entities.
extern GameRoot* g_GameRoot;
// The game-value store.
extern GameDataStore* g_GameDataStore;
// The graphical resource manager: drawable instances by handle.
extern IGraphicalResources* g_GraphicalResourceManager;
// The audio resource manager: sounds by name and handle.
extern IAudioResources* g_AudioResourceManager;
// The game-mode manager: the index of the game modes and the parsed modes.
extern GameModeManager* g_GameModeManager;
// The weapon list of the current game mode.
extern WeaponList* g_WeaponList;
// The on-screen debug text (null while there is no overlay).
extern ZTextStream* g_DebugTextStream;
