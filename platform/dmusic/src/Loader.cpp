/*
 * Loads DirectMusic objects from plain files. A class id picks one of four kinds, and a per-class
 * search folder resolves relative names. Loaded objects can be kept in a cache keyed by class and
 * translated path. ScanDirectory fills a per-class list of found files, which EnumObject then
 * reads by index, so a scan must come before enumeration. LoadObjectFromFile resolves the path,
 * checks the cache, lets Load parse the file into Segment or Style objects and hands back the
 * asked interface. Per-class folder and caching settings fall back to the GUID_DirectMusicAllTypes
 * entry.
 */
#include "Loader.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "StyleFile.h"
#include "Text.h"
#include "win/paths.h"

namespace zwin::dmusic {
namespace {

enum class Kind { Segment, Style, Collection, AudioPathConfig, Unknown };

// Any other class id gives Unknown, which ScanDirectory and Load answer with REGDB_E_CLASSNOTREG.
Kind KindOf(REFGUID classId) {
  if (classId == CLSID_DirectMusicSegment) return Kind::Segment;
  if (classId == CLSID_DirectMusicStyle) return Kind::Style;
  if (classId == CLSID_DirectMusicCollection) return Kind::Collection;
  if (classId == CLSID_DirectMusicAudioPathConfig) return Kind::AudioPathConfig;
  return Kind::Unknown;
}

// The files a class scans for when asked for "*".
const char* OwnExtension(Kind kind) {
  // The null default is not reached from ScanDirectory, which rejects Unknown before calling this.
  switch (kind) {
    case Kind::Segment: return "sgt";
    case Kind::Style: return "sty";
    case Kind::Collection: return "dls";
    case Kind::AudioPathConfig: return "aud";
    default: return nullptr;
  }
}

std::string Stem(const std::string& file) {
  const size_t dot = file.find_last_of('.');
  // "song.sgt" gives "song", "a.b.sty" gives "a.b", and ".hidden" stays whole because its only dot
  // is at index 0.
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // The trailing slash is kept: "music/a.sty" gives "music/", and a bare "a.sty" gives ".".
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsReadableFile(const std::string& path) {
  struct stat st {};
  // The file must be regular and readable by this process; folders and unreadable files count as
  // missing.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

// The name a scanned file is listed under; false when it is not of the class.
bool Describe(Kind kind, const std::string& path, const std::string& file, std::string& name) {
  // The parse error text is dropped; a failed parse only keeps the file off the list.
  std::string error;
  switch (kind) {
    case Kind::Segment: {
      SegmentData data;
      if (!ReadSegmentFile(path, true, data, error)) return false;
      name = data.name;
      return true;
    }
    case Kind::Style: {
      StyleData style;
      if (!ReadStyleFile(path, style, error)) return false;
      // A style with an empty name is listed under its file stem.
      name = style.name.empty() ? Stem(file) : style.name;
      return true;
    }
    default:
      // Collection and audio-path configuration files are not parsed, so every file with the
      // extension is listed under its stem.
      name = Stem(file);
      return true;
  }
}

}  // namespace

// GUID_DirectMusicAllTypes matches every cached entry, so each cached object loses the loader's
// reference.
Loader::~Loader() { ClearCache(GUID_DirectMusicAllTypes); }

HRESULT Loader::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid != IID_IUnknown && riid != IID_IDirectMusicLoader8) return E_NOINTERFACE;
  return Give(static_cast<IDirectMusicLoader8*>(this), ppv);
}

std::string Loader::SearchFolder(REFGUID classId) const {
  auto it = folders_.find(GuidKey(classId));
  // Lookup order is the class's own folder, then the all-types folder, then the current directory.
  if (it == folders_.end()) it = folders_.find(GuidKey(GUID_DirectMusicAllTypes));
  return it == folders_.end() ? std::string(".") : it->second;
}

bool Loader::Caching(REFGUID classId) const {
  // Caching follows the same fallback and is off unless some EnableCache call turned it on.
  for (const GUID* g : {&classId, &GUID_DirectMusicAllTypes}) {
    auto it = caching_.find(GuidKey(*g));
    if (it != caching_.end()) return it->second;
  }
  return false;
}

HRESULT Loader::SetSearchDirectory(REFGUID classId, WCHAR* path, BOOL clear) {
  if (!path) return E_POINTER;
  std::string folder;
  // A path that fails to translate or is not an existing folder leaves every folder setting
  // unchanged.
  if (!ZwinTranslatePath(Utf8FromUtf16(path, 4 * MAX_PATH).c_str(), folder) || !IsFolder(folder))
    return DMUS_E_LOADER_BADPATH;
  if (clear) ClearCache(classId);
  // Setting the all-types folder drops the per-class folders, so the new folder applies to every
  // class.
  if (classId == GUID_DirectMusicAllTypes) folders_.clear();
  folders_[GuidKey(classId)] = folder;
  return S_OK;
}

HRESULT Loader::ScanDirectory(REFGUID classId, WCHAR* fileExtension, WCHAR*) {
  const Kind kind = KindOf(classId);
  if (kind == Kind::Unknown) return REGDB_E_CLASSNOTREG;
  std::string extension = Utf8FromUtf16(fileExtension, 64);
  // An empty or "*" extension means the kind's own, so segments scan for "sgt".
  if (extension.empty() || extension == "*") extension = OwnExtension(kind);
  // A leading dot is dropped, so ".wav" and "wav" match the same files.
  if (extension[0] == '.') extension.erase(0, 1);
  const std::string folder = SearchFolder(classId);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
  if (!dir) return DMUS_E_LOADER_BADPATH;
  std::vector<std::string> files;
  while (dirent* entry = readdir(dir.get())) {
    const std::string file = entry->d_name;
    const size_t dot = file.find_last_of('.');
    // Names with no dot, or only a leading dot, have no extension and are skipped.
    if (dot == std::string::npos || dot == 0) continue;
    // Only the text after the last dot is compared, ignoring case, so "A.SGT" matches "sgt".
    if (strcasecmp(file.c_str() + dot + 1, extension.c_str()) != 0) continue;
    files.push_back(file);
  }
  // Directory order differs between file systems: list by name.
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    const int c = strcasecmp(a.c_str(), b.c_str());
    // Names equal apart from case fall back to a byte order, e.g. "A.sgt" before "a.sgt", which
    // keeps the listing the same on every run.
    return c != 0 ? c < 0 : a < b;
  });
  std::vector<Found>& found = scanned_[GuidKey(classId)];
  // Each scan replaces the class's earlier list, even when it finds nothing.
  found.clear();
  for (const std::string& file : files) {
    const std::string path = folder + "/" + file;
    std::string name;
    // Unreadable or unparseable files are left out without an error.
    if (IsReadableFile(path) && Describe(kind, path, file, name)) found.push_back(Found{name, file});
  }
  return found.empty() ? S_FALSE : S_OK;
}

