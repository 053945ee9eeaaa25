// ZCustomizeTexturesAction: adapts the textures of a graph to what a target
// can use. For every image it reaches, in this order: replaces a colour key
// by transparent texels; resizes it (sizes rounded to powers of two, made
// square, kept between minimum and maximum sizes); converts its format
// through a format map; and, with flags 3, rescales alpha for a target
// whose opaque alpha is 128 (255 becomes 128; Flags bit 3 marks the image
// so that it is rescaled once). Texture stages and texture maps get their
// filters remapped, and texture maps can be given mip maps by a
// ZCalculateMipMapsAction, which PreApply creates when the mip-map mode is
// not 0.
//
// An image shared by several texture maps is processed each time it is
// reached; a second visit finds nothing more to do unless the format map
// sends a format on to another one.
//
// The game makes one by class id, sets the mip-map mode to 0 and the
// maximum width and height to 256, and applies it to every model it
// prepares.
//
// Changes from the plain description of this action:
//  - Rounding up (mode 3) leaves a size of 0 at 0 before the clamp, and
//    rounding down or to the nearest power does the same: 0 has no highest
//    bit, and the shifts it would take are undefined.
//  - Rounding modes above 4 leave the sizes as they are.
//  - Filter values outside 0 to 3 (such as the enumeration's count read
//    from an archive) are left unchanged instead of indexing the maps of
//    four entries.
//  - A size that does not fit the image's 16-bit Width or Height after the
//    clamp leaves that image's size unchanged, with a warning naming it.
//  - A refused resize or conversion leaves the image as it was and the walk
//    goes on; only SetSupportedFormats warns about a missing conversion.
//  - The palette-format map starts as the identity. Indices beyond a map
//    are refused (E_INVALIDARG; getters answer the map's "none" value)
//    instead of writing or reading past it; SetSupportedFormats refuses a
//    null list with a count (E_POINTER).
#pragma once

#include "ZImage.h"
#include "ZScnApi.h"
#include "ZScnSettingsAction.h"
#include "ZTextureStage.h"

inline constexpr CLSID CLSID_ZCustomizeTexturesAction =
    ZuvGuid("ECDF65F4-9143-4EFD-A554-2849F2C66D49");
inline constexpr IID IID_IZCustomizeTexturesAction =
    ZuvGuid("EA6C037E-C6E2-47CC-A233-B50A742BDE70");

// Resize flags.
enum : uint32_t {
  kResizeSquare = 1,       // both sides become the larger one
  kResizePowerOfTwo = 2,   // both sides rounded by the rounding mode
};

// Rounding modes of power-of-two resizing.
enum : uint32_t {
  kRoundingZero = 0,     // both sides become 0 (then the minimum)
  kRoundingDown = 1,     // the highest power of two not above the size
  kRoundingNearest = 2,  // the nearer power of two, ties down
  kRoundingUp = 3,       // the lowest power of two not below the size
  kRoundingLargest = 4,  // the largest value (then the maximum)
};

// The customize-textures flags value that selects alpha rescaling.
inline constexpr uint32_t kCustomizeTexturesRescaleAlpha = 3;
// Flags bit of an image whose alpha has been rescaled.
inline constexpr uint16_t kImageFlagAlphaRescaled = 8;

