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

// The log network: set up by ZuvInitialize, closed by ZuvCleanup.
void ZuvLogSetUp();
void ZuvLogTearDown();
