/*
 * Runs the dynamic-field manager singleton, which keeps a list of fields placed at rising aligned
 * offsets and a table of per-container byte blocks indexed by each container's 16-bit handle.
 * Fields read through GetBlock and write through EnsureBlock, and RemoveContainer or the
 * destructor frees blocks. Both freeing paths first move the held container references out with
 * TakeHeldContainers. They release them only once the table is consistent, because a release may
 * destroy a container that then drops its own block.
 */
#include "ZDxFieldManager.h"

#include <strings.h>

#include "ZBoxUnit.h"
#include "ZDxField.h"
#include "ZuvLog.h"

// The record's create function makes a new manager whenever none exists, so
// that a manager can follow one that went (exactly one exists at a time).
ZuvSingletonClass ZDxFieldManager::c_class("ZDxFieldManager", &ZDxFieldManager::c_class,
                                           &ZDxFieldManager::CreateManager,
                                           &CLSID_ZDxFieldManager, &g_ZBoxUnit, 1,
                                           kComponentCategorySingleton, nullptr);
ZUV_BEGIN_INTERFACE_MAP(ZDxFieldManager)
  ZUV_INTERFACE_ENTRY(IZDxFieldManager)
ZUV_END_INTERFACE_MAP()

namespace {

// Handles are 16 bits and 0 means "no block".
constexpr size_t kMaxBlockEntries = 0x10000;

// The type pointer decides the cast, and only AddCtrField creates fields with c_CtrType, so any
// other kind yields null rather than a wrong downcast.
ZDxContainerField* AsContainerField(IZDxField* field) {
  return field->GetType() == &ZFieldType::c_CtrType
             ? static_cast<ZDxContainerField*>(static_cast<IZDxContainerField*>(field))
             : nullptr;
}

}  // namespace

IUnknown* ZDxFieldManager::CreateManager() {
  // A manager that already exists is returned as is, so at most one is ever registered. A new one
  // is made only after the previous one has cleared this slot.
  IUnknown*& slot = ZuvClassAccess::SingletonSlot<ZDxFieldManager>();
  if (slot) return slot;
  IUnknown* unknown = ZuvClassAccess::Create<ZDxFieldManager>();
  if (!unknown) return nullptr;
  slot = unknown;
  ZuvGetZuvmo()->RegisterSingleton(CLSID_ZDxFieldManager, unknown);
  return unknown;
}

ZDxFieldManager* ZDxFieldManager::GetManager() { return ZuvGetSingletonOf<ZDxFieldManager>(); }

ZDxFieldManager::ZDxFieldManager() {
  // Entry 0 is taken by the permanent empty block, so the handle search in EnsureBlock starts at 1
  // and handle 0 can keep meaning "no block".
  m_blocks.push_back(&m_emptyBlock);
  // This registers the manager with the container library, the link the library uses to reach this
  // manager when a container goes away.
  ZContainer::SetDynamicFieldManager(this);
}

ZDxFieldManager::~ZDxFieldManager() {
  // Blocks and handles first, so that the containers released at the end
  // find no manager and no handle of their own.
  std::vector<ZContainer*> held;
  // Entry 0 is skipped because it is the member m_emptyBlock, not a heap block.
  for (size_t handle = 1; handle < m_blocks.size(); ++handle) {
    Block* block = m_blocks[handle];
    if (!block) continue;
    TakeHeldContainers(block, held);
    // Clearing the owner's handle means that the owner, if destroyed later, finds no handle and so
    // does not look up a freed block.
    if (block->owner) block->owner->SetDynamicFieldHandle(0);
    delete block;
  }
  m_blocks.clear();
  // The library's manager is cleared only if it is still this one, so a newer registration is not
  // wiped.
  if (ZContainer::GetDynamicFieldManager() == this) ZContainer::SetDynamicFieldManager(nullptr);
  // Detached fields read 0 and set nothing, so callers still holding a field pointer never reach
  // the dead manager. The uint32 kind is the same type as ZDxInt32Field, so the last branch covers
  // both.
  for (const ZuvPtr<IZDxField>& field : m_fields) {
    IZDxField* f = field.Get();
    const ZFieldType* type = f->GetType();
    if (type == &ZFieldType::c_BoolType)
      static_cast<ZDxBoolField*>(static_cast<IZDxBoolField*>(f))->ForgetManager();
    else if (type == &ZFieldType::c_CtrType)
      static_cast<ZDxContainerField*>(static_cast<IZDxContainerField*>(f))->ForgetManager();
    else
      static_cast<ZDxInt32Field*>(static_cast<IZDxInt32Field*>(f))->ForgetManager();
  }
  m_fields.ReleaseData();
  // The held containers are released last, when no block, handle or manager link is left for them
  // to touch.
  for (ZContainer* container : held) container->Release();
}

// --- Fields ------------------------------------------------------------------

IZDxField* ZDxFieldManager::FindField(const char* name) {
  if (!name) return nullptr;
  for (const ZuvPtr<IZDxField>& field : m_fields)
    if (strcasecmp(field->GetName(), name) == 0) return field.Get();
  return nullptr;
}

HRESULT ZDxFieldManager::RemoveField(const char*) { return E_NOTIMPL; }

uint32_t ZDxFieldManager::GetFieldCount() { return static_cast<uint32_t>(m_fields.GetCount()); }

