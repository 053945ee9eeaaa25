// Ini files (the platform's profile functions): the input is Q:\INPUT.INI,
// whose section names, their key names and their values are listed and read
// as text and as numbers (the first 16 of each), as a script's ini commands
// do; a value is then written, which rewrites the file, and read back.
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "win/drives.h"
#include "win/profile.h"

namespace {

// Every profile call reads the file again: the first 16 sections and the
// first 16 keys of each are read, so that a file of many names is not read
// hundreds of times over.
constexpr size_t kMaxNames = 16;

// The names of a zero-separated list ended by a second zero.
std::vector<std::string> Names(const std::vector<char>& list, DWORD length) {
  std::vector<std::string> names;
  for (DWORD at = 0; at < length && list[at] != '\0' && names.size() < kMaxNames;) {
    names.emplace_back(list.data() + at);
    at += static_cast<DWORD>(names.back().size()) + 1;
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool c_drive = [] {
    std::filesystem::create_directories(zuvfuzz::WorkFolder() + "/Q");
    zwin::DriveMap::Get().Clear();
    zwin::DriveMap::Get().Set('Q', zuvfuzz::WorkFolder() + "/Q", DRIVE_FIXED);
    return true;
  }();
  (void)c_drive;
  zuvfuzz::WriteFile("Q/INPUT.INI", data, size);
  const char* file = "Q:\\INPUT.INI";
  // Every call reads the file again, as the profile functions do: the
  // buffers are made once.
  static std::vector<char> c_list(8192);
  static std::vector<char> c_keys(8192);
  std::vector<char>& list = c_list;
  const DWORD length = GetPrivateProfileStringA(nullptr, nullptr, "", list.data(),
                                                static_cast<DWORD>(list.size()), file);
  for (const std::string& section : Names(list, length)) {
    std::vector<char>& keys = c_keys;
    const DWORD keyLength = GetPrivateProfileStringA(section.c_str(), nullptr, "", keys.data(),
                                                     static_cast<DWORD>(keys.size()), file);
    for (const std::string& key : Names(keys, keyLength)) {
      char value[64];
      GetPrivateProfileStringA(section.c_str(), key.c_str(), "none", value, sizeof value, file);
      GetPrivateProfileIntA(section.c_str(), key.c_str(), -1, file);
    }
  }
  WritePrivateProfileStringA("Fuzz", "Written", "\"a value\"", file);
  char back[32];
  GetPrivateProfileStringA("fuzz", "WRITTEN", "", back, sizeof back, file);
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  return {{"install.ini",
           "[Products]\r\nDemo=\"C:\\Program Files\\Demo\"\r\nCount= 12 \r\n; a comment\r\n"
           "[Paths]\r\nData=D:\\DATA\r\nEmpty=\r\n"},
          {"lf.ini", "[A]\nx=1\n[b]\nY = -7\n\n[A]\nz=duplicate section\n"},
          {"cr.ini", "[Only]\rkey=value\r"}};
}
