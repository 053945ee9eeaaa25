// A menu caption on a bar (entity type 1125, "Menu Text"): a text entity
// that draws a row of bar pictures behind its text, as long as the text
// needs. The bar is "Images\menubut.tga" (0x2020008, 50 x 64 units per
// piece; 0x202000B is the copy used with the second font), a strip of five
// frames: 0 the left end, 1-3 middle pieces, 4 the right end.
//
// Length: (text width + 32) / 50 + 2 pieces (integer division), so an empty
// text has the two ends only. SetText grows the bar with middle pieces of a
// random frame (1 + rand() mod 3 of the platform runtime; the piece that was
// last draws one too, after the new ones) or cuts it, the last piece always
// showing the right end; a change between the two fonts re-creates only the
// two ends from the other resource.
//
// Layout: the bar alignment puts the bar's left edge (0), right edge (1) or
// centre (2) on the entity's position, turned with the entity's rotation
// (read back from the first piece); the glyphs are laid out centred on the
// bar. Pieces take the text's scale and the bar colour.
//
// The first menu text of the run puts 0x2020008 into render bin 36 and
// 0x202000B into bin 43, both without depth test and depth writing.
// Clearing the alive flag deletes the bar at once; the glyphs go with the
// text entity.
//
// Changes from the plain design:
// - Bar alignments other than 0, 1 and 2 lay the bar out centred, as 2.
// - The bar's length is counted from the pieces it has: a text whose bar was
//   already deleted (not alive) gets no new pieces.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/TextEntity.h"

class MenuText : public TextEntity {
 public:
  static constexpr int kTypeId = 1125;
  static constexpr uint32_t kBar = 0x2020008;       // "Images\menubut.tga"
  static constexpr uint32_t kSecondBar = 0x202000B;  // the same, for font 2
  static constexpr int kBarBin = 36;
  static constexpr int kSecondBarBin = 43;
  static constexpr int kPieceWidth = 50;
  static constexpr int kBarHeight = 64;
  static constexpr uint8_t kLeftEnd = 0;
  static constexpr uint8_t kRightEnd = 4;
  enum BarAlignment : int32_t { kBarStarts = 0, kBarEnds = 1, kBarCentred = 2 };

  // The text entity with the two ends of the bar; the text centred, the bar
  // centred on the position, white.
  MenuText();
  // Deletes the bar.
  ~MenuText() override;

  // The bar (when something changed), then the glyphs around the bar's
  // centre.
  void Update(int dt) override;
  const char* GetName() override;
  // The text, then every piece of the bar.
  void SetVisible(bool visible) override;
  // False also deletes the bar.
  uint8_t SetAlive(bool alive) override;
  void SetText(const char* text, int font, float letterSpacing) override;
  // The bar alignment (the text itself stays centred on the bar).
  void SetAlignment(int alignment) override;
  // The bar's width: 50 units a piece.
  int GetWidth() override;
  int GetHeight() override;

  // Its own virtual operation, after TextEntity's: the bar's colour.
  virtual void SetBarColour(const uint8_t* rgba);

  const std::vector<int32_t>& GetBar() const { return m_bar; }
  int GetBarAlignment() const { return m_barAlignment; }
  const uint8_t* GetBarColour() const { return m_barColour; }
  int GetBarFont() const { return m_barFont; }
  // The pieces the text needs: (text width + 32) / 50 + 2.
  int PiecesForText();

 private:
  static uint32_t BarResourceOf(int font) { return font == 2 ? kSecondBar : kBar; }
  // A new piece of the resource showing the frame; -1 when none was made.
  static int32_t MakePiece(uint32_t resource, uint8_t frame);
  void DeleteBar();
  // Places the pieces; the bar's x axis (the entity's, turned).
  ZVector3 LayOutBar();

  std::vector<int32_t> m_bar;
  int32_t m_barAlignment = kBarCentred;
  uint8_t m_barColour[4] = {255, 255, 255, 255};
  int32_t m_barFont = 0;
};
