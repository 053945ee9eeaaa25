// Script files: one fixture that uses every section kind, the parse errors
// with their boxes and exit codes, binary parameter lists, includes and
// group definitions written twice.
#include <gtest/gtest.h>

#include "CParamList.h"
#include "CRPKey.h"
#include "CRPTimer.h"
#include "CRPZone.h"
#include "ScriptFileTestSupport.h"
#include "ValueTypes.h"

namespace {

// Script that the first two tests load as Q:\test.rps with CR LF line ends; the text after [End]
// is never read, and its [Include] names second.rps, which both tests write first with Put.
const char* const kFullScript =
    "; Every section kind once.\r\n"
    "[Text macros]\r\n"
    "TIMERTYPE= Timer #\r\n"
    "[Variables]\r\n"
    "Count= 5\r\n"
    "Started= 0\r\n"
    "Title= \"Two  words\"\r\n"
    "Dice= %6\r\n"
    "Board[3]= [AL 7\r\n"
    "Names[2]= [A\" \"n\"\r\n"
    "Picks[4]= [L 1 2 3 ]\r\n"
    "Labels[2]= [\" \"a\" \"b c\" ]\r\n"
    "[Include]\r\n"
    "Q:\\second.rps\r\n"
    "[Group box]\r\n"
    "name= 16385\r\n"
    "param= 2\r\n"
    "[Variables]\r\n"
    "Size= #0\r\n"
    "Label= #1 S\r\n"
    "[Object member]\r\n"
    "type= Timer\r\n"
    "name= 1\r\n"
    "Duration= #0\r\n"
    "Action= 16386\r\n"
    "[Action grow]\r\n"
    "name= 16386\r\n"
    "operation= Size \"Size+1\"\r\n"
    "[End of the group]\r\n"
    "[Object key]\r\n"
    "type= Key\r\n"
    "name= 10\r\n"
    "Key= 'a\r\n"
    "actD= 2\r\n"
    "actU= 3\r\n"
    "Shift= 1\r\n"
    "[Object timer]\r\n"
    "type= #TIMERTYPE\r\n"
    "name= 11\r\n"
    "Duration= 500\r\n"
    "Mode= TRUE\r\n"
    "Action= 2\r\n"
    "[Object late]\r\n"
    "type= Timer\r\n"
    "name= 30\r\n"
    "[Object box]\r\n"
    "type= GROUP 16385\r\n"
    "name= 12\r\n"
    "pos= 40 50\r\n"
    "param= { 7L \"seven\" }\r\n"
    "[Startup]\r\n"
    "SETVAR 10 N { \"Started\" \"1\" }\r\n"
    "[Action 0]\r\n"
    "name= 0\r\n"
    "message= TIMERON 11 N\r\n"
    "[Action 2]\r\n"
    "name= 2\r\n"
    "message= SETVAR 10 N { \"Count\" \"Count+1\" }\r\n"
    "call= 3\r\n"
    "test= Title \"two  WORDS\" ? 3 : 4\r\n"
    "test= \"Count>100\" ? : 4\r\n"
    "test= 12 N ? 3\r\n"
    "waitMS= 100\r\n"
    "wait= 2\r\n"
    "waitC= \"Count>0\"\r\n"
    "switch= Dice [L 3 4 ]\r\n"
    "brk= \"Count\"\r\n"
    "while= Count<0 3\r\n"
    "operation= Title + Title\r\n"
    "[Action 3]\r\n"
    "name= 3\r\n"
    "[Action 4]\r\n"
    "name= 4\r\n"
    "message= SETPOSITION 12 N { 1 2 }\r\n"
    "[End]\r\n"
    "this line is never read\r\n";

// Fixture with script files: Put writes a file, and Load parses a text under the name Q:\test.rps,
// or under the name given as its second argument.
class ScriptParserTest : public CScriptFileTest {};

TEST_F(ScriptParserTest, EverySectionKindOfTheFullFixture) {
  // The included file defines object 30 as a Key, and the main script's later [Object late] uses
  // the same id for a Timer.
  Put("second.rps", "[Object early]\ntype= Key\nname= 30\n");
  ASSERT_TRUE(Load(kFullScript));
  // Streams the first box into the failure message, so an unexpected parse error shows its text.
  EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
  EXPECT_TRUE(ExitCodes().empty());

  // Macros and variables.
  ASSERT_NE(ScriptMacros().Find("TIMERTYPE"), nullptr);
  // Count= 5 reads as an integer, and the quoted Title keeps both of its blanks.
  EXPECT_EQ(IntOf("Count"), 5);
  EXPECT_EQ(TextOf("Title"), "Two  words");
  // Dice= %6 gives a value that the test only bounds, from 0 to 6 inclusive.
  EXPECT_GE(IntOf("Dice"), 0);
  EXPECT_LE(IntOf("Dice"), 6);
  // Board[3]= [AL 7 fills every element with 7, so index 2 reads "7"; Names[2]= [A" "n" fills
  // every element with "n" in the same way.
  EXPECT_EQ(TextOf("Board[2]"), "7");
  EXPECT_EQ(TextOf("Names[1]"), "n");
  // Picks[4]= [L 1 2 3 ] lists three values for four elements: index 2 is 3, and the unlisted
  // index 3 reads "0".
  EXPECT_EQ(TextOf("Picks[2]"), "3");
  EXPECT_EQ(TextOf("Picks[3]"), "0");
  // The blank inside "b c" stays within one element of Labels.
  EXPECT_EQ(TextOf("Labels[1]"), "b c");
  // ScriptName holds the path that Load gave the script.
  EXPECT_EQ(TextOf("ScriptName"), "Q:\\test.rps");

  // The include was read before the next line: its object kept the id.
  EXPECT_NE(dynamic_cast<CRPKey*>(Object(30)), nullptr);

  // The group definition with its declarations, member and actions.
  CGroupDefinition* definition = m_registry.FindGroupDefinition(16385);
  // [Group box] is stored under its name= 16385, with param= 2 as its parameter count.
  ASSERT_NE(definition, nullptr);
  EXPECT_EQ(definition->m_paramCount, 2);
  ASSERT_NE(definition->m_declarations, nullptr);
  // Declarations are stored with a trailing !; Size, declared from #0, is expected at index 1, and
  // Label, declared #1 S, is a text.
  EXPECT_EQ(definition->m_declarations->Find("Size!"), 1);
  EXPECT_EQ(definition->m_declarations->GetEntry(definition->m_declarations->Find("Label!"))->Kind(), VarKind::Text);
  // The single [Object member] block; its Action= 16386 refers to the group's own [Action grow].
  ASSERT_EQ(definition->m_memberBlocks.size(), 1u);
  EXPECT_NE(definition->m_actions.Find(kFirstGroupAction), nullptr);
  EXPECT_NE(definition->m_actions.Find(16386), nullptr);

  // Objects with their fields.
  auto* key = dynamic_cast<CRPKey*>(Object(10));
  ASSERT_NE(key, nullptr);
  // Key= 'a reads as the character code of a, and actD and actU give the down and up actions.
  EXPECT_EQ(key->m_key, 'a');
  EXPECT_EQ(key->m_downAction, 2);
  EXPECT_EQ(key->m_upAction, 3);
  EXPECT_EQ(key->m_shift, 1);
  // No Control key is written in the section, so it stays -1.
  EXPECT_EQ(key->m_control, -1);
  // type= #TIMERTYPE expands the macro to Timer, so object 11 is a CRPTimer, and Mode= TRUE reads
  // as 1.
  auto* timer = dynamic_cast<CRPTimer*>(Object(11));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->m_duration, 500);
  EXPECT_EQ(timer->m_mode, 1);
  EXPECT_EQ(timer->m_action, 2);
  auto* box = dynamic_cast<CRPInstancGrp*>(Object(12));
  ASSERT_NE(box, nullptr);
  // pos= 40 50 sets the left and top edges; an instance written at the top level is not a
  // prototype.
  EXPECT_EQ(box->m_left, 40);
  EXPECT_EQ(box->m_top, 50);
  EXPECT_FALSE(box->IsPrototype());
  // Looked up in the instance, Size and Label read from its param= { 7L "seven" }: #0 gives 7 and
  // #1 gives "seven".
  EXPECT_EQ(GetValInt("Size", box).AsInt(), 7);
  EXPECT_EQ(GetValTxt("Label", box), "seven");

