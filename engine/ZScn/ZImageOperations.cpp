/*
 * Works on ZImage texels. It finds a mip level's bounds in Strides, Offsets and Data, re-lays out
 * an image and puts its fields back if that fails, scales or crops raw texel blocks, and
 * classifies alpha. The ZImage methods follow one order: fetch level 0 and check it, check the
 * format, copy the old texels out, re-lay the image to one level, then write the new texels into
 * the fresh Data. Scaling uses an exact 2:1 box average when both sizes halve and the cubic filter
 * otherwise. The 16-bit formats are scaled only by halving.
 */
#include "ZImageOperations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "ZFilteredZoom.h"
#include "ZMField.h"
#include "ZMemoryArena.h"
#include "ZuvLog.h"

namespace {

// These are little-endian 16-bit load and store helpers that do not depend on the host byte order,
// matching the layout of the 16-bit texels.
uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Store16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The alpha class of rows of 4-byte texels `stride` bytes apart.
uint32_t ClassifyRows(const uint8_t* texels, uint32_t stride, uint32_t width, uint32_t height) {
  // The result is blended as soon as one alpha is neither 0 nor 255; otherwise it is cut-out if
  // any alpha is 0, else opaque. Alphas {255, 0} give cut-out; alphas {255, 128} give blended.
  bool sawZero = false;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = texels + static_cast<size_t>(y) * stride;
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t alpha = row[x * 4 + 3];
      if (alpha != 0 && alpha != 255) return kZuvAlphaBlended;
      if (alpha == 0) sawZero = true;
    }
  }
  return sawZero ? kZuvAlphaCutOut : kZuvAlphaOpaque;
}

// Resamples each of the `bytes` bytes of the texels as its own plane.
void FilteredScale(const uint8_t* source, uint32_t sourceStride, uint32_t sourceWidth,
                   uint32_t sourceHeight, uint8_t* target, uint32_t targetStride,
                   uint32_t targetWidth, uint32_t targetHeight, int32_t bytes) {
  // Each byte of a texel is its own plane. The plane starts b bytes in and steps `bytes` bytes per
  // pixel, so 4-byte texels run four zooms.
  for (int32_t b = 0; b < bytes; ++b) {
    // The source plane is only read.
    const ZuvImagePlane from = {static_cast<int32_t>(sourceWidth),
                                static_cast<int32_t>(sourceHeight),
                                const_cast<uint8_t*>(source) + b, static_cast<int32_t>(sourceStride),
                                bytes};
    const ZuvImagePlane to = {static_cast<int32_t>(targetWidth), static_cast<int32_t>(targetHeight),
                              target + b, static_cast<int32_t>(targetStride), bytes};
    // The target plane is passed first, then the source.
    ZuvFilteredZoom(&to, &from, kZuvFilterCubic);
  }
}

// The exact 2:1 reduction of texels of `bytes` bytes: each byte the
// truncated average of its 2 x 2 block.
void HalveBytes(const uint8_t* source, uint32_t sourceStride, uint8_t* target,
                uint32_t targetStride, uint32_t targetWidth, uint32_t targetHeight,
                uint32_t bytes) {
  for (uint32_t y = 0; y < targetHeight; ++y) {
    // Target row y reads source rows 2y and 2y+1, and target pixel x reads source pixels 2x and
    // 2x+1.
    const uint8_t* row0 = source + static_cast<size_t>(2 * y) * sourceStride;
    const uint8_t* row1 = row0 + sourceStride;
    uint8_t* out = target + static_cast<size_t>(y) * targetStride;
    for (uint32_t x = 0; x < targetWidth; ++x) {
      for (uint32_t b = 0; b < bytes; ++b) {
        uint32_t at = 2 * x * bytes + b;
        // The shift truncates: bytes 1, 2, 2 and 2 sum to 7 and give 1.
        out[x * bytes + b] =
            static_cast<uint8_t>((row0[at] + row0[at + bytes] + row1[at] + row1[at + bytes]) >> 2);
      }
    }
  }
}

