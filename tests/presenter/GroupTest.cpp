// Object groups: instances with their members, variables and creation
// parameters, the group messages (members on first use, moving, variables,
// the group's actions, activation, shielding, KILLCHILDS), group actions
// addressing THIS, FATHER and their members, kills of whole groups, and a
// group and a member that outlives its kill dying in either order.
#include "CRPObjectParam.h"
#include "MessagePayloads.h"
#include "ExecutorTestSupport.h"
#include "ScriptFileTestSupport.h"
#include "ValueTypes.h"

namespace {
using Strings = std::vector<std::string>;

// A member block that makes probes, so that tests see what members receive.
class CProbeBlock : public CRPObjectParam {
 public:
  // The template is a 5 x 5 object at (x, y) with the given active flag. Its id also names each
  // probe made from it.
  CProbeBlock(int16_t id, int32_t x, int32_t y, bool active, std::vector<CDelivery>* log)
      : CRPObjectParam(std::make_unique<CRPObject>()), m_log(log) {
    CRPObject* t = Template();
    t->m_id = id;
    t->m_left = x;
    t->m_top = y;
    t->m_right = x + 5;
    t->m_bottom = y + 5;
    t->m_active = active ? 1 : 0;
  }
  CRPObject* CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                          CRPInstancGrp* group) override {
    auto* probe = new CProbe("m" + std::to_string(Template()->m_id), m_log);
    // CopyParameters applies the group's offset, parameters and group to the probe, so the probe
    // starts where the group places its members.
    CopyParameters(*probe, xOffset, yOffset, parameters, group);
    return probe;
  }

 private:
  std::vector<CDelivery>* m_log;
};

class CGroupTest : public CExecutorTest {
 public:
  // A definition with probe members (id, x, y, active) and integer
  // variables; registered in the definition list.
  std::shared_ptr<CGroupDefinition> Definition(int32_t number,
                                               std::vector<std::tuple<int16_t, int32_t, int32_t, bool>> members,
                                               std::vector<std::pair<std::string, int32_t>> variables = {}) {
    // Variable declarations exist only when variables are given. Registering the definition lets
    // messages and scripts find it by number.
    auto def = std::make_shared<CGroupDefinition>(number);
    for (auto [id, x, y, active] : members)
      def->m_memberBlocks.push_back(std::make_unique<CProbeBlock>(id, x, y, active, &m_log));
    if (!variables.empty()) {
      def->m_declarations = std::make_unique<CGenArray>();
      for (auto& [name, value] : variables) def->m_declarations->Insert(CVarEntry::MakeInteger(name, value));
    }
    m_registry.AddGroupDefinition(def);
    return def;
  }
  // An instance at top level, or a member of father.
  CRPInstancGrp* Instance(int16_t id, const std::shared_ptr<CGroupDefinition>& def, int32_t x, int32_t y,
                          int32_t initOnCall = 1, std::vector<CParamCell> cells = {},
                          CRPInstancGrp* father = nullptr) {
    std::shared_ptr<CParamBlock> parameters;
    if (!cells.empty()) {
      parameters = std::make_shared<CParamBlock>();
      parameters->m_cells = std::move(cells);
    }
    auto* group = new CRPInstancGrp(id, def, x, y, initOnCall, 1, 1, parameters);
    group->m_right = x + 50;
    group->m_bottom = y + 50;
    if (father != nullptr) {
      group->SetFather(father);
      m_registry.RegisterMember(group, father);
    } else {
      m_registry.RegisterTopLevel(group);
    }
    return group;
  }
  static void Send(CRPObject* to, int32_t id, RPValue p1 = RPValue(), RPValue p2 = RPValue()) {
    // Delivery is direct, through ReceiveMessage, from the script manager to the target's own
    // group, so no tick is needed.
    CMessageRecord msg(id, kIdScriptManager, nullptr, to->m_id, CReceiverGroup::Instance(to->m_group), false, p1, p2);
    to->ReceiveMessage(msg);
  }
  static std::string RectOf(const CRPObject* o) {
    return std::to_string(o->m_left) + "," + std::to_string(o->m_top) + "," + std::to_string(o->m_right) + "," +
           std::to_string(o->m_bottom);
  }
};

