// The main menus' steps beside their widgets: the title's water and
// droplets, tallies, music and game type; the attract screen's game; the
// credits; the demo screen; the extras' tasks; and the widgets the factory
// does not give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "entities/BackdropTheme.h"
#include "frontend/DemoScreenEntity.h"
#include "frontend/TextButton.h"
#include "frontend/TextEntity.h"
#include "frontend/TitleButton.h"
#include "tasks/MessageIds.h"

namespace {

// The fixture adds nothing to ScreenTest. Each test works through the frontend, input, world and
// game members it inherits.
class MainMenuScreensTest : public ScreenTest {};

TEST_F(MainMenuScreensTest, TheTitleSetsTheFrontEndSeaClearsTheTalliesAndTheGameType) {
  // Every value checked below is first set to something other than what the build should leave.
  // That way each expectation shows a write made by the title screen build, not a default.
  ScrambleTheme();
  SetThemeValue(kThemeDroplet, 0x2020099);
  SetIntValue(7000016, 4);
  SetIntValue(7000017, 2);
  SetIntValue(kGameValueGameType, 2);
  // The background button is made before the build, so the null at the end of the test shows the
  // title screen takes it away.
  frontend->EnsureBackgroundButton();
  Build(FrontendTask::kTitleScreen);
  EXPECT_EQ(GetThemeValue(kThemeWaterGradient), 0x2020017u);
  EXPECT_EQ(GetThemeValue(kThemeDroplet), 0x202001Cu);
  EXPECT_EQ(IntValue(7000016), 0);
  EXPECT_EQ(IntValue(7000017), 0);
  EXPECT_EQ(IntValue(kGameValueGameType), 0);
  // The whole parameter list of the disable message is compared at once, so the count and the
  // order of 12, 2, 3 both matter.
  EXPECT_EQ(input.ParamsOf(MSG_INPUT_DISABLE_BINDINGS), (std::vector<int>{12, 2, 3}));
  EXPECT_NE(frontend->GetBackground(), nullptr);
  EXPECT_EQ(frontend->GetBackgroundButton(), nullptr);
  // dynamic_cast gives null for any widget in slot 3 that is not a TitleButton. The ASSERT then
  // stops the test before the colour checks dereference it.
  auto* pressStart = dynamic_cast<TitleButton*>(frontend->GetItem(3));
  ASSERT_NE(pressStart, nullptr);
  // Both colours are compared as red, green, blue and alpha, the first and the second text colour
  // in turn.
  EXPECT_EQ(ColourOf(pressStart->GetText()->GetColour()), (Colour{57, 134, 199, 255}));
  EXPECT_EQ(ColourOf(pressStart->GetText()->GetSecondColour()), (Colour{171, 216, 255, 255}));
}

// Without music the menus' music is ready at once.
TEST_F(MainMenuScreensTest, WithoutMusicTheTitleSaysTheMusicIsReady) {
  game.app.m_MusicOn = 0;
  Build(FrontendTask::kTitleScreen);
  // The music messages are counted only after one frame of updates has run.
  Frames(1);
  EXPECT_EQ(world.messages.Count(MSG_PLAY_MUSIC), 0);
  EXPECT_EQ(world.messages.Count(MSG_MUSIC_READY), 1);
  EXPECT_EQ(world.messages.Count(MSG_WATER_FRONT_END), 1);
}

TEST_F(MainMenuScreensTest, TheAttractScreenStartsAMatchOfTheFirstModeBehindItsPrompt) {
  // Each mode entry has a name, a title and a third value. Only the first mode's name may reach
  // string 8000017, so the second mode and the "_Title" suffix are there to catch a wrong choice.
  WriteModes({{"Duel", "Duel_Title", 0}, {"Other", "Other", 0}});
  int starts = 0;
  int gameType = -1;
  // The hook records the game type at the moment the match starts. This is the value read at 67,
  // which can differ from the one left in the store after the build.
  const ScopedStartGameHook hook([&](FrontendTask&) {
    ++starts;
    gameType = IntValue(kGameValueGameType);
  });
  frontend->EnsureBackground();
  // Int 10000001 is set to 4 so that reading it back as 0 shows the build cleared it.
  SetIntValue(10000001, 4);
  Build(15047);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(gameType, 3);
  EXPECT_EQ(IntValue(10000001), 0);
  ZString* mode = nullptr;
  // The ASSERT stops the test before the dereference at 71 if the string was never stored.
  ASSERT_TRUE(world.store.GetString(8000017, &mode));
  EXPECT_STREQ(mode->GetText(), "Duel") << "the mode's name, not its title";
  EXPECT_EQ(frontend->GetBackground(), nullptr);
  EXPECT_EQ(frontend->GetLeftTree(), nullptr);
  EXPECT_TRUE(frontend->IsActive()) << "the prompt stays";
}

TEST_F(MainMenuScreensTest, TheCreditsTakeTheScreen) {
  frontend->EnsureBackground();
  // A spare widget is put in place first so its removal by the credits build can be seen.
  frontend->SetSpareWidget(frontend->CreateWidget(Button::kTypeId));
  Build(FrontendTask::kCreditsScreen);
  EXPECT_EQ(frontend->GetSpareWidget(), nullptr);
  EXPECT_EQ(frontend->GetBackground(), nullptr);
  EXPECT_FALSE(frontend->IsActive());
  // Exactly one task creation may be sent, and its parameter must be 1017. The ASSERT on the size
  // guards the index.
  const auto created = world.messages.Of(MSG_CREATE_TASK);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].param, 1017);
  EXPECT_EQ(frontend->GetButtonCount(), 0);
}

