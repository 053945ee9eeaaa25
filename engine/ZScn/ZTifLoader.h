// ZTifLoader: the image loader of TIFF files, through libtiff. The picture
// is read whole as 8-bit red, green, blue, alpha texels and becomes an
// A8R8G8B8 image, or R8G8B8 when every alpha is 255; Flags take the alpha
// class. A picture whose texels the "MField" arena cannot hold is refused
// with an error line naming it and its size; one larger than the whole
// arena is refused so before libtiff decodes any of it.
//
// libtiff is loaded when the first TIFF is read, not with the library: a
// program that reads no TIFF never needs it. The stream reaches libtiff
// through its client-procedure open (read, seek and size over the
// stream), so the file's bytes never go through a file descriptor.
//
// A damaged file logs at most 8 of libtiff's messages and then one line
// that the rest are not shown, instead of a line for each fault libtiff
// meets (one for every tag or strip of a file made of noise).
#pragma once

#include <cstdint>

#include "IZImageLoader.h"
#include "ZScnApi.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZTifLoader = ZuvGuid("45098DF3-015B-4615-9BCA-10FB3945C86A");

// The largest picture the loader reads: width x height x 4 bytes. libtiff's
// own allocations for one file are held to the same limit.
inline constexpr uint64_t kZuvTifMaxRasterBytes = 256u * 1024 * 1024;

class ZSCN_API ZTifLoader final : public ZuvObjectRootBase, public IZImageLoader {
  ZUV_DECLARE_CLASS(ZTifLoader)

  // E_INVALIDARG for a null argument. E_FAIL, the image unchanged, when
  // libtiff cannot be loaded, cannot open or read the file, or the picture
  // is empty, wider or higher than 65535 texels, larger than
  // kZuvTifMaxRasterBytes or than the "MField" arena can hold; libtiff's messages go to the info log (at most 8 a
  // file).
  HRESULT Load(IZStream* data, ZImage* target) override;
  ZuvClass* GetClass() override { return &c_class; }

  // True when libtiff is (or can now be) loaded.
  static bool IsLibraryAvailable();

 private:
  ZTifLoader() = default;
  ~ZTifLoader() = default;
};
