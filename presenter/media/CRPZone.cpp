/*
 * Implements the zone object. Mouse messages reach ReceiveMessage, HitTest decides inside or
 * outside, and each case sends the matching action to the script manager through RunAction.
 * m_pressed, m_pressTime and the update list drive the repeat action; m_entered drives the enter,
 * leave and cursor messages. Init(0) turns the parameter lists into drop receivers and click
 * rectangles. A dropped-object message is tested against the zone and matched to the receivers,
 * whose accepted actions run here or are queued to a group. CGroupLink holds the group a receiver
 * names, and the parameter block maps script keys to zone fields and copies them into each new
 * zone before Init(0).
 */
#include "CRPZone.h"

#include <algorithm>

#include "CRPGraphicalObject.h"
#include "CRPInstancGrp.h"
#include "CRPMultipleSprite.h"
#include "CRPRegistry.h"
#include "GroupPaths.h"
#include "MessagePayloads.h"
#include "RPRect.h"
#include "ScriptVariables.h"
#include "ValueTypes.h"

namespace {
// Accepted actions from this number on are actions of a group, sent to it
// as EXECACTION.
constexpr int32_t kDropGroupActionStart = 16385;

// Keeps at most limit characters: a 60-character name with limit 50 keeps its first 50.
std::string Bounded(const std::string& text, size_t limit) { return text.substr(0, std::min(text.size(), limit)); }

template <class T>
T ElementOr(const std::vector<T>& list, int32_t index, T fallback) {
  // A negative index or one past the end gives the fallback. For example, nbReceive 3 with only
  // two receiveID values gives the third receiver the id -1.
  return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : fallback;
}
}  // namespace

// ---- Group links --------------------------------------------------------------------------

CGroupLink CGroupLink::Of(const CRPInstancGrp* group) {
  CGroupLink link;
  // A null group is the top level, never none.
  link.m_kind = group == nullptr ? Kind::TopLevel : Kind::Instance;
  link.m_instance = CRPObjectRef(group);
  return link;
}

CGroupLink CGroupLink::Resolve(const std::string& name, CRPInstancGrp* context) {
  // An empty name is the top level; only a name that fails to resolve gives none.
  if (name.empty()) return Of(nullptr);
  CRPInstancGrp* group = nullptr;
  return ResolveGroupName(name, context, group) ? Of(group) : None();
}

bool CGroupLink::IsResolved() const {
  // An instance link stops being resolved once its group is deleted; a link of kind none is never
  // resolved.
  return m_kind == Kind::TopLevel || (m_kind == Kind::Instance && m_instance.Get() != nullptr);
}

CRPInstancGrp* CGroupLink::Get() const {
  CRPObject* object = m_kind == Kind::Instance ? m_instance.Get() : nullptr;
  // An object that is not a group also yields null.
  return object != nullptr ? object->AsGroup() : nullptr;
}

bool CGroupLink::Names(const CRPInstancGrp* group) const {
  // The top level names only null, none names nothing, and an instance names only the same living
  // group.
  if (m_kind == Kind::TopLevel) return group == nullptr;
  return m_kind == Kind::Instance && group != nullptr && Get() == group;
}

// ---- The zone -----------------------------------------------------------------------------

CRPZone::CRPZone() { m_kind = kKindZone; }

CRPZone::~CRPZone() {
  if (CRPSystem* system = CRPSystem::Current()) system->RemoveZone(this);
  // The cursor object keeps what to go back to per sender: a zone that
  // showed its cursor gives it back.
  if (m_entered && !m_cursor.empty())
    SendMsg(kMsgRestoreCursor, m_id, m_group, kIdCursor, CReceiverGroup::TopLevel(), false);
}

uint32_t CRPZone::Now() {
  CRPRegistry* registry = CRPRegistry::Current();
  return registry != nullptr ? registry->GetTickTime() : 0;
}

POINT CRPZone::MousePosition() {
  auto read = [](const char* name) {
    CVarEntry* entry = LookupEntry(name, nullptr);
    // A missing variable reads as 0.
    return entry != nullptr ? entry->AsValue().AsInt() : 0;
  };
  return POINT{read("MousePosX"), read("MousePosY")};
}

void CRPZone::RunAction(int32_t action) {
  if (action == 0) return;
  SendMsg(kMsgRunAction, m_id, m_group, kIdScriptManager, CReceiverGroup::TopLevel(), false, RPValue(action));
}

