// The data-file converters: one small table per converter to the values in
// the store (and, for the boats, the ".dat" bytes), the rows that cannot be
// read (reported with their file and line, and skipped), and the text check
// of the language table.
#include <algorithm>
#include <bit>
#include <string>

#include "ArenaBlocks.h"
#include "GameTestSupport.h"
#include "GameTestWorld.h"
#include "StreamTestSupport.h"
#include "ZuvLittleEndian.h"
#include "ZuvLogCapture.h"
#include "frontend/Fonts.h"
#include "tasks/GameDataStore.h"

namespace {

class GameDataImportTest : public GameTest {
 protected:
  std::string Write(const char* name, const std::string& text) { return folder.Write(name, text); }

  template <class R>
  const R* Record(int id) {
    return static_cast<const R*>(store.GetValuePtr(id));
  }
  std::string Text(int id) {
    ZString* text = nullptr;
    return store.GetString(id, &text) ? std::string(text->GetText()) : "<missing>";
  }

  TempFolder folder;
};

TEST_F(GameDataImportTest, BoatColumnsGoToTheirRecordWordsAndABadRowIsSkipped) {
  const std::string path = Write("boats.txt",
                                 "Id\tName\tSpeed\tTurn\tAccel\tHealth\tDrag\tArmour\tBob\tRoll\r\n"
                                 "4000001\tDinghy\t70\t5\t0.2\t6\t0.8\t100\t1.5\t2.5\r\n"
                                 "4000002\tRaft\t1\t2\t3\t4\t5\t6\t7\t8\n"
                                 "4000003\tBroken\t1\t2\t3\tsix\t5\t6\t7\t8\n"
                                 "4000004\tLater\t1\t2\t3\t4\t5\t6\t7\t8");
  ZuvLogCapture log;
  ASSERT_TRUE(store.ImportBoatsText(path.c_str()));
  // A non-number in column 6 skips its row with the file and line; the row
  // after it, without a line end, is read.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"*** " + path +
                                                  " line 4: column 6 ('six') is not a whole number - the row is "
                                                  "skipped"});

  const BoatRecord* dinghy = Record<BoatRecord>(4000001);
  ASSERT_NE(dinghy, nullptr);
  // Words 0-7 from columns 4, 5, 3, 7, 6, 8, 9, 10.
  EXPECT_FLOAT_EQ(dinghy->GetFloat(0), 5.0f);
  EXPECT_FLOAT_EQ(dinghy->GetFloat(1), 0.2f);
  EXPECT_FLOAT_EQ(dinghy->GetFloat(2), 70.0f);
  EXPECT_FLOAT_EQ(dinghy->GetFloat(3), 0.8f);
  EXPECT_EQ(dinghy->GetInt(4), 6);
  EXPECT_EQ(dinghy->GetInt(5), 100);
  EXPECT_FLOAT_EQ(dinghy->GetFloat(6), 1.5f);
  EXPECT_FLOAT_EQ(dinghy->GetFloat(7), 2.5f);
  EXPECT_NE(Record<BoatRecord>(4000002), nullptr);
  EXPECT_EQ(Record<BoatRecord>(4000003), nullptr);
  EXPECT_NE(Record<BoatRecord>(4000004), nullptr);
  EXPECT_FALSE(store.IsPersistent(4000001));

  // The ".dat" file: counts, then the three records in id order.
  std::string expected;
  auto put = [&](uint32_t word) {
    uint8_t bytes[4];
    ZuvStoreLE(bytes, word);
    expected.append(reinterpret_cast<char*>(bytes), 4);
  };
  for (uint32_t count : {0u, 0u, 0u, 3u, 0u, 0u, 0u}) put(count);
  put(4000001);
  for (float f : {5.0f, 0.2f, 70.0f, 0.8f}) put(std::bit_cast<uint32_t>(f));
  put(6);
  put(100);
  for (float f : {1.5f, 2.5f}) put(std::bit_cast<uint32_t>(f));
  for (uint32_t id : {4000002u, 4000004u}) {
    put(id);
    for (float f : {2.0f, 3.0f, 1.0f, 5.0f}) put(std::bit_cast<uint32_t>(f));
    put(4);
    put(6);
    for (float f : {7.0f, 8.0f}) put(std::bit_cast<uint32_t>(f));
  }
  ASSERT_TRUE(store.Save(folder.PathOf("boats.dat").c_str()));
  EXPECT_EQ(folder.Read("boats.dat"), expected);
}

