// The Input Task over a stand-in device manager made under the real
// manager's class id: raw broadcasts, bindings posted for the next frame,
// Escape with and without right Alt, Alt+Return and Alt+Escape kept from
// the controls, key sequences (strict, timed,
// repeated), controller axis zones, owners disabled and enabled, the
// queries with their handles, and the controller-check record. One test
// runs the task over the engine's own manager and the DirectInput double.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeInputDeviceManager.h"
#include "GameTestSupport.h"
#include "ZString.h"
#include "ZuvLog.h"
#include "app/GameApp.h"
#include "tasks/GameObjectValue.h"
#include "tasks/InputTask.h"
#include "win/dinput.h"
#include "win/dinput_doubles.h"

namespace {

// The negative-direction bit is OR'd into an axis event's objectIndex; the raw broadcasts below
// print axis 0 with it as -2147483648, so it is the sign bit of the int.
constexpr int32_t kNeg = InputTask::kNegativeAxisBit;
constexpr int32_t kPad = 2;  // the first controller's device number

// A keyboard event: device type 0, object kind 0, device 0, with action 1 for a press and 2 for a
// release, as the raw lines "0/0/0/1/57" and "0/0/0/2/57" show for Space.
InputEvent Key(int32_t key, int32_t action) { return InputEvent{0, 0, 0, action, key}; }
// A controller axis event: device type 2, object kind 1, always on the first controller, so a
// binding made with it matches only axis motion pushed for device kPad.
InputEvent Axis(int32_t axis, int32_t action) { return InputEvent{2, 1, kPad, action, axis}; }
// The binding's param defaults to 0 and its fourth field is always 0; the posted line "<id>
// <param> <data>" echoes the param, as in "17008 1 0".
ControlBinding Bind(int32_t messageId, int32_t owner, const InputEvent& input, int32_t param = 0) {
  return ControlBinding{messageId, owner, param, 0, input};
}

// Prints the fields in the order deviceType/objectKind/deviceNumber/action/objectIndex, the same
// order as InputEvent's initialisers in Key and Axis, so the expected strings read field by field.
std::string Text(const InputEvent& e) {
  return std::to_string(e.deviceType) + "/" + std::to_string(e.objectKind) + "/" + std::to_string(e.deviceNumber) +
         "/" + std::to_string(e.action) + "/" + std::to_string(e.objectIndex);
}

// The Input Task made by MSG_CREATE_TASK over the stand-in manager, and a
// task behind it that writes what it sees of the input messages:
// "raw+ <event>", "raw- <event>", "escape <param>" and "<id> <param> <data>"
// for the bound messages (17000-17099) and the sequences' (30000 on).
class InputTaskTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    m_scope = std::make_unique<ScopedFakeInputDeviceManager>();
    root->SendMessage(MSG_CREATE_TASK, InputTask::kTypeId, nullptr);
    task = InputTask::GetInstance();
    fake = FakeInputDeviceManager::GetLast();
    // An assert in SetUp ends the test before any body runs, so no test dereferences a null task
    // or fake.
    ASSERT_TRUE(task && fake);
    RecordingTask* seen = AddTask("seen");
    // The raw lines also carry the message's param, which every expectation here shows as -1.
    seen->onMessage = [this](Message* m) {
      if (m->id == MSG_INPUT_RAW_PRESSED || m->id == MSG_INPUT_RAW_RELEASED)
        lines.push_back((m->id == MSG_INPUT_RAW_PRESSED ? "raw+ " : "raw- ") +
                        Text(*static_cast<const InputEvent*>(m->data)) + " " + std::to_string(m->param));
      else if (m->id == MSG_INPUT_ESCAPE_PRESSED)
        lines.push_back("escape " + std::to_string(m->param));
      else if ((m->id >= 17000 && m->id < 17100) || m->id >= 30000)
        lines.push_back(std::to_string(m->id) + " " + std::to_string(m->param) + " " +
                        std::to_string(MessageDataToInt(m->data)));
    };
  }
  void TearDown() override {
    GameTest::TearDown();
    m_scope.reset();
  }

  void Send(int id, int param, void* data) { root->SendMessage(id, param, data); }
  void Bindings(std::initializer_list<ControlBinding> bindings) {
    // Each binding is copied into the loop variable and its address is sent, so the pointer is
    // valid only for that one SendMessage call.
    for (ControlBinding binding : bindings) Send(MSG_INPUT_BIND_CONTROL, 0, &binding);
  }
  // Clears what was recorded and runs one world update of dt milliseconds (20 by default),
  // returning only what the recorder saw during that update.
  std::vector<std::string> Frame(int dt = 20) {
    lines.clear();
    root->UpdateWorld(dt);
    return lines;
  }

  InputTask* task = nullptr;
  FakeInputDeviceManager* fake = nullptr;
  std::vector<std::string> lines;

 private:
  std::unique_ptr<ScopedFakeInputDeviceManager> m_scope;
};

