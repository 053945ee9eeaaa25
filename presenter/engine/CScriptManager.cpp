// The script manager as an object: construction, the commands it handles,
// the removal of runs, object kills and the queue flush. The executor itself
// (runs, statements, waits) is in CScriptManagerRun.cpp.
#include "CScriptManager.h"

#include <algorithm>

#include "CGenArray.h"
#include "CRPErrorManager.h"
#include "CRPInstancGrp.h"
#include "CRPRegistry.h"
#include "GroupPaths.h"
#include "StringTable.h"

CRPInstancGrp* CRunNode::Group() const {
  CRPObject* object = contextGroup.Get();
  return object != nullptr ? object->AsGroup() : nullptr;
}

CScriptManager::CScriptManager() {
  m_kind = kKindScriptManager;
  m_id = kIdScriptManager;
  m_locked = true;
  m_active = m_savedActive = 1;
  ResetActions();
}

CScriptManager::~CScriptManager() {
  for (const auto& node : m_running) node->dead = true;
  m_running.clear();
  m_waitList.clear();
  m_newWaits.clear();
  m_pass.clear();
  m_callStack.clear();
}

CScriptManager* CScriptManager::Current() {
  CRPRegistry* registry = CRPRegistry::Current();
  CRPObject* object = registry != nullptr ? registry->GetObjectById(kIdScriptManager, nullptr) : nullptr;
  return object != nullptr && object->m_kind == kKindScriptManager ? dynamic_cast<CScriptManager*>(object)
                                                                    : nullptr;
}

void CScriptManager::ResetActions() {
  m_actions.Clear();
  auto start = std::make_shared<CAction>(0);
  start->Append(MakeActivateStatement(kIdInterpreter, kIdScriptManager));
  m_actions.Append(std::move(start));
}

std::shared_ptr<CAction> CScriptManager::FindAction(int32_t number, CRPInstancGrp* group) const {
  if (number < kFirstGroupAction) return m_actions.Find(number);
  CGroupDefinition* definition = group != nullptr ? group->GetDefinition() : nullptr;
  return definition != nullptr ? definition->m_actions.Find(number) : nullptr;
}

void CScriptManager::Quit(bool post) { CRPErrorManager::Quit(post); }

// ---- Removing runs -----------------------------------------------------------------

void CScriptManager::ReleaseBlockCounter(CRunNode& node) {
  // A run that ends, or is removed, is done with the request that started it.
  if (node.blockCounter && *node.blockCounter > 0) --*node.blockCounter;
  node.blockCounter.reset();
}

void CScriptManager::RemoveRun(const std::shared_ptr<CRunNode>& node) {
  if (!node) return;
  if (!node->dead) ReleaseBlockCounter(*node);
  node->dead = true;
  m_running.erase(std::remove(m_running.begin(), m_running.end(), node), m_running.end());
  for (auto* list : {&m_waitList, &m_newWaits, &m_pass})
    for (const auto& record : *list)
      if (record->run == node) record->removed = true;
  // The update's own list is only marked: it is being walked.
  for (auto* list : {&m_waitList, &m_newWaits})
    list->erase(std::remove_if(list->begin(), list->end(), [](const auto& r) { return r->removed; }),
                list->end());
}

void CScriptManager::RemoveRunsIf(const std::function<bool(const CRunNode&)>& predicate) {
  std::vector<std::shared_ptr<CRunNode>> doomed;
  for (const auto& node : m_running)
    if (predicate(*node)) doomed.push_back(node);
  for (const auto* list : {&m_waitList, &m_newWaits, &m_pass})
    for (const auto& record : *list)
      if (!record->removed && predicate(*record->run)) doomed.push_back(record->run);
  for (const auto& node : doomed) RemoveRun(node);
}

void CScriptManager::ClearFinalAction() {
  m_finalAction = -1;
  m_pruning = true;
}

void CScriptManager::DropWaitingStatements() {
  std::vector<std::shared_ptr<CWaitRecord>> records;
  for (auto* list : {&m_waitList, &m_newWaits, &m_pass})
    for (const auto& record : *list)
      if (!record->removed) records.push_back(record);
  m_waitList.clear();
  m_newWaits.clear();
  for (const auto& record : records) {
    record->removed = true;
    RemoveRun(record->run);
    // Its callers wait for a run that will never end.
    for (const auto& caller : record->callStack) RemoveRun(caller);
  }
}

