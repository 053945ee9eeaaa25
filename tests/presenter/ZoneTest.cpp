// Zones: the order of their mouse actions as the system object hands them
// the events, hit tests with click rectangles and the detection offset, the
// repeat, drop receivers and the drop test, the action and cursor messages,
// and the lists a script writes shorter than their counts.
#include <gtest/gtest.h>

#include "CInterpRPObject.h"
#include "MessagePayloads.h"
#include "ValueTypes.h"
#include "ZoneTestSupport.h"

namespace {

// Actions 1 to 9 in the order of the zone's ten: DI=1, DO=2, UI=3, UO=4,
// DUI=5, MH=6, MNH=7, MENTER=8, MEXIT=9 (no repeat).
void NumberActions(CRPZone& zone) {
  for (int i = 0; i < CRPZone::kActMDR; ++i) zone.m_actions[static_cast<size_t>(i)] = static_cast<int16_t>(i + 1);
}

RPValue DropTarget(int16_t id, const std::string& group, int16_t accepted, int16_t refused) {
  auto record = std::make_shared<CDropTargetRecord>();
  record->objectId = id;
  record->groupName = group;
  record->acceptedAction = accepted;
  record->refusedAction = refused;
  return RPValue::MakePayload(record);
}

}  // namespace

// A drop as a dragged object sends it (from the object, to everybody),
// delivered at once.
class CDropTest : public CZoneTest {
 public:
  void Drop(CRPObject* object, int32_t x, int32_t y) {
    CRPObject::SendMsg(kMsgObjectDropped, object->m_id, object->m_group, kReceiverEverybody,
                       CReceiverGroup::EveryGroup(), false, RPValue(x), RPValue(y));
    Tick();
  }
  // The run-action requests, with their senders.
  std::vector<std::pair<int32_t, int16_t>> Runs() {
    std::vector<std::pair<int32_t, int16_t>> runs;
    for (const CManagerRequest& r : m_requests)
      if (r.id == kMsgRunAction) runs.push_back({r.action, r.sender});
    return runs;
  }
};

TEST_F(CZoneTest, MouseActionsRunInEventOrder) {
  enum Kind { kMove, kDown, kUp };
  struct Step {
    Kind kind;
    int32_t x, y;
  };
  struct Case {
    const char* name;
    bool useMouseZ;
    std::vector<Step> steps;
    std::vector<int32_t> actions;
  };
  const Case cases[] = {
      {"DownInUpIn", false, {{kMove, 150, 150}, {kDown, 150, 150}, {kUp, 150, 150}}, {6, 8, 1, 3, 5}},
      {"DownInMoveOutUpOut",
       false,
       {{kMove, 150, 150}, {kDown, 150, 150}, {kMove, 250, 150}, {kUp, 250, 150}},
       {6, 8, 1, 7, 9, 4}},
      // Pressed outside: the mouse up inside is no click.
      {"DownOutUpIn", false, {{kMove, 250, 250}, {kDown, 250, 250}, {kMove, 150, 150}, {kUp, 150, 150}}, {7, 2, 6, 8, 3}},
      // A zone of the z list only hears the events that hit it.
      {"ZListZoneHearsOnlyItsHits",
       true,
       {{kMove, 150, 150}, {kDown, 150, 150}, {kMove, 250, 150}, {kUp, 250, 150}},
       {6, 8, 1}},
  };
  for (const Case& c : cases) {
    CRPZone* zone = Add(10, RECT{100, 100, 200, 200}, [&](CRPZone& z) {
      NumberActions(z);
      z.m_useMouseZ = c.useMouseZ ? 1 : 0;
    });
    for (const Step& s : c.steps) {
      if (s.kind == kMove) Move(s.x, s.y);
      else if (s.kind == kDown) Down(s.x, s.y);
      else Up(s.x, s.y);
    }
    EXPECT_EQ(TakeActions(), c.actions) << c.name;
    // Each action came from the zone.
    delete zone;
    Move(0, 0);
    m_requests.clear();
  }
}

TEST_F(CZoneTest, ActionsComeFromTheZoneAndZeroRunsNothing) {
  CRPZone* zone = Add(12, RECT{0, 0, 50, 50}, [](CRPZone& z) { z.m_actions[CRPZone::kActDUI] = 44; });
  Click(10, 10);
  Tick();
  ASSERT_EQ(m_requests.size(), 1u);
  EXPECT_EQ(m_requests[0].id, kMsgRunAction);
  EXPECT_EQ(m_requests[0].action, 44);
  EXPECT_EQ(m_requests[0].sender, zone->m_id);
}

