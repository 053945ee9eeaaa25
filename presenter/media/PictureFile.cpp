/*
 * Implements the picture file interface over borrowed memory and over the file system's data
 * files, with a replaceable opener and a helper that reads a whole file. Both kinds of file seek
 * by the same rule: a target below zero or above the signed 32-bit range is refused, and the
 * position stays as it was.
 */
#include "PictureFile.h"

#include <cstring>
#include <limits>

#include "CFileSystem.h"

namespace {

// The position a seek asks for, or -1 when it lies before the start or past
// what 32 bits hold.
int64_t SeekTarget(int64_t position, int64_t length, int32_t offset, int32_t origin) {
  // Any origin other than 0, 1 or 2 gives base -1, and the seek is refused. For example, position
  // 100 with offset -150 from origin 1 gives target -50, which is refused too.
  int64_t base = origin == 0 ? 0 : origin == 1 ? position : origin == 2 ? length : -1;
  if (base < 0) return -1;
  int64_t target = base + offset;
  if (target < 0 || target > std::numeric_limits<int32_t>::max()) return -1;
  return target;
}

RPPictureOpener& Opener() {
  static RPPictureOpener opener;
  return opener;
}

}  // namespace

// The size is clamped to the largest int32_t, so every position fits the int32_t that Seek
// returns.
CMemoryPictureFile::CMemoryPictureFile(const uint8_t* data, size_t size)
    : m_data(data),
      m_size(static_cast<uint32_t>(std::min<size_t>(size, std::numeric_limits<int32_t>::max()))) {}

int32_t CMemoryPictureFile::Seek(int32_t offset, int32_t origin) {
  int64_t target = SeekTarget(m_position, m_size, offset, origin);
  if (target < 0) return -1;
  m_position = static_cast<uint32_t>(target);
  return static_cast<int32_t>(m_position);
}

uint32_t CMemoryPictureFile::Read(void* buffer, uint32_t count) {
  // Seeking past the end is allowed; reads from there give 0 bytes.
  if (m_position >= m_size || buffer == nullptr) return 0;
  uint32_t n = std::min(count, m_size - m_position);
  std::memcpy(buffer, m_data + m_position, n);
  m_position += n;
  return n;
}

int32_t CDataFilePicture::Seek(int32_t offset, int32_t origin) {
  int64_t target = SeekTarget(m_file->GetPosition(), m_file->GetLength(), offset, origin);
  if (target < 0) return -1;
  // The data file is given an absolute target, so relative and end-based seeks are resolved here
  // from its current position and length.
  return m_file->Seek(static_cast<int32_t>(target), 0);
}

void SetPictureOpener(RPPictureOpener opener) { Opener() = std::move(opener); }

std::unique_ptr<IRPPictureFile> OpenPictureFile(const char* name) {
  if (name == nullptr) return nullptr;
  if (Opener()) return Opener()(name);
  std::unique_ptr<CDataFile> file = CurrentFileSystem().OpenFile(name);
  if (!file) return nullptr;
  return std::make_unique<CDataFilePicture>(std::move(file));
}

bool ReadWholePictureFile(IRPPictureFile& file, uint32_t maxBytes, std::vector<uint8_t>* bytes) {
  uint32_t length = file.GetLength();
  // The length check comes first, so an oversized file is refused before any seek or allocation.
  if (length > maxBytes || file.Seek(0, 0) != 0) return false;
  bytes->resize(length);
  // A zero-length file succeeds without a read call.
  return length == 0 || file.Read(bytes->data(), length) == length;
}
