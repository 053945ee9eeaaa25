// The Audio Task and the StartGame Task over the recording double of the
// audio resource manager, in the test world: the bank swap the update after
// MSG_PLAY_MUSIC with the retried "seg start" posting MSG_MUSIC_READY, the
// same set again, no sound and no sound manager, a missing segment given up
// after 5 s, havoc mode, stings, the end-of-round state, the tempo ramp,
// pause and resume in and out of a game; then the StartGame Task's five
// steps, the messages it ignores and a second ready message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTestWorld.h"
#include "ScopedGameApp.h"
#include "ZuvLogCapture.h"
#include "tasks/AudioTask.h"
#include "tasks/StartGameTask.h"

namespace {

constexpr char kGameBank[] = "audio\\music1.aud";
constexpr char kFrontEndBank[] = "audio\\fendmus.aud";

// The music banks as the data set has them; every segment is music.
void DefineMusic(FakeAudioResources& audio, bool withStart = true) {
  std::vector<std::string> game = {"seg extreme low", "seg low", "seg mid-low", "seg mid-high", "seg high",
                                   "seg havocmode", "seg 91 end of round", "seg 99 vindaloo"};
  if (withStart) game.push_back("seg start");
  else audio.SetMissingSound("seg start");
  audio.DefineBank(kGameBank, game);
  audio.DefineBank(kFrontEndBank, {"Seg mainmenu", "Seg options", "Seg hiscore", "seg credits"});
  for (const std::string& name : game) audio.SetMusicSound(name);
  for (const char* name : {"seg start", "Seg mainmenu", "Seg options", "Seg hiscore", "seg credits"})
    audio.SetMusicSound(name);
  audio.SetDefaultLength(60000);
}

class AudioTaskTest : public GameWorldTest {
 protected:
  void SetUp() override {
    DefineMusic(world.audio);
    task = Create<AudioTask>(AudioTask::kTypeId);
    ASSERT_NE(task, nullptr);
  }

  template <class T>
  T* Create(int typeId) {
    world.root().SendMessage(MSG_CREATE_TASK, typeId, nullptr);
    return dynamic_cast<T*>(world.root().GetChild(world.root().GetChildCount() - 1));
  }
  void Send(int id, int param = 0) { world.root().SendMessage(id, param, nullptr); }
  int Ready() const { return world.messages.Count(MSG_MUSIC_READY); }
  // Steps until MSG_MUSIC_READY has been delivered; the frames it took, or
  // -1 after `limit` frames.
  int FramesUntilReady(int ms, int limit) {
    const int before = Ready();
    for (int frame = 1; frame <= limit; ++frame) {
      world.Step(ms);
      if (Ready() > before) return frame;
    }
    return -1;
  }
  // Starts a game's music: the set, the request, until it is ready.
  void StartGameMusic() {
    Send(MSG_PLAY_MUSIC, 1);
    Send(MSG_MUSIC_GAME_START);
    ASSERT_EQ(FramesUntilReady(40, 5), 3);
  }

