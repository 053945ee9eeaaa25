#include "ZuvAddress.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

// Walks the process's mappings (in address order) and checks that they
// cover the range without a gap, each with the needed permission.
bool ZuvIsValidAddress(const void* p, uint32_t size, bool forWrite) {
  if (!p) return false;
  uintptr_t start = reinterpret_cast<uintptr_t>(p);
  uintptr_t end = start + (size ? size : 1);
  if (end < start) return false;
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return false;
  char* line = nullptr;
  size_t capacity = 0;
  uintptr_t covered = start;
  bool valid = false;
  while (getline(&line, &capacity, maps) > 0) {
    uintptr_t low = 0;
    uintptr_t high = 0;
    char perms[5] = {};
    if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %4s", &low, &high, perms) != 3) continue;
    if (high <= covered) continue;
    if (low > covered) break;  // a gap
    if (perms[0] != 'r' || (forWrite && perms[1] != 'w')) break;
    covered = high;
    if (covered >= end) {
      valid = true;
      break;
    }
  }
  std::free(line);
  std::fclose(maps);
  return valid;
}
