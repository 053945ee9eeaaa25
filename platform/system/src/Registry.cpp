/*
 * Keeps a registry as one text file per root key under a configuration folder and serves it
 * through handle-based Reg* functions. RegistryStore holds each root's keys in a map indexed by
 * lower-cased path, and each key remembers the spelling it was first given plus its values. Every
 * store call reloads a root whose file stamp has changed, and every change rewrites that root's
 * whole file. A handle is either one of four predefined root values or a heap KeyHandle listed in
 * a set; Resolve checks the set before use and RegCloseKey frees the handle. Store state is
 * guarded by lock_, handle bookkeeping by g_keyLock.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "SystemInternal.h"
#include "win/registry.h"
#include "win/sysconfig.h"

namespace zwin {
namespace {

constexpr LONG kOk = ERROR_SUCCESS;
constexpr LONG kNotFound = ERROR_FILE_NOT_FOUND;
constexpr LONG kDenied = ERROR_ACCESS_DENIED;
constexpr LONG kBadHandle = ERROR_INVALID_HANDLE;
constexpr LONG kBadParameter = ERROR_INVALID_PARAMETER;
constexpr size_t kMaxFileBytes = 16u << 20;
constexpr size_t kMaxValueNameBytes = 16383;

// The index is the root number that Resolve derives from the predefined handles 0x80000000 to
// 0x80000003; it also names each root's file and its first comment line.
const char* const kRootNames[RegistryStore::kRoots] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                                        "HKEY_LOCAL_MACHINE", "HKEY_USERS"};

// Backslash, quote, newline, carriage return and tab become two-character escapes, and other
// control bytes and DEL become \xHH (byte 0x01 becomes \x01). Bytes 0x80 and above are copied
// unchanged; ParseQuoted reverses all of this.
std::string EscapeQuoted(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at pos (which must hold '"'); pos moves behind it.
bool ParseQuoted(std::string_view line, size_t& pos, std::string& out) {
  out.clear();
  if (pos >= line.size() || line[pos] != '"') return false;
  ++pos;
  while (pos < line.size()) {
    char c = line[pos++];
    if (c == '"') return true;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (pos >= line.size()) return false;
    char e = line[pos++];
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        if (pos + 2 > line.size() || HexDigit(line[pos]) < 0 || HexDigit(line[pos + 1]) < 0) return false;
        out += static_cast<char>(HexDigit(line[pos]) * 16 + HexDigit(line[pos + 1]));
        pos += 2;
        break;
      }
      default: out += e;  // \\ and \" and anything else stand for themselves
    }
  }
  return false;
}

// hex(<type>):aa,bb,... after the '='.
bool ParseHexValue(std::string_view text, RegistryStore::Value& value) {
  if (text.compare(0, 4, "hex(") != 0) return false;
  size_t close = text.find("):", 4);
  if (close == std::string_view::npos || close == 4 || close > 14) return false;
  uint64_t type = 0;
  for (size_t i = 4; i < close; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    type = type * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  if (type > 0xFFFFFFFFull) return false;
  value.type = static_cast<DWORD>(type);
  value.data.clear();
  size_t pos = close + 2;
  while (pos < text.size()) {
    if (pos + 2 > text.size() || HexDigit(text[pos]) < 0 || HexDigit(text[pos + 1]) < 0) return false;
    value.data += static_cast<char>(HexDigit(text[pos]) * 16 + HexDigit(text[pos + 1]));
    pos += 2;
    if (pos < text.size() && text[pos++] != ',') return false;
  }
  return value.data.size() <= RegistryStore::kMaxValueBytes;
}

// Only REG_SZ is written as quoted text; every other type is written as hex(type) with lowercase
// byte pairs. For example, type 3 with bytes AB 01 becomes "name"=hex(3):ab,01.
std::string FormatValue(const RegistryStore::Value& v) {
  std::string out = EscapeQuoted(v.name) + "=";
  if (v.type == REG_SZ) return out + EscapeQuoted(v.data);
  static const char kHex[] = "0123456789abcdef";
  out += "hex(" + std::to_string(v.type) + "):";
  for (size_t i = 0; i < v.data.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(v.data[i]);
    if (i) out += ',';
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

// Combines modification time, size and inode into one number so LoadLocked can see that the file
// was changed or replaced; 0 means the file cannot be stat'ed.
uint64_t FileStamp(const std::string& file) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000007ull ^ static_cast<uint64_t>(st.st_mtim.tv_nsec) ^
         (static_cast<uint64_t>(st.st_size) << 20) ^ (static_cast<uint64_t>(st.st_ino) << 40);
}

}  // namespace

// Allocated once and never deleted, so calls made while static objects are being destroyed still
// find the store.
RegistryStore& RegistryStore::Get() {
  static RegistryStore* store = new RegistryStore;  // lives until exit
  return *store;
}

// Resetting every root makes the next access load from the new folder instead of using keys read
// from the old one.
void RegistryStore::SetFolder(const std::string& folder) {
  std::lock_guard<std::mutex> g(lock_);
  folder_ = folder;
  for (Root& r : roots_) r = Root();
}

std::string RegistryStore::Folder() {
  std::lock_guard<std::mutex> g(lock_);
  return folder_.empty() ? SystemConfig::ConfigRoot() + "/registry" : folder_;
}

// Takes no lock and reads folder_ directly, so callers must already hold lock_. Example result:
// "<ConfigRoot>/registry/HKEY_CURRENT_USER.reg".
std::string RegistryStore::FileOf(int root) {
  std::string folder = folder_.empty() ? SystemConfig::ConfigRoot() + "/registry" : folder_;
  return folder + "/" + kRootNames[root] + ".reg";
}

// An empty path is the root key and gives no names. "Software\Vendor\" gives
// {"Software","Vendor"}, while a leading or doubled backslash fails on the empty name. Control
// characters, names over kMaxNameBytes and more than kMaxDepth levels also fail.
bool RegistryStore::SplitKeyPath(std::string_view path, std::vector<std::string>& names) {
  names.clear();
  if (path.empty()) return true;
  if (path.back() == '\\') path.remove_suffix(1);  // one trailing separator is tolerated
  size_t start = 0;
  while (true) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view name = path.substr(start, end - start);
    if (name.empty() || name.size() > kMaxNameBytes) return false;
    for (char c : name)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    names.emplace_back(name);
    if (names.size() > kMaxDepth) return false;
    if (end == path.size()) return true;
    start = end + 1;
  }
}

// An unchanged stamp skips parsing. Otherwise the map is reset to the root key "" alone, and a
// missing, unreadable or oversized file leaves it like that.
void RegistryStore::LoadLocked(int root) {
  Root& r = roots_[root];
  std::string file = FileOf(root);
  uint64_t stamp = FileStamp(file);
  if (r.loaded && stamp == r.fileStamp) return;
  r.loaded = true;
  r.fileStamp = stamp;
  r.keys.clear();
  r.keys[""] = Key{};
  std::string text;
  if (!stamp || !detail::ReadSmallFile(file, kMaxFileBytes, text)) return;

  Key* current = nullptr;
  for (std::string_view line : detail::SplitLines(text)) {
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    // Every ancestor of a header path is entered too, so "[A\B]" by itself creates "a" and "a\b".
    // The first spelling seen for a path is kept.
    if (line[0] == '[' && line.back() == ']') {
      std::vector<std::string> names;
      std::string_view path = line.substr(1, line.size() - 2);
      current = nullptr;
      if (!SplitKeyPath(path, names)) continue;  // a malformed key and its values are dropped
      std::string stored;
      for (const std::string& n : names) {
        stored += (stored.empty() ? "" : "\\") + n;
        Key& k = r.keys[detail::LowerAscii(stored)];
        if (k.path.empty()) k.path = stored;
      }
      current = &r.keys[detail::LowerAscii(stored)];
      continue;
    }
    // Lines are skipped until a valid header has been seen, after a malformed header, and when
    // they do not start with a quoted name.
    if (!current || line[0] != '"') continue;
    Value v;
    size_t p = 0;
    if (!ParseQuoted(line, p, v.name) || p >= line.size() || line[p] != '=') continue;
    ++p;
    if (p < line.size() && line[p] == '"') {
      v.type = REG_SZ;
      // A text value must end the line; anything after its closing quote drops the whole line.
      if (!ParseQuoted(line, p, v.data) || p != line.size()) continue;
    } else if (!ParseHexValue(line.substr(p), v)) {
      continue;
    }
    // A name repeated within a key, compared without case, lets the later line replace the earlier
    // one.
    auto same = std::find_if(current->values.begin(), current->values.end(),
                             [&v](const Value& o) { return detail::EqualsNoCase(o.name, v.name); });
    if (same != current->values.end()) *same = v;
    else current->values.push_back(std::move(v));
  }
}

// The root key has the empty path and is written as "[]", which LoadLocked reads back as the root.
std::string RegistryStore::Serialize(const std::string& rootName,
                                     const std::vector<std::pair<std::string, std::vector<Value>>>& keys) {
  std::string text = "; Reelplay registry: " + rootName + "\n";
  for (const auto& [path, values] : keys) {
    text += "\n[" + path + "]\n";
    for (const Value& v : values) text += FormatValue(v) + "\n";
  }
  return text;
}

// Keys are written in order of their lower-cased paths, so each parent comes before its subkeys.
// The directory is created with mode 0700 and the file with 0600. The stamp is taken after writing
// so that the store's own write does not trigger a reload.
LONG RegistryStore::SaveLocked(int root) {
  Root& r = roots_[root];
  std::vector<std::pair<std::string, std::vector<Value>>> keys;
  for (const auto& [lower, key] : r.keys) keys.emplace_back(key.path, key.values);
  std::string file = FileOf(root);
  if (!detail::MakeDirectories(detail::ParentOf(file), 0700) ||
      !detail::WriteFileAtomic(file, Serialize(kRootNames[root], keys), 0600))
    return ERROR_CANTWRITE;
  r.fileStamp = FileStamp(file);
  return kOk;
}

RegistryStore::Key* RegistryStore::FindLocked(int root, const std::string& path) {
  LoadLocked(root);
  auto it = roots_[root].keys.find(detail::LowerAscii(path));
  return it == roots_[root].keys.end() ? nullptr : &it->second;
}

bool RegistryStore::KeyExists(int root, const std::string& path) {
  if (root < 0 || root >= kRoots) return false;
  std::lock_guard<std::mutex> g(lock_);
  return FindLocked(root, path) != nullptr;
}

std::string RegistryStore::StoredPath(int root, const std::string& path) {
  if (root < 0 || root >= kRoots) return std::string();
  std::lock_guard<std::mutex> g(lock_);
  Key* k = FindLocked(root, path);
  return k ? k->path : std::string();
}

// Walks the path one level at a time, and existing levels keep their stored spelling. Creating
// "software\New" when "Software" exists stores "Software\New". The file is written only when at
// least one level was new.
LONG RegistryStore::CreateKey(int root, const std::string& path, bool& created) {
  created = false;
  std::vector<std::string> names;
  if (root < 0 || root >= kRoots || !SplitKeyPath(path, names)) return ERROR_BADKEY;
  std::lock_guard<std::mutex> g(lock_);
  LoadLocked(root);
  std::string stored;
  for (const std::string& n : names) {
    std::string lower = detail::LowerAscii(stored.empty() ? n : stored + "\\" + n);
    auto it = roots_[root].keys.find(lower);
    if (it == roots_[root].keys.end()) {
      stored = stored.empty() ? n : stored + "\\" + n;
      roots_[root].keys[lower].path = stored;
      created = true;
    } else {
      stored = it->second.path;
    }
  }
  return created ? SaveLocked(root) : kOk;
}

LONG RegistryStore::DeleteKey(int root, const std::string& path) {
  std::vector<std::string> names;
  if (root < 0 || root >= kRoots || !SplitKeyPath(path, names)) return ERROR_BADKEY;
  // Empty paths are refused, and so is a key that still has subkeys.
  if (names.empty()) return kDenied;  // a root key stays
  std::lock_guard<std::mutex> g(lock_);
  LoadLocked(root);
  auto& keys = roots_[root].keys;
  std::string lower = detail::LowerAscii(path);
  if (!lower.empty() && lower.back() == '\\') lower.pop_back();
  auto it = keys.find(lower);
  if (it == keys.end()) return kNotFound;
  // Subkeys are the paths that begin with the key's path and a separator.
  std::string prefix = lower + "\\";
  // The map is sorted, so if any subkey exists the first entry not below "path\" is one. When
  // deleting "a" with "a\b" present, lower_bound lands on "a\b".
  auto sub = keys.lower_bound(prefix);
  if (sub != keys.end() && sub->first.compare(0, prefix.size(), prefix) == 0) return kDenied;
  keys.erase(it);
  return SaveLocked(root);
}

// Limits are checked before locking. The key must exist when the call is made, because a handle
// can outlive the key it was opened on.
LONG RegistryStore::SetValue(int root, const std::string& path, const Value& value) {
  if (root < 0 || root >= kRoots) return kBadHandle;
  if (value.name.size() > kMaxValueNameBytes || value.data.size() > kMaxValueBytes) return kBadParameter;
  std::lock_guard<std::mutex> g(lock_);
  Key* k = FindLocked(root, path);
  // The same code comes back when the handle's key has been removed since the handle was opened.
  if (!k) return ERROR_KEY_DELETED;
  auto same = std::find_if(k->values.begin(), k->values.end(),
                           [&value](const Value& o) { return detail::EqualsNoCase(o.name, value.name); });
  if (same != k->values.end()) {
    same->type = value.type;  // the name keeps the spelling it was created with
    same->data = value.data;
  } else {
    k->values.push_back(value);
  }
  return SaveLocked(root);
}

LONG RegistryStore::QueryValue(int root, const std::string& path, std::string_view name, Value& value) {
  if (root < 0 || root >= kRoots) return kBadHandle;
  std::lock_guard<std::mutex> g(lock_);
  Key* k = FindLocked(root, path);
  if (!k) return ERROR_KEY_DELETED;
  for (const Value& v : k->values)
    if (detail::EqualsNoCase(v.name, name)) {
      value = v;
      return kOk;
    }
  return kNotFound;
}

LONG RegistryStore::DeleteValue(int root, const std::string& path, std::string_view name) {
  if (root < 0 || root >= kRoots) return kBadHandle;
  std::lock_guard<std::mutex> g(lock_);
  Key* k = FindLocked(root, path);
  if (!k) return ERROR_KEY_DELETED;
  auto it = std::find_if(k->values.begin(), k->values.end(),
                         [name](const Value& o) { return detail::EqualsNoCase(o.name, name); });
  if (it == k->values.end()) return kNotFound;
  k->values.erase(it);
  return SaveLocked(root);
}

// Changes are written as they happen, so this only reloads the root if its file has changed.
LONG RegistryStore::Flush(int root) {
  if (root < 0 || root >= kRoots) return kBadHandle;
  std::lock_guard<std::mutex> g(lock_);
  LoadLocked(root);
  return kOk;
}

// ---------------------------------------------------------------------------
// Key handles

namespace {

// path holds the stored spelling relative to the root, and access is the mask requested at open
// time, which the value functions test.
struct KeyHandle {
  int root;
  std::string path;
  REGSAM access;
};

std::mutex g_keyLock;
// The set of live handle pointers; like the store it is never destroyed.
std::set<KeyHandle*>& KeyHandles() {
  static auto* handles = new std::set<KeyHandle*>;
  return *handles;
}

// The root, path and access of a key handle; false for an unknown handle.
bool Resolve(HKEY key, KeyHandle& out) {
  uintptr_t v = reinterpret_cast<uintptr_t>(key);
  if (v >= 0x80000000u && v <= 0x80000003u) {
    out = KeyHandle{static_cast<int>(v - 0x80000000u), std::string(), KEY_ALL_ACCESS};
    return true;
  }
  std::lock_guard<std::mutex> g(g_keyLock);
  auto* h = reinterpret_cast<KeyHandle*>(key);
  if (!KeyHandles().count(h)) return false;
  out = *h;
  return true;
}

// The base key's path joined with a checked sub key path.
bool JoinPath(const KeyHandle& base, LPCSTR subKey, std::string& path) {
  std::vector<std::string> names, baseNames;
  if (!RegistryStore::SplitKeyPath(subKey ? subKey : "", names)) return false;
  RegistryStore::SplitKeyPath(base.path, baseNames);
  if (baseNames.size() + names.size() > RegistryStore::kMaxDepth) return false;
  path = base.path;
  for (const std::string& n : names) path += (path.empty() ? "" : "\\") + n;
  return true;
}

HKEY NewKeyHandle(int root, const std::string& path, REGSAM access) {
  auto* h = new KeyHandle{root, path, access};
  std::lock_guard<std::mutex> g(g_keyLock);
  KeyHandles().insert(h);
  return reinterpret_cast<HKEY>(h);
}

}  // namespace
}  // namespace zwin

using zwin::KeyHandle;
using zwin::RegistryStore;

// *result is cleared first so every failure leaves it null. The handle records the stored
// spelling, so later lookups match however the caller spelled the path.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  KeyHandle base;
  std::string path;
  if (!result) return zwin::kBadParameter;
  *result = nullptr;
  if (!zwin::Resolve(key, base)) return zwin::kBadHandle;
  if (!zwin::JoinPath(base, subKey, path)) return ERROR_BADKEY;
  if (!RegistryStore::Get().KeyExists(base.root, path)) return zwin::kNotFound;
  *result = zwin::NewKeyHandle(base.root, RegistryStore::Get().StoredPath(base.root, path), access);
  return zwin::kOk;
}

LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  return RegOpenKeyExA(key, subKey, 0, KEY_ALL_ACCESS, result);
}

// Class, options and security arguments are ignored; the disposition tells whether any level of
// the path was new.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
                     PHKEY result, LPDWORD disposition) {
  KeyHandle base;
  std::string path;
  if (!result) return zwin::kBadParameter;
  *result = nullptr;
  if (!zwin::Resolve(key, base)) return zwin::kBadHandle;
  if (!zwin::JoinPath(base, subKey, path)) return ERROR_BADKEY;
  bool created = false;
  LONG rc = RegistryStore::Get().CreateKey(base.root, path, created);
  if (rc != zwin::kOk) return rc;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = zwin::NewKeyHandle(base.root, RegistryStore::Get().StoredPath(base.root, path), access);
  return zwin::kOk;
}

LONG RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  return RegCreateKeyExA(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

// REG_SZ data is returned with a terminating NUL. For text "abc", 4 bytes are needed: with
// *dataSize 3 the call returns ERROR_MORE_DATA and sets it to 4. With null data only the size is
// reported.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  KeyHandle h;
  if (!zwin::Resolve(key, h)) return zwin::kBadHandle;
  if (!(h.access & KEY_QUERY_VALUE)) return zwin::kDenied;
  if (data && !dataSize) return zwin::kBadParameter;
  RegistryStore::Value v;
  LONG rc = RegistryStore::Get().QueryValue(h.root, h.path, valueName ? valueName : "", v);
  if (rc != zwin::kOk) return rc;
  std::string bytes = v.data;
  if (v.type == REG_SZ) bytes.push_back('\0');  // texts always come back terminated
  if (type) *type = v.type;
  if (data) {
    if (*dataSize < bytes.size()) {
      *dataSize = static_cast<DWORD>(bytes.size());
      return ERROR_MORE_DATA;
    }
    std::memcpy(data, bytes.data(), bytes.size());
  }
  if (dataSize) *dataSize = static_cast<DWORD>(bytes.size());
  return zwin::kOk;
}

// REG_SZ data is cut at its first NUL, so "abc\0" and "abc" are stored alike. Null data with size
// 0 stores an empty value.
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  KeyHandle h;
  if (!zwin::Resolve(key, h)) return zwin::kBadHandle;
  if (!(h.access & KEY_SET_VALUE)) return zwin::kDenied;
  if (!data && dataSize) return zwin::kBadParameter;
  RegistryStore::Value v;
  v.name = valueName ? valueName : "";
  v.type = type;
  v.data.assign(reinterpret_cast<const char*>(data ? data : reinterpret_cast<const BYTE*>("")), dataSize);
  if (type == REG_SZ) v.data = v.data.substr(0, v.data.find('\0'));  // with or without its terminator
  return RegistryStore::Get().SetValue(h.root, h.path, v);
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
  KeyHandle h;
  if (!zwin::Resolve(key, h)) return zwin::kBadHandle;
  if (!(h.access & KEY_SET_VALUE)) return zwin::kDenied;
  return RegistryStore::Get().DeleteValue(h.root, h.path, valueName ? valueName : "");
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  KeyHandle base;
  std::string path;
  if (!zwin::Resolve(key, base)) return zwin::kBadHandle;
  // An empty sub key is refused, so a handle cannot delete its own key through this call.
  if (!subKey || !*subKey) return zwin::kBadParameter;
  if (!zwin::JoinPath(base, subKey, path)) return ERROR_BADKEY;
  return RegistryStore::Get().DeleteKey(base.root, path);
}

LONG RegFlushKey(HKEY key) {
  KeyHandle h;
  if (!zwin::Resolve(key, h)) return zwin::kBadHandle;
  return RegistryStore::Get().Flush(h.root);
}

// Predefined roots are accepted without doing anything. A handle that is not in the set, such as
// one already closed, returns kBadHandle and is not freed again.
LONG RegCloseKey(HKEY key) {
  uintptr_t v = reinterpret_cast<uintptr_t>(key);
  if (v >= 0x80000000u && v <= 0x80000003u) return zwin::kOk;
  std::lock_guard<std::mutex> g(zwin::g_keyLock);
  auto* h = reinterpret_cast<KeyHandle*>(key);
  if (!zwin::KeyHandles().erase(h)) return zwin::kBadHandle;
  delete h;
  return zwin::kOk;
}
