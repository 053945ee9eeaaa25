// The confirmation dialogs: each opener with its text and its yes and no
// messages, none while another is open, and the controller dialog, which
// can be opened again once it has been answered.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "frontend/DialogBoxEntity.h"
#include "frontend/MenuText.h"
#include "frontend/TextButton.h"
#include "frontend/TextEntity.h"
#include "frontend/TitleButton.h"
#include "tasks/MessageIds.h"

namespace {

class FrontendDialogsTest : public ScreenTest {
 protected:
  static std::string TitleOf(DialogBoxEntity* dialog) {
    return dialog->GetTitle() && dialog->GetTitle()->GetText() ? dialog->GetTitle()->GetText()->GetText() : "?";
  }
  static std::string TextOf(TextButton* button) { return button ? button->GetText()->GetText() : "?"; }
  void CloseAndWait(DialogBoxEntity* dialog) {
    dialog->Close();
    frontend->ClearScreen();
    Frames(60);
  }
};

TEST_F(FrontendDialogsTest, EachQuestionOpensItsDialogWithItsAnswers) {
  const struct {
    int opener;
    int text;
    Request yes;
    Request no;
    bool clears;      // the screen under it is cleared first
    bool holdsPanels; // 17120 to the Wiper Task first
  } cases[] = {
      {MSG_FE_ASK_QUIT_PROGRAM, 3100106, {15123, 0}, {15005, 0}, true, false},
      {MSG_FE_ASK_QUIT_GAME, 3000027, {26044, 15050}, {15038, 0}, true, true},
      {MSG_FE_ASK_QUIT_TO_MENU, 3000088, {26044, 15068}, {23023, 26058}, false, false},
      {MSG_FE_ASK_REPLAY, 3000106, {26044, 15068}, {23023, 26058}, false, false},
      {MSG_FE_ASK_LOAD_DEFAULTS, 3000027, {23023, 15201}, {23023, 0}, false, false},
      {MSG_FE_ASK_LOAD_DEFAULT_SAVE, 3000027, {23023, 15203}, {23023, 0}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opener);
    Build(15055);
    const int count = frontend->GetButtonCount();
    world.messages.Clear();
    Send(c.opener);
    DialogBoxEntity* dialog = frontend->GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TitleOf(dialog), "T" + std::to_string(c.text));
    TextButton* yes = dialog->GetFirstButton();
    TextButton* no = dialog->GetSecondButton();
    ASSERT_TRUE(yes && no);
    EXPECT_EQ(Request(yes->GetSelectMessage(), yes->GetSelectParam()), c.yes);
    EXPECT_EQ(Request(no->GetSelectMessage(), no->GetSelectParam()), c.no);
    EXPECT_EQ(TextOf(yes), "T3000012");
    EXPECT_EQ(TextOf(no), "T3000013");
    EXPECT_EQ(frontend->GetItem(3) == nullptr, c.clears);
    EXPECT_EQ(world.messages.Count(MSG_WIPER_HOLD_PANELS), c.holdsPanels ? 1 : 0);
    EXPECT_EQ(frontend->GetButtonCount(), count + 3);

    // None while one is open.
    for (int other : {MSG_FE_ASK_QUIT_PROGRAM, MSG_FE_ASK_QUIT_GAME, MSG_FE_ASK_REPLAY, MSG_FE_CONTROLLER_LOST})
      Send(other);
    EXPECT_EQ(world.CountOf(DialogBoxEntity::kTypeId), 1u);
    EXPECT_EQ(frontend->GetDialog(), dialog);
    EXPECT_EQ(frontend->GetButtonCount(), count + 3);
    CloseAndWait(dialog);
  }
}

// The controller dialog: one button, the text of the player's scheme, the
// scheme's menu bindings off while it is open and on again once it is
// answered; a second loss opens a new dialog.
TEST_F(FrontendDialogsTest, TheControllerDialogOpensAgainAfterItWasAnswered) {
  OpenInput();
  for (int scheme : {0, 1}) {
    SCOPED_TRACE(scheme);
    SetIntValue(1000209, scheme);
    const int group = scheme == 1 ? 15 : 12;
    // The dialogs by handle: a new dialog may be made where an answered one
    // was freed, but a handle never names two entities.
    std::vector<int32_t> dialogs;
    for (int time = 0; time < 2; ++time) {
      SCOPED_TRACE(time);
      input.Clear();
      world.messages.Clear();
      const int count = frontend->GetButtonCount();
      Send(MSG_FE_CONTROLLER_LOST);
      DialogBoxEntity* dialog = frontend->GetDialog();
      ASSERT_NE(dialog, nullptr);
      for (int32_t before : dialogs) EXPECT_NE(dialog->GetHandle(), before) << "a new dialog";
      dialogs.push_back(dialog->GetHandle());
      EXPECT_EQ(TitleOf(dialog), scheme == 0 ? "T3100134" : "T3100101");
      EXPECT_TRUE(dialog->IsOneButtonMode());
      ASSERT_NE(dialog->GetFirstButton(), nullptr);
      EXPECT_EQ(dialog->GetSecondButton(), nullptr);
      EXPECT_EQ(dialog->GetFirstButton()->GetSelectMessage(), MSG_FE_CONTROLLER_DIALOG_DONE);
      EXPECT_EQ(TextOf(dialog->GetFirstButton()), "T3100135");
      EXPECT_EQ(frontend->GetButtonCount(), count + 2);
      EXPECT_EQ(input.ParamsOf(MSG_INPUT_DISABLE_BINDINGS), std::vector<int>{group});
      Frames(20);
      Send(MSG_INPUT_FIRE_PRESSED);
      EXPECT_EQ(frontend->GetDialog(), nullptr) << "answered";
      EXPECT_EQ(world.messages.Count(MSG_FE_CONTROLLER_DIALOG_DONE), 1);
      EXPECT_EQ(input.ParamsOf(MSG_INPUT_ENABLE_BINDINGS), std::vector<int>{group});
      EXPECT_GE(world.messages.Count(23023), 1) << "the screen is uncovered";
      Frames(60);
    }
  }
}

}  // namespace
