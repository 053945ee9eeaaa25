// Graphical objects: display-list membership and the dirty rectangles of
// display, erase and moves, alignment, layering, clipping, dragging with the
// mouse (the captured object, the drag rectangle's cursor confinement) and
// drag-and-drop with its answer.
#include <gtest/gtest.h>

#include "CRPGraphicalObject.h"
#include "MessagePayloads.h"
#include "ZoneTestSupport.h"

namespace {

// Records where drops land (message 62 reaches every object).
class CDropWitness : public CRPObject {
 public:
  // Drop points arrive as the two long parameters of the message.
  void ReceiveMessage(const CMessageRecord& msg) override {
    if (msg.m_id == kMsgObjectDropped) points.push_back(POINT{msg.GetLong1(0, nullptr), msg.GetLong2(0, nullptr)});
  }
  std::vector<POINT> points;
};

using G = CRPGraphicalObject;

}  // namespace

class CGraphicalTest : public CZoneTest {
 public:
  CGraphicalTest() { UseDisplay(); }

  // The dirty rectangles queued since the last call.
  std::vector<RECT> TakeDirty() {
    // Reading the list also flushes it, so each check sees only what the last step queued.
    std::vector<RECT> dirty = m_display->DirtyRects();
    m_display->FlushDirty();
    return dirty;
  }
  G* AddShown(int16_t id, RECT rect, const std::function<void(G&)>& setup = {}, CRPInstancGrp* group = nullptr) {
    // Display(false) puts the new object in the display list, so the tests start from a shown
    // object.
    G* g = Add<G>(id, rect, setup, group);
    g->Display(false);
    return g;
  }
  const std::vector<CRPDisplayItem*>& DisplayList() const { return m_display->DisplayList(); }
};

TEST_F(CGraphicalTest, DisplayAndEraseMarkOnlyWhatChanges) {
  G* g = Add<G>(10, RECT{100, 100, 150, 130});
  // This discards whatever the creation queued, so the first step's dirty list is its own.
  TakeDirty();
  const RECT area{100, 100, 150, 130};
  struct Step {
    const char* name;
    int32_t id, x, y;
    std::vector<RECT> dirty;
    bool displayed;
  };
  // A coordinate of -1 keeps the current position. Display where the object already is queues
  // nothing. Erase is ignored when its point is not the object's position (0, 0 against 100, 100).
  // Display with only x given (100, -1) shows the object again. Being in the display list always
  // matches IsDisplayed.
  const Step steps[] = {
      {"Display", G::kMsgDisplay, -1, -1, {area}, true},
      {"DisplayAgain", G::kMsgDisplay, -1, -1, {}, true},
      {"DisplayWhereItIs", G::kMsgDisplay, 100, 100, {}, true},
      {"EraseElsewhere", G::kMsgErase, 0, 0, {}, true},
      {"EraseWhereItIs", G::kMsgErase, 100, 100, {area}, false},
      {"EraseNotDisplayed", G::kMsgErase, -1, -1, {}, false},
      {"DisplayOnlyX", G::kMsgDisplay, 100, -1, {area}, true},
      {"Erase", G::kMsgErase, -1, -1, {area}, false},
  };
  for (const Step& s : steps) {
    Send(s.id, 10, RPValue(s.x), RPValue(s.y));
    EXPECT_EQ(TakeDirty(), s.dirty) << s.name;
    EXPECT_EQ(g->IsDisplayed(), s.displayed) << s.name;
    EXPECT_EQ(m_display->FindGraphical(g) >= 0, s.displayed) << s.name;
  }
  Send(G::kMsgDisplay, 10, RPValue(-1), RPValue(-1));
  TakeDirty();
  // EraseNoDr hides the object without queueing any area.
  Send(G::kMsgEraseNoDr, 10);
  EXPECT_TRUE(TakeDirty().empty());
  EXPECT_FALSE(g->IsDisplayed());
}

