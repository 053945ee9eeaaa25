// The TGA reader and loader: orientation, pixel formats, run-length
// packets across rows, colour maps and their palette, and damaged files:
// a table of malformed headers with their messages, every truncation of
// a few good files, and headers with bytes overwritten.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "IZuvmo.h"
#include "ZImageOperations.h"
#include "ZImageTestSupport.h"
#include "ZMField.h"
#include "ZMemoryArena.h"
#include "ZPalette.h"
#include "ZTgaLoader.h"
#include "ZTgaReader.h"
#include "ZuvLogCapture.h"

namespace {

// The fixture hands the TGA loader's class id to ImageLoaderTest, whose helpers (Load, Level0,
// StreamOver, m_loader) every test here uses.
class ZTgaLoaderTest : public ImageLoaderTest {
 protected:
  ZTgaLoaderTest() : ImageLoaderTest(CLSID_ZTgaLoader) {}
};

// Blue, green, red in the file; red, green, blue in the image.
const Bytes kFileRows24 = {3, 2, 1, 6, 5, 4,  /* row 0 */ 9, 8, 7, 12, 11, 10 /* row 1 */};
// The loaded image keeps the bottom row first. For a file stored bottom row first, only the bytes
// inside each pixel turn over: file bytes 3, 2, 1 become 1, 2, 3.
const Bytes kImageRows24 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

TEST_F(ZTgaLoaderTest, TrueColourRowsInEveryOrientation) {
  struct Row {
    const char* what;
    uint8_t descriptor;
    Bytes pixels;
  };
  // Each row stores the same picture in the order its descriptor bits call for: 0x20 means top row
  // first and 0x10 means right to left. All four must load to kImageRows24. For example, "right to
  // left" stores row 0 as 6,5,4 then 3,2,1, and reading it back right to left gives 1,2,3,4,5,6.
  const Row rows[] = {
      {"bottom row first", 0x00, kFileRows24},
      {"top row first", 0x20, {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}},
      {"right to left", 0x10, {6, 5, 4, 3, 2, 1, 12, 11, 10, 9, 8, 7}},
      {"top row first, right to left", 0x30, {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Tga tga;
    // Only the descriptor and the pixel bytes change from row to row; every other header field
    // keeps the Tga default.
    tga.descriptor = row.descriptor;
    tga.pixels = row.pixels;
    Held<ZImage> image = Load(tga.Build());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetFormat(), kImageFormat_R8G8B8);
    EXPECT_EQ(image->GetWidth(), 2);
    EXPECT_EQ(image->GetMipLevels(), 1);
    // A picture without alpha has flags 0; the 32-bit test shows the flag values 2 and 4.
    EXPECT_EQ(image->GetFlags(), 0);
    EXPECT_EQ(Level0(image), kImageRows24);
  }

  Tga bottomUp;
  bottomUp.pixels = kFileRows24;
  // The reader's flag turns the rows over.
  ZuvPtr<IZMemoryMappedStream> stream = StreamOver(bottomUp.Build());
  // The reader is called directly here. With the last argument true it hands back the rows top
  // first, so row 1 (9,8,7,…) leads. The bytes inside each pixel stay in file order (blue first),
  // unlike the loader's output.
  ZuvTgaImage* flipped = ZuvTgaRead(stream, "flipped", true);
  ASSERT_NE(flipped, nullptr);
  EXPECT_EQ(Bytes(flipped->pixels, flipped->pixels + 12),
            (Bytes{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));
  // An image from ZuvTgaRead is released with ZuvTgaFree.
  ZuvTgaFree(flipped);
}

TEST_F(ZTgaLoaderTest, ThirtyTwoBitFormatFollowsTheAlphaClass) {
  struct Row {
    uint8_t alpha0, alpha1;
    ImageFormat format;
    uint16_t flags;
    Bytes texels;
  };
  // The format and flags depend on the set of alphas. If all are 255, the picture loads as R8G8B8
  // and the alpha is dropped. Any alpha strictly between 0 and 255 (here 128) gives A8R8G8B8 with
  // flags 2. Alphas of only 0 and 255 give A8R8G8B8 with flags 4. Texels keep the alpha last after
  // blue and red swap.
  const Row rows[] = {
      {255, 255, kImageFormat_R8G8B8, 0, {1, 2, 3, 4, 5, 6}},
      {255, 128, kImageFormat_A8R8G8B8, 2, {1, 2, 3, 255, 4, 5, 6, 128}},
      {0, 255, kImageFormat_A8R8G8B8, 4, {1, 2, 3, 0, 4, 5, 6, 255}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.alpha1));
    Tga tga;
    tga.bits = 32;
    tga.width = 2;
    tga.height = 1;
    tga.pixels = {3, 2, 1, row.alpha0, 6, 5, 4, row.alpha1};
    Held<ZImage> image = Load(tga.Build());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetFormat(), row.format);
    EXPECT_EQ(image->GetFlags(), row.flags);
    EXPECT_EQ(Level0(image), row.texels);
  }
}

TEST_F(ZTgaLoaderTest, RunLengthPacketsRunAcrossRowEnds) {
  // 3 x 2 grey picture: a repeat packet of 5 (three pixels of row 0, two of
  // row 1), then a literal packet of 1.
  Tga grey;
  // Image type 11 is run-length grey, and it loads as A8.
  grey.imageType = 11;
  grey.bits = 8;
  grey.width = 3;
  grey.height = 2;
  // A packet byte with the high bit set repeats the next pixel (low bits + 1) times, so 0x80|4
  // gives five 42s. The packet byte 0 starts a literal of one pixel, 7. The run of five fills row
  // 0 (three pixels) and carries into row 1.
  grey.pixels = {0x80 | 4, 42, 0, 7};
  Held<ZImage> image = Load(grey.Build());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetFormat(), kImageFormat_A8);
  EXPECT_EQ(Level0(image), (Bytes{42, 42, 42, 42, 42, 7}));