TEST_F(CZoneTest, HitTestsWithClickRectanglesAndTheDetectionOffset) {
  // Click rectangles are written in screen coordinates and kept relative
  // to the zone's corner; the third is missing from the lists.
  CRPZone* clicks = Add(10, RECT{100, 100, 200, 200}, [](CRPZone& z) {
    z.m_nbClickRect = 3;
    z.m_clickRectX = {110, 150};
    z.m_clickRectY = {110, 150};
    z.m_clickRectW = {20, 10};
    z.m_clickRectH = {20};
  });
  EXPECT_EQ(clicks->ClickRects(), (std::vector<RECT>{{10, 10, 30, 30}, {50, 50, 60, 50}, {-1, -1, -1, -1}}));
  CRPZone* offset = Add(11, RECT{100, 100, 200, 200});
  Send(CRPZone::kMsgSetOffset, 11, RPValue(10), RPValue(-5));

  struct Case {
    CRPZone* zone;
    int32_t x, y;
    bool hit;
  };
  const Case cases[] = {
      {clicks, 105, 105, false},  // in the rectangle, in no click rectangle
      {clicks, 115, 115, true},   {clicks, 129, 129, true}, {clicks, 130, 115, false},
      {clicks, 155, 150, false},  // the second has no height: the list was short
      {clicks, 99, 99, false},    // the third (-1, -1, -1, -1) is empty
      {offset, 90, 105, true},    // 90 + 10 = 100, 105 - 5 = 100
      {offset, 89, 105, false},   {offset, 189, 204, true}, {offset, 190, 150, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.zone->HitTest(c.x, c.y), c.hit) << c.zone->m_id << " at " << c.x << ", " << c.y;

  // Click rectangles ignore the offset; an inactive zone is never hit.
  Send(CRPZone::kMsgSetOffset, 10, RPValue(500), RPValue(500));
  EXPECT_TRUE(clicks->HitTest(115, 115));
  Send(kMsgDeactivate, 10);
  EXPECT_FALSE(clicks->HitTest(115, 115));
}

TEST_F(CZoneTest, ClickRectanglesFromAnotherObjectReplaceTheOwnOnes) {
  CRPZone* target = Add(10, RECT{100, 100, 200, 200}, [](CRPZone& z) {
    z.m_nbClickRect = 2;
    z.m_clickRectX = {100, 150};
    z.m_clickRectY = {100, 150};
    z.m_clickRectW = {10, 10};
    z.m_clickRectH = {10, 10};
  });
  Add(11, RECT{300, 50, 400, 150}, [](CRPZone& z) {
    z.m_nbClickRect = 1;
    z.m_clickRectX = {310};
    z.m_clickRectY = {60};
    z.m_clickRectW = {5};
    z.m_clickRectH = {6};
  });
  Add(12, RECT{120, 130, 140, 170});

  Send(CRPZone::kMsgSetClickRectFromObject, 10, RPValue(11), RPValue(0));
  // Zone 11's (10, 10, 15, 16) at (300, 50), seen from (100, 100).
  EXPECT_EQ(target->ClickRects(), (std::vector<RECT>{{210, -40, 215, -34}}));
  EXPECT_TRUE(target->HitTest(312, 62));
  EXPECT_FALSE(target->HitTest(105, 105));

  // An object without click rectangles gives its own rectangle.
  Send(CRPZone::kMsgSetClickRectFromObject, 10, RPValue(12), RPValue(0));
  EXPECT_EQ(target->ClickRects(), (std::vector<RECT>{{20, 30, 40, 70}}));

  // A group the script could not name, or a missing object, changes nothing.
  Send(CRPZone::kMsgSetClickRectFromObject, 10, RPValue(11), RPValue(-1));
  Send(CRPZone::kMsgSetClickRectFromObject, 10, RPValue(99), RPValue(0));
  EXPECT_EQ(target->ClickRects(), (std::vector<RECT>{{20, 30, 40, 70}}));
}

TEST_F(CZoneTest, RepeatRunsEveryDelayWhileHeldInside) {
  CRPZone* zone = Add(10, RECT{100, 100, 200, 200}, [](CRPZone& z) {
    z.m_actions[CRPZone::kActMDR] = 7;
    z.m_delay = 500;
  });
  Move(150, 150);
  EXPECT_EQ(zone->MsUntilDue(m_now), CRPObject::kNeverDue);
  Down(150, 150);
  const uint32_t pressed = m_now;
  EXPECT_TRUE(m_registry.UpdateList().Contains(zone));
  EXPECT_EQ(zone->MsUntilDue(zone->m_pressTime + 200), 300u) << "the repeat is due at the end of the delay";
  m_requests.clear();
  for (int i = 0; i < 11; ++i) Tick(100);
  Up(150, 150);
  EXPECT_FALSE(m_registry.UpdateList().Contains(zone));
  for (int i = 0; i < 10; ++i) Tick(100);

  // Each repeat arrives one tick after the update that sent it.
  std::vector<uint32_t> times;
  for (const CManagerRequest& r : m_requests)
    if (r.action == 7) times.push_back(r.time - pressed);
  EXPECT_EQ(times, (std::vector<uint32_t>{600, 1100}));
}

TEST_F(CZoneTest, DeactivationWhilePressedCancelsTheClick) {
  Add(10, RECT{100, 100, 200, 200}, NumberActions);
  Move(150, 150);
  Down(150, 150);
  Send(kMsgDeactivate, 10);
  // Inactive: the mouse position gives the "outside" move actions.
  EXPECT_EQ(TakeActions(), (std::vector<int32_t>{6, 8, 1, 7, 9}));
  Send(kMsgActivate, 10);
  Up(150, 150);
  // Active again at the mouse position: hover and enter; the up is no click.
  EXPECT_EQ(TakeActions(), (std::vector<int32_t>{6, 8, 3}));
}

TEST_F(CZoneTest, ActionMessagesLeaveNegativeValuesUnchanged) {
  CRPZone* zone = Add(10, RECT{0, 0, 10, 10}, NumberActions);
  Send(CRPZone::kMsgSetActionsClick, 10, List({-1, 50, -1, -1}));
  Send(CRPZone::kMsgSetActionsMove, 10, List({60, -1, 0, -3}));
  Send(CRPZone::kMsgSetActionsRepeat, 10, RPValue(-1), RPValue(250));
  EXPECT_EQ(zone->m_actions, (std::array<int16_t, CRPZone::kActionCount>{1, 50, 3, 4, 5, 60, 7, 0, 9, 0}));
  EXPECT_EQ(zone->m_delay, 250);
  Send(CRPZone::kMsgSetActionsRepeat, 10, RPValue(12), RPValue(100));
  EXPECT_EQ(zone->m_actions[CRPZone::kActMDR], 12);

  // Without mouse events the zone runs nothing.
  Send(CRPZone::kMsgReceiveMouseEvent, 10, RPValue(0));
  Click(5, 5);
  EXPECT_TRUE(TakeActions().empty());
  Send(CRPZone::kMsgReceiveMouseEvent, 10, RPValue(1));
  Click(5, 5);
  EXPECT_EQ(TakeActions(), (std::vector<int32_t>{60, 1, 3, 5}));
}

TEST_F(CZoneTest, TheZoneCursorShowsWhileTheMouseIsInside) {
  std::vector<CDelivery> log;
  auto* cursor = new CProbe("cursor", &log, kKindCursor);
  cursor->m_id = kIdCursor;
  m_registry.RegisterTopLevel(cursor);
  CRPZone* zone = Add(10, RECT{0, 0, 10, 10}, [](CRPZone& z) { z.m_cursor = "HAND.CUR"; });
  auto ids = [&log] {
    std::vector<int32_t> v;
    for (const CDelivery& d : log) v.push_back(d.id);
    log.clear();
    return v;
  };
  Move(5, 5);
  Move(6, 6);
  Move(50, 50);
  Tick();
  EXPECT_EQ(ids(), (std::vector<int32_t>{CRPZone::kMsgLoadCursor, CRPZone::kMsgRestoreCursor}));

  // "#" keeps the cursor, the empty text removes it.
  Send(CRPZone::kMsgSetCursor, 10, RPValue::MakeText("#"));
  EXPECT_EQ(zone->m_cursor, "HAND.CUR");
  Send(CRPZone::kMsgSetCursor, 10, RPValue::MakeText("IDC_CROSS"));
  EXPECT_EQ(zone->m_cursor, "IDC_CROSS");

  // A zone deleted while the mouse is over it gives the cursor back.
  Move(5, 5);
  delete zone;
  Tick();
  EXPECT_EQ(ids(), (std::vector<int32_t>{CRPZone::kMsgLoadCursor, CRPZone::kMsgRestoreCursor}));

  CRPZone* plain = Add(11, RECT{0, 0, 10, 10});
  Send(CRPZone::kMsgSetCursor, 11, RPValue::MakeText("X.CUR"));
  Send(CRPZone::kMsgSetCursor, 11, RPValue::MakeText(""));
  EXPECT_TRUE(plain->m_cursor.empty());
  Move(5, 5);
  Tick();
  EXPECT_TRUE(ids().empty());
}

// ---- Drop receivers ---------------------------------------------------------------------

TEST_F(CZoneTest, AddDropObjUpdatesTheReceiverWithTheSameIdAndGroup) {
  CRPInstancGrp* group = AddGroup(30, 0x4001);
  CRPZone* zone = Add(10, RECT{0, 0, 100, 100});
  Send(CRPZone::kMsgAddDropObj, 10, DropTarget(20, "N", 5, 6));
  Send(CRPZone::kMsgAddDropObj, 10, DropTarget(20, "30", 7, 8));
  Send(CRPZone::kMsgAddDropObj, 10, DropTarget(20, "N", 9, 10));
  // Relative to the sender's group, "G" is group 30.
  Send(CRPZone::kMsgAddDropObj, 10, DropTarget(20, "G", 11, 12), RPValue(), group);
  ASSERT_EQ(zone->DropReceivers().size(), 2u);
  EXPECT_EQ(zone->DropReceivers()[0].acceptedAction, 9);
  EXPECT_EQ(zone->DropReceivers()[0].refusedAction, 10);
  EXPECT_TRUE(zone->DropReceivers()[0].group.Names(nullptr));
  EXPECT_EQ(zone->DropReceivers()[1].acceptedAction, 11);
  EXPECT_TRUE(zone->DropReceivers()[1].group.Names(group));

  Send(CRPZone::kMsgRemoveDropObj, 10, RPValue(20), RPValue::MakeText("30"));
  ASSERT_EQ(zone->DropReceivers().size(), 1u);
  EXPECT_TRUE(zone->DropReceivers()[0].group.Names(nullptr));
  Send(CRPZone::kMsgRemoveDropObj, 10, RPValue(21), RPValue::MakeText("N"));
  EXPECT_EQ(zone->DropReceivers().size(), 1u);
}

TEST_F(CZoneTest, ReceiversFromListsShorterThanTheirCount) {
  const std::string longName(80, '7');
  CRPZone* zone = Add(10, RECT{0, 0, 100, 100}, [&](CRPZone& z) {
    z.m_nbReceive = 3;
    z.m_receiveIds = {20, 21};
    z.m_receiveGroups = {"N", longName};
    z.m_actDropAccepted = {4};
    z.m_actionGroups = {"", "G"};
  });
  const auto& r = zone->DropReceivers();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].objectId, 20);
  EXPECT_EQ(r[0].acceptedAction, 4);
  EXPECT_FALSE(r[0].hasActionGroup);
  EXPECT_EQ(r[1].groupName, std::string(CDropReceiver::kMaxGroupName, '7'));
  EXPECT_FALSE(r[1].group.IsResolved());
  EXPECT_EQ(r[1].acceptedAction, 0);
  EXPECT_TRUE(r[1].hasActionGroup);
  EXPECT_EQ(r[2].objectId, -1);
  EXPECT_TRUE(r[2].group.Names(nullptr));
  EXPECT_EQ(r[2].refusedAction, 0);
}

