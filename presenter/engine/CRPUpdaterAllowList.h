// The files the product's updater may run or rename. The updater folder is
// where downloaded program files are dropped, and this platform has no code
// signatures to check them by; so a file there is taken only when the
// SHA-256 digest of its contents is listed in the allow-list, a file of the
// user's configuration that scripts cannot write. Without that file nothing
// is taken: the updater commands fail closed.
//
// The file holds one digest per line (64 hexadecimal digits, optionally
// followed by blanks and a file name, as sha256sum writes them); empty lines
// and lines starting with '#' are skipped.
#pragma once

#include <set>
#include <string>

class CRPUpdaterAllowList {
 public:
  static constexpr size_t kMaxFileBytes = 1u << 20;
  static constexpr uint64_t kMaxDigestBytes = uint64_t{1} << 32;

  // The configuration folder's "updater-sha256.txt", unless SetPath chose
  // another file (an empty path restores the default).
  static std::string Path();
  static void SetPath(const std::string& hostPath);

  // Reads the list. False, with an empty list, when the file is missing or
  // refused: it must be a regular file (not a link) owned by this user or by
  // root, writable by nobody else, and lie outside every drive root.
  bool Load();
  bool Contains(const std::string& digest) const { return m_digests.count(digest) != 0; }
  size_t Size() const { return m_digests.size(); }

  // The SHA-256 digest of a host file in lower-case hexadecimal; empty when
  // the file cannot be read, is no regular file or is larger than
  // kMaxDigestBytes.
  static std::string FileDigest(const std::string& hostPath);

  // True when the DOS file exists on a drive, is a regular file (not a
  // link) that this user may read (and write, when asked), and its digest is
  // on the list.
  bool Allows(const std::string& dosPath, bool needWrite) const;
  // The same for a host path.
  bool AllowsHost(const std::string& hostPath, bool needWrite) const;

  // True when the existing host path, with every link resolved, lies inside
  // the existing host folder (or is that folder).
  static bool LiesInside(const std::string& hostPath, const std::string& hostFolder);

 private:
  std::set<std::string> m_digests;
};
