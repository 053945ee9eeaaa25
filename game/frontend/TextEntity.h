// The game's on-screen text (entity types 1124 and 1666, "Text Entity"): a
// UTF-8 string in one of the fonts, with an alignment, a fill and an outline
// colour, a scale and a letter spacing. The in-game displays, the pop-up
// words and the front end's widgets create and drive it through the
// virtual operations below.
//
// This is the text's interface and state: it stores what it is given and
// draws nothing yet; the fonts, the glyph layout and the sprites come with
// the game's text subsystem (which completes this class without changing
// these operations).
#pragma once

#include <cstdint>
#include <string>

#include "entities/BaseEntity.h"

class TextEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1124;
  static constexpr int kPopupTypeId = 1666;
  static constexpr int kPrintBufferSize = 128;
  enum Alignment : int32_t { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2 };

  // At (0, 0, 10), no collision shape, left-aligned, no text, white fill,
  // black outline, scale (1, 1, 1), letter spacing 1.
  TextEntity();
  ~TextEntity() override;
  const char* GetName() override;

  // Its own virtual operations, after BaseEntity's.
  // The text (UTF-8), the font (0 the first, 2 the second) and the letter
  // spacing.
  virtual void SetText(const char* text, int font, float letterSpacing);
  virtual void SetAlignment(int alignment);
  // The fill colour: 4 bytes red, green, blue, alpha.
  virtual void SetColour(const uint8_t* rgba);
  // The outline colour: 4 bytes red, green, blue, alpha.
  virtual void SetSecondColour(const uint8_t* rgba);
  // The text's scale (the entity's scale; BaseEntity::SetScale(float) is
  // hidden here).
  virtual void SetScale(float x, float y, float z);
  virtual void SetScale(const ZVector3& scale);

  // Formats into a 128-byte buffer (longer results are cut) and sets it as
  // the text in the first font with letter spacing 1.
  void PrintF(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const std::string& GetText() const { return m_text; }
  int GetFont() const { return m_font; }
  float GetLetterSpacing() const { return m_letterSpacing; }
  int GetAlignment() const { return m_alignment; }
  const uint8_t* GetColour() const { return m_fill; }
  const uint8_t* GetSecondColour() const { return m_outline; }

 private:
  int32_t m_alignment = kAlignLeft;
  std::string m_text;
  int32_t m_font = 0;
  uint8_t m_fill[4] = {255, 255, 255, 255};
  uint8_t m_outline[4] = {0, 0, 0, 255};
  float m_letterSpacing = 1.0f;
};