  AudioTask* task = nullptr;
};

TEST_F(AudioTaskTest, TheBankSwapsInTheNextUpdateAndTheRetriedStartPostsReady) {
  Send(MSG_PLAY_MUSIC, 1);
  Send(MSG_MUSIC_GAME_START);
  EXPECT_TRUE(world.audio.CallsOf("LoadBank").empty()) << "the change waits for the update";
  EXPECT_EQ(task->GetRetryCount(), 1u);
  world.Step(40);
  EXPECT_EQ(world.audio.CallsOf("LoadBank"), (std::vector<std::string>{"LoadBank audio\\music1.aud -> 1"}));
  EXPECT_EQ(world.audio.CallsOf("SetMusicVolumeLevel"), (std::vector<std::string>{"SetMusicVolumeLevel 5"}));
  EXPECT_EQ(world.audio.PlayCount("seg start"), 2) << "tried on the request and again before the bank came";
  EXPECT_EQ(task->GetMusicHandle(), 0);
  world.Step(40);
  ASSERT_NE(task->GetMusicHandle(), 0);
  EXPECT_TRUE(world.audio.IsCurrentMusicSegment(task->GetMusicHandle()));
  EXPECT_EQ(world.audio.CallsOf("SetMusicTempo"),
            (std::vector<std::string>{"SetMusicTempo " + std::to_string(task->GetMusicHandle()) + " 0.95"}));
  EXPECT_EQ(task->GetGrooveCurr(), AudioTask::kGrooveLevel);
  EXPECT_EQ(Ready(), 0) << "posted, delivered next frame";
  world.Step(40);
  EXPECT_EQ(Ready(), 1);
  EXPECT_FALSE(task->IsReadyOwed());
  EXPECT_EQ(task->GetCurrentSet(), 1);

  // The front end's set unloads the game's bank and loads its own.
  Send(MSG_PLAY_MUSIC, 0);
  world.Step(40);
  EXPECT_EQ(world.audio.CallsOf("UnloadBank"), (std::vector<std::string>{"UnloadBank audio\\music1.aud -> 1"}));
  EXPECT_EQ(world.audio.LoadedBanks(), (std::vector<std::string>{kFrontEndBank}));
  EXPECT_EQ(world.audio.CallsOf("StopMusic"), (std::vector<std::string>{"StopMusic 1", "StopMusic 1"}));
}

TEST_F(AudioTaskTest, TheSameSetIsNotLoadedAgainButStillOwesReady) {
  StartGameMusic();
  Send(MSG_PLAY_MUSIC, 1);
  EXPECT_TRUE(task->IsReadyOwed());
  world.Step(40);
  EXPECT_EQ(world.audio.CallsOf("LoadBank").size(), 1u);
  EXPECT_EQ(Ready(), 1) << "nothing started yet";
  Send(MSG_MUSIC_GAME_START);
  EXPECT_EQ(FramesUntilReady(40, 2), 1) << "the next start that plays posts it";
}

// Without sound, or without a sound manager, the request is answered at
// once and nothing is loaded or queued.
TEST_F(AudioTaskTest, WithoutSoundTheRequestIsAnsweredAtOnce) {
  for (bool noSoundOption : {true, false}) {
    SCOPED_TRACE(noSoundOption ? "/NOSOUND" : "no sound manager");
    GameTestWorld fresh;
    DefineMusic(fresh.audio);
    ScopedGameApp game;
    game.app.m_NoSound = noSoundOption ? 1 : 0;
    fresh.audio.SetNoSoundManager(!noSoundOption);
    fresh.root().SendMessage(MSG_CREATE_TASK, AudioTask::kTypeId, nullptr);
    fresh.root().SendMessage(MSG_PLAY_MUSIC, 1, nullptr);
    fresh.root().SendMessage(MSG_MUSIC_GAME_START, 0, nullptr);
    fresh.Step(40);
    EXPECT_EQ(fresh.messages.Count(MSG_MUSIC_READY), 1);
    EXPECT_TRUE(fresh.audio.CallsOf("LoadBank").empty());
    for (int i = 0; i < 200; ++i) fresh.Step(40);
    EXPECT_EQ(fresh.messages.Count(MSG_MUSIC_READY), 1);
    EXPECT_EQ(fresh.audio.PlayCount("seg start"), 0) << "nothing is tried";
  }
}

TEST_F(AudioTaskTest, ASegmentTheBankLacksIsGivenUpAfterFiveSeconds) {
  GameTestWorld fresh;
  DefineMusic(fresh.audio, false);
  fresh.root().SendMessage(MSG_CREATE_TASK, AudioTask::kTypeId, nullptr);
  ZuvLogCapture log;
  fresh.root().SendMessage(MSG_PLAY_MUSIC, 1, nullptr);
  fresh.root().SendMessage(MSG_MUSIC_GAME_START, 0, nullptr);
  int frames = 0;
  while (fresh.messages.Count(MSG_MUSIC_READY) == 0 && frames < 500) {
    fresh.Step(40);
    ++frames;
  }
  // Queued at 0 ms; the update at 5000 ms gives up and posts, delivered
  // in the next frame.
  EXPECT_EQ(frames, 126);
  EXPECT_NE(log.Text().find("*** Music segment seg start could not start - going on without music\n"),
            std::string::npos);
  auto* audioTask = dynamic_cast<AudioTask*>(fresh.root().GetChild(fresh.root().GetChildCount() - 1));
  ASSERT_NE(audioTask, nullptr);
  EXPECT_EQ(audioTask->GetRetryCount(), 0u);
  fresh.Run(10, 40);
  EXPECT_EQ(fresh.messages.Count(MSG_MUSIC_READY), 1);
}

TEST_F(AudioTaskTest, AtMostThreeRequestsWaitAndANewSetDropsThem) {
  for (int id : {16030, 16032, 16034, 16045}) Send(id);
  EXPECT_EQ(task->GetRetryCount(), 3u);
  world.Step(40);
  EXPECT_EQ(task->GetRetryCount(), 3u) << "the three are retried, not dropped";
  Send(MSG_PLAY_MUSIC, 0);
  EXPECT_EQ(task->GetRetryCount(), 0u);
}

TEST_F(AudioTaskTest, HavocModePlaysOnceAndGivesBackTheGroove) {
  StartGameMusic();
  Send(MSG_MUSIC_GROOVE_MED);
  EXPECT_EQ(world.audio.PlayCount("seg mid-low"), 1);
  Send(MSG_MUSIC_HAVOC_ON);
  Send(MSG_MUSIC_HAVOC_ON);
  EXPECT_EQ(world.audio.PlayCount("seg havocmode"), 1);
  EXPECT_EQ(task->GetGrooveCurr(), AudioTask::kGrooveHavoc);
  Send(MSG_MUSIC_GROOVE_HIGH);
  EXPECT_EQ(world.audio.PlayCount("seg havocmode"), 2) << "a groove change keeps the havoc segment";
  Send(MSG_MUSIC_HAVOC_OFF);
  EXPECT_EQ(world.audio.PlayCount("seg high"), 1);
  EXPECT_EQ(task->GetGrooveCurr(), 5);
}

TEST_F(AudioTaskTest, AStingReturnsToTheGrooveOnceItIsTheCurrentSegment) {
  StartGameMusic();
  Send(MSG_MUSIC_VINDALOO);
  EXPECT_EQ(task->GetGrooveCurr(), AudioTask::kGrooveSting);
  EXPECT_EQ(world.audio.PlayedNames().back(), "seg 99 vindaloo");
  world.Step(40);
  EXPECT_EQ(task->GetGrooveCurr(), 1);
  EXPECT_EQ(world.audio.PlayedNames().back(), "seg extreme low");
}

TEST_F(AudioTaskTest, TheEndOfRoundSegmentTurnsTheMusicOffAsSoonAsItPlays) {
  StartGameMusic();
  ZuvLogCapture log;
  Send(MSG_GME_RESTART_ROUND);
  world.Step(40);
  EXPECT_EQ(world.messages.Count(MSG_MUSIC_GAME_START), 1) << "the groove plays: only logged";
  Send(MSG_GME_WIN_CONDITION);
  Send(MSG_MUSIC_END_OF_ROUND);
  EXPECT_EQ(world.audio.PlayCount("seg 91 end of round"), 1);
  world.Step(40);
  EXPECT_EQ(task->GetGrooveCurr(), AudioTask::kGrooveOff);
  EXPECT_NE(log.Text().find("Audio GrooveCurr is kGrooveOff\n"), std::string::npos);
  Send(MSG_GME_RESTART_ROUND);
  world.Step(40);
  EXPECT_EQ(world.messages.Count(MSG_MUSIC_GAME_START), 2) << "posted again";
  EXPECT_EQ(world.audio.PlayCount("seg start"), 4);
  EXPECT_EQ(task->GetGrooveCurr(), AudioTask::kGrooveLevel);
}

// The ramp from 0.95 to 1.15 takes 2 s of frames (1 s while paused); a drop
// is complete in one frame of 3 ms.
TEST_F(AudioTaskTest, TheTempoRampsUpByATenthASecondAndDropsAtOnce) {
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused" : "running");
    StartGameMusic();
    EXPECT_EQ(task->GetCurrentTempo(), 0.95f);
    int32_t flag = paused ? 1 : 0;
    world.store.SetValue(GameDataStore::kKindInt, kGameValuePaused, false, &flag);
    Send(MSG_MUSIC_GROOVE_HIGH);
    EXPECT_EQ(task->GetTargetTempo(), 1.15f);
    // Frames of 8 ms: the single-precision steps then add up exactly.
    const int steps = paused ? 125 : 250;
    for (int i = 0; i < steps - 1; ++i) world.Step(8);
    EXPECT_LT(task->GetCurrentTempo(), 1.15f);
    world.Step(8);
    EXPECT_EQ(task->GetCurrentTempo(), 1.15f);
    flag = 0;
    world.store.SetValue(GameDataStore::kKindInt, kGameValuePaused, false, &flag);
    Send(MSG_MUSIC_GROOVE_LOW);
    world.Step(3);
    EXPECT_EQ(task->GetCurrentTempo(), 0.95f);
    Send(MSG_MUSIC_STOP);
    EXPECT_EQ(task->GetCurrentTempo(), 1.0f);
    Send(MSG_PLAY_MUSIC, 0);  // back to the front end's music
    world.Step(40);
  }
}

