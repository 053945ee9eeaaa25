/*
 * Keeps class records on three intrusive doubly linked lists. Records start on the pending list,
 * built by static constructors; InitClasses moves them to the registered list and hands those with
 * a class id to the object manager; InitClass moves a record to the initialised list, parents
 * first. CleanupClasses sends every record back to the pending list with its first create
 * function, so a later engine start repeats the cycle. The file also holds the interface-map
 * lookup behind QueryInterface, each record's instance list, and the observers told when a class
 * finishes initialising.
 */
#include "ZuvClass.h"

#include <cstring>
#include <unordered_map>

#include "IZuvmo.h"
#include "ZKernUnit.h"
#include "ZUnit.h"
#include "ZuvRefArray.h"

constinit ZuvClass* ZuvClass::c_pFirstClass = nullptr;
constinit ZuvClass* ZuvClass::c_pFirstRegisteredClass = nullptr;
constinit ZuvClass* ZuvClass::c_pFirstInitClass = nullptr;

// The meta record is its own parent, which IsKindOf treats as a root. It has no create function,
// so _CreateInstance on it returns null.
ZuvClass ZuvClass::c_class("ZuvClass", &ZuvClass::c_class, nullptr, &CLSID_ZuvClass, &g_ZKernUnit, 1,
                           kComponentCategoryMeta, nullptr);

namespace {

// The object manager reference that InitClasses takes and CleanupClasses
// gives back.
IZuvmo* c_pZuvmo = nullptr;

// Constant-initialised, so it is valid before any dynamic initialiser runs.
constinit ZuvRefArrayBase c_observers;

// The create function each record was built with, for the next engine start:
// a singleton's record switches to one that hands out its stored instance,
// which goes with the object manager that held it. Never destroyed, as
// records are destroyed after every other static.
std::unordered_map<const ZuvClass*, ZuvCreateFunc>& FirstCreators() {
  static auto* c_creators = new std::unordered_map<const ZuvClass*, ZuvCreateFunc>;
  return *c_creators;
}

}  // namespace

// --- Interface maps -------------------------------------------------------

void ZuvClearObjectBlock(void* block, size_t size) { std::memset(block, 0, size); }

// IUnknown always resolves through ZuvUnknownOffset; any other IID is tried against the entries in
// order until the entry whose kind is null.
HRESULT ZuvInternalQueryInterface(void* object, const _ZUV_INTMAP_ENTRY* map, REFIID iid,
                                  void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!object || !map) return E_NOINTERFACE;
  char* base = static_cast<char*>(object);
  if (IsEqualIID(iid, IID_IUnknown)) {
    auto* unknown = reinterpret_cast<IUnknown*>(base + ZuvUnknownOffset(map));
    unknown->AddRef();
    *out = unknown;
    return S_OK;
  }
  for (const _ZUV_INTMAP_ENTRY* entry = map; entry->kind; ++entry) {
    // An entry with no IID is tried for every request, as chain entries are.
    if (entry->piid && !IsEqualIID(*entry->piid, iid)) continue;
    // An offset entry's interface pointer is the object's address plus entry->data.
    if (entry->kind == ZuvOffsetEntryKind()) {
      auto* unknown = reinterpret_cast<IUnknown*>(base + entry->data);
      unknown->AddRef();
      *out = unknown;
      return S_OK;
    }
    HRESULT hr = entry->kind(object, iid, out, entry->data);
    // A function entry that answers S_OK wins. One tied to this IID that fails ends the search
    // with its error, while an entry with no IID that fails lets the search go on.
    if (hr == S_OK) return S_OK;
    if (entry->piid && FAILED(hr)) return hr;
  }
  return E_NOINTERFACE;
}

// Adds up the base offsets of leading chain entries until a map starts with an offset entry.
// Example: a chain at offset 8 leading to a map whose first entry has offset 16 gives 24. A map
// that starts with any other kind yields the chain offsets alone.
intptr_t ZuvUnknownOffset(const _ZUV_INTMAP_ENTRY* map) {
  intptr_t offset = 0;
  while (map && map[0].kind == &_ZUV_Chain) {
    const auto* chain = reinterpret_cast<const _ZUV_CHAINDATA*>(map[0].data);
    offset += chain->baseOffset;
    map = chain->getEntries();
  }
  return map && map[0].kind == ZuvOffsetEntryKind() ? offset + map[0].data : offset;
}

