// The control mapper's widgets with the real game-value store: rows that
// rebind a player's control (with the Input Task's stand-in, and once with
// the real Input Task and a small controls file), the pad rows, the scheme
// and vibration choosers, and the Front End Task's broadcasts to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeInputDeviceManager.h"
#include "FrontendFixture.h"
#include "StreamTestSupport.h"
#include "ZuvLogCapture.h"
#include "frontend/ControlMapperButton.h"
#include "frontend/ControlMapperDisplay.h"
#include "frontend/ControlSchemeText.h"
#include "frontend/MenuText.h"
#include "frontend/StateText.h"
#include "frontend/TextEntity.h"
#include "frontend/VibrationText.h"
#include "tasks/InputTask.h"
#include "tasks/MessageIds.h"
#include "win/handles.h"

namespace {

// A key used once reads kRed for player 0 and kBlue for player 1, and kWhite when shared. A
// focused label also turns kWhite.
constexpr Colour kRed{208, 31, 32, 255}, kBlue{12, 118, 202, 255}, kWhite{255, 255, 255, 255};

// A keyboard key's press (action 1) or release (2).
InputEvent Key(int key, int action = 2) { return InputEvent{0, 0, 0, action, key}; }

// Puts player in both player fields of the binding, with 0 between them.
ControlBinding Binding(int message, int player, const InputEvent& control) {
  return ControlBinding{message, player, player, 0, control};
}

class ControlMapperTest : public FrontendWidgetTest {
 protected:
  void SetUp() override {
    FrontendWidgetTest::SetUp();
    SetString(3000078, "FIRE");
    SetString(3000074, "LEFT");
    SetString(3000075, "RIGHT");
    SetString(3000076, "UP");
    SetString(3000077, "DOWN");
    SetString(3000079, "SWAP");
    SetString(ControlMapperButton::kPromptText, "PRESS A KEY");
    // Each player's six actions on keys of their own: player 0 on 30-35,
    // player 1 on 40-45.
    const int messages[] = {17008, 17002, 17000, 17004, 17006, 17012};
    for (int player = 0; player < 2; ++player) {
      for (int action = 0; action < 6; ++action) {
        const int key = 30 + 10 * player + action;
        Bind(5000 + 1000 * player + 2 * action, Binding(messages[action], player, Key(key, 1)));
        Bind(5001 + 1000 * player + 2 * action, Binding(messages[action] + 1, player, Key(key, 2)));
        input.SetControlName(Key(key), "KEY " + std::to_string(key));
      }
    }
  }
  void Bind(int id, const ControlBinding& binding) {
    world.store.SetValue(GameDataStore::kKindBinding, id, true, &binding);
  }
  // SetControl runs only if Arrived returned a widget.
  ControlMapperButton* MakeRow(int action, int type = ControlMapperButton::kTypeId) {
    auto* row = Arrived<ControlMapperButton>(type);
    if (row) row->SetControl(action);
    return row;
  }
  std::string KeyText(const ControlMapperButton& row) { return row.GetKeyText()->GetText(); }
  Colour KeyColour(const ControlMapperButton& row) { return ColourOf(row.GetKeyText()->GetColour()); }
};

TEST_F(ControlMapperTest, ARowShowsItsActionAndThePlayersKey) {
  // The left row's press ids are 5002 and 6002 for the two players. Player 0's key 31 shows red
  // because no other binding uses it.
  ControlMapperButton* row = MakeRow(MSG_INPUT_LEFT_PRESSED);
  EXPECT_EQ(row->GetLabelText()->GetText(), "LEFT");
  EXPECT_EQ(row->GetPressId(0), 5002);
  EXPECT_EQ(row->GetPressId(1), 6002);
  EXPECT_EQ(row->GetReleaseBinding(1), world.store.GetControlBinding(6003));
  EXPECT_EQ(KeyText(*row), "KEY 31");
  EXPECT_EQ(KeyColour(*row), kRed) << "used once: the player's colour";
  row->SetPlayer(1);
  EXPECT_EQ(KeyText(*row), "KEY 41");
  EXPECT_EQ(KeyColour(*row), kBlue);
  // 2, -1 and 7 are refused, leaving player 1 and his key.
  for (int player : {2, -1, 7}) {
    row->SetPlayer(player);
    EXPECT_EQ(row->GetPlayer(), 1) << "only players 0 and 1 have bindings here";
  }
  EXPECT_EQ(KeyText(*row), "KEY 41");

  // Focus lifts and grows the texts and lights the label.
  EXPECT_EQ(row->GetLabelText()->GetAlignment(), TextEntity::kAlignRight);
  EXPECT_EQ(row->GetKeyText()->GetAlignment(), TextEntity::kAlignLeft);
  // After a frame at (0, -20, 10), the unfocused label sits 10 to the left and the key text is at
  // scale 0.5.
  row->SetPosition(ZVector3(0.0f, -20.0f, 10.0f));
  Frames(1);
  EXPECT_TRUE(row->GetLabelText()->GetPosition().IsAlmostEqual(ZVector3(-10.0f, -20.0f, 10.0f), 0.0f));
  EXPECT_FLOAT_EQ(row->GetKeyText()->GetScale().x, 0.5f);
  EXPECT_EQ(ColourOf(row->GetLabelText()->GetColour()), (Colour{255, 216, 129, 255}));
  // Focus brings the key text 10 nearer in z, to 20, grows the label to 0.65 and turns it white.
  row->SetFocus(true);
  Frames(1);
  EXPECT_TRUE(row->GetKeyText()->GetPosition().IsAlmostEqual(ZVector3(10.0f, -20.0f, 20.0f), 0.0f));
  EXPECT_FLOAT_EQ(row->GetLabelText()->GetScale().x, 0.65f);
  EXPECT_EQ(ColourOf(row->GetLabelText()->GetColour()), kWhite);

  ZuvLogCapture log;
  const int asked = world.messages.Count(MSG_INPUT_GET_CONTROL_NAME);
  // An unknown control logs an error and loads nothing, so the ids and label keep LEFT's, yet one
  // more control name is still asked for.
  row->SetControl(12345);
  EXPECT_NE(log.Text().find("Unrecognised control mapper button type!\n"), std::string::npos);
  EXPECT_EQ(row->GetPressId(0), 5002) << "nothing loaded";
  EXPECT_EQ(row->GetLabelText()->GetText(), "LEFT");
  EXPECT_EQ(world.messages.Count(MSG_INPUT_GET_CONTROL_NAME), asked + 1) << "the key is still asked for";

  const EntityRef label(row->GetLabelText()), key(row->GetKeyText());
  row->Release();
  Frames(1);
  EXPECT_FALSE(label);
  EXPECT_FALSE(key);
}

TEST_F(ControlMapperTest, ReleasingFireWaitsForTheNextControlWhichBecomesThePlayersBinding) {
  ControlMapperButton* row = MakeRow(MSG_INPUT_LEFT_PRESSED);
  // The neighbour below shows that navigation is blocked while the row waits and comes back
  // afterwards.
  auto* below = Arrived<ControlMapperButton>(ControlMapperButton::kTypeId);
  row->SetNeighbour(Button::kDown, below);
  row->SetFocus(true);
  input.Clear();
  // Only the release of fire starts the wait; the press sends no request.
  EXPECT_EQ(Input(row, MSG_INPUT_FIRE_PRESSED), row);
  EXPECT_FALSE(row->IsWaitingForKey()) << "pressing fire does nothing";
  EXPECT_TRUE(input.Requests().empty());

  // The row shows the prompt and disables bindings for 12, then for 0 to 3.
  EXPECT_EQ(Input(row, MSG_INPUT_FIRE_RELEASED), row);
  EXPECT_TRUE(row->IsWaitingForKey());
  EXPECT_EQ(KeyText(*row), "PRESS A KEY");
  EXPECT_EQ(input.ParamsOf(MSG_INPUT_DISABLE_BINDINGS), (std::vector<int>{12, 0, 1, 2, 3}));
  EXPECT_EQ(Input(row, MSG_INPUT_DOWN_PRESSED), row) << "no navigation while waiting";
  EXPECT_TRUE(row->IsFocused());
  // MSG_KEY_UP without control data is ignored, and the wait goes on.
  EXPECT_EQ(Input(row, MSG_KEY_UP, -1, nullptr), row);
  EXPECT_TRUE(row->IsWaitingForKey()) << "a key event without its control is not taken";

  input.Clear();
  world.messages.Clear();
  InputEvent control = Key(57);
  input.SetControlName(control, "SPACE");
  EXPECT_EQ(Input(row, MSG_KEY_UP, -1, &control), row);
  EXPECT_FALSE(row->IsWaitingForKey());
  const ControlBinding press = world.store.GetControlBinding(5002);
  const ControlBinding release = world.store.GetControlBinding(5003);
  // The press binding is the released control with action 1 and the release binding the same
  // control with action 2, both persistent under player 0's left ids. Player 1's 6002 keeps key
  // 41.
  EXPECT_EQ(press, Binding(17002, 0, Key(57, 1))) << "the control, pressed";
  EXPECT_EQ(release, Binding(17003, 0, Key(57, 2)));
  EXPECT_TRUE(world.store.IsPersistent(5002));
  EXPECT_TRUE(world.store.IsPersistent(5003));
  EXPECT_EQ(world.store.GetControlBinding(6002).input.objectIndex, 41) << "the other player keeps his";
  EXPECT_EQ(KeyText(*row), "SPACE");
  EXPECT_EQ(KeyColour(*row), kRed);
  // The store re-registered both, then the players' groups go off and the
  // menus' come back.
  std::vector<int> ids;
  for (const RecordedMessage& m : world.messages.All())
    if (m.id == MSG_INPUT_BIND_CONTROL || m.id == MSG_INPUT_UNBIND_CONTROL ||
        m.id == MSG_INPUT_DISABLE_BINDINGS || m.id == MSG_INPUT_ENABLE_BINDINGS)
      ids.push_back(m.id);
  EXPECT_EQ(ids, (std::vector<int>{17101, 17100, 17101, 17100, 17102, 17102, 17102, 17102, 17103}));
  EXPECT_EQ(input.Requests(),
            (std::vector<Request>{{17102, 0}, {17102, 1}, {17102, 2}, {17102, 3}, {17103, 12}}));
  // 50 ms later, through the Timer Task.
  world.Step(25);
  EXPECT_EQ(world.messages.Count(MSG_FE_SET_CONTROL_SCHEME), 0);
  world.Step(25);
  const auto scheme = world.messages.Of(MSG_FE_SET_CONTROL_SCHEME);
  ASSERT_EQ(scheme.size(), 1u);
  EXPECT_EQ(scheme[0].param, 0);
  EXPECT_EQ(Input(row, MSG_INPUT_DOWN_PRESSED), below) << "navigation again";
}

TEST_F(ControlMapperTest, AKeyUsedTwiceShowsWhiteAndTheLinkedRowsReportIt) {
  ControlMapperButton* left = MakeRow(MSG_INPUT_LEFT_PRESSED);
  ControlMapperButton* right = MakeRow(MSG_INPUT_RIGHT_PRESSED);
  EXPECT_FALSE(left->HasSharedKey());
  // Player 1's right on player 0's left key: both rows share a key now.
  Bind(6004, Binding(17000, 1, Key(31, 1)));
  right->SetControl(MSG_INPUT_RIGHT_PRESSED);
  right->SetPlayer(1);
  EXPECT_EQ(KeyText(*right), "KEY 31");
  EXPECT_EQ(KeyColour(*right), kWhite);
  EXPECT_TRUE(right->HasSharedKey());
  // The left row sees the share only when its control is set again.
  left->SetControl(MSG_INPUT_LEFT_PRESSED);
  EXPECT_EQ(KeyColour(*left), kWhite);
  EXPECT_TRUE(left->HasSharedKey());
  // Back on key 42, the right row is alone and blue; the left row is not reloaded.
  Bind(6004, Binding(17000, 1, Key(42, 1)));
  right->SetControl(MSG_INPUT_RIGHT_PRESSED);
  EXPECT_FALSE(right->HasSharedKey());
  EXPECT_EQ(KeyColour(*right), kBlue);
}

TEST_F(ControlMapperTest, ThePadRowShowsShoulderButtonsAsTextAndFaceButtonsOnThePicture) {
  SetString(ControlMapperDisplay::kHintText, "FIRE");
  auto* pad = dynamic_cast<ControlMapperDisplay*>(MakeRow(MSG_INPUT_FIRE_PRESSED, ControlMapperDisplay::kTypeId));
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(world.graphics.GetBin(ControlMapperDisplay::kPadPicture).first, 41);
  EXPECT_EQ(world.graphics.Get(pad->GetInstance()).resourceId, ControlMapperDisplay::kPadPicture);
  // Buttons 0 to 3 show as text with the picture hidden. Buttons 4 to 7 and 9 hide the face glyphs
  // and show the picture at the listed frame, with 9 sharing 7's frame 2.
  const struct {
    int button;
    const char* text;  // null: hidden
    int frame;         // -1: the picture hidden
  } cases[] = {{0, "L2", -1}, {1, "R2", -1}, {2, "L1", -1}, {3, "R1", -1}, {4, nullptr, 1},
               {5, nullptr, 3}, {6, nullptr, 0}, {7, nullptr, 2}, {9, nullptr, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Rewrites player 0's fire press onto a device-2 event on this button, then reloads the row.
    Bind(5000, Binding(17008, 0, InputEvent{2, 0, 0, 1, c.button}));
    pad->SetControl(MSG_INPUT_FIRE_PRESSED);
    TextEntity* key = pad->GetKeyText();
    const auto& picture = world.graphics.Get(pad->GetInstance());
    if (c.text) {
      EXPECT_EQ(key->GetText(), c.text);
      EXPECT_TRUE(world.graphics.Get(key->GetFaceGlyphs()[0]).visible);
      EXPECT_FALSE(picture.visible);
    } else {
      for (int32_t glyph : key->GetFaceGlyphs()) EXPECT_FALSE(world.graphics.Get(glyph).visible);
      EXPECT_TRUE(picture.visible);
      EXPECT_EQ(picture.frame, c.frame);
    }
  }
  TextEntity* hint = pad->GetHintText();
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->GetText(), "FIRE");
  pad->SetPosition(ZVector3(0.0f, -100.0f, 10.0f));
  Frames(1);
  // The hint sits 44 to the right of the pad row.
  EXPECT_TRUE(hint->GetPosition().IsAlmostEqual(ZVector3(44.0f, -100.0f, 10.0f), 0.0f));
  // Player 1 is taken as the display player, and 3 is refused.
  pad->SetPlayer(1);
  EXPECT_EQ(pad->GetDisplayPlayer(), 1);
  pad->SetPlayer(3);
  EXPECT_EQ(pad->GetDisplayPlayer(), 1);
  const EntityRef hintRef(hint);
  pad->Release();
  Frames(1);
  EXPECT_FALSE(hintRef);
  EXPECT_EQ(world.graphics.LiveCount(), 0u);
}

TEST_F(ControlMapperTest, ASchemeWritesThePlayersPadFireAndSwap) {
  // 1000209 and 1000210 hold the schemes of players 0 and 1.
  SetInt(1000209, 0);
  SetInt(1000210, 0);
  const struct {
    int player;
    int scheme;
    int fire, swap;  // -1: not written
  } cases[] = {{1, 2, 3, 1}, {0, 0, 6, 5}, {0, 1, 6, 3}, {1, 3, -1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.player) + " " + std::to_string(c.scheme));
    auto* chooser = MakeWidget<ControlSchemeText>(ControlSchemeText::kTypeId);
    chooser->SetOptionCount(3);
    chooser->SetPlayer(c.player);
    const int base = 5000 + 1000 * c.player;
    const ControlBinding fireBefore = world.store.GetControlBinding(base);
    // A frame passes before clearing, so messages from making the chooser are not counted.
    Frames(1);
    world.messages.Clear();
    chooser->ApplyScheme(c.scheme);
    EXPECT_EQ(GetInt(1000209 + c.player), c.scheme);
    if (c.fire >= 0) {
      const InputEvent pad{2, 0, c.player * 4, 1, c.fire};
      EXPECT_EQ(world.store.GetControlBinding(base), Binding(17008, c.player, pad));
      EXPECT_EQ(world.store.GetControlBinding(base + 1), Binding(17009, c.player, InputEvent{2, 0, c.player * 4, 2, c.fire}));
      EXPECT_EQ(world.store.GetControlBinding(base + 10), Binding(17012, c.player, InputEvent{2, 0, c.player * 4, 1, c.swap}));
      EXPECT_EQ(world.store.GetControlBinding(base + 11), Binding(17013, c.player, InputEvent{2, 0, c.player * 4, 2, c.swap}));
      EXPECT_TRUE(world.store.IsPersistent(base + 11));
    } else {
      EXPECT_EQ(world.store.GetControlBinding(base), fireBefore);
    }
    // MSG_FE_REFRESH_MAPPER is posted once with param 0 and arrives on the next frame.
    Frames(1);
    const auto refresh = world.messages.Of(MSG_FE_REFRESH_MAPPER);
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(refresh[0].param, 0);
  }
  auto* chooser = MakeWidget<ControlSchemeText>(ControlSchemeText::kTypeId);
  chooser->SetOptionCount(3);
  chooser->SetPlayer(1);
  // With three options, the stored 3 reads as the last option, index 2.
  EXPECT_EQ(chooser->GetOption(), 2u) << "player 1's stored scheme (3, the last of three options)";
  chooser->SetPlayer(4);
  EXPECT_EQ(chooser->GetPlayer(), 1);
}

