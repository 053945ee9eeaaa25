/*
 * Keeps one process-wide table of COM class factories and a COM initialization count, and creates
 * objects through those factories. ZwinRegisterComClass fills the registered map.
 * ZwinOverrideComClass fills a second map that CoCreateInstance searches first, so an override
 * hides the registration for the same class id until an empty factory clears it. CoInitialize and
 * CoUninitialize only move the count, and CoCreateInstance refuses to create anything while the
 * count is zero. One mutex guards every field of the table.
 */
#include <map>
#include <mutex>

#include "win/objbase.h"

namespace {

struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const {
    return std::memcmp(&a, &b, sizeof(GUID)) < 0;
  }
};

struct ClassTable {
  std::mutex mutex;
  std::map<GUID, ZwinComFactory, GuidLess> registered;
  std::map<GUID, ZwinComFactory, GuidLess> overrides;
  LONG initCount = 0;
};

ClassTable& Classes() {
  static ClassTable table;
  return table;
}

}  // namespace

HRESULT CoInitialize(LPVOID) {
  ClassTable& t = Classes();
  std::lock_guard<std::mutex> lock(t.mutex);
  // The first call returns S_OK and every later one returns S_FALSE; for example, a count going 0
  // to 1 gives S_OK and 1 to 2 gives S_FALSE.
  return t.initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  ClassTable& t = Classes();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (t.initCount > 0) --t.initCount;
}

LONG ZwinComInitCount() {
  ClassTable& t = Classes();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.initCount;
}

void ZwinRegisterComClass(REFCLSID rclsid, ZwinComFactory factory) {
  ClassTable& t = Classes();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.registered[rclsid] = std::move(factory);
}

void ZwinOverrideComClass(REFCLSID rclsid, ZwinComFactory factory) {
  ClassTable& t = Classes();
  std::lock_guard<std::mutex> lock(t.mutex);
  // An empty factory removes the override, so the registered factory is used again.
  if (factory)
    t.overrides[rclsid] = std::move(factory);
  else
    t.overrides.erase(rclsid);
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN outer, DWORD clsContext, REFIID riid,
                         LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The factory is copied out so it can run after the lock is released, even if the table changes
  // in the meantime.
  ZwinComFactory factory;
  {
    ClassTable& t = Classes();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.initCount == 0) return CO_E_NOTINITIALIZED;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!(clsContext & CLSCTX_INPROC)) return REGDB_E_CLASSNOTREG;
    auto o = t.overrides.find(rclsid);
    if (o != t.overrides.end()) {
      factory = o->second;
    } else {
      auto r = t.registered.find(rclsid);
      if (r == t.registered.end()) return REGDB_E_CLASSNOTREG;
      factory = r->second;
    }
  }
  // The factory runs outside the table's lock: it may create further objects.
  return factory(riid, ppv);
}
