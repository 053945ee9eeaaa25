// Drives: the map of drive letters to host folders, which is also the sandbox
// of every path that a script names. A DOS path ("D:\Media\intro.rps",
// "\Data\x.bmp", "sub\file.wav") is translated to a host path inside the
// root of its drive: backslashes and slashes separate names, each name is
// matched without regard to case when the exact name does not exist, a ".."
// may never climb above the drive root, and a symbolic link may never lead
// out of it.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

// Drive types (GetDriveType).
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

namespace zwin {

class DriveMap {
 public:
  struct Drive {
    char letter = 0;   // 'A'..'Z'
    std::string root;  // canonical absolute host folder
    UINT type = DRIVE_FIXED;
  };

  // The process-wide map. At first use it holds the defaults: D: is the
  // start-up folder (type CD-ROM) and C: the per-user data root
  // (SystemConfig::DataRoot() + "/C", type fixed, created on demand), each
  // replaced or extended by ZWIN_DRIVE_<L>=<folder> (the kernel's variable)
  // and ZWIN_DRIVE_<L>_TYPE=fixed|cdrom|removable|remote|ramdisk. Every root
  // of the map is also given to the kernel's path translator
  // (ZwinSetDriveRoot), so a program calls Get() once at start-up, before
  // it opens files, for both to agree.
  static DriveMap& Get();

  // Back to the defaults and the environment.
  void Reset();
  void Clear();
  // The root must be an existing folder; it is kept in canonical form.
  bool Set(char letter, const std::string& hostRoot, UINT type);
  void Remove(char letter);
  std::vector<Drive> Drives() const;
  bool Find(char letter, Drive& out) const;

  // The host path of a DOS path, confined to its drive's root. False for an
  // unknown drive, a UNC or empty path, a NUL byte, a ".." above the root, or
  // a path whose existing part leads out of the root through a link. With
  // followLast false the last name may itself be a link that leads anywhere
  // (for operations on the entry itself: deleting, renaming, replacing).
  bool Translate(std::string_view dosPath, std::string& hostPath, bool followLast = true) const;

  // The DOS path ("X:\dir\name") of a host path inside a drive root.
  bool ToDos(const std::string& hostPath, std::string& dosPath) const;

  // The letter of the drive whose root holds the current folder, 0 for none.
  char CurrentDrive() const;
  // True when the host path is the root of a drive.
  bool IsDriveRoot(const std::string& hostPath) const;

 private:
  DriveMap() = default;
  void LoadDefaultsLocked();
  void PublishLocked(const std::vector<Drive>& before);
  bool FindLocked(char letter, Drive& out) const;
  bool DriveOfHostLocked(const std::string& canonicalPath, Drive& out) const;

  mutable std::mutex lock_;
  bool loaded_ = false;
  std::vector<Drive> drives_;
};

// The current folder as a DOS path ("D:\sub"); empty when it lies on no drive.
std::string CurrentDosDirectory();
// Makes a DOS folder the current folder (through the translator).
bool SetCurrentDosDirectory(std::string_view dosPath);

}  // namespace zwin

// Win32 drive functions over the drive map.
DWORD GetLogicalDrives();
DWORD GetLogicalDriveStringsA(DWORD bufferLength, LPSTR buffer);
// "X:", "X:\" or NULL (the current drive).
UINT GetDriveTypeA(LPCSTR rootPath);
BOOL GetDiskFreeSpaceA(LPCSTR rootPath, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
                       LPDWORD freeClusters, LPDWORD totalClusters);
BOOL GetDiskFreeSpaceExA(LPCSTR directory, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* totalBytes,
                         ULARGE_INTEGER* totalFreeBytes);
BOOL GetVolumeInformationA(LPCSTR rootPath, LPSTR volumeName, DWORD volumeNameSize, LPDWORD serialNumber,
                           LPDWORD maxComponentLength, LPDWORD fileSystemFlags, LPSTR fileSystemName,
                           DWORD fileSystemNameSize);
// There are no 8.3 names: the short and long forms of a path are the path.
DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD bufferLength);
DWORD GetLongPathNameA(LPCSTR shortPath, LPSTR longPath, DWORD bufferLength);
