// Painting into a window framebuffer with the scripted back end: bitmaps in
// every format, stretching, fills with brushes and palette colours, palettes
// as data, BeginPaint and EndPaint, and PNG capture.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PngRead.h"
#include "win/gdi.h"
#include "win/user.h"
#include "win/zwin_user.h"

namespace {

// Window procedure for windows that do no painting of their own.
LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

class Gdi : public ::testing::Test {
 protected:
  // The scripted back end is chosen before any window exists; each test paints on a 64 × 48 popup
  // through dc_.
  void SetUp() override {
    ZwinSetBackend(ZwinBackend::Scripted);
    hwnd_ = MakeWindow("Canvas", nullptr, 64, 48);
    ASSERT_TRUE(hwnd_);
    dc_ = GetDC(hwnd_);
    ASSERT_TRUE(dc_);
  }
  // The DC is released while its window still exists, and ZwinShutdown then pairs with the
  // ZwinSetBackend call in SetUp.
  void TearDown() override {
    ReleaseDC(hwnd_, dc_);
    ZwinShutdown();
  }

  // The class and the window share the name, and the background brush becomes the class brush that
  // BeginPaint erases with.
  static HWND MakeWindow(const char* name, HBRUSH background, int width, int height, WNDPROC proc = PlainProc) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    wc.hbrBackground = background;
    RegisterClassA(&wc);
    return CreateWindowExA(0, name, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                           nullptr);
  }

  // Framebuffer pixels are 0xRRGGBB values, and pitch counts pixels per row.
  uint32_t Pixel(int x, int y) const {
    ZwinFramebuffer fb;
    EXPECT_TRUE(ZwinGetFramebuffer(hwnd_, &fb));
    return fb.pixels[y * fb.pitch + x];
  }

  HWND hwnd_ = nullptr;
  HDC dc_ = nullptr;
};

// A bitmap built byte by byte: header, colour table (or masks) and rows in
// storage order, each padded to 4 bytes.
struct Dib {
  // Header and colour table (or masks), read as a BITMAPINFO.
  std::vector<uint8_t> info;
  // Pixel rows in storage order, each padded to a multiple of 4 bytes.
  std::vector<uint8_t> bits;
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// Rows are stored in the order given, so with a positive height the first row is the bottom of the
// picture; biSizeImage stays 0.
Dib MakeDib(int width, int height, int bpp, DWORD compression, const std::vector<uint8_t>& table,
            const std::vector<std::vector<uint8_t>>& rows, DWORD colorsUsed = 0) {
  Dib d;
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bpp);
  h.biCompression = compression;
  h.biClrUsed = colorsUsed;
  d.info.resize(40);
  std::memcpy(d.info.data(), &h, 40);
  d.info.insert(d.info.end(), table.begin(), table.end());
  // Rounds each row's bits up to a multiple of 32: width 2 at 24 bpp is 48 bits, padded to 64,
  // that is 8 bytes.
  size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  for (auto& row : rows) {
    std::vector<uint8_t> r = row;
    r.resize(stride, 0);
    d.bits.insert(d.bits.end(), r.begin(), r.end());
  }
  return d;
}

// RGBQUAD entries from 0xRRGGBB values: blue, green, red, then a zero byte.
std::vector<uint8_t> Quads(std::initializer_list<uint32_t> rgb) {
  std::vector<uint8_t> out;
  for (uint32_t c : rgb) out.insert(out.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
  return out;
}

// Each value as size little-endian bytes, for 16- and 32-bit pixels, masks and 2-byte palette
// indices.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> values, int size) {
  std::vector<uint8_t> out;
  for (uint32_t v : values) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  return out;
}

// A 2 × 2 bitmap with the four 0xRRGGBB colours it must paint, read from the top of the picture.
struct FormatCase {
  const char* name;
  Dib dib;
  UINT use;
  uint32_t topLeft, topRight, bottomLeft, bottomRight;
};

