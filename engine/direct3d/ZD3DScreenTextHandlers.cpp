/*
 * Draws screen text and sprite sets with the draw action's font texture on the current device.
 * Screen text is drawn one character at a time as two triangles from user memory, under a
 * temporary pixel-sized orthographic projection that is restored afterwards. A sprite set writes
 * four corners for each visible sprite into a vertex buffer tied to the set and draws them with a
 * matching index buffer of quads; both grow only when the set needs more room or changes layout.
 * Glyphs and frames are both looked up in the font's coordinate and size tables.
 */
#include "ZD3DScreenTextHandlers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ZD3DDeviceObjects.h"
#include "ZD3DDrawAction.h"
#include "ZRenderInternal.h"
#include "ZScreenText.h"
#include "ZSimpleShader.h"
#include "ZSpriteSet.h"
#include "ZuvPtr.h"
#include "win/d3dx8.h"
#include "win/zwin_d3d8.h"

namespace {

// Both handlers are bound to the draw action, whose font, texture size and render-state cache they
// use.
ZD3DDrawAction* DrawActionOf(ZActionBase* base) { return static_cast<ZD3DDrawAction*>(base); }

// The font's rectangle of a character or frame code; false when the font
// has none.
bool Cell(const ZTexFont* font, uint32_t code, ZVector2* corner, ZVector2* size) {
  // The code must index both tables, so the shorter table limits the usable codes.
  if (!font || code >= font->m_CharCoords.GetCount() || code >= font->m_CharSizes.GetCount())
    return false;
  *corner = font->m_CharCoords[code];
  *size = font->m_CharSizes[code];
  return true;
}

// --- Screen text ------------------------------------------------------------------------

struct TextVertex {
  float x, y, z, u, v;
};
static_assert(sizeof(TextVertex) == 20, "position and one texture coordinate");
// Matches TextVertex: a position, then one pair of texture coordinates, with no colour.
constexpr DWORD kTextFvf = D3DFVF_XYZ | D3DFVF_TEX1;
// The vertices run left-bottom, right-bottom, left-top, right-top, so these two triangles cover
// the cell; culling is off, so winding does not matter.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 1, 3, 2};

// --- Sprite sets ------------------------------------------------------------------------

// The most sprites a set draws: its room (10 more) keeps every vertex
// within 16-bit indices.
constexpr uint32_t kMaxSprites = 65536 / 4 - 10;
// 20 bytes a vertex: a position and one texture pair.
constexpr DWORD kSpriteFvf = D3DFVF_XYZ | D3DFVF_TEX1;
// 24 bytes a vertex: the diffuse colour sits at offset 12, between the position and the texture
// pair.
constexpr DWORD kColoredSpriteFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The key under which a set's buffers are tied to it and found again.
constexpr IID IID_ZD3DSpriteBuffers = ZuvGuid("4B7A04EA-11BB-4524-AF53-27A573A26675");

// A sprite set's vertex and index buffers, tied to the set as one object.
class SpriteBuffers final : public ZD3DDeviceHolder {
 public:
  explicit SpriteBuffers(IDirect3DDevice8* device)
      : ZD3DDeviceHolder(device, IID_ZD3DSpriteBuffers) {}

  ZuvPtr<IDirect3DVertexBuffer8> vertices;
  ZuvPtr<IDirect3DIndexBuffer8> indices;

