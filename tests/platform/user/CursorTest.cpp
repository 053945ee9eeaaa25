// Cursors: the AND/XOR mask conversion, cursor files, system cursors, the
// show counter and the pointer's position and confinement.
#include <cstdio>
#include <fstream>

#include "UserTestSupport.h"

namespace {

// AND 0/0/1/1 and XOR 0/1/0/1: black, white, transparent, inverted.
TEST(CursorMasks, TheFourCombinationsBecomeSdlDataAndMask) {
  // This is one row of 4 pixels, read 2 bytes a row. Pixel 0 has AND 0 and XOR 0, so it is black:
  // data 1, mask 1. Pixel 1 is white: data 0, mask 1. Pixel 2 is transparent: data 0, mask 0.
  // Pixel 3 is inverted: data 1, mask 0. That gives data 1001 and mask 1100 in the top nibble,
  // which are 0x90 and 0xC0.
  const uint8_t andMask[2] = {0x30, 0x00};
  const uint8_t xorMask[2] = {0x50, 0x00};
  std::vector<uint8_t> data, mask;
  ZwinCursorMasksToSdl(andMask, xorMask, 4, 1, 2, false, &data, &mask);
  // The output row holds only the bytes the 4-pixel width needs: one, against the input's pitch of
  // two.
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0], 0x90);  // black 1, white 0, transparent 0, inverted 1
  EXPECT_EQ(mask[0], 0xC0);  // opaque where AND is 0; padding is transparent
}

// A 32 x 32 cursor: an opaque 8 x 8 square at the top left whose first
// column is white, and one inverted pixel at the bottom right. `bottomUp`
// gives the rows as a cursor file stores them.
void Fixture32(bool bottomUp, std::vector<uint8_t>* andMask, std::vector<uint8_t>* xorMask) {
  // Each row is 4 bytes wide. Every pixel starts as AND 1 and XOR 0, which means transparent.
  andMask->assign(32 * 4, 0xFF);
  xorMask->assign(32 * 4, 0x00);
  for (int y = 0; y < 32; ++y) {
    // With bottomUp, logical row y is stored at row 31 - y.
    int row = bottomUp ? 31 - y : y;
    if (y < 8) {
      (*andMask)[row * 4] = 0x00;
      (*xorMask)[row * 4] = 0x80;
    }
    // The last pixel of the bottom row gets AND 1 and XOR 1, which makes it inverted.
    if (y == 31) (*xorMask)[row * 4 + 3] = 0x01;
  }
}

void ExpectFixture32(const std::vector<uint8_t>& data, const std::vector<uint8_t>& mask) {
  ASSERT_EQ(data.size(), 32u * 4);
  for (int y = 0; y < 32; ++y) {
    EXPECT_EQ(mask[y * 4], y < 8 ? 0xFF : 0x00) << y;
    // Only the first pixel of the square is white, so data is 0 for it and 1 for the seven black
    // pixels: 0111 1111, or 0x7F.
    EXPECT_EQ(data[y * 4], y < 8 ? 0x7F : 0x00) << y;
  }
  EXPECT_EQ(data[31 * 4 + 3], 0x01);
  EXPECT_EQ(mask[31 * 4 + 3], 0x00);
}

TEST(CursorMasks, A32By32CursorKeepsItsRowsInEitherOrder) {
  for (bool bottomUp : {false, true}) {
    std::vector<uint8_t> andMask, xorMask, data, mask;
    Fixture32(bottomUp, &andMask, &xorMask);
    ZwinCursorMasksToSdl(andMask.data(), xorMask.data(), 32, 32, 4, bottomUp, &data, &mask);
    ExpectFixture32(data, mask);
  }
}

// Values are written little-endian, as the cursor and RIFF formats store them.
void Put16(std::vector<uint8_t>& v, int x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, static_cast<int>(x & 0xFFFF));
  Put16(v, static_cast<int>(x >> 16));
}

