// The front end's saves and progress, read back through the store: the
// settings saved at once, the control mapping saved or reloaded (the
// default save when the save game does not load), the default save and
// scores, a save that fails, the high-score name and its entry, the
// language, the sound banks and the settings that are not saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FrontendFixture.h"
#include "MapFiles.h"
#include "ZuvLogCapture.h"
#include "frontend/StateText.h"
#include "frontend/TextEntity.h"
#include "frontend/TitleButton.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/HighScoreTable.h"
#include "tasks/MessageIds.h"

namespace {

// The save game and the default save, as the test folder names them; the files are written,
// removed and checked under these paths.
constexpr char kSaveGame[] = "demo/data/GameSave.dat";
constexpr char kDefaultSave[] = "demo/data/DfGmSv.dat";

class FrontendSavesTest : public FrontendWidgetTest {
 protected:
  void SetUp() override {
    FrontendWidgetTest::SetUp();
    // The saved settings as the start-up registers them.
    for (const auto& [id, value] : std::vector<std::pair<int, int32_t>>{{1000201, 1}, {1000202, 3}})
      world.store.SetValue(GameDataStore::kKindInt, id, true, &value);
    OpenInput();
  }
  // The save game as a fresh store reads it; false when it does not load.
  bool LoadSave(GameDataStore* saved, const char* file = kSaveGame) {
    // A missing file counts as not loaded without asking the store to read it.
    return folder.Exists(file) && saved->Load(file, true);
  }
  // -99 stands for a setting absent from the save, or a save that does not load; the cases below
  // use it as "nothing saved".
  int SavedInt(int id) {
    GameDataStore saved;
    int32_t value = -99;
    if (LoadSave(&saved)) saved.GetInt(id, &value);
    return value;
  }
  // A save file of these ints (persistent) beside the others.
  void WriteSave(const char* file, const std::vector<std::pair<int, int32_t>>& values) {
    GameDataStore store;
    for (const auto& [id, value] : values) store.SetValue(GameDataStore::kKindInt, id, true, &value);
    // An ASSERT in a void helper returns only from the helper, so the calling test goes on after a
    // failed save.
    ASSERT_TRUE(store.Save(file));
  }
  void SetText(int id, const char* text) { SetString(id, text); }

  // Holds the demo folder that the save files are written to and removed from.
  ScopedMapFolder folder;
};

// Each change message saves at once; for the rounds, param 0 saves 1 round and param 2 saves 5,
// while 3 and -1 lie outside the chooser and save nothing.
TEST_F(FrontendSavesTest, SettingsAreSavedAtOnce) {
  // The real audio resource manager keeps the effects volume in 8000009.
  IAudioResources* previous = g_AudioResourceManager;
  // The real manager is swapped in for the effects volume and put back at the test's end.
  g_AudioResourceManager = &game.app.GetAudioResources();
  const struct {
    int message;
    int param;
    int id;
    int saved;  // -99: nothing saved
  } cases[] = {
      {MSG_FE_SET_MUSIC_VOLUME, 4, 8000010, 4},  {MSG_FE_SET_OPTION_1000201, 0, 1000201, 0},
      {MSG_FE_SET_ROUNDS, 2, 1000202, 5},        {MSG_FE_SET_ROUNDS, 0, 1000202, 1},
      {MSG_FE_SET_ROUNDS, 3, 1000202, -99},      {MSG_FE_SET_ROUNDS, -1, 1000202, -99},
  };
  // The save is removed before each case, so a case that saves nothing reads -99 and not an
  // earlier case's file.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.message) + " " + std::to_string(c.param));
    folder.Remove(kSaveGame);
    Send(c.message, c.param);
    EXPECT_EQ(SavedInt(c.id), c.saved);
  }
  // The last valid case left 1 round (param 0), and both out-of-range cases keep it.
  EXPECT_EQ(GetInt(1000202), 1) << "out of range changes nothing";