struct IZCustomizeTexturesAction : public IZAction {
  // Keeps a reference to the object (the walk does not use it); 0.
  virtual HRESULT SetContext(IUnknown* context) = 0;
  // The object, no reference added.
  virtual IUnknown* GetContext() = 0;
  // 3 rescales alpha (2 at construction); 0.
  virtual HRESULT SetFlags(uint32_t flags) = 0;
  virtual uint32_t GetFlags() = 0;
  // Non-zero converts every image through the format map; 0.
  virtual HRESULT SetConvertFormats(uint8_t convert) = 0;
  virtual uint8_t GetConvertFormats() = 0;
  // The format images of format `index` are converted into.
  virtual HRESULT SetFormatMapping(uint32_t index, ImageFormat format) = 0;
  virtual ImageFormat GetFormatMapping(uint32_t index) = 0;
  // Builds the format map from the formats a target supports: each of the
  // nine packed formats maps to itself when supported, else to the first
  // supported format of its preference list, else to kImageFormat_Count
  // with a warning. The console formats keep their entries. 0.
  virtual HRESULT SetSupportedFormats(const ImageFormat* formats, uint32_t count) = 0;
  // Not implemented: E_NOTIMPL.
  virtual HRESULT ReservedOperation1(uint32_t, uint32_t) = 0;
  virtual HRESULT SetPaletteFormatMapping(uint32_t index, PaletteFormat format) = 0;
  virtual PaletteFormat GetPaletteFormatMapping(uint32_t index) = 0;
  // Not implemented: E_NOTIMPL.
  virtual HRESULT ReservedOperation2(uint32_t, uint32_t) = 0;
  virtual HRESULT ReservedOperation3(uint32_t, uint32_t) = 0;
  virtual HRESULT SetMinWidth(uint32_t width) = 0;
  virtual uint32_t GetMinWidth() = 0;
  virtual HRESULT SetMaxWidth(uint32_t width) = 0;
  virtual uint32_t GetMaxWidth() = 0;
  virtual HRESULT SetMinHeight(uint32_t height) = 0;
  virtual uint32_t GetMinHeight() = 0;
  virtual HRESULT SetMaxHeight(uint32_t height) = 0;
  virtual uint32_t GetMaxHeight() = 0;
  // kResizeSquare, kResizePowerOfTwo.
  virtual HRESULT SetResizeFlags(uint32_t flags) = 0;
  virtual uint32_t GetResizeFlags() = 0;
  virtual HRESULT SetResizeEnable(uint8_t enable) = 0;
  virtual uint8_t GetResizeEnable() = 0;
  virtual HRESULT SetRoundingMode(uint32_t mode) = 0;
  virtual uint32_t GetRoundingMode() = 0;
  // Non-zero applies the mip-map action to every texture map visited.
  virtual HRESULT SetGenerateMipMaps(uint8_t generate) = 0;
  virtual uint8_t GetGenerateMipMaps() = 0;
  // Non-zero lets PreApply create the mip-map action when none is held.
  virtual HRESULT SetMipMapMode(uint32_t mode) = 0;
  virtual uint32_t GetMipMapMode() = 0;
  // The action that builds mip maps (one reference held); no reference
  // added by the getter.
  virtual HRESULT SetMipMapAction(IZAction* action) = 0;
  virtual IZAction* GetMipMapAction() = 0;
  virtual HRESULT SetColorKeyEnable(uint8_t enable) = 0;
  virtual uint8_t GetColorKeyEnable() = 0;
  virtual HRESULT SetColorKey(const ZColor4f& key) = 0;
  virtual const ZColor4f* GetColorKey() = 0;
  virtual HRESULT SetFilterRemapEnable(uint8_t enable) = 0;
  virtual uint8_t GetFilterRemapEnable() = 0;
  virtual HRESULT SetMinFilterMapping(uint32_t index, FilterMode value) = 0;
  virtual FilterMode GetMinFilterMapping(uint32_t index) = 0;
  virtual HRESULT SetMagFilterMapping(uint32_t index, FilterMode value) = 0;
  virtual FilterMode GetMagFilterMapping(uint32_t index) = 0;
  virtual HRESULT SetMipFilterMapping(uint32_t index, FilterMode value) = 0;
  virtual FilterMode GetMipFilterMapping(uint32_t index) = 0;

 protected:
  ~IZCustomizeTexturesAction() = default;
};