 private:
  ~SpriteBuffers() override = default;
};

// The set's buffers on the device: the tied ones, else new empty ones tied
// to it (the set's sizes then count for nothing). Null when no tie can be
// made.
SpriteBuffers* BuffersOf(ZSpriteSet* set, IDirect3DDevice8* device, bool* fresh) {
  // An existing tie for this device is reused.
  if (void* tied = ZD3DTiedObject(set, IID_ZD3DSpriteBuffers, device)) {
    *fresh = false;
    return static_cast<SpriteBuffers*>(static_cast<IZD3DDeviceHolder*>(tied));
  }
  *fresh = true;
  auto* buffers = new SpriteBuffers(device);
  return ZD3DTie(set, buffers) ? buffers : nullptr;
}

// An index buffer of two triangles per sprite, for `sprites` sprites.
IDirect3DIndexBuffer8* MakeSpriteIndices(IDirect3DDevice8* device, uint32_t sprites) {
  IDirect3DIndexBuffer8* buffer = nullptr;
  // Six 16-bit indices per sprite; 110 sprites take 1320 bytes.
  const UINT bytes = sprites * 6 * sizeof(uint16_t);
  if (FAILED(device->CreateIndexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                       &buffer)) ||
      !buffer)
    return nullptr;
  BYTE* data = nullptr;
  if (SUCCEEDED(buffer->Lock(0, bytes, &data, 0)) && data) {
    auto* index = reinterpret_cast<uint16_t*>(data);
    for (uint32_t k = 0; k < sprites; ++k) {
      const auto first = static_cast<uint16_t>(4 * k);
      // Corners are written -x-y, +x-y, +x+y, -x+y, so 0,1,3 and 3,1,2 split each quad along the
      // diagonal from corner 1 to corner 3.
      const uint16_t quad[6] = {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 3),
                                static_cast<uint16_t>(first + 3), static_cast<uint16_t>(first + 1),
                                static_cast<uint16_t>(first + 2)};
      std::memcpy(index + 6 * k, quad, sizeof quad);
    }
    buffer->Unlock();
  }
  return buffer;
}

// Entry k of a per-sprite array, the one entry of an array of one, or null.
template <class T>
const T* SpriteEntry(const ZMField<T>& field, uint32_t k) {
  // An array of one applies its entry to every sprite.
  if (field.GetCount() == 1) return &field[0];
  return k < field.GetCount() ? &field[k] : nullptr;
}

DWORD ColorOf(const ZColor4ub& c) {
  // Packs as A8R8G8B8; r=255, g=128, b=0, a=255 gives 0xFFFF8000.
  return DWORD{c.a} << 24 | DWORD{c.r} << 16 | DWORD{c.g} << 8 | DWORD{c.b};
}

// Writes the sprites' corners into the locked vertices; the number of
// vertices written.
uint32_t WriteSprites(const ZSpriteSet* set, uint32_t n, const ZTexFont* font, float textureWidth,
                      float textureHeight, bool colored, uint32_t stride, uint8_t* out) {
  uint32_t written = 0;
  // A skipped sprite writes nothing, so the kept sprites lie packed and the result is four times
  // their number.
  for (uint32_t k = 0; k < n; ++k) {
    // Only an explicit 0 hides a sprite; sprites past the Enable array are shown.
    if (k < set->m_Enable.GetCount() && set->m_Enable[k] == 0) continue;
    if (k >= set->m_Position.GetCount()) continue;
    ZVector2 corner, size;
    if (!Cell(font, set->m_FrameNumber[k], &corner, &size)) continue;
    const ZVector3& position = set->m_Position[k];
    const ZVector2* scale = SpriteEntry(set->m_Size, k);
    // Half extents are the cell size times the texture size, scaled per sprite; a cell 0.125 wide
    // on a texture 256 wide gives hw = 16.
    const float hw = textureWidth * (scale ? scale->x : 1.0f) * size.x * 0.5f;
    const float hh = textureHeight * (scale ? scale->y : 1.0f) * size.y * 0.5f;
    const float offsets[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    const float uvs[4][2] = {{corner.x, corner.y},
                             {corner.x + size.x, corner.y},
                             {corner.x + size.x, corner.y + size.y},
                             {corner.x, corner.y + size.y}};
    const bool turned = k < set->m_Rotation.GetCount();
    // Sprites past the Rotation array are not turned.
    const float r = turned ? set->m_Rotation[k] : 0.0f;
    const float c = std::cos(r), s = std::sin(r);
    const ZColor4ub* color = colored ? SpriteEntry(set->m_Color, k) : nullptr;
    for (int i = 0; i < 4; ++i) {
      float dx = offsets[i][0], dy = offsets[i][1];
      if (turned) {
        // Turns the offset by r: with r = pi/2 the corner (hw, 0) goes to (0, -hw).
        const float tx = dx * c + dy * s;
        dy = -dx * s + dy * c;
        dx = tx;
      }
      // All four corners share the sprite's z.
      const float xyz[3] = {position.x + dx, position.y + dy, position.z};
      uint8_t* vertex = out + size_t{written} * stride;
      std::memcpy(vertex, xyz, sizeof xyz);
      if (colored) {
        // colored implies m_Color is not empty, so its first entry is there to fall back on.
        const DWORD diffuse = ColorOf(color ? *color : set->m_Color[0]);
        std::memcpy(vertex + 12, &diffuse, sizeof diffuse);
      }
      // The texture pair is the last 8 bytes of either layout.
      std::memcpy(vertex + stride - 8, uvs[i], sizeof uvs[i]);
      ++written;
    }
  }
  return written;
}

}  // namespace

