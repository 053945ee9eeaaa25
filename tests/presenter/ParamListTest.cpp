// Message parameter values: lists built from script values, creation-
// parameter references resolved at sending, the packing kinds of group
// messages, and receivers reading parameters as integers or texts through the
// variables.
#include "CParamList.h"
#include "CRPInstancGrp.h"
#include "ScriptTestSupport.h"
#include "ValueTypes.h"

namespace {
using Strings = std::vector<std::string>;

// Texts are quoted, so expected strings tell text elements apart from numbers.
std::string Describe(const RPValue& v) {
  if (const std::string* t = v.AsText()) return "'" + *t + "'";
  return std::to_string(v.AsInt());
}

Strings Elements(const CParamList& list) {
  Strings out;
  for (int i = 0; i < list.m_count; ++i) out.push_back(Describe(list.GetAt(i)));
  return out;
}

// Missing values are filled with -1 up to the count. The second call starts at index 1, skipping
// "x". "TRUE" in any case gives 1, while "Yes", "FALSE" and unflagged "abc" give 0. "&" marks a
// variable name (bits 6 and 9). "#" marks a creation parameter reference, stored as its number
// (bit 7). The text mask keeps elements 8 and 9 as text.
TEST(ParamListTest, ParseFillsMissingValuesAndReadsFlagsNumbersAndBooleans) {
  auto two = CParamList::Parse({"12", "7"}, 0, 4, 0);
  ASSERT_TRUE(two);
  EXPECT_EQ(Elements(*two), (Strings{"12", "7", "-1", "-1"}));

  const Strings values = {"x", "TRUE", "true", "Yes", "FALSE", "-5", "abc", "&Name", "#3", "hello", "&Var"};
  auto list = CParamList::Parse(values, 1, 10, CParamList::MakeTextMask({8, 9}));
  ASSERT_TRUE(list);
  EXPECT_EQ(Elements(*list), (Strings{"1", "1", "0", "0", "-5", "0", "'Name'", "3", "'hello'", "'Var'"}));
  EXPECT_EQ(list->m_variableMask, (1u << 6) | (1u << 9));
  EXPECT_EQ(list->m_referenceMask, 1u << 7);
  EXPECT_EQ(list->m_textMask, (1u << 8) | (1u << 9));

  // The masks have 32 bits: an element from the 33rd on cannot carry a flag.
  Strings many(40, "1");
  // Element 31 can still take a flag, but "#" or "&" at element 32 makes Parse return nothing.
  EXPECT_TRUE(CParamList::Parse(many, 0, 40, 0));
  many[31] = "&Last";
  EXPECT_TRUE(CParamList::Parse(many, 0, 40, 0));
  many[32] = "#1";
  EXPECT_FALSE(CParamList::Parse(many, 0, 40, 0));
  many[32] = "&Name";
  EXPECT_FALSE(CParamList::Parse(many, 0, 40, 0));
}

TEST(ParamListTest, ListCountsAndTextMasks) {
  struct Case {
    int32_t code;
    int32_t values;
    int32_t count;
  };
  // A positive code is the count itself, even with fewer values. -1 means the number of values. -2
  // means one fewer, but never below 0. Large codes are capped at 32767, and other negative codes
  // give 0.
  const Case cases[] = {{4, 2, 4}, {-1, 3, 3}, {-2, 3, 2}, {-2, 0, 0}, {-1, 0, 0}, {40000, 1, 32767}, {-7, 5, 0}};
  for (const Case& c : cases) EXPECT_EQ(CParamList::ResolveListCount(c.code, c.values), c.count) << c.code;
  // Each index sets its bit: {0, 1, 3} gives 1 + 2 + 8 = 0xB. Indexes outside 0 to 31 are ignored.
  EXPECT_EQ(CParamList::MakeTextMask({0, 1, 3}), 0xBu);
  EXPECT_EQ(CParamList::MakeTextMask({31, 32, -1}), 0x80000000u);
}

// Each "#n" becomes cell n of the block. A long gives its number, a string its text, and a Var
// name its text plus the variable flag. A short list gives its first two values as low and high
// halves: 0x1234 and 0x5678 give 0x56781234. A long list gives its first value. "#9", past the
// cells, gives 0. With no block, references give 0.
TEST(ParamListTest, CopyResolvedTakesTheCellsOfTheCreationParameters) {
  CParamBlock block;
  block.m_cells.push_back(CParamCell::Number(kTypeLong, 111));
  block.m_cells.push_back(CParamCell::Text(kTypeVarName, "Score"));
  block.m_cells.push_back(CParamCell::Text(kTypeString, "text"));
  block.m_cells.push_back(CParamCell::Numbers(kTypeShortList, {0x1234, 0x5678, 9}));
  block.m_cells.push_back(CParamCell::Numbers(kTypeLongList, {-9, 4}));
  auto source = CParamList::Parse({"#0", "#1", "#2", "#3", "#4", "#9", "&Own", "5"}, 0, 8, 0);
  ASSERT_TRUE(source);
  auto copy = CParamList::CopyResolved(*source, &block);
  EXPECT_EQ(Elements(*copy), (Strings{"111", "'Score'", "'text'", std::to_string(0x56781234), "-9", "0", "'Own'", "5"}));
  EXPECT_EQ(copy->m_referenceMask, 0u);
  EXPECT_EQ(copy->m_variableMask, (1u << 1) | (1u << 6)) << "a Var name cell makes the element a variable name";
  EXPECT_NE(copy->GetAt(6).TextStorage(), source->GetAt(6).TextStorage()) << "texts are the copy's own";

  auto unresolved = CParamList::CopyResolved(*source, nullptr);
  EXPECT_EQ(Describe(unresolved->GetAt(0)), "0");
}

// The low nibble of flags is the kind, and each part of the value is selected by bit 4 plus the
// number of its lowest byte. In kind 4 with 0x24, bit 5 writes cell 3 (0x44) into bits 8-15,
// giving 0xFFFF44FF. Bits the chosen parts do not cover keep their old value.
TEST(ParamListTest, PackingKindsPlaceEachCellAtItsPart) {
  CParamBlock block;
  for (int32_t v : {0x11, 0x22, 0x33, 0x44, 0x12345}) block.m_cells.push_back(CParamCell::Number(kTypeLong, v));
  block.m_cells.push_back(CParamCell::Text(kTypeVarName, "Name"));
  struct Case {
    uint32_t flags;
    uint32_t index;
    int32_t before;
    int32_t after;
  };
  const Case cases[] = {
      // kind 1: cell A from index bits 12-23 into bits 0-15, cell B from bits 0-11 into bits 16-31
      {0x51, (0u << 12) | 1u, 0, 0x00220011},
      {0x11, 2u << 12, static_cast<int32_t>(0xABCD0000), static_cast<int32_t>(0xABCD0033)},
      {0x41, 4u, 0x0000FFFF, 0x2345FFFF},  // a wider value spills into the higher bits
      // kind 2: bits 0-15 (index 12-23), 16-23 (index 6-11), 24-31 (index 0-5)
      {0xD2, (0u << 12) | (1u << 6) | 2u, 0, 0x33220011},
      {0x82, 3u, 0x00FFFFFF, 0x44FFFFFF},
      // kind 3: bits 0-7 (index 18-23), 8-15 (index 12-17), 16-31 (index 0-11)
      {0x73, (0u << 18) | (1u << 12) | 2u, 0, 0x00332211},
      // kind 4: four bytes
      {0xF4, (0u << 18) | (1u << 12) | (2u << 6) | 3u, 0, 0x44332211},
      {0x24, 3u << 12, static_cast<int32_t>(0xFFFFFFFF), static_cast<int32_t>(0xFFFF44FF)},
      // no part flag: nothing changes; an unknown kind: nothing changes
      {0x04, 0u, 7, 7},
      {0x17, 0u, 7, 7},
  };
  for (const Case& c : cases) {
    RPValue value(c.before);
    bool isVariable = false;
    ApplyParameterPacking(value, isVariable, c.flags, c.index, &block);
    EXPECT_EQ(value.AsInt(), c.after) << std::hex << "flags " << c.flags << " index " << c.index;
    EXPECT_FALSE(isVariable);
  }
  // Kind 0 takes the whole parameter; a Var name cell makes it a variable reference.
  RPValue whole(5);
  bool isVariable = false;
  ApplyParameterPacking(whole, isVariable, 0x10, 4, &block);
  EXPECT_EQ(whole.AsInt(), 0x12345);
  EXPECT_FALSE(isVariable);
  ApplyParameterPacking(whole, isVariable, 0x80, 5, &block);
  ASSERT_TRUE(whole.IsText());
  EXPECT_EQ(*whole.AsText(), "Name");
  EXPECT_TRUE(isVariable);
}

// A message with id 70 from the script manager. The sender group is where variable parameters are
// read unless the reader flag is set.
CMessageRecord Record(RPValue p1, RPValue p2, uint8_t flags, CRPInstancGrp* sender = nullptr) {
  return CMessageRecord(70, kIdScriptManager, sender, 0, CReceiverGroup::TopLevel(), false, std::move(p1),
                        std::move(p2), flags);
}

// Variables are read when the receiver reads them, not when the message is built, so the later
// "second" is seen. "&Grid[1]" reads array element 1, which is 6, and a numeric name such as "&12"
// reads as its number.
TEST_F(CScriptTest, ReceiversReadVariableParametersWhenTheyReadThem) {
  Text("Name", "first");
  Int("Score", 4);
  Ints("Grid", {5, 6});
  Texts("Words", {"a", "b"});
  auto list = CParamList::Parse({"&Name", "&Score", "&Grid[1]", "&Words[0]", "&12", "plain", "9"}, 0, 7,
                                CParamList::MakeTextMask({0, 3, 5}));
  CMessageRecord record = Record(RPValue::MakeList(list), RPValue::MakeText("Score"), kParam1IsList | kParam2IsVariable);

  SetValTxt("Name", nullptr, "second");  // after the message was built
  EXPECT_EQ(record.GetString1(0, nullptr), "second");
  EXPECT_EQ(record.GetLong1(1, nullptr), 4);
  EXPECT_EQ(record.GetString1(1, nullptr), "4");
  EXPECT_EQ(record.GetLong1(2, nullptr), 6);
  EXPECT_EQ(record.GetString1(3, nullptr), "a");
  EXPECT_EQ(record.GetLong1(4, nullptr), 12) << "a numeric name is its number";
  EXPECT_EQ(record.GetString1(4, nullptr), "12");
  EXPECT_EQ(record.GetString1(5, nullptr), "plain");
  EXPECT_EQ(record.GetLong1(6, nullptr), 9);
  EXPECT_EQ(record.GetLong2(0, nullptr), 4);
  EXPECT_EQ(record.GetLong2(1, nullptr), 0) << "element 1 of a parameter that is no list";
  EXPECT_EQ(record.GetString2(1, nullptr), std::nullopt);
  EXPECT_EQ(record.GetListCount(), 7);
  EXPECT_TRUE(m_sink.boxes.empty());

  struct Case {
    const char* name;
    const char* box;
    const char* caption;
  };
  const Case cases[] = {
      {"Nobody", "Variable Nobody not found", "Erreur"},
      {"Grid[2]", " Grid[2] -> 2 \n Index out of range", "Erreur"},
      {"Grid", "Grid is an array", "Variable error"},
  };
  // Each bad name makes the read return 0 after showing a box with that text and caption and
  // requesting exit code 1. ResetErrors clears what the row before recorded.
  for (const Case& c : cases) {
    ResetErrors();
    CMessageRecord bad = Record(RPValue::MakeText(c.name), RPValue(), kParam1IsVariable);
    EXPECT_EQ(bad.GetLong1(0, nullptr), 0);
    EXPECT_EQ(LastBox(), c.box);
    EXPECT_EQ(LastCaption(), c.caption);
    EXPECT_EQ(ExitCodes(), std::vector<int32_t>{1}) << c.name;
  }
}

// Level is 1 globally and 2 in each instance of the definition; the reader's copy is then set to
// 3. The sender's group gives 2, the reader flag gives the reader's 3, and a message without a
// sender group reads the global 1. "THIS" yields the sender group itself as an object.
TEST_F(CScriptTest, VariableParametersAreReadInTheSendersOrTheReadersGroup) {
  Int("Level", 1);
  auto def = std::make_shared<CGroupDefinition>(0x4001);
  def->m_declarations = std::make_unique<CGenArray>(CVarEntry::MakeInteger("Level", 2));
  auto* sender = new CRPInstancGrp(20, def, 0, 0, 1, 1, 1, nullptr);
  auto* reader = new CRPInstancGrp(21, def, 0, 0, 1, 1, 1, nullptr);
  m_registry.RegisterTopLevel(sender);
  m_registry.RegisterTopLevel(reader);
  SetValInt("Level", reader, RPValue(3));

  CMessageRecord bySender = Record(RPValue::MakeText("Level"), RPValue(), kParam1IsVariable, sender);
  EXPECT_EQ(bySender.GetLong1(0, reader), 2);
  CMessageRecord byReader = Record(RPValue::MakeText("Level"), RPValue(), kParam1IsVariable | kParamReaderGroup, sender);
  EXPECT_EQ(byReader.GetLong1(0, reader), 3);
  CMessageRecord global = Record(RPValue::MakeText("Level"), RPValue(), kParam1IsVariable);
  EXPECT_EQ(global.GetLong1(0, reader), 1);
  CMessageRecord self = Record(RPValue::MakeText("THIS"), RPValue(), kParam1IsVariable, sender);
  EXPECT_EQ(self.GetValue1(0, nullptr).AsObject(), sender);
}
}  // namespace