TEST_F(CGraphicalTest, MovesMarkOneBoundingBoxOrTwoAreas) {
  struct Case {
    const char* name;
    int32_t align;
    int32_t x, y;
    std::vector<RECT> dirty;
  };
  // A one-pixel move overlaps the old area, giving one box 100..151. The jump leaves two disjoint
  // areas. Centred, the 50 x 30 picture shifts by (25, 15): the old area is 75, 85, 125, 115 and
  // the new one 375, 285, 425, 315.
  const Case cases[] = {
      {"OnePixel", 0, 101, 100, {{100, 100, 151, 130}}},
      {"Jump", 0, 400, 300, {{100, 100, 150, 130}, {400, 300, 450, 330}}},
      // The areas are shown by minus the offset: align 5 centres the 50 x 30 picture.
      {"CentredJump", 5, 400, 300, {{75, 85, 125, 115}, {375, 285, 425, 315}}},
  };
  for (const Case& c : cases) {
    // Each case reuses id 10, so the object is deleted at the end and the erase it queues is
    // discarded.
    G* g = AddShown(10, RECT{100, 100, 150, 130}, [&](G& o) { o.m_align = c.align; });
    TakeDirty();
    Send(G::kMsgDisplay, 10, RPValue(c.x), RPValue(c.y));
    EXPECT_EQ(TakeDirty(), c.dirty) << c.name;
    EXPECT_EQ(g->GetPosition().x, c.x) << c.name;
    delete g;
    TakeDirty();
  }
  // A move shows an object that was not displayed.
  G* hidden = Add<G>(11, RECT{0, 0, 10, 10});
  Send(G::kMsgDisplay, 11, RPValue(5), RPValue(0));
  EXPECT_TRUE(hidden->IsDisplayed());
  // The object moves from x 0 to x 5, and the single box 0..15 spans both areas, even though the
  // object was not displayed before.
  EXPECT_EQ(TakeDirty(), (std::vector<RECT>{{0, 0, 15, 10}}));
}

TEST_F(CGraphicalTest, AlignmentPlacesTheAreaAndTheHitTest) {
  G* g = AddShown(10, RECT{400, 300, 500, 350}, [](G& o) { o.m_align = G::kAlignCentreX | G::kAlignCentreY; });
  // Centring a 100 x 50 rectangle shifts it by (50, 25). Hit tests are half-open: the left and top
  // edges (350, 275) hit, while x 450 and y 325 miss.
  EXPECT_EQ(g->ShownArea(), (RECT{350, 275, 450, 325}));
  struct Point {
    int32_t x, y;
    bool hit;
  };
  for (const Point& p : {Point{349, 300, false}, Point{350, 275, true}, Point{449, 324, true}, Point{450, 300, false},
                         Point{400, 325, false}})
    EXPECT_EQ(g->HitTest(p.x, p.y), p.hit) << p.x << ", " << p.y;

  // SET_ALIGN undoes the old flags and marks the bounding box of both areas.
  TakeDirty();
  // Right and bottom alignment shift by the full size, (100, 50). The dirty box joins the old
  // centred area 350, 275, 450, 325 with the new 300, 250, 400, 300.
  Send(G::kMsgSetAlign, 10, RPValue(G::kAlignRight | G::kAlignBottom));
  EXPECT_EQ(g->ShownArea(), (RECT{300, 250, 400, 300}));
  EXPECT_EQ(TakeDirty(), (std::vector<RECT>{{300, 250, 450, 325}}));
  Send(G::kMsgSetAlign, 10, RPValue(0));
  EXPECT_EQ(g->ShownArea(), (RECT{400, 300, 500, 350}));
}

TEST_F(CGraphicalTest, RaiseAndRestoreZ) {
  G* a = AddShown(10, RECT{0, 0, 10, 10}, [](G& o) { o.m_z = 1; });
  G* b = AddShown(11, RECT{0, 0, 10, 10}, [](G& o) { o.m_z = 2; });
  G* c = AddShown(12, RECT{0, 0, 10, 10}, [](G& o) {
    o.m_z = 3;
    o.m_useMouseZ = 1;
  });
  G* d = AddShown(13, RECT{0, 0, 10, 10}, [](G& o) {
    o.m_z = 2;
    o.m_useMouseZ = 1;
  });
  // The display list is ordered by z, and d (z 2) comes after b (z 2) but before c (z 3).
  const std::vector<CRPDisplayItem*> start{a, b, d, c};
  ASSERT_EQ(DisplayList(), start);
  Send(G::kMsgSetZTopmost, 13);
  // Equal z goes after what is listed: d is drawn over c and hit first.
  EXPECT_EQ(DisplayList(), (std::vector<CRPDisplayItem*>{a, b, c, d}));
  // Topmost gives d the highest z present, 3. RestoreZ puts back 2 and the original order.
  EXPECT_EQ(d->m_z, 3);
  // Among the mouse-z objects c and d, d stays at index 1 while topmost and after the restore, and
  // moves to index 0 once c's z drops to 0.
  EXPECT_EQ(m_system->FindZone(d, true), 1);
  Send(G::kMsgRestoreZ, 13);
  EXPECT_EQ(DisplayList(), start);
  EXPECT_EQ(m_system->FindZone(d, true), 1);
  Send(G::kMsgSetZ, 12, RPValue(0));
  EXPECT_EQ(DisplayList(), (std::vector<CRPDisplayItem*>{c, a, b, d}));
  EXPECT_EQ(m_system->FindZone(c, true), 1);
  EXPECT_EQ(m_system->FindZone(d, true), 0);
}

