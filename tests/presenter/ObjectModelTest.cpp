// The object base: list membership, what deletion clears, the base message
// handler and the parameter reads it relies on.
#include "CParamList.h"
#include "CPointerArray.h"
#include "RPTestSupport.h"

namespace {
using Strings = std::vector<std::string>;

// Names of a list's items in list order; the comparisons below depend on that order.
Strings ListNames(const CObjectList& list) {
  Strings names;
  for (CRPObject* o : list.Items()) names.push_back(CPresenterTest::NameOf(o));
  return names;
}

// The receiver's reference is the only receiver. The queue is drained at once, so the handler's
// effects are visible when Deliver returns. The record is taken by value so it can be moved into
// the queued copy.
void Deliver(CRPObject* receiver, CMessageRecord record) {
  record.m_receivers.push_back(receiver->Ref());
  CRPObject::QueueMsg(std::make_unique<CMessageRecord>(std::move(record)));
  DeliverQueuedMessages();
}

// senderGroup is where variable parameters are read unless kParamReaderGroup is set in flags, as
// the position test below shows.
CMessageRecord Msg(int32_t id, RPValue p1 = {}, RPValue p2 = {}, uint8_t flags = 0,
                   CRPInstancGrp* senderGroup = nullptr) {
  return CMessageRecord(id, kIdScriptManager, senderGroup, 0, CReceiverGroup::TopLevel(), false, p1, p2, flags);
}

// A creation record copies its fields, but the saved active state still starts at 0. Init(0)
// copies the current active state into the saved one. Init(1), used inside a group definition,
// leaves it alone.
TEST(CRPObjectDefaults, DefaultAndCreationRecordConstructors) {
  CRPObject plain;
  EXPECT_EQ(plain.m_id, -1);
  EXPECT_EQ(plain.m_group, nullptr);
  EXPECT_EQ(plain.m_left, -1);
  EXPECT_EQ(plain.m_bottom, -1);
  EXPECT_EQ(plain.m_active, 1);
  EXPECT_EQ(plain.m_savedActive, 0);
  EXPECT_EQ(plain.m_status, 1);
  EXPECT_FALSE(plain.m_locked || plain.m_shielded || plain.m_onUpdateList);

  CObjectInit init;
  init.id = 7;
  init.left = 1;
  init.top = 2;
  init.right = 3;
  init.bottom = 4;
  init.active = 0;
  init.status = 0;
  CRPObject made(init);
  EXPECT_EQ(made.m_id, 7);
  EXPECT_EQ(made.m_right, 3);
  EXPECT_EQ(made.m_active, 0);
  EXPECT_EQ(made.m_savedActive, 0);
  EXPECT_EQ(made.m_status, 0);
  // Active is set to 1 first, so that Init(0) copying it shows as a change from 0.
  made.m_active = 1;
  made.Init(1);
  EXPECT_EQ(made.m_savedActive, 0) << "inside a group definition Init leaves the saved state";
  made.Init(0);
  EXPECT_EQ(made.m_savedActive, 1);
}

// A second Deactivate must not add a second entry to the inactive list. Deleting the object
// removes its one entry.
TEST_F(CPresenterTest, DoubleDeactivationLeavesOneEntryAndDeletionLeavesNone) {
  CProbe* a = AddProbe("a", 1);
  CProbe* b = AddProbe("b", 2);
  a->Deactivate();
  a->Deactivate();
  EXPECT_EQ(ListNames(m_registry.InactiveList()), (Strings{"a"}));
  EXPECT_EQ(ListNames(m_registry.ActiveList()), (Strings{"b"}));
  delete a;
  EXPECT_TRUE(m_registry.InactiveList().IsEmpty());
  // Cleared so that nothing below can reach the deleted probe.
  a = nullptr;
  // Messages to everybody reach only live objects.
  CRPObject::SendMsg(kMsgActivate, 1, nullptr, kReceiverEverybody, CReceiverGroup::TopLevel(), false);
  CRPObject::SendMsg(kMsgSwitchStatus, 1, nullptr, kReceiverEverybody, CReceiverGroup::TopLevel(), false);
  DeliverQueuedMessages();
  EXPECT_EQ(Receivers(), (Strings{"b"}));
  (void)b;
}

// SaveAndIce stores the active state into the saved one and then deactivates. Restore brings the
// saved state back and moves the object between the lists to match.
TEST_F(CPresenterTest, ActivationStatesMoveObjectsBetweenLists) {
  CProbe* a = AddProbe("a", 1);
  a->SaveAndIce();
  EXPECT_EQ(a->m_active, 0);
  EXPECT_EQ(a->m_savedActive, 1);
  EXPECT_TRUE(m_registry.InactiveList().Contains(a));
  a->Restore();
  EXPECT_EQ(a->m_active, 1);
  EXPECT_TRUE(m_registry.ActiveList().Contains(a));
  EXPECT_FALSE(m_registry.InactiveList().Contains(a));

  a->Deactivate();
  a->Restore();  // saved state is 0 now: stays inactive
  EXPECT_EQ(a->m_active, 0);
  EXPECT_TRUE(m_registry.InactiveList().Contains(a));
  // A repeated Activate, like a repeated Deactivate, leaves a single entry.
  a->Activate();
  a->Activate();
  EXPECT_EQ(ListNames(m_registry.ActiveList()), (Strings{"a"}));
  EXPECT_TRUE(m_registry.InactiveList().IsEmpty());
}

// Deleting an object removes it from id lookup, its kind list and the update list, and it voids
// every value and reference that points to it. Deleting a group removes it from its definition's
// instances and clears m_group on a member left behind. That member itself survives, as the
// AllObjects check shows.
TEST_F(CPresenterTest, DeletingAnObjectClearsEveryRegistryReferringToIt) {
  auto def = AddDefinition(0x4001);
  CProbeGroup* g = AddGroup("g", 5, def);
  CProbe* member = AddMember("m", g, 2);
  CProbe* top = AddProbe("top", 6, true, kKindKey);
  AddToUpdateList(top);
  AddToUpdateList(member);
  RPValue ref = RPValue::MakeObject(top);
  CRPObjectRef memberRef = member->Ref();

  delete top;
  EXPECT_EQ(m_registry.GetObjectById(6, nullptr), nullptr);
  EXPECT_EQ(m_registry.KindList(kKindKey)->GetCount(), 0u);
  EXPECT_EQ(ListNames(m_registry.UpdateList()), (Strings{"m"}));
  EXPECT_EQ(ref.AsObject(), nullptr) << "a reference held in a value no longer reaches it";

  delete member;
  EXPECT_EQ(g->GetMember(2), nullptr);
  EXPECT_EQ(memberRef.Get(), nullptr);
  EXPECT_TRUE(m_registry.UpdateList().IsEmpty());

  CProbe* orphan = AddMember("o", g, 3);
  ASSERT_EQ(def->Instances().size(), 1u);
  delete g;
  EXPECT_TRUE(def->Instances().empty());
  EXPECT_EQ(orphan->m_group, nullptr) << "a member left behind loses its dangling group";
  EXPECT_EQ(ListNames(m_registry.AllObjects()), (Strings{"o"}));
}

// The inner registry is current while it exists. When it is freed it deletes only unlocked
// objects. The locked probe survives with its reference intact and is owned, and later freed, by
// the unique_ptr. Afterwards the fixture's registry is current again.
TEST_F(CPresenterTest, FreeingTheRegistryDeletesOnlyUnlockedObjects) {
  auto locked = std::make_unique<CProbe>("locked", nullptr);
  CRPObjectRef lockedRef;
  CRPObjectRef unlockedRef;
  {
    CRPRegistry inner;  // becomes current until it ends
    locked->m_locked = true;
    inner.RegisterTopLevel(locked.get());
    auto* unlocked = new CProbe("unlocked", nullptr);
    inner.RegisterTopLevel(unlocked);
    lockedRef = locked->Ref();
    unlockedRef = unlocked->Ref();
  }
  EXPECT_EQ(CRPRegistry::Current(), &m_registry);
  EXPECT_EQ(lockedRef.Get(), locked.get());
  EXPECT_EQ(unlockedRef.Get(), nullptr);
}

// A lookup with no group searches top-level objects; a lookup with a group searches its members.
// Id 4 is not found in g even though a top-level object has it, so there is no fall-back. Negative
// ids, including 0x8003 seen as int16_t, and an id as large as 4000 find nothing.
TEST_F(CPresenterTest, GetObjectByIdRejectsNegativeAndOutsideIds) {
  CProbe* a = AddProbe("a", 3);
  CProbeGroup* g = AddGroup("g", 4, AddDefinition(0x4001));
  CProbe* m = AddMember("m", g, 3);
  EXPECT_EQ(GetObjectById(3, nullptr), a);
  EXPECT_EQ(GetObjectById(3, g), m);
  EXPECT_EQ(GetObjectById(-1, nullptr), nullptr);
  EXPECT_EQ(GetObjectById(static_cast<int16_t>(0x8003), nullptr), nullptr);
  EXPECT_EQ(GetObjectById(4000, nullptr), nullptr);
  EXPECT_EQ(GetObjectById(4, g), nullptr);
  EXPECT_EQ(m_registry.FindObject(3, g), m);
}

// Messages of the base handler that only change the object's own state.
struct StateCase {
  // messages are delivered in order, each drained before the next; check then inspects the object.
  const char* name;
  std::vector<int32_t> messages;
  std::function<void(CRPObject&)> check;
};

// The ids 999, 5 and 160 are not handled by the base handler, so status and active stay as
// created.
const StateCase kStateCases[] = {
    {"SwitchStatusTwiceRestoresIt", {kMsgSwitchStatus, kMsgSwitchStatus},
     [](CRPObject& o) { EXPECT_EQ(o.m_status, 1); }},
    {"SwitchStatusOnce", {kMsgSwitchStatus}, [](CRPObject& o) { EXPECT_EQ(o.m_status, 0); }},
    {"LockThenUnlock", {kMsgLock, kMsgUnlock}, [](CRPObject& o) { EXPECT_FALSE(o.m_locked); }},
    {"Lock", {kMsgLock}, [](CRPObject& o) { EXPECT_TRUE(o.m_locked); }},
    {"Shield", {kMsgShield}, [](CRPObject& o) { EXPECT_TRUE(o.m_shielded); }},
    {"ShieldThenUnshield", {kMsgShield, kMsgUnshield}, [](CRPObject& o) { EXPECT_FALSE(o.m_shielded); }},
    {"DeactivateThenActivate", {kMsgDeactivate, kMsgActivate},
     [](CRPObject& o) { EXPECT_EQ(o.m_active, 1); }},
    {"SaveAndIceThenRestore", {kMsgSaveAndIce, kMsgRestore},
     [](CRPObject& o) { EXPECT_EQ(o.m_active, 1); }},
    {"UnknownIdsAreIgnored", {999, 5, 160}, [](CRPObject& o) {
       EXPECT_EQ(o.m_status, 1);
       EXPECT_EQ(o.m_active, 1);
     }},
};

// Gives gtest a readable name for each row in failure output.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class BaseStateMessages : public CPresenterTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(BaseStateMessages, ChangeTheObjectsState) {
  CProbe* a = AddProbe("a", 1);
  // Each message is queued and drained on its own, so the order within a row is the order of
  // handling.
  for (int32_t id : GetParam().messages) Deliver(a, Msg(id));
  GetParam().check(*a);
  // Lock rows leave the object locked. A locked object is not deleted when a registry is freed, so
  // the lock is cleared here.
  a->m_locked = false;  // leave it to the registry
}

