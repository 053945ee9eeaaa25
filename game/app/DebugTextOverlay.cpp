/*
 * Collects a frame's debug text in a memory stream and draws it as screen text. LoadFont builds a
 * shape whose geometry is m_Text and whose shader is a texture font laid out from a grid image.
 * Printf and GetTextStream append to m_Buffer. Draw splits the buffered bytes into lines, prints
 * them into m_Text, applies the draw action to the shape and then empties both the buffer and the
 * text. LoadFont must succeed before Draw can show anything.
 */
#include "app/DebugTextOverlay.h"

#include <cstdarg>
#include <cstdio>

#include "IZOptimizeAttributesAction.h"
#include "IZResourceManager.h"
#include "ZAttribute.h"
#include "ZDrawAction.h"
#include "ZImage.h"
#include "ZMemoryStream.h"
#include "ZTextureStage.h"
#include "ZUpdateTransparencyAction.h"
#include "ZuvLog.h"
#include "app/CreateByClassId.h"
#include "app/GameServices.h"

namespace {

// The object is made through IZTypedObject and its container is cast to T, so the class id must
// name a class of type T.
template <class T>
ZuvPtr<T> CreateContainer(REFCLSID clsid) {
  ZuvPtr<IZTypedObject> object = CreateByClassId<IZTypedObject>(clsid, IID_IZTypedObject);
  return ZuvPtr<T>(static_cast<T*>(ZuvContainerOf(object.Get())));
}

// Marks an attribute for applying, and as one the resource manager may
// share when `shared`.
void Prepare(ZAttribute* attribute, bool shared) {
  attribute->SetDirty();
  if (shared) attribute->SetFlags(static_cast<uint8_t>(attribute->GetFlags() | kContainerFlagShared));
}

}  // namespace

DebugTextOverlay::DebugTextOverlay() {
  m_Buffer = ZuvCreateMemoryStream(false);
  // Room for an ordinary frame's text, so frames do not reallocate.
  if (m_Buffer) {
    m_Buffer->SetSize(2048);
    m_Buffer->SetSize(0);
  }
}

DebugTextOverlay::~DebugTextOverlay() {
  // The global debug stream is cut from this buffer before the buffer goes, so it does not keep
  // writing into the released stream.
  if (g_DebugTextStream && m_Buffer && g_DebugTextStream->GetOutStream() == m_Buffer.Get())
    g_DebugTextStream->SetOutStream(nullptr);
  m_Buffer.Release();
  m_Text.Release();
  m_Shape.Release();
}

ZTexFont* DebugTextOverlay::GetFont() const {
  return m_Shape ? static_cast<ZTexFont*>(m_Shape->GetShader()) : nullptr;
}

uint32_t DebugTextOverlay::LayOutFont(ZTexFont* font, uint32_t width, uint32_t height) {
  // Characters are square cells of kCellPixels, read row by row from the image's top left; partial
  // cells at the right or bottom edge are ignored.
  const uint32_t columns = width / kCellPixels;
  const uint32_t rows = height / kCellPixels;
  const uint32_t count = columns * rows;
  // An image smaller than one cell empties both arrays and gives 0 characters.
  if (count == 0) {
    font->m_CharCoords.Edit(0, kZMFDiscard);
    font->m_CharSizes.Edit(0, kZMFDiscard);
    return 0;
  }
  const float du = static_cast<float>(kCellPixels) / static_cast<float>(width);
  const float dv = static_cast<float>(kCellPixels) / static_cast<float>(height);
  ZVector2* coords = font->m_CharCoords.Edit(count, kZMFDiscard);
  ZVector2* sizes = font->m_CharSizes.Edit(count, kZMFDiscard);
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t row = k / columns;
    const uint32_t column = k % columns;
    // V is flipped: in an image 4 cells wide and 2 high, character 5 is row 1, column 1, at u =
    // 0.25 and v = 1 − 2 × 0.5 = 0.
    coords[k] = ZVector2(static_cast<float>(column) * du, 1.0f - static_cast<float>(row + 1) * dv);
    sizes[k] = ZVector2(du, dv);
  }
  return count;
}

