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

// Names compare ignoring case, with backslashes read as slashes.
char Fold(char c) {
  if (c == '\\') return '/';
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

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
  if (!m_pStream) return S_OK;
  HRESULT hr = ProbeCentralDirectory();
  if (hr != S_OK) {
    m_pStream->Release();
    m_pStream = nullptr;
  }
  return hr;
}

HRESULT ZZipArchive::ReadAt(uint32_t offset, void* buffer, uint32_t n) {
  if (!m_pStream || offset > m_size || n > m_size - offset) return E_FAIL;
  HRESULT hr = m_pStream->Seek(static_cast<int32_t>(offset), kZuvSeekSet, nullptr);
  uint32_t done = 0;
  if (SUCCEEDED(hr) && n > 0) hr = m_pStream->Read(buffer, n, &done);
  if (FAILED(hr) || done != n) return E_FAIL;
  return S_OK;
}

HRESULT ZZipArchive::ProbeCentralDirectory() {
  if (!m_pStream) return E_FAIL;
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
  uint8_t header[kLocalHeaderSize];
  uint32_t at = m_nextHeader;
  if (FAILED(ReadAt(at, header, kLocalHeaderSize))) return E_FAIL;
  // Anything else (the central directory) ends the entries.
  if (ZuvLoadLE<uint32_t>(header) != kLocalHeaderSignature) return E_FAIL;
  ZZipEntryInfo entry;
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
  if (FAILED(ReadAt(at + kLocalHeaderSize, entry.name.data(), entry.nameLength))) return E_FAIL;
  entry.dataOffset = static_cast<uint32_t>(dataOffset);
  m_entry = std::move(entry);
  m_hasEntry = true;
  m_nextHeader = static_cast<uint32_t>(end);
  return S_OK;
}

HRESULT ZZipArchive::FindEntry(const char* name) {
  std::string wanted = name ? name : "";
  for (HRESULT hr = FirstEntry(); SUCCEEDED(hr); hr = NextEntry())
    if (SameName(m_entry.name, wanted)) return S_OK;
  return E_FAIL;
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
