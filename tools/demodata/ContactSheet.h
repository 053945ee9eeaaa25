// The demo data's contact sheet: one picture of everything the generator
// draws, for a person to review: every bitmap sheet of the catalogue (the
// glyph pages and the water gradients too), every full-screen picture and
// every model as it stands before a clip moves it, each with its name and
// size. Sheets and pictures are shown whole (halved, or smaller, when
// large) on a checkerboard that shows what is clear; a model is drawn seen
// from the front (from +z, x right, y up) and from the side the game shows
// boats and characters from (from -x, z right), farther triangles first,
// each face shaded by the way it faces, fitted to its square, with its
// width, height and depth in model units under its name.
#pragma once

#include <string>
#include <vector>

#include "ImageSheets.h"
#include "ModelTable.h"
#include "Picture.h"

// A model seen from the front or the side, fitted into a square of `size`
// pixels.
Picture ModelPreview(const ModelRow& row, int size, bool side);

// One picture of the sheet, with its name and its size.
struct ContactTile {
  Picture picture;
  std::string name;
  std::string size;
};

// A tile per bitmap file and full-screen picture of the catalogue (rows
// that share a file share its tile), in the catalogue's order, then a tile
// per model of the table.
std::vector<ContactTile> ContactSheetTiles(const ResourceDefinition* catalogue, const SheetTable& sheets,
                                           const ModelTable& models);
// The tiles in rows of six, each name and size under its picture.
Picture LayOutContactSheet(const std::vector<ContactTile>& tiles);
// The whole contact sheet of the catalogue's bitmaps and pictures, and of
// the table's models.
Picture MakeContactSheet(const ResourceDefinition* catalogue, const SheetTable& sheets,
                         const ModelTable& models);
