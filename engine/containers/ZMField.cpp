// Array-field blocks: the four storage kinds, copy-on-write editing and the
// reference-counted element operations.
#include "ZMField.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "ZBoxInternal.h"
#include "ZContainer.h"
#include "ZContainerClass.h"
#include "ZContainerLoops.h"
#include "ZFieldDescriptor.h"
#include "ZMemoryArena.h"
#include "ZuvLog.h"

namespace {

ZMemoryArena c_mfieldArena("MField", 16);

// The empty block of each kind: the default data of every array field of
// that kind. Never freed; their share counts only record use.
alignas(16) ZMFData c_defaults[kZMFStorageKindCount] = {{kZMFPlain, 1, 0, 0},
                                                        {kZMFString, 1, 0, 0},
                                                        {kZMFInterface, 1, 0, 0},
                                                        {kZMFContainer, 1, 0, 0},
                                                        {kZMFBackContainer, 1, 0, 0}};

constexpr size_t kHeader = offsetof(ZMFData, count);  // the 12 bytes before the count word
constexpr uint32_t kRefSize = sizeof(void*);

bool IsDefault(const ZMFData* block) {
  return block >= c_defaults && block < c_defaults + kZMFStorageKindCount;
}

bool IsReferenceKind(uint32_t kind) { return kind != kZMFPlain; }

void* Elements(ZMFData* block) { return reinterpret_cast<char*>(block) + sizeof(ZMFData); }

void* CountWord(ZMFData* block) { return &block->count; }

ZMFData* LoadField(const void* field) {
  void* countWord = nullptr;
  std::memcpy(&countWord, field, sizeof countWord);
  return ZuvMFBlockOf(countWord);
}

void StoreField(void* field, ZMFData* block) {
  void* countWord = CountWord(block);
  std::memcpy(field, &countWord, sizeof countWord);
}

// The byte size of the count word and n elements; a request that cannot
// be met is a fatal error, like running out of the arena, unless the edit
// only tries (then 0).
uint32_t CapacityFor(uint64_t n, uint32_t elementSize, bool trying = false) {
  uint64_t bytes = n * elementSize + sizeof(uint32_t);
  if (bytes > 0x7FFFFFF0u) {
    if (trying) return 0;
    char text[160];
    std::snprintf(text, sizeof text, "Array of %llu elements of %u bytes is too large",
                  static_cast<unsigned long long>(n), elementSize);
    ZuvFatalErrorExit(text, static_cast<uint32_t>(n));
  }
  return static_cast<uint32_t>(bytes);
}

// A new block; a block the arena cannot give ends the process with the
// arena's own text, or, for an edit that only tries, is null.
ZMFData* NewBlock(uint32_t kind, uint32_t capacity, uint32_t count, bool trying = false) {
  if (capacity == 0) return nullptr;  // only a try is given no capacity
  void* memory = c_mfieldArena.TryAllocAligned(kHeader + capacity, 16);
  // A full arena may hold loops that only wait for their collection (none
  // runs within a walk over the instance lists).
  if (!memory && ZContainerLoops::Collect() != 0)
    memory = c_mfieldArena.TryAllocAligned(kHeader + capacity, 16);
  if (!memory) {
    if (trying) return nullptr;
    c_mfieldArena.FailOutOfMemory(kHeader + capacity);
  }
  auto* block = static_cast<ZMFData*>(memory);
  if (kind == kZMFBackContainer) ZContainerLoops::BackBlockMade(block);
  block->kind = kind;
  block->share = 1;
  block->capacity = capacity;
  block->count = count;
  return block;
}

// --- Elements of the reference kinds ---------------------------------------

void AddRefElement(uint32_t kind, void* slot) {
  if (kind == kZMFString) {
    return;  // strings are copied by construction
  }
  void* p = *static_cast<void**>(slot);
  if (!p) return;
  if (ZuvIsContainerKind(kind)) {
    static_cast<ZContainer*>(p)->AddRef();
  } else {
    static_cast<IUnknown*>(p)->AddRef();
  }
}

void ReleaseElement(uint32_t kind, void* slot) {
  if (kind == kZMFString) {
    static_cast<ZString*>(slot)->~ZString();
    return;
  }
  void* p = *static_cast<void**>(slot);
  *static_cast<void**>(slot) = nullptr;
  if (!p) return;
  if (ZuvIsContainerKind(kind)) {
    static_cast<ZContainer*>(p)->Release();
  } else {
    static_cast<IUnknown*>(p)->Release();
  }
}

// Null, or the empty string.
void ConstructEmpty(uint32_t kind, void* slot) {
  if (kind == kZMFString) {
    new (slot) ZString();
  } else {
    *static_cast<void**>(slot) = nullptr;
  }
}

void CopyElement(uint32_t kind, void* to, const void* from) {
  if (kind == kZMFString) {
    new (to) ZString(*static_cast<const ZString*>(from));
  } else {
    std::memcpy(to, from, kRefSize);
    AddRefElement(kind, to);
  }
}

char* Slot(ZMFData* block, uint32_t i) {
  return static_cast<char*>(Elements(block)) + size_t{i} * kRefSize;
}

// --- The storage operations ----------------------------------------------------

void Destroy(ZMFData* block) {
  if (!IsReferenceKind(block->kind)) return;
  for (uint32_t i = 0; i < block->count; ++i) ReleaseElement(block->kind, Slot(block, i));
}

void ReleaseBlock(ZMFData* block) {
  if (IsDefault(block)) {
    if (block->share > 1) --block->share;
    return;
  }
  if (block->share > 1) {
    --block->share;
    // The containers it names lost a holder, perhaps the last from outside
    // a loop: a share of the block, as a release would take a reference.
    if (ZuvIsContainerKind(block->kind) && block->count != 0 && ZContainerLoops::Tracking())
      ZContainerLoops::SharedBlockReleased(block);
    return;
  }
  // Out of the loop collection's registry before its elements go, so that
  // no collection their releases start walks it half destroyed.
  if (block->kind == kZMFBackContainer) ZContainerLoops::BackBlockFreed(block);
  // Elements first: a released container may release other blocks.
  block->share = 0;
  Destroy(block);
  // Not a default block, and out of the registry already.
  c_mfieldArena.Free(block);
}

uint32_t RoomOf(const ZMFData* block, uint32_t elementSize) {
  return block->capacity < sizeof(uint32_t) || elementSize == 0
             ? 0
             : (block->capacity - sizeof(uint32_t)) / elementSize;
}

uint32_t RoundUpToPowerOfTwo(uint32_t n) {
  uint32_t room = 1;
  while (room < n && room < 0x80000000u) room <<= 1;
  return room < n ? n : room;
}

// A new block of the old one's kind holding n elements (share count 1);
// null when only trying and the arena cannot give it.
ZMFData* Clone(ZMFData* old, uint32_t n, uint32_t elementSize, bool copy, bool trying,
               bool unfilled) {
  if (!IsReferenceKind(old->kind)) {
    // Appending to a private block doubles its room; the first edit of a
    // default or shared block allocates exactly (and so does a try).
    uint32_t room = old->capacity != 0 && old->share < 2 && !trying ? RoundUpToPowerOfTwo(n ? n : 1) : n;
    uint32_t capacity = CapacityFor(room, elementSize, trying);
    ZMFData* block = NewBlock(old->kind, capacity, n, trying);
    if (!block) return nullptr;
    uint32_t copied = 0;
    if (copy) {
      // From the count word on, as far as both blocks reach: elements past
      // the old count within the old room come along.
      copied = old->capacity < capacity ? old->capacity : capacity;
      if (copied > sizeof(uint32_t))
        std::memcpy(Elements(block), Elements(old), copied - sizeof(uint32_t));
    }
    // New room is zeroed; new elements the caller fills are left to it.
    uint32_t from = copied > sizeof(uint32_t) ? copied - sizeof(uint32_t) : 0;
    if (unfilled) from = std::max<uint32_t>(from, n * elementSize);
    std::memset(static_cast<char*>(Elements(block)) + from, 0,
                capacity - sizeof(uint32_t) - from);
    return block;
  }
  ZMFData* block = NewBlock(old->kind, CapacityFor(n, kRefSize, trying), n, trying);
  if (!block) return nullptr;
  uint32_t keep = copy ? (n < old->count ? n : old->count) : 0;
  for (uint32_t i = 0; i < keep; ++i) CopyElement(old->kind, Slot(block, i), Slot(old, i));
  for (uint32_t i = keep; i < n; ++i) ConstructEmpty(old->kind, Slot(block, i));
  return block;
}

void SetCount(ZMFData* block, uint32_t n) {
  if (IsReferenceKind(block->kind)) {
    for (uint32_t i = n; i < block->count; ++i) ReleaseElement(block->kind, Slot(block, i));
    for (uint32_t i = block->count; i < n; ++i) ConstructEmpty(block->kind, Slot(block, i));
  }
  block->count = n;
}

// Null, with the old block as it was, when only trying and the arena
// cannot give the new one.
ZMFData* Resize(ZMFData* old, uint32_t n, uint32_t elementSize, bool copy, bool trying,
                bool unfilled) {
  if (IsReferenceKind(old->kind) && copy && old->share <= 1 && !IsDefault(old)) {
    if (RoomOf(old, kRefSize) >= n) {
      SetCount(old, n);
      return old;
    }
    // The elements move with their references into an exactly sized block.
    ZMFData* block = NewBlock(old->kind, CapacityFor(n, kRefSize, trying), n, trying);
    if (!block) return nullptr;
    std::memcpy(Elements(block), Elements(old), size_t{old->count} * kRefSize);
    for (uint32_t i = old->count; i < n; ++i) ConstructEmpty(old->kind, Slot(block, i));
    ZMFDataManager::Free(old);
    return block;
  }
  ZMFData* block = Clone(old, n, elementSize, copy, trying, unfilled);
  if (!block) return nullptr;
  ReleaseBlock(old);
  return block;
}

}  // namespace