  // The start-up ran during the load and left action 0 as it was.
  EXPECT_EQ(IntOf("Started"), 1);
  // [Action 0] lists one message, yet the action counts two statements, with that TIMERON second.
  std::shared_ptr<CAction> action0 = m_manager->Actions().Find(0);
  ASSERT_EQ(action0->Count(), 2);
  EXPECT_EQ(action0->At(1)->GetMessage()->Record().m_id, 20);  // TIMERON

  // Action 2 holds its statements in order, with their numbers.
  std::shared_ptr<CAction> action2 = m_manager->Actions().Find(2);
  ASSERT_NE(action2, nullptr);
  // Twelve kinds, one for each line of [Action 2]; operation= Title + Title parses as Append.
  const StatementKind kinds[] = {StatementKind::Message, StatementKind::Call,   StatementKind::Test,
                                 StatementKind::Test,    StatementKind::Test,   StatementKind::WaitMS,
                                 StatementKind::Wait,    StatementKind::WaitC,  StatementKind::Switch,
                                 StatementKind::Brk,     StatementKind::While,  StatementKind::Append};
  ASSERT_EQ(action2->Count(), static_cast<int32_t>(std::size(kinds)));
  for (int32_t i = 0; i < action2->Count(); ++i) EXPECT_EQ(action2->At(i)->Kind(), kinds[i]) << i;
  // test= Title "two  WORDS" ? 3 : 4 compares texts ignoring case, keeps both blanks, and goes to
  // 3 when they match and to 4 otherwise.
  const CTestRecord& text = action2->At(2)->m_test;
  EXPECT_EQ(text.type, TestType::TextNoCase);
  EXPECT_EQ(text.second, "two  WORDS");
  EXPECT_EQ(text.thenAction, 3);
  EXPECT_EQ(text.elseAction, 4);
  // An empty then-branch, as in ? : 4, reads as action 0.
  EXPECT_EQ(action2->At(3)->m_test.thenAction, 0);
  EXPECT_EQ(action2->At(3)->m_test.elseAction, 4);
  // test= 12 N ? 3 tests the state of an object, and N selects the top-level group.
  EXPECT_EQ(action2->At(4)->m_test.type, TestType::ObjectState);
  EXPECT_EQ(action2->At(4)->m_test.group, CTestRecord::Group::TopLevel);
  // waitMS= 100 keeps its number, switch= Dice [L 3 4 ] keeps its action list, and while= Count<0
  // 3 keeps 3 as its action.
  EXPECT_EQ(action2->At(5)->m_number, 100);
  EXPECT_EQ(action2->At(8)->m_actions, (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(action2->At(10)->m_number, 3);
  // An action written without statements activates the manager.
  ASSERT_EQ(m_manager->Actions().Find(3)->Count(), 1);
}

TEST_F(ScriptParserTest, TheFixtureRuns) {
  // An empty include leaves object 30 as the main script's Timer.
  Put("second.rps", "");
  ASSERT_TRUE(Load(kFullScript));
  // Running action 0 sends TIMERON to timer 11 (Duration 500, Action 2); the ticks that follow let
  // the timer fire.
  RunActionZero();
  Ticks(80, 10);
  // The timer ran action 2, which raised Count once and appended the title.
  EXPECT_EQ(IntOf("Count"), 6);
  // Append joins Title to itself once: "Two  words" becomes "Two  wordsTwo  words".
  EXPECT_EQ(TextOf("Title"), "Two  wordsTwo  words");

  // The group's member takes its duration from the instance's parameter 0.
  auto* box = dynamic_cast<CRPInstancGrp*>(Object(12));
  ASSERT_NE(box, nullptr);
  // The instance's members are built from the definition before GetMember looks up member 1.
  box->EnsureMembers();
  auto* member = dynamic_cast<CRPTimer*>(box->GetMember(1));
  ASSERT_NE(member, nullptr);
  // Duration= #0 takes the instance's 7L, and Action= 16386 stays as it was written.
  EXPECT_EQ(member->m_duration, 7);
  EXPECT_EQ(member->m_action, 16386);
}

// One expected parse error: the script text, or null when the loop builds the script itself, and
// the expected first line of the box.
struct ErrorCase {
  const char* name;
  const char* script;
  const char* box;  // the first line of the box (or its whole text)
  // A fatal case must end with exit code 1; any other case shows its box and must not exit.
  bool fatal;
};

TEST_F(ScriptParserTest, ParseErrorsShowTheirTextAndEndWithANonZeroCode) {
  const ErrorCase cases[] = {
      {"type missing", "[Object x]\nname= 3\n", " Object type not specified at line 2 ", true},
      {"unknown type", "[Object x]\ntype= Nothing\n", " Unknown Object Nothing at line 2 ", true},
      {"unknown group", "[Object x]\ntype= GROUP 99\n", " Group unknown at line 2 ", true},
      {"action name", "[Action x]\ncall= 3\n", " Name of the action not specified at line 2 ", true},
      {"group name", "[Group x]\nparam= 1\n", " First: name of the group needed at line 2 ", true},
      {"group params", "[Group x]\nname= 16390\nDebugName= g\n", " Second: number of params needed at line 3 ", true},
      {"macro without #", "[Text macros]\nBAD no hash\n", " Unexpected end of line at line 2 ", true},
      {"size from a parameter", "[Variables]\nArr[?]= 5\n", " Variable Arr must be parametered at line 2 ", true},
      {"parameters missing", "[Group g]\nname= 16391\nparam= 1\n[End]\n[Object o]\ntype= GROUP 16391\nname= 5\n",
       " List of parameters missing at line 7 ", true},
      {"parameter count",
       "[Group g]\nname= 16392\nparam= 2\n[End]\n[Object o]\ntype= GROUP 16392\nname= 5\nparam= { 1L }\n",
       "Nb parameters error", true},
      {"unknown message", "[Action a]\nname= 4\nmessage= NOSUCH 1 N\n", " Message NOSUCH does not exist at line 3 ",
       true},
      {"no group word", "[Action a]\nname= 4\nmessage= ACTIVATE 1\n",
       " Missing group receiver of the message at line 3 ", true},
      {"empty braces", "[Action a]\nname= 4\nmessage= SETVAR 1 N { }\n", "Empty parameter list: SETVAR", true},
      {"test without text", "[Action a]\nname= 4\ntest= Count ? 3\n", " 2nd string missing in test at line 3 ", true},
      {"action 0 twice", "[Action a]\nname= 0\nmessage= EXIT 1 N\n[Action b]\nname= 0\n", "Action 0 already exists",
       true},
      {"start-up after action 0", "[Action a]\nname= 0\nmessage= EXIT 1 N\n[Startup]\nEXIT 1 N\n",
       "Action 0 already exists", true},
      {"groups nested too deep", nullptr, " Group definitions nested too deep at line 51 ", true},
      {"binary list past the end", nullptr, " Binary parameter list past the end of the script at line 7 ", true},
      // Shown, and the parse goes on.
      {"unknown field", "[Object k]\ntype= Key\nname= 3\nNoField= 1\n", " Field NoField not found at line 4 ", false},
      {"parameter without type", "[Object k]\ntype= Key\nname= 3\nparam= { 5 }\n",
       " Unknown type of parameter in list at line 4 ", false},
      {"text array without quote", "[Variables]\nArr[2]= [A\" abc\n", " Missing \" in a string value at line 2 ",
       false},
      {"unknown section", "[Nonsense]\nx= 1\n[Variables]\nY= 2\n", " Unknown section [Nonsense] at line 1 ", false},
      {"no header first", "name= 3\n[Variables]\nX= 1\n", " Section header expected at line 1 ", false},
      {"binary type 20", nullptr, " Unknown type of parameter at line 7 ", false},
  };
  // Only the first box of each case is checked, because a fatal case stops at its first error.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Reinstalling the terminator allows the next quit, and ResetActions drops earlier actions, so
    // that a left-over action 0 cannot raise "Action 0 already exists" in a later case.
    m_sink.boxes.clear();
    m_terminator.exitCodes.clear();
    CRPErrorManager::SetTerminator(&m_terminator);
    m_manager->ResetActions();
    if (std::string(c.name) == "groups nested too deep") {
      std::string nested;
      for (int i = 0; i < 20; ++i) nested += "[Group]\nname= " + std::to_string(17000 + i) + "\nparam= 0\n";
      Load(nested);
    } else if (c.script == nullptr) {
      // Binary scripts: a group instance whose parameter list follows its
      // parameter line (line 7).
      const bool truncated = std::string(c.box).find("past the end") != std::string::npos;
      const std::string list = truncated ? std::string("\x01\x00\x01\x00\xFF\x00\x00\x00" "ab", 10)
                                         : std::string("\x01\x00\x14\x00", 4);
      // The file is written as test.rpb, because with the binary flag LoadScript reads the .rpb of
      // the name it is given; the raw list comes straight after the bare param= line.
      Put("test.rpb", "[Group g]\r\nname= 16393\r\nparam= 0\r\n[End]\r\n[Object o]\r\ntype= GROUP 16393\r\n"
                      "param=\r\n" + list + "[Variables]\r\nAfter= 1\r\n");
      m_interpreter->SetBinary(true);
      m_interpreter->LoadScript("Q:\\test.rps");
      // Binary mode is switched off again so that the next case reads text.
      m_interpreter->SetBinary(false);
    } else {
      Load(c.script);
    }
    ASSERT_FALSE(m_sink.boxes.empty());
    const std::string text = BoxTexts().front();
    // Only the first line of the box is compared; a second line, when there is one, names the
    // script file, which is the .rpb for the binary cases.
    EXPECT_EQ(text.substr(0, text.find('\n')), c.box);
    if (text.find('\n') != std::string::npos) {
      const bool binary = std::string(c.name).find("binary") != std::string::npos;
      EXPECT_EQ(text.substr(text.find('\n') + 1), binary ? " Script Error: Q:\\test.rpb" : " Script Error: Q:\\test.rps");
    }
    if (c.fatal) EXPECT_EQ(ExitCodes(), std::vector<int32_t>{1});
    else EXPECT_TRUE(ExitCodes().empty());
  }
  // The last case, binary type 20, is not fatal, so the After= 1 that follows its list is still
  // read.
  EXPECT_EQ(IntOf("After"), 1) << "after an unknown binary type the next line is read";
}

TEST_F(ScriptParserTest, BinaryParameterListsOfEveryType) {
  // count 5: Long 42, String "hi", LongList {1, 2}, ParamList {Bool 1}, Var name "v".
  static const char kList[] =
      "\x05\x00"
      "\x03\x00\x2A\x00\x00\x00"
      "\x01\x00\x02\x00\x00\x00hi"
      "\x08\x00\x02\x00\x01\x00\x00\x00\x02\x00\x00\x00"
      "\x0C\x00\x01\x00\x04\x00\x01\x00\x00\x00"
      "\x0D\x00\x01\x00\x00\x00v";
  // Subtracting one drops the literal's closing zero, and the zero bytes inside it stay because
  // the length is given.
  const std::string list(kList, sizeof(kList) - 1);
  const std::string script = "[Group g]\r\nname= 16395\r\nparam= 5\r\n[End]\r\n[Object o]\r\ntype= GROUP 16395\r\n"
                             "name= 7\r\nparam=\r\n" +
                             list + "[Variables]\r\nAfter= 1\r\n";
  Put("list.rpb", script);
  m_interpreter->SetBinary(true);
  // Given Q:\list.rps, the binary flag loads list.rpb, and ScriptName then reports that name.
  ASSERT_TRUE(m_interpreter->LoadScript("Q:\\list.rps"));
  EXPECT_EQ(m_interpreter->ScriptName(), "Q:\\list.rpb");
  EXPECT_TRUE(BoxTexts().empty());
  auto* group = dynamic_cast<CRPInstancGrp*>(Object(7));
  ASSERT_NE(group, nullptr);
  // The instance keeps the five entries of its binary list as its creation parameters.
  const CParamBlock& cells = *group->CreationParameters();
  ASSERT_EQ(cells.GetCount(), 5);
  EXPECT_EQ(cells.GetAt(0)->GetNumber(), 42);
  EXPECT_EQ(*cells.GetAt(1)->GetText(), "hi");
  EXPECT_EQ(*cells.GetAt(2)->GetNumbers(), (std::vector<int32_t>{1, 2}));
  // The nested ParamList holds one Bool, and entry 4 is a variable name.
  ASSERT_EQ(cells.GetAt(3)->Type(), kTypeParamList);
  EXPECT_EQ(cells.GetAt(3)->GetBlock()->GetAt(0)->Type(), kTypeBool);
  EXPECT_EQ(cells.GetAt(4)->Type(), kTypeVarName);
  EXPECT_EQ(IntOf("After"), 1);

  // "run.rps" keeps its name with the binary flag.
  Put("RUN.RPS", "[Variables]\nFirst= 3\n");
  // First= 3 comes from the text file itself, and only RUN.RPS was written.
  ASSERT_TRUE(m_interpreter->LoadScript("Q:\\RUN.RPS"));
  EXPECT_EQ(IntOf("First"), 3);
}

TEST_F(ScriptParserTest, GroupDefinedTwiceKeepsTheFirstAndIncludesDoNotLoop) {
  // The second definition reuses 16394 with a Timer and one more member, and the include names
  // this same script with different letter case.
  ASSERT_TRUE(Load("[Group one]\nname= 16394\nparam= 0\n[Object a]\ntype= Key\nname= 1\n[End]\n"
                   "[Group again]\nname= 16394\nparam= 0\n[Object a]\ntype= Timer\nname= 1\n[Object b]\ntype= Key\n"
                   "name= 2\n[End]\n[Include]\nq:\\TEST.rps\n[Variables]\nAfter= 1\n"));
  CGroupDefinition* definition = m_registry.FindGroupDefinition(16394);
  ASSERT_NE(definition, nullptr);
  ASSERT_EQ(definition->m_memberBlocks.size(), 1u);
  // The first definition's single Key member is the one kept.
  EXPECT_NE(dynamic_cast<CRPKey*>(definition->m_memberBlocks[0]->Template()), nullptr);
  EXPECT_EQ(m_registry.GroupDefinitions().size(), 1u);
  // The script that includes itself is refused with a box; the parse goes on.
  ASSERT_EQ(BoxTexts().size(), 1u);
  // This is the only box: the duplicate group shows none, and q:\TEST.rps matches Q:\test.rps when
  // case is ignored.
  EXPECT_NE(BoxTexts()[0].find("Script q:\\TEST.rps includes itself"), std::string::npos);
  EXPECT_EQ(IntOf("After"), 1);
}

TEST_F(ScriptParserTest, MessageLinesReceiversGroupsFiltersAndParameters) {
  // Instance 40 of group 16396 exists before the action, so the receiver 3 40 can resolve to it
  // while the script is parsed.
  ASSERT_TRUE(Load("[Group g]\nname= 16396\nparam= 0\n[End]\n[Object g]\ntype= GROUP 16396\nname= 40\n"
                   "[Action 5]\nname= 5\n"
                   "message= SETVAR EVERYBODY EVERYGROUP ?Count>1 { \"a  b\" c }\n"
                   "message= ACTIVATE THIS\n"
                   "message= ACTIVATE 3 EIG(16396)\n"
                   "message= ACTIVATE 3 40\n"
                   "message= ACTIVATE 3 7:40\n"
                   "message= ACTIVATE 3 2G\n"
                   "message= ACTIVATE 3 G\n"
                   "message= SETVAR 3 N { 'x '}' }\n"
                   "message= REMOVEVAR 1 N { &\"My var\" }\n"));
  std::shared_ptr<CAction> action = m_manager->Actions().Find(5);
  ASSERT_NE(action, nullptr);
  ASSERT_EQ(action->Count(), 9);
  auto statement = [&](int i) { return action->At(i)->GetMessage(); };
  const CMessageRecord& setvar = statement(0)->Record();
  // EVERYBODY and EVERYGROUP set the receiver and its group kind, ?Count>1 is kept as filter text,
  // and "a  b" keeps its blanks.
  EXPECT_EQ(setvar.m_receiverId, kReceiverEverybody);
  EXPECT_EQ(setvar.m_receiverGroup.GetKind(), CReceiverGroup::Kind::EveryGroup);
  EXPECT_EQ(setvar.m_filter, std::optional<std::string>("Count>1"));
  EXPECT_EQ(*setvar.m_param1.AsText(), "a  b");
  EXPECT_EQ(*setvar.m_param2.AsText(), "c");
  // THIS reads as receiver -2, and 3 EIG(16396) adds 3 to kReceiverGroups and records group 16396.
  EXPECT_EQ(statement(1)->Record().m_receiverId, -2);
  EXPECT_EQ(statement(2)->Record().m_receiverId, kReceiverGroups + 3);
  EXPECT_EQ(statement(2)->Record().m_receiverGroup.GetNumber(), 16396);
  // 3 40 resolves to the instance at once, while 7:40 and 2G keep a path, and a lone G sets no
  // group.
  EXPECT_EQ(statement(3)->Record().m_receiverGroup.GetInstance(), Object(40));
  EXPECT_TRUE(statement(3)->m_receiverGroupSet);
  EXPECT_EQ(statement(4)->m_groupPath, std::optional<std::string>("7:40")) << "resolved when it runs";
  EXPECT_EQ(statement(5)->m_groupPath, std::optional<std::string>("2"));
  EXPECT_FALSE(statement(6)->m_receiverGroupSet);
  // 'x ' reads as x, and '}' reads as a brace text that does not close the list.
  EXPECT_EQ(*statement(7)->Record().m_param1.AsText(), "x");
  EXPECT_EQ(*statement(7)->Record().m_param2.AsText(), "}");
  // &"My var" marks parameter 1 as a variable and drops the quotes.
  EXPECT_EQ(*statement(8)->Record().m_param1.AsText(), "My var");
  EXPECT_NE(statement(8)->Record().m_flags & kParam1IsVariable, 0);
}

// List fields of a group's members take elements from each instance's own
// parameters: "#k" as one element, "@#k v" for the count of a repeat and
// "@n #k" for its value; the literal elements stay as written.
TEST_F(ScriptParserTest, ListElementsComeFromEachGroupInstancesParameters) {
  // Three parameters for each instance: 20 gets { 100L 2L "12" } and 21 gets { 300L 3L "13" }.
  ASSERT_TRUE(Load("[Group hot]\nname= 16390\nparam= 3\n"
                   "[Object spot]\ntype= Zone\nname= 1\npos= 0 0\nwidth= 800\nheight= 600\nNbClickRect= 1\n"
                   "ClickRectX= #0}\nClickRectY= {0}\nClickRectW= { 10 }\nClickRectH= 10\n"
                   "receiveID= 5, #1, 7}\nactDropAccepted= @#1 9\nactDropRefused= 1, @2 #2\n"
                   "receiveGroup= \"N\", #2\n"
                   "[End]\n"
                   "[Object left]\ntype= GROUP 16390\nname= 20\nparam= { 100L 2L \"12\" }\n"
                   "[Object right]\ntype= GROUP 16390\nname= 21\nparam= { 300L 3L \"13\" }\n"));
  struct Case {
    int16_t group;
    std::vector<int32_t> clickX, receiveIds, accepted, refused;
    std::vector<std::string> groups;
    int32_t hitX, missX;
  };
  // Worked example for 20: #0} gives {100}, 5, #1, 7} gives {5, 2, 7}, @#1 9 repeats 9 twice, 1,
  // @2 #2 appends "12" twice as 12, and receiveGroup gives "N" and "12".
  const Case cases[] = {
      {20, {100}, {5, 2, 7}, {9, 9}, {1, 12, 12}, {"N", "12"}, 105, 305},
      {21, {300}, {5, 3, 7}, {9, 9, 9}, {1, 13, 13}, {"N", "13"}, 305, 105},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    CRPObject* object = Object(c.group);
    ASSERT_NE(object, nullptr);
    CRPInstancGrp* group = object->AsGroup();
    ASSERT_NE(group, nullptr);
    group->EnsureMembers();
    auto* zone = dynamic_cast<CRPZone*>(group->GetMember(1));
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->m_clickRectX, c.clickX);
    EXPECT_EQ(zone->m_clickRectY, std::vector<int32_t>{0});
    EXPECT_EQ(zone->m_clickRectW, std::vector<int32_t>{10});
    EXPECT_EQ(zone->m_receiveIds, c.receiveIds);
    EXPECT_EQ(zone->m_actDropAccepted, c.accepted);
    EXPECT_EQ(zone->m_actDropRefused, c.refused) << "a decimal text reads as its number";
    EXPECT_EQ(zone->m_receiveGroups, c.groups);
    // The click rectangle at x 100 with width 10 contains 105 and misses 305; for instance 21 the
    // two points swap.
    EXPECT_TRUE(zone->HitTest(c.hitX, 5));
    EXPECT_FALSE(zone->HitTest(c.missX, 5));
  }
  EXPECT_TRUE(BoxTexts().empty());
}

