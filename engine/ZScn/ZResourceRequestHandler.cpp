/*
 * Serves the resource manager's loads by opening each uri in the default storage. An image file is
 * read whole into a memory stream and decoded by a loader chosen from its extension; an "rtg" file
 * is parsed by a new text scene loader into a graph set. The storage is fetched in Open and
 * released by each load right after it, so every load asks for the default storage again.
 */
#include "ZResourceRequestHandler.h"

#include <strings.h>

#include <cstring>

#include "IZImageLoader.h"
#include "ZImage.h"
#include "ZRtgLoader.h"
#include "ZMemoryStream.h"
#include "ZScnUnit.h"
#include "ZTgaLoader.h"
#include "ZTifLoader.h"
#include "ZuvLog.h"
#include "ZuvStorage.h"

ZUV_IMPLEMENT_CLASS(ZResourceRequestHandler, ZResourceRequestHandler,
                    CLSID_ZResourceRequestHandler, g_ZScnUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZResourceRequestHandler)
  ZUV_INTERFACE_ENTRY(IZResourceRequestHandler)
ZUV_END_INTERFACE_MAP()

const char* ZuvGetUriExtension(const char* uri) {
  // The search is for the last dot anywhere in the uri, directories included: "maps.v2/wall" gives
  // "v2/wall".
  const char* dot = uri ? std::strrchr(uri, '.') : nullptr;
  return dot ? dot + 1 : nullptr;
}

namespace {

// The image loader for the uri's extension, with a reference, or null.
IZImageLoader* CreateImageLoader(const char* uri) {
  IZuvmo* zuvmo = ZuvGetZuvmo();
  if (!zuvmo) return nullptr;
  IZImageLoader* loader = nullptr;
  const char* extension = ZuvGetUriExtension(uri);
  // A tga or tif loader that cannot be made falls through to the generic loader, as does any other
  // extension or a uri without one.
  if (extension && strcasecmp(extension, "tga") == 0)
    zuvmo->CreateInstance(CLSID_ZTgaLoader, IID_IZImageLoader, reinterpret_cast<void**>(&loader));
  else if (extension && (strcasecmp(extension, "tif") == 0 || strcasecmp(extension, "tiff") == 0))
    zuvmo->CreateInstance(CLSID_ZTifLoader, IID_IZImageLoader, reinterpret_cast<void**>(&loader));
  if (!loader)
    zuvmo->CreateInstance(CLSID_ZGenericImageLoader, IID_IZImageLoader,
                          reinterpret_cast<void**>(&loader));
  return loader;
}

}  // namespace

HRESULT ZResourceRequestHandler::Open(const char* uri, IZStream** out) {
  if (!m_storage) m_storage = ZuvGetDefaultStorage();
  if (!m_storage) return E_FAIL;
  return m_storage->OpenStream(uri, kZuvModeRead, out);
}

HRESULT ZResourceRequestHandler::LoadImage(const char* uri, ZImage** out) {
  if (!uri || !out) return E_INVALIDARG;
  *out = nullptr;
  ZuvPtr<IZMemoryMappedStream> memory;
  {
    ZuvPtr<IZStream> file;
    HRESULT hr = Open(uri, &file);
    // Released whether or not the open worked, so the next load takes the default storage afresh.
    m_storage.Release();
    if (FAILED(hr)) return hr;
    if (!file) return E_FAIL;
    ZStreamStats stats = {};
    hr = file->Stat(&stats);
    if (FAILED(hr)) return hr;
    // The size is checked before any memory is set aside, so an oversized file costs no
    // allocation.
    if (stats.size > kZuvMaxResourceFileSize) {
      LogErrorStream() << "Resource file too large (" << stats.size << " bytes): \"" << uri
                       << "\"\n";
      return E_FAIL;
    }
    memory = ZuvCreateMemoryStream(true);
    if (!memory || FAILED(memory->SetSize(stats.size))) return E_OUTOFMEMORY;
    ZStreamBuffer buffer = {};
    memory->GetBuffer(&buffer);
    uint32_t done = 0;
    // An empty file skips the read; a count short of the size is logged as a file cut short.
    hr = stats.size ? file->Read(buffer.data, stats.size, &done) : S_OK;
    if (FAILED(hr)) return hr;
    if (done != stats.size) {
      LogErrorStream() << "Resource file cut short: \"" << uri << "\"\n";
      return E_FAIL;
    }
  }

  // The file stream's scope has closed here; only the memory copy is decoded.
  ZuvPtr<IZImageLoader> loader;
  loader.Attach(CreateImageLoader(uri));
  if (!loader) {
    LogErrorStream() << "Unable to instantiate appropriate loader for \"" << uri << "\"\n";
    return E_FAIL;
  }
  ZImage* image = ZuvCreateContainer<ZImage>();
  if (!image) return E_OUTOFMEMORY;
  // The reference taken here is the one *out carries on success; a refusal releases it.
  image->AddRef();
  // Named first, so that a loader's refusal names the file.
  image->SetName(ZString(uri));
  memory->Seek(0, kZuvSeekSet, nullptr);
  if (FAILED(loader->Load(memory, image))) {
    // The loader's own failure code is replaced by E_FAIL.
    image->Release();
    return E_FAIL;
  }
  *out = image;
  return S_OK;
}

HRESULT ZResourceRequestHandler::LoadGraph(const char* uri, IZTypedObject** out) {
  if (!uri || !out) return E_INVALIDARG;
  *out = nullptr;
  ZuvPtr<IZStream> file;
  HRESULT hr = Open(uri, &file);
  // Kept for the loader before the member is released.
  ZuvPtr<IZStorage> storage = m_storage;
  m_storage.Release();
  if (FAILED(hr)) return hr;
  const char* extension = ZuvGetUriExtension(uri);
  // The extension is checked only after the file opened; a wrong one fails with E_FAIL and nothing
  // is loaded.
  if (!extension || strcasecmp(extension, "rtg") != 0) {
    LogInfoStream() << "ZResourceRequestHandlerImpl(159): Unknown file format : "
                    << (extension ? extension : "") << "\n";
    return E_FAIL;
  }
  // A fresh loader for every file: a loader serves one load.
  IZuvmo* zuvmo = ZuvGetZuvmo();
  ZuvPtr<IZRtgLoader> loader;
  if (!zuvmo || FAILED(zuvmo->CreateInstance(CLSID_ZRtgLoader, IID_IZRtgLoader,
                                             reinterpret_cast<void**>(&loader))))
    return E_FAIL;
  IZGraphSet* graphs = nullptr;
  // A loader failure, or a success without a graph set, becomes E_FAIL; the set's reference from
  // the loader goes to the caller.
  if (FAILED(loader->Load(file, storage, &graphs)) || !graphs) return E_FAIL;
  *out = graphs;
  return S_OK;
}

HRESULT ZResourceRequestHandler::LoadResource(const char* uri, IZTypedObject** out) {
  (void)uri;
  // Always E_NOTIMPL, with *out cleared.
  if (out) *out = nullptr;
  return E_NOTIMPL;
}