// --- Exported ---------------------------------------------------------------

ZMemoryArena& ZuvGetMFieldArena() { return c_mfieldArena; }

void ZMFDataManager::Free(ZMFData* block) {
  if (!block || IsDefault(block)) return;
  if (block->kind == kZMFBackContainer) ZContainerLoops::BackBlockFreed(block);
  c_mfieldArena.Free(block);
}

void* ZuvGetDefaultMFieldOfKind(ZMFStorageKind kind) {
  if (kind >= kZMFStorageKindCount) kind = kZMFPlain;
  ZMFData* block = &c_defaults[kind];
  if (block->share < 0xFFFFFFFFu) ++block->share;
  return CountWord(block);
}

ZM<bool>* ZuvGetDefaultMField() {
  return static_cast<ZM<bool>*>(ZuvGetDefaultMFieldOfKind(kZMFPlain));
}
ZM<ZString>* ZuvGetDefaultMFieldStr() {
  return static_cast<ZM<ZString>*>(ZuvGetDefaultMFieldOfKind(kZMFString));
}
ZM<IUnknown*>* ZuvGetDefaultMFieldIface() {
  return static_cast<ZM<IUnknown*>*>(ZuvGetDefaultMFieldOfKind(kZMFInterface));
}
ZM<ZContainer*>* ZuvGetDefaultMFieldCtr() {
  return static_cast<ZM<ZContainer*>*>(ZuvGetDefaultMFieldOfKind(kZMFContainer));
}