TEST_F(CGroupTest, WithInitOnCallTheMembersComeWithTheFirstMessageThatNeedsThem) {
  struct Case {
    const char* what;
    int32_t id;
    RPValue param1;
    bool makesMembers;
  };
  // Some messages must make the members first: SETPOSITION, SETVAR, STARTGRP, EXECACTION with a
  // group action number, SHIELD, UNSHIELD, and ACTIVATE and LOCK through the base handler.
  // EXECACTION 0, DEACTIVATE, SAVEANDICE, RESTORE, SWITCHSTATUS, a key and a drop leave them
  // unmade.
  const Case cases[] = {
      {"SETPOSITION", kMsgSetPosition, 30, true},
      {"SETVAR", kMsgSetVar, RPValue::MakeText("v"), true},
      {"STARTGRP", kMsgStartGroup, 0, true},
      {"EXECACTION of a group action", kMsgExecAction, 0x4001, true},
      {"EXECACTION 0", kMsgExecAction, 0, false},
      {"SHIELD", kMsgShield, 0, true},
      {"UNSHIELD", kMsgUnshield, 0, true},
      {"ACTIVATE, through the base handler", kMsgActivate, 0, true},
      {"LOCK, through the base handler", kMsgLock, 0, true},
      {"DEACTIVATE", kMsgDeactivate, 0, false},
      {"SAVEANDICE", kMsgSaveAndIce, 0, false},
      {"RESTORE", kMsgRestore, 0, false},
      {"SWITCHSTATUS", kMsgSwitchStatus, 0, false},
      {"a key", kMsgKeyDown, 0, false},
      {"a drop", kMsgObjectDropped, 0, false},
  };
  int16_t id = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own definition number (0x4100 + id) and instance id, and clears the queue
    // afterwards, so no case sees another's effects.
    auto def = Definition(0x4100 + id, {{1, 0, 0, true}, {2, 10, 0, true}});
    CRPInstancGrp* group = Instance(++id, def, 0, 0);
    EXPECT_EQ(group->GetMember(1), nullptr);
    Send(group, c.id, c.param1);
    EXPECT_EQ(group->MembersCreated(), c.makesMembers);
    EXPECT_EQ(group->GetMember(2) != nullptr, c.makesMembers);
    m_registry.ClearQueue();
  }
  auto eager = Definition(0x4200, {{1, 0, 0, true}});
  EXPECT_NE(Instance(90, eager, 0, 0, 0)->GetMember(1), nullptr) << "InitOnCall 0 makes them at once";
}

TEST_F(CGroupTest, SetPositionMovesTheMembersByTheDisplacement) {
  auto innerDef = Definition(0x4002, {{1, 5, 5, true}});
  auto def = Definition(0x4001, {{1, 10, 30, true}, {2, 0, 0, false}});
  // The group at (20, 10) places member 1, offset (10, 30), at 30, 40, 35, 45.
  CRPInstancGrp* group = Instance(7, def, 20, 10, 0);
  CRPInstancGrp* inner = Instance(3, innerDef, 40, 40, 0, {}, group);
  CRPObject* member = group->GetMember(1);
  CRPObject* inactive = group->GetMember(2);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(RectOf(member), "30,40,35,45");

  Define(1, {Msg("SETPOSITION", CTokenList{"100", "50"}, 7)});
  Request(1);
  Ticks(2);
  EXPECT_EQ(RectOf(group), "100,50,150,100") << "right and bottom move too";
  // SETPOSITION to (100, 50) moves everything by (80, 40). The sub-group at (40, 40) goes to (120,
  // 80). Its member, first at (45, 45), goes to (125, 85).
  EXPECT_EQ(RectOf(member), "110,80,115,85");
  EXPECT_EQ(RectOf(inactive), "100,50,105,55") << "inactive members move with the group";
  EXPECT_EQ(RectOf(inner), "120,80,170,130") << "a sub-group moves";
  EXPECT_EQ(RectOf(inner->GetMember(1)), "125,85,130,90") << "and moves its own members";
  EXPECT_EQ(IntOf("POSGRPX", group), 100);
  EXPECT_EQ(IntOf("POSGRPY", group), 50);
  EXPECT_EQ(IntOf("POSGRPX", inner), 120);
}