// A parameter of the wrong type for a list element stops the program with
// the type error that names the element's type.
TEST_F(ScriptParserTest, AListElementOfTheWrongTypeIsTheParameterTypeError) {
  // param= { [L 1 2 ] } gives #0 a long list where receiveID takes a single element.
  ASSERT_TRUE(Load("[Group hot]\nname= 16390\nparam= 1\n"
                   "[Object spot]\ntype= Zone\nname= 1\nreceiveID= 5, #0}\n[End]\n"
                   "[Object bad]\ntype= GROUP 16390\nname= 20\nparam= { [L 1 2 ] }\n"));
  // The load succeeds; the type error appears only when the members are built.
  Object(20)->AsGroup()->EnsureMembers();
  ASSERT_FALSE(BoxTexts().empty());
  EXPECT_NE(BoxTexts()[0].find("Short, LongList: COPY_PARAMETER macro"), std::string::npos) << BoxTexts()[0];
  EXPECT_EQ(ExitCodes(), std::vector<int32_t>{1});
}

// A variable reference reads the same with the closing brace against it or
// apart from it, and INTERPRETFROMVAR takes a bare word as the script's name.
TEST_F(ScriptParserTest, VariableReferencesWithTheBraceAgainstThemOrApart) {
  // {&Name} and { &Name } differ only in the blanks around the braces.
  ASSERT_TRUE(Load("[Action 5]\nname= 5\n"
                   "message= REMOVEVAR 1 N {&Name}\n"
                   "message= REMOVEVAR 1 N { &Name }\n"
                   "message= SETVOLUME 3 N {&Vol}\n"
                   "message= DISPLAY_FROM_VAR 3 N {&X &Y}\n"
                   "message= SET_REG_KEY_VALUE 1 N { 1 \"K\" \"V\" &Name}\n"));
  std::shared_ptr<CAction> action = m_manager->Actions().Find(5);
  ASSERT_NE(action, nullptr);
  ASSERT_EQ(action->Count(), 5);
  struct Case {
    const char* param1;
    const char* param2;
    uint8_t flags;
  };
  const Case cases[] = {
      {"Name", nullptr, kParam1IsVariable},
      {"Name", nullptr, kParam1IsVariable},
      {"Vol", nullptr, kParam1IsVariable},
      {"X", "Y", kParam1IsVariable | kParam2IsVariable},
  };
  // The first four messages hold variable names directly, and the fifth holds a list.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const CMessageRecord& record = action->At(i)->GetMessage()->Record();
    ASSERT_NE(record.m_param1.AsText(), nullptr);
    EXPECT_EQ(*record.m_param1.AsText(), cases[i].param1);
    if (cases[i].param2 != nullptr) {
      EXPECT_EQ(*record.m_param2.AsText(), cases[i].param2);
    }
    EXPECT_EQ(record.m_flags, cases[i].flags);
  }
  // Entry 3 of the SET_REG_KEY_VALUE list, &Name, is marked as a variable.
  const CParamList* list = action->At(4)->GetMessage()->Record().m_param1.AsList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->IsVariable(3));
  EXPECT_EQ(*list->GetAt(3).AsText(), "Name");

  // Each form of INTERPRETFROMVAR loads the second script.
  for (const char* words : {"{&Next}", "{ &Next }", "{Q:\\second.rps}"}) {
    SCOPED_TRACE(words);
    Put("second.rps", "[Variables]\nLoaded= 1\n");
    // The second argument gives the loaded script the name Q:\first.rps.
    ASSERT_TRUE(Load(std::string("[Variables]\nNext= \"Q:\\second.rps\"\n[Action 7]\nname= 7\n"
                                 "message= INTERPRETFROMVAR 16382 N ") + words + "\n",
                     "first.rps"));
    EXPECT_EQ(TextOf("ScriptName"), "Q:\\first.rps");
    // Action 7 is started with the script manager's id, and the ticks let its message load
    // second.rps.
    m_manager->StartAction(7, kIdScriptManager, nullptr);
    Ticks(3);
    EXPECT_EQ(TextOf("ScriptName"), "Q:\\second.rps");
    EXPECT_EQ(IntOf("Loaded"), 1);
    // Drops action 7 before the next form is loaded.
    m_manager->ResetActions();
  }
  EXPECT_TRUE(BoxTexts().empty());
}