HRESULT _ZUV_Chain(void* object, REFIID iid, void** out, intptr_t data) {
  const auto* chain = reinterpret_cast<const _ZUV_CHAINDATA*>(data);
  return ZuvInternalQueryInterface(static_cast<char*>(object) + chain->baseOffset,
                                   chain->getEntries(), iid, out);
}

HRESULT _ZUV_NoInterface(void*, REFIID, void**, intptr_t) { return E_NOINTERFACE; }

// --- The record -----------------------------------------------------------

ZuvClass::ZuvClass(const char* name, ZuvClass* parent, ZuvCreateFunc create, const CLSID* clsid,
                   ZUnit* unit, uint32_t version, ComponentCategoryEnum category,
                   ZuvClassInitFunc init)
    : m_pName(name),
      m_version(version),
      m_pParent(parent),
      m_create(create),
      m_init(init),
      m_category(category),
      m_pClsid(clsid),
      m_pUnit(unit) {
  // Keeps the create function as built, which CleanupClasses restores.
  FirstCreators()[this] = create;
  // Each record is pushed at the head of the pending list, so InitClasses meets the most recently
  // constructed record first.
  Link(kListPending);
}

ZuvClass::~ZuvClass() {
  // A record still on a list leaves it, and also leaves the object manager if it was handed over.
  if (m_list != kListNone) UnregisterClass(this);
  FirstCreators().erase(this);
}

ZuvSingletonClass::~ZuvSingletonClass() = default;

const _ZUV_INTMAP_ENTRY* ZuvClass::_GetEntries() {
  // Both publisher interfaces are the record itself.
  static const _ZUV_INTMAP_ENTRY c_entries[] = {
      {&IID_IZCallbackPublisher, 0, ZuvOffsetEntryKind()},
      {&IID_IZPublisher, 0, ZuvOffsetEntryKind()},
      {nullptr, 0, nullptr}};
  return c_entries;
}

HRESULT ZuvClass::QueryInterface(REFIID iid, void** out) {
  return ZuvInternalQueryInterface(this, _GetEntries(), iid, out);
}

HRESULT ZuvClass::HandleRequest(const char*, IZStream*) { return E_FAIL; }

const ZPublisherInfo* ZuvClass::GetPublisherInfo() const { return nullptr; }

HRESULT ZuvClass::SetCallback(ZuvPublisherCallback callback) {
  m_callback = callback;
  return S_OK;
}

ZuvClass* ZuvClass::GetClass() const { return &ZuvClass::c_class; }

HRESULT ZuvClass::Write(IZObjectOutputStream*) { return S_OK; }

HRESULT ZuvClass::Read(IZObjectInputStream*) { return S_OK; }

IUnknown* ZuvClass::_CreateInstance() {
  // Initialises the class and its parents lazily on the first create. A failed init leaves
  // m_initialized at 0, so the next create tries again.
  if (!m_initialized) InitClass(this);  // a failed init still creates
  return m_create ? m_create() : nullptr;
}

void ZuvClass::DumpAllInstances(ZTextStream&, InstanceDumpTypeEnum) {}

// Example: 0x01020003 unpacks to major 1, minor 2 and build 3.
void ZuvClass::GetVersion(int& major, int& minor, int& build) const {
  major = static_cast<int>((m_version >> 24) & 0xFF);
  minor = static_cast<int>((m_version >> 16) & 0xFF);
  build = static_cast<int>(m_version & 0xFFFF);
}

// A record whose parent is itself ends the walk, so a self-parented root is compared once and the
// loop cannot cycle.
bool ZuvClass::IsKindOf(const ZuvClass* other) const {
  const ZuvClass* record = this;
  while (record) {
    if (record == other) return true;
    if (record->m_pParent == record) return false;  // a root
    record = record->m_pParent;
  }
  return false;
}

// Only the initialised list is searched, so children not yet initialised are skipped. The record
// itself is skipped too, even when it is its own parent as a root.
ZuvClass::ChildIterator& ZuvClass::ChildIterator::operator++() {
  if (!current) return *this;
  do {
    current = current->m_pNext;
  } while (current && (current->m_pParent != record || current == record));
  return *this;
}