TEST_F(CGroupTest, StartGroupRunsTheStartActionForTheGroupAndTheSenderWaitsForIt) {
  Int("count", 100);
  Int("done", 0);
  // The global count starts at 100 and the group declares its own count at 0. Each entry of seen
  // is the group's count followed by the global done.
  auto def = Definition(0x4001, {{1, 0, 0, true}}, {{"count", 0}});
  CRPInstancGrp* group = Instance(7, def, 0, 0);
  Define(0x4000, {CStatement::Wait(2), Op("count", "count+1")}, def.get());
  Define(1, {Msg("STARTGRP", std::nullopt, 7), Op("done", "1")});
  Request(1);
  std::vector<std::string> seen;
  for (int tick = 1; tick <= 7; ++tick) {
    Tick();
    seen.push_back(std::to_string(IntOf("count", group)) + std::to_string(IntOf("done")));
  }
  // The request reaches the group at tick 2, the manager at tick 3, whose
  // run waits two updates; the sender goes on at the update after.
  EXPECT_EQ(seen, (Strings{"00", "00", "00", "00", "10", "11", "11"}));
  EXPECT_EQ(IntOf("count"), 100) << "the group's own variable was counted";
  EXPECT_NE(group->GetMember(1), nullptr);
  EXPECT_EQ(m_manager->RunningCount(), 0u);
}

TEST_F(CGroupTest, ExecActionRunsAGroupActionAndZeroDoesNothing) {
  auto def = Definition(0x4001, {}, {{"hits", 0}});
  CRPInstancGrp* group = Instance(7, def, 0, 0);
  // 0x4003 is 16387, the number the second EXECACTION sends. The first, EXECACTION 0, runs
  // nothing, so hits reaches only 1.
  Define(0x4003, {Op("hits", "hits+1"), Msg("SWITCHSTATUS", std::nullopt, -2)}, def.get());
  Define(1, {Msg("EXECACTION", CTokenList{"0"}, 7), Msg("EXECACTION", CTokenList{"16387"}, 7)});
  Request(1);
  Ticks(8);
  EXPECT_EQ(IntOf("hits", group), 1);
  EXPECT_EQ(group->m_status, 0) << "THIS is the running group";
  EXPECT_TRUE(m_sink.boxes.empty());
}

TEST_F(CGroupTest, ShieldingOneInstanceShieldsTheDefinitionWithAllItsInstances) {
  auto shielded = Definition(0x4001, {{1, 0, 0, true}});
  auto plain = Definition(0x4002, {{1, 0, 0, true}}, {{"v", 0}});
  // Instances a and b share the shielded definition; c's definition declares v.
  CRPInstancGrp* a = Instance(7, shielded, 0, 0, 0);
  CRPInstancGrp* b = Instance(8, shielded, 0, 0, 0);
  CRPInstancGrp* c = Instance(9, plain, 0, 0);
  Define(0x4000, {Op("v", "5")}, plain.get());

  Send(a, kMsgShield);
  // One instance's SHIELD marks the other instance and the definition too.
  EXPECT_TRUE(a->m_shielded && b->m_shielded && shielded->m_shielded);
  EXPECT_TRUE(b->GetMember(1)->m_shielded) << "members are shielded with their group";
  Send(a, kMsgUnshield);
  EXPECT_FALSE(a->m_shielded);
  EXPECT_TRUE(b->m_shielded) << "unshielding one instance leaves the others";
  EXPECT_TRUE(shielded->m_shielded) << "and the definition";

  // DELETEALLGROUPS removes only the unshielded definition from the list. Instance c, still
  // holding it, then makes members and runs its start action.
  Define(1, {Msg("DELETEALLGROUPS", std::nullopt, 1), Msg("STARTGRP", std::nullopt, 9)});
  Request(1);
  Ticks(6);
  EXPECT_NE(m_registry.FindGroupDefinition(0x4001), nullptr);
  EXPECT_EQ(m_registry.FindGroupDefinition(0x4002), nullptr);
  EXPECT_EQ(c->GetDefinition(), plain.get()) << "the instance keeps its definition";
  EXPECT_NE(c->GetMember(1), nullptr) << "and still makes its members";
  EXPECT_EQ(IntOf("v", c), 5) << "and runs its actions";

  CRPInstancGrp* d = Instance(10, plain, 0, 0);
  // 16385 and 16386 are 0x4001 and 0x4002.
  Define(2, {Msg("SHIELDGROUP", CTokenList{"16385"}, 1), Msg("UNSHIELDGROUP", CTokenList{"16386"}, 1)});
  Request(2);
  Ticks(2);
  EXPECT_FALSE(d->m_shielded) << "a definition that left the list is not found by number";
}

