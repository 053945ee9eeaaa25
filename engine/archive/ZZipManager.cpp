/*
 * Opens zip archives and keeps a plain pointer list of live ones, which archives add themselves to
 * and remove themselves from. Opening creates an archive through its class, takes the caller's
 * reference and hands the archive the stream. If the archive rejects the stream, that reference is
 * released again.
 */
#include "ZZipManager.h"

#include <algorithm>

#include "ZFile.h"
#include "ZPakUnit.h"
#include "ZZipArchive.h"
#include "ZuvLog.h"

ZUV_IMPLEMENT_SINGLETON_CLASS(ZZipManager, ZZipManager, CLSID_ZZipManager, g_ZPakUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZZipManager)
  ZUV_INTERFACE_ENTRY_IID(IID_IUnknown, IUnknown)
ZUV_END_INTERFACE_MAP()

ZZipManager* ZZipManager::GetInstance() { return ZuvGetSingletonOf<ZZipManager>(); }

ZZipManager::ZZipManager() { LogInfoStream() << "ZZipManager instantiated\n"; }

ZZipManager::~ZZipManager() { LogInfoStream() << "ZZipManager dying\n"; }

void ZZipManager::AddArchive(ZZipArchive* archive) { m_archives.push_back(archive); }

void ZZipManager::RemoveArchive(ZZipArchive* archive) {
  // Erase-remove drops every copy of the pointer; a pointer that is not listed changes nothing.
  m_archives.erase(std::remove(m_archives.begin(), m_archives.end(), archive), m_archives.end());
}

HRESULT ZZipManager::OpenArchive(IZStream* stream, ZZipArchive** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!stream) return E_POINTER;
  IUnknown* unknown = ZZipArchive::c_class._CreateInstance();
  if (!unknown) return E_OUTOFMEMORY;
  // The archive's IUnknown is its IZStorage (its first map entry).
  auto* archive = static_cast<ZZipArchive*>(static_cast<IZStorage*>(unknown));
  // The caller's reference; it is released again if SetStream fails.
  archive->AddRef();
  HRESULT hr = archive->SetStream(stream);
  if (FAILED(hr)) {
    archive->Release();
    return hr;
  }
  *out = archive;
  return S_OK;
}

HRESULT ZZipManager::OpenArchive(const char* path, ZZipArchive** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ZFile file;
  HRESULT hr = file.Open(path, kZuvModeRead);
  if (FAILED(hr)) return hr;
  // The archive holds the file's own stream, which outlives the ZFile.
  return OpenArchive(file.GetStream(), out);
}