// The row name becomes the test name, so row names must stay unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, BaseStateMessages, ::testing::ValuesIn(kStateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Width 5 and height 8 are kept: right becomes 10 + 5 = 15 and bottom becomes 20 + 8 = 28.
TEST_F(CPresenterTest, SetPositionKeepsWidthAndHeight) {
  CProbe* a = AddProbe("a", 1);
  a->m_left = 0;
  a->m_top = 0;
  a->m_right = 5;
  a->m_bottom = 8;
  Deliver(a, Msg(kMsgSetPosition, 10, 20));
  EXPECT_EQ(a->m_left, 10);
  EXPECT_EQ(a->m_top, 20);
  EXPECT_EQ(a->m_right, 15);
  EXPECT_EQ(a->m_bottom, 28);
}

// Both parameters are variable names. With kParamReaderGroup they are read in the receiver's group
// g: X 30 and Y 40 give left 30 and bottom 40 + 4 = 44.
TEST_F(CPresenterTest, SetPositionReadsVariablesInTheObjectsGroupWhenTheReaderNamesIt) {
  CProbeGroup* g = AddGroup("g", 2, AddDefinition(0x4001));
  CProbeGroup* sender = AddGroup("s", 3, AddDefinition(0x4002));
  CProbe* m = AddMember("m", g, 0);
  m->m_left = m->m_top = 0;
  m->m_right = m->m_bottom = 4;
  m_services.ints[{g, "X"}] = 30;
  m_services.ints[{g, "Y"}] = 40;
  m_services.ints[{sender, "X"}] = 1;
  m_services.ints[{sender, "Y"}] = 2;
  uint8_t vars = kParam1IsVariable | kParam2IsVariable;
  Deliver(m, Msg(kMsgSetPosition, RPValue::MakeText("X"), RPValue::MakeText("Y"), vars | kParamReaderGroup, sender));
  EXPECT_EQ(m->m_left, 30);
  EXPECT_EQ(m->m_bottom, 44);
  Deliver(m, Msg(kMsgSetPosition, RPValue::MakeText("X"), RPValue::MakeText("Y"), vars, sender));
  EXPECT_EQ(m->m_left, 1) << "without the reader flag variables are read in the sender's group";
  EXPECT_EQ(m->m_top, 2);
}

