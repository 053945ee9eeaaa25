// Variable tables: name order and the switch to exact names, numeric names,
// redefinition, the scope walk through groups, element references and their
// index errors, the text rule, kind changes, declarations copied into group
// instances, and the array edits of the system commands.
#include "CRPInstancGrp.h"
#include "ScriptTestSupport.h"
#include "ValueTypes.h"

namespace {
using Strings = std::vector<std::string>;

// Before SetStrictNames(true) lookups ignore case, so SCORE and banana find Score and Banana;
// after it every name must still be found exactly as inserted, and a name differing only in case
// is not found.
TEST_F(CScriptTest, NamesIgnoreCaseUntilStrictNamesAndAreStillFoundAfterTheSwitch) {
  CGenArray table;
  const Strings names = {"apple", "Banana", "cherry", "Date", "elder", "Fig", "grape", "Score"};
  for (const std::string& name : names) table.Insert(CVarEntry::MakeInteger(name, 1));
  for (const char* other : {"SCORE", "score", "APPLE", "banana"}) EXPECT_GE(table.Find(other), 0) << other;

  CGenArray::SetStrictNames(true);
  for (const std::string& name : names) {
    int32_t index = table.Find(name);
    ASSERT_GE(index, 0) << name << " must survive the switch";
    EXPECT_EQ(table.GetEntry(index)->Name(), name);
  }
  for (const char* other : {"SCORE", "score", "APPLE", "banana"}) EXPECT_EQ(table.Find(other), -1) << other;
  // After the switch "score" is a name of its own.
  EXPECT_GE(table.Insert(CVarEntry::MakeText("score", "low")), 0);
  // Nine entries: the Integer Score and the new Text score live side by side.
  EXPECT_EQ(table.GetCount(), 9);
  EXPECT_EQ(table.GetEntry(table.Find("Score"))->Kind(), VarKind::Integer);
  EXPECT_EQ(table.GetEntry(table.Find("score"))->Kind(), VarKind::Text);
  EXPECT_TRUE(m_sink.boxes.empty());
}

// Find returns -1 for an absent name and -2 for a name that is a number, even on an empty table.
TEST_F(CScriptTest, FindReportsNumericNamesAndAbsentNames) {
  CGenArray empty;
  EXPECT_EQ(empty.Find("x"), -1);
  EXPECT_EQ(empty.Find("12"), -2);

  CGenArray one(CVarEntry::MakeInteger("only", 3));
  EXPECT_EQ(one.Find("only"), 0);
  EXPECT_EQ(one.Find("other"), -1);

  CGenArray table;
  table.Insert(CVarEntry::MakeInteger("007", 7));
  table.Insert(CVarEntry::MakeIntArray("List", {1, 2, 3}));
  struct Case {
    const char* name;
    int32_t expected;  // -2 numeric, -1 absent, 0 or more found
  };
  // '007' is found at index 0 because a variable has that name, '+5' and '-0' are neither numbers
  // nor names, an element reference finds its array's entry whatever the index text, and an
  // unclosed bracket or empty name is absent.
  const Case cases[] = {
      {"42", -2}, {"-7", -2}, {"0", -2},    {"007", 0},  {"+5", -1},
      {"-0", -1}, {"List[2]", 1}, {"List[x + 1]", 1}, {"List[", -1}, {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(table.Find(c.name), c.expected) << c.name;
}

// An insert of the same kind under another case returns the existing index 0 silently; another
// kind returns -1 with a box that is not fatal, and the first value 5 stays.
TEST_F(CScriptTest, RedefinitionKeepsTheFirstEntryAndWarnsOnlyForAnotherKind) {
  CGenArray table;
  table.Insert(CVarEntry::MakeInteger("Score", 5));
  EXPECT_EQ(table.Insert(CVarEntry::MakeInteger("SCORE", 9)), 0);
  EXPECT_TRUE(m_sink.boxes.empty());
  EXPECT_EQ(table.Insert(CVarEntry::MakeText("score", "x")), -1);
  ASSERT_EQ(m_sink.boxes.size(), 1u);
  EXPECT_EQ(LastBox(), "Variable score of a different type already defined");
  EXPECT_EQ(LastCaption(), "Variable error");
  ASSERT_EQ(table.GetCount(), 1);
  EXPECT_EQ(table.GetVal(0).AsInt(), 5);
  EXPECT_TRUE(ExitCodes().empty());
}

// The inner group is a member of the outer one, so a lookup from inner tries its own table, then
// its father's, then the globals: Shared gives 10 from outer, Global gives 2 from the globals.
TEST_F(CScriptTest, LookupWalksTheGroupItsFathersAndThenTheGlobals) {
  Int("Shared", 1);
  Int("Global", 2);
  auto outerDef = std::make_shared<CGroupDefinition>(0x4001);
  outerDef->m_declarations = std::make_unique<CGenArray>(CVarEntry::MakeInteger("Shared", 10));
  auto innerDef = std::make_shared<CGroupDefinition>(0x4002);
  innerDef->m_declarations = std::make_unique<CGenArray>(CVarEntry::MakeInteger("Own", 20));
  auto* outer = new CRPInstancGrp(3, outerDef, 40, 50, 1, 1, 1, nullptr);
  m_registry.RegisterTopLevel(outer);
  auto* inner = new CRPInstancGrp(4, innerDef, 0, 0, 1, 1, 1, nullptr);
  inner->SetFather(outer);
  m_registry.RegisterMember(inner, outer);

  EXPECT_EQ(GetValInt("Shared", inner).AsInt(), 10) << "the enclosing group comes before the globals";
  EXPECT_EQ(GetValInt("Own", inner).AsInt(), 20);
  EXPECT_EQ(GetValInt("Global", inner).AsInt(), 2);
  EXPECT_EQ(GetValInt("Shared", nullptr).AsInt(), 1);
  // THIS, FATHER, POSGRPX and POSGRPY are answered for a group; the position comes from the
  // constructor's 40 and 50.
  EXPECT_EQ(GetValInt("THIS", inner).AsObject(), inner);
  EXPECT_EQ(GetValInt("FATHER", inner).AsObject(), outer);
  EXPECT_EQ(GetValInt("POSGRPX", outer).AsInt(), 40);
  EXPECT_EQ(GetValInt("POSGRPY", outer).AsInt(), 50);

  int32_t index = 0;
  // A failed lookup still names the global table, with the same -1 and -2 codes Find uses.
  EXPECT_EQ(LookupVar("Missing", inner, index), &Globals());
  EXPECT_EQ(index, -1);
  EXPECT_EQ(LookupVar("15", inner, index), &Globals());
  EXPECT_EQ(index, -2);

  // A reference held in a variable no longer reaches a deleted group.
  RPValue father = GetValInt("FATHER", inner);
  // Both the copied FATHER value and a fresh read must turn null once the outer group is deleted.
  delete outer;
  EXPECT_EQ(father.AsObject(), nullptr);
  EXPECT_EQ(GetValInt("FATHER", inner).AsObject(), nullptr);
}

// Worked through: Shared is the group's own, so it becomes Global+5 = 2+5 = 7 while the global
// Shared stays 1; Global is global and takes Shared*2 read in the group, 7*2 = 14.
TEST_F(CScriptTest, AssignmentsByNameGoToTheTableThatHoldsTheName) {
  Int("Shared", 1);
  Int("Global", 2);
  auto def = std::make_shared<CGroupDefinition>(0x4001);
  def->m_declarations = std::make_unique<CGenArray>(CVarEntry::MakeInteger("Shared", 10));
  auto* group = new CRPInstancGrp(3, def, 0, 0, 1, 1, 1, nullptr);
  m_registry.RegisterTopLevel(group);
  m_services.AssignVariable("Shared", "Global+5", group);
  m_services.AssignVariable("Global", "Shared*2", group);
  m_services.AssignVariable("Nobody", "1", group);
  EXPECT_EQ(GetValInt("Shared", group).AsInt(), 7);
  EXPECT_EQ(GetValInt("Shared", nullptr).AsInt(), 1);
  EXPECT_EQ(GetValInt("Global", nullptr).AsInt(), 14) << "the value text is read in the group's context";
  EXPECT_EQ(Globals().Find("Nobody"), -1) << "an unknown name creates nothing";
  EXPECT_TRUE(m_sink.boxes.empty());
}

// With i = 1, List[i+1] is List[2]; writing an integer into the text array Names stores its
// decimal text.
TEST_F(CScriptTest, ElementReferencesReadAndWriteInsideTheArrayAndStopOutsideIt) {
  Ints("List", {10, 20, 30});
  Texts("Names", {"ann", "bob"});
  Int("i", 1);
  EXPECT_GE(Globals().SetVal("List[2]", "7*6", nullptr), 0);
  EXPECT_EQ(GetValInt("List[2]", nullptr).AsInt(), 42);
  EXPECT_EQ(GetValInt("List[i+1]", nullptr).AsInt(), 42) << "index expressions are evaluated";
  SetValInt("List[0]", nullptr, RPValue(-3));
  EXPECT_EQ(TextOf("List[0]"), "-3");
  EXPECT_EQ(TextOf("Names[i]"), "bob");
  SetValTxt("Names[0]", nullptr, "cyd");
  EXPECT_EQ(TextOf("Names[0]"), "cyd");
  SetValInt("Names[1]", nullptr, RPValue(12));
  EXPECT_EQ(TextOf("Names[1]"), "12");
  EXPECT_TRUE(m_sink.boxes.empty());

  struct Case {
    std::function<void()> action;
    const char* box;
  };
  // The boxes mostly read ' <reference> -> <evaluated index> \n <function>: Index out of range',
  // e.g. Names[i+9] with i = 1 shows 10; List has three elements, so 3 is already outside.
  const Case cases[] = {
      {[&] { Globals().SetVal("List[3]", "1", nullptr); }, " List[3] -> 3 \n CGenArray::SetVal: Index out of range"},
      {[&] { GetValInt("List[-1]", nullptr); }, " List[-1] -> -1 \n GetValInt: Index out of range"},
      {[&] { SetValInt("List[5]", nullptr, RPValue(1)); }, " List[5] -> 5 \n SetValInt: Index out of range"},
      {[&] { GetValTxt("Names[2]", nullptr); }, " Names[2] -> 2 \n GetValTxt: Index out of range"},
      {[&] { SetValTxt("Names[i+9]", nullptr, "x"); }, " Names[i+9] -> 10 \n SetValTxt: Index out of range"},
      {[&] { Globals().GetVal(Globals().Find("List"), 3); },
       " In CGenArray::GetVal(int,int) -> 3 \n CGenArray::GetVal: Index out of range"},
      {[&] { Evaluate("List[3]+1", nullptr); }, " List[3] -> 3 \n GetVal: Index out of range"},
  };
  // Each failure is fatal, caption Erreur and exit code 1, after ResetErrors has cleared the
  // previous case.
  for (const Case& c : cases) {
    ResetErrors();
    c.action();
    EXPECT_EQ(LastBox(), c.box);
    EXPECT_EQ(LastCaption(), "Erreur");
    EXPECT_EQ(ExitCodes(), std::vector<int32_t>{1}) << c.box;
  }
  EXPECT_EQ(GetValInt("List[1]", nullptr).AsInt(), 20) << "nothing was written outside";
}

// Reading or writing an unknown name, or using a whole array as one value through the typed
// accessors, ends the program with the caption Variable error.
TEST_F(CScriptTest, MissingVariablesAndWholeArraysWhereAnElementIsNeededEndTheProgram) {
  Ints("List", {1, 2});
  struct Case {
    std::function<void()> action;
    const char* box;
  };
  const Case cases[] = {
      {[&] { GetValInt("Nobody", nullptr); }, "Nobody not found"},
      {[&] { SetValTxt("Nobody", nullptr, "x"); }, "Nobody not found"},
      {[&] { SetValInt("List", nullptr, RPValue(3)); }, "List is an array"},
      {[&] { GetValTxt("List", nullptr); }, "List is an array"},
  };
  for (const Case& c : cases) {
    ResetErrors();
    c.action();
    EXPECT_EQ(LastBox(), c.box);
    EXPECT_EQ(LastCaption(), "Variable error");
    EXPECT_EQ(ExitCodes(), std::vector<int32_t>{1}) << c.box;
  }
  // A whole array cannot be assigned one value: refused, not fatal, unchanged.
  ResetErrors();
  // SetVal reports instead of ending: -3 for a whole array, -1 for an absent name, -2 for a
  // numeric one.
  EXPECT_EQ(Globals().SetVal("List", "5", nullptr), -3);
  EXPECT_TRUE(ExitCodes().empty());
  EXPECT_EQ(GetValInt("List[1]", nullptr).AsInt(), 2);
  EXPECT_EQ(Globals().SetVal("Nobody", "5", nullptr), -1);
  EXPECT_EQ(Globals().SetVal("17", "5", nullptr), -2);
}

// Assigning to a text looks the value up as a text variable in any case, element references
// included; if it names none, even an integer like Number or an unknown name, the value text
// itself is stored.
TEST_F(CScriptTest, TextRuleCopiesTheNamedTextOrTheValueTextItself) {
  Text("Greeting", "Hello");
  Texts("Words", {"one", "two"});
  Int("Number", 5);
  Text("Target", "");
  struct Case {
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"Greeting", "Hello"},  {"greeting", "Hello"}, {"Words[1]", "two"},
      {"Number", "Number"},   {"Nobody", "Nobody"},  {"just text", "just text"},
  };
  for (const Case& c : cases) {
    EXPECT_GE(Globals().SetVal("Target", c.value, nullptr), 0);
    EXPECT_EQ(TextOf("Target"), c.expected) << c.value;
  }
  EXPECT_GE(Globals().SetVal("Words[0]", "Greeting", nullptr), 0);
  EXPECT_EQ(TextOf("Words[0]"), "Hello");
  // Integers read the value text as an expression; a text variable's value is its reference.
  EXPECT_GE(Globals().SetVal("Number", "Number*3+1", nullptr), 0);
  EXPECT_EQ(GetValInt("Number", nullptr).AsInt(), 16);
  EXPECT_TRUE(m_sink.boxes.empty());
}

// SetValTxt on an Integer switches the entry's kind to Text, and an integer read of it then
// returns a reference to that text, not a number.
TEST_F(CScriptTest, KindsChangeByTextAssignmentAndReadBackAsDecimalOrReference) {
  Int("Count", -15);
  EXPECT_EQ(TextOf("Count"), "-15");
  SetValTxt("Count", nullptr, "seven");
  CVarEntry* entry = Globals().GetEntry(Globals().Find("Count"));
  ASSERT_EQ(entry->Kind(), VarKind::Text);
  RPValue reference = GetValInt("Count", nullptr);
  ASSERT_TRUE(reference.IsText()) << "an integer read of a text gives its reference";
  EXPECT_EQ(*reference.AsText(), "seven");

  // The same text assignment replaces a whole integer array by one text.
  Ints("Grid", {1, 2});
  SetValTxt("Grid", nullptr, "flat");
  EXPECT_EQ(TextOf("Grid"), "flat") << "a text assignment turns an integer array into a text";

  // Assigning the name of a text to an Integer gives Holder a reference to Count's text object
  // itself, as the pointer comparison with entry->Text() shows.
  Int("Holder", 0);
  Globals().SetVal("Holder", "Count", nullptr);
  EXPECT_EQ(GetValInt("Holder", nullptr).AsText(), entry->Text().get()) << "the reference reaches the same text";
}

// A trailing '!' makes a declaration a binding to the parameter cell of that index and is dropped
// from the name: Score to cell 0 (a short 77), Title to 1, Steps to the long list, Labels to the
// texts.
TEST_F(CScriptTest, DeclarationsAreCopiedIntoEachInstanceAndBindingsCopyTheirParameters) {
  auto def = std::make_shared<CGroupDefinition>(0x4001);
  def->m_paramCount = 4;
  def->m_declarations = std::make_unique<CGenArray>();
  def->m_declarations->Insert(CVarEntry::MakeInteger("Plain", 3));
  def->m_declarations->Insert(CVarEntry::MakeBinding("Score!", VarKind::Integer, 0));
  def->m_declarations->Insert(CVarEntry::MakeBinding("Title!", VarKind::Text, 1));
  def->m_declarations->Insert(CVarEntry::MakeBinding("Steps!", VarKind::IntArray, 2));
  def->m_declarations->Insert(CVarEntry::MakeBinding("Labels!", VarKind::TextArray, 3));
  auto block = std::make_shared<CParamBlock>();
  block->m_cells.push_back(CParamCell::Number(kTypeShort, 77));
  block->m_cells.push_back(CParamCell::Text(kTypeString, "Hi"));
  block->m_cells.push_back(CParamCell::Numbers(kTypeLongList, {4, 5, 6}));
  block->m_cells.push_back(CParamCell::Texts({"a", "b"}));

  // Two instances from one block: the lists are copied, never taken over.
  for (int16_t id : {11, 12}) {
    // Each instance writes 99 into its own Steps[0]; after the loop the block's list must still
    // start with 4.
    auto* group = new CRPInstancGrp(id, def, 0, 0, 1, 1, 1, block);
    m_registry.RegisterTopLevel(group);
    EXPECT_EQ(GetValInt("Plain", group).AsInt(), 3);
    EXPECT_EQ(GetValInt("Score", group).AsInt(), 77);
    EXPECT_EQ(TextOf("Title", group), "Hi");
    EXPECT_EQ(GetValInt("Steps[2]", group).AsInt(), 6);
    EXPECT_EQ(TextOf("Labels[1]", group), "b");
    SetValInt("Steps[0]", group, RPValue(99));
  }
  EXPECT_EQ(block->GetAt(2)->Type(), kTypeLongList);
  EXPECT_EQ((*block->GetAt(2)->GetNumbers())[0], 4) << "the block's list is untouched";
  EXPECT_TRUE(m_sink.boxes.empty());

  // A definition without declarations still gives THIS, POSGRPX and POSGRPY.
  auto bare = std::make_shared<CGroupDefinition>(0x4002);
  CRPInstancGrp plain(5, bare, 7, 8, 1, 1, 1, nullptr);
  // Those three built-ins are the whole table when the definition declares nothing.
  EXPECT_EQ(plain.Variables()->GetCount(), 3);
}

// The box names the declared kind first and the cell's type second; a mismatch is fatal with exit
// 1, yet CopyVar still returns an entry whose name lacks the '!'.
TEST_F(CScriptTest, BindingOfTheWrongTypeIsTheParameterTypeError) {
  struct Case {
    VarKind kind;
    CParamCell cell;
    const char* first;
  };
  const Case cases[] = {
      {VarKind::Integer, CParamCell::Text(kTypeString, "x"), "Long, String: CopyVar function"},
      {VarKind::Integer, CParamCell::Number(kTypeBool, 1), "Long, Bool: CopyVar function"},
      {VarKind::Text, CParamCell::Number(kTypeLong, 1), "String, Long: CopyVar function"},
      {VarKind::IntArray, CParamCell::Numbers(kTypeShortList, {1}), "LongList, ShortList: CopyVar function"},
      {VarKind::TextArray, CParamCell::Text(kTypeVarName, "v"), "StringList, Var name: CopyVar function"},
  };
  for (const Case& c : cases) {
    ResetErrors();
    CParamBlock block;
    block.m_cells.push_back(c.cell);
    auto declaration = CVarEntry::MakeBinding("Score!", c.kind, 0);
    std::unique_ptr<CVarEntry> made = CopyVar(*declaration, &block);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Name(), "Score");
    EXPECT_EQ(LastBox(), std::string(" ") + c.first + " \n Type of parameter mismatch");
    EXPECT_EQ(ExitCodes(), std::vector<int32_t>{1});
  }
  // A parameter the block does not have is no parameter of the right type either.
  ResetErrors();
  // Index 9 with no block at all reads as Unknown type.
  auto declaration = CVarEntry::MakeBinding("Far!", VarKind::Integer, 9);
  CopyVar(*declaration, nullptr);
  EXPECT_EQ(LastBox(), " Long, Unknown type: CopyVar function \n Type of parameter mismatch");
}

// Counts run from 1 to 32767; a longer initial list is cut to 32767 elements, not refused.
TEST(ArraySizeTest, ScriptArraySizesLieBetweenOneAnd32767) {
  const std::pair<int64_t, bool> cases[] = {{-1, false},   {0, false},     {1, true},
                                            {32767, true}, {32768, false}, {65536 + 3, false}};
  for (auto [count, valid] : cases) EXPECT_EQ(IsValidArrayCount(count), valid) << count;
  auto big = CVarEntry::MakeIntArray("Big", std::vector<int32_t>(40000, 1));
  EXPECT_EQ(big->Count(), 32767);
}

TEST_F(CScriptTest, ReplaceArrayCopiesInRangeKeepsMarkedValuesAndRefusesANegativeStart) {
  Ints("Target", {0, 9, 0, 0, 0});
  Ints("Source", {1, 2, 3, 4, 5, 6});
  // The fourth argument, 9, is the marker: an element of Target holding it is kept.
  ReplaceArray("Target", "Source", 1, 9, nullptr);
  // From index 1 while below 5 and below 6 - 1: elements 1..4 take source 0..3, except the kept 9.
  std::vector<int32_t> after;
  for (int i = 0; i < 5; ++i) after.push_back(GetValInt("Target[" + std::to_string(i) + "]", nullptr).AsInt());
  EXPECT_EQ(after, (std::vector<int32_t>{0, 9, 2, 3, 4}));

  Texts("Left", {"a", "b", "c"});
  Texts("Right", {"x", "y", "z"});
  // Text arrays take part too: with start 0, Left[2] ends as z.
  ReplaceArray("Left", "Right", 0, 0, nullptr);
  EXPECT_EQ(TextOf("Left[2]"), "z");
  EXPECT_TRUE(m_sink.boxes.empty());

  // A negative start is refused with the REPLACE_ARRAY box and writes nothing.
  ReplaceArray("Target", "Source", -2, 0, nullptr);
  EXPECT_EQ(LastBox(), " Target -> -2 \n REPLACE_ARRAY: Index out of range");
  EXPECT_EQ(GetValInt("Target[0]", nullptr).AsInt(), 0) << "nothing is written";

  ResetErrors();
  // An undefined source only warns: a box but no exit code.
  ReplaceArray("Target", "Nowhere", 0, 0, nullptr);
  EXPECT_EQ(LastBox(), "Warning: Nowhere is undefined");
  EXPECT_TRUE(ExitCodes().empty());
}

TEST_F(CScriptTest, AddTailAndSetCharStayInsideTheirStorage) {
  Ints("A", {1, 2});
  Ints("B", {3});
  Texts("T", {"x"});
  // Appending A to itself uses the length before the append, so {1,2,3} becomes {1,2,3,1,2,3};
  // appending a text array to an integer array changes nothing.
  AddTailArray("A", "B", nullptr);
  AddTailArray("A", "A", nullptr);
  EXPECT_EQ(*Globals().GetEntry(Globals().Find("A"))->Ints(), (std::vector<int32_t>{1, 2, 3, 1, 2, 3}));
  AddTailArray("A", "T", nullptr);  // kinds differ: nothing
  EXPECT_EQ(Globals().GetEntry(Globals().Find("A"))->Count(), 6);

  Text("Word", "cat");
  Texts("Words", {"dog"});
  struct Case {
    const char* name;
    int32_t position;
    const char* character;
    const char* expected;
  };
  // Worked through: cat with b at 0 is bat; only the first character of rt lands at 2, giving bar;
  // positions 3 and -1 fall outside the three characters and change nothing; an empty character at
  // 1 cuts the text to b.
  const Case cases[] = {
      {"Word", 0, "b", "bat"},      {"Word", 2, "rt", "bar"}, {"Word", 3, "x", "bar"},
      {"Word", -1, "x", "bar"},     {"Word", 1, "", "b"},     {"Words[0]", 1, "i", "dig"},
  };
  for (const Case& c : cases) {
    SetCharVar(c.name, c.position, c.character, nullptr);
    EXPECT_EQ(TextOf(c.name), c.expected) << c.name << " " << c.position;
  }
  EXPECT_TRUE(m_sink.boxes.empty());
}
}  // namespace