void CScriptManager::DropAllRuns() {
  DropWaitingStatements();
  RemoveRunsIf([](const CRunNode&) { return true; });
  m_callStack.clear();
}

void CScriptManager::ForgetCallsOf(const CRPInstancGrp* group) {
  const CRPObjectRef ref(group);
  m_callStack.erase(std::remove_if(m_callStack.begin(), m_callStack.end(),
                                   [&](const auto& node) { return node && node->contextGroup == ref; }),
                    m_callStack.end());
}

// ---- Kills and the flush -------------------------------------------------------------

void CScriptManager::KillObject(int16_t id, CRPInstancGrp* group) {
  CRPRegistry* registry = CRPRegistry::Current();
  KillObject(registry != nullptr ? registry->FindObject(id, group) : nullptr);
}

void CScriptManager::KillObject(CRPObject* object) {
  CRPRegistry* registry = CRPRegistry::Current();
  if (registry == nullptr || object == nullptr || object->m_locked || object->m_shielded) return;
  const int16_t id = object->m_id;
  CRPInstancGrp* group = object->m_group;
  const CRPObjectRef self(object);
  const CRPObjectRef groupRef(group);

  // The runs that act for the object: its own actions, and those of a group
  // instance run for the group itself (context id 0). The final action stays.
  auto actsFor = [&](const CRunNode& node) {
    if (node.final) return false;
    if (node.contextId == 0 && node.contextGroup == self) return true;
    return node.contextId == id && node.contextGroup == groupRef;
  };
  std::vector<std::shared_ptr<CWaitRecord>> stopped;
  for (const auto* list : {&m_waitList, &m_newWaits, &m_pass})
    for (const auto& record : *list)
      if (!record->removed && !record->run->dead && actsFor(*record->run)) stopped.push_back(record);
  for (const auto& record : stopped) {
    // The receiver of what the run waits for stops working on it.
    SendMsg(kMsgStop, kIdScriptManager, nullptr, record->receiverId, record->receiverGroup, false, RPValue(id),
            RPValue::MakeObject(group));
    record->removed = true;
  }
  RemoveRunsIf(actsFor);

  registry->RemoveQueuedMessages([&](const CMessageRecord& r) {
    const bool fromObject = r.m_senderId == id && r.m_senderGroup == groupRef;
    // An object without a name (id -1) is no receiver by id: -1 names every
    // object of the receiver group, whose other members still get it.
    const bool toObject = id >= 0 && r.m_receiverId == id &&
                          (group != nullptr ? r.m_receiverGroup.Refers(group)
                                            : r.m_receiverGroup.GetKind() == CReceiverGroup::Kind::TopLevel);
    return fromObject || toObject || r.m_senderGroup == self || r.m_receiverGroup.Refers(object);
  });

  // A group takes every member it holds with it, those without a name (no
  // slot in its table) too; a locked or shielded one outlives it, detached.
  if (CRPInstancGrp* instance = object->AsGroup())
    for (const CRPObjectRef& ref : instance->Members())
      if (self.Get() != nullptr) KillObject(ref.Get());
  delete self.Get();
}

void CScriptManager::RunTick() {
  if (m_tick) {
    m_tick();
    return;
  }
  if (CRPRegistry* registry = CRPRegistry::Current()) {
    registry->DeliverQueuedMessages();
    registry->UpdateObjects();
  }
}

void CScriptManager::Flush() {
  CRPRegistry* registry = CRPRegistry::Current();
  // A flush inside a flush leaves the delivery to the outer one.
  if (registry == nullptr || m_flushing) return;
  m_flushing = true;
  registry->DeliverRestOfBatch();
  for (int32_t ticks = 0; registry->QueuedCount() > 0 && !CRPErrorManager::IsQuitting(); ++ticks) {
    if (ticks == kMaxFlushTicks) {
      // Objects that keep sending would make this loop run for ever.
      CRPErrorManager::ShowMessage(kMbOk | kMbIconExclamation, kStrPlain, kStrErreur,
                                   {"Flush: the message queue does not empty"});
      break;
    }
    RunTick();
  }
  m_flushing = false;
}

// ---- Messages ------------------------------------------------------------------------