TEST_F(CDropTest, DropTestByPointOrOverlap) {
  CRPZone* dropped = Add(20, RECT{400, 400, 450, 450});
  CRPZone* byPoint = Add(10, RECT{0, 0, 100, 100}, [](CRPZone& z) {
    z.m_nbReceive = 2;
    z.m_receiveIds = {20, 21};
    z.m_actDropAccepted = {31, 32};
    z.m_actDropRefused = {41, 42};
  });
  CRPZone* byOverlap = Add(11, RECT{420, 300, 500, 410}, [](CRPZone& z) {
    z.m_intersect = 1;
    z.m_nbReceive = 1;
    z.m_receiveIds = {20};
    z.m_actDropAccepted = {33};
  });
  struct Case {
    const char* name;
    int32_t x, y;
    std::vector<int32_t> actions;
  };
  const Case cases[] = {
      // The point zone accepts inside its rectangle; the overlap zone by the
      // dropped object's rectangle, wherever the point.
      {"PointInside", 50, 50, {31, 33}},
      {"PointOutside", 100, 50, {33}},
  };
  for (const Case& c : cases) {
    Drop(dropped, c.x, c.y);
    EXPECT_EQ(TakeActions(), c.actions) << c.name;
  }
  // Accepted actions come from the accepting zone; the refused one never runs.
  Drop(dropped, 10, 10);
  Tick();
  EXPECT_EQ(Runs(), (std::vector<std::pair<int32_t, int16_t>>{{31, 10}, {33, 11}}));
  m_requests.clear();

  // No overlap, an unlisted object, a deleted object: nothing.
  dropped->MoveTo(600, 600);
  Drop(dropped, 700, 700);
  Add(21, RECT{0, 0, 0, 0});  // listed in byPoint, but the drop point is outside
  Drop(GetObjectById(21, nullptr), 200, 200);
  CRPZone* stranger = Add(22, RECT{0, 0, 10, 10});
  Drop(stranger, 5, 5);
  EXPECT_TRUE(TakeActions().empty());
  // The drop arrives after the dropped object was deleted.
  CRPObject::SendMsg(kMsgObjectDropped, 20, nullptr, kReceiverEverybody, CReceiverGroup::EveryGroup(), false,
                     RPValue(5), RPValue(5));
  delete dropped;
  EXPECT_TRUE(TakeActions().empty());
  (void)byPoint;
  (void)byOverlap;
}

