/*
 * Base of all script objects: registers each object in the handle table, keeps its box, activity
 * with a saved state, status and lock and shield flags. It handles the standard messages, moving
 * an object between the registry's active and inactive lists as its activity changes. SendMsg and
 * QueueMsg hand records to the current registry, with a shared wait counter for blocking ones that
 * Block and Unblock raise and lower. The free functions forward to the current registry and do
 * nothing without one.
 */
#include "CRPObject.h"

#include "CRPInstancGrp.h"
#include "CRPRegistry.h"
#include "IRPScriptServices.h"
#include "RPNumbers.h"
#include "win/handles.h"

namespace {
// Script objects are named in the project's handle table under their own tag:
// references kept in values, records and other objects go through it, so a
// deleted object is never reached through a stale pointer.
constexpr uint32_t kRPObjectHandleType = 0x52504F42;  // "RPOB"
}  // namespace

// The handle lives as long as the object: registered here, released in the destructor.
CRPObject::CRPObject() : m_handle(ZwinHandleRegister(this, kRPObjectHandleType)) {}

CRPObject::CRPObject(const CObjectInit& init)
    : m_id(init.id),
      m_group(init.group),
      m_active(init.active),
      m_savedActive(init.active),
      m_left(init.left),
      m_top(init.top),
      m_right(init.right),
      m_bottom(init.bottom),
      m_status(init.status),
      m_handle(ZwinHandleRegister(this, kRPObjectHandleType)) {}

CRPObject::~CRPObject() {
  // The object leaves its group and the registry before its handle is released, after which
  // FromHandle no longer finds it.
  if (m_group != nullptr) m_group->RemoveMember(this);
  if (CRPRegistry* registry = CRPRegistry::Current()) registry->ForgetObject(this);
  if (m_handle != 0) ZwinHandleRelease(m_handle, kRPObjectHandleType);
}

CRPObject* CRPObject::FromHandle(uint32_t handle) {
  // Handle 0 gives null without a lookup.
  return handle == 0 ? nullptr : static_cast<CRPObject*>(ZwinHandleLookup(handle, kRPObjectHandleType));
}

// The kind check comes first, and the dynamic_cast confirms the type.
CRPInstancGrp* CRPObject::AsGroup() { return IsGroup() ? dynamic_cast<CRPInstancGrp*>(this) : nullptr; }

CRPInstancGrp* CRPObject::VariableContext() {
  CRPInstancGrp* self = AsGroup();
  // A group is its own variable context; any other object uses its group, which is null at top
  // level.
  return self != nullptr ? self : m_group;
}

void CRPObject::Init(int32_t flag) {
  // Only flag 0 records the saved state; other flags leave it as it was.
  if (flag == 0) m_savedActive = m_active;
}

void CRPObject::Deactivate() {
  // Both states are cleared, so a later Restore does not bring the object back, unlike SaveAndIce.
  m_active = m_savedActive = 0;
  if (CRPRegistry* registry = CRPRegistry::Current()) {
    registry->ActiveList().Remove(this);
    registry->InactiveList().Append(this);
  }
}

void CRPObject::Activate() {
  bool wasActive = m_active != 0;
  m_active = m_savedActive = 1;
  CRPRegistry* registry = CRPRegistry::Current();
  // The lists change only when the object actually turns active.
  if (!wasActive && registry != nullptr) {
    registry->ActiveList().Append(this);
    registry->InactiveList().Remove(this);
  }
}

void CRPObject::SaveAndIce() {
  // Example: active 1 gives saved 1, active 0, and Restore brings back 1. Icing twice saves 0 the
  // second time, so Restore then leaves the object inactive.
  m_savedActive = m_active;
  m_active = 0;
  if (CRPRegistry* registry = CRPRegistry::Current()) {
    registry->ActiveList().Remove(this);
    registry->InactiveList().Append(this);
  }
}

void CRPObject::Restore() {
  bool wasActive = m_active != 0;
  m_active = m_savedActive;
  CRPRegistry* registry = CRPRegistry::Current();
  // The lists change only on a change from inactive to active.
  if (!wasActive && m_active != 0 && registry != nullptr) {
    registry->ActiveList().Append(this);
    registry->InactiveList().Remove(this);
  }
}

void CRPObject::Shield() { m_shielded = true; }

void CRPObject::Unshield() { m_shielded = false; }

void CRPObject::MoveTo(int32_t x, int32_t y) {
  // Width and height are kept. Example: left 10, right 50, MoveTo(100, y) gives right 140; the
  // sums saturate instead of wrapping.
  const int32_t width = SaturatingSub(m_right, m_left);
  const int32_t height = SaturatingSub(m_bottom, m_top);
  m_left = x;
  m_top = y;
  m_right = SaturatingAdd(x, width);
  m_bottom = SaturatingAdd(y, height);
}

