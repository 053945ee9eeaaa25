// The receiver rules: one small world per row of the resolution table.
#include <functional>

#include "RPTestSupport.h"

namespace {
using Strings = std::vector<std::string>;

// One row of the table: the name doubles as the test's name suffix, and `expected` holds receiver
// names in the exact order `m_receivers` must end up in.
struct ResolutionCase {
  const char* name;
  // Builds the world and returns the record to resolve.
  std::function<CMessageRecord(CPresenterTest&)> build;
  Strings expected;
};

// Every row sends from `kIdScriptManager` with a null third argument, so only the message id, the
// receiver code and the receiver group differ between rows.
CMessageRecord To(int32_t id, int16_t receiver, CReceiverGroup group) {
  return CMessageRecord(id, kIdScriptManager, nullptr, receiver, group, false);
}

// Top-level a, group g (definition 0x4001) with active member m and inactive
// member mi, top-level b, inactive top-level c.
void MixedWorld(CPresenterTest& t) {
  // Registration order matters: the expected lists follow table order, and the group's members
  // come right after the group, so the active list reads a, g, m, b.
  t.AddProbe("a", 10);
  auto def = t.AddDefinition(0x4001);
  CProbeGroup* g = t.AddGroup("g", 11, def);
  t.AddMember("m", g, 0);
  t.AddMember("mi", g, 1, false);
  t.AddProbe("b", 12);
  t.AddProbe("c", 13, false);
}

// Two definitions: 0x4001 with instances g1, g2; 0x4002 with instance h1. Each
// instance has members 1 and 2; a top-level object also has id 2.
void GroupsWorld(CPresenterTest& t) {
  auto d1 = t.AddDefinition(0x4001);
  auto d2 = t.AddDefinition(0x4002);
  // The ids 20, 21 and 22 are ints in the tuple and are narrowed to `int16_t` for `AddGroup`; each
  // instance gets members named like "g1.1" and "g1.2".
  for (auto [name, def, id] : {std::tuple{"g1", d1, 20}, {"g2", d1, 21}, {"h1", d2, 22}}) {
    CProbeGroup* g = t.AddGroup(name, static_cast<int16_t>(id), def);
    t.AddMember(std::string(name) + ".1", g, 1);
    t.AddMember(std::string(name) + ".2", g, 2);
  }
  // `top2` shares id 2 with every instance's member 2, so a row that excludes it shows that an id
  // under EveryGroup names members only.
  t.AddProbe("top2", 2);
}

// `TEST_P` builds a fresh fixture per row, so each lambda fills an empty registry.
const ResolutionCase kCases[] = {
    {"TopLevelEverybodyTakesActiveObjectsWithoutGroup",
     [](CPresenterTest& t) {
       MixedWorld(t);
       // Only `a`, `g` and `b` qualify: `m` belongs to `g`, and `c` is inactive.
       return To(kMsgSwitchStatus, kReceiverEverybody, CReceiverGroup::TopLevel());
     },
     {"a", "g", "b"}},
    {"TopLevelEverybodyActivateTakesInactiveObjectsWithoutGroup",
     [](CPresenterTest& t) {
       MixedWorld(t);
       // Activate turns the rule to inactive objects; `mi` is inactive too but has a group, so
       // only `c` remains.
       return To(kMsgActivate, kReceiverEverybody, CReceiverGroup::TopLevel());
     },
     {"c"}},
    {"TopLevelEverybodyRestoreTakesInactiveObjectsWithoutGroup",
     [](CPresenterTest& t) {
       MixedWorld(t);
       return To(kMsgRestore, kReceiverEverybody, CReceiverGroup::TopLevel());
     },
     {"c"}},
    {"TopLevelNobodyReachesNoOne",
     [](CPresenterTest& t) {
       MixedWorld(t);
       return To(kMsgSwitchStatus, kReceiverNobody, CReceiverGroup::TopLevel());
     },
     {}},
    {"TopLevelIdReachesThatObject",
     [](CPresenterTest& t) {
       MixedWorld(t);
       return To(kMsgSwitchStatus, 12, CReceiverGroup::TopLevel());
     },
     {"b"}},
    {"TopLevelIdOfInactiveObjectIsDropped",
     [](CPresenterTest& t) {
       MixedWorld(t);
       // Id 13 is `c`, which is inactive: a plain message drops it, while Activate in the next row
       // reaches it.
       return To(kMsgSwitchStatus, 13, CReceiverGroup::TopLevel());
     },
     {}},
    {"TopLevelIdOfInactiveObjectTakesActivate",
     [](CPresenterTest& t) {
       MixedWorld(t);
       return To(kMsgActivate, 13, CReceiverGroup::TopLevel());
     },
     {"c"}},
    {"TopLevelIdOutsideTheTableReachesNoOne",
     [](CPresenterTest& t) {
       MixedWorld(t);
       // No object has id 9000, so the list stays empty rather than failing.
       return To(kMsgSwitchStatus, 9000, CReceiverGroup::TopLevel());
     },
     {}},
    {"EveryGroupEverybodyTakesTheWholeActiveList",
     [](CPresenterTest& t) {
       MixedWorld(t);
       // Under EveryGroup the members join the list; `mi` and `c` are left out as inactive.
       return To(kMsgSwitchStatus, kReceiverEverybody, CReceiverGroup::EveryGroup());
     },
     {"a", "g", "m", "b"}},
    {"EveryGroupEverybodyActivateTakesTheWholeInactiveList",
     [](CPresenterTest& t) {
       MixedWorld(t);
       return To(kMsgActivate, kReceiverEverybody, CReceiverGroup::EveryGroup());
     },
     {"mi", "c"}},
    {"EveryGroupIdTakesThatMemberOfEveryInstance",
     [](CPresenterTest& t) {
       GroupsWorld(t);
       return To(kMsgSwitchStatus, 2, CReceiverGroup::EveryGroup());
     },
     {"g1.2", "g2.2", "h1.2"}},
    {"DefinitionNumberWithMemberIdTakesThatMemberOfItsInstances",
     [](CPresenterTest& t) {
       GroupsWorld(t);
       // `kReceiverGroups + 2` with a definition number picks member 2 of that definition's
       // instances only: g1.2 and g2.2, never h1.2.
       return To(kMsgSwitchStatus, kReceiverGroups + 2, CReceiverGroup::Number(0x4001));
     },
     {"g1.2", "g2.2"}},
    {"DefinitionNumberWithGroupsIdTakesItsInstances",
     [](CPresenterTest& t) {
       GroupsWorld(t);
       // `kReceiverGroups` alone yields the instances themselves, here `h1` of 0x4002.
       return To(kMsgSwitchStatus, kReceiverGroups, CReceiverGroup::Number(0x4002));
     },
     {"h1"}},
    {"UnknownDefinitionNumberReachesNoOne",
     [](CPresenterTest& t) {
       GroupsWorld(t);
       return To(kMsgSwitchStatus, kReceiverGroups, CReceiverGroup::Number(0x4009));
     },
     {}},
    {"KindCodeWithGroupsIdTakesTheKindList",
     [](CPresenterTest& t) {
       t.AddProbe("key1", 30, true, kKindKey);
       t.AddProbe("zone", 31, true, kKindZone);
       CProbeGroup* g = t.AddGroup("g", 32, t.AddDefinition(0x4001));
       t.AddMember("key2", g, 0, true, kKindKey);
       // A kind code in place of a definition number gathers objects of that kind at top level and
       // inside groups alike; `zone` differs in kind and is skipped.
       return To(kMsgSwitchStatus, kReceiverGroups, CReceiverGroup::Number(kKindKey));
     },
     {"key1", "key2"}},
    {"InstanceEverybodyTakesItsMembersInTableOrder",
     [](CPresenterTest& t) {
       CProbeGroup* g = t.AddGroup("g", 40, t.AddDefinition(0x4001));
       // Members are added as ids 3, 0, 1, yet the expected order is 0, 1, 3, and `other` stays
       // out because it is not a member of `g`.
       t.AddMember("m3", g, 3);
       t.AddMember("m0", g, 0);
       t.AddMember("m1", g, 1);
       t.AddProbe("other", 41);
       return To(kMsgSwitchStatus, kReceiverEverybody, CReceiverGroup::Instance(g));
     },
     {"m0", "m1", "m3"}},
    {"InstanceIdTakesThatMember",
     [](CPresenterTest& t) {
       CProbeGroup* g = t.AddGroup("g", 40, t.AddDefinition(0x4001));
       t.AddMember("m0", g, 0);
       t.AddMember("m1", g, 1);
       return To(kMsgSwitchStatus, 1, CReceiverGroup::Instance(g));
     },
     {"m1"}},
    {"InstanceIdOfInactiveMemberIsDropped",
     [](CPresenterTest& t) {
       CProbeGroup* g = t.AddGroup("g", 40, t.AddDefinition(0x4001));
       t.AddMember("m1", g, 1, false);
       return To(kMsgSwitchStatus, 1, CReceiverGroup::Instance(g));
     },
     {}},
    {"DeletedInstanceReachesNoOne",
     [](CPresenterTest& t) {
       CProbeGroup* g = t.AddGroup("g", 40, t.AddDefinition(0x4001));
       t.AddMember("m1", g, 1);
       CMessageRecord record = To(kMsgSwitchStatus, kReceiverEverybody, CReceiverGroup::Instance(g));
       // The record is built while `g` exists, then `g` is deleted, so resolution has to find the
       // instance gone and yield nothing.
       delete g;
       return record;
     },
     {}},
};

// Lets googletest print a row by its name instead of raw bytes.
void PrintTo(const ResolutionCase& c, std::ostream* os) { *os << c.name; }

class ReceiverResolution : public CPresenterTest, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(ReceiverResolution, ReachesExactlyTheRuleReceivers) {
  // `build` runs against this fixture, so every object lands in this test's registry.
  CMessageRecord record = GetParam().build(*this);
  record.ResolveReceivers(m_registry);
  // The comparison is ordered, so any change in traversal order fails the row.
  EXPECT_EQ(Names(record.m_receivers), GetParam().expected);
}

// Row names become test names, so they must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(Table, ReceiverResolution, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Filters run in the candidate's variable context: a group is its own
// context, any other object its group's; the kind-list rule always uses the
// object's group.
TEST_F(CPresenterTest, FilterIsEvaluatedInTheCandidatesContext) {
  CProbe* top = AddProbe("top", 1);
  CProbeGroup* g = AddGroup("g", 2, AddDefinition(0x4001));
  CProbe* member = AddMember("m", g, 0);
  // Captures `g` by reference and passes only candidates whose context is `g`.
  m_services.filter = [&](const std::string& expr, CRPInstancGrp* context) {
    EXPECT_EQ(expr, "Score>3");
    return context == g ? 1 : 0;  // only candidates evaluated in g pass
  };

  // The last argument is the filter expression; each candidate is evaluated once: top, g, m,
  // giving three calls in list order.
  CMessageRecord all(kMsgSwitchStatus, 1, nullptr, kReceiverEverybody, CReceiverGroup::EveryGroup(), false,
                     {}, {}, 0, "Score>3");
  all.ResolveReceivers(m_registry);
  EXPECT_EQ(Names(all.m_receivers), (Strings{"g", "m"}));
  ASSERT_EQ(m_services.evaluations.size(), 3u);
  // `top` has no group, so it is evaluated with a null context.
  EXPECT_EQ(m_services.evaluations[0].first, nullptr);  // top: global variables
  EXPECT_EQ(m_services.evaluations[1].first, g);        // the group itself
  EXPECT_EQ(m_services.evaluations[2].first, g);        // its member

  // The kind list uses the object's group even for a group: g's is null.
  m_services.evaluations.clear();
  // `g` is the only object of kind `kKindGroup`; its own group is null, so the filter sees a null
  // context, returns 0, and the list ends empty after one evaluation.
  CMessageRecord kinds(kMsgSwitchStatus, 1, nullptr, kReceiverGroups, CReceiverGroup::Number(kKindGroup),
                       false, {}, {}, 0, "Score>3");
  kinds.ResolveReceivers(m_registry);
  EXPECT_TRUE(kinds.m_receivers.empty());
  ASSERT_EQ(m_services.evaluations.size(), 1u);
  EXPECT_EQ(m_services.evaluations[0].first, nullptr);
  (void)top;
  (void)member;
}

TEST_F(CPresenterTest, ReceiverListAlreadyFilledIsNotResolvedAgain) {
  CProbe* a = AddProbe("a", 1);
  CProbe* b = AddProbe("b", 2, false);  // inactive: the rules would never pick it
  CMessageRecord record(kMsgSwitchStatus, 1, nullptr, 1, CReceiverGroup::TopLevel(), false);
  // A non-empty list is left as it is, so inactive `b` survives even though the rule for id 1
  // would pick `a`.
  record.m_receivers.push_back(b->Ref());
  record.ResolveReceivers(m_registry);
  EXPECT_EQ(Names(record.m_receivers), (Strings{"b"}));
  (void)a;
}
}  // namespace