TEST_F(CDropTest, GroupActionsOfAnAcceptedDropRunInTheirGroup) {
  CRPInstancGrp* objects = AddGroup(30, 0x4001);
  CRPInstancGrp* actions = AddGroup(31, 0x4002);
  CRPZone* dropped = Add(20, RECT{0, 0, 10, 10}, {}, objects);
  Add(10, RECT{0, 0, 100, 100}, [](CRPZone& z) {
    z.m_nbReceive = 3;
    z.m_receiveIds = {20, 20, 20};
    z.m_receiveGroups = {"30", "30", "30"};
    z.m_actDropAccepted = {0x4005, 0x4006, 0x4007};
    // The first runs in the dropped object's group, the second in group
    // 31, the third names a group that does not exist.
    z.m_actionGroups = {"", "31", "99"};
  });
  Drop(dropped, 50, 50);  // the zone accepts and sends EXECACTION to the groups
  Tick();                 // each group asks the manager for its action
  Tick();
  // A group's request comes from the group itself (sender id 0 in it).
  EXPECT_EQ(Runs(), (std::vector<std::pair<int32_t, int16_t>>{{0x4005, 0}, {0x4006, 0}}));
  (void)actions;
}

TEST_F(CZoneTest, ZoneFactoryCopiesListsFromGroupParameters) {
  auto factory = std::make_unique<CInterpRPZone>();
  std::unique_ptr<CRPObjectParam> block = factory->CreateParamBlock();
  CParamField* ids = block->FindField("receiveID");
  ASSERT_NE(ids, nullptr);
  EXPECT_EQ(ids->type, kTypeShortList);
  ASSERT_NE(block->FindField("ClickRectW"), nullptr);
  EXPECT_NE(block->FindField("actMENTER"), nullptr);
  CParamField* nb = block->FindField("nbReceive");
  nb->target.SetNumber(2);
  *ids->indexSlot = 0;  // receiveID=#0
  auto* t = static_cast<CRPZone*>(block->Template());
  t->m_id = 10;
  t->m_left = 0;
  t->m_top = 0;
  t->m_right = 50;
  t->m_bottom = 50;
  t->m_actDropAccepted = {8, 9};

  auto parameters = std::make_shared<CParamBlock>();
  parameters->m_cells.push_back(CParamCell::Numbers(kTypeShortList, {20, 21}));
  CRPObject* made = block->CreateObject(100, 100, parameters.get(), nullptr);
  ASSERT_NE(made, nullptr);
  m_registry.RegisterTopLevel(made);
  auto* zone = dynamic_cast<CRPZone*>(made);
  ASSERT_NE(zone, nullptr);
  ASSERT_EQ(zone->DropReceivers().size(), 2u);
  EXPECT_EQ(zone->DropReceivers()[1].objectId, 21);
  EXPECT_EQ(zone->DropReceivers()[1].acceptedAction, 9);
  EXPECT_EQ(m_system->FindZone(zone, false), 0);

  // A text where a list belongs is the parameter type error.
  parameters->m_cells[0] = CParamCell::Text(kTypeString, "20");
  delete block->CreateObject(0, 0, parameters.get(), nullptr);
  ASSERT_EQ(m_sink.boxes.size(), 1u);
  EXPECT_NE(m_sink.boxes[0].text.find("ShortList, String: COPY_PARAMETER macro"), std::string::npos)
      << m_sink.boxes[0].text;
}
