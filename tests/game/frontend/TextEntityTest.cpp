// The text entity: its characters, the sprites it creates for them, their
// layout as the resource manager's double records it, and what changes
// make it lay out again.
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "ZuvLogCapture.h"
#include "frontend/Fonts.h"
#include "frontend/TextEntity.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint32_t kLatinFace = 0x02020006, kLatinOutline = 0x02020007;
constexpr uint32_t kKanaFace = 0x02020024, kKanaOutline = 0x02020025;
const uint8_t kRed[4] = {255, 0, 0, 128};
const uint8_t kBlue[4] = {0, 0, 255, 255};

// Pairs are stored row by row, left glyph then right glyph, as int8_t, so the values passed here
// must fit in −128..127.
void SetPair(FontKerningTable& table, int left, int right, int value) {
  table.pairs[left * table.glyphCount + right] = static_cast<int8_t>(value);
}

// Returns an empty string when the vectors agree within 1e-3. Otherwise it returns both vectors as
// text, so EXPECT_EQ prints the mismatch.
std::string Near(const ZVector3& actual, const ZVector3& expected) {
  if (actual.IsAlmostEqual(expected, 1e-3f)) return "";
  return "(" + std::to_string(actual.x) + ", " + std::to_string(actual.y) + ", " +
         std::to_string(actual.z) + ") is not (" + std::to_string(expected.x) + ", " +
         std::to_string(expected.y) + ", " + std::to_string(expected.z) + ")";
}
#define EXPECT_VECTOR(actual, expected) EXPECT_EQ(Near(actual, expected), "")

class TextEntityTest : public GameWorldTest {
 protected:
  // The fonts are set up and their kerning is all zero; each test sets the
  // values it lays out with.
  void SetUp() override {
    // Every test starts from initialised fonts whose tables were cleared.
    InitFonts();
    g_FontKerning.Clear();
    g_KanaFontKerning.Clear();
  }

  // Creates an empty text through the world's factory, so it goes through the same creation path
  // as any entity of this type id.
  TextEntity* MakeText() { return world.Create<TextEntity>(TextEntity::kTypeId); }
  // Defaults match those of the SetText call used by most tests: font 0 and spacing 1.0.
  TextEntity* MakeText(const char* text, int font = 0, float spacing = 1.0f) {
    TextEntity* entity = MakeText();
    entity->SetText(text, font, spacing);
    return entity;
  }
  // Looks up what the fake resource manager recorded for a handle; positions, scales, colours and
  // visibility are checked there rather than on the entity.
  const FakeGraphicalResources::Instance& Instance(int32_t handle) {
    return graphics.Get(handle);
  }
  // Where the face glyph (or, without one, the face accent) of character
  // i stands.
  ZVector3 GlyphAt(TextEntity* text, size_t i) {
    return Instance(text->GetFaceGlyphs()[i]).position;
  }
  ZVector3 AccentAt(TextEntity* text, size_t i) {
    return Instance(text->GetFaceAccents()[i]).position;
  }
  // Keeps only the manager's log lines about a resource it could not find. Tests expect none
  // whenever every sheet they ask for exists.
  std::vector<std::string> NotFoundLines() {
    std::vector<std::string> lines;
    for (const std::string& line : graphics.LogLines()) {
      if (line.find("not found") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  // A reference to the world's fake manager, so tests can write graphics.X.
  FakeGraphicalResources& graphics = world.graphics;
};

TEST_F(TextEntityTest, BothTypeIdsMakeATextWithItsDefaults) {
  // The fonts are reset after SetUp initialised them, so the first Create in the loop is what sets
  // them up again.
  ResetFonts();
  graphics.ClearCalls();
  // Both type ids must give the same defaults. The SetBin count below covers both creations
  // together.
  for (int type : {TextEntity::kTypeId, TextEntity::kPopupTypeId}) {
    auto* text = world.Create<TextEntity>(type);
    ASSERT_NE(text, nullptr) << type;
    EXPECT_TRUE(AreFontsInitialised());  // the first text sets the fonts up
    EXPECT_STREQ(text->GetName(), "Text Entity");
    EXPECT_EQ(text->GetPosition(), ZVector3(0, 0, 10));
    EXPECT_EQ(text->GetRotation(), ZVector3(0, 0, 0));
    EXPECT_EQ(text->GetScale(), ZVector3(1, 1, 1));
    EXPECT_EQ(text->GetCollisionShape().GetKind(), kShapeNone);
    EXPECT_EQ(text->GetAlignment(), TextEntity::kAlignLeft);
    EXPECT_EQ(text->GetText(), "");
    EXPECT_EQ(text->GetCharacterCount(), 0u);
    EXPECT_FALSE(text->IsLayoutDirty());
    EXPECT_EQ(text->GetLetterSpacing(), 1.0f);
    EXPECT_EQ(text->GetWidth(), 0);
    EXPECT_EQ(text->GetHeight(), 32);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->GetColour()), 4),
              std::string("\xff\xff\xff\xff", 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->GetSecondColour()), 4),
              std::string("\0\0\0\xff", 4));
  }
  EXPECT_EQ(graphics.CallsOf("SetBin").size(), 8u);  // once per run
  EXPECT_EQ(graphics.LiveCount(), 0u);
}

