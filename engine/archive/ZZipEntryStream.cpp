/*
 * Reads one zip entry as a forward-only stream, and walks an archive's entries as statistics
 * records. Each entry stream keeps its own offsets and reads through ZZipArchive::ReadAt, either
 * copying stored bytes or inflating from a refilled input buffer. Once the declared size is
 * reached or the deflate data ends, Finish checks the length and the CRC-32. Every failure goes
 * through Fail, which logs once, frees zlib and makes later reads fail. The enumerator remembers
 * the archive position after each entry and seeks back there before the next step.
 */
#include "ZZipEntryStream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ZPakUnit.h"
#include "ZuvLog.h"

// --- ZZipEntryStream ------------------------------------------------------------

ZZipEntryStream* ZZipEntryStream::Create(ZZipArchive* archive, const ZZipEntryInfo& entry) {
  auto* stream = new (std::nothrow) ZZipEntryStream(archive, entry);
  if (!stream) return nullptr;
  // This reference is the caller's; on the zlib failure below, Release drops it, and the
  // destructor skips inflateEnd because m_zlibReady is still false.
  stream->AddRef();
  if (entry.method == ZZipArchive::kDeflatedMethod) {
    // A full block unless the compressed data is shorter, and at least 1: compressedSize 300 gives
    // 300 bytes, 200000 gives 65536, 0 gives 1.
    stream->m_input.resize(std::max<uint32_t>(1, std::min(kInputBlock, entry.compressedSize)));
    // Raw deflate data: no zlib header, a 32 KiB window.
    if (inflateInit2(&stream->m_zlib, -MAX_WBITS) != Z_OK) {
      stream->Release();
      return nullptr;
    }
    stream->m_zlibReady = true;
  }
  return stream;
}

ZZipEntryStream::ZZipEntryStream(ZZipArchive* archive, const ZZipEntryInfo& entry)
    : m_pArchive(archive),
      m_pStream(archive->GetStream()),
      m_dataOffset(entry.dataOffset),
      m_compressedSize(entry.compressedSize),
      m_uncompressedSize(entry.uncompressedSize),
      m_expectedCrc(entry.crc32),
      m_method(entry.method),
      m_name(entry.name) {
  // Both the archive and its stream stay referenced until the destructor releases them.
  m_pArchive->AddRef();
  m_pStream->AddRef();
}

ZZipEntryStream::~ZZipEntryStream() {
  if (m_zlibReady) inflateEnd(&m_zlib);
  m_pStream->Release();
  m_pArchive->Release();
}

HRESULT ZZipEntryStream::QueryInterface(REFIID iid, void** out) {
  return ZuvStreamQueryInterface(this, iid, out);
}

ULONG ZZipEntryStream::AddRef() {
  return static_cast<ULONG>(__atomic_fetch_add(&m_refCount, 1, __ATOMIC_SEQ_CST));
}