TEST_F(AudioTaskTest, PauseAndResumeOutsideAGameOnlyLog) {
  StartGameMusic();
  ZuvLogCapture log;
  Send(MSG_MUSIC_GAME_PAUSE);
  Send(MSG_MUSIC_GAME_RESUME);
  world.Step(40);
  EXPECT_TRUE(world.audio.CallsOf("DuckMusic").empty());
  EXPECT_EQ(world.messages.Count(MSG_MUSIC_GROOVE_LOW), 0);
  EXPECT_NE(log.Text().find("Music Game Pause\n"), std::string::npos);
  EXPECT_NE(log.Text().find("Music Game Resume\n"), std::string::npos);

  Send(MSG_START_GAME);
  EXPECT_TRUE(task->IsInGame());
  Send(MSG_MUSIC_GROOVE_MED_HI);
  world.audio.ClearCalls();
  Send(MSG_MUSIC_GAME_PAUSE);
  EXPECT_EQ(world.audio.CallsOf("DuckMusic").size(), 1u);
  world.Step(40);
  EXPECT_EQ(task->GetGrooveLevel(), 1) << "the posted groove low";
  Send(MSG_MUSIC_GAME_RESUME);
  world.Step(40);
  EXPECT_EQ(task->GetGrooveLevel(), 4) << "the saved groove again";
  EXPECT_EQ(world.audio.CallsOf("SetMusicVolumeLevel"), (std::vector<std::string>{"SetMusicVolumeLevel 5"}));
  Send(MSG_GAME_TASKS_GO_AWAY);
  EXPECT_FALSE(task->IsInGame());
}

