// ZZipArchive: a read-only storage over a stream that holds a zip file.
//
//   ZZipArchive* zip = nullptr;
//   if (SUCCEEDED(ZZipManager::GetInstance()->OpenArchive("data.zip", &zip))) {
//     IZStream* entry = nullptr;
//     zip->OpenStream("Maps\\Level1.zuv", kZuvModeRead, &entry);  // any case, \ or /
//     ...
//   }
//
// A stream is recognised as a zip file by the end-of-central-directory
// record in its last 64 KiB + 22 bytes. Entries are the ones a walk of the
// local file headers from the start of the file reaches: sizes come from the
// local headers (no data descriptors, no ZIP64), names may have any length and
// match ignoring case with backslashes read as slashes. Entries are stored
// (method 0) or deflated (method 8); other methods and encrypted entries are
// refused. Each entry stream keeps its own place in the archive, inflates
// through zlib into the caller's buffer and checks the entry's size and
// CRC-32 when it reaches the end.
//
// The walk is made once, when the stream is set, into an index of the
// entries with a lookup by folded name: opening an entry by name is a lookup
// instead of a walk from the first header per open, which made opening every
// entry of an archive grow with the square of their count. The lookup gives
// the entry the walk gives (the first whose name matches) and none that the
// walk does not reach (nothing behind a damaged header). The archive also
// knows where its reads left the stream, so that reading on from there needs
// no seek, and a short gap ahead (the next entry's header) is read through.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "IZStream.h"
#include "ZPakApi.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZZipArchive = ZuvGuid("8A3A6B6E-0F1B-4D0E-8AE6-B7DAAA502F1A");

class ZZipManager;

// The entry the archive stands on: the fields of its local file header,
// its name and where its data begins.
struct ZZipEntryInfo {
  uint16_t versionNeeded = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t modTime = 0;
  uint16_t modDate = 0;
  uint32_t crc32 = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  uint16_t nameLength = 0;
  uint16_t extraLength = 0;
  std::string name;
  uint32_t headerOffset = 0;
  uint32_t dataOffset = 0;
};

class ZPAK_API ZZipArchive final : public ZuvObjectRootBase, public IZStorage {
  ZUV_DECLARE_CLASS(ZZipArchive)

  static constexpr uint32_t kStoredMethod = 0;
  static constexpr uint32_t kDeflatedMethod = 8;

  // Not supported: the out pointer is set to null, E_NOTIMPL.
  HRESULT CreateStream(const char* name, uint32_t mode, IZStream** out) override;
  // Opens the named entry as a stream (one reference for the caller); the
  // mode is ignored. A missing entry, a damaged header, data that runs past
  // the file, an encrypted entry or a method other than stored or deflated
  // is E_FAIL.
  HRESULT OpenStream(const char* name, uint32_t mode, IZStream** out) override;
  HRESULT CreateStorage(const char* name, uint32_t mode, IZStorage** out) override;
  HRESULT OpenStorage(const char* name, uint32_t mode, IZStorage** out) override;
  // A new enumerator over the entries (one reference for the caller).
  HRESULT EnumElements(IZEnumElements** out) override;
  // The current entry's compressed size and name (valid until the archive
  // moves to another entry), kind 2.
  HRESULT Stat(ZStreamStats* stats) override;
  ZuvClass* GetClass() const { return &c_class; }

  // Stands on the first entry (in the order of the walk) whose name
  // matches; E_FAIL when none does, with the archive standing where the walk
  // ended.
  HRESULT FindEntry(const char* name);
  // Makes `position` the place of the next local header to read.
  HRESULT SeekTo(uint32_t position);
  // Finds the end-of-central-directory record near the end of the stream;
  // E_FAIL when there is none.
  HRESULT ProbeCentralDirectory();
  // Reads the local header at the start of the file (the next one) and
  // stands on its entry; E_FAIL at the end of the entries or on damage.
  HRESULT FirstEntry();
  HRESULT NextEntry();

  // Holds the stream (one reference) and probes it; a stream that is not a
  // zip file is released again and the probe's failure returned.
  HRESULT SetStream(IZStream* stream);
  IZStream* GetStream() const { return m_pStream; }
  // Where the next local header is read.
  uint32_t GetPosition() const { return m_nextHeader; }
  uint32_t GetSize() const { return m_size; }
  const ZZipEntryInfo& GetEntry() const { return m_entry; }
  // The entries the walk reaches, in file order.
  uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_index.size()); }

  // Reads exactly n bytes at the offset of the archive's stream; seeks only
  // when the stream does not stand there already.
  HRESULT ReadAt(uint32_t offset, void* buffer, uint32_t n);

 private:
  // A window of the file that the index is read through, so that the
  // headers of small entries come from one read.
  struct Window {
    std::vector<uint8_t> bytes;
    uint32_t start = 0;
  };

  ZZipArchive();
  ~ZZipArchive();

  // Reads and checks the local header at `at` into *entry (through the
  // window when one is given); E_FAIL at the end of the entries or on damage.
  HRESULT ReadEntryAt(uint32_t at, ZZipEntryInfo* entry, Window* window);
  HRESULT ReadThrough(Window* window, uint32_t offset, void* buffer, uint32_t n);
  // Walks every entry once.
  void BuildIndex();

  static constexpr uint32_t kUnknownPosition = 0xFFFFFFFF;

  IZStream* m_pStream = nullptr;
  ZZipManager* m_pManager = nullptr;
  uint32_t m_size = 0;
  // Where the archive's last read left its stream.
  uint32_t m_streamPosition = kUnknownPosition;
  std::vector<ZZipEntryInfo> m_index;
  // Folded name -> the first entry of that name.
  std::unordered_map<std::string, uint32_t> m_byName;
  // Where the walk stopped: the header it could not read.
  uint32_t m_walkEnd = 0;
  uint32_t m_nextHeader = 0;
  bool m_hasEntry = false;
  ZZipEntryInfo m_entry;
  // The end-of-central-directory record: entries, size and offset of the
  // central directory.
  uint16_t m_centralEntries = 0;
  uint32_t m_centralSize = 0;
  uint32_t m_centralOffset = 0;
};
