// Menu texts and text buttons over the recording doubles: the bar behind a
// menu text (its length, pieces, alignments, fonts and deletion), the text
// button's pulse, relaxing, disabled colours and bob, the " VS" item's
// pictures, the option chooser's steps and neighbours, the team start
// button's teams and the team divider's fade.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "FrontendFixture.h"
#include "ZuvLogCapture.h"
#include "frontend/BarTextButton.h"
#include "frontend/Fonts.h"
#include "frontend/MenuText.h"
#include "frontend/SpriteButton.h"
#include "frontend/StateText.h"
#include "frontend/TeamStartButton.h"
#include "frontend/TextButton.h"
#include "frontend/TitleButton.h"
#include "tasks/MessageIds.h"
#include "win/kernel.h"

namespace {

// The glyph index these tests treat as the letter A in the kerning table.
constexpr uint8_t kGlyphA = 0;

// Returns "" when the vectors agree within 1e-3. Otherwise it returns a message that spells out
// both vectors, so EXPECT_VECTOR prints the mismatch.
std::string Near(const ZVector3& actual, const ZVector3& expected) {
  if (actual.IsAlmostEqual(expected, 1e-3f)) return "";
  return "(" + std::to_string(actual.x) + ", " + std::to_string(actual.y) + ", " + std::to_string(actual.z) +
         ") is not (" + std::to_string(expected.x) + ", " + std::to_string(expected.y) + ", " +
         std::to_string(expected.z) + ")";
}
#define EXPECT_VECTOR(actual, expected) EXPECT_EQ(Near(actual, expected), "")

class TextButtonsTest : public FrontendWidgetTest {
 protected:
  // Clearing the kerning after InitFonts means no pair width carries over from an earlier test,
  // and only SetWidthOfAA sets one.
  void SetUp() override {
    FrontendWidgetTest::SetUp();
    InitFonts();
    g_FontKerning.Clear();
  }
  // "AA" is as wide as the pair A, A.
  static void SetWidthOfAA(int width) {
    // The pair table is row-major over glyphCount. The width is narrowed to int8_t, so it must lie
    // within -128 to 127; the largest used here is 68.
    g_FontKerning.pairs[kGlyphA * g_FontKerning.glyphCount + kGlyphA] = static_cast<int8_t>(width);
  }
  MenuText* MakeMenuText() { return world.Create<MenuText>(MenuText::kTypeId); }
  // Gives the bar pieces' frames in bar order, left end first.
  std::vector<int> FramesOf(const MenuText& text) {
    std::vector<int> frames;
    for (int32_t piece : text.GetBar()) frames.push_back(world.graphics.Get(piece).frame);
    return frames;
  }
  // The bar's pieces' x positions.
  std::vector<float> PieceXs(const MenuText& text) {
    std::vector<float> xs;
    for (int32_t piece : text.GetBar()) xs.push_back(world.graphics.Get(piece).position.x);
    return xs;
  }
};

// --- MenuText ---

TEST_F(TextButtonsTest, TheBarGrowsWithTheTextsWidth) {
  // The cases set where the bar gains pieces. An empty text keeps the two ends, a width of 17
  // still needs two pieces, 18 needs three, and 68 needs four. At 50 per piece, three pieces make
  // a text 150 wide.
  const struct {
    const char* text;
    int width;  // of "AA"
    size_t pieces;
  } cases[] = {{"", 0, 2}, {"AA", 17, 2}, {"AA", 18, 3}, {"AA", 68, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    SetWidthOfAA(c.width);
    MenuText* text = MakeMenuText();
    EXPECT_STREQ(text->GetName(), "Menu Text");
    text->SetText(c.text, 0, 1.0f);
    EXPECT_EQ(text->GetBar().size(), c.pieces);
    EXPECT_EQ(text->GetWidth(), static_cast<int>(c.pieces) * 50) << "a menu text is as wide as its bar";
    EXPECT_EQ(text->GetHeight(), 64);
    const std::vector<int> frames = FramesOf(*text);
    EXPECT_EQ(frames.front(), 0);
    EXPECT_EQ(frames.back(), 4);
    for (int32_t piece : text->GetBar()) EXPECT_EQ(world.graphics.Get(piece).resourceId, MenuText::kBar);
  }
  // The bin numbers of the two bar resources are fixed values that the recorded graphics double
  // must report.
  EXPECT_EQ(world.graphics.GetBin(MenuText::kBar).first, 36);
  EXPECT_EQ(world.graphics.GetBin(MenuText::kSecondBar).first, 43);
  // Four menu texts are made in the loop, yet this bin is set only once.
  EXPECT_EQ(world.graphics.CallsOf("SetBin 0x02020008").size(), 1u) << "once per run";
  // Both bar resources are drawn with depth testing and depth writing off.
  for (uint32_t bar : {MenuText::kBar, MenuText::kSecondBar}) {
    EXPECT_EQ(world.graphics.GetDepthCheck(bar), 0);
    EXPECT_EQ(world.graphics.GetDepthWrite(bar), 0);
  }
}

// The seed is set, three draws are taken the way the bar takes them, and the seed is set again, so
// the bar's own draws repeat these values. Each draw falls between 1 and 3.
TEST_F(TextButtonsTest, NewMiddlePiecesTakeTheSeededFramesAndShrinkingEndsTheBarAgain) {
  MenuText* text = MakeMenuText();
  const std::vector<int32_t> ends = text->GetBar();
  // Two pieces are added (a third and a fourth), each drawing its frame,
  // then the piece that was last draws one.
  zwin_srand(77);
  const int first = 1 + zwin_rand() % 3, second = 1 + zwin_rand() % 3, oldLast = 1 + zwin_rand() % 3;
  zwin_srand(77);
  SetWidthOfAA(68);
  text->SetText("AA", 0, 1.0f);
  ASSERT_EQ(text->GetBar().size(), 4u);
  // The old right end, at index 1, becomes a middle piece with the third draw. The new third piece
  // takes the first draw. The new fourth piece is the right end at frame 4.
  EXPECT_EQ(FramesOf(*text), (std::vector<int>{0, oldLast, first, 4}));
  (void)second;  // the fourth piece's draw, hidden under the right end
  EXPECT_EQ(text->GetBar()[0], ends[0]);
  EXPECT_EQ(text->GetBar()[1], ends[1]) << "the old right end stays, now a middle piece";

  const std::vector<int32_t> grown = text->GetBar();
  // Shrinking to the empty text keeps the first two pieces, frees the last two, and sets the piece
  // at index 1 back to the end frame.
  text->SetText("", 0, 1.0f);
  EXPECT_EQ(text->GetBar(), (std::vector<int32_t>{grown[0], grown[1]}));
  EXPECT_EQ(FramesOf(*text), (std::vector<int>{0, 4})) << "the new last piece is the right end";
  EXPECT_FALSE(world.graphics.IsLive(grown[2]));
  EXPECT_FALSE(world.graphics.IsLive(grown[3]));
}

// At a width of 18 the bar has three pieces. Moving from font 0 to font 2 swaps the two end
// instances for the second bar resource and keeps the middle one.
TEST_F(TextButtonsTest, ChangingFontsRemakesOnlyTheEnds) {
  SetWidthOfAA(18);
  MenuText* text = MakeMenuText();
  text->SetText("AA", 0, 1.0f);
  const std::vector<int32_t> first = text->GetBar();
  ASSERT_EQ(first.size(), 3u);
  text->SetText("AA", 2, 1.0f);
  const std::vector<int32_t> second = text->GetBar();
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[1], first[1]) << "the middle piece keeps its resource";
  EXPECT_EQ(world.graphics.Get(second[1]).resourceId, MenuText::kBar);
  for (size_t end : {0u, 2u}) {
    EXPECT_NE(second[end], first[end]);
    EXPECT_FALSE(world.graphics.IsLive(first[end]));
    EXPECT_EQ(world.graphics.Get(second[end]).resourceId, MenuText::kSecondBar);
  }
  EXPECT_EQ(FramesOf(*text).front(), 0);
  EXPECT_EQ(FramesOf(*text).back(), 4);
  // Setting the same font again leaves every instance as it was. Going back to font 0 turns the
  // ends back into the first bar resource.
  text->SetText("AA", 2, 1.0f);
  EXPECT_EQ(text->GetBar(), second) << "the same font remakes nothing";
  text->SetText("AA", 0, 1.0f);
  EXPECT_EQ(world.graphics.Get(text->GetBar()[0]).resourceId, MenuText::kBar);
  EXPECT_EQ(world.graphics.Get(text->GetBar()[2]).resourceId, MenuText::kBar);
}

// Three pieces of 50 give a bar 150 wide. At alignment 0 the left edge sits at x 100, so the
// centres are 125, 175 and 225. At scale 2 the pieces are 100 wide, and their centres run 150, 250
// and 350 from the same edge.
TEST_F(TextButtonsTest, TheBarAlignmentPlacesTheBarAndTheTextIsCentredOnIt) {
  SetWidthOfAA(18);  // three pieces, 150 wide
  const struct {
    int alignment;
    float scale;
    std::vector<float> xs;  // of the pieces' centres
  } cases[] = {
      {0, 1.0f, {125.0f, 175.0f, 225.0f}},  // the left edge on x 100
      {1, 1.0f, {-25.0f, 25.0f, 75.0f}},    // the right edge on x 100
      {2, 1.0f, {50.0f, 100.0f, 150.0f}},   // centred on x 100
      {7, 1.0f, {50.0f, 100.0f, 150.0f}},   // any other: centred
      {0, 2.0f, {150.0f, 250.0f, 350.0f}},  // the scale widens the pieces' steps
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.alignment) + " x" + std::to_string(c.scale));
    MenuText* text = MakeMenuText();
    text->SetText("AA", 0, 1.0f);
    text->SetAlignment(c.alignment);
    text->SetScale(c.scale, c.scale, c.scale);
    text->SetPosition(100.0f, 50.0f, 10.0f);
    const uint8_t bar[4] = {10, 20, 30, 40};
    text->SetBarColour(bar);
    // One frame runs before the pieces and glyphs are read.
    Frames(1);
    EXPECT_EQ(PieceXs(*text), c.xs);
    for (int32_t piece : text->GetBar()) {
      const auto& instance = world.graphics.Get(piece);
      // Each piece sits 2 x scale below the text; for example, at y 48 for scale 1 and y 46 for
      // scale 2.
      EXPECT_FLOAT_EQ(instance.position.y, 50.0f - 2.0f * c.scale);
      EXPECT_FLOAT_EQ(instance.scale.x, c.scale);
      EXPECT_EQ(instance.colour, (Colour{10, 20, 30, 40}));
    }
    // The two glyphs stand either side of the bar's centre.
    const float centre = (c.xs.front() + c.xs.back()) / 2.0f;
    const auto& glyphs = text->GetFaceGlyphs();
    ASSERT_EQ(glyphs.size(), 2u);
    const float left = world.graphics.Get(glyphs[0]).position.x, right = world.graphics.Get(glyphs[1]).position.x;
    EXPECT_NEAR((left + right) / 2.0f, centre, 1e-3f);
    // The glyphs stand as far apart as the kerned width of the A pair, times the scale: 18 at
    // scale 1 and 36 at scale 2.
    EXPECT_NEAR(right - left, 18.0f * c.scale, 1e-3f);
    EXPECT_VECTOR(text->GetPosition(), ZVector3(100.0f, 50.0f, 10.0f)) << "the position comes back";
  }
}

