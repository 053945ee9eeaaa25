/*
 * Implements the object manager: one ZuvmoImpl, created by the first ZuvGetZuvmo, maps class ids
 * to class records and to singleton instances. CreateInstance finds a record in the map, asks the
 * class database when it is missing, and calls the record's create function. GetSingleton answers
 * from the singleton map and otherwise creates; for a singleton class, creation registers the
 * instance through RegisterSingleton. When the last reference goes, Destroy releases every
 * singleton and clears the global, so ZuvPeekZuvmo returns null and the next ZuvGetZuvmo makes a
 * new manager.
 */
#include <unistd.h>

#include <map>

#include "IZuvmo.h"
#include "ZString.h"
#include "ZUnit.h"
#include "ZuvClass.h"
#include "ZuvClassDb.h"

namespace {

class ZuvmoImpl;
ZuvmoImpl* c_pZuvmo = nullptr;

// The name of the local machine, the default host name.
ZString MachineName() {
  char name[256] = {};
  // One byte is kept back from gethostname, so the zero-filled buffer stays terminated even when a
  // long name is cut.
  if (gethostname(name, sizeof name - 1) != 0) return ZString("localhost");
  return ZString(name);
}

class ZuvmoImpl final : public IZuvmo {
 public:
  ZuvmoImpl() : m_hostName(MachineName()) {}

  HRESULT QueryInterface(REFIID iid, void** out) override {
    static const _ZUV_INTMAP_ENTRY c_entries[] = {{&IID_IZuvmo, 0, ZuvOffsetEntryKind()},
                                                  {nullptr, 0, nullptr}};
    return ZuvInternalQueryInterface(this, c_entries, iid, out);
  }
  ULONG AddRef() override {
    return static_cast<ULONG>(__atomic_fetch_add(&m_refCount, 1, __ATOMIC_SEQ_CST));
  }
  ULONG Release() override {
    int32_t count = __atomic_sub_fetch(&m_refCount, 1, __ATOMIC_SEQ_CST);
    if (count == 0) Destroy();
    return static_cast<ULONG>(count);
  }

  HRESULT RegisterClass(ZuvClass* record, const CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    // A second record under the same class id replaces the first.
    m_classes[*clsid] = record;
    return S_OK;
  }

  HRESULT UnregisterClass(ZuvClass*, const CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    return m_classes.erase(*clsid) ? S_OK : E_FAIL;
  }

  ZuvClass* FindClass(REFCLSID clsid) override {
    auto it = m_classes.find(clsid);
    return it == m_classes.end() ? nullptr : it->second;
  }

  uint32_t GetClassCount() override { return static_cast<uint32_t>(m_classes.size()); }

  // Index order is the map's class id order, and the walk from the start costs one step per index.
  ZuvClass* GetClassByIndex(uint32_t index) override {
    if (index >= m_classes.size()) return nullptr;
    auto it = m_classes.begin();
    std::advance(it, index);
    return it->second;
  }

  HRESULT SetHostName(const ZString& name) override {
    m_hostName = name;
    LogInfoStream() << "Host name set to '" << m_hostName << "'" << "\n";
    return S_OK;
  }

  HRESULT GetHostName(ZString& out) override {
    out = m_hostName;
    return S_OK;
  }

  HRESULT CreateInstance(REFCLSID clsid, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    IUnknown* instance = CreateInstance(clsid);
    if (!instance) return E_FAIL;
    HRESULT hr = instance->QueryInterface(iid, out);
    if (FAILED(hr)) {
      // Nobody holds the fresh instance: a reference and its release
      // destroy it.
      *out = nullptr;
      instance->AddRef();
      instance->Release();
    }
    return hr;
  }

  IUnknown* CreateInstance(REFCLSID clsid) override {
    ZuvClass* record = FindClass(clsid);
    if (!record) {
      // The map is searched again after the class database look-up; a class still missing gives
      // null.
      if (FAILED(m_classDb.Lookup(clsid))) return nullptr;
      record = FindClass(clsid);
      if (!record) return nullptr;
    }
    return record->_CreateInstance();
  }

  IUnknown* GetSingleton(REFCLSID clsid) override {
    auto it = m_singletons.find(clsid);
    if (it != m_singletons.end()) return it->second;
    return CreateInstance(clsid);
  }

  HRESULT RegisterSingleton(REFCLSID clsid, IUnknown* instance) override {
    if (!instance) return E_POINTER;
    instance->AddRef();
    // The new reference is taken before the old one at the same id is released, so registering the
    // stored instance again keeps it alive.
    IUnknown*& slot = m_singletons[clsid];
    IUnknown* replaced = slot;
    slot = instance;
    if (replaced) replaced->Release();
    return S_OK;
  }

  // Removes whatever is stored under the id; the instance argument is not compared.
  HRESULT UnregisterSingleton(REFCLSID clsid, IUnknown*) override {
    auto it = m_singletons.find(clsid);
    if (it == m_singletons.end()) return E_FAIL;
    IUnknown* stored = it->second;
    m_singletons.erase(it);
    if (stored) stored->Release();
    return S_OK;
  }

 private:
  ~ZuvmoImpl() = default;

  void Destroy() {
    LogInfoStream() << "========\n" << "ZUVMO is dying...\n";
    // A singleton's release may reach the manager again: take each out of
    // the map before releasing it.
    while (!m_singletons.empty()) {
      auto it = m_singletons.begin();
      IUnknown* instance = it->second;
      m_singletons.erase(it);
      if (instance) instance->Release();
    }
    if (c_pZuvmo == this) c_pZuvmo = nullptr;
    delete this;
  }

  int32_t m_refCount = 0;
  ZuvClassDb m_classDb;
  ZString m_hostName;
  std::map<GUID, ZuvClass*, ZuvGuidLess> m_classes;
  std::map<GUID, IUnknown*, ZuvGuidLess> m_singletons;
};

}  // namespace

IZuvmo* ZuvGetZuvmo() {
  if (!c_pZuvmo) {
    LogInfoStream() << "=======\n" << "ZUVMO is born\n";
    c_pZuvmo = new ZuvmoImpl();
  }
  return c_pZuvmo;
}

IZuvmo* ZuvPeekZuvmo() { return c_pZuvmo; }

IUnknown* ZuvInternalCreateInstance(REFCLSID clsid) { return ZuvGetZuvmo()->CreateInstance(clsid); }
