/*
 * Keeps the configuration store as a singleton of the object manager. The constructor copies the
 * host's table into a std::map keyed by name; Set, Get, Find and Remove then work on that map
 * alone, and Load and Save return E_NOTIMPL.
 */
#include "ZConfigDb.h"

#include "ZKernUnit.h"
#include "ZuvConfig.h"

ZUV_IMPLEMENT_SINGLETON_CLASS(ZConfigDb, ZConfigDb, CLSID_ZConfigDb, g_ZKernUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZConfigDb)
  ZUV_INTERFACE_ENTRY(IUnknown)
ZUV_END_INTERFACE_MAP()

ZConfigDb::ZConfigDb() {
  // The host's table (it is handed the new store, which it ignores) seeds
  // the store with every pair up to the one without a name.
  const ZuvConfigVarEntry* table = ZuvGetHostConfigTable(this);
  if (!table) return;
  for (const ZuvConfigVarEntry* entry = table; entry->name; ++entry)
    Set(entry->name, ZString(entry->value ? entry->value : ""));
}

ZConfigDb::~ZConfigDb() = default;

HRESULT ZConfigDb::Set(const char* name, const ZString& value) {
  if (!name) return E_POINTER;
  // operator[] inserts or overwrites, so a name set twice keeps only the later value; a host table
  // that lists a name twice ends with its later pair.
  m_values[name] = value;
  return S_OK;
}

ZString ZConfigDb::Get(const char* name) {
  ZString value;
  // Find's result is not checked: a null or missing name leaves `value` as a default-constructed
  // ZString.
  Find(name, value);
  return value;
}

bool ZConfigDb::Find(const char* name, ZString& value) const {
  if (!name) return false;
  auto it = m_values.find(name);
  if (it == m_values.end()) return false;
  value = it->second;
  return true;
}

HRESULT ZConfigDb::Remove(const char* name) {
  if (!name) return E_FAIL;
  // erase on a map removes 0 or 1 entries, so a name without an entry gives E_FAIL.
  return m_values.erase(name) ? S_OK : E_FAIL;
}

HRESULT ZConfigDb::Load(IZStream*) { return E_NOTIMPL; }

HRESULT ZConfigDb::Save(IZStream*) { return E_NOTIMPL; }

ZConfigDb* ZConfigDb::GetStore() { return ZuvGetSingletonOf<ZConfigDb>(); }