TEST_F(CGraphicalTest, ClippingLimitsTheHitsAndIsMarkedWithoutTheOffset) {
  G* g = AddShown(10, RECT{100, 100, 200, 200}, [](G& o) {
    // With only three values the bottom is 0, so the clip is 150, 0, 800, 0: it has zero height,
    // so no point lies inside it, yet it still counts as a clip.
    o.m_dispRectClip = {150, 0, 800};  // the bottom is missing: 0
    o.m_offsetX = 10;
  });
  // (150, 0, 800, 0) is not degenerate, and nothing lies inside it.
  EXPECT_TRUE(g->HasClip());
  EXPECT_FALSE(g->HitTest(170, 150));
  TakeDirty();
  Send(G::kMsgSetDispRectClip, 10, List({150, 0, 800, 600}));
  // The marked area is the object's rectangle 100..200, not shifted by the x offset of 10.
  EXPECT_EQ(TakeDirty(), (std::vector<RECT>{{100, 100, 200, 200}}));
  EXPECT_FALSE(g->HitTest(130, 150));  // outside the clip
  EXPECT_TRUE(g->HitTest(170, 150));
  ASSERT_NE(g->GetDisplayClip(), nullptr);
  EXPECT_EQ(*g->GetDisplayClip(), (RECT{150, 0, 800, 600}));

  // From variables: missing names read 0; without a clip nothing changes.
  Int("ClipRight", 180);
  auto names = std::make_shared<CFourTexts>();
  // Left, right and bottom read ClipRight (180) and the unnamed top reads 0, giving 180, 0, 180,
  // 180.
  names->texts = {std::string("ClipRight"), std::nullopt, std::string("ClipRight"), std::string("ClipRight")};
  Send(G::kMsgSetDispRectClipFromVar, 10, RPValue::MakePayload(names));
  EXPECT_EQ(*g->GetDisplayClip(), (RECT{180, 0, 180, 180}));
  G* plain = AddShown(11, RECT{0, 0, 10, 10});
  // From-variable values only change an existing clip; an object without one gets none.
  Send(G::kMsgSetDispRectClipFromVar, 11, RPValue::MakePayload(names));
  EXPECT_EQ(plain->GetDisplayClip(), nullptr);
}

TEST_F(CGraphicalTest, PositionMessagesMarkTheOldAndTheNewArea) {
  // The group stands at (1000, 2000), but the member's areas below are not shifted by it.
  CRPInstancGrp* group = AddGroup(30, 0x4001);
  group->m_left = 1000;
  group->m_top = 2000;
  AddShown(10, RECT{0, 0, 10, 10}, {}, group);
  G* g = static_cast<G*>(group->GetMember(10));
  TakeDirty();
  // SendMsg only queues the message; the Tick delivers it.
  CRPObject::SendMsg(kMsgSetPosition, 5, nullptr, 10, CReceiverGroup::Instance(group), false, RPValue(50),
                     RPValue(60));
  Tick();
  EXPECT_EQ(TakeDirty(), (std::vector<RECT>{{0, 0, 10, 10}, {50, 60, 60, 70}}));
  // SetPosGroup offsets by the group's corner: 1000 - 995 = 5 and 2000 - 1990 = 10.
  CRPObject::SendMsg(kMsgSetPosGroup, 5, nullptr, 10, CReceiverGroup::Instance(group), false, RPValue(-995),
                     RPValue(-1990));
  Tick();
  EXPECT_EQ(g->GetRect(), (RECT{5, 10, 15, 20}));

  // The initial position and the one before a drag.
  CRPObject::SendMsg(G::kMsgSetIniPosFromCurrent, 5, nullptr, 10, CReceiverGroup::Instance(group), false);
  CRPObject::SendMsg(G::kMsgDisplay, 5, nullptr, 10, CReceiverGroup::Instance(group), false, RPValue(300),
                     RPValue(300));
  CRPObject::SendMsg(G::kMsgDisplayIni, 5, nullptr, 10, CReceiverGroup::Instance(group), false);
  Tick();
  EXPECT_EQ(g->GetPosition().x, 5);
  EXPECT_EQ(g->GetPosition().y, 10);
}

