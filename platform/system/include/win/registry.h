// The registry: one text file per root key under a configurable folder
// (SystemConfig::ConfigRoot() + "/registry" by default), holding the key
// paths and their values. Keys and value names are matched without regard
// to case and keep the case they were created with. Every change is written
// at once through a temporary file and a rename (mode 0600), and a file that
// another process changed is read again before the next operation. Key
// paths are checked: names separated by '\', none empty (one trailing '\' is
// allowed), no control character, each at most 255 bytes, at most 32 deep.
// Key names never become file names.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "win/files.h"
#include "win/kernel.h"
#include "win/types.h"

using REGSAM = DWORD;
using PHKEY = HKEY*;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000003u)))

// Results are Windows error codes: those of the kernel service
// (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED,
// ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER) and these.
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_BADKEY = 1010;
constexpr LONG ERROR_CANTWRITE = 1013;
constexpr LONG ERROR_KEY_DELETED = 1018;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

namespace zwin {

class RegistryStore {
 public:
  // Root indexes: 0 classes root, 1 current user, 2 local machine, 3 users.
  static constexpr int kRoots = 4;
  static constexpr size_t kMaxNameBytes = 255;
  static constexpr size_t kMaxDepth = 32;
  static constexpr size_t kMaxValueBytes = 1 << 20;

  struct Value {
    std::string name;
    DWORD type = REG_SZ;
    std::string data;  // REG_SZ and REG_EXPAND_SZ: the text without terminator
  };

  // The store of the process; its folder is SystemConfig::ConfigRoot() +
  // "/registry" unless SetFolder chose another.
  static RegistryStore& Get();
  void SetFolder(const std::string& folder);  // empty: the default again
  std::string Folder();

  // Splits and checks a key path; false for a malformed one.
  static bool SplitKeyPath(std::string_view path, std::vector<std::string>& names);

  // Key paths here are checked and joined with '\' ("" is the root itself).
  bool KeyExists(int root, const std::string& path);
  // Creates the key and its missing parents; created tells whether it is new.
  LONG CreateKey(int root, const std::string& path, bool& created);
  // Refuses a key with subkeys, and the root itself.
  LONG DeleteKey(int root, const std::string& path);
  LONG SetValue(int root, const std::string& path, const Value& value);
  LONG QueryValue(int root, const std::string& path, std::string_view name, Value& value);
  LONG DeleteValue(int root, const std::string& path, std::string_view name);
  // The stored spelling of a key path (the case it was created with).
  std::string StoredPath(int root, const std::string& path);
  // Reads the file again when it changed and writes it when it must be.
  LONG Flush(int root);

  // File format, exposed for the tests: "[key\path]" lines and
  // "name"="text" or "name"=hex(type):bytes lines, with \\ \" \n \r \t and
  // \xHH escapes inside quotes.
  static std::string Serialize(const std::string& rootName,
                               const std::vector<std::pair<std::string, std::vector<Value>>>& keys);

 private:
  struct Key {
    std::string path;  // stored spelling
    std::vector<Value> values;
  };
  struct Root {
    bool loaded = false;
    uint64_t fileStamp = 0;
    std::map<std::string, Key> keys;  // by lower-case path; "" is the root key
  };

  RegistryStore() = default;
  std::string FileOf(int root);
  void LoadLocked(int root);
  LONG SaveLocked(int root);
  Key* FindLocked(int root, const std::string& path);

  std::mutex lock_;
  std::string folder_;
  Root roots_[kRoots];
};

}  // namespace zwin

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES securityAttributes, PHKEY result, LPDWORD disposition);
LONG RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result);
// REG_SZ data is stored up to its first zero byte (or the given length);
// queries give it back with a terminator.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LONG RegDeleteValueA(HKEY key, LPCSTR valueName);
// Refuses a key that has subkeys (ERROR_ACCESS_DENIED) and an empty name.
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
LONG RegFlushKey(HKEY key);
LONG RegCloseKey(HKEY key);
