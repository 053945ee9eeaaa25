// The program's own engine unit, "ZuvHelp": the unit of the application
// classes (ZuvAppBase, Zuv3dAppBase) and of the program's engine classes.
// Like every engine library it has four log accessors of its own
// (LogInfoStream and the rest, ZuvLog.h), which write through the unit's
// context once the unit is initialised and through the engine's log context
// before that.
//
// The unit's source also holds the references to the unit records of
// ZHostDLL, ZScnDLL and ZPakDLL, so that those libraries load with the
// process (the program reaches their classes by class id only).
#pragma once

#include "ZUnit.h"
#include "ZuvGuid.h"

inline constexpr CLSID CLSID_ZuvHelpUnit = ZuvGuid("B5BD1F7E-1888-4A66-AC6B-6C65CC818877");

extern ZUnit g_ZuvHelpUnit;

// The unit records the program keeps so that their libraries load with it.
ZUnit* const* GetLinkedEngineUnits(int* count);