HRESULT ZuvD3DDrawScreenText(ZActionBase* base, ZContainer* container) {
  ZD3DDrawAction* action = DrawActionOf(base);
  // Draws on the library's current device, not on one held by the action.
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  const ZTexFont* font = action->GetFont();
  D3DVIEWPORT8 viewport{};
  // Without a device, a font or a readable viewport nothing is drawn and S_OK is returned.
  if (!device || !font || FAILED(device->GetViewport(&viewport))) return S_OK;
  auto* text = static_cast<ZScreenText*>(container);

  D3DMATRIX savedProjection, savedView;
  device->GetTransform(D3DTS_PROJECTION, &savedProjection);
  device->GetTransform(D3DTS_VIEW, &savedView);
  const float w = static_cast<float>(viewport.Width);
  const float h = static_cast<float>(viewport.Height);
  D3DXMATRIX projection;
  // An orthographic box of the viewport's size centred on the origin, so one unit is one pixel.
  D3DXMatrixOrthoLH(&projection, w, h, viewport.MinZ, viewport.MaxZ);
  D3DMATRIX identity{};
  for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetTransform(D3DTS_VIEW, &identity);
  // Culling and lighting go through the action's cache and are not restored; only the two
  // transforms are.
  action->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  action->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetVertexShader(kTextFvf);

  // Only entries present in all three arrays are drawn.
  const uint32_t items = std::min({text->m_Text.GetCount(), text->m_Position.GetCount(),
                                   text->m_FontSize.GetCount()});
  for (uint32_t i = 0; i < items; ++i) {
    float x = text->m_Position[i].x;
    const float y = text->m_Position[i].y;
    const float s = text->m_FontSize[i];
    const ZString& line = text->m_Text[i];
    const char* bytes = line.GetText();
    const uint32_t length = bytes ? line.GetLength() : 0;
    // Each byte advances the pen by the font size, spaces and unknown characters included, so text
    // is monospaced; a NUL ends the line early.
    for (uint32_t at = 0; at < length && bytes[at] != '\0'; ++at, x += s) {
      const auto ch = static_cast<unsigned char>(bytes[at]);
      ZVector2 corner, size;
      if (ch == ' ' || !Cell(font, ch, &corner, &size)) continue;
      // Converts pixels measured from the top-left into the centred box: on a 640 x 480 viewport,
      // position (0, 0) and size 16 give left -320, right -304, top 240, bottom 224.
      const float left = x - w / 2, right = x + s - w / 2;
      const float bottom = h / 2 - (y + s), top = h / 2 - y;
      const TextVertex quad[4] = {
          {left, bottom, viewport.MinZ, corner.x, corner.y},
          {right, bottom, viewport.MinZ, corner.x + size.x, corner.y},
          {left, top, viewport.MinZ, corner.x, corner.y + size.y},
          {right, top, viewport.MinZ, corner.x + size.x, corner.y + size.y},
      };
      // Each character is its own draw call from user memory.
      device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kQuadIndices, D3DFMT_INDEX16,
                                     quad, sizeof(TextVertex));
    }
  }

  // Restored in the reverse order of setting.
  device->SetTransform(D3DTS_VIEW, &savedView);
  device->SetTransform(D3DTS_PROJECTION, &savedProjection);
  return S_OK;
}

