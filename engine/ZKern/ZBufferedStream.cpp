/*
 * Implements the block buffer: Read maps the position to its block start, Fill loads that block
 * into an aligned buffer from the stream below, and the copy comes from memory. Fill reuses the
 * held block when asked for the same start, so a change of the stream below, the block size or the
 * stream's size must drop that block, which SetStream, SetBlockSize and SetSize do. Seek only
 * moves m_position; no bytes move until the next Read.
 */
#include "ZBufferedStream.h"

#include <cstring>

#include "ZKernUnit.h"
#include "ZuvMemory.h"
#include "ZuvObject.h"

ZUV_IMPLEMENT_CLASS(ZBufferedStream, ZBufferedStream, CLSID_ZBufferedStream, g_ZKernUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZBufferedStream)
  ZUV_INTERFACE_ENTRY(IZStream)
  ZUV_INTERFACE_ENTRY(IZSequentialStream)
ZUV_END_INTERFACE_MAP()

ZBufferedStream::~ZBufferedStream() {
  FreeBuffer();
  if (m_pStream) m_pStream->Release();
}

void ZBufferedStream::FreeBuffer() {
  ZuvFreeAlign(m_pBuffer);
  m_pBuffer = nullptr;
  m_valid = 0;
}

void ZBufferedStream::SetStream(IZStream* stream) {
  if (stream) stream->AddRef();
  IZStream* old = m_pStream;
  m_pStream = stream;
  if (old) old->Release();
  Invalidate();
}

HRESULT ZBufferedStream::SetBlockSize(uint32_t size) {
  // size & (size - 1) clears the lowest set bit, so it is zero only for a power of two: 0x10000
  // passes, 0x18000 does not. Read depends on this to find block starts by masking.
  if (size == 0 || (size & (size - 1)) != 0) return E_INVALIDARG;
  FreeBuffer();
  m_blockSize = size;
  return S_OK;
}

void ZBufferedStream::Invalidate() { m_valid = 0; }

HRESULT ZBufferedStream::Fill(uint32_t start) {
  if (!m_pBuffer) {
    // The buffer is allocated on the first fill, 16-byte aligned, which is why SetBlockSize can
    // simply free it.
    m_pBuffer = static_cast<uint8_t*>(ZuvAllocAlign(m_blockSize, 16));
    if (!m_pBuffer) return E_OUTOFMEMORY;
    m_valid = 0;
  }
  if (start == m_blockStart && m_valid > 0) return S_OK;
  if (!m_pStream) return E_FAIL;
  m_valid = 0;
  m_blockStart = start;
  uint32_t current = 0;
  HRESULT hr = m_pStream->Seek(0, kZuvSeekCurrent, &current);
  if (FAILED(hr)) return hr;
  // The stream below is repositioned only when it is not already at the block start, which saves a
  // seek for sequential blocks.
  if (current != start) {
    hr = m_pStream->Seek(static_cast<int32_t>(start), kZuvSeekSet, nullptr);
    if (FAILED(hr)) return hr;
  }
  uint32_t got = 0;
  hr = m_pStream->Read(m_pBuffer, m_blockSize, &got);
  m_valid = got < m_blockSize ? got : m_blockSize;
  return hr;
}

HRESULT ZBufferedStream::Read(void* buffer, uint32_t n, uint32_t* done) {
  if (done) *done = 0;
  if (n && !buffer) return E_POINTER;
  uint32_t copied = 0;
  HRESULT result = S_OK;
  while (copied < n) {
    // Example with the default block: position 0x12345 gives start 0x10000 and offset 0x2345.
    uint32_t start = m_position & ~(m_blockSize - 1);
    HRESULT hr = Fill(start);
    if (FAILED(hr)) {
      // The end of the stream below ends the read; other failures are
      // passed on.
      if (hr != kZuvEndOfData || copied == 0) result = hr;
      break;
    }
    uint32_t offset = m_position - start;
    // A short last block can end before the position, which ends the read with what was copied so
    // far.
    if (offset >= m_valid) break;
    uint32_t count = m_valid - offset;
    if (count > n - copied) count = n - copied;
    if (count > UINT32_MAX - m_position) count = UINT32_MAX - m_position;
    if (count == 0) break;
    std::memcpy(static_cast<uint8_t*>(buffer) + copied, m_pBuffer + offset, count);
    copied += count;
    m_position += count;
  }
  if (done) *done = copied;
  if (FAILED(result)) return result;
  return n > 0 && copied == 0 ? kZuvEndOfData : S_OK;
}

HRESULT ZBufferedStream::Write(const void*, uint32_t, uint32_t* done) {
  if (done) *done = 0;
  return E_NOTIMPL;
}

HRESULT ZBufferedStream::Seek(int32_t offset, int32_t origin, uint32_t* previous) {
  if (previous) *previous = m_position;
  switch (origin) {
    case kZuvSeekSet:
      m_position = static_cast<uint32_t>(offset);
      return S_OK;
    case kZuvSeekCurrent:
      m_position += static_cast<uint32_t>(offset);
      return S_OK;
    case kZuvSeekEnd: {
      ZStreamStats stats{};
      HRESULT hr = Stat(&stats);
      if (FAILED(hr)) return hr;
      m_position = stats.size + static_cast<uint32_t>(offset);
      return S_OK;
    }
    default:
      return E_INVALIDARG;
  }
}

HRESULT ZBufferedStream::SetSize(uint32_t size) {
  if (!m_pStream) return E_FAIL;
  Invalidate();  // the buffered block may no longer be what the stream holds
  return m_pStream->SetSize(size);
}

HRESULT ZBufferedStream::Stat(ZStreamStats* stats) {
  return m_pStream ? m_pStream->Stat(stats) : E_FAIL;
}