ULONG ZZipEntryStream::Release() {
  int32_t count = __atomic_sub_fetch(&m_refCount, 1, __ATOMIC_SEQ_CST);
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

HRESULT ZZipEntryStream::Fail(const char* why) {
  // Only the first failure is logged; later calls just return E_FAIL.
  if (!m_failed)
    LogErrorStream() << "ZZipArchive: entry '" << m_name.c_str() << "' is damaged: " << why << "\n";
  m_failed = true;
  // Ending zlib here, and clearing the flag, keeps the destructor and Finish from freeing it
  // twice.
  if (m_zlibReady) {
    inflateEnd(&m_zlib);
    m_zlibReady = false;
  }
  return E_FAIL;
}

HRESULT ZZipEntryStream::Refill() {
  // A full buffer or the remaining compressed bytes: 150000 bytes in a 65536-byte buffer arrive as
  // 65536, 65536, then 18928. Inflate calls this only while m_used < m_compressedSize, so want is
  // never 0.
  uint32_t want = std::min(static_cast<uint32_t>(m_input.size()), m_compressedSize - m_used);
  if (FAILED(m_pArchive->ReadAt(m_dataOffset + m_used, m_input.data(), want)))
    return Fail("its data cannot be read");
  m_used += want;
  m_zlib.next_in = m_input.data();
  m_zlib.avail_in = want;
  return S_OK;
}

HRESULT ZZipEntryStream::Inflate(uint8_t* out, uint32_t room, uint32_t space, uint32_t* produced) {
  m_zlib.next_out = out;
  m_zlib.avail_out = space;
  // space minus avail_out is the output so far; the loop stops once room is reached or zlib
  // reports the end.
  while (space - m_zlib.avail_out < room) {
    if (m_zlib.avail_in == 0) {
      // Compressed input used up before room is filled and before Z_STREAM_END means the data is
      // cut short.
      if (m_used >= m_compressedSize) return Fail("its compressed data ends early");
      if (FAILED(Refill())) return E_FAIL;
    }
    int result = inflate(&m_zlib, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      m_ended = true;
      break;
    }
    if (result != Z_OK) return Fail("its compressed data is not valid");
  }
  *produced = space - m_zlib.avail_out;
  // With space > room, inflate may write past room: with 10 bytes left, a 4096-byte read may
  // produce up to 4096 bytes, and anything above 10 fails here.
  if (*produced > room) return Fail("it is longer than its header says");
  return S_OK;
}

HRESULT ZZipEntryStream::Copy(uint8_t* out, uint32_t room) {
  // Stored bytes are uncompressed, so the delivered position is also the offset into the entry's
  // data.
  if (FAILED(m_pArchive->ReadAt(m_dataOffset + m_position, out, room)))
    return Fail("its data cannot be read");
  return S_OK;
}

HRESULT ZZipEntryStream::Finish() {
  // If zlib has not yet reported the end, one more inflate into a single byte decides: it must
  // reach the end without output.
  if (m_method == ZZipArchive::kDeflatedMethod && !m_ended) {
    // The deflate data must end here: one more byte of output is too many.
    uint8_t extra = 0;
    uint32_t produced = 0;
    if (FAILED(Inflate(&extra, 1, 1, &produced))) return E_FAIL;
    if (produced != 0) return Fail("it is longer than its header says");
  }
  // Set before the checks, so a successful finish makes the next Read return kZuvEndOfData.
  m_ended = true;
  if (m_position != m_uncompressedSize) return Fail("it is shorter than its header says");
  if (m_crc != m_expectedCrc) return Fail("its CRC-32 does not match");
  if (m_zlibReady) {
    inflateEnd(&m_zlib);
    m_zlibReady = false;
  }
  return S_OK;
}

HRESULT ZZipEntryStream::Read(void* buffer, uint32_t n, uint32_t* done) {
  if (done) *done = 0;
  if (m_failed) return E_FAIL;
  if (m_ended && m_position == m_uncompressedSize) return kZuvEndOfData;
  if (n == 0) return S_OK;
  if (!buffer) return E_POINTER;
  auto* out = static_cast<uint8_t*>(buffer);
  // Never more than the header's size: a longer entry is damage.
  uint32_t room = std::min(n, m_uncompressedSize - m_position);
  uint32_t produced = 0;
  if (m_method == ZZipArchive::kStoredMethod) {
    // For an empty stored entry, room is 0 on the first read: nothing is copied, and Finish below
    // checks it.
    if (room > 0 && FAILED(Copy(out, room))) return E_FAIL;
    produced = room;
  } else if (room > 0 && FAILED(Inflate(out, room, n, &produced))) {
    return E_FAIL;
  }
  // m_crc runs over every delivered byte from 0; a zero-length update leaves it unchanged.
  m_crc = static_cast<uint32_t>(crc32(m_crc, out, produced));
  m_position += produced;
  if (done) *done = produced;
  // Finishing on the read that reaches the end reports damage with those bytes instead of one read
  // later.
  if (m_ended || m_position == m_uncompressedSize) {
    if (FAILED(Finish())) {
      // The bytes stay in the buffer but are not counted as delivered.
      if (done) *done = 0;
      return E_FAIL;
    }
    // A read that delivered bytes and finished returns S_OK; only an empty one reports end of
    // data.
    if (produced == 0) return kZuvEndOfData;
  }
  return S_OK;
}

HRESULT ZZipEntryStream::Write(const void*, uint32_t, uint32_t* done) {
  if (done) *done = 0;
  return E_NOTIMPL;
}

HRESULT ZZipEntryStream::Seek(int32_t offset, int32_t origin, uint32_t* previous) {
  if (previous) *previous = m_position;
  switch (origin) {
    case kZuvSeekSet:
      // offset >= 0 keeps a negative offset, cast to unsigned, from matching a large position.
      return static_cast<uint32_t>(offset) == m_position && offset >= 0 ? S_OK : E_NOTIMPL;
    case kZuvSeekCurrent:
      return offset == 0 ? S_OK : kZuvBadSeekOrigin;
    case kZuvSeekEnd:
      return E_NOTIMPL;
    default:
      return kZuvBadSeekOrigin;
  }
}

HRESULT ZZipEntryStream::SetSize(uint32_t) { return E_NOTIMPL; }

HRESULT ZZipEntryStream::Stat(ZStreamStats* stats) {
  if (!stats) return E_POINTER;
  stats->size = m_uncompressedSize;
  stats->name = nullptr;
  stats->kind = kZuvStatStream;
  return S_OK;
}

// --- ZZipEntryEnumerator --------------------------------------------------------

ZZipEntryEnumerator* ZZipEntryEnumerator::Create(ZZipArchive* archive) {
  auto* enumerator = new (std::nothrow) ZZipEntryEnumerator(archive);
  if (enumerator) enumerator->AddRef();
  return enumerator;
}

ZZipEntryEnumerator::ZZipEntryEnumerator(ZZipArchive* archive) : m_pArchive(archive) {
  // A null archive is kept; Step and Next then return E_FAIL.
  if (m_pArchive) m_pArchive->AddRef();
}

ZZipEntryEnumerator::~ZZipEntryEnumerator() {
  if (m_pArchive) m_pArchive->Release();
}

HRESULT ZZipEntryEnumerator::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IZEnumElements) {
    *out = static_cast<IZEnumElements*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG ZZipEntryEnumerator::AddRef() {
  return static_cast<ULONG>(__atomic_fetch_add(&m_refCount, 1, __ATOMIC_SEQ_CST));
}

ULONG ZZipEntryEnumerator::Release() {
  int32_t count = __atomic_sub_fetch(&m_refCount, 1, __ATOMIC_SEQ_CST);
  if (count == 0) delete this;
  return static_cast<ULONG>(count);
}

HRESULT ZZipEntryEnumerator::Step() {
  if (!m_pArchive) return E_FAIL;
  HRESULT hr;
  if (m_next == 0) {
    hr = m_pArchive->FirstEntry();
  } else {
    // Seeking back to the remembered position lets other users move the archive between calls.
    hr = m_pArchive->SeekTo(m_next);
    if (SUCCEEDED(hr)) hr = m_pArchive->NextEntry();
  }
  if (FAILED(hr)) return E_FAIL;
  m_next = m_pArchive->GetPosition();
  return S_OK;
}

HRESULT ZZipEntryEnumerator::Next(ZStreamStats* records, uint32_t count, uint32_t* fetched) {
  if (fetched) *fetched = 0;
  if (!m_pArchive) return E_FAIL;
  if (count && !records) return E_POINTER;
  for (uint32_t i = 0; i < count; ++i) {
    if (FAILED(Step())) return E_FAIL;
    m_pArchive->Stat(&records[i]);
    // A deque never moves existing strings on push_back, so every c_str handed out stays valid.
    m_names.push_back(m_pArchive->GetEntry().name);
    records[i].name = m_names.back().c_str();
    // On failure, *fetched keeps the count of records already filled.
    if (fetched) *fetched = i + 1;
  }
  return S_OK;
}

HRESULT ZZipEntryEnumerator::Skip(uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    if (FAILED(Step())) return E_FAIL;
  return S_OK;
}

HRESULT ZZipEntryEnumerator::Reset() {
  m_next = 0;
  return S_OK;
}
