// The shape of every front-end screen with widgets, as one table: per slot
// the widget type, text, target, entry position, select message and
// parameter, delays, text scale and flags; per screen the up and down ring,
// the focus, the widget count, the back screen and the messages the build
// sends and posts (music, water, wipes, bindings, tasks). Each screen is
// built by its registered builder with the real widgets over the resource
// manager's double; the texts are "T<id>" (ScreenTestSupport.h).
//
// The game-type layouts and the sound options' entry are the cases below
// the table.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "app/GameApp.h"
#include "frontend/FrontendTask.h"
#include "frontend/ListButton.h"
#include "frontend/Slider.h"
#include "frontend/StateText.h"
#include "frontend/TextEntity.h"
#include "frontend/TitleButton.h"
#include "tasks/HighScoreTable.h"
#include "tasks/MessageIds.h"

namespace {

struct ScreenShape {
  const char* name;
  int screen;
  // The game values and files the build reads.
  std::function<void(ScreenTest&)> setUp;
  // Every slot the build fills, as ScreenTest::Describe writes it; with
  // `slotsFilled` above their number, these are some of them.
  std::vector<std::string> widgets;
  // Compared with the size of DescribeAll(), so a filled slot the row does not list still fails;
  // the high-score entry row lists seven widgets but expects 29 filled slots.
  int slotsFilled;
  // What FrontendTask::GetButtonCount reports, kept apart from slotsFilled because the two can
  // differ: 30 against 29 in the high-score entry row.
  int count;
  // The slots in the order ExpectRing must find them; an empty ring skips that check.
  std::vector<int> ring;
  int focus;  // slot (0: no focus)
  // The id GetBackScreen must return once the build is done.
  int back;
  // Compared as a whole vector with BuildMessages(), so order and repeats count, such as the four
  // 17102 of character select.
  std::vector<int> messages;
};

// gtest finds this overload by argument-dependent lookup and prints a failing parameter by its
// name instead of its raw bytes.
void PrintTo(const ScreenShape& shape, std::ostream* out) { *out << shape.name; }

// Three entries given in falling order, 300, 200 and 100, under the title "RACE".
HighScoreTable RaceTable() {
  HighScoreTable table;
  table.SetTitle("RACE");
  table.Insert("AAA", 300);
  table.Insert("BBB", 200);
  table.Insert("CCC", 100);
  return table;
}

// Puts the race table into the store as the first high-score table and sets the player name to the
// same "RACE" the table carries.
void AddRaceTable(ScreenTest& test) {
  HighScoreTable table = RaceTable();
  test.Store().SetValue(GameDataStore::kKindHighScores, FrontendTask::kFirstHighScoreTable, true, &table);
  test.Frontend().SetPlayerName("RACE");
}

// Each widget string reads, for example, "3 1133 'T3000029 Y' (0,30,10)<(0,430,600) 15009:0
// 225/450 s0.75": slot 3, type 1133, its text, its target, the place it enters from, select
// message 15009 with parameter 0, the two delays, then the scale and any flags.
const std::vector<ScreenShape> kShapes = {
    {"title", 15005, nullptr,
     {"1 1506 (0,80,0)<(0,550,0) 100/0",
      "2 1501 'T3100107' (0,-190,0)<(0,-200,500) 15007:0 300/0 s0.75",
      "3 1501 'T3000002' (0,-220,0)<(0,-400,500) 400/210 s0.5 waits",
      "4 1501 'T3000004' (0,-75,0)<(0,-100,500) 200/210 waits"},
     4, 4, {}, 2, 15095,
     {MSG_PLAY_MUSIC, 26043, 23023, MSG_MUSIC_READY, MSG_WATER_FRONT_END, 16030}},
    {"game type, two players", 15007, nullptr,
     {"1 1501 'T3000005' (0,130,10)<(0,430,600) 20/0",
      "2 1133 'T3000006' (0,80,10)<(-500,400,500) 15012:0 50/200",
      "3 1133 'T3000007' (0,20,10)<(500,400,500) 15080:0 100/400",
      "4 1667 ' VS' (0,-40,10)<(-500,-40,500) 15100:0 100/400",
      "5 1667 ' VS' (0,-100,10)<(500,-100,500) 15101:0 50/200",
      "6 1133 'T3000010' (0,-160,10)<(-500,-500,500) 15008:0 20/210"},
     6, 6, {2, 3, 4, 5, 6}, 2, 15005,
     {17117, MSG_FE_ENABLE_PLAYER_INPUT, MSG_INPUT_ENABLE_BINDINGS, MSG_INPUT_ENABLE_BINDINGS, 16031}},
    {"options", 15008, nullptr,
     {"1 1501 'T3000020' (0,140,10)<(0,430,600) 450/0",
      "2 1501 'Y' (0,110,10)<(0,430,600) 375/150",
      "3 1133 'T3000029 Y' (0,30,10)<(0,430,600) 15009:0 225/450 s0.75",
      "4 1133 'T3000035 Y' (0,-10,10)<(0,430,600) 15011:0 150/300 s0.75",
      "5 1133 'T3000061' (0,-170,10)<(0,430,600) 15007:0 0/0 s0.75",
      "7 1133 'T3000071' (0,-50,10)<(0,430,600) 23022:15046 75/150 s0.75",
      "8 1133 'T3000021 Y' (0,70,10)<(0,430,600) 15089:0 300/300 s0.75",
      "9 1133 'T3000089' (0,-90,10)<(-500,500,400) 15096:15008 0/100 s0.75"},
     8, 8, {8, 3, 4, 7, 9, 5}, 8, 15007, {16032}},
    {"sound options", 15009,
     [](ScreenTest& t) {
       // The levels and the chooser's value the sound options read; the slider rows only check the
       // widgets' shape, not these values.
       t.SetFloatValue(8000009, 0.6f);
       t.SetIntValue(8000010, 2);
       t.SetIntValue(1000201, 0);
     },
     {"1 1501 'T3000029' (0,140,10)<(-400,140,450) 100/100",
      "2 1501 'Y' (0,110,10)<(400,110,450) 200/200",
      "4 1501 'T3000030' (0,60,10)<(-400,60,450) 300/300 s0.8 right",
      "5 1504 (30,60,20)<(430,60,450) 15040:0 400/400",
      "6 1501 'T3000031' (0,0,10)<(-400,0,450) 500/500 s0.8 right",
      "7 1504 (30,0,20)<(430,0,450) 15041:0 600/600",
      "8 1133 'T3000061' (0,-170,10)<(-400,-170,450) 15008:0 700/700",
      "10 1503 'T3100103' (80,-60,10)<(480,-60,450) 15083:0 800/800 s0.6",
      "11 1501 'T3100102' (0,-60,10)<(-400,-60,450) 900/900 s0.8 right"},
     9, 9, {5, 7, 10, 8}, 5, 15008, {}},
    {"control mapper", 15011, nullptr,
     {"1 1501 'T3000035' (0,140,10)<(-500,500,400) 0/0",
      "2 1501 'Y' (0,110,10)<(-500,500,400) 0/100",
      "3 1503 'T3000014' (0,50,10)<(-500,500,400) 15079:0 0/200 s0.7",
      "4 1512 (0,0,10)<(400,0,10) 0/420",
      "5 1512 (0,-20,10)<(-400,-20,10) 0/400",
      "6 1512 (0,-40,10)<(400,-40,10) 0/370",
      "7 1512 (0,-60,10)<(-400,-60,10) 0/330",
      "8 1512 (0,-80,10)<(400,-80,10) 0/270",
      "9 1512 (0,-100,10)<(-400,-100,10) 0/190",
      "10 1133 'T3000061' (-100,-170,10)<(-500,500,400) 15053:0 0/100",
      "11 1533 'T3000083' (100,-170,10)<(0,-400,430) 15052:0 0/0"},
     11, 11, {3, 4, 5, 6, 7, 8, 9, 10, 11}, 3, 15053, {}},
    {"character select, players 1 and 2", 15013,
     [](ScreenTest& t) {
       // For players 0 and 1 sets two per-player ints at consecutive ids: player 1 writes 1 to
       // 1000010 and 2 to 1000006.
       for (int player : {0, 1}) {
         t.SetIntValue(1000009 + player, 1);
         t.SetIntValue(1000005 + player, player + 1);
       }
     },
     {"1 1511 (0,98,10)<(0,400,10) 15031:1201 125/55",
      "2 1511 (80,49,9.4)<(0,400,10) 15031:1202 400/170",
      "3 1511 (160,0,10)<(0,400,10) 15031:1203 300/130",
      "4 1511 (80,-50,9.4)<(0,400,10) 15031:1204 200/100",
      "5 1511 (0,-100,10)<(0,400,10) 15031:1205 0/0",
      "6 1511 (-80,-50,9.4)<(0,400,10) 15031:1206 100/70",
      "7 1511 (-160,0,10)<(0,400,10) 15031:1207 300/100",
      "8 1511 (-80,49,9.4)<(0,400,10) 15031:1208 400/150",
      "21 1501 'T3000062' (0,110,220)<(10,350,300) 0/210 s0.5",
      "22 1518 (-95,55,320)<(-400,500,550) 0/210",
      "23 1518 (95,55,320)<(400,500,550) 0/210"},
     11, 11, {}, 0, 15007,
     {MSG_PLAY_MUSIC, 17102, 17102, 17102, 17102, 23023, MSG_MUSIC_READY, MSG_WATER_FRONT_END, 17103, 17103,
      16031}},
    {"match result, player 1 won", 15018,
     [](ScreenTest& t) {
       // 5000021 and 5000022 get 1201 and 1208, the same values the character select widgets carry
       // as their 15031 parameters.
       t.SetIntValue(7000018, 2);
       t.SetIntValue(7000019, 1);
       t.SetIntValue(5000021, 1201);
       t.SetIntValue(5000022, 1208);
       t.SetIntValue(7000016, 2);
       t.SetIntValue(7000017, 0);
     },
     {"1 1526 (0,-300,0)<(-500,500,400) 0/210",
      "2 1501 'T3100112 1' (0,210,10)<(-500,500,400) 0/210",
      "3 1501 'T3100113' (0,180,10)<(-500,500,400) 0/210",
      "4 1501 'T3100114' (-180,-70,10)<(-500,-70,10) 0/210",
      "5 1524 (-180,40,10)<(-500,40,10) 0/210",
      "6 1524 (-180,40,10)<(-500,40,10) 0/210",
      "7 1501 'T3100121' (180,-70,10)<(500,-70,10) 0/210",
      "8 1524 (180,40,10)<(500,40,10) 0/210",
      "9 1524 (180,40,10)<(500,40,10) 0/210",
      "10 1501 '1UP' (-80,-110,10)<(-500,500,400) 0/210",
      "11 1501 '2UP' (-80,-150,10)<(-500,500,400) 0/210",
      "12 1133 'T3100111' (100,-200,10)<(500,-200,10) 23022:15005 0/210 s0.8 waits",
      "13 1133 'T3100110' (-100,-200,10)<(-500,-200,10) 23022:15013 0/210 s0.8 waits",
      "14 1524 (-20,-110,10)<(500,-110,10) 500/210",
      "15 1524 (0,-110,10)<(500,-110,10) 650/210"},
     15, 15, {}, 13, 15013,
     {MSG_MUSIC_STOP_2, MSG_PLAY_MUSIC, 23023, MSG_WATER_HIDE, MSG_MUSIC_READY, 16046}},
    {"high-score entry", 15020,
     [](ScreenTest& t) {
       // The score 150 lies between the table's 200 and 100, and slot 29's OK button selects
       // 15044, which is also the row's back screen.
       AddRaceTable(t);
       t.Frontend().SetScore(150);
     },
     {"1 1507 (-105,80,10)<(-210,160,500) 15042:65 0/0 keeps",
      "7 1507 (105,80,10)<(210,160,500) 15042:71 0/60 keeps",
      "8 1507 (-105,45,10)<(-210,90,500) 15042:72 0/70 keeps",
      "26 1507 (35,-25,10)<(70,-50,500) 15042:90 0/250 keeps",
      "27 1133 'T3000068' (-100,-80,10)<(0,0,500) 15042:32 0/0 s0.8 keeps",
      "28 1133 'T3000069' (100,-80,10)<(0,0,500) 15043:0 0/0 s0.8 keeps",
      "29 1133 'T3000049' (0,-130,10)<(0,0,500) 15044:0 0/0 s0.8"},
     29, 30, {}, 1, 15044, {23023, 16034}},
    {"high-score tables", 15021,
     [](ScreenTest& t) {
       // The back screen is set before the build, and the row expects it kept: 15062 both as back
       // screen and as slot 42's select target.
       t.WriteModes({{"Race", "Race_On", 2}});
       AddRaceTable(t);
       t.Frontend().SetHighScorePlace(1);
       t.Frontend().SetBackScreen(15062);
     },
     {"1 1501 'T3100133' (0,205,0)<(-600,205,0) 2500/210",
      "2 1501 'RACE ON' (-170,170,10)<(-500,500,400) 2550/210 s0.7",
      "3 1508 (-170,150,10)<(500,500,0) 2600/210",
      "4 1508 (-170,130,10)<(500,500,0) 2650/210",
      "5 1508 (-170,110,10)<(500,500,0) 2700/210",
      "42 1133 'T3000049' (0,-200,10)<(-500,500,400) 15062:0 2500/210 s0.8"},
     6, 6, {}, 42, 15062, {23023}},
    {"debug menu", 15032, nullptr,
     {"1 1133 'Hiscore test' (-150,100,10)<(-300,300,80) 15033:0 0/50",
      "2 1133 'Lang select' (150,50,10)<(300,300,80) 15096:0 0/0",
      "3 1133 'Missions' (-150,-50,10)<(-300,-300,80) 15087:0 0/0",
      "4 1133 'Game Mode Select' (150,-100,10)<(300,-300,90) 15062:0 0/150",
      "5 1133 'main menu' (0,-200,10)<(0,-370,100) 15007:0 0/100"},
     5, 5, {}, 1, 15095, {}},
    {"pause menu of a campaign game", 15037, [](ScreenTest& t) { t.SetIntValue(8000006, 1); },
     {"1 1501 'T3000067' (0,100,50)<(0,500,300) 0/210",
      "2 1133 'T3000050' (0,40,50)<(-500,0,300) 15038:0 0/210 waits",
      "3 1133 'T3000051' (0,-20,50)<(500,0,300) 26033:15077 0/210 waits",
      "4 1133 'T3000104' (0,-80,50)<(-500,0,300) 15106:0 0/210 waits",
      "5 1133 'T3000105' (0,-140,50)<(500,0,300) 26044:15107 0/210 waits"},
     5, 5, {2, 3, 4, 5}, 2, 15038, {27010, MSG_FE_BLOCK_INPUT, MSG_MUSIC_GAME_PAUSE}},
    {"attract", 15047, [](ScreenTest& t) { t.WriteModes({{"Vs", "Versus", 0}}); },
     {"24 1501 'T3100107' (0,-195,0)<(0,-195,500) 15048:0 200/0"}, 1, 1, {}, 24, 15048, {}},
    {"team set-up", 15051, nullptr,
     {"1 1501 'T3000082' (0,130,10)<(20,400,350) 0/210",
      "2 1501 'T3000018' (-60,100,10)<(-500,100,100) 0/210 s0.6",
      "3 1501 'T3000019' (60,100,10)<(500,100,100) 0/210 s0.6",
      "4 1515 (0,57,10)<(-500,57,100) 0/460",
      "5 1515 (0,9,10)<(500,9,100) 0/460",
      "6 1515 (0,-39,10)<(-500,-39,100) 0/460",
      "7 1515 (0,-87,10)<(500,-87,100) 0/460",
      "8 1516 'T3000083' (0,-170,10)<(0,-600,200) 15028:0 0/210 disabled",
      "9 1522 (0,-20,0)<(0,0,0) 0/400"},
     9, 9, {4, 5, 6, 7, 8}, 8, 15062, {17102, 17103, 17103, 17103, 17103}},
    {"graphics option", 15055, nullptr,
     {"1 1501 'T3000036' (0,130,10)<(20,400,350) 0/210",
      "2 1501 'T3000084' (-20,90,10)<(20,-400,350) 0/210 right",
      "3 1503 'T3000085' (100,90,10)<(0,90,400) 15054:0 0/210",
      "4 1133 'T3000061' (0,-170,10)<(0,-400,430) 15008:0 0/210"},
     4, 4, {}, 3, 15008, {}},
    {"music test", 15056, nullptr,
     {"3 1503 'Frontend' (0,80,10)<(-500,500,400) 15057:0 0/210",
      "4 1503 'Extreme Low' (0,0,10)<(-500,500,400) 15058:0 0/210",
      "6 1503 'Combo' (0,-50,10)<(-500,500,400) 15059:0 0/210",
      "7 1133 'T3000061' (0,-130,10)<(-500,500,400) 15008:0 0/210"},
     4, 4, {}, 7, 15008, {16021}},  // the jingle chooser's first jingle
    {"map", 15060,
     [](ScreenTest& t) {
       // The map needs its start values, two nodes and one route between them; the row expects the
       // map widgets up to slot 28.
       AddMapStartValues(t.Store());
       t.folder.WriteNodes({{1, 320, 240}, {2, 520, 240}});
       t.folder.WriteRoutes({{1, 2, 0, "a", "mode12", "c", "d", 12, {{420, 240}}}});
     },
     {"1 1519 (0,0,-299)<(0,0,-299) 0/300",
      "2 1520 (0,0,0)<(0,0,0) 0/300",
      "3 1520 (200,0,0)<(200,0,0) 0/300",
      "26 1521 (-232,1,1)<(-232,1,1) 0/210",
      "27 1521 (1,106,1)<(1,106,1) 0/210",
      "28 1521 (117,-86,1)<(117,-86,1) 0/210"},
     28, 28, {}, 2, 15013,
     {MSG_PLAY_MUSIC, 23023, MSG_WATER_HIDE, MSG_MUSIC_READY, 16049}},
    {"game-mode list", 15062,
     [](ScreenTest& t) {
       // Two modes are written, but the row has only four filled slots, so only "RACE ON" (the
       // mode with 2 in its third field) gets a widget, in slot 3.
       t.WriteModes({{"Race", "Race_On", 2}, {"Vs", "Versus", 0}});
       t.SetIntValue(8000006, 2);
     },
     {"1 1501 'T3000087' (0,140,10)<(20,400,350) 0/0",
      "2 1501 'Y' (0,110,10)<(20,400,350) 0/150",
      "3 1133 'RACE ON' (0,65,10)<(-500,65,200) 15063:0 300/580 s0.8",
      "4 1133 'T3000061' (0,-170,10)<(0,-500,500) 15007:0 0/210"},
     4, 4, {3, 4}, 3, 15007, {23023, 16031}},
    {"tournament intro", 15081, nullptr, {"1 1501 (0,200,10)<(20,400,350) 0/210 left"}, 1, 1, {}, 0, 15095,
     {MSG_FE_BLOCK_INPUT, MSG_CREATE_TASK, MSG_WATER_HIDE, MSG_MUSIC_STOP_2}},
    {"game settings", 15089, [](ScreenTest& t) { t.SetIntValue(1000202, 5); },
     {"1 1501 'T3000021' (0,140,10)<(-500,140,100) 0/0",
      "2 1501 'Y' (0,110,10)<(500,110,100) 50/30",
      "3 1501 'T3000025' (0,58,10)<(-500,58,100) 100/90 s0.7 right",
      "4 1503 '5' (50,58,10)<(500,58,100) 15091:0 100/60",
      "5 1133 'T3000070' (0,6,10)<(500,6,100) 15021:0 170/120 disabled",
      "6 1133 'T3100136' (0,-46,10)<(-500,-46,100) 26033:15111 210/60 waits disabled",
      "8 1133 'T3000061' (0,-170,10)<(0,-400,10) 15008:0 100/0"},
     7, 7, {4, 8}, 4, 15008, {}},
    {"extras", 15093, nullptr,
     {"1 1501 'T3000202' (0,132,10)<(-500,500,400) 0/210",
      "2 1501 'T3000203' (0,96,10)<(-500,500,400) 0/210",
      "3 1133 'T3000091' (0,0,10)<(-500,500,400) 15103:0 0/210",
      "4 1133 'T3000090' (0,-60,10)<(-500,500,400) 15104:0 0/210",
      "5 1133 'T3000061' (0,-170,10)<(-500,500,400) 15008:0 0/210"},
     5, 5, {3, 4, 5}, 3, 15008, {}},
    {"language list", 15096, nullptr, {"2 1523 (0,0,10)<(-500,500,400) 0/100"}, 1, 1, {}, 2, 15005,
     {17102, 17102, 17102, 23023}},
    {"route completed", 15105,
     [](ScreenTest& t) {
       // Values the route-completed build reads; its slot 3 text must come out as "50% T3100123".
       AddMapStartValues(t.Store());
       t.SetIntValue(1000018, 4);
       t.SetIntValue(1000204, 3);
       t.SetIntValue(1000206, 1);
       t.SetIntValue(1000101, 1);
     },
     {"1 1501 'T3000054' (0,200,0)<(-600,200,0) 3000/210",
      "2 1525 (0,40,0)<(-600,40,0) 3000/210",
      "3 1501 '50% T3100123' (0,-110,0)<(-600,-110,0) 3000/210",
      "4 1501 'T3100124' (0,-150,0)<(-600,-150,0) 3000/210 s0.7",
      "5 1133 'T3100110' (0,-200,0)<(-600,-200,0) 23022:15046 3000/210 waits"},
     5, 5, {}, 5, 15105,
     {MSG_MUSIC_STOP_2, MSG_PLAY_MUSIC, MSG_GME_UNLOCK_CHARACTER, 23023, MSG_INPUT_SET_CONTROLLER_CHECKSTATE,
      MSG_FE_ENABLE_PLAYER_INPUT, 17103, 17103, MSG_WATER_HIDE, MSG_MUSIC_READY, 16046}},
    {"screen position", 15112, nullptr,
     {"1 1501 'T3100137' (0,140,10)<(-500,200,100) 0/0",
      "2 1501 'Y' (0,110,10)<(-500,150,100) 70/70",
      "3 1156 (0,20,10)<(-500,20,100) 130/130",
      "4 1133 'T3000061' (0,-170,10)<(-500,-200,100) 15089:0 220/220"},
     4, 4, {3, 4}, 3, 15089, {}},
};

// Joins the ScreenTest world with a ScreenShape parameter, so each row of kShapes runs as its own
// test.
class ScreenShapeTest : public ScreenTest, public ::testing::WithParamInterface<ScreenShape> {};

TEST_P(ScreenShapeTest, TheBuildPlacesItsWidgetsAndSendsItsMessages) {
  const ScreenShape& shape = GetParam();
  // Installs an empty start-game hook for the whole test, so a build that reaches the hook only
  // counts as a call to this lambda.
  const ScopedStartGameHook noGame([](FrontendTask&) {});
  // Runs before Build so the build reads the row's values and files.
  if (shape.setUp) shape.setUp(*this);
  Build(shape.screen);
  for (const std::string& widget : shape.widgets) {
    // std::stoi reads the leading slot number and stops at the first space: "12 1133 ..." gives
    // 12.
    const int slot = std::stoi(widget);
    EXPECT_EQ(Describe(slot), widget);
  }
  EXPECT_EQ(static_cast<int>(DescribeAll().size()), shape.slotsFilled);
  EXPECT_EQ(frontend->GetButtonCount(), shape.count);
  if (!shape.ring.empty()) ExpectRing(shape.ring);
  // A focus of 0 expects no focus widget; otherwise the widget in that slot must be the focus.
  EXPECT_EQ(frontend->GetFocusWidget(), shape.focus ? frontend->GetItem(shape.focus) : nullptr);
  // The widget itself must also report focus, not only the task.
  if (shape.focus) {
    EXPECT_TRUE(frontend->GetItem(shape.focus)->IsFocused());
  }
  EXPECT_EQ(frontend->GetBackScreen(), shape.back);
  EXPECT_EQ(BuildMessages(), shape.messages);
}

// Names each test by screen id followed by the row name with every character that is not a letter
// or digit turned into '_', since gtest names take only those: "game type, two players" at 15007
// becomes "15007game_type__two_players".
INSTANTIATE_TEST_SUITE_P(Screens, ScreenShapeTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ScreenShape>& info) {
                           std::string name = std::to_string(info.param.screen);
                           for (const char* c = info.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

// --- Cases beside the table ---

class ScreenLayoutTest : public ScreenTest {};

// The game-type screen: the two-player layout (six counted widgets) without
// the four-player option; with it the four-player layout (five, or six
// with the debug menu's entry).
TEST_F(ScreenLayoutTest, TheGameTypeScreenHasALayoutForTwoAndOneForFourPlayers) {
  // Each case sets the two app flags, then checks the counted widgets, the ring, the focus slot
  // and each slot's select message; a 0 in selects expects an empty slot, as slot 6 in the last
  // case, whose debug entry sits in slot 7.
  const struct {
    bool fourPlayers;
    bool debugMenu;
    int count;
    std::vector<int> ring;
    int focus;
    std::vector<int> selects;  // by slot 1..
  } cases[] = {
      {false, false, 6, {2, 3, 4, 5, 6}, 2, {15001, 15012, 15080, 15100, 15101, 15008}},
      {false, true, 6, {2, 3, 4, 5, 6}, 2, {15001, 15012, 15080, 15100, 15101, 15008}},
      {true, false, 5, {2, 3, 4, 5}, 4, {15001, 15012, 15080, 15022, 15008}},
      {true, true, 6, {2, 3, 4, 5, 7}, 4, {15001, 15012, 15080, 15022, 15008, 0, 15032}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fourPlayers) + " " + std::to_string(c.debugMenu));
    game.app.m_FourPlayers = c.fourPlayers ? 1 : 0;
    game.app.m_ShowDebugMenu = c.debugMenu ? 1 : 0;
    // Set to 2 before every case, since a four-player case leaves it at 0 and the check below
    // depends on the value the build started from.
    SetIntValue(8000006, 2);
    input.Clear();
    Build(15007);
    EXPECT_EQ(frontend->GetButtonCount(), c.count);
    ExpectRing(c.ring);
    EXPECT_EQ(frontend->GetFocusWidget(), frontend->GetItem(c.focus));
    // selects is indexed from slot 1, so slot n reads selects[n - 1].
    for (size_t slot = 1; slot <= c.selects.size(); ++slot) {
      Button* widget = frontend->GetItem(static_cast<int>(slot));
      if (c.selects[slot - 1] == 0) {
        EXPECT_EQ(widget, nullptr) << slot;
      } else {
        ASSERT_NE(widget, nullptr) << slot;
        EXPECT_EQ(widget->GetSelectMessage(), c.selects[slot - 1]) << slot;
      }
    }
    if (c.debugMenu && c.fourPlayers) {
      EXPECT_EQ(Describe(7), "7 1133 'DEBUG' (0,-160,10)<(0,-160,400) 15032:0 0/100");
    }
    // Only the four-player layout puts the game type back to none.
    EXPECT_EQ(IntValue(8000006), c.fourPlayers ? 0 : 2);
    // The screen is cleared and 40 frames run so the next case builds over an empty screen.
    frontend->ClearScreen();
    Frames(40);
  }
}

// The sound options enter from beside their targets, alternately from the
// left and the right in slot order, 100 ms after one another; the sliders
// show the saved levels and the option chooser its value and label.
TEST_F(ScreenLayoutTest, TheSoundOptionsEnterAlternatelyAndShowTheSavedLevels) {
  // 0.8 and 4 are the levels both sliders must show below; 1 is the chooser's value.
  SetFloatValue(8000009, 0.8f);
  SetIntValue(8000010, 4);
  SetIntValue(1000201, 1);
  Build(15009);
  int order = 0;
  // order counts only filled slots: the first, third and other even-ordered widgets enter from x -
  // 400, the rest from x + 400; slot 4 is third (order 2) and enters at -400 from its target 0,
  // slot 5 fourth at 430 from its target 30.
  for (int slot = 1; slot <= FrontendTask::kSlotCount; ++slot) {
    Button* widget = frontend->GetItem(slot);
    if (!widget) continue;
    SCOPED_TRACE(slot);
    const float side = order % 2 == 0 ? -400.0f : 400.0f;
    ++order;
    EXPECT_EQ(widget->GetPosition().x, widget->GetTarget().x + side);
    EXPECT_EQ(widget->GetPosition().z, 450.0f);
    // After the increment the nth widget's delays are 100 * n: slot 5, the fourth widget, has 400
    // and 400.
    EXPECT_EQ(widget->GetArriveDelay(), 100 * order);
    EXPECT_EQ(widget->GetLeaveDelay(), 100 * order);
  }
  // Nine widgets: slots 1, 2, 4, 5, 6, 7, 8, 10 and 11.
  EXPECT_EQ(order, 9);
  EXPECT_EQ(dynamic_cast<Slider*>(frontend->GetItem(5))->GetValue(), 4) << "0.8 is level 4";
  EXPECT_EQ(dynamic_cast<Slider*>(frontend->GetItem(7))->GetValue(), 4);
  auto* option = dynamic_cast<StateText*>(frontend->GetItem(10));
  ASSERT_NE(option, nullptr);
  // The chooser shows the stored value 1 and its label is the widget in slot 11.
  EXPECT_EQ(option->GetOption(), 1u);
  EXPECT_EQ(option->GetLabel(), frontend->GetItem(11));
  // One frame lets anything the build posted arrive before the count.
  Frames(1);
  EXPECT_EQ(world.messages.Count(MSG_FE_SET_OPTION_1000201), 0) << "showing the value applies nothing";

  // In Polish the effects label is smaller.
  frontend->ClearScreen();
  Frames(60);
  // Language code 8 is set after clearing; in the default language both labels are 0.8 in the
  // table, here slot 4 drops to 0.6.
  SetIntValue(kGameValueLanguage, 8);
  Build(15009);
  EXPECT_EQ(frontend->GetItem(4)->GetScale().x, 0.6f);
  EXPECT_EQ(frontend->GetItem(6)->GetScale().x, 0.8f);
}

// The language list offers the seven languages of the text table, each by
// its name and flag, and opens on the language in use, whichever it is (a
// list of five opened a Polish or Japanese player's on English).
TEST_F(ScreenLayoutTest, TheLanguageListOffersEveryLanguageAndOpensOnTheOneInUse) {
  // The seven codes in list order with their caption texts and flag resources; code 6 and 7 are
  // absent, so the list order is checked item by item.
  const struct {
    int code;
    const char* name;
    uint32_t flag;
  } languages[] = {{1, "T100", 0x2070024}, {2, "T101", 0x2070025}, {3, "T102", 0x2070026}, {4, "T103", 0x2070027},
                   {5, "T104", 0x2070028}, {8, "T105", 0x2030066}, {9, "T106", 0x2030068}};
  // Each language in turn is the one in use; the screen is cleared and 60 frames run before each
  // build.
  for (const auto& inUse : languages) {
    SCOPED_TRACE(inUse.code);
    frontend->ClearScreen();
    Frames(60);
    SetIntValue(kGameValueLanguage, inUse.code);
    Build(15096);
    auto* list = dynamic_cast<ListButton*>(frontend->GetItem(2));
    ASSERT_NE(list, nullptr);
    // Exactly seven items, in the order of the table above.
    ASSERT_EQ(list->GetItemCount(), std::size(languages));
    for (size_t i = 0; i < std::size(languages); ++i) {
      const ListItem& item = list->GetItem(i);
      EXPECT_EQ(item.GetValue(), languages[i].code);
      ASSERT_NE(item.GetCaption(), nullptr);
      EXPECT_EQ(item.GetCaption()->GetText(), languages[i].name);
      // The item's picture handle is looked up in the graphics double and its resource compared.
      EXPECT_EQ(world.graphics.Get(item.GetPicture()).resourceId, languages[i].flag);
    }
    // The item at the current index must carry the language in use and sit in the centre place.
    const ListItem& current = list->GetItem(static_cast<size_t>(list->GetCurrentIndex()));
    EXPECT_EQ(current.GetValue(), inUse.code);
    EXPECT_EQ(current.GetPlace(), ListItem::kCentre);
  }
}

// Where the select message comes first the shown value is applied once on
// entry: the rounds are stored again, the control mapper shows player 0,
// the music test sets its last two choosers (the jingle chooser plays the
// first jingle); elsewhere nothing is posted.
TEST_F(ScreenLayoutTest, ChoosersWhoseSelectComesFirstApplyTheirValueOnEntry) {
  // Each screen with the chooser requests it must post on entry, in order; an empty list expects
  // none.
  const struct {
    int screen;
    std::vector<Request> applied;
  } cases[] = {
      {15089, {{MSG_FE_SET_ROUNDS, 1}}},
      {15011, {{MSG_FE_SET_CONTROL_SCHEME, 0}}},
      {15056, {{15058, 0}, {MSG_FE_TEST_JINGLE, 0}}},
      {15055, {}},
      {15009, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    SetIntValue(1000202, 7);  // not 1, 3 or 5: shown as 3 rounds
    Build(c.screen);
    // One frame lets the build's posted requests arrive.
    Frames(1);
    std::vector<Request> applied;
    // Only the chooser-related ids are collected, so music, wipes and other build messages do not
    // disturb the comparison.
    for (const RecordedMessage& m : world.messages.All())
      if (m.id == MSG_FE_SET_ROUNDS || m.id == MSG_FE_SET_CONTROL_SCHEME || m.id == 15057 || m.id == 15058 ||
          m.id == MSG_FE_TEST_JINGLE || m.id == MSG_FE_SET_CHAR_OPTION || m.id == MSG_FE_SET_OPTION_1000201)
        applied.emplace_back(m.id, m.param);
    // For 15089 with the value 7, the rounds chooser posts parameter 1, the middle choice, which
    // the rounds handler stores as 3.
    EXPECT_EQ(applied, c.applied);
    // Cleared with 60 frames so the next case's messages come only from its own build.
    frontend->ClearScreen();
    Frames(60);
  }
}

// The control mapper saves the game before it shows the bindings.
TEST_F(ScreenLayoutTest, TheControlMapperSavesTheGameFirst) {
  // The value is added to the store as an int set to 1 before the build; a separate GameDataStore
  // then loads the save file and must read 1 back, showing the build wrote the store to disk.
  constexpr int kVibration = 1000211;
  const int32_t on = 1;
  ASSERT_TRUE(world.store.AddValue(GameDataStore::kKindInt, kVibration, true, &on));
  Build(15011);
  GameDataStore saved;
  ASSERT_TRUE(saved.Load("demo\\data\\GameSave.dat", true));
  int32_t read = 0;
  EXPECT_TRUE(saved.GetInt(kVibration, &read));
  EXPECT_EQ(read, 1);
}

}  // namespace
