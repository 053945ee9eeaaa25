// The game application's start-up data in a game folder of the test's own:
// the tables converted and loaded, the PC controls in force, the failure
// lines, the default game values, the built-in bindings, the mode index and
// the language with its default from the locale.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameFolderScope.h"
#include "GameTestWorld.h"
#include "ScopedGameApp.h"
#include "StreamTestSupport.h"
#include "UnreadableFile.h"
#include "ZuvLogCapture.h"
#include "app/GameApp.h"
#include "tasks/GameFileReader.h"
#include "win/kernel.h"

namespace {

// The control lines of one set: fire of player 0 on the given key.
std::string ControlsTable(int fireKey) {
  return "Id\tControl\tFirst\tSecond\tThird\n"
         "1\tFIRE_P\t0\t0\t" + std::to_string(fireKey) + "\n";
}

class StartupDataTest : public ::testing::Test {
 protected:
  StartupDataTest() {
    g_GameDataStore = &store;
    world.messages.Keep<ControlBinding>(MSG_INPUT_BIND_CONTROL);
    world.messages.Keep<ControlBinding>(MSG_INPUT_UNBIND_CONTROL);
  }

  // Every table of the game folder, small.
  void WriteTables() {
    Write("boats.txt", "Id\tName\tSpeed\tTurn\tAccel\tHealth\tDrag\tArmour\tBob\tRoll\n"
                       "4000001\tDinghy\t70\t5\t0.2\t6\t0.8\t100\t1.5\t2.5\n");
    Write("chars.txt", "Id\tName\n");
    Write("unilang.txt",
          "Id\tEnglish\tFrench\tGerman\tItalian\tSpanish\tPolish\tJapanese\n"
          "Code\t1\t2\t3\t4\t5\t8\t9\n"
          "3100108\tUnlocked\tD\xE9" "bloqu\xE9\tFrei\tSbloccato\tAbierto\tOtwarte\tJ\n");
    Write("aitweaks.txt", "Id\tName\tType\tValue\n6000001\tAim\tFLOAT32\t0.5\n");
    Write("tweakme.txt", "Id\tName\tType\tValue\n5001132\tFish\tINT32\t250\n");
    Write("hiscore.txt", "Mode\tName\tScore\nVersus\tAl\t100\n");
    Write("controls.txt", ControlsTable(57));
    Write("controlsps2.txt", ControlsTable(3));
  }
  void Write(const std::string& relative, const std::string& content) { game.folder.Write(relative, content); }
  bool Exists(const std::string& relative) { return std::filesystem::exists(game.folder.PathOf(relative)); }

  // The bindings the Input Task would hold now: the binds and unbinds it
  // was sent, in order.
  std::vector<ControlBinding> ActiveBindings() const {
    std::vector<ControlBinding> active;
    for (const RecordedMessage& m : world.messages.All()) {
      if (m.id == MSG_INPUT_BIND_CONTROL) active.push_back(*m.Data<ControlBinding>());
      if (m.id == MSG_INPUT_UNBIND_CONTROL) {
        for (auto it = active.begin(); it != active.end(); ++it) {
          if (*it == *m.Data<ControlBinding>()) {
            active.erase(it);
            break;
          }
        }
      }
    }
    return active;
  }

