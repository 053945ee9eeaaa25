// Registry files: the input is the current user's file of the platform's
// registry store, which the store reads when a key is opened; known keys
// and values are queried as a script's registry commands do, and a value is
// set, which writes the file, then read back.
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "win/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zwin::RegistryStore& store = zwin::RegistryStore::Get();
  static const bool c_folder = [&store] {
    std::filesystem::create_directories(zuvfuzz::WorkFolder() + "/registry");
    store.SetFolder(zuvfuzz::WorkFolder() + "/registry");
    return true;
  }();
  (void)c_folder;
  zuvfuzz::WriteFile("registry/HKEY_CURRENT_USER.reg", data, size);
  for (const char* path : {"Software\\Corvane\\Demo", "software\\corvane", "Software", ""}) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    for (const char* name : {"Clicks", "Path", "", "Binary"}) {
      DWORD type = 0;
      BYTE value[256];
      DWORD length = sizeof value;
      RegQueryValueExA(key, name, nullptr, &type, value, &length);
    }
    RegCloseKey(key);
  }
  HKEY key = nullptr;
  if (RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Corvane\\Demo", &key) == ERROR_SUCCESS) {
    const char text[] = "written";
    RegSetValueExA(key, "Fuzz", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    RegFlushKey(key);
    RegCloseKey(key);
  }
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  return {{"user.reg",
           "; Reelplay registry: HKEY_CURRENT_USER\n[Software\\Corvane\\Demo]\n"
           "\"Clicks\"=\"3\"\n\"Path\"=\"C:\\\\Games\\\\Demo\\x41\\n\"\n"
           "\"Binary\"=hex(3):01,02,ff\n\"Count\"=hex(4):2a,00,00,00\n[Software\\Other]\n"},
          {"empty-name.reg", "[Software\\Corvane\\Demo]\n\"\"=\"default\"\n"}};
}