std::vector<FormatCase> Formats() {
  std::vector<uint8_t> gray16;
  // Sixteen greys: entry i is i × 0x111111, so nibble 7 paints 0x777777.
  for (uint32_t i = 0; i < 16; ++i) {
    auto q = Quads({i * 0x111111u});
    gray16.insert(gray16.end(), q.begin(), q.end());
  }
  // Index 200 lies past the 3 colours used and paints black. In the palette-index case the table
  // holds indices 5, 13, 300 and 19 into the DC's palette, and 300, out of range, takes entry 0.
  // In 565, 0x8410 has red 16, green 32 and blue 16; widening repeats the top bits, giving 0x84,
  // 0x82 and 0x84. The 24-bit DIB_PAL_COLORS case has no table, so the usage flag changes nothing.
  return {
      {"1 bit", MakeDib(2, 2, 1, BI_RGB, Quads({0x000000, 0xFFFFFF}), {{0x40}, {0x80}}), DIB_RGB_COLORS, 0xFFFFFF,
       0x000000, 0x000000, 0xFFFFFF},
      {"4 bits", MakeDib(2, 2, 4, BI_RGB, gray16, {{0x07}, {0x3F}}), DIB_RGB_COLORS, 0x333333, 0xFFFFFF, 0x000000,
       0x777777},
      {"8 bits, 3 colours used", MakeDib(2, 2, 8, BI_RGB, Quads({0xFF0000, 0x00FF00, 0x0000FF}), {{2, 200}, {0, 1}}, 3),
       DIB_RGB_COLORS, 0xFF0000, 0x00FF00, 0x0000FF, 0x000000},
      {"8 bits, palette indices", MakeDib(2, 2, 8, BI_RGB, Words({5, 13, 300, 19}, 2), {{2, 3}, {0, 1}}, 4),
       DIB_PAL_COLORS, 0x800080, 0xFF0000, 0x000000, 0xFFFFFF},
      {"16 bits 555", MakeDib(2, 2, 16, BI_RGB, {}, {Words({0x001F, 0x7FFF}, 2), Words({0x7C00, 0x03E0}, 2)}),
       DIB_RGB_COLORS, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF},
      {"16 bits 565", MakeDib(2, 2, 16, BI_BITFIELDS, Words({0xF800, 0x07E0, 0x001F}, 4),
                              {Words({0x001F, 0x8410}, 2), Words({0xF800, 0x07E0}, 2)}),
       DIB_RGB_COLORS, 0xFF0000, 0x00FF00, 0x0000FF, 0x848284},
      {"24 bits", MakeDib(2, 2, 24, BI_RGB, {}, {{0xFF, 0, 0, 0xFF, 0xFF, 0xFF}, {0x33, 0x22, 0x11, 0, 0, 0xFF}}),
       DIB_PAL_COLORS, 0x112233, 0xFF0000, 0x0000FF, 0xFFFFFF},
      {"24 bits, top row first", MakeDib(2, -2, 24, BI_RGB, {}, {{0x33, 0x22, 0x11, 0, 0, 0xFF}, {0xFF, 0, 0, 0xFF, 0xFF, 0xFF}}),
       DIB_RGB_COLORS, 0x112233, 0xFF0000, 0x0000FF, 0xFFFFFF},
      {"32 bits", MakeDib(2, 2, 32, BI_RGB, {}, {Words({0x000000FF, 0x00FFFFFF}, 4), Words({0xFF332211, 0x00FF0000}, 4)}),
       DIB_RGB_COLORS, 0x332211, 0xFF0000, 0x0000FF, 0xFFFFFF},
      {"32 bits, red in the low byte", MakeDib(2, 2, 32, BI_BITFIELDS, Words({0xFF, 0xFF00, 0xFF0000}, 4),
                                              {Words({0xFF0000, 0}, 4), Words({0xFF, 0xFF00}, 4)}),
       DIB_RGB_COLORS, 0xFF0000, 0x00FF00, 0x0000FF, 0x000000},
  };
}