TEST_F(CGroupTest, KillChildsKillsTheMembersAndStartGroupMakesFreshOnes) {
  auto def = Definition(0x4001, {{1, 0, 0, true}, {2, 0, 0, true}});
  // An empty start action gives STARTGRP an action to run.
  Define(0x4000, {}, def.get());
  CRPInstancGrp* group = Instance(7, def, 0, 0, 0);
  CRPObject* keeper = group->GetMember(2);
  keeper->m_shielded = true;
  const CRPObjectRef first(group->GetMember(1));

  Define(1, {Msg("KILLCHILDS", std::nullopt, 7)});
  Request(1);
  Ticks(2);
  EXPECT_EQ(first.Get(), nullptr);
  EXPECT_EQ(group->GetMember(1), nullptr);
  EXPECT_EQ(group->GetMember(2), keeper) << "a shielded member survives";
  EXPECT_FALSE(group->MembersCreated());

  Define(2, {Msg("STARTGRP", std::nullopt, 7)});
  Request(2);
  Ticks(2);
  ASSERT_NE(group->GetMember(1), nullptr);
  EXPECT_NE(CRPObjectRef(group->GetMember(1)), first) << "a fresh member";
  EXPECT_EQ(group->GetMember(2), keeper) << "the survivor is not made twice";
  // Counting the objects linked to the group finds two, so the shielded survivor was not made
  // again.
  size_t inGroup = 0;
  for (CRPObject* object : m_registry.AllObjects().Items()) inGroup += object->m_group == group ? 1 : 0;
  EXPECT_EQ(inGroup, 2u);
}

TEST_F(CGroupTest, MembersFollowTheGroupsActivationAndReturnToTheirOwnState) {
  auto def = Definition(0x4001, {{1, 0, 0, true}, {2, 0, 0, false}});
  CRPInstancGrp* group = Instance(7, def, 0, 0, 0);
  CRPObject* on = group->GetMember(1);
  CRPObject* off = group->GetMember(2);
  // The digits are: group active, member on active, member on's saved state, member off active,
  // and whether the group is in the inactive list.
  auto state = [&] {
    return std::to_string(group->m_active) + std::to_string(on->m_active) + std::to_string(on->m_savedActive) +
           std::to_string(off->m_active) + std::to_string(m_registry.InactiveList().Contains(group));
  };
  struct Step {
    int32_t message;
    const char* expected;  // group active, member on active and saved, member off active, group listed inactive
  };
  // A second DEACTIVATE or RESTORE changes nothing. ACTIVATE and RESTORE give each member its own
  // saved state back, so the off member stays 0.
  for (const Step& step : {Step{kMsgDeactivate, "00101"}, Step{kMsgDeactivate, "00101"},
                           Step{kMsgActivate, "11100"}, Step{kMsgSaveAndIce, "00101"}, Step{kMsgRestore, "11100"},
                           Step{kMsgRestore, "11100"}}) {
    Send(group, step.message);
    EXPECT_EQ(state(), step.expected) << "after message " << step.message;
  }
  // The off member appears once in the inactive list despite the repeated deactivations.
  EXPECT_EQ(std::count(m_registry.InactiveList().Items().begin(), m_registry.InactiveList().Items().end(), off), 1);
}

