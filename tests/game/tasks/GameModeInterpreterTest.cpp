// The game-mode interpreter and manager, driven by a harness that plays the
// Game Logic Task: loops and jumps, message and counter routing, edge
// conditions, the bounded statements, buffers, parameters and messages,
// selection and activation, the index file, and truncated inputs.
#include <string>
#include <vector>

#include "ArenaBlocks.h"
#include "GameFileBytes.h"
#include "GameModeHarness.h"
#include "ZuvLogCapture.h"
#include "app/GameSwitches.h"
#include "entities/BoatEntity.h"
#include "tasks/GameModeCounters.h"
#include "tasks/GameModeParser.h"
#include "tasks/MessageIds.h"
#include "tasks/ScriptBuffer.h"
#include "win/kernel.h"

namespace {

// The script timers' messages, TIMER1 to TIMER4.
constexpr int kTimer1 = 23100;
constexpr int kTimer2 = 23101;
constexpr int kTimer3 = 23102;
constexpr int kTimer4 = 23103;

std::string Mode(const std::string& loops, const std::string& header = "") {
  return "GAMEMODE M\n" + header + loops + "\nENDFILE\n";
}
std::string Loop(const std::string& name, const std::string& body) {
  return "LOOP " + name + " DO\n" + body + "\nENDLOOP\n";
}

using GameModeInterpreterTest = GameModeTest;

TEST_F(GameModeInterpreterTest, AJumpTakesEffectFromTheNextFrame) {
  Start(Mode(Loop("First", "ADD 1 TO A GOTOLOOP Second") + Loop("Second", "ADD 1 TO B")));
  // The round's first frame ran First and jumped.
  EXPECT_EQ(logic->Variable(0, 'A'), 1);
  EXPECT_EQ(logic->Variable(0, 'B'), 0);
  logic->Frames(2);
  EXPECT_EQ(logic->Variable(0, 'A'), 1);
  EXPECT_EQ(logic->Variable(0, 'B'), 2);
  // A jump to a loop that does not exist does nothing.
  manager.Clear();
  Start(Mode(Loop("Only", "ADD 1 TO A GOTOLOOP Nowhere")));
  logic->Frames(2);
  EXPECT_EQ(logic->Variable(0, 'A'), 3);
}

TEST_F(GameModeInterpreterTest, AResponseRunsForItsSideParam) {
  const std::string response = "ONMESSAGE TIMER1 DO ADD 1 TO A ENDRESPONSE";
  const std::string twoPrograms =
      Mode("PROGRAM02\n" + Loop("Left", response) + "PROGRAM13\n" + Loop("Right", response));
  struct Case {
    int sides;
    int param;
    int left, right;
  } cases[] = {
      {2, 0, 1, 0}, {2, 1, 0, 1}, {2, 2, 1, 1}, {2, 3, 0, 0},
      // One side: one program serves both (side code 2) and every param
      // reaches it.
      {1, 0, 1, 0}, {1, 1, 1, 0}, {1, 3, 1, 0},
  };
  for (const Case& c : cases) {
    SetValue(5000003, c.sides);
    manager.Clear();
    Start(twoPrograms);
    root->SendMessage(kTimer1, c.param, nullptr);
    EXPECT_EQ(logic->Variable(0, 'A'), c.left) << c.sides << " " << c.param;
    EXPECT_EQ(logic->Variable(1, 'A'), c.right) << c.sides << " " << c.param;
  }
  // A program shared by both sides answers each side's param on its side.
  SetValue(5000003, 2);
  manager.Clear();
  Start(Mode(Loop("Both", response)));
  root->SendMessage(kTimer1, 1, nullptr);
  EXPECT_EQ(logic->Variable(0, 'A'), 0);
  EXPECT_EQ(logic->Variable(1, 'A'), 1);
}

TEST_F(GameModeInterpreterTest, BecomesConditionsAreTrueOnTheirEdgePerSide) {
  // One list for both sides: the condition keeps a bit per side.
  Start(Mode(Loop("L", "IF A BECOMESEQUALTO 3 THEN ADD 1 TO B ENDIF")));
  struct Frame {
    int a0, a1;
    int b0, b1;  // after the frame
  } frames[] = {{3, 0, 1, 0}, {3, 3, 1, 1}, {0, 3, 1, 1}, {3, 3, 2, 1},
                {3, 4, 2, 1}, {3, 3, 2, 2}, {5, 5, 2, 2}, {3, 3, 3, 3}};
  for (const Frame& f : frames) {
    logic->sides[0].variables[0] = f.a0;
    logic->sides[1].variables[0] = f.a1;
    logic->Frame();
    EXPECT_EQ(logic->Variable(0, 'B'), f.b0) << f.a0 << " " << f.a1;
    EXPECT_EQ(logic->Variable(1, 'B'), f.b1) << f.a0 << " " << f.a1;
  }
  // A round's reset clears the side's bit: the next true frame is an edge.
  logic->sides[0].currentLoop->Reset(logic->sides[0]);
  logic->Frame();
  EXPECT_EQ(logic->Variable(0, 'B'), 4);
  EXPECT_EQ(logic->Variable(1, 'B'), 3);
}

TEST_F(GameModeInterpreterTest, ComparisonsAndTheEnemyForms) {
  Start(Mode(Loop("L",
                  "IF A ISNOTEQUALTO 1 THEN ADD 1 TO C ENDIF\n"
                  "IF A ISGREATERTHAN B THEN ADD 10 TO C ENDIF\n"
                  "IF A ISLESSTHANOREQUALTOENEMY B THEN ADD 100 TO C ENDIF\n"
                  "IFENEMY A ISGREATERTHANOREQUALTO 5 THEN ADD 1000 TO C ENDIF\n"
                  "IF A RED 2 THEN ADD 10000 TO C ENDIF")));  // RED: no comparison, so equality
  logic->sides[0].variables[0] = 2;  // A
  logic->sides[0].variables[1] = 1;  // B
  logic->sides[1].variables[0] = 5;
  logic->sides[1].variables[1] = 2;
  logic->sides[0].variables[2] = 0;
  logic->sides[1].variables[2] = 0;
  logic->Frame();
  // Side 0: 2 != 1, 2 > 1, 2 <= enemy B 2, enemy A 5 >= 5, 2 == 2.
  EXPECT_EQ(logic->Variable(0, 'C'), 11111);
  // Side 1: 5 != 1, 5 > 2, 5 > enemy B 1, enemy A 2 < 5, 5 != 2.
  EXPECT_EQ(logic->Variable(1, 'C'), 11);
}

TEST_F(GameModeInterpreterTest, StopMessageStopsTheTasksHandlingButNotTheOtherSide) {
  Start(Mode("PROGRAM02\n" + Loop("Left", "ONMESSAGE TIMER2 DO STOPMESSAGE ADD 1 TO A ENDRESPONSE") +
             "PROGRAM13\n" + Loop("Right", "ONMESSAGE TIMER2 DO ADD 1 TO A ENDRESPONSE")));
  root->SendMessage(kTimer2, 2, nullptr);
  EXPECT_EQ(logic->Variable(0, 'A'), 1);
  EXPECT_EQ(logic->Variable(1, 'A'), 1);
  EXPECT_EQ(logic->stopped, std::vector<int>{kTimer2});
  root->SendMessage(kTimer3, 2, nullptr);
  EXPECT_EQ(logic->handled.back(), kTimer3);
}

TEST_F(GameModeInterpreterTest, RandomiseKeepsItsRangeAndSwapsReversedBounds) {
  ZuvLogCapture log;
  Start(Mode(Loop("L",
                  "RANDOMISE A FROM 3 TO 3\nRANDOMISE B FROM 9 TO 5\n"
                  "RANDOMISE C FROM -2147483648 TO 2147483647\nRANDOMISEENEMY D FROM 1 TO 2")));
  for (int frame = 0; frame < 50; ++frame) {
    logic->Frame();
    EXPECT_EQ(logic->Variable(0, 'A'), 3);
    EXPECT_GE(logic->Variable(0, 'B'), 5);
    EXPECT_LE(logic->Variable(0, 'B'), 9);
    EXPECT_GE(logic->Variable(1, 'D'), 1);
    EXPECT_LE(logic->Variable(1, 'D'), 2);
  }
  // One line for the reversed bounds of the statement, whichever side ran it.
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"***Warning : RANDOMISE from 9 to 5 has its "
                                                  "bounds reversed - they are swapped"});
  // The draws are the runtime's.
  manager.Clear();
  zwin_srand(5);
  Start(Mode(Loop("L", "RANDOMISE A FROM 10 TO 19")));
  zwin_srand(5);
  EXPECT_EQ(logic->Variable(0, 'A'), 10 + zwin_rand() % 10);
  EXPECT_EQ(logic->Variable(1, 'A'), 10 + zwin_rand() % 10);
}