TEST_F(InputTaskTest, ItSetsUpTheManagerAndLetsGoOfItAtTheEnd) {
  EXPECT_EQ(task->GetName(), "Input Task");
  EXPECT_EQ(task->GetTypeId(), 1002);
  // Creation refreshes the manager once and registers one callback each for device types 0 and 2,
  // keyboard and controller.
  EXPECT_EQ(fake->GetRefreshCount(), 1);
  EXPECT_EQ(fake->GetCallbackCount(0), 1u);
  EXPECT_EQ(fake->GetCallbackCount(2), 1u);
  const InputTask::ControllerCheck& check = task->GetControllerCheck();
  EXPECT_EQ(check.checkState, 0);
  EXPECT_EQ(check.assignedController1, -1);
  EXPECT_EQ(check.assignedController2, -1);
  Frame();
  // Polled while paused too.
  SetPaused(true);
  Frame();
  // Two frames, the second one paused, gave two polls.
  EXPECT_EQ(fake->GetPollCount(), 2);
  EXPECT_FALSE(task->IsButtonHeld(0));
  Send(MSG_DELETE_ALL_TASKS, 0, nullptr);
  EXPECT_EQ(InputTask::GetInstance(), nullptr);
  EXPECT_EQ(FakeInputDeviceManager::GetLast(), nullptr) << "the last reference went with the task";
}

TEST_F(InputTaskTest, APressAndReleaseInOneFrameAreBroadcastAtOnceAndPostedInOrderNextFrame) {
  Bindings({Bind(MSG_INPUT_FIRE_PRESSED, 0, Key(DIK_SPACE, 1), 1), Bind(MSG_INPUT_FIRE_RELEASED, 0, Key(DIK_SPACE, 2), 1)});
  fake->PushKey(DIK_SPACE, true);
  fake->PushKey(DIK_SPACE, false);
  // Both raw broadcasts arrive in the frame the keys came in, in order, while the bound messages
  // wait for the next frame.
  EXPECT_EQ(Frame(), (std::vector<std::string>{"raw+ 0/0/0/1/57 -1", "raw- 0/0/0/2/57 -1"}));
  // The bound messages come in key order, each carrying its binding's param 1.
  EXPECT_EQ(Frame(), (std::vector<std::string>{"17008 1 0", "17009 1 0"}));
  // Once posted, nothing is carried over into a third frame.
  EXPECT_TRUE(Frame().empty());
}

TEST_F(InputTaskTest, EscapeIsSentAloneAndWithRightAltEndsTheLoopAsTheApplicationsCommand) {
  // Constructing GameApp changes the debug output mask, so it is read first and restored right
  // after.
  const uint32_t mask = ZuvGetDebugOutEnableMask();
  GameApp app;
  ZuvSetDebugOutEnableMask(mask);
  // The application's command can only end the loop through g_GameApp; it is cleared at the end so
  // later tests do not see a destroyed app.
  g_GameApp = &app;
  Bindings({Bind(17011, 0, Key(DIK_ESCAPE, 2)), Bind(17010, 0, Key(DIK_ESCAPE, 1))});
  fake->PushKey(DIK_ESCAPE, true);
  // A lone Escape press gives only the escape message with param 0: no raw broadcast and no 17010
  // post.
  EXPECT_EQ(Frame(), (std::vector<std::string>{"escape 0"}));
  EXPECT_TRUE(app.IsRunning());
  // The release went through the bindings like any key; the press did not.
  fake->PushKey(DIK_ESCAPE, false);
  EXPECT_EQ(Frame(), (std::vector<std::string>{"raw- 0/0/0/2/1 -1"}));
  EXPECT_EQ(Frame(), (std::vector<std::string>{"17011 0 0"}));

  // Right Alt held while Escape is pressed and released yields nothing for the recorder, neither
  // this frame nor the next, and the app stops running.
  fake->PushKey(DIK_RMENU, true);
  fake->PushKey(DIK_ESCAPE, true);
  fake->PushKey(DIK_ESCAPE, false);
  EXPECT_TRUE(Frame().empty());
  EXPECT_FALSE(app.IsRunning());
  EXPECT_TRUE(Frame().empty());
  g_GameApp = nullptr;
}

// Keys pressed and released in one frame, and what the game's controls see
// of them (the frame's broadcasts, then the next frame's bound messages).
struct SystemKeyCase {
  // Shown by SCOPED_TRACE when a case fails.
  const char* name;
  // Key code and down flag, pushed in this order within one frame.
  std::vector<std::pair<int32_t, bool>> keys;
  // The first frame's lines followed by the second frame's lines.
  std::vector<std::string> seen;
};

