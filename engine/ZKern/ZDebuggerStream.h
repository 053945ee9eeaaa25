// The stream over the debugger output (OutputDebugString): the second sink
// of the log. Reference counted; created with a count of 0.
#pragma once

#include <cstdint>

#include "IZStream.h"
#include "ZKernApi.h"
#include "ZuvClass.h"

class ZKERN_API ZDebuggerStream final : public ZuvObjectRootBase, public IZStream {
 public:
  // A new stream (count 0), or null when out of memory.
  static ZDebuggerStream* Create();

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return InternalAddRef(); }
  ULONG Release() override;

  // Data that ends in a zero byte goes out in one piece; other data in
  // pieces of at most 255 characters, each copied and terminated. done = n.
  HRESULT Write(const void* data, uint32_t n, uint32_t* done) override;
  // E_NOTIMPL.
  HRESULT Read(void* buffer, uint32_t n, uint32_t* done) override;
  HRESULT Seek(int32_t offset, int32_t origin, uint32_t* previous) override;
  HRESULT SetSize(uint32_t size) override;
  HRESULT Stat(ZStreamStats* stats) override;

  static constexpr uint32_t kPieceSize = 255;

 private:
  ZDebuggerStream() = default;
  ~ZDebuggerStream() = default;
};
