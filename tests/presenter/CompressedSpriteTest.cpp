// Compressed sprite pictures: the kind a name gives and the checks of a
// single file, PNG drawing with white transparent, alpha and the opacity
// gradient, JPEG drawing, the RLX header with its length check, and the
// clipping of the source rectangle to the picture and to the destination.
#include <gtest/gtest.h>

#include "CCompressedSprite.h"
#include "CDib.h"
#include "CResourceManager.h"
#include "MediaTestSupport.h"
#include "SpriteTestSupport.h"

using namespace sprite_test;

namespace {

constexpr uint32_t kGrey = 0x404040;

class CCompressedSpriteTest : public CMediaTest {
 public:
  // A sprite of a single file on Q:, loaded through the manager.
  std::unique_ptr<CCompressedSprite> Single(const std::string& name) {
    auto sprite = std::make_unique<CCompressedSprite>(&m_manager, nullptr, nullptr, name.c_str());
    m_manager.Register(sprite.get(), kSingleResourceName, name.c_str());
    return sprite;
  }
  // Each picture under a name of its own: single files are shared by name.
  std::unique_ptr<CCompressedSprite> SinglePng(const Bytes& png) {
    const std::string name = "PIC" + std::to_string(m_pictures++) + ".PNG";
    Put(name, AsString(png));
    return Single("Q:\\" + name);
  }
  // A destination of the given size, all one colour.
  static std::unique_ptr<CDib> Canvas(int32_t width, int32_t height, uint32_t rgb = kGrey) {
    std::unique_ptr<CDib> dib = CreateDib(width, height, 24);
    Fill24(*dib, rgb);
    return dib;
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const CShownBox& b : m_sink.boxes) texts.push_back(b.text);
    return texts;
  }

  CResourceManager m_manager;
  int m_pictures = 0;
};

TEST_F(CCompressedSpriteTest, KindsComeFromTheLastFourCharactersOfTheName) {
  CCompressedSprite sprite(nullptr);
  const struct {
    const char* name;
    int32_t kind;
  } cases[] = {
      {"pic.png", CCompressedSprite::kPicturePng},   {"Q:\\PICS\\PIC.PNG", CCompressedSprite::kPicturePng},
      {"photo.Jpg", CCompressedSprite::kPictureJpeg}, {"photo.jpeg", CCompressedSprite::kPictureUnknown},
      {"walk.rlx", CCompressedSprite::kPictureRlx},   {"pic.bm", CCompressedSprite::kPictureUnknown},
      {"noextension", CCompressedSprite::kPictureUnknown}, {"pic.png.txt", CCompressedSprite::kPictureUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(sprite.GetFileKind(c.name, true), c.kind) << c.name;
}

TEST_F(CCompressedSpriteTest, OnlyWholePngAndJpegFilesOpen) {
  const Bytes png = SolidPng(3, 2, 0xFF0000);
  const Bytes jpeg = MakeJpeg(4, 4, 1, Bytes(16, 100));
  Put("GOOD.PNG", AsString(png));
  Put("GOOD.JPG", AsString(jpeg));
  Put("FAKE.PNG", "GIF89a not a png");
  Put("FAKE.JPG", "\xFF\xD9 not a jpeg");
  Put("EMPTY.PNG", "");
  Put("PIC.RLX", Rlx({}, 30, 40, 10, 20));
  Put("WALK.RLX", Rlx({}, 30, 40, 10, 20));
  const struct {
    const char* name;
    int64_t result;
    const char* box;  // nullptr: no box
  } cases[] = {
      {"Q:\\GOOD.PNG", static_cast<int64_t>(png.size()), nullptr},
      {"q:\\good.jpg", static_cast<int64_t>(jpeg.size()), nullptr},
      {"Q:\\FAKE.PNG", -1, "Can't open the file 'Q:\\FAKE.PNG'"},
      {"Q:\\FAKE.JPG", -1, "Can't open the file 'Q:\\FAKE.JPG'"},
      {"Q:\\EMPTY.PNG", -1, "Can't open the file 'Q:\\EMPTY.PNG'"},
      // A ".BM" name is looked up as an RLX file, which no single file may be.
      {"Q:\\pic.bm", -1, nullptr},
      {"Q:\\WALK.RLX", -1, nullptr},
      {"Q:\\MISSING.PNG", -1, nullptr},
      {"", -1, nullptr},
  };
  for (const auto& c : cases) {
    m_sink.boxes.clear();
    CCompressedSprite sprite(nullptr);
    EXPECT_EQ(sprite.Open(c.name), c.result) << c.name;
    if (c.box != nullptr) EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box}) << c.name;
    else EXPECT_TRUE(m_sink.boxes.empty()) << c.name;
  }
}

