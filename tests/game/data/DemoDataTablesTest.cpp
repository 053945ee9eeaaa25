// The demo data set's text tables, as the game reads them from a copy of the
// run folder: each converts with the game's converter into its ".dat" file
// without an error line and reads back as its source says (the sources read
// here on their own, column by column); every value and text the game reads
// is there with its kind; the records hold values the boat, the character
// and the computer player can work with; the two players' keys do not
// collide; every text shows in the game's fonts; and the settings of a
// computer-against-computer round reach the store through the tuning text.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DemoTextData.h"
#include "GameTestSupport.h"
#include "ZuvLogCapture.h"
#include "frontend/Fonts.h"
#include "tasks/GameDataStore.h"

namespace {

constexpr int kLanguageCodes[] = {1, 2, 3, 4, 5, 8, 9};
constexpr const char* kLanguageFiles[] = {"demo\\data\\uk.dat",      "demo\\data\\french.dat",
                                          "demo\\data\\german.dat",  "demo\\data\\italian.dat",
                                          "demo\\data\\spanish.dat", "demo\\data\\polish.dat",
                                          "demo\\data\\japanese.dat"};

using Table = std::vector<std::vector<std::string>>;

// The lines of a capture that tell of a failure.
std::vector<std::string> ErrorLines(const ZuvLogCapture& log) {
  std::vector<std::string> lines;
  for (const std::string& line : log.Lines())
    if (line.find("***") != std::string::npos || line.find("rror") != std::string::npos ||
        line.find("failed") != std::string::npos)
      lines.push_back(line);
  return lines;
}

float Float(const std::string& field) { return std::strtof(field.c_str(), nullptr); }
int Int(const std::string& field) {
  return static_cast<int>(std::strtol(field.c_str(), nullptr, 10));
}

class DemoDataTablesTest : public GameTest {
 protected:
  Table Source(const char* file) { return SplitTable(data.ReadText(file)); }
  std::string Text(int id) {
    ZString* text = nullptr;
    return store.GetString(id, &text) ? std::string(text->GetText()) : "<missing>";
  }
  // The start-up conversions of the tables and the loading of their ".dat"
  // files, in the game's order (languages: the English file).
  void ConvertAndLoad() {
    ASSERT_TRUE(store.ImportBoatsText("boats.txt"));
    ASSERT_TRUE(store.Save("demo\\data\\boats.dat"));
    store.Clear();
    ASSERT_TRUE(store.ImportCharsText("chars.txt"));
    ASSERT_TRUE(store.Save("demo\\data\\chars.dat"));
    store.Clear();
    ASSERT_TRUE(store.ImportLanguageText("unilang.txt", 1));
    ASSERT_TRUE(store.Save("demo\\data\\uk.dat"));
    store.Clear();
    ASSERT_TRUE(store.ImportTweakText("aitweaks.txt"));
    ASSERT_TRUE(store.Save("demo\\data\\aitweaks.dat"));
    store.Clear();
    ASSERT_TRUE(store.ImportTweakText("tweakme.txt"));
    ASSERT_TRUE(store.Save("demo\\data\\tweak.dat"));
    store.Clear();
    ASSERT_TRUE(store.ImportHiScoreText("hiscore.txt"));
    ASSERT_TRUE(store.Save("demo\\data\\defscore.dat"));
    ASSERT_TRUE(store.ImportControlsText("controls.txt", false));
    ASSERT_TRUE(store.Save("demo\\data\\controls.dat"));
    store.Clear();
    for (const char* file :
         {"demo\\data\\boats.dat", "demo\\data\\chars.dat", "demo\\data\\defscore.dat",
          "demo\\data\\tweak.dat", "demo\\data\\aitweaks.dat", "demo\\data\\controls.dat",
          "demo\\data\\uk.dat"})
      ASSERT_TRUE(store.Load(file, false)) << file;
  }