TEST_F(TextButtonsTest, ClearingTheAliveFlagDeletesTheBarAtOnce) {
  MenuText* text = MakeMenuText();
  text->SetText("AB", 0, 1.0f);
  const std::vector<int32_t> bar = text->GetBar();
  // Killing the entity empties the bar and frees its pieces at once, before any frame.
  world.root().KillEntity(text);
  EXPECT_TRUE(text->GetBar().empty());
  for (int32_t piece : bar) EXPECT_FALSE(world.graphics.IsLive(piece));
  // After the kill, even a longer text in another font builds no new bar.
  text->SetText("ABCDEFG", 2, 1.0f);
  EXPECT_TRUE(text->GetBar().empty()) << "no bar for a text that is going";
  Frames(1);
  EXPECT_EQ(world.graphics.LiveCount(), 0u) << "the glyphs go with the entity";
}

// --- TextButton ---

TEST_F(TextButtonsTest, WithTheFocusTheButtonPulsesEvery1400Ms) {
  // The updates come in 100 ms steps, and scales[i] holds the pulse after i + 1 steps. The peaks
  // at indices 6 and 20 and the rests at indices 13 and 27 show a cycle of 1400 ms, rising 0.8 to
  // 1.1 over 700 ms and falling back over 700 ms.
  auto* button = Arrived<TextButton>(TextButton::kTypeId);
  EXPECT_STREQ(button->GetName(), "Text Button");
  MenuText* text = button->GetText();
  ASSERT_NE(text, nullptr);
  button->SetBaseScale(2.0f);
  button->SetFocus(true);
  EXPECT_EQ(ColourOf(text->GetColour()), (Colour{255, 229, 172, 255})) << "the focus colour at once";
  // Steps of 100 ms; the relaxed button's pulse was set rising.
  std::vector<float> scales;
  for (int i = 0; i < 29; ++i) {
    button->Update(100);
    scales.push_back(button->GetPulseScale());
    // The caption is drawn at the base scale of 2 times the pulse, so the peak draws it at 2.2.
    EXPECT_NEAR(text->GetScale().x, 2.0f * scales.back(), 1e-5f) << "drawn at base x pulse";
    const struct {
      int step;
      Colour colour;
      Colour outline;
    } looks[] = {
        {2, {255, 239, 204, 255}, {62, 48, 29, 206}},    // on the way up
        {6, {255, 255, 255, 255}, {161, 124, 76, 128}},  // 1.1: white
        {13, {255, 229, 172, 255}, {0, 0, 0, 255}},      // 0.8: the focus colour
    };
    // The colour and outline are checked only on the three listed steps.
    for (const auto& look : looks) {
      if (look.step != i) continue;
      SCOPED_TRACE(i);
      EXPECT_EQ(ColourOf(button->GetCurrentColour()), look.colour);
      EXPECT_EQ(ColourOf(text->GetColour()), look.colour);
      EXPECT_EQ(ColourOf(text->GetSecondColour()), look.outline);
    }
  }
  for (int peak : {6, 20}) EXPECT_NEAR(scales[peak], 1.1f, 1e-5f) << peak;
  for (int rest : {13, 27}) EXPECT_NEAR(scales[rest], 0.8f, 1e-5f) << rest;
  for (int i = 0; i < 6; ++i) EXPECT_LT(scales[i], scales[i + 1]) << "rising over 0.7 s";
  for (int i = 6; i < 13; ++i) EXPECT_GT(scales[i], scales[i + 1]) << "falling over 0.7 s";
}