TEST_F(GameModeInterpreterTest, BuffersAreReadInTurnAndWrap) {
  Start(Mode(Loop("L",
                  "READFROMBUFFER NUMS INTO A\nIF A ISEQUALTO 30 THEN RESETBUFFER NUMS ENDIF\n"
                  "READFROMBUFFER LVLS INTO B\nREADFROMBUFFER NONE INTO C"),
             "DATABUFFER NUMS 10 20 -5 ENDBUFFER\nDATABUFFER NUMS 10 20 30 ENDBUFFER\n"
             "TEXTBUFFER LVLS One Two ENDBUFFER\nDATABUFFER NONE ENDBUFFER\n"));
  // The round's first frame: side 0 read 10, side 1 read 20 (the position
  // belongs to the buffer). The later buffer of a code wins.
  EXPECT_EQ(logic->Variable(0, 'A'), 10);
  EXPECT_EQ(logic->Variable(1, 'A'), 20);
  logic->Frame();
  EXPECT_EQ(logic->Variable(0, 'A'), 30);  // then reset
  EXPECT_EQ(logic->Variable(1, 'A'), 10);
  logic->Frame();
  EXPECT_EQ(logic->Variable(0, 'A'), 20);
  EXPECT_EQ(logic->Variable(1, 'A'), 30);
  // A text buffer and an empty data buffer read 0.
  EXPECT_EQ(logic->Variable(0, 'B'), 0);
  EXPECT_EQ(logic->Variable(0, 'C'), 0);
}

