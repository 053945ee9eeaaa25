// The updater's allow list ("updater-sha256.txt" of the user's
// configuration): the input is the list, read as the updater commands read
// it before they take a file from the updater folder, and asked about the
// files of that folder on drive Q. A file is allowed exactly when its
// digest is listed, and a listed digest is one the file names (in either
// case).
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "CRPUpdaterAllowList.h"
#include "FuzzSupport.h"
#include "win/drives.h"

namespace {

bool IsDigest(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'a' || c > 'f')) return false;
  return true;
}

// Drive Q with the updater folder's two files, once; the list's path.
const std::string& UpdaterFiles() {
  static const std::string c_file = [] {
    std::filesystem::create_directories(zuvfuzz::WorkFolder() + "/Q");
    zwin::DriveMap::Get().Clear();
    zwin::DriveMap::Get().Set('Q', zuvfuzz::WorkFolder() + "/Q", DRIVE_FIXED);
    zuvfuzz::WriteFile("Q/QRD/StartUp2.exe", "new updater");
    zuvfuzz::WriteFile("Q/QRD/Patch.exe", "");
    return zuvfuzz::WorkFolder() + "/config/updater-sha256.txt";
  }();
  return c_file;
}

std::string DigestOf(const char* file) {
  UpdaterFiles();
  return CRPUpdaterAllowList::FileDigest(zuvfuzz::WorkFolder() + "/Q/QRD/" + file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& c_file = UpdaterFiles();
  zuvfuzz::WriteFile("config/updater-sha256.txt", data, size);
  chmod(c_file.c_str(), 0600);
  CRPUpdaterAllowList::SetPath(c_file);
  CRPUpdaterAllowList list;
  if (!list.Load()) return 0;
  std::string text = zuvfuzz::AsText(data, size);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* file : {"StartUp2.exe", "Patch.exe", "Missing.exe"}) {
    const std::string digest = DigestOf(file);
    const bool listed = !digest.empty() && list.Contains(digest);
    if (list.Allows(std::string("Q:\\QRD\\") + file, false) != listed) __builtin_trap();
    if (listed && (!IsDigest(digest) || text.find(digest) == std::string::npos)) __builtin_trap();
  }
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  const std::string updater = DigestOf("StartUp2.exe");
  const std::string empty = DigestOf("Patch.exe");
  return {{"list.txt", "# digests of the files the updater may take\n" + empty + "  Patch.exe\n\n" +
                           updater + " *StartUp2.exe\nnot-a-digest\n"},
          {"upper.txt", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855\r\n"},
          {"bare.txt", empty}};
}
