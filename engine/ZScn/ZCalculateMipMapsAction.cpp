/*
 * Gives each image reached through shapes, shaders and texture maps a full mip chain built by
 * repeated halving. The shape handler forwards to the shader, and the image handler calls
 * CalculateMipMaps. CalculateMipMaps copies level 0 into a scratch buffer laid out like the
 * resized image and scales each level from the one above it. Only then does it resize and fill the
 * image, so a failure while scaling leaves the image as it was and logs a warning.
 */
#include "ZCalculateMipMapsAction.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ZDefaultTraversal.h"
#include "ZImage.h"
#include "ZImageOperations.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZTextureStage.h"
#include "ZuvLog.h"

ZUV_IMPLEMENT_ACTION_RECORD(ZCalculateMipMapsAction, ZAction, CLSID_ZCalculateMipMapsAction,
                            g_ZScnUnit, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZCalculateMipMapsAction)
  ZUV_INTERFACE_ENTRY(IZCalculateMipMapsAction)
  ZUV_INTERFACE_ENTRY(IZActionSettings)
  ZUV_CHAIN_INTERFACE_MAP(ZAction)
ZUV_END_INTERFACE_MAP()

ZUV_BEGIN_ACTION_METHODS(ZCalculateMipMapsAction, CLSID_ZCalculateMipMapsAction)
  ZUV_ACTION_METHOD(CLSID_ZCore, ZuvActionCore, 1)
  ZUV_ACTION_METHOD(CLSID_ZShape, ZuvCalculateMipMapsShape, 1)
  ZUV_ACTION_METHOD(CLSID_ZImage, ZuvCalculateMipMapsImage, 1)
  ZUV_ACTION_METHOD(CLSID_ZSimpleShader, ZuvActionSimpleShader, 1)
  ZUV_ACTION_METHOD(CLSID_ZTextureMap, ZuvActionTextureMap, 1)
ZUV_END_ACTION_METHODS(ZCalculateMipMapsAction)

uint32_t ZuvMipLevelCount(uint32_t size) {
  // Returns the bit length of size, which is the number of halvings down to 1 plus one: 1 gives 1,
  // 256 gives 9, and 300 also gives 9.
  uint32_t bits = 0;
  for (; size != 0; size >>= 1) ++bits;
  return bits;
}

ZCalculateMipMapsAction::~ZCalculateMipMapsAction() = default;

HRESULT ZCalculateMipMapsAction::CalculateMipMaps(ZImage* image) {
  const uint32_t width = image->GetWidth();
  const uint32_t height = image->GetHeight();
  if (width == 0 || height == 0) return S_OK;
  const uint32_t levels = ZuvMipLevelCount(std::max(width, height));
  // With no flag set, an image that already has the full level count is left alone; any set flag
  // forces a rebuild.
  if (GetFlags() == 0 && image->GetMipLevels() == levels) return S_OK;

  const uint32_t format = image->GetFormat();
  ZuvImageLevel top;
  if (!ZuvGetImageLevel(static_cast<const ZImage*>(image), 0, &top)) {
    LogWarningStream() << "No mip maps for image '" << image->GetName()
                       << "': its level 0 cannot be read in format " << format << "\n";
    return S_OK;
  }

  // The new layout, level by level, as ZImage::Initialize makes it.
  std::vector<uint32_t> strides(levels);
  std::vector<uint32_t> offsets(levels);
  uint64_t total = 0;
  for (uint32_t level = 0; level < levels; ++level) {
    uint32_t rows = 0;
    ZuvGetImageLevelLayout(format, width, height, level, &strides[level], &rows);
    offsets[level] = static_cast<uint32_t>(total);
    total += uint64_t{strides[level]} * rows;
    // Beyond kZImageMaxDataSize the image is left as it was, without a warning.
    if (total > kZImageMaxDataSize) return S_OK;
  }

  // Level 0 row by row, then each level scaled from the one above it.
  std::vector<uint8_t> data(static_cast<size_t>(total));
  // Copied row by row because the readable level's stride can differ from the new layout's stride.
  // Only rowBytes of each row are taken.
  for (uint32_t row = 0; row < top.height; ++row)
    std::memcpy(data.data() + size_t{row} * strides[0], top.texels + size_t{row} * top.stride,
                top.rowBytes);
  uint32_t w = width;
  uint32_t h = height;
  for (uint32_t level = 1; level < levels; ++level) {
    // Each side halves and stops at 1. For 256 x 64 this gives 128 x 32, then 64 x 16, and so on
    // down to 2 x 1, with 1 x 1 at level 8.
    const uint32_t nextW = std::max(w / 2, 1u);
    const uint32_t nextH = std::max(h / 2, 1u);
    const HRESULT hr =
        ZuvScaleImage(data.data() + offsets[level - 1], strides[level - 1], w, h,
                      data.data() + offsets[level], strides[level], nextW, nextH, format);
    if (FAILED(hr)) {
      LogWarningStream() << "No mip maps for image '" << image->GetName() << "': level " << level
                         << " (" << nextW << " x " << nextH << ") cannot be scaled in format "
                         << format << "\n";
      return S_OK;
    }
    w = nextW;
    h = nextH;
  }

  const uint16_t oldLevels = image->GetMipLevels();
  image->SetMipLevels(static_cast<uint16_t>(levels));
  // Initialize sizes Data for the new level count. If it fails, or its size differs from the
  // layout built here, the old count is restored and nothing is copied.
  if (FAILED(image->Initialize()) || image->m_Data.GetCount() != data.size()) {
    image->SetMipLevels(oldLevels);
    return S_OK;
  }
  std::memcpy(image->m_Data.EditInPlace(), data.data(), data.size());
  return S_OK;
}

HRESULT ZuvCalculateMipMapsShape(ZActionBase* action, ZContainer* container) {
  // Only the shader is visited; the texture maps and images under it are reached through the
  // shader's own handler.
  action->Dispatch(static_cast<ZShape*>(container)->GetShader());
  return S_OK;
}

HRESULT ZuvCalculateMipMapsImage(ZActionBase* action, ZContainer* container) {
  return static_cast<ZCalculateMipMapsAction*>(action)->CalculateMipMaps(
      static_cast<ZImage*>(container));
}
