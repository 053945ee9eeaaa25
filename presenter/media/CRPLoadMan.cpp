/*
 * Queues objects that ask to load their files and loads them in one batch per tick, or loads each
 * at once while a message has put it in immediate mode; UpdateLoadManager finds the instance in
 * the current registry and runs that batch.
 */
#include "CRPLoadMan.h"

#include <algorithm>

#include "CFileSystem.h"
#include "CRPRegistry.h"

namespace {
CObjectInit LoadManInit(int16_t id) {
  CObjectInit init;
  init.id = id;
  init.left = init.top = init.right = init.bottom = 0;
  return init;
}
}  // namespace

CRPLoadMan::CRPLoadMan(int16_t id) : CRPObject(LoadManInit(id)) {
  m_kind = kKindLoadMan;
  m_locked = true;
}

CRPLoadMan::~CRPLoadMan() = default;

void CRPLoadMan::Request(CRPObject* object) {
  if (object == nullptr) return;
  if (m_immediate) {
    object->Load();
    return;
  }
  const CRPObjectRef ref = object->Ref();
  // The linear search keeps each reference once, so an object that asks three times before Update
  // still loads once.
  if (std::find(m_pending.begin(), m_pending.end(), ref) == m_pending.end()) m_pending.push_back(ref);
}

void CRPLoadMan::Update() {
  if (m_pending.empty() || m_busy) return;
  m_busy = true;
  std::vector<CRPObjectRef> pending;
  // Swapping empties m_pending before any load runs, so requests made during a load land in the
  // fresh queue.
  pending.swap(m_pending);

  std::vector<CLoadRecord> records;
  records.reserve(pending.size());
  for (const CRPObjectRef& ref : pending) {
    CRPObject* object = ref.Get();
    if (object == nullptr) continue;
    CLoadRecord record;
    if (const char* name = object->GetLoadName()) record.name = name;
    record.object = ref;
    records.push_back(std::move(record));
  }
  CFileSystem& fs = CurrentFileSystem();
  // A single record, or a pass-through file system, keeps request order.
  if (records.size() >= 2 && !fs.IsPassThrough()) fs.SortByOffset(records);
  // A load may delete another pending object: each is looked up again.
  for (const CLoadRecord& record : records)
    if (CRPObject* object = record.object.Get()) object->Load();
  m_busy = false;
}

void CRPLoadMan::ReceiveMessage(const CMessageRecord& msg) {
  if (msg.m_id == kMsgDisable) m_immediate = true;
  else if (msg.m_id == kMsgEnable) m_immediate = false;
}

void UpdateLoadManager() {
  CRPRegistry* registry = CRPRegistry::Current();
  CRPObject* object = registry ? registry->GetObjectById(kIdLoadMan, nullptr) : nullptr;
  if (auto* loadMan = dynamic_cast<CRPLoadMan*>(object)) loadMan->Update();
}
