// ZResourceRequestHandler: the resource manager's default request handler.
// Image files are read whole into a memory stream and handed to the image
// loader of their extension ("tga": ZTgaLoader, "tif" and "tiff":
// ZTifLoader, any other: the generic image loader class id, which only a
// plug-in could register). Graphs come from "rtg" text scene files: a fresh
// text scene loader (ZRtgLoader) is made by class id for every such file,
// and its graph set is what the load hands out. A file the loader cannot
// parse gives E_FAIL (the loader writes the parse error to the error
// channel); its error never travels further as an exception. Files are
// opened in the default storage, whose names may not climb out of its
// root.
//
// Faults this class mends:
//  - "tiff" goes to the TIFF loader like "tif"; the generic loader, which
//    nothing registers, would refuse a valid TIFF file.
//  - A malformed text scene fails with E_FAIL rather than letting the
//    loader's parse error pass to the caller as an exception, which would
//    end the program.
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
  // The text scene's graph set, with one reference for the caller. The
  // storage's open failure; E_FAIL for an extension other than "rtg"
  // (logged) and for a file the text scene loader refuses.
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
