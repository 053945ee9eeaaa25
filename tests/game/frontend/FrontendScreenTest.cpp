// A screen made of real widgets, end to end through the Front End Task: a
// title and two sliders arrive, the focus moves down, the second slider
// takes a step and posts its message, and the next request sends every
// widget away, builds the next screen and leaves no instance alive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrontendFixture.h"
#include "ZString.h"
#include "ZuvLogCapture.h"
#include "frontend/Slider.h"
#include "frontend/TextEntity.h"
#include "frontend/TitleButton.h"
#include "tasks/MessageIds.h"

namespace {

constexpr int kSoundScreen = 15009;
constexpr int kNextScreen = 15116;

// Registers the sound screen's builder, which the front end runs during a later frame's update
// rather than when the request arrives, so every setting below is in place before the widgets
// first move.
class FrontendScreenTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    const ZString title("SOUND");
    // The title's text is stored under id 3000020 before any build; the title widget reads it from
    // the store, and the test expects "SOUND" back.
    world.store.SetValue(GameDataStore::kKindString, 3000020, false, &title);
    AddScreen(kSoundScreen, [](FrontendTask& fe) {
      auto* title = dynamic_cast<TitleButton*>(fe.CreateWidget(TitleButton::kTypeId));
      auto* effects = dynamic_cast<Slider*>(fe.CreateWidget(Slider::kTypeId));
      auto* music = dynamic_cast<Slider*>(fe.CreateWidget(Slider::kTypeId));
      // A failing ASSERT here returns only from the builder, so the test itself fails later, at
      // its own check of the three slots.
      ASSERT_TRUE(title && effects && music);
      title->SetTextId(3000020, TextEntity::kAlignCentre, 2);
      // Each widget starts at its position and travels to its target while arriving; the music
      // slider goes from x 500 to x -45, which the test checks to within 0.005.
      title->SetTarget(0.0f, 130.0f, 10.0f);
      title->SetPosition(ZVector3(0.0f, 430.0f, 600.0f));
      effects->SetTarget(-45.0f, 40.0f, 10.0f);
      effects->SetPosition(ZVector3(-500.0f, 40.0f, 500.0f));
      effects->SetSelectMessage(MSG_FE_SET_SFX_VOLUME);
      effects->SetValue(3);
      // Staggered arrival delays of 100 and 200; the test's wait allows up to 200 frames for all
      // three widgets to become active.
      effects->SetArriveDelay(100);
      music->SetTarget(-45.0f, -40.0f, 10.0f);
      music->SetPosition(ZVector3(500.0f, -40.0f, 500.0f));
      music->SetSelectMessage(MSG_FE_SET_MUSIC_VOLUME);
      music->SetValue(2);
      music->SetArriveDelay(200);
      // Only these links exist, so two down presses walk title, effects, music, and nothing lies
      // below music.
      title->SetNeighbour(Button::kDown, effects);
      effects->SetNeighbour(Button::kUp, title);
      effects->SetNeighbour(Button::kDown, music);
      music->SetNeighbour(Button::kUp, effects);
      fe.SetItem(1, title);
      fe.SetItem(2, effects);
      fe.SetItem(3, music);
      fe.SetButtonCount(3);
      // The task's focus and the widget's own flag are set together; the test later checks that
      // both move with each press.
      fe.SetFocusWidget(title);
      title->SetFocus(true);
      fe.SetBackScreen(15008);
      // Wiping in while nothing covers the screen leaves input unblocked once the build has run.
      fe.WipeScreenIn(0);
    });
  }
};