TEST_F(GameModeInterpreterTest, WhileAndGosubAreBounded) {
  {
    ZuvLogCapture log;
    Start(Mode(Loop("L", "WHILE A ISEQUALTO 0 DO ADD 1 TO B ENDWHILE")));
    EXPECT_EQ(logic->Variable(0, 'B'), WhileStatement::kMaxPasses);
    EXPECT_EQ(logic->Variable(1, 'B'), WhileStatement::kMaxPasses);
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"***Warning : WHILE stopped after 10000 passes in one frame"});
  }
  // A WHILE that ends is not cut.
  manager.Clear();
  Start(Mode(Loop("L", "SET A TO 0 WHILE A ISLESSTHAN 50 DO ADD 1 TO A ENDWHILE")));
  EXPECT_EQ(logic->Variable(0, 'A'), 50);

  // A GOSUBLOOP that calls itself nests 32 deep.
  manager.Clear();
  {
    ZuvLogCapture log;
    Start(Mode(Loop("L", "GOSUBLOOP R") + Loop("R", "ADD 1 TO A GOSUBLOOP R")));
    EXPECT_EQ(logic->Variable(0, 'A'), GosubLoopStatement::kMaxDepth);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("GOSUBLOOP nested more than 32 deep"), std::string::npos);
  }
  // Two calls a level would make 2^32: one run makes 100000 calls at most.
  manager.Clear();
  {
    ZuvLogCapture log;
    Start(Mode(Loop("L", "GOSUBLOOP R") + Loop("R", "ADD 1 TO A GOSUBLOOP R GOSUBLOOP R")));
    EXPECT_EQ(logic->Variable(0, 'A'), 100000);
    logic->Frame();
    EXPECT_EQ(logic->Variable(0, 'A'), 200000);
  }
  // Messages follow GOSUBLOOP into the loop it calls, with the same bound.
  manager.Clear();
  Start(Mode(Loop("L", "GOSUBLOOP R") +
             Loop("R", "ONMESSAGE TIMER4 DO ADD 1 TO A ENDRESPONSE GOSUBLOOP R")));
  const int32_t before = logic->Variable(0, 'A');
  root->SendMessage(kTimer4, 0, nullptr);
  EXPECT_EQ(logic->Variable(0, 'A') - before, GosubLoopStatement::kMaxDepth);
}

TEST_F(GameModeInterpreterTest, AResponseThatSendsItsOwnMessageStops) {
  ZuvLogCapture log;
  Start(Mode(Loop("L", "ONMESSAGE TIMER1 DO ADD 1 TO A SENDMESSAGE TIMER1 ENDRESPONSE")));
  logic->sides[1].currentLoop = nullptr;
  root->SendMessage(kTimer1, 0, nullptr);
  // The first delivery, then one per nested send.
  EXPECT_EQ(logic->Variable(0, 'A'), 1 + SendMessageStatement::kMaxDepth);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("send skipped"), std::string::npos);
}

TEST_F(GameModeInterpreterTest, CounterUpdatesReachTheCurrentLoopsResponsesOnly) {
  // Two loops that jump to each other, each with a response to C.
  Start(Mode(Loop("First", "ONCOUNTERUPDATE C DO ADD 1 TO X ENDRESPONSE GOTOLOOP Second") +
                 Loop("Second", "ONCOUNTERUPDATE C DO ADD 1 TO Y ENDRESPONSE GOTOLOOP First"),
             "COLLECTSTARCOUNTER C\n"));
  // The round's first frame ran First: Second is current.
  logic->AddToCounter(0, 2, 5);
  EXPECT_EQ(logic->Variable(0, 'C'), 5);
  EXPECT_EQ(logic->Variable(0, 'X'), 0);
  EXPECT_EQ(logic->Variable(0, 'Y'), 1);
  logic->Frame();  // back to First
  logic->AddToCounter(1, 2, 3);
  logic->AddToCounter(0, 3, 1);  // D: nobody responds
  EXPECT_EQ(logic->Variable(1, 'C'), 3);
  EXPECT_EQ(logic->Variable(1, 'X'), 1);
  EXPECT_EQ(logic->Variable(1, 'Y'), 0);
  EXPECT_EQ(logic->Variable(0, 'X'), 0);
  EXPECT_EQ(logic->Variable(0, 'D'), 1);
}

