// Reelplay, the presentation program. The script engine's start-up, window and
// main loop are not built yet: the program says so and ends.
#include <cstdio>

#include "CRPRegistry.h"

int main(int /*argc*/, char** /*argv*/) {
  CRPRegistry registry;
  std::fprintf(stderr, "Reelplay: the script engine loop does not exist yet.\n");
  return 1;
}
