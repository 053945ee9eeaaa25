// Reelplay's pictures, sprites, cursors and fonts. The first byte of the
// input chooses the reader, the rest is the file:
//   0  a BMP picture, loaded as a bitmap object loads its file
//   1  a PNG sprite, 2 a JPEG sprite, 3 an RLX sprite: a single file on Q:
//      registered with a resource manager and drawn, which reads and
//      decodes it
//   4  a cursor file (.CUR), read by the program's own reader
//   5  a bitmap font (RIFF), loaded by the font manager
#include <memory>

#include "../presenter/MediaTestSupport.h"
#include "../presenter/PictureTestSupport.h"
#include "../presenter/SpriteTestSupport.h"
#include "CCompressedSprite.h"
#include "CCursorFile.h"
#include "CDib.h"
#include "CRPFontManager.h"
#include "CResourceManager.h"
#include "FuzzReelplay.h"
#include "PictureFile.h"

namespace {

enum Kind : uint8_t { kBmp, kPng, kJpeg, kRlx, kCursor, kFont, kKindCount };

void DrawSprite(const char* relative, const uint8_t* data, size_t size) {
  const std::string name = zuvfuzz::PutOnQ(relative, data, size);
  CResourceManager manager;
  auto sprite = std::make_unique<CCompressedSprite>(&manager, nullptr, nullptr, name.c_str());
  manager.Register(sprite.get(), kSingleResourceName, name.c_str());
  std::unique_ptr<CDib> canvas = CreateDib(64, 48, 24);
  sprite->Draw(canvas.get(), POINT{3, 2}, RECT{0, 0, 64, 48});
  sprite.reset();
}

zuvfuzz::Seed SeedOf(const char* name, Kind kind, const std::string& bytes) {
  return {name, std::string(1, static_cast<char>(kind)) + bytes};
}
zuvfuzz::Seed SeedOf(const char* name, Kind kind, const Bytes& bytes) {
  return SeedOf(name, kind, std::string(bytes.begin(), bytes.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  zuvfuzz::StartReelplay();
  const uint8_t kind = data[0] % kKindCount;
  ++data;
  --size;
  switch (kind) {
    case kBmp: {
      CMemoryPictureFile file(data, size);
      CDib image;
      image.Load(file);
      break;
    }
    case kPng: DrawSprite("PICS/INPUT.PNG", data, size); break;
    case kJpeg: DrawSprite("PICS/INPUT.JPG", data, size); break;
    case kRlx: DrawSprite("PICS/INPUT.RLX", data, size); break;
    case kCursor: {
      CCursorMasks masks;
      CCursorFile::Read(data, size, masks);
      break;
    }
    case kFont: {
      const std::string name = zuvfuzz::PutOnQ("FONTS/INPUT.GBF", data, size);
      std::unique_ptr<CRPFontManager> fonts = CRPFontManager::CreateSystemObject();
      fonts->LoadFont(name.c_str());
      break;
    }
  }
  return 0;
}

zuvfuzz::Seeds ZuvFuzzSeeds() {
  using media_test::Chunk;
  using media_test::Le16;
  using media_test::List;
  BmpSpec rgb;
  rgb.width = 3;
  rgb.height = 2;
  rgb.rows = {Bytes(9, 0x40), Bytes(9, 0xC0)};
  BmpSpec mapped;
  mapped.width = 4;
  mapped.height = 2;
  mapped.bits = 8;
  mapped.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  mapped.rows = {{0, 1, 2, 3}, {3, 2, 1, 0}};
  PngSpec palettePng;
  palettePng.width = 2;
  palettePng.height = 2;
  palettePng.colourType = 3;  // PNG_COLOR_TYPE_PALETTE
  palettePng.palette = {0xFF0000, 0x00FF00};
  palettePng.transparency = {0x80};
  palettePng.rows = {{0, 1}, {1, 0}};
  std::string abc(768, '\0');
  for (size_t i = 0; i < abc.size(); ++i) abc[i] = static_cast<char>(i * 7);
  const std::string font =
      List("RIFF", "FONT", Chunk("HEAD", Le16(3) + Le16(9)) + Chunk("WOAR", "woar") +
                               Chunk("ABC ", abc) + Chunk("BITM", "0123456789abcdef"));
  return {
      SeedOf("rgb.bmp", kBmp, MakeBmp(rgb)),
      SeedOf("mapped.bmp", kBmp, MakeBmp(mapped)),
      SeedOf("solid.png", kPng, sprite_test::SolidPng(5, 3, 0x204080)),
      SeedOf("palette.png", kPng, MakePng(palettePng)),
      SeedOf("grey.jpg", kJpeg, MakeJpeg(8, 8, 1, Bytes(64, 0x80))),
      SeedOf("colour.jpg", kJpeg, MakeJpeg(4, 2, 3, Bytes(24, 0x60))),
      SeedOf("walk.rlx", kRlx, sprite_test::Rlx({{0, 0, 8, 8}, {8, 0, 16, 8}}, 16, 8, 4, 4)),
      SeedOf("arrow.cur", kCursor,
             media_test::CursorFile(32, 32, 3, 5, media_test::AndOf, media_test::XorOf)),
      SeedOf("main.gbf", kFont, font),
  };
}