TEST_F(GameDataImportTest, RowsThatCannotBeReadAreReportedWithTheirLineAndSkipped) {
  // Each bad row of a character table, then a good one: every bad row is
  // named with its line, and only the good one is stored.
  std::string good = "4500009\tGood";
  for (int column = 3; column <= 41; ++column) good += "\t" + std::to_string(column);
  std::string shifted = "4500002\tExtra";
  for (int column = 3; column <= 42; ++column) shifted += "\t" + std::to_string(column);
  std::string glued = good;
  glued.replace(0, 7, "4500003");
  glued.replace(glued.rfind("\t41"), 3, "\t41x");
  std::string big = good;
  big.replace(0, 7, "99999999999");
  const std::string path = Write("chars.txt", "header\n" + shifted + "\n" + glued + "\n\n" + big + "\r\n" +
                                                  "#$%&\n" + good + "\n");
  ZuvLogCapture log;
  ASSERT_TRUE(store.ImportCharsText(path.c_str()));
  const std::string head = "*** " + path + " line ";
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             head + "2: 42 columns where the table has 41 - the row is skipped",
                             head + "3: column 41 ('41x') is not a number - the row is skipped",
                             head + "5: the id '99999999999' is not a whole number - the row is skipped",
                             head + "6: 1 columns where the table has 41 - the row is skipped"}));
  EXPECT_EQ(store.GetEntries().size(), 1u);
  EXPECT_NE(Record<CharacterRecord>(4500009), nullptr);
}

TEST_F(GameDataImportTest, AGarbageTableIsReportedAndNothingOfItIsStored) {
  // Binary bytes: the first twenty bad rows by line, the rest counted, and
  // a table of no row at all says so.
  std::string garbage = "header\n";
  for (int line = 0; line < 30; ++line) garbage += "\x7f\xfe\x01\t\x02garbage\n";
  const std::string path = Write("chars.txt", garbage);
  const std::string empty = Write("boats.txt", std::string("\x01\x02\0\x03\n1\t2\n", 9));
  ZuvLogCapture log;
  ASSERT_TRUE(store.ImportCharsText(path.c_str()));
  ASSERT_TRUE(store.ImportBoatsText(empty.c_str()));
  const std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[0], "*** " + path + " line 2: 2 columns where the table has 41 - the row is skipped");
  EXPECT_EQ(lines[19], "*** " + path + " line 21: 2 columns where the table has 41 - the row is skipped");
  EXPECT_EQ(lines[20], "*** " + path + ": 10 more rows could not be read");
  EXPECT_EQ(lines[21], "*** " + path + ": the table holds no row that could be read");
  // A zero byte ends the text: the header is all there is.
  EXPECT_EQ(lines[22], "*** " + empty + ": the table holds no row that could be read");
  EXPECT_TRUE(store.GetEntries().empty());
}

TEST_F(GameDataImportTest, CharacterColumnsGoToTheirRecordWords) {
  // Column c holds the value c (column 7 is the one integer).
  std::string line = "4500001\tGrub";
  for (int column = 3; column <= 41; ++column) line += "\t" + std::to_string(column);
  const std::string path = Write("chars.txt", "header\n" + line + "\n");
  ASSERT_TRUE(store.ImportCharsText(path.c_str()));
  const CharacterRecord* grub = Record<CharacterRecord>(4500001);
  ASSERT_NE(grub, nullptr);

  const int wordOfColumn[] = {33, 34, 35, 36, 38, 37, 5,  0,  4,  8,  6,  3,  11,
                              7,  13, 10, 2,  1,  9,  12, 14, 15, 16, 18, 19, 20,
                              21, 22, 23, 24, 25, 26, 27, 17, 28, 29, 30, 31, 32};
  for (int column = 3; column <= 41; ++column) {
    const int word = wordOfColumn[column - 3];
    if (column == 7) {
      EXPECT_EQ(grub->GetInt(word), 7);
    } else {
      EXPECT_FLOAT_EQ(grub->GetFloat(word), static_cast<float>(column)) << "column " << column;
    }
  }
}

