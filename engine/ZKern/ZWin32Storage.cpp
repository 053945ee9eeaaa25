/*
 * Implements the directory storage. Each storage holds a folder path: BuildPath joins that path
 * with a name to give the stream's own name and the text of log lines, and TranslateName turns the
 * name into a platform path through the path translator, refusing names that may not be opened.
 * CreateStream passes both paths to a stdio stream built over this storage. OpenStorage checks the
 * folder with stat and wraps it in a new storage. The first root storage constructed is kept in a
 * file-wide pointer until that same object is destroyed.
 */
#include "ZWin32Storage.h"

#include <sys/stat.h>

#include <cctype>
#include <new>

#include "ZStdioStream.h"
#include "ZuvLog.h"
#include "ZuvObject.h"
#include "win/paths.h"

namespace {
// The process-wide root storage. It is set only by a root storage constructed while none is set,
// and cleared only by that same object's destructor.
ZWin32RootStorage* c_pRootStorage = nullptr;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }
}  // namespace

ZUV_BEGIN_INTERFACE_MAP(ZWin32Storage)
  ZUV_INTERFACE_ENTRY(IZStorage)
ZUV_END_INTERFACE_MAP()

ZWin32Storage::ZWin32Storage(const char* path) : m_path(path ? path : "") {}

ZWin32Storage::~ZWin32Storage() = default;

// Returns null when allocation fails.
ZWin32Storage* ZWin32Storage::Create(const char* path) {
  return new (std::nothrow) ZWin32Storage(path);
}

HRESULT ZWin32Storage::QueryInterface(REFIID iid, void** out) {
  return ZuvInternalQueryInterface(this, _GetEntries(), iid, out);
}

// Deletes the storage when the count reaches 0; the object must not be used after a 0 is returned.
ULONG ZWin32Storage::Release() {
  ULONG count = InternalRelease();
  if (count == 0) delete this;
  return count;
}

// Example: path "data" and name "x.txt" give "data/x.txt", and path "data/" gives the same without
// a doubled separator. An empty path or a null name leaves the other part unchanged.
std::string ZWin32Storage::BuildPath(const char* name) const {
  std::string path = m_path;
  if (!path.empty() && !IsSeparator(path.back())) path += '/';
  path += name ? name : "";
  return path;
}

bool ZWin32Storage::TranslateName(const char* name, std::string& hostPath) const {
  hostPath.clear();
  if (!name) return false;
  // The root storage has no folder to stay inside, so the name goes to the translator unchanged.
  if (m_path.empty()) return ZwinTranslatePath(name, hostPath, kZwinPathData);
  // Inside a folder the name continues the folder's path: leading
  // separators join it, a drive letter cannot stand there, and ".." may not
  // leave the folder.
  while (IsSeparator(*name)) ++name;
  // A name such as "C:x" is refused here, after its leading separators are stripped.
  if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
  return ZwinTranslatePathIn(m_path.c_str(), name, hostPath, kZwinPathData);
}

HRESULT ZWin32Storage::CreateStream(const char* name, uint32_t mode, IZStream** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The stream is built before the name is checked, so a refused name still reaches Open and fails
  // there with the open error.
  ZStdioStream* stream = ZStdioStream::Create(this);
  if (!stream) return E_FAIL;
  // This reference is dropped by Release on failure, or handed to the caller through out on
  // success.
  stream->AddRef();
  std::string hostPath;
  TranslateName(name, hostPath);  // a refused name stays empty and fails to open
  HRESULT hr = stream->Open(hostPath.c_str(), BuildPath(name).c_str(), mode);
  if (FAILED(hr)) {
    stream->Release();
    return hr;
  }
  *out = stream;
  return hr;
}

HRESULT ZWin32Storage::OpenStream(const char* name, uint32_t mode, IZStream** out) {
  // Behaves as CreateStream, except that kZuvModeFlag4 is never passed on.
  return CreateStream(name, mode & ~kZuvModeFlag4, out);
}

HRESULT ZWin32Storage::CreateStorage(const char*, uint32_t, IZStorage** out) {
  if (out) *out = nullptr;
  return S_OK;
}

HRESULT ZWin32Storage::OpenStorage(const char* name, uint32_t, IZStorage** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::string path = BuildPath(name);
  std::string hostPath;
  struct stat st{};
  // A refused name fails as though it did not exist, with the same log line.
  if (!TranslateName(name, hostPath) || ::stat(hostPath.c_str(), &st) != 0) {
    LogInfoStream() << "Unable to locate path: " << path.c_str() << "\n";
    return E_FAIL;
  }
  if (!S_ISDIR(st.st_mode)) {
    LogInfoStream() << "Attempted OpenStorage on non-directory: " << path.c_str() << "\n";
    return E_FAIL;
  }
  // The sub-storage's path ends in "/", so its own BuildPath appends names without adding another
  // separator.
  ZWin32Storage* storage = Create((path + "/").c_str());
  if (!storage) return E_FAIL;
  storage->AddRef();
  *out = storage;
  return S_OK;
}

HRESULT ZWin32Storage::EnumElements(IZEnumElements** out) {
  if (out) *out = nullptr;
  return S_OK;
}

HRESULT ZWin32Storage::Stat(ZStreamStats*) { return S_OK; }

ZWin32RootStorage::ZWin32RootStorage() : ZWin32Storage("") {
  // A second root storage created while one exists still works as a storage, but GetRoot does not
  // return it.
  if (!c_pRootStorage) c_pRootStorage = this;
}

ZWin32RootStorage::~ZWin32RootStorage() {
  if (c_pRootStorage == this) c_pRootStorage = nullptr;
}

ZWin32RootStorage* ZWin32RootStorage::Create() { return new (std::nothrow) ZWin32RootStorage(); }

ZWin32RootStorage* ZWin32RootStorage::GetRoot() { return c_pRootStorage; }