void CRPObject::ReceiveMessage(const CMessageRecord& msg) {
  IRPScriptServices* services = CRPRegistry::Current() ? CRPRegistry::Current()->GetScriptServices() : nullptr;
  CRPInstancGrp* senderGroup = msg.GetSenderGroup();
  switch (msg.m_id) {
    case kMsgActivate:
      Activate();
      break;
    case kMsgDeactivate:
      Deactivate();
      break;
    case kMsgSaveAndIce:
      SaveAndIce();
      break;
    case kMsgRestore:
      Restore();
      break;
    case kMsgSwitchStatus:
      // Any nonzero status becomes 0, and 0 becomes 1.
      m_status = m_status == 0 ? 1 : 0;
      break;
    case kMsgSetPosition:
      // The coordinates are resolved in the object's group.
      MoveTo(msg.GetLong1(0, m_group), msg.GetLong2(0, m_group));
      break;
    case kMsgSetPosGroup: {
      // Relative to the object's group; an object without a group is placed
      // relative to the presentation area's origin.
      int32_t x = msg.GetLong1(0, senderGroup);
      int32_t y = msg.GetLong2(0, senderGroup);
      if (m_group != nullptr) {
        // Example: group at (100, 50) and message (10, 20) place the object at (110, 70).
        x = SaturatingAdd(x, m_group->m_left);
        y = SaturatingAdd(y, m_group->m_top);
      }
      MoveTo(x, y);
      break;
    }
    case kMsgSetVar: {
      // Resolved and assigned in the object's group, which is null for a top-level object.
      std::optional<std::string> name = msg.GetString1(0, m_group);
      std::optional<std::string> value = msg.GetString2(0, m_group);
      if (services != nullptr && name && value) services->AssignVariable(*name, *value, m_group);
      break;
    }
    case kMsgWidthInVar:
    case kMsgHeightInVar: {
      std::optional<std::string> name = msg.GetString1(0, senderGroup);
      // The size is written into a variable resolved in the sender's group.
      int32_t size = msg.m_id == kMsgWidthInVar ? SaturatingSub(m_right, m_left) : SaturatingSub(m_bottom, m_top);
      if (services != nullptr && name) services->SetValInt(*name, senderGroup, size);
      break;
    }
    case kMsgPosInVars: {
      std::optional<std::string> xName = msg.GetString1(0, senderGroup);
      std::optional<std::string> yName = msg.GetString2(0, senderGroup);
      // Each name is optional; a missing one leaves its variable untouched.
      if (services != nullptr && xName) services->SetValInt(*xName, senderGroup, m_left);
      if (services != nullptr && yName) services->SetValInt(*yName, senderGroup, m_top);
      break;
    }
    case kMsgSuicide:
      // The script manager kills the object at the next tick.
      SendMsg(kMsgKill, kIdScriptManager, nullptr, kIdScriptManager, CReceiverGroup::TopLevel(), false,
              RPValue(m_id), RPValue::MakeObject(m_group));
      break;
    case kMsgLock:
      // KillChilds and KillObject spare locked objects.
      m_locked = true;
      break;
    case kMsgUnlock:
      m_locked = false;
      break;
    case kMsgShield:
      Shield();
      break;
    case kMsgUnshield:
      Unshield();
      break;
    default:
      break;
  }
}

std::shared_ptr<int16_t> CRPObject::SendMsg(int32_t id, int16_t senderId, CRPInstancGrp* senderGroup,
                                            int16_t receiverId, CReceiverGroup receiverGroup,
                                            bool blocking, RPValue param1, RPValue param2) {
  auto record = std::make_unique<CMessageRecord>(id, senderId, senderGroup, receiverId, receiverGroup,
                                                 blocking, std::move(param1), std::move(param2));
  std::shared_ptr<int16_t> counter;
  if (blocking) {
    // A fresh counter starts at -1, meaning never raised. The caller gets it back to watch;
    // non-blocking sends return null.
    counter = std::make_shared<int16_t>(-1);
    record->m_waitCounter = counter;
  }
  QueueMsg(std::move(record));
  return counter;
}

void CRPObject::QueueMsg(std::unique_ptr<CMessageRecord> record) {
  // Without a registry the record is destroyed when the unique pointer goes out of scope.
  if (CRPRegistry* registry = CRPRegistry::Current()) registry->QueueMsg(std::move(record));
}

void CRPObject::Block(const CMessageRecord& msg) {
  // Only a blocking message that carries a counter blocks the object.
  if (!msg.m_blocking || !msg.m_waitCounter) return;
  m_waitCounter = msg.m_waitCounter;
  int16_t& count = *m_waitCounter;
  // The object shares the sender's counter: -1 becomes 1, otherwise it goes up by one.
  count = count == -1 ? 1 : static_cast<int16_t>(count + 1);
}

void CRPObject::Unblock() {
  if (!m_waitCounter) return;
  int16_t& count = *m_waitCounter;
  count = static_cast<int16_t>(count - 1);
  // At 0 this object drops its share; other holders still see the counter.
  if (count == 0) m_waitCounter.reset();
}

CRPObject* GetObjectById(int16_t id, CRPInstancGrp* group) {
  CRPRegistry* registry = CRPRegistry::Current();
  // Without a registry no object is found.
  return registry ? registry->GetObjectById(id, group) : nullptr;
}

void AddToUpdateList(CRPObject* object) {
  if (CRPRegistry* registry = CRPRegistry::Current()) registry->AddToUpdateList(object);
}

void RemoveFromUpdateList(CRPObject* object) {
  if (CRPRegistry* registry = CRPRegistry::Current()) registry->RemoveFromUpdateList(object);
}

void DeliverQueuedMessages() {
  if (CRPRegistry* registry = CRPRegistry::Current()) registry->DeliverQueuedMessages();
}
