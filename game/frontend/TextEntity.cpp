/*
 * Turns a UTF-8 string into sprite instances, one set per character, and places them along the
 * text's own axes. SetText decodes and counts the characters and looks each one up in the fonts'
 * character mapping. For the glyph and for the accent it creates a face instance and an outline
 * instance, and it keeps the glyph, accent, page and placement in parallel per-character vectors
 * of equal length. The other setters only mark the layout dirty when a value changes; Update then
 * calls Layout, which walks a cursor along the characters and moves it by their kerning. Instance
 * handles are -1 wherever no instance exists.
 */
#include "frontend/TextEntity.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ZMatrix43.h"
#include "app/IGraphicalResources.h"
#include "frontend/Fonts.h"
#include "frontend/Utf8Text.h"
#include "tasks/EntityRegistry.h"

namespace {
// One factory serves both registered type ids; the int argument is ignored, so a pop-up text is
// the same class.
BaseEntity* MakeText(int) { return new TextEntity(); }
const EntityRegistration c_registration({TextEntity::kTypeId, TextEntity::kPopupTypeId},
                                        &MakeText);

// Cuts a text that was cut at the end of the buffer back to its last whole
// UTF-8 character.
void DropCutCharacter(char* text, size_t length) {
  if (length == 0) return;
  // Steps back over continuation bytes (10xxxxxx) to the last lead byte. For example, with length
  // 127 and a three-byte lead at index 125, the sequence needs bytes up to 128 > 127, so byte 125
  // becomes the terminator.
  size_t lead = length - 1;
  while (lead > 0 && (static_cast<uint8_t>(text[lead]) & 0xC0) == 0x80) --lead;
  const int count = Utf8SequenceLength(static_cast<uint8_t>(text[lead]));
  // Only a multi-byte sequence that runs past length is dropped; a complete last character is
  // kept.
  if (count > 1 && lead + static_cast<size_t>(count) > length) text[lead] = '\0';
}
}  // namespace

TextEntity::TextEntity() {
  // The font set-up must have run before SetText looks characters up in the mapping.
  InitFonts();
  m_position.Set(0.0f, 0.0f, 10.0f);
  m_rotation.Set(0.0f, 0.0f, 0.0f);
  m_scale.Set(1.0f, 1.0f, 1.0f);
  m_shape.SetNone();
}

TextEntity::~TextEntity() { DeleteInstances(); }

void TextEntity::Update(int) {
  // Layout reads the first and last glyph for alignment, so it needs at least one character; an
  // empty text leaves the dirty flag set.
  if (m_characterCount != 0 && m_layoutDirty) Layout();
}

void TextEntity::PausedUpdate(int dt) { Update(dt); }

void TextEntity::OnCollision(BaseEntity*, const ZVector3*, const ZVector3*) {}

void TextEntity::SetPosition(float x, float y, float z) { SetPosition(ZVector3(x, y, z)); }

void TextEntity::SetPosition(const ZVector3& position) {
  // An equal value returns early, so calling a setter every frame with the same value does not
  // force a new layout each time.
  if (position == m_position) return;
  m_position = position;
  MarkDirty();
}

void TextEntity::SetRotation(float x, float y, float z) { SetRotation(ZVector3(x, y, z)); }

void TextEntity::SetRotation(const ZVector3& rotation) {
  if (rotation == m_rotation) return;
  m_rotation = rotation;
  MarkDirty();
}

const char* TextEntity::GetName() { return "Text Entity"; }

void TextEntity::SetVisible(bool visible) {
  // Without a manager there are no instances to show or hide.
  if (!g_GraphicalResourceManager) return;
  for (const std::vector<int32_t>* handles :
       {&m_faceGlyphs, &m_faceAccents, &m_outlineGlyphs, &m_outlineAccents}) {
    for (int32_t handle : *handles) {
      if (handle != -1) g_GraphicalResourceManager->SetVisible(handle, visible);
    }
  }
}