  // Literal packets across a row end, 24-bit: 1 + 3 pixels of 2 x 2.
  Tga colour;
  // Image type 10 is run-length true colour, read with the default 2 x 2, 24-bit header.
  colour.imageType = 10;
  colour.pixels = {0, 3, 2, 1, 3, 6, 5, 4, 9, 8, 7, 12, 11, 10};
  image = Load(colour.Build());
  ASSERT_TRUE(image);
  EXPECT_EQ(Level0(image), kImageRows24);
}

// A valid run-length picture whose texels the "MField" arena cannot hold is
// refused by name and size; the next picture loads as ever.
TEST_F(ZTgaLoaderTest, APictureLargerThanTheArenaIsRefusedByNameAndSize) {
  Tga big;
  big.imageType = 10;
  big.width = 4096;
  // The height is one row more than the arena holds. For a capacity of 100000 bytes, it is 100000
  // / 12288 + 1 = 9 rows, which is 110592 texel bytes.
  big.height = static_cast<uint16_t>(ZuvGetMFieldArena().GetCapacity() / (4096 * 3) + 1);
  // Each row is 32 repeat packets of 128 pixels (0x80|127). 32 × 128 = 4096, so the file stays
  // four bytes per 128 pixels while the picture is large.
  for (uint32_t packet = 0; packet < 32u * big.height; ++packet)
    big.pixels.insert(big.pixels.end(), {0x80 | 127, 1, 2, 3});
  // The image is named before loading so that the refusal message can carry the name.
  Held<ZImage> image = Make<ZImage>();
  image->SetName(ZString("levels\\sea.tga"));
  ZuvLogCapture log;
  // Calling the loader directly shows the E_FAIL result. The two checks after it show the image is
  // left with no width and no data, not half filled.
  EXPECT_EQ(m_loader->Load(StreamOver(big.Build()), image), E_FAIL);
  EXPECT_EQ(image->GetWidth(), 0);
  EXPECT_EQ(image->m_Data.GetCount(), 0u);
  // The expected message gives width x height, then width × 3 × height bytes in parentheses.
  const std::string size = "4096 x " + std::to_string(big.height) + " (" +
                           std::to_string(4096u * 3 * big.height) + " bytes)";
  EXPECT_NE(log.Text().find("TGA: picture \"levels\\sea.tga\" of " + size + " refused"),
            std::string::npos)
      << log.Text();
  Tga small;
  small.pixels = kFileRows24;
  EXPECT_TRUE(Load(small.Build()));
}