// Texels of `bytes` bytes: an exact 2:1 reduction averages, any other
// ratio resamples with the cubic filter.
void ScaleTexels(const uint8_t* source, uint32_t sourceStride, uint32_t sourceWidth,
                 uint32_t sourceHeight, uint8_t* target, uint32_t targetStride,
                 uint32_t targetWidth, uint32_t targetHeight, uint32_t bytes) {
  // Null pointers or a zero size make this a silent no-op. ZuvScaleImage checks the same things
  // and reports E_INVALIDARG instead.
  if (!source || !target || !sourceWidth || !sourceHeight || !targetWidth || !targetHeight) return;
  // Both sizes must halve exactly. 64x64 to 32x32 averages, while 64x64 to 32x16 or 63x63 to 31x31
  // goes to the cubic filter.
  if (sourceWidth == 2 * targetWidth && sourceHeight == 2 * targetHeight)
    HalveBytes(source, sourceStride, target, targetStride, targetWidth, targetHeight, bytes);
  else
    FilteredScale(source, sourceStride, sourceWidth, sourceHeight, target, targetStride,
                  targetWidth, targetHeight, static_cast<int32_t>(bytes));
}

// The exact 2:1 reduction of 16-bit texels with channels of the given
// widths from the low bits up; `topBit` counts bit 15 as a one-bit channel
// that is set when three of the four source texels have it.
void Halve16(const uint8_t* source, uint32_t sourceStride, uint8_t* target,
             uint32_t targetStride, uint32_t targetWidth, uint32_t targetHeight,
             const uint32_t (&widths)[3], bool topBit) {
  for (uint32_t y = 0; y < targetHeight; ++y) {
    const uint8_t* row0 = source + static_cast<size_t>(2 * y) * sourceStride;
    const uint8_t* row1 = row0 + sourceStride;
    uint8_t* out = target + static_cast<size_t>(y) * targetStride;
    for (uint32_t x = 0; x < targetWidth; ++x) {
      // These are the four texels of the 2x2 block; each target pixel consumes 4 bytes of each
      // source row.
      const uint16_t texels[4] = {Load16(row0 + 4 * x), Load16(row0 + 4 * x + 2),
                                  Load16(row1 + 4 * x), Load16(row1 + 4 * x + 2)};
      uint32_t value = 0;
      uint32_t shift = 0;
      // Channels are taken from bit 0 up. For widths {5, 6, 5} the masks are 0x1F, 0x3F and 0x1F
      // at shifts 0, 5 and 11, and each channel is averaged with truncation.
      for (uint32_t width : widths) {
        uint32_t mask = (1u << width) - 1;
        uint32_t sum = 0;
        for (uint16_t t : texels) sum += (t >> shift) & mask;
        value |= (sum / 4) << shift;
        shift += width;
      }
      // Bit 15 is decided by a majority vote: it is set when 3 or 4 of the texels have it and
      // stays clear at 2 or fewer.
      if (topBit) {
        uint32_t set = 0;
        for (uint16_t t : texels) set += t >> 15;
        if (set >= 3) value |= 0x8000;
      }
      Store16(out + 2 * x, value);
    }
  }
}

// The key byte of a colour component: the negated integer part modulo 256,
// so 1.0 gives 255 and 0.0 gives 0. Values no integer holds give 0.
uint8_t KeyByte(float component) {
  // The range test also rejects NaN, because every comparison with NaN is false, and it keeps the
  // int32 cast defined.
  if (!(component > -2147483648.0f && component < 2147483648.0f)) return 0;
  int64_t whole = static_cast<int32_t>(component);
  // 1.0 gives -1, which is 0xFF = 255; 0.5 truncates to 0 and gives 0; 2.0 gives -2, which is 254.
  return static_cast<uint8_t>(static_cast<uint64_t>(-whole) & 0xFF);
}

}  // namespace

HRESULT ZuvRelayoutImage(ZImage* image, uint16_t width, uint16_t height, uint32_t format,
                         uint16_t mipLevels) {
  if (!image || !ZuvGetImageFormatInfo(format)) return E_INVALIDARG;
  const uint16_t oldWidth = image->GetWidth(), oldHeight = image->GetHeight();
  const uint16_t oldLevels = image->GetMipLevels();
  const ImageFormat oldFormat = image->GetFormat();
  image->SetWidth(width);
  image->SetHeight(height);
  image->SetFormat(static_cast<ImageFormat>(format));
  image->SetMipLevels(mipLevels);
  // Initialize leaves the image unchanged on failure, so restoring these four fields returns the
  // image to its old state.
  const HRESULT hr = image->Initialize();
  if (SUCCEEDED(hr)) return S_OK;
  image->SetWidth(oldWidth);
  image->SetHeight(oldHeight);
  image->SetFormat(oldFormat);
  image->SetMipLevels(oldLevels);
  // Every failure other than out-of-memory is reported as E_INVALIDARG, which lets callers tell a
  // picture too large for the arena from a bad layout.
  return hr == E_OUTOFMEMORY ? hr : E_INVALIDARG;
}