bool ZuvIsDefaultMField(const void* countWord) {
  return countWord && IsDefault(ZuvMFBlockOf(countWord));
}

void ZuvReleaseMField(void* countWord) {
  if (countWord) ReleaseBlock(ZuvMFBlockOf(countWord));
}

void* ZuvDoEditMF(void* field, uint32_t n, uint32_t elementSize, uint32_t flags) {
  ZMFData* block = LoadField(field);
  if (IsReferenceKind(block->kind)) elementSize = kRefSize;
  if (flags & kZMFRelative) {
    uint64_t total = uint64_t{block->count} + n;
    n = total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
  }
  if ((flags & kZMFNoShrink) && n < block->count) n = block->count;
  if (block->share <= 1 && !IsDefault(block) &&
      block->capacity >= uint64_t{n} * elementSize + sizeof(uint32_t)) {
    SetCount(block, n);
    return Elements(block);
  }
  ZMFData* edited =
      Resize(block, n, elementSize, (flags & kZMFDiscard) == 0, (flags & kZMFTry) != 0,
             (flags & kZMFUnfilled) != 0);
  if (!edited) return nullptr;
  StoreField(field, edited);
  return Elements(edited);
}

void ZuvMFInsertRefs(void* field, void* const* values, uint32_t position, uint32_t n) {
  ZMFData* block = LoadField(field);
  uint32_t count = block->count;
  if (n == 0) return;
  if (!IsReferenceKind(block->kind) || block->kind == kZMFString) {
    LogErrorStream() << "Array insert of references into an array of values refused\n";
    return;
  }
  if (position > count || !values) {
    LogErrorStream() << "Array insert at " << position << " of " << count << " refused\n";
    return;
  }
  // References first: the values may be elements of this very array.
  for (uint32_t i = 0; i < n; ++i) AddRefElement(block->kind, const_cast<void**>(values + i));
  void* held[64];
  void** copies = n <= 64 ? held : new void*[n];
  std::memcpy(copies, values, sizeof(void*) * n);
  auto* data = static_cast<char*>(ZuvDoEditMF(field, n, kRefSize, kZMFRelative));
  // The new slots at the end are null: move the tail over them.
  std::memmove(data + size_t{position + n} * kRefSize, data + size_t{position} * kRefSize,
               size_t{count - position} * kRefSize);
  std::memcpy(data + size_t{position} * kRefSize, copies, size_t{n} * kRefSize);
  if (copies != held) delete[] copies;
}

