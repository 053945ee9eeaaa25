// The missions: "missions.txt" read into the mission table (a table of
// files), and MSG_FE_START_MISSION with the task's table: the game values
// and bindings of the mission, the game started once the menus have gone,
// and an index outside the table ignored with its log line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrontendFixture.h"
#include "GameTestSupport.h"
#include "MapFiles.h"
#include "ZuvLogCapture.h"
#include "frontend/MissionTable.h"
#include "tasks/MessageIds.h"

namespace {

// A record as "mode|level|weapons|value".
std::vector<std::string> RecordsOf(const MissionTable& table) {
  // Each row becomes "mode|level|weapons|value", so one vector comparison checks a whole table in
  // order; the accessors are only called for indices below Count(), where they are expected to
  // give non-null texts.
  std::vector<std::string> records;
  for (int i = 0; i < table.Count(); ++i) {
    records.push_back(std::string(table.GetModeName(i)->GetText()) + "|" + table.GetLevelFile(i)->GetText() + "|" +
                      table.GetWeaponFile(i)->GetText() + "|" + std::to_string(table.GetValue(i)));
  }
  return records;
}

// Every file format that holds the same two missions must flatten to this list; the case with a
// bad number compares against its first element alone.
const std::vector<std::string> kTwoRecords = {"Clearance|demo\\levels\\a.gzl|demo\\levels\\a.gzw|1",
                                              "StarHunt|demo\\levels\\b.gzl|demo\\levels\\b.gzw|22"};
// A header line, which LoadFile skips, then two tab-separated records; the incomplete-record case
// appends a half record to this text.
const char kTabbed[] =
    "MODE\tLEVEL\tWEAPONS\tNUMBER\n"
    "Clearance\tdemo\\levels\\a.gzl\tdemo\\levels\\a.gzw\t1\n"
    "StarHunt\tdemo\\levels\\b.gzl\tdemo\\levels\\b.gzw\t22\n";

// Each case pairs a file text with the records it must give. Traced: "seven" is not a number, so
// reading stops there and StarHunt after it is lost; "1 first" reads 1 and drops " first", so
// StarHunt still starts the next record; "Half" has only two fields and gives no record. The
// header is only the first line, whether it holds four words or just MODE.
TEST(MissionTableTest, ReadsTheRecordsOfTheFileAfterItsHeader) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> records;
  } cases[] = {
      {"header only", "MODE\tLEVEL\tWEAPONS\tNUMBER\n", {}},
      {"no line end at all", "MODE\tLEVEL\tWEAPONS\tNUMBER", {}},
      {"tab-separated", kTabbed, kTwoRecords},
      {"one field per line",
       "MODE LEVEL WEAPONS NUMBER\nClearance\ndemo\\levels\\a.gzl\ndemo\\levels\\a.gzw\n1\n"
       "StarHunt\ndemo\\levels\\b.gzl\ndemo\\levels\\b.gzw\n22\n",
       kTwoRecords},
      {"CR LF",
       "MODE\tLEVEL\tWEAPONS\tNUMBER\r\nClearance\tdemo\\levels\\a.gzl\tdemo\\levels\\a.gzw\t1\r\n"
       "StarHunt\tdemo\\levels\\b.gzl\tdemo\\levels\\b.gzw\t22\r\n",
       kTwoRecords},
      {"a number that is not one ends the table",
       "MODE\n" "Clearance\tdemo\\levels\\a.gzl\tdemo\\levels\\a.gzw\t1\n" "Bad\tx.gzl\tx.gzw\tseven\n"
       "StarHunt\tdemo\\levels\\b.gzl\tdemo\\levels\\b.gzw\t22\n",
       {kTwoRecords[0]}},
      {"an incomplete last record", std::string(kTabbed) + "Half\tdemo\\levels\\c.gzl\n", kTwoRecords},
      {"the rest of the number's field is skipped",
       "MODE\nClearance\tdemo\\levels\\a.gzl\tdemo\\levels\\a.gzw\t1 first\n"
       "StarHunt\tdemo\\levels\\b.gzl\tdemo\\levels\\b.gzw\t22\n",
       kTwoRecords},
      {"a last record without a line end keeps its number",
       "MODE\nClearance\tdemo\\levels\\a.gzl\tdemo\\levels\\a.gzw\t1\n"
       "StarHunt\tdemo\\levels\\b.gzl\tdemo\\levels\\b.gzw\t22",
       kTwoRecords},
      {"UTF-16 with a byte-order mark",
       Utf16LeFile(u"MODE\tLEVEL\tWEAPONS\tNUMBER\r\nClearance\tdemo\\levels\\a.gzl\tdemo\\levels\\a.gzw\t1\r\n"
                   u"StarHunt\tdemo\\levels\\b.gzl\tdemo\\levels\\b.gzw\t22\r\n"),
       kTwoRecords},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder and the table live for one iteration, so each case reads only its own
    // missions.txt into an empty table.
    ScopedMapFolder folder;
    folder.folder.Write("missions.txt", c.text);
    MissionTable table;
    table.LoadFile("missions.txt");
    EXPECT_EQ(RecordsOf(table), c.records);
  }
}