// Index 8 has bit 3 set and index 16 has bit 4 set. Each one's palette entry holds the other's map
// entry. Indices 0 and 255 have both bits equal, so they keep their own entries. The pixel indices
// themselves load unchanged.
TEST_F(ZTgaLoaderTest, ColourMapBecomesThePaletteWithIndexBitsThreeAndFourExchanged) {
  Tga mapped;
  mapped.imageType = 1;
  mapped.colorMapType = 1;
  mapped.mapLength = 256;
  mapped.mapBits = 24;
  mapped.bits = 8;
  // Map entries are stored blue, green, red: blue is i and red is 255 − i.
  for (int i = 0; i < 256; ++i) mapped.map.insert(mapped.map.end(), {uint8_t(i), 0, uint8_t(255 - i)});
  mapped.pixels = {0, 8, 16, 255};
  Held<ZImage> image = Load(mapped.Build());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetFormat(), kImageFormat_P8);
  EXPECT_EQ(Level0(image), (Bytes{0, 8, 16, 255}));
  ZPalette* palette = image->GetPalette();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->GetIndexSize(), 8);
  EXPECT_EQ(palette->GetFormat(), kPaletteFormat_R8G8B8A8);
  // 256 entries of four bytes each: red, green, blue, alpha.
  ASSERT_EQ(palette->m_Data.GetCount(), 1024u);
  // The lambda captures palette by reference, so after palette is reassigned below it reads the
  // short map's palette.
  auto entry = [&](int i) { return Bytes(&palette->m_Data[i * 4], &palette->m_Data[i * 4] + 4); };
  // Map entry i is (red 255 - i, green 0, blue i) once blue and red swap.
  EXPECT_EQ(entry(8), (Bytes{255 - 16, 0, 16, 128}));
  // Palette entry 16 holds map entry 8, the exchange of bits 3 and 4. Every entry gets alpha 128.
  EXPECT_EQ(entry(16), (Bytes{255 - 8, 0, 8, 128}));
  EXPECT_EQ(entry(0), (Bytes{255, 0, 0, 128}));
  EXPECT_EQ(entry(255), (Bytes{0, 0, 255, 128}));

  // A short map starting at index 2: entries 0 and 1 and those past the
  // map are black; the file's entries sit at their own indices.
  Tga shortMap = mapped;
  // Map entries 2 and 3 have bits 3 and 4 both clear, so the exchange leaves them at 2 and 3. File
  // bytes 10,20,30 come out as 30,20,10.
  shortMap.mapFirst = 2;
  shortMap.mapLength = 2;
  shortMap.map = {10, 20, 30, 40, 50, 60};
  image = Load(shortMap.Build());
  ASSERT_TRUE(image);
  palette = image->GetPalette();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(entry(1), (Bytes{0, 0, 0, 128}));
  EXPECT_EQ(entry(2), (Bytes{30, 20, 10, 128}));
  EXPECT_EQ(entry(3), (Bytes{60, 50, 40, 128}));
  EXPECT_EQ(entry(200), (Bytes{0, 0, 0, 128}));
}

