// The object manager ("Zuvmo"): maps class ids to class records, creates
// objects by class id (loading the library that holds an unknown class
// through the class database) and holds the engine's singletons.
#pragma once

#include <cstdint>

#include "ZKernApi.h"
#include "ZuvGuid.h"
#include "win/types.h"

class ZString;
class ZuvClass;

inline constexpr IID IID_IZuvmo = ZuvGuid("4AE091C0-E06B-4A65-80DD-E052ED014842");

struct IZuvmo : public IUnknown {
  // Sets the class map entry of the class id (an existing entry is replaced).
  virtual HRESULT RegisterClass(ZuvClass* record, const CLSID* clsid) = 0;
  // Removes the entry of the class id; E_FAIL when there is none.
  virtual HRESULT UnregisterClass(ZuvClass* record, const CLSID* clsid) = 0;
  virtual ZuvClass* FindClass(REFCLSID clsid) = 0;
  virtual uint32_t GetClassCount() = 0;
  // The record at that position in class-id byte order, or null.
  virtual ZuvClass* GetClassByIndex(uint32_t index) = 0;
  virtual HRESULT SetHostName(const ZString& name) = 0;
  virtual HRESULT GetHostName(ZString& out) = 0;
  // A new instance through the interface, holding the caller's one
  // reference; on failure *out is null and nothing is left behind.
  virtual HRESULT CreateInstance(REFCLSID clsid, REFIID iid, void** out) = 0;
  // A new instance with no reference taken for the caller, or null.
  virtual IUnknown* CreateInstance(REFCLSID clsid) = 0;
  // The stored singleton, else what the class's create function gives
  // (which registers it). No reference is added for the caller.
  virtual IUnknown* GetSingleton(REFCLSID clsid) = 0;
  // Stores the instance with a reference; a replaced instance is released.
  virtual HRESULT RegisterSingleton(REFCLSID clsid, IUnknown* instance) = 0;
  // Removes the entry and releases what it held; E_FAIL when there is none.
  virtual HRESULT UnregisterSingleton(REFCLSID clsid, IUnknown* instance) = 0;

 protected:
  ~IZuvmo() = default;
};

// The object manager; created on first use (reference count 0).
ZKERN_API IZuvmo* ZuvGetZuvmo();
// The object manager if one exists, without creating it.
ZKERN_API IZuvmo* ZuvPeekZuvmo();
// ZuvGetZuvmo()->CreateInstance(clsid): no reference for the caller.
ZKERN_API IUnknown* ZuvInternalCreateInstance(REFCLSID clsid);
