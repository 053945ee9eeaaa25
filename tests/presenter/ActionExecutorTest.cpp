// The action executor: each statement kind, suspension and resumption
// across ticks with a manual clock, calls and the call stack, blocking
// messages, the final action, and the commands that cancel runs.
#include <functional>

#include "ExecutorTestSupport.h"

namespace {
using Strings = std::vector<std::string>;

// The first tick after which the variable holds 1 (0: never within the ticks).
int TickWhenSet(CExecutorTest& t, const std::string& name, int maxTicks,
                const std::function<void(int)>& beforeTick = nullptr) {
  // beforeTick runs before the 40 ms tick, so a change it makes is seen by that tick's update. The
  // result is the 1-based tick number.
  for (int tick = 1; tick <= maxTicks; ++tick) {
    if (beforeTick) beforeTick(tick);
    t.Tick(40);
    if (t.IntOf(name) == 1) return tick;
  }
  return 0;
}

TEST_F(CExecutorTest, WaitsResumeAtTheUpdateTheirKindGives) {
  struct Case {
    const char* what;
    std::function<std::shared_ptr<CStatement>()> wait;
    std::function<void(CExecutorTest&, int)> beforeTick;
    int resumesAt;  // the tick whose update runs the statement after the wait
  };
  // A Wait(n) resumes at the update n after the one that started it. WaitMS(100) is reached only
  // when three further 40 ms ticks have passed after tick 1, so it resumes at tick 4.
  const Case cases[] = {
      {"wait 0: the next update", [] { return CStatement::Wait(0); }, nullptr, 1},
      {"wait 3: the fourth update", [] { return CStatement::Wait(3); }, nullptr, 4},
      {"waitMS 0: the next update", [] { return CStatement::WaitMS(0); }, nullptr, 1},
      {"waitMS 100 at 40 ms a tick", [] { return CStatement::WaitMS(100); }, nullptr, 4},
      {"a blocking message nobody takes: two updates",
       [] { return Msg("SETPOSITION", CTokenList{"1", "2"}, 77); }, nullptr, 2},
      {"waitC on a flag set before tick 3", [] { return CStatement::WaitC("flag"); },
       [](CExecutorTest& t, int tick) {
         // Setting the flag before tick 3 lets tick 3's update see it, so the wait ends there.
         if (tick == 3) t.Globals().SetVal("flag", "1", nullptr);
       },
       3},
      {"waitC already true does not suspend", [] { return CStatement::WaitC("1"); }, nullptr, 1},
      {"waitC tests the whole value: 65536 is true", [] { return CStatement::WaitC("65536"); }, nullptr, 1},
      {"wait does nothing after DISABLEWAIT", [] { return CStatement::Wait(3); },
       [](CExecutorTest& t, int tick) {
         // Turning waits off before the first update makes Wait(3) return at once.
         if (tick == 1) t.m_manager->SetUpdateWaits(false);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture is shared by every case, so each variable is defined and also reset. Waits are
    // turned on again because the last case turns them off. The action list is cleared so that
    // Define(1) starts from nothing.
    Int("done", 0);
    Int("flag", 0);
    Globals().SetVal("done", "0", nullptr);
    Globals().SetVal("flag", "0", nullptr);
    m_manager->SetUpdateWaits(true);
    m_manager->Actions().Clear();
    Define(1, {c.wait(), Op("done", "1")});
    Request(1);
    auto before = [&](int tick) {
      if (c.beforeTick) c.beforeTick(*this, tick);
    };
    // Eight ticks bound the search; 0 would mean the wait never ended.
    EXPECT_EQ(TickWhenSet(*this, "done", 8, before), c.resumesAt);
    EXPECT_EQ(m_manager->RunningCount(), 0u);
    EXPECT_EQ(m_manager->WaitingCount(), 0u);
  }
}

TEST_F(CExecutorTest, ABlockingMessageWaitsUntilEveryReceiverIsDone) {
  // The probe blocks on whatever it receives, holding the blocking message unfinished until
  // Unblock.
  CProbe* worker = AddProbe("worker", 5);
  worker->m_onReceive = [worker](const CMessageRecord& msg) { worker->Block(msg); };
  Int("done", 0);
  Define(1, {Msg("SETPOSITION", CTokenList{"1", "2"}, 5), Op("done", "1")});
  Request(1);
  Ticks(5);
  EXPECT_EQ(IntOf("done"), 0) << "the receiver still works on the message";
  worker->Unblock();
  // A single update after Unblock is enough for the sender to go on.
  Tick();
  EXPECT_EQ(IntOf("done"), 1);
}

TEST_F(CExecutorTest, CallsRunAtOnceAndASuspendedCalleeHoldsItsCallers) {
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) Int(name, 0);
  // The call runs action 2 at once, so c is 1 + 2 = 3 within the first update.
  Define(1, {Op("a", "1"), CStatement::Call(2), Op("c", "a+b")});
  Define(2, {Op("b", "2")});
  // 3 calls 4 calls 5, which waits: 4 and 3 go on only when 5 has ended.
  Define(3, {CStatement::Call(4), Op("d", "1")});
  Define(4, {CStatement::Call(5), Op("e", "1")});
  Define(5, {CStatement::Wait(1), Op("f", "1")});

  Request(1);
  Request(3);
  Tick();
  EXPECT_EQ(IntOf("c"), 3) << "the callee ran before the caller's next statement";
  EXPECT_EQ(IntOf("f") + IntOf("e") + IntOf("d"), 0);
  // Action 5 is suspended in its wait, and each caller counts as a suspended run while it waits
  // for its callee.
  EXPECT_EQ(m_manager->RunningCount(), 3u) << "3, 4 and 5 are suspended";
  // Wait(1) ends at this update. Action 5 finishes, then 4 and 3 finish after it in turn.
  Tick();
  EXPECT_EQ(IntOf("d"), 1) << "the resumed callee ended, and its callers went on in the same update";
  EXPECT_EQ(IntOf("e"), 1);
  EXPECT_EQ(IntOf("f"), 1);
  EXPECT_EQ(m_manager->RunningCount(), 0u);
  EXPECT_EQ(m_manager->CallDepth(), 0u);
}

TEST_F(CExecutorTest, ACallChainDeeperThan150StopsWithStackOverflow) {
  struct Case {
    const char* what;
    int calls;
    bool selfRecursive;
    bool overflows;
  };
  // Actions 1 to calls each call the next, and the last one sets deep. So 150 calls nest 150 deep
  // and still pass, while 151 overflow.
  for (const Case& c : {Case{"150 calls", 150, false, false}, Case{"151 calls", 151, false, true},
                        Case{"an action that calls itself", 0, true, true}}) {
    SCOPED_TRACE(c.what);
    m_sink.boxes.clear();
    m_terminator.exitCodes.clear();
    // Installing the terminator again forgets a quit recorded by an earlier case, as the
    // drop-all-runs test also relies on.
    CRPErrorManager::SetTerminator(&m_terminator);
    m_manager->Actions().Clear();
    Int("deep", 0);
    Globals().SetVal("deep", "0", nullptr);
    if (c.selfRecursive) {
      Define(1, {CStatement::Call(1)});
    } else {
      for (int k = 1; k <= c.calls; ++k) Define(k, {CStatement::Call(k + 1)});
      Define(c.calls + 1, {Op("deep", "1")});
    }
    Request(1);
    Tick();
    if (c.overflows) {
      EXPECT_EQ(BoxTexts(), Strings{"Stack Overflow"});
      // An overflow ends the process with exit code 1, and the innermost action never runs.
      EXPECT_EQ(m_terminator.exitCodes, std::vector<int32_t>{1});
      EXPECT_EQ(IntOf("deep"), 0);
    } else {
      EXPECT_TRUE(m_sink.boxes.empty());
      EXPECT_EQ(IntOf("deep"), 1);
      EXPECT_EQ(m_manager->CallDepth(), 0u);
    }
  }
}

TEST_F(CExecutorTest, TestsRunTheirThenOrElseActionAsACall) {
  CProbe* on = AddProbe("on", 5);
  CProbe* off = AddProbe("off", 6);
  on->m_status = 1;
  off->m_status = 0;
  Text("s", "Hello");
  Text("r", "");
  Int("after", 0);
  Define(10, {Op("r", "then")});
  Define(11, {Op("r", "else")});

  auto expression = [](const char* text) {
    CTestRecord t;
    t.first = text;
    return t;
  };
  auto object = [](int16_t id) {
    CTestRecord t;
    t.type = TestType::ObjectState;
    t.objectId = id;
    t.group = CTestRecord::Group::TopLevel;
    return t;
  };
  auto text = [](TestType type, const char* second) {
    CTestRecord t;
    t.type = type;
    t.first = "s";
    t.second = second;
    return t;
  };
  struct Case {
    const char* what;
    CTestRecord test;
    int32_t thenAction;
    const char* result;
    const char* box;
  };
  // "Object not found" goes with the else branch for the absent id 9. A then-action of 0 runs
  // nothing, so r keeps "".
  const Case cases[] = {
      {"an expression that is true", expression("2 > 1"), 10, "then", nullptr},
      {"an expression that is 0", expression("0"), 10, "else", nullptr},
      {"the whole value counts: 65536 is true", expression("65536"), 10, "then", nullptr},
      {"an object whose status is 1", object(5), 10, "then", nullptr},
      {"an object whose status is 0", object(6), 10, "else", nullptr},
      {"a missing object is false", object(9), 10, "else", "Object not found"},
      {"texts ignoring case", text(TestType::TextNoCase, "hello"), 10, "then", nullptr},
      {"texts compared exactly", text(TestType::TextExact, "hello"), 10, "else", nullptr},
      {"a true test without then-action goes on", expression("1"), 0, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_sink.boxes.clear();
    Globals().SetVal("r", "none", nullptr);
    Globals().SetVal("r", "", nullptr);
    Globals().SetVal("after", "0", nullptr);
    CTestRecord test = c.test;
    // Only the then-action varies between cases; the else-action is always 11.
    test.thenAction = c.thenAction;
    test.elseAction = 11;
    m_manager->Actions().Clear();
    Define(10, {Op("r", "then")});
    Define(11, {Op("r", "else")});
    Define(1, {CStatement::Test(test), Op("after", "1")});
    Request(1);
    Tick();
    EXPECT_EQ(TextOf("r"), c.result);
    // The statement after the test runs in the same update, so the branch behaves as an immediate
    // call.
    EXPECT_EQ(IntOf("after"), 1);
    EXPECT_EQ(BoxTexts(), c.box ? Strings{c.box} : Strings{});
  }
}

TEST_F(CExecutorTest, ASwitchRunsTheEntryItsSelectorNames) {
  Int("ran", -1);
  // The selector indexes {20, 0, 22} from 0. "2" gives 22 and "0" gives 20. "1" hits the 0 entry,
  // so no action runs. "3" and "-1" fall outside the list. "65538" is 65536 + 2, yet it runs
  // nothing, so the full value is used and not just its low 16 bits.
  for (auto [selector, expected] : std::vector<std::pair<const char*, int>>{
           {"2", 22}, {"0", 20}, {"3", -1}, {"-1", -1}, {"65538", -1}, {"1", -1}}) {
    SCOPED_TRACE(selector);
    Globals().SetVal("ran", "-1", nullptr);
    m_manager->Actions().Clear();
    Define(20, {Op("ran", "20")});
    Define(22, {Op("ran", "22")});
    // Entry 1 is 0: no action.
    Define(1, {CStatement::Switch(selector, {20, 0, 22})});
    Request(1);
    Tick();
    EXPECT_EQ(IntOf("ran"), expected);
  }
}

TEST_F(CExecutorTest, AWhileLoopPausesTwoUpdatesPerRoundAndNeverHoldsTheTick) {
  Int("i", 0);
  Int("done", 0);
  Define(1, {CStatement::While("i<3", 2), Op("done", "1")});
  Define(2, {Op("i", "i+1")});
  Request(1);
  std::vector<int32_t> rounds;
  for (int tick = 1; tick <= 7; ++tick) {
    Tick();
    rounds.push_back(IntOf("i") * 10 + IntOf("done"));
  }
  // The body raises i at ticks 1, 2 and 4, pausing on ticks 3 and 5. At tick 6 the condition i<3
  // is false and done is set.
  EXPECT_EQ(rounds, (std::vector<int32_t>{10, 20, 20, 30, 30, 31, 31}));
  EXPECT_EQ(m_manager->RunningCount(), 0u);

  // A condition that stays true: every tick returns; after the first round
  // (whose pause began during the delivery) the body runs every other tick.
  Int("n", 0);
  Define(3, {CStatement::While("1", 4)});
  Define(4, {Op("n", "n+1")});
  Request(3);
  Ticks(20);
  // The body runs at ticks 1 and 2, then at every even tick from 4 to 20: 2 + 9 = 11.
  EXPECT_EQ(IntOf("n"), 11);
}

TEST_F(CExecutorTest, OperationsAssignIntegersByExpressionAndTextsByTheTextRule) {
  Int("n", 0);
  Int("num", 5);
  Text("src", "abc");
  Text("s", "old");
  Globals().Insert(CVarEntry::MakeTextArray("arr", {"a", "b"}));
  Text("a", "foo");
  Text("b", "bar");
  // Brk("n+1") evaluates without storing anything. Appending to the integer n leaves it at 2*3+1 =
  // 7.
  Define(1, {Op("n", "2*3+1"), Op("s", "num"), CStatement::Append("a", "b"), CStatement::Brk("n+1"),
             CStatement::Brk(), Op("arr[1]", "src"), CStatement::Append("n", "b")});
  Request(1);
  Tick();
  EXPECT_EQ(IntOf("n"), 7) << "an integer reads its value as an expression; appending to it does nothing";
  EXPECT_EQ(m_manager->RunningCount(), 0u) << "brk evaluates and goes on";
  EXPECT_EQ(TextOf("s"), "old") << "a value naming an integer leaves a text unchanged";
  EXPECT_EQ(TextOf("a"), "foobar");
  EXPECT_EQ(TextOf("arr[1]"), "abc") << "a text-array element takes the named text";

  Define(2, {Op("s", "src"), Op("n", "n+1")});
  Globals().Insert(CVarEntry::MakeText("ref", "src"));
  // ref holds the text "src", so s receives "src" itself and not the "abc" that src holds.
  Define(3, {Op("s", "ref")});
  Request(2);
  Tick();
  EXPECT_EQ(TextOf("s"), "abc");
  EXPECT_EQ(IntOf("n"), 8);
  Request(3);
  Tick();
  EXPECT_EQ(TextOf("s"), "src") << "the value is resolved once, not through a chain of names";
}

TEST_F(CExecutorTest, AnOperationOnAMissingVariableEndsTheProcess) {
  Define(1, {Op("nope", "1")});
  Request(1);
  Tick();
  // The warning box comes first, then the not-found box, and the process ends with code 1.
  EXPECT_EQ(BoxTexts(), (Strings{"Warning: nope is undefined", "Variable nope not found"}));
  EXPECT_EQ(m_terminator.exitCodes, std::vector<int32_t>{1});
}

TEST_F(CExecutorTest, AnOperationAfterAFilteredMessageWaitsForTheDelivery) {
  CProbe* probe = AddProbe("probe", 5);
  (void)probe;
  Int("x", 0);
  auto filtered = Msg("SWITCHSTATUS", std::nullopt, 5);
  // The filter is checked at delivery and not at sending, so the operation after the message must
  // wait until the message has been delivered.
  filtered->GetMessage()->Record().m_filter = "x==0";
  Define(1, {filtered, Op("x", "1")});
  Request(1);
  Tick();
  EXPECT_EQ(IntOf("x"), 0) << "the assignment waits";
  EXPECT_TRUE(m_manager->FilterPending());
  Tick();
  // The probe received the message, so the filter read x as 0, before the assignment.
  EXPECT_EQ(m_arrivals, (std::vector<CArrival>{{"probe", kMsgSwitchStatus, 2}}))
      << "the filter saw the old value";
  EXPECT_EQ(IntOf("x"), 1) << "assigned at the update after the delivery";
}

TEST_F(CExecutorTest, TheFinalActionFlushesKillsAndPrunesAndASecondOneIsRefused) {
  CProbe* plain = AddProbe("plain", 5);
  CProbe* locked = AddProbe("locked", 6);
  CProbe* shielded = AddProbe("shielded", 7);
  locked->m_locked = true;
  shielded->m_shielded = true;
  const CRPObjectRef plainRef(plain);
  for (const char* name : {"done", "never", "other"}) Int(name, 0);
  Define(3, {CStatement::Wait(100), Op("never", "1")});
  // Sending KILLALLOBJECTS to the script manager makes action 9 the final action. Its Wait(2)
  // shows that the final action itself still runs on afterwards.
  Define(9, {Msg("KILLALLOBJECTS", std::nullopt, kIdScriptManager), CStatement::Wait(2), Op("done", "1")});
  Define(8, {Op("other", "1"), Msg("KILLALLOBJECTS", std::nullopt, kIdScriptManager)});

  Request(3);
  Tick();
  Request(9);
  // Queued behind the request: the final action's flush delivers it first.
  CRPObject::SendMsg(100, kIdInterpreter, nullptr, 5, CReceiverGroup::TopLevel(), false);
  Tick();
  EXPECT_EQ(m_arrivals, (std::vector<CArrival>{{"plain", 100, 2}}));
  EXPECT_EQ(m_manager->FinalAction(), 9);

  Request(8);
  Ticks(6);
  EXPECT_EQ(plainRef.Get(), nullptr) << "killed";
  // Locked and shielded objects survive KILLALLOBJECTS; only the plain probe is removed.
  EXPECT_EQ(m_registry.GetObjectById(6, nullptr), locked);
  EXPECT_EQ(m_registry.GetObjectById(7, nullptr), shielded);
  EXPECT_EQ(IntOf("done"), 1);
  EXPECT_EQ(IntOf("other"), 0) << "a second final action is refused";
  EXPECT_EQ(m_manager->FinalAction(), 9);
  Ticks(100);
  // Action 3's 100-tick wait was pruned when the final action took over.
  EXPECT_EQ(IntOf("never"), 0) << "other runs were pruned";
  EXPECT_EQ(m_manager->RunningCount(), 0u);

  // Clearing the final action lets action 8 become the final action at its next request.
  m_manager->ClearFinalAction();
  Request(8);
  Tick();
  EXPECT_EQ(IntOf("other"), 1) << "a new script may have its own final action";
}

TEST_F(CExecutorTest, AFinalActionKeepsTheRunsItCalls) {
  Int("done", 0);
  Define(9, {Msg("KILLALLOBJECTS", std::nullopt, kIdScriptManager), CStatement::Call(4), Op("done", "1")});
  // Action 9 waits through action 4's Wait(3) and then sets done, so a called run is not pruned.
  Define(4, {CStatement::Wait(3)});
  Request(9);
  Ticks(10);
  EXPECT_EQ(IntOf("done"), 1) << "the called action survived the pruning and its caller went on";
}

TEST_F(CExecutorTest, AFlushGivesUpOnAQueueThatNeverEmpties) {
  // An object that answers every message with another one to itself.
  CProbe* chatter = AddProbe("chatter", 5);
  int received = 0;
  chatter->m_onReceive = [&received](const CMessageRecord&) {
    ++received;
    CRPObject::SendMsg(100, 5, nullptr, 5, CReceiverGroup::TopLevel(), false);
  };
  // Locking keeps chatter alive through KILLALLOBJECTS, so it keeps refilling the queue.
  chatter->m_locked = true;
  CRPObject::SendMsg(100, 5, nullptr, 5, CReceiverGroup::TopLevel(), false);
  Int("done", 0);
  Define(9, {Msg("KILLALLOBJECTS", std::nullopt, kIdScriptManager), Op("done", "1")});
  Request(9);
  Tick();
  // One message comes from the regular batch, then one for each tick the flush tries before giving
  // up.
  EXPECT_EQ(received, CScriptManager::kMaxFlushTicks + 1) << "the batch, then the flush's ticks";
  EXPECT_EQ(BoxTexts(), Strings{"Flush: the message queue does not empty"});
  EXPECT_TRUE(m_terminator.exitCodes.empty()) << "the program goes on";
  Ticks(3);
  EXPECT_EQ(IntOf("done"), 1);
}

TEST_F(CExecutorTest, CommandsCancelRunsWithoutResumingThem) {
  struct Case {
    const char* what;
    std::function<std::shared_ptr<CStatement>()> command;
    bool cancelled;
  };
  const Case cases[] = {
      {"STOP_ACTION of the waiting action", [] { return Msg("STOP_ACTION", CTokenList{"2"}, 1); }, true},
      {"STOP_ACTION of another action", [] { return Msg("STOP_ACTION", CTokenList{"5"}, 1); }, false},
      {"FLUSH of no object cancels every run", [] { return Msg("FLUSH", CTokenList{"99", "N"}, 1); }, true},
      {"FLUSH with a group path that names nothing", [] { return Msg("FLUSH", CTokenList{"99", "42"}, 1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Int("x", 0);
    Globals().SetVal("x", "0", nullptr);
    m_manager->Actions().Clear();
    Define(2, {CStatement::Wait(3), Op("x", "1")});
    // Action 5 exists but has no run, so stopping it leaves action 2 untouched.
    Define(5, {});
    Define(3, {c.command()});
    Request(2);
    Tick();
    Request(3);
    // Enough ticks for action 2's Wait(3) to end if it was not cancelled.
    Ticks(6);
    EXPECT_EQ(IntOf("x"), c.cancelled ? 0 : 1);
    EXPECT_EQ(m_manager->RunningCount(), 0u);
  }
}

TEST_F(CExecutorTest, ARunWhoseActionWasDeletedIsDroppedWhenItResumes) {
  Int("x", 0);
  Define(2, {CStatement::Wait(5), Op("x", "1")});
  Define(3, {Msg("DELETEALLACTIONS", std::nullopt, 1)});
  Request(2);
  Tick();
  Request(3);
  Ticks(2);
  // DELETEALLACTIONS removes every action except action 0.
  ASSERT_EQ(m_manager->Actions().Size(), 1u) << "only action 0 is left";
  // The script defines action 2 again: the old run must not resume in it.
  Define(2, {Op("x", "2"), Op("x", "3")});
  Ticks(6);
  // The old run of action 2 is dropped rather than resumed in the new definition, so x stays 0.
  EXPECT_EQ(IntOf("x"), 0);
  EXPECT_TRUE(m_sink.boxes.empty()) << "no \"Action not found\"";
  EXPECT_EQ(m_manager->RunningCount(), 0u);
  ASSERT_TRUE(m_manager->FindAction(0, nullptr));
  EXPECT_EQ(m_manager->Actions().Size(), 2u) << "action 0 came back";
}

// A host that goes on after a quit drops every run: the one still
// waiting, and those the quit cut short as the waits of one update resumed
// them, which no wait list holds any more. None runs again.
TEST_F(CExecutorTest, DropAllRunsEndsWaitingRunsAndThoseAQuitCutShort) {
  Int("x", 0);
  // Action 2's call to the undefined action 99 raises the quit. Action 3's run is cut short after
  // its wait resumed, and action 4 is still waiting.
  Define(2, {CStatement::Wait(1), CStatement::Call(99), Op("x", "2")});
  Define(3, {CStatement::Wait(1), Op("x", "3")});
  Define(4, {CStatement::Wait(1000), Op("x", "4")});
  for (int32_t action : {2, 3, 4}) Request(action);
  Ticks(3);
  ASSERT_EQ(BoxTexts(), Strings{"Action not found (99,0)"});
  // Three runs remain, but only action 4 is on a wait list.
  ASSERT_EQ(m_manager->RunningCount(), 3u);
  ASSERT_EQ(m_manager->WaitingCount(), 1u);
  m_manager->DropAllRuns();
  EXPECT_EQ(m_manager->RunningCount(), 0u);
  EXPECT_EQ(m_manager->WaitingCount(), 0u);
  EXPECT_EQ(m_manager->CallDepth(), 0u);
  CRPErrorManager::SetTerminator(&m_terminator);  // the quit is forgotten
  // With the quit forgotten, ten more updates still resume nothing.
  Ticks(10);
  EXPECT_EQ(IntOf("x"), 0);
  EXPECT_EQ(m_manager->RunningCount(), 0u);
}

TEST_F(CExecutorTest, AnUnknownActionStopsTheProgram) {
  Request(77);
  Tick();
  EXPECT_EQ(BoxTexts(), Strings{"Action not found (77,0)"});
  // The error box carries the caption "Erreur".
  EXPECT_EQ(m_sink.boxes[0].caption, "Erreur");
  EXPECT_EQ(m_terminator.exitCodes, std::vector<int32_t>{1});
}

TEST_F(CExecutorTest, ProgramWideCommandsOfTheManager) {
  Define(1, {Msg("DISABLEINITONCALL", std::nullopt, 1), Msg("DISABLEWAIT", std::nullopt, 1),
             Msg("STRICTVARNAME", std::nullopt, 1), Msg("EXIT", std::nullopt, 1)});
  Request(1);
  Ticks(2);
  EXPECT_EQ(CRPInstancGrp::DefaultInitOnCall(), 0);
  EXPECT_FALSE(m_manager->UpdateWaits());
  EXPECT_TRUE(CGenArray::StrictNames());
  // EXIT posts WM_DESTROY instead of recording an exit code.
  EXPECT_EQ(m_terminator.destroysPosted, 1) << "EXIT posts WM_DESTROY";
  EXPECT_TRUE(m_terminator.exitCodes.empty());
}

TEST_F(CExecutorTest, KillRemovesTheObjectAndEveryMessageQueuedForIt) {
  CProbe* victim = AddProbe("victim", 5);
  AddProbe("witness", 6);
  const CRPObjectRef ref(victim);
  Define(1, {Msg("KILL", CTokenList{"5", "N"}, 1), Msg("SWITCHSTATUS", std::nullopt, 5),
             Msg("SWITCHSTATUS", std::nullopt, 6)});
  Request(1);
  Tick();
  // Queued after the kill, with the victim as its second argument. The witness never receives it,
  // so queued messages involving the killed object are discarded, as is the SWITCHSTATUS addressed
  // to it.
  CRPObject::SendMsg(100, 5, nullptr, 6, CReceiverGroup::TopLevel(), false);  // from the victim
  Tick();
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(m_registry.GetObjectById(5, nullptr), nullptr);
  EXPECT_EQ(m_arrivals, (std::vector<CArrival>{{"witness", kMsgSwitchStatus, 2}}));
}
}  // namespace