IZDxField* ZDxFieldManager::GetField(uint32_t index) {
  return index < GetFieldCount() ? m_fields[static_cast<int32_t>(index)].Get() : nullptr;
}

template <class Field>
Field* ZDxFieldManager::AddField(const char* name, const ZFieldType* type) {
  if (!name || FindField(name)) return nullptr;
  uint32_t alignment = type->GetAlignment();
  // The offset is rounded up to the type's alignment, which this mask requires to be a power of
  // two. For example, after one bool m_layoutSize is 1, and an int32 with alignment 4 gets
  // (1+3)&~3 = 4, leaving m_layoutSize at 8.
  uint32_t offset = (m_layoutSize + alignment - 1) & ~(alignment - 1);
  // The field's id is its index, taken before the Add, so ids run 0, 1, 2 in the order fields were
  // added.
  auto* field = new Field(name, GetFieldCount(), type, this, offset);
  m_fields.Add(field);
  m_layoutSize = offset + type->GetSize();
  return field;
}

IZDxBoolField* ZDxFieldManager::AddBoolField(const char* name) {
  return AddField<ZDxBoolField>(name, &ZFieldType::c_BoolType);
}

IZDxInt32Field* ZDxFieldManager::AddInt32Field(const char* name) {
  return AddField<ZDxInt32Field>(name, &ZFieldType::c_Int32Type);
}

IZDxInt32Field* ZDxFieldManager::AddUint32Field(const char* name) {
  return AddField<ZDxUint32Field>(name, &ZFieldType::c_Uint32Type);
}

IZDxContainerField* ZDxFieldManager::AddCtrField(const char* name) {
  return AddField<ZDxContainerField>(name, &ZFieldType::c_CtrType);
}

// --- Blocks ------------------------------------------------------------------

uint32_t ZDxFieldManager::GetBlockCount() const {
  uint32_t count = 0;
  // Null entries are free slots and entry 0 is the empty block, so neither is counted.
  for (size_t handle = 1; handle < m_blocks.size(); ++handle)
    if (m_blocks[handle]) ++count;
  return count;
}

uint8_t* ZDxFieldManager::GetBlock(const ZContainer* container, uint32_t bytes) const {
  uint16_t handle = container ? container->GetDynamicFieldHandle() : 0;
  if (handle == 0 || handle >= m_blocks.size()) return nullptr;
  Block* block = m_blocks[handle];
  // A stale handle whose entry now belongs to another container gives null, as does a block too
  // short to reach the requested end. For example, a 4-byte block asked for 12 bytes reads as
  // absent.
  if (!block || block->owner != container || block->bytes.size() < bytes) return nullptr;
  return block->bytes.data();
}

uint8_t* ZDxFieldManager::EnsureBlock(ZContainer* container, uint32_t bytes) {
  if (!container) return nullptr;
  uint16_t handle = container->GetDynamicFieldHandle();
  Block* block = handle != 0 && handle < m_blocks.size() ? m_blocks[handle] : nullptr;
  // A block owned by some other container is not reused. The container gets a fresh entry, and the
  // old entry stays with its owner.
  if (!block || block->owner != container) {
    size_t free = 1;
    while (free < m_blocks.size() && m_blocks[free]) ++free;
    if (free == m_blocks.size()) {
      // With 65536 entries (handles 0..65535) all in use, free reaches 65536, which does not fit
      // in 16 bits.
      if (free >= kMaxBlockEntries)
        ZuvFatalErrorExit("Dynamic fields: all 65535 container handles are in use",
                          static_cast<uint32_t>(free));
      m_blocks.push_back(nullptr);
    }
    block = new Block{container, {}};
    m_blocks[free] = block;
    container->SetDynamicFieldHandle(static_cast<uint16_t>(free));
  }
  // Growth fills with zero bytes, so fields that were never set read 0 inside a block as well.
  if (block->bytes.size() < bytes) block->bytes.resize(bytes, 0);
  return block->bytes.data();
}

void ZDxFieldManager::TakeHeldContainers(Block* block, std::vector<ZContainer*>& held) const {
  for (const ZuvPtr<IZDxField>& field : m_fields) {
    ZDxContainerField* containerField = AsContainerField(field.Get());
    if (!containerField) continue;
    uint32_t offset = containerField->GetOffset();
    // A block too short to reach this field never held a value there, so it is skipped.
    if (block->bytes.size() < offset + sizeof(ZContainer*)) continue;
    ZContainer* value = nullptr;
    std::memcpy(&value, block->bytes.data() + offset, sizeof value);
    if (!value) continue;
    held.push_back(value);
    // Zeroing the slot leaves the reference owned only by the `held` list, so each reference is
    // released once.
    std::memset(block->bytes.data() + offset, 0, sizeof value);
  }
}

void ZDxFieldManager::RemoveContainer(ZContainer* container) {
  if (!container) return;
  uint16_t handle = container->GetDynamicFieldHandle();
  if (handle == 0) return;
  // The handle is cleared before the checks, so even a stale or out-of-range handle ends up as 0.
  container->SetDynamicFieldHandle(0);
  if (handle >= m_blocks.size()) return;
  Block* block = m_blocks[handle];
  if (!block || block->owner != container) return;
  std::vector<ZContainer*> held;
  TakeHeldContainers(block, held);
  m_blocks[handle] = nullptr;
  delete block;
  // Released last: a container that goes now may drop a block of its own.
  for (ZContainer* value : held) value->Release();
}
