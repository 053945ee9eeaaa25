/*
 * One flag per Once member in a file-level array: First sets it on the first ask, Done reads it,
 * ResetForTests clears all.
 */
#include "frontend/FrontendState.h"

namespace {
bool c_done[FrontendState::kOnceCount] = {};
}  // namespace

bool FrontendState::First(Once what) {
  if (what < 0 || what >= kOnceCount || c_done[what]) return false;
  c_done[what] = true;
  return true;
}

bool FrontendState::Done(Once what) { return what >= 0 && what < kOnceCount && c_done[what]; }

void FrontendState::ResetForTests() {
  for (bool& done : c_done) done = false;
}
