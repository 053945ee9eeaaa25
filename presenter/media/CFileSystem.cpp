/*
 * Maps program file names either to files stored in a RIFF container of form rpRC, whose index
 * holds a directory table, a file table and a names block, or to files on disk. Open reads and
 * checks the index, from the data file itself or from a separate index file, and keeps the data
 * file open. OpenFile then either attaches a stored file to a byte range of that shared handle or
 * opens a disk file, and MapName and MapToDiskName give the disk path of entries kept outside the
 * container. With no container open every name passes straight to disk. One instance is current at
 * a time: an installed one, or else the start-up instance, and a serial number rises with each
 * installation.
 */
#include "CFileSystem.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "ProgramSettings.h"
#include "RPStrings.h"
#include "win/winmm.h"

namespace {

constexpr FOURCC kFormContainer = mmioFOURCC('r', 'p', 'R', 'C');
constexpr FOURCC kChunkInfo = mmioFOURCC('F', 'I', 'n', 'f');
constexpr FOURCC kListIndex = mmioFOURCC('F', 'S', 'y', 's');
constexpr FOURCC kChunkDirectories = mmioFOURCC('D', 'L', 's', 't');
constexpr FOURCC kChunkFiles = mmioFOURCC('F', 'L', 's', 't');
constexpr FOURCC kChunkNames = mmioFOURCC('N', 'L', 's', 't');
constexpr FOURCC kListData = mmioFOURCC('F', 'S', 't', 'o');
constexpr uint32_t kContainerVersion = 1;
// Directory entries are five little-endian 32-bit values and file entries are four.
constexpr size_t kDirectoryEntrySize = 20;
constexpr size_t kFileEntrySize = 16;
// Negative file lengths from -1 down to this mark a file kept outside the container; its offset
// then names its disk path in the names block.
constexpr int32_t kLowestOutsideCode = -4;

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// A RIFF reader over a whole open file, from its first byte.
zwin::RiffReader ReaderOn(const CDiskHandle& file, int64_t size) {
  return zwin::RiffReader(zwin::MakeFileRangeSource(file.Fd(), 0, static_cast<uint64_t>(size), false));
}

// Finds a chunk inside the parent from the reader's position and reads its
// whole data. False when it is missing or cannot be read whole.
bool ReadChunk(zwin::RiffReader& reader, const MMCKINFO& parent, FOURCC id, std::vector<uint8_t>& out) {
  MMCKINFO chunk{};
  chunk.ckid = id;
  if (reader.Descend(chunk, &parent, MMIO_FINDCHUNK) != 0) return false;
  out.resize(chunk.cksize);
  if (chunk.cksize > 0 && reader.Read(out.data(), out.size()) != static_cast<int64_t>(out.size())) return false;
  return reader.Ascend(chunk) == 0;
}

// Finds the form "rpRC" and its list "FSto": the offset and size of the
// stored data after the list type.
bool FindData(zwin::RiffReader& reader, const MMCKINFO& form, uint32_t& start, uint64_t& size) {
  MMCKINFO data{};
  data.fccType = kListData;
  if (reader.Descend(data, &form, MMIO_FINDLIST) != 0) return false;
  start = data.dwDataOffset + 4;
  size = data.cksize - 4;  // a list holds at least its type
  return true;
}

bool FindForm(zwin::RiffReader& reader, MMCKINFO& form) {
  form = MMCKINFO{};
  form.fccType = kFormContainer;
  return reader.Descend(form, nullptr, MMIO_FINDRIFF) == 0;
}

// The serial starts at 1 and rises on each installation, so a caller holding an older value can
// tell that the current system changed.
struct CInstallation {
  std::unique_ptr<CFileSystem> owned;  // null while the start-up instance is current
  uint32_t serial = 1;
};

CFileSystem& StartupFileSystem() {
  static CFileSystem instance;
  return instance;
}

CInstallation& Installation() {
  static CInstallation installation;
  return installation;
}

}  // namespace

CFileSystem::CFileSystem() = default;

