// The front-end rig's stand-ins keep the contracts of the tasks they stand
// in for: one script of requests runs against the real task and the
// stand-in, and both answer it alike (the messages they send, and whether
// at once or in a later frame).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeInputDeviceManager.h"
#include "FrontendFixture.h"
#include "GameTestWorld.h"
#include "SceneRigs.h"
#include "ZString.h"
#include "tasks/AudioTask.h"
#include "tasks/GameObjectValue.h"
#include "tasks/InputTask.h"
#include "tasks/MessageIds.h"
#include "tasks/WiperTask.h"
#include "win/dinput.h"

namespace {

// What a script saw: the notices and completions in order, "." after each
// request's own send returned (what comes before it came at once), "~"
// after the frames that followed, and the answers of the queries.
class Transcript {
 public:
  // Records, in order, only the watched ids among all recorded messages, as decimal strings.
  Transcript(GameTestWorld& world, std::vector<int> ids) : m_world(world), m_ids(std::move(ids)) {
    m_world.messages.onMessage = [this](const RecordedMessage& m) {
      for (int id : m_ids)
        if (m.id == id) m_lines.push_back(std::to_string(m.id));
    };
  }
  // The hook captures this; left in place it would call into a destroyed transcript.
  ~Transcript() { m_world.messages.onMessage = nullptr; }
  // Anything recorded before "." came during the send itself; whatever falls between "." and "~"
  // came in the frames Run then plays.
  void Request(int id, int param) {
    m_lines.push_back("> " + std::to_string(id) + " " + std::to_string(param));
    m_world.root().SendMessage(id, param, nullptr);
    m_lines.push_back(".");
    m_world.Run(60, 40);
    m_lines.push_back("~");
  }
  // The answer starts at 9 so an unanswered query shows as 9; the second send gives no answer
  // pointer, which must not fail.
  void Query(int id, int param) {
    uint8_t answer = 9;
    m_world.root().SendMessage(id, param, &answer);
    m_world.root().SendMessage(id, param, nullptr);
    m_lines.push_back("? " + std::to_string(id) + " " + std::to_string(param) + " = " + std::to_string(answer));
  }
  const std::vector<std::string>& Lines() const { return m_lines; }

