/*
 * Defines the program-wide service pointers, all null at start until the application or a test
 * points them at its services.
 */
#include "app/GameServices.h"

GameRoot* g_GameRoot = nullptr;
GameDataStore* g_GameDataStore = nullptr;
IGraphicalResources* g_GraphicalResourceManager = nullptr;
IAudioResources* g_AudioResourceManager = nullptr;
GameModeManager* g_GameModeManager = nullptr;
WeaponList* g_WeaponList = nullptr;
ZTextStream* g_DebugTextStream = nullptr;
