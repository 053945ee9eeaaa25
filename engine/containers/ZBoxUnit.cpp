// The library's unit and its start-up modules, registered here in the order
// they run: "MFImpl" (90), "ZAction" and "ZMFieldArena" (10), "ZContainer",
// "MathTypeConverters" and "BaseTypeConverters" (0) and "ZContainerArena"
// (-10); clean-up runs in the reverse order.
#include "ZBoxUnit.h"

#include "ZActionClass.h"
#include "ZBoxInternal.h"
#include "ZContainerClass.h"

ZUV_IMPLEMENT_UNIT(g_ZBoxUnit, "ZBox", CLSID_ZBoxUnit)

namespace {

HRESULT ContainerInit() { return S_OK; }

ZAutoInit c_mfImplModule("MFImpl", &ZuvMFImplInit, &ZuvMFImplCleanup, 90, &g_ZBoxUnit);
ZAutoInit c_actionModule("ZAction", nullptr, &ZActionClass::ClearActionClassTable, 10, &g_ZBoxUnit);
ZAutoInit c_mfArenaModule("ZMFieldArena", nullptr, &ZuvMFArenaCleanup, 10, &g_ZBoxUnit);
ZAutoInit c_containerModule("ZContainer", &ContainerInit, &ZContainerClass::CleanupContainerClasses,
                            0, &g_ZBoxUnit);
ZAutoInit c_mathConvertersModule("MathTypeConverters", &ZuvRegisterMathTypeConverters, nullptr, 0,
                                 &g_ZBoxUnit);
ZAutoInit c_baseConvertersModule("BaseTypeConverters", &ZuvRegisterBaseTypeConverters, nullptr, 0,
                                 &g_ZBoxUnit);
ZAutoInit c_containerArenaModule("ZContainerArena", nullptr, &ZuvContainerArenaCleanup, -10,
                                 &g_ZBoxUnit);

}  // namespace
