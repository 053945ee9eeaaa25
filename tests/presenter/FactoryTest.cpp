// Parameter blocks and factories: objects made from a template and the
// creation parameters of a group instance (the copy rule, positions offset by
// the group), redefined keys, the factory list, and sub-group instances.
#include <typeinfo>

#include "CInterpRPObject.h"
#include "CRPInstancGrp.h"
#include "ScriptTestSupport.h"
#include "ValueTypes.h"

namespace {
// A block whose template the parser would have filled: id and rectangle.
std::unique_ptr<CRPObjectParam> Block(int16_t id, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // The block owns the template it will copy. The edges are stored directly, so a width is written
  // as right minus left.
  auto block = std::make_unique<CRPObjectParam>(std::make_unique<CRPObject>());
  CRPObject* t = block->Template();
  t->m_id = id;
  t->m_left = left;
  t->m_top = top;
  t->m_right = right;
  t->m_bottom = bottom;
  return block;
}

// The creation parameters are shared, because a group instance and its sub-groups may hold the
// same block.
std::shared_ptr<CParamBlock> Parameters(std::vector<CParamCell> cells) {
  auto block = std::make_shared<CParamBlock>();
  block->m_cells = std::move(cells);
  return block;
}

struct Rect {
  int32_t left, top, right, bottom;
  bool operator==(const Rect&) const = default;
};
Rect RectOf(const CRPObject* o) { return {o->m_left, o->m_top, o->m_right, o->m_bottom}; }
std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// Members with parameter slots take their position from the cells and are then offset by the
// group's position (100, 50). Worked example for member 3: x = 10 (cell 1) and y = 20 (cell 2)
// give (110, 70), and the width 30 and height 15 give (140, 85). Member 5 takes both its width and
// its height from cell 3 (40). The -1 edges of the unplaced member are not offset. Cell 0 is read
// by no member.
TEST_F(CScriptTest, MembersArePlacedByTheGroupPositionAndTheirParameterReferences) {
  auto def = std::make_shared<CGroupDefinition>(0x4001);
  def->m_paramCount = 4;
  // pos=#1 #2, width=30, height=15: the template's position is 0.
  auto fromParameters = Block(3, 0, 0, 30, 15);
  fromParameters->m_xSlot = 1;
  fromParameters->m_ySlot = 2;
  // pos=5 6, width=30, height=10
  auto literal = Block(4, 5, 6, 35, 16);
  // pos=#1 #2, width=#3: the size from a parameter too
  auto sized = Block(5, 0, 0, 0, 0);
  sized->m_xSlot = 1;
  sized->m_ySlot = 2;
  sized->m_widthSlot = 3;
  sized->m_heightSlot = 3;
  // no position at all: the edges stay -1
  auto unplaced = Block(6, -1, -1, -1, -1);
  def->m_memberBlocks.push_back(std::move(fromParameters));
  def->m_memberBlocks.push_back(std::move(literal));
  def->m_memberBlocks.push_back(std::move(sized));
  def->m_memberBlocks.push_back(std::move(unplaced));

  auto params = Parameters({CParamCell::Number(kTypeLong, 0), CParamCell::Number(kTypeLong, 10),
                            CParamCell::Number(kTypeShort, 20), CParamCell::Number(kTypeLong, 40)});
  // The fifth argument is 0, so the members are created at once. The later instance passes 1 and
  // waits.
  auto* group = new CRPInstancGrp(7, def, 100, 50, 0, 1, 1, params);
  m_registry.RegisterTopLevel(group);
  ASSERT_TRUE(group->MembersCreated());

  struct Case {
    int16_t id;
    Rect rect;
  };
  const Case cases[] = {
      {3, {110, 70, 140, 85}},
      {4, {105, 56, 135, 66}},
      {5, {110, 70, 150, 110}},
      {6, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    CRPObject* member = group->GetMember(c.id);
    ASSERT_NE(member, nullptr) << c.id;
    EXPECT_EQ(RectOf(member), c.rect) << "member " << c.id;
    EXPECT_EQ(member->m_group, group);
    EXPECT_TRUE(m_registry.ActiveList().Contains(member));
    EXPECT_TRUE(m_registry.AllObjects().Contains(member));
  }
  EXPECT_TRUE(m_sink.boxes.empty());

  // With init-on-call the members wait until they are asked for.
  auto* later = new CRPInstancGrp(8, def, 0, 0, 1, 1, 1, params);
  m_registry.RegisterTopLevel(later);
  EXPECT_FALSE(later->MembersCreated());
  EXPECT_EQ(later->GetMember(3), nullptr);
  later->CreateMembers();
  EXPECT_EQ(RectOf(later->GetMember(3)), (Rect{10, 20, 40, 35}));
}

// Active is read from cell 3 and Status from cell 0. Any number type is accepted. A text or a list
// is refused: Active keeps the template's 1, a box is shown and the program ends with one exit
// code.
TEST_F(CScriptTest, BoolFieldsTakeNumberParametersAndRefuseOthers) {
  auto block = Block(1, 0, 0, 10, 10);
  block->m_activeSlot = 3;
  block->m_statusSlot = 0;
  struct Case {
    CParamCell active;
    int32_t expected;
    const char* box;  // empty: no error
  };
  const Case cases[] = {
      {CParamCell::Number(kTypeShort, 0), 0, ""},
      {CParamCell::Number(kTypeChar, 1), 1, ""},
      {CParamCell::Number(kTypeBool, 0), 0, ""},
      {CParamCell::Number(kTypeLong, 1), 1, ""},
      {CParamCell::Text(kTypeString, "0"), 1, " Bool, String: COPY_PARAMETER macro \n Type of parameter mismatch"},
      {CParamCell::Numbers(kTypeLongList, {0}), 1, " Bool, LongList: COPY_PARAMETER macro \n Type of parameter mismatch"},
  };
  for (const Case& c : cases) {
    ResetErrors();
    auto params = Parameters({CParamCell::Number(kTypeBool, 0), CParamCell::Number(kTypeLong, 0),
                              CParamCell::Number(kTypeLong, 0), c.active});
    std::unique_ptr<CRPObject> made(block->CreateObject(0, 0, params.get(), nullptr));
    EXPECT_EQ(made->m_active, c.expected) << c.box;
    EXPECT_EQ(made->m_savedActive, c.expected);
    EXPECT_EQ(made->m_status, 0);
    EXPECT_EQ(LastBox(), c.box);
    EXPECT_EQ(ExitCodes().size(), std::string(c.box).empty() ? 0u : 1u);
  }
  // Without parameters the template's values stand.
  std::unique_ptr<CRPObject> plain(block->CreateObject(1, 2, nullptr, nullptr));
  EXPECT_EQ(plain->m_active, 1);
  EXPECT_EQ(RectOf(plain.get()), (Rect{1, 2, 11, 12}));
}

// A text position is read as its leading decimal number after blanks, so " -3px" gives -3. "left"
// silently gives 0. List and variable-name cells are refused with a box.
TEST_F(CScriptTest, PositionsTakeNumbersAndDecimalTextsAndRefuseOtherTypes) {
  auto block = Block(1, 0, 0, 5, 5);
  block->m_xSlot = 0;
  struct Case {
    CParamCell x;
    int32_t left;
    const char* box;
  };
  const Case cases[] = {
      {CParamCell::Number(kTypeChar, 7), 7, ""},
      {CParamCell::Number(kTypeBool, 1), 1, ""},
      {CParamCell::Text(kTypeString, "12"), 12, ""},
      {CParamCell::Text(kTypeString, " -3px"), -3, ""},
      {CParamCell::Text(kTypeString, "left"), 0, ""},
      {CParamCell::Numbers(kTypeLongList, {4}), 0, " Long, LongList: CopyParameters function \n Type of parameter mismatch"},
      {CParamCell::Text(kTypeVarName, "X"), 0, " Long, Var name: CopyParameters function \n Type of parameter mismatch"},
  };
  for (const Case& c : cases) {
    ResetErrors();
    auto params = Parameters({c.x});
    std::unique_ptr<CRPObject> made(block->CreateObject(0, 0, params.get(), nullptr));
    EXPECT_EQ(made->m_left, c.left) << c.box;
    EXPECT_EQ(LastBox(), c.box);
  }
  ResetErrors();
  // Slot 5 lies beyond the one-cell block, and the mismatch box reports its type as "Unknown
  // type".
  block->m_ySlot = 5;  // beyond the parameters
  auto params = Parameters({CParamCell::Number(kTypeLong, 1)});
  std::unique_ptr<CRPObject> made(block->CreateObject(0, 0, params.get(), nullptr));
  EXPECT_EQ(LastBox(), " Long, Unknown type: CopyParameters function \n Type of parameter mismatch");
}

// The base block starts with two fields, Status and Active. Adding Active again replaces that
// field in place with the new target, type and index slot, so two additions leave three fields.
// The template itself is untouched. Numeric targets keep only the bits of their width: 70000
// becomes 4464 in 16 bits and 300 becomes 44 in 8 bits. A text target refuses numbers.
TEST(ParamBlockTest, ARedefinedKeyKeepsOneFieldWithTheLaterTargetAndType) {
  CRPObjectParam block(std::make_unique<CRPObject>());
  ASSERT_EQ(block.Fields().size(), 2u);
  EXPECT_EQ(block.Fields()[0].key, "Status");
  EXPECT_EQ(block.Fields()[1].key, "Active");
  EXPECT_EQ(block.FindField("Active")->target.GetNumber(), 1);

  int32_t other = 42;
  int16_t slot = -1;
  block.AddField("Active", &other, &slot, kTypeLong);
  block.AddField("Frame", &other, &slot, kTypeShort);
  ASSERT_EQ(block.Fields().size(), 3u);
  CParamField* active = block.FindField("Active");
  EXPECT_EQ(active->type, kTypeLong);
  EXPECT_EQ(active->indexSlot, &slot);
  EXPECT_TRUE(active->target.SetNumber(7));
  EXPECT_EQ(other, 7);
  EXPECT_EQ(block.FindField("active"), nullptr) << "keys compare byte for byte";
  EXPECT_EQ(block.Template()->m_active, 1);

  std::string text;
  int16_t small = 0;
  uint8_t byte = 0;
  CFieldTarget texts(&text), shorts(&small), bytes(&byte);
  EXPECT_FALSE(texts.SetNumber(3));
  EXPECT_TRUE(shorts.SetNumber(70000));
  EXPECT_EQ(small, static_cast<int16_t>(70000));
  EXPECT_TRUE(bytes.SetNumber(300));
  EXPECT_EQ(bytes.GetNumber(), 44);
  EXPECT_EQ(texts.Text(), &text);
}

// A factory that differs from its base only in its type name.
class CNamedFactory : public CInterpRPObject {
 public:
  explicit CNamedFactory(std::string name) : CInterpRPObject(std::move(name)) {}
};

// The list is ordered by the type table, not by the order of registration. A duplicate name is
// refused, and Find needs the exact case.
TEST(FactoryListTest, FactoriesFollowTheTypeTableAndAreFoundByExactName) {
  CObjectFactoryList list;
  for (const char* name : {"Cursor", "Custom", "Zone", "Wave", "Key", "BigFile"})
    EXPECT_TRUE(list.Register(std::make_unique<CNamedFactory>(name))) << name;
  EXPECT_FALSE(list.Register(std::make_unique<CNamedFactory>("Zone")));
  std::vector<std::string> order;
  for (const auto& factory : list.Factories()) order.push_back(factory->TypeName());
  EXPECT_EQ(order, (std::vector<std::string>{"Zone", "Key", "BigFile", "Wave", "Cursor", "Custom"}));
  EXPECT_NE(list.Find("Wave"), nullptr);
  EXPECT_EQ(list.Find("wave"), nullptr);
  EXPECT_EQ(list.Find("Sprite"), nullptr);

  // The base factory makes a plain object through the base block.
  std::unique_ptr<CRPObjectParam> block = list.Find("BigFile")->CreateParamBlock();
  ASSERT_NE(block->Template(), nullptr);
  block->Template()->m_id = 9;
  block->Template()->m_active = 0;
  std::unique_ptr<CRPObject> made(block->CreateObject(0, 0, nullptr, nullptr));
  EXPECT_EQ(typeid(*made), typeid(CRPObject));
  EXPECT_EQ(made->m_id, 9);
  EXPECT_EQ(made->m_active, 0);
  std::unique_ptr<CRPObject> adopted = block->TakeTemplate();
  EXPECT_EQ(adopted->m_id, 9);
  EXPECT_EQ(block->Template(), nullptr);
}

// The inner definition binds its two parameters to Count! (integer, cell 0) and Label! (text, cell
// 1). The outer definition takes three parameters. Both are registered before any instance is
// made.
class CSubGroupTest : public CScriptTest {
 public:
  CSubGroupTest() {
    m_inner = std::make_shared<CGroupDefinition>(0x4002);
    m_inner->m_paramCount = 2;
    m_inner->m_declarations = std::make_unique<CGenArray>();
    m_inner->m_declarations->Insert(CVarEntry::MakeBinding("Count!", VarKind::Integer, 0));
    m_inner->m_declarations->Insert(CVarEntry::MakeBinding("Label!", VarKind::Text, 1));
    m_registry.AddGroupDefinition(m_inner);
    m_outer = std::make_shared<CGroupDefinition>(0x4001);
    m_outer->m_paramCount = 3;
    m_registry.AddGroupDefinition(m_outer);
  }

  // The block of "GROUP 0x4002" written inside the outer definition at (3, 4),
  // with param=#listSlot (or a literal list).
  CRPInstancGrpParam* AddSubGroup(int16_t listSlot) {
    // The prototype carries its own literal parameters (8, "literal"), which are used when the
    // block has no list slot (listSlot -1).
    auto prototype = std::make_unique<CRPInstancGrp>(m_inner, true);
    prototype->m_id = 2;
    prototype->m_left = 3;
    prototype->m_top = 4;
    prototype->m_initOnCall = 1;
    prototype->SetCreationParameters(
        Parameters({CParamCell::Number(kTypeLong, 8), CParamCell::Text(kTypeString, "literal")}));
    auto block = std::make_unique<CRPInstancGrpParam>(listSlot, std::move(prototype));
    CRPInstancGrpParam* raw = block.get();
    m_outer->m_memberBlocks.push_back(std::move(block));
    return raw;
  }

  CRPInstancGrp* MakeOuter(std::shared_ptr<CParamBlock> params) {
    // The id starts at 31 and grows with each outer instance, so repeated calls in one test never
    // reuse an id. Each instance is placed at (10, 20).
    auto* outer = new CRPInstancGrp(1 + static_cast<int16_t>(m_outer->Instances().size()) + 30, m_outer, 10, 20, 0,
                                    1, 1, std::move(params));
    m_registry.RegisterTopLevel(outer);
    return outer;
  }

  std::shared_ptr<CGroupDefinition> m_inner;
  std::shared_ptr<CGroupDefinition> m_outer;
};

// The sub-group at (3, 4) inside an outer group at (10, 20) lands at (13, 24). Its Active comes
// from the decimal text "0", which a sub-group block accepts, while the plain block's Bool field
// earlier refused a String cell. Count and Label come from the list cells 5 and "five". The
// inactive sub-group is put on the inactive list.
TEST_F(CSubGroupTest, ASubGroupTakesItsParameterListAndKnowsItsFather) {
  CRPInstancGrpParam* block = AddSubGroup(0);
  block->m_activeSlot = 1;
  auto list = Parameters({CParamCell::Number(kTypeShort, 5), CParamCell::Text(kTypeString, "five")});
  CRPInstancGrp* outer = MakeOuter(Parameters({CParamCell::Block(list), CParamCell::Text(kTypeString, "0"),
                                               CParamCell::Number(kTypeLong, 0)}));
  CRPObject* member = outer->GetMember(2);
  ASSERT_NE(member, nullptr);
  CRPInstancGrp* sub = member->AsGroup();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->GetDefinition(), m_inner.get());
  EXPECT_EQ(sub->GetFather(), outer);
  EXPECT_EQ(GetValInt("FATHER", sub).AsObject(), outer);
  EXPECT_EQ(GetValInt("THIS", sub).AsObject(), sub);
  EXPECT_EQ(RectOf(sub).left, 13);
  EXPECT_EQ(RectOf(sub).top, 24);
  EXPECT_EQ(sub->m_active, 0) << "Active from a decimal text";
  EXPECT_EQ(sub->m_initOnCall, 1);
  EXPECT_EQ(GetValInt("Count", sub).AsInt(), 5);
  EXPECT_EQ(TextOf("Label", sub), "five");
  EXPECT_EQ(sub->CreationParameters(), list) << "the instance shares its creator's list";
  EXPECT_TRUE(m_registry.InactiveList().Contains(sub));
  EXPECT_TRUE(m_sink.boxes.empty());
}

// With no list slot and no outer parameters, the prototype's literals and its Active of 1 stand.
TEST_F(CSubGroupTest, WithoutAParameterListTheTemplatesValuesStand) {
  AddSubGroup(-1);
  CRPInstancGrp* outer = MakeOuter(nullptr);
  CRPInstancGrp* sub = outer->GetMember(2)->AsGroup();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(GetValInt("Count", sub).AsInt(), 8);
  EXPECT_EQ(TextOf("Label", sub), "literal");
  EXPECT_EQ(sub->m_active, 1);
}

// A list with the wrong number of cells, a null list, or a number where a list belongs leaves the
// member uncreated. Each shows an "Erreur" box and ends the program with code 1.
TEST_F(CSubGroupTest, AWrongParameterListStopsTheProgram) {
  AddSubGroup(0);
  struct Case {
    CParamCell listCell;
    const char* box;
  };
  const Case cases[] = {
      {CParamCell::Block(Parameters({CParamCell::Number(kTypeLong, 1)})), "Nb parameters error"},
      {CParamCell::Block(nullptr), "Nb parameters error"},
      {CParamCell::Number(kTypeLong, 1), " ParamList, Long: Sub-group \n Type of parameter mismatch"},
  };
  for (const Case& c : cases) {
    ResetErrors();
    CRPInstancGrp* outer = MakeOuter(Parameters({c.listCell}));
    EXPECT_EQ(outer->GetMember(2), nullptr) << c.box;
    EXPECT_EQ(LastBox(), c.box);
    EXPECT_EQ(LastCaption(), "Erreur");
    EXPECT_EQ(ExitCodes(), std::vector<int32_t>{1}) << "a wrong list ends the program with a failure code";
  }
  ResetErrors();
  // This block reads its init-on-call flag from cell 0. A ShortList cell there fails the Bool
  // check, and that box is the last one shown.
  CRPInstancGrpParam* typed = AddSubGroup(-1);
  typed->m_initOnCallSlot = 0;
  MakeOuter(Parameters({CParamCell::Numbers(kTypeShortList, {1})}));
  EXPECT_EQ(LastBox(), " Bool, ShortList: Sub-group \n Type of parameter mismatch");
}
}  // namespace
