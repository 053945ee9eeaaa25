// ZTgaLoader: the image loader of TGA files (ZTgaReader.h). Colour-mapped
// pictures become P8 images with a 256-entry palette, grey ones A8, true
// colour R8G8B8, and 32-bit ones A8R8G8B8 unless every alpha is 255 (then
// R8G8B8); Flags take the alpha class. A picture whose texels the "MField"
// arena cannot hold is refused with an error line naming it and its size.
#pragma once

#include "IZImageLoader.h"
#include "ZScnApi.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZTgaLoader = ZuvGuid("55599E93-3967-4590-A4C6-2569EA11A698");

class ZSCN_API ZTgaLoader final : public ZuvObjectRootBase, public IZImageLoader {
  ZUV_DECLARE_CLASS(ZTgaLoader)

  // E_INVALIDARG for a null argument; E_FAIL, the image unchanged, when
  // the reader refuses the file (its text: ZuvTgaGetLastError) or the
  // image cannot take the picture.
  HRESULT Load(IZStream* data, ZImage* target) override;
  ZuvClass* GetClass() override { return &c_class; }

 private:
  ZTgaLoader() = default;
  ~ZTgaLoader() = default;
};