// Alt+Return switches the display and Alt+Escape ends the program: the
// application's commands reach none of the game's controls, neither as a
// press nor as a release, whichever Alt key is held and whenever Alt is let
// go, and the Alt of a command is no key for the screens that take any key
// either. Alt alone, or with another key, is broadcast as a key; Return
// without Alt is the first player's fire again.
TEST_F(InputTaskTest, ReturnAndEscapeWithAltAreTheApplicationsAndNotTheGames) {
  // Only left Alt has a binding (17004), which is why the cases that let go of right Alt post
  // nothing for it.
  Bindings({Bind(MSG_INPUT_FIRE_PRESSED, 0, Key(DIK_RETURN, 1)), Bind(MSG_INPUT_FIRE_RELEASED, 0, Key(DIK_RETURN, 2)),
            Bind(17002, 0, Key(DIK_NUMPADENTER, 1)), Bind(17010, 0, Key(DIK_ESCAPE, 1)),
            Bind(17004, 0, Key(DIK_LMENU, 1))});
  // The cases share one task, so each case releases every key it pressed, leaving no key held for
  // the next.
  const SystemKeyCase cases[] = {
      {"left Alt + Return", {{DIK_LMENU, true}, {DIK_RETURN, true}, {DIK_RETURN, false}, {DIK_LMENU, false}},
       {"17004 0 0"}},
      {"right Alt + Return, Alt let go first",
       {{DIK_RMENU, true}, {DIK_RETURN, true}, {DIK_RMENU, false}, {DIK_RETURN, false}},
       {}},
      {"left Alt + the keypad's Enter",
       {{DIK_LMENU, true}, {DIK_NUMPADENTER, true}, {DIK_NUMPADENTER, false}, {DIK_LMENU, false}},
       {"17004 0 0"}},
      {"left Alt + Escape", {{DIK_LMENU, true}, {DIK_ESCAPE, true}, {DIK_ESCAPE, false}, {DIK_LMENU, false}},
       {"17004 0 0"}},
      {"Return, then Alt while it is held",
       {{DIK_RETURN, true}, {DIK_LMENU, true}, {DIK_RETURN, false}, {DIK_LMENU, false}},
       {"raw+ 0/0/0/1/28 -1", "raw- 0/0/0/2/28 -1", "raw+ 0/0/0/1/56 -1", "raw- 0/0/0/2/56 -1", "17008 0 0",
        "17004 0 0", "17009 0 0"}},
      {"Return alone", {{DIK_RETURN, true}, {DIK_RETURN, false}},
       {"raw+ 0/0/0/1/28 -1", "raw- 0/0/0/2/28 -1", "17008 0 0", "17009 0 0"}},
      {"Alt alone, broadcast when let go", {{DIK_LMENU, true}, {DIK_LMENU, false}},
       {"raw+ 0/0/0/1/56 -1", "raw- 0/0/0/2/56 -1", "17004 0 0"}},
      {"Alt with another key, broadcast before it",
       {{DIK_RMENU, true}, {DIK_A, true}, {DIK_A, false}, {DIK_RMENU, false}},
       {"raw+ 0/0/0/1/184 -1", "raw+ 0/0/0/1/30 -1", "raw- 0/0/0/2/30 -1", "raw- 0/0/0/2/184 -1"}},
  };
  // Each case gets two frames: the first collects the broadcasts, and the second collects the
  // bound messages posted from them.
  for (const SystemKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [key, down] : c.keys) fake->PushKey(key, down);
    std::vector<std::string> seen = Frame();
    for (const std::string& line : Frame()) seen.push_back(line);
    EXPECT_EQ(seen, c.seen);
  }
}

// A key sequence's run: keys pressed or released, and frames of some
// milliseconds; how many times the sequence's message arrives.
struct SequenceCase {
  const char* name;
  // When nonzero, any other key pressed between two steps cancels the run, as "another key
  // between" shows against "another key, lenient".
  uint8_t strict;
  // The time allowed between steps; 0 means no limit, as "no time limit" passes with 60000 ms
  // between its steps.
  int32_t timeoutMs;
  // How many complete entries are needed before one message is posted; with 1, "three times
  // entered" posts three times.
  int32_t repeatCount;
  std::vector<std::pair<char, int>> script;  // 'p'/'r' key, 'f' frame of ms
  int posts;
};

