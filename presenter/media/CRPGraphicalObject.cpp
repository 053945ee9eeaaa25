/*
 * Implements the on-screen script object: a logical rectangle plus an offset that carries the
 * alignment, entry to and exit from the display list, z changes that leave and rejoin both the
 * zone list and the display list, and mouse dragging with optional cursor confinement and a
 * two-tick drop handshake. OnMouseDown starts a drag, OnMouseMove moves the rectangle by the
 * pointer's delta, and OnMouseUp ends the drag; for drag-and-drop it broadcasts the drop point and
 * joins the update list. Update later runs the default action if no zone called OnDropDone.
 * Messages map script commands onto these methods, and the parameter block copies the per-object
 * keys from a template.
 */
#include "CRPGraphicalObject.h"

#include "CRPInstancGrp.h"
#include "MessagePayloads.h"
#include "RPMainWindow.h"
#include "RPRect.h"
#include "ScriptVariables.h"
#include "ValueTypes.h"
#include "win/user.h"

namespace {
// The palette-index form of a colour number.
constexpr int32_t kPaletteIndexColour = 0x1000000;

// An all-zero rectangle means "not set" for the drag rectangle and the cursor clip.
bool IsZero(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// The four numbers of a rectangle message (a list of four values).
RECT RectFromList(const CMessageRecord& msg, CRPInstancGrp* group) {
  // Values 0 to 3 of the message give left, top, right and bottom, in that order.
  return RECT{msg.GetLong1(0, group), msg.GetLong1(1, group), msg.GetLong1(2, group), msg.GetLong1(3, group)};
}
}  // namespace

CRPGraphicalObject::CRPGraphicalObject() = default;

CRPGraphicalObject::~CRPGraphicalObject() {
  // Without a display there is no list to leave, so the object is not erased.
  if (CRPDisplay::Get() != nullptr) Erase(m_killErase != 0);
  // The pointer is only confined while this object is dragged: releasing it
  // otherwise would free another object's drag.
  if (m_buttonHeld && !IsZero(m_cursorClip)) FreeCursor();
  ReleaseCapture();
}

// ---- Geometry -----------------------------------------------------------------------------

RECT CRPGraphicalObject::ShownRect(const RECT& rect) const {
  // The offset is subtracted: with offset (50, 20), the logical rectangle (100, 100, 150, 140)
  // shows at (50, 80, 100, 120).
  return RECT{SaturatingSub(rect.left, m_offsetX), SaturatingSub(rect.top, m_offsetY), SaturatingSub(rect.right, m_offsetX),
              SaturatingSub(rect.bottom, m_offsetY)};
}

void CRPGraphicalObject::MarkDirtyArea(const RECT& area) {
  if (CRPDisplay* display = CRPDisplay::Get()) display->AddDirtyRect(area);
}

RECT CRPGraphicalObject::SetPosition(int32_t x, int32_t y) {
  // Width and height are taken before left and top change; saturating arithmetic keeps rectangles
  // near the int32 limits from wrapping around.
  const int32_t width = SaturatingSub(m_right, m_left);
  const int32_t height = SaturatingSub(m_bottom, m_top);
  m_left = x;
  m_top = y;
  m_right = SaturatingAdd(x, width);
  m_bottom = SaturatingAdd(y, height);
  return GetRect();
}

bool CRPGraphicalObject::HasClip() const {
  // A clip that is set but has both zero width and zero height counts as no clip.
  return m_hasClip && (m_clip.right != m_clip.left || m_clip.bottom != m_clip.top);
}

bool CRPGraphicalObject::InClip(int32_t x, int32_t y) const {
  // Half-open: points on the right and bottom edges lie outside.
  return m_clip.left <= x && x < m_clip.right && m_clip.top <= y && y < m_clip.bottom;
}

bool CRPGraphicalObject::HasDragRect() const { return !IsZero(m_dragRect); }

bool CRPGraphicalObject::HitTest(int32_t x, int32_t y) {
  if (HasClip() && !InClip(x, y)) return false;
  return CRPZone::HitTest(x, y);
}

void CRPGraphicalObject::SetAlign(int32_t flags) {
  const int32_t width = SaturatingSub(m_right, m_left);
  const int32_t height = SaturatingSub(m_bottom, m_top);
  // The sign -1 undoes flags and +1 applies them. Example: width 100, height 40, old flags
  // CentreX, new flags Right|Bottom. The offset (50, 0) becomes (0, 0) after the undo and (100,
  // 40) after the apply, so the picture's bottom-right corner sits on the position.
  auto apply = [&](int32_t align, int32_t sign) {
    auto step = [sign](int32_t& offset, int32_t amount) {
      offset = sign > 0 ? SaturatingAdd(offset, amount) : SaturatingSub(offset, amount);
    };
    if (align & kAlignRight) step(m_offsetX, width);
    if (align & kAlignCentreX) step(m_offsetX, width / 2);
    if (align & kAlignCentreY) step(m_offsetY, height / 2);
    if (align & kAlignBottom) step(m_offsetY, height);
  };
  // The undo uses the current size, so it only matches the earlier apply while the size is
  // unchanged; SetSize therefore clears the alignment before resizing.
  if (m_alignInForce) apply(m_align, -1);
  m_align = flags;
  apply(m_align, 1);
  m_alignInForce = true;
}

void CRPGraphicalObject::SetSize(int32_t width, int32_t height) {
  if (!m_alignInForce) {
    m_right = SaturatingAdd(m_left, width);
    m_bottom = SaturatingAdd(m_top, height);
    return;
  }
  // The flags are saved, undone with the old size, and applied again with the new one.
  const int32_t align = m_align;
  SetAlign(0);
  m_right = SaturatingAdd(m_left, width);
  m_bottom = SaturatingAdd(m_top, height);
  SetAlign(align);
}

// ---- Display ------------------------------------------------------------------------------

void CRPGraphicalObject::Display(bool repaint) {
  // The early return keeps the object from being added to the display list twice.
  if (m_displayed) return;
  if (CRPDisplay* display = CRPDisplay::Get()) display->AddGraphical(this);
  m_displayed = true;
  if (repaint) MarkDirty(GetRect());
}

void CRPGraphicalObject::Erase(bool repaint) {
  if (!m_displayed) return;
  if (CRPDisplay* display = CRPDisplay::Get()) display->RemoveGraphical(this);
  if (repaint) MarkDirty(GetRect());
  m_displayed = false;
}

int32_t CRPGraphicalObject::EraseIfAt(int32_t x, int32_t y, bool repaint) {
  if (m_left != x || m_top != y) return 0;
  Erase(repaint);
  return 1;
}

void CRPGraphicalObject::MoveTo(int32_t x, int32_t y, bool repaint) {
  // An object that is not displayed still goes on even at the same place, so it joins the display
  // and gets marked dirty.
  if (m_displayed && m_left == x && m_top == y) return;
  const RECT before = GetRect();
  const RECT after = SetPosition(x, y);
  if (repaint) {
    // Example: before (0, 0, 10, 10), after (5, 0, 15, 10) overlap, so one rectangle (0, 0, 15,
    // 10) is marked; after (100, 0, 110, 10) does not overlap, so two rectangles are marked and
    // the gap between them is not repainted.
    if (!RectIsEmpty(RectIntersection(before, after))) {
      MarkDirty(RectBounds(before, after));
    } else {
      MarkDirty(before);
      MarkDirty(after);
    }
  }
  if (!m_displayed) {
    if (CRPDisplay* display = CRPDisplay::Get()) display->AddGraphical(this);
    m_displayed = true;
  }
}

void CRPGraphicalObject::SetZ(int32_t z, bool repaint) {
  CRPSystem* system = CRPSystem::Current();
  // z changes only while the object is out of both lists, so each list puts it back at its new z;
  // the same list choice is used for the find and for the re-add.
  const bool listed = system != nullptr && system->FindZone(this, m_useMouseZ != 0) >= 0;
  if (listed) system->RemoveZone(this);
  CRPDisplay* display = CRPDisplay::Get();
  if (m_displayed && display != nullptr) {
    display->RemoveGraphical(this);
    m_z = z;
    display->AddGraphical(this);
    if (repaint) MarkDirty(GetRect());
  } else {
    m_z = z;
  }
  if (listed) system->AddZone(this, m_useMouseZ != 0);
}

void CRPGraphicalObject::Raise() {
  m_savedZ = m_z;
  CRPDisplay* display = CRPDisplay::Get();
  // Without a display the z stays the same, yet SetZ still runs and repaints.
  SetZ(display != nullptr ? display->GetTopZ() : m_z, true);
}

void CRPGraphicalObject::SetClip(const RECT& clip) {
  m_hasClip = true;
  m_clip = clip;
  MarkDirtyArea(GetRect());
}

// ---- Life cycle ---------------------------------------------------------------------------

void CRPGraphicalObject::Init(int32_t flag) {
  if (flag == 0) {
    // The flags written for the object are not in force yet.
    m_alignInForce = false;
    // With m_alignInForce false, SetAlign undoes nothing and applies the written flags once.
    SetAlign(m_align);
    m_dragStart = m_initialPos = POINT{m_left, m_top};
    m_savedZ = m_z;
    // Only the low 16 bits are kept and the palette-index flag is added: 0x00FF0012 becomes
    // 0x01000012.
    m_transColor = kPaletteIndexColour | (m_transColor & 0xFFFF);
    if (!m_dispRectClip.empty()) {
      m_hasClip = true;
      // Entries missing from DispRectClip read as 0.
      auto at = [this](size_t i) { return i < m_dispRectClip.size() ? m_dispRectClip[i] : 0; };
      m_clip = RECT{at(0), at(1), at(2), at(3)};
    }
  }
  CRPZone::Init(flag);
}

void CRPGraphicalObject::Deactivate() {
  // A pending drop answer keeps the object on the update list, so it leaves and rejoins that list
  // together with the activity state.
  if (m_dropState != kDropNone) RemoveFromUpdateList(this);
  CRPZone::Deactivate();
}

void CRPGraphicalObject::Activate() {
  if (m_dropState != kDropNone) AddToUpdateList(this);
  CRPZone::Activate();
}

void CRPGraphicalObject::SaveAndIce() {
  if (m_dropState != kDropNone) RemoveFromUpdateList(this);
  CRPZone::SaveAndIce();
}

void CRPGraphicalObject::Restore() {
  // The object comes back when the restore makes it active.
  if (m_dropState != kDropNone && m_savedActive != 0) AddToUpdateList(this);
  CRPZone::Restore();
}

uint32_t CRPGraphicalObject::MsUntilDue(uint32_t now) const {
  // Returning 0 asks for an update at once, so the drop handshake does not wait for the zone's own
  // due time.
  return m_dropState != kDropNone ? 0 : CRPZone::MsUntilDue(now);
}

void CRPGraphicalObject::Update() {
  // The zone's repeat runs for graphical objects too (a held picture with a
  // repeat action); it does nothing unless the button is held inside.
  CRPZone::Update();
  if (m_dropState == kDropSent) {
    // The drop message is delivered at the next tick, before the updates.
    m_dropState = kDropWaiting;
    return;
  }
  // Trace: OnMouseUp sets kDropSent; the first Update makes it kDropWaiting; the next one checks
  // m_accepted, which OnDropDone set if a zone took the drop, and otherwise runs actDnDDefault.
  if (m_dropState != kDropWaiting) return;
  if (m_accepted) m_accepted = false;
  else RunAction(m_actDnDDefault);
  m_dropState = kDropNone;
  // The object stays on the update list only while the button is still pressed with an MDR action,
  // which the zone's repeat needs.
  if (!(m_pressed && m_actions[kActMDR] != 0)) RemoveFromUpdateList(this);
}

void CRPGraphicalObject::OnAppDeactivate() {
  if (!IsZero(m_cursorClip)) FreeCursor();
}

void CRPGraphicalObject::OnAppActivate() {
  if (m_buttonHeld && !IsZero(m_cursorClip)) ConfineCursor(m_cursorClip);
}

// ---- Dragging -----------------------------------------------------------------------------

void CRPGraphicalObject::ConfineCursor(const RECT& clientRect) {
  RECT r = clientRect;
  POINT origin{0, 0};
  // If the window is missing or ClientToScreen fails, the rectangle is used unchanged. With an
  // origin of (200, 100), the clip (10, 10, 50, 50) becomes (210, 110, 250, 150).
  if (RPMainWindow() != nullptr && ClientToScreen(RPMainWindow(), &origin)) {
    r = RECT{SaturatingAdd(r.left, origin.x), SaturatingAdd(r.top, origin.y), SaturatingAdd(r.right, origin.x),
             SaturatingAdd(r.bottom, origin.y)};
  }
  ClipCursor(&r);
}

void CRPGraphicalObject::FreeCursor() { ClipCursor(nullptr); }

void CRPGraphicalObject::Capture() {
  if (CRPSystem* system = CRPSystem::Current()) system->SetCapture(this);
}

void CRPGraphicalObject::ReleaseCapture() {
  // Only this object's capture: another object's drag goes on.
  CRPSystem* system = CRPSystem::Current();
  if (system != nullptr && system->GetCapture() == this) system->ReleaseCapture();
}

void CRPGraphicalObject::OnMouseDown(int32_t x, int32_t y) {
  if (m_receivesMouse == 0) return;
  m_lastMouse = POINT{x, y};
  // A drag starts only if the object is shown or uses zone behaviour, is moveable or
  // drag-and-drop, is not already dragging, and the point is inside any clip and passes the hit
  // test.
  if ((m_displayed || m_useZoneBehaviour != 0) && (m_moveable != 0 || m_dragdrop != 0) && !m_dragging &&
      (!HasClip() || InClip(x, y)) && HitTest(x, y)) {
    m_buttonHeld = m_dragging = true;
    if (m_dragdrop != 0) {
      m_dragStart = POINT{m_left, m_top};
      // m_grab is where in the object the pointer took hold; OnMouseUp uses it as the default drop
      // point.
      m_grab = POINT{SaturatingSub(x, m_left), SaturatingSub(y, m_top)};
    }
    if (HasDragRect()) {
      // The pointer may go as far as keeps the object inside the drag
      // rectangle; an axis with no room holds the pointer where it is.
      RECT c{SaturatingAdd(m_dragRect.left, SaturatingSub(x, m_left)), SaturatingAdd(m_dragRect.top, SaturatingSub(y, m_top)),
             SaturatingAdd(m_dragRect.right, SaturatingSub(x, m_right)), SaturatingAdd(m_dragRect.bottom, SaturatingSub(y, m_bottom))};
      if (c.right < c.left) c.left = c.right = x;
      if (c.bottom < c.top) c.top = c.bottom = y;
      // The display's centring offset is added, as ConfineCursor expects.
      const CRPCentring& centring = DisplayCentring();
      m_cursorClip = RECT{SaturatingAdd(c.left, centring.x), SaturatingAdd(c.top, centring.y), SaturatingAdd(c.right, centring.x),
                          SaturatingAdd(c.bottom, centring.y)};
      ConfineCursor(m_cursorClip);
    }
    if (m_dragTopmost != 0) Raise();
    Capture();
  }
  // The zone's press handling runs even when no drag began.
  if (m_useZoneBehaviour != 0 || m_displayed) CRPZone::OnMouseDown(x, y);
}

void CRPGraphicalObject::OnMouseMove(int32_t x, int32_t y) {
  if (m_displayed && m_dragging && (m_moveable != 0 || m_dragdrop != 0)) {
    // The object moves by the pointer's delta rather than to an absolute point, so the grab point
    // stays under the pointer: last (120, 110), now (130, 105), left/top (100, 100) move to (110,
    // 95).
    MoveTo(SaturatingAdd(m_left, SaturatingSub(x, m_lastMouse.x)), SaturatingAdd(m_top, SaturatingSub(y, m_lastMouse.y)), true);
    m_lastMouse = POINT{x, y};
  }
  if (m_useZoneBehaviour != 0 || m_displayed) CRPZone::OnMouseMove(x, y);
}

void CRPGraphicalObject::OnMouseUp(int32_t x, int32_t y) {
  m_lastMouse = POINT{x, y};
  if (m_buttonHeld) {
    if (m_dragdrop != 0) {
      // Offsets of -1 and -1 drop at the grab point; otherwise the drop is at a fixed offset from
      // the top-left. Left/top (300, 200) with grab (20, 10) drop at (320, 210).
      const bool atGrab = m_dropOffsetX == -1 && m_dropOffsetY == -1;
      const int32_t dropX = SaturatingAdd(m_left, atGrab ? m_grab.x : m_dropOffsetX);
      const int32_t dropY = SaturatingAdd(m_top, atGrab ? m_grab.y : m_dropOffsetY);
      // Every zone of every group makes its drop test at the next tick.
      SendMsg(kMsgObjectDropped, m_id, m_group, kReceiverEverybody, CReceiverGroup::EveryGroup(), false,
              RPValue(dropX), RPValue(dropY));
      // The flag is cleared before the answer tick, so only an acceptance of this drop counts.
      m_accepted = false;
      m_dropState = kDropSent;
      AddToUpdateList(this);
    }
    m_buttonHeld = m_dragging = false;
    // This restores the z that Raise saved at mouse down.
    if (m_dragTopmost != 0) SetZ(m_savedZ, true);
    if (HasDragRect()) {
      FreeCursor();
      // Clearing the clip stops OnAppActivate and the destructor from acting on a drag that has
      // ended.
      m_cursorClip = RECT{0, 0, 0, 0};
    }
    ReleaseCapture();
  }
  if (m_useZoneBehaviour != 0 || m_displayed) CRPZone::OnMouseUp(x, y);
  // The zone's repeat leaves the update list at a mouse up; a drop answer
  // still needs it.
  if (m_dropState != kDropNone) AddToUpdateList(this);
}

// ---- Messages -----------------------------------------------------------------------------

int32_t CRPGraphicalObject::VariableOr(const std::optional<std::string>& name, int32_t fallback) {
  if (!name) return fallback;
  return GetValInt(*name, m_group).AsInt();
}

void CRPGraphicalObject::ReceiveMessage(const CMessageRecord& msg) {
  CRPInstancGrp* group = m_group;
  switch (msg.m_id) {
    case kMsgDisplay: {
      const int32_t x = msg.GetLong1(0, group);
      const int32_t y = msg.GetLong2(0, group);
      // -1 in either coordinate means no move: the object is shown where it is.
      if (x != -1 && y != -1) MoveTo(x, y, true);
      else Display(true);
      return;
    }
    case kMsgErase: {
      const int32_t x = msg.GetLong1(0, group);
      const int32_t y = msg.GetLong2(0, group);
      if (x != -1 && y != -1) EraseIfAt(x, y, true);
      else Erase(true);
      return;
    }
    case kMsgFollowMouseOn: {
      m_dragging = true;
      const int32_t x = msg.GetLong1(0, group);
      const int32_t y = msg.GetLong2(0, group);
      // The grab point changes only when coordinates are given. The following OnMouseMove has zero
      // delta, so the object does not jump; its effect is the zone's move handling.
      if (x != -1 && y != -1) m_grab = POINT{x, y};
      if (m_dragdrop != 0) m_buttonHeld = true;
      m_lastMouse = MousePosition();
      Capture();
      OnMouseMove(m_lastMouse.x, m_lastMouse.y);
      return;
    }
    case kMsgFollowMouseOff:
      m_dragging = false;
      ReleaseCapture();
      return;
    case kMsgSetPosition:
    case kMsgSetPosGroup: {
      // SETPOSGROUP reads its values where the sender stands, as every object does.
      CRPInstancGrp* context = msg.m_id == kMsgSetPosGroup ? msg.GetSenderGroup() : group;
      int32_t x = msg.GetLong1(0, context);
      int32_t y = msg.GetLong2(0, context);
      // The group's top-left is added: group at (40, 30) and values (10, 5) give (50, 35).
      if (msg.m_id == kMsgSetPosGroup && m_group != nullptr) {
        x = SaturatingAdd(x, m_group->m_left);
        y = SaturatingAdd(y, m_group->m_top);
      }
      const RECT before = GetRect();
      const RECT after = SetPosition(x, y);
      // Old and new places are marked separately, not as one bounding box.
      MarkDirty(before);
      MarkDirty(after);
      return;
    }
    case kMsgSetZ:
      SetZ(msg.GetLong1(0, group), true);
      return;
    case kMsgEraseNoDr:
      Erase(false);
      return;
    case kMsgDisplayBeforeDnd:
      DisplayAt(m_dragStart.x, m_dragStart.y, true);
      return;
    case kMsgSetDragDrop:
      // Any nonzero value becomes 1.
      m_dragdrop = static_cast<uint8_t>(msg.GetLong1(0, group) != 0);
      return;
    case kMsgSetMoveable:
      m_moveable = static_cast<uint8_t>(msg.GetLong1(0, group) != 0);
      return;
    case kMsgSetDragRect:
      m_dragRect = RectFromList(msg, group);
      return;
    case kMsgSetDragRectFromVar: {
      const auto* names = dynamic_cast<const CFourTexts*>(msg.m_param1.AsPayload());
      if (names == nullptr) return;
      // A missing name falls back to that side of the whole 800 by 600 area.
      static constexpr int32_t kWhole[4] = {0, 0, 800, 600};
      m_dragRect = RECT{VariableOr(names->texts[0], kWhole[0]), VariableOr(names->texts[1], kWhole[1]),
                        VariableOr(names->texts[2], kWhole[2]), VariableOr(names->texts[3], kWhole[3])};
      return;
    }
    case kMsgSetDispRectClip:
      SetClip(RectFromList(msg, group));
      return;
    case kMsgSetDispRectClipFromVar: {
      const auto* names = dynamic_cast<const CFourTexts*>(msg.m_param1.AsPayload());
      // Variables change the clip only when a clip is already set; a missing name gives 0.
      if (!m_hasClip || names == nullptr) return;
      SetClip(RECT{VariableOr(names->texts[0], 0), VariableOr(names->texts[1], 0), VariableOr(names->texts[2], 0),
                   VariableOr(names->texts[3], 0)});
      return;
    }
    case kMsgSetAlign: {
      // The alignment moves the picture without moving the rectangle, so the shown areas before
      // and after are combined.
      const RECT before = ShownArea();
      SetAlign(msg.GetLong1(0, group));
      MarkDirtyArea(RectBounds(before, ShownArea()));
      return;
    }
    case kMsgDisplayIni:
      DisplayAt(m_initialPos.x, m_initialPos.y, true);
      return;
    case kMsgSetIniPos:
      m_initialPos = POINT{msg.GetLong1(0, group), msg.GetLong2(0, group)};
      return;
    case kMsgSetIniPosFromCurrent:
      m_initialPos = POINT{m_left, m_top};
      return;
    case kMsgSetZTopmost:
      Raise();
      return;
    case kMsgRestoreZ:
      SetZ(m_savedZ, true);
      return;
    case kMsgSetKillErase:
      m_killErase = static_cast<uint8_t>(msg.GetLong1(0, group) != 0);
      return;
    default:
      CRPZone::ReceiveMessage(msg);
      return;
  }
}

// ---- Parameters ---------------------------------------------------------------------------

CRPGraphicalObjectParam::CRPGraphicalObjectParam(std::unique_ptr<CRPGraphicalObject> templateObject)
    : CRPZoneParam(std::move(templateObject)) {
  // Each key ties a template field and its type to a slot whose address AddField receives; every
  // slot starts at -1.
  CRPGraphicalObject* t = Graphical();
  AddField("transColor", &t->m_transColor, &m_transColorSlot, kTypeLong);
  AddField("moveable", &t->m_moveable, &m_moveableSlot, kTypeBool);
  AddField("dragdrop", &t->m_dragdrop, &m_dragdropSlot, kTypeBool);
  AddField("actDnDDefault", &t->m_actDnDDefault, &m_actDnDDefaultSlot, kTypeShort);
  AddField("align", &t->m_align, &m_alignSlot, kTypeLong);
  AddField("dragTopmost", &t->m_dragTopmost, &m_dragTopmostSlot, kTypeBool);
  AddField("KillErase", &t->m_killErase, &m_killEraseSlot, kTypeBool);
  AddField("dropOffsetX", &t->m_dropOffsetX, &m_dropOffsetXSlot, kTypeLong);
  AddField("dropOffsetY", &t->m_dropOffsetY, &m_dropOffsetYSlot, kTypeLong);
  AddField("DispRectClip", &t->m_dispRectClip, &m_dispRectClipSlot, kTypeLongList);
  AddField("UseZoneBehaviour", &t->m_useZoneBehaviour, &m_useZoneBehaviourSlot, kTypeBool);
}

CRPObject* CRPGraphicalObjectParam::CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                                                 CRPInstancGrp* group) {
  return Make<CRPGraphicalObject>(xOffset, yOffset, parameters, group);
}