HRESULT Loader::EnumObject(REFGUID classId, DWORD index, LPDMUS_OBJECTDESC desc) {
  if (!desc) return E_POINTER;
  if (desc->dwSize != sizeof(DMUS_OBJECTDESC)) return E_INVALIDARG;
  auto it = scanned_.find(GuidKey(classId));
  // Without a scan of this class, or past the last entry, the answer is S_FALSE.
  if (it == scanned_.end() || index >= it->second.size()) return S_FALSE;
  const Found& f = it->second[index];
  // Everything but dwSize is zeroed, so fields set by an earlier call or the caller do not
  // survive.
  std::memset(reinterpret_cast<uint8_t*>(desc) + sizeof(desc->dwSize), 0,
              sizeof(DMUS_OBJECTDESC) - sizeof(desc->dwSize));
  desc->dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_NAME | DMUS_OBJ_FILENAME;
  desc->guidClass = classId;
  CopyName(Utf16FromUtf8(f.name), desc->wszName, DMUS_MAX_NAME);
  CopyName(Utf16FromUtf8(f.file), desc->wszFileName, DMUS_MAX_FILENAME);
  return S_OK;
}

HRESULT Loader::ClearCache(REFGUID classId) {
  const bool all = classId == GUID_DirectMusicAllTypes;
  std::vector<Cached> keep;
  for (Cached& c : cache_) {
    // Matching entries lose the loader's reference; the others are copied and swapped back in.
    if (all || c.classId == classId)
      c.object->Release();
    else
      keep.push_back(c);
  }
  cache_.swap(keep);
  return S_OK;
}