TEST_F(TextEntityTest, ItStoresWhatItIsGivenAndPrintFGoesThroughSetText) {
  struct Recording : TextEntity {
    std::vector<std::string> texts;
    void SetText(const char* text, int font, float spacing) override {
      texts.push_back(text);
      TextEntity::SetText(text, font, spacing);
    }
  };
  // Replaces the factory for this type id while the creator is in scope, so Create returns a
  // Recording. This shows whether PrintF reaches the virtual SetText.
  ScopedEntityCreator creator(TextEntity::kTypeId, [](int) -> BaseEntity* {
    return new Recording();
  });
  auto* text = world.Create<Recording>(TextEntity::kTypeId);
  text->SetText("Hello", 2, 1.5f);
  EXPECT_EQ(text->GetFont(), 2);
  EXPECT_EQ(text->GetLetterSpacing(), 1.5f);
  // The static PrintF goes through SetText with font 0 and spacing 1.0. It overwrites the 2 and
  // 1.5 given above, as the following expectations show.
  TextEntity::PrintF(text, "%d", 42);
  EXPECT_EQ(text->texts, (std::vector<std::string>{"Hello", "42"}));
  EXPECT_EQ(text->GetText(), "42");
  EXPECT_EQ(text->GetCharacterCount(), 2u);
  EXPECT_EQ(text->GetFont(), 0);
  EXPECT_EQ(text->GetLetterSpacing(), 1.0f);
  text->PrintF("%s-%u", "x", 7u);  // the member form
  EXPECT_EQ(text->GetText(), "x-7");
  text->SetAlignment(TextEntity::kAlignCentre);
  // kAlignCentre has the value 2.
  EXPECT_EQ(text->GetAlignment(), 2);
  text->SetColour(kRed);
  text->SetSecondColour(kBlue);
  EXPECT_EQ(text->GetColour()[3], 128);
  EXPECT_EQ(text->GetSecondColour()[2], 255);
  text->SetScale(2, 3, 4);
  EXPECT_EQ(text->GetScale(), ZVector3(2, 3, 4));
  text->SetScale(ZVector3(5, 6, 7));
  EXPECT_EQ(text->GetScale(), ZVector3(5, 6, 7));
}

// The formatted result keeps at most 127 bytes. A cut that would split a multi-byte sequence backs
// off to its start. For example, 150 two-byte sequences (300 bytes) keep 63 of them, 126 bytes. A
// leading "x" keeps 1 + 63 × 2 = 127. Three-byte sequences keep 42 × 3 = 126, and "xx" before them
// keeps 2 + 41 × 3 = 125, since 2 + 42 × 3 = 128 is too long.
TEST_F(TextEntityTest, PrintFCutsALongResultAtACharacterBoundary) {
  struct Case {
    std::string formatted;
    size_t kept;
  } cases[] = {
      {std::string(300, 'x'), 127},
      {"x" + [] { std::string s; for (int i = 0; i < 150; ++i) s += "\xC3\xA9"; return s; }(),
       127},
      {[] { std::string s; for (int i = 0; i < 150; ++i) s += "\xC3\xA9"; return s; }(), 126},
      {[] { std::string s; for (int i = 0; i < 100; ++i) s += "\xE3\x81\x82"; return s; }(), 126},
      {"xx" + [] { std::string s; for (int i = 0; i < 100; ++i) s += "\xE3\x81\x82"; return s; }(),
       125},
  };
  TextEntity* text = MakeText();
  for (const Case& c : cases) {
    TextEntity::PrintF(text, "%s", c.formatted.c_str());
    EXPECT_EQ(text->GetText(), c.formatted.substr(0, c.kept)) << c.formatted.size();
  }
}