namespace {

// The bytes every mip level of an image of that size and format takes.
uint64_t LayoutBytes(uint32_t format, uint16_t width, uint16_t height, uint16_t mipLevels) {
  // Sums every level the same way Initialize does. The result feeds only the log message and the
  // capacity check.
  uint64_t bytes = 0;
  for (uint32_t level = 0; level < mipLevels; ++level) {
    uint32_t stride = 0, rows = 0;
    ZuvGetImageLevelLayout(format, width, height, level, &stride, &rows);
    bytes += uint64_t{stride} * rows;
  }
  return bytes;
}

void LogRefusedPicture(const ZImage* image, uint16_t width, uint16_t height, uint64_t bytes,
                       const char* kind) {
  LogErrorStream() << kind << ": picture \"" << image->GetName().GetText() << "\" of " << width
                   << " x " << height << " (" << bytes
                   << " bytes) refused: more than the image memory holds\n";
}

}  // namespace

HRESULT ZuvRelayoutLoadedImage(ZImage* image, uint16_t width, uint16_t height, uint32_t format,
                               uint16_t mipLevels, const char* kind) {
  const HRESULT hr = ZuvRelayoutImage(image, width, height, format, mipLevels);
  // Only an arena refusal is logged; a bad format or an over-limit total returns without a
  // message.
  if (hr == E_OUTOFMEMORY)
    LogRefusedPicture(image, width, height, LayoutBytes(format, width, height, mipLevels), kind);
  return hr;
}

HRESULT ZuvCheckLoadedImageSize(const ZImage* image, uint16_t width, uint16_t height,
                                uint32_t format, uint16_t mipLevels, const char* kind) {
  if (!image || !ZuvGetImageFormatInfo(format)) return E_INVALIDARG;
  // An arena kept on the heap (no size configured) has no capacity to
  // check against.
  const ZMemoryArena& arena = ZuvGetMFieldArena();
  const uint64_t bytes = LayoutBytes(format, width, height, mipLevels);
  // A layout exactly equal to the capacity still passes.
  if (arena.GetCapacity() == 0 || bytes <= arena.GetCapacity()) return S_OK;
  LogRefusedPicture(image, width, height, bytes, kind);
  return E_OUTOFMEMORY;
}

uint32_t ZuvGetPackedTexelSize(uint32_t format) {
  // Only the packed formats 0 to 8 can give a whole-byte size. P4 gives 4 / 8 = 0 and the tiled
  // Ngc formats give 0, which callers treat as unsupported.
  if (format > kImageFormat_P8) return 0;
  return ZuvGetImageFormatInfo(format)->bitsPerPixel / 8;
}

bool ZuvGetImageLevel(ZImage* image, uint32_t level, bool writable, ZuvImageLevel* out) {
  // The bounds are checked by the const overload first. For writing, the texel pointer is then
  // re-derived at the same offset within EditInPlace's block, in case that block differs from
  // GetData's.
  if (!ZuvGetImageLevel(static_cast<const ZImage*>(image), level, out)) return false;
  if (writable) {
    uint8_t* data = image->m_Data.EditInPlace();
    out->texels = data + (out->texels - image->m_Data.GetData());
  }
  return true;
}

