/*
 * Finds the nearest palette colours and holds the shading table that scripts set. SetShade,
 * SetChangeColor and SetTarget only store values, and BuildShade turns the stored percentages into
 * the shade remap through NearestColour. ShadowTable returns a single function-local static table,
 * built on its first call.
 */
#include "CShadowTable.h"

#include <algorithm>

int32_t NearestColour(const PALETTEENTRY* entries, int32_t count, uint8_t red, uint8_t green, uint8_t blue,
                      int32_t first, int32_t end) {
  if (entries == nullptr || count <= 0) return -1;
  if (first == -1) first = 0;
  if (end == -1) end = count;
  // end is clamped to count, so a range past the palette searches only the entries that exist; an
  // empty range gives -1.
  end = std::min(end, count);
  if (first < 0 || first >= end) return -1;
  auto distance = [&](int32_t i) {
    int32_t dr = red - entries[i].peRed;
    int32_t dg = green - entries[i].peGreen;
    int32_t db = blue - entries[i].peBlue;
    return dr * dr + dg * dg + db * db;
  };
  int32_t best = first;
  int32_t d = distance(first);
  // The search stops at an exact match, and the strict < keeps the lower index on ties.
  for (int32_t i = first + 1; i < end && d != 0; ++i) {
    int32_t di = distance(i);
    if (di < d) {
      best = i;
      d = di;
    }
  }
  return best;
}

CShadowTable::CShadowTable() {
  ResetBase();
  // Both remaps start as the identity, so entries that BuildShade leaves alone map to themselves.
  for (size_t i = 0; i < m_shade.size(); ++i) m_shade[i] = static_cast<uint8_t>(i);
}

void CShadowTable::ResetBase() {
  for (size_t i = 0; i < m_base.size(); ++i) m_base[i] = static_cast<uint8_t>(i);
}

void CShadowTable::SetShade(int32_t mode, int32_t redPercent, int32_t greenPercent, int32_t bluePercent) {
  m_shadeMode = mode;
  m_red = redPercent;
  m_green = greenPercent;
  m_blue = bluePercent;
}

void CShadowTable::SetTarget(int32_t lineLength, int32_t lines, int32_t flag) {
  m_targetLineLength = lineLength;
  m_targetLines = lines;
  m_targetFlag = flag;
}

void CShadowTable::BuildShade(const PALETTEENTRY* entries, int32_t count) {
  if (m_shadeMode < 0 || entries == nullptr) return;
  // Percentages are script values: the product is taken in 64 bits and each
  // channel is kept between 0 and 255.
  auto shade = [](uint8_t channel, int32_t percent) {
    int64_t v = static_cast<int64_t>(channel) * percent / 100;
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
  };
  // Example: entry 100 of (200, 80, 40) at 50 percent on each channel looks for (100, 40, 20)
  // among entries 10 to 244. At 300 percent red, 200 * 300 / 100 = 600 is clamped to 255.
  for (int32_t e = 10; e <= 245 && e < count; ++e) {
    const PALETTEENTRY& c = entries[e];
    int32_t nearest = NearestColour(entries, count, shade(c.peRed, m_red), shade(c.peGreen, m_green),
                                    shade(c.peBlue, m_blue), 10, 245);
    if (nearest >= 0) m_shade[static_cast<size_t>(e)] = static_cast<uint8_t>(nearest);
  }
}

CShadowTable& ShadowTable() {
  static CShadowTable table;
  return table;
}
