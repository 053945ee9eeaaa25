#include "ZContainer.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "ZBoxInternal.h"
#include "ZBoxUnit.h"
#include "ZContainerClass.h"
#include "ZContainerLoops.h"
#include "ZFieldDescriptor.h"
#include "ZMField.h"
#include "ZMemoryArena.h"
#include "ZuvLog.h"
#include "ZuvTime.h"

namespace {

ZMemoryArena c_containerArena("ZContainer", 16);

IZContainerDynamicFields* c_pDynamicFields = nullptr;

// The arena's memory, or null when it cannot give it even after the loops
// waiting for their collection are collected (none are within a walk).
void* TryAllocCollecting(size_t size) {
  void* p = c_containerArena.TryAlloc(size);
  if (!p && ZContainerLoops::Collect() != 0)
    p = c_containerArena.TryAlloc(size);
  return p;
}

void* AllocContainer(size_t size) {
  void* p = TryAllocCollecting(size);
  // The arena's own end on exhaustion.
  if (!p) p = c_containerArena.Alloc(size);
  // A request larger than the whole arena: the end, as for exhaustion.
  if (!p) c_containerArena.FailOutOfMemory(size);
  // Cleared, so that padding and anything a constructor leaves is defined.
  std::memset(p, 0, size);
  // A new loop can be closed with it: noted while loops are tracked.
  ZContainerLoops::Made();
  return p;
}

// As AllocContainer, but null within a refusal scope when the arena cannot
// give the memory (objects an archive makes).
void* AllocRefusableContainer(size_t size) {
  void* p = TryAllocCollecting(size);
  if (!p) p = c_containerArena.AllocRefusable(size);
  if (p) {
    std::memset(p, 0, size);
    ZContainerLoops::Made();
  }
  return p;
}

// Containers whose last reference went while another container was being
// destroyed, waiting for their turn: a stack linked through the instance
// links (free once a container has left its class's list). Trivially
// destructible, so that a release after this thread's destructors still
// finds them.
thread_local ZuvInstanceLink* t_pendingDestructions = nullptr;
thread_local bool t_destroying = false;

ZContainer* ContainerOfLink(ZuvInstanceLink* link) {
  return static_cast<ZContainer*>(static_cast<ZuvIdObjectRootBase*>(link));
}

// Destroys the container, and the containers it lets go of in turn, one at
// a time: a container released during another's destruction waits on the
// stack, so that a chain of containers (a group within a group within ...)
// takes the stack of one destruction whatever its depth. The order is the
// recursive release's, depth first (each container before those it let go
// of, and those in the order it let go of them), except that a destructor
// ends before the destructions of the containers it let go of begin.
void DestroyInTurn(ZContainer* container) {
  if (t_destroying) {
    container->m_pNextInstance = t_pendingDestructions;
    t_pendingDestructions = container;
    return;
  }
  t_destroying = true;
  for (ZuvInstanceLink* next = container; next;) {
    ZuvInstanceLink* const below = t_pendingDestructions;
    delete ContainerOfLink(next);
    // Those it let go of were pushed last first: turned round, the first
    // of them is on top.
    ZuvInstanceLink* turned = below;
    for (ZuvInstanceLink* link = t_pendingDestructions; link != below;) {
      ZuvInstanceLink* after = link->m_pNextInstance;
      link->m_pNextInstance = turned;
      turned = link;
      link = after;
    }
    t_pendingDestructions = turned;
    next = t_pendingDestructions;
    if (next) t_pendingDestructions = next->m_pNextInstance;
  }
  t_destroying = false;
  // A collection that fell due while containers were destroyed.
  if (ZContainerLoops::Due()) ZContainerLoops::Collect();
}

}  // namespace

ZContainerClass ZContainer::c_class("ZContainer", &ZContainer::c_class,
                                    &ZuvContainerAccess::Create<ZContainer>, &CLSID_ZContainer,
                                    &g_ZBoxUnit, 1, kComponentCategoryContainer,
                                    &ZContainerClass::OnClassInit);
ZContainerClass ZEngine::c_class("ZEngine", &ZContainer::c_class,
                                 &ZuvContainerAccess::Create<ZEngine>, &CLSID_ZEngine, &g_ZBoxUnit,
                                 1, kComponentCategoryContainer, &ZEngine::InitClass);
ZContainerClass ZEntity::c_class("ZEntity", &ZContainer::c_class,
                                 &ZuvContainerAccess::Create<ZEntity>, &CLSID_ZEntity, &g_ZBoxUnit,
                                 1, kComponentCategoryContainer, &ZEntity::InitClass);

ZMemoryArena& ZContainer::GetArena() { return c_containerArena; }