TEST_F(CGroupTest, KillingAGroupKillsItsMembersAndStopsWhatItsRunsWaitFor) {
  CProbe* worker = AddProbe("worker", 9);
  // The worker holds the blocking SETPOSITION open, so the group's run waits on it. The STOP it
  // later receives carries 7, the killed group's id.
  worker->m_onReceive = [this, worker](const CMessageRecord& msg) {
    m_arrivals.push_back({"worker", msg.m_id, m_ticks});
    if (msg.m_id == kMsgSetPosition) worker->Block(msg);
    if (msg.m_id == kMsgStop) {
      EXPECT_EQ(msg.GetLong1(0, nullptr), 7);
    }
  };
  auto def = Definition(0x4001, {{1, 0, 0, true}});
  Define(0x4000, {Msg("SETPOSITION", CTokenList{"1", "1"}, 9, CReceiverGroup::TopLevel()), Op("x", "1")}, def.get());
  CRPInstancGrp* group = Instance(7, def, 0, 0, 0);
  const CRPObjectRef groupRef(group);
  const CRPObjectRef memberRef(group->GetMember(1));
  Define(1, {Msg("STARTGRP", std::nullopt, 7)});
  Request(1);
  Ticks(4);
  ASSERT_EQ(m_manager->RunningCount(), 2u) << "the sender and the group's run wait";

  // Killing the group removes it, its member, its entry in the definition's instances and its
  // waiting run. The sender's run remains.
  m_manager->KillObject(7, nullptr);
  EXPECT_EQ(groupRef.Get(), nullptr);
  EXPECT_EQ(memberRef.Get(), nullptr);
  EXPECT_TRUE(def->Instances().empty());
  EXPECT_EQ(m_manager->RunningCount(), 1u) << "the group's run is gone";
  Ticks(2);
  EXPECT_EQ(m_arrivals, (std::vector<CArrival>{{"worker", kMsgSetPosition, 4}, {"worker", kMsgStop, 5}}));
  worker->Unblock();
  Ticks(3);
  EXPECT_EQ(m_manager->RunningCount(), 0u) << "the sender went on: the killed run released its request";
}

TEST_F(CGroupTest, GroupActionsAddressThisFatherAndTheirMembersAndReadTheirParameters) {
  auto innerDef = Definition(0x4002, {{1, 0, 0, true}}, {{"hits", 0}});
  auto outerDef = Definition(0x4001, {}, {{"where", 0}});
  CRPInstancGrp* outer = Instance(7, outerDef, 0, 0);
  // The cells are #0 action 0x4005, #1 300, #2 2, #3 the variable hits, #4 "L" and #5 "R".
  CRPInstancGrp* inner = Instance(3, innerDef, 0, 0, 0,
                                  {CParamCell::Number(kTypeLong, 0x4005), CParamCell::Number(kTypeLong, 300),
                                   CParamCell::Number(kTypeLong, 2), CParamCell::Text(kTypeVarName, "hits"),
                                   CParamCell::Text(kTypeString, "L"), CParamCell::Text(kTypeString, "R")},
                                  outer);
  Define(0x4005, {Op("where", "7")}, outerDef.get());
  Define(0x4000,
         {
             Msg("SWITCHSTATUS", std::nullopt, -2),  // THIS
             Msg("SWITCHSTATUS", std::nullopt, -3),  // FATHER
             Msg("SET_DRAG_RECT_FROM_VAR", CTokenList{"#4", "top", "#5", "bottom"}, 1, CReceiverGroup::TopLevel(),
                 false),
             Msg("SETPOSITION", CTokenList{"#1", "#2"}, 1, CReceiverGroup::TopLevel(), false),  // G: member 1
             CStatement::Wait(ParameterNumber(2)),
             CStatement::Call(ParameterNumber(0)),  // the father's action, run for the instance
             Op("#3", "hits+1"),
         },
         innerDef.get());
  auto* member = dynamic_cast<CProbe*>(inner->GetMember(1));
  ASSERT_NE(member, nullptr);
  std::vector<std::optional<std::string>> rectangle;
  // The drag-rectangle message's payload holds the four texts the statement resolved.
  member->m_onReceive = [&](const CMessageRecord& msg) {
    if (const auto* texts = dynamic_cast<const CFourTexts*>(msg.m_param1.AsPayload()))
      rectangle.assign(texts->texts.begin(), texts->texts.end());
  };
  Send(inner, kMsgStartGroup);
  Ticks(2);  // the blocking SETPOSITION holds the run for two updates
  EXPECT_EQ(inner->m_status, 0);
  EXPECT_EQ(outer->m_status, 0);
  EXPECT_EQ(member->m_left, 300);
  EXPECT_EQ(member->m_top, 2);
  EXPECT_EQ(rectangle, (std::vector<std::optional<std::string>>{"L", "top", "R", "bottom"}))
      << "each parameter-given text has its own parameter";
  Ticks(2);
  EXPECT_EQ(IntOf("where", outer), 0) << "the wait of #2 = 2 updates ends at the third";
  Tick();
  EXPECT_EQ(IntOf("where", outer), 7) << "the parameter-given action ran in the father's group";
  EXPECT_EQ(IntOf("hits", inner), 1) << "the target named by #3";
  EXPECT_TRUE(m_sink.boxes.empty());
}