void CRPZone::Init(int32_t flag) {
  if (flag == 0) {
    // Only creation from parameters builds the receivers and rectangles, replacing any built
    // before.
    BuildReceiversAndClickRects();
    // Zones with an id of 0 or below stay out of the system's zone lists.
    if (m_id > 0)
      if (CRPSystem* system = CRPSystem::Current()) system->AddZone(this, m_useMouseZ != 0);
  }
  CRPObject::Init(flag);
}

void CRPZone::BuildReceiversAndClickRects() {
  m_receivers.clear();
  // The count comes from nbReceive, not from the list sizes; elements beyond the count are
  // ignored.
  for (int32_t i = 0; i < m_nbReceive; ++i) {
    CDropReceiver r;
    r.objectId = static_cast<int16_t>(ElementOr(m_receiveIds, i, -1));
    r.groupName = Bounded(ElementOr(m_receiveGroups, i, std::string()), CDropReceiver::kMaxGroupName);
    // The group is resolved once here, in the zone's own group. The drop test resolves named
    // groups again, so a group made later still matches.
    r.group = CGroupLink::Resolve(r.groupName, m_group);
    r.acceptedAction = static_cast<int16_t>(ElementOr(m_actDropAccepted, i, 0));
    r.refusedAction = static_cast<int16_t>(ElementOr(m_actDropRefused, i, 0));
    std::string actionGroup = ElementOr(m_actionGroups, i, std::string());
    // An empty action-group entry leaves hasActionGroup false, so a group action then runs in the
    // dropped object's group.
    if (!actionGroup.empty()) {
      r.hasActionGroup = true;
      r.actionGroupName = Bounded(actionGroup, CDropReceiver::kMaxActionGroupName);
      r.actionGroup = CGroupLink::Resolve(r.actionGroupName, m_group);
    }
    m_receivers.push_back(std::move(r));
  }
  m_clickRects.clear();
  for (int32_t i = 0; i < m_nbClickRect; ++i) {
    RECT r;
    // Click rectangles are stored relative to the zone's top-left corner. Zone left 100,
    // ClickRectX 120 and ClickRectW 30 give left 20 and right 50, and HitTest then tests 120 <= x
    // < 150. A missing X or Y gives -1; a missing width or height gives 0.
    r.left = i < static_cast<int32_t>(m_clickRectX.size()) ? SaturatingSub(m_clickRectX[static_cast<size_t>(i)], m_left) : -1;
    r.top = i < static_cast<int32_t>(m_clickRectY.size()) ? SaturatingSub(m_clickRectY[static_cast<size_t>(i)], m_top) : -1;
    r.right = SaturatingAdd(r.left, ElementOr(m_clickRectW, i, 0));
    r.bottom = SaturatingAdd(r.top, ElementOr(m_clickRectH, i, 0));
    m_clickRects.push_back(r);
  }
}

void CRPZone::Deactivate() {
  // Pressed is cleared first, so a press made earlier leads to no click or repeat.
  m_pressed = false;
  CRPObject::Deactivate();
  POINT p = MousePosition();
  // The stored mouse position is tested again so that hover, enter and leave follow the new state.
  OnMouseMove(p.x, p.y);
}

void CRPZone::Activate() {
  // Only a zone that has a repeat action and is still pressed goes back on the update list.
  if (m_actions[kActMDR] != 0 && m_pressed) AddToUpdateList(this);
  CRPObject::Activate();
  POINT p = MousePosition();
  OnMouseMove(p.x, p.y);
}

void CRPZone::SaveAndIce() {
  m_pressed = false;
  CRPObject::SaveAndIce();
  POINT p = MousePosition();
  OnMouseMove(p.x, p.y);
}

void CRPZone::Restore() {
  // Unlike Activate, this also requires m_active to be set.
  if (m_actions[kActMDR] != 0 && m_active != 0 && m_pressed) AddToUpdateList(this);
  CRPObject::Restore();
  POINT p = MousePosition();
  OnMouseMove(p.x, p.y);
}

uint32_t CRPZone::MsUntilDue(uint32_t now) const {
  // When not pressed, the zone is never due. Otherwise the result is the delay minus the time
  // since the press or the last repeat, with the tick difference taken as signed: Delay 500 and
  // 200 ms since then give 300, and an overdue repeat gives a negative value.
  if (!m_pressed) return kNeverDue;
  return DueIn(int64_t{m_delay} - static_cast<int32_t>(now - m_pressTime));
}