TEST_F(TextButtonsTest, WithoutTheFocusThePulseRelaxesAtRate6) {
  auto* button = Arrived<TextButton>(TextButton::kTypeId);
  MenuText* text = button->GetText();
  button->SetFocus(true);
  for (int i = 0; i < 7; ++i) button->Update(100);
  ASSERT_NEAR(button->GetPulseScale(), 1.1f, 1e-5f);
  // Losing the focus switches the caption to the unfocused colour at once, before any update.
  button->SetFocus(false);
  EXPECT_EQ(ColourOf(text->GetColour()), (Colour{255, 216, 129, 255}));
  button->Update(100);
  // 0.3 above rest loses 0.3 x 0.1 s x 6; the look is that of the scale
  // before the step (e = 1: white).
  EXPECT_NEAR(button->GetPulseScale(), 0.92f, 1e-5f);
  EXPECT_EQ(ColourOf(button->GetCurrentColour()), (Colour{255, 255, 255, 255}));
  EXPECT_NEAR(button->GetPulsePhase(), 0.7f, 1e-5f);
  button->Update(100);
  // The next step starts 0.12 above rest and loses 0.12 x 0.1 x 6 = 0.072, giving 0.92 - 0.072 =
  // 0.848.
  EXPECT_NEAR(button->GetPulseScale(), 0.848f, 1e-5f);
  EXPECT_EQ(ColourOf(button->GetCurrentColour()), (Colour{255, 231, 179, 255}));  // e = 0.4
  EXPECT_EQ(ColourOf(text->GetSecondColour()), (Colour{64, 49, 30, 205}));
  EXPECT_NEAR(button->GetPulsePhase(), 0.28f, 1e-5f);
  // Forty further steps bring the scale exactly to rest, the phase to 0, and both colours back to
  // their unfocused values.
  for (int i = 0; i < 40; ++i) button->Update(100);
  EXPECT_FLOAT_EQ(button->GetPulseScale(), 0.8f);
  EXPECT_EQ(ColourOf(text->GetColour()), (Colour{255, 216, 129, 255}));
  EXPECT_EQ(ColourOf(text->GetSecondColour()), (Colour{0, 0, 0, 255}));
  EXPECT_FLOAT_EQ(button->GetPulsePhase(), 0.0f);
}

