// The option widgets over the recording doubles: the title's flash and
// texts, the slider's steps, bars, pulse and label, the screen-position
// widget's offsets and hint, the team marker's slots, game values and
// arrows, the trees' wobble and flight, and the spinning picture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "FrontendFixture.h"
#include "ZString.h"
#include "frontend/ScreenAdjustButton.h"
#include "frontend/Slider.h"
#include "frontend/SlidingButton.h"
#include "frontend/SpinningButton.h"
#include "frontend/TextEntity.h"
#include "frontend/TitleButton.h"
#include "frontend/TreeButton.h"
#include "tasks/MessageIds.h"

namespace {

// No members of its own; every helper used below comes from FrontendWidgetTest.
class OptionWidgetsTest : public FrontendWidgetTest {};

// --- TitleButton ---

TEST_F(OptionWidgetsTest, TheTitleFlashesBetweenItsColoursWhileFocused) {
  // The title starts its text entity when it is created, and AnnounceRemoval answers true.
  auto* title = MakeWidget<TitleButton>(TitleButton::kTypeId);
  EXPECT_STREQ(title->GetName(), "Title Button");
  TextEntity* text = title->GetText();
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->IsStarted());
  EXPECT_TRUE(title->AnnounceRemoval());
  title->SetFocus(true);
  const Colour a{233, 116, 15, 255}, b{247, 163, 1, 255};
  // Each step adds ms / 1000 to the phase. Below 0.5 the colour moves from A towards B by phase /
  // 0.5, and above it back from B to A. Traced at 0.1: the fraction is 0.2, so red is 233 +
  // trunc(2.8) = 235, green 116 + trunc(9.4) = 125, blue 15 + trunc(-2.8) = 13.
  const struct {
    int ms;  // added to the phase
    Colour colour;
  } steps[] = {
      {0, a},                         // phase 0
      {100, {235, 125, 13, 255}},     // 0.1: A + trunc(0.2 x (B - A)), truncated towards zero
      {150, {240, 139, 8, 255}},      // 0.25
      {250, b},                       // 0.5
      {250, {240, 140, 8, 255}},      // 0.75: B + trunc(0.5 x (A - B))
      {250, a},                       // 1.0
      {40, a},                        // past 1: A, and the phase starts again
      {250, {240, 139, 8, 255}},      // 0.25
  };
  // At 1.0 + 0.04 the phase is reset to 0 rather than to the 0.04 left over. That is why the
  // colour is exactly A there (0.04 would give red 234) and why the last 250 ms lands on 0.25, not
  // 0.29.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.ms);
    title->Update(step.ms);
    EXPECT_EQ(ColourOf(text->GetColour()), step.colour);
  }
  EXPECT_FLOAT_EQ(title->GetFlashPhase(), 0.25f);
  title->SetFocus(false);
  title->Update(300);
  EXPECT_EQ(ColourOf(text->GetColour()), (Colour{240, 139, 8, 255})) << "the flash stops where it is";
  EXPECT_FLOAT_EQ(title->GetFlashPhase(), 0.25f);

  const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
  // The new first colour is put on the text at once, without waiting for an Update.
  title->SetFlashColours(red, blue);
  EXPECT_EQ(ColourOf(text->GetColour()), (Colour{255, 0, 0, 255}));
}

