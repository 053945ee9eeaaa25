// The Wiper Task over the recording graphical double, in the test world:
// requests that complete at once where the screen already is, the wipe
// clips picked by the runtime's random numbers, the word that rides on the
// graph and leaves with it, the single 26030 of a wipe out, every fade mode
// with its target and completion, the queries, a missing wipe graph, and
// the clean-up when the task goes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "GameTestWorld.h"
#include "SceneRigs.h"
#include "ZString.h"
#include "ZuvLogCapture.h"
#include "entities/AnimationLinkEntity.h"
#include "frontend/TextEntity.h"
#include "tasks/WiperTask.h"
#include "win/kernel.h"

namespace {

// Each test gets one WiperTask, made through the root after the wipe graph and the stored word
// "GO!" are in place. The helpers send messages to the root, count 40 ms frames, pull clip names
// out of the recorded graphics calls and read panel alpha.
class WiperTaskTest : public GameWorldTest {
 protected:
  void SetUp() override {
    // The graph and the word are set up before MSG_CREATE_TASK, so both are there by the time the
    // task handles its first request.
    AddWipeGraph(world.graphics);
    const ZString word("GO!");
    world.store.SetValue(GameDataStore::kKindString, WiperTask::kGameValueWord, false, &word);
    world.root().SendMessage(MSG_CREATE_TASK, WiperTask::kTypeId, nullptr);
    // The new task is taken as the root's last child. The dynamic_cast gives null if that child is
    // not a WiperTask, and the ASSERT below then stops the test.
    wiper = dynamic_cast<WiperTask*>(world.root().GetChild(world.root().GetChildCount() - 1));
    ASSERT_NE(wiper, nullptr);
    // Creation messages and calls are dropped, so counts and Clips() in each test see only what
    // the test itself causes.
    world.messages.Clear();
    world.graphics.ClearCalls();
  }

  void Send(int id, int param = 0, void* data = nullptr) { world.root().SendMessage(id, param, data); }
  // Frames of 40 ms until the message has been seen; -1 after the limit.
  int FramesUntil(int id, int limit = 100) {
    // Counting from the current total means a message recorded earlier does not end the wait at
    // once.
    const int before = world.messages.Count(id);
    for (int frame = 1; frame <= limit; ++frame) {
      world.Step(40);
      // The count is 1-based, so a result of 14 means 14 × 40 = 560 ms have passed.
      if (world.messages.Count(id) > before) return frame;
    }
    return -1;
  }
  // The clips started on the wipe graph, with the operation that started
  // them ("at game time" or "queued").
  std::vector<std::string> Clips() const {
    std::vector<std::string> clips;
    for (const std::string& line : world.graphics.Calls()) {
      // rfind(prefix, 0) == 0 is a starts-with test. A line that starts with neither play
      // operation is skipped.
      const bool atGameTime = line.rfind("PlayAnimationAtGameTime ", 0) == 0;
      if (!atGameTime && line.rfind("PlayAnimation ", 0) != 0) continue;
      // The clip name is the third space-separated word. For "PlayAnimation a WipeIn02 b", the
      // start is one past the second space and substr stops at the third space, giving "WipeIn02".
      // With no third space, find gives npos and substr takes the rest of the line.
      const size_t name = line.find(' ', line.find(' ') + 1) + 1;
      clips.push_back(line.substr(name, line.find(' ', name) - name) + (atGameTime ? " at game time" : " queued"));
    }
    return clips;
  }
  // Alpha is byte 3 of the panel instance's colour. Side 0 is the panel at x = -320 and side 1 the
  // one at x = 320.
  uint8_t Alpha(int side) const { return world.graphics.Get(wiper->GetPanel(side)).colour[3]; }