namespace {
// The group a KILL or FLUSH parameter names: a group reference, 0 for the top
// level, a path text. False for the not-found value (-1) or a deleted group.
bool DecodeGroup(const RPValue& value, CRPInstancGrp*& group) {
  group = nullptr;
  if (value.IsObject()) {
    CRPObject* object = value.AsObject();
    group = object != nullptr ? object->AsGroup() : nullptr;
    return group != nullptr;
  }
  if (const std::string* path = value.AsText()) return ResolveGroupPath(*path, group);
  return value.IsInt() && value.AsInt() == 0;
}
}  // namespace

void CScriptManager::HandleKill(const CMessageRecord& msg) {
  CRPInstancGrp* group = nullptr;
  if (!DecodeGroup(msg.m_param2, group)) return;
  KillObject(static_cast<int16_t>(msg.GetLong1(0, msg.GetSenderGroup())), group);
}

void CScriptManager::HandleKillAllObjects() {
  CRPRegistry* registry = CRPRegistry::Current();
  for (int32_t i = 0; registry != nullptr && i < registry->GetGlobalTableSize() && i <= INT16_MAX; ++i) {
    CRPObject* object = registry->GetObjectById(static_cast<int16_t>(i), nullptr);
    if (object != nullptr && !object->m_locked && !object->m_shielded) KillObject(static_cast<int16_t>(i), nullptr);
  }
}

void CScriptManager::HandleFlush(const CMessageRecord& msg) {
  CRPInstancGrp* group = nullptr;
  if (!DecodeGroup(msg.m_param2, group)) return;
  CRPRegistry* registry = CRPRegistry::Current();
  const auto id = static_cast<int16_t>(msg.GetLong1(0, msg.GetSenderGroup()));
  CRPObject* object = registry != nullptr ? registry->FindObject(id, group) : nullptr;
  if (object == nullptr) {
    RemoveRunsIf([](const CRunNode& node) { return !node.final; });
    return;
  }
  RemoveRunsIf([object](const CRunNode& node) {
    if (node.final) return false;
    CRPInstancGrp* context = node.Group();
    if (context == object) return true;
    return node.contextId == 0 && context != nullptr && context->GetFather() == object;
  });
}

void CScriptManager::HandleStopAction(const CMessageRecord& msg) {
  CRPInstancGrp* senderGroup = msg.GetSenderGroup();
  const int32_t number = msg.GetLong1(0, senderGroup);
  if (!FindAction(number, senderGroup)) return;
  const CRPObjectRef groupRef(senderGroup);
  RemoveRunsIf([&](const CRunNode& node) { return node.action == number && node.contextGroup == groupRef; });
}

void CScriptManager::HandleGroupShield(const CMessageRecord& msg, bool shield) {
  CRPRegistry* registry = CRPRegistry::Current();
  if (registry == nullptr) return;
  const int32_t number = msg.GetLong1(0, msg.GetSenderGroup());
  if (shield) registry->ShieldGroupDefinition(number);
  else registry->UnshieldGroupDefinition(number);
}

void CScriptManager::ReceiveMessage(const CMessageRecord& msg) {
  CRPRegistry* registry = CRPRegistry::Current();
  switch (msg.m_id) {
    case kMsgRunAction:
      StartAction(msg.GetLong1(0, msg.GetSenderGroup()), msg.m_senderId, msg.GetSenderGroup(),
                  msg.m_blocking ? msg.m_waitCounter : nullptr);
      break;
    case kMsgKill:
    case kMsgKillUnnamed:
      HandleKill(msg);
      break;
    case kMsgKillAllObjects:
      HandleKillAllObjects();
      break;
    case kMsgDeleteAllGroups:
      if (registry != nullptr) registry->DeleteUnshieldedGroupDefinitions();
      break;
    case kMsgDeleteAllActions:
      ResetActions();
      break;
    case kMsgFlush:
      HandleFlush(msg);
      break;
    case kMsgStopAction:
      HandleStopAction(msg);
      break;
    case kMsgShieldGroup:
    case kMsgUnshieldGroup:
      HandleGroupShield(msg, msg.m_id == kMsgShieldGroup);
      break;
    case kMsgExit:
      Quit(true);
      break;
    case kMsgDisableInitOnCall:
      CRPInstancGrp::DefaultInitOnCall() = 0;
      break;
    case kMsgDisableWait:
      m_updateWaits = false;
      break;
    case kMsgStrictVarName:
      CGenArray::SetStrictNames(true);
      break;
    default:
      break;
  }
  if (m_commands != nullptr) m_commands->HandleCommand(*this, msg);
}
