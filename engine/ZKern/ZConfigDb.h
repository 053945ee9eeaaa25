// The configuration store: named text values that any engine library and
// the host program set and read ("AppName", "HOME", sound settings, the
// host's own settings). One instance, a singleton of the object manager,
// created on the first access after ZuvInitialize and seeded then with every
// pair of the host's exported table. Names are case-sensitive here (the
// host table is read ignoring case). Use the functions of ZuvConfig.h.
#pragma once

#include <map>
#include <string>

#include "IZStream.h"
#include "ZKernApi.h"
#include "ZString.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZConfigDb = ZuvGuid("2331FF63-B8B9-4A2F-8EBB-0543CEA2547B");

class ZKERN_API ZConfigDb final : public ZuvObjectRootBase, public IUnknown {
  ZUV_DECLARE_SINGLETON_CLASS(ZConfigDb)

  // Creates or replaces the entry. 0 (E_POINTER for a null name).
  virtual HRESULT Set(const char* name, const ZString& value);
  // The value, or the empty string when the name has no entry.
  virtual ZString Get(const char* name);
  // 0, or E_FAIL when the name has no entry.
  virtual HRESULT Remove(const char* name);
  // The store is not persisted: E_NOTIMPL.
  virtual HRESULT Load(IZStream* stream);
  virtual HRESULT Save(IZStream* stream);
  virtual ZuvClass* GetClass() const { return &c_class; }

  // True, with the value, when the name has an entry.
  bool Find(const char* name, ZString& value) const;

  // The store of the running engine (created on first use), or null while
  // no object manager exists (before ZuvInitialize, after ZuvCleanup).
  static ZConfigDb* GetStore();

 private:
  ZConfigDb();
  ~ZConfigDb();

  // Ordered by the names' bytes as unsigned characters.
  std::map<std::string, ZString> m_values;
};
