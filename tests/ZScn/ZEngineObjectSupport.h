// Engine objects (not containers) created by class id for the scene
// library's tests and held by the test.
#pragma once

#include "IZuvmo.h"
#include "ZuvPtr.h"

// A new object of the class id, asked for through interface I and held as
// the class T behind it; empty when the object manager cannot make it.
template <class T, class I>
ZuvPtr<T> CreateHeld(REFCLSID clsid, REFIID iid) {
  I* object = nullptr;
  ZuvPtr<T> held;
  if (SUCCEEDED(ZuvGetZuvmo()->CreateInstance(clsid, iid, reinterpret_cast<void**>(&object))))
    held.Attach(static_cast<T*>(object));
  return held;
}