 private:
  GameTestWorld& m_world;
  std::vector<int> m_ids;
  std::vector<std::string> m_lines;
};

// The requests' params are message ids that come back on completion, so they are watched alongside
// the wiper's own notices; the expected transcript shows each returning.
std::vector<std::string> RunWiperScript(GameTestWorld& world) {
  Transcript script(world, {WiperTask::kMsgWipeInStarted, WiperTask::kMsgWipeOutEnded, 30001, 30002, 30003, 30004,
                            30005, 30006, 30007});
  script.Query(WiperTask::kMsgIsActive, 0);
  script.Request(WiperTask::kMsgUncover, 30001);
  script.Request(WiperTask::kMsgCoverWithWord, 30002);
  script.Query(WiperTask::kMsgIsActive, 0);
  script.Request(WiperTask::kMsgCoverWithWord, 30003);
  script.Request(WiperTask::kMsgUncover, 30004);
  script.Query(WiperTask::kMsgIsActive, 0);
  script.Request(WiperTask::kMsgCover, 30005);
  script.Request(WiperTask::kMsgWordIn, 30006);
  script.Request(WiperTask::kMsgUncover, 30007);
  // With 0 as the param no completion is named, and the expected transcript shows nothing
  // arriving.
  script.Request(WiperTask::kMsgUncover, 0);
  return script.Lines();
}

TEST(FrontendStandInTest, TheWiperStandInAnswersTheScriptAsTheWiperTask) {
  std::vector<std::string> real;
  {
    GameTestWorld world;
    AddWipeGraph(world.graphics);
    world.root().SendMessage(MSG_CREATE_TASK, WiperTask::kTypeId, nullptr);
    real = RunWiperScript(world);
  }
  GameTestWorld world;
  world.root().AddChild(new WiperStandIn());
  const std::vector<std::string> standIn = RunWiperScript(world);
  EXPECT_EQ(standIn, real);
  // An uncover while nothing is covered answers at once, before "."; a cover sends its notice at
  // once and its completion only in later frames; a second cover while covered answers at once
  // with no new notice; the is-active query reads 1 only while covered.
  const std::vector<std::string> expected = {
      "? 26045 0 = 0",
      "> 23023 30001", "30001", ".", "~",
      "> 23022 30002", "26031", ".", "30002", "~",
      "? 26045 0 = 1",
      "> 23022 30003", "30003", ".", "~",
      "> 23023 30004", ".", "30004", "26030", "~",
      "? 26045 0 = 0",
      "> 26033 30005", "26031", ".", "30005", "~",
      "> 26044 30006", ".", "30006", "~",
      "> 23023 30007", ".", "30007", "26030", "~",
      "> 23023 0", ".", "~",
  };
  EXPECT_EQ(real, expected);
}

TEST(FrontendStandInTest, TheInputStandInAnswersTheKeyStateAsTheInputTask) {
  auto run = [](GameTestWorld& world) {
    std::vector<int> answers;
    // The state starts at 9 so an unwritten answer would show; key 999 is answered with 0.
    for (int key : {static_cast<int>(DIK_LSHIFT), static_cast<int>(DIK_RSHIFT), 999}) {
      uint8_t state = 9;
      world.root().SendMessage(MSG_INPUT_GET_KEY_STATE, key, &state);
      answers.push_back(state);
    }
    // No answer pointer: this send must not fail.
    world.root().SendMessage(MSG_INPUT_GET_KEY_STATE, DIK_LSHIFT, nullptr);
    return answers;
  };
  std::vector<int> real;
  {
    // The fake device manager is in place before the Input Task is created; GetLast must then give
    // a manager to push the key through.
    ScopedFakeInputDeviceManager devices;
    GameTestWorld world;
    world.root().SendMessage(MSG_CREATE_TASK, InputTask::kTypeId, nullptr);
    ASSERT_NE(FakeInputDeviceManager::GetLast(), nullptr);
    FakeInputDeviceManager::GetLast()->PushKey(DIK_LSHIFT, true);
    // A step lets the task read the pushed key.
    world.Step(40);
    real = run(world);
  }
  GameTestWorld world;
  auto* input = new InputStandIn();
  world.root().AddChild(input);
  input->SetKeyDown(DIK_LSHIFT, true);
  EXPECT_EQ(run(world), real);
  EXPECT_EQ(real, (std::vector<int>{1, 0, 0}));
  // Pins that the front end's left Shift id is the DirectInput one that both tasks answer for.
  EXPECT_EQ(static_cast<int>(DIK_LSHIFT), FrontendTask::kKeyLeftShift);
}

// The stand-in keeps the bindings the store registers and answers the
// control queries for a binding named by a handle, and sends a control
// event, as the Input Task with its devices does.
TEST(FrontendStandInTest, TheInputStandInAnswersTheControlQueriesAsTheInputTask) {
  // a, b and menu all use object index 30; c uses 31 until it is moved to 32 below.
  const ControlBinding a{17002, 0, 0, 0, {0, 0, 0, 1, 30}};
  const ControlBinding b{17000, 1, 1, 0, {0, 0, 0, 1, 30}};
  const ControlBinding c{17004, 0, 0, 0, {0, 0, 0, 1, 31}};
  const ControlBinding menu{17006, 12, 0, 0, {0, 0, 0, 1, 30}};
  auto run = [&](GameTestWorld& world, const std::function<void()>& releaseKey30) {
    // Keeps each MSG_KEY_UP's data as an InputEvent so the events can be read after the release.
    world.messages.Keep<InputEvent>(MSG_KEY_UP);
    std::vector<std::string> lines;
    world.store.SetValue(GameDataStore::kKindBinding, 1, true, &a);
    world.store.SetValue(GameDataStore::kKindBinding, 2, true, &b);
    world.store.SetValue(GameDataStore::kKindBinding, 3, true, &c);
    world.store.SetValue(GameDataStore::kKindBinding, 4, true, &menu);
    ControlBinding moved = c;  // re-registered: the old one goes
    moved.input.objectIndex = 32;
    world.store.SetValue(GameDataStore::kKindBinding, 3, true, &moved);
    for (int id = 1; id <= 4; ++id) {
      ControlBinding binding = world.store.GetControlBinding(id);
      // The handle names the binding only while this scope lasts.
      ScopedGameObjectValue handle(&binding, kGameObjectControlBinding);
      ZString name("untouched");
      int32_t users = 99;
      world.root().SendMessage(MSG_INPUT_GET_CONTROL_NAME, handle.Value(), &name);
      world.root().SendMessage(MSG_INPUT_COUNT_CONTROL_USERS, handle.Value(), &users);
      // Both queries again without an answer pointer, which must not fail.
      world.root().SendMessage(MSG_INPUT_GET_CONTROL_NAME, handle.Value(), nullptr);
      world.root().SendMessage(MSG_INPUT_COUNT_CONTROL_USERS, handle.Value(), nullptr);
      lines.push_back(std::to_string(id) + ": " + name.GetText() + " " + std::to_string(users));
    }
    // A handle that names nothing leaves the answers as they were.
    ControlBinding gone = a;
    int32_t stale = 0;
    {
      ScopedGameObjectValue handle(&gone, kGameObjectControlBinding);
      // Read while the handle lives; the scope then ends, so the value below names nothing.
      stale = handle.Value();
    }
    ZString name("untouched");
    int32_t users = 99;
    world.root().SendMessage(MSG_INPUT_GET_CONTROL_NAME, stale, &name);
    world.root().SendMessage(MSG_INPUT_COUNT_CONTROL_USERS, stale, &users);
    lines.push_back(std::string("stale: ") + name.GetText() + " " + std::to_string(users));
    releaseKey30();
    for (const RecordedMessage& m : world.messages.Of(MSG_KEY_UP)) {
      const InputEvent& e = *m.Data<InputEvent>();
      lines.push_back("9601 " + std::to_string(m.param) + ": " + std::to_string(e.deviceType) + " " +
                      std::to_string(e.objectKind) + " " + std::to_string(e.deviceNumber) + " " +
                      std::to_string(e.action) + " " + std::to_string(e.objectIndex));
    }
    return lines;
  };
  std::vector<std::string> real;
  {
    ScopedFakeInputDeviceManager devices;
    GameTestWorld world;
    world.root().SendMessage(MSG_CREATE_TASK, InputTask::kTypeId, nullptr);
    FakeInputDeviceManager* manager = FakeInputDeviceManager::GetLast();
    ASSERT_NE(manager, nullptr);
    // The real names come from the device objects, keyed here by object index 30 and 32.
    manager->SetObjectName(0, 0, 30, "A");
    manager->SetObjectName(0, 0, 32, "C");
    real = run(world, [&] {
      manager->PushKey(30, true);
      manager->PushKey(30, false);
      world.Step(40);
    });
  }
  GameTestWorld world;
  auto* input = new InputStandIn();
  world.root().AddChild(input);
  input->SetControlName(InputEvent{0, 0, 0, 2, 30}, "A");
  input->SetControlName(InputEvent{0, 0, 0, 2, 32}, "C");
  EXPECT_EQ(run(world, [&] { input->SendControlEvent(InputEvent{0, 0, 0, 2, 30}); }), real);
  EXPECT_EQ(real, (std::vector<std::string>{"1: A 2", "2: A 2", "3: C 1", "4: A 2", "stale: untouched 99",
                                            "9601 -1: 0 0 0 2 30"}));
  EXPECT_EQ(input->Bindings().size(), 4u);
}

// Without a sound manager the Audio Task answers a music request with a
// MSG_MUSIC_READY posted for the next frame; so does the stand-in.
TEST(FrontendStandInTest, TheMusicStandInAnswersAMusicRequestAsTheSilentAudioTask) {
  auto run = [](GameTestWorld& world) {
    Transcript script(world, {MSG_MUSIC_READY});
    script.Request(MSG_PLAY_MUSIC, 0);
    return script.Lines();
  };
  std::vector<std::string> real;
  {
    GameTestWorld world;
    world.audio.SetNoSoundManager(true);
    world.root().SendMessage(MSG_CREATE_TASK, AudioTask::kTypeId, nullptr);
    real = run(world);
  }
  GameTestWorld world;
  auto* music = new MusicStandIn();
  world.root().AddChild(music);
  EXPECT_EQ(run(world), real);
  // "." comes before 16050, so the ready message arrives in a later frame, not during the request.
  EXPECT_EQ(real, (std::vector<std::string>{"> 16028 0", ".", "16050", "~"}));
  EXPECT_EQ(music->Ids(), (std::vector<int>{MSG_PLAY_MUSIC, MSG_MUSIC_READY}));
}

}  // namespace
