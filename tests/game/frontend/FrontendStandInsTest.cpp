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
#include "tasks/AudioTask.h"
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
  Transcript(GameTestWorld& world, std::vector<int> ids) : m_world(world), m_ids(std::move(ids)) {
    m_world.messages.onMessage = [this](const RecordedMessage& m) {
      for (int id : m_ids)
        if (m.id == id) m_lines.push_back(std::to_string(m.id));
    };
  }
  ~Transcript() { m_world.messages.onMessage = nullptr; }
  void Request(int id, int param) {
    m_lines.push_back("> " + std::to_string(id) + " " + std::to_string(param));
    m_world.root().SendMessage(id, param, nullptr);
    m_lines.push_back(".");
    m_world.Run(60, 40);
    m_lines.push_back("~");
  }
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
    for (int key : {static_cast<int>(DIK_LSHIFT), static_cast<int>(DIK_RSHIFT), 999}) {
      uint8_t state = 9;
      world.root().SendMessage(MSG_INPUT_GET_KEY_STATE, key, &state);
      answers.push_back(state);
    }
    world.root().SendMessage(MSG_INPUT_GET_KEY_STATE, DIK_LSHIFT, nullptr);
    return answers;
  };
  std::vector<int> real;
  {
    ScopedFakeInputDeviceManager devices;
    GameTestWorld world;
    world.root().SendMessage(MSG_CREATE_TASK, InputTask::kTypeId, nullptr);
    ASSERT_NE(FakeInputDeviceManager::GetLast(), nullptr);
    FakeInputDeviceManager::GetLast()->PushKey(DIK_LSHIFT, true);
    world.Step(40);
    real = run(world);
  }
  GameTestWorld world;
  auto* input = new InputStandIn();
  world.root().AddChild(input);
  input->SetKeyDown(DIK_LSHIFT, true);
  EXPECT_EQ(run(world), real);
  EXPECT_EQ(real, (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(static_cast<int>(DIK_LSHIFT), FrontendTask::kKeyLeftShift);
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
  EXPECT_EQ(real, (std::vector<std::string>{"> 16028 0", ".", "16050", "~"}));
  EXPECT_EQ(music->Ids(), (std::vector<int>{MSG_PLAY_MUSIC, MSG_MUSIC_READY}));
}

}  // namespace
