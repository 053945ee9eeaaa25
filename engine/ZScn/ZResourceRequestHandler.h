// ZResourceRequestHandler: the resource manager's default request handler.
// Image files are read whole into a memory stream and handed to the image
// loader of their extension ("tga": ZTgaLoader, "tif" and "tiff":
// ZTifLoader, any other: the generic image loader class id, which only a
// plug-in could register). Graphs come from "rtg" text scene files, but the
// text scene loader does not exist yet: until it does, every graph load
// fails. Files are opened in the default storage, whose names may not climb
// out of its root.
//
// Fault this class mends: "tiff" goes to the TIFF loader like "tif"; the
// generic loader, which nothing registers, would refuse a valid TIFF file.
#pragma once

#include <cstdint>

#include "IZResourceRequestHandler.h"
#include "IZStream.h"
#include "ZScnApi.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"

// The image loader tried for every extension without a loader of its own.
inline constexpr CLSID CLSID_ZGenericImageLoader = ZuvGuid("2336589C-11DB-4E72-94E0-695F52F5D76D");

// The text after the last "." of a uri, or null when it has none.
ZSCN_API const char* ZuvGetUriExtension(const char* uri);

// The largest file the handler reads into memory.
inline constexpr uint32_t kZuvMaxResourceFileSize = 256u * 1024 * 1024;

class ZSCN_API ZResourceRequestHandler final : public ZuvObjectRootBase,
                                               public IZResourceRequestHandler {
  ZUV_DECLARE_CLASS(ZResourceRequestHandler)

  // The storage's open failure, or the read's; E_FAIL (logged) for a file
  // larger than kZuvMaxResourceFileSize, a file cut short while read, no
  // loader for the extension or a loader that refuses the file.
  HRESULT LoadImage(const char* uri, ZImage** out) override;
  // The storage's open failure; E_FAIL for an extension other than "rtg"
  // (logged), and for now for every rtg file (no text scene loader yet).
  HRESULT LoadGraph(const char* uri, IZTypedObject** out) override;
  HRESULT LoadResource(const char* uri, IZTypedObject** out) override;
  ZuvClass* GetClass() override { return &c_class; }

 private:
  ZResourceRequestHandler() = default;
  ~ZResourceRequestHandler() = default;

  // Opens the uri for reading in the storage (the default storage, taken
  // when first needed).
  HRESULT Open(const char* uri, IZStream** out);

  ZuvPtr<IZStorage> m_storage;
};