TEST_F(InputTaskTest, KeySequencesAdvanceCancelTimeOutAndRepeatAsTheyShould) {
  // Time-outs are traced through frame lengths: 2550 + 2550 = 5100 ms is over the 5000 ms limit
  // and posts nothing, while 2450 + 2450 = 4900 ms is within it and posts once.
  const SequenceCase cases[] = {
      {"entered in time", 1, 5000, 1, {{'p', DIK_UP}, {'f', 100}, {'r', DIK_UP}}, 1},
      {"another key between", 1, 5000, 1, {{'p', DIK_UP}, {'p', DIK_DOWN}, {'r', DIK_UP}}, 0},
      {"another key, lenient", 0, 5000, 1, {{'p', DIK_UP}, {'p', DIK_DOWN}, {'r', DIK_UP}}, 1},
      {"5.1 s apart", 1, 5000, 1, {{'p', DIK_UP}, {'f', 2550}, {'f', 2550}, {'r', DIK_UP}}, 0},
      {"4.9 s apart", 1, 5000, 1, {{'p', DIK_UP}, {'f', 2450}, {'f', 2450}, {'r', DIK_UP}}, 1},
      {"no time limit", 1, 0, 1, {{'p', DIK_UP}, {'f', 60000}, {'r', DIK_UP}}, 1},
      {"twice asked, once given", 1, 0, 2, {{'p', DIK_UP}, {'r', DIK_UP}}, 0},
      {"twice asked, twice given", 1, 0, 2, {{'p', DIK_UP}, {'r', DIK_UP}, {'p', DIK_UP}, {'r', DIK_UP}}, 1},
      {"three times entered", 1, 0, 1, {{'p', DIK_UP}, {'r', DIK_UP}, {'p', DIK_UP}, {'r', DIK_UP}, {'p', DIK_UP}, {'r', DIK_UP}}, 3},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeySequence sequence;
    sequence.messageId = 30001;
    sequence.param = 7;
    sequence.data = 9;
    // Two steps: the press of Up and then its release.
    sequence.steps = {Key(DIK_UP, 1), Key(DIK_UP, 2)};
    sequence.strict = c.strict;
    sequence.timeoutMs = c.timeoutMs;
    sequence.repeatCount = c.repeatCount;
    Send(MSG_INPUT_REGISTER_KEY_SEQUENCE, 0, &sequence);
    int posts = 0;
    // Counts only lines carrying the sequence's id, param and data (30001, 7, 9), ignoring the raw
    // broadcasts.
    auto frame = [&](int ms) {
      for (const std::string& line : Frame(ms))
        if (line == "30001 7 9") ++posts;
    };
    for (const auto& [what, value] : c.script) {
      if (what == 'f') {
        frame(value);
      } else {
        // Each key gets its own zero-millisecond frame, so the keys add no time towards the
        // time-out.
        fake->PushKey(value, what == 'p');
        frame(0);
      }
    }
    // Two more frames give any message posted by the last key time to arrive.
    frame(0);
    frame(0);
    EXPECT_EQ(posts, c.posts);
    Send(MSG_INPUT_UNREGISTER_KEY_SEQUENCE, 0, &sequence);
    // Unregistering takes the sequence out of the task's list.
    EXPECT_TRUE(task->GetSequences().empty());
    // What is left running of it goes too.
    Send(MSG_INPUT_UNREGISTER_KEY_SEQUENCE, 0, &sequence);
    EXPECT_EQ(task->GetRunningSequenceCount(), 0u);
  }
}

TEST_F(InputTaskTest, AOneStepSequenceCompletesAtOnceAndAnEmptyOneNeverStarts) {
  KeySequence one;
  one.messageId = 30002;
  one.steps = {Key(DIK_Q, 1)};
  KeySequence none;
  none.messageId = 30003;
  Send(MSG_INPUT_REGISTER_KEY_SEQUENCE, 0, &one);
  Send(MSG_INPUT_REGISTER_KEY_SEQUENCE, 0, &none);
  fake->PushKey(DIK_Q, true);
  // The press is broadcast in this frame, and the completed one-step sequence posts in the next;
  // the empty sequence never starts, so nothing is left running.
  Frame();
  EXPECT_EQ(Frame(), (std::vector<std::string>{"30002 0 0"}));
  EXPECT_EQ(task->GetRunningSequenceCount(), 0u);
}