ZuvClass::ChildIterator ZuvClass::ChildBegin() const {
  ChildIterator it{this, c_pFirstInitClass};
  // The list head gets the same test as each later step.
  if (it.current && (it.current->m_pParent != this || it.current == this)) ++it;
  return it;
}

ZuvClass::ChildIterator ZuvClass::ChildEnd() const { return ChildIterator{this, nullptr}; }

// --- Lists ----------------------------------------------------------------

ZuvClass** ZuvClass::ListHead(ListEnum list) {
  switch (list) {
    case kListPending:
      return &c_pFirstClass;
    case kListRegistered:
      return &c_pFirstRegisteredClass;
    case kListInit:
      return &c_pFirstInitClass;
    case kListNone:
      break;
  }
  return nullptr;
}

// Pushes at the head. The caller must unlink first, since m_pPrev and m_pNext are overwritten.
void ZuvClass::Link(ListEnum list) {
  ZuvClass** head = ListHead(list);
  m_pPrev = nullptr;
  m_pNext = *head;
  if (*head) (*head)->m_pPrev = this;
  *head = this;
  m_list = list;
}

// Does nothing for a record on no list. Otherwise the record is taken out in constant time through
// m_pPrev and m_pNext and left on kListNone.
void ZuvClass::Unlink() {
  if (m_list == kListNone) return;
  ZuvClass** head = ListHead(m_list);
  if (m_pPrev) {
    m_pPrev->m_pNext = m_pNext;
  } else {
    *head = m_pNext;
  }
  if (m_pNext) m_pNext->m_pPrev = m_pPrev;
  m_pNext = nullptr;
  m_pPrev = nullptr;
  m_list = kListNone;
}

void ZuvClass::UnregisterClass(ZuvClass* record) {
  // Only a record the object manager was given needs taking back; a record
  // still pending was never handed to it.
  if (record->m_pClsid && record->m_list != kListPending) {
    if (IZuvmo* zuvmo = ZuvPeekZuvmo()) zuvmo->UnregisterClass(record, record->m_pClsid);
  }
  record->Unlink();
}

// --- Instances ------------------------------------------------------------

void ZuvClass::RegisterInstance(ZuvInstanceLink* root) {
  // The link is pushed at the head, so GetFirstInstance returns the newest instance.
  if (!root) return;
  root->m_pPrevInstance = nullptr;
  root->m_pNextInstance = m_pFirstInstance;
  if (m_pFirstInstance) m_pFirstInstance->m_pPrevInstance = root;
  m_pFirstInstance = root;
}

void ZuvClass::UnregisterInstance(ZuvInstanceLink* root) {
  if (!root) return;
  // A link with no predecessor changes the head only if it is the head, so a link already out of
  // the list leaves the list alone.
  if (root->m_pPrevInstance) {
    root->m_pPrevInstance->m_pNextInstance = root->m_pNextInstance;
  } else if (m_pFirstInstance == root) {
    m_pFirstInstance = root->m_pNextInstance;
  }
  if (root->m_pNextInstance) root->m_pNextInstance->m_pPrevInstance = root->m_pPrevInstance;
  root->m_pNextInstance = nullptr;
  root->m_pPrevInstance = nullptr;
}

namespace {
void* ObjectOf(ZuvInstanceLink* root) {
  // The instance link sits one pointer past the object's start, so the object lies one pointer
  // size back; GetNextInstance steps forward by the same amount.
  return root ? reinterpret_cast<char*>(root) - sizeof(void*) : nullptr;
}
}  // namespace

void* ZuvClass::GetFirstInstance() const { return ObjectOf(m_pFirstInstance); }

void* ZuvClass::GetNextInstance(void* object) const {
  if (!object) return nullptr;
  auto* root = reinterpret_cast<ZuvInstanceLink*>(static_cast<char*>(object) + sizeof(void*));
  return ObjectOf(root->m_pNextInstance);
}

// --- Registration and initialisation --------------------------------------