TEST_F(CGroupTest, AGroupPathIsResolvedWhenTheStatementRunsRelativeToTheSender) {
  auto innerDef = Definition(0x4002, {{1, 0, 0, true}});
  auto outerDef = Definition(0x4001, {});
  CRPInstancGrp* outer = Instance(7, outerDef, 0, 0);
  CRPInstancGrp* inner = Instance(3, innerDef, 0, 0, 0, {}, outer);
  CRPObject* member = inner->GetMember(1);
  Int("after", 0);
  // The statement goes to the receiver through the given group path.
  auto viaPath = [](const char* name, std::optional<CTokenList> tokens, int16_t receiver, const char* path) {
    auto statement = Msg(name, std::move(tokens), receiver);
    statement->GetMessage()->m_groupPath = path;
    return statement;
  };
  // At the top level the path stands as written; in a group action it is
  // completed with the sender group's own path ("3" becomes "3:7").
  Define(1, {viaPath("SWITCHSTATUS", std::nullopt, 3, "7"), viaPath("SETPOSITION", CTokenList{"1", "1"}, 1, "99"),
             Op("after", "1")});
  // Run in the outer group (7), the path "3" becomes "3:7", which reaches member 1 of the inner
  // group.
  Define(0x4000, {viaPath("SWITCHSTATUS", std::nullopt, 1, "3")}, outerDef.get());
  Request(1);
  Send(outer, kMsgStartGroup);
  Tick();
  EXPECT_EQ(IntOf("after"), 1) << "a path that names no group skips its statement, blocking or not";
  Tick();
  EXPECT_EQ(inner->m_status, 0) << "member 3 of group 7";
  EXPECT_EQ(member->m_status, 0) << "member 1 of the group at 3:7";
  EXPECT_EQ(m_manager->RunningCount(), 0u);
}

// Groups as scripts make them, with the real object types.
class CGroupScriptTest : public CScriptFileTest {};

