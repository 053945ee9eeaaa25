// Virtual memory over mmap. The size of every region is kept, so that
// MEM_RELEASE (which passes size 0) can unmap the whole region.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "win/kernel.h"

namespace {
// Maps the base address of each mapping that VirtualAlloc creates to its page-rounded length,
// under one mutex shared by all threads; Add overwrites any entry already at that base.
class Regions {
 public:
  void Add(uintptr_t base, size_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_regions[base] = size;
  }
  // The size of the region that starts at base, or 0.
  size_t Remove(uintptr_t base) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_regions.find(base);
    if (found == m_regions.end()) return 0;
    size_t size = found->second;
    m_regions.erase(found);
    return size;
  }
  // True when [start, end) lies inside one region; gives that region.
  bool Contains(uintptr_t start, uintptr_t end, uintptr_t& base, size_t& size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // upper_bound finds the first region that starts after start, so the region before it is the
    // only one that can start at or below start. With one region at 0x1000 of size 0x3000, the
    // range [0x2000, 0x3000) steps back to 0x1000 and passes, because 0x3000 <= 0x4000.
    auto found = m_regions.upper_bound(start);
    if (found == m_regions.begin()) return false;
    --found;
    if (end > found->first + found->second) return false;
    base = found->first;
    size = found->second;
    return true;
  }

 private:
  std::mutex m_mutex;
  std::map<uintptr_t, size_t> m_regions;
};

Regions& TheRegions() {
  static Regions* regions = new Regions();
  return *regions;
}

uintptr_t PageSize() {
  static const uintptr_t size = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  return size;
}
// The mask requires the page size to be a power of two. With 4096-byte pages, PageDown(0x1FFF) is
// 0x1000 and PageUp(0x1001) is 0x2000.
uintptr_t PageDown(uintptr_t value) { return value & ~(PageSize() - 1); }
uintptr_t PageUp(uintptr_t value) { return PageDown(value + PageSize() - 1); }

// PROT_ flags for a PAGE_ value (the modifier bits above 0xFF are ignored);
// -1 for an unknown value.
int ToProt(DWORD protect) {
  switch (protect & 0xFF) {
    case PAGE_NOACCESS: return PROT_NONE;
    case PAGE_READONLY: return PROT_READ;
    case PAGE_READWRITE: return PROT_READ | PROT_WRITE;
    case PAGE_EXECUTE: return PROT_EXEC;
    case PAGE_EXECUTE_READ: return PROT_READ | PROT_EXEC;
    case PAGE_EXECUTE_READWRITE: return PROT_READ | PROT_WRITE | PROT_EXEC;
    default: return -1;
  }
}

DWORD FromPermissions(const char* perms) {
  // Reads the first three characters of a maps permission field such as "rw-p". Write without read
  // becomes PAGE_READWRITE, and execute without read or write becomes PAGE_EXECUTE.
  bool r = perms[0] == 'r', w = perms[1] == 'w', x = perms[2] == 'x';
  if (x) return w ? PAGE_EXECUTE_READWRITE : r ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
  if (w) return PAGE_READWRITE;
  return r ? PAGE_READONLY : PAGE_NOACCESS;
}

// The protection of the page at `page` as the kernel reports it.
bool CurrentProtection(uintptr_t page, DWORD& protect) {
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (!maps) return false;
  char line[512];
  bool found = false;
  while (std::fgets(line, sizeof(line), maps)) {
    unsigned long long start = 0, end = 0;
    char perms[5] = {};
    // Lines that do not parse are skipped; the result is the protection of the mapping that holds
    // this one page only.
    if (std::sscanf(line, "%llx-%llx %4s", &start, &end, perms) != 3) continue;
    if (page >= start && page < end) {
      protect = FromPermissions(perms);
      found = true;
      break;
    }
  }
  std::fclose(maps);
  return found;
}

