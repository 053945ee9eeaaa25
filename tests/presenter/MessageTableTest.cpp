// The message table: names and ids, what each definition class builds from
// the words written between braces (values, variable flags, creation-
// parameter references, value lists), and which statements wait.
#include <map>
#include <set>
#include <typeindex>

#include "CParamList.h"
#include "ExecutorTestSupport.h"
#include "MessagePayloads.h"
#include "ValueTypes.h"

namespace {
using Strings = std::vector<std::string>;

// Gives helpers that build a statement from a named definition and render its values as short
// strings, so table rows can state expectations compactly.
class CMessageTableTest : public CExecutorTest {
 public:
  // The statement the named definition builds (null when it refuses).
  static std::unique_ptr<CActionStatement> Build(const std::string& name, std::optional<CTokenList> tokens) {
    // Definitions are looked up by exact name. A missing one fails the check and yields null
    // rather than crashing.
    const CInterpMessage* definition = MessageDefinitions().Find(name);
    EXPECT_NE(definition, nullptr) << name;
    // An empty optional stands for a message written without braces and reaches BuildStatement as
    // a null token list.
    return definition ? definition->BuildStatement(tokens ? &*tokens : nullptr) : nullptr;
  }
  // A value as the tests compare it: "n" for a number, "'t'" for a text,
  // "-" for no text.
  static std::string Show(const RPValue& value) {
    // Integers print as digits and texts in quotes; any other value prints as "?".
    if (value.IsInt()) return std::to_string(value.AsInt());
    if (const std::string* text = value.AsText()) return "'" + *text + "'";
    return "?";
  }
  // List values are joined by spaces, each marked "&" when flagged as a variable and "#" when it
  // is a parameter reference; a non-list prints as "no list".
  static std::string ShowList(const RPValue& value) {
    const CParamList* list = value.AsList();
    if (list == nullptr) return "no list";
    std::string shown;
    for (int i = 0; i < list->m_count; ++i) {
      if (i > 0) shown += ' ';
      shown += Show(list->GetAt(i));
      if (list->IsVariable(i)) shown += "&";
      if (list->IsReference(i)) shown += "#";
    }
    return shown;
  }
};

TEST_F(CMessageTableTest, NamesMatchByteForByteAndAlternativeNamesShareAnId) {
  struct Case {
    const char* name;
    int16_t id;
  };
  // Pairs such as SETPOSITION and SETPOSVAR, or INTERPRET and INTERPRETFROMVAR, share one id, so
  // each name, not each id, picks the definition.
  for (const Case& c : {Case{"ACTIVATE", 1}, Case{"SETPOSITION", 19}, Case{"SETPOSVAR", 19}, Case{"INTERPRET", 32},
                        Case{"INTERPRETFROMVAR", 32}, Case{"KILLALLOBJECTS", 33}, Case{"SETWIDTHFROMVAR", 51},
                        Case{"START", 103}, Case{"FADESOUND", 114}, Case{"SET_SIZE", 502},
                        Case{"CREATE_SHORTCUT", 101}, Case{"SETFADEZONE", 379}}) {
    const CInterpMessage* definition = MessageDefinitions().Find(c.name);
    ASSERT_NE(definition, nullptr) << c.name;
    EXPECT_EQ(definition->Id(), c.id) << c.name;
  }
  // Lookup is exact: lower or mixed case, a trailing space, an empty name and an unregistered name
  // all miss.
  for (const char* missing : {"activate", "Activate", "SETPOSITION ", "", "RUN_ACTION"})
    EXPECT_EQ(MessageDefinitions().Find(missing), nullptr) << "'" << missing << "'";

  // Inserting every name into a set catches a name registered twice.
  std::set<std::string> names;
  for (const auto& definition : MessageDefinitions().Definitions())
    EXPECT_TRUE(names.insert(definition->Name()).second) << "registered twice: " << definition->Name();
  // Registering into the filled table again must leave its size equal to the number of distinct
  // names.
  RegisterMessageDefinitions(MessageDefinitions());
  EXPECT_EQ(names.size(), MessageDefinitions().Definitions().size()) << "registering again adds nothing";
}

TEST_F(CMessageTableTest, SingleValuesAndTheirWaitRules) {
  struct Case {
    const char* name;
    CTokenList tokens;
    const char* param1;
    const char* param2;
    uint8_t flags;
    bool blocking;
  };
  // Param1 and param2 are the expected renderings of the record's two values; flags mark which are
  // variables. A statement waits when its definition does or when a parameter is a variable.
  const Case cases[] = {
      {"SETPOSITION", {"10", "20"}, "10", "20", 0, true},
      {"SETPOSVAR", {"x", "y"}, "'x'", "'y'", kParam1IsVariable | kParam2IsVariable, true},
      {"SETSPEED", {"3"}, "3", "0", 0, false},
      {"SETSPEEDVAR", {"speed"}, "'speed'", "0", kParam1IsVariable, true},
      // Without a variable form a bare word is text, and "&name" a variable.
      {"INTERPRETFROMVAR", {"other.rps"}, "'other.rps'", "0", 0, true},
      {"INTERPRETFROMVAR", {"&Next"}, "'Next'", "0", kParam1IsVariable, true},
      {"DISPLAY_FROM_VAR", {"&x", "y"}, "'x'", "'y'", kParam1IsVariable, true},
      {"SETVOLUME", {"&vol"}, "'vol'", "0", kParam1IsVariable, true},
      {"SETVOLUME", {"12abc"}, "12", "0", 0, false},
      {"SETVOLUME", {"abc"}, "0", "0", 0, false},
      {"SETBACKGROUND", {"pic.bmp"}, "'pic.bmp'", "0", 0, false},
      {"SET_GEN_VISIBLE", {"True"}, "1", "0", 0, false},
      {"SET_GEN_VISIBLE", {"T"}, "1", "0", 0, false},
      {"SET_GEN_VISIBLE", {"true"}, "0", "0", 0, false},
      {"STOP_ACTION", {"70000"}, "4464", "0", 0, false},  // a short keeps 16 bits
      {"TIMERON", {"500", "TRUE"}, "500", "1", 0, false},
      {"SET_STATE_NAME", {"2", "&name"}, "2", "'name'", kParam2IsVariable, true},
      {"OPENBIGFILE", {"data.big", "4"}, "'data.big'", "4", 0, false},
      {"SETVAR", {"a", "5"}, "'a'", "'5'", 0, true},
      // A word the script did not write is never read.
      {"SETPOSITION", {"10"}, "10", "-1", 0, true},
      {"SETTITLE", {"Title"}, "'Title'", "0", 0, false},  // no text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + (c.tokens.empty() ? "" : c.tokens[0]));
    auto statement = Build(c.name, c.tokens);
    ASSERT_TRUE(statement);
    const CMessageRecord& record = statement->Record();
    EXPECT_EQ(Show(record.m_param1), c.param1);
    EXPECT_EQ(Show(record.m_param2), c.param2);
    EXPECT_EQ(record.m_flags, c.flags);
    EXPECT_EQ(record.m_blocking, c.blocking);
    EXPECT_EQ(record.m_senderId, kIdScriptManager);
    // Literal words carry no parameter reference.
    EXPECT_FALSE(statement->m_param1Ref.IsSet());
  }
}

TEST_F(CMessageTableTest, WithoutBracesSomeClassesUseDefaultsAndOthersRefuse) {
  struct Case {
    const char* name;
    bool built;
    const char* param1 = "";
    const char* param2 = "";
    bool blocking = false;
  };
  // Classes that accept no braces fill in their own defaults, 0 or -1 by class; the others return
  // null.
  const Case cases[] = {
      {"ACTIVATE", true, "0", "0", false},
      {"SUICIDE", true, "0", "0", true},
      {"KILLALLOBJECTS", true, "0", "0", true},
      {"TIMERON", true, "-1", "-1", false},
      {"SETPOSITION", true, "-1", "-1", true},
      {"SETSPEED", true, "0", "0", false},
      {"SET_GEN_VISIBLE", true, "0", "-1", false},
      {"SETBACKGROUND", true, "0", "0", false},
      {"OPENDEVICE", true, "-1", "-1", false},
      {"SETWIDTH", false},
      {"EXECACTION", false},
      {"KILL", false},
      {"SETVAR", false},
      {"OPENBIGFILE", false},
      {"SET_STATE_NAME", false},
      {"DO_ERROR", false},
      {"ADD_DROPOBJ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto statement = Build(c.name, std::nullopt);
    ASSERT_EQ(statement != nullptr, c.built);
    if (!statement) continue;
    EXPECT_EQ(Show(statement->Record().m_param1), c.param1);
    EXPECT_EQ(Show(statement->Record().m_param2), c.param2);
    EXPECT_EQ(statement->Record().m_blocking, c.blocking);
  }
  // SET_CUT_RECT without braces still builds a four-entry list of -1 and sets the list flag.
  auto list = Build("SET_CUT_RECT", std::nullopt);
  ASSERT_TRUE(list);
  EXPECT_EQ(ShowList(list->Record().m_param1), "-1 -1 -1 -1");
  EXPECT_EQ(list->Record().m_flags, kParam1IsList);
}

TEST_F(CMessageTableTest, ValueListsFollowTheirSizeAndTextMask) {
  struct Case {
    const char* name;
    CTokenList tokens;
    const char* list;
    bool blocking;
  };
  // Lists of a fixed size fill unwritten entries with -1, and positions in the text mask keep
  // words as text. In REPLACE_ARRAY only position 2 is read as a number. Lists of size -1, such as
  // CREATE_PROCESS and FILTER, take as many entries as were written.
  const Case cases[] = {
      {"REPLACE_ARRAY", {"a", "b", "2", "d"}, "'a' 'b' 2 'd'", true},
      {"REPLACE_ARRAY", {"a", "b"}, "'a' 'b' -1 -1", true},
      {"SET_DRAG_RECT", {"1", "TRUE", "false", "Yes"}, "1 1 0 0", false},
      {"SET_DRAG_RECT", {"&left", "#2", "3", "4", "5"}, "'left'& 2# 3 4", false},
      {"CREATE_PROCESS", {"prog.exe", "C:\\dir", "x"}, "'prog.exe' 'C:\\dir' 0", false},
      {"FILTER", {"1", "2"}, "1 2", false},
      {"START", {"TRUE"}, "1", true},
      {"START", {"true"}, "1", false},
      {"START", {"FALSE"}, "0", false},
      {"FADETORGB", {"0", "0", "0", "10", "500", "-2"}, "0 0 0 10 500 -2", true},
      {"FADETORGB", {"0", "0", "0", "10", "500", "0"}, "0 0 0 10 500 0", false},
      {"FADETORGB", {"0", "0"}, "0 0 -1 -1 -1 -1", false},
      {"FADETOPALETTE", {"10", "500", "-2"}, "10 500 -2", true},
      {"FADESOUND", {"0", "#1", "1000"}, "0 1# 1000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.tokens.back());
    auto statement = Build(c.name, c.tokens);
    ASSERT_TRUE(statement);
    EXPECT_EQ(ShowList(statement->Record().m_param1), c.list);
    EXPECT_EQ(statement->Record().m_flags & kParam1IsList, kParam1IsList);
    EXPECT_EQ(statement->Record().m_blocking, c.blocking);
  }

  // DO_ERROR reads its first word as a variable parameter and starts its list at that same word,
  // so the list of size 2 is "'err'& 1".
  auto withText = Build("DO_ERROR", CTokenList{"&err", "1", "2"});
  ASSERT_TRUE(withText);
  EXPECT_EQ(Show(withText->Record().m_param1), "'err'");
  EXPECT_EQ(withText->Record().m_flags, kParam1IsVariable | kParam2IsList);
  EXPECT_EQ(ShowList(withText->Record().m_param2), "'err'& 1") << "lists start at the first word";

  // Each flagged entry needs a bit of the masks. A 33rd variable does not fit, so the definition
  // refuses to build.
  CTokenList many;
  for (int i = 0; i < 33; ++i) many.push_back("&v" + std::to_string(i));
  EXPECT_FALSE(Build("FILTER", many)) << "a 33rd flagged value does not fit the masks";
}

TEST_F(CMessageTableTest, ParameterReferencesRecordWhereEachValueComesFrom) {
  auto flag = Build("SET_GEN_VISIBLE", CTokenList{"#3"});
  ASSERT_TRUE(flag);
  // A "#k" word is recorded as a reference with flags 0x10 and index k instead of a literal value.
  EXPECT_EQ(flag->m_param1Ref.flags, 0x10u);
  EXPECT_EQ(flag->m_param1Ref.index, 3u) << "a Boolean reads its parameter number like every other class";

  auto start = Build("START", CTokenList{"#2"});
  ASSERT_TRUE(start);
  EXPECT_FALSE(start->Record().m_blocking);
  EXPECT_EQ(start->m_param2Ref.flags, 0x10u);
  EXPECT_EQ(start->m_param2Ref.index, 2u) << "the parameter travels in parameter 2";

  auto device = Build("OPENDEVICE", CTokenList{"#4", "#1", "#2"});
  ASSERT_TRUE(device);
  // OPENDEVICE takes param2 from the first word and packs the second and third into param1. The
  // indexes 1 and 2 give (1 << 12) | 2 = 4098. Literals pack the same pair as 16 + 2 × 65536 =
  // 131088.
  EXPECT_EQ(device->m_param1Ref.flags, 0x51u) << "two 16-bit halves";
  EXPECT_EQ(device->m_param1Ref.index, (1u << 12) | 2u);
  EXPECT_EQ(device->m_param2Ref.index, 4u);
  auto literal = Build("OPENDEVICE", CTokenList{"22050", "16", "2"});
  EXPECT_EQ(Show(literal->Record().m_param1), std::to_string(16 + 2 * 65536));
  EXPECT_EQ(Show(literal->Record().m_param2), "22050");

  // Index 0 is a valid reference: IsSet still reports it for "#0".
  auto kill = Build("KILL", CTokenList{"#0", "#1"});
  ASSERT_TRUE(kill);
  EXPECT_EQ(kill->m_param1Ref.index, 0u);
  EXPECT_EQ(kill->m_param2Ref.index, 1u);
  EXPECT_TRUE(kill->m_param1Ref.IsSet() && kill->m_param2Ref.IsSet());

  // The four-text payload records its own reference per entry, -1 where the word is not "#k".
  // Other words, "&top" included, are kept as written, and the record sets no flags.
  auto rect = Build("SET_DRAG_RECT_FROM_VAR", CTokenList{"#1", "&top", "#3", "b"});
  ASSERT_TRUE(rect);
  const auto* texts = dynamic_cast<const CFourTexts*>(rect->Record().m_param1.AsPayload());
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(texts->references, (std::array<int32_t, 4>{1, -1, 3, -1})) << "each entry has its own reference";
  EXPECT_EQ(texts->texts[1], std::optional<std::string>("&top"));
  EXPECT_EQ(texts->texts[3], std::optional<std::string>("b"));
  EXPECT_EQ(rect->Record().m_flags, 0);

  // The drop payload keeps the object id, the group path as text and the two action numbers.
  auto drop = Build("ADD_DROPOBJ", CTokenList{"12", "3:7", "16390", "4"});
  const auto* receiver = dynamic_cast<const CDropTargetRecord*>(drop->Record().m_param1.AsPayload());
  ASSERT_NE(receiver, nullptr);
  EXPECT_EQ(receiver->objectId, 12);
  EXPECT_EQ(receiver->groupName, "3:7");
  EXPECT_EQ(receiver->acceptedAction, 16390);
  EXPECT_EQ(receiver->refusedAction, 4);
}

// Builds top-level group 12 with member 3, so paths can be resolved against the registry while the
// script is read.
TEST_F(CMessageTableTest, AnIdAndGroupPathIsResolvedWhenTheScriptIsRead) {
  auto def = std::make_shared<CGroupDefinition>(0x4001);
  m_registry.AddGroupDefinition(def);
  auto* outer = new CRPInstancGrp(12, def, 0, 0, 1, 1, 1, nullptr);
  m_registry.RegisterTopLevel(outer);
  auto* inner = new CRPInstancGrp(3, def, 0, 0, 1, 1, 1, nullptr);
  inner->SetFather(outer);
  m_registry.RegisterMember(inner, outer);

  struct Case {
    const char* path;
    CRPObject* group;  // null: the number below
    int32_t number;
  };
  // "12" resolves to the top-level group and "3:12" to its member. "N" and "Nowhere" give 0, and
  // unknown ids, a trailing colon and "x" give -1.
  for (const Case& c : {Case{"12", outer, 0}, Case{"3:12", inner, 0}, Case{"N", nullptr, 0},
                        Case{"Nowhere", nullptr, 0}, Case{"4:12", nullptr, -1}, Case{"99", nullptr, -1},
                        Case{"12:", nullptr, -1}, Case{"x", nullptr, -1}}) {
    SCOPED_TRACE(c.path);
    auto statement = Build("FLUSH", CTokenList{"5", c.path});
    ASSERT_TRUE(statement);
    const RPValue& group = statement->Record().m_param2;
    EXPECT_EQ(Show(statement->Record().m_param1), "5");
    if (c.group != nullptr) EXPECT_EQ(group.AsObject(), c.group);
    else EXPECT_EQ(Show(group), std::to_string(c.number));
  }
  // With no path word the group value is 0.
  EXPECT_EQ(Show(Build("KILL", CTokenList{"5"})->Record().m_param2), "0") << "no path: the top level";
}

TEST_F(CMessageTableTest, AFinalActionIsOneThatSendsKillAllObjects) {
  CAction action(7);
  action.Append(Msg("ACTIVATE", std::nullopt, 1));
  EXPECT_FALSE(action.IsFinal());
  action.Append(Msg("KILLALLOBJECTS", std::nullopt, 1));
  EXPECT_TRUE(action.IsFinal());
  // Truncate keeps the first message only, which drops the KILLALLOBJECTS that made the action
  // final; At past the count returns null.
  action.Truncate(1);
  EXPECT_FALSE(action.IsFinal());
  EXPECT_EQ(action.Count(), 1);
  EXPECT_EQ(action.At(1), nullptr);
}
// Every row of the message table: its id, its definition class, its wait
// flag and variable form, its list size and text positions, and what the
// class makes of bare words, "&name" words, "#k" words and no braces.
TEST_F(CMessageTableTest, EveryMessageAcceptsTheFormsOfItsRow) {
  // One value for each definition class the table can name.
  enum class K {
    None, Critical, KillAll, ExecAction, OneString, OneLong, OneShort, OneBool, IDnGrp, TwoStrings, TwoLongs,
    OneStringOneLong, OneLongOneString, OneLongOneBool, FourStrings, OneStruct, OneStructBlocked,
    OneStringOneStruct, OpenDevice, FadeSound, ReceiveDrop,
  };
  // No: the definition does not wait; Yes: it does; Var: it has a variable
  // form (its words are variable names whatever they look like).
  enum class W { No, Yes, Var };
  // Size and texts matter only for list classes: the list size code, and the text positions as
  // comma-separated digits.
  struct Row {
    const char* name;
    int16_t id;
    K kind;
    W waits;
    int16_t size = 0;         // list size code
    const char* texts = "";  // text positions of the list
  };
  // Rows appear in registration order, and the loop checks that order entry by entry.
  const Row rows[] = {
      {"ACTIVATE", 1, K::None, W::No},
      {"DEACTIVATE", 2, K::None, W::No},
      {"SAVEANDICE", 3, K::None, W::No},
      {"RESTORE", 4, K::None, W::No},
      {"SWITCHSTATUS", 12, K::None, W::No},
      {"SUICIDE", 55, K::Critical, W::Yes},
      {"FLUSH", 40, K::IDnGrp, W::No},
      {"ADD_TAIL_VAR", 41, K::TwoStrings, W::Yes},
      {"REPLACE_ARRAY", 42, K::OneStruct, W::Yes, 4, "0,1,3"},
      {"SETCHAR_VAR", 43, K::OneStruct, W::Yes, 3, "0,2"},
      {"STOP_ACTION", 44, K::OneShort, W::No},
      {"SETPOSITION", 19, K::TwoLongs, W::Yes},
      // The table gives SETPOSVAR no variable form, but its documented use
      // passes bare names x and y as variables: it keeps one.
      {"SETPOSVAR", 19, K::TwoStrings, W::Var},
      {"SETVAR", 26, K::TwoStrings, W::Yes},
      {"SETPOSGROUP", 23, K::TwoLongs, W::Yes},
      {"KILL", 15, K::IDnGrp, W::No},
      {"TIMERON", 20, K::OneLongOneBool, W::No},
      {"TIMEROFF", 21, K::Critical, W::Yes},
      {"FOLLOWMOUSEON", 17, K::TwoLongs, W::No},
      {"FOLLOWMOUSEOFF", 18, K::None, W::No},
      {"NEXTPOSITION", 24, K::None, W::No},
      {"SETBACKGROUND", 29, K::OneString, W::No},
      {"SET_GEN_VISIBLE", 30, K::OneBool, W::No},
      {"SET_SYSTEMPALETTE", 102, K::OneString, W::No},
      {"LOADGBF", 226, K::OneString, W::No},
      {"UNLOADGBF", 227, K::OneString, W::No},
      {"DISABLE", 228, K::None, W::No},
      {"ENABLE", 229, K::None, W::No},
      {"STARTGRP", 31, K::Critical, W::Yes},
      {"KILLALLOBJECTS", 33, K::KillAll, W::Yes},
      {"DELETEALLACTIONS", 35, K::None, W::No},
      {"DELETEALLGROUPS", 34, K::None, W::No},
      {"REMOVEVAR", 36, K::OneString, W::No},
      {"INTERPRET", 32, K::OneString, W::No},
      {"INTERPRETFROMVAR", 32, K::OneString, W::Yes},
      {"EXECACTION", 37, K::ExecAction, W::Yes},
      {"USERPB", 265, K::None, W::No},
      {"DISABLEINITONCALL", 266, K::None, W::No},
      {"DISABLEWAIT", 267, K::None, W::No},
      {"STRICTVARNAME", 268, K::None, W::No},
      {"SPAWN", 74, K::OneString, W::Yes},
      {"SPAWN_WAIT", 86, K::OneString, W::Yes},
      {"SHELL_EXECUTE", 75, K::OneString, W::Yes},
      {"CREATE_PROCESS_WAIT", 87, K::OneString, W::Yes},
      {"INTERNETCON", 78, K::None, W::No},
      {"SHIELDGROUP", 76, K::OneLong, W::No},
      {"UNSHIELDGROUP", 77, K::OneLong, W::No},
      {"SETTITLE", 79, K::TwoStrings, W::No},
      {"SETCDROM", 80, K::OneString, W::No},
      {"CREATE_PROCESS", 96, K::OneStruct, W::No, -1, "0,1"},
      {"COPY_FILE_TO_HD", 81, K::OneStruct, W::Yes, 3, "0,1,2"},
      {"REMOVE_FILE", 82, K::OneString, W::No},
      {"REMOVE_DIR", 83, K::OneString, W::No},
      {"CREATE_DIRECTORY", 84, K::OneString, W::No},
      {"KILLCHILDS", 85, K::None, W::No},
      {"INTEGER_TO_STRING", 88, K::TwoStrings, W::Yes},
      {"WIDTHINVAR", 38, K::OneString, W::Yes},
      {"HEIGHTINVAR", 39, K::OneString, W::Yes},
      {"POSINVARS", 56, K::TwoStrings, W::Yes},
      {"SETDIRECTIONVECTOR", 305, K::TwoLongs, W::No},
      {"SETDIRECTIONVECTORVAR", 305, K::TwoStrings, W::Var},
      {"SETDIRECTIONTRAJ", 307, K::OneLong, W::No},
      {"SETDIRECTIONVAR", 307, K::OneString, W::Var},
      {"SETSPEED", 309, K::OneShort, W::No},
      {"SETSPEEDVAR", 309, K::OneString, W::Var},
      {"SETDISPFREQUENCY", 311, K::OneShort, W::No},
      {"SETDISPFREQUENCYVAR", 311, K::OneString, W::Var},
      {"GETDIRECTION", 313, K::OneString, W::No},
      {"GETSPEED", 314, K::OneString, W::No},
      {"GETDISPFREQUENCY", 315, K::OneString, W::No},
      {"OPENBIGFILE", 249, K::OneStringOneLong, W::No},
      {"SHADOW_TABLE_GREY", 250, K::TwoLongs, W::No},
      {"SHADOW_TABLE_RGB", 251, K::OneStruct, W::No, 4, ""},
      {"CHANGE_COLOR", 252, K::OneLong, W::No},
      {"RESTORE_COLOR", 253, K::None, W::No},
      {"SET_RESFILE_RESNAME", 254, K::TwoStrings, W::No},
      {"SET_DEFAULT_RESFILE", 255, K::OneString, W::No},
      {"SET_FILE_POS_Z", 256, K::OneStruct, W::No, 4, "0"},
      {"GETFILENAME", 258, K::OneString, W::Yes},
      {"SET_FILE_ALIGN", 257, K::OneStringOneLong, W::No},
      {"SHIELD_DATA", 260, K::None, W::No},
      {"SETWIDTH", 51, K::OneLong, W::No},
      {"SETHEIGHT", 52, K::OneLong, W::No},
      {"SETWIDTHFROMVAR", 51, K::OneString, W::Yes},
      {"SETHEIGHTFROMVAR", 52, K::OneString, W::Yes},
      {"RESUME", 58, K::None, W::No},
      {"PAUSE", 57, K::None, W::No},
      {"DISPLAY", 13, K::TwoLongs, W::No},
      {"DISPLAY_FROM_VAR", 13, K::TwoStrings, W::Yes},
      {"ERASE", 14, K::TwoLongs, W::No},
      {"SET_Z", 27, K::OneLong, W::No},
      {"ERASE_NODR", 61, K::None, W::No},
      {"LOCK", 70, K::None, W::No},
      {"UNLOCK", 71, K::None, W::No},
      {"SHIELD", 72, K::None, W::No},
      {"UNSHIELD", 73, K::None, W::No},
      {"SETCOLOR", 197, K::OneLong, W::No},
      {"SETTEXTFROMVAR", 198, K::OneString, W::Yes},
      {"PUTTEXTINVAR", 199, K::OneString, W::Yes},
      {"SETNAME", 49, K::OneString, W::Yes},
      {"SETFILENAME", 116, K::OneString, W::Yes},
      {"SETFILENAMEFROMVAR", 109, K::OneString, W::Yes},
      {"OPEN", 45, K::OneLong, W::No},
      {"SAVE", 46, K::OneString, W::Yes},
      {"LOAD", 47, K::Critical, W::Yes},
      {"CLOSE", 48, K::None, W::No},
      {"DELETE", 50, K::None, W::No},
      {"START", 103, K::OneStructBlocked, W::No, 1, ""},
      {"STOP", 16, K::None, W::No},
      {"OPENDEVICE", 104, K::OpenDevice, W::No},
      {"CLOSEDEVICE", 105, K::None, W::No},
      {"SETVOLUME", 106, K::OneLong, W::No},
      {"SETVOLUME_FROM_VAR", 106, K::OneString, W::Yes},
      {"GETVOLUME", 107, K::OneString, W::Yes},
      {"SETPAN", 108, K::OneLong, W::No},
      {"VOLUME_MINI", 110, K::None, W::No},
      {"VOLUME_MAXI", 112, K::None, W::No},
      {"VOLUME_NORMAL", 111, K::None, W::No},
      {"FADESOUND", 114, K::FadeSound, W::No},
      {"SETFADEZONE", 379, K::OneStruct, W::No, 4, ""},
      {"SETSNDSCROLL", 378, K::IDnGrp, W::No},
      {"OPEN_RESFILE", 200, K::OneString, W::No},
      {"CLOSE_RESFILE", 201, K::Critical, W::Yes},
      {"PRELOADALL", 202, K::OneString, W::No},
      {"PURGEALL", 203, K::OneString, W::Yes},
      {"PRELOAD", 204, K::TwoStrings, W::No},
      {"PURGE", 205, K::TwoStrings, W::Yes},
      {"PRELOAD_SINGLE", 208, K::OneString, W::No},
      {"PURGE_SINGLE", 209, K::OneString, W::Yes},
      {"SET_BUFFERSIZE", 206, K::OneLong, W::No},
      {"PURGEALLRESOURCES", 207, K::Critical, W::Yes},
      {"SET_STATE", 210, K::OneLong, W::No},
      {"GET_STATE", 211, K::OneString, W::Yes},
      {"SET_STATE_NAME", 212, K::OneLongOneString, W::No},
      {"GET_STATE_NAME", 213, K::OneLongOneString, W::No},
      {"FILTER", 259, K::OneStruct, W::No, -1, ""},
      {"DISPLAY_DEFAULT", 214, K::None, W::No},
      {"DISPLAY_INI", 215, K::None, W::No},
      {"SET_INIPOS", 216, K::TwoLongs, W::No},
      {"SET_INIPOS_FROMCURRENT", 217, K::None, W::No},
      {"SET_INIPOS_FROMVAR", 216, K::TwoStrings, W::Var},
      {"SET_Z_TOPMOST", 219, K::None, W::No},
      {"RESTORE_Z", 220, K::None, W::No},
      {"SETMODE", 117, K::OneLong, W::No},
      {"SETMODE_FROM_VAR", 117, K::OneString, W::Var},
      {"SET_CUT_RECT", 119, K::OneStruct, W::No, 4, ""},
      {"ADD_ACTION_AT_FRAME", 120, K::TwoLongs, W::No},
      {"CLEAR_ACTION_FRAME", 121, K::TwoLongs, W::No},
      {"SET_LOOP", 122, K::OneBool, W::No},
      {"SET_NB_FRAMES_PER_SECOND", 123, K::OneLong, W::No},
      {"DISPLAY_SPRITE_ZERO", 124, K::None, W::No},
      {"ERASE_SPRITE_ZERO", 125, K::None, W::No},
      {"EXIT", 261, K::None, W::No},
      {"SELECTCOLOR", 278, K::OneString, W::No},
      {"FADETORGB", 279, K::OneStructBlocked, W::No, 6, ""},
      {"FADETOPALETTE", 280, K::OneStructBlocked, W::No, 3, ""},
      {"SET_FADE_STEPS", 281, K::OneLong, W::No},
      {"SETCURSOR", 230, K::OneString, W::No},
      {"RESTORECURSOR", 231, K::None, W::No},
      {"SHOWCURSOR", 232, K::OneBool, W::No},
      {"LOADCURSOR", 233, K::OneString, W::No},
      {"REMOVECURSOR", 234, K::None, W::No},
      {"USEANIMATEDCURSOR", 235, K::OneBool, W::No},
      {"DISPLAY_BEFORE_DND", 63, K::None, W::No},
      {"SET_DRAG_RECT", 68, K::OneStruct, W::No, 4, ""},
      {"SET_DRAG_RECT_FROM_VAR", 69, K::FourStrings, W::No},
      {"SET_DRAGDROP", 64, K::OneBool, W::No},
      {"ADD_DROPOBJ", 66, K::ReceiveDrop, W::No},
      {"REMOVE_DROPOBJ", 67, K::OneLongOneString, W::No},
      {"SET_MOVEABLE", 65, K::OneBool, W::No},
      {"SET_KILLERASE", 245, K::OneBool, W::No},
      {"SET_ACTIONS_CLICK", 262, K::OneStruct, W::No, 4, ""},
      {"SET_ACTIONS_MOVE", 263, K::OneStruct, W::No, 4, ""},
      {"SET_ACTIONS_REPEAT", 264, K::TwoLongs, W::No},
      {"ERASEPLAYER", 149, K::OneString, W::Yes},
      {"LOADPLAYER", 150, K::OneString, W::Yes},
      {"SAVEPLAYER", 151, K::OneString, W::Yes},
      {"ADDPLAYER", 152, K::OneString, W::Yes},
      {"GET_PLAYER_INDEX", 153, K::TwoStrings, W::Yes},
      {"SETPATHPLAYER", 154, K::OneString, W::Yes},
      {"REMOVESPACES", 155, K::OneString, W::Yes},
      {"SET_ACT_INTERRUPTED", 289, K::OneShort, W::No},
      {"SET_NOACT_INTERRUPTED", 290, K::None, W::No},
      {"SET_ACT_FINISHED", 291, K::OneShort, W::No},
      {"SET_NOACT_FINISHED", 292, K::None, W::No},
      {"RECEIVE_MOUSE_EVENT", 293, K::OneBool, W::No},
      {"SET_CLICK_RECT_FROM_OBJECT", 294, K::IDnGrp, W::No},
      {"SET_DISP_RECT_CLIP", 126, K::OneStruct, W::No, 4, ""},
      {"SET_DISP_RECT_CLIP_FROM_VAR", 127, K::FourStrings, W::No},
      {"SET_OFFSET", 128, K::TwoLongs, W::No},
      {"SET_OFFSET_FROM_VAR", 128, K::TwoStrings, W::Yes},
      {"SET_ALIGN", 130, K::OneShort, W::No},
      {"CHDIR", 295, K::OneString, W::No},
      {"CHDIR_FROMVAR", 295, K::OneString, W::Yes},
      {"DO_ERROR", 297, K::OneStringOneStruct, W::No, 2, ""},
      {"DOALL_ERRORS", 298, K::OneString, W::No},
      {"SET_WINDOW_SIZE", 283, K::TwoLongs, W::No},
      {"FILL_BACKGROUND", 284, K::OneString, W::No},
      {"SET_DISPLAY_BKG_MODE", 285, K::OneLong, W::No},
      {"SET_SIZE", 502, K::TwoLongs, W::No},
      {"GET_REG_KEY_VALUE", 89, K::OneStruct, W::Yes, 4, "1,2,3"},
      {"SET_REG_KEY_VALUE", 90, K::OneStruct, W::Yes, 4, "1,2,3"},
      {"ERASE_REG_KEY_VALUE", 91, K::OneStruct, W::Yes, 3, "1,2"},
      {"DELETE_REG_KEY", 92, K::OneStruct, W::Yes, 2, "1"},
      {"GET_WINDOWS_DIR", 93, K::OneString, W::Yes},
      {"SEARCH_EXECUTABLE", 94, K::OneStruct, W::Yes, 2, "0,1"},
      {"GET_PROGRAMS_DIR", 95, K::OneString, W::Yes},
      {"COPY_DIR_FILES", 97, K::OneStruct, W::Yes, 2, "0,1"},
      {"CHOOSE_DIRECTORY", 98, K::OneStruct, W::Yes, 3, "0,1,2"},
      {"GET_CURRENT_DIR", 99, K::OneString, W::Yes},
      {"GET_DESKTOP_DIR", 100, K::OneString, W::Yes},
      {"CREATE_SHORTCUT", 101, K::OneStruct, W::Yes, 5, "0,1,2,3,4"},
  };
  // Each kind maps to the exact dynamic type its definitions must have, so a subclass does not
  // pass for its base.
  const std::map<K, std::type_index> classes = {
      {K::None, typeid(CInterpMessage)},
      {K::Critical, typeid(CInterpMsgCritical)},
      {K::KillAll, typeid(CInterpMsgKILLALLOBJECTS)},
      {K::ExecAction, typeid(CInterpMsgEXECACTION)},
      {K::OneString, typeid(CInterpMessageOneString)},
      {K::OneLong, typeid(CInterpMessageOneLong)},
      {K::OneShort, typeid(CInterpMessageOneShort)},
      {K::OneBool, typeid(CInterpMessageOneBool)},
      {K::IDnGrp, typeid(CInterpMessageIDnGrp)},
      {K::TwoStrings, typeid(CInterpMessageTwoStrings)},
      {K::TwoLongs, typeid(CInterpMessageTwoLongs)},
      {K::OneStringOneLong, typeid(CInterpMessageOneStringOneLong)},
      {K::OneLongOneString, typeid(CInterpMessageOneLongOneString)},
      {K::OneLongOneBool, typeid(CInterpMessageOneLongOneBool)},
      {K::FourStrings, typeid(CInterpMessageFourStrings)},
      {K::OneStruct, typeid(CInterpMessageOneStruct)},
      {K::OneStructBlocked, typeid(CInterpMessageOneStructBlocked)},
      {K::OneStringOneStruct, typeid(CInterpMessageOneStringOneStruct)},
      {K::OpenDevice, typeid(CInterpMsgOPENDEVICE)},
      {K::FadeSound, typeid(CInterpMsgFadeSound)},
      {K::ReceiveDrop, typeid(CInterpMsgReceiveDrop)},
  };
  const std::set<K> oneValue = {K::OneString, K::OneLong, K::OneShort, K::OneBool};
  const std::set<K> twoValues = {K::TwoStrings, K::TwoLongs, K::OneStringOneLong, K::OneLongOneString,
                                 K::OneLongOneBool};
  const std::set<K> lists = {K::OneStruct, K::OneStructBlocked, K::OneStringOneStruct};
  // Kinds whose definitions return null when written without braces.
  const std::set<K> refusedWithoutBraces = {K::ExecAction,         K::OneLong,          K::IDnGrp,
                                            K::TwoStrings,         K::OneStringOneLong, K::OneLongOneString,
                                            K::OneStringOneStruct, K::ReceiveDrop};
  // Six copies of one word give every class enough words, up to the six entries of FADETORGB.
  auto words = [](const std::string& word) { return CTokenList(6, word); };

  // The table must list every registered definition, no more and no fewer.
  ASSERT_EQ(MessageDefinitions().Definitions().size(), std::size(rows));
  size_t order = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CInterpMessage* definition = MessageDefinitions().Find(row.name);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(MessageDefinitions().Definitions()[order++].get(), definition) << "registration order";
    EXPECT_EQ(definition->Id(), row.id);
    EXPECT_EQ(std::type_index(typeid(*definition)), classes.at(row.kind));
    EXPECT_EQ(definition->HasVariableForm(), row.waits == W::Var);
    // Critical, KillAll and ExecAction definitions wait whatever their W column says, so their
    // Waits result is not compared with it.
    const bool alwaysWaits = row.kind == K::Critical || row.kind == K::KillAll || row.kind == K::ExecAction;
    EXPECT_TRUE(alwaysWaits || definition->Waits() == (row.waits != W::No));
    if (lists.count(row.kind) != 0) {
      const auto* list = dynamic_cast<const CInterpMessageOneStruct*>(definition);
      ASSERT_NE(list, nullptr);
      // Each digit sets its bit: "0,1,3" gives 1 + 2 + 8 = 11.
      uint32_t mask = 0;
      for (const char* p = row.texts; *p != '\0'; ++p)
        if (*p >= '0' && *p <= '9') mask |= 1u << (*p - '0');
      EXPECT_EQ(list->SizeCode(), row.size);
      EXPECT_EQ(list->TextMask(), mask);
    }

    // Without braces.
    auto bare = definition->BuildStatement(nullptr);
    EXPECT_EQ(bare == nullptr, refusedWithoutBraces.count(row.kind) != 0);

    // Bare words: variables only in a variable form.
    const bool single = oneValue.count(row.kind) != 0 || twoValues.count(row.kind) != 0;
    // Two-value kinds flag both parameters as variables, one-value kinds only the first.
    const uint8_t bothVariables =
        twoValues.count(row.kind) != 0 ? kParam1IsVariable | kParam2IsVariable : kParam1IsVariable;
    auto plain = Build(row.name, words("w"));
    ASSERT_TRUE(plain);
    const CMessageRecord& p = plain->Record();
    if (single) {
      // Bare words become variables only in a variable form, which also makes the statement wait.
      EXPECT_EQ(p.m_flags, row.waits == W::Var ? bothVariables : 0);
      EXPECT_EQ(p.m_blocking, row.waits != W::No);
    } else if (row.kind == K::FourStrings || row.kind == K::None || row.kind == K::IDnGrp) {
      EXPECT_EQ(p.m_flags, 0);
    }
    // Definitions that always wait must block even with plain words.
    EXPECT_TRUE(!alwaysWaits || p.m_blocking);

    // "&v" words: a variable where the class reads one, and then the
    // statement waits.
    auto variable = Build(row.name, words("&v"));
    ASSERT_TRUE(variable);
    const CMessageRecord& v = variable->Record();
    if (single) {
      EXPECT_EQ(v.m_flags, bothVariables);
      EXPECT_TRUE(v.m_blocking);
      EXPECT_EQ(Show(v.m_param1), "'v'");
    } else if (lists.count(row.kind) != 0) {
      // OneStringOneStruct keeps its list in param2, after its string.
      const RPValue& listValue = row.kind == K::OneStringOneStruct ? v.m_param2 : v.m_param1;
      ASSERT_NE(listValue.AsList(), nullptr);
      // An empty list passes; otherwise its first entry must be flagged as a variable.
      EXPECT_TRUE(listValue.AsList()->m_count == 0 || listValue.AsList()->IsVariable(0));
    } else if (row.kind == K::IDnGrp || row.kind == K::ExecAction || row.kind == K::FourStrings) {
      // These classes keep "&v" as plain text and set no variable flag.
      EXPECT_EQ(v.m_flags, 0) << "'&' is not read as a variable here";
    }

    // "#k" words: the value comes from a group parameter when it runs.
    if (single || row.kind == K::IDnGrp || row.kind == K::ExecAction) {
      auto reference = Build(row.name, words("#1"));
      ASSERT_TRUE(reference);
      EXPECT_TRUE(reference->m_param1Ref.IsSet());
    }
  }
}

}  // namespace