// Both focus states are run in turn over three updates each, and the disabled text and outline
// colours never change.
TEST_F(TextButtonsTest, ADisabledButtonShowsTheDisabledColoursWhateverItsFocus) {
  for (bool focused : {false, true}) {
    SCOPED_TRACE(focused);
    auto* button = Arrived<TextButton>(TextButton::kTypeId);
    button->SetDisabled(true);
    button->SetFocus(focused);
    for (int i = 0; i < 3; ++i) {
      button->Update(100);
      EXPECT_EQ(ColourOf(button->GetText()->GetColour()), (Colour{203, 137, 66, 255}));
      EXPECT_EQ(ColourOf(button->GetText()->GetSecondColour()), (Colour{128, 68, 29, 100}));
    }
  }
}

TEST_F(TextButtonsTest, TheCaptionFollowsTheButtonBobbingAndGoesWithIt) {
  SetString(3000006, "PLAY");
  auto* button = Arrived<TextButton>(TextButton::kTypeId, ZVector3(20.0f, 30.0f, 10.0f));
  MenuText* text = button->GetText();
  // Text id 3000006 is given "PLAY" above, so the call succeeds and sets the caption's text, font
  // and bar alignment together.
  ASSERT_TRUE(button->SetTextId(3000006, MenuText::kBarStarts, 2));
  EXPECT_FALSE(button->SetTextId(3999999, MenuText::kBarCentred, 0)) << "a missing text changes nothing";
  EXPECT_EQ(text->GetText(), "PLAY");
  EXPECT_EQ(text->GetFont(), 2);
  EXPECT_EQ(text->GetBarAlignment(), MenuText::kBarStarts);
  EXPECT_EQ(ColourOf(text->GetBarColour()), (Colour{255, 255, 255, 255}));
  // The caption's scale is the base scale of 1 times the resting pulse of 0.8.
  EXPECT_FLOAT_EQ(text->GetScale().x, 0.8f) << "base 1 x the resting pulse";
  const float phase = button->GetBobPhase();
  button->Update(100);
  // Each 100 ms step moves the bob phase on by 0.5. The caption's z is 10 plus 0.4 times the sine
  // of that phase, and x and y stay where the button is.
  EXPECT_FLOAT_EQ(button->GetBobPhase(), phase + 0.5f);
  EXPECT_VECTOR(text->GetPosition(), ZVector3(20.0f, 30.0f, 10.0f + 0.4f * std::sin(phase + 0.5f)));
  for (int i = 0; i < 30; ++i) button->Update(100);
  // Thirty-one steps add 15.5, yet the phase stays within one turn.
  EXPECT_LE(button->GetBobPhase(), 2.0f * std::numbers::pi_v<float>) << "the phase wraps";

  // Hiding the button hides the caption's bar pieces as well.
  button->SetVisible(false);
  EXPECT_FALSE(world.graphics.Get(text->GetBar()[0]).visible);
  const EntityRef caption(text);
  // After the release, one frame removes the caption and every graphics instance.
  button->Release();
  Frames(1);
  EXPECT_FALSE(caption);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

// --- BarTextButton ---

TEST_F(TextButtonsTest, TheVsItemStandsBetweenItsTiltedPictures) {
  // The left picture starts on frame 0 and the right on frame 1. UseFirstFrame and UseSecondFrame
  // switch only the right one.
  auto* item = Arrived<BarTextButton>(BarTextButton::kTypeId, ZVector3(0.0f, -40.0f, 10.0f));
  EXPECT_EQ(item->GetText()->GetText(), " VS");
  EXPECT_EQ(world.graphics.GetBin(BarTextButton::kPicture).first, 41);
  EXPECT_EQ(world.graphics.GetBin(0x203000F).first, 31);
  EXPECT_EQ(world.graphics.GetBin(0x2030010).first, 32);
  EXPECT_EQ(world.graphics.Get(item->GetLeftPicture()).frame, 0);
  EXPECT_EQ(world.graphics.Get(item->GetRightPicture()).frame, 1);
  item->UseFirstFrame();
  EXPECT_EQ(world.graphics.Get(item->GetRightPicture()).frame, 0);
  item->UseSecondFrame();
  EXPECT_EQ(world.graphics.Get(item->GetRightPicture()).frame, 1);

  for (bool focused : {false, true}) {
    SCOPED_TRACE(focused);
    item->SetFocus(focused);
    for (int i = 0; i < 5; ++i) item->Update(100);
    const float p = item->GetPulseScale();
    // The tilt follows the pulse. At rest, p = 0.8 gives -0.3; at the peak, p = 1.1 gives 0.72 -
    // 0.3 = 0.42. The right picture takes the opposite sign.
    const float tilt = (p - 0.8f) * 2.4f - 0.3f;
    // The pictures stand 1 above the bobbing caption and 50 x p to either side of the item's x.
    const float z = 10.0f + 0.4f * std::sin(item->GetBobPhase()) + 1.0f;
    const auto& left = world.graphics.Get(item->GetLeftPicture());
    const auto& right = world.graphics.Get(item->GetRightPicture());
    EXPECT_VECTOR(left.position, ZVector3(-50.0f * p, -40.0f, z));
    EXPECT_VECTOR(right.position, ZVector3(50.0f * p, -40.0f, z));
    EXPECT_FLOAT_EQ(left.rotation.z, tilt);
    EXPECT_FLOAT_EQ(right.rotation.z, -tilt);
    EXPECT_FLOAT_EQ(left.scale.x, p * 0.8f);
  }
  item->Release();
  // The release drops the picture handle at once, and the instances are gone after the next frame.
  EXPECT_EQ(item->GetLeftPicture(), -1);
  Frames(1);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

// --- StateText ---

TEST_F(TextButtonsTest, TheChooserStepsItsOptionsOrHandsTheFocusOn) {
  // Horizontally, right and fire step forward and left steps back, wrapping at both ends.
  // Vertically, up and fire step forward and down steps back. A press across the axis, with no
  // neighbour on that side, keeps the option but still posts and plays the select sound. A
  // neighbour on the pressed side takes the focus instead, with the move sound and no post. With
  // no options, a press changes nothing unless it hands the focus on, and an unrelated message
  // does nothing at all.
  enum Result { kItself, kNeighbour };
  const struct {
    const char* name;
    bool horizontal;
    uint32_t options;
    uint32_t start;
    int id;
    int neighbourSide;  // Button::Direction, -1: none
    uint32_t option;
    bool posts;
    const char* sound;  // "" for none
    Result result;
  } cases[] = {
      {"right wraps", true, 3, 2, MSG_INPUT_RIGHT_PRESSED, -1, 0, true, "MenuSelect", kItself},
      {"left wraps", true, 3, 0, MSG_INPUT_LEFT_PRESSED, -1, 2, true, "MenuSelect", kItself},
      {"select is right", true, 3, 1, MSG_INPUT_FIRE_PRESSED, -1, 2, true, "MenuSelect", kItself},
      {"up keeps and posts", true, 3, 1, MSG_INPUT_UP_PRESSED, -1, 1, true, "MenuSelect", kItself},
      {"a neighbour up", true, 3, 1, MSG_INPUT_UP_PRESSED, Button::kUp, 1, false, "MenuMove", kNeighbour},
      {"a neighbour right", true, 3, 1, MSG_INPUT_RIGHT_PRESSED, Button::kRight, 1, false, "MenuMove", kNeighbour},
      {"vertical up", false, 3, 2, MSG_INPUT_UP_PRESSED, -1, 0, true, "MenuSelect", kItself},
      {"vertical down", false, 3, 0, MSG_INPUT_DOWN_PRESSED, -1, 2, true, "MenuSelect", kItself},
      {"vertical select", false, 3, 0, MSG_INPUT_FIRE_PRESSED, -1, 1, true, "MenuSelect", kItself},
      {"vertical left keeps", false, 3, 1, MSG_INPUT_LEFT_PRESSED, -1, 1, true, "MenuSelect", kItself},
      {"no options", true, 0, 0, MSG_INPUT_RIGHT_PRESSED, -1, 0, false, "", kItself},
      {"no options, a neighbour", true, 0, 0, MSG_INPUT_RIGHT_PRESSED, Button::kRight, 0, false, "MenuMove",
       kNeighbour},
      {"another message", true, 3, 1, MSG_INPUT_SWAP_PRESSED, -1, 1, false, "", kItself},
  };
  const char* const texts[] = {"ONE", "TWO", "THREE"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* chooser = Arrived<StateText>(StateText::kTypeId, ZVector3(80.0f, -60.0f, 10.0f));
    EXPECT_STREQ(chooser->GetName(), "State Text");
    chooser->SetSelectMessage(15083);
    chooser->SetHorizontal(c.horizontal);
    ASSERT_TRUE(chooser->SetOptionCount(c.options));
    for (uint32_t i = 0; i < c.options; ++i) ASSERT_TRUE(chooser->SetOptionText(i, texts[i]));
    if (c.options > 0) chooser->SetOption(c.start);
    Button* neighbour = nullptr;
    if (c.neighbourSide >= 0) {
      neighbour = Arrived<TextButton>(TextButton::kTypeId);
      chooser->SetNeighbour(static_cast<Button::Direction>(c.neighbourSide), neighbour);
    }
    chooser->SetFocus(true);
    Frames(1);
    // The frame runs and the messages are cleared before the input, so only what the input causes
    // is counted.
    world.messages.Clear();
    const size_t plays = world.audio.Plays().size();
    Button* result = Input(chooser, c.id);
    EXPECT_EQ(result, c.result == kItself ? static_cast<Button*>(chooser) : neighbour);
    EXPECT_EQ(chooser->GetOption(), c.option);
    if (c.result == kNeighbour) {
      EXPECT_TRUE(neighbour->IsFocused());
      EXPECT_FALSE(chooser->IsFocused());
    }
    if (c.options > 0) {
      EXPECT_EQ(chooser->GetText()->GetText(), texts[c.option]);
    }
    // The select message is posted, so it appears only after the following frame, carrying the new
    // option as its parameter.
    EXPECT_EQ(world.messages.Count(15083), 0) << "posted, not sent";
    Frames(1);
    const auto posted = world.messages.Of(15083);
    ASSERT_EQ(posted.size(), c.posts ? 1u : 0u);
    if (c.posts) {
      EXPECT_EQ(posted[0].param, static_cast<int>(c.option));
    }
    // Any sound is played at the chooser's position.
    const bool sounds = !std::string(c.sound).empty();
    ASSERT_EQ(world.audio.Plays().size(), plays + (sounds ? 1 : 0));
    if (sounds) {
      EXPECT_EQ(world.audio.Plays().back().name, c.sound);
      EXPECT_VECTOR(world.audio.Plays().back().position, chooser->GetPosition());
    }
  }
}

TEST_F(TextButtonsTest, TheChoosersOptionsAreBoundedAndItsLabelFollowsTheFocus) {
  auto* chooser = Arrived<StateText>(StateText::kTypeId);
  chooser->SetSelectMessage(15091);
  // Asking for 9 options fails, and the count reads 8.
  EXPECT_FALSE(chooser->SetOptionCount(9));
  EXPECT_EQ(chooser->GetOptionCount(), 8u);
  ASSERT_TRUE(chooser->SetOptionCount(3));
  // Option 3 lies outside three options, so setting its text fails.
  EXPECT_FALSE(chooser->SetOptionText(3, "FOUR"));
  SetString(3100103, "ON");
  EXPECT_TRUE(chooser->SetOptionTextId(0, 3100103));
  EXPECT_FALSE(chooser->SetOptionTextId(1, 3999999));
  chooser->SetOptionText(2, "5");
  chooser->SetOption(0);
  EXPECT_EQ(chooser->GetText()->GetText(), "ON");
  // Option 1 has no text, because id 3999999 is not in the store, so the caption keeps showing
  // option 0's "ON".
  chooser->SetOption(1);
  EXPECT_EQ(chooser->GetOption(), 1u);
  EXPECT_EQ(chooser->GetText()->GetText(), "ON") << "an option without a text is not shown";

  Frames(1);
  ZuvLogCapture log;
  world.messages.Clear();
  // Option 5 of three is clamped to the last option, logged as a warning, and posted with
  // parameter 2 on the next frame.
  chooser->SetOption(5);
  EXPECT_EQ(chooser->GetOption(), 2u) << "the last option";
  EXPECT_EQ(chooser->GetText()->GetText(), "5");
  EXPECT_NE(log.Text().find("***Warning : State Text : option 5 of 3 options - showing the last\n"), std::string::npos)
      << log.Text();
  Frames(1);
  ASSERT_EQ(world.messages.Of(15091).size(), 1u);
  EXPECT_EQ(world.messages.Of(15091)[0].param, 2);

  // The chooser's colours reach the caption on the next update.
  const uint8_t red[4] = {208, 31, 32, 255};
  chooser->SetColours(red);
  chooser->Update(40);
  EXPECT_EQ(ColourOf(chooser->GetText()->GetColour()), (Colour{208, 31, 32, 255}));

  // The label shows its own colour while the chooser is unfocused and turns white with the focus.
  auto* label = MakeWidget<TitleButton>(TitleButton::kTypeId);
  chooser->SetLabel(label);
  chooser->Update(40);
  EXPECT_EQ(ColourOf(label->GetText()->GetColour()), (Colour{240, 243, 187, 255}));
  chooser->SetFocus(true);
  chooser->Update(40);
  EXPECT_EQ(ColourOf(label->GetText()->GetColour()), (Colour{255, 255, 255, 255}));
  chooser->StartLeaving();
  chooser->SetFocus(false);
  chooser->Update(40);
  // Once the chooser is leaving, the label keeps white after the focus goes, and input returns no
  // widget.
  EXPECT_EQ(ColourOf(label->GetText()->GetColour()), (Colour{255, 255, 255, 255})) << "not while leaving";
  EXPECT_EQ(Input(chooser, MSG_INPUT_RIGHT_PRESSED), nullptr);
}

// --- TeamStartButton and SpriteButton ---

TEST_F(TextButtonsTest, TheStartButtonWantsTwoTeamsOfOneOrTwo) {
  // Each case sets the four players' sides. The button is enabled only when two teams are used and
  // each has one or two players. The count of players with a nonzero side is written to id
  // 5000008, which is not stored as persistent.
  const struct {
    int sides[4];
    bool enabled;
    int players;
  } cases[] = {
      {{1, 2, 0, 0}, true, 2}, {{1, 1, 1, 2}, false, 4}, {{1, 1, 0, 0}, false, 2},
      {{2, 1, 2, 1}, true, 4}, {{0, 0, 0, 0}, false, 0},
  };
  auto* start = Arrived<TeamStartButton>(TeamStartButton::kTypeId);
  // The team start button reports the text button's name.
  EXPECT_STREQ(start->GetName(), "Text Button");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sides[0]) + std::to_string(c.sides[1]) + std::to_string(c.sides[2]) +
                 std::to_string(c.sides[3]));
    // The sides are read on the frame that follows.
    for (int player = 0; player < 4; ++player) SetInt(1000005 + player, c.sides[player]);
    Frames(1);
    EXPECT_EQ(start->IsDisabled(), !c.enabled);
    EXPECT_EQ(GetInt(5000008), c.players);
    EXPECT_FALSE(world.store.IsPersistent(5000008));
  }
}

