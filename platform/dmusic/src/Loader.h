// The loader: finds segment, style, collection and audio-path files in its
// search folder, describes them and loads them, with an optional cache.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Objects.h"

namespace zwin::dmusic {

class Loader final : public ComObject<IDirectMusicLoader8> {
 public:
  Loader() = default;

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  HRESULT SetSearchDirectory(REFGUID classId, WCHAR* path, BOOL clear) override;
  HRESULT ScanDirectory(REFGUID classId, WCHAR* fileExtension, WCHAR* scanFileName) override;
  HRESULT ClearCache(REFGUID classId) override;
  HRESULT EnableCache(REFGUID classId, BOOL enable) override;
  HRESULT EnumObject(REFGUID classId, DWORD index, LPDMUS_OBJECTDESC desc) override;
  void CollectGarbage() override;
  HRESULT ReleaseObjectByUnknown(IUnknown* object) override;
  HRESULT LoadObjectFromFile(REFGUID classId, REFIID iid, WCHAR* filePath, void** object) override;

 private:
  ~Loader() override;

  struct Found {
    std::string name;
    std::string file;
  };
  struct Cached {
    GUID classId;
    std::string path;
    IUnknown* object;
  };

  std::string SearchFolder(REFGUID classId) const;
  bool Caching(REFGUID classId) const;
  HRESULT Load(REFGUID classId, const std::string& path, IUnknown** object);

  std::map<std::string, std::string> folders_;  // by class id (all types too)
  std::map<std::string, bool> caching_;
  std::map<std::string, std::vector<Found>> scanned_;
  std::vector<Cached> cache_;
};

}  // namespace zwin::dmusic
