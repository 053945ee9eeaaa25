// ZGraphFilterContext: a small named store of objects and numbers that a
// chain of graph filters can share. Entries are kept in the byte order of
// their names (case-sensitive); each holds an object reference (may be
// null) and a 32-bit value.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>

#include "ZScnApi.h"
#include "ZString.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"

inline constexpr CLSID CLSID_ZGraphFilterContext = ZuvGuid("247253FC-4DA8-4B27-8BD7-40B15046E1BD");
inline constexpr IID IID_IZGraphFilterContext = ZuvGuid("CCD4B70E-9EE9-4A79-8413-B16DD70303AF");

struct IZGraphFilterContext : public IUnknown {
  // Inserts the name when absent, then sets the entry's object (AddRef
  // new, Release old) and value; 0 (E_POINTER for a null name).
  virtual HRESULT SetEntry(const char* name, IUnknown* object, int32_t value) = 0;
  // The entry's object (no reference added), or null when the name is
  // absent.
  virtual IUnknown* GetEntry(const char* name) = 0;
  // Removes every entry, releasing the objects; 0.
  virtual HRESULT Clear() = 0;
  // Releases the object and removes the entry; 0, or E_FAIL when the name
  // is absent.
  virtual HRESULT RemoveEntry(const char* name) = 0;
  // The sum of every entry's value (wrapping at 32 bits).
  virtual int32_t SumValues() = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZGraphFilterContext() = default;
};

class ZSCN_API ZGraphFilterContext final : public ZuvObjectRootBase, public IZGraphFilterContext {
  ZUV_DECLARE_CLASS(ZGraphFilterContext)

  HRESULT SetEntry(const char* name, IUnknown* object, int32_t value) override;
  IUnknown* GetEntry(const char* name) override;
  HRESULT Clear() override;
  HRESULT RemoveEntry(const char* name) override;
  int32_t SumValues() override;
  ZuvClass* GetClass() override { return &c_class; }

 private:
  struct Entry {
    ZuvPtr<IUnknown> object;
    int32_t value = 0;
  };
  struct ByteOrder {
    bool operator()(const ZString& a, const ZString& b) const {
      return std::strcmp(a.GetText(), b.GetText()) < 0;
    }
  };

  ZGraphFilterContext() = default;
  ~ZGraphFilterContext() = default;

  std::map<ZString, Entry, ByteOrder> m_entries;
};