void TextEntity::DeleteInstances() {
  for (std::vector<int32_t>* handles :
       {&m_faceGlyphs, &m_faceAccents, &m_outlineGlyphs, &m_outlineAccents}) {
    for (int32_t& handle : *handles) {
      // Handles go back to -1 even without a manager, so a later call (the destructor after
      // SetText) never deletes the same handle twice.
      if (handle != -1 && g_GraphicalResourceManager) {
        g_GraphicalResourceManager->DeleteInstance(handle);
      }
      handle = -1;
    }
  }
}

void TextEntity::CreateSprite(int sheet, uint8_t frame, int32_t* face, int32_t* outline) {
  // The outline comes from the sheet after the face sheet, so both sheet and sheet + 1 must lie in
  // the table; otherwise the caller's handles keep their -1 and this sprite is not drawn.
  if (!g_GraphicalResourceManager || sheet < 0 || sheet + 1 >= kFontSheetCount) return;
  IGraphicalResources& graphics = *g_GraphicalResourceManager;
  graphics.CreateInstance(g_FontSheets[sheet], face);
  graphics.CreateInstance(g_FontSheets[sheet + 1], outline);
  if (*face != -1) graphics.SetFrame(*face, frame);
  if (*outline != -1) graphics.SetFrame(*outline, frame);
}

void TextEntity::SetText(const char* text, int font, float letterSpacing) {
  m_letterSpacing = letterSpacing;
  // The old instances are deleted while their handles are still stored, before the vectors are
  // reassigned.
  DeleteInstances();
  if (!text) text = "";

  // Characters up to the first that decodes to 0: the terminating zero, a
  // four-byte sequence, a byte that starts none, or a cut-off sequence.
  uint32_t count = 0;
  for (const char* at = text;;) {
    int length = 0;
    if (DecodeUtf8Char(at, &length) == 0) break;
    at += length;
    ++count;
  }

  m_text = text;
  m_font = font;
  m_characterCount = count;
  // All eight per-character vectors get length count; Advance and Layout index them together by
  // character.
  m_glyphs.assign(count, kGlyphNone);
  m_accents.assign(count, kGlyphNone);
  m_pages.assign(count, kPageLatin);
  m_placements.assign(count, nullptr);
  for (std::vector<int32_t>* handles :
       {&m_faceGlyphs, &m_faceAccents, &m_outlineGlyphs, &m_outlineAccents}) {
    handles->assign(count, -1);
  }

  const char* at = m_text.c_str();
  for (uint32_t i = 0; i < count; ++i) {
    int length = 0;
    const FontCharacterMapping& row = FindCharacterMapping(DecodeUtf8Char(at, &length));
    at += length;
    // The page is added to the font number to pick the sheet: font 2 on page 1 uses sheet 3 for
    // faces and sheet 4 for outlines.
    const int sheet = font + static_cast<int>(row.page);
    // A glyph without a sprite keeps -1 handles but still takes part in kerning through m_glyphs
    // and m_pages.
    if (HasGlyphSprite(row.glyph, row.page)) {
      CreateSprite(sheet, row.glyph, &m_faceGlyphs[i], &m_outlineGlyphs[i]);
    }
    if (row.accent != kGlyphNone) {
      CreateSprite(sheet, row.accent, &m_faceAccents[i], &m_outlineAccents[i]);
    }
    m_glyphs[i] = row.glyph;
    m_accents[i] = row.accent;
    m_pages[i] = static_cast<uint8_t>(row.page);
    m_placements[i] = row.placement;
  }

  // Marks the layout dirty, then Update lays it out at once, except when the text has no
  // characters.
  MarkDirty();
  Update(0);
}

void TextEntity::SetAlignment(int alignment) {
  if (alignment == m_alignment) return;
  m_alignment = alignment;
  MarkDirty();
}

void TextEntity::SetColour(const uint8_t* rgba) {
  // A null pointer or an unchanged colour leaves the layout clean.
  if (!rgba || std::memcmp(rgba, m_fill, sizeof m_fill) == 0) return;
  std::memcpy(m_fill, rgba, sizeof m_fill);
  MarkDirty();
}