  GameTestWorld world;
  ScopedGameApp scoped;
  GameApp& app = scoped.app;
  GameDataStore& store = app.GetGameData();
  GameFolderScope game;
};

TEST_F(StartupDataTest, TheTablesAreConvertedAndLoadedWithThePcControlsInForce) {
  WriteTables();
  {
    ZuvLogCapture log;
    app.ConvertDataFiles();
    app.RegisterGameValues();
    app.LoadDataFiles(true);
    app.LoadDataFiles(false);
    EXPECT_EQ(log.Text().find("ERROR"), std::string::npos) << log.Text();
  }
  for (const char* file : {"boats", "chars", "uk", "french", "german", "italian", "spanish", "polish", "japanese",
                           "aitweaks", "tweak", "defscore", "controls", "contrPS2"}) {
    EXPECT_TRUE(Exists(std::string("demo/data/") + file + ".dat")) << file;
  }
  // The store holds the loaded values beside the defaults.
  BoatRecord boat{};
  EXPECT_TRUE(store.GetBoatRecord(4000001, &boat));
  int fish = 0;
  EXPECT_TRUE(store.GetInt(5001132, &fish));
  EXPECT_EQ(fish, 250);
  EXPECT_NE(store.GetValuePtr(11000001), nullptr);

  // Both control files were loaded, the PC one last: its binding is the
  // stored one and the only fire key the Input Task holds.
  const ControlBinding pc{17008, 0, 0, 0, {0, 0, 0, 1, 57}};
  EXPECT_EQ(store.GetControlBinding(1), pc);
  std::vector<ControlBinding> fire;
  for (const ControlBinding& b : ActiveBindings()) {
    if (b.messageId == 17008) fire.push_back(b);
  }
  EXPECT_EQ(fire, std::vector<ControlBinding>{pc});

  // The PC controls file also holds the high-score tables (no clear after
  // them); the console one does not.
  GameDataStore controls;
  ASSERT_TRUE(controls.Load("demo\\data\\controls.dat", true));
  EXPECT_NE(controls.GetValuePtr(11000001), nullptr);
  GameDataStore console;
  ASSERT_TRUE(console.Load("demo\\data\\contrPS2.dat", true));
  EXPECT_EQ(console.GetValuePtr(11000001), nullptr);
  // Each language file holds its own column.
  GameDataStore french;
  ASSERT_TRUE(french.Load("demo\\data\\french.dat", false));
  ZString* text = nullptr;
  ASSERT_TRUE(french.GetString(3100108, &text));
  EXPECT_STREQ(text->GetText(), "D\xC3\xA9" "bloqu\xC3\xA9");
}

TEST_F(StartupDataTest, MissingTablesAndFilesLogTheirLinesAndStartUpGoesOn) {
  ZuvLogCapture log;
  app.ConvertDataFiles();
  app.LoadDataFiles(false);
  const std::string text = log.Text();
  for (const char* line : {"**** ERROR **** Error! Boat data init failed.",
                           "**** ERROR **** Error! Character data init failed.",
                           "**** ERROR **** Error! Language data init failed.",
                           "*** ERROR *** Error in AITweaks.txt file format",
                           "*** ERROR *** Error in tweakme.txt file format",
                           "*** ERROR *** Error in hiscore.txt format",
                           "**** ERROR *** creating input control data ",
                           "**** ERROR **** Error! Loading boat data failed.",
                           "**** ERROR **** Error! Loading character data failed.",
                           "**** ERROR **** Error! Loading score data failed.",
                           "**** ERROR ***** - error reading tweak.dat",
                           "**** ERROR ***** - error reading AITweaks.dat",
                           "*** ERROR *** loading default control mappings"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  // One language line per language code.
  size_t languages = 0;
  for (size_t at = text.find("Language data init failed"); at != std::string::npos;
       at = text.find("Language data init failed", at + 1)) {
    ++languages;
  }
  EXPECT_EQ(languages, 7u);
  EXPECT_FALSE(Exists("demo/data/boats.dat"));
}

// Converted files that cannot be written are logged each, named once with
// where on standard error and in the log, and their values are loaded from
// memory: the keys, boats and tuning work as with the files.
TEST_F(StartupDataTest, ConvertedFilesThatCannotBeSavedAreNamedAndLoadedFromMemory) {
  WriteTables();
  Write("demo/modes/only.txt", "GAMEMODE Only\nENDFILE\n");
  const struct {
    const char* what;
    std::vector<const char*> unwritable;  // relative paths made folders
    const char* named;
  } cases[] = {
      {"the controls file a folder", {"demo/data/controls.dat"}, "controls.dat"},
      // Each file is named once a run: controls.dat was, above.
      {"then the whole data folder a file", {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store.Clear();
    for (const char* path : c.unwritable) std::filesystem::create_directories(game.folder.PathOf(path));
    if (c.unwritable.empty()) {
      // "demo\data" is a file here, so nothing can be written below it.
      std::filesystem::remove_all(game.folder.PathOf("demo/data"));
      Write("demo/data", "");
    }
    ZuvLogCapture log;
    app.ConvertDataFiles();
    app.RegisterGameValues();
    app.LoadDataFiles(false);
    app.BuildModeIndex();
    const std::string text = log.Text();
    EXPECT_NE(text.find("*** Failed to save demo\\data\\controls.dat"), std::string::npos) << text;
    EXPECT_EQ(text.find("loading default control mappings"), std::string::npos) << text;
    EXPECT_EQ(text.find("Loading boat data failed"), std::string::npos) << text;
    const std::string where = std::filesystem::absolute(game.folder.PathOf("demo/data")).lexically_normal().string();
    const std::string named = c.named ? c.named
                                      : "boats.dat, chars.dat, uk.dat, french.dat, german.dat, italian.dat, "
                                        "spanish.dat, polish.dat, japanese.dat, aitweaks.dat, tweak.dat, "
                                        "defscore.dat, contrPS2.dat, gmindex.dat";
    // One table is "the converted table", several "the converted tables".
    const std::string noun = c.named ? "table " : "tables ";
    const std::string line = "GrubsHavoc: the converted " + noun + named + " cannot be written in " + where +
                             "; the game plays with the values it converted, kept in memory for this run.";
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // The values are there as if loaded from the files.
    const ControlBinding pc{17008, 0, 0, 0, {0, 0, 0, 1, 57}};
    EXPECT_EQ(store.GetControlBinding(1), pc);
    BoatRecord boat{};
    EXPECT_TRUE(store.GetBoatRecord(4000001, &boat));
    int fish = 0;
    EXPECT_TRUE(store.GetInt(5001132, &fish));
    EXPECT_EQ(fish, 250);
    // A later index build names nothing again.
    ZuvLogCapture again;
    app.BuildModeIndex();
    EXPECT_EQ(again.Text().find("GrubsHavoc: the converted table"), std::string::npos) << again.Text();
  }
}

// The store keeps a converted table it could not write in memory, Load
// reads it from there, and a save that succeeds later drops the kept bytes.
TEST_F(StartupDataTest, TheStoreLoadsAConvertedTableItCouldNotWriteFromMemory) {
  std::filesystem::create_directories(game.folder.PathOf("demo/data/table.dat"));
  GameDataStore converted;
  int32_t fresh = 2;
  converted.SetValue(GameDataStore::kKindInt, 7, false, &fresh);
  EXPECT_FALSE(converted.SaveConverted("demo\\data\\table.dat"));
  EXPECT_TRUE(converted.KeepsConverted("demo\\data\\table.dat"));
  converted.Clear();
  ASSERT_TRUE(converted.Load("demo\\data\\table.dat", false));
  int value = 0;
  EXPECT_TRUE(converted.GetInt(7, &value));
  EXPECT_EQ(value, 2);
  // Made writable again: saved, and no longer kept.
  std::filesystem::remove(game.folder.PathOf("demo/data/table.dat"));
  EXPECT_TRUE(converted.SaveConverted("demo\\data\\table.dat"));
  EXPECT_FALSE(converted.KeepsConverted("demo\\data\\table.dat"));
}

TEST_F(StartupDataTest, TheDefaultGameValuesHaveTheirKindsValuesAndPersistence) {
  app.RegisterGameValues();
  int language = 0;
  DefaultLanguageFromLocale(&language);
  struct Row {
    int first, last;
    int kind;
    double value;
    bool persistent;
  };
  const Row rows[] = {
      {8000001, 8000004, 1, 0, false}, {1000001, 1000001, 1, 0, false}, {5000003, 5000003, 1, 1, false},
      {8000005, 8000005, 1, 0, false}, {8000006, 8000006, 1, 1, false}, {8000007, 8000007, 1, 0, false},
      {5000009, 5000012, 1, 0, false}, {8000008, 8000008, 1, 0, false}, {5000021, 5000024, 1, 1201, false},
      {2000004, 2000004, 2, 0, false}, {1000005, 1000008, 1, 0, false}, {1000009, 1000009, 1, 1, false},
      {1000010, 1000012, 1, 0, false}, {1000017, 1000017, 1, 0, true},  {7000004, 7000004, 2, 0, false},
      {10000002, 10000002, 1, 15000, false}, {10000001, 10000001, 1, 0, false},
      {4000100, 4000103, 2, 0, false}, {1000201, 1000201, 1, 1, true}, {1000202, 1000202, 1, 3, true},
      {7000014, 7000014, 1, 259, true}, {7000015, 7000015, 1, 1, true}, {99, 99, 1, double(language), true},
      {8000010, 8000010, 1, 5, true},   {8000009, 8000009, 2, 1, true}, {1000207, 1000212, 1, 0, true},
      {1000101, 1000132, 1, 0, true},   {1000203, 1000203, 1, 1, false}, {1000204, 1000204, 1, -1, false},
      {1000205, 1000206, 1, 0, false},  {7000016, 7000019, 1, 0, false},
  };
  for (const Row& row : rows) {
    for (int id = row.first; id <= row.last; ++id) {
      int index = 0;
      ASSERT_TRUE(store.FindIndex(id, &index)) << id;
      EXPECT_EQ(store.GetEntries()[index].kind, row.kind) << id;
      EXPECT_EQ(store.IsPersistent(id), row.persistent) << id;
      if (row.kind == 1) {
        int value = 0;
        store.GetInt(id, &value);
        EXPECT_EQ(value, static_cast<int>(row.value)) << id;
      } else {
        float value = -1;
        store.GetFloat(id, &value);
        EXPECT_EQ(value, static_cast<float>(row.value)) << id;
      }
    }
  }
  // The control slots of the players, one each.
  for (int player = 0; player < 4; ++player) {
    int slot = -1;
    store.GetInt(1000013 + player, &slot);
    EXPECT_EQ(slot, player);
  }
  const std::map<int, std::string> texts = {
      {8000012, "demo\\Levels\\Challenge.gzl"}, {8000018, "demo\\Levels\\Challenge.gzw"},
      {8000020, "demo\\Levels\\Challenge.gzw"}, {8000017, "Default"}, {8000019, "Default"},
      {100, "English"}, {101, "Fran\xC3\xA7" "ais"}, {102, "Deutsch"}, {103, "Italiano"},
      {104, "Espa\xC3\xB1" "ol"}, {105, "Polska"}, {106, "Nihongo"},
  };
  for (const auto& [id, expected] : texts) {
    ZString* text = nullptr;
    ASSERT_TRUE(store.GetString(id, &text)) << id;
    EXPECT_EQ(std::string(text->GetText()), expected) << id;
    EXPECT_FALSE(store.IsPersistent(id)) << id;
  }
  EXPECT_EQ(store.GetEntries().size(), 104u);
}

// The locale names as the platform reads them from LC_ALL, LC_MESSAGES or
// LANG (null: none of them is set; the platform's tests cover the reading).
TEST_F(StartupDataTest, TheLanguageFollowsTheLocale) {
  struct Case {
    const char* locale;
    int language;
  };
  const Case cases[] = {
      {"es_ES.UTF-8", 5}, {"es_MX", 5},       {"de_DE.UTF-8", 3}, {"de_AT", 3},
      {"fr_CH.UTF-8", 3}, {"it_CH.UTF-8", 3}, {"fr_FR.UTF-8", 2}, {"fr_BE", 2},
      {"fr_CA", 2},       {"nl_BE.UTF-8", 2}, {"nl_NL.UTF-8", 1}, {"it_IT.UTF-8", 4},
      {"ja_JP.UTF-8", 9}, {"pl_PL.UTF-8", 8}, {"en_GB.UTF-8", 1}, {"sv_SE", 1},
      {"C", 1},           {"POSIX", 1},       {nullptr, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LanguageFromLcid(ZwinLcidFromLocaleName(c.locale)), c.language) << (c.locale ? c.locale : "none");
  }
  int code = -1;
  DefaultLanguageFromLocale(&code);
  EXPECT_EQ(code, LanguageFromLcid(GetSystemDefaultLCID()));
}

TEST_F(StartupDataTest, LoadLanguageSetsTheCodeAndSavesAndLoadsOnlyTheGamesLanguages) {
  WriteTables();
  app.ConvertDataFiles();
  store.Clear();
  app.RegisterGameValues();
  const size_t values = store.GetEntries().size();
  // 7 is no language of the game: nothing is loaded, the code still set
  // and saved.
  EXPECT_TRUE(LoadLanguage(7));
  int code = 0;
  EXPECT_TRUE(store.GetInt(kGameValueLanguage, &code));
  EXPECT_EQ(code, 7);
  EXPECT_EQ(store.GetEntries().size(), values);
  GameDataStore saved;
  ASSERT_TRUE(saved.Load("demo\\data\\GameSave.dat", true));
  EXPECT_TRUE(saved.GetInt(kGameValueLanguage, &code));
  EXPECT_EQ(code, 7);
  EXPECT_FALSE(saved.FindIndex(100, nullptr));  // texts are not saved
  EXPECT_TRUE(LoadLanguage(2));
  ZString* text = nullptr;
  ASSERT_TRUE(store.GetString(3100108, &text));
  EXPECT_STREQ(text->GetText(), "D\xC3\xA9" "bloqu\xC3\xA9");
  GameDataStore again;
  ASSERT_TRUE(again.Load("demo\\data\\GameSave.dat", true));
  EXPECT_TRUE(again.GetInt(kGameValueLanguage, &code));
  EXPECT_EQ(code, 2);
}

// A save game that cannot be written (a folder stands where it goes, which
// stops a write even for root) is named on standard error and in the log
// with where it goes, once a run: the start-up's save through the language
// and the front end's saves after it.
TEST_F(StartupDataTest, ASaveGameThatCannotBeWrittenIsNamedOnceARun) {
  app.RegisterGameValues();
  std::filesystem::create_directories(game.folder.PathOf("demo/data/GameSave.dat"));
  const std::string line = "GrubsHavoc: the save game cannot be written to " +
                           std::filesystem::current_path().string() +
                           "/demo/data/GameSave.dat; the game's settings and progress are not kept.";
  ZuvLogCapture log;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadLanguage(1));
  EXPECT_FALSE(SaveGameValues());
  EXPECT_FALSE(SaveGameValues());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), line + "\n");
  size_t named = 0, failed = 0;
  for (const std::string& logged : log.Lines()) {
    if (logged == "***Error   : " + line) ++named;
    if (logged == "***Error   : *** Failed to save demo\\data\\GameSave.dat") ++failed;
  }
  EXPECT_EQ(named, 1u) << log.Text();
  EXPECT_EQ(failed, 3u) << log.Text();

  // Once the folder is gone the game saves again.
  std::filesystem::remove(game.folder.PathOf("demo/data/GameSave.dat"));
  EXPECT_TRUE(SaveGameValues());
  EXPECT_TRUE(Exists("demo/data/GameSave.dat"));
}

// The saved values are range-checked before use: each out of its range is
// replaced by its default (as registered, before the save game was loaded)
// and named in one line on standard error, in range ones are kept, and the
// bad values are not written back. A language the text table does not have
// (48, -1) is taken as absent: the locale's, and the language list first.
TEST_F(StartupDataTest, SavedValuesOutOfRangeAreReplacedByTheirDefaultsAndNamedOnce) {
  app.RegisterGameValues();
  int locale = 0;
  ASSERT_TRUE(store.GetInt(kGameValueLanguage, &locale));
  struct Value {
    int id;
    int32_t saved;
    int32_t used;
  };
  const struct {
    const char* what;
    std::vector<Value> values;
    float effects;
    const char* named;  // the values named on standard error, or null
  } cases[] = {
      {"every value out of range",
       {{99, 48, locale},
        {1000202, 7, 3},
        {8000010, 6, 5},
        {1000017, 2, 0},
        {1000201, -1, 1},
        {1000207, -31, -31},
        {1000208, 32, 0},
        {1000209, 2, 2},
        {1000210, 3, 0},
        {1000211, 1, 1},
        {1000212, 9, 0},
        {7000014, 4, 4 | 259},
        {7000015, -1, -1},
        {1000101, 5, 5}},
       1e9f,
       "language = 48, rounds per match = 7, music volume = 6, effects volume = 1e+09, graphics option = 2, "
       "sound option = -1, screen offset y = 32, control scheme of player 2 = 3, vibration of player 2 = 9, "
       "unlocked characters = 4"},
      {"a language of -1 alone", {{99, -1, locale}, {1000202, 5, 5}, {8000010, 0, 0}}, 0.4f, "language = -1"},
      {"every value in range", {{99, 3, 3}, {1000202, 1, 1}, {7000014, 259 | 8, 259 | 8}}, 1.0f, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      GameDataStore saved;
      for (const Value& value : c.values) saved.SetValue(GameDataStore::kKindInt, value.id, true, &value.saved);
      saved.SetValue(GameDataStore::kKindFloat, 8000009, true, &c.effects);
      ASSERT_TRUE(saved.SavePersistent("demo\\data\\GameSave.dat"));
    }
    store.Clear();
    app.RegisterGameValues();
    ZuvLogCapture log;
    testing::internal::CaptureStderr();
    app.LoadSaveGame();
    const std::string errors = testing::internal::GetCapturedStderr();
    const bool language = c.values[0].saved != c.values[0].used;
    if (c.named) {
      const std::string multiple = std::string(c.named).find(',') != std::string::npos ? "values" : "a value";
      EXPECT_EQ(errors, "GrubsHavoc: the save game demo/data/GameSave.dat holds " + multiple +
                            " that the game does not have (" + c.named + "); the game uses " +
                            (multiple == "values" ? "their defaults" : "its default") +
                            " and starts on the language list.\n");
    } else {
      EXPECT_EQ(errors, "");
    }
    EXPECT_EQ(app.m_SavedGameLoaded, language ? 0 : 1);
    for (const Value& value : c.values) {
      int used = 0;
      EXPECT_TRUE(store.GetInt(value.id, &used));
      EXPECT_EQ(used, value.used) << value.id;
    }
    float effects = 0.0f;
    EXPECT_TRUE(store.GetFloat(8000009, &effects));
    EXPECT_EQ(effects, c.effects > 1.0f ? 1.0f : c.effects);
    // The start-up's save writes what is used, not what was read.
    ASSERT_TRUE(SaveGameValues());
    GameDataStore written;
    ASSERT_TRUE(written.Load("demo\\data\\GameSave.dat", true));
    int code = 0;
    EXPECT_TRUE(written.GetInt(kGameValueLanguage, &code));
    EXPECT_EQ(code, c.values[0].used);
    EXPECT_TRUE(IsGameLanguage(code));
  }
}

// A save game that is there but cannot be opened (no permission), or that
// is damaged and cannot be kept aside (a folder where its copy goes), is
// left as it is for the run: the start goes on as a first start, standard
// error says so once and why, and the game's saves stay in memory (the
// controls' cancel reads them back) while its bytes stay on the disk.
TEST_F(StartupDataTest, ASaveGameThatCannotBeReadOrKeptAsideIsLeftAsItIs) {
  const std::string save = game.folder.PathOf("demo/data/GameSave.dat");
  const std::string where = std::filesystem::current_path().string() + "/demo/data/GameSave.dat";
  const struct {
    const char* what;
    bool locked;
    const char* line;
  } cases[] = {
      {"no permission to read it", true,
       "the save game demo/data/GameSave.dat cannot be read (Permission denied)"},
      {"damaged, a folder where its copy goes", false,
       "the save game demo/data/GameSave.dat is damaged and could not be kept as ..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedGameApp held;
    g_GameDataStore = &held.app.GetGameData();
    held.app.RegisterGameValues();
    std::string bytes;
    if (c.locked) {
      GameDataStore saved;
      const int32_t german = 3;
      saved.SetValue(GameDataStore::kKindInt, kGameValueLanguage, true, &german);
      ASSERT_TRUE(saved.SavePersistent("demo\\data\\GameSave.dat"));
      bytes = game.folder.Read("demo/data/GameSave.dat");
    } else {
      bytes = std::string("\x07\x00\x00", 3);
      Write("demo/data/GameSave.dat", bytes);
      std::filesystem::create_directories(save + ".damaged/inside");
    }
    std::string line = std::string("GrubsHavoc: ") + c.line;
    if (!c.locked) line = line.substr(0, line.size() - 3) + where + ".damaged (Is a directory)";
    line += "; it is left as it is, and the game starts afresh with its settings and progress kept in memory for "
            "this run.\n";
    {
      std::unique_ptr<UnreadableFile> locked;
      if (c.locked) {
        locked = std::make_unique<UnreadableFile>(save);
        if (!locked->Usable()) continue;
      }
      ZuvLogCapture log;
      testing::internal::CaptureStderr();
      held.app.LoadSaveGame();
      EXPECT_EQ(held.app.m_SavedGameLoaded, 0);
      // The start-up's save and a later one, with another music level.
      EXPECT_TRUE(LoadLanguage(1));
      held.app.GetGameData().SetInt(8000010, 2);
      EXPECT_TRUE(SaveGameValues());
      EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
    }
    EXPECT_EQ(game.folder.Read("demo/data/GameSave.dat"), bytes);
    EXPECT_FALSE(Exists("demo/data/GameSave.dat.tmp"));
    held.app.GetGameData().SetInt(8000010, 4);
    ASSERT_TRUE(held.app.GetGameData().Load("demo\\data\\GameSave.dat", true));
    int music = 0;
    EXPECT_TRUE(held.app.GetGameData().GetInt(8000010, &music));
    EXPECT_EQ(music, 2);
    g_GameDataStore = &store;
  }
  EXPECT_TRUE(std::filesystem::is_directory(save + ".damaged/inside"));
}

TEST_F(StartupDataTest, TheBuiltInBindingsAreSentInOrderWithoutTheEndRecord) {
  // The application sends them to its own root.
  auto* recorder = new MessageRecorder;
  recorder->Keep<ControlBinding>(MSG_INPUT_BIND_CONTROL);
  app.GetGameRoot().AddChild(recorder);
  app.RegisterDefaultBindings();
  std::vector<ControlBinding> sent;
  for (const RecordedMessage& m : recorder->Of(MSG_INPUT_BIND_CONTROL)) sent.push_back(*m.Data<ControlBinding>());
  ASSERT_EQ(sent.size(), 29u);
  EXPECT_EQ(sent.front(), (ControlBinding{17015, 4, 0, 0, {0, 0, 0, 1, 57}}));
  EXPECT_EQ(sent[3], (ControlBinding{17016, 5, 1, 0, {0, 0, 0, 2, 82}}));
  EXPECT_EQ(sent[16], (ControlBinding{15098, 13, 0, 0, {0, 0, 0, 1, 18}}));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(sent[18 + i], (ControlBinding{17900 + i, 13, 0, 0, {0, 0, 0, 1, 60 + i}}));
  EXPECT_EQ(sent.back(), (ControlBinding{25999, 13, 0, 0, {0, 0, 0, 1, 88}}));
  EXPECT_EQ(GameApp::DefaultBindings().back().input.deviceType, 3);
}

TEST_F(StartupDataTest, TheModeIndexIsBuiltOnceAndAgainWhenAModeFileChanges) {
  Write("demo/modes/ALL.TXT", "GAMEMODE Everything\nENDFILE\n");
  {
    // Only all.txt: nothing parsed, an empty index saved.
    ZuvLogCapture log;
    app.BuildModeIndex();
    EXPECT_EQ(log.Text().find("Parsing Mode File"), std::string::npos);
  }
  EXPECT_EQ(app.GetGameModes().GetModeCount(), 0);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(ReadGameFile("demo\\data\\gmindex.dat", 1024, bytes), GameFileRead::kRead);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 0}));

