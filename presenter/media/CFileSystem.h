// The file system every reader of the presentation program opens its files
// through: either straight to the disk (pass-through), or a resource
// container, one RIFF file of the form "rpRC" that holds a directory tree of
// files and their data, so that a presentation on a CD-ROM is read with few
// seeks. The container's index may also lie in a separate small file.
//
// Container layout (all numbers little-endian, 32 bits):
//   RIFF "rpRC"
//     "FInf"        the format version, 1
//     LIST "FSys"   the index, its three tables in this order:
//       "DLst"      20-byte directory entries (entry 0 is the root)
//       "FLst"      16-byte file entries
//       "NLst"      zero-terminated names, addressed by their byte offset
//     LIST "FSto"   the stored files' data; offsets count from the first
//                   byte after the list type
// Split form: the index file holds RIFF "rpRC" with "FInf" and "FSys", the
// data file RIFF "rpRC" with "FSto". An index whose names, ranges or
// offsets do not fit its tables is refused whole, and so is one where a
// directory holds the root (entry 0), whose name is never checked.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CDataFile.h"
#include "RPValue.h"

// A directory of the index.
struct CFatDirectory {
  uint32_t nameOffset = 0;
  uint32_t subdirCount = 0;
  uint32_t firstSubdir = 0;  // sub-directories are consecutive entries
  uint32_t fileCount = 0;
  uint32_t firstFile = 0;    // a directory's files are consecutive entries
};

// A file of the index: stored in the container (length >= 0, offset into the
// data) or lying outside it (length -1 to -4, offset = name offset of its
// disk path). Code -1 marks a path on the CD-ROM.
struct CFatFile {
  uint32_t nameOffset = 0;
  int32_t length = 0;
  uint32_t offset = 0;
  uint32_t unused = 0;

  bool IsOutside() const { return length < 0; }
};

// One object waiting to load, with the place of its file in the container.
struct CLoadRecord {
  std::optional<std::string> name;  // the object's load name; none for no file
  uint32_t offset = 0;
  CRPObjectRef object;
};

class CFileSystem {
 public:
  // Called between two pieces of a split read.
  using ChunkCallback = void (*)();

  // Pass-through: no tables, no data file, chunk size -1, no callback.
  CFileSystem();
  // The same, then Open.
  CFileSystem(const char* dataName, const char* indexName);
  ~CFileSystem();
  CFileSystem(const CFileSystem&) = delete;
  CFileSystem& operator=(const CFileSystem&) = delete;

  // Opens the container (its data file, and the separate index file when one
  // is named) and reads its index. On success the file system leaves
  // pass-through and returns 1. Any failure, a container already open
  // included, gives error 3 and 0; a damaged index is never used.
  int32_t Open(const char* dataName, const char* indexName);
  // Error 2 and 0 when no container is open; otherwise forgets the
  // container (files handed out keep their own reference to it) and the
  // index and goes back to pass-through.
  int32_t Close();

  // The file entry of a path of directory names and a file name joined by
  // '\', found without regard to case; null when not listed. Error 2 when no
  // index is loaded, error 4 for a null or empty path or one that begins
  // with '\'.
  const CFatFile* Lookup(const char* path);
  // A new open file for the name: from the disk in pass-through, for a name
  // the container does not list and for an entry that lies outside it (its
  // disk path); else the entry's byte range of the container. Null, with
  // error 3, when it can be opened neither way.
  std::unique_ptr<CDataFile> OpenFile(const char* name);
  // In pass-through the name itself with code 0. Otherwise the disk path of
  // an entry that lies outside the container, with its code (-1 to -4);
  // nothing for a stored or unlisted file.
  std::optional<std::string> MapName(const char* name, int32_t& code);
  // Fills each record's offset with its stored file's data offset (0 for
  // files outside the container, unlisted or without a name) and sorts the
  // records by it, ascending.
  void SortByOffset(std::span<CLoadRecord> records);
  // -1 turns splitting off.
  void SetChunkReading(int32_t chunkSize, ChunkCallback callback);

  bool IsPassThrough() const { return m_passThrough; }
  int32_t GetLastError() const { return m_lastError; }
  int32_t GetChunkSize() const { return m_chunkSize; }
  ChunkCallback GetChunkCallback() const { return m_chunkCallback; }
  uint32_t GetDataStart() const { return m_dataStart; }
  const std::vector<CFatDirectory>& Directories() const { return m_directories; }
  const std::vector<CFatFile>& Files() const { return m_files; }
  // The zero-terminated name at an offset of the name table (offsets of a
  // loaded index are all checked).
  const char* NameAt(uint32_t offset) const { return m_names.data() + offset; }

 private:
  // Reads and checks the index; error 5 and 0 on any failure.
  int32_t ReadIndex(const CDiskHandle& data, const CDiskHandle* index);
  // Every offset, range and name of the index lies inside its tables and
  // every stored file inside the data.
  bool IndexIsSound() const;
  bool NameIsSound(uint32_t offset) const;
  void ReleaseIndex();

  std::vector<CFatDirectory> m_directories;
  std::vector<CFatFile> m_files;
  std::vector<char> m_names;
  std::shared_ptr<CDiskHandle> m_data;
  bool m_passThrough = true;
  int32_t m_lastError = kFileErrNone;
  uint32_t m_dataStart = 0;
  uint64_t m_dataSize = 0;  // bytes of stored data after the "FSto" type
  int32_t m_chunkSize = -1;
  ChunkCallback m_chunkCallback = nullptr;
};

// The current file system. At start-up (and whenever no container made by
// OPENBIGFILE is current) it is a program-wide instance in pass-through.
CFileSystem& CurrentFileSystem();
// Makes a file system current; null makes the start-up instance current
// again. The file system it replaces, when it is not the start-up instance,
// is closed and deleted (files handed out from it keep working). Returns the
// serial number of this installation.
uint32_t InstallFileSystem(std::unique_ptr<CFileSystem> fileSystem);
// The serial number of the current installation: it changes with every
// InstallFileSystem, so an owner can tell whether its file system is still
// the current one.
uint32_t CurrentFileSystemSerial();
// Back to the start-up instance, closed, with chunk reading off (shutdown
// and tests).
void ResetFileSystems();

// The disk path to use for a name that must be a real file. A name that
// begins with the install folder is kept; otherwise MapName of the current
// file system: nothing for a stored or unlisted file, else its disk path,
// whose drive letter becomes the CD-ROM drive letter for code -1.
std::optional<std::string> MapToDiskName(const char* name);