CFileSystem::CFileSystem(const char* dataName, const char* indexName) { Open(dataName, indexName); }

CFileSystem::~CFileSystem() {
  if (m_data) Close();
}

int32_t CFileSystem::Open(const char* dataName, const char* indexName) {
  // A system that is already open is left as it is and reports that it cannot open.
  if (m_data) {
    m_lastError = kFileErrCantOpen;
    return 0;
  }
  std::shared_ptr<CDiskHandle> data = CDiskHandle::OpenRead(dataName);
  std::shared_ptr<CDiskHandle> index;
  if (indexName != nullptr) index = CDiskHandle::OpenRead(indexName);
  // With an index name both files must open; the tables are read from the index file and only the
  // location of the stored data from the data file.
  if (!data || (indexName != nullptr && !index) || !ReadIndex(*data, index.get())) {
    m_lastError = kFileErrCantOpen;
    return 0;
  }
  m_data = std::move(data);
  // Names go through the index only once the container is open; Close turns pass-through back on.
  m_passThrough = false;
  m_lastError = kFileErrNone;
  return 1;
}

int32_t CFileSystem::Close() {
  if (!m_data) {
    m_lastError = kFileErrNotOpen;
    return 0;
  }
  m_data.reset();
  m_passThrough = true;
  ReleaseIndex();
  m_lastError = kFileErrNone;
  return 1;
}

void CFileSystem::ReleaseIndex() {
  m_directories.clear();
  m_files.clear();
  m_names.clear();
  m_dataStart = 0;
  m_dataSize = 0;
}

int32_t CFileSystem::ReadIndex(const CDiskHandle& data, const CDiskHandle* index) {
  // Every failure drops the partly read tables, so a failed read leaves the system with no index.
  auto fail = [this] {
    ReleaseIndex();
    m_lastError = kFileErrState;
    return 0;
  };
  // The format counts offsets in 32 bits: larger files cannot be containers.
  const int64_t dataSize = data.Size();
  const int64_t indexSize = index ? index->Size() : dataSize;
  if (dataSize < 0 || indexSize < 0 || dataSize > UINT32_MAX || indexSize > UINT32_MAX) return fail();

  // Every search starts after the part found before it, so the parts must
  // stand in the order of the layout. The reader refuses a chunk that claims
  // more than its parent holds.
  zwin::RiffReader reader = ReaderOn(index ? *index : data, indexSize);
  MMCKINFO form{};
  if (!FindForm(reader, form)) return fail();
  std::vector<uint8_t> info;
  // The info chunk needs at least 4 bytes, the first four holding version 1.
  if (!ReadChunk(reader, form, kChunkInfo, info) || info.size() < 4 || Le32(info.data()) != kContainerVersion)
    return fail();

  MMCKINFO list{};
  list.fccType = kListIndex;
  if (reader.Descend(list, &form, MMIO_FINDLIST) != 0) return fail();
  std::vector<uint8_t> dirs, files, names;
  if (!ReadChunk(reader, list, kChunkDirectories, dirs) || !ReadChunk(reader, list, kChunkFiles, files) ||
      !ReadChunk(reader, list, kChunkNames, names))
    return fail();
  // The tables must hold whole entries: a 40-byte directory chunk is two entries, while 41 bytes
  // fails.
  if (dirs.size() % kDirectoryEntrySize != 0 || files.size() % kFileEntrySize != 0) return fail();
  // Leaving the index list puts the reader back inside the form, so in a single file the search
  // for the stored data starts after the index.
  if (reader.Ascend(list) != 0) return fail();

  if (index) {
    zwin::RiffReader dataReader = ReaderOn(data, dataSize);
    // A separate reader on the data file finds that file's own form and data list; the form found
    // in the index file is overwritten.
    if (!FindForm(dataReader, form) || !FindData(dataReader, form, m_dataStart, m_dataSize)) return fail();
  } else if (!FindData(reader, form, m_dataStart, m_dataSize)) {
    return fail();
  }

  m_directories.resize(dirs.size() / kDirectoryEntrySize);
  for (size_t i = 0; i < m_directories.size(); ++i) {
    const uint8_t* p = dirs.data() + i * kDirectoryEntrySize;
    m_directories[i] = {Le32(p), Le32(p + 4), Le32(p + 8), Le32(p + 12), Le32(p + 16)};
  }
  m_files.resize(files.size() / kFileEntrySize);
  for (size_t i = 0; i < m_files.size(); ++i) {
    const uint8_t* p = files.data() + i * kFileEntrySize;
    // The second field is a signed length; negative values mark outside files.
    m_files[i] = {Le32(p), static_cast<int32_t>(Le32(p + 4)), Le32(p + 8), Le32(p + 12)};
  }
  m_names.assign(names.begin(), names.end());
  // Lookup indexes the tables without further checks, so the whole index is validated here before
  // it is kept.
  if (!IndexIsSound()) return fail();
  return 1;
}