TEST_F(Gdi, SetDIBitsToDevicePaintsEveryFormat) {
  for (const FormatCase& c : Formats()) {
    RECT all{0, 0, 64, 48};
    FillRect(dc_, &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Each format is drawn at (3, 4) over a black window; 2 is the number of scan lines painted.
    ASSERT_EQ(SetDIBitsToDevice(dc_, 3, 4, 2, 2, 0, 0, 0, 2, c.dib.bits.data(), c.dib.Info(), c.use), 2) << c.name;
    EXPECT_EQ(Pixel(3, 4), c.topLeft) << c.name;
    EXPECT_EQ(Pixel(4, 4), c.topRight) << c.name;
    EXPECT_EQ(Pixel(3, 5), c.bottomLeft) << c.name;
    EXPECT_EQ(Pixel(4, 5), c.bottomRight) << c.name;
    // The pixels just right of and below the 2 × 2 block stay black.
    EXPECT_EQ(Pixel(5, 4), 0u) << c.name;
    EXPECT_EQ(Pixel(3, 6), 0u) << c.name;
  }
}

// An 8 x 4 bitmap whose pixel (x, y from the top) is red 10x, green 10y.
Dib Gradient() {
  std::vector<std::vector<uint8_t>> rows;
  for (int s = 0; s < 4; ++s) {
    // Storage runs bottom up, so storage row s is picture row 3 - s.
    int y = 3 - s;
    std::vector<uint8_t> row;
    // Bytes are blue, green, red, with blue 200 everywhere.
    for (int x = 0; x < 8; ++x) row.insert(row.end(), {200, uint8_t(10 * y), uint8_t(10 * x)});
    rows.push_back(row);
  }
  return MakeDib(8, 4, 24, BI_RGB, {}, rows);
}
// The 0xRRGGBB value Gradient holds at picture point (x, y).
uint32_t GradientAt(int x, int y) { return (10u * x << 16) | (10u * y << 8) | 200; }

TEST_F(Gdi, ARectangleOfABottomUpBitmapLandsAtItsPlace) {
  Dib d = Gradient();
  // The rectangle (2, 1)-(6, 3) of the picture, drawn at offset (10, 20):
  // source y is the number of lines below the rectangle.
  RECT r{2, 1, 6, 3};
  // Source y counts from the bottom: the rectangle ends at picture row 3, one line above the
  // bottom, so ySrc is 4 - 3 = 1. The return is the 4 scan lines given.
  ASSERT_EQ(SetDIBitsToDevice(dc_, 10 + r.left, 20 + r.top, r.right - r.left, r.bottom - r.top, r.left, 4 - r.bottom,
                              0, 4, d.bits.data(), d.Info(), DIB_RGB_COLORS),
            4);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      // The rectangle (2, 1)-(6, 3) shifted by (10, 20).
      bool inside = x >= 12 && x < 16 && y >= 21 && y < 23;
      uint32_t want = inside ? GradientAt(x - 10, y - 20) : 0u;
      ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
    }
  }
}

