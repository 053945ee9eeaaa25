// The language carousel, the confirmation dialogs (on their own and through
// the Front End Task) and the demo panel, over the recording doubles and
// the front end's rig.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrontendFixture.h"
#include "frontend/DemoScreenEntity.h"
#include "frontend/DialogBoxEntity.h"
#include "frontend/ListButton.h"
#include "frontend/MenuText.h"
#include "frontend/TextButton.h"
#include "frontend/TextEntity.h"
#include "frontend/TitleButton.h"
#include "tasks/MessageIds.h"

namespace {

// Ids the dialogs are told to send, so each button's message can be counted on its own.
constexpr int kYes = 30001;
constexpr int kNo = 30002;
constexpr int kOk = 30003;

class ListDialogDemoTest : public FrontendWidgetTest {
 protected:
  // After the base setup this fills the string table: the dialog button captions and captions
  // 100–102, which MakeList uses.
  void SetUp() override {
    FrontendWidgetTest::SetUp();
    SetString(DialogBoxEntity::kYesText, "YES");
    SetString(DialogBoxEntity::kNoText, "NO");
    SetString(DialogBoxEntity::kOkText, "OK");
    for (int i = 0; i < 3; ++i) SetString(100 + i, ("LANGUAGE " + std::to_string(i)).c_str());
  }
  // A carousel with an item per value (captions 100, 101, ...), arriving.
  ListButton* MakeList(const std::vector<int>& values) {
    // Item i gets its value, caption string 100+i and a picture resource offset by i; three items
    // need all three captions from SetUp.
    auto* list = MakeWidget<ListButton>(ListButton::kTypeId);
    for (size_t i = 0; i < values.size(); ++i)
      list->AddItem(values[i], 100 + static_cast<int>(i), 0x2070024 + static_cast<uint32_t>(i));
    list->StartArriving();
    return list;
  }
  // Collects each item's place in order, so a whole layout can be compared in one check.
  static std::vector<int> Places(const ListButton& list) {
    std::vector<int> places;
    for (size_t i = 0; i < list.GetItemCount(); ++i) places.push_back(list.GetItem(i).GetPlace());
    return places;
  }
  DialogBoxEntity* MakeDialog() { return world.Create<DialogBoxEntity>(DialogBoxEntity::kTypeId); }
  // Passes the message straight to HandleInput; the tests read the result as the entity that takes
  // the next input: the dialog, its parent or nullptr.
  DialogBoxEntity* DialogInput(DialogBoxEntity* dialog, int id) {
    Message message{id, 1, 0, nullptr};
    return dialog->HandleInput(&message);
  }
  // Whether the caption of a text button or title shows (its first glyph).
  bool Shows(BaseEntity* part) {
    // Returns false for a part that is neither kind or that has no glyphs; only the first glyph is
    // checked.
    TextEntity* text = nullptr;
    if (auto* button = dynamic_cast<TextButton*>(part)) text = button->GetText();
    if (auto* title = dynamic_cast<TitleButton*>(part)) text = title->GetText();
    return text && !text->GetFaceGlyphs().empty() && world.graphics.Get(text->GetFaceGlyphs()[0]).visible;
  }
};

// --- ListButton ---

TEST_F(ListDialogDemoTest, TheCarouselMovesWithinItsItems) {
  // With one item, left and right keep the input on the list and the index stays at 0, in the
  // centre.
  ListButton* one = MakeList({7});
  EXPECT_EQ(Input(one, MSG_INPUT_RIGHT_PRESSED), one);
  EXPECT_EQ(Input(one, MSG_INPUT_LEFT_PRESSED), one);
  EXPECT_EQ(one->GetCurrentIndex(), 0);
  EXPECT_EQ(Places(*one), std::vector<int>{ListItem::kCentre});

  ListButton* list = MakeList({7, 3, 9});
  // At first item 0 is centred and every later item waits on the left.
  EXPECT_EQ(Places(*list), (std::vector<int>{ListItem::kCentre, ListItem::kLeft, ListItem::kLeft}));
  // The first item's arrows are hidden; each later one shows the right
  // arrow of the one before and hides its own.
  EXPECT_FALSE(world.graphics.Get(list->GetItem(0).GetLeftArrow()).visible);
  EXPECT_TRUE(world.graphics.Get(list->GetItem(0).GetRightArrow()).visible);
  EXPECT_TRUE(world.graphics.Get(list->GetItem(1).GetRightArrow()).visible);
  EXPECT_FALSE(world.graphics.Get(list->GetItem(2).GetRightArrow()).visible);
  EXPECT_EQ(InstanceColour(list->GetItem(1).GetLeftArrow()), (Colour{178, 70, 0, 255}));
  EXPECT_EQ(world.graphics.GetBin(ListItem::kArrows).first, 39);
  EXPECT_EQ(world.graphics.GetBin(0x2070024).first, 40);

  // Each row gives a key, the index expected after it and the places expected after it. The third
  // row presses right at the last item and stays put; up is ignored but still returns the list.
  const struct {
    int id;
    int index;
    std::vector<int> places;
  } steps[] = {
      {MSG_INPUT_RIGHT_PRESSED, 1, {ListItem::kRight, ListItem::kCentre, ListItem::kLeft}},
      {MSG_INPUT_RIGHT_PRESSED, 2, {ListItem::kRight, ListItem::kRight, ListItem::kCentre}},
      {MSG_INPUT_RIGHT_PRESSED, 2, {ListItem::kRight, ListItem::kRight, ListItem::kCentre}},  // the last
      {MSG_INPUT_UP_PRESSED, 2, {ListItem::kRight, ListItem::kRight, ListItem::kCentre}},
      {MSG_INPUT_LEFT_PRESSED, 1, {ListItem::kRight, ListItem::kCentre, ListItem::kLeft}},
  };
  // The trace labels a failure with the key id and the expected index.
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.id) + " to " + std::to_string(step.index));
    EXPECT_EQ(Input(list, step.id), list);
    EXPECT_EQ(list->GetCurrentIndex(), step.index);
    EXPECT_EQ(Places(*list), step.places);
  }
  // Left and right jump at once; the centre is slid to, a fifth of the way
  // per 40 ms.
  const ListItem& gone = list->GetItem(2);
  // Item 2, now on the left, is already at its off-screen spot with no slide.
  EXPECT_TRUE(gone.GetPosition().IsAlmostEqual(ZVector3(-500.0f, 0.0f, 200.0f), 0.0f));
  const ZVector3 from = list->GetItem(1).GetPosition();
  Frames(1);
  const ZVector3 at = list->GetItem(1).GetPosition();
  // The centre's x target is 0, so one 40 ms frame keeps 80% of x (500 becomes 400), while z moves
  // a fifth of the way toward 10.
  EXPECT_NEAR(at.x, from.x * 0.8f, 1e-3f);
  EXPECT_NEAR(at.z, from.z + (10.0f - from.z) * 0.2f, 1e-3f);
  // The picture follows the item exactly, and the right arrow sits 90 units to its right.
  EXPECT_TRUE(world.graphics.Get(list->GetItem(1).GetPicture()).position.IsAlmostEqual(at, 0.0f));
  EXPECT_TRUE(world.graphics.Get(list->GetItem(1).GetRightArrow()).position.IsAlmostEqual(at + ZVector3(90, 0, 0), 1e-4f));
  TextEntity* caption = list->GetItem(1).GetCaption();
  EXPECT_EQ(caption->GetText(), "LANGUAGE 1");
  EXPECT_EQ(caption->GetAlignment(), TextEntity::kAlignCentre);
  // The caption's x is the item's x negated, 85 units higher.
  EXPECT_TRUE(caption->GetPosition().IsAlmostEqual(ZVector3(-at.x, at.y + 85.0f, at.z), 1e-4f));
  // Even after this navigation the list has not turned active.
  EXPECT_EQ(list->GetState(), kButtonArriving) << "the carousel stays in state 1";
}