void TextEntity::SetSecondColour(const uint8_t* rgba) {
  if (!rgba || std::memcmp(rgba, m_outline, sizeof m_outline) == 0) return;
  std::memcpy(m_outline, rgba, sizeof m_outline);
  MarkDirty();
}

int TextEntity::Advance(uint32_t i) const {
  // Reads character i + 1, so callers only pass i below count - 1.
  const uint32_t page = m_pages[i], nextPage = m_pages[i + 1];
  const uint8_t glyph = m_glyphs[i], accent = m_accents[i];
  const uint8_t nextGlyph = m_glyphs[i + 1], nextAccent = m_accents[i + 1];
  // The advance is the largest kerning over the four pairings of this character's glyph and accent
  // with the next character's glyph and accent.
  int advance = GetKerningPair(glyph, page, nextGlyph, nextPage);
  advance = std::max(advance, GetKerningPair(glyph, page, nextAccent, nextPage));
  advance = std::max(advance, GetKerningPair(accent, page, nextGlyph, nextPage));
  advance = std::max(advance, GetKerningPair(accent, page, nextAccent, nextPage));
  return advance;
}

int TextEntity::GetWidth() {
  int sum = 0;
  // The test i + 1 < count also holds off unsigned underflow at count 0. Example: advances 18 and
  // 20 with letter spacing 1.5 give 38 x 1.5 = 57.
  for (uint32_t i = 0; i + 1 < m_characterCount; ++i) sum += Advance(i);
  return static_cast<int>(static_cast<float>(sum) * m_letterSpacing);
}

int TextEntity::GetHeight() { return kHeight; }

// The qualified call keeps a subclass's GetWidth override out of the ink width.
float TextEntity::GetInkWidth() { return static_cast<float>(TextEntity::GetWidth()) + kInkBeyondAdvance; }

void TextEntity::SetScale(float x, float y, float z) { SetScale(ZVector3(x, y, z)); }

void TextEntity::SetScale(const ZVector3& scale) {
  if (scale == m_scale) return;
  m_scale = scale;
  MarkDirty();
}