TEST_F(GameDataImportTest, TuningLinesStoreIntegersAndFloats) {
  const std::string path = Write("tweakme.txt",
                                 "Id\tName\tType\tValue\n"
                                 "2000006\tWaterMax\tINT32\t300\n"
                                 "2000100\tGravity\tFLOAT32\t-9.5\r\n");
  ASSERT_TRUE(store.ImportTweakText(path.c_str()));
  int value = 0;
  float f = 0.0f;
  EXPECT_TRUE(store.GetInt(2000006, &value));
  EXPECT_EQ(value, 300);
  EXPECT_TRUE(store.GetFloat(2000100, &f));
  EXPECT_FLOAT_EQ(f, -9.5f);
  EXPECT_FALSE(store.IsPersistent(2000006));
}

TEST_F(GameDataImportTest, TuningRowsThatCannotBeReadAreReportedAndTheRestIsRead) {
  struct Case {
    std::string row;
    std::string logged;
  } cases[] = {
      // A type word in lower case is a bad row like any other.
      {"7\tX\tint32\t5\n", "the type 'int32' is neither INT32 nor FLOAT32"},
      {"7\tX\tINT32\tfive\n", "the INT32 value 'five' is not a whole number"},
      {"7\tX\tINT32\t5.5\n", "the INT32 value '5.5' is not a whole number"},
      {"7\tX\tFLOAT32\tabc\n", "the FLOAT32 value 'abc' is not a number"},
      {"7\tX\tFLOAT32\tnan\n", "the FLOAT32 value 'nan' is not a number"},
      {"7\tX\tINT32\n", "3 columns where the table has 4"},
      {"seven\tX\tINT32\t5\n", "the id 'seven' is not a whole number"},
      // Its fields past the 256th are read but not kept.
      {"7\tX\tINT32\t5" + std::string(300, '\t') + "x\n", "more than 256 columns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    GameDataStore fresh;
    const std::string path =
        Write("aitweaks.txt", std::string("Header\n1\tFirst\tINT32\t1\n") + c.row + "9\tAfter\tINT32\t9");
    ZuvLogCapture log;
    EXPECT_TRUE(fresh.ImportTweakText(path.c_str()));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"*** " + path + " line 3: " + c.logged + " - the row is skipped"});
    EXPECT_TRUE(fresh.GetInt(1, nullptr)) << "rows before it are kept";
    EXPECT_FALSE(fresh.GetInt(7, nullptr));
    int after = 0;
    EXPECT_TRUE(fresh.GetInt(9, &after)) << "rows after it are read, the last one without a line end too";
    EXPECT_EQ(after, 9);
  }
  EXPECT_FALSE(store.ImportTweakText(folder.PathOf("missing.txt").c_str()));
}

// A tuning table larger than 16 MB is read row by row like any other: the
// row after the padding is stored, and a bad row there is named by its line.
TEST_F(GameDataImportTest, ATuningTableOfAnySizeIsReadRowByRow) {
  const std::string padding = "8000900\tPadding\tINT32\t0\n";
  const size_t rows = (17u << 20) / padding.size();
  std::string text = "Id\tName\tType\tValue\n";
  text.reserve(text.size() + rows * padding.size() + 64);
  for (size_t i = 0; i < rows; ++i) text += padding;
  text += "8000901\tBroken\tINT32\tfive\n5000021\tPlayer0Character\tINT32\t1208\n";
  ASSERT_GT(text.size(), 16u << 20);
  const std::string path = Write("tweakme.txt", text);
  ZuvLogCapture log;
  ASSERT_TRUE(store.ImportTweakText(path.c_str()));
  int value = 0;
  EXPECT_TRUE(store.GetInt(5000021, &value));
  EXPECT_EQ(value, 1208);
  EXPECT_TRUE(store.GetInt(8000900, nullptr));
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"*** " + path + " line " + std::to_string(rows + 2) +
                                                  ": the INT32 value 'five' is not a whole number - the row is "
                                                  "skipped"});
}

