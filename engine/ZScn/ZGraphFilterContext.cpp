/*
 * Implements the named store over a std::map ordered by strcmp of the names. SetEntry inserts or
 * overwrites an entry, GetEntry and RemoveEntry look a name up, Clear empties the map, and
 * SumValues adds up every value.
 */
#include "ZGraphFilterContext.h"

#include "ZScnUnit.h"

ZUV_IMPLEMENT_CLASS(ZGraphFilterContext, ZGraphFilterContext, CLSID_ZGraphFilterContext,
                    g_ZScnUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZGraphFilterContext)
  ZUV_INTERFACE_ENTRY(IZGraphFilterContext)
ZUV_END_INTERFACE_MAP()

HRESULT ZGraphFilterContext::SetEntry(const char* name, IUnknown* object, int32_t value) {
  if (!name) return E_POINTER;
  // When the name is absent, operator[] inserts a default entry (null object, value 0), so this
  // one call both creates and overwrites.
  Entry& entry = m_entries[ZString(name)];
  entry.object = object;
  entry.value = value;
  return S_OK;
}

IUnknown* ZGraphFilterContext::GetEntry(const char* name) {
  if (!name) return nullptr;
  auto it = m_entries.find(ZString(name));
  return it == m_entries.end() ? nullptr : it->second.object.Get();
}

HRESULT ZGraphFilterContext::Clear() {
  m_entries.clear();
  return S_OK;
}

HRESULT ZGraphFilterContext::RemoveEntry(const char* name) {
  if (!name) return E_FAIL;
  auto it = m_entries.find(ZString(name));
  if (it == m_entries.end()) return E_FAIL;
  m_entries.erase(it);
  return S_OK;
}

int32_t ZGraphFilterContext::SumValues() {
  uint32_t sum = 0;
  // The sum is kept unsigned so that overflow wraps instead of being undefined: 0x7FFFFFFF plus 1
  // comes back as INT32_MIN.
  for (const auto& [name, entry] : m_entries) sum += static_cast<uint32_t>(entry.value);
  return static_cast<int32_t>(sum);
}