TEST_F(GameModeInterpreterTest, ActivationBindsTheCountingSitesAndResetsEveryVariable) {
  ASSERT_EQ(Load(Mode(Loop("L", "BREAK"),
                      "COLLECTSTARCOUNTER A\nTARGETINWATERCOUNTER B\nLANDLINESCOUNTER C\n"
                      "LANDSCROLLEDINTOWATERCOUNTER D\nTOTALBLOCKSONSCREENCOUNTER E\n"
                      "LIVESREMAINING13COUNTER F\nWATERHEIGHTCOUNTER G\nWEAPONFIREDCOUNTER H\n"
                      "BULLETGONECOUNTER I\n")),
            S_OK);
  for (GameModeSideContext& side : logic->sides) {
    for (int32_t& variable : side.variables) variable = 9;
  }
  journal.clear();
  manager.ActivateMode(manager.GetParsedMode(0));
  for (const GameModeSideContext& side : logic->sides) {
    for (int32_t variable : side.variables) EXPECT_EQ(variable, 0);
  }
  // 22000, then a reset of each side per variable.
  const Journal messages = LinesStartingWith(journal, "root");
  ASSERT_EQ(messages.size(), 1u + 2 * 26);
  EXPECT_EQ(messages[0], "root 22000 0");
  EXPECT_EQ(messages[1], "root 22001 0");
  EXPECT_EQ(messages[2], "root 22002 0");
  EXPECT_EQ(messages[52], "root 22002 25");

  EXPECT_EQ(g_StarPickupCounters[0], 0);
  EXPECT_EQ(g_StarPickupCounters[1], kCounterUnbound);
  EXPECT_EQ(g_TargetCounters[2], 1);
  EXPECT_EQ(g_LandTaskCounters[kCounterLandLines], 2);
  EXPECT_EQ(g_LandBlockCounters[1], 3);
  EXPECT_EQ(g_LandTaskCounters[kCounterTotalBlocksOnScreen], 4);
  EXPECT_EQ(g_LandTaskCounters[kCounterLandScrolledIntoWater], kCounterUnbound);
  EXPECT_EQ(BoatEntity::GetLivesCounter(1), 5);
  EXPECT_EQ(g_WaterTaskCounter, 6);
  EXPECT_EQ(g_WeaponCounter, 7);
  EXPECT_EQ(g_MissileCounters[1], 8);
  for (int counter = 0; counter < kGameModeCounterCount; ++counter) {
    EXPECT_EQ(GetGameModeCounterBinding(counter),
              manager.GetParsedMode(0)->counterBindings[counter]);
  }
}

TEST_F(GameModeInterpreterTest, SelectingAModeLoadsItsFileAfterReleasingThePrograms) {
  const std::string path =
      folder.Write("modes.txt", Mode(Loop("L", "ADD 1 TO A") + "GAMEMODE Other\n" +
                                     Loop("L", "ADD 2 TO A")));
  manager.AddModeFile(ZString(path.c_str()));
  ASSERT_EQ(manager.GetModeCount(), 2);
  ASSERT_EQ(manager.GetParsedModeCount(), 0);

  journal.clear();
  g_ScoreActive = false;
  logic->StartRound(manager, "Other");
  const Journal messages = LinesStartingWith(journal, "root");
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[0], "root 23137 0");
  EXPECT_EQ(messages[1], "root 22000 0");
  EXPECT_TRUE(g_ScoreActive);
  EXPECT_EQ(manager.GetParsedModeCount(), 2);
  EXPECT_EQ(logic->Variable(0, 'A'), 2);

  // A parsed mode is activated without loading.
  journal.clear();
  logic->StartRound(manager, "M");
  EXPECT_EQ(LinesStartingWith(journal, "root")[0], "root 22000 0");
  EXPECT_EQ(logic->Variable(0, 'A'), 1);

  // A mode that no file has (a save naming a mode since removed): the
  // programs go, it is not found, and the first indexed mode plays.
  ZuvLogCapture log;
  journal.clear();
  testing::internal::CaptureStderr();
  logic->StartRound(manager, "Missing");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "GrubsHavoc: the game mode \"Missing\" was not found; playing \"M\" instead.\n");
  const Journal replaced = LinesStartingWith(journal, "root");
  ASSERT_GE(replaced.size(), 3u);
  EXPECT_EQ(replaced[0], "root 23137 0");
  EXPECT_EQ(replaced[1], "root 23137 0") << "the replacement's file is loaded afresh";
  EXPECT_EQ(replaced[2], "root 22000 0");
  ASSERT_TRUE(logic->HasProgram(0));
  EXPECT_EQ(logic->Variable(0, 'A'), 1) << "M's program ran";
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Gamemode not found: Missing",
                                                   "Playing the first game mode instead: M"}));
  // The next round asks for it again: standard error has said it once.
  testing::internal::CaptureStderr();
  logic->StartRound(manager, "Missing");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(logic->Variable(0, 'A'), 1);
}

