// The debug text overlay without a renderer: lines split at line ends and
// zero bytes with empty lines keeping their place, the font's cell table,
// the bounded Printf, the text stream, a frame that empties the buffer, the
// font and shape built from an image, and a missing image. The overlay
// drawn through the renderer is tested with the program's OpenGL tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "IZResourceManager.h"
#include "ZAttribute.h"
#include "ZImage.h"
#include "ZTextureStage.h"
#include "ZuvLogCapture.h"
#include "app/CreateByClassId.h"
#include "app/DebugTextOverlay.h"
#include "app/GameServices.h"

namespace {

// One printed line as the screen text object holds it; the defaulted == lets whole vectors be
// compared.
struct Item {
  std::string text;
  float x, y;
  uint16_t size;

  bool operator==(const Item&) const = default;
};

// Gathers the text object's parallel arrays (text, position, font size) entry by entry up to its
// item count.
std::vector<Item> Items(const ZScreenText* text) {
  std::vector<Item> items;
  for (uint32_t i = 0; i < text->GetItemCount(); ++i)
    items.push_back(Item{text->m_Text[i].GetText(), text->m_Position[i].x, text->m_Position[i].y,
                         text->m_FontSize[i]});
  return items;
}

ZuvPtr<ZScreenText> NewText() {
  ZuvPtr<IZTypedObject> object = CreateByClassId<IZTypedObject>(CLSID_ZScreenText, IID_IZTypedObject);
  // ZuvContainerOf turns the typed-object interface into the object that holds it; the static_cast
  // relies on the class id making a ZScreenText.
  return ZuvPtr<ZScreenText>(static_cast<ZScreenText*>(ZuvContainerOf(object.Get())));
}

TEST(DebugTextOverlay, LinesEndAtLineEndsAndZeroBytesAndEmptyLinesKeepTheirPlace) {
  const struct {
    // Built with its length, so the zero byte in "one\0two" survives in the string.
    std::string buffer;
    std::vector<Item> items;
  } cases[] = {
      {std::string("a\n\nb"), {{"a", 5, 10, 12}, {"b", 5, 34, 12}}},
      {std::string("one\0two", 7), {{"one", 5, 10, 12}, {"two", 5, 22, 12}}},
      {std::string("line\n"), {{"line", 5, 10, 12}}},
      {std::string("\n\n\nlast"), {{"last", 5, 46, 12}}},
      {std::string(""), {}},
      {std::string("\n"), {}},
  };
  const ZColor4f color(1.0f, 0.0f, 0.5f, 0.5f);
  // Traced with origin (5, 10) and size 12: each line moves down 12, empty lines included, so
  // "a\n\nb" puts b at 34 and "\n\n\nlast" puts last at 10 + 3 × 12 = 46; an empty line gets no
  // item, and a line end at the very end adds none.
  for (const auto& c : cases) {
    ZuvPtr<ZScreenText> text = NewText();
    ASSERT_TRUE(text);
    // The answer is the number of items added.
    const uint32_t printed = DebugTextOverlay::PrintLines(text.Get(), c.buffer.data(),
                                                          static_cast<uint32_t>(c.buffer.size()), ZVector2(5, 10), 12, color);
    EXPECT_EQ(printed, c.items.size());
    EXPECT_EQ(Items(text.Get()), c.items) << c.buffer;
    for (uint32_t i = 0; i < text->GetItemCount(); ++i) {
      // Every item gets the color given; green is not checked.
      EXPECT_EQ(text->m_Color[i].r, 1.0f);
      EXPECT_EQ(text->m_Color[i].b, 0.5f);
      EXPECT_EQ(text->m_Color[i].a, 0.5f);
    }
  }
}

TEST(DebugTextOverlay, TheFontHasACellOf16PixelsPerCharacterRowByRowFromTheTop) {
  ZuvPtr<IZTypedObject> object = CreateByClassId<IZTypedObject>(CLSID_ZTexFont, IID_IZTypedObject);
  ZuvPtr<ZTexFont> font(static_cast<ZTexFont*>(ZuvContainerOf(object.Get())));
  ASSERT_TRUE(font);
  // Traced: 256 by 256 with 16-pixel cells gives 16 by 16 cells of 0.0625; character 65 is 4 × 16
  // + 1, row 4 column 1, so u is 0.0625 and v, the bottom of its cell counted from the image's
  // bottom, is 1 − 5 × 0.0625. A 40-pixel side holds 2 whole cells, giving 4 characters of 16 / 40
  // = 0.4; 8 pixels across hold none.
  const struct {
    uint32_t width, height, count;
    uint32_t character;
    float u, v, du, dv;
  } cases[] = {
      {256, 256, 256, 65, 1 * 0.0625f, 1 - 5 * 0.0625f, 0.0625f, 0.0625f},  // row 4, column 1
      {256, 256, 256, 0, 0.0f, 1 - 0.0625f, 0.0625f, 0.0625f},
      {256, 256, 256, 255, 15 * 0.0625f, 0.0f, 0.0625f, 0.0625f},
      {128, 64, 32, 9, 0.125f, 0.5f, 0.125f, 0.25f},  // 8 columns: row 1, column 1
      {40, 40, 4, 3, 0.4f, 1 - 2 * 0.4f, 0.4f, 0.4f},  // whole cells only
      {8, 256, 0, 0, 0, 0, 0, 0},                      // no whole cell across
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(DebugTextOverlay::LayOutFont(font.Get(), c.width, c.height), c.count);
    // The same font is laid out again per case, so the tables must take the new count, not keep
    // the last case's entries.
    ASSERT_EQ(font->m_CharCoords.GetCount(), c.count);
    ASSERT_EQ(font->m_CharSizes.GetCount(), c.count);
    // With no cells there is no character to look at.
    if (c.count == 0) continue;
    EXPECT_FLOAT_EQ(font->m_CharCoords[c.character].x, c.u);
    EXPECT_FLOAT_EQ(font->m_CharCoords[c.character].y, c.v);
    EXPECT_FLOAT_EQ(font->m_CharSizes[c.character].x, c.du);
    EXPECT_FLOAT_EQ(font->m_CharSizes[c.character].y, c.dv);
  }
}

TEST(DebugTextOverlay, PrintfAndTheStreamFillTheBufferAndAFrameEmptiesIt) {
  DebugTextOverlay overlay;
  EXPECT_EQ(overlay.GetBufferedSize(), 0u);
  overlay.Printf("%s %d\n", "lives", 3);
  // "lives 3\n" is 8 characters.
  EXPECT_EQ(overlay.GetBufferedSize(), 8u);
  // One call writes at most 1023 characters.
  const std::string longText(3000, 'x');
  overlay.Printf("%s", longText.c_str());
  EXPECT_EQ(overlay.GetBufferedSize(), 8u + 1023u);

  ZTextStream stream;
  stream.SetWidth(9);
  stream.SetPrecision(1);
  stream.SetRadix(16);
  // Had the width, precision and radix been kept, 255 would have come out in hexadecimal padded to
  // 9, not as the 3 characters counted here.
  overlay.GetTextStream(stream) << 255 << " " << 1.5f << "\n";
  EXPECT_EQ(overlay.GetBufferedSize(), 8u + 1023u + 13u) << "\"255 1.500000\\n\": formatting reset";

  // Without a font the text is collected and still thrown away each frame.
  overlay.Draw(nullptr);
  EXPECT_EQ(overlay.GetBufferedSize(), 0u);
  overlay.Printf("again");
  overlay.Clear();
  EXPECT_EQ(overlay.GetBufferedSize(), 0u);
  // Drawing an empty buffer leaves it empty.
  overlay.Draw(nullptr);
  EXPECT_EQ(overlay.GetBufferedSize(), 0u);
}

TEST(DebugTextOverlay, TheProgramsStreamIsCutOffWhenTheOverlayGoesFirst) {
  ZTextStream stream;
  {
    DebugTextOverlay overlay;
    // Binds the stream to this overlay's buffer.
    overlay.GetTextStream(stream);
    // Set the way the program sets it, so the overlay's destructor meets the global as in the
    // game.
    g_DebugTextStream = &stream;
    stream << "written\n";
    EXPECT_EQ(overlay.GetBufferedSize(), 8u);
  }
  // The destroyed overlay leaves the stream without an output, so the write below has nothing to
  // reach.
  EXPECT_EQ(stream.GetOutStream(), nullptr);
  stream << "dropped\n";
  // Cleared so later tests do not see a pointer to this local stream.
  g_DebugTextStream = nullptr;
}

TEST(DebugTextOverlay, TheFontAndTheShapeAreBuiltFromTheImage) {
  ZuvPtr<IZResourceManager> resources =
      CreateByClassId<IZResourceManager>(CLSID_ZResourceManager, IID_IZResourceManager);
  ASSERT_TRUE(resources);
  ZuvPtr<IZTypedObject> object = CreateByClassId<IZTypedObject>(CLSID_ZImage, IID_IZTypedObject);
  ZuvPtr<ZImage> image(static_cast<ZImage*>(ZuvContainerOf(object.Get())));
  // A blank 256 by 256 image is made in memory and registered under the name LoadFont is given
  // next.
  image->SetFormat(kImageFormat_A8R8G8B8);
  image->SetWidth(256);
  image->SetHeight(256);
  ASSERT_EQ(image->Initialize(), S_OK);
  ASSERT_EQ(resources->AddImage("ZEF\\overlaytest.tga", image.Get()), S_OK);

  DebugTextOverlay overlay;
  ASSERT_TRUE(overlay.LoadFont("ZEF\\overlaytest.tga"));
  ZShape* shape = overlay.GetShape();
  ASSERT_NE(shape, nullptr);
  EXPECT_STREQ(shape->GetName().GetText(), "Debug Text");
  // The shape draws the overlay's own text object.
  EXPECT_EQ(shape->GetGeometry(), overlay.GetText());
  ZTexFont* font = overlay.GetFont();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->m_CharCoords.GetCount(), 256u);
  // The same cell as character 65 in the layout test: 0.0625 across, 1 − 5 × 0.0625 up.
  EXPECT_FLOAT_EQ(font->m_CharCoords[65].x, 0.0625f);
  EXPECT_FLOAT_EQ(font->m_CharCoords[65].y, 0.6875f);
  ASSERT_EQ(font->m_TextureStages.GetCount(), 1u);
  // The cast relies on the one stage being a texture map.
  auto* map = static_cast<ZOglTextureMap*>(font->m_TextureStages[0]);
  EXPECT_EQ(map->GetTexture(), image.Get());
  EXPECT_TRUE(map->GetEnable());
  EXPECT_EQ(map->GetBlend(), kOglBlendModulate);

