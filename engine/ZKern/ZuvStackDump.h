// Diagnostic stack dumps: the return addresses of the calling thread, each
// written as "name+0x1A" (demangled), "module+0x1234" when no exported
// symbol covers it, or the address in 16 hex digits when no module holds it.
//
//   ZuvWalkStack(LogErrorStream());
#pragma once

#include <cstdint>

#include "ZKernApi.h"
#include "win/types.h"

class ZTextStream;

struct StackSnapshot {
  static constexpr uint32_t kMaxAddresses = 15;
  uint32_t count;
  void* addresses[kMaxAddresses];
};

// Records the return addresses above the caller (its own is skipped), at
// most 15. 0 (E_POINTER for null).
ZKERN_API HRESULT ZuvStackSnapshot(StackSnapshot* snapshot);
// Writes one line per recorded address. 0.
ZKERN_API HRESULT ZuvDumpSnapshot(StackSnapshot* snapshot, ZTextStream& stream);
// A snapshot of the caller's stack, dumped.
ZKERN_API HRESULT ZuvWalkStack(ZTextStream& stream);
// One line for a function's (or any) address.
ZKERN_API HRESULT ZuvDumpFunctionAddress(ZTextStream& stream, void* address);
// Does nothing; 0.
ZKERN_API HRESULT ZuvDumpObjectCreator(IUnknown* object, ZTextStream& stream);
