/*
 * Keeps a ring buffer in front of an optional target stream. Write copies into the ring and counts
 * every byte in m_written. It hands the bytes the target lacks to that target when the ring fills,
 * or, with write-through on, when a write holds a line feed. m_delivered records how far the
 * target has received. Held and Pending derive from these two counters, capped at the ring size.
 * GetContents, WriteNewest and SetBufferSize find bytes by counter modulo size.
 */
#include "ZLogBufferStream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ZuvObject.h"

namespace {
// size & (size - 1) clears the lowest set bit, so it is 0 only for powers of two: 32768 passes,
// 24576 does not.
bool IsPowerOfTwo(uint32_t size) { return size != 0 && (size & (size - 1)) == 0; }
}  // namespace

ZUV_BEGIN_INTERFACE_MAP(ZLogBufferStream)
  ZUV_INTERFACE_ENTRY(IZStream)
  ZUV_INTERFACE_ENTRY(IZSequentialStream)
  ZUV_INTERFACE_ENTRY(IZLogBuffer)
ZUV_END_INTERFACE_MAP()

ZLogBufferStream* ZLogBufferStream::Create(uint32_t size) {
  // A power of two divides 2^64, so m_written % size keeps advancing evenly even if the 64-bit
  // counter wraps.
  if (!IsPowerOfTwo(size)) return nullptr;
  return new (std::nothrow) ZLogBufferStream(size);
}

ZLogBufferStream::ZLogBufferStream(uint32_t size) : m_buffer(size) {}

ZLogBufferStream::~ZLogBufferStream() {
  Flush();
  if (m_pTarget) m_pTarget->Release();
}

HRESULT ZLogBufferStream::QueryInterface(REFIID iid, void** out) {
  return ZuvInternalQueryInterface(this, _GetEntries(), iid, out);
}

ULONG ZLogBufferStream::Release() {
  ULONG count = InternalRelease();
  if (count == 0) delete this;
  return count;
}

// Until the ring first fills it holds only what was written; after that, older bytes are
// overwritten, so at most `size` remain.
uint64_t ZLogBufferStream::Held() const { return std::min<uint64_t>(m_written, m_buffer.size()); }

uint64_t ZLogBufferStream::Pending() const {
  // Bytes overwritten before delivery are gone: size 8, written 20, delivered 4 gives 16, capped
  // to 8.
  return std::min<uint64_t>(m_written - m_delivered, m_buffer.size());
}

HRESULT ZLogBufferStream::Write(const void* data, uint32_t n, uint32_t* done) {
  if (done) *done = 0;
  if (n == 0) return S_OK;
  if (!data) return E_POINTER;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  const uint64_t size = m_buffer.size();
  uint32_t left = n;
  while (left > 0) {
    uint64_t at = m_written % size;
    // Each piece stops at the ring's end. Example: size 8, m_written 6, n 5 copies 2 bytes at 6,
    // which fills the ring and flushes, then 3 bytes at 0.
    uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(left, size - at));
    std::memcpy(m_buffer.data() + at, bytes, piece);
    m_written += piece;
    bytes += piece;
    left -= piece;
    // A full buffer goes to the target (all of it, unless part of it was
    // flushed before).
    if (m_written % size == 0 && m_pTarget) Flush();
  }
  // memchr scans the caller's whole write, so a line feed anywhere in it triggers the flush.
  if (m_writeThrough && m_pTarget && std::memchr(data, '\n', n)) Flush();
  if (done) *done = n;
  return S_OK;
}

std::vector<uint8_t> ZLogBufferStream::GetContents() const {
  const uint64_t size = m_buffer.size();
  const uint64_t held = Held();
  std::vector<uint8_t> contents;
  contents.reserve(static_cast<size_t>(held));
  // Example: size 8, written 11, held 8 gives start 3, so the bytes come from 3..7 then 0..2.
  uint64_t start = (m_written - held) % size;
  for (uint64_t i = 0; i < held; ++i) contents.push_back(m_buffer[(start + i) % size]);
  return contents;
}

HRESULT ZLogBufferStream::WriteNewest(uint64_t count) {
  if (!m_pTarget || count == 0) return S_OK;
  const uint64_t size = m_buffer.size();
  uint64_t start = (m_written - count) % size;
  // Example: size 8, written 11, count 5 gives start 6, so 2 bytes go from 6..7, then 3 bytes from
  // 0..2 in a second write.
  uint64_t first = std::min(count, size - start);
  HRESULT hr = m_pTarget->Write(m_buffer.data() + start, static_cast<uint32_t>(first), nullptr);
  // The second part is written only if the first succeeded.
  if (SUCCEEDED(hr) && count > first)
    hr = m_pTarget->Write(m_buffer.data(), static_cast<uint32_t>(count - first), nullptr);
  return hr;
}

HRESULT ZLogBufferStream::Flush() {
  if (!m_pTarget) return S_OK;
  HRESULT hr = WriteNewest(Pending());
  // The mark moves even when the target fails, so failed bytes are not sent again.
  m_delivered = m_written;
  return hr;
}

HRESULT ZLogBufferStream::SetBufferSize(uint32_t size) {
  if (!IsPowerOfTwo(size)) return E_INVALIDARG;
  if (size == m_buffer.size()) return S_OK;
  // Bytes the target has not received are written out rather than dropped.
  if (size < m_buffer.size()) Flush();
  // With a target, the buffered bytes are those it has not received;
  // without one, all that the buffer holds.
  std::vector<uint8_t> contents = GetContents();
  uint64_t buffered = m_pTarget ? Pending() : contents.size();
  // Only the newest bytes that fit are kept. Without a target, shrinking 16 to 8 with 12 held
  // keeps the last 8. With a target, shrinking flushed first, so Pending is 0 and nothing is kept.
  uint64_t keep = std::min<uint64_t>(buffered, size);
  std::vector<uint8_t> buffer(size);
  std::memcpy(buffer.data(), contents.data() + (contents.size() - keep), static_cast<size_t>(keep));
  m_buffer.swap(buffer);
  // The kept bytes sit at 0..keep-1, so this count places the next write right behind them.
  m_written = keep;
  m_delivered = 0;  // every byte kept is one the target has not received
  return S_OK;
}

HRESULT ZLogBufferStream::SetTarget(IZStream* target) {
  // Taking the new reference before dropping the old one keeps a target set twice from reaching a
  // count of 0 in between.
  if (target) target->AddRef();
  IZStream* old = m_pTarget;
  m_pTarget = target;
  if (old) old->Release();
  return S_OK;
}

HRESULT ZLogBufferStream::Read(void*, uint32_t, uint32_t* done) {
  if (done) *done = 0;
  return E_NOTIMPL;
}

HRESULT ZLogBufferStream::Seek(int32_t, int32_t, uint32_t* previous) {
  if (previous) *previous = 0;
  return E_NOTIMPL;
}

HRESULT ZLogBufferStream::SetSize(uint32_t) { return E_NOTIMPL; }

HRESULT ZLogBufferStream::Stat(ZStreamStats*) { return E_NOTIMPL; }
