/*
 * Implements the texture-customizing action. Its method table sends texture stages, texture maps
 * and images to three handlers. A texture map's filters are remapped, its image is dispatched and,
 * when mip-map generation is on and an action is held, that action is applied to the map. Each
 * image goes through CustomizeImage in a fixed order: colour key, resize, format conversion
 * through m_formatMap, then alpha rescaling. The constructor starts every map as the identity. The
 * index setters change single entries, and SetSupportedFormats rebuilds the format entries from a
 * preference table.
 */
#include "ZCustomizeTexturesAction.h"

#include <algorithm>
#include <limits>

#include "IZuvmo.h"
#include "ImageFormatConverter.h"
#include "ZCalculateMipMapsAction.h"
#include "ZImageOperations.h"
#include "ZuvLog.h"

// Besides its own interface, the action answers for IZActionSettings; other interface queries go
// on to ZAction's map.
ZUV_IMPLEMENT_ACTION_RECORD(ZCustomizeTexturesAction, ZAction, CLSID_ZCustomizeTexturesAction,
                            g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZCustomizeTexturesAction)
  ZUV_INTERFACE_ENTRY(IZCustomizeTexturesAction)
  ZUV_INTERFACE_ENTRY(IZActionSettings)
  ZUV_CHAIN_INTERFACE_MAP(ZAction)
ZUV_END_INTERFACE_MAP()

ZUV_BEGIN_ACTION_METHODS(ZCustomizeTexturesAction, CLSID_ZCustomizeTexturesAction)
  ZUV_ACTION_METHOD(CLSID_ZTextureStage, ZuvCustomizeTexturesTextureStage, 1)
  ZUV_ACTION_METHOD(CLSID_ZTextureMap, ZuvCustomizeTexturesTextureMap, 1)
  ZUV_ACTION_METHOD(CLSID_ZImage, ZuvCustomizeTexturesImage, 1)
ZUV_END_ACTION_METHODS(ZCustomizeTexturesAction)