// The file starts with a 6-byte header: reserved, type 2, one image. A 16-byte entry follows with
// width, height, hot spot, image size and the image offset of 22 (6 plus 16). The image is a
// 40-byte bitmap header with the height doubled for the XOR and AND planes, then the palette, the
// XOR bits and the AND bits.
std::vector<uint8_t> CursorFile(int width, int rows, int bpp, int hotX, int hotY,
                                const std::vector<uint32_t>& palette, const std::vector<uint8_t>& xorBits,
                                const std::vector<uint8_t>& andBits) {
  std::vector<uint8_t> image;
  Put32(image, 40);
  Put32(image, static_cast<uint32_t>(width));
  Put32(image, static_cast<uint32_t>(rows * 2));
  Put16(image, 1);
  Put16(image, bpp);
  Put32(image, 0);
  Put32(image, static_cast<uint32_t>(xorBits.size() + andBits.size()));
  Put32(image, 0);
  Put32(image, 0);
  Put32(image, static_cast<uint32_t>(palette.size()));
  Put32(image, 0);
  for (uint32_t c : palette) Put32(image, c);
  image.insert(image.end(), xorBits.begin(), xorBits.end());
  image.insert(image.end(), andBits.begin(), andBits.end());
  std::vector<uint8_t> file;
  Put16(file, 0);
  Put16(file, 2);
  Put16(file, 1);
  file.push_back(static_cast<uint8_t>(width));
  file.push_back(static_cast<uint8_t>(rows));
  file.push_back(0);
  file.push_back(0);
  Put16(file, hotX);
  Put16(file, hotY);
  Put32(file, static_cast<uint32_t>(image.size()));
  Put32(file, 22);
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

// The cursor is wrapped as a RIFF "ACON" file: an "anih" chunk of 36 zero bytes, then a
// "LIST"/"fram" holding one "icon" chunk. An odd-sized chunk gets a pad byte, as RIFF requires.
std::vector<uint8_t> Animated(const std::vector<uint8_t>& cursor) {
  std::vector<uint8_t> body = {'A', 'C', 'O', 'N', 'a', 'n', 'i', 'h'};
  Put32(body, 36);
  body.resize(body.size() + 36, 0);
  std::vector<uint8_t> frames = {'f', 'r', 'a', 'm', 'i', 'c', 'o', 'n'};
  Put32(frames, static_cast<uint32_t>(cursor.size()));
  frames.insert(frames.end(), cursor.begin(), cursor.end());
  if (cursor.size() & 1) frames.push_back(0);
  body.insert(body.end(), {'L', 'I', 'S', 'T'});
  Put32(body, static_cast<uint32_t>(frames.size()));
  body.insert(body.end(), frames.begin(), frames.end());
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
  Put32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

std::string Write(const char* name, const std::vector<uint8_t>& bytes) {
  std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  return path;
}

using Cursors = ScriptedTest;

TEST_F(Cursors, CursorFilesAndTheirAnimatedFormAreRead) {
  std::vector<uint8_t> andMask, xorMask;
  Fixture32(true, &andMask, &xorMask);
  auto cur = CursorFile(32, 32, 1, 5, 7, {0x000000, 0xFFFFFF}, xorMask, andMask);
  for (auto& file : {Write("zwin_test.cur", cur), Write("zwin_test.ani", Animated(cur))}) {
    HCURSOR h = LoadCursorFromFileA(file.c_str());
    ASSERT_TRUE(h) << file;
    ZwinCursorImage image;
    ASSERT_TRUE(ZwinGetCursorImage(h, &image));
    EXPECT_FALSE(image.color);
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
    EXPECT_EQ(image.hotX, 5);
    EXPECT_EQ(image.hotY, 7);
    ExpectFixture32(image.data, image.mask);
    EXPECT_TRUE(DestroyCursor(h));
    // A destroyed handle no longer yields an image.
    EXPECT_FALSE(ZwinGetCursorImage(h, &image));
  }
}

TEST_F(Cursors, BrokenCursorFilesGiveNoCursor) {
  std::vector<uint8_t> andMask, xorMask;
  Fixture32(true, &andMask, &xorMask);
  auto cur = CursorFile(32, 32, 1, 0, 0, {0x000000, 0xFFFFFF}, xorMask, andMask);
  auto truncated = cur;
  truncated.resize(cur.size() / 2);
  auto badOffset = cur;
  // Byte 18 is the low byte of the image offset in the directory entry, so the offset no longer
  // points at the bitmap header.
  badOffset[18] = 0xFF;
  auto badDepth = cur;
  // Byte 14 of the bitmap header, which starts at 22, is the bit count. The value 3 is not a depth
  // the reader accepts.
  badDepth[22 + 14] = 3;
  auto badAnimation = Animated(cur);
  badAnimation[badAnimation.size() - cur.size() - 4] = 0xFF;  // icon chunk longer than its list
  const std::pair<const char*, std::vector<uint8_t>> files[] = {
      {"zwin_truncated.cur", truncated}, {"zwin_offset.cur", badOffset}, {"zwin_depth.cur", badDepth},
      {"zwin_bad.ani", badAnimation},    {"zwin_empty.cur", {}}};
  for (auto& f : files) EXPECT_EQ(LoadCursorFromFileA(Write(f.first, f.second).c_str()), nullptr) << f.first;
  EXPECT_EQ(LoadCursorFromFileA((::testing::TempDir() + "no_such.cur").c_str()), nullptr);
}

TEST_F(Cursors, ColourCursorsUseTheirPaletteAndTheAndMaskForTransparency) {
  // 8 x 2 at 8 bits: the top row's first pixel is palette entry 1 (red).
  std::vector<uint8_t> xorBits(8 * 2, 0), andBits(4 * 2, 0xFF);
  // Rows are stored bottom-up at 8 bits a pixel, 8 bytes a row, so index 8 is the first pixel of
  // the top row. AND rows are padded to 4 bytes, so index 4 is the top row's AND plane.
  xorBits[8] = 1;     // top row (stored second)
  andBits[4] = 0x7F;  // its first pixel is opaque
  auto file = Write("zwin_colour.cur", CursorFile(8, 2, 8, 1, 1, {0x000000, 0xFF0000}, xorBits, andBits));
  HCURSOR h = LoadCursorFromFileA(file.c_str());
  ASSERT_TRUE(h);
  ZwinCursorImage image;
  ASSERT_TRUE(ZwinGetCursorImage(h, &image));
  ASSERT_TRUE(image.color);
  ASSERT_EQ(image.argb.size(), 16u);
  // Pixel 0 is opaque palette red. Pixel 1 and the bottom row's pixel 8 keep AND 1 and come out
  // with alpha 0.
  EXPECT_EQ(image.argb[0], 0xFFFF0000u);
  EXPECT_EQ(image.argb[1] >> 24, 0u);
  EXPECT_EQ(image.argb[8] >> 24, 0u);
}

TEST_F(Cursors, CreateCursorPadsItsWidthAndKeepsTheHotSpotInside) {
  const uint8_t andPlane[4] = {0x00, 0x00, 0x00, 0x00};  // 12 wide: 2 bytes a row
  const uint8_t xorPlane[4] = {0xFF, 0xF0, 0x00, 0x00};
  // The hot spot x of 40 is clamped to 11, the last column of the 12-pixel width, and the width is
  // padded to 16. Rows are read top-down. Row 0 has XOR bits set, so its 12 pixels are white: data
  // 0. Row 1 is black: data 0xFF 0xF0. The mask is opaque for 12 pixels and transparent in the
  // padding.
  HCURSOR h = CreateCursor(nullptr, 40, 1, 12, 2, andPlane, xorPlane);
  ASSERT_TRUE(h);
  ZwinCursorImage image;
  ASSERT_TRUE(ZwinGetCursorImage(h, &image));
  EXPECT_EQ(image.width, 16);
  EXPECT_EQ(image.hotX, 11);
  EXPECT_EQ(image.mask, (std::vector<uint8_t>{0xFF, 0xF0, 0xFF, 0xF0}));
  EXPECT_EQ(image.data, (std::vector<uint8_t>{0x00, 0x00, 0xFF, 0xF0}));
  // A zero width or a missing AND plane gives no cursor.
  EXPECT_EQ(CreateCursor(nullptr, 0, 0, 0, 2, andPlane, xorPlane), nullptr);
  EXPECT_EQ(CreateCursor(nullptr, 0, 0, 12, 2, nullptr, xorPlane), nullptr);
}

TEST_F(Cursors, SystemCursorsAreSharedAndTheStartCursorIsTheArrow) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_TRUE(arrow);
  EXPECT_EQ(GetCursor(), arrow);
  const LPCSTR names[] = {IDC_APPSTARTING, IDC_CROSS, IDC_IBEAM, IDC_NO, IDC_SIZE, IDC_SIZEALL, IDC_SIZENESW,
                          IDC_SIZENS, IDC_SIZENWSE, IDC_SIZEWE, IDC_UPARROW, IDC_WAIT};
  for (LPCSTR name : names) {
    HCURSOR h = LoadCursorA(nullptr, name);
    ASSERT_TRUE(h);
    EXPECT_NE(h, arrow);
    EXPECT_EQ(LoadCursorA(nullptr, name), h);
    ZwinCursorImage image;
    ASSERT_TRUE(ZwinGetCursorImage(h, &image));
    EXPECT_TRUE(image.system);
  }
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(LoadCursorA(reinterpret_cast<HINSTANCE>(1), IDC_ARROW), nullptr) << "no cursor resources";
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  // SetCursor returns the previous cursor, and null hides the pointer.
  EXPECT_EQ(SetCursor(wait), arrow);
  EXPECT_EQ(SetCursor(nullptr), wait);
  EXPECT_EQ(GetCursor(), nullptr);
  // DestroyCursor reports success on a shared system cursor, but the same handle is still handed
  // out afterwards.
  EXPECT_TRUE(DestroyCursor(wait));
  EXPECT_EQ(LoadCursorA(nullptr, IDC_WAIT), wait) << "shared cursors stay";
}

TEST_F(Cursors, ShowCursorCountsBothWays) {
  // The counter starts at 0, and each call returns the value after its change.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(ShowCursor(TRUE), 1);
}

TEST_F(Cursors, SetCursorPosUsesScreenCoordinatesAndTheClipRectangle) {
  ZwinSetScreenSize(1024, 768);
  HWND hwnd = MakeWindow("Pointer", 0, WS_POPUP | WS_VISIBLE, 100, 50, 200, 100);
  Drain();
  // The window starts at screen point (100, 50). With no border its client origin is the same
  // point, so screen (150, 70) reaches it as client (50, 20).
  ASSERT_TRUE(SetCursorPos(150, 70));
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 150);
  EXPECT_EQ(p.y, 70);
  auto moved = Drain();
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].hwnd, hwnd);
  EXPECT_EQ(moved[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(moved[0].lParam, MAKELPARAM(50, 20));
  RECT clip{120, 60, 130, 70};
  ASSERT_TRUE(ClipCursor(&clip));
  GetCursorPos(&p);
  // The right and bottom edges of the clip rectangle are exclusive, so the largest point inside is
  // (129, 69). (0, 0) is pulled to the corner (120, 60).
  EXPECT_EQ(p.x, 129) << "the pointer moves into the rectangle";
  EXPECT_EQ(p.y, 69);
  SetCursorPos(0, 0);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 120);
  EXPECT_EQ(p.y, 60);
  RECT got;
  GetClipCursor(&got);
  EXPECT_EQ(got.right, 130);
  ClipCursor(nullptr);
  GetClipCursor(&got);
  // With no clip rectangle, the clip covers the whole 1024 x 768 screen.
  EXPECT_EQ(got.right, 1024);
  EXPECT_EQ(got.bottom, 768);
  // Outside every window the pointer stays on the active window's client
  // area; beyond the screen it stays on the screen.
  SetCursorPos(5000, 5000);
  GetCursorPos(&p);
  // The client area ends at (300, 150), exclusive, so (5000, 5000) is pulled in to (299, 149).
  EXPECT_EQ(p.x, 299);
  EXPECT_EQ(p.y, 149);
}

}  // namespace