bool CFileSystem::NameIsSound(uint32_t offset) const {
  // A name is usable when its offset falls inside the names block and a zero byte ends it before
  // the block does.
  return offset < m_names.size() && std::memchr(m_names.data() + offset, 0, m_names.size() - offset) != nullptr;
}

bool CFileSystem::IndexIsSound() const {
  const uint64_t dirCount = m_directories.size();
  const uint64_t fileCount = m_files.size();
  for (size_t i = 0; i < m_directories.size(); ++i) {
    const CFatDirectory& d = m_directories[i];
    if (i != 0 && !NameIsSound(d.nameOffset)) return false;  // the root's name is not used
    // ...so no directory may hold the root: its name would be read.
    if (d.subdirCount != 0 && d.firstSubdir == 0) return false;
    // Sums in 64 bits: firstSubdir 0xFFFFFFFF with a count of 2 would wrap to 1 in 32 bits and
    // pass.
    if (uint64_t{d.firstSubdir} + d.subdirCount > dirCount) return false;
    if (uint64_t{d.firstFile} + d.fileCount > fileCount) return false;
  }
  for (const CFatFile& f : m_files) {
    if (!NameIsSound(f.nameOffset)) return false;
    if (f.length >= 0) {
      if (uint64_t{f.offset} + static_cast<uint64_t>(f.length) > m_dataSize) return false;
    } else if (f.length < kLowestOutsideCode || !NameIsSound(f.offset)) {
      return false;
    }
  }
  return true;
}

// Walks a backslash-separated path from the root, entry 0, matching each directory part without
// case among the current directory's subdirectories, then the last part among its files. An empty
// part, as in a doubled backslash, matches nothing. A name that is not found returns null without
// changing the last error.
const CFatFile* CFileSystem::Lookup(const char* path) {
  if (m_directories.empty()) {
    m_lastError = kFileErrNotOpen;
    return nullptr;
  }
  if (path == nullptr || *path == '\0' || *path == '\\') {
    m_lastError = kFileErrRange;
    return nullptr;
  }
  const CFatDirectory* dir = &m_directories[0];
  std::string_view rest(path);
  for (size_t cut = rest.find('\\'); cut != std::string_view::npos; cut = rest.find('\\')) {
    const std::string_view part = rest.substr(0, cut);
    const CFatDirectory* found = nullptr;
    for (uint32_t i = 0; i < dir->subdirCount && found == nullptr; ++i) {
      const CFatDirectory& sub = m_directories[dir->firstSubdir + i];
      if (!part.empty() && EqualsNoCase(NameAt(sub.nameOffset), part)) found = &sub;
    }
    if (found == nullptr) return nullptr;
    dir = found;
    rest.remove_prefix(cut + 1);
  }
  if (rest.empty()) return nullptr;  // a path that ends with '\' names no file
  for (uint32_t i = 0; i < dir->fileCount; ++i) {
    const CFatFile& file = m_files[dir->firstFile + i];
    if (EqualsNoCase(NameAt(file.nameOffset), rest)) return &file;
  }
  return nullptr;
}