TEST_F(ControlMapperTest, VibrationStoresOneForAnySetting) {
  // 1000211 and 1000212 hold the vibration settings of players 0 and 1.
  SetInt(1000211, 0);
  SetInt(1000212, 1);
  auto* chooser = MakeWidget<VibrationText>(VibrationText::kTypeId);
  chooser->SetOptionCount(2);
  chooser->SetOptionText(0, "OFF");
  chooser->SetOptionText(1, "ON");
  chooser->SetPlayer(1);
  EXPECT_EQ(chooser->GetOption(), 1u);
  chooser->SetPlayer(0);
  EXPECT_EQ(chooser->GetOption(), 0u);
  // Any nonzero setting, 5 or -1, stores 1 and shows ON; 0 stores 0 and shows OFF.
  for (int setting : {5, 0, -1}) {
    chooser->SetVibration(setting);
    EXPECT_EQ(GetInt(1000211), setting != 0 ? 1 : 0) << setting;
    EXPECT_EQ(chooser->GetText()->GetText(), setting != 0 ? "ON" : "OFF");
  }
}

TEST_F(ControlMapperTest, TheTaskBroadcastsThePlayerTheSchemeVibrationAndRefresh) {
  // Player 0 is on scheme 1 with vibration off, and player 1 on scheme 0 with vibration on.
  SetInt(1000209, 1);
  SetInt(1000210, 0);
  SetInt(1000211, 0);
  SetInt(1000212, 1);
  // Zero-initialised, so the ASSERT below catches a builder that never ran or a cast that failed.
  struct Slots {
    ControlMapperButton* row;
    ControlMapperDisplay* pad;
    ControlSchemeText* scheme;
    VibrationText* vibration[2];
    StateText* player;
  } made{};
  AddScreen(15011, [&made](FrontendTask& fe) {
    made.row = dynamic_cast<ControlMapperButton*>(fe.CreateWidget(ControlMapperButton::kTypeId));
    made.pad = dynamic_cast<ControlMapperDisplay*>(fe.CreateWidget(ControlMapperDisplay::kTypeId));
    made.scheme = dynamic_cast<ControlSchemeText*>(fe.CreateWidget(ControlSchemeText::kTypeId));
    made.vibration[0] = dynamic_cast<VibrationText*>(fe.CreateWidget(VibrationText::kTypeId));
    made.vibration[1] = dynamic_cast<VibrationText*>(fe.CreateWidget(VibrationText::kTypeId));
    made.player = dynamic_cast<StateText*>(fe.CreateWidget(StateText::kTypeId));
    made.row->SetControl(MSG_INPUT_LEFT_PRESSED);
    made.pad->SetControl(MSG_INPUT_FIRE_PRESSED);
    for (StateText* chooser : {static_cast<StateText*>(made.scheme), static_cast<StateText*>(made.vibration[0]),
                               static_cast<StateText*>(made.vibration[1]), made.player}) {
      chooser->SetOptionCount(3);
      for (uint32_t i = 0; i < 3; ++i) chooser->SetOptionText(i, ("OPTION " + std::to_string(i)).c_str());
    }
    made.player->SetSelectMessage(MSG_FE_SET_CONTROL_SCHEME);
    // Widgets fill slots 3 to 8 in order. The row sits below the player chooser, which starts
    // focused.
    int slot = 3;
    for (Button* widget : {static_cast<Button*>(made.player), static_cast<Button*>(made.row),
                           static_cast<Button*>(made.pad), static_cast<Button*>(made.scheme),
                           static_cast<Button*>(made.vibration[0]), static_cast<Button*>(made.vibration[1])})
      fe.SetItem(slot++, widget);
    made.row->SetNeighbour(Button::kUp, made.player);
    made.player->SetNeighbour(Button::kDown, made.row);
    fe.SetButtonCount(6);
    fe.SetFocusWidget(made.player);
    made.player->SetFocus(true);
  });
  OpenInput();
  Send(15011);
  Frames(2);
  ASSERT_TRUE(made.row && made.pad && made.scheme && made.vibration[0] && made.vibration[1] && made.player);

  // The player chooser posts MSG_FE_SET_CONTROL_SCHEME with its option.
  Send(MSG_INPUT_RIGHT_PRESSED);
  Frames(1);
  EXPECT_EQ(made.row->GetPlayer(), 1);
  EXPECT_EQ(KeyText(*made.row), "KEY 41");
  EXPECT_EQ(made.pad->GetDisplayPlayer(), 1);
  EXPECT_EQ(made.scheme->GetPlayer(), 1);
  EXPECT_EQ(made.scheme->GetOption(), 0u) << "player 1's scheme";
  EXPECT_EQ(made.vibration[0]->GetOption(), 1u) << "player 1's vibration";
  Frames(1);
  EXPECT_EQ(ColourOf(made.scheme->GetText()->GetColour()), kRed) << "option 0: player 1's colour";
  EXPECT_EQ(ColourOf(made.vibration[0]->GetText()->GetColour()), kBlue) << "option 1: player 2's colour";
  // Each on its bar tinted dark (the green bar's colours at an eighth), on
  // which the players' colours read at 3:1; the tint stays for the option's
  // later texts.
  const Colour darkBar{32, 32, 32, 255};
  for (StateText* chooser : {static_cast<StateText*>(made.scheme), static_cast<StateText*>(made.vibration[0]),
                             made.player})
    EXPECT_EQ(ColourOf(chooser->GetText()->GetBarColour()), darkBar);
  // Player 6 is ignored.
  Send(MSG_FE_SET_CONTROL_SCHEME, 6);
  EXPECT_EQ(made.row->GetPlayer(), 1) << "no such player";

  // Stores scheme 2 for player 1, the current player, and rewrites his fire press onto button 3,
  // as in the scheme test.
  Send(MSG_FE_BROADCAST_CHAR_FLAG, 2);
  EXPECT_EQ(GetInt(1000210), 2);
  EXPECT_EQ(world.store.GetControlBinding(6000).input.objectIndex, 3);
  // Both 7 and 0 reach only the first vibration chooser, for player 1, which ends at 0.
  Send(MSG_FE_SET_VIBRATION_TEXT, 7);
  Send(MSG_FE_SET_VIBRATION_TEXT, 0);
  EXPECT_EQ(GetInt(1000212), 0) << "the first chooser, set twice";
  EXPECT_EQ(made.vibration[0]->GetOption(), 0u);
  EXPECT_EQ(made.vibration[1]->GetOption(), 1u) << "only the first";
  EXPECT_EQ(ColourOf(made.vibration[0]->GetText()->GetBarColour()), darkBar) << "a later option's text";

  // The pad row shows the binding again once refreshed.
  Bind(6000, Binding(17008, 1, InputEvent{2, 0, 4, 1, 6}));
  Send(MSG_FE_REFRESH_MAPPER);
  EXPECT_EQ(world.graphics.Get(made.pad->GetInstance()).frame, 0);

  // A control event reaches a waiting row through the task.
  Send(MSG_INPUT_DOWN_PRESSED);
  ASSERT_EQ(frontend->GetFocusWidget(), made.row);
  // Sixty frames let the focus pulse fade, so the unfocused player chooser shows option 1's blue.
  Frames(60);  // the pulse relaxes
  EXPECT_EQ(ColourOf(made.player->GetText()->GetColour()), kBlue) << "the chooser of the player, unfocused";
  Send(MSG_INPUT_FIRE_RELEASED);
  ASSERT_TRUE(made.row->IsWaitingForKey());
  input.SendControlEvent(Key(88));
  EXPECT_FALSE(made.row->IsWaitingForKey());
  EXPECT_EQ(world.store.GetControlBinding(6002), Binding(17002, 1, Key(88, 1)));
}