TEST_F(Gdi, PaintingIsClippedAndBandsPaintOnlyTheirRows) {
  Dib d = Gradient();
  // Hanging over the top-left corner of the window.
  ASSERT_EQ(SetDIBitsToDevice(dc_, -3, -2, 8, 4, 0, 0, 0, 4, d.bits.data(), d.Info(), DIB_RGB_COLORS), 4);
  // The parts left of and above the window are clipped away, so window (0, 0) shows picture point
  // (3, 2).
  EXPECT_EQ(Pixel(0, 0), GradientAt(3, 2));
  EXPECT_EQ(Pixel(4, 1), GradientAt(7, 3));
  // Column 5 would be picture x 8, past the bitmap's width.
  EXPECT_EQ(Pixel(5, 1), 0u);
  // Over the bottom-right corner, with the source starting beyond the bitmap.
  ASSERT_EQ(SetDIBitsToDevice(dc_, 60, 46, 8, 4, 6, 0, 0, 4, d.bits.data(), d.Info(), DIB_RGB_COLORS), 4);
  // Starting at source x 6 leaves 2 columns, and at (60, 46) only 2 rows fit before the window's
  // bottom edge.
  EXPECT_EQ(Pixel(60, 46), GradientAt(6, 0));
  EXPECT_EQ(Pixel(61, 47), GradientAt(7, 1));
  // Column 62 would be source x 8, beyond the bitmap.
  EXPECT_EQ(Pixel(62, 46), 0u);
  // A band: only lines 1 and 2 (from the bottom) are given.
  const uint8_t* band = d.bits.data() + 1 * 24;
  // Start scan 1 with 2 lines: the pointer starts at storage row 1, 24 bytes in (8 × 3), and the
  // lines cover picture rows 2 and 1.
  ASSERT_EQ(SetDIBitsToDevice(dc_, 20, 20, 8, 4, 0, 0, 1, 2, band, d.Info(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(Pixel(20, 20), 0u);               // top line: not given
  EXPECT_EQ(Pixel(20, 21), GradientAt(0, 1));
  EXPECT_EQ(Pixel(27, 22), GradientAt(7, 2));
  EXPECT_EQ(Pixel(20, 23), 0u);               // bottom line: not given
  // More lines than the bitmap has read nothing past it.
  ASSERT_EQ(SetDIBitsToDevice(dc_, 30, 30, 8, 4, 0, 0, 2, 100, d.bits.data() + 2 * 24, d.Info(), DIB_RGB_COLORS), 100);
  EXPECT_EQ(Pixel(30, 30), GradientAt(0, 0));
  EXPECT_EQ(Pixel(30, 32), 0u);
}

TEST_F(Gdi, BadBitmapsAndGoneWindowsPaintNothing) {
  Dib good = Gradient();
  // Copies the good bitmap and rewrites only its header through change.
  auto with = [&](auto change) {
    Dib d = good;
    BITMAPINFOHEADER h;
    std::memcpy(&h, d.info.data(), 40);
    change(h);
    std::memcpy(d.info.data(), &h, 40);
    return d;
  };
  // An old header size, zero width, zero height, bit count 3, RLE compression and a huge width are
  // each refused by both calls.
  Dib bad[] = {with([](BITMAPINFOHEADER& h) { h.biSize = 12; }), with([](BITMAPINFOHEADER& h) { h.biWidth = 0; }),
               with([](BITMAPINFOHEADER& h) { h.biHeight = 0; }), with([](BITMAPINFOHEADER& h) { h.biBitCount = 3; }),
               with([](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }),
               with([](BITMAPINFOHEADER& h) { h.biWidth = 1 << 30; })};
  for (auto& d : bad) {
    EXPECT_EQ(SetDIBitsToDevice(dc_, 0, 0, 8, 4, 0, 0, 0, 4, d.bits.data(), d.Info(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(StretchDIBits(dc_, 0, 0, 8, 4, 0, 0, 8, 4, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
  }
  // Null bits are refused too, and nothing reaches the window.
  EXPECT_EQ(SetDIBitsToDevice(dc_, 0, 0, 8, 4, 0, 0, 0, 4, nullptr, good.Info(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(Pixel(0, 0), 0u);
  HWND other = MakeWindow("Gone", nullptr, 10, 10);
  HDC otherDc = GetDC(other);
  // The DC outlives its window: painting through it fails, it releases once, and the destroyed
  // window gives no new DC.
  DestroyWindow(other);
  EXPECT_EQ(SetDIBitsToDevice(otherDc, 0, 0, 8, 4, 0, 0, 0, 4, good.bits.data(), good.Info(), DIB_RGB_COLORS), 0);
  RECT r{0, 0, 5, 5};
  EXPECT_EQ(FillRect(otherDc, &r, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 0);
  EXPECT_EQ(ReleaseDC(other, otherDc), 1);
  EXPECT_EQ(ReleaseDC(other, otherDc), 0);
  EXPECT_EQ(GetDC(other), nullptr);
}

TEST_F(Gdi, StretchDIBitsScalesAndMirrors) {
  Dib d = MakeDib(2, 2, 24, BI_RGB, {}, {{0xFF, 0, 0, 0xFF, 0xFF, 0xFF}, {0x33, 0x22, 0x11, 0, 0, 0xFF}});
  // Each source pixel becomes a 2 × 2 block; the return is the 2 source lines.
  ASSERT_EQ(StretchDIBits(dc_, 0, 0, 4, 4, 0, 0, 2, 2, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY), 2);
  const uint32_t want[4][4] = {{0x112233, 0x112233, 0xFF0000, 0xFF0000},
                               {0x112233, 0x112233, 0xFF0000, 0xFF0000},
                               {0x0000FF, 0x0000FF, 0xFFFFFF, 0xFFFFFF},
                               {0x0000FF, 0x0000FF, 0xFFFFFF, 0xFFFFFF}};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(x, y), want[y][x]) << x << "," << y;
  }
  // Mirrored left to right, into (10, 10)-(12, 12).
  ASSERT_EQ(StretchDIBits(dc_, 12, 10, -2, 2, 0, 0, 2, 2, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
  EXPECT_EQ(Pixel(11, 10), 0x112233u);
  EXPECT_EQ(Pixel(10, 11), 0xFFFFFFu);
  // The bottom-left pixel alone, made 3 x 2.
  ASSERT_EQ(StretchDIBits(dc_, 20, 20, 3, 2, 0, 0, 1, 1, d.bits.data(), d.Info(), DIB_RGB_COLORS, SRCCOPY), 1);
  EXPECT_EQ(Pixel(22, 21), 0x0000FFu);
  EXPECT_EQ(Pixel(23, 21), 0u);
  // A raster operation other than SRCCOPY paints nothing and returns 0.
  EXPECT_EQ(StretchDIBits(dc_, 0, 0, 4, 4, 0, 0, 2, 2, d.bits.data(), d.Info(), DIB_RGB_COLORS, 0x00EE0086), 0);
}

TEST_F(Gdi, FillsUseBrushesAndPaletteColours) {
  // A COLORREF is 0x00BBGGRR, so this is blue and lands in the framebuffer as 0x0000FF.
  HBRUSH blue = CreateSolidBrush(0x00FF0000);  // the colour text "0x00ff0000"
  RECT r{60, 40, 100, 100};                     // hangs over the window
  // Returns 1, though only the part inside the window is painted.
  ASSERT_EQ(FillRect(dc_, &r, blue), 1);
  EXPECT_EQ(Pixel(60, 40), 0x0000FFu);
  EXPECT_EQ(Pixel(63, 47), 0x0000FFu);
  EXPECT_EQ(Pixel(59, 40), 0u);
  EXPECT_TRUE(DeleteObject(blue));
  EXPECT_EQ(FillRect(dc_, &r, blue), 0) << "a deleted brush paints nothing";
  RECT one{0, 0, 1, 1};
  struct {
    HGDIOBJ brush;
    uint32_t want;
  } stock[] = {{GetStockObject(WHITE_BRUSH), 0xFFFFFF}, {GetStockObject(GRAY_BRUSH), 0x808080},
               {GetStockObject(BLACK_BRUSH), 0x000000}, {GetStockObject(NULL_BRUSH), 0x000000}};
  // The null brush paints nothing, so pixel (0, 0) keeps the black of the brush before it.
  for (auto& s : stock) {
    ASSERT_EQ(FillRect(dc_, &one, reinterpret_cast<HBRUSH>(s.brush)), 1);
    EXPECT_EQ(Pixel(0, 0), s.want);
  }
  // Stock objects survive DeleteObject, which still reports success.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(FillRect(dc_, &one, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
  // Palette indices: the 20 static colours until a palette is selected.
  EXPECT_EQ(ZwinResolveColor(dc_, PALETTEINDEX(5)), 0x800080u);
  // LOGPALETTE holds one entry, so 255 more are added for 256.
  std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  // Entry i is red i, green 255 - i, blue 7, so entry 5 is 0x05FA07 and entry 0 is 0x00FF07.
  for (int i = 0; i < 256; ++i) lp->palPalEntry[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), 7, 0};
  HPALETTE palette = CreatePalette(lp);
  ASSERT_TRUE(palette);
  // Selecting returns the DC's previous palette, the stock default.
  HPALETTE previous = SelectPalette(dc_, palette, FALSE);
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(previous), GetStockObject(DEFAULT_PALETTE));
  // Realizing maps no entries.
  EXPECT_EQ(RealizePalette(dc_), 0u);
  HBRUSH indexed = CreateSolidBrush(PALETTEINDEX(5));
  RECT two{2, 2, 4, 4};
  ASSERT_EQ(FillRect(dc_, &two, indexed), 1);
  EXPECT_EQ(Pixel(3, 3), 0x05FA07u);
  EXPECT_EQ(ZwinResolveColor(dc_, PALETTEINDEX(999)), 0x00FF07u) << "out of range: entry 0";
  // PALETTERGB colours pass through unchanged.
  EXPECT_EQ(ZwinResolveColor(dc_, PALETTERGB(1, 2, 3)), 0x010203u);
  EXPECT_EQ(SelectPalette(dc_, previous, FALSE), palette);
  EXPECT_TRUE(DeleteObject(palette));
  // A deleted palette cannot be selected.
  EXPECT_EQ(SelectPalette(dc_, palette, FALSE), nullptr);
  // The filled pixel keeps its colour after the palette is gone: pixels hold colours, not indices.
  EXPECT_EQ(GetPixel(dc_, 3, 3), RGB(5, 250, 7));
  EXPECT_EQ(SetPixel(dc_, 1, 1, RGB(9, 8, 7)), RGB(9, 8, 7));
  EXPECT_EQ(Pixel(1, 1), 0x090807u);
  // x 64 is one past the window's width.
  EXPECT_EQ(GetPixel(dc_, 64, 0), CLR_INVALID);
  DeleteObject(indexed);
}

TEST_F(Gdi, PalettesAreKeptAsData) {
  // LOGPALETTE holds the first entry, so 3 more are added for 4.
  std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 4;
  lp->palPalEntry[0] = {0, 0, 0, 0};
  lp->palPalEntry[1] = {10, 10, 10, PC_RESERVED};
  lp->palPalEntry[2] = {200, 0, 0, PC_NOCOLLAPSE};
  lp->palPalEntry[3] = {250, 250, 250, PC_RESERVED};
  HPALETTE p = CreatePalette(lp);
  ASSERT_TRUE(p);
  PALETTEENTRY bright[4] = {{1, 1, 1, PC_RESERVED}, {2, 2, 2, PC_RESERVED}, {3, 3, 3, PC_RESERVED}, {4, 4, 4, PC_RESERVED}};
  // Only PC_RESERVED entries change: 1 and 3 take reds 2 and 4, while 0 and 2 keep theirs.
  ASSERT_TRUE(AnimatePalette(p, 0, 4, bright));
  PALETTEENTRY got[4];
  ASSERT_EQ(GetPaletteEntries(p, 0, 10, got), 4u);
  EXPECT_EQ(got[0].peRed, 0) << "not reserved: unchanged";
  EXPECT_EQ(got[1].peRed, 2);
  EXPECT_EQ(got[2].peRed, 200);
  EXPECT_EQ(got[3].peRed, 4);
  // With a null array the call returns the entry count.
  EXPECT_EQ(GetPaletteEntries(p, 0, 0, nullptr), 4u);
  // Five entries from index 2 are cut to the 2 that exist; entry 3 then takes bright[1], red 2.
  EXPECT_EQ(SetPaletteEntries(p, 2, 5, bright), 2u);
  EXPECT_EQ(GetPaletteEntries(p, 3, 1, got), 1u);
  EXPECT_EQ(got[0].peRed, 2);
  // Starting at the entry count writes nothing.
  EXPECT_EQ(SetPaletteEntries(p, 4, 1, bright), 0u);
  // The entries are now grey 0, 2, 1 and 2, so RGB(3, 3, 2) is equally near entries 1 and 3, and
  // the lower index wins.
  EXPECT_EQ(GetNearestPaletteIndex(p, RGB(3, 3, 2)), 1u) << "the first of two equally near";
  EXPECT_EQ(GetNearestPaletteIndex(p, RGB(0, 0, 0)), 0u);
  EXPECT_TRUE(DeleteObject(p));
  // A deleted palette reports no entries.
  EXPECT_EQ(GetPaletteEntries(p, 0, 0, nullptr), 0u);
  // No entries, or no LOGPALETTE at all, make no palette.
  lp->palNumEntries = 0;
  EXPECT_EQ(CreatePalette(lp), nullptr);
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

TEST_F(Gdi, TheScreenIsTrueColourWithStaticColoursInTheSystemPalette) {
  // A 32-bit screen without palette support that still accepts DIBs.
  EXPECT_EQ(GetDeviceCaps(dc_, SIZEPALETTE), 0);
  EXPECT_EQ(GetDeviceCaps(dc_, RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_NE(GetDeviceCaps(dc_, RASTERCAPS) & RC_DIBTODEV, 0);
  EXPECT_EQ(GetDeviceCaps(dc_, BITSPIXEL), 32);
  // GetDC(nullptr) gives the screen, sized by ZwinSetScreenSize.
  ZwinSetScreenSize(1024, 768);
  HDC screen = GetDC(nullptr);
  ASSERT_TRUE(screen);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
  RECT r{0, 0, 4, 4};
  EXPECT_EQ(FillRect(screen, &r, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 1) << "accepted, not shown";
  PALETTEENTRY sys[256];
  // The 256-entry system palette holds static colours at both ends, 1 and 9 among the low ones and
  // 246 and 255 among the high ones, with red 0 at 100 in between.
  ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, sys), 256u);
  EXPECT_EQ(sys[1].peRed, 128);
  EXPECT_EQ(sys[9].peBlue, 240);
  EXPECT_EQ(sys[100].peRed, 0);
  EXPECT_EQ(sys[246].peRed, 255);
  EXPECT_EQ(sys[246].peGreen, 251);
  EXPECT_EQ(sys[255].peBlue, 255);
  // From index 250 only 6 entries remain.
  EXPECT_EQ(GetSystemPaletteEntries(screen, 250, 100, sys), 6u);
  ReleaseDC(nullptr, screen);
}

// PaintingProc records each WM_PAINT's update rectangle and erase flag here for the test to read.
std::vector<RECT> g_painted;
BOOL g_erase = FALSE;

LRESULT PaintingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_PAINT) return DefWindowProcA(h, m, w, l);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  g_painted.push_back(ps.rcPaint);
  // TRUE means BeginPaint did not erase and the window must.
  g_erase = ps.fErase;
  RECT all{0, 0, 100, 100};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);  // clipped to the update rectangle
  DeleteObject(red);
  EndPaint(h, &ps);
  return 0;
}

TEST_F(Gdi, BeginPaintErasesWithTheClassBrushAndClipsToTheUpdate) {
  HWND green = MakeWindow("GreenBack", CreateSolidBrush(RGB(0, 255, 0)), 32, 32, PaintingProc);
  HWND bare = MakeWindow("NoBack", nullptr, 32, 32, PaintingProc);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  // Showing each window invalidated it, so draining the queue paints each once.
  EXPECT_EQ(g_painted.size(), 2u) << "showing a window invalidates it";
  g_painted.clear();
  HDC greenDc = GetDC(green);
  RECT all{0, 0, 32, 32};
  // Black first, so later pixels show where the paint reached.
  FillRect(greenDc, &all, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RECT r{4, 5, 10, 12};
  InvalidateRect(green, &r, TRUE);
  InvalidateRect(bare, &r, TRUE);
  // The green window's paint comes first, with update rectangle (4, 5)-(10, 12).
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  ASSERT_EQ(msg.message, WM_PAINT);
  DispatchMessageA(&msg);
  ASSERT_EQ(g_painted.size(), 1u);
  EXPECT_EQ(g_painted[0].left, 4);
  EXPECT_EQ(g_painted[0].bottom, 12);
  EXPECT_FALSE(g_erase) << "the class brush erased";
  EXPECT_EQ(GetPixel(greenDc, 4, 5), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(greenDc, 9, 11), RGB(255, 0, 0));
  // x 10 is the update rectangle's exclusive right edge.
  EXPECT_EQ(GetPixel(greenDc, 10, 11), RGB(0, 0, 0)) << "outside the update nothing is drawn";
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  ASSERT_EQ(msg.hwnd, bare);
  DispatchMessageA(&msg);
  EXPECT_TRUE(g_erase) << "no class brush: the window must erase";
  // Both paints validated their windows, so no WM_PAINT is left.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "both validated";
  // Outside WM_PAINT there is nothing to paint on.
  PAINTSTRUCT ps;
  // With nothing invalid, BeginPaint still gives a DC, but the white fill does not reach (0, 0).
  HDC dc = BeginPaint(green, &ps);
  ASSERT_TRUE(dc);
  FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EndPaint(green, &ps);
  EXPECT_EQ(GetPixel(greenDc, 0, 0), RGB(0, 0, 0));
  ReleaseDC(green, greenDc);
}

TEST_F(Gdi, CaptureWritesTheFramebufferAsPng) {
  Dib d = Gradient();
  ASSERT_EQ(SetDIBitsToDevice(dc_, 5, 6, 8, 4, 0, 0, 0, 4, d.bits.data(), d.Info(), DIB_RGB_COLORS), 4);
  // The PNG must match the 64 × 48 framebuffer pixel for pixel.
  std::string path = ::testing::TempDir() + "zwin_capture.png";
  ASSERT_EQ(ZwinCaptureWindow(hwnd_, path.c_str()), S_OK);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPng(path, &pixels, &w, &h));
  ASSERT_EQ(w, 64);
  ASSERT_EQ(h, 48);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) ASSERT_EQ(pixels[y * w + x], Pixel(x, y)) << x << "," << y;
  }
  // Picture point (0, 0) of the gradient was drawn at (5, 6).
  EXPECT_EQ(pixels[6 * w + 5], GradientAt(0, 0));
  // An unwritable path gives E_FAIL and a null window gives E_INVALIDARG.
  EXPECT_EQ(ZwinCaptureWindow(hwnd_, "/no/such/folder/x.png"), E_FAIL);
  EXPECT_EQ(ZwinCaptureWindow(nullptr, path.c_str()), E_INVALIDARG);
}

}  // namespace
