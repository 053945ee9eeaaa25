/*
 * Keeps one project's object bookkeeping and message traffic: each registered object goes into the
 * all-objects list, one of the active and inactive lists, a list for its kind, and either the
 * global id table or its group's member table. Registries nest: construction makes the new one
 * current and destruction restores the one before, and the program-wide functions act on the
 * current one. Messages are queued, moved into a batch at delivery, and each record's receivers
 * are resolved only when it is delivered. The update list drives the per-tick Update calls and the
 * sleep computation.
 */
#include "CRPRegistry.h"

#include <algorithm>

#include "CRPInstancGrp.h"
#include "CRPObject.h"
#include "RPIds.h"

namespace {
CRPRegistry* g_currentRegistry = nullptr;
}

// The registry that was current before is remembered and restored by the destructor.
CRPRegistry::CRPRegistry() : m_previous(g_currentRegistry) {
  g_currentRegistry = this;
  // The system objects' ids lie at the top of the id range and are
  // registered one after another: the table is made that large at once
  // instead of growing (and copying 128 KB) for each of them.
  m_globalIds.Reserve(int32_t{kIdDisplay} + 1);
}

CRPRegistry::~CRPRegistry() {
  // The queue goes first so that no record outlives the objects it names.
  ClearQueue();
  // Deletion walks a snapshot of weak references, so the lists can change while objects are
  // deleted; locked objects are not deleted here.
  for (const CRPObjectRef& ref : m_allObjects.Snapshot()) {
    CRPObject* object = ref.Get();
    if (object != nullptr && !object->m_locked) delete object;
  }
  m_allObjects.Clear();
  m_activeList.Clear();
  m_inactiveList.Clear();
  m_updateList.Clear();
  m_globalIds.RemoveAll();
  m_kindLists.clear();
  m_definitions.clear();
  // The previous registry is restored only when this one is still the current one.
  if (g_currentRegistry == this) g_currentRegistry = m_previous;
}

CRPRegistry* CRPRegistry::Current() { return g_currentRegistry; }

void CRPRegistry::AddToActiveOrInactive(CRPObject* object) {
  if (object == nullptr) return;
  // Removing from the opposite list first keeps an object in only one of the two when its active
  // flag has changed and it is placed again.
  if (object->m_active != 0) {
    m_inactiveList.Remove(object);
    m_activeList.Append(object);
  } else {
    m_activeList.Remove(object);
    m_inactiveList.Append(object);
  }
}

void CRPRegistry::RegisterTopLevel(CRPObject* object) {
  if (object == nullptr) return;
  m_allObjects.Append(object);
  AddToActiveOrInactive(object);
  // Only top-level objects take a global id, and a negative id is not entered.
  SetGlobalId(object->m_id, object);
  AddToKindList(object);
}

void CRPRegistry::RegisterMember(CRPObject* object, CRPInstancGrp* group) {
  if (object == nullptr) return;
  // Members are found through their group's table and never take a slot in the global id table.
  if (group != nullptr) group->SetMember(object->m_id, object);
  m_allObjects.Append(object);
  AddToActiveOrInactive(object);
  AddToKindList(object);
}

void CRPRegistry::SetGlobalId(int16_t id, CRPObject* object) {
  if (id < 0) return;
  m_globalIds.SetAt(id, object);
}

CRPObject* CRPRegistry::GetObjectById(int16_t id, CRPInstancGrp* group) const {
  if (id < 0) return nullptr;
  // With a group the look-up uses that group's member table only; top-level objects are not
  // searched as a fallback.
  return group != nullptr ? group->GetMember(id) : m_globalIds.GetAt(id);
}

CRPObject* CRPRegistry::FindObject(int16_t id, const CRPInstancGrp* group) const {
  // Unlike GetObjectById this scans every object, matching id and owning group exactly; detached
  // members are skipped, so a null group finds only real top-level objects.
  for (CRPObject* object : m_allObjects.Items())
    if (object->m_id == id && object->m_group == group && !object->m_detached) return object;
  return nullptr;
}

void CRPRegistry::AddToKindList(CRPObject* object) {
  if (object != nullptr) m_kindLists[object->m_kind].Append(object);
}

const CObjectList* CRPRegistry::KindList(uint16_t kind) const {
  auto it = m_kindLists.find(kind);
  return it == m_kindLists.end() ? nullptr : &it->second;
}

void CRPRegistry::AddToUpdateList(CRPObject* object) {
  if (object == nullptr) return;
  m_updateList.Append(object);
  object->m_onUpdateList = true;
}

void CRPRegistry::RemoveFromUpdateList(CRPObject* object) {
  if (object == nullptr) return;
  m_updateList.Remove(object);
  object->m_onUpdateList = false;
}

void CRPRegistry::UpdateObjects() {
  for (const CRPObjectRef& ref : m_updateList.Snapshot()) {
    CRPObject* object = ref.Get();
    // Walking a snapshot and rechecking Contains means an object that an earlier Update in this
    // tick removed or deleted is skipped, while one added during the tick first runs at the next.
    if (object != nullptr && m_updateList.Contains(object)) object->Update();
  }
}

