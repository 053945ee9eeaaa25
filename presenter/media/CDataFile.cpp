/*
 * Opens host files for reading through the drive map and reads them with positioned reads, so
 * several CDataFile objects can share one descriptor. A CDataFile holds a window (start, length)
 * onto a shared CDiskHandle and a 32-bit position inside that window. OpenDisk or Attach opens it,
 * Seek and Read move within it, and Close drops its share of the handle. Every CDataFile call sets
 * m_lastError, and a success resets it to none.
 */
#include "CDataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "CFileSystem.h"
#include "RPStrings.h"
#include "win/drives.h"

CDiskHandle::~CDiskHandle() {
  if (m_fd >= 0) close(m_fd);
}

std::shared_ptr<CDiskHandle> CDiskHandle::OpenRead(const char* dosName) {
  // A null or empty name fails before the drive map is asked.
  if (dosName == nullptr || *dosName == '\0') return nullptr;
  // Names are Windows-1252 bytes; the host's file names are UTF-8.
  std::string hostPath;
  // Translate fails for a name outside the drive roots; DescribeOpenFailure gives the reason
  // separately.
  if (!zwin::DriveMap::Get().Translate(Cp1252ToUtf8(dosName), hostPath)) return nullptr;
  return OpenHostRead(hostPath);
}

std::shared_ptr<CDiskHandle> CDiskHandle::OpenHostRead(const std::string& hostPath) {
  if (hostPath.empty()) return nullptr;
  // O_CLOEXEC keeps the descriptor out of child processes.
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Folders and other non-regular files are closed and refused, so a handle always refers to a
  // regular file at the time it was opened.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  return std::make_shared<CDiskHandle>(fd);
}