  WiperTask* wiper = nullptr;
};

TEST_F(WiperTaskTest, StartsUncoveredWithClearPanelsAtTheSides) {
  EXPECT_EQ(wiper->GetState(), WiperTask::kUncovered);
  EXPECT_EQ(wiper->GetWipeInstance(), -1);
  for (int side = 0; side < 2; ++side) {
    const FakeGraphicalResources::Instance& panel = world.graphics.Get(wiper->GetPanel(side));
    EXPECT_EQ(panel.position.x, side == 0 ? -320.0f : 320.0f);
    EXPECT_EQ(panel.colour, (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(world.graphics.GetBin(panel.resourceId), std::make_pair(26, 26));
  }
}

TEST_F(WiperTaskTest, RequestsWhereTheScreenAlreadyIsCompleteAtOnce) {
  // The param is the id the task sends back on completion. The screen is already uncovered, so 900
  // arrives with no frame stepped and no clip played.
  Send(WiperTask::kMsgUncover, 900);
  EXPECT_EQ(world.messages.Count(900), 1);
  EXPECT_TRUE(Clips().empty());

  // From uncovered, a cover starts a wipe in: the state becomes kCovering and kMsgWipeInStarted
  // goes out at once, but 901 waits for the wipe to finish.
  Send(WiperTask::kMsgCoverWithWord, 901);
  EXPECT_EQ(wiper->GetState(), WiperTask::kCovering);
  EXPECT_EQ(world.messages.Count(WiperTask::kMsgWipeInStarted), 1);
  EXPECT_EQ(world.messages.Count(901), 0);
  EXPECT_EQ(FramesUntil(901), 14) << "a wipe of 0.5 s";
  EXPECT_EQ(wiper->GetState(), WiperTask::kCovered);

  world.graphics.ClearCalls();
  // Already covered with the word, so the request completes at once.
  Send(WiperTask::kMsgCoverWithWord, 902);
  EXPECT_EQ(world.messages.Count(902), 1);
  EXPECT_TRUE(Clips().empty());
  // Covered with the word: a cover without it lets the word leave first.
  Send(WiperTask::kMsgCover, 903);
  EXPECT_EQ(world.messages.Count(903), 0);
  // Only the word leaves; no wipe clip plays, because the screen stays covered.
  EXPECT_EQ(Clips(), (std::vector<std::string>{"wordout at game time"}));
  EXPECT_GT(FramesUntil(903), 0);
  EXPECT_FALSE(wiper->HasWord());
  // Now covered without the word, so this completes at once, and the clip count stays at 1.
  Send(WiperTask::kMsgCover, 904);
  EXPECT_EQ(world.messages.Count(904), 1) << "covered without the word";
  EXPECT_EQ(Clips().size(), 1u);
}

TEST_F(WiperTaskTest, TheWipeIsPickedByTheRuntimesRandomNumbers) {
  // A seed whose first number is 1 modulo 12.
  unsigned seed = 1;
  for (;; ++seed) {
    zwin_srand(seed);
    if (zwin_rand() % 12 == 1) break;
  }
  zwin_srand(seed);
  Send(WiperTask::kMsgCover, 0);
  EXPECT_EQ(Clips(), (std::vector<std::string>{"WipeIn02 at game time"}));

  // With clips ending at once, each cover and uncover finishes within a step, so 100 rounds of
  // both can run.
  world.graphics.SetClipsFinishAtOnce(true);
  std::set<std::string> names;
  for (int i = 0; i < 100; ++i) {
    world.Step(40);
    Send(WiperTask::kMsgUncover, 0);
    world.Step(40);
    Send(WiperTask::kMsgCover, 0);
  }
  // Only the name is kept; the " at game time" or " queued" suffix is cut off.
  for (const std::string& clip : Clips()) names.insert(clip.substr(0, clip.find(' ')));
  EXPECT_EQ(names.size(), 24u) << "all twelve of each kind";
  // WipeIn12 and WipeOut01 check both ends of the numbering.
  EXPECT_TRUE(names.count("WipeIn12") && names.count("WipeOut01"));
}

TEST_F(WiperTaskTest, TheWordRidesOnTheGraphAndAWipeOutEndsOnce) {
  Send(WiperTask::kMsgCoverWithWord, 910);
  auto* text = dynamic_cast<TextEntity*>(wiper->GetWordText());
  auto* link = dynamic_cast<AnimationLinkEntity*>(wiper->GetWordLink());
  ASSERT_TRUE(text && link);
  EXPECT_EQ(text->GetText(), "GO!");
  EXPECT_EQ(text->GetColour()[2], 255);
  EXPECT_EQ(text->GetSecondColour()[1], 140);
  EXPECT_EQ(text->GetScale().x, 0.6f);
  EXPECT_EQ(link->GetFollower(), text);
  EXPECT_EQ(link->GetHostInstance(), wiper->GetWipeInstance());
  const FakeGraphicalResources::Instance& graph = world.graphics.Get(wiper->GetWipeInstance());
  EXPECT_EQ(graph.scale.x, 50.0f);
  EXPECT_EQ(world.graphics.GetBin(WiperTask::kWipeResource).first, 42);
  // The wipe in plays at game time first, and then the word's entry is queued behind it.
  ASSERT_EQ(Clips().size(), 2u);
  EXPECT_EQ(Clips()[1], "wordin queued");
  // The answer is written into the byte that the data points to.
  uint8_t hasWord = 0;
  Send(WiperTask::kMsgHasWord, 0, &hasWord);
  EXPECT_EQ(hasWord, 1);
  ASSERT_GT(FramesUntil(910), 0);

  world.graphics.ClearCalls();
  // The capture starts before the uncover so the log line written during it is caught.
  ZuvLogCapture log;
  Send(WiperTask::kMsgUncover, 911);
  ASSERT_EQ(Clips().size(), 2u);
  EXPECT_EQ(Clips()[0], "wordout at game time");
  EXPECT_EQ(Clips()[1].rfind("WipeOut", 0), 0u);
  EXPECT_NE(log.Text().find("Text out inside UnwipeScreen function\n"), std::string::npos);
  // The word leaves behind its entry (which ends at 0.75 s) for 0.25 s,
  // then the wipe goes for 0.5 s: at 1.5 s, 24 frames after 0.56 s.
  EXPECT_EQ(FramesUntil(WiperTask::kMsgWipeOutEnded), 25);
  // Thirty more frames show that kMsgWipeOutEnded is not sent a second time.
  world.Run(30, 40);
  EXPECT_EQ(world.messages.Count(WiperTask::kMsgWipeOutEnded), 1);
  EXPECT_EQ(world.messages.Count(911), 1);
  const std::vector<int> ids = world.messages.Ids();
  // The request's completion, 911, is recorded before kMsgWipeOutEnded.
  EXPECT_LT(std::find(ids.begin(), ids.end(), 911), std::find(ids.begin(), ids.end(), WiperTask::kMsgWipeOutEnded));
  EXPECT_EQ(wiper->GetWipeInstance(), -1);
  EXPECT_EQ(world.CountOf(TextEntity::kTypeId), 0u) << "the word went with the graph";
  EXPECT_EQ(world.CountOf(AnimationLinkEntity::kTypeId), 0u);
  EXPECT_EQ(world.graphics.LiveCount(), 2u) << "only the panels are left";
}

// Each fade mode: its request, the panels it moves and their target, and
// whether its end sends the completion.
struct FadeCase {
  const char* name;
  int id;
  int left;
  int right;
  // The first value of the left panel resource's bin after the request. Only the dim over the
  // menus uses 29.
  int bin;
  bool completes;
  // Alpha moves 20 per step: 255 takes 13 steps (12 × 20 = 240, then 255), and 170 takes 9 (8 × 20
  // = 160, then 170).
  int frames;  // of 40 ms, 20 alpha steps each
};

TEST_F(WiperTaskTest, EachFadeModeEndsAtItsTargetAndSendsItsCompletion) {
  const FadeCase cases[] = {
      {"both dark", WiperTask::kMsgPanelsDark, 255, 255, 26, true, 13},
      {"both dim over the menus", WiperTask::kMsgPanelsDim, 170, 170, 29, false, 9},
      {"left dim", WiperTask::kMsgLeftPanelDim, 170, 0, 26, false, 9},
      {"right dim", WiperTask::kMsgRightPanelDim, 0, 170, 26, false, 9},
      {"dark at once, then clear", WiperTask::kMsgPanelsClearFromDark, 0, 0, 26, true, 13},
  };
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from both panels clear, checked by their alpha sum being 0.
    Send(WiperTask::kMsgPanelsClearNow);
    EXPECT_EQ(Alpha(0) + Alpha(1), 0);
    world.messages.Clear();
    Send(c.id, 920);
    if (c.id == WiperTask::kMsgPanelsClearFromDark) {
      // This mode sets both panels to 255 at once (255 + 255 = 510) and only then fades them to
      // clear.
      EXPECT_EQ(Alpha(0) + Alpha(1), 510);
    }
    EXPECT_EQ(world.graphics.GetBin(WiperTask::kLeftPanelResource).first, c.bin);
    int frames = 0;
    // The cap of 100 frames makes a fade that never ends fail instead of hang.
    while (wiper->GetFadeMode() != WiperTask::kFadeNone && frames < 100) {
      world.Step(40);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(Alpha(0), c.left);
    EXPECT_EQ(Alpha(1), c.right);
    // Only the dark and clear-from-dark modes send the completion.
    EXPECT_EQ(world.messages.Count(920), c.completes ? 1 : 0);
  }
  // A slow frame still moves one step; 15074 fades to clear.
  Send(WiperTask::kMsgPanelsDim);
  world.Step(1);
  EXPECT_EQ(Alpha(0), 1);
  Send(WiperTask::kMsgPanelsFadeClear);
  // Five 40 ms frames are enough to bring alpha from 1 back to 0.
  world.Run(5, 40);
  EXPECT_EQ(Alpha(0), 0);
  EXPECT_EQ(wiper->GetFadeMode(), WiperTask::kFadeNone);
}

TEST_F(WiperTaskTest, ACoverResetsThePanelsUnlessAskedToKeepThem) {
  // kMsgCover sets the panels back to clear, while kMsgCoverKeepPanels leaves them at the dim 170.
  for (int id : {WiperTask::kMsgCover, WiperTask::kMsgCoverKeepPanels}) {
    Send(WiperTask::kMsgPanelsDim);
    // Ten frames cover the 9 steps needed to dim to 170.
    world.Run(10, 40);
    Send(id, 930);
    ASSERT_GT(FramesUntil(930), 0);
    EXPECT_EQ(Alpha(0), id == WiperTask::kMsgCover ? 0 : 170);
    // Uncovering and 20 frames bring the task back to uncovered before the next round.
    Send(WiperTask::kMsgUncover);
    world.Run(20, 40);
  }
}

TEST_F(WiperTaskTest, TheQueriesAnswerThroughTheirData) {
  // Starting at 7 shows that the task actually wrote the 0.
  uint8_t active = 7;
  Send(WiperTask::kMsgIsActive, 0, &active);
  EXPECT_EQ(active, 0);
  Send(WiperTask::kMsgCover);
  Send(WiperTask::kMsgIsActive, 0, &active);
  EXPECT_EQ(active, 1);
  ZuvLogCapture log;
  // With no data pointer, the task logs an error instead of answering.
  Send(WiperTask::kMsgIsActive);
  EXPECT_NE(log.Text().find("MessageWiperInactive Error (No return data ptr)\n"), std::string::npos);
  uint8_t word = 7;
  Send(WiperTask::kMsgHasWord, 0, &word);
  EXPECT_EQ(word, 0);
  Send(WiperTask::kMsgHasWord);  // no data: nothing to answer
}

TEST_F(WiperTaskTest, WithoutAWipeGraphRequestsStillComplete) {
  // With the graph missing, each request completes on the first frame, kMsgWipeOutEnded is still
  // sent and no text entity is left.
  world.graphics.SetMissingResource(WiperTask::kWipeResource);
  Send(WiperTask::kMsgCoverWithWord, 940);
  EXPECT_EQ(FramesUntil(940, 3), 1);
  Send(WiperTask::kMsgWordIn, 941);
  EXPECT_EQ(FramesUntil(941, 3), 1);
  Send(WiperTask::kMsgUncover, 942);
  EXPECT_EQ(FramesUntil(942, 3), 1);
  EXPECT_EQ(world.messages.Count(WiperTask::kMsgWipeOutEnded), 1);
  EXPECT_EQ(world.CountOf(TextEntity::kTypeId), 0u);
}

TEST_F(WiperTaskTest, WipesGoOnWhileTheGameIsPausedAndTheTaskCleansUp) {
  int32_t paused = 1;
  // The game is paused through the store before the cover, yet the cover still completes.
  world.store.SetValue(GameDataStore::kKindInt, kGameValuePaused, false, &paused);
  Send(WiperTask::kMsgCoverWithWord, 950);
  EXPECT_GT(FramesUntil(950), 0);
  paused = 0;
  world.store.SetValue(GameDataStore::kKindInt, kGameValuePaused, false, &paused);
  // While covered, more than three instances are live.
  EXPECT_GT(world.graphics.LiveCount(), 3u);
  // The task is deleted by passing its pointer as the message data. After one step, every instance
  // it held is released.
  Send(MSG_DELETE_TASK, 0, wiper);
  world.Step(40);
  EXPECT_EQ(world.graphics.LiveCount(), 0u) << "graph, word and panels are gone";
  EXPECT_EQ(world.CountOf(TextEntity::kTypeId), 0u);
}

}  // namespace