// The offsets are added to the group's corner: left 100 + 5 = 105, top 50 + 6 = 56, and right 105
// + 10 = 115 keeps the width.
TEST_F(CPresenterTest, SetPosGroupPlacesRelativeToTheObjectsGroup) {
  CProbeGroup* g = AddGroup("g", 2, AddDefinition(0x4001));
  g->m_left = 100;
  g->m_top = 50;
  CProbe* m = AddMember("m", g, 0);
  m->m_left = m->m_top = 0;
  m->m_right = m->m_bottom = 10;
  Deliver(m, Msg(kMsgSetPosGroup, 5, 6));
  EXPECT_EQ(m->m_left, 105);
  EXPECT_EQ(m->m_top, 56);
  EXPECT_EQ(m->m_right, 115);
  CProbe* top = AddProbe("top", 3);
  top->m_left = top->m_top = top->m_right = top->m_bottom = 0;
  Deliver(top, Msg(kMsgSetPosGroup, 5, 6));
  EXPECT_EQ(top->m_left, 5) << "without a group the area's origin is the reference";
}

// Width is right minus left, 17 - 10 = 7. Height is 29 - 20 = 9. The position is the left and top
// corner. These values land in the sender's group's variables.
TEST_F(CPresenterTest, VariableMessagesWriteThroughTheScriptServices) {
  CProbeGroup* sender = AddGroup("s", 2, AddDefinition(0x4001));
  CProbeGroup* own = AddGroup("g", 3, AddDefinition(0x4002));
  CProbe* m = AddMember("m", own, 0);
  m->m_left = 10;
  m->m_top = 20;
  m->m_right = 17;
  m->m_bottom = 29;
  Deliver(m, Msg(kMsgWidthInVar, RPValue::MakeText("W"), {}, 0, sender));
  Deliver(m, Msg(kMsgHeightInVar, RPValue::MakeText("H"), {}, 0, sender));
  Deliver(m, Msg(kMsgPosInVars, RPValue::MakeText("PX"), RPValue::MakeText("PY"), 0, sender));
  Deliver(m, Msg(kMsgSetVar, RPValue::MakeText("Name"), RPValue::MakeText("Value"), 0, sender));
  EXPECT_EQ((m_services.ints[{sender, "W"}]), 7);
  EXPECT_EQ((m_services.ints[{sender, "H"}]), 9);
  EXPECT_EQ((m_services.ints[{sender, "PX"}]), 10);
  EXPECT_EQ((m_services.ints[{sender, "PY"}]), 20);
  EXPECT_EQ((m_services.texts[{own, "Name"}]), "Value") << "SETVAR assigns from the object's own group";
}

