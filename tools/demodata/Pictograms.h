// The demo data's pictograms: small pictures drawn from the generator's own
// shapes (Picture's circles, polygons, lines and rectangles) and its bitmap
// font, one for each thing a sprite sheet's frame shows (a crate, a star, a
// weapon's icon, a flag, a character's portrait, ...). A sheet of the sheet
// table names the pictograms of its frames (ImageSheets.h).
//
// A pictogram fills a frame of any size (it scales with the frame) and
// takes one colour (its main colour; some use it for a detail only). An
// animated pictogram is drawn at one of its steps (0 to steps - 1): the
// blinking light, the turning cup, the eyes looking about. What is not the
// picture stays transparent, and most pictures carry a dark edge so that
// they read on any background; the pictures that the game tints (rings,
// discs, bars) are white or grey without an edge.
#pragma once

#include <string>
#include <vector>

#include "Picture.h"

// Whether the name is a pictogram's.
bool IsKnownPictogram(const std::string& name);
// The names, in no particular order.
const std::vector<std::string>& PictogramNames();

// The pictogram as a w x h picture; an unknown name draws nothing.
Picture DrawPictogram(const std::string& name, int w, int h, Rgba colour, int step = 0,
                      int steps = 1);

// A colour's darker and lighter shades.
Rgba Shade(Rgba colour, float factor);
