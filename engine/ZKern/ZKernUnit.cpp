// The unit of ZKernDLL and its start-up modules. The modules register here,
// in this order, so that modules of equal priority keep it: "ZStringAlloc"
// before "Memory" (both 120), "Storage" behind the atom strings (both 10).
#include "ZKernUnit.h"

#include "ZAtomString.h"
#include "ZMemoryArena.h"
#include "ZMemoryManager.h"
#include "ZStringArena.h"
#include "ZuvClass.h"
#include "ZuvMemory.h"
#include "ZuvStorage.h"

ZUV_IMPLEMENT_UNIT(g_ZKernUnit, "ZKern", CLSID_ZKernUnit)

namespace {

HRESULT StringAllocCleanup() {
  ZStringGetArena().PrintStats(LogInfoStream(), true);
  return S_OK;
}

HRESULT MemoryInit() { return S_OK; }

HRESULT MemoryCleanup() {
  ZuvHeapStatistics heap = ZuvGetHeapStatistics();
  LogInfoStream() << "ZMemory report " << heap.currentBytes << " bytes of allocated memory ("
                  << heap.currentBlocks << " blocks) on cleanup" << "\n"
                  << "Total allocation count = " << heap.totalAllocations << "\n"
                  << "Maximum memory use     = " << heap.maximumBytes << "\n";
  return S_OK;
}

HRESULT MemoryManagerInit() { return ZMemoryManager::GetInstance()->Initialize(); }

// Fetches the atom-string manager (created on first use and kept by the
// object manager) for the atom strings. A singleton is made once per
// process: an engine started a second time has none, and its atom strings
// stay empty.
HRESULT AtomStringInit() {
  ZAtomStringManager* manager = ZuvGetSingletonOf<ZAtomStringManager>();
  ZAtomStringManager::SetManager(manager);
  if (!manager) LogWarningStream() << "No atom-string manager: atom strings stay empty\n";
  return S_OK;
}

// Forgets the manager: atoms released from here on leave the table alone.
HRESULT AtomStringCleanup() {
  ZAtomStringManager::SetManager(nullptr);
  return S_OK;
}

// Drops the default storage (a search path the application set, or the
// root directory storage).
HRESULT StorageCleanup() {
  ZuvSetDefaultStorage(nullptr);
  return S_OK;
}

HRESULT ClassCleanup() {
  ZuvClass::ReleaseObservers();
  return S_OK;
}

HRESULT ZuvmoCleanup() { return S_OK; }

ZAutoInit c_stringAllocModule("ZStringAlloc", nullptr, &StringAllocCleanup, 120, &g_ZKernUnit);
ZAutoInit c_memoryModule("Memory", &MemoryInit, &MemoryCleanup, 120, &g_ZKernUnit);
ZAutoInit c_memoryManagerModule("ZMemoryManager", &MemoryManagerInit, nullptr, 20, &g_ZKernUnit);
ZAutoInit c_atomStringModule("ZAtomString", &AtomStringInit, &AtomStringCleanup, 10,
                              &g_ZKernUnit);
ZAutoInit c_storageModule("Storage", nullptr, &StorageCleanup, 10, &g_ZKernUnit);
ZAutoInit c_classModule("ZuvClass", nullptr, &ClassCleanup, 0, &g_ZKernUnit);
ZAutoInit c_zuvmoModule("Zuvmo", nullptr, &ZuvmoCleanup, -100, &g_ZKernUnit);

}  // namespace