// A missing file leaves the table empty without failing. Loading the same two-record file twice
// then gives 4, so LoadFile appends to the table instead of replacing it. Indices -1 and 4, one
// below the first and one past the last, give null texts and a value of 0.
TEST(MissionTableTest, AMissingFileGivesNoRecordsAndTheAccessorsStayInTheTable) {
  ScopedMapFolder folder;
  MissionTable table;
  table.LoadFile("missions.txt");
  EXPECT_EQ(table.Count(), 0);
  folder.folder.Write("missions.txt", kTabbed);
  table.LoadFile("missions.txt");
  table.LoadFile("missions.txt");
  EXPECT_EQ(table.Count(), 4) << "appended";
  for (int index : {-1, 4}) {
    EXPECT_EQ(table.GetModeName(index), nullptr);
    EXPECT_EQ(table.GetLevelFile(index), nullptr);
    EXPECT_EQ(table.GetWeaponFile(index), nullptr);
    EXPECT_EQ(table.GetValue(index), 0);
  }
}

// The Front End Task made in a folder whose "missions.txt" has two
// missions, over a screen of one widget.
class MissionStartTest : public FrontendWidgetTest {
 protected:
  void SetUp() override {
    // The file must exist before the base SetUp runs, because the Front End Task made there is
    // expected to hold two missions on entry without any load in the test.
    folder.folder.Write("missions.txt", kTabbed);
    FrontendWidgetTest::SetUp();
    // These strings start as "Default" so that a rejected mission can be seen to leave them
    // untouched.
    for (int id : {8000012, 8000017, 8000018}) SetString(id, "Default");
    // Screen 15007 holds one button whose delays are set to 0, 0; Send(15007) opens it, and two
    // frames pass before each test begins.
    AddScreen(15007, [this](FrontendTask& fe) {
      Button* widget = MakeWidget(Button::kTypeId);
      widget->SetDelays(0, 0);
      fe.SetItem(1, widget);
      fe.SetButtonCount(1);
    });
    OpenInput();
    Send(15007);
    Frames(2);
  }
  // Returns "?" when the store has no string for the id, so a missing value cannot pass for an
  // empty one.
  std::string GetText(int id) {
    ZString* text = nullptr;
    return world.store.GetString(id, &text) ? text->GetText() : "?";
  }

  ScopedMapFolder folder;
};

TEST_F(MissionStartTest, AMissionWritesItsGameAndStartsOnceTheMenusHaveGone) {
  ASSERT_EQ(frontend->GetMissions().Count(), 2);
  std::vector<int> startTypes;
  // The hook records the game type at each start, so the test checks both how often the game
  // starts and as what.
  ScopedStartGameHook hook([&startTypes](FrontendTask&) { startTypes.push_back(GetGameType()); });
  // Requests left over from opening the screen are dropped, so only those the mission posts are
  // checked.
  input.Clear();
  // Index 1 is the second record, StarHunt with value 22: straight after the message, 8000006
  // holds the index, 10000001 the value, and the three strings hold that record's level, weapons
  // and mode.
  Send(MSG_FE_START_MISSION, 1);
  EXPECT_FALSE(frontend->IsActive());
  EXPECT_TRUE(frontend->IsStartGamePending());
  EXPECT_EQ(GetInt(8000006), 1);
  EXPECT_EQ(GetInt(10000001), 22);
  EXPECT_EQ(GetText(8000012), "demo\\levels\\b.gzl");
  EXPECT_EQ(GetText(8000018), "demo\\levels\\b.gzw");
  EXPECT_EQ(GetText(8000017), "StarHunt");
  EXPECT_EQ(GetInt(1000009), 1);
  for (int id : {1000010, 1000011, 1000012}) EXPECT_EQ(GetInt(id), 0) << id;
  EXPECT_EQ(GetInt(1000005), 1);
  EXPECT_TRUE(input.Requests().empty()) << "the bindings are posted";
  EXPECT_EQ(startTypes.size(), 0u) << "the widget is still on screen";
  // One frame delivers the posted requests in this order: bindings 12, 1, 2 and 3 disabled, then
  // bindings 0 enabled.
  Frames(1);
  EXPECT_EQ(input.Requests(), (std::vector<Request>{{MSG_INPUT_DISABLE_BINDINGS, 12},
                                                    {MSG_INPUT_DISABLE_BINDINGS, 1},
                                                    {MSG_INPUT_DISABLE_BINDINGS, 2},
                                                    {MSG_INPUT_DISABLE_BINDINGS, 3},
                                                    {MSG_INPUT_ENABLE_BINDINGS, 0}}));
  // Sixty frames let the button leave; only once no buttons remain does the pending start run, and
  // it runs once.
  Frames(60);
  EXPECT_EQ(frontend->GetButtonCount(), 0);
  EXPECT_EQ(startTypes, std::vector<int>{1}) << "once, as a game of type 1";
}

TEST_F(MissionStartTest, AMissionOutsideTheTableIsIgnoredWithALogLine) {
  int starts = 0;
  ScopedStartGameHook hook([&starts](FrontendTask&) { ++starts; });
  // 2 equals Count() and -1 is below 0. Both log the index with the mission count and leave the
  // task active, with nothing pending and 8000017 still "Default".
  for (int index : {2, -1}) {
    SCOPED_TRACE(index);
    // A capture per iteration, so each search sees only the output of that one send.
    ZuvLogCapture log;
    Send(MSG_FE_START_MISSION, index);
    EXPECT_NE(log.Text().find("*** Front End Task : no mission " + std::to_string(index) + " (2 missions)\n"),
              std::string::npos)
        << log.Text();
    EXPECT_TRUE(frontend->IsActive());
    EXPECT_FALSE(frontend->IsStartGamePending());
    EXPECT_EQ(GetText(8000017), "Default");
  }
  // After sixty more frames the hook has still never run, so a rejected index does not start a
  // game later either.
  Frames(60);
  EXPECT_EQ(starts, 0);
}

}  // namespace