// Suicide does not delete the object. It queues a kill message to the script manager carrying the
// member's id 4 and its group. That message was queued during the drain inside Deliver, so it
// arrives only on the next drain.
TEST_F(CPresenterTest, SuicideAsksTheScriptManagerToKillTheObject) {
  CProbeGroup* g = AddGroup("g", 2, AddDefinition(0x4001));
  CProbe* m = AddMember("m", g, 4);
  CProbe* manager = AddProbe("manager", kIdScriptManager, true, kKindScriptManager);
  const CMessageRecord* kill = nullptr;
  CMessageRecord copy;
  // The record is copied because the delivered one need not outlive the callback.
  manager->m_onReceive = [&](const CMessageRecord& msg) {
    copy = msg;
    kill = &copy;
  };
  Deliver(m, Msg(kMsgSuicide));
  EXPECT_EQ(kill, nullptr);
  DeliverQueuedMessages();
  ASSERT_NE(kill, nullptr);
  EXPECT_EQ(kill->m_id, kMsgKill);
  EXPECT_EQ(kill->m_senderId, kIdScriptManager);
  EXPECT_EQ(kill->m_param1.AsInt(), 4);
  EXPECT_EQ(kill->m_param2.AsObject(), g);
}

// Bits 1 and 2 of the variable mask make elements 1 and 2 names read in the sender's group: 12 and
// "Bob". Bit 3 of the text mask keeps element 3 as the literal "lit". Element 0 is the plain 5. A
// parameter that is not a list answers only element 0, and GetListCount is -1 when parameter 1 is
// not a list.
TEST_F(CPresenterTest, ParameterReadsOfListsAndPlainValues) {
  CProbeGroup* sender = AddGroup("s", 2, AddDefinition(0x4001));
  m_services.ints[{sender, "Count"}] = 12;
  m_services.texts[{sender, "Who"}] = "Bob";
  auto list = std::make_shared<CParamList>();
  list->m_count = 4;
  list->m_variableMask = 0b0110;
  list->m_textMask = 0b1000;
  list->m_values = {RPValue(5), RPValue::MakeText("Count"), RPValue::MakeText("Who"), RPValue::MakeText("lit")};
  CMessageRecord record = Msg(1, RPValue::MakeList(list), RPValue(9), kParam1IsList, sender);

  EXPECT_EQ(record.GetListCount(), 4);
  EXPECT_EQ(record.GetLong1(0, nullptr), 5);
  EXPECT_EQ(record.GetLong1(1, nullptr), 12);
  EXPECT_EQ(record.GetString1(2, nullptr), "Bob");
  EXPECT_EQ(record.GetString1(3, nullptr), "lit");
  EXPECT_EQ(record.GetLong1(7, nullptr), 0) << "outside the list";
  EXPECT_EQ(record.GetLong2(0, nullptr), 9);
  EXPECT_EQ(record.GetLong2(1, nullptr), 0) << "a parameter that is no list has only element 0";
  EXPECT_EQ(record.GetString2(1, nullptr), std::nullopt);
  EXPECT_EQ(Msg(1, 3).GetListCount(), -1);
}