HRESULT Loader::EnableCache(REFGUID classId, BOOL enable) {
  // Setting all types drops the per-class switches, so the new setting applies to every class.
  if (classId == GUID_DirectMusicAllTypes) caching_.clear();
  caching_[GuidKey(classId)] = enable != FALSE;
  if (!enable) ClearCache(classId);
  return S_OK;
}

void Loader::CollectGarbage() {
  // Our objects hold no references to each other in cycles: nothing to do.
}

HRESULT Loader::ReleaseObjectByUnknown(IUnknown* object) {
  if (!object) return E_POINTER;
  IUnknown* identity = nullptr;
  // Asking for IID_IUnknown gives the object's identity, so any interface of a cached object finds
  // its entry; the added reference is dropped at once, and the pointer is only compared.
  if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))))
    return E_INVALIDARG;
  identity->Release();
  auto it = std::find_if(cache_.begin(), cache_.end(),
                         [identity](const Cached& c) { return c.object == identity; });
  if (it == cache_.end()) return S_FALSE;
  it->object->Release();
  cache_.erase(it);
  return S_OK;
}

HRESULT Loader::Load(REFGUID classId, const std::string& path, IUnknown** object) {
  const Kind kind = KindOf(classId);
  if (kind == Kind::Unknown) return REGDB_E_CLASSNOTREG;
  if (!IsReadableFile(path)) return DMUS_E_LOADER_FAILEDOPEN;
  std::string error;
  switch (kind) {
    case Kind::Segment: {
      auto data = std::make_shared<SegmentData>();
      if (!ReadSegmentFile(path, false, *data, error)) return DMUS_E_LOADER_FORMATNOTSUPPORTED;
      *object = new Segment(std::move(data));
      return S_OK;
    }
    case Kind::Style: {
      StyleData text;
      if (!ReadStyleFile(path, text, error)) return DMUS_E_LOADER_FORMATNOTSUPPORTED;
      auto* style = new Style(text.name);
      bool partial = false;
      for (const auto& [name, file] : text.motifs) {
        // Motif files sit beside the style and may not climb out of its folder.
        std::string motifPath;
        auto data = std::make_shared<SegmentData>();
        // A motif that fails to resolve inside the style's folder, or to parse, is skipped; the
        // style is still returned.
        if (!ZwinTranslatePathIn(FolderOf(path).c_str(), file.c_str(), motifPath) ||
            !ReadSegmentFile(motifPath, false, *data, error)) {
          partial = true;
          continue;
        }
        style->AddMotif(Utf16FromUtf8(name), new Segment(std::move(data)));
      }
      *object = style;
      // DMUS_S_PARTIALLOAD has its high bit clear, so it counts as success and LoadObjectFromFile
      // passes it on.
      return partial ? DMUS_S_PARTIALLOAD : S_OK;
    }
    case Kind::Collection:
      *object = NewCollection();
      return S_OK;
    default:
      *object = NewAudioPathConfig();
      return S_OK;
  }
}

HRESULT Loader::LoadObjectFromFile(REFGUID classId, REFIID iid, WCHAR* filePath, void** object) {
  if (!object || !filePath) return E_POINTER;
  *object = nullptr;
  std::string path;
  const std::string name = Utf8FromUtf16(filePath, 4 * MAX_PATH);
  if (!ZwinTranslatePathIn(SearchFolder(classId).c_str(), name.c_str(), path))
    return DMUS_E_LOADER_FAILEDOPEN;
  const bool caching = Caching(classId);
  if (caching) {
    for (const Cached& c : cache_)
      if (c.classId == classId && c.path == path) return c.object->QueryInterface(iid, object);
  }
  IUnknown* loaded = nullptr;
  const HRESULT hr = Load(classId, path, &loaded);
  if (FAILED(hr)) return hr;
  // The new object holds one reference from construction, and QueryInterface adds the caller's.
  const HRESULT qi = loaded->QueryInterface(iid, object);
  if (FAILED(qi)) {
    loaded->Release();
    return qi;
  }
  // With caching on, the cache keeps the construction reference; otherwise it is released and the
  // caller holds the only one.
  if (caching)
    cache_.push_back(Cached{classId, path, loaded});
  else
    loaded->Release();
  return hr;
}

}  // namespace zwin::dmusic
