// The game's on-screen text (entity types 1124 and 1666, "Text Entity"): a
// UTF-8 string drawn as one sprite per glyph of a font sheet, with accent
// sprites over the glyphs and an outline copy of every sprite behind it in
// a second colour. The in-game displays, the pop-up words and the front
// end's widgets create and drive it through the virtual operations below.
//
// Characters are found through the fonts' character mapping (the main list,
// then the current language's extra list, else the fallback row) and spaced
// by the kerning of their page (frontend/Fonts.h). A glyph cell is 32 text
// units wide and high at scale 1, in the units of the entity's position.
//
// Instances: per character a face glyph, a face accent, an outline glyph
// and an outline accent instance, -1 where there is none (no glyph, no
// accent, or an instance the manager could not create, which is then not
// drawn). The entity owns them: SetText deletes those of the old text and
// the destructor deletes all.
//
// Layout: SetText lays the text out at once; any other change (position,
// rotation, scale, alignment, colours) marks the layout dirty and the next
// Update or PausedUpdate lays it out again. Setting a value equal to the
// current one changes nothing. The text's axes are the first sprite's x and
// y axes as the manager reads them back after it has been given the
// entity's rotation.
//
// Changes from the plain design:
// - Counting the characters never reads past the terminating zero: a
//   sequence cut off by it ends the text (it is not counted).
// - Kana glyphs of 64 and above get their sprites and their page's kerning
//   (see Fonts.h); glyph widths outside a table read 0.
// - A font whose sheets lie outside the font sheet table (fonts other than
//   0 and 2 on the kana page) draws nothing instead of reading past the
//   table.
// - PrintF formats with a bounded call and cuts the result at 127 bytes,
//   never inside a UTF-8 sequence.
// - The layout aligns with the text's own advance width (TextEntity's
//   GetWidth), also in a class that answers GetWidth otherwise (a menu
//   text answers its bar's width), so such a text stays centred.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "entities/BaseEntity.h"
#include "frontend/FontCharacterMapping.h"

class TextEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1124;
  static constexpr int kPopupTypeId = 1666;
  static constexpr int kPrintBufferSize = 128;
  static constexpr int kHeight = 32;
  // A letter's ink is 15 units wide; the outline reaches 2 units beyond it.
  static constexpr float kInkBeyondAdvance = 19.0f;
  enum Alignment : int32_t { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2 };

  // At (0, 0, 10), no rotation, no collision shape, left-aligned, no text,
  // white fill, black outline, scale (1, 1, 1), letter spacing 1. Runs the
  // fonts' one-time set-up when it has not run yet.
  TextEntity();
  // Deletes every instance of the text.
  ~TextEntity() override;

  // The layout, when something changed since the last (the time is not
  // read).
  void Update(int dt) override;
  // Update, so that text keeps its layout while the game is paused.
  void PausedUpdate(int dt) override;
  void OnCollision(BaseEntity* other, const ZVector3* point, const ZVector3* normal) override;
  void SetPosition(float x, float y, float z) override;
  void SetPosition(const ZVector3& position) override;
  void SetRotation(float x, float y, float z) override;
  void SetRotation(const ZVector3& rotation) override;
  const char* GetName() override;
  // Shows or hides every instance of the text.
  void SetVisible(bool visible) override;

  // Its own virtual operations, after BaseEntity's.
  // Replaces the text (UTF-8): the font is 0 for the first font and 2 for
  // the second; the letter spacing multiplies every advance. Lays out at
  // once.
  virtual void SetText(const char* text, int font, float letterSpacing);
  // 0 left, 1 right, 2 centre; any other value lays out without an
  // alignment offset.
  virtual void SetAlignment(int alignment);
  // The fill colour: 4 bytes red, green, blue, alpha.
  virtual void SetColour(const uint8_t* rgba);
  // The outline colour: 4 bytes red, green, blue, alpha.
  virtual void SetSecondColour(const uint8_t* rgba);
  // The advance width in text units at scale 1: the advances between
  // neighbouring characters times the letter spacing, truncated toward
  // zero (0 for fewer than two characters).
  virtual int GetWidth();
  // Always 32, one glyph cell.
  virtual int GetHeight();
  // How wide the text's ink is drawn at scale 1, outline and all: its own
  // advance width (TextEntity's GetWidth), half a letter's ink at each end
  // and the outline at each side (kInkBeyondAdvance).
  float GetInkWidth();
  // The text's scale (the entity's scale; BaseEntity::SetScale(float) is
  // hidden here).
  virtual void SetScale(float x, float y, float z);
  virtual void SetScale(const ZVector3& scale);

  // Formats with printf rules and sets the result (at most 127 bytes, cut at
  // a character boundary) as the text of the entity in the first font with
  // letter spacing 1.
  static void PrintF(TextEntity* text, const char* format, ...)
      __attribute__((format(printf, 2, 3)));
  // The same on this entity.
  void PrintF(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const std::string& GetText() const { return m_text; }
  int GetFont() const { return m_font; }
  float GetLetterSpacing() const { return m_letterSpacing; }
  int GetAlignment() const { return m_alignment; }
  const uint8_t* GetColour() const { return m_fill; }
  const uint8_t* GetSecondColour() const { return m_outline; }
  uint32_t GetCharacterCount() const { return m_characterCount; }
  bool IsLayoutDirty() const { return m_layoutDirty; }
  // Per character: the four instances (-1 where none), the glyph and accent
  // indices, and the page.
  const std::vector<int32_t>& GetFaceGlyphs() const { return m_faceGlyphs; }
  const std::vector<int32_t>& GetFaceAccents() const { return m_faceAccents; }
  const std::vector<int32_t>& GetOutlineGlyphs() const { return m_outlineGlyphs; }
  const std::vector<int32_t>& GetOutlineAccents() const { return m_outlineAccents; }
  const std::vector<uint8_t>& GetGlyphIndices() const { return m_glyphs; }
  const std::vector<uint8_t>& GetAccentIndices() const { return m_accents; }

 protected:
  // The next Update lays the text out again.
  void MarkDirty() { m_layoutDirty = true; }

 private:
  void VPrintF(const char* format, va_list args);
  void DeleteInstances();
  // The face and outline instance of a sprite of the character, from the
  // sheets of the font and page, showing the frame.
  void CreateSprite(int sheet, uint8_t frame, int32_t* face, int32_t* outline);
  // The advance from character i to the next, unscaled.
  int Advance(uint32_t i) const;
  void Layout();

  std::vector<int32_t> m_faceGlyphs;
  std::vector<int32_t> m_faceAccents;
  std::vector<int32_t> m_outlineGlyphs;
  std::vector<int32_t> m_outlineAccents;
  std::vector<const GlyphPlacement*> m_placements;
  std::vector<uint8_t> m_glyphs;
  std::vector<uint8_t> m_accents;
  std::vector<uint8_t> m_pages;
  int32_t m_alignment = kAlignLeft;
  std::string m_text;
  uint32_t m_characterCount = 0;
  bool m_layoutDirty = false;
  int32_t m_font = 0;
  uint8_t m_fill[4] = {255, 255, 255, 255};
  uint8_t m_outline[4] = {0, 0, 0, 255};
  float m_letterSpacing = 1.0f;
};
