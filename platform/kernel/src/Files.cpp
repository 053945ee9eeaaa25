// File and folder calls over POSIX file descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "PathInternal.h"
#include "win/kernel.h"

namespace {
// Owns one descriptor. It is closed when the last shared_ptr to the object goes away, whether that
// is the handle table's or a caller's.
class FileObject : public ZwinKernelObject {
 public:
  explicit FileObject(int fd) : m_fd(fd) {}
  ~FileObject() override { ::close(m_fd); }
  int Fd() const { return m_fd; }

 private:
  int m_fd;
};

std::shared_ptr<FileObject> FileFromHandle(HANDLE handle) {
  auto file = ZwinKernelObjectAs<FileObject>(handle);
  // Also fails for a handle of another kernel object type, not only for an unknown one.
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

BOOL FailWithErrno() {
  SetLastError(ZwinErrorFromErrno(errno));
  return FALSE;
}

// A missing name is ERROR_FILE_NOT_FOUND, as the original platform tells
// them apart, only when its folder exists; else ERROR_PATH_NOT_FOUND.
BOOL FailWithErrno(const std::string& path) {
  int error = errno;
  if (error == ENOENT) {
    size_t split = path.rfind('/');
    // The folder is derived from the path, for example "/a/b.txt" → "/a", "b.txt" → ".", "/b" →
    // "/".
    std::string folder = split == std::string::npos ? "." : split == 0 ? "/" : path.substr(0, split);
    struct stat st{};
    bool folderExists = ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    SetLastError(folderExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  SetLastError(ZwinErrorFromErrno(error));
  return FALSE;
}

// Translates a name from data; false with the last error set when refused.
bool Translate(LPCSTR name, std::string& path) {
  return ZwinTranslatePath(name, path, kZwinPathData);
}

int OpenFlags(DWORD access, DWORD disposition, bool& ok) {
  // Access with neither GENERIC_READ nor GENERIC_WRITE still opens read-only.
  ok = true;
  int flags = O_CLOEXEC;
  bool read = access & GENERIC_READ;
  bool write = access & GENERIC_WRITE;
  flags |= write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY;
  switch (disposition) {
    case CREATE_NEW: return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
    case OPEN_EXISTING: return flags;
    case OPEN_ALWAYS: return flags | O_CREAT;
    // Truncating needs write access, so TRUNCATE_EXISTING without GENERIC_WRITE is refused as a
    // parameter error.
    case TRUNCATE_EXISTING: return write ? flags | O_TRUNC : (ok = false, flags);
    default: ok = false; return flags;
  }
}
}  // namespace

// The share mode, flags/attributes and template handle are unnamed and ignored.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD, HANDLE) {
  std::string path;
  if (!Translate(name, path)) return INVALID_HANDLE_VALUE;
  bool ok = false;
  int flags = OpenFlags(access, disposition, ok);
  if (!ok) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  struct stat before{};
  bool existed = ::stat(path.c_str(), &before) == 0;
  // A folder is refused up front with ERROR_ACCESS_DENIED rather than being opened as a
  // descriptor.
  if (existed && S_ISDIR(before.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // The mode 0666 is reduced by the process umask and only matters when the file is created.
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    if (errno == EEXIST) {
      SetLastError(ERROR_FILE_EXISTS);
    } else {
      FailWithErrno(path);
    }
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = ZwinCreateKernelHandle(std::make_shared<FileObject>(fd));
  if (!handle) return INVALID_HANDLE_VALUE;  // the object closed the descriptor
  // A successful create or open still sets ERROR_ALREADY_EXISTS when CREATE_ALWAYS or OPEN_ALWAYS
  // found the file already there. `existed` was taken before the open.
  bool reportsExisting = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
  SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

namespace {
// Moves up to `count` bytes with `io` (read or write on the descriptor),
// going on after short transfers and interruptions, stopping at the end.
template <class Io>
BOOL Transfer(HANDLE handle, bool hasBuffer, DWORD count, LPDWORD done, LPOVERLAPPED overlapped, Io io) {
  // *done is zeroed first, so it is defined on every failure path.
  if (done) *done = 0;
  // Overlapped I/O is refused. A null buffer is allowed only with a count of 0.
  if (overlapped || (!hasBuffer && count)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto file = FileFromHandle(handle);
  if (!file) return FALSE;
  DWORD total = 0;
  while (total < count) {
    ssize_t n = io(file->Fd(), total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // On an error the bytes already moved are still reported.
      if (done) *done = total;
      return FailWithErrno();
    }
    // A read of 0 (end of file) stops the loop and still succeeds, with *done below `count`.
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  if (done) *done = total;
  return TRUE;
}
}  // namespace

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED overlapped) {
  return Transfer(handle, buffer != nullptr, count, read, overlapped, [buffer](int fd, DWORD at, DWORD n) {
    return ::read(fd, static_cast<char*>(buffer) + at, n);
  });
}

BOOL WriteFile(HANDLE handle, LPCVOID data, DWORD count, LPDWORD written, LPOVERLAPPED overlapped) {
  return Transfer(handle, data != nullptr, count, written, overlapped, [data](int fd, DWORD at, DWORD n) {
    return ::write(fd, static_cast<const char*>(data) + at, n);
  });
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
  auto file = FileFromHandle(handle);
  struct stat st{};
  if (!file || ::fstat(file->Fd(), &st) != 0) {
    // Without a file object, FileFromHandle has already set ERROR_INVALID_HANDLE.
    if (file) FailWithErrno();
    return INVALID_FILE_SIZE;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  // A 5 GiB file gives a high part of 1 and returns 0x40000000. The last error is set to success
  // because a valid low part can equal INVALID_FILE_SIZE.
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LPLONG distanceHigh, DWORD method) {
  auto file = FileFromHandle(handle);
  if (!file) return INVALID_SET_FILE_POINTER;
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR
             : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // With a high part the two halves form one 64-bit offset: distance -1 with a high part of 0
  // moves 4294967295 bytes. Without one, -1 is sign-extended and moves back a single byte.
  int64_t offset = distanceHigh
      ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                             static_cast<uint32_t>(distance))
      : static_cast<int64_t>(distance);
  off_t position = ::lseek(file->Fd(), static_cast<off_t>(offset), whence);
  if (position < 0) {
    // lseek reports EINVAL for a resulting position before the start, which maps to
    // ERROR_NEGATIVE_SEEK.
    SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ZwinErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  uint64_t result = static_cast<uint64_t>(position);
  if (distanceHigh) *distanceHigh = static_cast<LONG>(result >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(result);
}

BOOL DeleteFileA(LPCSTR name) {
  std::string path;
  if (!Translate(name, path)) return FALSE;
  struct stat st{};
  // lstat is used so that a symbolic link to a folder is removed as a link rather than refused.
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return ::unlink(path.c_str()) == 0 ? TRUE : FailWithErrno(path);
}

BOOL CopyFileA(LPCSTR source, LPCSTR target, BOOL failIfExists) {
  std::string from;
  std::string to;
  if (!Translate(source, from) || !Translate(target, to)) return FALSE;
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return FailWithErrno(from);
  struct stat st{};
  if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(in);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // With failIfExists an existing target fails through O_EXCL; otherwise the target is truncated.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
  int out = ::open(to.c_str(), flags, st.st_mode & 07777);
  if (out < 0) {
    int error = errno;
    ::close(in);
    errno = error;
    if (error == EEXIST) {
      SetLastError(ERROR_FILE_EXISTS);
      return FALSE;
    }
    return FailWithErrno(to);
  }
  // The copy goes through a 64 KiB buffer on the stack, and the inner loop retries short and
  // interrupted writes.
  char buffer[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) ok = false;
      else done += w;
    }
    if (!ok) break;
  }
  // errno is saved before the close calls can change it.
  int error = errno;
  ::close(in);
  // A failed close of the target counts as a failed copy, unless an earlier error is already
  // recorded.
  if (::close(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    SetLastError(ZwinErrorFromErrno(error));
    return FALSE;
  }
  ::fchmodat(AT_FDCWD, to.c_str(), st.st_mode & 07777, 0);
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR name) {
  std::string path;
  if (!Translate(name, path)) return INVALID_FILE_ATTRIBUTES;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    FailWithErrno(path);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  // Read-only is derived from the owner write bit alone.
  return (st.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

BOOL SetFileAttributesA(LPCSTR name, DWORD attributes) {
  std::string path;
  if (!Translate(name, path)) return FALSE;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return FailWithErrno(path);
  mode_t mode = st.st_mode & 07777;
  // Setting read-only clears every write bit; clearing it adds back only the owner's.
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
  return ::chmod(path.c_str(), mode) == 0 ? TRUE : FailWithErrno();
}

BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES) {
  std::string path;
  if (!Translate(name, path)) return FALSE;
  if (::mkdir(path.c_str(), 0777) == 0) return TRUE;
  if (errno == EEXIST) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  return FailWithErrno(path);
}

BOOL RemoveDirectoryA(LPCSTR name) {
  std::string path;
  if (!Translate(name, path)) return FALSE;
  if (::rmdir(path.c_str()) == 0) return TRUE;
  // POSIX allows either errno for a folder that is not empty.
  if (errno == ENOTEMPTY || errno == EEXIST) {
    SetLastError(ERROR_DIR_NOT_EMPTY);
    return FALSE;
  }
  return FailWithErrno(path);
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  char path[4096];
  if (!::getcwd(path, sizeof(path))) {
    FailWithErrno();
    return 0;
  }
  DWORD length = static_cast<DWORD>(std::strlen(path));
  // `size` counts the terminator. When it is too small, the size needed with the terminator is
  // returned. The path returned is this system's own, not a translated drive path.
  if (!buffer || size <= length) return length + 1;
  std::memcpy(buffer, path, length + 1);
  return length;
}

BOOL SetCurrentDirectoryA(LPCSTR name) {
  std::string path;
  if (!Translate(name, path)) return FALSE;
  if (::chdir(path.c_str()) != 0) return FailWithErrno(path);
  // The current drive changes only when the name begins with a letter and a colon, and only after
  // chdir succeeded. A relative name keeps the drive it had.
  if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') ZwinSetCurrentDrive(name[0]);
  return TRUE;
}
