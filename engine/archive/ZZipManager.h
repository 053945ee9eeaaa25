// ZZipManager: the singleton that opens zip archives from a path or a
// stream and keeps the list of live archives (without references).
#pragma once

#include <cstdint>
#include <vector>

#include "IZStream.h"
#include "ZPakApi.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZZipManager = ZuvGuid("7C969D97-60AA-4C5E-B246-A9F30C82A944");

class ZZipArchive;

class ZPAK_API ZZipManager final : public ZuvObjectRootBase, public IUnknown {
  ZUV_DECLARE_SINGLETON_CLASS(ZZipManager)

  // A new archive over the stream, with one reference for the caller; on
  // failure *out is null and the failure is returned (E_FAIL for a stream
  // that is not a zip file).
  HRESULT OpenArchive(IZStream* stream, ZZipArchive** out);
  // The same for a file opened for reading in the default storage (the
  // open failure is returned as it is).
  HRESULT OpenArchive(const char* path, ZZipArchive** out);
  ZuvClass* GetClass() const { return &c_class; }
  // The running engine's manager (made on first use), or null while the
  // engine is down. Other libraries use this rather than
  // ZuvGetSingletonOf, whose check of the instance is per library.
  static ZZipManager* GetInstance();

  // Archives register themselves while they live.
  void AddArchive(ZZipArchive* archive);
  void RemoveArchive(ZZipArchive* archive);
  uint32_t GetArchiveCount() const { return static_cast<uint32_t>(m_archives.size()); }

 private:
  ZZipManager();
  ~ZZipManager();

  std::vector<ZZipArchive*> m_archives;
};