  folder.Remove(kSaveGame);
  Send(MSG_FE_SET_SFX_VOLUME, 3);
  GameDataStore saved;
  ASSERT_TRUE(LoadSave(&saved));
  float volume = 0.0f;
  EXPECT_TRUE(saved.GetFloat(8000009, &volume));
  // Step 3 is kept in the save as the float 0.6, not as the int that was sent.
  EXPECT_FLOAT_EQ(volume, 0.6f);
  g_AudioResourceManager = previous;
}

TEST_F(FrontendSavesTest, AFailedSaveLogsOneLineNamingTheFile) {
  // With the demo folder gone, the save cannot be written.
  std::filesystem::remove_all(folder.folder.PathOf("demo"));
  ZuvLogCapture log;
  Send(MSG_FE_SET_OPTION_1000201, 0);
  const std::string line = "*** Failed to save demo\\data\\GameSave.dat\n";
  EXPECT_NE(log.Text().find(line), std::string::npos) << log.Text();
  // The first and last match at the same place means the line appears exactly once.
  EXPECT_EQ(log.Text().find(line), log.Text().rfind(line));
  EXPECT_EQ(GetInt(1000201), 0) << "the setting holds all the same";
}

TEST_F(FrontendSavesTest, TheControlMappingIsSavedOnAcceptAndReloadedOnCancel) {
  const struct {
    const char* what;
    int message;
    const char* saveGame;  // "ok", "damaged" or "missing"
    int expected;          // 8000010 afterwards
    int saved;             // 8000010 in the save game afterwards
  } cases[] = {
      {"accept", MSG_FE_CONTROLS_ACCEPT, "ok", 2, 2},
      {"cancel", MSG_FE_CONTROLS_CANCEL, "ok", 5, 5},
      {"cancel, damaged save", MSG_FE_CONTROLS_CANCEL, "damaged", 1, -99},
      {"cancel, no save", MSG_FE_CONTROLS_CANCEL, "missing", 1, -99},
  };
  // The default save holds 1, the value a cancel falls back to when the save game cannot be read.
  WriteSave(kDefaultSave, {{8000010, 1}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // 5 is saved and then 2 is set in memory only: accept keeps 2 and saves it, cancel reloads 5,
    // and a damaged or missing save reloads 1 from the default save and leaves no save game
    // behind.
    SetInt(8000010, 5);
    ASSERT_TRUE(frontend->SaveGame());
    // Three bytes leave a file that exists but does not load.
    if (std::string(c.saveGame) == "damaged") folder.folder.Write(kSaveGame, std::string("\x07\x00\x00", 3));
    if (std::string(c.saveGame) == "missing") folder.Remove(kSaveGame);
    SetInt(8000010, 2);
    input.Clear();
    Send(c.message);
    EXPECT_EQ(GetInt(8000010), c.expected);
    EXPECT_EQ(SavedInt(8000010), c.saved);
    // Accept and cancel alike turn the same binding groups off and back on, in this order, and
    // both return to screen 15008.
    EXPECT_EQ(input.Requests(), (std::vector<Request>{{MSG_INPUT_DISABLE_BINDINGS, 12},
                                                      {MSG_INPUT_DISABLE_BINDINGS, 2},
                                                      {MSG_INPUT_DISABLE_BINDINGS, 3},
                                                      {MSG_INPUT_ENABLE_BINDINGS, 0},
                                                      {MSG_INPUT_ENABLE_BINDINGS, 1}}));
    EXPECT_EQ(frontend->GetScreen(), 15008);
  }
}

TEST_F(FrontendSavesTest, TheControlBindingsGoIntoTheSave) {
  ControlBinding binding{};
  binding.messageId = 17008;
  binding.input.deviceType = 2;
  binding.input.objectIndex = 6;
  // Stored as persistent so the accept's save writes it out.
  world.store.SetValue(GameDataStore::kKindBinding, 5000, true, &binding);
  Send(MSG_FE_CONTROLS_ACCEPT);
  GameDataStore saved;
  ASSERT_TRUE(LoadSave(&saved));
  EXPECT_EQ(saved.GetControlBinding(5000).input.objectIndex, 6);
}

TEST_F(FrontendSavesTest, TheDefaultSaveRefreshesTheRoundsAndTheDefaultScoresLoad) {
  // The game-settings screen's rounds chooser.
  auto* rounds = MakeWidget<StateText>(StateText::kTypeId);
  ASSERT_NE(rounds, nullptr);
  // Three options, the rounds the cases below map to.
  rounds->SetOptionCount(3);
  rounds->SetSelectMessage(MSG_FE_SET_ROUNDS);
  frontend->SetItem(4, rounds);
  const struct {
    int savedRounds;
    uint32_t option;
    int rounds;
  } cases[] = {{5, 2, 5}, {1, 0, 1}, {4, 1, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.savedRounds);
    WriteSave(kDefaultSave, {{1000202, c.savedRounds}, {1000201, 0}});
    SetInt(1000201, 1);
    // Removed so the read-back below sees only what this case's load saved.
    folder.Remove(kSaveGame);
    Send(MSG_FE_LOAD_DEFAULT_SAVE);
    EXPECT_EQ(GetInt(1000201), 0);
    EXPECT_EQ(rounds->GetOption(), c.option);
    // The chooser stores its rounds in the following frame, not during the load.
    Frames(1);
    EXPECT_EQ(GetInt(1000202), c.rounds) << "the chooser stores its rounds";
    EXPECT_EQ(SavedInt(1000202), c.rounds) << "and saves them";
  }

  HighScoreTable scores;
  scores.SetTitle("CLEAR");
  scores.Insert("ACE", 900);
  {
    GameDataStore store;
    store.SetValue(GameDataStore::kKindHighScores, 11000001, true, &scores);
    // The default scores file is loaded into the live store under the same id.
    ASSERT_TRUE(store.Save("demo\\data\\defscore.dat"));
  }
  Send(MSG_FE_LOAD_DEFAULT_SCORES);
  const auto* loaded = static_cast<HighScoreTable*>(world.store.GetValuePtr(11000001));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetTitle(), "CLEAR");
  EXPECT_EQ(loaded->GetScore(0), 900);
}