TEST_F(ListDialogDemoTest, SelectingPostsTheItemsValueAndSelectValuePlacesTheItems) {
  ListButton* list = MakeList({7, 3, 9});
  // 42 matches no item's value, so neither the index nor the places change.
  list->SelectValue(42);
  EXPECT_EQ(list->GetCurrentIndex(), 0) << "an unknown value changes nothing";
  EXPECT_EQ(Places(*list), (std::vector<int>{ListItem::kCentre, ListItem::kLeft, ListItem::kLeft}));
  // Value 3 belongs to index 1, which becomes the centre; item 0 jumps at once to the right at
  // (500,0,200).
  list->SelectValue(3);
  EXPECT_EQ(list->GetCurrentIndex(), 1);
  EXPECT_EQ(Places(*list), (std::vector<int>{ListItem::kRight, ListItem::kCentre, ListItem::kLeft}));
  EXPECT_TRUE(list->GetItem(0).GetPosition().IsAlmostEqual(ZVector3(500.0f, 0.0f, 200.0f), 0.0f));

  // Fire returns nullptr and plays MenuSelect without a position. The language message is posted:
  // none yet, and one after a frame.
  EXPECT_EQ(Input(list, MSG_INPUT_FIRE_PRESSED), nullptr);
  ASSERT_EQ(world.audio.Plays().back().name, "MenuSelect");
  EXPECT_FALSE(world.audio.Plays().back().hasPosition);
  EXPECT_EQ(world.messages.Count(MSG_FE_LANGUAGE_CHOSEN), 0) << "posted";
  Frames(1);
  const auto chosen = world.messages.Of(MSG_FE_LANGUAGE_CHOSEN);
  ASSERT_EQ(chosen.size(), 1u);
  // The param is value 3, not index 1.
  EXPECT_EQ(chosen[0].param, 3) << "the value, not the index";
  EXPECT_EQ(chosen[0].data, nullptr);
}

