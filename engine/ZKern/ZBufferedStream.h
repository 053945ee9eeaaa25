// A read buffer in front of a slow stream: reads whole blocks (64 KiB by
// default) from the stream below and serves reads from memory, so that the
// many small typed reads of an object archive cost a memory copy each.
// Reading only. Created by class id (CLSID_ZBufferedStream); the class
// pointer is the IZStream pointer cast down.
#pragma once

#include <cstdint>

#include "IZStream.h"
#include "ZKernApi.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZBufferedStream = ZuvGuid("11B5B7AD-7476-422B-BDFB-7638E165781E");

class ZKERN_API ZBufferedStream final : public ZuvObjectRootBase, public IZStream {
  ZUV_DECLARE_CLASS(ZBufferedStream)

  static constexpr uint32_t kDefaultBlockSize = 0x10000;

  // Copies from the buffered blocks, reading them from the stream below as
  // needed. 0 when anything was copied; kZuvEndOfData when n > 0 and nothing
  // could be (at or past the end); a failure of the stream below (other than
  // its end of data) is returned as it is, with done = the bytes copied.
  HRESULT Read(void* buffer, uint32_t n, uint32_t* done) override;
  // Not supported: E_NOTIMPL, done 0.
  HRESULT Write(const void* data, uint32_t n, uint32_t* done) override;
  // Origins 0 and 1 move the position, 2 adds the offset to the size of the
  // stream below; no range check. Another origin is E_INVALIDARG.
  HRESULT Seek(int32_t offset, int32_t origin, uint32_t* previous) override;
  // Both forwarded to the stream below.
  HRESULT SetSize(uint32_t size) override;
  HRESULT Stat(ZStreamStats* stats) override;
  ZuvClass* GetClass() const { return &c_class; }

  // Holds the stream below (one reference; null drops it) and drops the
  // buffered block, which belonged to the old one.
  void SetStream(IZStream* stream);
  IZStream* GetStream() const { return m_pStream; }
  // A power of two; anything else is E_INVALIDARG. Drops the buffer.
  HRESULT SetBlockSize(uint32_t size);
  uint32_t GetBlockSize() const { return m_blockSize; }
  // Drops the buffered block: the next read goes to the stream below.
  void Invalidate();

 private:
  ZBufferedStream() = default;
  ~ZBufferedStream();
  // Makes the block that starts at `start` the buffered one.
  HRESULT Fill(uint32_t start);
  void FreeBuffer();

  IZStream* m_pStream = nullptr;
  uint32_t m_blockSize = kDefaultBlockSize;
  uint8_t* m_pBuffer = nullptr;
  uint32_t m_blockStart = 0;
  uint32_t m_valid = 0;
  uint32_t m_position = 0;
  bool m_dirty = false;  // never set: the stream does not write
};
