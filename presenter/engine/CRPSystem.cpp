/*
 * Collects input from the window procedure into flags and last values, and hands it out in Update
 * once per tick. Mouse events go first to every active all-events zone. They then go to the first
 * z-list zone that is hit or that holds the capture, and the capture holder gets them as well when
 * it was passed over. Keyboard and character events are sent to every object as messages. Both
 * zone lists are kept in descending z, and entries whose objects have gone are dropped at
 * dispatch.
 */
#include "CRPSystem.h"

#include <algorithm>

#include "CRPRegistry.h"
#include "CScriptManager.h"
#include "ScriptVariables.h"

CRPKeyModifiers& KeyModifiers() {
  // A function-local static built on first use, so there is one set of modifier flags for the
  // whole program.
  static CRPKeyModifiers modifiers;
  return modifiers;
}

CRPSystem::CRPSystem() {
  m_kind = kKindSystem;
  m_id = kIdSystem;
  // Being locked, the system is not deleted by the registry's destructor.
  m_locked = true;
  m_active = m_savedActive = 1;
}

CRPSystem::~CRPSystem() = default;

CRPSystem* CRPSystem::Current() {
  CRPRegistry* registry = CRPRegistry::Current();
  // The system is looked up at id 0 in the global table and checked by kind before the cast.
  CRPObject* object = registry != nullptr ? registry->GetObjectById(kIdSystem, nullptr) : nullptr;
  return object != nullptr && object->m_kind == kKindSystem ? dynamic_cast<CRPSystem*>(object) : nullptr;
}

// ---- Zones --------------------------------------------------------------------------------

void CRPSystem::AddZone(CRPObject* zone, bool useZ) {
  auto* mouseZone = dynamic_cast<IRPZone*>(zone);
  if (mouseZone == nullptr) return;
  std::vector<CRPObjectRef>& list = useZ ? m_zZones : m_allEventZones;
  const CRPObjectRef ref(zone);
  // A zone already on the list is not added a second time.
  if (std::find(list.begin(), list.end(), ref) != list.end()) return;
  const int32_t z = mouseZone->GetZ();
  // Inserting before the first lower z keeps the list in descending z, with equal z in arrival
  // order. Adding z 5 to 9, 5, 2 places it after the existing 5 and before 2.
  auto place = std::find_if(list.begin(), list.end(), [z](const CRPObjectRef& other) {
    auto* otherZone = dynamic_cast<IRPZone*>(other.Get());
    return otherZone != nullptr && otherZone->GetZ() < z;
  });
  list.insert(place, ref);
}