TEST_F(InputTaskTest, AnAxisPressesAndReleasesItsDirectionsOnlyWhenItChangesZone) {
  // Only axis 0 moves in the walk, so the Up binding on axis 1 never posts.
  Bindings({Bind(MSG_INPUT_RIGHT_PRESSED, 0, Axis(0, 1)), Bind(MSG_INPUT_RIGHT_RELEASED, 0, Axis(0, 2)),
            Bind(MSG_INPUT_LEFT_PRESSED, 0, Axis(0 | kNeg, 1)), Bind(MSG_INPUT_LEFT_RELEASED, 0, Axis(0 | kNeg, 2)),
            Bind(MSG_INPUT_UP_PRESSED, 0, Axis(1, 1))});
  // Each step pushes a value, then checks the broadcasts of its own frame and the posts of the
  // next.
  const struct {
    float value;
    std::vector<std::string> now;
    std::vector<std::string> next;
  } walk[] = {
      {0.0f, {}, {}},
      {0.4f, {}, {}},
      {0.6f, {"raw+ 2/1/2/1/0 -1"}, {"17000 0 0"}},
      {0.9f, {}, {}},
      {-0.7f, {"raw- 2/1/2/2/0 -1", "raw+ 2/1/2/1/-2147483648 -1"}, {"17001 0 0", "17002 0 0"}},
      {0.0f, {"raw- 2/1/2/2/-2147483648 -1"}, {"17003 0 0"}},
  };
  for (const auto& step : walk) {
    SCOPED_TRACE(step.value);
    fake->PushAxis(kPad, 0, step.value);
    EXPECT_EQ(Frame(), step.now);
    EXPECT_EQ(Frame(), step.next);
  }
  // Another controller's axis is its own.
  fake->PushAxis(kPad + 1, 0, 0.9f);
  // A second controller's axis broadcasts as device 3, but the bindings name device 2, so nothing
  // is posted.
  EXPECT_EQ(Frame(), (std::vector<std::string>{"raw+ 2/1/3/1/0 -1"}));
  EXPECT_TRUE(Frame().empty());
  // Outside the table: ignored.
  task->OnAxis(InputTask::kMaxDevices, 0, 1.0f);
  task->OnAxis(kPad, InputTask::kMaxAxes, 1.0f);
  task->OnAxis(-1, -1, 1.0f);
  EXPECT_TRUE(Frame().empty());
}

TEST_F(InputTaskTest, AnAxisStepOfASequenceIsMetByItsDirectionsPressOrRelease) {
  KeySequence sequence;
  sequence.messageId = 30004;
  sequence.strict = 1;
  // The steps are Y pushed negative, Y released, then A.
  sequence.steps = {Axis(1 | kNeg, 1), Axis(1 | kNeg, 2), Key(DIK_A, 1)};
  Send(MSG_INPUT_REGISTER_KEY_SEQUENCE, 0, &sequence);
  fake->PushAxis(kPad, 1, -0.8f);
  // Moving another axis is not counted as a different key, even with strict set.
  fake->PushAxis(kPad, 0, 0.8f);  // another axis: the sequence does not mind
  fake->PushAxis(kPad, 1, 0.0f);
  fake->PushKey(DIK_A, true);
  // All four inputs land in one frame, so the single post shows up in the second frame.
  Frame();
  const std::vector<std::string> next = Frame();
  EXPECT_EQ(std::count(next.begin(), next.end(), "30004 0 0"), 1);
}

TEST_F(InputTaskTest, DisablingAnOwnerSilencesItsBindingsAndEnablingPutsThemBehindTheOthers) {
  // Three bindings on A, with owner 0 holding the first and third; posts follow the list's order.
  Bindings({Bind(17008, 0, Key(DIK_A, 1)), Bind(17012, 1, Key(DIK_A, 1)), Bind(17004, 0, Key(DIK_A, 1))});
  KeySequence sequence;
  sequence.messageId = 30005;
  sequence.owner = 0;
  sequence.steps = {Key(DIK_A, 1), Key(DIK_B, 1)};
  Send(MSG_INPUT_REGISTER_KEY_SEQUENCE, 0, &sequence);
  // Runs the broadcast frame and returns the next frame, where the bound messages arrive.
  auto posted = [&] {
    Frame();
    return Frame();
  };
  fake->PushKey(DIK_A, true);
  EXPECT_EQ(posted(), (std::vector<std::string>{"17008 0 0", "17012 0 0", "17004 0 0"}));
  // Pressing A started the A, B sequence, and it is still waiting for B.
  EXPECT_EQ(task->GetRunningSequenceCount(), 1u);

  // Disabling owner 0 moves its two bindings and its one sequence into the disabled lists.
  Send(MSG_INPUT_DISABLE_OWNER, 0, nullptr);
  EXPECT_EQ(task->GetRunningSequenceCount(), 0u) << "its running sequences are dropped";
  EXPECT_EQ(task->GetDisabledBindings().size(), 2u);
  EXPECT_EQ(task->GetDisabledSequences().size(), 1u);
  fake->PushKey(DIK_A, true);
  fake->PushKey(DIK_B, true);
  EXPECT_EQ(posted(), (std::vector<std::string>{"17012 0 0"}));

  Send(MSG_INPUT_ENABLE_OWNER, 0, nullptr);
  fake->PushKey(DIK_A, true);
  fake->PushKey(DIK_B, true);
  // After enabling, owner 0's bindings come after owner 1's but keep their own order, and the
  // re-enabled sequence completes on A then B.
  EXPECT_EQ(posted(), (std::vector<std::string>{"17012 0 0", "17008 0 0", "17004 0 0", "30005 0 0"}));

  // Unbinding takes the first equal binding, active or disabled.
  ControlBinding first = Bind(17008, 0, Key(DIK_A, 1));
  Send(MSG_INPUT_UNBIND_CONTROL, 0, &first);
  // Disabling owner 1 moves its binding to the disabled list, so the next unbind finds it there.
  Send(MSG_INPUT_DISABLE_OWNER, 1, nullptr);
  ControlBinding second = Bind(17012, 1, Key(DIK_A, 1));
  Send(MSG_INPUT_UNBIND_CONTROL, 0, &second);
  Send(MSG_INPUT_UNBIND_CONTROL, 0, &second);  // not there any more: nothing
  EXPECT_EQ(task->GetActiveBindings(), (std::vector<ControlBinding>{Bind(17004, 0, Key(DIK_A, 1))}));
  EXPECT_TRUE(task->GetDisabledBindings().empty());
}