bool ZuvGetImageLevel(const ZImage* image, uint32_t level, ZuvImageLevel* out) {
  if (!out) return false;
  *out = {};
  if (!image) return false;
  const uint32_t bytes = ZuvGetPackedTexelSize(image->GetFormat());
  // Levels of 32 and up are refused to keep the shifts below defined, and the level must have both
  // a stride and an offset entry.
  if (bytes == 0 || level >= 32 || level >= image->m_Strides.GetCount() ||
      level >= image->m_Offsets.GetCount())
    return false;
  const uint32_t width = std::max<uint32_t>(image->GetWidth() >> level, 1);
  const uint32_t height = std::max<uint32_t>(image->GetHeight() >> level, 1);
  const uint32_t stride = image->m_Strides[level];
  const uint64_t offset = image->m_Offsets[level];
  const uint64_t rowBytes = uint64_t{width} * bytes;
  if (stride < rowBytes) return false;
  // The last row needs only rowBytes, not a full stride. Width 10 in R8G8B8 (30 bytes), stride 32,
  // height 4 and offset 0 need 32 * 3 + 30 = 126 bytes of Data.
  const uint64_t end = offset + uint64_t{stride} * (height - 1) + rowBytes;
  if (end > image->m_Data.GetCount()) return false;
  out->texels = const_cast<uint8_t*>(image->m_Data.GetData()) + offset;
  out->stride = stride;
  out->width = width;
  out->height = height;
  out->rowBytes = static_cast<uint32_t>(rowBytes);
  return true;
}

HRESULT ZuvScaleImage(const uint8_t* source, uint32_t sourceStride, uint32_t sourceWidth,
                      uint32_t sourceHeight, uint8_t* target, uint32_t targetStride,
                      uint32_t targetWidth, uint32_t targetHeight, uint32_t format) {
  if (!source || !target || !sourceWidth || !sourceHeight || !targetWidth || !targetHeight)
    return E_INVALIDARG;
  // Computed once for the 16-bit cases. The 8-bit formats decide halving again inside ScaleTexels.
  const bool half = sourceWidth == 2 * targetWidth && sourceHeight == 2 * targetHeight;
  switch (format) {
    case kImageFormat_R8G8B8:
      ZuvScaleImageRGB8(source, sourceStride, sourceWidth, sourceHeight, target, targetStride,
                        targetWidth, targetHeight);
      return S_OK;
    case kImageFormat_A8R8G8B8:
    case kImageFormat_X8R8G8B8:
      ZuvScaleImageRGBA8(source, sourceStride, sourceWidth, sourceHeight, target, targetStride,
                         targetWidth, targetHeight);
      return S_OK;
    case kImageFormat_X1R5G5B5:
    case kImageFormat_A1R5G5B5:
      // The 16-bit formats only support the exact 2:1 reduction; any other ratio gives E_NOTIMPL.
      if (!half) return E_NOTIMPL;
      // Both 1-5-5-5 formats average three 5-bit channels and put bit 15 to the vote.
      Halve16(source, sourceStride, target, targetStride, targetWidth, targetHeight, {5, 5, 5},
              true);
      return S_OK;
    case kImageFormat_R5G6B5:
      if (!half) return E_NOTIMPL;
      Halve16(source, sourceStride, target, targetStride, targetWidth, targetHeight, {5, 6, 5},
              false);
      return S_OK;
    // A8, P8, P4 and the Ngc formats are not scaled.
    default:
      return E_NOTIMPL;
  }
}

void ZuvScaleImageRGBA8(const uint8_t* source, uint32_t sourceStride, uint32_t sourceWidth,
                        uint32_t sourceHeight, uint8_t* target, uint32_t targetStride,
                        uint32_t targetWidth, uint32_t targetHeight) {
  ScaleTexels(source, sourceStride, sourceWidth, sourceHeight, target, targetStride, targetWidth,
              targetHeight, 4);
}

void ZuvScaleImageRGB8(const uint8_t* source, uint32_t sourceStride, uint32_t sourceWidth,
                       uint32_t sourceHeight, uint8_t* target, uint32_t targetStride,
                       uint32_t targetWidth, uint32_t targetHeight) {
  ScaleTexels(source, sourceStride, sourceWidth, sourceHeight, target, targetStride, targetWidth,
              targetHeight, 3);
}

HRESULT ZuvCropImage(const uint8_t* source, uint32_t sourceStride, uint8_t* target,
                     uint32_t targetStride, uint32_t x, uint32_t y, uint32_t width,
                     uint32_t height, uint32_t format) {
  const uint32_t bytes = ZuvGetPackedTexelSize(format);
  if (bytes == 0) return E_NOTIMPL;
  // y is the stored row just past the rectangle, so the rows copied are y - height to y - 1. With
  // y 10 and height 4, rows 6 to 9 are copied. A y below height would wrap the unsigned
  // subtraction.
  if (!source || !target || y < height) return E_INVALIDARG;
  for (uint32_t row = 0; row < height; ++row) {
    const uint8_t* from = source + static_cast<size_t>(y - height + row) * sourceStride +
                          static_cast<size_t>(x) * bytes;
    std::memcpy(target + static_cast<size_t>(row) * targetStride, from, size_t{width} * bytes);
  }
  return S_OK;
}

