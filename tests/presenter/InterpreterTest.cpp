// The script interpreter: duplicate ids, INTERPRET and what it keeps and
// resets, the removal list, a script that cannot be opened, an INTERPRET
// sent by a start-up section, and the load timer.
#include <gtest/gtest.h>

#include "CRPKey.h"
#include "ScriptFileTestSupport.h"
#include "win/winmm.h"

namespace {

class InterpreterTest : public CScriptFileTest {};

TEST_F(InterpreterTest, ATakenIdKeepsTheFirstObject) {
  ASSERT_TRUE(Load("[Object first]\ntype= Key\nname= 5\nKey= 'a\n[Object second]\ntype= Key\nname= 5\nKey= 'b\n"
                   "[Object nameless]\ntype= Key\n"));
  auto* key = dynamic_cast<CRPKey*>(Object(5));
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->m_key, 'a');
  ASSERT_NE(m_registry.KindList(kKindKey), nullptr);
  EXPECT_EQ(m_registry.KindList(kKindKey)->GetCount(), 1u) << "the second one and the one without a name (id 0)";
  EXPECT_EQ(Object(0), m_system);
}

TEST_F(InterpreterTest, InterpretKeepsTheObjectsAndDropsTheWaits) {
  ASSERT_TRUE(Load("[Variables]\nRuns= 0\n[Object first]\ntype= Key\nname= 5\n"
                   "[Action 0]\nname= 0\noperation= Runs \"Runs+1\"\nwaitMS= 100000\noperation= Runs \"100\"\n"));
  RunActionZero();
  Ticks(3);
  EXPECT_EQ(IntOf("Runs"), 1);
  EXPECT_EQ(m_manager->WaitingCount(), 1u);

  Put("next.rps", "[Object second]\ntype= Timer\nname= 6\n");
  CRPObject::SendMsg(kMsgInterpret, 1, nullptr, kIdInterpreter, CReceiverGroup::TopLevel(), false,
                     RPValue::MakeText("Q:\\next.rps"));
  Tick();
  EXPECT_NE(Object(5), nullptr);
  EXPECT_NE(Object(6), nullptr);
  EXPECT_EQ(m_manager->WaitingCount(), 0u);
  EXPECT_EQ(TextOf("ScriptName"), "Q:\\next.rps");
  // Action 0 runs again at the next tick.
  Ticks(2);
  EXPECT_EQ(IntOf("Runs"), 2);
}

TEST_F(InterpreterTest, RemovedVariablesStayUntilTheNextLoadAndMissingScriptsKeepTheCurrentOne) {
  ASSERT_TRUE(Load("[Variables]\nGone= 1\nKept= 2\n"));
  m_interpreter->RemoveScriptVariableLater("Gone");
  EXPECT_EQ(IntOf("Gone"), 1);
  EXPECT_FALSE(m_interpreter->LoadScript("Q:\\missing.rps"));
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], "Opening script error: Q:\\missing.rps");
  EXPECT_EQ(m_sink.boxes[0].caption, "Script Error");
  EXPECT_EQ(IntOf("Gone"), 1) << "the current script stays in force with its variables";
  EXPECT_EQ(IntOf("Kept"), 2);
  EXPECT_TRUE(ExitCodes().empty());
  Put("next.rps", "[Variables]\nNext= 1\n");
  EXPECT_TRUE(m_interpreter->LoadScript("Q:\\next.rps"));
  EXPECT_EQ(Globals().Find("Gone"), -1) << "gone with the next script that loads";
  EXPECT_EQ(IntOf("Kept"), 2);
  EXPECT_EQ(IntOf("Next"), 1);
}