// ---- Dragging -----------------------------------------------------------------------------

TEST_F(CGraphicalTest, DraggedObjectFollowsTheMouseAcrossHigherZones) {
  // A moveable object with mouse z 1, below a zone with z 9 that covers everything right of x 300.
  G* g = AddShown(10, RECT{100, 100, 150, 130}, [](G& o) {
    o.m_moveable = 1;
    o.m_useMouseZ = 1;
    o.m_z = 1;
  });
  // A zone over everything on the right.
  Add(11, RECT{300, 0, 800, 600}, [](CRPZone& z) {
    z.m_useMouseZ = 1;
    z.m_z = 9;
    z.m_actions[CRPZone::kActMH] = 66;
  });
  Move(110, 110);
  Down(110, 110);
  EXPECT_TRUE(g->IsDragging());
  EXPECT_EQ(m_system->GetCapture(), g);
  TakeDirty();
  // The press at (110, 110) and the move to (140, 125) shift the object by (30, 15), to 130..180.
  // The dirty box joins the old area 100, 100, 150, 130 with the new one.
  Move(140, 125);
  EXPECT_EQ(g->GetRect(), (RECT{130, 115, 180, 145}));
  EXPECT_EQ(TakeDirty(), (std::vector<RECT>{{100, 100, 180, 145}}));
  // Over the higher zone the captured object still follows, and the zone hovers.
  Move(400, 125);
  // A move of 290 puts the object at 390..440, although the zone above takes the pointer.
  EXPECT_EQ(g->GetRect(), (RECT{390, 115, 440, 145}));
  Up(400, 125);
  EXPECT_FALSE(g->IsDragging());
  EXPECT_EQ(m_system->GetCapture(), nullptr);
  EXPECT_EQ(TakeActions(), (std::vector<int32_t>{66}));
  // After the release the object stays where it was dropped.
  Move(420, 125);
  EXPECT_EQ(g->GetRect(), (RECT{390, 115, 440, 145}));
}

TEST_F(CGraphicalTest, ADraggedObjectThatTakesEveryEventGetsEachEventOnce) {
  // The dragged object is in the all-events list; a z-list zone lies on the right.
  G* g = AddShown(10, RECT{100, 100, 150, 130}, [](G& o) {
    o.m_moveable = 1;
    o.m_actions[G::kActMH] = 5;
    o.m_actions[G::kActDI] = 6;
  });
  Add(11, RECT{300, 0, 800, 600}, [](CRPZone& z) {
    z.m_useMouseZ = 1;
    z.m_actions[CRPZone::kActMH] = 66;
    z.m_actions[CRPZone::kActDI] = 67;
  });
  Move(110, 110);
  EXPECT_EQ(TakeActions(), (std::vector<int32_t>{5}));
  // Pressed beside the zone: the object captures the mouse; over the zone
  // each move reaches it once, and the zone too.
  Down(110, 110);
  EXPECT_EQ(m_system->GetCapture(), g);
  EXPECT_EQ(TakeActions(), (std::vector<int32_t>{6}));
  // Each move over the zone gives exactly one 5 and one 66, though the object holds the capture
  // and also takes every event.
  for (int32_t x : {400, 420, 440}) {
    Move(x, 125);
    EXPECT_EQ(TakeActions(), (std::vector<int32_t>{5, 66})) << x;
  }
  // From the grab at x 110 to x 440 the object moves by 330, to 430..480.
  EXPECT_EQ(g->GetRect(), (RECT{430, 115, 480, 145}));
  Up(440, 125);
  EXPECT_EQ(m_system->GetCapture(), nullptr);
}

