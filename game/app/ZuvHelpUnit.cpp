#include "app/ZuvHelpUnit.h"

#include "ZHostUnit.h"
#include "ZPakUnit.h"
#include "ZScnUnit.h"

ZUV_IMPLEMENT_UNIT(g_ZuvHelpUnit, "ZuvHelp", CLSID_ZuvHelpUnit)

namespace {
// Taking the records' addresses makes the linker keep the three libraries
// as needed ones, so they load (and register their units) with the process.
ZUnit* const c_linkedUnits[] = {&g_ZHostUnit, &g_ZScnUnit, &g_ZPakUnit};
}  // namespace

ZUnit* const* GetLinkedEngineUnits(int* count) {
  if (count) *count = static_cast<int>(sizeof(c_linkedUnits) / sizeof(c_linkedUnits[0]));
  return c_linkedUnits;
}