void CRPZone::Update() {
  const uint32_t now = Now();
  // The repeat interval counts from the last run, not from the press. Once the pressed flag is
  // cleared, Update does nothing.
  if (m_pressed && static_cast<int32_t>(now - m_pressTime) >= m_delay) {
    RunAction(m_actions[kActMDR]);
    m_pressTime = now;
  }
}

void CRPZone::OnMouseDownInside() { RunAction(m_actions[kActDI]); }
void CRPZone::OnMouseDownOutside() { RunAction(m_actions[kActDO]); }
void CRPZone::OnMouseUpInside() { RunAction(m_actions[kActUI]); }
void CRPZone::OnMouseUpOutside() { RunAction(m_actions[kActUO]); }
void CRPZone::OnClick() { RunAction(m_actions[kActDUI]); }

void CRPZone::OnMouseDown(int32_t x, int32_t y) {
  if (m_receivesMouse == 0) return;
  // Inside, the down action runs first and the press is recorded; the zone joins the update list
  // only when it has a repeat action.
  if (HitTest(x, y)) {
    OnMouseDownInside();
    m_pressed = true;
    m_pressTime = Now();
    if (m_actions[kActMDR] != 0) AddToUpdateList(this);
  } else {
    OnMouseDownOutside();
  }
}

void CRPZone::OnMouseUp(int32_t x, int32_t y) {
  if (m_receivesMouse == 0) return;
  // The repeat stops on any button-up, inside or outside.
  if (m_actions[kActMDR] != 0) RemoveFromUpdateList(this);
  if (HitTest(x, y)) {
    OnMouseUpInside();
    // A click needs the press to have been made inside and not cleared since by leaving or
    // deactivating. The up-inside action runs before the click action.
    if (m_pressed) OnClick();
  } else {
    OnMouseUpOutside();
  }
  m_pressed = false;
}

void CRPZone::OnMouseMove(int32_t x, int32_t y) {
  if (m_receivesMouse == 0) return;
  if (HitTest(x, y)) {
    OnMouseHover();
  } else {
    OnMouseLeave();
    // Leaving while pressed cancels the press, so releasing back inside gives no click.
    m_pressed = false;
  }
}

void CRPZone::OnMouseHover() {
  // The hover action runs on every move inside; the enter action and the cursor message run only
  // on the first move after being outside.
  RunAction(m_actions[kActMH]);
  if (m_entered) return;
  m_entered = true;
  RunAction(m_actions[kActMEnter]);
  // The cursor is sent by name to the cursor object; an empty name leaves the cursor alone.
  if (!m_cursor.empty())
    SendMsg(kMsgLoadCursor, m_id, m_group, kIdCursor, CReceiverGroup::TopLevel(), false, RPValue::MakeText(m_cursor));
}

void CRPZone::OnMouseLeave() {
  RunAction(m_actions[kActMNH]);
  // This mirrors OnMouseHover: the not-hover action runs on every move outside, while the exit
  // action and the cursor restore run only once after being inside.
  if (!m_entered) return;
  m_entered = false;
  RunAction(m_actions[kActMExit]);
  if (!m_cursor.empty()) SendMsg(kMsgRestoreCursor, m_id, m_group, kIdCursor, CReceiverGroup::TopLevel(), false);
}

// Only z is stored here; no list is moved.
void CRPZone::SetZ(int32_t z, bool /*repaint*/) { m_z = z; }

bool CRPZone::HitTest(int32_t x, int32_t y) {
  if (m_active == 0) return false;
  if (m_clickRects.empty()) {
    // Without click rectangles the detection offset is added to the point: with offset 5, x 95 is
    // tested as 100 against the zone's left and right.
    const int32_t px = SaturatingAdd(x, m_offsetX);
    const int32_t py = SaturatingAdd(y, m_offsetY);
    return m_left <= px && px < m_right && m_top <= py && py < m_bottom;
  }
  // Click rectangles are moved back to screen coordinates by the zone's corner; the offset is not
  // applied.
  for (const RECT& r : m_clickRects) {
    if (SaturatingAdd(m_left, r.left) <= x && x < SaturatingAdd(m_left, r.right) && SaturatingAdd(m_top, r.top) <= y &&
        y < SaturatingAdd(m_top, r.bottom))
      return true;
  }
  return false;
}

// ---- Drops --------------------------------------------------------------------------------