uint32_t ZuvClassifyAlpha(const uint8_t* texels, uint32_t width, uint32_t height) {
  if (!texels) return kZuvAlphaOpaque;
  // The rows are taken as packed with no padding, a stride of width * 4.
  return ClassifyRows(texels, width * 4, width, height);
}

// --- ZImage ------------------------------------------------------------------

HRESULT ZImage::Resize(uint16_t width, uint16_t height) {
  if (width == 0 || height == 0) return E_INVALIDARG;
  ZuvImageLevel old;
  // Level 0 must lie within Data, or the image is refused before anything changes.
  if (!ZuvGetImageLevel(this, 0, &old)) return E_INVALIDARG;
  // This is the same halving rule as in ZuvScaleImage. It is checked here so that the image is not
  // re-laid out for a scale that would then be refused.
  const bool half = old.width == 2u * width && old.height == 2u * height;
  switch (m_Format) {
    case kImageFormat_R8G8B8:
    case kImageFormat_A8R8G8B8:
    case kImageFormat_X8R8G8B8:
      break;
    case kImageFormat_X1R5G5B5:
    case kImageFormat_A1R5G5B5:
    case kImageFormat_R5G6B5:
      if (!half) return E_NOTIMPL;
      break;
    default:
      return E_NOTIMPL;
  }
  // The old texels are copied out: Initialize may reuse the block.
  const std::vector<uint8_t> copy = ZuvCopyImageLevel(old);
  // The image is re-laid out to one level at the new size. Any failure, out of memory included,
  // becomes E_INVALIDARG and leaves the image as it was.
  if (FAILED(ZuvRelayoutImage(this, width, height, m_Format, 1))) return E_INVALIDARG;
  // The source is the copied block with the old stride; the target is the new level 0 with its new
  // stride.
  return ZuvScaleImage(copy.data(), old.stride, old.width, old.height, m_Data.EditInPlace(),
                       m_Strides[0], width, height, m_Format);
}

HRESULT ZImage::Crop(uint16_t x, uint16_t y, uint16_t width, uint16_t height) {
  if (width == 0 || height == 0) return E_INVALIDARG;
  if (ZuvGetPackedTexelSize(m_Format) == 0) return E_NOTIMPL;
  ZuvImageLevel old;
  if (!ZuvGetImageLevel(this, 0, &old)) return E_INVALIDARG;
  // y may equal old.height but must be at least height. With old height 8 and height 3, y may run
  // from 3 to 8. The x test is done in 32 bits so that x + width cannot wrap.
  if (y < height || y > old.height || uint32_t{x} + width > old.width) return E_INVALIDARG;
  const std::vector<uint8_t> copy = ZuvCopyImageLevel(old);
  if (FAILED(ZuvRelayoutImage(this, width, height, m_Format, 1))) return E_INVALIDARG;
  return ZuvCropImage(copy.data(), old.stride, m_Data.EditInPlace(), m_Strides[0], x, y, width,
                      height, m_Format);
}