// A name the index does not hold, or any name in pass-through, is opened from disk as given; an
// outside entry opens the disk path from the names block; a stored one shares the container's
// handle over its byte range.
std::unique_ptr<CDataFile> CFileSystem::OpenFile(const char* name) {
  auto file = std::make_unique<CDataFile>();
  int32_t opened = 0;
  const CFatFile* entry = m_passThrough ? nullptr : Lookup(name);
  if (entry == nullptr) {
    opened = file->OpenDisk(name);
  } else if (entry->IsOutside()) {
    opened = file->OpenDisk(NameAt(entry->offset));
  } else {
    // The offsets were checked against the data when the index was read.
    opened = file->Attach(m_data, m_dataStart + entry->offset, entry->length);
  }
  if (!opened) {
    m_lastError = kFileErrCantOpen;
    return nullptr;
  }
  m_lastError = kFileErrNone;
  return file;
}

std::optional<std::string> CFileSystem::MapName(const char* name, int32_t& code) {
  if (m_passThrough) {
    code = 0;
    if (name == nullptr) return std::nullopt;
    return std::string(name);
  }
  const CFatFile* entry = Lookup(name);
  // Only outside entries map to a disk name; the code is their negative length, -1 to -4.
  if (entry == nullptr || !entry->IsOutside()) return std::nullopt;
  code = entry->length;
  return std::string(NameAt(entry->offset));
}

void CFileSystem::SortByOffset(std::span<CLoadRecord> records) {
  for (CLoadRecord& record : records) {
    // Records not found, or kept outside, get offset 0 and so sort before every stored file.
    const CFatFile* entry = record.name ? Lookup(record.name->c_str()) : nullptr;
    record.offset = entry != nullptr && !entry->IsOutside() ? entry->offset : 0;
  }
  // Offsets are unsigned: a file stored past 2 GB still sorts after the
  // ones before it. Equal offsets keep their request order.
  std::stable_sort(records.begin(), records.end(),
                   [](const CLoadRecord& a, const CLoadRecord& b) { return a.offset < b.offset; });
}

void CFileSystem::SetChunkReading(int32_t chunkSize, ChunkCallback callback) {
  m_chunkSize = chunkSize;
  m_chunkCallback = callback;
}

CFileSystem& CurrentFileSystem() {
  CInstallation& installation = Installation();
  return installation.owned ? *installation.owned : StartupFileSystem();
}

uint32_t InstallFileSystem(std::unique_ptr<CFileSystem> fileSystem) {
  CInstallation& installation = Installation();
  std::unique_ptr<CFileSystem> replaced = std::move(installation.owned);
  installation.owned = std::move(fileSystem);
  ++installation.serial;
  if (replaced) replaced->Close();  // the container is forgotten; its files keep their own reference
  return installation.serial;
}

uint32_t CurrentFileSystemSerial() { return Installation().serial; }

void ResetFileSystems() {
  // Installing null makes the start-up instance current again; that instance is then closed and
  // its chunk reading cleared.
  InstallFileSystem(nullptr);
  CFileSystem& startup = StartupFileSystem();
  startup.Close();
  startup.SetChunkReading(-1, nullptr);
}

std::optional<std::string> MapToDiskName(const char* name) {
  if (name == nullptr) return std::nullopt;
  const std::optional<std::string>& folder = ProgramSettings().installFolder;
  // A name that already starts with the install folder, compared without case, is returned as it
  // is.
  if (folder && !folder->empty() && std::strlen(name) >= folder->size() &&
      EqualsNoCase(std::string_view(name, folder->size()), *folder))
    return std::string(name);
  int32_t code = 0;
  std::optional<std::string> path = CurrentFileSystem().MapName(name, code);
  // For code -1 a path with a drive letter gets ProgramSettings().cdDrive in its place: with E
  // there, D:\pics\a.bmp becomes E:\pics\a.bmp.
  if (path && code == -1 && path->size() >= 2 && (*path)[1] == ':') (*path)[0] = ProgramSettings().cdDrive;
  return path;
}