void CRPGraphicalObjectParam::CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset,
                                             const CParamBlock* parameters, CRPInstancGrp* group) {
  // The zone's keys are copied first.
  CRPZoneParam::CopyParameters(object, xOffset, yOffset, parameters, group);
  auto& g = static_cast<CRPGraphicalObject&>(object);
  const CRPGraphicalObject& t = *Graphical();
  // Each field comes from CopyNumberField with its slot, its type and the template's value; flags
  // go through the same call typed as bool and are narrowed to one byte.
  auto number = [&](int16_t slot, uint16_t type, int32_t value) { return CopyNumberField(slot, type, parameters, value); };
  auto flag = [&](int16_t slot, uint8_t value) { return static_cast<uint8_t>(number(slot, kTypeBool, value)); };
  g.m_transColor = number(m_transColorSlot, kTypeLong, t.m_transColor);
  g.m_moveable = flag(m_moveableSlot, t.m_moveable);
  g.m_dragdrop = flag(m_dragdropSlot, t.m_dragdrop);
  g.m_actDnDDefault = static_cast<int16_t>(number(m_actDnDDefaultSlot, kTypeShort, t.m_actDnDDefault));
  g.m_align = number(m_alignSlot, kTypeLong, t.m_align);
  g.m_dragTopmost = flag(m_dragTopmostSlot, t.m_dragTopmost);
  g.m_killErase = flag(m_killEraseSlot, t.m_killErase);
  g.m_dropOffsetX = number(m_dropOffsetXSlot, kTypeLong, t.m_dropOffsetX);
  g.m_dropOffsetY = number(m_dropOffsetYSlot, kTypeLong, t.m_dropOffsetY);
  g.m_dispRectClip = CopyNumberList(m_dispRectClipSlot, kTypeLongList, parameters, t.m_dispRectClip);
  g.m_useZoneBehaviour = flag(m_useZoneBehaviourSlot, t.m_useZoneBehaviour);
}
