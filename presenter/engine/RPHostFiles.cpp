/*
 * Opens a host file only if it is a regular file, optionally refusing a final symbolic link, then
 * reads a given number of bytes from its start, such as the st_size that OpenRegularFile fills in.
 */
#include "RPHostFiles.h"

#include <fcntl.h>
#include <unistd.h>

int OpenRegularFile(const std::string& hostPath, bool noFollow, struct stat& info) {
  const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
  if (fd < 0) return -1;
  // The type is checked on the opened descriptor, so the file tested is the same one that is later
  // read.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool ReadOpenFile(int fd, size_t size, std::string& text) {
  text.resize(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, text.data() + done, size - done, static_cast<off_t>(done));
    // A zero-byte read means the file ended before size bytes were read, so that counts as a
    // failure like an error; pread also leaves the file offset unmoved.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}