// SetAt past the end grows the array and fills the gap with nulls. InsertAt with a count inserts
// that many copies and shifts the rest up: x moves from 10 to 12. Removing the two copies at 0
// brings x back to 10. Negative or past-end removals, sets and inserts leave the size at 11,
// except an insert past the end. That insert grows to index + count = 22 and leaves 11 to 19 null.
TEST(CPointerArrayTest, GrowsInsertsAndRemovesAtTheEnds) {
  int x = 0, y = 0, z = 0;
  CPointerArray<int> array;
  array.SetAt(10, &x);
  EXPECT_EQ(array.GetSize(), 11);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(array.GetAt(i), nullptr);
  EXPECT_EQ(array.GetAt(10), &x);

  array.InsertAt(11, &y);  // at the end: appends
  EXPECT_EQ(array.GetSize(), 12);
  EXPECT_EQ(array.GetAt(11), &y);
  array.InsertAt(0, &z, 2);  // at the start: moves everything up
  EXPECT_EQ(array.GetSize(), 14);
  EXPECT_EQ(array.GetAt(1), &z);
  EXPECT_EQ(array.GetAt(12), &x);
  int32_t capacity = array.GetCapacity();
  array.RemoveAt(13);  // the last element: only the size shrinks
  EXPECT_EQ(array.GetSize(), 13);
  EXPECT_EQ(array.GetCapacity(), capacity);
  array.RemoveAt(0, 2);
  EXPECT_EQ(array.GetAt(10), &x);
  array.RemoveAt(5, 100);  // past the end: nothing
  array.RemoveAt(-1);
  array.SetAt(-3, &x);
  array.InsertAt(-1, &x);
  EXPECT_EQ(array.GetSize(), 11);
  array.InsertAt(20, &y, 2);  // past the end: grows to index + count
  EXPECT_EQ(array.GetSize(), 22);
  EXPECT_EQ(array.GetAt(19), nullptr);
  EXPECT_EQ(array.GetAt(21), &y);

  CPointerArray<int> stepped;
  // The step is set to 8 with exactly 2 slots. Growing to 3 adds one step, giving 2 + 8 = 10. Size
  // 0 releases the block, and a negative size leaves the array empty.
  stepped.SetSize(2, 8);
  stepped.SetSize(3);
  EXPECT_EQ(stepped.GetCapacity(), 10) << "a block that is too small grows by the step";
  stepped.SetSize(0);
  EXPECT_EQ(stepped.GetCapacity(), 0);
  stepped.SetSize(-1);
  EXPECT_EQ(stepped.GetSize(), 0);

  CPointerArray<int> reserved;
  reserved.SetAt(1, &x);
  // Reserve raises the capacity without touching size or contents. A smaller reserve never shrinks
  // it.
  reserved.Reserve(100);
  EXPECT_EQ(reserved.GetSize(), 2) << "a reserve keeps the size";
  EXPECT_EQ(reserved.GetAt(1), &x);
  reserved.SetAt(99, &y);
  EXPECT_EQ(reserved.GetCapacity(), 100) << "storing below the reserve never moves the block";
  EXPECT_EQ(reserved.GetAt(50), nullptr);
  EXPECT_EQ(reserved.GetAt(99), &y);
  reserved.Reserve(10);
  EXPECT_EQ(reserved.GetCapacity(), 100);
}
}  // namespace