  DemoTextFolder data;
};

// The record word that each column of "boats.txt" and "chars.txt" fills, by
// the column's heading: what the data's headings say a column is must be
// where the game reads it. 'i' marks the integer words.
const std::map<std::string, std::pair<int, char>> kBoatWords = {
    {"TURN", {2, 'f'}}, {"PADDLE", {0, 'f'}}, {"DRAG", {1, 'f'}},       {"HALFLENGTH", {4, 'i'}},
    {"TILT", {3, 'f'}}, {"HEALTH", {5, 'i'}}, {"RIDEHEIGHT", {6, 'f'}}, {"RADIUS", {7, 'f'}}};
// clang-format off
const std::map<std::string, std::pair<int, char>> kCharacterWords = {
    {"AIMSPEED", {33, 'f'}},       {"UNUSED34", {34, 'f'}},       {"AIMSTIFFNESS", {35, 'f'}},
    {"UNUSED36", {36, 'f'}},       {"AIMMODE", {38, 'i'}},        {"AIMDAMPING", {37, 'f'}},
    {"DRAW", {5, 'f'}},            {"DRAWPADDLE", {0, 'f'}},      {"DRAWPREP", {4, 'f'}},
    {"DRAWTHROWN", {8, 'f'}},      {"FIRE", {6, 'f'}},            {"HIT", {3, 'f'}},
    {"MOVE", {11, 'f'}},           {"BACKDRAW", {7, 'f'}},        {"BACKDRAWPADDLE", {13, 'f'}},
    {"BACKDRAWTHROWN", {10, 'f'}}, {"SINKLOOP", {2, 'f'}},        {"SINKPREP", {1, 'f'}},
    {"THROW", {9, 'f'}},           {"TURN", {12, 'f'}},           {"MOVEPREP", {14, 'f'}},
    {"BACKDRAWPREP", {15, 'f'}},   {"BACKMOVEPREP", {16, 'f'}},   {"ATTACK", {18, 'f'}},
    {"CREATECOMBOS", {19, 'f'}},   {"TRIGGERCOMBOS", {20, 'f'}},  {"OWNBLOCKS", {21, 'f'}},
    {"ENEMYBLOCKS", {22, 'f'}},    {"STARS", {23, 'f'}},          {"CRATES", {24, 'f'}},
    {"KILLSTARS", {25, 'f'}},      {"KILLCRATES", {26, 'f'}},     {"RADIUS", {27, 'f'}},
    {"AIRSTRIKE", {17, 'f'}},      {"CHECKRADIUS", {28, 'f'}},    {"CHECKHEIGHT", {29, 'f'}},
    {"WINDOWLOW", {30, 'f'}},      {"WINDOWHIGH", {31, 'f'}},     {"UNUSED32", {32, 'f'}}};
// clang-format on

// Every field of a record table against the stored record's word.
template <class R>
void ExpectRecords(GameDataStore& store, const Table& table,
                   const std::map<std::string, std::pair<int, char>>& words,
                   bool (GameDataStore::*get)(int, R*)) {
  ASSERT_GE(table.size(), 2u);
  const std::vector<std::string>& heading = table[0];
  ASSERT_EQ(heading.size(), words.size() + 2) << "id, name and one column per word";
  for (size_t r = 1; r < table.size(); ++r) {
    const std::vector<std::string>& row = table[r];
    ASSERT_EQ(row.size(), heading.size()) << row[0];
    R record;
    ASSERT_TRUE((store.*get)(Int(row[0]), &record)) << row[0];
    for (size_t c = 2; c < row.size(); ++c) {
      const auto word = words.find(heading[c]);
      ASSERT_NE(word, words.end()) << heading[c];
      if (word->second.second == 'i')
        EXPECT_EQ(record.GetInt(word->second.first), Int(row[c])) << row[0] << " " << heading[c];
      else
        EXPECT_FLOAT_EQ(record.GetFloat(word->second.first), Float(row[c]))
            << row[0] << " " << heading[c];
    }
  }
}

TEST_F(DemoDataTablesTest, EveryTableConvertsWithoutAnErrorLineAndReadsBackAsItsSource) {
  ZuvLogCapture log;
  ConvertAndLoad();
  EXPECT_TRUE(ErrorLines(log).empty()) << log.Text();

  ExpectRecords<BoatRecord>(store, Source("boats.txt"), kBoatWords, &GameDataStore::GetBoatRecord);
  ExpectRecords<CharacterRecord>(store, Source("chars.txt"), kCharacterWords,
                                 &GameDataStore::GetCharacterRecord);
  for (const char* file : {"tweakme.txt", "aitweaks.txt"}) {
    const Table table = Source(file);
    for (size_t r = 1; r < table.size(); ++r) {
      const std::vector<std::string>& row = table[r];
      ASSERT_EQ(row.size(), 4u) << file << " " << row[0];
      if (row[2] == "INT32") {
        int value = 0;
        EXPECT_TRUE(store.GetInt(Int(row[0]), &value)) << row[0];
        EXPECT_EQ(value, Int(row[3])) << row[0];
      } else {
        ASSERT_EQ(row[2], "FLOAT32") << row[0];
        float value = 0.0f;
        EXPECT_TRUE(store.GetFloat(Int(row[0]), &value)) << row[0];
        EXPECT_FLOAT_EQ(value, Float(row[3])) << row[0];
      }
    }
  }
  // The high scores: one table a mode, best first.
  const Table scores = Source("hiscore.txt");
  std::map<std::string, std::vector<std::pair<int, std::string>>> byMode;
  for (size_t r = 1; r < scores.size(); ++r)
    byMode[scores[r][0]].push_back({Int(scores[r][2]), scores[r][1]});
  ASSERT_LE(byMode.size(), 10u);
  int id = 11000001;
  for (size_t t = 0; t < 10; ++t, ++id) {
    const auto* table = static_cast<const HighScoreTable*>(store.GetValuePtr(id));
    ASSERT_NE(table, nullptr) << id;
    const std::string title = table->GetTitle().GetText();
    if (title == "Undefined") continue;
    auto entries = byMode.at(title);
    ASSERT_LE(entries.size(), 3u) << title;
    std::sort(entries.rbegin(), entries.rend());
    for (size_t place = 0; place < entries.size(); ++place) {
      EXPECT_EQ(table->GetScore(static_cast<int>(place)), entries[place].first) << title;
      EXPECT_STREQ(table->GetName(static_cast<int>(place)).GetText(),
                   entries[place].second.c_str());
    }
    byMode.erase(title);
  }
  EXPECT_TRUE(byMode.empty()) << "every mode of hiscore.txt has its table";
}

TEST_F(DemoDataTablesTest, BothControlSetsBindTheirLinesToTheirMessagesKeysAndPlayers) {
  const std::map<std::string, int> kMessages = {
      {"RIGHT_P", 17000}, {"RIGHT_R", 17001}, {"LEFT_P", 17002}, {"LEFT_R", 17003},
      {"UP_P", 17004},    {"UP_R", 17005},    {"DOWN_P", 17006}, {"DOWN_R", 17007},
      {"FIRE_P", 17008},  {"FIRE_R", 17009},  {"SWAP_P", 17012}, {"SWAP_R", 17013}};
  const struct {
    const char* file;
    bool platformSet;
  } sets[] = {{"controls.txt", false}, {"controlsps2.txt", true}};
  std::vector<std::set<int>> ids;
  for (const auto& set : sets) {
    store.Clear();
    ZuvLogCapture log;
    ASSERT_TRUE(store.ImportControlsText(set.file, set.platformSet));
    EXPECT_TRUE(ErrorLines(log).empty()) << log.Text();
    const Table table = Source(set.file);
    std::set<int> seen;
    for (size_t r = 1; r < table.size(); ++r) {
      const std::vector<std::string>& row = table[r];
      ASSERT_EQ(row.size(), 5u);
      const ControlBinding binding = store.GetControlBinding(Int(row[0]));
      EXPECT_EQ(binding.messageId, kMessages.at(row[1])) << set.file << " " << row[0];
      EXPECT_EQ(binding.param, Int(row[2]));
      EXPECT_EQ(binding.owner, Int(row[3]));
      EXPECT_EQ(binding.input.objectIndex, Int(row[4]));
      EXPECT_EQ(binding.input.action, row[1].back() == 'P' ? 1 : 2);
      EXPECT_EQ(binding.input.deviceType, set.platformSet ? 2 : 0);
      EXPECT_TRUE(store.IsPersistent(Int(row[0])));
      seen.insert(Int(row[0]));
    }
    ids.push_back(seen);
  }
  // The control mapper's plan: player p's fire, left, right, up, down and
  // swap press and release under 5000 + 1000 p + 0 to 11, in both sets, so
  // that the PC set replaces the console set at start-up.
  std::set<int> plan;
  for (int player = 0; player < 2; ++player)
    for (int i = 0; i < 12; ++i) plan.insert(5000 + 1000 * player + i);
  EXPECT_EQ(ids[0], plan);
  EXPECT_EQ(ids[1], plan);
}

TEST_F(DemoDataTablesTest, PlayerZeroHasTheMenuKeysAndNoKeyServesTwoControls) {
  ASSERT_TRUE(store.ImportControlsText("controls.txt", false));
  // The front end drives its menus with the players' bindings while its
  // own keys (owner 12: the arrows, Return and Space) are off: player 0 is
  // on the arrows with Return for fire.
  const std::map<int, int> kMenuKeys = {
      {5000, 28}, {5002, 203}, {5004, 205}, {5006, 200}, {5008, 208}};
  for (const auto& [id, key] : kMenuKeys) {
    const ControlBinding binding = store.GetControlBinding(id);
    EXPECT_EQ(binding.input.objectIndex, key) << id;
    EXPECT_EQ(binding.owner, 0) << id;
  }
  // The keys the game binds itself and keeps on while players play: Space
  // and keypad 0 (the players' start copies, owners 4 and 5), E and F1-F12
  // (the debug keys), Escape.
  std::set<int> taken = {57, 82, 18, 87, 88, 1};
  for (int key = 59; key <= 68; ++key) taken.insert(key);
  for (int player = 0; player < 2; ++player) {
    for (int action = 0; action < 6; ++action) {
      const int press = 5000 + 1000 * player + 2 * action;
      const ControlBinding binding = store.GetControlBinding(press);
      const ControlBinding release = store.GetControlBinding(press + 1);
      EXPECT_EQ(binding.owner, player) << press;
      EXPECT_EQ(release.input.objectIndex, binding.input.objectIndex) << press;
      EXPECT_TRUE(taken.insert(binding.input.objectIndex).second)
          << "key " << binding.input.objectIndex << " of " << press << " is used twice";
    }
  }
}

TEST_F(DemoDataTablesTest, EveryValueTheGameReadsIsThereWithItsKind) {
  ConvertAndLoad();
  const int kInts[] = {1000002, 1000003,  1000004, 5001102, 5001108, 5001126, 5001130, 5001132,
                       5001133, 5001134,  5001135, 5001136, 5001137, 7000001, 7000003, 8000011,
                       8000014, 10000002, 6000010, 6000011, 6000025, 6000026, 6000033};
  for (int id : kInts) {
    int value = 0;
    EXPECT_TRUE(store.GetInt(id, &value)) << id << " is an INT32";
  }
  std::vector<int> floats = {2000001, 2000002, 2000003, 2000005, 2000006, 2000007,
                             2000008, 2000009, 5000004, 5000005, 5000006, 5000007,
                             5001100, 5001101, 7000002, 7000012, 7000013};
  for (int id = 6000001; id <= 6000048; ++id)
    if (std::find(std::begin(kInts), std::end(kInts), id) == std::end(kInts)) floats.push_back(id);
  for (int id : floats) {
    float value = 0.0f;
    EXPECT_TRUE(store.GetFloat(id, &value)) << id << " is a FLOAT32";
  }
  // Texts: the round's, the Input Task's axis names, the unlock texts, the
  // character names, the pop-ups, and the front end's.
  std::vector<int> texts = {3000003, 3000048, 3000058, 3100108, 3100109, 3100130, 7000005, 7000006,
                            7000007, 7000008, 7000009, 7000010, 8000015, 8000016, 3000002, 3000010,
                            3000035, 3000036, 3000054, 3000202, 3000203, 3100201};
  const std::pair<int, int> kRanges[] = {
      {3100001, 3100006}, {3100114, 3100122}, {3000004, 3000008}, {3000012, 3000015},
      {3000018, 3000021}, {3000025, 3000027}, {3000029, 3000031}, {3000049, 3000051},
      {3000061, 3000064}, {3000067, 3000071}, {3000074, 3000079}, {3000081, 3000091},
      {3000104, 3000106}, {3000300, 3000346}, {3100101, 3100104}, {3100106, 3100107},
      {3100110, 3100124}, {3100133, 3100137}, {3100141, 3100151}};
  for (const auto& [first, last] : kRanges)
    for (int id = first; id <= last; ++id) texts.push_back(id);
  for (int id : texts) EXPECT_NE(Text(id), "<missing>") << id;
  // The credits roll leaves gaps with ".".
  EXPECT_EQ(Text(3000301), ".");
  // The records of every boat and character id, and both players' keys.
  for (int id : {4000001, 4000003, 4000005, 4000007, 4000009, 4000011, 4000013, 4000017, 4000018})
    EXPECT_NE(store.GetValuePtr(id), nullptr) << id;
  for (int id = 4500001; id <= 4500009; ++id) EXPECT_NE(store.GetValuePtr(id), nullptr) << id;
  for (int id : {5000, 5011, 6000, 6011}) EXPECT_NE(store.GetControlBinding(id).messageId, 0);
}

TEST_F(DemoDataTablesTest, RecordsHoldValuesTheBoatTheCharacterAndTheComputerCanUse) {
  ASSERT_TRUE(store.ImportBoatsText("boats.txt"));
  ASSERT_TRUE(store.ImportCharsText("chars.txt"));
  for (int id : {4000001, 4000003, 4000005, 4000007, 4000009, 4000011, 4000013, 4000017, 4000018}) {
    BoatRecord boat;
    ASSERT_TRUE(store.GetBoatRecord(id, &boat)) << id;
    EXPECT_GT(boat.GetFloat(0), 0.0f) << id << " paddle force";
    // The computer player takes the drag's logarithm.
    EXPECT_GT(boat.GetFloat(1), 0.0f) << id << " drag";
    EXPECT_LT(boat.GetFloat(1), 1.0f) << id << " drag";
    EXPECT_GT(boat.GetFloat(2), 0.0f) << id << " turn speed";
    EXPECT_GT(boat.GetFloat(3), 0.0f) << id << " tilt speed";
    EXPECT_GT(boat.GetInt(4), 0) << id << " half length";
    EXPECT_EQ(boat.GetInt(5), 100) << id << " health";
    EXPECT_GE(boat.GetFloat(6), 0.0f) << id << " ride height";
    EXPECT_GT(boat.GetFloat(7), 0.0f) << id << " collision radius";
    // Top speed on the water: force / -ln(drag) units a second, enough to
    // cross a half (320 units) in a few seconds, not in a frame.
    const float top = boat.GetFloat(0) / -std::log(boat.GetFloat(1));
    EXPECT_GT(top, 60.0f) << id;
    EXPECT_LT(top, 400.0f) << id;
  }
  for (int id = 4500001; id <= 4500009; ++id) {
    CharacterRecord character;
    ASSERT_TRUE(store.GetCharacterRecord(id, &character)) << id;
    for (int word = 0; word <= 17; ++word)
      EXPECT_GT(character.GetFloat(word), 0.0f) << id << " animation speed " << word;
    for (int word = 18; word <= 26; ++word)
      EXPECT_GT(character.GetFloat(word), 0.0f) << id << " decision weight " << word;
    EXPECT_FLOAT_EQ(character.GetFloat(27), 20.0f) << id;
    EXPECT_FLOAT_EQ(character.GetFloat(28), 10.0f) << id;
    EXPECT_FLOAT_EQ(character.GetFloat(29), 0.0f) << id;
    EXPECT_LT(character.GetFloat(30), character.GetFloat(31)) << id << " firing window";
    EXPECT_GT(character.GetFloat(33), 0.0f) << id << " aim speed";
    EXPECT_GE(character.GetInt(38), 0) << id;
    EXPECT_LE(character.GetInt(38), 5) << id << " aim mode";
    EXPECT_GT(character.GetFloat(35), 0.0f) << id << " aim stiffness";
    EXPECT_GT(character.GetFloat(37), 0.0f) << id << " aim damping";
  }
}

TEST_F(DemoDataTablesTest, EveryLanguageColumnConvertsAndEveryTextShowsInTheFonts) {
  const Table table = Source("unilang.txt");
  ASSERT_GE(table.size(), 3u);
  ASSERT_EQ(table[0].size(), 8u) << "an id column and seven languages";
  for (size_t i = 0; i < std::size(kLanguageCodes); ++i) {
    ASSERT_EQ(Int(table[1][i + 1]), kLanguageCodes[i]);
    store.Clear();
    const bool checking = g_CheckText;
    g_CheckText = true;
    ZuvLogCapture log;
    const bool converted = store.ImportLanguageText("unilang.txt", kLanguageCodes[i]);
    g_CheckText = checking;
    ASSERT_TRUE(converted) << kLanguageCodes[i];
    EXPECT_EQ(log.Text().find("A unicode character mapping could not be found"), std::string::npos)
        << log.Text();
    EXPECT_EQ(log.Text().find("A non UTF-8 character"), std::string::npos) << log.Text();
    ASSERT_TRUE(store.Save(kLanguageFiles[i]));
    store.Clear();
    ASSERT_TRUE(store.Load(kLanguageFiles[i], false));
    for (size_t r = 2; r < table.size(); ++r) {
      ASSERT_EQ(table[r].size(), 8u) << table[r][0];
      EXPECT_EQ(Text(Int(table[r][0])), table[r][i + 1]) << table[r][0];
    }
  }
  // Every text source is plain ASCII: an 8-bit file is read as ISO 8859-1,
  // so anything else belongs in a UTF-16 file. The language table and the
  // mode scripts, whose sources hold the letters of the other languages,
  // are installed so: behind the byte-order mark FF FE.
  for (const char* file :
       {"boats.txt", "chars.txt", "tweakme.txt", "aitweaks.txt", "hiscore.txt", "controls.txt",
        "controlsps2.txt", "unilang.txt", "missions.txt", "mapnodes.txt", "demo/demorts.txt",
        "demo/modes/default.txt", "demo/modes/countdown.txt", "demo/modes/quest.txt"}) {
    std::string text = data.Read(file);
    if (text.size() >= 2 && text.compare(0, 2, "\xFF\xFE") == 0) {
      ASSERT_EQ(text.size() % 2, 0u) << file;
      ASSERT_EQ(text.back(), '\0') << file;
      std::string low;
      for (size_t i = 2; i < text.size(); i += 2) low += text[i];
      text = low;
    } else {
      EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
      })) << file;
    }
    EXPECT_FALSE(text.empty()) << file;
    EXPECT_EQ(text.back(), '\n') << file << ": the last line has its line end";
  }
}

