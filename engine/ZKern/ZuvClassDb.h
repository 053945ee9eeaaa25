// Library-internal: the class database, which finds and loads the library
// that holds a class id no loaded library has registered. Owned by the
// object manager and alive as long as it is.
#pragma once

#include "win/types.h"

class ZuvClassDb {
 public:
  ZuvClassDb() = default;
  ZuvClassDb(const ZuvClassDb&) = delete;
  ZuvClassDb& operator=(const ZuvClassDb&) = delete;

  // Loads the library that holds the class id, so that its classes are
  // registered: 0 when a library was loaded, negative otherwise.
  HRESULT Lookup(REFCLSID clsid);
};