TEST_F(ListDialogDemoTest, ALeavingCarouselHidesItsItemsAndReportsAfterItsDelay) {
  ListButton* list = MakeList({7, 3});
  // One frame first, so the list is running before it leaves.
  Frames(1);
  const EntityRef ref(list);
  const EntityRef caption(list->GetItem(0).GetCaption());
  const int32_t picture = list->GetItem(0).GetPicture();
  list->StartLeaving();
  // A leaving list ignores input and passes none on.
  EXPECT_EQ(Input(list, MSG_INPUT_RIGHT_PRESSED), nullptr);
  world.messages.Clear();
  Frames(2);  // 100 ms less 80
  // After 80 ms the pictures are parked at (800,800,0) and no report has gone yet.
  EXPECT_TRUE(world.graphics.Get(picture).position.IsAlmostEqual(ZVector3(800.0f, 800.0f, 0.0f), 0.0f));
  EXPECT_EQ(world.messages.Count(MSG_BUTTON_GONE), 0);
  // The third frame reaches 120 ms, past the 100 ms delay, so the list and its item captions are
  // deleted.
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(caption) << "the items go with the carousel";
  // The report follows a frame later, exactly once, and LiveCount 0 shows that every graphics
  // instance was released.
  Frames(1);
  ASSERT_EQ(world.messages.Of(MSG_BUTTON_GONE).size(), 1u);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

// --- DialogBoxEntity ---

TEST_F(ListDialogDemoTest, AYesNoDialogFocusesNoAndEscapeSelectsIt) {
  DialogBoxEntity* dialog = MakeDialog();
  EXPECT_STREQ(dialog->GetName(), "Dialog Box");
  // Creating a dialog sets the paused flag and records that the game was not already in a menu.
  EXPECT_EQ(GetInt(kGameValuePaused), 1);
  EXPECT_FALSE(dialog->WasAlreadyInMenu());
  TitleButton* title = dialog->GetTitle();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetText()->GetText(), "Test");
  // The title arrives after 400 ms at (0,60,10) and reads "Test" until SetTitle replaces it.
  EXPECT_EQ(title->GetState(), kButtonArriving);
  EXPECT_EQ(title->GetArriveDelay(), 400);
  EXPECT_TRUE(title->GetTarget().IsAlmostEqual(ZVector3(0.0f, 60.0f, 10.0f), 0.0f));
  dialog->SetTitle("QUIT?");
  EXPECT_EQ(title->GetText()->GetText(), "QUIT?");
  // With no buttons, fire is taken and the dialog keeps the input.
  EXPECT_EQ(DialogInput(dialog, MSG_INPUT_FIRE_PRESSED), dialog) << "no buttons yet";

  // Yes sends kYes with param 5; no sends kNo with param 6.
  dialog->SetYesNo(kYes, 5, kNo, 6);
  TextButton* yes = dialog->GetFirstButton();
  TextButton* no = dialog->GetSecondButton();
  ASSERT_TRUE(yes && no);
  EXPECT_EQ(yes->GetText()->GetText(), "YES");
  EXPECT_EQ(no->GetText()->GetText(), "NO");
  EXPECT_EQ(yes->GetText()->GetFont(), 2);
  // Yes sits above no, and they are linked both ways for up and down.
  EXPECT_EQ(yes->GetNeighbour(Button::kDown), no);
  EXPECT_EQ(no->GetNeighbour(Button::kUp), yes);
  EXPECT_TRUE(yes->GetTarget().IsAlmostEqual(ZVector3(0.0f, -20.0f, 50.0f), 0.0f));
  // No starts off screen at (-500,-80,100) and arrives after 350 ms; yes heads for (0,-20,50).
  EXPECT_TRUE(no->GetPosition().IsAlmostEqual(ZVector3(-500.0f, -80.0f, 100.0f), 0.0f));
  EXPECT_EQ(no->GetArriveDelay(), 350);
  // The second button has focus first.
  EXPECT_TRUE(no->IsFocused());
  EXPECT_EQ(dialog->GetFocusedButton(), no);

  const EntityRef ref(dialog);
  world.messages.Clear();
  // In the two-button form, escape selects no. The dialog closes and, having no parent, returns
  // nullptr; kNo is sent at once with param 6 and kYes is never sent.
  EXPECT_EQ(DialogInput(dialog, MSG_INPUT_ESCAPE), nullptr) << "closed, no parent";
  ASSERT_EQ(world.messages.Of(kNo).size(), 1u) << "sent at once";
  EXPECT_EQ(world.messages.Of(kNo)[0].param, 6);
  EXPECT_EQ(world.messages.Count(kYes), 0);
  EXPECT_FALSE(dialog->IsAlive());
  // The unselected button leaves normally and the selected one leaves in its after-select state;
  // the flag goes back to 0 because this dialog set it.
  EXPECT_EQ(yes->GetState(), kButtonLeaving);
  EXPECT_EQ(no->GetState(), kButtonLeavingAfterSelect);
  EXPECT_EQ(GetInt(kGameValuePaused), 0);
  // The dialog is deleted at the end of the frame, and one visibility broadcast with param 1
  // follows.
  Frames(1);
  EXPECT_FALSE(ref);
  ASSERT_EQ(world.messages.Of(MSG_FE_BROADCAST_SET_VISIBLE).size(), 1u);
  EXPECT_EQ(world.messages.Of(MSG_FE_BROADCAST_SET_VISIBLE)[0].param, 1);
}

