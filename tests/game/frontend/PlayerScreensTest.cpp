// The screens around the players: the character screen's players and
// continuation, the team set-up's first two players, the map's sound banks
// and background, the pause menu outside a campaign.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "ZuvLogCapture.h"
#include "frontend/CharacterSelectButton.h"
#include "frontend/PlayerTagButton.h"
#include "frontend/SlidingButton.h"
#include "tasks/MessageIds.h"

namespace {

constexpr int kCharacterScreen = 15013;

class PlayerScreensTest : public ScreenTest {
 protected:
  // Player: a person (1000009 + player) taking part on a side (1000005 +
  // player).
  void SetPlayer(int player, int person, int side) {
    SetIntValue(1000009 + player, person);
    SetIntValue(1000005 + player, side);
  }
  CharacterSelectButton* Character(int index) const {
    return dynamic_cast<CharacterSelectButton*>(frontend->GetItem(1 + index));
  }
};

TEST_F(PlayerScreensTest, WithNoPlayerTakingPartTheCharacterScreenGoesOnAtOnce) {
  for (int player = 0; player < 4; ++player) SetPlayer(player, player == 0 ? 1 : 0, 0);
  Build(kCharacterScreen);
  EXPECT_EQ(frontend->GetPlayersToConfirm(), 1);
  for (int slot = 22; slot <= 25; ++slot) EXPECT_EQ(frontend->GetItem(slot), nullptr) << "no tags";
  Frames(1);
  const auto chosen = world.messages.Of(MSG_FE_CHARACTER_CHOSEN);
  ASSERT_EQ(chosen.size(), 1u) << "posted at once";
  EXPECT_EQ(chosen[0].param, 0);
}

// The players taking part rest on the first character, each with its tag
// (the others have no receiver);
// each moves and chooses on its own, and every choice is posted with the
// player and stores the character.
TEST_F(PlayerScreensTest, ThePlayersTakingPartChooseTheirCharactersEachOnItsOwn) {
  SetPlayer(0, 1, 1);
  SetPlayer(1, 1, 2);
  SetPlayer(2, 1, 0);  // a person not taking part
  SetPlayer(3, 0, 1);  // the computer
  SetIntValue(7000014, 0x3FE);  // every character unlocked
  for (int player = 0; player < 4; ++player) SetIntValue(5000021 + player, 1201);
  OpenInput();
  Send(kCharacterScreen);
  Frames(1);
  ASSERT_TRUE(frontend->IsBuilt());
  EXPECT_EQ(frontend->GetPlayersToConfirm(), 2);
  EXPECT_TRUE(frontend->IsPerPlayerInput());
  CharacterSelectButton* first = Character(0);
  ASSERT_NE(first, nullptr);
  for (int player = 0; player < 4; ++player) {
    SCOPED_TRACE(player);
    EXPECT_EQ(frontend->GetPlayerFocus(player), player < 2 ? first : nullptr) << "only those taking part choose";
    EXPECT_EQ(first->IsJoined(player), player < 2);
    auto* tag = dynamic_cast<PlayerTagButton*>(frontend->GetItem(22 + player));
    if (player < 2) {
      ASSERT_NE(tag, nullptr);
      EXPECT_EQ(tag->GetFrame(), player);
    } else {
      EXPECT_EQ(tag, nullptr);
    }
  }
  Frames(1);
  // The people's bindings on, the computer's off.
  EXPECT_EQ(input.ParamsOf(MSG_INPUT_DISABLE_BINDINGS), (std::vector<int>{12, 15, 3}));
  EXPECT_EQ(input.ParamsOf(MSG_INPUT_ENABLE_BINDINGS), (std::vector<int>{0, 1, 2}));
  // The ring of characters: left, right, up, down by index (-1: none).
  const int neighbours[8][4] = {{7, 1, -1, -1}, {0, 2, 0, 3}, {1, -1, 1, 3}, {4, 2, 1, 4},
                                {5, 3, -1, -1}, {6, 4, 7, 4}, {-1, 5, 7, 5}, {6, 0, 0, 5}};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const auto at = [this](int index) -> Button* { return index < 0 ? nullptr : Character(index); };
    EXPECT_EQ(Character(i)->GetNeighbour(Button::kLeft), at(neighbours[i][0]));
    EXPECT_EQ(Character(i)->GetNeighbour(Button::kRight), at(neighbours[i][1]));
    EXPECT_EQ(Character(i)->GetNeighbour(Button::kUp), at(neighbours[i][2]));
    EXPECT_EQ(Character(i)->GetNeighbour(Button::kDown), at(neighbours[i][3]));
  }