TEST_F(AudioTaskTest, CuesPlayAndTheStarJingleCanBeSwitchedOff) {
  Send(16021);
  Send(MSG_MUSIC_STAR_PICKUP);
  Send(MSG_GME_DISABLE_STAR_JINGLE);
  Send(MSG_MUSIC_STAR_BLOWS_UP);
  Send(MSG_END_OF_ROUND);
  Send(MSG_MUSIC_STAR_BLOWS_UP);
  EXPECT_EQ(world.audio.PlayedNames(), (std::vector<std::string>{"combo", "star pickup", "star blows up"}));
}

// --- The StartGame Task ---

class StartGameTaskTest : public AudioTaskTest {};

TEST_F(StartGameTaskTest, TheReadyMessageStartsTheGameInFiveStepsOnce) {
  auto* starter = Create<StartGameTask>(StartGameTask::kTypeId);
  ASSERT_NE(starter, nullptr);
  ZuvLogCapture log;
  Send(MSG_MUSIC_GAME_START);
  Send(MSG_PLAY_MUSIC, 1);
  world.Step(40);
  EXPECT_FALSE(starter->HasStarted());
  Send(MSG_MUSIC_READY, 7);
  EXPECT_TRUE(starter->HasStarted());
  Send(MSG_MUSIC_READY);
  EXPECT_EQ(world.messages.Count(23023), 1) << "the second ready message is ignored";
  world.messages.Clear();
  world.Step(40);
  EXPECT_EQ(world.messages.Ids(), (std::vector<int>{MSG_DELETE_TASK, MSG_START_GAME}));
  EXPECT_EQ(world.messages.Of(MSG_DELETE_TASK)[0].data, starter);
  EXPECT_NE(log.Text().find("Start Game Task posting to go away \n"), std::string::npos);
  for (size_t i = 0; i < world.root().GetChildCount(); ++i)
    EXPECT_NE(world.root().GetChild(i), starter) << "deleted";
}

TEST_F(StartGameTaskTest, ItSendsTheUncoverAndTheNoticeAtOnce) {
  Create<StartGameTask>(StartGameTask::kTypeId);
  world.messages.Clear();
  Send(MSG_MUSIC_READY);
  EXPECT_EQ(world.messages.Ids(), (std::vector<int>{MSG_MUSIC_READY, 23023, 26030}));
  world.Step(40);
  // In the game the music comes by post: the start follows one frame after
  // the request without sound.
  world.messages.Clear();
  ScopedGameApp game;
  game.app.m_NoSound = 1;
  Create<StartGameTask>(StartGameTask::kTypeId);
  Send(MSG_PLAY_MUSIC, 1);
  world.Step(40);
  world.Step(40);
  EXPECT_EQ(world.messages.Count(MSG_START_GAME), 1);
}

}  // namespace
