/*
 * Implements the private helpers declared in SystemInternal.h: ASCII case folding and comparison,
 * a 64-bit byte hash, environment and home folder lookup, PATH search, folder creation, whole-file
 * reading and atomic writing, line splitting, Win32-style text copy-out, and host path splitting
 * and containment tests. The functions keep no shared state, and failures come back as false or an
 * empty result.
 */
#include "SystemInternal.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zwin::detail {

// Only 'A' to 'Z' are folded; every other byte, including those above 127, passes unchanged, so
// non-ASCII text compares byte for byte.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

uint64_t Fnv1a64(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  // Each byte is XORed in before the multiply, the FNV-1a order; unsigned char keeps bytes above
  // 127 from sign-extending.
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeDirectory() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  struct passwd pw {};
  struct passwd* res = nullptr;
  char buf[4096];
  // The password entry of the real user id is used when HOME is unset or empty, and /tmp when that
  // lookup fails too.
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &res) == 0 && res && res->pw_dir) return res->pw_dir;
  return "/tmp";
}

std::string FindInPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return name;
  std::string path = Env("PATH");
  size_t start = 0;
  // The <= bound lets a trailing colon or an empty PATH yield one last empty entry, which the
  // relative-entry check then skips.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    start = end + 1;
    if (dir.empty() || dir[0] != '/') continue;  // relative entries are ignored
    std::string full = dir + "/" + name;
    struct stat st {};
    if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0) return full;
  }
  return std::string();
}

bool MakeDirectories(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = ParentOf(path);
  // Recursion stops at the first existing ancestor, at "." for a relative path, or where the
  // parent equals the path ("/"); "a/b" creates "a" and then "a/b".
  if (parent != path && parent != "." && !MakeDirectories(parent, mode)) return false;
  if (mkdir(path.c_str(), mode) == 0) return true;
  // Another process may create the folder between the stat and mkdir; EEXIST counts as success
  // only when the entry is a folder.
  return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteFileAtomic(const std::string& path, std::string_view data, unsigned mode) {
  std::string folder = ParentOf(path);
  // The temporary file sits in the target's folder so the rename stays on one file system; for
  // "log.txt" it is "./.log.txt.XXXXXX".
  std::string tmpl = folder + "/." + BaseNameOf(path) + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // fchmod sets the requested mode, where mkostemp alone creates the file with mode 0600.
  bool ok = fchmod(fd, mode) == 0;
  size_t done = 0;
  while (ok && done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure so the loop cannot spin forever.
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && rename(name.data(), path.c_str()) != 0) ok = false;
  // On any failure the temporary file is removed and the target is left as it was.
  if (!ok) unlink(name.data());
  return ok;
}

bool ReadSmallFile(const std::string& path, size_t maxBytes, std::string& out) {
  out.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // fstat on the open descriptor checks the same file that is read, and the size limit is tested
  // before any memory is reserved.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxBytes) {
    close(fd);
    return false;
  }
  out.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  bool ok = true;
  while (done < out.size()) {
    ssize_t n = read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;  // the file shrank meanwhile
    done += static_cast<size_t>(n);
  }
  // A file that shrank during the read still succeeds with the shorter contents.
  out.resize(done);
  close(fd);
  return ok;
}

// The views point into text, which must outlive them; a final line ending adds no empty line, so
// "a\r\nb\n" gives "a" and "b", "a\n\nb" gives "a", "" and "b", and empty text gives no lines.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    pos = end + 1;
  }
  return lines;
}

uint32_t CopyOutText(const std::string& text, char* buffer, uint32_t size) {
  // Example: "abc" with size 3 returns 4 and copies nothing; with size 4 it copies four bytes and
  // returns 3.
  if (!buffer || size < text.size() + 1) return static_cast<uint32_t>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<uint32_t>(text.size());
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // Examples: "/usr" gives "/", "a/b/c" gives "a/b", "name" gives ".".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsWithin(const std::string& path, const std::string& root) {
  // Root "/" needs its own case, because the general test would require a second slash right after
  // it.
  if (root == "/") return !path.empty() && path[0] == '/';
  if (path.size() < root.size() || path.compare(0, root.size(), root) != 0) return false;
  // The boundary check keeps "/home/ab" from counting as inside "/home/a".
  return path.size() == root.size() || path[root.size()] == '/';
}

bool CanonicalPath(const std::string& path, std::string& out) {
  char buf[PATH_MAX];
  if (!realpath(path.c_str(), buf)) return false;
  out = buf;
  return true;
}

}  // namespace zwin::detail