// With the real Input Task: its bindings come from a controls file, the
// names from its devices; the row passes each binding as a handle for the
// send only.
TEST(ControlMapperInputTaskTest, TheRowAsksTheRealInputTaskThroughHandles) {
  // Held for the whole test, so the Input Task's devices come from the fake manager; GetLast
  // returns the manager it made.
  ScopedFakeInputDeviceManager devices;
  GameTestWorld world;
  world.root().SendMessage(MSG_CREATE_TASK, InputTask::kTypeId, nullptr);
  FakeInputDeviceManager* manager = FakeInputDeviceManager::GetLast();
  ASSERT_NE(manager, nullptr);
  manager->SetObjectName(0, 0, 203, "LEFT ARROW");
  manager->SetObjectName(0, 0, 205, "RIGHT ARROW");
  TempFolder folder;
  // Player 0's left and right are on 203 and 205, and player 1's right is also on 205, so only the
  // right key is shared.
  const std::string controls = folder.Write("controls.txt",
                                            "Id\tControl\tFirst\tSecond\tThird\n"
                                            "5002\tLEFT_P\t0\t0\t203\n"
                                            "5003\tLEFT_R\t0\t0\t203\n"
                                            "5004\tRIGHT_P\t0\t0\t205\n"
                                            "5005\tRIGHT_R\t0\t0\t205\n"
                                            "6004\tRIGHT_P\t1\t1\t205\n");
  ASSERT_TRUE(world.store.ImportControlsText(controls.c_str(), false));

  const uint32_t handles = ZwinHandleCount();
  std::vector<uint32_t> during;
  // Records the handle count at each control-name and user-count query.
  world.messages.onMessage = [&during](const RecordedMessage& m) {
    if (m.id == MSG_INPUT_GET_CONTROL_NAME || m.id == MSG_INPUT_COUNT_CONTROL_USERS) during.push_back(ZwinHandleCount());
  };
  auto* left = world.Create<ControlMapperButton>(ControlMapperButton::kTypeId);
  auto* right = world.Create<ControlMapperButton>(ControlMapperButton::kTypeId);
  // Making two entities adds handles of their own. Once the row's sends return, they must add none
  // on top of these.
  const uint32_t afterMaking = ZwinHandleCount();  // each entity has a handle of its own
  left->SetControl(MSG_INPUT_LEFT_PRESSED);
  EXPECT_EQ(ZwinHandleCount(), afterMaking);
  right->SetControl(MSG_INPUT_RIGHT_PRESSED);
  EXPECT_EQ(ZwinHandleCount(), afterMaking);
  world.messages.onMessage = nullptr;
  // Two queries per row, four in all, each made with exactly one handle more than after making.
  EXPECT_EQ(during, (std::vector<uint32_t>(4, afterMaking + 1))) << "one handle for each send";
  EXPECT_GT(afterMaking, handles);

  // Names come from the fake devices. Left belongs to player 0 alone and shows red; right is
  // shared and shows white.
  EXPECT_EQ(left->GetKeyText()->GetText(), "LEFT ARROW");
  EXPECT_EQ(ColourOf(left->GetKeyText()->GetColour()), kRed);
  EXPECT_FALSE(left->HasSharedKey());
  EXPECT_EQ(right->GetKeyText()->GetText(), "RIGHT ARROW");
  EXPECT_EQ(ColourOf(right->GetKeyText()->GetColour()), kWhite) << "players 0 and 1 share it";
  EXPECT_TRUE(right->HasSharedKey());
  EXPECT_EQ(ZwinHandleCount(), afterMaking);
}

}  // namespace
