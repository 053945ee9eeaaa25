// The spacing of one font page's glyphs, from a kerning file (".krn"):
// for every pair of glyphs the advance in text units (a glyph cell is 32)
// from the left glyph's position to the right glyph's, and every glyph's
// width. Values are signed bytes; a table that could not be loaded stays
// all zero.
//
// Kerning file, little-endian int32 words, of which only the low byte is
// kept, as a signed value:
//   word 0                   S, the length of a row of pair values
//   words 1 .. N x S         N rows of S pair values (the first N used)
//   words 1 + N x S ..       N glyph widths
// N, the glyph count, is the caller's, not the file's.
//
// Change from the plain design: the widths are read after the N rows of S
// words (at word 1 + N x S, not 1 + N x N, which agree only when S = N, as
// every shipped file is written), and a file is used only when S >= N and it
// holds all those words; otherwise it is reported like a missing file and
// the table is left as it was, so that nothing is read past the file's end
// or from the wrong place.
#pragma once

#include <cstdint>

struct FontKerningTable {
  static constexpr int kMaxGlyphs = 100;

  // The glyph count N (at most kMaxGlyphs).
  int glyphCount;
  // N rows of N: row the left glyph, column the right glyph.
  int8_t pairs[kMaxGlyphs * kMaxGlyphs];
  int8_t widths[kMaxGlyphs];

  bool Holds(int glyph) const { return glyph >= 0 && glyph < glyphCount; }
  // Both glyphs must be held.
  int Pair(int left, int right) const { return pairs[left * glyphCount + right]; }
  void Clear();
};

// Fills pairs (N x N) and widths (N) from the kerning file, N the glyph
// count. True when the file was read. A file that cannot be opened, or does
// not hold a table of N glyphs, logs "Failed to load kerning table: " with
// its name to the application log and changes neither array.
bool LoadKerningTable(const char* fileName, int8_t* pairs, int8_t* widths, int glyphCount);
