// The library's unit record, its unit context and its four log accessors.
// Start-up modules of the library register themselves in the files of the
// classes that own them.
#include "ZRenderUnit.h"

ZUV_IMPLEMENT_UNIT(g_ZRenderUnit, "ZRender", CLSID_ZRenderUnit)