TEST_F(CCompressedSpriteTest, PngPixelsDrawByTheirChannels) {
  // Each case: one pixel drawn over grey.
  const struct {
    const char* name;
    PngSpec spec;
    uint32_t expected;
  } cases[] = {
      {"white is transparent", {1, 1, 2, 8, false, {{255, 255, 255}}, {}, {}}, kGrey},
      {"almost white is drawn", {1, 1, 2, 8, false, {{254, 255, 255}}, {}, {}}, 0xFEFFFF},
      {"red", {1, 1, 2, 8, false, {{255, 0, 0}}, {}, {}}, 0xFF0000},
      // d + ((c - d) * a >> 8) per channel.
      {"alpha 128", {1, 1, 6, 8, false, {{200, 100, 0, 128}}, {}, {}}, 0x845220},
      {"grey", {1, 1, 0, 8, false, {{10}}, {}, {}}, 0x0A0A0A},
      {"grey with alpha", {1, 1, 4, 8, false, {{200, 255}}, {}, {}}, 0xC7C7C7},
      {"transparent palette entry", {1, 1, 3, 8, false, {{0}}, {0xFF0000}, {0}}, kGrey},
  };
  for (const auto& c : cases) {
    auto sprite = SinglePng(MakePng(c.spec));
    ASSERT_TRUE(sprite->IsRead()) << c.name;
    auto canvas = Canvas(3, 3);
    EXPECT_EQ(sprite->Draw(canvas.get(), POINT{1, 1}, RECT{0, 0, 1, 1}), 1) << c.name;
    EXPECT_EQ(PixelAt(*canvas, 1, 1), c.expected) << c.name;
    EXPECT_EQ(PixelAt(*canvas, 0, 0), kGrey) << c.name;
    m_manager.Unregister(sprite.get());
  }
  EXPECT_TRUE(m_sink.boxes.empty());
}

TEST_F(CCompressedSpriteTest, OpacityMixesWithTheDestinationAlongTheGradient) {
  auto sprite = SinglePng(SolidPng(100, 2, 0xFF0000));
  const struct {
    const char* name;
    int32_t opacity;
    double horizontal, vertical;
    std::vector<std::pair<POINT, uint32_t>> pixels;
  } cases[] = {
      {"opacity 50: (v + d) / 2 truncated", 50, 0.0, 0.0, {{{0, 0}, 0x7F0000}, {{99, 1}, 0x7F0000}}},
      {"horizontal slope 1", 50, 1.0, 0.0,
       {{{0, 0}, 0x7F0000}, {{49, 0}, 0x020000}, {{50, 0}, 0x000000}, {{90, 0}, 0x000000}}},
      {"vertical slope 30", 50, 0.0, 30.0, {{{10, 0}, 0x7F0000}, {{10, 1}, 0x330000}}},
      {"opacity above 100 is full", 250, 0.0, 0.0, {{{5, 0}, 0xFF0000}}},
  };
  for (const auto& c : cases) {
    sprite->SetOpacity(c.opacity);
    sprite->SetSlopes(c.horizontal, c.vertical);
    auto canvas = Canvas(100, 2, 0);
    ASSERT_EQ(sprite->Draw(canvas.get(), POINT{0, 0}, RECT{0, 0, 100, 2}), 1) << c.name;
    for (const auto& [p, rgb] : c.pixels) EXPECT_EQ(PixelAt(*canvas, p.x, p.y), rgb) << c.name << " at " << p.x;
  }
}

