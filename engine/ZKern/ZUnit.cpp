/*
 * Keeps the process-wide list of units, ordered from highest priority down, each with its own
 * priority-ordered list of ZAutoInit modules that add themselves in their constructors. InitUnits
 * walks the units in list order and runs each unit's module inits in order, stopping at the first
 * failure; CleanupUnit runs a unit's cleanups in reverse. A unit with a ZUnitContext gets log
 * streams that prefix each line with its name from its init until its cleanup. FlushUnits unloads
 * libraries loaded for the class database once none of their classes has live instances.
 */
#include "ZUnit.h"

#include <strings.h>

#include <cstdio>
#include <new>
#include <vector>

#include "ZPrefixStream.h"
#include "ZString.h"
#include "ZuvClass.h"
#include "ZuvEngineInternal.h"
#include "win/modules.h"

namespace {

// Constant-initialised: units register from other libraries' static
// initialisers in any order.
constinit ZUnit* c_pFirstUnit = nullptr;

}  // namespace

HRESULT ZUnitContext::OnUnitInit(ZUnit* unit) {
  // Streams left from a previous unit are deleted first, so each unit starts with fresh ones.
  ReleaseStreams();
  m_pActiveUnit = unit;
  ZLogContext& global = g_Global_LogContext;
  // Without a unit or any of the four global sinks, the context keeps no streams and Stream falls
  // back to the global ones; the call still succeeds.
  if (!unit || !global.info || !global.console || !global.warning || !global.error) return S_OK;
  // A stream that fails to allocate stays null, and its channel then uses the global stream.
  m_pStreams[kZuvLogInfo] = new (std::nothrow) ZPrefixStream(global.info);
  m_pStreams[kZuvLogConsole] = new (std::nothrow) ZPrefixStream(global.console);
  m_pStreams[kZuvLogWarning] = new (std::nothrow) ZLogStream(global.warning);
  m_pStreams[kZuvLogError] = new (std::nothrow) ZLogStream(global.error);
  ZString prefix;
  // The name is padded to 10 columns: the unit Audio gives "Audio      | ".
  prefix.PrintF("%-10s | ", unit->GetName() ? unit->GetName() : "");
  for (ZPrefixStream* stream : m_pStreams)
    if (stream) stream->SetLinePrefix(prefix);
  return S_OK;
}

HRESULT ZUnitContext::OnUnitCleanup(ZUnit*) {
  ReleaseStreams();
  m_pActiveUnit = nullptr;
  return S_OK;
}

void ZUnitContext::ReleaseStreams() {
  for (ZPrefixStream*& stream : m_pStreams) {
    delete stream;
    stream = nullptr;
  }
}

ZTextStream& ZUnitContext::Stream(ZuvLogChannelEnum channel) {
  // An out-of-range channel is sent to the error channel.
  if (channel < 0 || channel >= kZuvLogChannelCount) channel = kZuvLogError;
  if (m_pStreams[channel]) return m_pStreams[channel]->Text();
  return g_Global_LogContext.Stream(channel);
}

ZUnit* ZUnit::FindUnit(const char* name) {
  if (!name) return nullptr;
  for (ZUnit* unit = c_pFirstUnit; unit; unit = unit->m_pNext) {
    // Names compare without regard to case, and a unit without a name never matches.
    if (unit->m_pName && strcasecmp(unit->m_pName, name) == 0) return unit;
  }
  return nullptr;
}

bool ZUnit::IsInUse() const {
  for (ZuvClass* record = ZuvClass::GetFirstInitClass(); record; record = record->GetNext()) {
    if (record->GetUnit() == this && record->IsInitialized() && record->GetInstanceCount() != 0)
      return true;
  }
  return false;
}

void ZUnit::FlushUnits() {
  // Unloading a library unlinks its unit, so start over after each one.
  bool unloaded = true;
  while (unloaded) {
    unloaded = false;
    for (ZUnit* unit = c_pFirstUnit; unit; unit = unit->m_pNext) {
      // The flag is cleared before the attempt, so each unit is tried at most once even when
      // FreeLibrary fails.
      if (!unit->m_loadedByClassDb || unit->IsInUse()) continue;
      unit->m_loadedByClassDb = 0;
      char file[256];
      // The unit Audio maps to the library AudioDLL.dll.
      std::snprintf(file, sizeof file, "%sDLL.dll", unit->m_pName);
      // The class database's reference is the one let go of.
      HMODULE module = GetModuleHandle(file);
      if (module && FreeLibrary(module)) {
        unloaded = true;
        break;
      }
    }
  }
}

ZAutoInit::ZAutoInit(const char* name, ZAutoInitFunc init, ZAutoInitFunc cleanup, int32_t priority,
                     ZUnit* unit)
    : m_pName(name), m_init(init), m_cleanup(cleanup), m_priority(priority), m_pUnit(unit) {
  ZAutoInitManager::RegisterModule(this);
}

ZAutoInit::~ZAutoInit() { ZAutoInitManager::UnregisterModule(this); }