TEST_F(CGraphicalTest, DropPointFromTheOffsetsOrTheGrab) {
  auto* witness = new CDropWitness();
  witness->m_id = 40;
  m_registry.RegisterTopLevel(witness);
  struct Case {
    const char* name;
    int32_t offsetX, offsetY;
    int32_t dragX;  // how far the mouse moves before the drop
    POINT drop;
  };
  // With both offsets -1 the drop is the grab point moved with the drag (110 + 20 = 130).
  // Otherwise each offset is added to the object's position: (100 - 1, 100 + 10) = (99, 110), and
  // after a drag of 20, (120 + 5, 100 + 6) = (125, 106).
  const Case cases[] = {
      {"AtTheGrab", -1, -1, 0, {110, 120}},
      {"AtTheGrabAfterTheMove", -1, -1, 20, {130, 120}},
      {"OneOffsetOfMinusOneCounts", -1, 10, 0, {99, 110}},
      {"Offsets", 5, 6, 20, {125, 106}},
  };
  for (const Case& c : cases) {
    G* g = AddShown(10, RECT{100, 100, 150, 130}, [&](G& o) {
      o.m_dragdrop = 1;
      o.m_dropOffsetX = c.offsetX;
      o.m_dropOffsetY = c.offsetY;
    });
    Move(110, 120);
    Down(110, 120);
    Move(110 + c.dragX, 120);
    Up(110 + c.dragX, 120);
    // The drop message is queued; this Tick delivers it to the witness.
    Tick();
    ASSERT_EQ(witness->points.size(), 1u) << c.name;
    EXPECT_EQ(witness->points[0].x, c.drop.x) << c.name;
    EXPECT_EQ(witness->points[0].y, c.drop.y) << c.name;
    witness->points.clear();
    delete g;
  }
}

TEST_F(CGraphicalTest, UnacceptedDropRunsTheDefaultActionTwoTicksLater) {
  for (bool accepted : {false, true}) {
    G* g = AddShown(10, RECT{100, 100, 150, 130}, [](G& o) {
      o.m_dragdrop = 1;
      o.m_actDnDDefault = 77;
    });
    // The target zone (x 0..90) accepts object 10 with action 5. A drop at x 50 lands inside it; a
    // drop at x 500 misses.
    CRPZone* target = Add(20, RECT{0, 0, 90, 600}, [](CRPZone& z) {
      z.m_nbReceive = 1;
      z.m_receiveIds = {10};
      z.m_actDropAccepted = {5};
    });
    Move(110, 110);
    Down(110, 110);
    const int32_t x = accepted ? 50 : 500;
    Move(x, 110);
    Up(x, 110);
    EXPECT_EQ(g->DropState(), G::kDropSent);
    m_requests.clear();
    int ticks = 0;
    std::vector<int32_t> actions;
    // The loop stops at the first tick that requests an action, counting the ticks up to a limit
    // of 6.
    while (ticks < 6) {
      Tick();
      ++ticks;
      for (const CManagerRequest& r : m_requests)
        if (r.id == kMsgRunAction) actions.push_back(r.action);
      m_requests.clear();
      if (!actions.empty()) break;
    }
    if (accepted) {
      EXPECT_EQ(actions, (std::vector<int32_t>{5}));
      // Four more ticks bring no default action once the drop was accepted.
      for (int i = 0; i < 4; ++i) Tick();
      EXPECT_TRUE(TakeActions().empty());
    } else {
      // Queued by the update two ticks after the mouse up, it arrives at the third.
      EXPECT_EQ(actions, (std::vector<int32_t>{77}));
      EXPECT_EQ(ticks, 3);
    }
    EXPECT_EQ(g->DropState(), G::kDropNone) << accepted;
    EXPECT_FALSE(g->IsAccepted());
    EXPECT_FALSE(m_registry.UpdateList().Contains(g));
    // DISPLAY_BEFORE_DND puts it back where the drag started.
    Send(G::kMsgDisplayBeforeDnd, 10);
    EXPECT_EQ(g->GetPosition().x, 100);
    delete g;
    delete target;
  }
}