TEST_F(FrontendSavesTest, TheScriptsScoreAndTheHighScoreEntryIsSaved) {
  HighScoreTable table;
  table.SetTitle("CLEAR");
  world.store.SetValue(GameDataStore::kKindHighScores, 11000001, true, &table);
  GameModeEventParams params;
  params.text = "CLEAR";
  params.ints[GameModeEventParams::kScore] = 500;
  // Set beforehand so the check below shows that setting the score resets the place to -1.
  frontend->SetHighScorePlace(1);
  Send(MSG_GME_SET_HIGHSCORE_TABLE, 0, &params);
  Send(MSG_GME_SET_SCORE, 0, &params);
  // The player name takes the table's title from the params' text.
  EXPECT_STREQ(frontend->GetPlayerName().GetText(), "CLEAR");
  EXPECT_EQ(frontend->GetHighScorePlace(), -1);
  EXPECT_EQ(frontend->GetScore(), 500);
  world.messages.Clear();
  Send(MSG_GME_INCREMENT_SCORE, 0, &params);
  EXPECT_EQ(frontend->GetScore(), 501) << "one up, whatever the block's score";
  Frames(1);
  // The score message goes out a frame later, param 0 with data 1.
  ASSERT_EQ(world.messages.Count(MSG_ADD_SCORE), 1);
  EXPECT_EQ(world.messages.Of(MSG_ADD_SCORE)[0].param, 0);
  EXPECT_EQ(world.messages.Of(MSG_ADD_SCORE)[0].DataInt(), 1);

  // The name entry: a letter and the "done" widget of the entry screen, and
  // its text, on a screen of no widgets of its own.
  auto* entryText = MakeWidget<TitleButton>(TitleButton::kTypeId);
  Button* done = MakeWidget(Button::kTypeId);
  Button* letter = MakeWidget(Button::kTypeId);
  frontend->ShowScreen(15116);
  frontend->SetEntryText(entryText);
  frontend->SetItem(1, letter);
  frontend->SetItem(29, done);
  frontend->SetFocusWidget(letter);
  frontend->StartEntryName();
  Send(MSG_FE_ENTRY_DELETE);
  EXPECT_STREQ(frontend->GetEntryName()->GetText(), "") << "nothing to delete";
  world.messages.Clear();
  // Nine letters, A to I: the focus stays on the letter through G, the eighth moves it to done,
  // and the ninth is dropped.
  for (char c = 'A'; c < 'A' + 9; ++c) {
    Send(MSG_FE_ENTRY_ADD_CHAR, c);
    EXPECT_EQ(frontend->GetFocusWidget(), c < 'H' ? letter : done) << c;
  }
  EXPECT_STREQ(frontend->GetEntryName()->GetText(), "ABCDEFGH") << "eight letters at most";
  EXPECT_EQ(entryText->GetText()->GetText(), "ABCDEFGH");
  EXPECT_EQ(entryText->GetText()->GetAlignment(), TextEntity::kAlignCentre);
  Frames(1);
  const std::vector<RecordedMessage> focus = world.messages.Of(MSG_FE_FOCUS_WIDGET);
  // Both the eighth and the ninth letter send a focus message.
  ASSERT_EQ(focus.size(), 2u) << "the eighth and the ninth letter";
  EXPECT_EQ(focus[0].data, done);
  // Delete takes off the last letter, H.
  Send(MSG_FE_ENTRY_DELETE);
  EXPECT_EQ(entryText->GetText()->GetText(), "ABCDEFG");

  // Removed so the loaded save is the one the done step wrote.
  folder.Remove(kSaveGame);
  world.messages.Clear();
  Send(MSG_FE_ENTRY_DONE);
  // The table was empty, so the 501 goes in at place 0 under the name ABCDEFG.
  EXPECT_EQ(frontend->GetHighScorePlace(), 0);
  EXPECT_EQ(frontend->GetBackScreen(), 15062);
  EXPECT_EQ(frontend->GetEntryName(), nullptr) << "the screen was cleared";
  GameDataStore saved;
  ASSERT_TRUE(LoadSave(&saved));
  const auto* savedTable = static_cast<HighScoreTable*>(saved.GetValuePtr(11000001));
  ASSERT_NE(savedTable, nullptr);
  EXPECT_STREQ(savedTable->GetName(0).GetText(), "ABCDEFG");
  EXPECT_EQ(savedTable->GetScore(0), 501);
  // The tables screen follows a frame after done.
  Frames(1);
  EXPECT_EQ(frontend->GetScreen(), 15021);
}