// An action 0 that INTERPRETs a name that cannot be opened, once or twice:
// a box for each, and the current script goes on as it was: its action 0 is
// not run again, the wait that follows the INTERPRETs ends and the rest of
// the action runs, "ScriptName" still names it. A script that opens after
// that loads as ever.
TEST_F(InterpreterTest, AnInterpretOfAMissingScriptLeavesTheCurrentOneRunning) {
  for (const int count : {1, 2}) {
    SCOPED_TRACE(count);
    m_sink.boxes.clear();
    m_manager->ResetActions();  // as DELETEALLACTIONS: the script's action 0 comes anew
    std::string interprets;
    for (int i = 0; i < count; ++i) interprets += "message= INTERPRET 16382 N { \"Q:\\MISSING.RPS\" }\n";
    ASSERT_TRUE(Load("[Variables]\nRuns= 0\nDone= 0\n[Action 0]\nname= 0\noperation= Runs \"Runs+1\"\n" +
                     interprets + "waitMS= 50\noperation= Done \"Done+1\"\n"));
    Globals().SetVal("Runs", "0", nullptr);
    Globals().SetVal("Done", "0", nullptr);
    RunActionZero();
    Ticks(20);
    EXPECT_EQ(IntOf("Runs"), 1);
    EXPECT_EQ(IntOf("Done"), 1) << "the wait after the INTERPRETs ended";
    EXPECT_EQ(BoxTexts(), std::vector<std::string>(count, "Opening script error: Q:\\MISSING.RPS"));
    EXPECT_EQ(TextOf("ScriptName"), "Q:\\test.rps");
    EXPECT_EQ(m_interpreter->ScriptName(), "Q:\\test.rps");
    EXPECT_EQ(m_manager->RunningCount(), 0u);
    EXPECT_EQ(m_registry.QueuedCount(), 0u);
    EXPECT_TRUE(ExitCodes().empty());
  }
  Put("next.rps", "[Variables]\nNext= 1\n");
  CRPObject::SendMsg(kMsgInterpret, 1, nullptr, kIdInterpreter, CReceiverGroup::TopLevel(), false,
                     RPValue::MakeText("Q:\\next.rps"));
  Ticks(3);
  EXPECT_EQ(IntOf("Next"), 1);
  EXPECT_EQ(TextOf("ScriptName"), "Q:\\next.rps");
  EXPECT_EQ(IntOf("Runs"), 2) << "action 0, the current one, ran after the load";
}

TEST_F(InterpreterTest, InterpretFromAStartupSectionWaitsForTheLoadToEnd) {
  Put("other.rps", "[Variables]\nOther= 7\n");
  ASSERT_TRUE(Load("[Object k]\ntype= Key\nname= 5\n[Startup]\nINTERPRET 16382 N { \"Q:\\other.rps\" }\n"
                   "[Variables]\nAfterStartup= 1\n"));
  EXPECT_EQ(IntOf("AfterStartup"), 1);
  EXPECT_EQ(Globals().Find("Other"), -1);
  EXPECT_EQ(TextOf("ScriptName"), "Q:\\test.rps");
  Tick();
  EXPECT_EQ(IntOf("Other"), 7);
  EXPECT_EQ(TextOf("ScriptName"), "Q:\\other.rps");
}

// A sound object: counts its updates.
class CSoundProbe : public CRPObject {
 public:
  CSoundProbe() { m_kind = kKindPlayWave; }
  void Update() override { ++updates; }
  int updates = 0;
};

// Receives a start-up message during the load: notes whether the load timer
// runs and moves the clock on.
class CLoadProbe : public CRPObject {
 public:
  CLoadProbe(CScriptInterpretor* interpreter, zwin::ManualMmClock* clock) : m_interpreter(interpreter), m_clock(clock) {
    m_id = 7;
    m_kind = kKindZone;
  }
  void ReceiveMessage(const CMessageRecord& msg) override {
    if (msg.m_id != kMsgActivate) return;
    timerRan = m_interpreter->LoadTimerRunning();
    m_clock->Advance(100);
  }
  bool timerRan = false;

 private:
  CScriptInterpretor* m_interpreter;
  zwin::ManualMmClock* m_clock;
};

TEST_F(InterpreterTest, TheLoadTimerRunsOnlyWithMoreThanThreeObjectsOnTheUpdateList) {
  zwin::ManualMmClock clock(5000);
  zwin::SetMmClock(&clock);
  auto* probe = new CLoadProbe(m_interpreter, &clock);
  m_registry.RegisterTopLevel(probe);
  const char* script = "[Startup]\nACTIVATE 7 N\n[Variables]\nA= 1\nB= 2\n";

  // The system object, the manager and one sound: three nodes.
  auto* sound = new CSoundProbe();
  m_registry.RegisterTopLevel(sound);
  m_registry.AddToUpdateList(sound);
  ASSERT_TRUE(Load(script));
  EXPECT_FALSE(probe->timerRan);
  EXPECT_EQ(sound->updates, 0);

  // A fourth node: the timer runs, and the time that passed during the
  // start-up section updates the sound between two lines.
  auto* other = new CSoundProbe();
  m_registry.RegisterTopLevel(other);
  m_registry.AddToUpdateList(other);
  m_manager->ResetActions();
  ASSERT_TRUE(Load(script));
  EXPECT_TRUE(probe->timerRan);
  EXPECT_EQ(sound->updates, 1);
  EXPECT_FALSE(m_interpreter->LoadTimerRunning());
  zwin::SetMmClock(nullptr);
}

}  // namespace
