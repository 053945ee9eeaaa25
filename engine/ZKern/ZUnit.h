// Units and modules: every engine library has one static unit record, one
// static unit context (with its log channels) and any number of start-up
// modules, all filled in by static initialisers while the library loads.
//
// In one source file of the library:
//
//   ZUV_IMPLEMENT_UNIT(g_ZFooUnit, "ZFoo", CLSID_ZFooUnit)
//
// (declared in a header of the library as `extern ZFOO_API ZUnit g_ZFooUnit;`);
// that also defines the library's four log accessors. A module:
//
//   namespace { ZAutoInit c_module("Name", InitFn, CleanupFn, 10, &g_ZFooUnit); }
//
// and, in the source file linked last, the entry point (ZuvEngine.h):
//
//   ZUV_IMPLEMENT_DLL_ENTRY_POINT(g_ZFooUnit)
#pragma once

#include <cstdint>

#include "ZKernApi.h"
#include "ZuvLog.h"
#include "win/types.h"

class ZAutoInit;
class ZUnit;

// Gives a library its own log lines: while its unit is initialised, four
// streams that write into the engine's log context with the line prefix
// "%-10s | " and the unit's name. Before that (and after the unit's cleanup)
// the library writes straight into the engine's log context.
class ZKERN_API ZUnitContext {
 public:
  constexpr ZUnitContext() = default;
  ZUnitContext(const ZUnitContext&) = delete;
  ZUnitContext& operator=(const ZUnitContext&) = delete;

  // Called as the unit initialises: creates the four streams over the
  // engine's log context (none while the log is closed) with the prefix.
  virtual HRESULT OnUnitInit(ZUnit* unit);
  // Called as the unit cleans up: deletes the four streams.
  virtual HRESULT OnUnitCleanup(ZUnit* unit);

  // The context's stream of the channel, else the engine's (see ZuvLog.h).
  ZTextStream& Stream(ZuvLogChannelEnum channel);
  // The unit whose name prefixes the lines, or null.
  const ZUnit* GetActiveUnit() const { return m_pActiveUnit; }
  // Deletes the streams without ending the unit (the log is closing).
  void ReleaseStreams();

 private:
  ZPrefixStream* m_pStreams[kZuvLogChannelCount] = {};
  const ZUnit* m_pActiveUnit = nullptr;
};

using ZAutoInitFunc = HRESULT (*)();

class ZKERN_API ZUnit {
 public:
  constexpr ZUnit(const char* name, const GUID* unitClsid, ZUnitContext* context,
                  int8_t priority = 0)
      : m_pName(name), m_pUnitClsid(unitClsid), m_priority(priority), m_pContext(context) {}
  ZUnit(const ZUnit&) = delete;
  ZUnit& operator=(const ZUnit&) = delete;

  // The first unit whose name equals `name` ignoring case, or null.
  static ZUnit* FindUnit(const char* name);
  // True when an initialised class record of this unit has live instances.
  bool IsInUse() const;
  // Unloads (once) every library that the class database loaded and that is
  // no longer in use. Offered to hosts; the engine never calls it.
  static void FlushUnits();

  const char* GetName() const { return m_pName; }
  uint32_t GetVersion() const { return m_version; }
  const GUID* GetUnitClsid() const { return m_pUnitClsid; }
  int8_t GetPriority() const { return m_priority; }
  ZUnitContext* GetContext() const { return m_pContext; }
  ZAutoInit* GetFirstModule() const { return m_pFirstModule; }
  ZUnit* GetNext() const { return m_pNext; }
  bool IsInitialized() const { return m_initialized != 0; }
  bool IsLoadedByClassDb() const { return m_loadedByClassDb != 0; }
  void SetLoadedByClassDb(bool loaded) { m_loadedByClassDb = loaded ? 1 : 0; }

 private:
  friend class ZAutoInitManager;
  friend struct ZuvUnitLifecycle;

  const char* m_pName;
  uint32_t m_version = 1;
  // Written only by module registration: modules whose static initialisers
  // run before the unit registers stay in the list.
  ZAutoInit* m_pFirstModule = nullptr;
  ZUnit* m_pNext = nullptr;
  const GUID* m_pUnitClsid;
  int8_t m_priority;
  ZUnitContext* m_pContext;
  uint8_t m_initialized = 0;
  uint8_t m_loadedByClassDb = 0;
  uint8_t m_initializing = 0;  // its modules are running
};

// One start-up step of a unit; registers itself on construction and takes
// itself out on destruction.
class ZKERN_API ZAutoInit {
 public:
  ZAutoInit(const char* name, ZAutoInitFunc init, ZAutoInitFunc cleanup, int32_t priority,
            ZUnit* unit);
  ~ZAutoInit();
  ZAutoInit(const ZAutoInit&) = delete;
  ZAutoInit& operator=(const ZAutoInit&) = delete;

  const char* GetName() const { return m_pName; }
  int32_t GetPriority() const { return m_priority; }
  ZUnit* GetUnit() const { return m_pUnit; }
  ZAutoInit* GetNext() const { return m_pNext; }
  ZAutoInitFunc GetInit() const { return m_init; }
  ZAutoInitFunc GetCleanup() const { return m_cleanup; }

 private:
  friend class ZAutoInitManager;

  ZAutoInit* m_pNext = nullptr;
  const char* m_pName;
  ZAutoInitFunc m_init;
  ZAutoInitFunc m_cleanup;
  int32_t m_priority;
  ZUnit* m_pUnit;
};

class ZKERN_API ZAutoInitManager {
 public:
  // Inserts the unit behind the last unit of greater or equal priority and
  // clears its loaded-by-class-database flag.
  static void RegisterUnit(ZUnit* unit);
  // Unlinks the unit (if listed) and runs its cleanup.
  static void UnregisterUnit(ZUnit* unit);
  // Unlinks the unit (if listed) without cleaning it up.
  static void UnlinkUnit(ZUnit* unit);
  // Inserts the module into its unit's list behind the last module of
  // greater or equal priority.
  static void RegisterModule(ZAutoInit* module);
  static void UnregisterModule(ZAutoInit* module);

  // The head of the unit list (highest priority first).
  static ZUnit* GetFirstUnit();
};

// Registers a unit record while its library loads.
struct ZKERN_API ZUnitRegistration {
  explicit ZUnitRegistration(ZUnit* unit);
};

// Defines the library's unit record, its unit context, the registration and
// the library's four log accessors (hidden, one set per library).
#define ZUV_IMPLEMENT_UNIT_PRIORITY(unitVar, unitName, unitClsid, priority)                  \
  namespace {                                                                                \
  constinit ZUnitContext c_zuvUnitContext;                                                   \
  }                                                                                          \
  constinit ZUnit unitVar(unitName, &(unitClsid), &c_zuvUnitContext, priority);              \
  namespace {                                                                                \
  const ZUnitRegistration c_zuvUnitRegistration(&(unitVar));                                 \
  }                                                                                          \
  ZTextStream& LogInfoStream() { return c_zuvUnitContext.Stream(kZuvLogInfo); }              \
  ZTextStream& LogConsoleStream() { return c_zuvUnitContext.Stream(kZuvLogConsole); }        \
  ZTextStream& LogWarningStream() { return c_zuvUnitContext.Stream(kZuvLogWarning); }        \
  ZTextStream& LogErrorStream() { return c_zuvUnitContext.Stream(kZuvLogError); }

#define ZUV_IMPLEMENT_UNIT(unitVar, unitName, unitClsid) \
  ZUV_IMPLEMENT_UNIT_PRIORITY(unitVar, unitName, unitClsid, 0)