TEST_F(ZTgaLoaderTest, MalformedFilesFailWithTheirMessage) {
  struct Row {
    const char* what;
    Tga tga;
    const char* message;
  };
  // Each row starts from the good 2 x 2, 24-bit file and changes only what its lambda sets.
  auto with = [](auto change) {
    Tga t;
    t.pixels = kFileRows24;
    change(t);
    return t;
  };
  // EXPECT_STREQ compares the whole text, trailing newlines included. In these messages the name
  // appears as "TGA image", because the loads give no name.
  const Row rows[] = {
      {"16-bit true colour", with([](Tga& t) { t.bits = 16; }),
       "TGA: channel sizes other than 8 bits are unimplemented"},
      {"zero width", with([](Tga& t) { t.width = 0; }),
       "TGA: width, height, or bpp is zero in \"TGA image\""},
      {"zero bits", with([](Tga& t) { t.bits = 0; }),
       "TGA: width, height, or bpp is zero in \"TGA image\""},
      {"image type 7", with([](Tga& t) { t.imageType = 7; }), "TGA: unrecognized image type 7\n"},
      {"true colour with a map", with([](Tga& t) { t.colorMapType = 1; }),
       "TGA: non-indexed image has invalid color map type 1\n"},
      {"indexed without a map", with([](Tga& t) { t.imageType = 1; t.bits = 8; }),
       "TGA: indexed image has invalid color map type 0\n"},
      {"empty map",
       with([](Tga& t) { t.imageType = 1; t.bits = 8; t.colorMapType = 1; t.mapBits = 24; }),
       "TGA: invalid color map length 0"},
      {"16-bit map entries",
       with([](Tga& t) {
         t.imageType = 1; t.bits = 8; t.colorMapType = 1; t.mapLength = 1; t.mapBits = 16;
       }),
       "TGA: channel sizes other than 8 bits are unimplemented"},
      {"grey of 16 bits", with([](Tga& t) { t.imageType = 3; t.bits = 16; }),
       "TGA: channel sizes other than 8 bits are unimplemented"},
      {"map past the end",
       with([](Tga& t) {
         // The footer is left off so that the file really ends before the 9000 × 3 map bytes.
         t.imageType = 1; t.bits = 8; t.colorMapType = 1; t.mapLength = 9000; t.mapBits = 24;
         t.footer = false;
       }),
       "TGA: error reading colormap (ftell == 30)\n"},
      {"pixels cut short", with([](Tga& t) { t.height = 3; t.footer = false; }),
       "TGA: error reading (ftell == 18, width=2)\n"},
      {"large picture, small file", with([](Tga& t) { t.width = 8000; t.height = 8000; }),
       "TGA: error reading (ftell == 18, width=8000)\n"},
      {"too large", with([](Tga& t) { t.width = 65535; t.height = 65535; t.bits = 32; }),
       "TGA: image of 65535 x 65535 pixels is too large in \"TGA image\""},
      {"run-length data cut short",
       with([](Tga& t) { t.imageType = 10; t.pixels = {0x82, 1, 2, 3}; t.footer = false;
                         // The 18-byte header plus the 30-byte ID puts the packet at offset 48.
                         // The packet byte and one 3-byte pixel take the position to 52. Then the
                         // repeat of three pixels has no more input.
                         t.id = Bytes(30, 'i'); }),
       "TGA: error reading (ftell == 52, width=2)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_FALSE(Load(row.tga.Build()));
    EXPECT_STREQ(ZuvTgaGetLastError(), row.message);
  }

  // An ID length beyond the file's end.
  Bytes file = with([](Tga&) {}).Build();
  // Byte 0 of the header is the ID length. 200 points past the end of this small file.
  file[0] = 200;
  EXPECT_FALSE(Load(file));
  EXPECT_STREQ(ZuvTgaGetLastError(), "TGA: Cannot skip ID field in \"TGA image\"");
  // Fewer bytes than the footer.
  EXPECT_FALSE(Load(Bytes(20, 0)));
  EXPECT_STREQ(ZuvTgaGetLastError(), "TGA: Cannot read footer from \"TGA image\"");
  // A null stream and image are rejected as invalid arguments.
  EXPECT_EQ(m_loader->Load(nullptr, nullptr), E_INVALIDARG);
}

// Every prefix of a good file is refused cleanly; the whole file loads.
TEST_F(ZTgaLoaderTest, EveryTruncationIsRefused) {
  // The footer is left off in all three files. Every prefix is then missing some of the header,
  // map or pixel data.
  Tga plain;
  plain.width = 4;
  plain.height = 3;
  plain.footer = false;
  for (int i = 0; i < 36; ++i) plain.pixels.push_back(uint8_t(i));
  Tga rle;
  rle.imageType = 10;
  rle.bits = 32;
  rle.width = 4;
  rle.height = 3;
  rle.footer = false;
  // Four-byte pixels: a repeat of six (0x85), a literal of three (0x02, twelve bytes), then a
  // repeat of three (0x82). 6 + 3 + 3 = 12 pixels fill the 4 x 3 picture.
  rle.pixels = {0x85, 1, 2, 3, 4, 0x02, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0x82, 0, 0, 0, 0};
  Tga mapped;
  mapped.imageType = 9;
  mapped.colorMapType = 1;
  mapped.mapLength = 4;
  mapped.mapBits = 24;
  mapped.bits = 8;
  mapped.width = 4;
  mapped.height = 3;
  mapped.footer = false;
  mapped.map = Bytes(12, 0x55);
  // Image type 9 is run-length indexed. 0x8B repeats index 3 twelve times, and index 3 is the last
  // of the four map entries.
  mapped.pixels = {0x8B, 3};
  mapped.id = Bytes(10, 'n');
  for (const Tga* tga : {&plain, &rle, &mapped}) {
    const Bytes file = tga->Build();
    SCOPED_TRACE(file.size());
    ASSERT_TRUE(Load(file));
    // n runs from 0 to size − 1, so the empty file and every proper prefix are tried.
    for (size_t n = 0; n < file.size(); ++n)
      EXPECT_FALSE(Load(Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(n)))) << n;
  }
}

