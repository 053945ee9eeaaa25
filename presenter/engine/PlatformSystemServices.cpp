// The built-ins' machine services over the platform's system layer. Every
// name a script gives (ini files, shortcuts) is a DOS path that the system
// layer confines to its drive's root; registry key names never become file
// names.
#include <ctime>

#include "IRPSystemServices.h"
#include "win/modules.h"
#include "win/system.h"

namespace {
// Only the script's root numbers 0 to 3 map to a key; any other number gives null, which makes
// COpenedKey fail.
HKEY RootKey(int32_t root) {
  switch (root) {
    case kRegClassesRoot: return HKEY_CLASSES_ROOT;
    case kRegCurrentUser: return HKEY_CURRENT_USER;
    case kRegLocalMachine: return HKEY_LOCAL_MACHINE;
    case kRegUsers: return HKEY_USERS;
    default: return nullptr;
  }
}

// Opens each key below the previous one, the first below the root; the keys
// opened on the way are closed again. Null when one is missing.
class COpenedKey {
 public:
  // For keys {"A","B"} it opens A below the root, then B below A, closing A once B is open; an
  // empty key list gives null rather than the root itself.
  COpenedKey(int32_t root, const std::vector<std::string>& keys, REGSAM access) {
    HKEY current = RootKey(root);
    if (current == nullptr || keys.empty()) return;
    for (const std::string& name : keys) {
      HKEY next = nullptr;
      LONG result = RegOpenKeyExA(current, name.c_str(), 0, access, &next);
      // The root handle is predefined and is never closed; only handles this loop opened are.
      if (current != RootKey(root)) RegCloseKey(current);
      // The handle the failed open started from was just closed, so nothing stays open and m_key
      // remains null.
      if (result != 0) return;
      current = next;
    }
    m_key = current;
  }
  ~COpenedKey() {
    if (m_key != nullptr) RegCloseKey(m_key);
  }
  COpenedKey(const COpenedKey&) = delete;
  COpenedKey& operator=(const COpenedKey&) = delete;
  HKEY Get() const { return m_key; }

 private:
  HKEY m_key = nullptr;
};

// The query gives the length without the terminator; 0 means failure and MAX_PATH or more means
// the buffer was too small, and both give an empty text.
std::string FolderOf(UINT (*query)(LPSTR, UINT)) {
  char buffer[MAX_PATH] = {};
  UINT length = query(buffer, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
}
}  // namespace

std::optional<std::string> CRPPlatformSystemServices::ReadRegistryText(int32_t root,
                                                                       const std::vector<std::string>& keys,
                                                                       const std::string& valueName,
                                                                       uint32_t maxBytes) {
  COpenedKey key(root, keys, KEY_READ);
  // A zero maxBytes gives nothing, since no value could be stored.
  if (key.Get() == nullptr || maxBytes == 0) return std::nullopt;
  std::string data(maxBytes, '\0');
  DWORD type = 0;
  // On input the size is the buffer's capacity, on output the bytes stored; a value larger than
  // maxBytes makes the query fail, so it gives nothing.
  DWORD size = maxBytes;
  if (RegQueryValueExA(key.Get(), valueName.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(data.data()),
                       &size) != 0)
    return std::nullopt;
  // The text is cut to the reported size, then at its first zero, so "abc" stored with its
  // terminator (size 4) gives "abc"; the value's type is not checked.
  data.resize(std::min<size_t>(size, data.size()));
  size_t end = data.find('\0');
  if (end != std::string::npos) data.resize(end);
  return data;
}

bool CRPPlatformSystemServices::WriteRegistryText(int32_t root, const std::vector<std::string>& keys,
                                                  const std::string& valueName, const std::string& data) {
  COpenedKey key(root, keys, KEY_ALL_ACCESS);
  if (key.Get() == nullptr) return false;
  // The size counts the terminator that c_str provides, as a REG_SZ value stores it.
  if (RegSetValueExA(key.Get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>(data.size() + 1)) != 0)
    return false;
  // The flush result is ignored; the write has already succeeded.
  RegFlushKey(key.Get());
  return true;
}

std::string CRPPlatformSystemServices::ReadIniText(const std::string& file, const std::string& section,
                                                   const std::string& key, const std::string& defaultValue) {
  char buffer[1024] = {};
  DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), buffer,
                                          sizeof(buffer), file.c_str());
  // The length excludes the terminator, and the min keeps it within the 1024-byte buffer; a longer
  // value is cut to 1023 characters, and an absent key yields the default.
  return std::string(buffer, std::min<DWORD>(length, sizeof(buffer) - 1));
}

bool CRPPlatformSystemServices::WriteIniText(const std::string& file, const std::string& section,
                                             const std::string& key, const std::string& value) {
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != FALSE;
}

std::string CRPPlatformSystemServices::WindowsFolder() { return FolderOf(GetWindowsDirectoryA); }

std::string CRPPlatformSystemServices::SystemFolder() { return FolderOf(GetSystemDirectoryA); }

std::string CRPPlatformSystemServices::ProgramFolder() {
  char path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string host(path, std::min<DWORD>(length, MAX_PATH));
  // The module path is a host path with '/' separators; a path without one gives an empty folder.
  size_t cut = host.find_last_of('/');
  host = cut == std::string::npos ? std::string() : host.substr(0, cut);
  // A folder inside a drive is named as a DOS path; any other stays a path of this system.
  std::string dos;
  return zwin::DriveMap::Get().ToDos(host, dos) ? dos : host;
}

std::optional<std::string> CRPPlatformSystemServices::ReadShortcutTarget(const std::string& shortcutFile) {
  zwin::Shortcut shortcut;
  if (!zwin::LoadShortcut(shortcutFile, shortcut)) return std::nullopt;
  char shortPath[MAX_PATH] = {};
  DWORD length = GetShortPathNameA(shortcut.target.c_str(), shortPath, MAX_PATH);
  // When the short form cannot be made, or would not fit in MAX_PATH, the target is returned as
  // the shortcut holds it.
  if (length == 0 || length >= MAX_PATH) return shortcut.target;
  return std::string(shortPath, length);
}

// std::time gives -1 when the clock is unavailable.
int64_t CRPPlatformSystemServices::CurrentTime() { return static_cast<int64_t>(std::time(nullptr)); }