TEST_F(CGraphicalTest, DragRectangleConfinesTheCursorInWindowCoordinates) {
  // The window's client area stands at (30, 40) on the screen, the picture
  // at (12, 20) in the client area.
  m_display.reset();
  ZwinShutdown();
  UseDisplay(30, 40);
  DisplayCentring() = CRPCentring{12, 20};
  struct Case {
    const char* name;
    RECT dragRect;
    RECT clip;  // in window client coordinates
  };
  // The grab at (200, 120) is 0 right of the object's left edge and 20 below its top. On x the
  // pointer may go from 0 to 800 - 100 = 700, and adding the centring of 12 gives 12..712. On y it
  // may go from 20 to 600 - 50 + 20 = 570, and adding 20 gives 40..590. A 50-wide rectangle is
  // narrower than the 100-wide object, so x stays at 200 + 12 = 212.
  const Case cases[] = {
      // Grabbed at its left edge, a 100-pixel-wide object lets the pointer
      // go from 0 to 700.
      {"Whole", {0, 0, 800, 600}, {12, 40, 712, 590}},
      // Too narrow a rectangle holds the pointer at the grab on that axis.
      {"Narrow", {0, 0, 50, 600}, {212, 40, 212, 590}},
  };
  for (const Case& c : cases) {
    G* g = AddShown(10, RECT{200, 100, 300, 150}, [](G& o) { o.m_moveable = 1; });
    Send(G::kMsgSetDragRect, 10, List({c.dragRect.left, c.dragRect.top, c.dragRect.right, c.dragRect.bottom}));
    Move(200, 120);
    Down(200, 120);
    EXPECT_EQ(g->CursorClip(), c.clip) << c.name;
    RECT screen{};
    GetClipCursor(&screen);
    // The cursor's screen clip is the client clip moved by the window's origin (30, 40).
    EXPECT_EQ(screen, (RECT{c.clip.left + 30, c.clip.top + 40, c.clip.right + 30, c.clip.bottom + 40})) << c.name;
    // Released while the application is inactive, confined again after.
    g->OnAppDeactivate();
    GetClipCursor(&screen);
    EXPECT_EQ(screen, (RECT{0, 0, 1024, 768})) << c.name;
    g->OnAppActivate();
    GetClipCursor(&screen);
    EXPECT_EQ(screen.left, c.clip.left + 30) << c.name;
    Up(200, 120);
    GetClipCursor(&screen);
    EXPECT_EQ(screen, (RECT{0, 0, 1024, 768})) << c.name;
    delete g;
  }
}

TEST_F(CGraphicalTest, DeletingTheDraggedObjectForgetsTheCaptureAndFreesTheCursor) {
  G* g = AddShown(10, RECT{200, 100, 300, 150}, [](G& o) {
    o.m_moveable = 1;
    o.m_useMouseZ = 1;
  });
  Send(G::kMsgSetDragRect, 10, List({0, 0, 800, 600}));
  Move(210, 110);
  Down(210, 110);
  ASSERT_EQ(m_system->GetCapture(), g);
  // Deleting the captured object clears the capture and frees the cursor, and the later move and
  // release run no action.
  delete g;
  EXPECT_EQ(m_system->GetCapture(), nullptr);
  RECT screen{};
  GetClipCursor(&screen);
  EXPECT_EQ(screen, (RECT{0, 0, 1024, 768}));
  Move(250, 120);
  Up(250, 120);
  EXPECT_TRUE(TakeActions().empty());
}

TEST_F(CGraphicalTest, FollowMouseMovesWithoutAButton) {
  G* g = AddShown(10, RECT{100, 100, 150, 130}, [](G& o) { o.m_moveable = 1; });
  Move(120, 110);
  // With (-1, -1) the grab is the current pointer, 20 right of and 10 below the corner. Moving to
  // (220, 210) places the object at (200, 200) with no button held.
  Send(G::kMsgFollowMouseOn, 10, RPValue(-1), RPValue(-1));
  EXPECT_TRUE(g->IsDragging());
  EXPECT_FALSE(g->IsButtonHeld());
  EXPECT_EQ(m_system->GetCapture(), g);
  Move(220, 210);
  EXPECT_EQ(g->GetPosition().x, 200);
  EXPECT_EQ(g->GetPosition().y, 200);
  Send(G::kMsgFollowMouseOff, 10);
  EXPECT_EQ(m_system->GetCapture(), nullptr);
  Move(300, 300);
  EXPECT_EQ(g->GetPosition().x, 200);
}

TEST_F(CGraphicalTest, DragRectangleFromVariables) {
  G* g = AddShown(10, RECT{0, 0, 10, 10});
  Int("Left", 5);
  Int("Bottom", 400);
  auto names = std::make_shared<CFourTexts>();
  // Top and right have no name and come out as 0 and 800, while left and bottom read 5 and 400.
  names->texts = {std::string("Left"), std::nullopt, std::nullopt, std::string("Bottom")};
  Send(G::kMsgSetDragRectFromVar, 10, RPValue::MakePayload(names));
  EXPECT_EQ(g->m_dragRect, (RECT{5, 0, 800, 400}));
}