namespace {

// These handlers appear only in this action's method table, so the action they receive is cast to
// this class without a check.
ZCustomizeTexturesAction* Self(ZActionBase* base) {
  return static_cast<ZCustomizeTexturesAction*>(base);
}

// A source format and the formats it may become, in order of preference.
struct FormatPreference {
  ImageFormat source;
  std::initializer_list<ImageFormat> preferred;
};

// SetSupportedFormats rewrites only the sources listed here. A8 has an empty list, so it keeps
// itself only when A8 is supported, and otherwise becomes kImageFormat_Count.
const FormatPreference c_formatPreferences[] = {
    {kImageFormat_R8G8B8,
     {kImageFormat_NgcRGBA8, kImageFormat_X8R8G8B8, kImageFormat_A8R8G8B8, kImageFormat_R5G6B5,
      kImageFormat_NgcR5G6B5, kImageFormat_A1R5G5B5, kImageFormat_NgcCI12A4, kImageFormat_NgcCI8,
      kImageFormat_NgcCI4, kImageFormat_P8, kImageFormat_P4}},
    {kImageFormat_A8R8G8B8,
     {kImageFormat_NgcRGBA8, kImageFormat_NgcRGB5A3, kImageFormat_A1R5G5B5,
      kImageFormat_NgcCI12A4, kImageFormat_NgcCI8, kImageFormat_NgcCI4, kImageFormat_P8,
      kImageFormat_P4}},
    {kImageFormat_X8R8G8B8,
     {kImageFormat_R8G8B8, kImageFormat_A8R8G8B8, kImageFormat_NgcRGBA8, kImageFormat_NgcR5G6B5,
      kImageFormat_R5G6B5, kImageFormat_NgcRGB5A3, kImageFormat_A1R5G5B5, kImageFormat_NgcCI12A4,
      kImageFormat_NgcCI8, kImageFormat_NgcCI4, kImageFormat_P8, kImageFormat_P4}},
    {kImageFormat_X1R5G5B5,
     {kImageFormat_NgcR5G6B5, kImageFormat_R5G6B5, kImageFormat_NgcRGB5A3, kImageFormat_A1R5G5B5,
      kImageFormat_NgcRGBA8, kImageFormat_X8R8G8B8, kImageFormat_NgcCI12A4, kImageFormat_NgcCI8,
      kImageFormat_NgcCI4, kImageFormat_P8, kImageFormat_P4}},
    {kImageFormat_A1R5G5B5,
     {kImageFormat_NgcRGB5A3, kImageFormat_NgcRGBA8, kImageFormat_A8R8G8B8,
      kImageFormat_NgcCI12A4, kImageFormat_NgcCI8, kImageFormat_NgcCI4, kImageFormat_P8,
      kImageFormat_P4}},
    {kImageFormat_R5G6B5,
     {kImageFormat_NgcR5G6B5, kImageFormat_NgcRGBA8, kImageFormat_NgcRGB5A3,
      kImageFormat_A1R5G5B5, kImageFormat_X8R8G8B8, kImageFormat_NgcCI12A4, kImageFormat_NgcCI8,
      kImageFormat_NgcCI4, kImageFormat_P8, kImageFormat_P4}},
    {kImageFormat_A8, {}},
    {kImageFormat_P8,
     {kImageFormat_NgcCI8, kImageFormat_NgcCI12A4, kImageFormat_NgcCI4, kImageFormat_P4,
      kImageFormat_NgcRGBA8, kImageFormat_A8R8G8B8, kImageFormat_NgcR5G6B5,
      kImageFormat_NgcRGB5A3, kImageFormat_A1R5G5B5}},
    {kImageFormat_P4,
     {kImageFormat_NgcCI8, kImageFormat_NgcCI12A4, kImageFormat_NgcCI4, kImageFormat_P8,
      kImageFormat_NgcRGBA8, kImageFormat_A8R8G8B8, kImageFormat_NgcR5G6B5,
      kImageFormat_NgcRGB5A3, kImageFormat_A1R5G5B5}},
};

// The index of the highest set bit of a non-zero value.
uint32_t HighestBit(uint32_t x) {
  // Example: 12 shifts to 6, 3, 1 and then 0, so three shifts and the result is 3. For 0 and for 1
  // the loop never runs and the result is 0, so callers handle 0 before calling.
  uint32_t bit = 0;
  while (x >>= 1) ++bit;
  return bit;
}

uint32_t Saturate(uint64_t value) {
  // Clamps a 64-bit intermediate to the largest 32-bit value. Example: rounding 0x80000001 up
  // gives 2^32, which becomes 4294967295.
  return static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

// Sets one entry of a map; E_INVALIDARG beyond it.
template <class T, size_t N>
HRESULT SetEntry(T (&map)[N], uint32_t index, T value) {
  // Example: with N = 4, indices 0 to 3 are written and index 4 is refused without touching the
  // map.
  if (index >= N) return E_INVALIDARG;
  map[index] = value;
  return S_OK;
}

// One entry of a map; beyond it the map's "none" value, which is its size.
template <class T, size_t N>
T EntryOf(const T (&map)[N], uint32_t index) {
  // Example: a map of N entries answers N for any index from N upwards, so a caller can tell
  // "none" apart from a real entry.
  return index < N ? map[index] : static_cast<T>(N);
}

// A filter value mapped; values outside the map stay as they are.
FilterMode Remap(const FilterMode (&map)[kFilterMode_Count], FilterMode value) {
  // The cast to unsigned also sends a negative enumeration value outside the map, so it passes
  // through unchanged.
  return static_cast<uint32_t>(value) < kFilterMode_Count ? map[value] : value;
}

}  // namespace

// Every map starts as the identity, so a fresh action converts and remaps nothing until entries
// are changed.
ZCustomizeTexturesAction::ZCustomizeTexturesAction() : ZScnSettingsAction(2) {
  for (uint32_t i = 0; i < kImageFormat_Count; ++i) m_formatMap[i] = static_cast<ImageFormat>(i);
  for (uint32_t i = 0; i < kPaletteFormat_Count; ++i)
    m_paletteFormatMap[i] = static_cast<PaletteFormat>(i);
  for (uint32_t i = 0; i < kFilterMode_Count; ++i) {
    m_minFilterMap[i] = static_cast<FilterMode>(i);
    m_magFilterMap[i] = static_cast<FilterMode>(i);
    m_mipFilterMap[i] = static_cast<FilterMode>(i);
  }
}

ZCustomizeTexturesAction::~ZCustomizeTexturesAction() = default;

// CreateInstance hands back a counted reference, which Attach takes over without adding another.
// If the runtime is missing or creation fails, no action is held and the texture-map handler skips
// mip maps. PreApply returns 0 in every case.
HRESULT ZCustomizeTexturesAction::PreApply(ZContainer*) {
  if (!m_mipMapAction && m_mipMapMode != 0) {
    IZAction* made = nullptr;
    if (IZuvmo* zuvmo = ZuvGetZuvmo();
        zuvmo && SUCCEEDED(zuvmo->CreateInstance(CLSID_ZCalculateMipMapsAction, IID_IZAction,
                                                 reinterpret_cast<void**>(&made))))
      m_mipMapAction.Attach(made);
  }
  return S_OK;
}

HRESULT ZCustomizeTexturesAction::SetFormatMapping(uint32_t index, ImageFormat format) {
  return SetEntry(m_formatMap, index, format);
}

ImageFormat ZCustomizeTexturesAction::GetFormatMapping(uint32_t index) {
  return EntryOf(m_formatMap, index);
}

HRESULT ZCustomizeTexturesAction::SetSupportedFormats(const ImageFormat* formats, uint32_t count) {
  // A null list with a count of 0 is accepted. The search range is then empty, so every listed
  // source maps to kImageFormat_Count with a warning.
  if (!formats && count != 0) return E_POINTER;
  auto supported = [&](ImageFormat format) {
    return std::find(formats, formats + count, format) != formats + count;
  };
  // Example: with {A8R8G8B8, R5G6B5} supported, R8G8B8 itself is not supported. Its list reaches
  // A8R8G8B8 third, after NgcRGBA8 and X8R8G8B8, so it maps to A8R8G8B8.
  for (const FormatPreference& row : c_formatPreferences) {
    ImageFormat chosen = kImageFormat_Count;
    if (supported(row.source)) {
      chosen = row.source;
    } else {
      for (ImageFormat candidate : row.preferred) {
        if (supported(candidate)) {
          chosen = candidate;
          break;
        }
      }
    }
    if (chosen == kImageFormat_Count)
      LogWarningStream() << "No valid conversion found for format "
                         << static_cast<uint32_t>(row.source) << "\n";
    // Entries for formats not listed in the table keep whatever they held before.
    m_formatMap[row.source] = chosen;
  }
  return S_OK;
}

HRESULT ZCustomizeTexturesAction::SetPaletteFormatMapping(uint32_t index, PaletteFormat format) {
  return SetEntry(m_paletteFormatMap, index, format);
}

PaletteFormat ZCustomizeTexturesAction::GetPaletteFormatMapping(uint32_t index) {
  return EntryOf(m_paletteFormatMap, index);
}

// Passing null drops the held action. A later PreApply then creates a new one if the mip-map mode
// is not 0.
HRESULT ZCustomizeTexturesAction::SetMipMapAction(IZAction* action) {
  m_mipMapAction = action;
  return S_OK;
}

HRESULT ZCustomizeTexturesAction::SetMinFilterMapping(uint32_t index, FilterMode value) {
  return SetEntry(m_minFilterMap, index, value);
}

FilterMode ZCustomizeTexturesAction::GetMinFilterMapping(uint32_t index) {
  return EntryOf(m_minFilterMap, index);
}

HRESULT ZCustomizeTexturesAction::SetMagFilterMapping(uint32_t index, FilterMode value) {
  return SetEntry(m_magFilterMap, index, value);
}

FilterMode ZCustomizeTexturesAction::GetMagFilterMapping(uint32_t index) {
  return EntryOf(m_magFilterMap, index);
}

HRESULT ZCustomizeTexturesAction::SetMipFilterMapping(uint32_t index, FilterMode value) {
  return SetEntry(m_mipFilterMap, index, value);
}

FilterMode ZCustomizeTexturesAction::GetMipFilterMapping(uint32_t index) {
  return EntryOf(m_mipFilterMap, index);
}

// Examples for Nearest: 24 gives down = 16, and 8 is not above 8, so the result is 16. 25 gives 9
// above 8, so the result is 32. Examples for Up: 17 gives 1 << (4 + 1) = 32, and 16 gives 1 << (3
// + 1) = 16. The 64-bit shifts keep 2^32 representable until Saturate.
uint32_t ZCustomizeTexturesAction::RoundSize(uint32_t size, uint32_t mode) {
  switch (mode) {
    case kRoundingZero:
      return 0;
    case kRoundingDown:
      return size == 0 ? 0 : 1u << HighestBit(size);
    case kRoundingNearest: {
      if (size == 0) return 0;
      const uint64_t down = uint64_t{1} << HighestBit(size);
      return Saturate(size - down > down / 2 ? down * 2 : down);
    }
    case kRoundingUp:
      if (size <= 1) return size;
      return Saturate(uint64_t{1} << (HighestBit(size - 1) + 1));
    case kRoundingLargest:
      return std::numeric_limits<uint32_t>::max();
    default:
      return size;
  }
}

void ZCustomizeTexturesAction::Resize(ZImage* image) {
  uint32_t w = image->GetWidth();
  uint32_t h = image->GetHeight();
  // The order is round, then square, then clamp, so the clamp wins. Example with Nearest and a 256
  // maximum: 300 x 100 rounds to 256 x 128, or to 256 x 256 if square. A minimum or maximum that
  // is not a power of two can leave a side that is not one either.
  if (m_resizeFlags & kResizePowerOfTwo) {
    w = RoundSize(w, m_roundingMode);
    h = RoundSize(h, m_roundingMode);
  }
  if (m_resizeFlags & kResizeSquare) w = h = std::max(w, h);
  // The minimum is applied after the maximum, so when the minimum is larger, the minimum is the
  // result.
  w = std::max(std::min(w, m_maxWidth), m_minWidth);
  h = std::max(std::min(h, m_maxHeight), m_minHeight);
  // An unchanged size makes no resize call at all.
  if (w == image->GetWidth() && h == image->GetHeight()) return;
  // The scaler takes 16-bit sides, so a larger result (for example from Largest with a high
  // maximum) would be truncated by the cast.
  if (w > std::numeric_limits<uint16_t>::max() || h > std::numeric_limits<uint16_t>::max()) {
    LogWarningStream() << "Image '" << image->GetName() << "' keeps its size " << image->GetWidth()
                       << " x " << image->GetHeight() << ": " << w << " x " << h
                       << " does not fit an image\n";
    return;
  }
  // A size the scaler refuses leaves the image as it was.
  image->Resize(static_cast<uint16_t>(w), static_cast<uint16_t>(h));
}

void ZCustomizeTexturesAction::RescaleAlpha(ZImage* image) {
  // The flags must equal 3 exactly; this is not a bit test. The image flag makes a second visit to
  // a shared image leave its alpha alone.
  if (m_flags != kCustomizeTexturesRescaleAlpha || (image->GetFlags() & kImageFlagAlphaRescaled) ||
      image->GetFormat() != kImageFormat_A8R8G8B8)
    return;
  ZuvImageLevel level;
  // If level 0 cannot be fetched, the image is not marked, so a later visit tries again.
  if (!ZuvGetImageLevel(image, 0, true, &level)) return;
  for (uint32_t y = 0; y < level.height; ++y) {
    // The row offset is computed in size_t so that y * stride cannot wrap in 32 bits.
    uint8_t* row = level.texels + size_t{y} * level.stride;
    for (uint32_t x = 0; x < level.width; ++x) {
      // Alpha is byte 3 of each four-byte texel.
      uint8_t& alpha = row[size_t{x} * 4 + 3];
      // Example: 255 * 128 / 255 = 128, and 200 gives 25600 / 255 = 100, truncated.
      alpha = static_cast<uint8_t>(alpha * 128u / 255u);
    }
  }
  // The flag is set only after every texel has been rewritten.
  image->SetFlags(static_cast<uint16_t>(image->GetFlags() | kImageFlagAlphaRescaled));
}

void ZCustomizeTexturesAction::CustomizeImage(ZImage* image) {
  // The colour key is matched against the texels before resizing or conversion. Alpha rescaling
  // comes last, so an image converted into A8R8G8B8 on this visit is rescaled at once.
  if (m_colorKeyEnable) image->ConvertColorKey(m_colorKey);
  if (m_resizeEnable) Resize(image);
  // A format without a conversion (the map's "no format" among them) is
  // refused by the converter and the image stays as it was.
  if (m_convertFormats && image->GetFormat() < kImageFormat_Count)
    ImageFormatConverter::Convert(image, m_formatMap[image->GetFormat()], nullptr);
  RescaleAlpha(image);
}

void ZCustomizeTexturesAction::RemapFilters(ZTextureStage* stage) {
  if (!m_filterRemapEnable) return;
  // Each filter goes through its own map; values outside a map pass through unchanged.
  stage->SetMagFilter(Remap(m_magFilterMap, stage->GetMagFilter()));
  stage->SetMinFilter(Remap(m_minFilterMap, stage->GetMinFilter()));
  stage->SetMipFilter(Remap(m_mipFilterMap, stage->GetMipFilter()));
}

HRESULT ZuvCustomizeTexturesTextureStage(ZActionBase* action, ZContainer* container) {
  Self(action)->RemapFilters(static_cast<ZTextureStage*>(container));
  return S_OK;
}

HRESULT ZuvCustomizeTexturesTextureMap(ZActionBase* action, ZContainer* container) {
  ZCustomizeTexturesAction* self = Self(action);
  auto* map = static_cast<ZTextureMap*>(container);
  self->RemapFilters(map);
  // The image is dispatched before the mip-map action runs on the map.
  if (ZImage* texture = map->GetTexture()) action->Dispatch(texture);
  IZAction* mipMaps = self->GetMipMapAction();
  // Both the generate flag and a held action are needed. With mode 0 and no action set, no mip
  // maps are made.
  if (self->GetGenerateMipMaps() && mipMaps) mipMaps->Apply(map);
  return S_OK;
}

HRESULT ZuvCustomizeTexturesImage(ZActionBase* action, ZContainer* container) {
  Self(action)->CustomizeImage(static_cast<ZImage*>(container));
  return S_OK;
}
