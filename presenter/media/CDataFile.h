// One opened file of the presentation program: a whole disk file, or a byte
// range of a resource container's data file. Every reader (scripts, pictures,
// sprites, resource files, sounds, fonts) gets its bytes through one of these,
// handed out by the current file system (CFileSystem).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Last-error codes of the file classes; callers choose the text they show.
enum : int32_t {
  kFileErrNone = 0,
  kFileErrAlreadyOpen = 1,  // CDataFile: already open
  kFileErrNotOpen = 2,      // not open; CFileSystem: no container / no index
  kFileErrCantOpen = 3,     // the file (or container) cannot be opened or found
  kFileErrRange = 4,        // bad byte range, or a bad name
  kFileErrState = 5,        // bad state; CFileSystem: the index cannot be read
  kFileErrNoMemory = 6,
  kFileErrEndOfFile = 7,    // a read at or past the end
};

// An open disk file, shared by everything that reads from it. The descriptor
// is closed when the last user lets go, so a file handed out of a container
// keeps reading from the right file after the container is closed or
// replaced, and never from a descriptor number the system has reused.
class CDiskHandle {
 public:
  explicit CDiskHandle(int fd) : m_fd(fd) {}
  ~CDiskHandle();
  CDiskHandle(const CDiskHandle&) = delete;
  CDiskHandle& operator=(const CDiskHandle&) = delete;

  // Opens a file that a script or a container names, for reading. The name
  // is a DOS path (Windows-1252) confined to the drive roots of the drive
  // map; a name that leaves them, a folder or a missing file gives null.
  static std::shared_ptr<CDiskHandle> OpenRead(const char* dosName);
  // Opens a path of this system (absolute, or relative to the current
  // folder) as it stands, outside the drive map: for names the person who
  // runs the program gives. A folder or a missing file gives null.
  static std::shared_ptr<CDiskHandle> OpenHostRead(const std::string& hostPath);
  // Why OpenRead (or OpenHostRead) gives null for the name: "not found",
  // "outside the drive roots", "unreadable (...)", with the path of this
  // system it stands for where there is one.
  static std::string DescribeOpenFailure(const char* dosName);
  static std::string DescribeHostOpenFailure(const std::string& hostPath);

  int Fd() const { return m_fd; }
  // The file's size in bytes, or -1.
  int64_t Size() const;
  // Reads up to count bytes at the offset without moving any shared file
  // position; fewer at the end of the file, -1 on error.
  int64_t ReadAt(uint64_t offset, void* buffer, size_t count) const;

 private:
  int m_fd;
};

class CDataFile {
 public:
  // Closed, no error.
  CDataFile() = default;
  CDataFile(const CDataFile&) = delete;
  CDataFile& operator=(const CDataFile&) = delete;

  // Opens the disk file for reading and attaches to the whole of it;
  // error 3 when it cannot be opened.
  int32_t OpenDisk(const char* dosName);
  // Attaches to a byte range of an open file: error 1 when this file is
  // open; error 4 when the file's size cannot be read, the length is not -1
  // and start + length lies past the end, or a whole file (-1) is larger than
  // 32 bits can count. Returns 1 on success.
  int32_t Attach(std::shared_ptr<CDiskHandle> handle, uint32_t start, int64_t length);
  // Error 2 when it is not open; returns 1.
  int32_t Close();
  // origin 0 from the start, 1 from the position, 2 from the end. Sets and
  // returns the position; error 2 and -1 when not open. Positions outside
  // the file are kept: a later read fails or returns less.
  int32_t Seek(int32_t offset, int32_t origin);
  // Reads min(n, length - position) bytes at the position; error 2 and 0 when
  // not open, error 7 and 0 when the position is at or past the length. With
  // a chunk size set on the current file system the bytes come in pieces
  // with its chunk callback called between two of them. Returns the number
  // read; the position moves on by as much.
  uint32_t Read(void* buffer, uint32_t n);

  bool IsOpen() const { return m_state == kOpen; }
  uint32_t GetLength() const { return m_length; }
  uint32_t GetPosition() const { return m_position; }
  uint32_t GetStart() const { return m_start; }
  int32_t GetLastError() const { return m_lastError; }
  const std::shared_ptr<CDiskHandle>& Handle() const { return m_handle; }

 private:
  enum : int32_t { kOpen = 0, kClosed = 1 };

  std::shared_ptr<CDiskHandle> m_handle;
  uint32_t m_start = 0;
  uint32_t m_length = 0;
  uint32_t m_position = 0;
  int32_t m_state = kClosed;
  int32_t m_lastError = kFileErrNone;
};
