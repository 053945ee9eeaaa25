#include "ZZipArchive.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ZPakUnit.h"
#include "ZZipEntryStream.h"
#include "ZZipManager.h"
#include "ZuvLittleEndian.h"
#include "ZuvLog.h"

ZUV_IMPLEMENT_CLASS(ZZipArchive, ZZipArchive, CLSID_ZZipArchive, g_ZPakUnit,
                    kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZZipArchive)
  ZUV_INTERFACE_ENTRY(IZStorage)
ZUV_END_INTERFACE_MAP()

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kLocalHeaderSize = 30;
constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr uint32_t kEndRecordSize = 22;
// The end record sits in the last 22 bytes, or before a comment of at most
// 65535 bytes.
constexpr uint32_t kEndRecordSearch = 0xFFFF + kEndRecordSize;
// Seeks take signed 32-bit offsets.
constexpr uint32_t kMaxArchiveSize = 0x7FFFFFFF;

constexpr uint16_t kFlagEncrypted = 0x0001;

// The index reads headers through windows of this size.
constexpr uint32_t kWindowSize = 0x10000;
// A gap up to this size ahead of the stream's position is read, not sought.
constexpr uint32_t kReadThroughGap = 512;

// Names compare ignoring case, with backslashes read as slashes: two names
// match when their folded forms are equal.
std::string FoldedName(const char* name, size_t length) {
  std::string key(name, length);
  for (char& c : key) {
    if (c == '\\')
      c = '/';
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

uint32_t EntryEnd(const ZZipEntryInfo& entry) { return entry.dataOffset + entry.compressedSize; }

}  // namespace

ZZipArchive::ZZipArchive() {
  // The manager keeps the list of live archives.
  m_pManager = ZZipManager::GetInstance();
  if (m_pManager) {
    m_pManager->AddRef();
    m_pManager->AddArchive(this);
  }
}

ZZipArchive::~ZZipArchive() {
  if (m_pManager) {
    m_pManager->RemoveArchive(this);
    m_pManager->Release();
  }
  if (m_pStream) m_pStream->Release();
}

HRESULT ZZipArchive::SetStream(IZStream* stream) {
  if (stream) stream->AddRef();
  IZStream* old = m_pStream;
  m_pStream = stream;
  if (old) old->Release();
  m_hasEntry = false;
  m_nextHeader = 0;
  m_streamPosition = kUnknownPosition;
  m_index.clear();
  m_byName.clear();
  m_walkEnd = 0;
  if (!m_pStream) return S_OK;
  HRESULT hr = ProbeCentralDirectory();
  if (hr != S_OK) {
    m_pStream->Release();
    m_pStream = nullptr;
    return hr;
  }
  BuildIndex();
  return hr;
}

HRESULT ZZipArchive::ReadAt(uint32_t offset, void* buffer, uint32_t n) {
  if (!m_pStream || offset > m_size || n > m_size - offset) return E_FAIL;
  HRESULT hr = S_OK;
  if (m_streamPosition != kUnknownPosition && offset > m_streamPosition &&
      offset - m_streamPosition <= kReadThroughGap) {
    // A short gap ahead (the next entry's header, when entries are read in
    // file order) is read through: a seek would cost the stream its buffer.
    uint8_t gap[kReadThroughGap];
    uint32_t done = 0;
    const uint32_t skip = offset - m_streamPosition;
    if (SUCCEEDED(m_pStream->Read(gap, skip, &done)) && done == skip) m_streamPosition = offset;
  }
  if (offset != m_streamPosition) {
    m_streamPosition = kUnknownPosition;
    hr = m_pStream->Seek(static_cast<int32_t>(offset), kZuvSeekSet, nullptr);
  }
  uint32_t done = 0;
  if (SUCCEEDED(hr) && n > 0) hr = m_pStream->Read(buffer, n, &done);
  if (FAILED(hr) || done != n) {
    m_streamPosition = kUnknownPosition;
    return E_FAIL;
  }
  m_streamPosition = offset + n;
  return S_OK;
}

HRESULT ZZipArchive::ReadThrough(Window* window, uint32_t offset, void* buffer, uint32_t n) {
  if (!window) return ReadAt(offset, buffer, n);
  if (offset > m_size || n > m_size - offset) return E_FAIL;
  const uint64_t end = uint64_t{offset} + n;
  if (offset < window->start || end > uint64_t{window->start} + window->bytes.size()) {
    const uint32_t size = std::min(kWindowSize, m_size - offset);
    window->bytes.resize(size);
    // A piece larger than a window, or a window the stream cannot give,
    // is read by itself.
    if (n > size || FAILED(ReadAt(offset, window->bytes.data(), size))) {
      window->bytes.clear();
      return ReadAt(offset, buffer, n);
    }
    window->start = offset;
  }
  if (n > 0) std::memcpy(buffer, window->bytes.data() + (offset - window->start), n);
  return S_OK;
}

HRESULT ZZipArchive::ProbeCentralDirectory() {
  if (!m_pStream) return E_FAIL;
  m_streamPosition = kUnknownPosition;
  // The size: the position an end-relative seek starts from.
  uint32_t size = 0;
  if (FAILED(m_pStream->Seek(0, kZuvSeekSet, nullptr)) ||
      FAILED(m_pStream->Seek(0, kZuvSeekEnd, nullptr)) ||
      FAILED(m_pStream->Seek(0, kZuvSeekCurrent, &size)))
    return E_FAIL;
  if (size < kEndRecordSize || size > kMaxArchiveSize) return E_FAIL;
  m_size = size;

  // One read of the tail, searched backwards for the end record.
  uint32_t tailSize = std::min(size, kEndRecordSearch);
  uint32_t tailStart = size - tailSize;
  std::vector<uint8_t> tail(tailSize);
  if (FAILED(ReadAt(tailStart, tail.data(), tailSize))) return E_FAIL;
  for (uint32_t at = tailSize - kEndRecordSize + 1; at-- > 0;) {
    const uint8_t* record = tail.data() + at;
    if (ZuvLoadLE<uint32_t>(record) != kEndRecordSignature) continue;
    // Its comment must fit in the file.
    uint16_t commentLength = ZuvLoadLE<uint16_t>(record + 20);
    if (at + kEndRecordSize + commentLength > tailSize) continue;
    m_centralEntries = ZuvLoadLE<uint16_t>(record + 10);
    m_centralSize = ZuvLoadLE<uint32_t>(record + 12);
    m_centralOffset = ZuvLoadLE<uint32_t>(record + 16);
    return S_OK;
  }
  return E_FAIL;
}

HRESULT ZZipArchive::SeekTo(uint32_t position) {
  if (position > m_size) return E_FAIL;
  m_nextHeader = position;
  return S_OK;
}

HRESULT ZZipArchive::FirstEntry() {
  m_nextHeader = 0;
  return NextEntry();
}

HRESULT ZZipArchive::NextEntry() {
  m_hasEntry = false;
  ZZipEntryInfo entry;
  if (FAILED(ReadEntryAt(m_nextHeader, &entry, nullptr))) return E_FAIL;
  m_entry = std::move(entry);
  m_hasEntry = true;
  m_nextHeader = EntryEnd(m_entry);
  return S_OK;
}

HRESULT ZZipArchive::ReadEntryAt(uint32_t at, ZZipEntryInfo* out, Window* window) {
  uint8_t header[kLocalHeaderSize];
  if (FAILED(ReadThrough(window, at, header, kLocalHeaderSize))) return E_FAIL;
  // Anything else (the central directory) ends the entries.
  if (ZuvLoadLE<uint32_t>(header) != kLocalHeaderSignature) return E_FAIL;
  ZZipEntryInfo& entry = *out;
  entry.versionNeeded = ZuvLoadLE<uint16_t>(header + 4);
  entry.flags = ZuvLoadLE<uint16_t>(header + 6);
  entry.method = ZuvLoadLE<uint16_t>(header + 8);
  entry.modTime = ZuvLoadLE<uint16_t>(header + 10);
  entry.modDate = ZuvLoadLE<uint16_t>(header + 12);
  entry.crc32 = ZuvLoadLE<uint32_t>(header + 14);
  entry.compressedSize = ZuvLoadLE<uint32_t>(header + 18);
  entry.uncompressedSize = ZuvLoadLE<uint32_t>(header + 22);
  entry.nameLength = ZuvLoadLE<uint16_t>(header + 26);
  entry.extraLength = ZuvLoadLE<uint16_t>(header + 28);
  entry.headerOffset = at;
  // The name, the extra field and the data must all lie inside the file.
  uint64_t dataOffset = uint64_t{at} + kLocalHeaderSize + entry.nameLength + entry.extraLength;
  uint64_t end = dataOffset + entry.compressedSize;
  if (end > m_size) return E_FAIL;
  entry.name.resize(entry.nameLength);
  if (FAILED(ReadThrough(window, at + kLocalHeaderSize, entry.name.data(), entry.nameLength)))
    return E_FAIL;
  entry.dataOffset = static_cast<uint32_t>(dataOffset);
  return S_OK;
}

void ZZipArchive::BuildIndex() {
  // The walk of FirstEntry and NextEntry, once: it ends at the first header
  // that cannot be read, and so does the index.
  Window window;
  uint32_t at = 0;
  for (ZZipEntryInfo entry; SUCCEEDED(ReadEntryAt(at, &entry, &window));) {
    at = EntryEnd(entry);
    m_byName.emplace(FoldedName(entry.name.data(), entry.name.size()), static_cast<uint32_t>(m_index.size()));
    m_index.push_back(std::move(entry));
  }
  m_walkEnd = at;
}

HRESULT ZZipArchive::FindEntry(const char* name) {
  m_hasEntry = false;
  auto found = m_byName.find(FoldedName(name ? name : "", name ? std::strlen(name) : 0));
  if (found == m_byName.end()) {
    // Where the walk would have stopped.
    m_nextHeader = m_walkEnd;
    return E_FAIL;
  }
  m_entry = m_index[found->second];
  m_hasEntry = true;
  m_nextHeader = EntryEnd(m_entry);
  return S_OK;
}

HRESULT ZZipArchive::OpenStream(const char* name, uint32_t, IZStream** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!m_pStream || !name) return E_FAIL;
  std::string wanted(name);
  std::replace(wanted.begin(), wanted.end(), '\\', '/');
  if (FAILED(FindEntry(wanted.c_str()))) return E_FAIL;
  const ZZipEntryInfo& entry = m_entry;
  const char* refusal = nullptr;
  if (entry.flags & kFlagEncrypted)
    refusal = "it is encrypted";
  else if (entry.method != kStoredMethod && entry.method != kDeflatedMethod)
    refusal = "its compression method is not supported";
  else if (entry.method == kStoredMethod && entry.compressedSize != entry.uncompressedSize)
    refusal = "it is stored with two different sizes";
  if (refusal) {
    LogErrorStream() << "ZZipArchive: cannot open '" << entry.name.c_str() << "': " << refusal
                     << "\n";
    return E_FAIL;
  }
  ZZipEntryStream* stream = ZZipEntryStream::Create(this, entry);
  if (!stream) return E_FAIL;
  *out = stream;
  return S_OK;
}

HRESULT ZZipArchive::CreateStream(const char*, uint32_t, IZStream** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT ZZipArchive::CreateStorage(const char*, uint32_t, IZStorage** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT ZZipArchive::OpenStorage(const char*, uint32_t, IZStorage** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT ZZipArchive::EnumElements(IZEnumElements** out) {
  if (!out) return E_POINTER;
  *out = ZZipEntryEnumerator::Create(this);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ZZipArchive::Stat(ZStreamStats* stats) {
  if (!stats) return E_POINTER;
  stats->size = m_hasEntry ? m_entry.compressedSize : 0;
  stats->name = m_hasEntry ? m_entry.name.c_str() : nullptr;
  stats->kind = kZuvStatStream;
  return S_OK;
}