TEST_F(InputTaskTest, ControlNamesTurnAxesIntoGameTexts) {
  // Game texts for the direction words, stored under the ids the task looks up.
  for (auto [id, text] : {std::pair{3100001, "Left"}, {3100002, "Right"}, {3100003, "Down"}, {3100004, "Up"},
                          {3100005, "Minus"}, {3100006, "Plus"}}) {
    ZString value(text);
    ASSERT_TRUE(store.AddValue(GameDataStore::kKindString, id, false, &value));
  }
  fake->SetObjectName(kPad, 1, 0, "X Axis");
  fake->SetObjectName(kPad, 1, 1, "Y Axis");
  fake->SetObjectName(kPad, 1, 2, "Z Axis");
  fake->SetObjectName(0, 0, DIK_SPACE, "Space");
  const struct {
    InputEvent input;
    const char* name;
  } cases[] = {
      {Axis(0 | kNeg, 1), "Left"},   {Axis(0, 1), "Right"},         {Axis(1 | kNeg, 2), "Down"},
      {Axis(1, 1), "Up"},            {Axis(2 | kNeg, 1), "Minus Z Axis"}, {Axis(2, 1), "Plus Z Axis"},
      {Key(DIK_SPACE, 1), "Space"},
  };
  for (const auto& c : cases) {
    ControlBinding binding = Bind(17000, 0, c.input);
    // The binding is passed by a handle in the param, and the answer is written into the ZString
    // pointed to by the data.
    ScopedGameObjectValue value(&binding, kGameObjectControlBinding);
    ZString name("untouched");
    Send(MSG_INPUT_GET_CONTROL_NAME, value.Value(), &name);
    EXPECT_STREQ(name.GetText(), c.name) << Text(c.input);
  }
  // The input's own name leaves the axis as the device names it.
  InputEvent input = Axis(0 | kNeg, 1);
  {
    // The input's own name ignores the sign bit, giving the device's name for axis 0.
    ScopedGameObjectValue value(&input, kGameObjectInputEvent);
    ZString name;
    Send(MSG_INPUT_GET_INPUT_NAME, value.Value(), &name);
    EXPECT_STREQ(name.GetText(), "X Axis");
  }
  // Handles that name nothing, or another kind, and objects the device
  // does not know leave the answer as it was.
  ControlBinding binding = Bind(17000, 0, Axis(0 | kNeg, 1));
  int32_t forgotten = 0;
  {
    ScopedGameObjectValue value(&binding, kGameObjectControlBinding);
    // The handle is kept after its scope has ended, so it no longer names anything.
    forgotten = value.Value();
  }
  // The same object registered as an input event, not as a binding.
  ScopedGameObjectValue asInput(&binding, kGameObjectInputEvent);
  ControlBinding unknown = Bind(17000, 0, Key(DIK_F12, 1));
  ScopedGameObjectValue unnamed(&unknown, kGameObjectControlBinding);
  for (int32_t handle : {0, forgotten, asInput.Value(), unnamed.Value()}) {
    ZString name("untouched");
    Send(MSG_INPUT_GET_CONTROL_NAME, handle, &name);
    EXPECT_STREQ(name.GetText(), "untouched") << handle;
  }
}