HRESULT ZuvContainerArenaCleanup() {
  // Loops that nothing holds any more go before the arena reports its use.
  ZContainerLoops::Collect();
  c_containerArena.PrintStats(LogInfoStream(), true);
  return S_OK;
}

// --- Life cycle ------------------------------------------------------------

ZContainer::ZContainer(uint16_t classIndex) : ZuvIdObjectRootBase(classIndex) {}

ZContainer::~ZContainer() {
  if (m_dynamicFieldHandle != 0 && c_pDynamicFields) c_pDynamicFields->RemoveContainer(this);
}

void* ZContainer::operator new(size_t size) { return AllocContainer(size); }
void* ZContainer::operator new(size_t size, const std::nothrow_t&) noexcept {
  return AllocRefusableContainer(size);
}
void* ZContainer::operator new[](size_t size) { return AllocContainer(size); }
void ZContainer::operator delete(void* p) noexcept { c_containerArena.Free(p); }
void ZContainer::operator delete(void* p, const std::nothrow_t&) noexcept {
  c_containerArena.Free(p);
}
void ZContainer::operator delete[](void* p) noexcept { c_containerArena.Free(p); }

HRESULT ZContainer::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZTypedObject)) {
    *out = static_cast<IZTypedObject*>(this);
    AddRef();
    return S_OK;
  }
  if (IsEqualIID(iid, IID_IZReferenceHolder)) {
    *out = ZuvNewContainerReferences(this);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG ZContainer::AddRef() {
  uint16_t count = __atomic_load_n(&m_refCount, __ATOMIC_SEQ_CST);
  do {
    if (count == 0xFFFF) {
      // One more holder would wrap the 16-bit count to 0 and free the
      // container while 65535 holders still use it.
      ZuvClass* record = GetClass();
      char text[256];
      std::snprintf(text, sizeof text,
                    "Container reference count overflow: an instance of '%s' has 65535 holders",
                    record ? record->GetClassName() : "?");
      ZuvFatalErrorExit(text, count);
    }
  } while (!__atomic_compare_exchange_n(&m_refCount, &count, static_cast<uint16_t>(count + 1),
                                        false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST));
  return count;
}

ULONG ZContainer::Release() {
  uint16_t count = __atomic_sub_fetch(&m_refCount, static_cast<uint16_t>(1), __ATOMIC_SEQ_CST);
  if (count != 0) {
    // A member of a loop that leads back up the graph may have lost the
    // last hold from outside its loop: noted, the first time since a
    // collection walked it. A collection due (by whatever was noted) runs
    // at any such release, except within the destructions under way, whose
    // end runs it.
    const uint8_t watch = ZContainerLoops::Watch();
    if (watch != 0 && (!IsNoted() || (watch & ZContainerLoops::kDueNow) != 0) &&
        ZContainerLoops::Released(this) && !t_destroying)
      ZContainerLoops::Collect();
    return count;
  }
  ZuvClass* record = GetClass();
  record->UnregisterInstance(this);
  record->DecInstanceCount();
  DestroyInTurn(this);
  return count;
}

ZuvClass* ZContainer::GetClass() { return &c_class; }

ZContainerClass* ZContainer::GetContainerClass() const {
  return static_cast<ZContainerClass*>(const_cast<ZContainer*>(this)->GetClass());
}

void ZContainer::SetDynamicFieldManager(IZContainerDynamicFields* manager) {
  c_pDynamicFields = manager;
}

IZContainerDynamicFields* ZContainer::GetDynamicFieldManager() { return c_pDynamicFields; }

ZuvClass* ZEngine::GetClass() { return &c_class; }
ZuvClass* ZEntity::GetClass() { return &c_class; }

// The engine record never initialises; the entity record initialises
// without a slot in the container class array.
HRESULT ZEngine::InitClass(ZuvClass*) { return E_NOTIMPL; }
HRESULT ZEntity::InitClass(ZuvClass*) { return S_OK; }

// --- Whole-object operations -------------------------------------------------

ZContainer* ZContainer::CreateClone() const {
  ZContainer* clone = ZuvContainerOf(GetContainerClass()->_CreateInstance());
  if (clone) clone->Clone(this);
  return clone;
}

HRESULT ZContainer::Clone(const ZContainer* source) {
  ZContainerClass* record = GetContainerClass();
  if (!source || source->GetContainerClass() != record) return E_INVALIDARG;
  for (uint32_t i = record->GetFlattenedFieldCount(); i > 0; --i)
    record->GetEnumField(i - 1)->CopyField(this, source);
  return S_OK;
}

HRESULT ZContainer::CopyField(uint32_t index, const ZContainer* source) {
  ZContainerClass* record = GetContainerClass();
  const ZFieldDescriptor* field = record->GetEnumField(index);
  if (!field || !source || source->GetContainerClass() != record) return E_INVALIDARG;
  field->CopyField(this, source);
  return S_OK;
}

HRESULT ZContainer::CopyField(uint32_t index, const ZContainer* source, uint32_t sourceIndex) {
  const ZFieldDescriptor* field = GetContainerClass()->GetEnumField(index);
  if (!field || !source) return E_INVALIDARG;
  const ZFieldDescriptor* sourceField = source->GetContainerClass()->GetEnumField(sourceIndex);
  if (!sourceField || sourceField->GetType() != field->GetType() ||
      sourceField->IsArray() != field->IsArray())
    return E_INVALIDARG;
  field->CopyField(this, source, sourceField);
  return S_OK;
}

int32_t ZContainer::PatchAllReferences(ZContainer* const* olds, uint32_t count,
                                       ZContainer* replacement) {
  if (!olds || count == 0) return 0;
  auto isOld = [&](const ZContainer* p) {
    if (!p) return false;
    for (uint32_t i = 0; i < count; ++i)
      if (olds[i] == p) return true;
    return false;
  };
  // Releases wait until the walk is over, so that no container leaves an
  // instance list while it is walked; so does a collection that falls due
  // at a release within it (a shared array copied, a single field set).
  std::vector<ZContainer*> released;
  int32_t replaced = 0;
  ZuvForEachContainer(false, [&](ZContainer* container, ZContainerClass* record) {
    for (uint32_t i = 0; i < record->GetFlattenedFieldCount(); ++i) {
      const ZFieldDescriptor* field = record->GetEnumField(i);
      if (field->GetType() != &ZFieldType::c_CtrType) continue;
      if (field->IsArray()) {
        void* slot = field->FieldAddress(container);
        auto* array = *static_cast<ZM<ZContainer*>**>(slot);
        for (uint32_t k = 0; k < array->GetCount(); ++k) {
          if (!isOld(array->Data()[k])) continue;
          ZContainer** data =
              static_cast<ZContainer**>(ZuvDoEditMF(slot, 0, sizeof(ZContainer*), kZMFRelative));
          array = *static_cast<ZM<ZContainer*>**>(slot);
          if (replacement) replacement->AddRef();
          released.push_back(data[k]);
          data[k] = replacement;
          ++replaced;
        }
      } else {
        auto* single = static_cast<const ZSFDescriptor*>(field);
        ZContainer* value = nullptr;
        single->GetValue(container, &value);
        if (!isOld(value)) continue;
        value->AddRef();
        released.push_back(value);
        single->SetValue(container, &replacement);
        ++replaced;
      }
    }
  });
  for (ZContainer* old : released) old->Release();
  return replaced;
}

int32_t ZContainer::OptimizeMFSharing() {
  LogInfoStream() << "Optimizing MF sharing...";
  uint64_t start = ZuvGetHiresTime();
  int32_t merged = 0;
  // A merge releases the block it replaces, and with it references to
  // containers: a collection falling due there waits for the walk's end.
  const ZContainerLoops::WalkScope walking;
  for (ZuvClass* record = ZuvClass::GetFirstInitClass(); record; record = record->GetNext()) {
    if (!record->IsInitialized() || record->GetCategory() != kComponentCategoryContainer ||
        !record->IsKindOf(&ZContainer::c_class))
      continue;
    auto* containerClass = static_cast<ZContainerClass*>(record);
    for (void* a = record->GetFirstInstance(); a; a = record->GetNextInstance(a)) {
      auto* first = static_cast<ZContainer*>(a);
      for (void* b = record->GetNextInstance(a); b; b = record->GetNextInstance(b)) {
        auto* second = static_cast<ZContainer*>(b);
        for (uint32_t i = 0; i < containerClass->GetFlattenedFieldCount(); ++i) {
          const ZFieldDescriptor* field = containerClass->GetEnumField(i);
          if (!field->IsArray()) continue;
          auto* x = *static_cast<const ZM<uint8_t>* const*>(field->FieldAddress(first));
          auto* y = *static_cast<const ZM<uint8_t>* const*>(field->FieldAddress(second));
          if (x == y || x->GetCount() != y->GetCount()) continue;
          size_t bytes = size_t{x->GetCount()} * field->GetType()->GetSize();
          if (std::memcmp(x->Data(), y->Data(), bytes) != 0) continue;
          field->CopyField(second, first);
          ++merged;
        }
      }
    }
  }
  uint32_t elapsed = ZuvTimeAsMicroSeconds(static_cast<uint32_t>(ZuvGetHiresTime() - start));
  LogInfoStream().PrintF(" done!  (%d usec elapsed, %d fields merged)\n",
                         static_cast<int>(elapsed), static_cast<int>(merged));
  return merged;
}
