// A small reader of RIFF files for the bitmap fonts: it descends into a form
// or a chunk of an expected name (names compared without regard to case),
// reads its data and ascends to the byte after it. The file is opened
// through the current file system, so it may lie in a resource container.
// At most kMaxDepth chunks are open at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CDataFile;

class CRiffReader {
 public:
  static constexpr size_t kMaxDepth = 10;

  // Results of Descend.
  enum : int32_t {
    kOk = 0,
    kErrReadName = 1,   // the four name bytes could not be read
    kErrWrongName = 2,  // a chunk of another name
    kErrReadSize = 3,   // the size could not be read
    kErrReadForm = 4,   // the form type could not be read
    kErrWrongForm = 5,  // a form of another type
    kErrTooDeep = 6,    // kMaxDepth chunks are open already
  };

  CRiffReader();
  ~CRiffReader();
  CRiffReader(const CRiffReader&) = delete;
  CRiffReader& operator=(const CRiffReader&) = delete;

  // Opens the file and empties the chunk stack; false when it cannot be
  // opened.
  bool Open(const char* name);
  void Close();
  bool IsOpen() const { return m_file != nullptr; }

  // Reads a chunk header at the current position: "RIFF" with its size and
  // a form type that must be the wanted name, or a chunk that must have the
  // wanted name. The size read goes to size; the chunk is then open.
  int32_t Descend(const char* wanted, uint32_t& size);
  // Reads count bytes: 0, or 1 when fewer came.
  int32_t Read(void* buffer, uint32_t count);
  // Moves to the first byte after the innermost open chunk (its data padded
  // to an even length) and closes it.
  void Ascend();

  uint32_t Position() const { return m_position; }
  size_t Depth() const { return m_open.size(); }
  // The bytes of the file from the current position to its end.
  uint32_t Remaining() const;

 private:
  struct COpenChunk {
    uint32_t start = 0;
    uint32_t paddedLength = 0;
    uint32_t headerLength = 0;
  };
  bool ReadExact(void* buffer, uint32_t count);

  std::unique_ptr<CDataFile> m_file;
  uint32_t m_position = 0;
  std::vector<COpenChunk> m_open;
};
