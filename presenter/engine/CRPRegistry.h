// The program's object registries and its message queue: the all-objects,
// active, inactive and update lists, the global id table, the kind table, the
// group definitions, and the queue that is delivered once per tick.
//
// One registry is current at a time (the program makes one at start-up; tests
// make one per fixture). Deleting an object takes it out of every registry.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "CMessageRecord.h"
#include "CObjectList.h"
#include "CPointerArray.h"

class CGroupDefinition;
class CRPInstancGrp;
class CRPObject;
class IRPScriptServices;

class CRPRegistry {
 public:
  // Becomes the current registry until it is destroyed.
  CRPRegistry();
  // Frees the object lists: every unlocked object still on the all-objects
  // list is deleted; locked ones are left to their owners.
  ~CRPRegistry();
  CRPRegistry(const CRPRegistry&) = delete;
  CRPRegistry& operator=(const CRPRegistry&) = delete;

  static CRPRegistry* Current();

  CObjectList& AllObjects() { return m_allObjects; }
  CObjectList& ActiveList() { return m_activeList; }
  CObjectList& InactiveList() { return m_inactiveList; }
  CObjectList& UpdateList() { return m_updateList; }

  // Files a top-level object: all-objects list, active or inactive list by
  // its active flag, global id table at its id, and its kind's list.
  void RegisterTopLevel(CRPObject* object);
  // Files a group member: the group's member table at its id, all-objects
  // list, active or inactive list, and its kind's list.
  void RegisterMember(CRPObject* object, CRPInstancGrp* group);
  void AddToActiveOrInactive(CRPObject* object);

  // Global id table.
  void SetGlobalId(int16_t id, CRPObject* object);
  // The object with that id in the group's member table, or in the global
  // table for a null group; null for a negative id or one outside the table.
  CRPObject* GetObjectById(int16_t id, CRPInstancGrp* group) const;
  int32_t GetGlobalTableSize() const { return m_globalIds.GetSize(); }
  // The object with that id and group among all objects, or null. A member
  // that outlived its group is not found at the top level.
  CRPObject* FindObject(int16_t id, const CRPInstancGrp* group) const;

  // Kind table: the script-created objects of each kind, in creation order.
  void AddToKindList(CRPObject* object);
  const CObjectList* KindList(uint16_t kind) const;

  void AddToUpdateList(CRPObject* object);
  void RemoveFromUpdateList(CRPObject* object);
  // Calls Update of every object on the update list, in list order. Objects
  // deleted or taken off the list meanwhile are skipped.
  void UpdateObjects();
  // How long from `now` nothing is due: 0 while messages wait to be
  // delivered, else the least MsUntilDue of the objects on the update list
  // (CRPObject::kNeverDue when none has anything to do).
  uint32_t MsUntilDue(uint32_t now) const;

  // Group definitions read from the script.
  void AddGroupDefinition(std::shared_ptr<CGroupDefinition> definition);
  CGroupDefinition* FindGroupDefinition(int32_t number) const;
  const std::vector<std::shared_ptr<CGroupDefinition>>& GroupDefinitions() const { return m_definitions; }
  void RemoveGroupDefinition(int32_t number);
  // SHIELDGROUP: a definition not yet shielded is marked and every instance
  // shielded. UNSHIELDGROUP: a shielded one is unmarked and every instance
  // unshielded.
  void ShieldGroupDefinition(int32_t number);
  void UnshieldGroupDefinition(int32_t number);
  // DELETEALLGROUPS: every definition that is not shielded leaves the list;
  // the others keep their order. A definition that live instances still use
  // stays alive for them (they hold it), it can no longer be found by number.
  void DeleteUnshieldedGroupDefinitions();

  // The message queue. A record queued now is delivered at the next delivery.
  void QueueMsg(std::unique_ptr<CMessageRecord> record);
  // The tick's delivery: detaches the whole queue, then resolves and delivers
  // each record in order. Records queued meanwhile wait for the next call.
  void DeliverQueuedMessages();
  // Delivers what is left of the batch being delivered (for a receiver that
  // must flush the queue); the outer delivery then finds the batch empty.
  void DeliverRestOfBatch();
  // Removes from the queue and from the rest of the batch every record the
  // predicate accepts; returns how many.
  size_t RemoveQueuedMessages(const std::function<bool(const CMessageRecord&)>& predicate);
  size_t QueuedCount() const { return m_queue.size(); }
  size_t BatchCount() const { return m_batch.size(); }
  // How many records were ever queued (delivered or not).
  uint64_t QueuedTotal() const { return m_queuedTotal; }
  void ClearQueue();

  // The tick time in milliseconds: the time base of timers and waits.
  uint32_t GetTickTime() const { return m_tickTime; }
  void SetTickTime(uint32_t ms) { m_tickTime = ms; }

  // The variables and expressions the object model reads through.
  void SetScriptServices(IRPScriptServices* services) { m_services = services; }
  IRPScriptServices* GetScriptServices() const { return m_services; }

  // Called by an object's destructor: takes it out of every list and table.
  void ForgetObject(CRPObject* object);

 private:
  CObjectList m_allObjects;
  CObjectList m_activeList;
  CObjectList m_inactiveList;
  CObjectList m_updateList;
  CPointerArray<CRPObject> m_globalIds;
  std::map<uint16_t, CObjectList> m_kindLists;
  std::vector<std::shared_ptr<CGroupDefinition>> m_definitions;
  std::deque<std::unique_ptr<CMessageRecord>> m_queue;
  std::deque<std::unique_ptr<CMessageRecord>> m_batch;
  uint64_t m_queuedTotal = 0;
  uint32_t m_tickTime = 0;
  IRPScriptServices* m_services = nullptr;
  CRPRegistry* m_previous = nullptr;
};