// Header bytes overwritten one at a time with a few values: each file
// either loads or is refused, and nothing reads or writes outside its
// buffers (the sanitizers watch).
TEST_F(ZTgaLoaderTest, OverwrittenHeaderBytesNeverCrash) {
  Tga mapped;
  mapped.imageType = 9;
  mapped.colorMapType = 1;
  mapped.mapLength = 2;
  mapped.mapBits = 24;
  mapped.bits = 8;
  mapped.width = 3;
  mapped.height = 2;
  mapped.map = Bytes(6, 9);
  // 0x81 repeats index 1 twice, and 0x03 is a literal of four indices. Together they fill the 3 x
  // 2 picture with indices inside the two-entry map.
  mapped.pixels = {0x81, 1, 0x03, 0, 1, 0, 1};
  const Bytes good = mapped.Build();
  ASSERT_TRUE(Load(good));
  int loaded = 0;
  // The range covers the 18-byte header, the 6 map bytes and the 7 pixel bytes of the good file.
  for (size_t at = 0; at < 18 + 6 + 7; ++at) {
    // The values are zero, one, both sides of the high bit, and all bits set.
    for (uint8_t value : {uint8_t{0}, uint8_t{1}, uint8_t{0x7F}, uint8_t{0x80}, uint8_t{0xFF}}) {
      Bytes file = good;
      file[at] = value;
      Held<ZImage> image = Load(file);
      if (!image) continue;
      ++loaded;
      ZuvImageLevel level;
      // Any file that loads must still give a readable level 0.
      EXPECT_TRUE(ZuvGetImageLevel(image, 0, &level)) << at;
    }
  }
  // At least one altered file must load, so the loop tests loading as well as refusal.
  EXPECT_GT(loaded, 0);
}

TEST_F(ZTgaLoaderTest, VerboseReaderTracesOnTheInfoLog) {
  Tga rle;
  rle.imageType = 10;
  // 0x83 repeats one pixel four times, which already fills the default 2 x 2 picture, so the
  // trailing 0 is extra input.
  rle.pixels = {0x83, 1, 2, 3, 0};  // one byte too many
  // The verbosity is a setting of the reader, not of this test. It is saved and put back so later
  // tests run at the level they found.
  const uint32_t previous = ZuvTgaGetVerbose();
  ZuvTgaSetVerbose(1);
  ZuvLogCapture log;
  EXPECT_TRUE(Load(rle.Build()));
  ZuvTgaSetVerbose(previous);
  const std::string& text = log.Text();
  for (const char* trace : {"TGA: found Original TGA", "TGA: vertical reversed",
                            "TGA: run-length encoded", "TGA: too much input data, ignoring extra..."})
    EXPECT_NE(text.find(trace), std::string::npos) << trace;
}

}  // namespace
