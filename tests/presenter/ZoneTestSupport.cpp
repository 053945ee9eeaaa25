/*
 * Helpers for the zone fixture: list values as scripts pass them, pixel reads from the scripted
 * window, and one-colour BMPs with optional per-pixel changes.
 */
#include "ZoneTestSupport.h"

#include "CParamList.h"
#include "PictureTestSupport.h"

// The count is set from the values given, so the list is never shorter than its count.
RPValue CZoneTest::List(std::initializer_list<int32_t> values) {
  auto list = std::make_shared<CParamList>();
  for (int32_t v : values) list->m_values.emplace_back(v);
  list->m_count = static_cast<int16_t>(list->m_values.size());
  return RPValue::MakeList(list);
}

uint32_t CZoneTest::WindowPixel(int32_t x, int32_t y) const {
  ZwinFramebuffer fb{};
  // With no framebuffer, fb stays zeroed, so any point gets the sentinel below.
  EXPECT_TRUE(ZwinGetFramebuffer(m_window, &fb));
  if (x < 0 || y < 0 || x >= fb.width || y >= fb.height) return 0xDEADBEEF;
  return fb.pixels[static_cast<size_t>(y) * fb.pitch + x] & 0xFFFFFF;
}

std::vector<uint8_t> SolidBmp(int32_t width, int32_t height, uint32_t rgb,
                              const std::function<uint32_t(int32_t, int32_t, uint32_t)>& shade) {
  BmpSpec s;
  s.width = width;
  s.height = height;
  for (int32_t y = 0; y < height; ++y) {
    Bytes row;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = shade ? shade(x, y, rgb) : rgb;
      // Low byte first: 0x00C000 gives bytes 00 C0 00, the blue, green, red order the BMP rows
      // hold.
      row.insert(row.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
    }
    s.rows.push_back(std::move(row));
  }
  return MakeBmp(s);
}