TEST_F(GameModeInterpreterTest, ASelectionMadeFromWithinAScriptLeavesItsStatementsAlive) {
  const std::string first = folder.Write(
      "first.txt", Mode(Loop("L", "ONMESSAGE TIMER1 DO SENDMESSAGE TIMER2 ADD 1 TO A ENDRESPONSE")));
  const std::string second = folder.Write("second.txt", Mode(Loop("L", "ADD 10 TO B"), "").replace(9, 1, "Other"));
  manager.AddModeFile(ZString(first.c_str()));
  manager.AddModeFile(ZString(second.c_str()));
  RecordingTask* restarter = AddTask("restarter");
  restarter->onMessage = [&](Message* message) {
    if (message->id == kTimer2) logic->StartRound(manager, "Other");
  };
  logic->StartRound(manager, "M");
  root->SendMessage(kTimer1, 0, nullptr);
  // The response went on after the new mode's first frame.
  EXPECT_EQ(logic->Variable(0, 'A'), 1);
  EXPECT_EQ(logic->Variable(0, 'B'), 10);
  logic->Frame();
  EXPECT_EQ(logic->Variable(0, 'B'), 20);
  ASSERT_EQ(manager.GetParsedModeCount(), 1);
  EXPECT_STREQ(manager.GetParsedMode(0)->name.GetText(), "Other");
}

// A program that restarts the round from its first pass: the restart asked
// for inside that pass resets the programs and leaves their first pass to
// the next frame, instead of running both sides again inside the pass that
// asked (at each level of the nested sends: 2^16 restarts).
TEST_F(GameModeInterpreterTest, ARestartAskedForInARestartsFirstPassWaitsForTheNextFrame) {
  int restarts = 0;
  RecordingTask* restarter = AddTask("restarter");
  restarter->onMessage = [&](Message* message) {
    if (message->id != kTimer2) return;
    ++restarts;
    logic->StartRound(manager, "M");
  };
  Start(Mode(Loop("L", "ADD 1 TO A SENDMESSAGE TIMER2")));
  // Each side's first pass asked once, neither ran again inside it, and the
  // restart it asked for left both sides' variables reset.
  EXPECT_EQ(restarts, 2);
  EXPECT_EQ(logic->Variable(0, 'A'), 0);
  EXPECT_EQ(logic->Variable(1, 'A'), 0);
  restarts = 0;
  logic->Frame();
  EXPECT_EQ(restarts, 6) << "side 0's restart with both first passes, then side 1's";
}

TEST_F(GameModeInterpreterTest, AModeWhoseFileNoLongerParsesGivesWayToTheFirstIndexedMode) {
  const std::string first = folder.Write("first.txt", Mode(Loop("L", "ADD 5 TO A"), "").replace(9, 1, "First"));
  const std::string path = folder.Write("modes.txt", Mode(Loop("L", "ADD 1 TO A")));
  manager.AddModeFile(ZString(first.c_str()));
  manager.AddModeFile(ZString(path.c_str()));
  folder.Write("modes.txt", Mode(Loop("L", "ADD 1 A")));
  {
    ZuvLogCapture log;
    logic->StartRound(manager, "M");
    ASSERT_TRUE(logic->HasProgram(0)) << "a round never runs without rules";
    EXPECT_EQ(logic->Variable(0, 'A'), 5);
    const std::vector<std::string> lines = log.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Gamemode not found: M");
    EXPECT_EQ(lines.back(), "Playing the first game mode instead: First");
    EXPECT_NE(ErrorFile().find("<<<<< Missing TO >>>>>"), std::string::npos);
  }

  // When the only indexed mode is the one whose file broke, no mode is
  // activated.
  manager.Clear();
  manager.AddModeFile(ZString(path.c_str()));
  ZuvLogCapture log;
  logic->StartRound(manager, "M");
  EXPECT_FALSE(logic->HasProgram(0));
  EXPECT_EQ(log.Lines().back(), "Gamemode not found: M");
}

TEST_F(GameModeInterpreterTest, ScriptsSendTheirSidesParameterBlock) {
  std::vector<GameModeEventParams> sent;
  std::vector<int> params;
  RecordingTask* receiver = AddTask("receiver");
  receiver->onMessage = [&](Message* message) {
    if (message->id != MSG_GME_CREATE_TEXT) return;
    params.push_back(message->param);
    sent.push_back(*static_cast<const GameModeEventParams*>(message->data));
  };
  Start(Mode(Loop("L",
                  "SETPARAMETER SCALE1 2 2 2 2\nSETPARAMETER POSITION A 1 2 3\n"
                  "SETPARAMETER JUSTIFY CENTRE\nCONVERTENEMYTOTEXT Z\nSENDMESSAGE CREATETEXT")));
  logic->sides[1].variables[25] = -42;
  sent.clear();
  params.clear();
  logic->sides[1].variables[0] = 7;
  logic->Frame();
  ASSERT_EQ(params, (std::vector<int>{0, 1}));
  const GameModeEventParams& right = sent[1];
  EXPECT_EQ(right.ints[GameModeEventParams::kSide], 1);
  EXPECT_EQ(right.ints[GameModeEventParams::kJustify], 2);
  EXPECT_FLOAT_EQ(right.vectors[GameModeEventParams::kScale1].x, 2.0f);
  EXPECT_FLOAT_EQ(right.vectors[GameModeEventParams::kPosition].x, 7.0f);
  EXPECT_FLOAT_EQ(right.vectors[GameModeEventParams::kPosition].w, 3.0f);
  EXPECT_STREQ(sent[0].text.GetText(), "-42");  // side 0 converted side 1's Z
  // Each run of the loop starts from the reset values.
  EXPECT_FLOAT_EQ(logic->sides[1].params.vectors[GameModeEventParams::kScale1].x, 2.0f);
  logic->sides[0].params.vectors[GameModeEventParams::kScale2].Set(5, 5, 5, 5);
  manager.GetParsedMode(0)->GetProgram(0)->Execute(logic->sides[0], logic->sides[1]);
  EXPECT_FLOAT_EQ(logic->sides[0].params.vectors[GameModeEventParams::kScale2].x, 1.0f);
}