// A computer-against-computer round is set up through the tuning text: the
// store loads "demo\data\tweak.dat" after start-up has registered its
// defaults, and a loaded integer replaces the value of an existing entry
// (keeping its persistence), so lines added to "tweakme.txt" override the
// registered game type, sides, players and characters, and the saved
// rounds per match while no save file is loaded after them.
TEST_F(DemoDataTablesTest, AComputerRoundIsSetUpByLinesOfTheTuningText) {
  const std::string lines =
      "8000006\tGameType\tINT32\t3\n"
      "1000005\tPlayer0Side\tINT32\t1\n"
      "1000006\tPlayer1Side\tINT32\t2\n"
      "1000009\tPlayer0Person\tINT32\t0\n"
      "1000010\tPlayer1Person\tINT32\t0\n"
      "1000202\tRoundsPerMatch\tINT32\t1\n"
      "5000021\tPlayer0Character\tINT32\t1201\n"
      "5000022\tPlayer1Character\tINT32\t1208\n";
  data.Write("tweakme.txt", data.Read("tweakme.txt") + lines);
  ASSERT_TRUE(store.ImportTweakText("tweakme.txt"));
  ASSERT_TRUE(store.Save("demo\\data\\tweak.dat"));
  store.Clear();
  // Start-up's registration of these values (kind, persistence, default).
  const struct {
    int id;
    int value;
    bool persistent;
    int expected;
  } values[] = {{8000006, 1, false, 3},       {1000005, 0, false, 1},      {1000006, 0, false, 2},
                {1000009, 1, false, 0},       {1000010, 0, false, 0},      {1000202, 3, true, 1},
                {5000021, 1201, false, 1201}, {5000022, 1201, false, 1208}};
  for (const auto& v : values)
    ASSERT_TRUE(store.SetValue(GameDataStore::kKindInt, v.id, v.persistent, &v.value));
  ASSERT_TRUE(store.Load("demo\\data\\tweak.dat", false));
  for (const auto& v : values) {
    int value = 0;
    ASSERT_TRUE(store.GetInt(v.id, &value));
    EXPECT_EQ(value, v.expected) << v.id;
    EXPECT_EQ(store.IsPersistent(v.id), v.persistent) << v.id;
  }
}

}  // namespace