std::string CDiskHandle::DescribeHostOpenFailure(const std::string& hostPath) {
  if (hostPath.empty()) return "no file named";
  struct stat st {};
  // The same checks are tried in order (existence, regular file, read permission), and the errno
  // of stat or access gives the text.
  if (stat(hostPath.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "not found (" + hostPath + ")";
    return "unreadable (" + hostPath + ": " + std::strerror(errno) + ")";
  }
  if (!S_ISREG(st.st_mode)) return "unreadable (" + hostPath + " is not a file)";
  if (access(hostPath.c_str(), R_OK) != 0)
    return "unreadable (" + hostPath + ": " + std::strerror(errno) + ")";
  // Every check passed and the open still failed, so no further reason is known.
  return "unreadable (" + hostPath + ")";
}

std::string CDiskHandle::DescribeOpenFailure(const char* dosName) {
  if (dosName == nullptr || *dosName == '\0') return "no file named";
  const std::string name = Cp1252ToUtf8(dosName);
  std::string hostPath;
  zwin::DriveMap& drives = zwin::DriveMap::Get();
  // The text comes from the drive map only when translation fails: a drive letter the map lacks, a
  // relative name while the current folder is on no drive, or otherwise a path that leaves the
  // roots.
  if (!drives.Translate(name, hostPath)) {
    zwin::DriveMap::Drive drive;
    if (name.size() >= 2 && name[1] == ':' && !drives.Find(AsciiToUpper(name[0]), drive))
      return std::string("on no drive of the drive map (") + AsciiToUpper(name[0]) + ":)";
    if (name.size() < 2 || name[1] != ':') {
      if (zwin::CurrentDosDirectory().empty()) return "outside the drive roots (the current folder lies on no drive)";
    }
    return "outside the drive roots";
  }
  return DescribeHostOpenFailure(hostPath);
}

int64_t CDiskHandle::Size() const {
  struct stat st {};
  // fstat is asked on each call, so the result is the file's size now.
  if (fstat(m_fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

int64_t CDiskHandle::ReadAt(uint64_t offset, void* buffer, size_t count) const {
  size_t done = 0;
  while (done < count) {
    // pread at offset + done leaves the descriptor's file position alone, so sharers of the handle
    // do not disturb one another; an interrupted call is retried.
    ssize_t n = pread(m_fd, static_cast<char*>(buffer) + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // An error after some bytes gives the partial count; -1 only when nothing was read.
    if (n < 0) return done > 0 ? static_cast<int64_t>(done) : -1;
    // 0 means end of file, so the count may be less than asked.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

int32_t CDataFile::OpenDisk(const char* dosName) {
  if (m_state == kOpen) {
    m_lastError = kFileErrAlreadyOpen;
    return 0;
  }
  std::shared_ptr<CDiskHandle> handle = CDiskHandle::OpenRead(dosName);
  if (!handle) {
    m_lastError = kFileErrCantOpen;
    return 0;
  }
  // A length of -1 attaches to the whole file.
  return Attach(std::move(handle), 0, -1);
}

int32_t CDataFile::Attach(std::shared_ptr<CDiskHandle> handle, uint32_t start, int64_t length) {
  if (m_state == kOpen) {
    m_lastError = kFileErrAlreadyOpen;
    return 0;
  }
  // A null handle is treated like an unreadable size and gives the range error.
  const int64_t size = handle ? handle->Size() : -1;
  if (size < 0) {
    m_lastError = kFileErrRange;
    return 0;
  }
  if (length < 0) {
    if (size > UINT32_MAX) {
      m_lastError = kFileErrRange;
      return 0;
    }
    length = size;
  } else if (length > UINT32_MAX || static_cast<int64_t>(start) + length > size) {
    m_lastError = kFileErrRange;
    return 0;
  }
  // The state changes only after every check, so a failed Attach leaves the object as it was.
  m_handle = std::move(handle);
  m_start = start;
  m_length = static_cast<uint32_t>(length);
  m_position = 0;
  m_state = kOpen;
  m_lastError = kFileErrNone;
  return 1;
}

int32_t CDataFile::Close() {
  if (m_state != kOpen) {
    m_lastError = kFileErrNotOpen;
    return 0;
  }
  // Other holders of the handle keep the descriptor open.
  m_handle.reset();
  m_state = kClosed;
  m_lastError = kFileErrNone;
  return 1;
}

int32_t CDataFile::Seek(int32_t offset, int32_t origin) {
  if (m_state != kOpen) {
    m_lastError = kFileErrNotOpen;
    return -1;
  }
  // Any origin other than 1 or 2 counts from the start.
  int64_t base = origin == 1 ? m_position : origin == 2 ? m_length : 0;
  // The position is a 32-bit number; one before the start wraps to a value
  // past the end, where reads fail.
  m_position = static_cast<uint32_t>(base + offset);
  m_lastError = kFileErrNone;
  return static_cast<int32_t>(m_position);
}

uint32_t CDataFile::Read(void* buffer, uint32_t n) {
  if (m_state != kOpen) {
    m_lastError = kFileErrNotOpen;
    return 0;
  }
  if (m_position >= m_length) {
    m_lastError = kFileErrEndOfFile;
    return 0;
  }
  // m_length - m_position cannot underflow, because the test above ensures position < length.
  const uint32_t wanted = std::min(n, m_length - m_position);
  // The chunk settings are taken once: the callback may not change them, but
  // nothing here relies on that.
  const int32_t chunk = CurrentFileSystem().GetChunkSize();
  const CFileSystem::ChunkCallback callback = CurrentFileSystem().GetChunkCallback();
  const uint64_t at = static_cast<uint64_t>(m_start) + m_position;
  uint32_t done = 0;
  // A chunk size of 0 or less reads everything in one call.
  if (chunk <= 0) {
    int64_t got = m_handle->ReadAt(at, buffer, wanted);
    // A failed read counts as 0 bytes.
    done = got > 0 ? static_cast<uint32_t>(got) : 0;
  } else {
    while (done < wanted) {
      const uint32_t piece = std::min<uint32_t>(static_cast<uint32_t>(chunk), wanted - done);
      int64_t got = m_handle->ReadAt(at + done, static_cast<char*>(buffer) + done, piece);
      if (got > 0) done += static_cast<uint32_t>(got);
      if (got != piece) break;  // a failed or short read ends with what was read
      // The callback runs between pieces, never after the last one: 10 bytes with chunk 4 are read
      // as 4, 4 and 2, with two calls.
      if (done < wanted && callback != nullptr) callback();
    }
  }
  // The position moves by the bytes actually read, which may be fewer than wanted.
  m_position += done;
  m_lastError = kFileErrNone;
  return done;
}