void CRPZone::OnObjectDropped(int32_t x, int32_t y, int16_t objectId, const CRPObjectRef& objectGroup) {
  if (m_receivers.empty()) return;
  // The dropped object in its group; a group deleted since the drop was sent
  // leaves nothing to find.
  CRPInstancGrp* group = nullptr;
  // A null group reference means the top level; a reference whose group is gone ends the test.
  if (!objectGroup.IsNull()) {
    CRPObject* object = objectGroup.Get();
    group = object != nullptr ? object->AsGroup() : nullptr;
    if (group == nullptr) return;
  }
  // The dropped object is looked up by id in that group; if none is found, the test ends.
  CRPObject* dropped = GetObjectById(objectId, group);
  if (dropped == nullptr) return;

  bool hit;
  // With intersect set, any overlap of the two rectangles is a hit; otherwise the drop point plus
  // the offset must lie in the zone's rectangle. Click rectangles play no part.
  if (m_intersect != 0) {
    RECT droppedRect{dropped->m_left, dropped->m_top, dropped->m_right, dropped->m_bottom};
    hit = !RectIsEmpty(RectIntersection(droppedRect, RECT{m_left, m_top, m_right, m_bottom}));
  } else {
    const int32_t px = SaturatingAdd(x, m_offsetX);
    const int32_t py = SaturatingAdd(y, m_offsetY);
    hit = m_left <= px && px < m_right && m_top <= py && py < m_bottom;
  }
  if (!hit) return;

  const CRPObjectRef droppedRef = dropped->Ref();
  // The loop walks a copy, so receivers added or removed while actions run do not change it.
  const std::vector<CDropReceiver> receivers = m_receivers;
  for (const CDropReceiver& r : receivers) {
    // Every receiver that matches the id and the group is accepted in turn.
    if (r.objectId != objectId) continue;
    // A named group is found again now: it may have been made since.
    const CGroupLink link = r.groupName.empty() ? r.group : CGroupLink::Resolve(r.groupName, m_group);
    // The dropped object's group must be the one the receiver names; a name that resolves to none
    // matches nothing.
    if (!link.Names(group)) continue;
    CRPObject* object = droppedRef.Get();
    // The object is fetched again through its reference before each acceptance; once it is gone,
    // the remaining receivers are skipped.
    if (object == nullptr) return;
    OnDropAccepted(x, y, object, r);
  }
}

void CRPZone::OnDropAccepted(int32_t /*x*/, int32_t /*y*/, CRPObject* dropped, const CDropReceiver& receiver) {
  // The dropped object is told even when the action is 0.
  if (auto* graphical = dynamic_cast<CRPGraphicalObject*>(dropped)) graphical->OnDropDone();
  const int32_t action = receiver.acceptedAction;
  if (action == 0) return;
  // An action below 16385 runs through the script manager, like a mouse action.
  if (action < kDropGroupActionStart) {
    RunAction(action);
    return;
  }
  // A group action runs in the receiver's action group, or else in the
  // dropped object's group. An action group that is named but cannot be
  // found gets nothing: the action is not sent anywhere else.
  CRPInstancGrp* target = nullptr;
  // A named action group is resolved now, in the zone's group; when it cannot be found, target
  // stays null.
  if (receiver.hasActionGroup) {
    const CGroupLink link = CGroupLink::Resolve(receiver.actionGroupName, m_group);
    target = link.Get();
  } else {
    // Without an action group, the dropped object's group receives the action; if that group is
    // null, nothing is sent.
    target = dropped->m_group;
  }
  if (target == nullptr) return;
  // The action is queued as EXECACTION, addressed by the target's id within its father group, and
  // the target's own reference is added as a receiver.
  auto record = std::make_unique<CMessageRecord>(kMsgExecAction, m_id, m_group, target->m_id,
                                                 CReceiverGroup::Instance(target->GetFather()), true, RPValue(action));
  record->m_waitCounter = std::make_shared<int16_t>(-1);
  // The receiver is this very instance, whatever its id names meanwhile.
  record->m_receivers.push_back(target->Ref());
  QueueMsg(std::move(record));
}

void CRPZone::AddDropReceiver(const CDropReceiver& receiver) {
  for (CDropReceiver& r : m_receivers) {
    // Receivers match on id and on group-link equality (same kind and same instance reference),
    // not on names. A match only takes the new actions and keeps its names and action group.
    if (r.objectId == receiver.objectId && r.group == receiver.group) {
      r.acceptedAction = receiver.acceptedAction;
      r.refusedAction = receiver.refusedAction;
      return;
    }
  }
  m_receivers.push_back(receiver);
}

