#include "ZuvCreateTexFont.h"

#include "ZAttribute.h"
#include "ZImage.h"
#include "ZSimpleShader.h"
#include "ZTextureStage.h"
#include "ZuvResourceManagerAccess.h"

namespace {

constexpr uint32_t kFontCharCount = 256;

void LayOutCells(ZTexFont* font, uint32_t columns, uint32_t rows) {
  const float w = 1.0f / static_cast<float>(columns);
  const float h = 1.0f / static_cast<float>(rows);
  // Fresh arrays of 256 zeroed elements, unless they already are exactly
  // that and unshared.
  const bool keepCoords = font->m_CharCoords.GetCount() == kFontCharCount &&
                          ZuvMFBlockOf(font->m_CharCoords.Get())->share == 1;
  const bool keepSizes = font->m_CharSizes.GetCount() == kFontCharCount &&
                         ZuvMFBlockOf(font->m_CharSizes.Get())->share == 1;
  ZVector2* coords = keepCoords ? font->m_CharCoords.EditInPlace()
                                : font->m_CharCoords.Edit(kFontCharCount, kZMFDiscard);
  ZVector2* sizes = keepSizes ? font->m_CharSizes.EditInPlace()
                              : font->m_CharSizes.Edit(kFontCharCount, kZMFDiscard);

  // Every row and column of the grid gets its cell. The corners are the
  // running sums of w and h kept in extended precision, which are exact
  // for these counts; the bottom row starts at v = 0 even when h, rounded
  // to a float, is a little more than 1/rows.
  uint32_t k = 0;
  for (uint32_t row = 0; row < rows && k < kFontCharCount; ++row) {
    long double v = (1.0L - h) - static_cast<long double>(row) * h;
    if (v < 0) v = 0;
    for (uint32_t column = 0; column < columns && k < kFontCharCount; ++column, ++k) {
      const long double u = static_cast<long double>(column) * w;
      sizes[k] = ZVector2(w, h);
      coords[k] = ZVector2(static_cast<float>(u), static_cast<float>(v));
    }
  }
}

}  // namespace

ZTexFont* ZuvCreateTexFontFromImage(ZImage* image, uint32_t columns, uint32_t rows) {
  if (columns == 0 || rows == 0) return nullptr;
  ZTexFont* font = ZuvCreateContainer<ZTexFont>();
  if (!font) return nullptr;

  // The font's arrays hold the only references to the map and the
  // attributes.
  ZOglTextureMap* map = ZuvCreateContainer<ZOglTextureMap>();
  map->SetTexture(image);
  map->SetEnable(true);
  map->SetBlend(kOglBlendBlend);
  font->m_TextureStages.Append(map);

  ZDepthTest* depth = ZuvCreateContainer<ZDepthTest>();
  depth->SetEnable(false);
  font->m_Attributes.Append(depth);

  ZLightingEnable* lighting = ZuvCreateContainer<ZLightingEnable>();
  lighting->SetEnable(false);
  font->m_Attributes.Append(lighting);

  ZAlphaTest* alpha = ZuvCreateContainer<ZAlphaTest>();
  alpha->SetEnable(true);
  alpha->SetCompareFunction(kCompareFunctionGreaterEqual);
  alpha->SetRefValue(0.1f);
  font->m_Attributes.Append(alpha);

  ZBlendModeGL* blend = ZuvCreateContainer<ZBlendModeGL>();
  blend->SetSourceFactor(kBlendFactorSrcAlpha);
  blend->SetDestFactor(kBlendFactorOneMinusSrcAlpha);
  font->m_Attributes.Append(blend);

  LayOutCells(font, columns, rows);
  return font;
}

ZTexFont* ZuvCreateTexFont(const char* imageName, uint32_t columns, uint32_t rows) {
  IZResourceManager* resources = ZuvGetResourceManager();
  if (!resources) return nullptr;
  ZImage* image = nullptr;
  const HRESULT hr = resources->LoadImage(imageName, &image);
  resources->Release();
  if (FAILED(hr)) {
    if (image) image->Release();
    return nullptr;
  }
  ZTexFont* font = ZuvCreateTexFontFromImage(image, columns, rows);
  if (image) image->Release();
  return font;
}