// Numbers past 32 bits read as the largest or smallest 32-bit value, and an
// object's right and bottom edges stop there too instead of wrapping round;
// array sizes out of range are refused with a warning.
TEST_F(ScriptParserTest, HugeAndNegativePositionsSizesAndArraySizes) {
  constexpr int32_t kMax = INT32_MAX;
  constexpr int32_t kMin = INT32_MIN;
  struct Case {
    const char* keys;
    std::array<int32_t, 4> rect;  // left, top, right, bottom
  };
  // Worked example: pos 10 20 with 30 by 40 gives right 40 and bottom 60; a left of 2147483647
  // plus a width of 2147483647 stops at kMax; a left of kMin with width -5 stays at kMin.
  const Case cases[] = {
      {"pos= 10 20\nwidth= 30\nheight= 40", {10, 20, 40, 60}},
      {"pos= 99999999999 -99999999999\nwidth= 5\nheight= 5", {kMax, kMin, kMax, kMin + 5}},
      {"pos= 2147483647 2147483640\nwidth= 2147483647\nheight= 100", {kMax, 2147483640, kMax, kMax}},
      {"pos= -2147483648 -10\nwidth= -5\nheight= -2147483648", {kMin, -10, kMin, kMin}},
      {"pos= 4294967296 4294967295\nwidth= 0\nheight= 1", {kMax, kMax, kMax, kMax}},
      {"posX= 100\nwidth= 99999999999999999999", {100, -1, kMax, -1}},
  };
  // Each case gets a fresh id, so Object finds the zone that case just made.
  int16_t id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_TRUE(Load("[Object z]\ntype= Zone\nname= " + std::to_string(id) + "\n" + c.keys + "\n"));
    CRPObject* zone = Object(id++);
    ASSERT_NE(zone, nullptr);
    // When only posX is given, top and bottom stay at -1, and the huge width stops right at kMax.
    EXPECT_EQ((std::array<int32_t, 4>{zone->m_left, zone->m_top, zone->m_right, zone->m_bottom}), c.rect);
  }

  // Only A[3] is made; sizes of 0, negative sizes, INT32_MAX and larger sizes are refused with a
  // box.
  const struct {
    const char* declaration;
    bool made;
  } arrays[] = {
      {"A[3]= [AL 1", true},          {"B[0]= [AL 1", false},
      {"C[-1]= [AL 1", false},        {"D[2147483647]= [AL 1", false},
      {"E[99999999999]= [AL 1", false}, {"F[-99999999999]= 4", false},
  };
  for (const auto& a : arrays) {
    SCOPED_TRACE(a.declaration);
    // The boxes are cleared so that each declaration's warning is checked on its own.
    m_sink.boxes.clear();
    ASSERT_TRUE(Load(std::string("[Variables]\n") + a.declaration + "\n"));
    // The variable's name is the first letter of the declaration, and Find gives a negative index
    // when the variable is absent.
    EXPECT_EQ(Globals().Find(std::string(1, a.declaration[0])) >= 0, a.made);
    EXPECT_EQ(BoxTexts().empty(), a.made);
  }
}

}  // namespace
