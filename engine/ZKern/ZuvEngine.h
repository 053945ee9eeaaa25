// Bringing the engine up and down.
//
// The host calls ZuvInitialize once before it uses the engine and ZuvCleanup
// once at the end. A library's entry point (ZUV_IMPLEMENT_DLL_ENTRY_POINT, in
// the source file linked last, so that it runs after all of the library's
// other static initialisers) brings up a library loaded later.
#pragma once

#include <cstdint>

#include "ZKernApi.h"
#include "win/types.h"

class ZUnit;

// Opens the memory arenas, sets up the log, hands the pending class records
// to the object manager, files the component data and initialises every unit
// and its modules. Bit 0 of flags: the host is built on MFC. Returns 0 or the
// first negative module result (the engine counts as initialised even then).
ZKERN_API HRESULT ZuvInitialize(uint32_t flags);
// Cleans up every unit (last first), unregisters the class records, closes
// the log. Returns 0.
ZKERN_API HRESULT ZuvCleanup();
ZKERN_API bool ZuvIsInitialized();
// A library's entry point on load: does nothing before ZuvInitialize;
// afterwards opens new arenas, registers pending classes, files component
// data and initialises every unit not yet initialised.
ZKERN_API HRESULT ZuvInitializeDll(ZUnit* unit);
// A library's entry point on unload: cleans up and unregisters its unit.
ZKERN_API HRESULT ZuvCleanupDll(ZUnit* unit);

ZKERN_API extern bool g_bIsUsingMFC;

#define ZUV_IMPLEMENT_DLL_ENTRY_POINT(unitVar)                  \
  namespace {                                                   \
  struct ZuvDllEntryPoint {                                     \
    ZuvDllEntryPoint() { ZuvInitializeDll(&(unitVar)); }        \
    ~ZuvDllEntryPoint() { ZuvCleanupDll(&(unitVar)); }          \
    ZuvDllEntryPoint(const ZuvDllEntryPoint&) = delete;         \
    ZuvDllEntryPoint& operator=(const ZuvDllEntryPoint&) = delete; \
  } c_zuvDllEntryPoint;                                         \
  }