TEST_F(GameModeInterpreterTest, LoadLevelCarriesAHandleToTheLevelNames) {
  std::vector<std::string> levels;
  int32_t handle = 0;
  RecordingTask* landTask = AddTask("land");
  landTask->onMessage = [&](Message* message) {
    if (message->id != MSG_LOAD_LEVEL) return;
    handle = static_cast<const GameModeEventParams*>(message->data)->ints[GameModeEventParams::kBufferName];
    ScriptBuffer* buffer = ScriptBuffer::FromHandle(handle);
    TextBuffer* text = buffer ? buffer->AsTextBuffer() : nullptr;
    levels.clear();
    for (size_t i = 0; text && i < text->GetCount(); ++i) levels.emplace_back(text->GetWord(i));
  };
  Start(Mode(Loop("L", "SETPARAMETER BUFFERNAME LVLS\nSENDMESSAGE LOADLEVEL"),
             "TEXTBUFFER LVLS Level01 Level02.gzl ENDBUFFER\n"));
  EXPECT_EQ(levels, (std::vector<std::string>{"Level01", "Level02.gzl"}));
  EXPECT_NE(handle, 0);
  // The handle goes with the mode's buffers.
  manager.Clear();
  EXPECT_EQ(ScriptBuffer::FromHandle(handle), nullptr);
}

TEST_F(GameModeInterpreterTest, SharedCodeServesTheModesAfterIt) {
  Start("GAMEMODE COMMONCODE\n" + Loop("Count", "ADD 1 TO S") +
        "GAMEMODE M\n" + Loop("Main", "GOSUBLOOP Count GOSUBLOOP Later") +
        "GAMEMODE COMMONCODE\n" + Loop("Later", "ADD 10 TO S") + Loop("Count", "ADD 100 TO S") +
        "GAMEMODE N\n" + Loop("Main", "GOSUBLOOP Count GOSUBLOOP Later") +
        "GAMEMODE COMMONCODE\n" + Loop("Never", "BREAK") + "ENDFILE\n");
  // M was linked to the first section only: Later is found nowhere.
  EXPECT_EQ(logic->Variable(0, 'S'), 1);
  // N to the second, which replaced the first (whose loops M still uses).
  logic->StartRound(manager, "N");
  EXPECT_EQ(logic->Variable(0, 'S'), 110);
  logic->StartRound(manager, "M");
  logic->Frame();
  EXPECT_EQ(logic->Variable(0, 'S'), 2);
  EXPECT_EQ(manager.GetParsedModeCount(), 2);
}

TEST_F(GameModeInterpreterTest, ReleasedNamesAreCountedAndTheProgramsStillRun) {
  Start(Mode("PROGRAM02\n" + Loop("Alpha", "ADD 1 TO A GOTOLOOP Beta") +
             Loop("Beta", "GOSUBLOOP Alpha") + "PROGRAM13\n" + Loop("Gamma", "ADD 5 TO A")));
  int bytes = 0;
  manager.ReleaseNodeTexts(&bytes);
  // Alpha, Beta, Gamma, and the jumps Beta and Alpha: length + 1 each.
  EXPECT_EQ(bytes, 6 + 5 + 6 + 5 + 6);
  manager.ReleaseNodeTexts(&bytes);
  EXPECT_EQ(bytes, 28);
  logic->Frame();
  EXPECT_EQ(logic->Variable(0, 'A'), 2);
  EXPECT_EQ(logic->Variable(1, 'A'), 10);
}

TEST_F(GameModeInterpreterTest, LogStatementsWriteALine) {
  Start(Mode(Loop("L", "SET B TO 7\nLOGTEXT Hello\nLOGINT 42\nLOGINT B\nLOGFLOAT -1.5\nLOGFLOAT C")));
  logic->sides[1].currentLoop = nullptr;
  ZuvLogCapture log;
  logic->Frame();
  // A letter logs its number, not the variable.
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{"Hello", "42", "1", "-1.500000", "2.000000"}));
}