TEST_F(FrontendSavesTest, TheSoundBanksFollowTheFrontEndUnlessSoundIsOff) {
  for (bool soundOff : {false, true}) {
    SCOPED_TRACE(soundOff);
    // The no-sound flag of the app decides whether any bank is touched.
    game.app.m_NoSound = soundOff ? 1 : 0;
    world.audio.ClearCalls();
    ZuvLogCapture log;
    {
      // Making the task unloads and reloads the front end bank; the end of this block destroys it,
      // and that loads the generic bank.
      FrontendTask task;
      EXPECT_TRUE(task.IsFrontendBankLoaded());
      const std::vector<std::string> made =
          soundOff ? std::vector<std::string>{}
                   : std::vector<std::string>{"UnloadBank audio\\frontend.aud -> 0", "LoadBank audio\\frontend.aud -> 0"};
      EXPECT_EQ(world.audio.Calls(), made);
    }
    // Two loads in all with sound on: the front end bank and then the generic one.
    EXPECT_EQ(world.audio.CallsOf("LoadBank").size(), soundOff ? 0u : 2u);
    if (!soundOff) {
      EXPECT_EQ(world.audio.Calls().back(), "LoadBank audio\\generic.aud -> 0") << "when the task goes";
      EXPECT_NE(log.Text().find("loading frontend bank\n"), std::string::npos);
      EXPECT_NE(log.Text().find("loading generic bank\n"), std::string::npos);
    } else {
      EXPECT_EQ(log.Text().find("loading"), std::string::npos);
    }
  }
}