TEST_F(GameDataImportTest, HighScoresFillTenTablesAndDropAnEleventhMode) {
  std::string text = "Mode\tName\tScore\n";
  for (int mode = 1; mode <= 11; ++mode) {
    text += "Mode" + std::to_string(mode) + "\tAl\t" + std::to_string(mode * 100) + "\n";
  }
  text += "Mode1\tBo\t500\n";
  const std::string path = Write("hiscore.txt", text);
  ASSERT_TRUE(store.ImportHiScoreText(path.c_str()));

  for (int table = 0; table < 10; ++table) {
    const auto* scores = static_cast<const HighScoreTable*>(store.GetValuePtr(11000001 + table));
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(std::string(scores->GetTitle()), "Mode" + std::to_string(table + 1));
    EXPECT_TRUE(store.IsPersistent(11000001 + table));
  }
  const auto* first = static_cast<const HighScoreTable*>(store.GetValuePtr(11000001));
  EXPECT_EQ(std::string(first->GetName(0)), "Bo");
  EXPECT_EQ(first->GetScore(0), 500);
  EXPECT_EQ(first->GetScore(1), 100);
  EXPECT_EQ(store.GetValuePtr(11000011), nullptr);
}

TEST_F(GameDataImportTest, ControlLinesBecomeBindingsOfBothSets) {
  const std::string lines =
      "Id\tControl\tFirst\tSecond\tThird\n"
      "1\tFIRE_P\t0\t2\t57\n"
      "2\tLEFT_R\t1\t3\t4\n"
      "3\tJUMP_P\t0\t0\t1\n"
      "4\tSTART_P\t0\t12\t28\n";
  const std::string pc = Write("controls.txt", lines);
  const std::string ps2 = Write("controlsps2.txt", lines);
  struct Case {
    bool platformSet;
    const std::string* path;
    ControlBinding fire, left, start;
  } cases[] = {
      {false, &pc, {17008, 2, 0, 0, {0, 0, 0, 1, 57}}, {17003, 3, 1, 0, {0, 0, 0, 2, 4}},
       {17014, 12, 0, 0, {0, 0, 0, 1, 28}}},
      // The console set: device type 2, and device 4 when the first value
      // is 1.
      {true, &ps2, {17008, 2, 0, 0, {2, 0, 0, 1, 57}}, {17003, 3, 1, 0, {2, 0, 4, 2, 4}},
       {17014, 12, 0, 0, {2, 0, 0, 1, 28}}},
  };
  for (const Case& c : cases) {
    GameDataStore fresh;
    ZuvLogCapture log;
    ASSERT_TRUE(fresh.ImportControlsText(c.path->c_str(), c.platformSet));
    EXPECT_EQ(fresh.GetControlBinding(1), c.fire);
    EXPECT_EQ(fresh.GetControlBinding(2), c.left);
    EXPECT_EQ(fresh.GetControlBinding(4), c.start);
    EXPECT_TRUE(fresh.IsPersistent(1));
    // The unknown control word is skipped with its line, not stored.
    EXPECT_FALSE(fresh.FindIndex(3, nullptr));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"*** " + *c.path +
                                                    " line 4: unknown control word 'JUMP_P' - the row is skipped"});
  }
}

TEST_F(GameDataImportTest, OneLanguageColumnIsStoredWithoutEnclosingQuotes) {
  const std::string path = Write("unilang.txt",
                                 "Id\tEnglish\tFrench\tGerman\r\n"
                                 "Code\t1\t2\t3\r\n"
                                 "100\tHello\tBonjour\tHallo\r\n"
                                 "101\t\"Quoted\"\t\"Cit\xE9\"\t\"Zitat\"\r\n"
                                 "102\t\"Lead\tOnly\"\t\"\r\n"
                                 "103\tShort\r\n"
                                 "104\tA\tB\tC\tExtra\r\n"
                                 "105\tEnd\tFin\tEnde\r\n");
  struct Case {
    int language;
    std::vector<std::pair<int, std::string>> texts;
  } cases[] = {
      {1,
       {{100, "Hello"}, {101, "Quoted"}, {102, "\"Lead"}, {103, "Short"}, {104, "A"},
        {105, "End"}}},
      {2,
       {{100, "Bonjour"}, {101, "Cit\xC3\xA9"}, {102, "Only\""}, {103, "<missing>"}, {104, "B"},
        {105, "Fin"}}},
      {3, {{100, "Hallo"}, {101, "Zitat"}, {102, "\""}, {104, "C"}, {105, "Ende"}}},
  };
  for (const Case& c : cases) {
    store.Clear();
    ASSERT_TRUE(store.ImportLanguageText(path.c_str(), c.language));
    for (const auto& [id, text] : c.texts) EXPECT_EQ(Text(id), text) << c.language << " " << id;
    EXPECT_FALSE(store.IsPersistent(100));
  }
  // A language without a column converts nothing.
  store.Clear();
  EXPECT_FALSE(store.ImportLanguageText(path.c_str(), 9));
  EXPECT_TRUE(store.GetEntries().empty());
}