TEST_F(OptionWidgetsTest, TheTitleShowsTextsAndFollowsTheButton) {
  const ZString words("OPTIONS");
  // The string is stored under id 3000010 for SetTextId to look up.
  world.store.SetValue(GameDataStore::kKindString, 3000010, false, &words);
  auto* title = Arrived<TitleButton>(TitleButton::kTypeId, ZVector3(0.0f, 130.0f, 10.0f));
  TextEntity* text = title->GetText();
  // A missing id returns false and leaves the text empty. A found one sets the words, alignment
  // and font, and sets the colour to white.
  EXPECT_FALSE(title->SetTextId(3999999, 2, 2)) << "a missing text";
  EXPECT_EQ(text->GetText(), "");
  ASSERT_TRUE(title->SetTextId(3000010, 2, 2));
  EXPECT_EQ(text->GetText(), "OPTIONS");
  EXPECT_EQ(text->GetAlignment(), 2);
  EXPECT_EQ(text->GetFont(), 2);
  EXPECT_EQ(ColourOf(text->GetColour()), (Colour{255, 255, 255, 255}));
  title->SetScaleVector(ZVector3(0.75f, 0.75f, 0.75f));
  title->SetPosition(ZVector3(5.0f, 6.0f, 7.0f));
  // After one frame the text has exactly the title's position and scale, with zero tolerance.
  Frames(1);
  EXPECT_TRUE(text->GetPosition().IsAlmostEqual(ZVector3(5.0f, 6.0f, 7.0f), 0.0f));
  EXPECT_TRUE(text->GetScale().IsAlmostEqual(ZVector3(0.75f, 0.75f, 0.75f), 0.0f));

  const uint8_t grey[4] = {9, 9, 9, 255}, outline[4] = {1, 2, 3, 4};
  title->SetTextSecondColour(outline);
  EXPECT_EQ(ColourOf(text->GetSecondColour()), (Colour{1, 2, 3, 4}));
  // Once the title is leaving, SetTextColour has no effect; the second colour set just before it
  // still applied.
  title->StartLeaving();
  title->SetTextColour(grey);
  EXPECT_EQ(ColourOf(text->GetColour()), (Colour{255, 255, 255, 255})) << "not while leaving";
  ASSERT_GT(text->GetFaceGlyphs().size(), 0u);
  title->SetVisible(false);
  EXPECT_FALSE(world.graphics.Get(text->GetFaceGlyphs()[0]).visible);

  // The ref shows whether the text entity still exists after the title is released. A frame later
  // neither it nor any graphics instance is left.
  const EntityRef textRef(text);
  title->Release();
  Frames(1);
  EXPECT_FALSE(textRef) << "the text goes with the title";
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

// --- Slider ---

TEST_F(OptionWidgetsTest, RightAndLeftStepTheSliderAndPostItsMessageEveryTime) {
  // Each case starts at start, sends one press and expects the new value. A step that changes the
  // value plays MenuDuff at the slider's position; left at 0 and right at 5 leave the value
  // unchanged and play nothing.
  const struct {
    int start;
    int id;
    int value;
    bool duff;
  } cases[] = {
      {0, MSG_INPUT_RIGHT_PRESSED, 1, true}, {0, MSG_INPUT_LEFT_PRESSED, 0, false},
      {2, MSG_INPUT_RIGHT_PRESSED, 3, true}, {2, MSG_INPUT_LEFT_PRESSED, 1, true},
      {5, MSG_INPUT_RIGHT_PRESSED, 5, false}, {5, MSG_INPUT_LEFT_PRESSED, 4, true},
  };
  auto* slider = Arrived<Slider>(Slider::kTypeId, ZVector3(40.0f, 20.0f, 10.0f));
  slider->SetSelectMessage(15040);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.id));
    slider->SetValue(c.start);
    world.messages.Clear();
    const size_t duffs = PlaysOf("MenuDuff");
    EXPECT_EQ(Input(slider, c.id), slider);
    EXPECT_EQ(slider->GetValue(), c.value);
    EXPECT_EQ(PlaysOf("MenuDuff"), duffs + (c.duff ? 1 : 0));
    if (c.duff) {
      EXPECT_TRUE(world.audio.Plays().back().position.IsAlmostEqual(slider->GetPosition(), 0.0f));
    }
    // The select message is posted whether or not the value changed. It therefore appears only
    // after a frame, carrying the new value as its param and no data.
    EXPECT_EQ(world.messages.Count(15040), 0) << "posted, not sent";
    Frames(1);
    const auto posted = world.messages.Of(15040);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].param, c.value);
    EXPECT_EQ(posted[0].data, nullptr);
  }
  // Fire is consumed without effect. Once leaving, the slider declines input, and the value stays
  // 4: the last case stepped 5 to the left.
  EXPECT_EQ(Input(slider, MSG_INPUT_FIRE_PRESSED), slider) << "select does nothing";
  slider->StartLeaving();
  EXPECT_EQ(Input(slider, MSG_INPUT_RIGHT_PRESSED), nullptr);
  EXPECT_EQ(slider->GetValue(), 4);
}

