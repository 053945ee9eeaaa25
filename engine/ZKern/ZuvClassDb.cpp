#include "ZuvClassDb.h"

// Without a database file every unregistered class id is unknown.
HRESULT ZuvClassDb::Lookup(REFCLSID) { return E_FAIL; }
