// Engine objects the program makes by class id (their libraries may be
// loaded by the request).
#pragma once

#include "IZuvmo.h"
#include "ZuvPtr.h"

// A new object of the class, held through the interface; empty when the
// class is unknown or the object lacks the interface.
template <class I>
ZuvPtr<I> CreateByClassId(REFCLSID clsid, REFIID iid) {
  ZuvPtr<I> held;
  IZuvmo* zuvmo = ZuvPeekZuvmo();
  if (!zuvmo) return held;
  I* raw = nullptr;
  if (SUCCEEDED(zuvmo->CreateInstance(clsid, iid, reinterpret_cast<void**>(&raw))) && raw) held.Attach(raw);
  return held;
}