TEST_F(OptionWidgetsTest, TheSliderValueIsKeptWithin0To5) {
  auto* slider = MakeWidget<Slider>(Slider::kTypeId);
  // Pairs of requested and kept value: anything below 0 becomes 0 and anything above 5 becomes 5.
  const int cases[][2] = {{-3, 0}, {0, 0}, {3, 3}, {5, 5}, {9, 5}};
  for (const auto& c : cases) {
    slider->SetValue(c[0]);
    EXPECT_EQ(slider->GetValue(), c[1]) << c[0];
  }
}

TEST_F(OptionWidgetsTest, TheBarsShowTheValueAndPulseWithTheFocus) {
  auto* slider = Arrived<Slider>(Slider::kTypeId, ZVector3(-40.0f, 10.0f, 10.0f));
  auto* other = MakeWidget<Slider>(Slider::kTypeId);
  // Two sliders are made but the call is counted once, so only the first slider of the run sets
  // the bin.
  EXPECT_EQ(world.graphics.CallsOf("SetBin 0x02030029").size(), 1u) << "once per run";
  EXPECT_EQ(world.graphics.GetBin(Slider::kBarSprite).first, 41);
  auto* label = MakeWidget<TitleButton>(TitleButton::kTypeId);
  slider->SetLabel(label);
  slider->SetValue(2);
  Frames(1);
  // With value 2, bars 0 and 1 take the lit colour and bars 2 to 4 the dim one. Bar i sits 18 × i
  // right of the slider, so bar 4 is at x = 32.
  for (int i = 0; i < Slider::kBarCount; ++i) {
    SCOPED_TRACE(i);
    const auto& bar = world.graphics.Get(slider->GetBar(i));
    EXPECT_EQ(bar.frame, i);
    EXPECT_EQ(InstanceColour(slider->GetBar(i)), i < 2 ? (Colour{191, 139, 14, 255}) : (Colour{87, 47, 14, 255}));
    EXPECT_TRUE(bar.position.IsAlmostEqual(ZVector3(-40.0f + 18.0f * i, 10.0f, 10.0f), 1e-4f));
    EXPECT_TRUE(bar.scale.IsAlmostEqual(ZVector3(1.0f, 1.0f, 1.0f), 0.0f));
  }
  // Unfocused, the label takes this colour; once the slider is focused it turns white.
  EXPECT_EQ(ColourOf(label->GetText()->GetColour()), (Colour{240, 243, 187, 255}));

  slider->SetFocus(true);
  // Frames are 40 ms, so five frames add 0.2 to the button value, giving 1.2. The bar spacing
  // scales with that value, placing bar 4 at -40 + 4 × 1.2 × 18 = 46.4.
  Frames(5);
  EXPECT_NEAR(slider->GetButtonValue(), 1.2f, 1e-4f);
  EXPECT_EQ(ColourOf(label->GetText()->GetColour()), (Colour{255, 255, 255, 255}));
  EXPECT_TRUE(world.graphics.Get(slider->GetBar(4)).position.IsAlmostEqual(
      ZVector3(-40.0f + 4.0f * 1.2f * 18.0f, 10.0f, 10.0f), 1e-3f));
  // The value stops rising at 1.4, and once the focus goes it falls back to 1.0 within twenty
  // frames.
  Frames(20);
  EXPECT_FLOAT_EQ(slider->GetButtonValue(), 1.4f) << "held at 1.4";
  slider->SetFocus(false);
  Frames(20);
  EXPECT_FLOAT_EQ(slider->GetButtonValue(), 1.0f);

  // Up and down move the focus to a neighbour; the sound is at the slider.
  slider->SetNeighbour(Button::kDown, other);
  slider->SetFocus(true);
  // Up has no neighbour set, so the focus stays on the slider. Down hands the focus to other, and
  // MenuMove plays at the slider's position, not at the new widget's.
  EXPECT_EQ(Input(slider, MSG_INPUT_UP_PRESSED), slider);
  EXPECT_EQ(Input(slider, MSG_INPUT_DOWN_PRESSED), other);
  EXPECT_TRUE(other->IsFocused());
  EXPECT_FALSE(slider->IsFocused());
  EXPECT_EQ(world.audio.Plays().back().name, "MenuMove");
  EXPECT_TRUE(world.audio.Plays().back().position.IsAlmostEqual(slider->GetPosition(), 0.0f));

  // StartLeaving lets the label go. The bar handles are copied first so that their deletion can be
  // checked after the release.
  slider->StartLeaving();
  EXPECT_EQ(slider->GetLabel(), nullptr) << "the label is let go";
  const std::vector<int32_t> bars = {slider->GetBar(0), slider->GetBar(4)};
  slider->Release();
  Frames(1);
  for (int32_t bar : bars) EXPECT_FALSE(world.graphics.IsLive(bar)) << "deleted with the slider";
}