bool DebugTextOverlay::LoadFont(const char* path) {
  m_Shape = CreateContainer<ZShape>(CLSID_ZShape);
  m_Text = CreateContainer<ZScreenText>(CLSID_ZScreenText);
  ZuvPtr<ZTexFont> font = CreateContainer<ZTexFont>(CLSID_ZTexFont);

  ZuvPtr<IZResourceManager> resources =
      CreateByClassId<IZResourceManager>(CLSID_ZResourceManager, IID_IZResourceManager);
  ZuvPtr<ZImage> image;
  if (resources && path) resources->LoadImage(path, &image);
  if (!image || !m_Shape || !m_Text || !font) {
    g_GlobalApp_LogContext.Error() << "*** Failed to load debug font bitmap : " << (path ? path : "") << "\n";
    return false;
  }

  ZuvPtr<ZOglTextureMap> map = CreateContainer<ZOglTextureMap>(CLSID_ZOglTextureMap);
  // Without a texture map the font gets no texture stage, yet loading still succeeds.
  if (map) {
    map->SetTexture(image.Get());
    map->SetEnable(true);
    map->SetBlend(kOglBlendModulate);
    font->m_TextureStages.Append(map.Get());
  }
  // No lighting, no culling, depth compared with "less", texels of alpha
  // 0.05 or less dropped, alpha blending.
  ZuvPtr<ZDepthTest> depth = CreateContainer<ZDepthTest>(CLSID_ZDepthTest);
  ZuvPtr<ZLightingEnable> lighting = CreateContainer<ZLightingEnable>(CLSID_ZLightingEnable);
  ZuvPtr<ZAlphaTest> alpha = CreateContainer<ZAlphaTest>(CLSID_ZAlphaTest);
  ZuvPtr<ZBlendModeGL> blend = CreateContainer<ZBlendModeGL>(CLSID_ZBlendModeGL);
  ZuvPtr<ZCullFace> cull = CreateContainer<ZCullFace>(CLSID_ZCullFace);
  // The five attributes are appended only when all five were made.
  if (depth && lighting && alpha && blend && cull) {
    depth->SetCompareFunction(kCompareFunctionLess);
    depth->SetEnable(true);
    lighting->SetEnable(false);
    alpha->SetCompareFunction(kCompareFunctionGreater);
    alpha->SetRefValue(0.05f);
    alpha->SetEnable(true);
    blend->SetSourceFactor(kBlendFactorSrcAlpha);
    blend->SetDestFactor(kBlendFactorOneMinusSrcAlpha);
    cull->SetCullMode(kCullModeOff);
    Prepare(depth.Get(), true);
    Prepare(lighting.Get(), true);
    Prepare(alpha.Get(), true);
    Prepare(blend.Get(), false);
    Prepare(cull.Get(), true);
    for (ZAttribute* attribute :
         {static_cast<ZAttribute*>(depth.Get()), static_cast<ZAttribute*>(lighting.Get()),
          static_cast<ZAttribute*>(alpha.Get()), static_cast<ZAttribute*>(blend.Get()),
          static_cast<ZAttribute*>(cull.Get())})
      font->m_Attributes.Append(attribute);
  }
  LayOutFont(font.Get(), image->GetWidth(), image->GetHeight());

  m_Shape->SetName(ZString("Debug Text"));
  m_Shape->SetGeometry(m_Text.Get());
  m_Shape->SetShader(font.Get());

  ZuvPtr<IZAction> transparency =
      CreateByClassId<IZAction>(CLSID_ZUpdateTransparencyAction, IID_IZAction);
  // Both actions run on the finished shape, after its geometry and shader are set.
  if (transparency) transparency->Apply(m_Shape.Get());
  ZuvPtr<IZAction> optimiser = CreateByClassId<IZAction>(CLSID_ZOptimizeAttributesAction, IID_IZAction);
  if (optimiser) optimiser->Apply(m_Shape.Get());
  return true;
}

void DebugTextOverlay::Printf(const char* format, ...) {
  if (!format || !m_Buffer) return;
  char text[kFormatBufferSize];
  va_list args;
  va_start(args, format);
  // vsnprintf returns the length the whole text would need, so a longer text is cut to
  // kFormatBufferSize − 1 bytes; errors and empty texts write nothing.
  const int written = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (written <= 0) return;
  const uint32_t length = written < static_cast<int>(sizeof text) ? static_cast<uint32_t>(written)
                                                                   : static_cast<uint32_t>(sizeof text - 1);
  // Only the characters go into the buffer, without the terminator.
  m_Buffer->Write(text, length, nullptr);
}

ZTextStream& DebugTextOverlay::GetTextStream(ZTextStream& stream) {
  // The given stream is redirected to m_Buffer, so text streamed into it joins the Printf text.
  stream = ZTextStream(m_Buffer.Get());
  return stream;
}

uint32_t DebugTextOverlay::GetBufferedSize() const {
  ZStreamStats stats{};
  if (!m_Buffer || FAILED(m_Buffer->Stat(&stats))) return 0;
  return stats.size;
}

uint32_t DebugTextOverlay::PrintLines(ZScreenText* screenText, const char* text, uint32_t size, ZVector2 position,
                                      uint16_t lineHeight, const ZColor4f& color) {
  uint32_t printed = 0;
  uint32_t start = 0;
  // Lines end at a newline or a zero byte, and an empty line prints nothing but still moves y
  // down. For example, with "ab\n\ncd" and size 6, "ab" goes at y and "cd" at y + 2 lineHeight,
  // and the call returns 2.
  for (uint32_t i = 0; i <= size; ++i) {
    if (i < size && text[i] != '\n' && text[i] != '\0') continue;
    if (i > start) {
      screenText->Print(ZString(text + start, static_cast<int>(i - start)), position, lineHeight, color);
      ++printed;
    }
    // The end of the data ends the last line; a line end there starts none.
    if (i == size) break;
    position.y += lineHeight;
    start = i + 1;
  }
  return printed;
}

void DebugTextOverlay::Draw(IZDrawAction* drawAction) {
  const uint32_t size = GetBufferedSize();
  ZStreamBuffer buffer{};
  // The screen text is cleared before printing, so nothing remains from an earlier frame.
  if (m_Text) m_Text->Clear();
  if (size > 0 && m_Text && m_Buffer && SUCCEEDED(m_Buffer->GetBuffer(&buffer)) && buffer.data) {
    const uint32_t printed = PrintLines(m_Text.Get(), reinterpret_cast<const char*>(buffer.data), size,
                                        m_Position, m_LineHeight, m_Color);
    if (printed > 0 && drawAction && m_Shape) drawAction->Apply(m_Shape.Get());
  }
  // The buffer is emptied even when nothing was drawn, so text printed during a frame is shown
  // once, by the next Draw.
  EmptyBuffer();
  if (m_Text) m_Text->Clear();
}

void DebugTextOverlay::Clear() {
  if (m_Text) m_Text->Clear();
  EmptyBuffer();
}

void DebugTextOverlay::EmptyBuffer() {
  if (!m_Buffer) return;
  // Seeking back to 0 before cutting the size makes the next write start at the beginning.
  m_Buffer->Seek(0, kZuvSeekSet, nullptr);
  m_Buffer->SetSize(0);
}