TEST_F(FrontendSavesTest, AChosenLanguageLoadsItsTextsSavesAndRebuildsTheModeIndex) {
  {
    GameDataStore french;
    const ZString text("JEU");
    // Kept non-persistent, like the texts a language loads.
    french.SetValue(GameDataStore::kKindString, 3000005, false, &text);
    ASSERT_TRUE(french.Save("demo\\data\\french.dat"));
  }
  // One mode file, so a rebuilt index counts 1.
  folder.folder.Write("demo/modes/one.txt", "GAMEMODE One\nHIDDENID 0\nENDFILE\n");
  const int32_t english = 1;
  world.store.SetValue(GameDataStore::kKindInt, 99, true, &english);  // saved, as the start-up registers it
  const struct {
    int backScreen;
    int screen;
  } cases[] = {{15008, 15008}, {15007, 15005}, {15005, 15005}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.backScreen);
    // Reset each case so that JEU can only come from the reload.
    SetText(3000005, "GAME");
    folder.Remove(kSaveGame);
    frontend->SetBackScreen(c.backScreen);
    input.Clear();
    Send(MSG_FE_LANGUAGE_CHOSEN, 2);
    EXPECT_EQ(GetInt(99), 2);
    ZString* text = nullptr;
    ASSERT_TRUE(world.store.GetString(3000005, &text));
    EXPECT_STREQ(text->GetText(), "JEU");
    EXPECT_EQ(SavedInt(99), 2);
    EXPECT_EQ(game.app.GetGameModes().GetModeCount(), 1) << "the index built again";
    EXPECT_EQ(frontend->GetScreen(), c.screen);
    // A single controller-checkstate request with param 2 is the only input request.
    EXPECT_EQ(input.Requests(), (std::vector<Request>{{MSG_INPUT_SET_CONTROLLER_CHECKSTATE, 2}}));
  }
}

TEST_F(FrontendSavesTest, TheGraphicsOptionJinglesAndTextSourcesTakeEffect) {
  Send(MSG_FE_SET_CHAR_OPTION, 1);
  EXPECT_EQ(GetInt(1000017), 1);
  // Option 1 is stored and passed straight to the graphics as draw-char mode 1.
  EXPECT_EQ(world.graphics.CallsOf("SetDrawCharMode"), std::vector<std::string>{"SetDrawCharMode 0 1"});

  // Indexed by the option: 0 sends 16021 and 6 sends 16026, and options below 0 or above 6 send
  // nothing.
  const int jingles[] = {16021, 16019, 16020, 16023, 16025, 16024, 16026};
  for (int option = -1; option <= 7; ++option) {
    SCOPED_TRACE(option);
    // Only the requests sent after this count are compared, not the whole history.
    const size_t before = music.Requests().size();
    Send(MSG_FE_TEST_JINGLE, option);
    const std::vector<Request> sent(music.Requests().begin() + static_cast<long>(before), music.Requests().end());
    if (option < 0 || option > 6) {
      EXPECT_TRUE(sent.empty());
    } else {
      EXPECT_EQ(sent, (std::vector<Request>{{jingles[option], 0}}));
    }
  }

  // Tab-separated files of id, name, type and value; the reload reads both into the store as an
  // int 42 and a float 2.5.
  folder.folder.Write("tweakme.txt", "ID\tNAME\tTYPE\tVALUE\n7700001\tTestValue\tINT32\t42\n");
  folder.folder.Write("aitweaks.txt", "ID\tNAME\tTYPE\tVALUE\n7700002\tAiValue\tFLOAT32\t2.5\n");
  Send(MSG_FE_RELOAD_TEXT_DATA);
  EXPECT_EQ(GetInt(7700001), 42);
  float ai = 0.0f;
  EXPECT_TRUE(world.store.GetFloat(7700002, &ai));
  EXPECT_FLOAT_EQ(ai, 2.5f);
}

}  // namespace