TEST_F(CCompressedSpriteTest, JpegPicturesDrawEveryPixelWithTheirOwnGradient) {
  // A white picture: drawn, not transparent.
  Put("WHITE.JPG", AsString(MakeJpeg(40, 8, 3, Bytes(40 * 8 * 3, 255))));
  auto sprite = Single("Q:\\WHITE.JPG");
  ASSERT_TRUE(sprite->IsRead());
  EXPECT_EQ(sprite->GetWidth(), 40);
  EXPECT_EQ(sprite->Frames(), (std::vector<RECT>{{0, 0, 40, 8}}));
  auto canvas = Canvas(40, 8, 0);
  ASSERT_EQ(sprite->Draw(canvas.get(), POINT{0, 0}, RECT{0, 0, 40, 8}), 1);
  EXPECT_EQ(PixelAt(*canvas, 20, 4), 0xFFFFFFu);
  // The horizontal term of a three-component picture counts bytes, three
  // per pixel: with slope 1 and opacity 60 the gradient ends at column 20
  // (a PNG's would end at 60).
  sprite->SetOpacity(60);
  sprite->SetSlopes(1.0, 0.0);
  canvas = Canvas(40, 8, 0);
  ASSERT_EQ(sprite->Draw(canvas.get(), POINT{0, 0}, RECT{0, 0, 40, 8}), 1);
  EXPECT_EQ(PixelAt(*canvas, 0, 0), 0x999999u);  // 255 * 60 / 100 = 153
  EXPECT_EQ(PixelAt(*canvas, 19, 0), 0x070707u);  // S = 60 - 57 = 3
  EXPECT_EQ(PixelAt(*canvas, 20, 0), 0u);
  EXPECT_EQ(PixelAt(*canvas, 39, 7), 0u);
}

TEST_F(CCompressedSpriteTest, RlxHeadersAreReadWhenTheyFitTheirBytes) {
  const struct {
    const char* name;
    std::string bytes;
    bool read;
    int32_t width, height;
    POINT hot;
    std::vector<RECT> frames;
  } cases[] = {
      {"N0", Rlx({}, 30, 40, 10, 20), true, 30, 40, {10, 20}, {}},
      {"N1", Rlx({{10, 20, 40, 60}}, 30, 40, 10, 20, "pixels"), true, 30, 40, {10, 20}, {{0, 0, 30, 40}}},
      {"N2", Rlx({{10, 20, 40, 60}, {12, 22, 20, 30}}, 30, 40, 10, 20), true, 30, 40, {10, 20},
       {{0, 0, 30, 40}, {2, 2, 10, 10}}},
      {"N2CUT", Rlx({{10, 20, 40, 60}, {12, 22, 20, 30}}, 30, 40, 10, 20).substr(0, 26), false, 0, 0, {0, 0}, {}},
      {"N1000", std::string("\xE8\x03", 2) + std::string(9, '\x01'), false, 0, 0, {0, 0}, {}},
      {"ONEBYTE", std::string(1, '\0'), false, 0, 0, {0, 0}, {}},
  };
  std::vector<media_test::SprtEntry> entries;
  for (const auto& c : cases) entries.emplace_back(c.name, c.bytes);
  Put("SPR.RLX", media_test::SprtFile(entries));
  for (const auto& c : cases) {
    m_sink.boxes.clear();
    CCompressedSprite sprite(&m_manager, c.name, "Q:\\SPR.RLX");
    EXPECT_EQ(sprite.GetPictureKind(), CCompressedSprite::kPictureRlx) << c.name;
    EXPECT_EQ(sprite.IsRead(), c.read) << c.name;
    EXPECT_EQ(sprite.GetWidth(), c.width) << c.name;
    EXPECT_EQ(sprite.GetHeight(), c.height) << c.name;
    EXPECT_EQ(sprite.GetHotSpot().x, c.hot.x) << c.name;
    EXPECT_EQ(sprite.GetHotSpot().y, c.hot.y) << c.name;
    EXPECT_EQ(sprite.Frames(), c.frames) << c.name;
    if (c.read) EXPECT_TRUE(m_sink.boxes.empty()) << c.name;
    else EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string(c.name) + " : Unknown format"}) << c.name;
    // RLX pixels are not part of the format as given: nothing is drawn.
    auto canvas = Canvas(50, 50);
    EXPECT_EQ(sprite.Draw(canvas.get(), POINT{0, 0}, RECT{0, 0, 50, 50}), 1) << c.name;
    EXPECT_EQ(PixelAt(*canvas, 10, 10), kGrey) << c.name;
  }
}

