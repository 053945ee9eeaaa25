// Stack walks for the diagnostic dump: return addresses from backtrace,
// names from the dynamic symbol tables. Symbols that a library does not
// export have no name here; the dump then names the module and the offset.
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "win/kernel.h"

int ZwinCaptureStack(void** addresses, int maxCount, int skip) {
  if (!addresses || maxCount <= 0 || skip < 0) return 0;
  // Room for this function's own frame and any instrumentation in front of it.
  std::vector<void*> frames(static_cast<size_t>(maxCount) + static_cast<size_t>(skip) + 4);
  int count = backtrace(frames.data(), static_cast<int>(frames.size()));
  // Start after this function's own frame. Instrumentation (a sanitizer's
  // wrapper of backtrace) may add frames in front of it, so it is looked for.
  int own = 0;
  for (int i = 0; i < count && i < 4; ++i) {
    Dl_info info{};
    if (dladdr(frames[i], &info) && info.dli_saddr == reinterpret_cast<void*>(&ZwinCaptureStack)) {
      own = i;
      break;
    }
  }
  int first = own + 1 + skip;
  int recorded = 0;
  for (int i = first; i < count && recorded < maxCount; ++i) addresses[recorded++] = frames[i];
  return recorded;
}

bool ZwinLookupAddress(const void* address, ZwinSymbolInfo& info, bool isReturnAddress) {
  info = ZwinSymbolInfo();
  uintptr_t at = reinterpret_cast<uintptr_t>(address);
  if (at == 0) return false;
  if (isReturnAddress) --at;
  Dl_info dl{};
  ElfW(Sym)* symbol = nullptr;
  if (!dladdr1(reinterpret_cast<void*>(at), &dl, reinterpret_cast<void**>(&symbol), RTLD_DL_SYMENT)) {
    return false;
  }
  info.module = dl.dli_fname ? dl.dli_fname : "";
  info.moduleOffset = at - reinterpret_cast<uintptr_t>(dl.dli_fbase);
  uintptr_t start = reinterpret_cast<uintptr_t>(dl.dli_saddr);
  // dladdr gives the nearest symbol below the address; it covers the address
  // only when the address lies within the symbol's size.
  bool covered = dl.dli_sname && symbol && at >= start && at - start < symbol->st_size;
  if (covered) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(dl.dli_sname, nullptr, nullptr, &status);
    info.name = status == 0 && demangled ? demangled : dl.dli_sname;
    std::free(demangled);
    info.displacement = at - start + (isReturnAddress ? 1 : 0);
  } else {
    info.moduleOffset += isReturnAddress ? 1 : 0;
  }
  return true;
}

std::string ZwinDescribeAddress(const void* address, bool isReturnAddress) {
  ZwinSymbolInfo info;
  char text[64];
  if (!ZwinLookupAddress(address, info, isReturnAddress)) {
    std::snprintf(text, sizeof(text), "0x%016llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    return text;
  }
  if (!info.name.empty()) {
    if (info.displacement == 0) return info.name;
    std::snprintf(text, sizeof(text), "+0x%llx", static_cast<unsigned long long>(info.displacement));
    return info.name + text;
  }
  std::string module = info.module;
  size_t split = module.rfind('/');
  if (split != std::string::npos) module.erase(0, split + 1);
  std::snprintf(text, sizeof(text), "+0x%llx", static_cast<unsigned long long>(info.moduleOffset));
  return module + text;
}