// With DISABLEINITONCALL in force a script's group makes its members at
// once. A member that the group's kill leaves alive (a locked one, with a
// name or without, which the group's table cannot hold) and the group then
// die in either order without one reaching the other once freed (the
// sanitizer build stops a run that does): the group's death clears the
// member's link, and a member that dies first leaves the group. A button's
// states go with their button.
TEST_F(CGroupScriptTest, AGroupAndAMemberItsKillLeavesDieInEitherOrder) {
  // The loaded action 0 sets DISABLEINITONCALL; the three ticks let it run before any group is
  // loaded.
  ASSERT_TRUE(Load("[Action 0]\nname= 0\nmessage= DISABLEINITONCALL 1 N\n", "off.rps"));
  RunActionZero();
  Ticks(3);
  ASSERT_EQ(CRPInstancGrp::DefaultInitOnCall(), 0);
  struct Case {
    const char* what;
    const char* members;
    size_t left;  // which of them, in the order made, is locked: the kill leaves it
  };
  // In the first case the nameless zone is made second, so index 1 is the one locked; in the
  // others the only member is.
  const Case cases[] = {
      {"a locked zone without a name", "[Object named]\ntype= Zone\nname= 1\n[Object z]\ntype= Zone\n", 1},
      {"a locked zone", "[Object z]\ntype= Zone\nname= 1\n", 0},
      {"a locked button without a name",
       "[Object b]\ntype= Button\nMode= 0\nState= \"Q:\\A.PNG\" \"Q:\\B.PNG\"\n", 0},
  };
  int16_t id = 20;
  for (const Case& c : cases) {
    for (const bool groupFirst : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (groupFirst ? ", the group first" : ", the member first"));
      // Each run uses a fresh id and group number, so the loaded groups do not collide.
      const std::string number = std::to_string(0x4000 + id);
      ASSERT_TRUE(Load("[Group g]\nname= " + number + "\nparam= 0\n" + c.members + "[End of the group]\n" +
                       "[Object g]\ntype= GROUP " + number + "\nname= " + std::to_string(id) + "\n"));
      auto* group = dynamic_cast<CRPInstancGrp*>(Object(id));
      ASSERT_NE(group, nullptr);
      EXPECT_TRUE(group->MembersCreated()) << "made with the flag off";
      std::vector<CRPObject*> members;
      // Members are gathered by their group link in the order the registry lists them.
      for (CRPObject* object : m_registry.AllObjects().Items())
        if (object->m_group == group) members.push_back(object);
      ASSERT_GT(members.size(), c.left);
      CRPObject* member = members[c.left];
      member->m_locked = true;
      const CRPObjectRef groupRef(group);
      const CRPObjectRef memberRef(member);
      if (groupFirst) {
        m_manager->KillObject(id, nullptr);
        ASSERT_EQ(groupRef.Get(), nullptr);
        ASSERT_EQ(memberRef.Get(), member) << "the kill leaves it";
        EXPECT_EQ(member->m_group, nullptr);
        delete member;  // as the program's end deletes what is left
      } else {
        delete member;
        // Once deleted first, the member no longer fills any slot of the group's table.
        for (int32_t slot = 0; slot < group->GetMemberSlots(); ++slot)
          EXPECT_NE(group->GetMember(slot), member) << "slot " << slot;
        m_manager->KillObject(id, nullptr);
        EXPECT_EQ(groupRef.Get(), nullptr);
      }
      // Whichever dies first, no object keeps a link to a group afterwards.
      for (CRPObject* object : m_registry.AllObjects().Items())
        EXPECT_TRUE(object->m_group == nullptr) << "kind " << object->m_kind << " still in a group";
      ++id;
    }
  }
}

