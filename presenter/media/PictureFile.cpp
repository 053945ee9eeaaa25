#include "PictureFile.h"

#include <sys/stat.h>

#include <cstring>
#include <limits>

#include "win/paths.h"

namespace {

// The position a seek asks for, or -1 when it lies before the start or past
// what 32 bits hold.
int64_t SeekTarget(int64_t position, int64_t length, int32_t offset, int32_t origin) {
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
  if (m_position >= m_size || buffer == nullptr) return 0;
  uint32_t n = std::min(count, m_size - m_position);
  std::memcpy(buffer, m_data + m_position, n);
  m_position += n;
  return n;
}

std::unique_ptr<CDiskPictureFile> CDiskPictureFile::Open(const char* dosName) {
  if (dosName == nullptr) return nullptr;
  FILE* file = ZwinFOpen(dosName, "rbe");
  if (file == nullptr) return nullptr;
  struct stat st {};
  if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size > std::numeric_limits<int32_t>::max()) {
    std::fclose(file);
    return nullptr;
  }
  return std::unique_ptr<CDiskPictureFile>(new CDiskPictureFile(file, static_cast<uint32_t>(st.st_size)));
}

CDiskPictureFile::~CDiskPictureFile() { std::fclose(m_file); }

int32_t CDiskPictureFile::Seek(int32_t offset, int32_t origin) {
  int64_t target = SeekTarget(m_position, m_length, offset, origin);
  if (target < 0 || fseeko(m_file, static_cast<off_t>(target), SEEK_SET) != 0) return -1;
  m_position = static_cast<uint32_t>(target);
  return static_cast<int32_t>(m_position);
}

uint32_t CDiskPictureFile::Read(void* buffer, uint32_t count) {
  if (buffer == nullptr || m_position >= m_length) return 0;
  size_t n = std::fread(buffer, 1, std::min(count, m_length - m_position), m_file);
  m_position += static_cast<uint32_t>(n);
  return static_cast<uint32_t>(n);
}

void SetPictureOpener(RPPictureOpener opener) { Opener() = std::move(opener); }

std::unique_ptr<IRPPictureFile> OpenPictureFile(const char* name) {
  if (name == nullptr) return nullptr;
  if (Opener()) return Opener()(name);
  return CDiskPictureFile::Open(name);
}

bool ReadWholePictureFile(IRPPictureFile& file, uint32_t maxBytes, std::vector<uint8_t>* bytes) {
  uint32_t length = file.GetLength();
  if (length > maxBytes || file.Seek(0, 0) != 0) return false;
  bytes->resize(length);
  return length == 0 || file.Read(bytes->data(), length) == length;
}
