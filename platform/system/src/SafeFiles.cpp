/*
 * Carries out file and folder operations named by DOS paths on the host file system. Each public
 * function first translates its paths through the drive map, then checks the kind of entry with
 * lstat or fstatat so that a symbolic link is judged as itself, and only then acts on the host
 * path. Tree walks hold a descriptor for each folder and reach names inside it with the *at calls
 * and O_NOFOLLOW, bounded by a depth limit. File copies write a temporary file beside the
 * destination and rename it into place. Folder removal and folder moves are refused for the
 * folders IsProtectedFolder reports.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "SystemInternal.h"
#include "win/drives.h"
#include "win/files.h"
#include "win/shell.h"
#include "win/sysconfig.h"

using namespace zwin;

// Maps stat data to Windows-style attribute bits. A link reports only the reparse-point bit, a
// folder gets the directory bit and anything else the archive bit. Read-only is added when the
// owner lacks write permission, so a regular file with mode 0444 gives archive plus read-only.
uint32_t zwin::detail::AttributesOf(const struct ::stat& st) {
  if (S_ISLNK(st.st_mode)) return kAttributeReparsePoint;
  DWORD a = S_ISDIR(st.st_mode) ? kAttributeDirectory : kAttributeArchive;
  if (!(st.st_mode & S_IWUSR)) a |= kAttributeReadOnly;
  return a;
}

namespace zwin {
namespace {

// The tree walks fail once depth passes this value; depth is 0 at the top folder, so 65 levels are
// walked.
constexpr int kMaxTreeDepth = 64;

// Used for copy sources, folder creation and attribute reads; removals, renames and attribute
// changes use TranslateEntry.
bool Translate(std::string_view dos, std::string& host) { return DriveMap::Get().Translate(dos, host); }
// For operations on an entry itself, which never follow a link in its place.
bool TranslateEntry(std::string_view dos, std::string& host) { return DriveMap::Get().Translate(dos, host, false); }

// Copies an open regular file to dest through a temporary file in dest's
// folder and a rename, so that dest is replaced whole (a link in its place is
// replaced, not followed).
bool CopyOpenFile(int srcFd, const std::string& dest) {
  struct stat st {};
  // Only regular files are copied; a folder, device or FIFO fails before any temporary file
  // exists.
  if (fstat(srcFd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The hidden temporary name sits in dest's own folder so that the final rename stays on one file
  // system. For example, /a/b.txt gives /a/.b.txt.XXXXXX, and mkostemp replaces the six X's.
  std::string tmpl = detail::ParentOf(dest) + "/." + detail::BaseNameOf(dest) + ".XXXXXX";
  // mkostemp edits the template in place, so it needs a writable, NUL-terminated buffer.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int out = mkostemp(name.data(), O_CLOEXEC);
  if (out < 0) return false;
  // fchmod ignores the umask: the copy gets 0644 plus the source's execute bits, so a 0755 source
  // gives 0755 and a 0600 source gives 0644.
  bool ok = fchmod(out, 0644 | (st.st_mode & 0111)) == 0;
  char buf[65536];
  off_t offset = 0;
  while (ok) {
    // pread reads at an explicit offset, so the copy starts at byte 0 whatever the descriptor's
    // position and leaves that position unchanged.
    ssize_t n = pread(srcFd, buf, sizeof buf, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    offset += n;
    // write may take fewer bytes than asked, so the rest of the chunk is retried until done
    // reaches n; a zero or failed write ends the copy.
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ok = false;
      else done += w;
    }
  }
  // close can report a delayed write error, so its failure fails the copy too.
  if (close(out) != 0) ok = false;
  // rename swaps dest in one step, so readers see either the old file or the complete copy.
  if (ok && rename(name.data(), dest.c_str()) != 0) ok = false;
  // On any failure the temporary file is removed and dest is left untouched.
  if (!ok) unlink(name.data());
  return ok;
}

// Unlike the tree copy, open follows a link at src. The descriptor is closed on every path.
bool CopyHostFile(const std::string& src, const std::string& dest) {
  int fd = open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = CopyOpenFile(fd, dest);
  close(fd);
  return ok;
}

// Names of a folder in the order the platform lists them.
bool ListFolder(int dirFd, std::vector<std::string>& names) {
  // closedir closes the descriptor that fdopendir took over, so a duplicate is handed over and the
  // caller's dirFd stays open.
  int dup = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  if (dup < 0) return false;
  DIR* d = fdopendir(dup);
  if (!d) {
    close(dup);
    return false;
  }
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  }
  closedir(d);
  return true;
}

// Deletes everything inside the open folder dirFd, depth first, but not dirFd itself. Subfolders
// are opened relative to their parent with O_NOFOLLOW and emptied before unlinkat removes them.
// The first failure stops the walk, and whatever was already deleted stays deleted.
bool EmptyFolderAt(int dirFd, int depth) {
  if (depth > kMaxTreeDepth) return false;
  std::vector<std::string> names;
  // All names are gathered before anything is deleted, so the deletions never run against an open
  // directory stream.
  if (!ListFolder(dirFd, names)) return false;
  for (const std::string& name : names) {
    struct stat st {};
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
      int sub = openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) return false;
      bool ok = EmptyFolderAt(sub, depth + 1);
      close(sub);
      if (!ok || unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) return false;
    } else if (unlinkat(dirFd, name.c_str(), 0) != 0) {  // files and links alike
      return false;
    }
  }
  return true;
}

// A link to a folder gives false, because lstat reports the link itself.
bool IsRealFolder(const std::string& host) {
  struct stat st {};
  return lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies the contents of the open folder srcFd into the existing host folder dest, creating
// subfolders with mode 0755. Links are logged and skipped, and devices and FIFOs are passed over
// silently. A folder that already exists is merged into, and an existing file is replaced through
// CopyOpenFile's rename.
bool CopyTreeAt(int srcFd, const std::string& dest, int depth) {
  if (depth > kMaxTreeDepth) return false;
  std::vector<std::string> names;
  if (!ListFolder(srcFd, names)) return false;
  for (const std::string& name : names) {
    struct stat st {};
    if (fstatat(srcFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    std::string target = dest + "/" + name;
    if (S_ISLNK(st.st_mode)) {
      SystemConfig::Log("copy: link skipped: " + target);
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      // EEXIST is accepted only when the existing entry is a real folder, so a file or link at
      // that name stops the copy instead of being written through.
      if (mkdir(target.c_str(), 0755) != 0 && !(errno == EEXIST && IsRealFolder(target))) return false;
      int sub = openat(srcFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) return false;
      bool ok = CopyTreeAt(sub, target, depth + 1);
      close(sub);
      if (!ok) return false;
    } else if (S_ISREG(st.st_mode)) {
      int fd = openat(srcFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) return false;
      bool ok = CopyOpenFile(fd, target);
      close(fd);
      if (!ok) return false;
    }
  }
  return true;
}

}  // namespace

// Reports whether the canonical folder is a drive root, the Windows folder or a folder holding it,
// exactly the system folder, or the working directory or a folder holding it. A path that cannot
// be canonicalized counts as unprotected. WindowsFolderHost creates the Windows and SYSTEM folders
// as it runs, so this check may create them.
bool IsProtectedFolder(const std::string& hostFolder) {
  std::string canonical;
  if (!detail::CanonicalPath(hostFolder, canonical)) return false;
  if (DriveMap::Get().IsDriveRoot(canonical)) return true;
  std::string windows, system, cwd;
  if (detail::CanonicalPath(WindowsFolderHost(), windows) && detail::IsWithin(windows, canonical)) return true;
  if (detail::CanonicalPath(SystemFolderHost(), system) && system == canonical) return true;
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) && detail::CanonicalPath(buf, cwd) && detail::IsWithin(cwd, canonical);
}

bool CreateDirectoryTree(std::string_view dosFolder) {
  std::string host;
  if (dosFolder.empty() || !DriveMap::Get().Translate(dosFolder, host)) return false;
  // Every missing folder is created from the drive root down; the translator
  // has already confined the path, so only names below the root are made.
  std::string path;
  // Scanning starts at index 1 so the leading slash does not give an empty prefix: /d/a/b tries
  // /d, then /d/a, then /d/a/b.
  size_t start = 1;
  while (true) {
    size_t slash = host.find('/', start);
    path = host.substr(0, slash);
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  struct stat st {};
  // EEXIST was tolerated at every level, so this final check decides the result: a file at the
  // full path gives false.
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveDirectoryTree(std::string_view dosFolder) {
  std::string host;
  if (dosFolder.empty() || !TranslateEntry(dosFolder, host) || !IsRealFolder(host)) return false;
  if (IsProtectedFolder(host)) {
    SystemConfig::Log("remove folder refused: " + host);
    return false;
  }
  // The folder is emptied through a descriptor opened without following links, and only then
  // removed by path.
  int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = EmptyFolderAt(fd, 0);
  close(fd);
  return ok && rmdir(host.c_str()) == 0;
}

// Copies the contents of the source folder into an existing destination folder. The copy is
// refused when the destination canonically lies within the source, because the walk would then
// reach its own output.
bool CopyDirectoryTree(std::string_view dosDestination, std::string_view dosSource) {
  std::string dest, src, destCanonical, srcCanonical;
  if (!DriveMap::Get().Translate(dosDestination, dest) || !DriveMap::Get().Translate(dosSource, src)) return false;
  if (!IsRealFolder(dest) || !IsRealFolder(src)) return false;
  if (!detail::CanonicalPath(dest, destCanonical) || !detail::CanonicalPath(src, srcCanonical) ||
      detail::IsWithin(destCanonical, srcCanonical))
    return false;
  int fd = open(src.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // The canonical destination is used, so the target paths built under it contain no links from
  // the translated path.
  bool ok = CopyTreeAt(fd, destCanonical, 0);
  close(fd);
  return ok;
}

std::string SearchDrivesForFile(std::string_view fileName, const std::vector<UINT>& driveTypes, int maxDepth,
                                size_t maxEntries) {
  // The name must be a single path component: a separator, a colon or an embedded NUL (the view
  // covers four characters) rejects it, as do '.' and '..'.
  if (fileName.empty() || fileName == "." || fileName == ".." ||
      fileName.find_first_of(std::string_view("\\/:\0", 4)) != std::string_view::npos)
    return std::string();
  // visited counts every entry examined across all drives; once it exceeds maxEntries the search
  // stops.
  size_t visited = 0;
  std::string found;
  // Depth first in sorted order: the folder's files first, then its folders.
  auto search = [&](auto&& self, const std::string& folder, int depth) -> bool {
    // A drive root or subfolder that is a link fails to open here and is skipped.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<std::string> names;
    // A listing failure is not checked; whatever names were gathered are still searched.
    ListFolder(fd, names);
    // Sorting makes the result independent of directory order: of 'A.TXT' and 'a.txt' in one
    // folder, 'A.TXT' wins.
    std::sort(names.begin(), names.end());
    std::vector<std::string> folders;
    for (const std::string& name : names) {
      if (++visited > maxEntries) break;
      struct stat st {};
      if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(st.st_mode)) folders.push_back(name);
      else if (S_ISREG(st.st_mode) && detail::EqualsNoCase(name, fileName)) {
        found = folder + "/" + name;
        break;
      }
    }
    close(fd);
    if (!found.empty()) return true;
    // depth is 0 at the drive root, so a maxDepth of 0 searches only the root's own files.
    if (depth >= maxDepth) return false;
    for (const std::string& sub : folders) {
      if (visited > maxEntries) return false;
      if (self(self, folder + "/" + sub, depth + 1)) return true;
    }
    return false;
  };
  for (const DriveMap::Drive& drive : DriveMap::Get().Drives()) {
    if (std::find(driveTypes.begin(), driveTypes.end(), drive.type) == driveTypes.end()) continue;
    // Drives are tried in DriveMap order, and the first match ends the search.
    if (search(search, drive.root, 0)) break;
  }
  std::string dos;
  // A match that cannot be mapped back to a DOS path gives an empty string.
  return !found.empty() && DriveMap::Get().ToDos(found, dos) ? dos : std::string();
}

bool SafeCopyFile(std::string_view dosSource, std::string_view dosTarget, bool failIfExists) {
  std::string src, dest;
  if (!Translate(dosSource, src) || !TranslateEntry(dosTarget, dest)) return false;
  struct stat st {};
  // An existing folder always refuses the copy. Any other existing entry, a link included, refuses
  // it only with failIfExists; otherwise the rename replaces it.
  if (lstat(dest.c_str(), &st) == 0 && (failIfExists || S_ISDIR(st.st_mode))) return false;
  return CopyHostFile(src, dest);
}

bool SafeMoveFile(std::string_view dosSource, std::string_view dosTarget) {
  std::string src, dest;
  if (!TranslateEntry(dosSource, src) || !TranslateEntry(dosTarget, dest)) return false;
  struct stat st {};
  // The target must not exist, not even as a dangling link. Because only the source lstat
  // succeeded, st now describes the source.
  if (lstat(dest.c_str(), &st) == 0 || lstat(src.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode) && IsProtectedFolder(src)) return false;
  if (rename(src.c_str(), dest.c_str()) == 0) return true;
  // Across file systems rename fails with EXDEV, and only a regular file is then moved by copy and
  // unlink; folders and links fail.
  if (errno != EXDEV || !S_ISREG(st.st_mode)) return false;
  // If unlink fails, the copy stays at the target and false is returned.
  return CopyHostFile(src, dest) && unlink(src.c_str()) == 0;
}

bool SafeDeleteFile(std::string_view dosFile) {
  std::string host;
  struct stat st {};
  // A link is deleted itself, never its target; folders are refused.
  if (!TranslateEntry(dosFile, host) || lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return unlink(host.c_str()) == 0;
}

bool SafeCreateDirectory(std::string_view dosFolder) {
  std::string host;
  // mkdir applies the umask to 0755, and it fails when the parent is missing or the name exists.
  return Translate(dosFolder, host) && mkdir(host.c_str(), 0755) == 0;
}

bool SafeRemoveDirectory(std::string_view dosFolder) {
  std::string host;
  // Only an empty, real, unprotected folder is removed; rmdir fails while entries remain.
  if (!TranslateEntry(dosFolder, host) || !IsRealFolder(host) || IsProtectedFolder(host)) return false;
  return rmdir(host.c_str()) == 0;
}

bool SafeSetAttributes(std::string_view dosFile, DWORD attributes) {
  std::string host;
  struct stat st {};
  if (!TranslateEntry(dosFile, host) || lstat(host.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
  // Folders are accepted and left unchanged.
  if (S_ISDIR(st.st_mode)) return true;  // read-only folders mean nothing here either
  mode_t mode = st.st_mode & 07777;
  // Setting read-only clears every write bit; clearing it restores only the owner's. For example,
  // 0664 becomes 0444, and clearing it again gives 0644.
  mode = (attributes & kAttributeReadOnly) ? (mode & ~0222) : (mode | S_IWUSR);
  return chmod(host.c_str(), mode) == 0;
}

DWORD SafeGetAttributes(std::string_view dosFile) {
  std::string host;
  struct stat st {};
  // stat follows links, so a link reports its target's attributes and never the reparse-point bit.
  if (!Translate(dosFile, host) || stat(host.c_str(), &st) != 0) return kInvalidAttributes;
  return detail::AttributesOf(st);
}

}  // namespace zwin