TEST_F(GameModeInterpreterTest, TheIndexRoundTripsAndDamagedIndexesAreRefused) {
  const std::string longest(99, 'n');
  const std::string path = folder.Write(
      "long.txt", "GAMEMODE " + longest + "\nENG " + std::string(99, 't') +
                      "\nHIDDENID 255\nGAMETYPE TOURNAMENT\nCPUCANPLAY\nGAMEMODE Short\nENDFILE\n");
  manager.AddModeFile(ZString(path.c_str()));
  ASSERT_EQ(manager.GetModeCount(), 2);
  const std::string index = folder.PathOf("gmindex.dat");
  ASSERT_EQ(manager.SaveIndex(ZString(index.c_str())), S_OK);
  manager.Clear();
  ASSERT_EQ(manager.LoadIndex(ZString(index.c_str())), S_OK);
  ASSERT_EQ(manager.GetModeCount(), 2);
  EXPECT_EQ(std::string(manager.GetModeName(0).GetText()), longest);
  EXPECT_EQ(std::string(manager.GetModeText(0).GetText()), std::string(99, 't'));
  SetValue(kGameValueLanguage, 2);
  EXPECT_EQ(std::string(manager.GetModeText(0).GetText()), longest);
  EXPECT_EQ(manager.GetModeHiddenId(0), 255);
  EXPECT_EQ(manager.GetModeGameType(0), 2);
  EXPECT_TRUE(manager.GetModeCpuCanPlay(0));
  EXPECT_STREQ(manager.GetHeader(1)->path.GetText(), path.c_str());
  EXPECT_FALSE(manager.GetModeCpuCanPlay(1));
  EXPECT_STREQ(manager.GetModeName(2).GetText(), "");

  // Every cut of the file is refused whole, with one line and no entry.
  const std::string bytes = folder.Read("gmindex.dat");
  for (size_t length = 0; length < bytes.size(); ++length) {
    manager.Clear();
    folder.Write("cut.dat", bytes.substr(0, length));
    ZuvLogCapture log;
    EXPECT_EQ(manager.LoadIndex(ZString(folder.PathOf("cut.dat").c_str())), E_FAIL) << length;
    EXPECT_EQ(manager.GetModeCount(), 0);
    EXPECT_EQ(log.Lines().size(), 1u);
  }
  // Trailing bytes and a hidden id past 255 are refused.
  std::string hidden = bytes;
  hidden[4 + 4 + 99 + 4 + path.size()] = 0;  // the first hidden id's high byte
  hidden[4 + 4 + 99 + 4 + path.size() + 1] = 1;
  for (const std::string& damaged : {bytes + "x", hidden}) {
    manager.Clear();
    folder.Write("bad.dat", damaged);
    EXPECT_EQ(manager.LoadIndex(ZString(folder.PathOf("bad.dat").c_str())), E_FAIL);
    EXPECT_EQ(manager.GetModeCount(), 0);
  }
  EXPECT_TRUE(FAILED(manager.LoadIndex(ZString(folder.PathOf("missing.dat").c_str()))));

  // An index of more texts than the text arena holds (5,000 records of
  // twelve short texts) is refused with its line, keeping nothing, and the
  // start-up builds it again from the scripts.
  std::string crowded;
  AppendInt32LE(crowded, 5000);
  for (int record = 0; record < 5000; ++record) {
    for (int field = 0; field < 15; ++field) {
      const bool text = field < 2 || field >= 5;
      AppendInt32LE(crowded, text ? 1 : 0);
      if (text) crowded += 'x';
    }
  }
  manager.Clear();
  folder.Write("modes/long.txt", folder.Read("long.txt"));
  folder.Write("data/gmindex.dat", crowded);
  ZMemoryArena* strings = ArenaNamed("ZString");
  ASSERT_NE(strings, nullptr);
  const ArenaUse use = UseOf(strings);
  {
    ZuvLogCapture log;
    EXPECT_EQ(manager.LoadIndex(ZString(folder.PathOf("data/gmindex.dat").c_str())), E_FAIL);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"***Error   : Game mode index is damaged and was not loaded : " +
                                                    folder.PathOf("data/gmindex.dat")});
  }
  EXPECT_EQ(manager.GetModeCount(), 0);
  EXPECT_EQ(UseOf(strings), use);
  {
    ZuvLogCapture log;
    EXPECT_TRUE(manager.BuildIndex(folder.PathOf("data/gmindex.dat").c_str(), folder.PathOf("modes").c_str()));
  }
  ASSERT_EQ(manager.GetModeCount(), 2);
  EXPECT_EQ(std::string(manager.GetModeName(0).GetText()), longest);
  // The index written in its place reads.
  manager.Clear();
  EXPECT_EQ(manager.LoadIndex(ZString(folder.PathOf("data/gmindex.dat").c_str())), S_OK);
  EXPECT_EQ(manager.GetModeCount(), 2);
}