TEST_F(CCompressedSpriteTest, SourceRectanglesClipToThePictureAndTheDestination) {
  // Column x of the picture has red x * 16 + 15, row y has blue y * 16 + 15.
  auto sprite = SinglePng(Png(4, 4, [](uint32_t x, uint32_t y) { return (x * 16 + 15) << 16 | (y * 16 + 15); }));
  auto colour = [](int32_t x, int32_t y) { return static_cast<uint32_t>((x * 16 + 15) << 16 | (y * 16 + 15)); };
  const struct {
    const char* name;
    POINT origin;
    RECT source;
    RECT drawn;  // destination pixels that change
  } cases[] = {
      {"left -5 starts at column 0", {2, 2}, {-5, 0, 2, 2}, {2, 2, 4, 4}},
      {"right beyond the width stops at it", {2, 2}, {1, 1, 40, 3}, {3, 3, 6, 5}},
      {"origin left of the destination", {-3, 0}, {0, 0, 4, 4}, {0, 0, 1, 4}},
      {"origin below the destination", {5, 6}, {0, 0, 4, 4}, {5, 6, 8, 8}},
      {"nothing in reach", {20, 20}, {0, 0, 4, 4}, {0, 0, 0, 0}},
      {"empty source", {0, 0}, {3, 3, 1, 1}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    auto canvas = Canvas(8, 8, 0);
    EXPECT_EQ(sprite->Draw(canvas.get(), c.origin, c.source), 1) << c.name;
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x) {
        const bool inside = x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top && y < c.drawn.bottom;
        const uint32_t expected = inside ? colour(x - c.origin.x, y - c.origin.y) : 0u;
        EXPECT_EQ(PixelAt(*canvas, x, y), expected) << c.name << " at " << x << ", " << y;
      }
  }
}

TEST_F(CCompressedSpriteTest, DamagedPicturesDrawNothing) {
  Bytes png = SolidPng(16, 16, 0x00FF00);
  // The header stays good; the pixel data is damaged.
  for (size_t i = 45; i < png.size() - 12; ++i) png[i] ^= 0x5A;
  auto sprite = SinglePng(png);
  ASSERT_TRUE(sprite->IsRead());
  auto canvas = Canvas(16, 16);
  EXPECT_EQ(sprite->Draw(canvas.get(), POINT{0, 0}, RECT{0, 0, 16, 16}), 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Q:\\PIC0.PNG : Unknown format"});
  // Once found damaged, the picture is not decoded again.
  EXPECT_EQ(sprite->Draw(canvas.get(), POINT{0, 0}, RECT{0, 0, 16, 16}), 0);
  EXPECT_EQ(m_sink.boxes.size(), 1u);
  EXPECT_EQ(PixelAt(*canvas, 8, 8), kGrey);

  // A header that cannot be read leaves the sprite unread; 8-bit
  // destinations are refused.
  Put("CUT.PNG", AsString(Bytes(png.begin(), png.begin() + 20)));
  auto cut = Single("Q:\\CUT.PNG");
  EXPECT_FALSE(cut->IsRead());
  EXPECT_EQ(cut->Draw(canvas.get(), POINT{0, 0}, RECT{0, 0, 16, 16}), 0);
  auto good = SinglePng(SolidPng(4, 4, 0x00FF00));
  auto eightBit = CreateDib(8, 8, 8);
  EXPECT_EQ(good->Draw(eightBit.get(), POINT{0, 0}, RECT{0, 0, 4, 4}), 0);
}

}  // namespace
