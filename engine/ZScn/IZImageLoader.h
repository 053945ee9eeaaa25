// The image-loader interface: fills a ZImage from the bytes of an image
// file. The resource manager's request handler picks a loader by the file's
// extension, reads the whole file into a memory stream and hands it over.
#pragma once

#include "IZStream.h"
#include "ZuvGuid.h"
#include "win/types.h"

class ZImage;
class ZuvClass;

inline constexpr IID IID_IZImageLoader = ZuvGuid("1B24593C-EFA8-423B-9D87-57C8008F6598");

struct IZImageLoader : public IUnknown {
  // Reads the image from the stream into the image: 0, or a failure with
  // the image left as it was.
  virtual HRESULT Load(IZStream* data, ZImage* target) = 0;
  virtual ZuvClass* GetClass() = 0;

 protected:
  ~IZImageLoader() = default;
};
