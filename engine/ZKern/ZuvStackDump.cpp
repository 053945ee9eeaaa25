/*
 * Turns the calling thread's return addresses into text lines. ZuvStackSnapshot captures the
 * addresses, ZuvDumpSnapshot writes one line for each through WriteAddress, and ZuvWalkStack does
 * both in turn. Every symbol look-up goes through one process-wide mutex.
 */
#include "ZuvStackDump.h"

#include <cinttypes>
#include <cstdio>
#include <mutex>

#include "ZTextStream.h"
#include "win/stack.h"

namespace {

// Symbol look-ups are taken one at a time.
std::mutex& SymbolMutex() {
  // The mutex is allocated and never deleted, so it is not destroyed at exit and stays usable from
  // code that dumps a stack during static destruction.
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}

// The text for one address; no source lines are looked up.
void WriteAddress(ZTextStream& stream, const void* address, bool isReturnAddress) {
  ZwinSymbolInfo info;
  bool found;
  {
    std::lock_guard<std::mutex> lock(SymbolMutex());
    found = ZwinLookupAddress(address, info, isReturnAddress);
  }
  // A line takes one of three forms: the raw address when no module holds it, the symbol with its
  // offset (left out when zero), or the module's file name after the last slash plus the offset
  // into that module.
  if (!found) {
    stream.PrintF("0x%016" PRIXPTR, reinterpret_cast<uintptr_t>(address));
  } else if (!info.name.empty()) {
    if (info.displacement == 0) {
      stream << info.name.c_str();
    } else {
      stream.PrintF("%s+0x%08" PRIXPTR, info.name.c_str(), info.displacement);
    }
  } else {
    size_t slash = info.module.rfind('/');
    const char* module = info.module.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    stream.PrintF("%s+0x%08" PRIXPTR, module, info.moduleOffset);
  }
  stream << "\n";
}

}  // namespace

__attribute__((noinline)) HRESULT ZuvStackSnapshot(StackSnapshot* snapshot) {
  if (!snapshot) return E_POINTER;
  // Frame 0 is this function, frame 1 its own return address into the
  // caller; the walk records from the caller's caller on.
  int count = ZwinCaptureStack(snapshot->addresses, StackSnapshot::kMaxAddresses, 2);
  // A negative result from the capture counts as no addresses.
  snapshot->count = count > 0 ? static_cast<uint32_t>(count) : 0;
  return S_OK;
}

HRESULT ZuvDumpSnapshot(StackSnapshot* snapshot, ZTextStream& stream) {
  if (!snapshot) return E_POINTER;
  // The count is clamped to the array's 15 slots, so a count set by hand never reads past the
  // array.
  uint32_t count = snapshot->count < StackSnapshot::kMaxAddresses ? snapshot->count
                                                                   : StackSnapshot::kMaxAddresses;
  for (uint32_t i = 0; i < count; ++i) WriteAddress(stream, snapshot->addresses[i], true);
  return S_OK;
}

__attribute__((noinline)) HRESULT ZuvWalkStack(ZTextStream& stream) {
  StackSnapshot snapshot;
  HRESULT hr = ZuvStackSnapshot(&snapshot);
  if (FAILED(hr)) return hr;
  return ZuvDumpSnapshot(&snapshot, stream);
}

HRESULT ZuvDumpFunctionAddress(ZTextStream& stream, void* address) {
  WriteAddress(stream, address, false);
  return S_OK;
}

HRESULT ZuvDumpObjectCreator(IUnknown*, ZTextStream&) { return S_OK; }