void ZAutoInitManager::RegisterUnit(ZUnit* unit) {
  if (!unit) return;
  for (ZUnit* u = c_pFirstUnit; u; u = u->m_pNext) {
    // A unit registered twice stays listed once, keeping its first position.
    if (u == unit) return;  // already listed
  }
  // The walk passes every unit of equal or higher priority, so equal priorities keep registration
  // order: 5, then 3, then another 3 lists as 5, 3, 3 with the later 3 last.
  ZUnit** link = &c_pFirstUnit;
  while (*link && (*link)->m_priority >= unit->m_priority) link = &(*link)->m_pNext;
  unit->m_pNext = *link;
  *link = unit;
  unit->m_loadedByClassDb = 0;
}

void ZAutoInitManager::UnregisterUnit(ZUnit* unit) {
  if (!unit) return;
  // Unlinked before its cleanup, so list walks such as FindUnit no longer reach it while its
  // modules clean up.
  UnlinkUnit(unit);
  ZuvUnitLifecycle::CleanupUnit(unit);
}

void ZAutoInitManager::UnlinkUnit(ZUnit* unit) {
  for (ZUnit** link = &c_pFirstUnit; *link; link = &(*link)->m_pNext) {
    if (*link == unit) {
      *link = unit->m_pNext;
      unit->m_pNext = nullptr;
      return;
    }
  }
}

void ZAutoInitManager::RegisterModule(ZAutoInit* module) {
  // A module without a unit is listed nowhere; UnregisterModule skips it by the same test.
  if (!module || !module->m_pUnit) return;
  ZAutoInit** link = &module->m_pUnit->m_pFirstModule;
  while (*link && (*link)->m_priority >= module->m_priority) link = &(*link)->m_pNext;
  module->m_pNext = *link;
  *link = module;
}

void ZAutoInitManager::UnregisterModule(ZAutoInit* module) {
  if (!module || !module->m_pUnit) return;
  for (ZAutoInit** link = &module->m_pUnit->m_pFirstModule; *link; link = &(*link)->m_pNext) {
    if (*link == module) {
      *link = module->m_pNext;
      module->m_pNext = nullptr;
      return;
    }
  }
}

ZUnit* ZAutoInitManager::GetFirstUnit() { return c_pFirstUnit; }

ZUnitRegistration::ZUnitRegistration(ZUnit* unit) { ZAutoInitManager::RegisterUnit(unit); }

HRESULT ZuvUnitLifecycle::InitUnits() {
  HRESULT result = S_OK;
  for (ZUnit* unit = c_pFirstUnit; unit; unit = unit->m_pNext) {
    if (unit->m_initialized) continue;
    // A nested call (a library loaded by a module's init) initialises the
    // new units; a unit whose modules are running further up the stack
    // finishes there.
    if (unit->m_initializing) continue;
    unit->m_initializing = 1;
    LogInfoStream() << "Initialising unit '" << unit->m_pName << "'\n";
    // The context's streams exist before the first module init, so module output already carries
    // the unit's prefix.
    if (unit->m_pContext) unit->m_pContext->OnUnitInit(unit);
    for (ZAutoInit* module = unit->m_pFirstModule; module; module = module->GetNext()) {
      if (!module->GetInit()) continue;
      LogInfoStream() << "Initialising module '" << module->GetName() << "'\n";
      HRESULT hr = module->GetInit()();
      if (FAILED(hr)) {
        LogErrorStream() << "Init failed! Error " << hr << "\n";
        result = hr;
        // The first failing module ends this unit's modules; the unit stays uninitialised, no
        // later unit is started, and that failure code is returned.
        break;
      }
    }
    // Cleared on failure too, so a later InitUnits call tries the unit again.
    unit->m_initializing = 0;
    if (FAILED(result)) break;
    unit->m_initialized = 1;
  }
  return result;
}

HRESULT ZuvUnitLifecycle::CleanupUnit(ZUnit* unit) {
  LogInfoStream() << "Cleanup unit '" << unit->m_pName << "'\n";
  // Modules are copied out to run their cleanups in reverse list order, lowest priority first.
  std::vector<ZAutoInit*> modules;
  for (ZAutoInit* module = unit->m_pFirstModule; module; module = module->GetNext())
    modules.push_back(module);
  HRESULT result = S_OK;
  for (auto it = modules.rbegin(); it != modules.rend(); ++it) {
    ZAutoInit* module = *it;
    if (!module->GetCleanup()) continue;
    LogInfoStream() << "Cleanup module '" << module->GetName() << "'\n";
    // Every cleanup runs even after a failure; the result returned is that of the last cleanup
    // run.
    result = module->GetCleanup()();
    if (FAILED(result)) LogErrorStream() << "Cleanup failed! Error " << result << "\n";
  }
  // The context's streams are released only after the module cleanups, so their log lines still
  // carry the prefix.
  if (unit->m_pContext) unit->m_pContext->OnUnitCleanup(unit);
  unit->m_initialized = 0;
  return result;
}

void ZuvUnitLifecycle::CleanupAllUnits() {
  std::vector<ZUnit*> units;
  for (ZUnit* unit = c_pFirstUnit; unit; unit = unit->m_pNext) units.push_back(unit);
  // Units are cleaned up in reverse list order, lowest priority first.
  for (auto it = units.rbegin(); it != units.rend(); ++it) CleanupUnit(*it);
}