TEST_F(InputTaskTest, ConflictQueriesLookAtBothListsAndOnlyAtPlayers) {
  // A is bound by owners 0, 1, 2 and 12, and B only by owner 3; owner 2 is disabled at the next
  // line.
  Bindings({Bind(17008, 0, Key(DIK_A, 1)), Bind(17008, 1, Key(DIK_A, 1)), Bind(17004, 2, Key(DIK_A, 1)),
            Bind(17000, 12, Key(DIK_A, 1)), Bind(17000, 3, Key(DIK_B, 1))});
  Send(MSG_INPUT_DISABLE_OWNER, 2, nullptr);
  ControlBinding asked = Bind(17008, 0, Key(DIK_A, 1));
  ScopedGameObjectValue value(&asked, kGameObjectControlBinding);

  int32_t owner = 0;
  Send(MSG_INPUT_FIND_CONFLICT_OWNER, value.Value(), &owner);
  EXPECT_EQ(owner, 1) << "the disabled player 2 first, then the active player 1 wins";
  uint8_t conflict = 9;
  // The flag is written as 1 because a binding on the same input carries a different message.
  Send(MSG_INPUT_HAS_CONFLICT, value.Value(), &conflict);
  EXPECT_EQ(conflict, 1) << "player 2's binding has another message";
  int32_t uses = 0;
  // Owners 0, 1 and 2 count and owner 12 does not: 3 uses, with the disabled list included.
  Send(MSG_INPUT_COUNT_INPUT_USES, value.Value(), &uses);
  EXPECT_EQ(uses, 3) << "owner 12 is not a player";

  ControlBinding lonely = Bind(17000, 3, Key(DIK_B, 1));
  ScopedGameObjectValue lonelyValue(&lonely, kGameObjectControlBinding);
  // Nobody else binds B, so owner keeps the 3 it was given beforehand, while conflict is
  // overwritten with 0.
  owner = 3;
  conflict = 9;
  Send(MSG_INPUT_FIND_CONFLICT_OWNER, lonelyValue.Value(), &owner);
  Send(MSG_INPUT_HAS_CONFLICT, lonelyValue.Value(), &conflict);
  EXPECT_EQ(owner, 3);
  EXPECT_EQ(conflict, 0);
  // A handle that resolves to nothing answers nothing.
  uses = 42;
  Send(MSG_INPUT_COUNT_INPUT_USES, 0, &uses);
  EXPECT_EQ(uses, 42);
}

TEST_F(InputTaskTest, KeyStatesFollowTheKeyboardAndTheCheckRecordFollowsItsMessages) {
  fake->PushKey(DIK_LSHIFT, true);
  Frame();
  uint8_t down = 9, up = 9, outside = 9;
  // A key code outside the table (999) is answered with 0 rather than being left as it was.
  Send(MSG_INPUT_GET_KEY_STATE, DIK_LSHIFT, &down);
  Send(MSG_INPUT_GET_KEY_STATE, DIK_RSHIFT, &up);
  Send(MSG_INPUT_GET_KEY_STATE, 999, &outside);
  EXPECT_EQ(down, 1);
  EXPECT_EQ(up, 0);
  EXPECT_EQ(outside, 0);

  InputTask::ControllerCheck& check = task->GetControllerCheck();
  check.assignedController1 = 1;
  check.controllerLost = 1;
  // Setting state 2 also unassigns controller 1 and clears the lost flag.
  Send(MSG_INPUT_SET_CONTROLLER_CHECKSTATE, 2, nullptr);
  EXPECT_EQ(check.checkState, 2);
  EXPECT_EQ(check.assignedController1, -1);
  EXPECT_EQ(check.controllerLost, 0);
  check.controllerLost = 1;
  Send(MSG_INPUT_SET_CONTROLLER_CHECKSTATE, 0, nullptr);
  EXPECT_EQ(check.controllerLost, 1) << "state 0 leaves the lost flag";
  // Turning the check on sets checkActive and clears the lost flag.
  Send(MSG_INPUT_CONTROLLER_CHECK_ON, 0, nullptr);
  EXPECT_EQ(check.checkActive, 1);
  EXPECT_EQ(check.controllerLost, 0);
  Send(MSG_INPUT_CONTROLLER_CHECK_OFF, 0, nullptr);
  EXPECT_EQ(check.checkActive, 0);
  // A param of 3 sets the flag and a param of 2 clears it.
  Send(MSG_INPUT_SET_VIBRATION_FLAG, 3, nullptr);
  EXPECT_EQ(check.vibrationFlag, 1);
  Send(MSG_INPUT_SET_VIBRATION_FLAG, 2, nullptr);
  EXPECT_EQ(check.vibrationFlag, 0);
  int32_t rumble[3] = {0, 100, 50};
  Send(MSG_INPUT_ADD_RUMBLE, 0, rumble);  // accepted, drives nothing
}

TEST_F(InputTaskTest, ABindingAddedToTheStoreReachesTheTask) {
  ControlBinding binding = Bind(MSG_INPUT_START_PRESSED, 1, Key(DIK_RETURN, 1), 1);
  // Added through the data store as kind binding with the flag set, the binding reaches the task;
  // Return then posts 17014 with the binding's param 1.
  ASSERT_TRUE(store.AddValue(GameDataStore::kKindBinding, 6000100, true, &binding));
  fake->PushKey(DIK_RETURN, true);
  Frame();
  EXPECT_EQ(Frame(), (std::vector<std::string>{"17014 1 0"}));
}

// Made by class id: a class whose create function fails leaves the task
// without input.
IUnknown* CreateNothing() { return nullptr; }
ZuvClass c_missingManager("MissingManager", &c_missingManager, &CreateNothing, nullptr, nullptr, 1,
                          kComponentCategoryClass, nullptr);