uint32_t CRPRegistry::MsUntilDue(uint32_t now) const {
  // Queued or undelivered messages make the registry due at once. Otherwise the soonest object
  // wins: an empty update list yields kNeverDue, and the scan stops at the first 0.
  if (!m_queue.empty() || !m_batch.empty()) return 0;
  uint32_t due = CRPObject::kNeverDue;
  for (const CRPObject* object : m_updateList.Items()) {
    due = std::min(due, object->MsUntilDue(now));
    if (due == 0) break;
  }
  return due;
}

void CRPRegistry::AddGroupDefinition(std::shared_ptr<CGroupDefinition> definition) {
  if (definition) m_definitions.push_back(std::move(definition));
}

CGroupDefinition* CRPRegistry::FindGroupDefinition(int32_t number) const {
  for (const auto& definition : m_definitions)
    if (definition->GetNumber() == number) return definition.get();
  return nullptr;
}

void CRPRegistry::RemoveGroupDefinition(int32_t number) {
  m_definitions.erase(std::remove_if(m_definitions.begin(), m_definitions.end(),
                                     [number](const auto& d) { return d->GetNumber() == number; }),
                      m_definitions.end());
}

void CRPRegistry::ShieldGroupDefinition(int32_t number) {
  CGroupDefinition* definition = FindGroupDefinition(number);
  // The flag makes shielding idempotent: a definition already shielded is not walked again.
  if (definition == nullptr || definition->m_shielded) return;
  definition->m_shielded = true;
  // Instances are walked from a copy, so the loop is unaffected if shielding changes the
  // definition's instance list.
  for (CRPInstancGrp* instance : std::vector<CRPInstancGrp*>(definition->Instances())) instance->Shield();
}

void CRPRegistry::UnshieldGroupDefinition(int32_t number) {
  CGroupDefinition* definition = FindGroupDefinition(number);
  if (definition == nullptr || !definition->m_shielded) return;
  definition->m_shielded = false;
  for (CRPInstancGrp* instance : std::vector<CRPInstancGrp*>(definition->Instances())) instance->Unshield();
}

void CRPRegistry::DeleteUnshieldedGroupDefinitions() {
  m_definitions.erase(std::remove_if(m_definitions.begin(), m_definitions.end(),
                                     [](const auto& d) { return !d->m_shielded; }),
                      m_definitions.end());
}

void CRPRegistry::QueueMsg(std::unique_ptr<CMessageRecord> record) {
  if (!record) return;
  m_queue.push_back(std::move(record));
  // The total counts every record ever queued and is not lowered when records are removed or
  // delivered.
  ++m_queuedTotal;
}

void CRPRegistry::DeliverQueuedMessages() {
  // Detach the whole queue: whatever is sent while this batch is delivered
  // waits for the next delivery.
  for (auto& record : m_queue) m_batch.push_back(std::move(record));
  m_queue.clear();
  // Appending keeps any records still in the batch ahead of the newly detached ones.
  DeliverRestOfBatch();
}

void CRPRegistry::DeliverRestOfBatch() {
  while (!m_batch.empty()) {
    // The record leaves the batch before delivery, so a nested delivery or a removal of queued
    // messages started by a receiver cannot deliver or delete it again.
    std::unique_ptr<CMessageRecord> current = std::move(m_batch.front());
    m_batch.pop_front();
    // Receivers are resolved against the registry as it stands at delivery, not as it stood when
    // the record was sent.
    current->ResolveReceivers(*this);
    // Receivers are reached through weak references, so one that a previous
    // receiver deleted is skipped.
    const std::vector<CRPObjectRef> receivers = current->m_receivers;
    for (const CRPObjectRef& ref : receivers)
      if (CRPObject* receiver = ref.Get()) receiver->ReceiveMessage(*current);
  }
}

size_t CRPRegistry::RemoveQueuedMessages(const std::function<bool(const CMessageRecord&)>& predicate) {
  size_t removed = 0;
  // Both the waiting queue and the batch being delivered are filtered, and the count covers both.
  for (auto* queue : {&m_queue, &m_batch}) {
    auto end = std::remove_if(queue->begin(), queue->end(),
                              [&](const std::unique_ptr<CMessageRecord>& r) { return predicate(*r); });
    removed += static_cast<size_t>(queue->end() - end);
    queue->erase(end, queue->end());
  }
  return removed;
}

void CRPRegistry::ClearQueue() {
  m_queue.clear();
  m_batch.clear();
}

void CRPRegistry::ForgetObject(CRPObject* object) {
  m_allObjects.Remove(object);
  m_activeList.Remove(object);
  m_inactiveList.Remove(object);
  m_updateList.Remove(object);
  for (auto& [kind, list] : m_kindLists) list.Remove(object);
  // The global slot is cleared only while it still holds this object, so an object that has since
  // taken the id keeps it; group member tables are not touched here.
  if (object->m_id >= 0 && m_globalIds.GetAt(object->m_id) == object) m_globalIds.SetAt(object->m_id, nullptr);
}