int32_t CRPSystem::FindZone(const CRPObject* zone, bool useZ) const {
  const std::vector<CRPObjectRef>& list = useZ ? m_zZones : m_allEventZones;
  auto it = std::find(list.begin(), list.end(), CRPObjectRef(zone));
  return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

void CRPSystem::RemoveZone(const CRPObject* zone) {
  const CRPObjectRef ref(zone);
  // Both lists are erased, so callers need not know which list holds the zone.
  for (auto* list : {&m_zZones, &m_allEventZones}) list->erase(std::remove(list->begin(), list->end(), ref), list->end());
}

// ---- Events from the window procedure ------------------------------------------------------

void CRPSystem::StoreMouse(bool& flag, int32_t x, int32_t y) {
  flag = true;
  m_mouseX = x;
  m_mouseY = y;
}

void CRPSystem::StoreKey(bool& flag, uint8_t& slot, uint8_t value, uint32_t keyData) {
  flag = true;
  // Key-down and key-up share one slot, as do character and dead character. A later event
  // overwrites the earlier value before Update sends both.
  slot = value;
  m_keyData = keyData;
}

void CRPSystem::OnMouseMoved(int32_t x, int32_t y) { StoreMouse(m_mouseMoved, x, y); }
void CRPSystem::OnButtonDown(int32_t x, int32_t y) { StoreMouse(m_buttonDown, x, y); }
void CRPSystem::OnButtonUp(int32_t x, int32_t y) { StoreMouse(m_buttonUp, x, y); }
void CRPSystem::OnKeyDown(uint8_t virtualKey, uint32_t keyData) { StoreKey(m_keyDown, m_virtualKey, virtualKey, keyData); }
void CRPSystem::OnKeyUp(uint8_t virtualKey, uint32_t keyData) { StoreKey(m_keyUp, m_virtualKey, virtualKey, keyData); }
void CRPSystem::OnCharacter(uint8_t character, uint32_t keyData) { StoreKey(m_character, m_char, character, keyData); }
void CRPSystem::OnDeadCharacter(uint8_t character, uint32_t keyData) {
  StoreKey(m_deadCharacter, m_char, character, keyData);
}

bool CRPSystem::HasPendingEvents() const {
  return m_mouseMoved || m_buttonDown || m_buttonUp || m_keyDown || m_keyUp || m_character || m_deadCharacter;
}

void CRPSystem::ClearFlags() {
  m_mouseMoved = m_buttonDown = m_buttonUp = false;
  m_keyDown = m_keyUp = m_character = m_deadCharacter = false;
}

void CRPSystem::ResetInput() {
  ClearFlags();
  // The last stored position is broadcast even if the mouse has not moved since.
  SendMsg(kMsgMouseMoved, kIdSystem, nullptr, kReceiverEverybody, CReceiverGroup::EveryGroup(), false,
          RPValue(m_mouseX), RPValue(m_mouseY));
}

// ---- The dispatch ----------------------------------------------------------------------------

void CRPSystem::DeliverMouse(CRPObject& zone, CRPObject& target) {
  const CRPObjectRef zoneRef(&zone);
  const std::pair<bool, int32_t> events[] = {
      {m_mouseMoved, kMsgMouseMoved}, {m_buttonDown, kMsgButtonDown}, {m_buttonUp, kMsgButtonUp}};
  for (const auto& [set, id] : events) {
    // A handler may delete the zone or the target.
    CRPObject* receiver = zoneRef.Get();
    if (!set || receiver == nullptr) continue;
    // The record names target as its receiver, while the zone is the object whose ReceiveMessage
    // runs.
    CMessageRecord record(id, kIdSystem, nullptr, target.m_id, CReceiverGroup::Instance(target.m_group), false,
                          RPValue(m_mouseX), RPValue(m_mouseY));
    record.m_receivers.push_back(CRPObjectRef(&target));
    receiver->ReceiveMessage(record);
  }
}

void CRPSystem::DispatchMouse() {
  // Zones deleted without leaving the lists drop out of them.
  for (auto* list : {&m_zZones, &m_allEventZones})
    list->erase(std::remove_if(list->begin(), list->end(), [](const CRPObjectRef& r) { return r.Get() == nullptr; }),
                list->end());
  // Zones that take every event, in list order.
  std::vector<CRPObjectRef> served;
  // A copy is iterated because handlers may add or remove zones.
  for (const CRPObjectRef& ref : std::vector<CRPObjectRef>(m_allEventZones)) {
    CRPObject* zone = ref.Get();
    if (zone == nullptr || zone->m_active == 0) continue;
    DeliverMouse(*zone, *zone);
    served.push_back(ref);
  }
  // The first zone of the z list that is hit (or that has the mouse). A
  // zone may have captured the mouse while it took the events above.
  CRPObject* captured = m_captured.Get();
  const bool capturedServed =
      !m_captured.IsNull() && std::find(served.begin(), served.end(), m_captured) != served.end();
  CRPObject* found = nullptr;
  for (const CRPObjectRef& ref : std::vector<CRPObjectRef>(m_zZones)) {
    CRPObject* zone = ref.Get();
    auto* mouseZone = dynamic_cast<IRPZone*>(zone);
    if (zone == nullptr || mouseZone == nullptr) continue;
    // The capture holder is taken even when it is inactive or not hit, unless an earlier zone in
    // the list is hit first.
    if ((zone->m_active != 0 && mouseZone->HitTest(m_mouseX, m_mouseY)) || zone == captured) {
      found = zone;
      break;
    }
  }
  if (found != nullptr) {
    const CRPObjectRef foundRef(found);
    // The object that has captured the mouse follows it even over another
    // zone, once: a captured object of the all-events list has had the
    // events already.
    if (captured != nullptr && captured != found && !capturedServed) DeliverMouse(*captured, *captured);
    // The found zone is read again, since delivery to the capture holder may have deleted it.
    if (CRPObject* zone = foundRef.Get()) DeliverMouse(*zone, *zone);
  }
  // The events have reached their zones: one click runs one action.
  m_mouseMoved = m_buttonDown = m_buttonUp = false;
}

void CRPSystem::Update() {
  CScriptManager* manager = CScriptManager::Current();
  // While a final action is pending, and below while the program is deactivated, the flags stay
  // set and nothing is delivered.
  if (manager != nullptr && manager->FinalAction() != -1) return;
  if (m_inputDisabled) return;
  CVarEntry* control = LookupEntry("UserControl", nullptr);
  // A missing UserControl variable counts as 1, so input passes.
  m_userControl = control != nullptr ? control->Value().AsInt() : 1;
  if (m_userControl == 0) {
    // Input while the script has it switched off is dropped, not delivered later.
    ClearFlags();
    return;
  }
  if (m_mouseMoved || m_buttonDown || m_buttonUp) DispatchMouse();
  // The flags are bound by reference, so clearing key.flag clears the member itself.
  const struct {
    bool& flag;
    int32_t id;
    uint8_t value;
  } keys[] = {{m_keyDown, kMsgKeyDown, m_virtualKey},
              {m_keyUp, kMsgKeyUp, m_virtualKey},
              {m_character, kMsgCharacter, m_char},
              {m_deadCharacter, kMsgDeadCharacter, m_char}};
  for (const auto& key : keys) {
    if (!key.flag) continue;
    // The key or character is the first parameter, and the raw key data, cast to a signed integer,
    // is the second.
    SendMsg(key.id, kIdSystem, nullptr, kReceiverEverybody, CReceiverGroup::EveryGroup(), false, RPValue(key.value),
            RPValue(static_cast<int32_t>(m_keyData)));
    key.flag = false;
  }
}