// The quit question's yes: the demo screen over an emptied front end.
TEST_F(MainMenuScreensTest, TheDemoScreenReplacesEverything) {
  OpenInput();
  Build(15008);
  Frames(1);
  // The message log is cleared here so the counts at 105 and 106 see only what follows the demo
  // message.
  world.messages.Clear();
  Send(MSG_FE_SHOW_DEMO_SCREEN);
  EXPECT_TRUE(frontend->IsDemoRunning());
  EXPECT_EQ(frontend->GetScreen(), MSG_FE_SHOW_DEMO_SCREEN);
  EXPECT_EQ(world.CountOf(DemoScreenEntity::kTypeId), 1u);
  EXPECT_EQ(frontend->GetItem(8), nullptr) << "the screen was cleared";
  EXPECT_EQ(frontend->GetBackground(), nullptr);
  EXPECT_EQ(frontend->GetDecoration(0), nullptr);
  EXPECT_EQ(frontend->GetDecoration(1), nullptr);
  // The water-hide message and 23023 are counted only after one more frame has run.
  Frames(1);
  EXPECT_EQ(world.messages.Count(MSG_WATER_HIDE), 1);
  EXPECT_EQ(world.messages.Count(23023), 1);
}

TEST_F(MainMenuScreensTest, TheExtrasAskForTheirTaskAndLeaveAnEmptyScreen) {
  // Each screen id is built in turn under its own trace. Both builds end on screen 15120 with back
  // screen 15093 and no left tree.
  for (int screen : {15103, 15104}) {
    SCOPED_TRACE(screen);
    // The background is made again on each pass, so both screens start from the same front end.
    frontend->EnsureBackground();
    Build(screen);
    EXPECT_EQ(frontend->GetScreen(), 15120);
    EXPECT_EQ(frontend->GetBackScreen(), 15093);
    EXPECT_EQ(frontend->GetLeftTree(), nullptr);
    Frames(1);
    const auto created = world.messages.Of(MSG_CREATE_TASK);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].param, 1019);
    // The task data depends on the screen: screen 15103 gives 8 and screen 15104 gives 4.
    EXPECT_EQ(created[0].DataInt(), screen == 15103 ? 8 : 4);
  }
}

// A widget type the factory does not give is left out: not placed, not
// counted, not linked.
TEST_F(MainMenuScreensTest, WidgetsTheFactoryDoesNotGiveAreLeftOut) {
  // While this object is in scope, the creator for TextButton is null, so the factory gives no
  // text buttons during either build.
  const ScopedEntityCreator noTextButtons(TextButton::kTypeId, nullptr);
  Build(15008);
  EXPECT_EQ(frontend->GetButtonCount(), 2) << "the two title lines";
  EXPECT_EQ(frontend->GetFocusWidget(), nullptr);
  // The first screen is cleared and 60 frames run before the second build.
  frontend->ClearScreen();
  Frames(60);
  Build(15007);
  EXPECT_EQ(frontend->GetButtonCount(), 3) << "the title and the two bar buttons";
  // Only items 4 and 5 are expected in the ring, because the text buttons that would have joined
  // them were never made.
  ExpectRing({4, 5});
  EXPECT_EQ(frontend->GetFocusWidget(), nullptr);
}

}  // namespace