TEST_F(ListDialogDemoTest, SelectingTheFirstButtonSendsItsMessageAndDialogInputClosesWithoutOne) {
  DialogBoxEntity* dialog = MakeDialog();
  dialog->SetYesNo(kYes, 5, kNo, 6);
  // Up moves focus to the first button and keeps the input.
  EXPECT_EQ(DialogInput(dialog, MSG_INPUT_UP_PRESSED), dialog);
  EXPECT_EQ(dialog->GetFocusedButton(), dialog->GetFirstButton());
  // Fire on yes sends kYes with param 5 and closes the dialog.
  EXPECT_EQ(DialogInput(dialog, MSG_INPUT_FIRE_PRESSED), nullptr);
  ASSERT_EQ(world.messages.Of(kYes).size(), 1u);
  EXPECT_EQ(world.messages.Of(kYes)[0].param, 5);

  DialogBoxEntity* ok = MakeDialog();
  // SetOk makes a single button captioned OK and no second button.
  ok->SetOk(kOk, 8);
  EXPECT_EQ(ok->GetSecondButton(), nullptr);
  EXPECT_EQ(ok->GetFirstButton()->GetText()->GetText(), "OK");
  EXPECT_TRUE(ok->IsOneButtonMode());
  // In one-button mode escape is ignored, and the dialog-input message closes the dialog without
  // sending kOk.
  EXPECT_EQ(DialogInput(ok, MSG_INPUT_ESCAPE), ok) << "Escape selects only in the two-button form";
  EXPECT_EQ(DialogInput(ok, MSG_FE_DIALOG_INPUT), nullptr);
  EXPECT_FALSE(ok->IsAlive());
  EXPECT_EQ(world.messages.Count(kOk), 0) << "closed without a select";
}

