/*
 * Implements a growing in-memory stream. SetSize handles buffer growth and Write grows through it,
 * Read and Seek work within the current size, and GetBuffer exposes the raw memory. The buffer
 * comes from the temporary allocator or the heap, as fixed at creation, and FreeBuffer returns it
 * to the same one. The stream is reference counted and may keep an owner object alive until it is
 * destroyed.
 */
#include "ZMemoryStream.h"

#include <cstring>
#include <new>

#include "ZuvMemory.h"
#include "ZuvObject.h"

ZUV_BEGIN_INTERFACE_MAP(ZMemoryStream)
  ZUV_INTERFACE_ENTRY(IZMemoryMappedStream)
  ZUV_INTERFACE_ENTRY(IZStream)
  ZUV_INTERFACE_ENTRY(IZSequentialStream)
ZUV_END_INTERFACE_MAP()

IZMemoryMappedStream* ZuvCreateMemoryStream(bool temporary) {
  return new (std::nothrow) ZMemoryStream(temporary);
}

IZMemoryMappedStream* ZuvCreateMemoryStream(const uint8_t* data, uint32_t size) {
  auto* stream = new (std::nothrow) ZMemoryStream(false);
  if (!stream) return nullptr;
  if (FAILED(stream->SetSize(size))) {
    // The count is still 0, so the stream is deleted directly rather than released.
    delete stream;
    return nullptr;
  }
  // A size of 0 allocates nothing and copies nothing.
  if (size && data) std::memcpy(stream->m_pBuffer, data, size);
  return stream;
}

ZMemoryStream::~ZMemoryStream() {
  FreeBuffer();
  // The buffer is freed first, then the owner reference is dropped.
  if (m_pOwner) m_pOwner->Release();
}

void ZMemoryStream::FreeBuffer() {
  if (!m_pBuffer) return;
  if (m_temporary) {
    ZuvFreeTemporary(m_pBuffer);
  } else {
    ZuvFree(m_pBuffer);
  }
  m_pBuffer = nullptr;
}

HRESULT ZMemoryStream::QueryInterface(REFIID iid, void** out) {
  return ZuvInternalQueryInterface(this, _GetEntries(), iid, out);
}

ULONG ZMemoryStream::Release() {
  ULONG count = InternalRelease();
  if (count == 0) delete this;
  return count;
}

void ZMemoryStream::SetOwner(IUnknown* owner) {
  // The AddRef comes before the old Release, so an owner passed twice stays alive.
  if (owner) owner->AddRef();
  IUnknown* old = m_pOwner;
  m_pOwner = owner;
  if (old) old->Release();
}

HRESULT ZMemoryStream::Read(void* buffer, uint32_t n, uint32_t* done) {
  uint32_t count = 0;
  // At or past the size nothing is copied; a null buffer is an error only when bytes would be
  // copied.
  if (m_position < m_size) {
    count = m_size - m_position;
    if (n < count) count = n;
  }
  if (count) {
    if (!buffer) {
      if (done) *done = 0;
      return E_POINTER;
    }
    std::memcpy(buffer, m_pBuffer + m_position, count);
    m_position += count;
  }
  if (done) *done = count;
  return S_OK;
}

HRESULT ZMemoryStream::Write(const void* data, uint32_t n, uint32_t* done) {
  // done starts at 0, so every failure reports nothing written.
  if (done) *done = 0;
  if (n == 0) return S_OK;
  if (!data) return E_POINTER;
  // position + n must fit 32 bits before the stream can grow to hold it.
  if (n > UINT32_MAX - m_position) return E_OUTOFMEMORY;
  uint32_t end = m_position + n;
  if (end > m_size) {
    HRESULT hr = SetSize(end);
    if (FAILED(hr)) return hr;
  }
  std::memcpy(m_pBuffer + m_position, data, n);
  m_position = end;
  if (done) *done = n;
  return S_OK;
}

HRESULT ZMemoryStream::Seek(int32_t offset, int32_t origin, uint32_t* previous) {
  // previous is filled even when the seek is refused. With size 100 and position 10,
  // kZuvSeekCurrent with -20 gives 4294967286, which is above the size, so the position stays 10.
  if (previous) *previous = m_position;
  // Unsigned 32-bit arithmetic: a target before the start wraps above the
  // size and is refused.
  uint32_t target;
  switch (origin) {
    case kZuvSeekSet: target = static_cast<uint32_t>(offset); break;
    case kZuvSeekCurrent: target = m_position + static_cast<uint32_t>(offset); break;
    case kZuvSeekEnd: target = m_size + static_cast<uint32_t>(offset); break;
    default: return kZuvBadSeekOrigin;
  }
  if (target > m_size) return kZuvSeekOutOfRange;
  m_position = target;
  return S_OK;
}

HRESULT ZMemoryStream::SetSize(uint32_t size) {
  if (size > m_capacity) {
    // The next multiple of the step strictly above the size.
    if (size > UINT32_MAX - kGrowStep) return E_OUTOFMEMORY;
    // For a size of 100 the capacity becomes 0x4000; for exactly 0x4000 it becomes 0x8000.
    uint32_t capacity = (size + kGrowStep) & ~(kGrowStep - 1);
    if (m_temporary) {
      // This path allocates a new buffer, copies the m_size bytes in use, and frees the old one
      // through FreeBuffer, which uses the temporary allocator.
      auto* buffer = static_cast<uint8_t*>(ZuvAllocTemporary(capacity));
      if (!buffer) return E_OUTOFMEMORY;
      if (m_pBuffer && m_size) std::memcpy(buffer, m_pBuffer, m_size);
      FreeBuffer();
      m_pBuffer = buffer;
    } else {
      // Reallocated in place where the heap can: a stream written in many
      // small pieces would otherwise copy all it holds at every step.
      auto* buffer = static_cast<uint8_t*>(ZuvRealloc(m_pBuffer, capacity));
      if (!buffer) return E_OUTOFMEMORY;
      m_pBuffer = buffer;
    }
    m_capacity = capacity;
  }
  // Shrinking keeps the capacity and the bytes past the new size. The position is not clamped, so
  // it may lie past the size, where Read returns nothing.
  m_size = size;
  return S_OK;
}

HRESULT ZMemoryStream::Stat(ZStreamStats* stats) {
  if (!stats) return E_POINTER;
  stats->size = m_size;
  stats->name = nullptr;
  stats->kind = kZuvStatStream;
  return S_OK;
}

HRESULT ZMemoryStream::GetBuffer(ZStreamBuffer* out) {
  if (!out) return E_POINTER;
  out->data = m_pBuffer;
  // This reports the capacity, not the size; only the first GetSize bytes hold stream data.
  out->capacity = m_capacity;
  return S_OK;
}