void ZuvMFSetRef(void* field, void* value, uint32_t index) {
  ZMFData* block = LoadField(field);
  if (!IsReferenceKind(block->kind) || block->kind == kZMFString || index >= block->count) {
    LogErrorStream() << "Array set at " << index << " of " << block->count << " refused\n";
    return;
  }
  uint32_t kind = block->kind;
  AddRefElement(kind, &value);
  auto* data = static_cast<void**>(ZuvDoEditMF(field, 0, kRefSize, kZMFRelative));
  void* old = data[index];
  data[index] = value;
  ReleaseElement(kind, &old);
}

void ZuvMFRemoveRefs(void* field, uint32_t index, uint32_t n) {
  if (n == 0) return;
  ZMFData* block = LoadField(field);
  uint32_t count = block->count;
  if (!IsReferenceKind(block->kind) || block->kind == kZMFString || index > count ||
      n > count - index) {
    LogErrorStream() << "Array removal of " << n << " at " << index << " of " << count
                     << " refused\n";
    return;
  }
  uint32_t kind = block->kind;
  auto* data = static_cast<void**>(ZuvDoEditMF(field, 0, kRefSize, kZMFRelative));
  // Take the elements out before releasing them: a release may destroy a
  // container that touches other arrays.
  void* held[64];
  void** removed = n <= 64 ? held : new void*[n];
  std::memcpy(removed, data + index, sizeof(void*) * n);
  std::memmove(data + index, data + index + n, sizeof(void*) * (count - index - n));
  std::memset(data + count - n, 0, sizeof(void*) * n);
  ZuvDoEditMF(field, count - n, kRefSize, 0);
  for (uint32_t i = 0; i < n; ++i) ReleaseElement(kind, removed + i);
  if (removed != held) delete[] removed;
}

namespace {
void* FieldAt(ZContainer* container, uint32_t offset) {
  return reinterpret_cast<char*>(container) + offset;
}
}  // namespace

