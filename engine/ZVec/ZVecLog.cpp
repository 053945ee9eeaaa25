#include "ZVecLog.h"

#include "ZuvLog.h"

// On the library's own error channel, so that the line carries the unit name.
void ZVecLogError(const char *file, int line, const char *text) {
  LogErrorStream().PrintF("%s(%d) : %s", file, line, text);
}
