// Library-internal: the unit life cycle and the hooks of the engine start.
#pragma once

#include "win/types.h"

class ZUnit;

struct ZuvUnitLifecycle {
  // Initialises every unit whose initialised flag is clear, in list order;
  // stops at the first failing module and returns its result.
  static HRESULT InitUnits();
  // Cleans up one unit: its modules from the last back, then its context.
  static HRESULT CleanupUnit(ZUnit* unit);
  // Cleans up every unit, from the end of the list back to its head.
  static void CleanupAllUnits();
};

// The log network: set up by ZuvInitialize (again after a ZuvCleanup),
// closed by ZuvCleanup or, when that never ran, as the library unloads.
void ZuvLogSetUp();
void ZuvLogTearDown();

// True while ZuvInitialize brings the units up and from then until
// ZuvCleanup: libraries loaded now are initialised by their entry points.
bool ZuvEngineIsRunning();
