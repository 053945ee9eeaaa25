#include "ZuvEngine.h"

#include "ZComponentRegistry.h"
#include "ZMemoryManager.h"
#include "ZUnit.h"
#include "ZuvClass.h"
#include "ZuvEngineInternal.h"

bool g_bIsUsingMFC = false;

namespace {
bool c_initialized = false;
// True while ZuvInitialize runs the units' modules: a library that a module
// loads then is brought up by its entry point like one loaded later.
bool c_startingUnits = false;
}  // namespace

HRESULT ZuvInitialize(uint32_t flags) {
  if (flags & 1) g_bIsUsingMFC = true;
  ZMemoryManager::GetInstance()->Initialize();
  ZuvLogSetUp();
  HRESULT hr = ZuvClass::InitClasses();
  if (FAILED(hr)) return hr;
  ZComponentRegistry::InitComponentData();
  c_startingUnits = true;
  hr = ZuvUnitLifecycle::InitUnits();
  c_startingUnits = false;
  c_initialized = true;
  return hr;
}

HRESULT ZuvCleanup() {
  ZuvUnitLifecycle::CleanupAllUnits();
  ZuvClass::CleanupClasses();
  ZuvLogTearDown();
  c_initialized = false;
  return S_OK;
}

bool ZuvIsInitialized() { return c_initialized; }

bool ZuvEngineIsRunning() { return c_initialized || c_startingUnits; }

HRESULT ZuvInitializeDll(ZUnit*) {
  if (!c_initialized && !c_startingUnits) return S_OK;
  // A library loaded now opens its arenas before its modules run.
  ZMemoryManager::GetInstance()->Initialize();
  HRESULT hr = ZuvClass::InitClasses();
  if (FAILED(hr)) return hr;
  ZComponentRegistry::InitComponentData();
  ZuvUnitLifecycle::InitUnits();
  return S_OK;
}

HRESULT ZuvCleanupDll(ZUnit* unit) {
  if (c_initialized) {
    ZAutoInitManager::UnregisterUnit(unit);
  } else {
    // The library leaves before (or after) the engine ran: its unit must not
    // stay in the list when its memory goes.
    ZAutoInitManager::UnlinkUnit(unit);
  }
  return S_OK;
}
