// The game-mode list: five accepted modes a page with the page entries
// where there is such a page, and the filter by game type, computer player
// and unlocked hidden ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "frontend/MenuText.h"
#include "frontend/TextButton.h"
#include "frontend/screens/ModeListScreen.h"
#include "tasks/MessageIds.h"

namespace {

class ModeListScreenTest : public ScreenTest {
 protected:
  // Modes "M1".."Mn" of type 2 titled "Mode_k".
  void WriteTournamentModes(int count) {
    std::vector<TestMode> list;
    for (int k = 1; k <= count; ++k) list.push_back({"M" + std::to_string(k), "Mode_" + std::to_string(k), 2});
    WriteModes(list);
    SetIntValue(kGameValueGameType, 2);
  }
  // The widget of the slots selecting the message, or null.
  Button* Selecting(int message) const {
    for (int slot = 1; slot <= FrontendTask::kSlotCount; ++slot)
      if (Button* widget = frontend->GetItem(slot); widget && widget->GetSelectMessage() == message) return widget;
    return nullptr;
  }
  // The captions of the mode buttons and the modes they choose, in slot
  // order.
  std::vector<std::string> ModesShown() const {
    std::vector<std::string> shown;
    for (int slot = 1; slot <= FrontendTask::kSlotCount; ++slot) {
      auto* button = dynamic_cast<TextButton*>(frontend->GetItem(slot));
      if (button && button->GetSelectMessage() == MSG_FE_MODE_CHOSEN)
        shown.push_back(button->GetText()->GetText() + "=" + std::to_string(button->GetSelectParam()));
    }
    return shown;
  }
  void Leave() {
    frontend->ClearScreen();
    Frames(60);
  }
};

TEST_F(ModeListScreenTest, FiveModesFitOnAPageAndTheSixthIsOnTheNext) {
  WriteTournamentModes(5);
  Build(ModeListScreen::kScreenId);
  EXPECT_EQ(ModesShown(),
            (std::vector<std::string>{"MODE 1=0", "MODE 2=1", "MODE 3=2", "MODE 4=3", "MODE 5=4"}));
  EXPECT_EQ(Selecting(MSG_FE_MODE_PAGE_DOWN), nullptr) << "no next page";
  EXPECT_EQ(Selecting(MSG_FE_MODE_PAGE_UP), nullptr);
  EXPECT_EQ(frontend->GetButtonCount(), 2 + 5 + 1);
  ExpectRing({3, 4, 5, 6, 7, 8});
  Leave();

  WriteTournamentModes(6);
  Build(ModeListScreen::kScreenId);
  EXPECT_EQ(ModesShown().size(), 5u);
  Button* next = Selecting(MSG_FE_MODE_PAGE_DOWN);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetTarget().x, 150.0f);
  EXPECT_EQ(Selecting(MSG_FE_MODE_PAGE_UP), nullptr);
  EXPECT_EQ(frontend->GetItem(3)->GetNeighbour(Button::kRight), next);
  EXPECT_EQ(frontend->GetItem(3)->GetNeighbour(Button::kLeft), nullptr);
  EXPECT_EQ(frontend->GetButtonCount(), 2 + 5 + 1 + 1);
  Leave();

  frontend->SetModePage(1);
  Build(ModeListScreen::kScreenId);
  EXPECT_EQ(ModesShown(), (std::vector<std::string>{"MODE 6=5"}));
  Button* previous = Selecting(MSG_FE_MODE_PAGE_UP);
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(previous->GetTarget().x, -150.0f);
  EXPECT_EQ(Selecting(MSG_FE_MODE_PAGE_DOWN), nullptr);
  Button* sixth = frontend->GetItem(3);
  EXPECT_EQ(sixth->GetNeighbour(Button::kLeft), previous);
  EXPECT_EQ(sixth->GetNeighbour(Button::kRight), nullptr);
  EXPECT_EQ(frontend->GetFocusWidget(), sixth);
  ExpectRing({3, 4});  // the mode and the back entry
}

// A page without a mode focuses the back entry.
TEST_F(ModeListScreenTest, APageWithoutModesFocusesTheWayBack) {
  WriteTournamentModes(2);
  SetIntValue(kGameValueGameType, 3);  // offers modes of type 0 only
  Build(ModeListScreen::kScreenId);
  EXPECT_TRUE(ModesShown().empty());
  EXPECT_EQ(frontend->GetFocusWidget(), Selecting(15007));
  EXPECT_EQ(frontend->GetButtonCount(), 3);
}

TEST_F(ModeListScreenTest, TheFilterFollowsTheGameTypeTheComputerAndTheUnlockedModes) {
  WriteModes({
      {"A", "A", 2, true, 0},    // 0: a tournament
      {"B", "B", 0, true, 0},    // 1: versus, the computer may play
      {"C", "C", 0, false, 0},   // 2: versus for people only
      {"D", "D", 1, true, 0},    // 3: a quest
      {"E", "E", 2, true, 3},    // 4: a tournament behind bit 3
      {"F", "F", 0, true, 3},    // 5: versus behind bit 3
      {"G", "G", 0, true, 40},   // 6: a hidden id beyond the bits
  });
  const struct {
    const char* what;
    int gameType;
    int secondPerson;  // 1000010
    int unlocked;      // 7000015
    std::vector<int> accepted;
  } cases[] = {
      {"single game", 2, 0, 1, {0}},
      {"match against the computer", 3, 0, 1, {1}},
      {"match of two people", 3, 1, 1, {1, 2}},
      {"no game type", 0, 0, 1, {0, 1, 2, 3}},
      {"campaign", 1, 0, 1, {0, 1, 2, 3}},
      {"single game, bit 3 unlocked too", 2, 0, 9, {0, 4}},
      {"match against the computer, only bit 3", 3, 0, 8, {5}},
      {"everything unlocked", 0, 1, -1, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetIntValue(kGameValueGameType, c.gameType);
    SetIntValue(ModeListScreen::kGameValueSecondPerson, c.secondPerson);
    SetIntValue(ModeListScreen::kGameValueUnlockedModes, c.unlocked);
    std::vector<int> accepted;
    for (int mode = 0; mode < modes.GetModeCount(); ++mode)
      if (ModeListScreen::Accepts(mode)) accepted.push_back(mode);
    EXPECT_EQ(accepted, c.accepted);
  }
}

}  // namespace