void ZImage::ConvertColorKey(const ZColor4f& key) {
  // Only single-level R8G8B8 and X8R8G8B8 images are converted; anything else is left untouched.
  if (m_MipLevels != 1) return;
  if (m_Format != kImageFormat_R8G8B8 && m_Format != kImageFormat_X8R8G8B8) return;
  ZuvImageLevel old;
  if (!ZuvGetImageLevel(this, 0, &old)) return;
  // The key bytes are compared against the first three bytes of each texel, in texel byte order.
  const uint8_t k[3] = {KeyByte(key.r), KeyByte(key.g), KeyByte(key.b)};
  const uint32_t bytes = ZuvGetPackedTexelSize(m_Format);
  auto isKey = [&](const uint8_t* t) { return t[0] == k[0] && t[1] == k[1] && t[2] == k[2]; };
  bool found = false;
  // This first pass only looks for a key texel. When there is none, the image keeps its format and
  // Flags.
  for (uint32_t y = 0; y < old.height && !found; ++y)
    for (uint32_t x = 0; x < old.width && !found; ++x)
      found = isKey(old.texels + size_t{y} * old.stride + size_t{x} * bytes);
  if (!found) return;

  const std::vector<uint8_t> copy = ZuvCopyImageLevel(old);
  // If the re-layout fails, the image keeps its old format, texels and Flags.
  if (FAILED(ZuvRelayoutImage(this, m_Width, m_Height, kImageFormat_A8R8G8B8, 1))) return;
  uint8_t* data = m_Data.EditInPlace();
  const uint32_t stride = m_Strides[0];
  for (uint32_t y = 0; y < old.height; ++y) {
    for (uint32_t x = 0; x < old.width; ++x) {
      const uint8_t* from = copy.data() + size_t{y} * old.stride + size_t{x} * bytes;
      uint8_t* to = data + size_t{y} * stride + size_t{x} * 4;
      if (isKey(from)) {
        // Key texels become all zero, alpha included. Other texels keep their three colour bytes
        // and get alpha 255, and the fourth byte of an X8R8G8B8 source is dropped.
        std::memset(to, 0, 4);
      } else {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        to[3] = 255;
      }
    }
  }
  // Set unconditionally, because the first pass found at least one key texel.
  SetTransparencyMode(kZuvAlphaCutOut);
}

void ZImage::AnalyzeTransparency() {
  switch (m_Format) {
    case kImageFormat_A8R8G8B8: {
      ZuvImageLevel level;
      if (ZuvGetImageLevel(this, 0, &level))
        SetTransparencyMode(ClassifyRows(level.texels, level.stride, level.width, level.height));
      return;
    }
    case kImageFormat_A8:
      SetTransparencyMode(kZuvAlphaBlended);
      return;
    case kImageFormat_R8G8B8:
    case kImageFormat_X8R8G8B8:
    case kImageFormat_X1R5G5B5:
    case kImageFormat_R5G6B5:
      SetTransparencyMode(kZuvAlphaOpaque);
      return;
    case kImageFormat_A1R5G5B5: {
      // One alpha bit: a clear bit makes a cut-out texel.
      ZuvImageLevel level;
      if (!ZuvGetImageLevel(this, 0, &level)) return;
      uint32_t mode = kZuvAlphaOpaque;
      // The outer loop ends as soon as one cut-out texel has been found.
      for (uint32_t y = 0; y < level.height && mode == kZuvAlphaOpaque; ++y)
        for (uint32_t x = 0; x < level.width; ++x)
          if (!(level.texels[size_t{y} * level.stride + 2 * x + 1] & 0x80)) {
            mode = kZuvAlphaCutOut;
            break;
          }
      SetTransparencyMode(mode);
      return;
    }
    case kImageFormat_P8: {
      ZPalette* palette = m_Palette.Get();
      if (!palette) return;
      // An R8G8B8X8 palette carries no alpha, so the image is opaque without reading any texels.
      // Palette formats other than these two leave Flags unchanged.
      if (palette->GetFormat() == kPaletteFormat_R8G8B8X8) {
        SetTransparencyMode(kZuvAlphaOpaque);
        return;
      }
      if (palette->GetFormat() != kPaletteFormat_R8G8B8A8) return;
      ZuvImageLevel level;
      if (!ZuvGetImageLevel(this, 0, &level)) return;
      const uint8_t* entries = palette->m_Data.GetData();
      // Each palette entry is 4 bytes; a trailing partial entry is not counted.
      const uint32_t entryCount = palette->m_Data.GetCount() / 4;
      bool sawZero = false;
      for (uint32_t y = 0; y < level.height; ++y) {
        for (uint32_t x = 0; x < level.width; ++x) {
          uint32_t index = level.texels[size_t{y} * level.stride + x];
          if (index >= entryCount) continue;  // no entry: no alpha to judge
          uint8_t alpha = entries[index * 4 + 3];
          // This follows the same rule as ClassifyRows, applied to the alpha of each texel's
          // palette entry.
          if (alpha != 0 && alpha != 255) {
            SetTransparencyMode(kZuvAlphaBlended);
            return;
          }
          if (alpha == 0) sawZero = true;
        }
      }
      SetTransparencyMode(sawZero ? kZuvAlphaCutOut : kZuvAlphaOpaque);
      return;
    }
    default:
      // P4, the Ngc formats and out-of-range values keep their Flags.
      return;
  }
}