HRESULT ZuvD3DDrawSpriteSet(ZActionBase* base, ZContainer* container) {
  ZD3DDrawAction* action = DrawActionOf(base);
  auto* set = static_cast<ZSpriteSet*>(container);
  IDirect3DDevice8* device = g_ZD3DCurrentDevice;
  const ZTexFont* font = action->GetFont();
  // Sprites beyond kMaxSprites are not drawn.
  const uint32_t n = std::min(set->m_FrameNumber.GetCount(), kMaxSprites);
  if (n == 0 || !device || !font) return S_OK;

  const bool colored = set->m_Color.GetCount() != 0;
  const DWORD fvf = colored ? kColoredSpriteFvf : kSpriteFvf;
  const uint32_t stride = colored ? 24 : 20;

  // The buffers: kept while they have room and the layout, else made anew.
  bool fresh = false;
  SpriteBuffers* buffers = BuffersOf(set, device, &fresh);
  if (!buffers) return S_OK;
  // New buffers have no room, which forces both to be made; kept buffers take their room from the
  // set.
  uint32_t room = fresh ? 0 : set->GetCurrentMaxSpriteCount();
  // A vertex buffer that is too small or has the other layout is dropped.
  if (n > room || stride != set->GetCurrentVBStride()) buffers->vertices.Release();
  if (n > room || !buffers->indices) {
    // Room grows to at least n + 10: a fresh set of 100 sprites gets room 110, so up to 110
    // sprites later reuse both buffers.
    room = std::max(n + 10, room);
    set->SetCurrentMaxSpriteCount(room);
    buffers->indices.Attach(MakeSpriteIndices(device, room));
    // The set also holds the handle of the index buffer.
    set->SetIndexAPIHandle(ZwinD3D8Handle(buffers->indices.Get()));
  }
  if (!buffers->vertices) {
    IDirect3DVertexBuffer8* vertices = nullptr;
    if (SUCCEEDED(device->CreateVertexBuffer(room * 4 * stride, 0, fvf, D3DPOOL_MANAGED, &vertices)))
      buffers->vertices.Attach(vertices);
    // The stride is recorded even when creation failed; the check below then ends the call.
    set->SetCurrentVBStride(stride);
  }
  if (!buffers->vertices || !buffers->indices) return S_OK;

  BYTE* data = nullptr;
  // Only the bytes for n sprites are locked and written.
  if (FAILED(buffers->vertices->Lock(0, n * 4 * stride, &data, 0)) || !data) return S_OK;
  const ZD3DDrawState& state = action->State();
  const uint32_t m =
      WriteSprites(set, n, font, static_cast<float>(state.textureWidth),
                   static_cast<float>(state.textureHeight), colored, stride, data);
  buffers->vertices->Unlock();
  // Every sprite was skipped, so there is nothing to draw.
  if (m == 0) return S_OK;

  device->SetVertexShader(fvf);
  device->SetStreamSource(0, buffers->vertices.Get(), stride);
  device->SetIndices(buffers->indices.Get(), 0);
  action->SetRenderState(D3DRS_SPECULARENABLE, 0);
  action->SetRenderState(D3DRS_LIGHTING, 0);
  action->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  action->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  action->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  action->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  action->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  action->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  // Zeroed material: a colored set takes its diffuse from the vertex colour and the rest from this
  // material, and any other set gets a white diffuse.
  D3DMATERIAL8 material{};
  if (colored) {
    action->SetRenderState(D3DRS_COLORVERTEX, 1);
    action->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    action->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
    action->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
    action->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
  } else {
    action->SetRenderState(D3DRS_COLORVERTEX, 0);
    material.Diffuse = {1, 1, 1, 1};
  }
  device->SetMaterial(&material);
  // m vertices and m / 2 triangles, since each sprite's 4 vertices make 2 triangles, indexed from
  // the start of the index buffer.
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, m, 0, m / 2);
  return S_OK;
}