// --- ScreenAdjustButton ---

TEST_F(OptionWidgetsTest, TheScreenPositionIsClampedStoredAndReset) {
  // Both offsets start 9 beyond the range and are clamped to ±31 on arrival; the clamped values
  // are also written back to the store.
  SetInt(ScreenAdjustButton::kGameValueOffsetX, 40);
  SetInt(ScreenAdjustButton::kGameValueOffsetY, -40);
  const ZString hint("Reset");
  world.store.SetValue(GameDataStore::kKindString, ScreenAdjustButton::kGameValueHint, false, &hint);
  auto* adjust = Arrived<ScreenAdjustButton>(ScreenAdjustButton::kTypeId);
  EXPECT_EQ(adjust->GetOffsetX(), 31);
  EXPECT_EQ(adjust->GetOffsetY(), -31);
  EXPECT_EQ(GetInt(ScreenAdjustButton::kGameValueOffsetX), 31);
  EXPECT_EQ(GetInt(ScreenAdjustButton::kGameValueOffsetY), -31);
  EXPECT_EQ(world.graphics.GetBin(ScreenAdjustButton::kPicture).first, 41);
  ASSERT_NE(adjust->GetHintText(), nullptr);
  // The hint shows the stored string with "- " in front of it.
  EXPECT_EQ(adjust->GetHintText()->GetText(), "- Reset");
  // The up arrow uses frame 1 and the left arrow frame 0; the down arrow is turned by -π/2 around
  // z.
  EXPECT_EQ(world.graphics.Get(adjust->GetArrow(ScreenAdjustButton::kArrowUp)).frame, 1);
  EXPECT_EQ(world.graphics.Get(adjust->GetArrow(ScreenAdjustButton::kArrowLeft)).frame, 0);
  EXPECT_FLOAT_EQ(world.graphics.Get(adjust->GetArrow(ScreenAdjustButton::kArrowDown)).rotation.z, -1.5707964f);

  // Reset zeroes both offsets in the widget and in the store, and plays a MenuSelect that has no
  // position.
  EXPECT_EQ(Input(adjust, MSG_INPUT_RESET_PRESSED), adjust);
  EXPECT_EQ(adjust->GetOffsetX(), 0);
  EXPECT_EQ(adjust->GetOffsetY(), 0);
  EXPECT_EQ(GetInt(ScreenAdjustButton::kGameValueOffsetX), 0);
  EXPECT_EQ(GetInt(ScreenAdjustButton::kGameValueOffsetY), 0);
  EXPECT_EQ(world.audio.Plays().back().name, "MenuSelect");
  EXPECT_FALSE(world.audio.Plays().back().hasPosition);
}

