// Kerning files (".krn"): the input's first byte gives the glyph count the
// font asks for (1 to 100; the fonts ask for 64 and 100) and the rest is
// the file, loaded as the front end's font set-up loads
// "demo\data\font1.krn". A file that is refused leaves the table as it was;
// one that is taken fills every pair and width of the glyphs asked for.
#include <cstring>
#include <string>

#include "FuzzEngine.h"
#include "FuzzSupport.h"
#include "GameFileBytes.h"
#include "frontend/FontKerningTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zuvfuzz::StartEngine();
  if (size == 0) return 0;
  const int glyphs = 1 + data[0] % FontKerningTable::kMaxGlyphs;
  zuvfuzz::WriteFile("demo/data/font1.krn", data + 1, size - 1);
  static FontKerningTable c_table;
  static FontKerningTable c_before;
  c_table.glyphCount = glyphs;
  std::memset(c_table.pairs, 0x5A, sizeof c_table.pairs);
  std::memset(c_table.widths, 0x5A, sizeof c_table.widths);
  c_before = c_table;
  const bool loaded = LoadKerningTable("demo\\data\\font1.krn", c_table.pairs, c_table.widths, glyphs);
  const bool untouched = std::memcmp(&c_table, &c_before, sizeof c_table) == 0;
  // A refused file changes nothing; nothing beyond N x N pairs and N
  // widths is ever written.
  if (!loaded && !untouched) __builtin_trap();
  const size_t pairs = static_cast<size_t>(glyphs) * glyphs;
  for (size_t i = pairs; i < sizeof c_table.pairs; ++i)
    if (c_table.pairs[i] != 0x5A) __builtin_trap();
  for (size_t i = glyphs; i < sizeof c_table.widths; ++i)
    if (c_table.widths[i] != 0x5A) __builtin_trap();
  int sum = 0;
  for (int left = 0; left < glyphs; ++left)
    for (int right = 0; right < glyphs; ++right) sum += c_table.Pair(left, right);
  asm volatile("" : : "r"(sum));
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  // S, then N rows of S words, then N widths.
  auto file = [](int glyphs, int rowLength, int extraWords) {
    std::string bytes(1, static_cast<char>(glyphs - 1));
    AppendInt32LE(bytes, rowLength);
    for (int row = 0; row < glyphs; ++row)
      for (int column = 0; column < rowLength; ++column) AppendInt32LE(bytes, 20 + row - column);
    for (int glyph = 0; glyph < glyphs; ++glyph) AppendInt32LE(bytes, 16 + glyph % 16);
    for (int word = 0; word < extraWords; ++word) AppendInt32LE(bytes, -1);
    return bytes;
  };
  return {{"square.krn", file(8, 8, 0)},
          {"long-rows.krn", file(6, 9, 2)},
          {"short-rows.krn", file(10, 4, 0)},
          {"font1.krn", file(64, 64, 0)}};
}