TEST_F(ListDialogDemoTest, AStackedChildHidesItsParentUntilItCloses) {
  DialogBoxEntity* parent = MakeDialog();
  parent->SetYesNo(kYes, 0, kNo, 0);
  // One frame lets the parent's parts exist; messages are cleared before the child opens.
  Frames(1);
  world.messages.Clear();
  DialogBoxEntity* child = parent->OpenChild();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetParent(), parent);
  EXPECT_EQ(parent->GetChild(), child);
  // The child finds the game already paused by its parent.
  EXPECT_TRUE(child->WasAlreadyInMenu()) << "the parent paused the game";
  // While the child is open, the parent's title and both buttons are hidden.
  for (BaseEntity* part : {static_cast<BaseEntity*>(parent->GetTitle()), static_cast<BaseEntity*>(parent->GetFirstButton()),
                           static_cast<BaseEntity*>(parent->GetSecondButton())})
    EXPECT_FALSE(Shows(part));
  // OpenChild on the parent opens on the top of the stack, so the new dialog's parent is the
  // child.
  EXPECT_EQ(parent->OpenChild()->GetParent(), child) << "a new child goes on the top of the stack";
  DialogBoxEntity* top = child->GetChild();
  EXPECT_EQ(DialogInput(top, MSG_FE_DIALOG_INPUT), top) << "without buttons it takes nothing";
  top->SetOk(kOk, 2);
  // After SetOk the dialog-input message closes the top dialog and hands the input to its parent,
  // whose title shows again.
  EXPECT_EQ(DialogInput(top, MSG_FE_DIALOG_INPUT), child);
  EXPECT_TRUE(Shows(child->GetTitle()));

  child->SetOk(kOk, 1);
  TextButton* button = child->GetFirstButton();
  Frames(1);
  // Fire on the child's OK sends kOk once, returns the parent, clears its child link and shows its
  // parts again.
  EXPECT_EQ(DialogInput(child, MSG_INPUT_FIRE_PRESSED), parent);
  EXPECT_EQ(world.messages.Count(kOk), 1);
  EXPECT_EQ(parent->GetChild(), nullptr);
  for (BaseEntity* part : {static_cast<BaseEntity*>(parent->GetTitle()), static_cast<BaseEntity*>(parent->GetFirstButton()),
                           static_cast<BaseEntity*>(parent->GetSecondButton())})
    EXPECT_TRUE(Shows(part));
  // A child's button jumps at once to (640,480,600) instead of animating out, and it is deleted
  // within two frames.
  EXPECT_TRUE(button->GetPosition().IsAlmostEqual(ZVector3(640.0f, 480.0f, 600.0f), 0.0f)) << "a child's parts go at once";
  const EntityRef buttonRef(button);
  Frames(2);
  EXPECT_FALSE(buttonRef);
  // The child found the game paused and so leaves the flag at 1; closing the parent puts it back
  // to 0.
  EXPECT_EQ(GetInt(kGameValuePaused), 1) << "the child found the game paused";
  EXPECT_EQ(DialogInput(parent, MSG_INPUT_FIRE_PRESSED), nullptr);
  EXPECT_EQ(GetInt(kGameValuePaused), 0);
}