// Fire toggles adjusting; while adjusting the directions set held bits,
// which the Input Task's held-button query (always no) clears at the next
// update, so the offsets stay; the hint fades in.
TEST_F(OptionWidgetsTest, FireTogglesAdjustingAndTheDirectionsOnlyMarkWhatIsHeld) {
  auto* adjust = Arrived<ScreenAdjustButton>(ScreenAdjustButton::kTypeId);
  auto* below = Arrived<Slider>(Slider::kTypeId, ZVector3(0.0f, -100.0f, 10.0f));
  adjust->SetNeighbour(Button::kDown, below);
  adjust->SetFocus(true);
  // Before adjusting, down is handled as by any Button and moves the focus to the neighbour, so
  // the focus is handed back to the widget afterwards.
  EXPECT_EQ(Input(adjust, MSG_INPUT_DOWN_PRESSED), below) << "not adjusting: the Button's handling";
  below->SetFocus(false);
  adjust->SetFocus(true);

  // Fire starts adjusting, and this time the MenuSelect is placed at the widget.
  EXPECT_EQ(Input(adjust, MSG_INPUT_FIRE_PRESSED), adjust);
  EXPECT_TRUE(adjust->IsAdjusting());
  EXPECT_EQ(world.audio.Plays().back().name, "MenuSelect");
  EXPECT_TRUE(world.audio.Plays().back().hasPosition);
  // The held bits, traced: left gives 1, down adds 8 to make 9, right adds 2 to make 11, up adds 4
  // to make 15. Releasing down removes 8, leaving 7, and releasing left removes 1, leaving 6.
  const struct {
    int id;
    int32_t held;
  } presses[] = {{MSG_INPUT_LEFT_PRESSED, 1}, {MSG_INPUT_DOWN_PRESSED, 9}, {MSG_INPUT_RIGHT_PRESSED, 11},
                 {MSG_INPUT_UP_PRESSED, 15}, {MSG_INPUT_DOWN_RELEASED, 7}, {MSG_INPUT_LEFT_RELEASED, 6}};
  for (const auto& press : presses) {
    EXPECT_EQ(Input(adjust, press.id), adjust);
    EXPECT_EQ(adjust->GetHeld(), press.held) << press.id;
  }
  Frames(1);
  EXPECT_EQ(adjust->GetHeld(), 0) << "nothing is held by the Input Task's answer";
  // With nothing held, eight more frames leave both offsets at 0, while the hint text and its
  // marker reach full alpha.
  Frames(8);
  EXPECT_EQ(adjust->GetOffsetX(), 0);
  EXPECT_EQ(adjust->GetOffsetY(), 0);
  EXPECT_EQ(adjust->GetHintAlpha(), 255);
  EXPECT_EQ(ColourOf(adjust->GetHintText()->GetColour())[3], 255);
  EXPECT_EQ(InstanceColour(adjust->GetHintMarker())[3], 255);
  // The arrows swing around the picture.
  const ZVector3 left = world.graphics.Get(adjust->GetArrow(ScreenAdjustButton::kArrowLeft)).position;
  const ZVector3 right = world.graphics.Get(adjust->GetArrow(ScreenAdjustButton::kArrowRight)).position;
  // The left and right arrows sit mirror-wise about x = 0, with the right one more than 50 out.
  EXPECT_NEAR(right.x, -left.x, 1e-4f);
  EXPECT_GT(right.x, 50.0f);

  // A second fire ends adjusting, and one frame later the hint is fully transparent.
  Input(adjust, MSG_INPUT_FIRE_PRESSED);
  EXPECT_FALSE(adjust->IsAdjusting());
  Frames(1);
  EXPECT_EQ(adjust->GetHintAlpha(), 0);

  // Releasing the widget removes every arrow, the hint marker and the picture instance.
  adjust->Release();
  Frames(1);
  EXPECT_EQ(world.graphics.LiveHandlesOf(ScreenAdjustButton::kArrow).size(), 0u);
  EXPECT_EQ(world.graphics.LiveHandlesOf(ScreenAdjustButton::kHintMarker).size(), 0u);
  EXPECT_EQ(world.graphics.LiveHandlesOf(ScreenAdjustButton::kPicture).size(), 0u);
}

// --- SlidingButton ---

TEST_F(OptionWidgetsTest, TheTeamMarkerWritesItsPlayersChoiceBySlot) {
  // Player 2 starts as a computer. Each slot and human pair below is applied, and one frame lets
  // the marker write its values.
  auto* marker = Arrived<SlidingButton>(SlidingButton::kTypeId, ZVector3(0.0f, -20.0f, 10.0f));
  marker->SetPlayer(2);
  marker->SetHuman(false);
  const struct {
    int32_t slot;
    bool human;
    int team;
    int computer;
  } cases[] = {{2, false, 2, 1}, {0, false, 1, 1}, {1, false, 0, 0}, {2, true, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + (c.human ? " human" : " computer"));
    marker->SetSlot(c.slot);
    marker->SetHuman(c.human);
    Frames(1);
    EXPECT_EQ(GetInt(1000007), c.team);
    EXPECT_EQ(GetInt(1000011), c.computer);
  }
  // 1000005 keeps -99, so the marker writes only these two values.
  EXPECT_EQ(GetInt(1000005), -99) << "other players' values are not written";
}