HRESULT ZuvClass::InitClasses() {
  // Returns at once when nothing is pending, so no object manager reference is taken then.
  if (!c_pFirstClass) return S_OK;
  if (!c_pZuvmo) {
    // The reference is taken once and kept until CleanupClasses releases it.
    c_pZuvmo = ZuvGetZuvmo();
    c_pZuvmo->AddRef();
  }
  // Hand over in list order, then move the whole list, in its order, in
  // front of the registered list.
  ZuvClass* last = nullptr;
  for (ZuvClass* record = c_pFirstClass; record; record = record->m_pNext) {
    // A record without a class id still moves to the registered list; UnregisterClass skips it the
    // same way.
    if (record->m_pClsid) c_pZuvmo->RegisterClass(record, record->m_pClsid);
    record->m_list = kListRegistered;
    last = record;
  }
  // last is never null here, because the pending list was checked to be non-empty.
  last->m_pNext = c_pFirstRegisteredClass;
  if (c_pFirstRegisteredClass) c_pFirstRegisteredClass->m_pPrev = last;
  c_pFirstRegisteredClass = c_pFirstClass;
  c_pFirstClass = nullptr;
  return S_OK;
}

HRESULT ZuvClass::CleanupClasses() {
  // Each record leaves the object manager and goes back to the pending list
  // as a fresh one, behind those already there, so that a later start hands
  // it over and initialises it again.
  ZuvClass* pendingTail = c_pFirstClass;
  while (pendingTail && pendingTail->m_pNext) pendingTail = pendingTail->m_pNext;
  // The initialised list is emptied first, then the registered one. UnregisterClass unlinks each
  // record, so every pass takes the new head.
  for (ZuvClass** head : {&c_pFirstInitClass, &c_pFirstRegisteredClass}) {
    while (ZuvClass* record = *head) {
      UnregisterClass(record);
      record->m_initialized = 0;
      if (auto first = FirstCreators().find(record); first != FirstCreators().end())
        record->m_create = first->second;
      record->m_list = kListPending;
      // Unlink has cleared m_pNext, so the last record appended ends the list.
      record->m_pPrev = pendingTail;
      if (pendingTail) {
        pendingTail->m_pNext = record;
      } else {
        c_pFirstClass = record;
      }
      pendingTail = record;
    }
  }
  // The pointer is cleared before Release, so a later InitClasses takes a fresh reference.
  if (c_pZuvmo) {
    IZuvmo* zuvmo = c_pZuvmo;
    c_pZuvmo = nullptr;
    zuvmo->Release();
  }
  return S_OK;
}

HRESULT ZuvClass::InitClass(ZuvClass* record) {
  // A second call does nothing. Recursion initialises each ancestor first, and a failing parent
  // stops the child before it is moved or logged.
  if (!record || record->m_initialized) return S_OK;
  if (record->m_pParent && record->m_pParent != record) {
    HRESULT hr = InitClass(record->m_pParent);
    if (FAILED(hr)) return hr;
  }
  // The record joins the initialised list before its init runs, so a failed init leaves it there
  // without m_initialized set.
  record->Unlink();
  record->Link(kListInit);
  LogInfoStream() << "Initialising class " << record->m_pName << " category = "
                  << static_cast<int32_t>(record->m_category) << "\n";
  if (record->m_init) {
    HRESULT hr = record->m_init(record);
    if (FAILED(hr)) return hr;
  }
  record->m_initialized = 1;
  // Observers may add or remove observers: notify a copy.
  ZuvRefArrayBase observers(c_observers);
  for (auto& observer : observers)
    if (observer) static_cast<IZuvClassObserver*>(observer.Get())->OnClassInitialized(record);
  return S_OK;
}

void ZuvClass::AddObserver(IZuvClassObserver* observer) {
  if (observer) c_observers.Add(observer);
}

void ZuvClass::RemoveObserver(IZuvClassObserver* observer) {
  // Walks backwards so that each erase leaves the unvisited lower slots in place, removing every
  // occurrence.
  for (int32_t i = c_observers.GetCount() - 1; i >= 0; --i) {
    ZuvRefArrayBase::Element* slot = c_observers.GetData() + i;
    if (slot->Get() == observer) c_observers.Erase(slot, slot + 1);
  }
}

// Drops all observer references at once.
void ZuvClass::ReleaseObservers() { c_observers.ReleaseData(); }
