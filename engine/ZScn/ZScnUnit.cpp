// The library's unit record, its unit context and its four log accessors.
// Start-up modules of the library register themselves in the files of the
// classes that own them.
#include "ZScnUnit.h"

ZUV_IMPLEMENT_UNIT(g_ZScnUnit, "ZScn", CLSID_ZScnUnit)