TEST_F(GameTest, AnInputTaskWithoutAManagerPollsNothingAndAnswersNothing) {
  // The class registered under the manager's id is kept so that it can be put back at the end.
  ZuvClass* previous = ZuvGetZuvmo()->FindClass(CLSID_ZInputDeviceManagerDx);
  // From here on, creating the Input Task tries the failing class.
  ZuvGetZuvmo()->RegisterClass(&c_missingManager, &CLSID_ZInputDeviceManagerDx);
  root->SendMessage(MSG_CREATE_TASK, InputTask::kTypeId, nullptr);
  InputTask* task = InputTask::GetInstance();
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->GetDeviceManager(), nullptr);
  root->UpdateWorld(20);
  uint8_t state = 9;
  // Without a manager, a key state is still written, as 0, but an input's name is left untouched.
  root->SendMessage(MSG_INPUT_GET_KEY_STATE, DIK_A, &state);
  EXPECT_EQ(state, 0);
  InputEvent input = Key(DIK_A, 1);
  ScopedGameObjectValue value(&input, kGameObjectInputEvent);
  ZString name("untouched");
  root->SendMessage(MSG_INPUT_GET_INPUT_NAME, value.Value(), &name);
  EXPECT_STREQ(name.GetText(), "untouched");
  root->SendMessage(MSG_DELETE_ALL_TASKS, 0, nullptr);
  // The previous class goes back only if there was one.
  if (previous) ZuvGetZuvmo()->RegisterClass(previous, &CLSID_ZInputDeviceManagerDx);
}

// The contract the stand-in keeps, against the engine's own manager over
// the DirectInput double: callbacks from inside the poll, key states, key
// names, and the right Alt state read while Escape is delivered (which
// then goes no further).
TEST_F(GameTest, TheEnginesManagerDrivesTheTaskAsTheStandInDoes) {
  ZwinDirectInputDouble directInput;
  // The DirectInput double names Space, and that is the name read back at the end.
  directInput.Keyboard().keyNames[DIK_SPACE] = "Space";
  root->SendMessage(MSG_CREATE_TASK, InputTask::kTypeId, nullptr);
  InputTask* task = InputTask::GetInstance();
  ASSERT_NE(task, nullptr);
  ASSERT_NE(task->GetDeviceManager(), nullptr);
  Journal seen;
  RecordingTask* recorder = AddTask("seen");
  recorder->onMessage = [&](Message* m) {
    if (m->id == MSG_INPUT_RAW_PRESSED || m->id == MSG_INPUT_RAW_RELEASED)
      seen.push_back(std::to_string(m->id) + " " + Text(*static_cast<const InputEvent*>(m->data)));
    else if (m->id == MSG_INPUT_FIRE_PRESSED || m->id == MSG_INPUT_ESCAPE_PRESSED)
      seen.push_back(std::to_string(m->id));
  };
  ControlBinding fire = Bind(MSG_INPUT_FIRE_PRESSED, 0, Key(DIK_SPACE, 1));
  root->SendMessage(MSG_INPUT_BIND_CONTROL, 0, &fire);

  const uint32_t mask = ZuvGetDebugOutEnableMask();
  GameApp app;
  ZuvSetDebugOutEnableMask(mask);
  g_GameApp = &app;
  // 0x80 marks a key as down and 0x00 as up.
  directInput.Push(directInput.Keyboard(), DIK_SPACE, 0x80);
  directInput.Push(directInput.Keyboard(), DIK_SPACE, 0x00);
  directInput.Push(directInput.Keyboard(), DIK_RMENU, 0x80);
  directInput.Push(directInput.Keyboard(), DIK_ESCAPE, 0x80);
  root->UpdateWorld(20);
  root->UpdateWorld(20);
  // 9600 and 9601 are the raw press and release broadcasts of Space, and 17008 is the bound fire
  // posted in the next frame; the right Alt + Escape command broadcasts nothing and only stops the
  // app.
  EXPECT_EQ(seen, (Journal{"9600 0/0/0/1/57", "9601 0/0/0/2/57", "17008"}));
  EXPECT_FALSE(app.IsRunning());
  g_GameApp = nullptr;

  uint8_t altDown = 0;
  root->SendMessage(MSG_INPUT_GET_KEY_STATE, DIK_RMENU, &altDown);
  // Right Alt still reads as held, since it was never released.
  EXPECT_EQ(altDown, 1);
  InputEvent space = Key(DIK_SPACE, 1);
  ScopedGameObjectValue value(&space, kGameObjectInputEvent);
  ZString name;
  root->SendMessage(MSG_INPUT_GET_INPUT_NAME, value.Value(), &name);
  EXPECT_STREQ(name.GetText(), "Space");
  root->SendMessage(MSG_DELETE_ALL_TASKS, 0, nullptr);
}

}  // namespace
