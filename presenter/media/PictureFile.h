// Where the picture loaders read their bytes: an open file with a position,
// as the program's file classes give it (seek, read, length). Pictures come
// from disk files, from byte ranges of a resource container, or from memory
// (resource bytes already read); the loaders see only this interface.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CDataFile.h"

class IRPPictureFile {
 public:
  virtual ~IRPPictureFile() = default;
  // origin 0 from the start, 1 from the position, 2 from the end. Returns
  // the new position, or -1 (and the position is unchanged) when it would
  // lie before the start.
  virtual int32_t Seek(int32_t offset, int32_t origin) = 0;
  // Reads up to count bytes at the position and moves on by as much; fewer
  // at the end of the file, 0 past it.
  virtual uint32_t Read(void* buffer, uint32_t count) = 0;
  virtual uint32_t GetLength() const = 0;
};

// A picture held in memory. The bytes are borrowed: they must outlive the
// file object.
class CMemoryPictureFile : public IRPPictureFile {
 public:
  CMemoryPictureFile(const uint8_t* data, size_t size);
  int32_t Seek(int32_t offset, int32_t origin) override;
  uint32_t Read(void* buffer, uint32_t count) override;
  uint32_t GetLength() const override { return m_size; }

 private:
  const uint8_t* m_data;
  uint32_t m_size;
  uint32_t m_position = 0;
};

// A file of the current file system: a disk file or a byte range of the
// open resource container.
class CDataFilePicture : public IRPPictureFile {
 public:
  explicit CDataFilePicture(std::unique_ptr<CDataFile> file) : m_file(std::move(file)) {}
  int32_t Seek(int32_t offset, int32_t origin) override;
  uint32_t Read(void* buffer, uint32_t count) override { return m_file->Read(buffer, count); }
  uint32_t GetLength() const override { return m_file->GetLength(); }

 private:
  std::unique_ptr<CDataFile> m_file;
};

// Opens a picture by the name a script gives. The default asks the current
// file system (the open resource container, then the disk); tests and tools
// may install another opener. Null restores the default.
using RPPictureOpener = std::function<std::unique_ptr<IRPPictureFile>(const char* name)>;
void SetPictureOpener(RPPictureOpener opener);
// Null for a null name or a file that cannot be opened.
std::unique_ptr<IRPPictureFile> OpenPictureFile(const char* name);

// Reads the whole file from its start; false when the file is larger than
// maxBytes or a read comes back short.
bool ReadWholePictureFile(IRPPictureFile& file, uint32_t maxBytes, std::vector<uint8_t>* bytes);
