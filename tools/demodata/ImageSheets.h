// The demo data's pictures, written as TGA files into the working folder
// under the names the catalogue and the game use:
// - every bitmap sheet of the catalogue: whole frames of the row's frame
//   size, at least as many as the sheet table (data/source/sheets.txt)
//   asks, each drawn in the look the table gives it for its role (digits,
//   blocks, letters, pictograms, ...); a sheet the table does not list
//   shows its frame numbers ("numbered", for sheets the demo never draws);
// - the 640 x 480 full-screen pictures; the menu background and the game
//   backdrop are plain, in two colours a capture tells apart;
// - the files of "ZEF": the shading ramp, the debug font, the divider and
//   the three water gradients.
// The glyph sheets of the text entity are FontSheets.h's.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Picture.h"
#include "app/ResourceCatalogue.h"

// One entry of a "pictures" look: a pictogram (Pictograms.h) in a colour,
// drawn over `steps` frames (its animation's steps).
struct SheetPicture {
  std::string pictogram;
  int steps = 1;
  Rgba colour = kWhite;
};

struct SheetSpec {
  std::string file;
  int frames = 0;
  std::string look = "numbered";
  Rgba colour;                          // plain, menubar, digits, letters (lit), logo
  Rgba second;                          // letters (unlit)
  std::string text;                     // letters, logo, startlogo (the piece)
  std::vector<std::string> numbers;     // points
  std::vector<SheetPicture> pictures;   // pictures
};

// The sheet table: named colours, then one line per sheet,
//   colour <name> <red> <green> <blue>
//   <file> <frames at least> [<look> [<arguments>]]
// with a colour given by name or as <red>,<green>,<blue>. The looks are
// listed at the top of data/source/sheets.txt.
class SheetTable {
 public:
  bool Parse(const std::string& text, std::string* error);
  bool Load(const std::string& path, std::string* error);
  const SheetSpec* Find(const std::string& file) const;
  const std::vector<SheetSpec>& Specs() const { return m_specs; }

 private:
  bool ReadColour(const std::string& word, Rgba* colour) const;

  std::vector<SheetSpec> m_specs;
  std::map<std::string, Rgba> m_colours;
};

// The frames a sheet holds at least: the table's count, else the default
// for its frame size.
int SheetFrames(const SheetTable& table, const ResourceDefinition& row);
// The sheet's picture: whole frames, as many columns as fit 512 pixels.
Picture DrawSheet(const SheetTable& table, const ResourceDefinition& row);

// The colour of a numbered sheet's frames, from its file name.
Rgba SheetColour(const std::string& file);
// The frames of a "blocks" sheet: the land's nine block colours (frame =
// colour - 1), the six steps of a block bursting and the flash before it.
inline constexpr int kBlockBurstFirstFrame = 9;
inline constexpr int kBlockFlashFrame = 15;
// The part of a block frame, all round, that is its darker edge.
int BlockEdge(int frameWidth);

// The plain colours of the menu background and of the game backdrop. The
// menus' purple is dark enough for the player tags' names (3:1 and more).
inline constexpr Rgba kMenuBackgroundColour{56, 30, 96};
inline constexpr Rgba kGameBackdropColour{40, 110, 170};
// The credits' backdrop at its top; it darkens downwards (Darker).
inline constexpr Rgba kCreditsBackdropColour{90, 50, 30};
// The land's block colours 1 to 9 (frame = colour - 1).
extern const Rgba kBlockColours[9];

// Writes the picture, making its folder; false with a message on failure.
bool SavePicture(const Picture& picture, const std::string& catalogueName, std::string* error);

// Whether the catalogue sheet is drawn apart from the sheet table: the
// glyph sheets (FontSheets.h) and the water gradients (DrawEffectTexture).
bool IsDrawnApart(const std::string& file);
// Writes every bitmap sheet of the catalogue but the glyph sheets and the
// water gradients.
bool WriteBitmapSheets(const ResourceDefinition* catalogue, const SheetTable& table,
                       std::string* error);
// A full-screen picture of the catalogue, by its file name.
Picture DrawFullScreenPicture(const std::string& name);
// The box of a picture's label, in the picture's pixels (rows from the top).
struct LabelBox {
  int x, y, width, height;
};
// The "DEMO" label of the demo's last screen ("Images\demopic.tga"): below
// the middle, clear of the lines that the screen writes over its upper
// part (the lowest of them at y 40 of the screen, 200 rows from its top),
// and above the picture's row of hexagons.
inline constexpr LabelBox kDemoPictureLabel{120, 225, 400, 110};
// Writes the full-screen pictures of the catalogue.
bool WritePictures(const ResourceDefinition* catalogue, std::string* error);
// The files of "ZEF" the generator draws, and each one's picture (empty for
// another name).
const std::vector<std::string>& EffectTextureNames();
Picture DrawEffectTexture(const std::string& name);
// Writes ZEF\Shader.tga, font.tga, divider.tga, w_tropic.tga, w_lava.tga and
// w_temper.tga.
bool WriteEffectTextures(std::string* error);
// The debug overlay's font: 256 x 256, the ASCII characters in 16 x 16
// cells at their codes, rows from the top.
Picture DrawDebugFont();