void ZuvAppendMFCtr(ZContainer* container, uint32_t offset, uint32_t, ZContainer* value) {
  void* field = FieldAt(container, offset);
  ZuvMFInsertRefs(field, reinterpret_cast<void* const*>(&value), LoadField(field)->count, 1);
}
void ZuvInsertMFCtr(ZContainer* container, uint32_t offset, uint32_t, ZContainer* const* values,
                    uint32_t position, uint32_t n) {
  ZuvMFInsertRefs(FieldAt(container, offset), reinterpret_cast<void* const*>(values), position, n);
}
void ZuvSetMFCtr(ZContainer* container, uint32_t offset, uint32_t, ZContainer* value,
                 uint32_t index) {
  ZuvMFSetRef(FieldAt(container, offset), value, index);
}
void ZuvRemoveMFCtr(ZContainer* container, uint32_t offset, uint32_t, uint32_t index, uint32_t n) {
  ZuvMFRemoveRefs(FieldAt(container, offset), index, n);
}
void ZuvAppendMFIface(ZContainer* container, uint32_t offset, uint32_t, IUnknown* value) {
  void* field = FieldAt(container, offset);
  ZuvMFInsertRefs(field, reinterpret_cast<void* const*>(&value), LoadField(field)->count, 1);
}
void ZuvInsertMFIface(ZContainer* container, uint32_t offset, uint32_t, IUnknown* const* values,
                      uint32_t position, uint32_t n) {
  ZuvMFInsertRefs(FieldAt(container, offset), reinterpret_cast<void* const*>(values), position, n);
}
void ZuvSetMFIface(ZContainer* container, uint32_t offset, uint32_t, IUnknown* value,
                   uint32_t index) {
  ZuvMFSetRef(FieldAt(container, offset), value, index);
}
void ZuvRemoveMFIface(ZContainer* container, uint32_t offset, uint32_t, uint32_t index,
                      uint32_t n) {
  ZuvMFRemoveRefs(FieldAt(container, offset), index, n);
}

uint32_t ZuvCopyMField(ZContainer* destination, uint32_t destinationIndex,
                       const ZContainer* source, uint32_t sourceIndex) {
  if (!destination || !source) return 0;
  const ZFieldDescriptor* to = destination->GetContainerClass()->GetEnumField(destinationIndex);
  const ZFieldDescriptor* from = source->GetContainerClass()->GetEnumField(sourceIndex);
  if (!to || !from || !to->IsArray() || !from->IsArray() || to->GetType() != from->GetType())
    return 0;
  return ZuvTakeMFieldBlock(to->FieldAddress(destination),
                            CountWord(LoadField(from->FieldAddress(source))),
                            to->IsBackReference());
}

uint32_t ZuvTakeMFieldBlock(void* field, const void* sourceCountWord, bool backReferences) {
  ZMFData* taken = ZuvMFBlockOf(sourceCountWord);
  ZMFData* old = LoadField(field);
  // Given the plain container kind's block, the field takes its own kind's
  // empty block, or a block of its own kind with the same elements (each
  // takes a reference).
  if (backReferences && taken->kind == kZMFContainer && taken->count == 0)
    taken = &c_defaults[kZMFBackContainer];
  if (backReferences && taken->kind == kZMFContainer) {
    ZMFData* source = taken;
    taken = NewBlock(kZMFBackContainer, CapacityFor(source->count, kRefSize), source->count);
    for (uint32_t i = 0; i < source->count; ++i)
      CopyElement(kZMFBackContainer, Slot(taken, i), Slot(source, i));
  } else if (taken != old && taken->share < 0xFFFFFFFFu) {
    ++taken->share;
  }
  if (taken != old) {
    StoreField(field, taken);
    ReleaseBlock(old);
  }
  return taken->share;
}

// --- Modules -----------------------------------------------------------------

HRESULT ZuvMFImplInit() {
  // The empty blocks are static: nothing to make, only their share counts
  // to start from.
  for (uint32_t kind = 0; kind < kZMFStorageKindCount; ++kind)
    if (c_defaults[kind].share == 0) c_defaults[kind].share = 1;
  return S_OK;
}

HRESULT ZuvMFImplCleanup() { return S_OK; }

HRESULT ZuvMFArenaCleanup() {
  c_mfieldArena.PrintStats(LogInfoStream(), true);
  return S_OK;
}