// A group's death takes every member it holds, one without a name (no slot
// in its table) too, and so does KILLCHILDS; a locked member outlives both.
// Once its group is dead it is no top-level object: a top-level broadcast
// passes it by, and a KILL of its id at the top level kills the top-level
// object of that id (a repeating timer that then stops at once).
TEST_F(CGroupScriptTest, AGroupsKillTakesEveryMemberAndALockedOneThatOutlivesItIsNoTopLevelObject) {
  struct Case {
    const char* kill;
    bool groupDies;
  };
  int16_t id = 12;
  // KILL 1 N { ID } kills the group; KILLCHILDS ID N kills only its members. The ID placeholder is
  // replaced by the group's id.
  for (const Case& c : {Case{"KILL 1 N { ID }", true}, Case{"KILLCHILDS ID N", false}}) {
    SCOPED_TRACE(c.kill);
    const std::string number = std::to_string(0x4000 + id);
    std::string kill = c.kill;
    kill.replace(kill.find("ID"), 2, std::to_string(id));
    m_manager->ResetActions();  // each script brings its own action 0
    // Member 3 of the group shares its id with the top-level timer 3, which repeats every 10 and
    // counts Fired through action 5. Action 0 locks the member, runs the kill, then starts the
    // timer.
    ASSERT_TRUE(Load("[Variables]\nFired= 0\n"
                     "[Group g]\nname= " + number + "\nparam= 0\n"
                     "[Object nameless]\ntype= Zone\n[Object named]\ntype= Zone\nname= 2\n"
                     "[Object keep]\ntype= Zone\nname= 3\n[End of the group]\n"
                     "[Object g]\ntype= GROUP " + number + "\nname= " + std::to_string(id) + "\nInitOnCall= FALSE\n"
                     "[Object clock]\ntype= Timer\nname= 3\nDuration= 10\nMode= TRUE\nAction= 5\n"
                     "[Action 0]\nname= 0\nmessage= LOCK 3 " + std::to_string(id) + "\nmessage= " + kill + "\n"
                     "message= TIMERON 3 N\n"
                     "[Action 5]\nname= 5\noperation= Fired \"Fired+1\"\n"));
    auto* group = dynamic_cast<CRPInstancGrp*>(Object(id));
    ASSERT_NE(group, nullptr);
    std::vector<CRPObjectRef> members = group->Members();
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].Get()->m_id, -1) << "made in script order, the first without a name";
    const CRPObjectRef groupRef(group);
    CRPObject* kept = members[2].Get();
    RunActionZero();
    Ticks(3);
    EXPECT_EQ(members[0].Get(), nullptr) << "the member without a name";
    EXPECT_EQ(members[1].Get(), nullptr) << "the named member";
    ASSERT_EQ(members[2].Get(), kept) << "the locked member lives";
    EXPECT_EQ(groupRef.Get() != nullptr, !c.groupDies);
    // After KILLCHILDS the group lives and keeps the locked member in its table, still attached.
    if (!c.groupDies) {
      EXPECT_EQ(group->GetMember(3), kept) << "still the group's member";
      EXPECT_FALSE(kept->m_detached);
      ++id;
      continue;
    }
    EXPECT_EQ(kept->m_group, nullptr);
    EXPECT_TRUE(kept->m_detached);

    // The top level's own object with the same id.
    CRPObject* clock = Object(3);
    ASSERT_NE(clock, nullptr);
    EXPECT_NE(clock, kept);
    // A SWITCHSTATUS broadcast to everybody at the top level.
    CRPObject::SendMsg(kMsgSwitchStatus, 1, nullptr, kReceiverEverybody, CReceiverGroup::TopLevel(), false);
    Ticks(5);
    EXPECT_EQ(clock->m_status, 0) << "the broadcast reached the top level's object";
    EXPECT_EQ(kept->m_status, 1) << "and passed by the member that outlived its group";
    const int32_t fired = IntOf("Fired");
    EXPECT_GT(fired, 0);
    const CRPObjectRef clockRef(clock);
    // A later script's action 7 kills id 3 at the top level. A RunAction message to the script
    // manager starts it.
    ASSERT_TRUE(Load("[Action 7]\nname= 7\nmessage= KILL 1 N { 3 }\n", "later.rps"));
    CRPObject::SendMsg(kMsgRunAction, kIdInterpreter, nullptr, kIdScriptManager, CReceiverGroup::TopLevel(), false,
                       RPValue(7));
    Ticks(2);
    EXPECT_EQ(clockRef.Get(), nullptr) << "the KILL found the top level's timer";
    const int32_t atKill = IntOf("Fired");
    Ticks(10);
    EXPECT_EQ(IntOf("Fired"), atKill) << "it stopped at once";
    EXPECT_EQ(members[2].Get(), kept);
    kept->m_locked = false;
    delete kept;  // as the program's end deletes what is left
    ++id;
  }
}
}  // namespace
