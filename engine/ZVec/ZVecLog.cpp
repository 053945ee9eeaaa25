#include "ZVecLog.h"

#include <cstdio>

// The engine log is not reachable from this library yet: error lines go to
// the process's standard error until the unit's error stream takes them.
void ZVecLogError(const char *file, int line, const char *text) {
  std::fprintf(stderr, "%s(%d) : %s", file, line, text);
}
