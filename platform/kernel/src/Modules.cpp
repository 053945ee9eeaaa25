// Modules over the dynamic loader. HMODULE is the dlopen handle, which in
// glibc is the module's link map; handles are checked against the loaded
// link maps before use, so a stale or foreign value fails instead of
// crashing.
#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "win/kernel.h"

namespace {
thread_local std::string t_lastModuleError;

bool EndsWithIgnoringCase(const std::string& text, const char* tail) {
  size_t n = std::strlen(tail);
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

bool HasSeparator(const std::string& name) { return name.find_first_of("\\/") != std::string::npos; }

std::string BaseName(const std::string& path) {
  size_t split = path.find_last_of("\\/");
  return split == std::string::npos ? path : path.substr(split + 1);
}

// ".dll" becomes the platform's suffix; a name without an extension gets it;
// a trailing dot means "no extension" and is dropped.
std::string MapModuleName(const char* name) {
  std::string mapped = name;
  std::string base = BaseName(mapped);
  if (EndsWithIgnoringCase(mapped, ".dll")) {
    mapped.replace(mapped.size() - 4, 4, ZWIN_LIBRARY_SUFFIX);
  } else if (!base.empty() && base.back() == '.') {
    mapped.pop_back();
  } else if (base.find('.') == std::string::npos) {
    mapped += ZWIN_LIBRARY_SUFFIX;
  }
  return mapped;
}

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(n));
}

std::string ExecutableFolder() {
  std::string path = ExecutablePath();
  size_t split = path.rfind('/');
  return split == std::string::npos ? std::string(".") : path.substr(0, split);
}

void* MainHandle() {
  static void* handle = dlopen(nullptr, RTLD_NOW);
  return handle;
}

link_map* MapOf(void* handle) {
  link_map* map = nullptr;
  if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
  return map;
}

// True when the value is the handle of a module that is loaded now.
bool IsLoaded(HMODULE module) {
  if (!module) return false;
  for (link_map* map = MapOf(MainHandle()); map; map = map->l_next) {
    if (static_cast<void*>(map) == static_cast<void*>(module)) return true;
  }
  return false;
}

std::string FileOf(HMODULE module) {
  link_map* map = reinterpret_cast<link_map*>(module);
  if (map == MapOf(MainHandle()) || !map->l_name || !*map->l_name) return ExecutablePath();
  return map->l_name;
}

// The names to try for an export: as given, then without decoration.
std::vector<std::string> ExportNames(const char* name) {
  std::vector<std::string> names{name};
  std::string undecorated = name;
  size_t at = undecorated.rfind('@');
  if (at != std::string::npos && at > 0 && at + 1 < undecorated.size() &&
      undecorated.find_first_not_of("0123456789", at + 1) == std::string::npos) {
    undecorated.erase(at);  // "...@8": the argument size
  }
  if (!undecorated.empty() && (undecorated[0] == '@' || undecorated[0] == '_')) undecorated.erase(0, 1);
  if (!undecorated.empty() && undecorated != name) names.push_back(undecorated);
  return names;
}

void* Open(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    t_lastModuleError = error ? error : "cannot load";
  }
  return handle;
}

struct Search {
  std::string wanted;  // a base name, or a real path when byPath
  std::string given;   // the base name as given, for the main program
  bool byPath;
  std::string exeBase;
  std::string found;   // the loader's name of the match
  bool isMain = false;
  bool matched = false;
};

int Visit(dl_phdr_info* info, size_t, void* context) {
  Search& search = *static_cast<Search*>(context);
  std::string name = info->dlpi_name ? info->dlpi_name : "";
  bool isMain = name.empty();
  if (isMain && search.matched) return 0;
  bool match;
  if (search.byPath) {
    char real[PATH_MAX];
    std::string file = isMain ? ExecutablePath() : name;
    match = realpath(file.c_str(), real) && search.wanted == real;
  } else {
    std::string base = isMain ? search.exeBase : BaseName(name);
    std::string wanted = isMain ? search.given : search.wanted;
    if (isMain && EndsWithIgnoringCase(wanted, ".exe")) wanted.resize(wanted.size() - 4);
    match = !base.empty() && strcasecmp(base.c_str(), wanted.c_str()) == 0;
  }
  if (!match) return 0;
  search.found = name;
  search.isMain = isMain;
  search.matched = true;
  return isMain ? 0 : 1;  // a library of that name wins over a program of that name
}
}  // namespace

HMODULE LoadLibraryA(LPCSTR name) {
  t_lastModuleError.clear();
  if (!name || !*name) {
    t_lastModuleError = "no module name";
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string file = MapModuleName(name);
  void* handle = nullptr;
  if (HasSeparator(file)) {
    std::string path;
    if (ZwinTranslatePath(file.c_str(), path, kZwinPathTrusted)) handle = Open(path);
  } else {
    std::string local;
    struct stat st{};
    if (ZwinTranslatePathIn(ExecutableFolder().c_str(), file.c_str(), local, kZwinPathData) &&
        stat(local.c_str(), &st) == 0) {
      handle = Open(local);
    } else {
      handle = Open(file);
    }
  }
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!IsLoaded(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Small values are export ordinals, which modules here do not have.
  if (reinterpret_cast<uintptr_t>(name) <= 0xFFFF) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  link_map* own = MapOf(module);
  for (const std::string& candidate : ExportNames(name)) {
    dlerror();
    void* symbol = dlsym(module, candidate.c_str());
    if (!symbol) continue;
    // dlsym also searches the module's dependencies; keep only the module's own.
    Dl_info info{};
    link_map* owner = nullptr;
    if (dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) && owner == own) {
      return reinterpret_cast<FARPROC>(symbol);
    }
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  if (!IsLoaded(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (static_cast<void*>(module) == MainHandle()) return TRUE;
  return dlclose(module) == 0 ? TRUE : FALSE;
}

HMODULE GetModuleHandleA(LPCSTR name) {
  if (!name) return reinterpret_cast<HMODULE>(MainHandle());
  Search search;
  std::string file = MapModuleName(name);
  search.byPath = HasSeparator(file);
  search.exeBase = BaseName(ExecutablePath());
  if (search.byPath) {
    std::string path;
    char real[PATH_MAX];
    if (ZwinTranslatePath(file.c_str(), path, kZwinPathTrusted) && realpath(path.c_str(), real)) {
      search.wanted = real;
    }
  } else {
    search.wanted = BaseName(file);
    search.given = BaseName(name);
  }
  if (!search.wanted.empty()) dl_iterate_phdr(Visit, &search);
  if (!search.matched) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (search.isMain) return reinterpret_cast<HMODULE>(MainHandle());
  // Only looks the module up: the reference that RTLD_NOLOAD takes is given back.
  void* handle = dlopen(search.found.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  dlclose(handle);
  return reinterpret_cast<HMODULE>(handle);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  std::string path;
  if (!module) {
    path = ExecutablePath();
  } else if (IsLoaded(module)) {
    path = FileOf(module);
  } else {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() >= size) {
    std::memcpy(buffer, path.data(), size - 1);
    buffer[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

const char* ZwinLastModuleError() { return t_lastModuleError.c_str(); }