  Send(MSG_INPUT_RIGHT_PRESSED, 1);
  EXPECT_EQ(frontend->GetPlayerFocus(1), Character(1));
  EXPECT_EQ(frontend->GetPlayerFocus(0), first) << "player 0 stays";
  Send(MSG_KEY_DOWN, 0);
  EXPECT_EQ(frontend->GetPlayerFocus(0), first) << "raw keys do not move a player";
  world.messages.Clear();
  Send(MSG_INPUT_FIRE_PRESSED, 1);
  Frames(1);
  const auto chosen = world.messages.Of(MSG_FE_CHARACTER_CHOSEN);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].param, 1);
  EXPECT_EQ(IntValue(5000022), 1202);
}

// The team set-up puts the first two players on opposite teams and leaves
// the first player on the start entry, which the two teams enable.
TEST_F(PlayerScreensTest, TheTeamSetUpStartsTheFirstTwoPlayersOnOppositeTeams) {
  Build(15051);
  Frames(1);
  auto* marker0 = dynamic_cast<SlidingButton*>(frontend->GetItem(4));
  auto* marker1 = dynamic_cast<SlidingButton*>(frontend->GetItem(5));
  ASSERT_TRUE(marker0 && marker1);
  EXPECT_EQ(marker0->GetSlot(), 0);
  EXPECT_EQ(marker1->GetSlot(), 2);
  EXPECT_EQ(dynamic_cast<SlidingButton*>(frontend->GetItem(6))->GetSlot(), 1);
  EXPECT_EQ(IntValue(1000005), 1);
  EXPECT_EQ(IntValue(1000006), 2);
  EXPECT_EQ(IntValue(1000007), 0);
  Button* start = frontend->GetItem(8);
  EXPECT_TRUE(frontend->IsTeamInput());
  EXPECT_EQ(frontend->GetPlayerFocus(0), start);
  EXPECT_EQ(frontend->GetPlayerFocus(1), marker1);
  EXPECT_EQ(frontend->GetPlayerFocus(3), frontend->GetItem(7));
  EXPECT_TRUE(start->IsFocused());
  EXPECT_FALSE(start->IsDisabled()) << "one player a team";
}

// The map: the menu's background set leaves, the spare widget goes, the
// game's bank gives way to the front end's (unless sound is off).
TEST_F(PlayerScreensTest, TheMapSwitchesTheSoundBanksAndClearsTheBackground) {
  AddMapStartValues(world.store);
  folder.WriteNodes({{1, 320, 240}, {2, 520, 240}});
  folder.WriteRoutes({{1, 2, 0, "a", "mode12", "c", "d", 12, {{420, 240}}}});
  for (bool noSound : {false, true}) {
    SCOPED_TRACE(noSound);
    game.app.m_NoSound = noSound ? 1 : 0;
    world.audio.ClearCalls();
    frontend->EnsureBackground();
    frontend->EnsureBackgroundButton();
    frontend->SetSpareWidget(frontend->CreateWidget(Button::kTypeId));
    ZuvLogCapture log;
    Build(15060);
    EXPECT_NE(log.Text().find("Finished map screen init\n"), std::string::npos);
    EXPECT_EQ(frontend->GetBackground(), nullptr);
    EXPECT_EQ(frontend->GetBackgroundButton(), nullptr);
    EXPECT_EQ(frontend->GetLeftTree(), nullptr);
    EXPECT_EQ(frontend->GetDecoration(0), nullptr);
    EXPECT_EQ(frontend->GetSpareWidget(), nullptr);
    const std::vector<std::string> banks = world.audio.CallsOf("UnloadBank");
    const std::vector<std::string> loads = world.audio.CallsOf("LoadBank");
    if (noSound) {
      EXPECT_TRUE(banks.empty());
      EXPECT_TRUE(loads.empty());
    } else {
      ASSERT_EQ(banks.size(), 1u);
      EXPECT_EQ(banks[0].rfind("UnloadBank audio\\generic.aud", 0), 0u);
      ASSERT_EQ(loads.size(), 1u);
      EXPECT_EQ(loads[0].rfind("LoadBank audio\\frontend.aud", 0), 0u);
    }
    frontend->ClearScreen();
    Frames(40);
  }
}

TEST_F(PlayerScreensTest, ThePauseMenuOutsideACampaignHasNoWayToTheMap) {
  SetIntValue(kGameValueGameType, 2);
  ZuvLogCapture log;
  Build(FrontendTask::kPauseScreen);
  EXPECT_NE(log.Text().find("Create Pause Menu\n"), std::string::npos);
  EXPECT_EQ(frontend->GetButtonCount(), 4);
  EXPECT_EQ(frontend->GetItem(5), nullptr);
  ExpectRing({2, 3, 4});
}

}  // namespace
