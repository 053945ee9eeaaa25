// The message table: names and ids, what each definition class builds from
// the words written between braces (values, variable flags, creation-
// parameter references, value lists), and which statements wait.
#include <set>

#include "CParamList.h"
#include "ExecutorTestSupport.h"
#include "MessagePayloads.h"
#include "ValueTypes.h"

namespace {
using Strings = std::vector<std::string>;

class CMessageTableTest : public CExecutorTest {
 public:
  // The statement the named definition builds (null when it refuses).
  static std::unique_ptr<CActionStatement> Build(const std::string& name, std::optional<CTokenList> tokens) {
    const CInterpMessage* definition = MessageDefinitions().Find(name);
    EXPECT_NE(definition, nullptr) << name;
    return definition ? definition->BuildStatement(tokens ? &*tokens : nullptr) : nullptr;
  }
  // A value as the tests compare it: "n" for a number, "'t'" for a text,
  // "-" for no text.
  static std::string Show(const RPValue& value) {
    if (value.IsInt()) return std::to_string(value.AsInt());
    if (const std::string* text = value.AsText()) return "'" + *text + "'";
    return "?";
  }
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
  for (const Case& c : {Case{"ACTIVATE", 1}, Case{"SETPOSITION", 19}, Case{"SETPOSVAR", 19}, Case{"INTERPRET", 32},
                        Case{"INTERPRETFROMVAR", 32}, Case{"KILLALLOBJECTS", 33}, Case{"SETWIDTHFROMVAR", 51},
                        Case{"START", 103}, Case{"FADESOUND", 114}, Case{"SET_SIZE", 502},
                        Case{"CREATE_SHORTCUT", 101}, Case{"SETFADEZONE", 379}}) {
    const CInterpMessage* definition = MessageDefinitions().Find(c.name);
    ASSERT_NE(definition, nullptr) << c.name;
    EXPECT_EQ(definition->Id(), c.id) << c.name;
  }
  for (const char* missing : {"activate", "Activate", "SETPOSITION ", "", "RUN_ACTION"})
    EXPECT_EQ(MessageDefinitions().Find(missing), nullptr) << "'" << missing << "'";

  std::set<std::string> names;
  for (const auto& definition : MessageDefinitions().Definitions())
    EXPECT_TRUE(names.insert(definition->Name()).second) << "registered twice: " << definition->Name();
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
  const Case cases[] = {
      {"SETPOSITION", {"10", "20"}, "10", "20", 0, true},
      {"SETPOSVAR", {"x", "y"}, "'x'", "'y'", kParam1IsVariable | kParam2IsVariable, true},
      {"SETSPEED", {"3"}, "3", "0", 0, false},
      {"SETSPEEDVAR", {"speed"}, "'speed'", "0", kParam1IsVariable, true},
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

  auto withText = Build("DO_ERROR", CTokenList{"&err", "1", "2"});
  ASSERT_TRUE(withText);
  EXPECT_EQ(Show(withText->Record().m_param1), "'err'");
  EXPECT_EQ(withText->Record().m_flags, kParam1IsVariable | kParam2IsList);
  EXPECT_EQ(ShowList(withText->Record().m_param2), "'err'& 1") << "lists start at the first word";

  CTokenList many;
  for (int i = 0; i < 33; ++i) many.push_back("&v" + std::to_string(i));
  EXPECT_FALSE(Build("FILTER", many)) << "a 33rd flagged value does not fit the masks";
}

TEST_F(CMessageTableTest, ParameterReferencesRecordWhereEachValueComesFrom) {
  auto flag = Build("SET_GEN_VISIBLE", CTokenList{"#3"});
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->m_param1Ref.flags, 0x10u);
  EXPECT_EQ(flag->m_param1Ref.index, 3u) << "a Boolean reads its parameter number like every other class";

  auto start = Build("START", CTokenList{"#2"});
  ASSERT_TRUE(start);
  EXPECT_FALSE(start->Record().m_blocking);
  EXPECT_EQ(start->m_param2Ref.flags, 0x10u);
  EXPECT_EQ(start->m_param2Ref.index, 2u) << "the parameter travels in parameter 2";

  auto device = Build("OPENDEVICE", CTokenList{"#4", "#1", "#2"});
  ASSERT_TRUE(device);
  EXPECT_EQ(device->m_param1Ref.flags, 0x51u) << "two 16-bit halves";
  EXPECT_EQ(device->m_param1Ref.index, (1u << 12) | 2u);
  EXPECT_EQ(device->m_param2Ref.index, 4u);
  auto literal = Build("OPENDEVICE", CTokenList{"22050", "16", "2"});
  EXPECT_EQ(Show(literal->Record().m_param1), std::to_string(16 + 2 * 65536));
  EXPECT_EQ(Show(literal->Record().m_param2), "22050");

  auto kill = Build("KILL", CTokenList{"#0", "#1"});
  ASSERT_TRUE(kill);
  EXPECT_EQ(kill->m_param1Ref.index, 0u);
  EXPECT_EQ(kill->m_param2Ref.index, 1u);
  EXPECT_TRUE(kill->m_param1Ref.IsSet() && kill->m_param2Ref.IsSet());

  auto rect = Build("SET_DRAG_RECT_FROM_VAR", CTokenList{"#1", "&top", "#3", "b"});
  ASSERT_TRUE(rect);
  const auto* texts = dynamic_cast<const CFourTexts*>(rect->Record().m_param1.AsPayload());
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(texts->references, (std::array<int32_t, 4>{1, -1, 3, -1})) << "each entry has its own reference";
  EXPECT_EQ(texts->texts[1], std::optional<std::string>("&top"));
  EXPECT_EQ(texts->texts[3], std::optional<std::string>("b"));
  EXPECT_EQ(rect->Record().m_flags, 0);

  auto drop = Build("ADD_DROPOBJ", CTokenList{"12", "3:7", "16390", "4"});
  const auto* receiver = dynamic_cast<const CDropTargetRecord*>(drop->Record().m_param1.AsPayload());
  ASSERT_NE(receiver, nullptr);
  EXPECT_EQ(receiver->objectId, 12);
  EXPECT_EQ(receiver->groupName, "3:7");
  EXPECT_EQ(receiver->acceptedAction, 16390);
  EXPECT_EQ(receiver->refusedAction, 4);
}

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
  EXPECT_EQ(Show(Build("KILL", CTokenList{"5"})->Record().m_param2), "0") << "no path: the top level";
}

TEST_F(CMessageTableTest, AFinalActionIsOneThatSendsKillAllObjects) {
  CAction action(7);
  action.Append(Msg("ACTIVATE", std::nullopt, 1));
  EXPECT_FALSE(action.IsFinal());
  action.Append(Msg("KILLALLOBJECTS", std::nullopt, 1));
  EXPECT_TRUE(action.IsFinal());
  action.Truncate(1);
  EXPECT_FALSE(action.IsFinal());
  EXPECT_EQ(action.Count(), 1);
  EXPECT_EQ(action.At(1), nullptr);
}
}  // namespace