TEST_F(ListDialogDemoTest, TheDialogLeavesThePausedFlagAsItFoundIt) {
  // Closed, or deleted without Close (a purge): the flag is put back only
  // when the dialog set it.
  for (bool closes : {true, false}) {
    for (int before : {0, 1}) {
      SCOPED_TRACE(std::to_string(closes) + " " + std::to_string(before));
      SetInt(kGameValuePaused, before);
      DialogBoxEntity* dialog = MakeDialog();
      dialog->SetYesNo(kYes, 0, kNo, 0);
      EXPECT_EQ(GetInt(kGameValuePaused), 1);
      if (closes) {
        dialog->Close();
      } else {
        world.root().KillEntity(dialog);
      }
      // One frame for the deletion, after which the flag is back to its earlier value.
      Frames(1);
      EXPECT_EQ(GetInt(kGameValuePaused), before);
      // Thirty frames let the parts finish leaving before the next case.
      Frames(30);
    }
  }
  // A dialog closed in the frame another opens does not unpause the new
  // one when it is deleted at the end of the frame.
  SetInt(kGameValuePaused, 0);
  // The first dialog closes and a second opens in the same frame; deleting the first at the end of
  // the frame must not clear the flag the second needs.
  MakeDialog()->Close();
  MakeDialog();
  Frames(1);
  EXPECT_EQ(GetInt(kGameValuePaused), 1);
}

TEST_F(ListDialogDemoTest, TheTaskOpensOneDialogAndGivesItTheInputFirst) {
  SetString(3100106, "QUIT THE GAME?");
  Frames(1);
  // One frame lets the task start, and it starts with input blocked.
  ASSERT_TRUE(frontend->IsInputBlocked()) << "the task starts blocked";
  // A yes/no dialog adds three parts (title and two buttons), so the count goes from 4 to 7.
  frontend->SetButtonCount(4);
  DialogBoxEntity* dialog = frontend->OpenDialog(3100106, kYes, 7, kNo, 8);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(frontend->GetButtonCount(), 7);
  EXPECT_EQ(frontend->GetDialog(), dialog);
  EXPECT_EQ(dialog->GetTitle()->GetText()->GetText(), "QUIT THE GAME?");
  // While a dialog is open both kinds of open return nullptr and the count is unchanged.
  EXPECT_EQ(frontend->OpenDialog(3100106, kYes, 0, kNo, 0), nullptr) << "one at a time";
  EXPECT_EQ(frontend->OpenOkDialog(3100106, kOk, 0), nullptr);
  EXPECT_EQ(frontend->GetButtonCount(), 7);

  DialogBoxEntity* answer = nullptr;
  // The query writes the open dialog into the pointer it is given.
  Send(MSG_FE_QUERY_DIALOG, 0, &answer);
  EXPECT_EQ(answer, dialog);
  int32_t selectSound = 9;
  // While a dialog is open the select-sound query is not answered, so the 9 stays.
  Send(MSG_FE_QUERY_SELECT_SOUND, 0, &selectSound);
  EXPECT_EQ(selectSound, 9) << "no answer while a dialog is open";

  // Blocked, and no screen shown: the dialog still takes the input.
  Send(MSG_INPUT_UP_PRESSED);
  // Up still reaches the dialog, which moves focus to the first button.
  EXPECT_EQ(dialog->GetFocusedButton(), dialog->GetFirstButton());
  EXPECT_EQ(frontend->GetDialog(), dialog);
  world.messages.Clear();
  Send(MSG_FE_PAUSE);
  // Pause gets past the block and asks the wiper to hold its panels, with param 0.
  EXPECT_EQ(wiper.Requests().back(), (Request{MSG_WIPER_HOLD_PANELS, 0})) << "pause passes the block";
  Frames(1);
  // Fire selects yes: kYes is sent, the task drops the dialog at once and the query returns
  // nullptr.
  Send(MSG_INPUT_FIRE_PRESSED);
  EXPECT_EQ(world.messages.Of(kYes).size(), 1u);
  EXPECT_EQ(frontend->GetDialog(), nullptr);
  Send(MSG_FE_QUERY_DIALOG, 0, &answer);
  EXPECT_EQ(answer, nullptr);
  // The parts report leaving over several frames; the loop waits up to 100 frames for the count to
  // return to 4.
  for (int frame = 0; frame < 100 && frontend->GetButtonCount() > 4; ++frame) Frames(1);
  EXPECT_EQ(frontend->GetButtonCount(), 4) << "the three parts report leaving";

  DialogBoxEntity* ok = frontend->OpenOkDialog(3100106, kOk, 0);
  ASSERT_NE(ok, nullptr);
  // An OK dialog adds two parts, so the count goes from 4 to 6.
  EXPECT_EQ(frontend->GetButtonCount(), 6);
  // The dialog-input message closes it without kOk, after which the select-sound query is answered
  // again with 0.
  Send(MSG_FE_DIALOG_INPUT);
  EXPECT_FALSE(ok->IsAlive());
  EXPECT_EQ(frontend->GetDialog(), nullptr);
  EXPECT_EQ(world.messages.Count(kOk), 0);
  Send(MSG_FE_QUERY_SELECT_SOUND, 0, &selectSound);
  EXPECT_EQ(selectSound, 0) << "answered again";
}

