// The library's unit record, its unit context and its four log accessors,
// and the events' start-up module, which has nothing to set up: the event
// classes are ready once their records are registered.
#include "ZHostUnit.h"

ZUV_IMPLEMENT_UNIT(g_ZHostUnit, "ZHost", CLSID_ZHostUnit)

namespace {

HRESULT InitEvents() { return S_OK; }
HRESULT CleanupEvents() { return S_OK; }

ZAutoInit c_eventModule("ZEvent", InitEvents, CleanupEvents, 0, &g_ZHostUnit);

}  // namespace