TEST_F(OptionWidgetsTest, TheTeamMarkerTakesOnlyItsPlayersInputAndSlidesToItsSlot) {
  auto* marker = Arrived<SlidingButton>(SlidingButton::kTypeId, ZVector3(0.0f, -20.0f, 10.0f));
  marker->SetPlayer(2);
  const struct {
    int id;
    int param;
    int32_t slot;
    // The slot starts at 1. Player 3's press is ignored; a press from player 2 or with param 0
    // moves the slot by one and plays MenuSlide. A press at either end neither moves the slot nor
    // plays a sound.
    bool slide;
  } cases[] = {
      {MSG_INPUT_RIGHT_PRESSED, 3, 1, false},  // another player
      {MSG_INPUT_RIGHT_PRESSED, 2, 2, true},   {MSG_INPUT_RIGHT_PRESSED, 2, 2, false},
      {MSG_INPUT_LEFT_PRESSED, 0, 1, true},    {MSG_INPUT_LEFT_PRESSED, 2, 0, true},
      {MSG_INPUT_LEFT_PRESSED, 2, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " from " + std::to_string(c.param));
    const size_t slides = PlaysOf("MenuSlide");
    EXPECT_EQ(Input(marker, c.id, c.param), marker);
    EXPECT_EQ(marker->GetSlot(), c.slot);
    EXPECT_EQ(PlaysOf("MenuSlide"), slides + (c.slide ? 1 : 0));
  }
  // Fire from player 1 is ignored. Fire from player 2 toggles the marker to a computer and its
  // picture to frame 1.
  EXPECT_EQ(Input(marker, MSG_INPUT_FIRE_PRESSED, 1), marker);
  EXPECT_TRUE(marker->IsHuman()) << "another player's fire";
  EXPECT_EQ(Input(marker, MSG_INPUT_FIRE_PRESSED, 2), marker);
  EXPECT_FALSE(marker->IsHuman());
  EXPECT_EQ(world.graphics.Get(marker->GetInstance()).frame, 1) << "the computer's picture";
  world.messages.Clear();
  // Fire with param 0 toggles back to a person and then goes on to the Button's own handling. That
  // handling returns null, and one MSG_BUTTON_SELECTED is counted straight away.
  EXPECT_EQ(Input(marker, MSG_INPUT_FIRE_PRESSED, 0), nullptr) << "param 0 goes on to the Button's select";
  EXPECT_TRUE(marker->IsHuman());
  EXPECT_EQ(world.graphics.Get(marker->GetInstance()).frame, 0) << "a person's picture";
  EXPECT_EQ(world.messages.Count(MSG_BUTTON_SELECTED), 1);

  // In slot 0 it eases to 100 left of its target.
  Frames(60);
  // Sixty frames bring the marker to slot 0. The full slot follows its x, the picture sits 12.6 to
  // the left, the number 11.34 to the right, and empty slot 1 stays at 100.
  EXPECT_NEAR(marker->GetPosition().x, -100.0f, 0.01f);
  EXPECT_NEAR(world.graphics.Get(marker->GetFullSlot()).position.x, marker->GetPosition().x, 1e-4f);
  EXPECT_NEAR(world.graphics.Get(marker->GetInstance()).position.x, marker->GetPosition().x - 12.6f, 1e-4f);
  EXPECT_NEAR(world.graphics.Get(marker->GetEmptySlot(1)).position.x, 100.0f, 1e-4f);
  EXPECT_NEAR(marker->GetNumber()->GetPosition().x, marker->GetPosition().x + 11.34f, 1e-4f);
}