TEST_F(FrontendScreenTest, AScreenOfRealWidgetsArrivesTakesInputAndGivesWayToTheNext) {
  ZuvLogCapture log;
  Post(kSoundScreen);
  // The request is only queued; the build happens during an update, so frames must run first.
  Frames(2);
  EXPECT_EQ(BuildsIn(log.Text()), std::vector<int>{kSoundScreen});
  EXPECT_FALSE(frontend->IsInputBlocked()) << "nothing covered the screen";
  auto* title = dynamic_cast<TitleButton*>(frontend->GetItem(1));
  auto* effects = dynamic_cast<Slider*>(frontend->GetItem(2));
  auto* music = dynamic_cast<Slider*>(frontend->GetItem(3));
  ASSERT_TRUE(title && effects && music);
  EXPECT_EQ(title->GetText()->GetText(), "SOUND");

  // Polls until all three widgets are active; the 200-frame cap turns a stuck arrival into a
  // failure rather than a hang.
  int frames = 0;
  while ((title->GetState() != kButtonActive || effects->GetState() != kButtonActive ||
          music->GetState() != kButtonActive) &&
         frames < 200) {
    Frames(1);
    ++frames;
  }
  ASSERT_LT(frames, 200) << "every widget arrives";
  EXPECT_TRUE(music->GetPosition().IsAlmostEqual(ZVector3(-45.0f, -40.0f, 10.0f), 0.005f));
  // A zero tolerance: the title's text entity sits exactly at the title's position.
  EXPECT_TRUE(title->GetText()->GetPosition().IsAlmostEqual(title->GetPosition(), 0.0f));

  Send(MSG_INPUT_DOWN_PRESSED);
  EXPECT_EQ(frontend->GetFocusWidget(), effects);
  Send(MSG_INPUT_DOWN_PRESSED);
  EXPECT_EQ(frontend->GetFocusWidget(), music);
  EXPECT_TRUE(music->IsFocused());
  EXPECT_FALSE(effects->IsFocused());
  // Cleared so the counts below see only what the right press causes.
  world.messages.Clear();
  // Only the focused slider steps, from 2 to 3; the effects slider keeps its 3.
  Send(MSG_INPUT_RIGHT_PRESSED);
  EXPECT_EQ(music->GetValue(), 3);
  EXPECT_EQ(effects->GetValue(), 3);
  // The volume message is posted, so it shows only after a frame, carrying the new value 3.
  Frames(1);
  const auto volume = world.messages.Of(MSG_FE_SET_MUSIC_VOLUME);
  ASSERT_EQ(volume.size(), 1u);
  EXPECT_EQ(volume[0].param, 3);
  EXPECT_EQ(world.messages.Count(MSG_FE_SET_SFX_VOLUME), 0);
  EXPECT_EQ(world.audio.PlayCount("MenuMove"), 2);
  EXPECT_EQ(world.audio.PlayCount("MenuDuff"), 1);
  EXPECT_GT(world.graphics.LiveCount(), 10u) << "bars and glyphs";

  // Weak references taken before the switch, because the widgets are deleted once they have gone;
  // each ref then tests false.
  const EntityRef refs[] = {EntityRef(title), EntityRef(effects), EntityRef(music)};
  Send(kNextScreen);
  // The focused slider leaves in its after-select state, the others in the plain leaving state.
  EXPECT_EQ(music->GetState(), kButtonLeavingAfterSelect);
  EXPECT_EQ(effects->GetState(), kButtonLeaving);
  frames = 0;
  while (!frontend->IsBuilt() && frames < 400) {
    Frames(1);
    ++frames;
  }
  ASSERT_LT(frames, 400);
  for (const EntityRef& ref : refs) EXPECT_FALSE(ref) << "every widget has gone";
  // One MSG_BUTTON_GONE per widget.
  EXPECT_EQ(world.messages.Count(MSG_BUTTON_GONE), 3);
  EXPECT_EQ(BuildsIn(log.Text()), (std::vector<int>{kSoundScreen, kNextScreen}));
  // One more frame lets the last instances go; the title's text entity goes with the widgets.
  Frames(1);
  EXPECT_EQ(world.graphics.LiveCount(), 0u) << "no instance is left alive";
  EXPECT_EQ(world.CountOf(TextEntity::kTypeId), 0u);
}

}  // namespace