  // The five attributes are read by index, so their order is part of what is checked.
  ASSERT_EQ(font->m_Attributes.GetCount(), 5u);
  auto* depth = static_cast<ZDepthTest*>(font->m_Attributes[0]);
  auto* lighting = static_cast<ZLightingEnable*>(font->m_Attributes[1]);
  auto* alpha = static_cast<ZAlphaTest*>(font->m_Attributes[2]);
  auto* blend = static_cast<ZBlendModeGL*>(font->m_Attributes[3]);
  auto* cull = static_cast<ZCullFace*>(font->m_Attributes[4]);
  EXPECT_EQ(depth->GetClass(), &ZDepthTest::c_class);
  EXPECT_EQ(depth->GetCompareFunction(), kCompareFunctionLess);
  EXPECT_TRUE(depth->GetEnable());
  EXPECT_EQ(lighting->GetClass(), &ZLightingEnable::c_class);
  EXPECT_FALSE(lighting->GetEnable());
  EXPECT_EQ(alpha->GetClass(), &ZAlphaTest::c_class);
  EXPECT_EQ(alpha->GetCompareFunction(), kCompareFunctionGreater);
  // With a greater-than test at 0.05, texels of alpha 0.05 or less are not drawn.
  EXPECT_FLOAT_EQ(alpha->GetRefValue(), 0.05f);
  EXPECT_TRUE(alpha->GetEnable());
  EXPECT_EQ(blend->GetClass(), &ZBlendModeGL::c_class);
  EXPECT_EQ(blend->GetSourceFactor(), kBlendFactorSrcAlpha);
  EXPECT_EQ(blend->GetDestFactor(), kBlendFactorOneMinusSrcAlpha);
  EXPECT_EQ(blend->GetFlags() & kContainerFlagShared, 0) << "the blend mode alone is not shared";
  EXPECT_EQ(cull->GetClass(), &ZCullFace::c_class);
  EXPECT_EQ(cull->GetCullMode(), kCullModeOff);
  resources->Collect();
}

TEST(DebugTextOverlay, AMissingFontImageIsLoggedAndTheTextStillGoesAway) {
  ZuvLogCapture log;
  DebugTextOverlay overlay;
  EXPECT_FALSE(overlay.LoadFont("ZEF\\no-such-font.tga"));
  bool logged = false;
  for (const std::string& line : log.Lines())
    logged = logged || line == "***Error   : *** Failed to load debug font bitmap : ZEF\\no-such-font.tga";
  EXPECT_TRUE(logged);
  EXPECT_EQ(overlay.GetFont(), nullptr);
  overlay.Printf("text\n");
  // Without a font, Draw still empties the buffer.
  overlay.Draw(nullptr);
  EXPECT_EQ(overlay.GetBufferedSize(), 0u);
}

}  // namespace
