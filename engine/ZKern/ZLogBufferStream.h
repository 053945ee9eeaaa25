// The log buffer: the stream in front of the log file. Lines collect in a
// power-of-two buffer (32768 bytes in the log) and go to the target stream a
// whole buffer at a time; without a target the buffer keeps the newest
// bytes. Releasing it writes what the target has not received yet.
//
// Changes from the plain design:
// - Write-through (SetWriteThrough, which the log turns on): every write
//   that holds a line end passes what the target has not received at once,
//   so that a process that is killed or crashes keeps every line it logged
//   (whole blocks alone left the last 32 KiB, or the whole log of a short
//   run, unwritten).
#pragma once

#include <cstdint>
#include <vector>

#include "IZStream.h"
#include "ZKernApi.h"
#include "ZuvClass.h"
#include "ZuvGuid.h"

inline constexpr IID IID_IZLogBuffer = ZuvGuid("D381CF12-E4B1-4304-8EA4-6A2A8C7C9F66");

struct IZLogBuffer : public IZStream {
  // A power of two. Growing keeps the buffered bytes in their order;
  // shrinking first writes what the target has not received (without a
  // target it keeps the newest bytes that fit). E_INVALIDARG for 0 or a
  // size that is not a power of two.
  virtual HRESULT SetBufferSize(uint32_t size) = 0;
  // Takes a reference to the new target (null: none) and releases the old.
  virtual HRESULT SetTarget(IZStream* target) = 0;

 protected:
  ~IZLogBuffer() = default;
};

class ZKERN_API ZLogBufferStream final : public ZuvObjectRootBase, public IZLogBuffer {
 public:
  static constexpr uint32_t kDefaultSize = 32768;

  // A new buffer of `size` bytes (a power of two; count 0), or null.
  static ZLogBufferStream* Create(uint32_t size = kDefaultSize);

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return InternalAddRef(); }
  ULONG Release() override;

  // Copies into the buffer; each time it fills, the whole buffer goes to the
  // target. done = n, 0 (a failing target is not the writer's concern).
  HRESULT Write(const void* data, uint32_t n, uint32_t* done) override;
  // E_NOTIMPL.
  HRESULT Read(void* buffer, uint32_t n, uint32_t* done) override;
  HRESULT Seek(int32_t offset, int32_t origin, uint32_t* previous) override;
  HRESULT SetSize(uint32_t size) override;
  HRESULT Stat(ZStreamStats* stats) override;

  HRESULT SetBufferSize(uint32_t size) override;
  HRESULT SetTarget(IZStream* target) override;

  static const _ZUV_INTMAP_ENTRY* _GetEntries();

  // On: a write that holds a line feed ends with everything the target has
  // not received written to it. Off (as created): whole buffers only.
  void SetWriteThrough(bool on) { m_writeThrough = on; }
  bool IsWriteThrough() const { return m_writeThrough; }

  // Writes to the target what it has not received yet (nothing without a
  // target).
  HRESULT Flush();
  uint32_t GetBufferSize() const { return static_cast<uint32_t>(m_buffer.size()); }
  IZStream* GetTarget() const { return m_pTarget; }
  // The newest bytes held, oldest first (at most the buffer size).
  std::vector<uint8_t> GetContents() const;

 private:
  explicit ZLogBufferStream(uint32_t size);
  ~ZLogBufferStream();

  // The newest `count` bytes (count <= the bytes held) to the target, in order.
  HRESULT WriteNewest(uint64_t count);
  uint64_t Held() const;
  uint64_t Pending() const;

  std::vector<uint8_t> m_buffer;
  uint64_t m_written = 0;   // bytes written since the buffer began
  uint64_t m_delivered = 0;  // m_written when the target last received everything
  IZStream* m_pTarget = nullptr;
  bool m_writeThrough = false;
};
