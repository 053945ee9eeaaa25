/*
 * Reads RIFF files chunk by chunk from a file of the current file system. Descend reads a header
 * at m_position and pushes the chunk on m_open, Read pulls data from that position, and Ascend
 * pops the innermost chunk and moves past its padded data. Each read seeks to m_position first, so
 * the position is kept here rather than in the file; Open closes first, and Close empties the
 * file, the position and the stack.
 */
#include "CRiffReader.h"

#include <cstdint>
#include <string_view>

#include "CDataFile.h"
#include "CFileSystem.h"
#include "RPStrings.h"

CRiffReader::CRiffReader() = default;

CRiffReader::~CRiffReader() = default;

bool CRiffReader::Open(const char* name) {
  Close();
  if (name == nullptr) return false;
  m_file = CurrentFileSystem().OpenFile(name);
  return m_file != nullptr;
}

void CRiffReader::Close() {
  if (m_file) m_file->Close();
  m_file.reset();
  m_position = 0;
  m_open.clear();
}

uint32_t CRiffReader::Remaining() const {
  if (!m_file || m_position >= m_file->GetLength()) return 0;
  return m_file->GetLength() - m_position;
}

bool CRiffReader::ReadExact(void* buffer, uint32_t count) { return Read(buffer, count) == 0; }

int32_t CRiffReader::Read(void* buffer, uint32_t count) {
  // The seek takes a signed 32-bit offset, so a position past INT32_MAX counts as a failed read.
  // The position advances by the bytes actually read, short reads included.
  if (!m_file || m_position > static_cast<uint32_t>(INT32_MAX)) return 1;
  if (count == 0) return 0;
  m_file->Seek(static_cast<int32_t>(m_position), 0);
  const uint32_t got = m_file->Read(buffer, count);
  m_position += got;
  return got == count ? 0 : 1;
}

// When a step fails, nothing is pushed but the bytes already read stay consumed, so m_position no
// longer points at the header. Sizes are little-endian: the bytes 10 00 00 00 give 16.
int32_t CRiffReader::Descend(const char* wanted, uint32_t& size) {
  if (m_open.size() >= kMaxDepth) return kErrTooDeep;
  COpenChunk chunk;
  chunk.start = m_position;
  char name[4];
  if (!ReadExact(name, 4)) return kErrReadName;
  const std::string_view wantedName(wanted, 4);
  uint8_t bytes[4];
  if (EqualsNoCase(std::string_view(name, 4), "RIFF")) {
    if (!ReadExact(bytes, 4)) return kErrReadSize;
    size = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    char form[4];
    if (!ReadExact(form, 4)) return kErrReadForm;
    if (!EqualsNoCase(std::string_view(form, 4), wantedName)) return kErrWrongForm;
    chunk.headerLength = 12;
  } else {
    if (!EqualsNoCase(std::string_view(name, 4), wantedName)) return kErrWrongName;
    if (!ReadExact(bytes, 4)) return kErrReadSize;
    size = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    chunk.headerLength = 8;
  }
  // An odd size is padded to the next even one (a size of 0xFFFFFFFF stays
  // as it is rather than wrapping to 0).
  chunk.paddedLength = (size & 1u) != 0 && size != UINT32_MAX ? size + 1 : size;
  m_open.push_back(chunk);
  return kOk;
}

void CRiffReader::Ascend() {
  if (m_open.empty()) return;
  const COpenChunk chunk = m_open.back();
  m_open.pop_back();
  // The end of a form lies where a chunk's would: its size counts from the
  // byte after the size field.
  const uint64_t end = uint64_t{chunk.start} + 8 + chunk.paddedLength;
  // Example: a chunk starting at 12 with a size of 7 pads to 8 and ends at 12 + 8 + 8 = 28. The
  // sum is taken in 64 bits and clamped to UINT32_MAX.
  m_position = end > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(end);
}