void CRPZone::RemoveDropReceiver(int16_t objectId, const CGroupLink& group) {
  auto it = std::find_if(m_receivers.begin(), m_receivers.end(),
                         [&](const CDropReceiver& r) { return r.objectId == objectId && r.group == group; });
  // Only the first match is removed; if none is found, nothing changes.
  if (it != m_receivers.end()) m_receivers.erase(it);
}

void CRPZone::SetClickRectsFromObject(const CRPObject* object) {
  // A null object leaves the rectangles as they are.
  if (object == nullptr) return;
  std::vector<RECT> rects;
  const auto* zone = dynamic_cast<const CRPZone*>(object);
  if (zone != nullptr && !zone->m_clickRects.empty()) {
    // The other zone's rectangles are moved from its corner to this one: with other left 200 and
    // this left 150, a rectangle left of 10 becomes 60.
    const int32_t dx = SaturatingSub(zone->m_left, m_left);
    const int32_t dy = SaturatingSub(zone->m_top, m_top);
    for (const RECT& r : zone->m_clickRects)
      rects.push_back(RECT{SaturatingAdd(dx, r.left), SaturatingAdd(dy, r.top), SaturatingAdd(dx, r.right), SaturatingAdd(dy, r.bottom)});
  } else {
    // Any other object, or a zone without click rectangles, gives one rectangle: the object's
    // bounds relative to this zone's corner.
    rects.push_back(RECT{SaturatingSub(object->m_left, m_left), SaturatingSub(object->m_top, m_top),
                         SaturatingSub(object->m_right, m_left), SaturatingSub(object->m_bottom, m_top)});
  }
  // The new rectangles replace the old ones.
  m_clickRects = std::move(rects);
}

void CRPZone::SetActionsFromList(const CMessageRecord& msg, int first) {
  // Sets four consecutive actions starting at first. From kActDI these are down inside, down
  // outside, up inside and up outside, but not the click; from kActMH they are hover, not-hover,
  // enter and exit. A negative value keeps the current action.
  for (int i = 0; i < 4; ++i) {
    const int32_t value = msg.GetLong1(i, m_group);
    if (value >= 0) m_actions[static_cast<size_t>(first + i)] = static_cast<int16_t>(value);
  }
}

