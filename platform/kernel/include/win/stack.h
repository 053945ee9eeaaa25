// Stack walks for diagnostic dumps, over backtrace and the dynamic loader's
// symbol tables.
#pragma once

#include <string>

#include "win/types.h"

// Records up to maxCount return addresses of the calling thread, innermost
// first, after skipping `skip` frames (the caller's own frame is frame 0).
// Returns the number recorded.
int ZwinCaptureStack(void** addresses, int maxCount, int skip = 0);

struct ZwinSymbolInfo {
  std::string module;        // file of the module that holds the address ("" if none)
  uintptr_t moduleOffset = 0;  // address - the module's load address
  std::string name;          // demangled symbol name, "" when none covers the address
  uintptr_t displacement = 0;  // address - the symbol's start
};

// Describes an address. For a return address pass isReturnAddress, so that
// the call instruction (one byte before) is looked up: a call at the very end
// of a function returns past it. False when no loaded module holds it.
bool ZwinLookupAddress(const void* address, ZwinSymbolInfo& info, bool isReturnAddress = false);

// One line for a dump: "name+0x1a", "name", "module+0x1234" when no symbol
// covers the address, or "0x00007f..." when no module holds it.
std::string ZwinDescribeAddress(const void* address, bool isReturnAddress = false);