TEST_F(TextButtonsTest, TheDividerFadesOutOverItsLeaveDelay) {
  auto* divider = Arrived<SpriteButton>(SpriteButton::kTypeId);
  EXPECT_EQ(world.graphics.GetBin(SpriteButton::kSprite).first, 30);
  EXPECT_EQ(world.graphics.Get(divider->GetInstance()).resourceId, SpriteButton::kSprite);
  // The fade runs over the 400 ms leave delay. The alpha is 255 x (1 - t / 400), cut down to a
  // whole number, so it reads 191, 127, 63 and then 0 at 100 ms steps.
  EXPECT_EQ(divider->GetLeaveDelay(), 400);
  const EntityRef ref(divider);
  const int32_t sprite = divider->GetInstance();
  divider->StartLeaving();
  world.messages.Clear();
  const int alphas[] = {191, 127, 63, 0};
  for (int alpha : alphas) {
    world.Step(100);
    ASSERT_TRUE(ref);
    EXPECT_EQ(InstanceColour(sprite)[3], alpha);
    EXPECT_VECTOR(world.graphics.Get(sprite).position, ZVector3(0.0f, 0.0f, 10.0f)) << "it does not fly off";
  }
  // No gone message is sent while the sprite fades.
  EXPECT_EQ(world.messages.Count(MSG_BUTTON_GONE), 0);
  // By 600 ms the divider is gone, and exactly one gone message has been sent, carrying the
  // divider's own pointer as its data.
  world.Step(100);
  world.Step(100);
  EXPECT_FALSE(ref);
  ASSERT_EQ(world.messages.Of(MSG_BUTTON_GONE).size(), 1u);
  EXPECT_EQ(world.messages.Of(MSG_BUTTON_GONE)[0].data, static_cast<void*>(divider));
}

}  // namespace
