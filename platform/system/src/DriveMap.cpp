/*
 * Maps drive letters to host folders, translates DOS paths to host paths and back, and answers the
 * Win32 drive queries from that map. One DriveMap, created on first Get, loads its defaults: D: at
 * the start folder as a CD-ROM, C: under the data root, then ZWIN_DRIVE_<letter> variables with an
 * optional _TYPE. Each change also hands the roots to the kernel's path translator through
 * ZwinSetDriveRoot. Every method takes lock_ and first loads the defaults if nothing has been
 * loaded. Translate matches existing names without regard to case and refuses paths that climb
 * above the drive root or leave it through a link.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "SystemInternal.h"
#include "win/drives.h"
#include "win/paths.h"
#include "win/sysconfig.h"

namespace zwin {
namespace {

// Translate refuses longer DOS paths before it takes the lock.
constexpr size_t kMaxDosPath = 4096;

bool IsSep(char c) { return c == '\\' || c == '/'; }

// 0 means "not a letter", and callers treat that as no drive; for example 'c' gives 'C' and '1'
// gives 0.
char UpperLetter(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return (c >= 'A' && c <= 'Z') ? c : 0;
}

// Compared in lower case, so "CDROM" and "cd" both give DRIVE_CDROM; any unknown text falls back
// to DRIVE_FIXED.
UINT TypeFromText(const std::string& t) {
  std::string s = detail::LowerAscii(t);
  if (s == "cdrom" || s == "cd") return DRIVE_CDROM;
  if (s == "removable") return DRIVE_REMOVABLE;
  if (s == "remote") return DRIVE_REMOTE;
  if (s == "ramdisk") return DRIVE_RAMDISK;
  return DRIVE_FIXED;
}

// Canonical, so that IsWithin tests against the canonical drive roots match; the raw getcwd text
// when that fails, and empty when getcwd fails.
std::string CurrentFolder() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return std::string();
  std::string cwd;
  return detail::CanonicalPath(buf, cwd) ? cwd : std::string(buf);
}

// The entry of folder dir whose name equals name without regard to ASCII
// case; the exact name is preferred, then the first match in sorted order so
// that the answer does not depend on the listing order.
bool FindNoCase(const std::string& dir, const std::string& name, std::string& found) {
  // An exact match is found with a single lstat and no folder scan; lstat also counts a dangling
  // link as present.
  struct stat st {};
  if (lstat((dir + "/" + name).c_str(), &st) == 0) {
    found = name;
    return true;
  }
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = readdir(d)) {
    std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    // Example: for "Readme.txt" both "readme.TXT" and "README.txt" match, and the byte-wise
    // smaller "README.txt" wins.
    if (detail::EqualsNoCase(entry, name) && (!any || entry < found)) {
      found = entry;
      any = true;
    }
  }
  closedir(d);
  return any;
}

}  // namespace

DriveMap& DriveMap::Get() {
  // The static initialiser runs once even with concurrent first callers; the map is never deleted,
  // so it stays usable at exit.
  static DriveMap* map = [] {
    auto* m = new DriveMap;  // lives until exit
    std::lock_guard<std::mutex> g(m->lock_);
    m->LoadDefaultsLocked();
    return m;
  }();
  return *map;
}

// The kernel's path translator gets the same root for every letter of the
// map, so that files opened through it and through the map agree; a letter
// that leaves the map gets the kernel's default back.
void DriveMap::PublishLocked(const std::vector<Drive>& before) {
  // Letters that were mapped before but are gone now are reset with nullptr, before the current
  // roots are sent.
  for (const Drive& d : before) {
    bool kept = std::any_of(drives_.begin(), drives_.end(), [&d](const Drive& n) { return n.letter == d.letter; });
    if (!kept) ZwinSetDriveRoot(d.letter, nullptr);
  }
  for (const Drive& d : drives_) ZwinSetDriveRoot(d.letter, d.root.c_str());
}

void DriveMap::LoadDefaultsLocked() {
  // The old list is kept so that PublishLocked can unmap letters the new load drops.
  std::vector<Drive> before = drives_;
  loaded_ = true;
  drives_.clear();
  // A root that cannot be made canonical or is not an existing folder is skipped, so the letter
  // keeps any earlier entry from this load or stays unmapped.
  auto setLocked = [this](char letter, const std::string& root, UINT type) {
    std::string canonical;
    if (!detail::CanonicalPath(root, canonical)) return;
    struct stat st {};
    if (stat(canonical.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    drives_.erase(std::remove_if(drives_.begin(), drives_.end(),
                                 [letter](const Drive& d) { return d.letter == letter; }),
                  drives_.end());
    drives_.push_back(Drive{letter, canonical, type});
  };
  // Later settings replace the same letter, so ZWIN_DRIVE_D overrides the start folder and
  // ZWIN_DRIVE_C overrides the data-root C:.
  std::string start = CurrentFolder();
  if (!start.empty()) setLocked('D', start, DRIVE_CDROM);
  std::string dataC = SystemConfig::DataRoot() + "/C";
  // The data-root C: is used only when no ZWIN_DRIVE_C is set and the folder exists or can be
  // created with mode 0700.
  if (detail::Env("ZWIN_DRIVE_C").empty() && detail::MakeDirectories(dataC, 0700))
    setLocked('C', dataC, DRIVE_FIXED);
  for (char l = 'A'; l <= 'Z'; ++l) {
    std::string var = std::string("ZWIN_DRIVE_") + l;
    std::string root = detail::Env(var.c_str());
    if (root.empty()) continue;
    std::string type = detail::Env((var + "_TYPE").c_str());
    // The C: root is created when missing; roots of other letters must already exist or setLocked
    // skips them.
    if (l == 'C') detail::MakeDirectories(root, 0700);
    setLocked(l, root, type.empty() ? (l == 'D' ? DRIVE_CDROM : DRIVE_FIXED) : TypeFromText(type));
  }
  // Kept sorted by letter, so Drives and the drive-string list run from A to Z.
  std::sort(drives_.begin(), drives_.end(), [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
  PublishLocked(before);
}

void DriveMap::Reset() {
  std::lock_guard<std::mutex> g(lock_);
  LoadDefaultsLocked();
}

void DriveMap::Clear() {
  std::lock_guard<std::mutex> g(lock_);
  // loaded_ is set so that a later call does not bring the defaults back lazily.
  std::vector<Drive> before = drives_;
  loaded_ = true;
  drives_.clear();
  PublishLocked(before);
}

bool DriveMap::Set(char letter, const std::string& hostRoot, UINT type) {
  letter = UpperLetter(letter);
  std::string canonical;
  struct stat st {};
  // The root is checked before the lock is taken; a non-letter or a missing folder leaves the map
  // unchanged.
  if (!letter || !detail::CanonicalPath(hostRoot, canonical) || stat(canonical.c_str(), &st) != 0 ||
      !S_ISDIR(st.st_mode))
    return false;
  std::lock_guard<std::mutex> g(lock_);
  // The defaults load first, so a later lazy load cannot wipe this first Set.
  if (!loaded_) LoadDefaultsLocked();
  drives_.erase(std::remove_if(drives_.begin(), drives_.end(), [letter](const Drive& d) { return d.letter == letter; }),
                drives_.end());
  drives_.push_back(Drive{letter, canonical, type});
  std::sort(drives_.begin(), drives_.end(), [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
  ZwinSetDriveRoot(letter, canonical.c_str());
  return true;
}

void DriveMap::Remove(char letter) {
  letter = UpperLetter(letter);
  std::lock_guard<std::mutex> g(lock_);
  if (!loaded_) LoadDefaultsLocked();
  drives_.erase(std::remove_if(drives_.begin(), drives_.end(), [letter](const Drive& d) { return d.letter == letter; }),
                drives_.end());
  ZwinSetDriveRoot(letter, nullptr);
}

std::vector<DriveMap::Drive> DriveMap::Drives() const {
  std::lock_guard<std::mutex> g(lock_);
  // Loading lazily changes the map even behind a const method, hence the const_cast.
  if (!loaded_) const_cast<DriveMap*>(this)->LoadDefaultsLocked();
  return drives_;
}

bool DriveMap::FindLocked(char letter, Drive& out) const {
  letter = UpperLetter(letter);
  for (const Drive& d : drives_)
    if (d.letter == letter) {
      out = d;
      return true;
    }
  return false;
}

bool DriveMap::Find(char letter, Drive& out) const {
  std::lock_guard<std::mutex> g(lock_);
  if (!loaded_) const_cast<DriveMap*>(this)->LoadDefaultsLocked();
  return FindLocked(letter, out);
}

// The longest containing root wins, so with C: at /home/u and D: at /home/u/disc the path
// /home/u/disc/x belongs to D:; on equal roots the later letter wins.
bool DriveMap::DriveOfHostLocked(const std::string& canonicalPath, Drive& out) const {
  size_t best = 0;
  bool found = false;
  for (const Drive& d : drives_) {
    if (detail::IsWithin(canonicalPath, d.root) && d.root.size() >= best) {
      best = d.root.size();
      out = d;
      found = true;
    }
  }
  return found;
}

bool DriveMap::Translate(std::string_view dosPath, std::string& hostPath, bool followLast) const {
  hostPath.clear();
  // An empty path, an overlong one or one with an embedded NUL is refused.
  if (dosPath.empty() || dosPath.size() > kMaxDosPath || dosPath.find('\0') != std::string_view::npos) return false;
  std::lock_guard<std::mutex> g(lock_);
  if (!loaded_) const_cast<DriveMap*>(this)->LoadDefaultsLocked();

  Drive drive;
  std::string cwd = CurrentFolder();
  std::string_view rest = dosPath;
  bool fromRoot;
  // "C:foo" is relative to C:: it starts from the current folder only when that lies on C:, else
  // from the root of C:.
  if (dosPath.size() >= 2 && dosPath[1] == ':' && UpperLetter(dosPath[0])) {
    if (!FindLocked(dosPath[0], drive)) return false;
    rest = dosPath.substr(2);
    fromRoot = !rest.empty() && IsSep(rest[0]);
  } else {
    // UNC paths are refused; a path without a letter uses the drive that holds the current folder
    // and fails when none does.
    if (dosPath.size() >= 2 && IsSep(dosPath[0]) && IsSep(dosPath[1])) return false;  // UNC
    if (!DriveOfHostLocked(cwd, drive)) return false;
    fromRoot = IsSep(dosPath[0]);
  }

  // Names below the root: the current folder's when the path is relative and
  // the current folder lies on that drive, then the path's own names.
  std::vector<std::string> names;
  // Empty names and "." are skipped, so doubled separators collapse; ".." with nothing left to
  // drop fails.
  auto push = [&names](std::string_view name) -> bool {
    if (name.empty() || name == ".") return true;
    if (name == "..") {
      if (names.empty()) return false;  // above the drive root
      names.pop_back();
      return true;
    }
    names.emplace_back(name);
    return true;
  };
  // Example: root /data, current folder /data/games/x, path "..\a": the names become games and x,
  // then ".." drops x, giving /data/games/a.
  if (!fromRoot && detail::IsWithin(cwd, drive.root)) {
    std::string below = cwd.substr(drive.root.size());
    size_t start = 0;
    while (start <= below.size()) {
      size_t end = below.find('/', start);
      if (end == std::string::npos) end = below.size();
      push(std::string_view(below).substr(start, end - start));
      start = end + 1;
    }
  }
  size_t start = 0;
  // start <= size also visits a trailing empty segment, which push skips.
  while (start <= rest.size()) {
    size_t end = start;
    while (end < rest.size() && !IsSep(rest[end])) ++end;
    if (!push(rest.substr(start, end - start))) return false;
    start = end + 1;
  }

  // Match each name without regard to case while the folders exist.
  std::string path = drive.root == "/" ? std::string() : drive.root;
  bool exists = true;
  for (const std::string& name : names) {
    std::string actual = name;
    // Once a folder is missing, the remaining names keep the spelling given, so a path to a file
    // not yet created keeps its case.
    if (exists && !FindNoCase(path.empty() ? "/" : path, name, actual)) exists = false;
    path += "/" + actual;
  }
  if (path.empty()) path = "/";

  // The part that exists may not lead out of the root through a link.
  std::string probe = (followLast || names.empty()) ? path : detail::ParentOf(path);
  struct stat st {};
  while (lstat(probe.c_str(), &st) != 0) {
    std::string parent = detail::ParentOf(probe);
    // When ParentOf returns the same path, nothing on the path exists and the translation fails.
    if (parent == probe) return false;
    probe = parent;
  }
  std::string canonical;
  if (!detail::CanonicalPath(probe, canonical) || !detail::IsWithin(canonical, drive.root)) return false;
  hostPath = path;
  return true;
}

bool DriveMap::ToDos(const std::string& hostPath, std::string& dosPath) const {
  std::string canonical = hostPath;
  std::string resolved;
  // A path that cannot be resolved, for example a missing file, is used as given.
  if (detail::CanonicalPath(hostPath, resolved)) canonical = resolved;
  std::lock_guard<std::mutex> g(lock_);
  if (!loaded_) const_cast<DriveMap*>(this)->LoadDefaultsLocked();
  Drive drive;
  if (!DriveOfHostLocked(canonical, drive)) return false;
  // Example: root /data and host path /data/games/a give "C:\games\a"; the root itself gives
  // "C:\".
  std::string below = canonical.substr(drive.root == "/" ? 0 : drive.root.size());
  dosPath = std::string(1, drive.letter) + ":";
  if (below.empty()) below = "/";
  for (char c : below) dosPath += (c == '/') ? '\\' : c;
  return true;
}

// 0 when the current folder lies on no drive.
char DriveMap::CurrentDrive() const {
  std::string cwd = CurrentFolder();
  std::lock_guard<std::mutex> g(lock_);
  if (!loaded_) const_cast<DriveMap*>(this)->LoadDefaultsLocked();
  Drive drive;
  return DriveOfHostLocked(cwd, drive) ? drive.letter : 0;
}

bool DriveMap::IsDriveRoot(const std::string& hostPath) const {
  std::string canonical;
  if (!detail::CanonicalPath(hostPath, canonical)) return false;
  std::lock_guard<std::mutex> g(lock_);
  if (!loaded_) const_cast<DriveMap*>(this)->LoadDefaultsLocked();
  for (const Drive& d : drives_)
    if (d.root == canonical) return true;
  return false;
}

std::string CurrentDosDirectory() {
  std::string dos;
  return DriveMap::Get().ToDos(CurrentFolder(), dos) ? dos : std::string();
}

bool SetCurrentDosDirectory(std::string_view dosPath) {
  std::string host;
  if (!DriveMap::Get().Translate(dosPath, host)) return false;
  // False when the folder is outside every drive or chdir fails.
  return chdir(host.c_str()) == 0;
}

}  // namespace zwin

namespace {

using zwin::detail::CopyOutText;

// "X:", "X:\" or "X:/" name a drive; NULL names the current one.
bool DriveOfRootText(LPCSTR rootPath, zwin::DriveMap::Drive& drive) {
  char letter;
  if (!rootPath) {
    letter = zwin::DriveMap::Get().CurrentDrive();
  } else {
    size_t n = std::strlen(rootPath);
    // Accepts "C:", "c:\" and "C:/"; longer text such as "C:\x" is refused.
    if (n < 2 || n > 3 || rootPath[1] != ':' || (n == 3 && rootPath[2] != '\\' && rootPath[2] != '/')) return false;
    letter = rootPath[0];
  }
  // A zero letter (no current drive) fails here; Find uppercases the letter.
  return letter && zwin::DriveMap::Get().Find(letter, drive);
}

bool FolderSpace(const std::string& hostPath, uint64_t& freeToCaller, uint64_t& total, uint64_t& totalFree) {
  struct statvfs vfs {};
  if (statvfs(hostPath.c_str(), &vfs) != 0) return false;
  // f_frsize is the unit of the block counts; when it is 0, f_bsize is used instead.
  uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  freeToCaller = static_cast<uint64_t>(vfs.f_bavail) * unit;
  total = static_cast<uint64_t>(vfs.f_blocks) * unit;
  totalFree = static_cast<uint64_t>(vfs.f_bfree) * unit;
  return true;
}

// Saturates at 0xFFFFFFFF instead of wrapping.
DWORD Clamp32(uint64_t v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(v); }

}  // namespace

DWORD GetLogicalDrives() {
  DWORD mask = 0;
  // Bit 0 is A:, bit 2 is C:.
  for (const auto& d : zwin::DriveMap::Get().Drives()) mask |= 1u << (d.letter - 'A');
  return mask;
}

// Example with C: and D:: the list "C:\", NUL, "D:\", NUL is 8 bytes and needs a buffer of 9;
// success returns 8.
DWORD GetLogicalDriveStringsA(DWORD bufferLength, LPSTR buffer) {
  std::string all;
  for (const auto& d : zwin::DriveMap::Get().Drives()) {
    all += d.letter;
    all += ":\\";
    all += '\0';
  }
  // The list ends with a second terminator; the result counts neither it
  // nor, when the buffer is too small, anything but the size needed.
  if (!buffer || bufferLength < all.size() + 1) return static_cast<DWORD>(all.size() + 1);
  std::memcpy(buffer, all.data(), all.size());
  buffer[all.size()] = '\0';
  return static_cast<DWORD>(all.size());
}

UINT GetDriveTypeA(LPCSTR rootPath) {
  zwin::DriveMap::Drive drive;
  return DriveOfRootText(rootPath, drive) ? drive.type : DRIVE_NO_ROOT_DIR;
}

BOOL GetDiskFreeSpaceA(LPCSTR rootPath, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector, LPDWORD freeClusters,
                       LPDWORD totalClusters) {
  zwin::DriveMap::Drive drive;
  uint64_t avail = 0, total = 0, totalFree = 0;
  if (!DriveOfRootText(rootPath, drive) || !FolderSpace(drive.root, avail, total, totalFree)) return FALSE;
  // Clusters of 8 sectors of 512 bytes; counts beyond 32 bits are clamped.
  constexpr uint64_t kCluster = 4096;
  if (sectorsPerCluster) *sectorsPerCluster = 8;
  if (bytesPerSector) *bytesPerSector = 512;
  // Example: 10 GiB available gives 2,621,440 clusters of 4096 bytes.
  if (freeClusters) *freeClusters = Clamp32(avail / kCluster);
  if (totalClusters) *totalClusters = Clamp32(total / kCluster);
  return TRUE;
}

BOOL GetDiskFreeSpaceExA(LPCSTR directory, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* totalBytes,
                         ULARGE_INTEGER* totalFreeBytes) {
  std::string host;
  if (directory) {
    // Any folder on a drive is accepted, since it is translated through the map; a null directory
    // uses the current drive's root.
    if (!zwin::DriveMap::Get().Translate(directory, host)) return FALSE;
  } else {
    zwin::DriveMap::Drive drive;
    if (!DriveOfRootText(nullptr, drive)) return FALSE;
    host = drive.root;
  }
  uint64_t avail = 0, total = 0, totalFree = 0;
  if (!FolderSpace(host, avail, total, totalFree)) return FALSE;
  if (freeToCaller) freeToCaller->QuadPart = avail;
  if (totalBytes) totalBytes->QuadPart = total;
  if (totalFreeBytes) totalFreeBytes->QuadPart = totalFree;
  return TRUE;
}

BOOL GetVolumeInformationA(LPCSTR rootPath, LPSTR volumeName, DWORD volumeNameSize, LPDWORD serialNumber,
                           LPDWORD maxComponentLength, LPDWORD fileSystemFlags, LPSTR fileSystemName,
                           DWORD fileSystemNameSize) {
  zwin::DriveMap::Drive drive;
  if (!DriveOfRootText(rootPath, drive)) return FALSE;
  // The label is the name of the root folder; the serial number a hash of its path.
  std::string label = zwin::detail::BaseNameOf(drive.root);
  std::string fsName = drive.type == DRIVE_CDROM ? "CDFS" : "NTFS";
  // CopyOutText returns more than the text's length when the buffer is too small, and that fails
  // the whole call.
  if (volumeName && CopyOutText(label, volumeName, volumeNameSize) > label.size()) return FALSE;
  if (fileSystemName && CopyOutText(fsName, fileSystemName, fileSystemNameSize) > fsName.size()) return FALSE;
  // Only the low 32 bits of the 64-bit hash are kept.
  if (serialNumber) *serialNumber = static_cast<DWORD>(zwin::detail::Fnv1a64(drive.root));
  if (maxComponentLength) *maxComponentLength = 255;
  if (fileSystemFlags) *fileSystemFlags = 0x3;  // case-sensitive search, case-preserved names
  return TRUE;
}

// There are no short names: the path comes back unchanged, and a null path gives 0.
DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD bufferLength) {
  return longPath ? CopyOutText(longPath, shortPath, bufferLength) : 0;
}

DWORD GetLongPathNameA(LPCSTR shortPath, LPSTR longPath, DWORD bufferLength) {
  return shortPath ? CopyOutText(shortPath, longPath, bufferLength) : 0;
}