// A language table whose texts fill the text arena: each row whose text
// cannot be held is skipped with its line (the reader names the file once),
// the rows that fit and the short row after them are stored, and the
// blocks of the skipped rows are given back.
TEST_F(GameDataImportTest, ARowWhoseTextTheTextArenaCannotHoldIsSkipped) {
  std::string table = "Id\tEnglish\tFrench\nCode\t1\t2\n";
  for (int row = 0; row < 10; ++row) {
    const std::string text(60000, static_cast<char>('a' + row));
    // Every other text quoted: its copy without the quotes is a second text
    // the arena must hold.
    table += std::to_string(500 + row) + "\t" + (row % 2 ? "\"" + text + "\"" : text) + "\tx\n";
  }
  table += "510\tShort\tCourt\n";
  const std::string path = Write("unilang.txt", table);
  ZMemoryArena* strings = ArenaNamed("ZString");
  ASSERT_NE(strings, nullptr);
  const ArenaUse before = UseOf(strings);
  {
    ZuvLogCapture log;
    ASSERT_TRUE(store.ImportLanguageText(path.c_str(), 1));
    const std::vector<std::string> lines = log.Lines();
    const std::string refused = "***Error   : *** " + path +
                                ": a field is too long for the room left in the text arena (ZString) - it is read as "
                                "empty";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), refused), 1);
    int stored = 0;
    for (int row = 0; row < 10; ++row) {
      const std::string skipped = "*** " + path + " line " + std::to_string(row + 3) +
                                  ": a text is too long for the room left in the text arena - the row is skipped";
      const bool held = Text(500 + row) != "<missing>";
      stored += held ? 1 : 0;
      if (held) {
        EXPECT_EQ(Text(500 + row), std::string(60000, static_cast<char>('a' + row)));
      }
      EXPECT_EQ(std::count(lines.begin(), lines.end(), skipped), held ? 0 : 1) << row;
    }
    EXPECT_GE(stored, 4);
    EXPECT_LT(stored, 10);
    EXPECT_EQ(lines.size(), 1u + (10 - stored));
  }
  EXPECT_EQ(Text(510), "Short");
  store.Clear();
  EXPECT_EQ(UseOf(strings), before);
}

class LanguageTextCheckTest : public GameWorldTest {
 protected:
  void TearDown() override { g_CheckText = false; }
  TempFolder folder;
};

TEST_F(LanguageTextCheckTest, TheCheckOnlyReportsAndTheTextIsStoredAllTheSame) {
  // A character the fonts cannot show (U+263A). A byte 0xFF in an 8-bit
  // file is U+00FF, which they can, so it passes; no text read from a file
  // can hold a byte that starts no UTF-8 character.
  const std::string path =
      folder.Write("unilang.txt", Utf16LeFile(u"Id\tEnglish\nCode\t1\n7\tSmile \u263A\n8\tM\u00FCde\n"));
  const std::string latin1 = folder.Write("latin1.txt", "Id\tEnglish\nCode\t1\n9\tA\xFF\n");
  InitFonts();  // its own lines (no kerning files here) are not the check's
  g_CheckText = true;
  {
    ZuvLogCapture log;
    ASSERT_TRUE(world.store.ImportLanguageText(path.c_str(), 1));
    ASSERT_TRUE(world.store.ImportLanguageText(latin1.c_str(), 1));
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{
                  "A unicode character mapping could not be found for character : 0x263a (':')"});
  }
  ZString* text = nullptr;
  ASSERT_TRUE(world.store.GetString(7, &text));
  EXPECT_STREQ(text->GetText(), "Smile \xE2\x98\xBA");
  ASSERT_TRUE(world.store.GetString(9, &text));
  EXPECT_STREQ(text->GetText(), "A\xC3\xBF");

  // With the switch off nothing is checked.
  g_CheckText = false;
  ZuvLogCapture log;
  ASSERT_TRUE(world.store.ImportLanguageText(path.c_str(), 1));
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