TEST_F(OptionWidgetsTest, TheTeamMarkerShowsItsPlayerAndItsArrowsWithTheFocus) {
  auto* first = MakeWidget<SlidingButton>(SlidingButton::kTypeId);
  auto* marker = MakeWidget<SlidingButton>(SlidingButton::kTypeId);
  // Two markers are made but the bin call is counted once.
  EXPECT_EQ(world.graphics.CallsOf("SetBin 0x0203000f").size(), 1u) << "the first one of the run";
  EXPECT_EQ(world.graphics.GetBin(SlidingButton::kFullSlot).first, 32);
  EXPECT_EQ(marker->GetLeaveDelay(), 460);
  marker->SetPlayer(2);
  // Player 2 is shown as "3", one more than its index, in green.
  EXPECT_EQ(marker->GetNumber()->GetText(), "3");
  EXPECT_EQ(ColourOf(marker->GetNumber()->GetColour()), (Colour{0, 146, 46, 255}));
  const Colour red{208, 31, 32, 255}, green{0, 146, 46, 255};
  // Arrows 0 and 1 are green and arrows 2 and 3 red. Arrow 2 stays hidden until player 2's focus
  // is set, which shows both arrows 2 and 3.
  const Colour arrows[4] = {green, green, red, red};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(InstanceColour(marker->GetArrow(i)), arrows[i]) << i;
  EXPECT_FALSE(world.graphics.Get(marker->GetArrow(2)).visible);
  marker->SetFocus(true, 2);
  EXPECT_TRUE(marker->GetFocusFlag(2));
  EXPECT_TRUE(world.graphics.Get(marker->GetArrow(2)).visible);
  EXPECT_TRUE(world.graphics.Get(marker->GetArrow(3)).visible);
  first->SetPlayer(0);
  first->SetFocus(false, 0);
  // Player 0 without focus hides its arrow 0.
  EXPECT_FALSE(world.graphics.Get(first->GetArrow(0)).visible);

  // Leaving, the empty slots fade with the leave delay.
  marker->SetTarget(0.0f, 0.0f, 10.0f);
  marker->SetPosition(ZVector3(0.0f, 0.0f, 10.0f));
  marker->StartArriving();
  Frames(1);
  marker->StartLeaving();
  Frames(1);
  // After one 40 ms frame of leaving, the alpha is (460 - 40) × 255 / 460 = 107100 / 460, which
  // integer division makes 232.
  EXPECT_EQ(InstanceColour(marker->GetEmptySlot(0))[3], (460 - 40) * 255 / 460);
  // A ref to the number entity shows that it is destroyed along with its marker.
  const EntityRef number(marker->GetNumber());
  marker->Release();
  first->Release();
  Frames(1);
  EXPECT_FALSE(number);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

// --- TreeButton ---

TEST_F(OptionWidgetsTest, TheTreesWobbleAgainWhenTheirClipHasEnded) {
  // AddClip gives the left wobble clip a length of 0.4 for the graphics double.
  world.graphics.AddClip(TreeButton::kLeftModel, TreeButton::kLeftWobble, 0.4f);
  auto* tree = MakeWidget<TreeButton>(TreeButton::kLeftTypeId);
  EXPECT_STREQ(tree->GetName(), "TreeButton");
  EXPECT_TRUE(tree->IsLeft());
  // The tree starts with one wobble at rate 1 and blend -1, and with a fixed tilt.
  EXPECT_EQ(world.graphics.GetBin(TreeButton::kLeftModel).first, 25);
  const auto& model = world.graphics.Get(tree->GetInstance());
  ASSERT_EQ(model.animations.size(), 1u);
  EXPECT_EQ(model.animations[0].clip, "Left_Tree_Wobble");
  EXPECT_FLOAT_EQ(model.animations[0].rate, 1.0f);
  EXPECT_FLOAT_EQ(model.animations[0].blend, -1.0f);
  EXPECT_TRUE(model.rotation.IsAlmostEqual(ZVector3(0.1f, 0.08f, 0.03f), 0.0f));
  tree->StartArriving();
  Frames(9);  // 0.36 s
  EXPECT_EQ(world.graphics.Get(tree->GetInstance()).animations.size(), 1u);
  Frames(3);  // the double reports the clip finished after 0.4 s
  EXPECT_EQ(world.graphics.Get(tree->GetInstance()).animations.size(), 2u);
  // With the second wobble the scale becomes 5.7, 6.27, 5.7, where 6.27 is 1.1 × 5.7.
  EXPECT_TRUE(world.graphics.Get(tree->GetInstance()).scale.IsAlmostEqual(ZVector3(5.7f, 6.27f, 5.7f), 0.0f));

  // Paused, the tree stands still and does not wobble again.
  SetInt(kGameValuePaused, 1);
  // With the paused value set to 1, thirty frames leave the position exactly as it was and add no
  // animation.
  const ZVector3 before = tree->GetPosition();
  Frames(30);
  EXPECT_TRUE(tree->GetPosition().IsAlmostEqual(before, 0.0f));
  EXPECT_EQ(world.graphics.Get(tree->GetInstance()).animations.size(), 2u);
}

// The right tree speeds up by 20 a second to the right and tilts; the left
// one by 56 a second to the left; each goes beyond 500 and is released
// without reporting.
TEST_F(OptionWidgetsTest, TheTreesLeaveOutwardsFasterAndFaster) {
  // For each tree, StartLeaving zeroes the velocity set just before it. Each frame then adds gain
  // to the outward speed and moves the tree by the new speed. Traced for the left tree: 56 × 0.04
  // = 2.24, so after frames 1, 2 and 3 it is 2.24, 6.72 and 13.44 left of -100.
  for (int typeId : {TreeButton::kLeftTypeId, TreeButton::kRightTypeId}) {
    SCOPED_TRACE(typeId);
    auto* tree = MakeWidget<TreeButton>(typeId);
    const float direction = tree->IsLeft() ? -1.0f : 1.0f;
    const float gain = tree->IsLeft() ? 56.0f * 0.04f : 20.0f * 0.04f;
    tree->SetPosition(ZVector3(direction * 100.0f, 0.0f, 0.0f));
    tree->SetVelocity(ZVector3(3.0f, 2.0f, 1.0f));
    tree->StartLeaving();
    EXPECT_TRUE(tree->GetVelocity().IsAlmostEqual(ZVector3(0.0f, 0.0f, 0.0f), 0.0f));
    // The ref becomes false once the tree is released, which ends the loop early.
    const EntityRef ref(tree);
    world.messages.Clear();
    float x = tree->GetPosition().x, speed = 0.0f;
    int frames = 0;
    for (; ref && frames < 100; ++frames) {
      const float rotationZ = tree->GetRotation().z;
      Frames(1);
      if (!ref) break;
      EXPECT_NEAR(tree->GetVelocity().x, direction * (speed + gain), 1e-3f);
      speed += gain;
      EXPECT_NEAR(tree->GetPosition().x, x + direction * speed, 1e-3f);
      x = tree->GetPosition().x;
      if (!tree->IsLeft()) {
        // The right tree's z rotation falls by 20 × 0.04 × 0.04 = 0.032 each frame.
        EXPECT_NEAR(tree->GetRotation().z, rotationZ - 20.0f * 0.04f * 0.04f, 1e-5f);
      }
    }
    // The tree must be gone within 100 frames, and leaving this way posts no MSG_BUTTON_GONE.
    EXPECT_FALSE(ref) << "released beyond 500";
    EXPECT_LT(frames, 100);
    EXPECT_EQ(world.messages.Count(MSG_BUTTON_GONE), 0);
  }
}

// --- SpinningButton ---

TEST_F(OptionWidgetsTest, TheSpinningPictureTurnsEveryFrameAndLeavesAtOnce) {
  auto* spinner = Arrived<SpinningButton>(SpinningButton::kTypeId);
  // Setting the sprite loads its bin, and the spinner is drawn at scale 1.5.
  spinner->SetSprite(0x2030040);
  EXPECT_EQ(world.graphics.GetBin(0x2030040).first, 1);
  EXPECT_TRUE(spinner->GetScale().IsAlmostEqual(ZVector3(1.5f, 1.5f, 1.5f), 0.0f));
  // Each Update adds 0.01 to the angle whatever its milliseconds, so 40 and 100 give 0.02 in all,
  // and that angle is copied to the instance's z rotation.
  spinner->Update(40);
  spinner->Update(100);
  EXPECT_FLOAT_EQ(spinner->GetSpinAngle(), 0.02f) << "0.01 a frame, whatever its time";
  EXPECT_FLOAT_EQ(world.graphics.Get(spinner->GetInstance()).rotation.z, 0.02f);
  const int32_t picture = spinner->GetInstance();
  // Setting a sprite again deletes the old instance and restarts the angle at 0.
  spinner->SetSprite(0x2030040);
  EXPECT_FALSE(world.graphics.IsLive(picture)) << "a new picture replaces the old one";
  EXPECT_FLOAT_EQ(spinner->GetSpinAngle(), 0.0f);

  const EntityRef ref(spinner);
  world.messages.Clear();
  // Although the leave delay is 1000, the spinner is gone within two frames, posting one
  // MSG_BUTTON_GONE and leaving no instances.
  spinner->SetLeaveDelay(1000);
  spinner->StartLeaving();
  Frames(2);
  EXPECT_FALSE(ref);
  EXPECT_EQ(world.messages.Count(MSG_BUTTON_GONE), 1);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

}  // namespace
