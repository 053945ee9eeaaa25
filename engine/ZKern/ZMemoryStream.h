// A stream over a growing block of memory: images and archives are read
// whole into one before they are parsed, and scene data is written into
// one. Memory comes from the temporary allocator or the general heap and
// grows in steps of 16 KiB.
#pragma once

#include <cstdint>

#include "IZStream.h"
#include "ZKernApi.h"
#include "ZuvClass.h"

class ZKERN_API ZMemoryStream final : public ZuvObjectRootBase, public IZMemoryMappedStream {
 public:
  static constexpr uint32_t kGrowStep = 0x4000;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return InternalAddRef(); }
  ULONG Release() override;

  // Copies what there is from the position on (nothing at or beyond the
  // size); always 0.
  HRESULT Read(void* buffer, uint32_t n, uint32_t* done) override;
  // Grows the size first when the data runs past it. E_OUTOFMEMORY (done 0,
  // nothing changed) when the stream cannot hold position + n bytes.
  HRESULT Write(const void* data, uint32_t n, uint32_t* done) override;
  // Targets above the size are kZuvSeekOutOfRange (the position stays).
  HRESULT Seek(int32_t offset, int32_t origin, uint32_t* previous) override;
  // Beyond the capacity the buffer grows to the next multiple of 16 KiB
  // strictly above n, keeping its contents; a smaller n keeps the capacity.
  // E_OUTOFMEMORY, nothing changed, when that memory cannot be had.
  HRESULT SetSize(uint32_t size) override;
  // The size, no name, kind 2.
  HRESULT Stat(ZStreamStats* stats) override;
  HRESULT GetBuffer(ZStreamBuffer* out) override;

  // Holds one reference to an object that lives as long as the stream
  // (null drops it).
  void SetOwner(IUnknown* owner);
  uint32_t GetSize() const { return m_size; }
  uint32_t GetCapacity() const { return m_capacity; }
  uint32_t GetPosition() const { return m_position; }

  static const _ZUV_INTMAP_ENTRY* _GetEntries();

 private:
  friend ZKERN_API IZMemoryMappedStream* ZuvCreateMemoryStream(bool temporary);
  friend ZKERN_API IZMemoryMappedStream* ZuvCreateMemoryStream(const uint8_t* data,
                                                               uint32_t size);

  explicit ZMemoryStream(bool temporary) : m_temporary(temporary) {}
  ~ZMemoryStream();
  void FreeBuffer();

  uint8_t* m_pBuffer = nullptr;
  uint32_t m_capacity = 0;
  uint32_t m_position = 0;
  uint32_t m_size = 0;
  IUnknown* m_pOwner = nullptr;
  bool m_temporary;
};

// A new empty memory stream (no buffer yet), whose blocks come from the
// temporary allocator when `temporary` is set, else from the general heap.
// Its count is 0 until the caller takes a reference. Null when out of
// memory.
ZKERN_API IZMemoryMappedStream* ZuvCreateMemoryStream(bool temporary);
// A new general-heap memory stream holding a copy of the bytes, position 0.
ZKERN_API IZMemoryMappedStream* ZuvCreateMemoryStream(const uint8_t* data, uint32_t size);