void CRPZone::ReceiveMessage(const CMessageRecord& msg) {
  switch (msg.m_id) {
    case kMsgButtonDown:
      // Position messages carry x and y as the two longs of parameter 0, read in the zone's group.
      OnMouseDown(msg.GetLong1(0, m_group), msg.GetLong2(0, m_group));
      return;
    case kMsgButtonUp:
      OnMouseUp(msg.GetLong1(0, m_group), msg.GetLong2(0, m_group));
      return;
    case kMsgMouseMoved:
      OnMouseMove(msg.GetLong1(0, m_group), msg.GetLong2(0, m_group));
      return;
    case kMsgSetWidth:
      // Width and height are measured from the current left and top edges.
      m_right = SaturatingAdd(m_left, msg.GetLong1(0, m_group));
      return;
    case kMsgSetHeight:
      m_bottom = SaturatingAdd(m_top, msg.GetLong1(0, m_group));
      return;
    case kMsgObjectDropped:
      // The sender of this message is the dropped object, which supplies its id and group.
      OnObjectDropped(msg.GetLong1(0, m_group), msg.GetLong2(0, m_group), msg.m_senderId, msg.m_senderGroup);
      return;
    case kMsgAddDropObj: {
      // The parameter must carry a drop-target record, or nothing happens. Its group name resolves
      // in the sender's group, not the zone's.
      const auto* target = dynamic_cast<const CDropTargetRecord*>(msg.m_param1.AsPayload());
      if (target == nullptr) return;
      CDropReceiver r;
      r.objectId = target->objectId;
      r.groupName = Bounded(target->groupName, CDropReceiver::kMaxGroupName);
      r.group = CGroupLink::Resolve(r.groupName, msg.GetSenderGroup());
      r.acceptedAction = target->acceptedAction;
      r.refusedAction = target->refusedAction;
      AddDropReceiver(r);
      return;
    }
    case kMsgRemoveDropObj: {
      // A missing name reads as empty and so means the top level.
      const std::string name =
          Bounded(msg.GetString2(0, msg.GetSenderGroup()).value_or(std::string()), CDropReceiver::kMaxGroupName);
      RemoveDropReceiver(static_cast<int16_t>(msg.GetLong1(0, m_group)),
                         CGroupLink::Resolve(name, msg.GetSenderGroup()));
      return;
    }
    case kMsgSetOffset:
      m_offsetX = msg.GetLong1(0, m_group);
      m_offsetY = msg.GetLong2(0, m_group);
      return;
    case kMsgSetCursor: {
      std::optional<std::string> name = msg.GetString1(0, m_group);
      // A missing name or "#" keeps the current cursor.
      if (!name || *name == "#") return;
      m_cursor = *name;
      return;
    }
    case kMsgSetActionsClick:
      SetActionsFromList(msg, kActDI);
      return;
    case kMsgSetActionsMove:
      SetActionsFromList(msg, kActMH);
      return;
    case kMsgSetActionsRepeat: {
      const int32_t action = msg.GetLong1(0, m_group);
      // A negative action keeps the current repeat action, but the delay is always replaced.
      if (action >= 0) m_actions[kActMDR] = static_cast<int16_t>(action);
      m_delay = msg.GetLong2(0, m_group);
      return;
    }
    case kMsgReceiveMouseEvent:
      // A value of 0 makes every mouse handler return at once.
      m_receivesMouse = msg.GetLong1(0, m_group);
      return;
    case kMsgSetClickRectFromObject: {
      // The group: a name (relative to this zone's group), a group the
      // script named when it was read, 0 for the top level; anything else
      // named no group.
      CRPInstancGrp* group = nullptr;
      if (const std::string* name = msg.m_param2.AsText()) {
        CGroupLink link = CGroupLink::Resolve(*name, m_group);
        if (!link.IsResolved()) return;
        group = link.Get();
      } else if (msg.m_param2.IsObject()) {
        CRPObject* object = msg.m_param2.AsObject();
        group = object != nullptr ? object->AsGroup() : nullptr;
        if (group == nullptr) return;
      } else if (msg.m_param2.AsInt() != 0) {
        return;
      }
      // If no object is found, the rectangles stay unchanged.
      SetClickRectsFromObject(GetObjectById(static_cast<int16_t>(msg.GetLong1(0, m_group)), group));
      return;
    }
    default:
      CRPObject::ReceiveMessage(msg);
      return;
  }
}

// ---- Parameters ---------------------------------------------------------------------------

namespace {
// These keys follow the order of CRPZone::Action, so key i fills m_actions[i].
constexpr const char* kActionKeys[CRPZone::kActionCount] = {"actDI",  "actDO",     "actUI",    "actUO",
                                                            "actDUI", "actMH",     "actMNH",   "actMENTER",
                                                            "actMEXIT", "actMDR"};
constexpr const char* kClickRectKeys[4] = {"ClickRectX", "ClickRectY", "ClickRectW", "ClickRectH"};
}  // namespace

CRPZoneParam::CRPZoneParam(std::unique_ptr<CRPZone> templateZone) : CRPObjectParam(std::move(templateZone)) {
  CRPZone* t = Zone();
  // Each key is bound to the template's field, and a slot index is stored so CopyParameters can
  // read the value back.
  AddField("z", &t->m_z, &m_zSlot, kTypeLong);
  AddField("UseMouseZ", &t->m_useMouseZ, &m_useMouseZSlot, kTypeBool);
  for (int i = 0; i < CRPZone::kActionCount; ++i)
    AddField(kActionKeys[i], &t->m_actions[static_cast<size_t>(i)], &m_actionSlots[static_cast<size_t>(i)],
             kTypeShort);
  AddField("Delay", &t->m_delay, &m_delaySlot, kTypeLong);
  AddField("nbReceive", &t->m_nbReceive, &m_nbReceiveSlot, kTypeShort);
  AddField("receiveID", &t->m_receiveIds, &m_receiveIdSlot, kTypeShortList);
  AddField("receiveGroup", &t->m_receiveGroups, &m_receiveGroupSlot, kTypeStringList);
  AddField("actDropAccepted", &t->m_actDropAccepted, &m_actDropAcceptedSlot, kTypeShortList);
  AddField("actDropRefused", &t->m_actDropRefused, &m_actDropRefusedSlot, kTypeShortList);
  AddField("actionGroup", &t->m_actionGroups, &m_actionGroupSlot, kTypeStringList);
  AddField("pDetection", &t->m_pDetection, &m_pDetectionSlot, kTypeBool);
  AddField("intersect", &t->m_intersect, &m_intersectSlot, kTypeBool);
  AddField("cursor", &t->m_cursor, &m_cursorSlot, kTypeString);
  AddField("NbClickRect", &t->m_nbClickRect, &m_nbClickRectSlot, kTypeShort);
  std::vector<int32_t>* clickLists[4] = {&t->m_clickRectX, &t->m_clickRectY, &t->m_clickRectW, &t->m_clickRectH};
  for (size_t i = 0; i < 4; ++i) AddField(kClickRectKeys[i], clickLists[i], &m_clickRectSlots[i], kTypeLongList);
}