void TextEntity::Layout() {
  if (!g_GraphicalResourceManager) return;
  IGraphicalResources& graphics = *g_GraphicalResourceManager;

  // The text's axes: the first sprite's, turned as the entity.
  int32_t anchor = -1;
  for (int32_t handle : m_faceGlyphs) {
    if (handle != -1) {
      anchor = handle;
      break;
    }
  }
  if (anchor == -1) {
    for (int32_t handle : m_faceAccents) {
      if (handle != -1) {
        anchor = handle;
        break;
      }
    }
  }
  // Without any sprite there is nothing to place, and the layout stays dirty.
  if (anchor == -1) return;
  // The anchor is turned first so that GetTransform returns the entity's rotation; only the
  // rotation part of that matrix gives the axes.
  graphics.SetRotation(anchor, m_rotation);
  ZMatrix43 transform = ZMatrix43::Identity;
  graphics.GetTransform(anchor, &transform);
  ZVector3 xAxis, yAxis;
  xAxis.Transform(ZVector3(1.0f, 0.0f, 0.0f), transform.rotation);
  yAxis.Transform(ZVector3(0.0f, 1.0f, 0.0f), transform.rotation);

  const float sx = m_scale.x, sy = m_scale.y, sz = m_scale.z;
  const float cell = static_cast<float>(kGlyphCellSize);
  ZVector3 cursor = m_position;
  float offset = 0.0f;
  switch (m_alignment) {
    case kAlignLeft:
      // Left alignment moves the cursor forward by half the first glyph's width: a width of 16 at
      // x scale 2 moves it 16 units.
      offset = static_cast<float>(GetGlyphWidth(m_glyphs.front(), m_pages.front())) * sx * 0.5f;
      break;
    case kAlignRight: {
      // The half width uses integer division, so a last glyph 15 wide gives 7. With an advance
      // width of 40 at scale 1, the cursor starts 47 units back.
      const int half = GetGlyphWidth(m_glyphs.back(), m_pages.back()) / 2;
      offset = -static_cast<float>(TextEntity::GetWidth() + half) * sx;
      break;
    }
    case kAlignCentre:
      offset = -(static_cast<float>(TextEntity::GetWidth()) * sx * 0.5f);
      break;
    default:
      break;
  }
  // The offset is applied along the text's x axis, so alignment follows the rotation.
  cursor += xAxis * offset;

  for (uint32_t i = 0; i < m_characterCount; ++i) {
    const GlyphPlacement& p = *m_placements[i];
    const ZVector3 glyphScale(sx * p.glyphScaleX, sy * p.glyphScaleY, sz);
    const ZVector3 accentScale(sx * p.accentScaleX, sy * p.accentScaleY, sz);
    if (m_faceGlyphs[i] != -1 || m_outlineGlyphs[i] != -1) {
      // Placement offsets are in glyph cells and are scaled by the cell size and the entity's
      // scale on each axis.
      const ZVector3 at = cursor + xAxis * (p.glyphOffsetX * sx * cell) +
                          yAxis * (p.glyphOffsetY * sy * cell);
      if (m_faceGlyphs[i] != -1) {
        graphics.SetAllItems(m_faceGlyphs[i], &at, &m_rotation, &glyphScale, m_fill);
      }
      if (m_outlineGlyphs[i] != -1) {
        graphics.SetAllItems(m_outlineGlyphs[i], &at, &m_rotation, &glyphScale, m_outline);
      }
    }
    if (m_faceAccents[i] != -1 || m_outlineAccents[i] != -1) {
      const uint8_t accent = m_accents[i];
      ZVector3 at = cursor;
      // Only accents inside the offset table are moved; any other accent sits at the cursor
      // without its placement offset either.
      if (accent < kAccentGlyphCount) {
        at += xAxis * ((g_AccentOffsetX[accent] + p.accentOffsetX) * sx * cell) +
              yAxis * ((g_AccentOffsetY[accent] + p.accentOffsetY) * sy * cell);
      }
      if (m_faceAccents[i] != -1) {
        graphics.SetAllItems(m_faceAccents[i], &at, &m_rotation, &accentScale, m_fill);
      }
      if (m_outlineAccents[i] != -1) {
        graphics.SetAllItems(m_outlineAccents[i], &at, &m_rotation, &accentScale, m_outline);
      }
    }
    // No advance is taken after the last character, since Advance would read past the vectors.
    if (i + 1 < m_characterCount) {
      cursor += xAxis * (static_cast<float>(Advance(i)) * m_letterSpacing * sx);
    }
  }
  // The flag is cleared only after a full pass has placed every character.
  m_layoutDirty = false;
}

void TextEntity::VPrintF(const char* format, va_list args) {
  char buffer[kPrintBufferSize] = {};
  // A null format gives an empty text. vsnprintf returns the full length it wanted, which may be
  // more than it wrote.
  const int length = format ? std::vsnprintf(buffer, sizeof buffer, format, args) : 0;
  // A negative result (an encoding error) becomes an empty text.
  if (length < 0) {
    buffer[0] = '\0';
  } else if (length >= kPrintBufferSize) {
    // A length of 128 or more means the output was cut at 127 bytes plus the terminator, possibly
    // inside a character.
    DropCutCharacter(buffer, kPrintBufferSize - 1);
  }
  // This always uses the first font and spacing 1, replacing whatever font and spacing were set
  // before.
  SetText(buffer, 0, 1.0f);
}

void TextEntity::PrintF(TextEntity* text, const char* format, ...) {
  // A null entity is ignored before va_start.
  if (!text) return;
  va_list args;
  va_start(args, format);
  text->VPrintF(format, args);
  va_end(args);
}

void TextEntity::PrintF(const char* format, ...) {
  va_list args;
  va_start(args, format);
  VPrintF(format, args);
  va_end(args);
}