TEST_F(GameModeInterpreterTest, IndexTextsOverNinetyNineBytesAreCutSoTheIndexReadsBackWhatItWrote) {
  // A name of 120 letters; a title whose two-byte letters (an e with an
  // acute accent, Latin-1 in the file) straddle byte 99.
  const std::string name(120, 'n');
  std::string title = "Tx";
  for (int i = 0; i < 60; ++i) title += "\xC3\xA9";
  const std::string path =
      folder.Write("long.txt", "GAMEMODE " + name + "\nENG Tx" + std::string(60, '\xE9') + "\n" +
                                   Loop("L", "ADD 3 TO A") + "ENDFILE\n");
  manager.AddModeFile(ZString(path.c_str()));
  ASSERT_EQ(manager.GetModeCount(), 1);
  EXPECT_EQ(std::string(manager.GetModeName(0).GetText()), std::string(99, 'n'));
  // Two letters and 48 accented ones: the 49th would take bytes 98 and 99.
  EXPECT_EQ(std::string(manager.GetModeText(0).GetText()), title.substr(0, 98));

  // Saved and loaded, the entries are the same; no line says it is damaged.
  const std::string index = folder.PathOf("gmindex.dat");
  ASSERT_EQ(manager.SaveIndex(ZString(index.c_str())), S_OK);
  const std::string written = folder.Read("gmindex.dat");
  manager.Clear();
  {
    ZuvLogCapture log;
    ASSERT_EQ(manager.LoadIndex(ZString(index.c_str())), S_OK);
    EXPECT_TRUE(log.Lines().empty());
  }
  EXPECT_EQ(std::string(manager.GetModeName(0).GetText()), std::string(99, 'n'));
  EXPECT_EQ(std::string(manager.GetModeText(0).GetText()), title.substr(0, 98));
  ASSERT_EQ(manager.SaveIndex(ZString(index.c_str())), S_OK);
  EXPECT_EQ(folder.Read("gmindex.dat"), written) << "read back as written";

  // The mode plays by the name the index gives it.
  logic->StartRound(manager, manager.GetModeName(0).GetText());
  ASSERT_TRUE(logic->HasProgram(0));
  EXPECT_EQ(logic->Variable(0, 'A'), 3);

  // An index written with a longer text (another writer) reads it as its
  // first 99 bytes.
  std::string longer = written;
  longer[4] = 101;
  longer.insert(8, "xx");
  folder.Write("longer.dat", longer);
  manager.Clear();
  ASSERT_EQ(manager.LoadIndex(ZString(folder.PathOf("longer.dat").c_str())), S_OK);
  EXPECT_EQ(std::string(manager.GetModeName(0).GetText()), "xx" + std::string(97, 'n'));

  // A file whose path is longer than the index keeps is not indexed.
  const std::string far = folder.Write(std::string(100, 'p') + ".txt", Mode(Loop("L", "ADD 1 TO A")));
  manager.Clear();
  ZuvLogCapture log;
  manager.AddModeFile(ZString(far.c_str()));
  EXPECT_EQ(manager.GetModeCount(), 0);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("was not indexed: its path is longer than 99 bytes"), std::string::npos);
}

TEST_F(GameModeInterpreterTest, EveryCutOfAModeFileParsesOrFailsCleanly) {
  const std::string script =
      "GAMEMODE COMMONCODE\n" + Loop("Shared", "ADD 1 TO S") +
      "GAMEMODE Cut\nHIDDENID 7\nENG Cut_Mode\nREDCOMBOCOUNTER R\n"
      "DATABUFFER NUMS 1 2 -3 ENDBUFFER\nTEXTBUFFER LVLS a b ENDBUFFER\n"
      "PROGRAM02\n" +
      Loop("Main",
           "/ a comment / IF A BECOMESEQUALTO 3 THEN GOSUBLOOP Shared ENDIF\n"
           "WHILE B ISLESSTHAN 2 DO ADD 1 TO B ENDWHILE\n"
           "ONMESSAGE TIMER1 DO FRENCH STOPMESSAGE RANDOMISE C FROM 1 TO 6 ENDRESPONSE\n"
           "ONCOUNTERUPDATE R DO SETPARAMETER POSITION 1.5 A -2 0 ENDRESPONSE\n"
           "SETPARAMETER TEXT Hi_there SETPARAMETER BUFFERNAME LVLS\n"
           "READFROMBUFFER NUMS INTO D RESETBUFFER NUMS LOGINT D\n"
           "IF D ISEQUALTO 9 THEN GOTOLOOP Next ENDIF") +
      "PROGRAM13\n" + Loop("Next", "SUBTRACT 1 FROM A CONVERTTOTEXT A SENDMESSAGE TIMER9") +
      "ENDFILE\n";
  ASSERT_EQ(Load(script), S_OK) << ErrorFile();
  ASSERT_EQ(manager.GetParsedModeCount(), 1);
  manager.Clear();
  const size_t arena = GetGameModeArenaLiveBytes();
  ZuvLogCapture quiet;
  for (size_t length = 0; length < script.size(); ++length) {
    const HRESULT hr = Load(script.substr(0, length));
    EXPECT_TRUE(hr == S_OK || hr == E_FAIL) << length;
    if (hr == S_OK) {
      // Only a cut in ENDFILE's own letters can still parse: "ENDF" reads
      // as nothing, so at most the text before ENDFILE's last letters.
      EXPECT_GE(length, script.size() - 8) << length;
      logic->StartRound(manager, "Cut");
      logic->Frame();
    }
    manager.Clear();
    EXPECT_EQ(GetGameModeArenaLiveBytes(), arena) << length;
  }
}

}  // namespace
