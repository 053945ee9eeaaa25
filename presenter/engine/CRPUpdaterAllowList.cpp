/*
 * Decides whether a host file may be taken by comparing the SHA-256 digest of its contents with a
 * set of digests read from a configuration file. Load must run first. It refuses the list file
 * unless it is owned by this user or root, has no group or other write bit, fits kMaxFileBytes,
 * and its resolved path lies outside every drive root. It then keeps the first word of each line
 * as a lower-case digest. Allows turns a DOS path into a host path, and AllowsHost checks the
 * file's type and access, hashes it with FileDigest and looks the digest up. The path override is
 * one static value shared by every instance.
 */
#include "CRPUpdaterAllowList.h"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "RPHostFiles.h"
#include "win/system.h"

namespace {
// A function-local static, so every instance shares one override and it exists before first use;
// empty selects the default path.
std::string& OverridePath() {
  static std::string path;
  return path;
}

// The canonical form of an existing host path; empty when it cannot be had.
std::string Canonical(const std::string& path) {
  // realpath with a null buffer returns memory that must be freed, hence std::free as the deleter;
  // a path that does not exist gives null and so an empty string.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

bool IsWithin(const std::string& path, const std::string& root) {
  // Every absolute path lies under "/", and the prefix test below would wrongly demand a second
  // slash after the root.
  if (root == "/") return true;
  // The '/' after the prefix keeps sibling names out: with root "/data", "/data/x" passes, but
  // "/database" fails because index 5 holds 'b'.
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

bool InsideAnyDrive(const std::string& canonicalPath) {
  for (const zwin::DriveMap::Drive& drive : zwin::DriveMap::Get().Drives())
    if (IsWithin(canonicalPath, drive.root)) return true;
  return false;
}

bool IsHexDigest(const std::string& word) {
  if (word.size() != 64) return false;
  for (char c : word)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

std::string LowerHex(std::string word) {
  for (char& c : word)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  return word;
}

}  // namespace

std::string CRPUpdaterAllowList::Path() {
  if (!OverridePath().empty()) return OverridePath();
  return zwin::SystemConfig::ConfigRoot() + "/updater-sha256.txt";
}

void CRPUpdaterAllowList::SetPath(const std::string& hostPath) { OverridePath() = hostPath; }

bool CRPUpdaterAllowList::Load() {
  m_digests.clear();
  const std::string path = Path();
  struct stat info {};
  const int fd = OpenRegularFile(path, true, info);
  if (fd < 0) return false;
  // Each refusal only clears ok, so the descriptor is still closed below before returning.
  bool ok = (info.st_uid == getuid() || info.st_uid == 0) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
            static_cast<uint64_t>(info.st_size) <= kMaxFileBytes;
  // A list inside a drive could be written by a script's file commands.
  const std::string canonical = Canonical(path);
  // A path that cannot be resolved refuses the list as surely as one inside a drive.
  ok = ok && !canonical.empty() && !InsideAnyDrive(canonical);
  std::string text;
  ok = ok && ReadOpenFile(fd, static_cast<size_t>(info.st_size), text);
  close(fd);
  if (!ok) return false;

  size_t at = 0;
  while (at < text.size()) {
    // CR and LF both end a line; a CRLF pair yields an empty line between them, which the blank
    // test below skips.
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    const size_t wordEnd = line.find_first_of(" \t", first);
    // Only the first word counts, so "digest  name" lines work; a first word that is not exactly
    // 64 hex digits is skipped.
    std::string word = line.substr(first, wordEnd == std::string::npos ? std::string::npos : wordEnd - first);
    // Stored lower-case so Contains matches FileDigest's lower-case output whatever case the file
    // used.
    if (IsHexDigest(word)) m_digests.insert(LowerHex(word));
  }
  // True even when no digest was found; the empty set then makes Allows and AllowsHost refuse
  // every file.
  return true;
}

std::string CRPUpdaterAllowList::FileDigest(const std::string& hostPath) {
  struct stat info {};
  const int fd = OpenRegularFile(hostPath, true, info);
  if (fd < 0) return std::string();
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // The size limit is checked from stat before hashing starts, so an oversized file is never read.
  bool ok = context && static_cast<uint64_t>(info.st_size) <= kMaxDigestBytes &&
            EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
  std::vector<unsigned char> buffer(1 << 16);
  while (ok) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n == 0) break;
    // A read error or a failed update stops the loop with ok false; EOF (0) ends it normally.
    if (n < 0 || EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(n)) != 1) ok = false;
  }
  close(fd);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The context is finalised only when every chunk was hashed; SHA-256 gives 32 bytes, hence 64
  // hex digits.
  if (!ok || EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return std::string();
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble first: byte 0xA7 becomes "a7".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

bool CRPUpdaterAllowList::Allows(const std::string& dosPath, bool needWrite) const {
  if (m_digests.empty()) return false;
  std::string host;
  // A DOS path that maps to no drive is refused before any host file is touched.
  if (!zwin::DriveMap::Get().Translate(dosPath, host, false)) return false;
  return AllowsHost(host, needWrite);
}

bool CRPUpdaterAllowList::AllowsHost(const std::string& host, bool needWrite) const {
  if (m_digests.empty()) return false;
  struct stat info {};
  // lstat does not follow links, so a symbolic link fails S_ISREG even when it points to a listed
  // file.
  if (lstat(host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (access(host.c_str(), needWrite ? (R_OK | W_OK) : R_OK) != 0) return false;
  // An unreadable file yields an empty digest, which never matches because only 64-digit words are
  // stored.
  return Contains(FileDigest(host));
}

bool CRPUpdaterAllowList::LiesInside(const std::string& hostPath, const std::string& hostFolder) {
  const std::string path = Canonical(hostPath);
  const std::string folder = Canonical(hostFolder);
  // Both sides are resolved first, so links and ".." cannot lead outside; a side that cannot be
  // resolved gives false.
  return !path.empty() && !folder.empty() && IsWithin(path, folder);
}