LPVOID Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}
}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect) {
  int prot = ToProt(protect);
  bool commit = allocationType & MEM_COMMIT;
  bool reserve = allocationType & MEM_RESERVE;
  if (size == 0 || prot < 0 || (!commit && !reserve)) return Fail(ERROR_INVALID_PARAMETER);
  uintptr_t start = PageDown(reinterpret_cast<uintptr_t>(address));
  uintptr_t end = PageUp(reinterpret_cast<uintptr_t>(address) + size);
  // Catches address + size wrapping past the top of the address space.
  if (end <= start) return Fail(ERROR_INVALID_PARAMETER);

  // A new mapping is made when no address is given or a reservation is asked for; any other call
  // commits pages of a region already recorded.
  if (!address || reserve) {
    // A reservation alone maps PROT_NONE with MAP_NORESERVE. MAP_FIXED_NOREPLACE fails with EEXIST
    // on overlap, which is reported as ERROR_INVALID_ADDRESS.
    int flags = MAP_PRIVATE | MAP_ANONYMOUS | (commit ? 0 : MAP_NORESERVE);
    if (address) flags |= MAP_FIXED_NOREPLACE;
    void* mapped = mmap(reinterpret_cast<void*>(start), end - start, commit ? prot : PROT_NONE, flags, -1, 0);
    if (mapped == MAP_FAILED) return Fail(errno == EEXIST ? ERROR_INVALID_ADDRESS : ERROR_NOT_ENOUGH_MEMORY);
    if (address && reinterpret_cast<uintptr_t>(mapped) != start) {
      munmap(mapped, end - start);  // an old kernel that took the address as a hint
      return Fail(ERROR_INVALID_ADDRESS);
    }
    TheRegions().Add(reinterpret_cast<uintptr_t>(mapped), end - start);
    return mapped;
  }

  // Commit pages of a reserved region.
  uintptr_t base = 0;
  size_t regionSize = 0;
  // Committing needs [start, end) inside one recorded region, and then only changes the
  // protection. The result is the page-rounded start, not the address passed in.
  if (!TheRegions().Contains(start, end, base, regionSize)) return Fail(ERROR_INVALID_ADDRESS);
  if (mprotect(reinterpret_cast<void*>(start), end - start, prot) != 0) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  return reinterpret_cast<LPVOID>(start);
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType) {
  uintptr_t at = reinterpret_cast<uintptr_t>(address);
  // A release needs size 0 and exactly the base that VirtualAlloc returned; the whole recorded
  // length is unmapped.
  if (freeType == MEM_RELEASE) {
    if (size != 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    size_t length = TheRegions().Remove(at);
    if (length == 0) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    munmap(address, length);
    return TRUE;
  }
  if (freeType == MEM_DECOMMIT) {
    uintptr_t base = 0;
    size_t regionSize = 0;
    uintptr_t start = PageDown(at);
    // Finds the region that holds the first page; size 0 decommits up to the region's end.
    if (!TheRegions().Contains(start, start + 1, base, regionSize)) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    uintptr_t end = size == 0 ? base + regionSize : PageUp(at + size);
    if (end > base + regionSize || end <= start) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    void* pages = reinterpret_cast<void*>(start);
    // Decommitted pages read as zero once they are committed again.
    madvise(pages, end - start, MADV_DONTNEED);
    // The region stays recorded, so its pages can be committed again; until then they are
    // PROT_NONE.
    mprotect(pages, end - start, PROT_NONE);
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL VirtualProtect(LPVOID address, SIZE_T size, DWORD newProtect, LPDWORD oldProtect) {
  int prot = ToProt(newProtect);
  uintptr_t at = reinterpret_cast<uintptr_t>(address);
  if (!address || size == 0 || !oldProtect || prot < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uintptr_t start = PageDown(at);
  uintptr_t end = PageUp(at + size);
  DWORD old = 0;
  // The old protection comes from the first page only, and any mapping in the process qualifies,
  // not just recorded ones.
  if (end <= start || !CurrentProtection(start, old)) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  if (mprotect(reinterpret_cast<void*>(start), end - start, prot) != 0) {
    // ENOMEM from mprotect means part of the range is not mapped.
    SetLastError(errno == ENOMEM ? ERROR_INVALID_ADDRESS : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  *oldProtect = old;
  return TRUE;
}