class ZSCN_API ZCustomizeTexturesAction
    : public ZScnSettingsAction<IZCustomizeTexturesAction> {
  ZUV_DECLARE_ACTION_CLASS(ZCustomizeTexturesAction)
  // Creates the mip-map action when none is held and the mip-map mode is
  // not 0. 0.
  HRESULT PreApply(ZContainer* container) override;

  // The plain settings: each setter stores and returns 0.
  HRESULT SetConvertFormats(uint8_t convert) override { return Store(m_convertFormats, convert); }
  uint8_t GetConvertFormats() override { return m_convertFormats; }
  HRESULT SetMinWidth(uint32_t width) override { return Store(m_minWidth, width); }
  uint32_t GetMinWidth() override { return m_minWidth; }
  HRESULT SetMaxWidth(uint32_t width) override { return Store(m_maxWidth, width); }
  uint32_t GetMaxWidth() override { return m_maxWidth; }
  HRESULT SetMinHeight(uint32_t height) override { return Store(m_minHeight, height); }
  uint32_t GetMinHeight() override { return m_minHeight; }
  HRESULT SetMaxHeight(uint32_t height) override { return Store(m_maxHeight, height); }
  uint32_t GetMaxHeight() override { return m_maxHeight; }
  HRESULT SetResizeFlags(uint32_t flags) override { return Store(m_resizeFlags, flags); }
  uint32_t GetResizeFlags() override { return m_resizeFlags; }
  HRESULT SetResizeEnable(uint8_t enable) override { return Store(m_resizeEnable, enable); }
  uint8_t GetResizeEnable() override { return m_resizeEnable; }
  HRESULT SetRoundingMode(uint32_t mode) override { return Store(m_roundingMode, mode); }
  uint32_t GetRoundingMode() override { return m_roundingMode; }
  HRESULT SetGenerateMipMaps(uint8_t generate) override {
    return Store(m_generateMipMaps, generate);
  }
  uint8_t GetGenerateMipMaps() override { return m_generateMipMaps; }
  HRESULT SetMipMapMode(uint32_t mode) override { return Store(m_mipMapMode, mode); }
  uint32_t GetMipMapMode() override { return m_mipMapMode; }
  HRESULT SetColorKeyEnable(uint8_t enable) override { return Store(m_colorKeyEnable, enable); }
  uint8_t GetColorKeyEnable() override { return m_colorKeyEnable; }
  HRESULT SetColorKey(const ZColor4f& key) override { return Store(m_colorKey, key); }
  const ZColor4f* GetColorKey() override { return &m_colorKey; }
  HRESULT SetFilterRemapEnable(uint8_t enable) override {
    return Store(m_filterRemapEnable, enable);
  }
  uint8_t GetFilterRemapEnable() override { return m_filterRemapEnable; }

  // The mip-map action (one reference held).
  HRESULT SetMipMapAction(IZAction* action) override;
  IZAction* GetMipMapAction() override { return m_mipMapAction; }

  // The maps: indices beyond a map give E_INVALIDARG and "none".
  HRESULT SetFormatMapping(uint32_t index, ImageFormat format) override;
  ImageFormat GetFormatMapping(uint32_t index) override;
  HRESULT SetSupportedFormats(const ImageFormat* formats, uint32_t count) override;
  HRESULT ReservedOperation1(uint32_t, uint32_t) override { return E_NOTIMPL; }
  HRESULT SetPaletteFormatMapping(uint32_t index, PaletteFormat format) override;
  PaletteFormat GetPaletteFormatMapping(uint32_t index) override;
  HRESULT ReservedOperation2(uint32_t, uint32_t) override { return E_NOTIMPL; }
  HRESULT ReservedOperation3(uint32_t, uint32_t) override { return E_NOTIMPL; }
  HRESULT SetMinFilterMapping(uint32_t index, FilterMode value) override;
  FilterMode GetMinFilterMapping(uint32_t index) override;
  HRESULT SetMagFilterMapping(uint32_t index, FilterMode value) override;
  FilterMode GetMagFilterMapping(uint32_t index) override;
  HRESULT SetMipFilterMapping(uint32_t index, FilterMode value) override;
  FilterMode GetMipFilterMapping(uint32_t index) override;

  // The size a side of `size` pixels gets from the rounding mode.
  static uint32_t RoundSize(uint32_t size, uint32_t mode);
  // The steps of the handlers.
  void CustomizeImage(ZImage* image);
  void RemapFilters(ZTextureStage* stage);

 protected:
  ZCustomizeTexturesAction();
  ~ZCustomizeTexturesAction() override;

 private:
  template <class T>
  static HRESULT Store(T& member, const T& value) {
    member = value;
    return S_OK;
  }
  void Resize(ZImage* image);
  void RescaleAlpha(ZImage* image);

  ZuvPtr<IZAction> m_mipMapAction;
  uint32_t m_minWidth = 1;
  uint32_t m_maxWidth = 256;
  uint32_t m_minHeight = 1;
  uint32_t m_maxHeight = 256;
  uint32_t m_resizeFlags = kResizePowerOfTwo;
  uint8_t m_resizeEnable = 1;
  uint32_t m_roundingMode = kRoundingNearest;
  uint8_t m_generateMipMaps = 0;
  uint32_t m_mipMapMode = 2;
  uint8_t m_filterRemapEnable = 0;
  uint8_t m_colorKeyEnable = 0;
  ZColor4f m_colorKey{0, 0, 0, 0};
  uint8_t m_convertFormats = 0;
  ImageFormat m_formatMap[kImageFormat_Count];
  PaletteFormat m_paletteFormatMap[kPaletteFormat_Count];
  FilterMode m_minFilterMap[kFilterMode_Count];
  FilterMode m_magFilterMap[kFilterMode_Count];
  FilterMode m_mipFilterMap[kFilterMode_Count];
};

ZSCN_API HRESULT ZuvCustomizeTexturesTextureStage(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCustomizeTexturesTextureMap(ZActionBase* action, ZContainer* container);
ZSCN_API HRESULT ZuvCustomizeTexturesImage(ZActionBase* action, ZContainer* container);
