/*
 * Exposes a borrowed ZString as a seekable byte stream with one position shared by Read, Write,
 * Seek and SetSize. Each write cuts the string at that position before appending, so after a write
 * the position is the string's end.
 */
#include "ZStringStream.h"

#include <cstring>

#include "ZString.h"

HRESULT ZStringStream::QueryInterface(REFIID iid, void** out) {
  return ZuvStreamQueryInterface(this, iid, out);
}

ULONG ZStringStream::AddRef() {
  return static_cast<ULONG>(__atomic_fetch_add(&m_refCount, 1, __ATOMIC_SEQ_CST));
}

ULONG ZStringStream::Release() {
  return static_cast<ULONG>(__atomic_sub_fetch(&m_refCount, 1, __ATOMIC_SEQ_CST));
}

HRESULT ZStringStream::Read(void* buffer, uint32_t n, uint32_t* done) {
  if (done) *done = 0;
  if (!m_pString) return E_FAIL;
  uint32_t length = m_pString->GetLength();
  // The string can be cut from outside the stream, so a position at or past the end reads 0 bytes
  // and still succeeds.
  uint32_t count = m_position < length ? length - m_position : 0;
  if (n < count) count = n;
  if (count) {
    if (!buffer) return E_POINTER;
    std::memcpy(buffer, m_pString->GetText() + m_position, count);
    m_position += count;
  }
  if (done) *done = count;
  return S_OK;
}

HRESULT ZStringStream::Write(const void* data, uint32_t n, uint32_t* done) {
  if (done) *done = 0;
  if (!m_pString) return E_FAIL;
  if (n && !data) return E_POINTER;
  // The position is clamped to the current length: position 10 on a 4-character string writes from
  // 4.
  uint32_t position = m_position < m_pString->GetLength() ? m_position : m_pString->GetLength();
  // Checked before Chop so a refused write leaves the string as it was; position is at most the
  // length, itself at most kMaxLength, so the subtraction cannot wrap.
  if (n > ZString::kMaxLength - position) return E_FAIL;
  m_pString->Chop(position);
  if (n) m_pString->Extend(static_cast<const char*>(data), n);
  m_position = position + n;
  if (done) *done = n;
  return S_OK;
}

HRESULT ZStringStream::Seek(int32_t offset, int32_t origin, uint32_t* previous) {
  // The old position is reported even when the seek is refused.
  if (previous) *previous = m_position;
  uint32_t length = m_pString ? m_pString->GetLength() : 0;
  uint32_t target;
  switch (origin) {
    case kZuvSeekSet: target = static_cast<uint32_t>(offset); break;
    // Offsets are added as unsigned values: a negative offset wraps around, and a result below
    // zero becomes a huge target that the range check refuses.
    case kZuvSeekCurrent: target = m_position + static_cast<uint32_t>(offset); break;
    case kZuvSeekEnd: target = length + static_cast<uint32_t>(offset); break;
    default: target = m_position; break;
  }
  if (target > length) return kZuvSeekOutOfRange;
  m_position = target;
  return S_OK;
}

HRESULT ZStringStream::SetSize(uint32_t size) {
  if (!m_pString) return E_FAIL;
  uint32_t length = m_pString->GetLength();
  if (size > length) return E_NOTIMPL;
  m_pString->Chop(size);
  if (m_position > size) m_position = size;
  return S_OK;
}

HRESULT ZStringStream::Stat(ZStreamStats* stats) {
  if (!stats) return E_POINTER;
  stats->size = m_pString ? m_pString->GetLength() : 0;
  stats->name = "ZStringStream";
  stats->kind = kZuvStatStream;
  return S_OK;
}