// --- DemoScreenEntity ---

TEST_F(ListDialogDemoTest, TheDemoPanelShowsItsTextsKeepsInputBlockedAndQuitsOnEscape) {
  // Gives each of the panel's lines its own text.
  for (int i = 0; i < DemoScreenEntity::kLineCount; ++i)
    SetString(DemoScreenEntity::kFirstText + i, ("LINE " + std::to_string(i)).c_str());
  // Input is unblocked first, so the check below shows that creating the panel blocks it.
  OpenInput();
  ASSERT_FALSE(frontend->IsInputBlocked());
  auto* demo = world.Create<DemoScreenEntity>(DemoScreenEntity::kTypeId);
  ASSERT_NE(demo, nullptr);
  EXPECT_STREQ(demo->GetName(), "Demo Screen");
  EXPECT_TRUE(frontend->IsInputBlocked());
  const auto& picture = world.graphics.Get(demo->GetInstance());
  EXPECT_EQ(picture.resourceId, DemoScreenEntity::kPicture);
  // Pins the picture's resource and its exact scale.
  EXPECT_TRUE(picture.scale.IsAlmostEqual(ZVector3(4.256f, 2.1504f, 0.64f), 0.0f));
  for (int i = 0; i < DemoScreenEntity::kLineCount; ++i) {
    SCOPED_TRACE(i);
    TextEntity* line = demo->GetLine(i);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetText(), "LINE " + std::to_string(i));
    EXPECT_EQ(line->GetAlignment(), TextEntity::kAlignRight);
    const float scale = i == 0 ? 0.75f : 0.5f;
    EXPECT_FLOAT_EQ(line->GetScale().x, scale);
    const ZVector3 at(300.0f, i == 0 ? 210.0f : 200.0f - 20.0f * i, 0.0f);
    EXPECT_TRUE(line->GetPosition().IsAlmostEqual(at, 0.0f));
  }
  world.messages.Clear();
  Frames(2);
  // Two frames give two block messages, one per update, and no quit without escape.
  EXPECT_EQ(world.messages.Count(MSG_FE_BLOCK_INPUT), 2) << "every update";
  EXPECT_EQ(world.messages.Count(MSG_FE_QUIT), 0);
  // Each update asks for the state of the escape key, so the last query carries kKeyEscape.
  const auto asked = world.messages.Of(MSG_INPUT_GET_KEY_STATE);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().param, DemoScreenEntity::kKeyEscape);
  // With escape down, one frame sends the quit message and stops the app.
  input.SetKeyDown(DemoScreenEntity::kKeyEscape, true);
  Frames(1);
  EXPECT_EQ(world.messages.Count(MSG_FE_QUIT), 1);
  EXPECT_FALSE(game.app.IsRunning());

  // Killing the panel deletes its lines within two frames.
  const EntityRef line(demo->GetLine(4));
  world.root().KillEntity(demo);
  Frames(2);
  EXPECT_FALSE(line) << "the texts go with the panel";
}

}  // namespace