  Write("demo/modes/Default.txt", "GAMEMODE Default\nENDFILE\n");
  Write("demo/modes/b.TXT", "GAMEMODE Bee\nENDFILE\n");
  {
    ZuvLogCapture log;
    app.BuildModeIndex();
    const std::string text = log.Text();
    const size_t b = text.find("Parsing Mode File : demo\\modes\\b.TXT");
    const size_t d = text.find("Parsing Mode File : demo\\modes\\Default.txt");
    ASSERT_NE(b, std::string::npos) << text;
    ASSERT_NE(d, std::string::npos) << text;
    EXPECT_LT(b, d);  // in name order ignoring case
  }
  ASSERT_EQ(app.GetGameModes().GetModeCount(), 2);
  EXPECT_STREQ(app.GetGameModes().GetModeName(0).GetText(), "Bee");

  // The index is newer than every mode file now: the next start reads it.
  const auto index = std::filesystem::last_write_time(game.folder.PathOf("demo/data/gmindex.dat"));
  for (const char* file : {"demo/modes/ALL.TXT", "demo/modes/Default.txt", "demo/modes/b.TXT"}) {
    std::filesystem::last_write_time(game.folder.PathOf(file), index - std::chrono::seconds(5));
  }
  {
    ZuvLogCapture log;
    app.BuildModeIndex();
    EXPECT_EQ(log.Text().find("Parsing Mode File"), std::string::npos);
  }
  EXPECT_EQ(app.GetGameModes().GetModeCount(), 2);
}

}  // namespace