TEST_F(TextEntityTest, ASpaceAdvancesOneCellAndTheNextLetterNothing) {
  // Only the width of glyph 0 is set. With scale x 2 it puts the first glyph 20 / 2 × 2 = 10 right
  // of the position x of 10, at 30.
  g_FontKerning.widths[0] = 20;
  TextEntity* text = MakeText();
  text->SetPosition(10, 20, 5);
  text->SetScale(2, 1, 1);
  text->SetText("A A", 0, 1.0f);
  EXPECT_EQ(text->GetCharacterCount(), 3u);
  // The step from A into the space is one 32-unit cell, and the step from the space to the next A
  // is 0. The width is therefore 32, unscaled. The glyph positions use it scaled: 30 + 32 × 2 =
  // 94.
  EXPECT_EQ(text->GetWidth(), 32);
  // The space has no sprite.
  EXPECT_EQ(text->GetFaceGlyphs()[1], -1);
  // Glyph index 64 is what the space maps to. Only the two letters get sprites, a face and an
  // outline each, which makes four live instances.
  EXPECT_EQ(text->GetGlyphIndices(), (std::vector<uint8_t>{0, 64, 0}));
  EXPECT_EQ(graphics.LiveCount(), 4u);
  // Left alignment moves by half the first glyph's width.
  EXPECT_VECTOR(GlyphAt(text, 0), ZVector3(30, 20, 5));
  EXPECT_VECTOR(GlyphAt(text, 2), ZVector3(30 + 32 * 2, 20, 5));
  for (size_t i : {0u, 2u}) {
    const auto& face = Instance(text->GetFaceGlyphs()[i]);
    const auto& outline = Instance(text->GetOutlineGlyphs()[i]);
    EXPECT_EQ(face.resourceId, kLatinFace);
    EXPECT_EQ(outline.resourceId, kLatinOutline);
    EXPECT_EQ(face.frame, 0);
    EXPECT_EQ(outline.frame, 0);
    EXPECT_EQ(outline.position, face.position);
    EXPECT_EQ(face.scale, ZVector3(2, 1, 1));
    EXPECT_EQ(outline.scale, ZVector3(2, 1, 1));
    EXPECT_EQ(face.colour, (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(outline.colour, (std::array<uint8_t, 4>{0, 0, 0, 255}));
  }
}

TEST_F(TextEntityTest, AlignmentsMoveTheTextByTheirOffsets) {
  // A single pair of 20 gives "AB" a width of 20. The offsets below are then: left, half of the
  // first width × scale = 10 × 2 × 0.5 = 10; right, −(width + half the last width) × scale = −(20
  // − 7) × 2 = −26; centre, −(width × scale × 0.5) = −20.
  SetPair(g_FontKerning, 0, 1, 20);
  g_FontKerning.widths[0] = 10;
  g_FontKerning.widths[1] = -15;  // half of it is -7, truncated toward zero
  struct Case {
    int alignment;
    float firstX;
  } cases[] = {
      {TextEntity::kAlignLeft, 10 * 2 * 0.5f},
      {TextEntity::kAlignRight, -(20 + -7) * 2.0f},
      {TextEntity::kAlignCentre, -(20 * 2 * 0.5f)},
      {5, 0},
      {-1, 0},
  };
  TextEntity* text = MakeText();
  text->SetScale(2, 1, 1);
  text->SetText("AB", 0, 1.0f);
  EXPECT_EQ(text->GetWidth(), 20);
  for (const Case& c : cases) {
    text->SetAlignment(c.alignment);
    // The alignment change is only laid out on the next step, so each case steps the world before
    // reading the sprites.
    world.Step(16);
    EXPECT_VECTOR(GlyphAt(text, 0), ZVector3(c.firstX, 0, 10)) << c.alignment;
    // The second glyph is always one scaled advance, 20 × 2 = 40, after the first, whatever the
    // alignment.
    EXPECT_VECTOR(GlyphAt(text, 1), ZVector3(c.firstX + 40, 0, 10)) << c.alignment;
  }
  // A space at either end reads a width of 0; it advances nothing after
  // it.
  text->SetAlignment(TextEntity::kAlignLeft);
  text->SetText(" A", 0, 1.0f);
  EXPECT_VECTOR(GlyphAt(text, 1), ZVector3(0, 0, 10));
  text->SetAlignment(TextEntity::kAlignRight);
  text->SetText("A ", 0, 1.0f);
  world.Step(16);
  // Right alignment of "A ": the advance into the space is one cell, 32, and the trailing space's
  // width is 0. That gives −(32 + 0) × 2 = −64.
  EXPECT_VECTOR(GlyphAt(text, 0), ZVector3(-64, 0, 10));
}

TEST_F(TextEntityTest, ATurnedTextLaysItsGlyphsAlongItsOwnAxes) {
  // The advance of 30 is applied along the turned x axis (0, −1, 0), so the second glyph ends at y
  // 50 − 30 = 20. The first glyph has no offset because widths are all zero.
  SetPair(g_FontKerning, 0, 2, 30);
  TextEntity* text = MakeText();
  text->SetPosition(100, 50, 0);
  text->SetRotation(0, 0, kPi / 2);
  text->SetText("AC", 0, 1.0f);
  // The sprites' x axis, as the manager reads a sprite back, is (0, -1, 0)
  // after a quarter turn; y is (1, 0, 0).
  EXPECT_VECTOR(GlyphAt(text, 0), ZVector3(100, 50, 0));
  EXPECT_VECTOR(GlyphAt(text, 1), ZVector3(100, 20, 0));
  for (size_t i = 0; i < 2; ++i) {
    // Each sprite, the outline as well as the face, carries the entity's rotation.
    EXPECT_EQ(Instance(text->GetFaceGlyphs()[i]).rotation, ZVector3(0, 0, kPi / 2));
    EXPECT_EQ(Instance(text->GetOutlineGlyphs()[i]).rotation, ZVector3(0, 0, kPi / 2));
  }
  // An accent's upward offset follows the turned y axis: the ring of "å"
  // is 0.15 of a cell along it.
  text->SetText("\xC3\xA5", 0, 1.0f);
  EXPECT_VECTOR(AccentAt(text, 0), ZVector3(100 + 0.15f * 32, 50, 0));
}

// The advance between two characters is the largest pair among their glyphs and accents, times the
// letter spacing, times the x scale. GetWidth is the unscaled sum, truncated to an int.
TEST_F(TextEntityTest, TheAdvanceIsTheLargestPairTimesSpacingAndScale) {
  SetPair(g_FontKerning, 4, 0, 10);   // e, A
  SetPair(g_FontKerning, 54, 0, 18);  // acute, A
  SetPair(g_FontKerning, 49, 0, 12);  // the apostrophe's accent, A
  SetPair(g_FontKerning, 0, 50, 9);   // A, the colon's glyph
  SetPair(g_FontKerning, 0, 1, -4);
  // These four pairs cover every glyph/accent combination of two accented e's. The largest of −4,
  // −6, −5 and −8 is −4, so the advance is −4.
  SetPair(g_FontKerning, 4, 4, -4);  // e, e
  SetPair(g_FontKerning, 4, 54, -6);
  SetPair(g_FontKerning, 54, 4, -5);
  SetPair(g_FontKerning, 54, 54, -8);
  struct Case {
    const char* text;
    float spacing;
    float secondX;
    int width;
  } cases[] = {
      {"\xC3\xA9" "A", 1.0f, 18, 18},  // the accent's pair is larger
      {"'A", 1.0f, 12, 12},            // spaced by its accent alone
      {"A:", 1.0f, 9, 9},
      // A letter without an accent pairs 0 with the other's glyph, so
      // the largest pair is at least 0; two accented letters can be closer.
      {"AB", 1.0f, 0, 0},
      {"\xC3\xA9\xC3\xA9", 1.0f, -4, -4},
      {"\xC3\xA9" "A", 1.5f, 27, 27},
      {"\xC3\xA9" "A", 1.3f, 23.4f, 23},  // the width is truncated
  };
  for (const Case& c : cases) {
    TextEntity* text = MakeText(c.text, 0, c.spacing);
    EXPECT_EQ(text->GetWidth(), c.width) << c.text << " " << c.spacing;
    // A character with no glyph sprite (the apostrophe) is found through its face accent instead.
    const int32_t second = text->GetFaceGlyphs()[1] != -1 ? text->GetFaceGlyphs()[1]
                                                          : text->GetFaceAccents()[1];
    EXPECT_NEAR(Instance(second).position.x, c.secondX, 1e-3f) << c.text << " " << c.spacing;
    // The scale multiplies the advance too.
    text->SetScale(2, 1, 1);
    // The scale change only marks the layout dirty; the step lays it out again.
    world.Step(16);
    EXPECT_NEAR(Instance(second).position.x, c.secondX * 2, 1e-3f) << c.text << " " << c.spacing;
  }
}

TEST_F(TextEntityTest, AnAccentedLetterIsFourSpritesPlacedByItsRecordAndAccentOffsets) {
  struct Case {
    const char* text;
    uint8_t glyph, accent;
    ZVector3 glyphAt, glyphScale, accentAt, accentScale;
  } cases[] = {
      // a with ogonek: the placement moves the accent by (0.35, 0.05) cells,
      // the ogonek's own offset by (0, -0.1); scale (2, 3, 1).
      {"\xC4\x85", 0, 60, ZVector3(0, 0, 0), ZVector3(2, 3, 1),
       ZVector3(0.35f * 2 * 32, (0.05f - 0.1f) * 3 * 32, 0), ZVector3(2, 3, 1)},
      // The section sign: both drawn at 0.6 and raised 0.3 cells, the accent
      // 0.3 cells right.
      {"\xC2\xA7", 19, 12, ZVector3(0, 0.3f * 3 * 32, 0), ZVector3(1.2f, 1.8f, 1),
       ZVector3(0.3f * 2 * 32, 0.3f * 3 * 32, 0), ZVector3(1.2f, 1.8f, 1)},
      // No list maps U+263A: "#" with a "#" half a cell higher.
      {"\xE2\x98\xBA", 38, 38, ZVector3(0, 0, 0), ZVector3(2, 3, 1),
       ZVector3(0, 0.5f * 3 * 32, 0), ZVector3(2, 3, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextEntity* text = MakeText();
    text->SetPosition(0, 0, 0);
    text->SetScale(2, 3, 1);
    text->SetColour(kRed);
    text->SetSecondColour(kBlue);
    // Counted relative to before, because each case leaves its earlier texts alive in the world.
    const size_t before = graphics.LiveCount();
    text->SetText(c.text, 0, 1.0f);
    // An accented character is four sprites: glyph and accent, each as a face and an outline.
    EXPECT_EQ(graphics.LiveCount(), before + 4);
    const auto& face = Instance(text->GetFaceGlyphs()[0]);
    const auto& outline = Instance(text->GetOutlineGlyphs()[0]);
    const auto& faceAccent = Instance(text->GetFaceAccents()[0]);
    const auto& outlineAccent = Instance(text->GetOutlineAccents()[0]);
    // The unary plus promotes the uint8_t glyph numbers to int so the pairs compare with the
    // frames.
    EXPECT_EQ(std::make_pair(face.resourceId, face.frame), std::make_pair(kLatinFace, +c.glyph));
    EXPECT_EQ(std::make_pair(outline.resourceId, outline.frame),
              std::make_pair(kLatinOutline, +c.glyph));
    EXPECT_EQ(std::make_pair(faceAccent.resourceId, faceAccent.frame),
              std::make_pair(kLatinFace, +c.accent));
    EXPECT_EQ(std::make_pair(outlineAccent.resourceId, outlineAccent.frame),
              std::make_pair(kLatinOutline, +c.accent));
    EXPECT_VECTOR(face.position, c.glyphAt);
    EXPECT_VECTOR(face.scale, c.glyphScale);
    EXPECT_VECTOR(faceAccent.position, c.accentAt);
    EXPECT_VECTOR(faceAccent.scale, c.accentScale);
    // Outlines share the position of their face sprite. The accent's scale matches its face's too,
    // while its colours come from the two colours set above.
    EXPECT_EQ(outline.position, face.position);
    EXPECT_EQ(outlineAccent.position, faceAccent.position);
    EXPECT_EQ(outlineAccent.scale, faceAccent.scale);
    // The face accent takes the first colour with its alpha of 128, and the outline accent takes
    // the second colour.
    EXPECT_EQ(faceAccent.colour, (std::array<uint8_t, 4>{255, 0, 0, 128}));
    EXPECT_EQ(outlineAccent.colour, (std::array<uint8_t, 4>{0, 0, 255, 255}));
  }
}

TEST_F(TextEntityTest, AnApostropheIsDrawnByItsAccentAlone) {
  // The apostrophe has only accent sprites, so the two live instances are its face and outline
  // accent.
  TextEntity* text = MakeText("'", 0, 1.0f);
  EXPECT_EQ(text->GetFaceGlyphs()[0], -1);
  EXPECT_EQ(text->GetOutlineGlyphs()[0], -1);
  EXPECT_EQ(graphics.LiveCount(), 2u);
  EXPECT_EQ(Instance(text->GetFaceAccents()[0]).frame, 49);
  // The comma's accent offset raises it 0.4 of a cell; it is the layout's
  // axis sprite.
  EXPECT_VECTOR(AccentAt(text, 0), ZVector3(0, 0.4f * 32, 10));
  // The layout still runs and clears the dirty flag with no glyph sprite present, because an
  // accent sprite can serve as the axis.
  EXPECT_FALSE(text->IsLayoutDirty());
  // Exactly one SetRotation call is expected for this one-character text.
  EXPECT_EQ(graphics.CallsOf("SetRotation").size(), 1u);
}

TEST_F(TextEntityTest, KanaAreDrawnFromThePage4SheetsAndSpacedByTheSecondTable) {
  // Hiragana a (41), katakana me (64) and a (91), katakana ga (86 with the
  // voicing mark 46).
  SetPair(g_KanaFontKerning, 41, 64, 25);
  SetPair(g_KanaFontKerning, 64, 91, 27);
  SetPair(g_KanaFontKerning, 91, 86, 10);
  SetPair(g_KanaFontKerning, 91, 46, 14);
  g_KanaFontKerning.widths[41] = 30;
  // The first kana's width of 30 gives a left offset of 15. The advances then add 25, 27 and
  // max(10, 14) = 14, giving x 40, 67 and 81. The width is 25 + 27 + 14 = 66.
  TextEntity* text = MakeText("\xE3\x81\x82\xE3\x83\xA1\xE3\x82\xA2\xE3\x82\xAC", 0, 1.0f);
  text->SetPosition(0, 0, 0);
  world.Step(16);
  EXPECT_EQ(text->GetCharacterCount(), 4u);
  EXPECT_EQ(text->GetGlyphIndices(), (std::vector<uint8_t>{41, 64, 91, 86}));
  const float x[] = {15, 40, 67, 81};
  const int frames[] = {41, 64, 91, 86};
  for (size_t i = 0; i < 4; ++i) {
    const auto& face = Instance(text->GetFaceGlyphs()[i]);
    EXPECT_EQ(face.resourceId, kKanaFace) << i;
    EXPECT_EQ(Instance(text->GetOutlineGlyphs()[i]).resourceId, kKanaOutline) << i;
    EXPECT_EQ(face.frame, frames[i]) << i;
    EXPECT_VECTOR(face.position, ZVector3(x[i], 0, 0)) << i;
  }
  EXPECT_EQ(Instance(text->GetFaceAccents()[3]).resourceId, kKanaFace);
  EXPECT_EQ(Instance(text->GetFaceAccents()[3]).frame, 46);
  EXPECT_EQ(text->GetWidth(), 66);
  // Four kana with face and outline glyphs make eight instances. The voicing mark adds a face and
  // an outline accent, for ten in all.
  EXPECT_EQ(graphics.LiveCount(), 10u);
}

TEST_F(TextEntityTest, ALetterNextToAKanaAdvancesOneCell) {
  // Neither pair is used: between a Latin letter and a kana the advance is one 32-unit cell in
  // each direction, so the width is 64.
  SetPair(g_FontKerning, 0, 41, 5);
  SetPair(g_KanaFontKerning, 41, 0, 7);
  TextEntity* text = MakeText("A\xE3\x81\x82" "A", 0, 1.0f);
  EXPECT_EQ(text->GetWidth(), 64);
  EXPECT_NEAR(GlyphAt(text, 1).x - GlyphAt(text, 0).x, 32, 1e-4f);
  EXPECT_NEAR(GlyphAt(text, 2).x - GlyphAt(text, 1).x, 32, 1e-4f);
}

TEST_F(TextEntityTest, TheFontAndThePageChooseTheSheets) {
  struct Case {
    int font;
    const char* text;
    // A face of 0 marks a case where the entity creates no sprite for the character.
    uint32_t face, outline;  // 0: no sprites
  } cases[] = {
      {0, "A", 0x02020006, 0x02020007},
      {2, "A", 0x02020009, 0x0202000a},
      {0, "\xE3\x81\x82", 0x02020024, 0x02020025},
      {2, "\xE3\x81\x82", 0x02020026, 0x02020027},
      // Sheets past the table: nothing drawn.
      {3, "\xE3\x81\x82", 0, 0},
      {-1, "A", 0, 0},
      {7, "A", 0, 0},
  };
  for (const Case& c : cases) {
    TextEntity* text = MakeText(c.text, c.font, 1.0f);
    EXPECT_EQ(text->GetCharacterCount(), 1u);
    if (c.face == 0) {
      EXPECT_EQ(text->GetFaceGlyphs()[0], -1) << c.font;
      EXPECT_EQ(text->GetOutlineGlyphs()[0], -1) << c.font;
      continue;
    }
    EXPECT_EQ(Instance(text->GetFaceGlyphs()[0]).resourceId, c.face) << c.font;
    EXPECT_EQ(Instance(text->GetOutlineGlyphs()[0]).resourceId, c.outline) << c.font;
  }
  // Sheets outside the table are never requested from the manager, so nothing is logged as not
  // found.
  EXPECT_TRUE(NotFoundLines().empty());
}

// A setter only marks the layout dirty when its value differs. The next step then lays out again;
// here that is SetAllItems on each of the four sprites of "AB".
TEST_F(TextEntityTest, OnlyChangesLayTheTextOutAgain) {
  TextEntity* text = MakeText();
  text->SetPosition(1, 2, 3);
  text->SetRotation(0, 0, 0.5f);
  text->SetScale(2, 2, 1);
  text->SetAlignment(TextEntity::kAlignCentre);
  text->SetColour(kRed);
  text->SetSecondColour(kBlue);
  text->SetText("AB", 0, 1.0f);
  EXPECT_FALSE(text->IsLayoutDirty());
  graphics.ClearCalls();

  // The same values again: nothing to do.
  text->SetPosition(1, 2, 3);
  text->SetPosition(ZVector3(1, 2, 3));
  text->SetRotation(0, 0, 0.5f);
  text->SetRotation(ZVector3(0, 0, 0.5f));
  text->SetScale(2, 2, 1);
  text->SetScale(ZVector3(2, 2, 1));
  text->SetAlignment(TextEntity::kAlignCentre);
  text->SetColour(kRed);
  text->SetSecondColour(kBlue);
  EXPECT_FALSE(text->IsLayoutDirty());
  world.Step(16);
  EXPECT_TRUE(graphics.Calls().empty());

  const uint8_t green[4] = {0, 255, 0, 255};
  const std::function<void()> changes[] = {
      [&] { text->SetPosition(4, 2, 3); },
      [&] { text->SetPosition(ZVector3(4, 5, 3)); },
      [&] { text->SetRotation(0, 0, 1.0f); },
      [&] { text->SetRotation(ZVector3(0.5f, 0, 1.0f)); },
      [&] { text->SetScale(3, 2, 1); },
      [&] { text->SetScale(ZVector3(3, 2, 2)); },
      [&] { text->SetAlignment(TextEntity::kAlignRight); },
      [&] { text->SetColour(green); },
      [&] { text->SetSecondColour(green); },
  };
  int n = 0;
  for (const auto& change : changes) {
    change();
    EXPECT_TRUE(text->IsLayoutDirty()) << n;
    world.Step(16);
    EXPECT_FALSE(text->IsLayoutDirty()) << n;
    EXPECT_EQ(graphics.CallsOf("SetAllItems").size(), 4u) << n;
    graphics.ClearCalls();
    ++n;
  }
  // The last change set the second colour to green, and it reached the outline sprites.
  EXPECT_EQ(Instance(text->GetOutlineGlyphs()[1]).colour, (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(Instance(text->GetFaceGlyphs()[1]).rotation, ZVector3(0.5f, 0, 1.0f));

  // While the game is paused, too.
  int paused = 1;
  // Pausing is set through the game data store. The layout still runs on the step while paused.
  world.store.SetValue(GameDataStore::kKindInt, kGameValuePaused, false, &paused);
  text->SetPosition(0, 0, 0);
  world.Step(16);
  EXPECT_FALSE(text->IsLayoutDirty());
  EXPECT_EQ(graphics.CallsOf("SetAllItems").size(), 4u);
}

TEST_F(TextEntityTest, SetTextReplacesEveryInstanceAndTheEntityDeletesItsOwn) {
  TextEntity* text = MakeText("AB", 0, 1.0f);
  // Laid out at once.
  EXPECT_FALSE(text->IsLayoutDirty());
  EXPECT_EQ(graphics.CallsOf("SetAllItems").size(), 4u);
  // Copied rather than kept as a reference, because SetText replaces the vectors.
  const std::vector<int32_t> old = text->GetFaceGlyphs();
  text->SetText("\xC3\xA9", 0, 1.0f);
  // The four instances of "AB" are released, and the accented character creates four new ones.
  EXPECT_EQ(graphics.LiveCount(), 4u);
  for (int32_t handle : old) EXPECT_FALSE(graphics.IsLive(handle));
  EXPECT_EQ(text->GetFaceGlyphs().size(), 1u);
  // Its own text again (the copy is replaced while it is read).
  text->SetText(text->GetText().c_str(), 0, 1.0f);
  EXPECT_EQ(text->GetText(), "\xC3\xA9");
  EXPECT_EQ(graphics.LiveCount(), 4u);

  // An empty text has nothing to draw and nothing to lay out.
  text->SetText("", 0, 1.0f);
  EXPECT_EQ(text->GetCharacterCount(), 0u);
  EXPECT_EQ(text->GetWidth(), 0);
  EXPECT_EQ(graphics.LiveCount(), 0u);
  // A null text is stored as empty.
  text->SetText(nullptr, 0, 1.0f);
  EXPECT_EQ(text->GetText(), "");
  graphics.ClearCalls();
  text->SetPosition(5, 5, 5);
  world.Step(16);
  // With no sprites, the position change creates no manager calls on the step.
  EXPECT_TRUE(graphics.Calls().empty());

  // A text of spaces has no sprite to lay out by: it stays dirty.
  text->SetText("  ", 0, 1.0f);
  // Spaces create no sprites, so nothing is laid out and the dirty flag is never cleared.
  EXPECT_TRUE(text->IsLayoutDirty());

  text->SetText("Hi \xC3\xA9'", 0, 1.0f);
  TextEntity* other = MakeText("X", 0, 1.0f);
  // "Hi" has four sprites, the space none, the accented letter four and the apostrophe two: ten.
  // The other text adds two, for twelve.
  EXPECT_EQ(graphics.LiveCount(), 12u);
  text->SetAlive(false);
  world.Step(16);
  // Once the dead text is removed on the step, only the other text's two sprites remain live.
  EXPECT_EQ(graphics.LiveCount(), 2u);
  other->SetAlive(false);
  world.Step(16);
  EXPECT_EQ(graphics.LiveCount(), 0u);
  EXPECT_TRUE(NotFoundLines().empty());
}

TEST_F(TextEntityTest, SetVisibleReachesEverySprite) {
  TextEntity* text = MakeText("\xC3\xA9" "A'", 0, 1.0f);
  // The accented letter has four sprites, "A" two and the apostrophe two.
  EXPECT_EQ(graphics.LiveCount(), 8u);
  text->SetVisible(false);
  // Characters without a sprite hold −1 in these vectors and are skipped.
  for (const auto* handles : {&text->GetFaceGlyphs(), &text->GetFaceAccents(),
                              &text->GetOutlineGlyphs(), &text->GetOutlineAccents()}) {
    for (int32_t handle : *handles) {
      if (handle != -1) {
        EXPECT_FALSE(Instance(handle).visible) << handle;
      }
    }
  }
  // SetVisible reaches the manager once per live sprite and never for a −1 handle.
  EXPECT_EQ(graphics.CallsOf("SetVisible").size(), 8u);
  text->SetVisible(true);
  for (int32_t handle : text->GetOutlineAccents()) {
    if (handle != -1) {
      EXPECT_TRUE(Instance(handle).visible);
    }
  }
  EXPECT_TRUE(NotFoundLines().empty());
}

// Decoding stops at the first character that decodes to zero, and that count sets the length of
// each handle vector. The stored text keeps every byte given. A four-byte sequence, a byte that
// starts no sequence, or a sequence cut short by the end each decode to zero.
TEST_F(TextEntityTest, TheCountEndsAtTheFirstCharacterThatDecodesToZero) {
  struct Case {
    std::string text;
    uint32_t count;
  } cases[] = {
      {"AB\xC3", 2},             // a two-byte lead as the last byte
      {"A\xE3\x81", 1},          // a three-byte sequence cut after two
      {"A\xE3", 1},
      {"\xF0\x9F\x98\x80" "A", 0},  // a four-byte sequence ends the text
      {"A\x80" "B", 1},             // so does a byte that starts nothing
      {"\xC3\xA9\xE3\x81\x82", 2},
  };
  TextEntity* text = MakeText();
  for (const Case& c : cases) {
    // In a block of its exact size, so that AddressSanitizer sees a read
    // past the end.
    auto bytes = std::make_unique<char[]>(c.text.size() + 1);
    std::memcpy(bytes.get(), c.text.c_str(), c.text.size() + 1);
    text->SetText(bytes.get(), 0, 1.0f);
    EXPECT_EQ(text->GetCharacterCount(), c.count) << c.text;
    EXPECT_EQ(text->GetText(), c.text);
    // Each of the four handle vectors holds one entry per counted character.
    EXPECT_EQ(text->GetFaceGlyphs().size(), c.count);
    EXPECT_EQ(text->GetOutlineAccents().size(), c.count);
  }
}

TEST_F(TextEntityTest, AnInstanceTheManagerCannotCreateIsNotDrawn) {
  // The fake manager fails every creation from the Latin outline sheet, so only face glyphs exist.
  graphics.SetMissingResource(kLatinOutline);
  TextEntity* text = MakeText("AB", 0, 1.0f);
  EXPECT_EQ(text->GetOutlineGlyphs(), (std::vector<int32_t>{-1, -1}));
  // The second glyph is laid out at the default position with zero kerning, although the outline
  // sprites could not be created.
  EXPECT_VECTOR(GlyphAt(text, 1), ZVector3(0, 0, 10));
  EXPECT_EQ(graphics.LiveCount(), 2u);
  // The manager's line, once for the missing resource though both glyphs
  // asked for it, and nothing else.
  EXPECT_EQ(graphics.LogLines().size(), 1u);
  text->SetVisible(false);
  text->SetPosition(1, 1, 1);
  world.Step(16);
  EXPECT_EQ(graphics.LogLines().size(), 1u);
}

}  // namespace