CRPObject* CRPZoneParam::CreateObject(int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                                      CRPInstancGrp* group) {
  return Make<CRPZone>(xOffset, yOffset, parameters, group);
}

void CRPZoneParam::CopyParameters(CRPObject& object, int32_t xOffset, int32_t yOffset, const CParamBlock* parameters,
                                  CRPInstancGrp* group) {
  // The base copies its own fields first, from the same parameters.
  CRPObjectParam::CopyParameters(object, xOffset, yOffset, parameters, group);
  auto& zone = static_cast<CRPZone&>(object);
  const CRPZone& t = *Zone();
  // Each number field takes what CopyNumberField returns for its slot and type, given the
  // template's value; the lists and texts follow the same pattern.
  auto number = [&](int16_t slot, uint16_t type, int32_t value) { return CopyNumberField(slot, type, parameters, value); };
  zone.m_z = number(m_zSlot, kTypeLong, t.m_z);
  zone.m_useMouseZ = static_cast<uint8_t>(number(m_useMouseZSlot, kTypeBool, t.m_useMouseZ));
  for (size_t i = 0; i < zone.m_actions.size(); ++i)
    zone.m_actions[i] = static_cast<int16_t>(number(m_actionSlots[i], kTypeShort, t.m_actions[i]));
  zone.m_delay = number(m_delaySlot, kTypeLong, t.m_delay);
  zone.m_nbReceive = static_cast<int16_t>(number(m_nbReceiveSlot, kTypeShort, t.m_nbReceive));
  zone.m_receiveIds = CopyNumberList(m_receiveIdSlot, kTypeShortList, parameters, t.m_receiveIds);
  zone.m_receiveGroups = CopyTextList(m_receiveGroupSlot, parameters, t.m_receiveGroups);
  zone.m_actDropAccepted = CopyNumberList(m_actDropAcceptedSlot, kTypeShortList, parameters, t.m_actDropAccepted);
  zone.m_actDropRefused = CopyNumberList(m_actDropRefusedSlot, kTypeShortList, parameters, t.m_actDropRefused);
  zone.m_actionGroups = CopyTextList(m_actionGroupSlot, parameters, t.m_actionGroups);
  zone.m_pDetection = static_cast<uint8_t>(number(m_pDetectionSlot, kTypeBool, t.m_pDetection));
  zone.m_intersect = static_cast<uint8_t>(number(m_intersectSlot, kTypeBool, t.m_intersect));
  zone.m_cursor = CopyTextField(m_cursorSlot, parameters, t.m_cursor);
  zone.m_nbClickRect = static_cast<int16_t>(number(m_nbClickRectSlot, kTypeShort, t.m_nbClickRect));
  const std::vector<int32_t>* lists[4] = {&t.m_clickRectX, &t.m_clickRectY, &t.m_clickRectW, &t.m_clickRectH};
  std::vector<int32_t>* targets[4] = {&zone.m_clickRectX, &zone.m_clickRectY, &zone.m_clickRectW, &zone.m_clickRectH};
  for (size_t i = 0; i < 4; ++i) *targets[i] = CopyNumberList(m_clickRectSlots[i], kTypeLongList, parameters, *lists[i]);
}

std::unique_ptr<CRPObjectParam> CInterpRPZone::CreateParamBlock() {
  // A default zone serves as the template whose field values the parameter block starts from.
  return std::make_unique<CRPZoneParam>(std::make_unique<CRPZone>());
}

void RegisterZoneObjectFactories(CObjectFactoryList& list) {
  list.Register(std::make_unique<CInterpRPZone>());
  list.Register(std::make_unique<CInterpRPMultipleSprite>());
}
