// The text entity's glyph sheets and kerning files, drawn from the
// generator's bitmap font in the glyph order of the game's own character
// mapping (frontend/FontCharacterMapping.h), so that data and code agree:
// - "Images\white.tga" (faces) and "Images\black.tga" (outlines): 64 Latin
//   glyphs of 32 x 32 in an 8 x 8 grid, frame = glyph index. A glyph is the
//   font's character scaled by 3 and centred in its cell (the dash, 46, is
//   the hyphen, a bar of three font pixels on the middle row: the
//   underscore, the long-vowel mark and the bar of capital eth share it;
//   "!" two pixels left of the middle, so that "¡", the same glyph turned
//   over and moved a fifth of a cell left by the mapping, stands close to
//   the letter after it).
//   The marks are drawn where the offsets of the character mapping put them
//   on the letter they are drawn with: those above three pixels high, three
//   clear of the letter's top and no higher than its cell; the ring glyph
//   as the dot over z (no language of the game writes the ring); cedilla
//   and ogonek from the letter's foot, the ogonek from a's right leg and
//   e's middle down to the left, within the letter's ink at both of the
//   mapping's offsets; the stroke of l across its stem;
// - "Images\ywsmall.tga" and "Images\ybsmall.tga": the kana page, 100
//   glyphs of 25 x 25 in a 10 x 10 grid, each a framed cell showing its
//   index (the font has no kana);
// - "demo\data\font1.krn" (64 glyphs) and "demo\data\jfont1.krn" (100): the
//   widths of the glyphs' ink and the advance of each pair, in text units
//   of a 32-unit cell (one unit a pixel of the Latin sheet); a mark that
//   stands out past its letter (the stroke of l) widens the pairs on that
//   side, so that it keeps the letters' gap, every other mark keeps its
//   letter's advances, and the pairs of "!" reach as its ink does.
// Both outline pages are the faces grown by two pixels, in white like the
// faces: the text entity tints every sprite with its colour, the outline
// with the second one. Texts in font 1 take their face from the Latin
// outline page, a bold font: there the parts of a sign ("!", "?", the
// diaeresis) keep the gap between them as on the face page, and a mark
// above does not grow towards its letter, so that both stay apart. Every
// cell of all four pages leaves its two outer rows and columns clear.
//
// Changes from the plain glyphs:
// - The ogonek, one glyph that the mapping moves 0.35 of a cell right under
//   a and 0.2 under e, lies short of a's right side and so within both
//   letters: drawn out past a, its reach widened Ę's pairs as well ("JĘ ZYK").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Picture.h"

inline constexpr int kLatinGlyphs = 64;
inline constexpr int kKanaGlyphs = 100;

// The character a Latin glyph draws (0 for an accent or an unused glyph).
char32_t LatinGlyphCharacter(int glyph);
// Whether the Latin glyph is a mark that the mapping moves onto letters
// (the accents above, the cedilla and ogonek below, the stroke of l).
bool IsLatinMark(int glyph);
// The Latin glyph's ink width in text units (0 for an unused glyph).
int LatinGlyphWidth(int glyph);

Picture DrawLatinFaces();
Picture DrawLatinOutlines();
Picture DrawKanaFaces();
Picture DrawKanaOutlines();

// A kerning file of N glyphs: S = N, N x N pair values, N widths, each a
// little-endian int32 whose low byte is the value.
std::vector<uint8_t> KerningFile(const std::vector<int>& widths,
                                 const std::vector<std::vector<int>>& pairs);
std::vector<uint8_t> LatinKerningFile();
std::vector<uint8_t> KanaKerningFile();

// Writes the four sheets and the two kerning files into the working
// folder; false with a message on failure.
bool WriteFontSheets(std::string* error);
