// Multi-value ("MF", array) field data. An array field is one pointer in
// the container that points at the element count of a block from the
// "MField" arena:
//
//   +0 storage kind   +4 share count   +8 capacity (bytes: count word and
//   element room)     +12 element count (the field points here)
//   +16 the elements, packed at the field type's size, 16-byte aligned.
//
// Several fields may share a block; every write goes through ZuvDoEditMF or
// a descriptor's edit, which copies a shared block first (copy-on-write).
// A block the arena cannot give is never used: the edit ends the process
// with the arena's text, or is refused when it only tries (kZMFTry).
// The storage kinds: plain values (copied bytewise), ZString elements
// (copies share the representation), interface and container pointers
// (copies add a reference; null elements take none). A new array field
// shares its kind's empty block.
//
// Changes from the plain design:
// - A fifth kind, containers named by references that lead back up the
//   graph (a skin shape's bones), holds and copies its elements as the
//   container kind does; each block of that kind is registered with
//   ZContainerLoops while it lives (and leaves before its elements go), so
//   that a loop closed through such a reference is collected once nothing
//   outside holds it.
// - A block that the full arena cannot give is asked for again after
//   ZContainerLoops has collected the loops waiting for their collection.
// - A field of references back up the graph that copies another field's
//   array (ZuvTakeMFieldBlock) holds a block of its own kind: sharing the
//   plain container kind's block hid its loops from the collection.
// - A block of references back up the graph made is noted by
//   ZContainerLoops (a new loop can be closed through it).
//
// In a container class, declare array fields as ZMField<T> members:
//
//   ZMField<ZVector3> m_Coords;        // plain
//   ZMField<ZContainer*> m_Children;   // containers (or ZMField<ZNode*>)
//   ZMField<ZString> m_Names;
//
// Arena compaction (ZContainer::CompactMFArena) moves blocks and patches the
// array fields of every container: no code may keep a raw element pointer
// across it.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "ZBoxApi.h"
#include "ZContainer.h"
#include "ZString.h"
#include "win/types.h"

class ZMemoryArena;

enum ZMFStorageKind : uint32_t {
  kZMFPlain = 0,
  kZMFString = 1,
  kZMFInterface = 2,
  kZMFContainer = 3,
  kZMFBackContainer = 4,  // containers, named by references back up the graph
  kZMFStorageKindCount = 5
};

// Whether a block of the kind holds counted container references.
constexpr bool ZuvIsContainerKind(uint32_t kind) {
  return kind == kZMFContainer || kind == kZMFBackContainer;
}

// Edit flags.
enum : uint32_t {
  kZMFDiscard = 1,    // the current elements need not be kept
  kZMFRelative = 2,   // the count is relative to the current count
  kZMFNoShrink = 4,   // the count never goes below the current count
  kZMFTry = 8,        // a block the arena cannot give is null, not fatal
  kZMFUnfilled = 16,  // new plain elements are not zeroed: the caller writes every one
};

// A block's header.
struct ZMFData {
  uint32_t kind;
  uint32_t share;
  uint32_t capacity;
  uint32_t count;
};
static_assert(sizeof(ZMFData) == 16);

// What an array field points at: the element count, followed by the
// elements.
template <class T>
struct ZM {
  uint32_t m_count;

  uint32_t GetCount() const { return m_count; }
  T* Data() { return reinterpret_cast<T*>(reinterpret_cast<char*>(this) + sizeof(uint32_t)); }
  const T* Data() const {
    return reinterpret_cast<const T*>(reinterpret_cast<const char*>(this) + sizeof(uint32_t));
  }
};

// The block behind a field's count word, and the count word of a block.
inline ZMFData* ZuvMFBlockOf(const void* countWord) {
  return reinterpret_cast<ZMFData*>(const_cast<char*>(static_cast<const char*>(countWord)) -
                                    offsetof(ZMFData, count));
}

// The empty block of each kind, with one more share taken: what a new
// array field starts with.
ZBOX_API ZM<bool>* ZuvGetDefaultMField();
ZBOX_API ZM<ZString>* ZuvGetDefaultMFieldStr();
ZBOX_API ZM<IUnknown*>* ZuvGetDefaultMFieldIface();
ZBOX_API ZM<ZContainer*>* ZuvGetDefaultMFieldCtr();
ZBOX_API void* ZuvGetDefaultMFieldOfKind(ZMFStorageKind kind);
// True for the empty blocks above (never freed).
ZBOX_API bool ZuvIsDefaultMField(const void* countWord);

// Drops one share of the block whose count word is given; the last share
// destroys the elements and frees the block.
ZBOX_API void ZuvReleaseMField(void* countWord);

// Makes the array field at `field` (the address of the field's pointer)
// writable for n elements of `elementSize` bytes and returns its first
// element. Flags: kZMFDiscard, kZMFRelative, kZMFNoShrink, kZMFTry,
// kZMFUnfilled. A private block with room keeps its memory; otherwise the
// elements go to a new block (a plain array that grows by appending doubles
// its room). New plain room is zeroed (with kZMFUnfilled, all but the new
// elements, which the caller fills at once: a loader that reads every byte
// of a large array would otherwise write it twice); new string slots are
// empty, new reference slots null. A new block that the "MField" arena cannot give ends the process
// with the arena's "out of memory" text; with kZMFTry (for sizes that come
// from files) the edit instead returns null and leaves the field as it was.
ZBOX_API void* ZuvDoEditMF(void* field, uint32_t n, uint32_t elementSize, uint32_t flags);

// Container and interface arrays, addressed by the container and the
// field's byte offset (the field id is not used). Every stored element
// takes a reference, every dropped one is released; null elements take
// none. Positions and counts outside the array are refused (and logged).
ZBOX_API void ZuvAppendMFCtr(ZContainer* container, uint32_t offset, uint32_t fieldId,
                             ZContainer* value);
ZBOX_API void ZuvInsertMFCtr(ZContainer* container, uint32_t offset, uint32_t fieldId,
                             ZContainer* const* values, uint32_t position, uint32_t n);
ZBOX_API void ZuvSetMFCtr(ZContainer* container, uint32_t offset, uint32_t fieldId,
                          ZContainer* value, uint32_t index);
ZBOX_API void ZuvRemoveMFCtr(ZContainer* container, uint32_t offset, uint32_t fieldId,
                             uint32_t index, uint32_t n);
ZBOX_API void ZuvAppendMFIface(ZContainer* container, uint32_t offset, uint32_t fieldId,
                               IUnknown* value);
ZBOX_API void ZuvInsertMFIface(ZContainer* container, uint32_t offset, uint32_t fieldId,
                               IUnknown* const* values, uint32_t position, uint32_t n);
ZBOX_API void ZuvSetMFIface(ZContainer* container, uint32_t offset, uint32_t fieldId,
                            IUnknown* value, uint32_t index);
ZBOX_API void ZuvRemoveMFIface(ZContainer* container, uint32_t offset, uint32_t fieldId,
                               uint32_t index, uint32_t n);

// The same on the field's address.
ZBOX_API void ZuvMFInsertRefs(void* field, void* const* values, uint32_t position, uint32_t n);
ZBOX_API void ZuvMFSetRef(void* field, void* value, uint32_t index);
ZBOX_API void ZuvMFRemoveRefs(void* field, uint32_t index, uint32_t n);

// The destination field (flattened index) takes the source field's block
// and releases its old one; returns the block's new share count (0 when
// the two are not array fields of the same type).
ZBOX_API uint32_t ZuvCopyMField(ZContainer* destination, uint32_t destinationIndex,
                                const ZContainer* source, uint32_t sourceIndex);

// The array field at `field` (the address of the field's pointer) takes
// the block behind `sourceCountWord` (one more share) and releases its old
// one. A field of references back up the graph (`backReferences`) given a
// block of container references of the plain kind takes a block of its own
// of its kind instead, holding the same elements, so that the loop
// collection sees every such array. Returns the share count of the block
// the field holds.
ZBOX_API uint32_t ZuvTakeMFieldBlock(void* field, const void* sourceCountWord,
                                     bool backReferences);

// The "MField" arena.
ZBOX_API ZMemoryArena& ZuvGetMFieldArena();

class ZBOX_API ZMFDataManager {
 public:
  // Returns a block to the "MField" arena.
  static void Free(ZMFData* block);
};

// The storage kind of an element type.
template <class T>
constexpr ZMFStorageKind ZuvMFStorageKindOf() {
  if constexpr (std::is_same_v<T, ZString>) {
    return kZMFString;
  } else if constexpr (std::is_pointer_v<T> &&
                       std::is_base_of_v<ZContainer, std::remove_pointer_t<T>>) {
    return kZMFContainer;
  } else if constexpr (std::is_pointer_v<T> &&
                       std::is_base_of_v<IUnknown, std::remove_pointer_t<T>>) {
    return kZMFInterface;
  } else {
    return kZMFPlain;
  }
}

// An array field member. Starts as its kind's empty block and drops its
// share when the container goes. Reading is direct; every change goes
// through copy-on-write.
template <class T>
class ZMField {
 public:
  static constexpr ZMFStorageKind kKind = ZuvMFStorageKindOf<T>();
  static_assert(!std::is_same_v<T, ZAtomString>,
                "atom strings are counted references: arrays of them are not supported");
  static_assert(kKind != kZMFPlain || std::is_trivially_copyable_v<T>,
                "plain array elements are copied bytewise");

  ZMField() : m_p(static_cast<ZM<T>*>(ZuvGetDefaultMFieldOfKind(kKind))) {}
  // An array starting as the empty block of another kind of the same
  // element type (kZMFBackContainer for a container array).
  explicit ZMField(ZMFStorageKind kind)
      : m_p(static_cast<ZM<T>*>(ZuvGetDefaultMFieldOfKind(
            kKind == kZMFContainer && kind == kZMFBackContainer ? kind : kKind))) {}
  ~ZMField() { ZuvReleaseMField(m_p); }
  ZMField(const ZMField&) = delete;
  ZMField& operator=(const ZMField&) = delete;

  uint32_t GetCount() const { return m_p->m_count; }
  const T* GetData() const { return m_p->Data(); }
  const T& operator[](uint32_t i) const { return m_p->Data()[i]; }
  const T* begin() const { return m_p->Data(); }
  const T* end() const { return m_p->Data() + m_p->m_count; }
  // The count word (the block is found from it).
  const ZM<T>* Get() const { return m_p; }

  // Writable elements for n elements (see ZuvDoEditMF).
  T* Edit(uint32_t n, uint32_t flags = 0) {
    return static_cast<T*>(ZuvDoEditMF(&m_p, n, sizeof(T), flags));
  }
  // Makes the block private and returns the elements.
  T* EditInPlace() { return Edit(0, kZMFRelative); }

  // Stores v at the end / at index i / the n values at position i.
  void Append(const T& v) { Insert(GetCount(), &v, 1); }
  void Set(uint32_t i, const T& v) {
    if constexpr (kKind == kZMFContainer || kKind == kZMFInterface) {
      ZuvMFSetRef(&m_p, const_cast<void*>(static_cast<const void*>(v)), i);
    } else {
      if (i >= GetCount()) return;
      EditInPlace()[i] = v;
    }
  }
  void Insert(uint32_t position, const T* values, uint32_t n) {
    if constexpr (kKind == kZMFContainer || kKind == kZMFInterface) {
      ZuvMFInsertRefs(&m_p, reinterpret_cast<void* const*>(values), position, n);
    } else {
      uint32_t count = GetCount();
      if (n == 0 || position > count) return;
      if constexpr (kKind == kZMFString) {
        // Copies first: the values may be elements of this array.
        T* copies = new T[n];
        for (uint32_t k = 0; k < n; ++k) copies[k] = values[k];
        T* data = Edit(n, kZMFRelative);
        for (uint32_t k = count; k > position; --k) data[k + n - 1] = data[k - 1];
        for (uint32_t k = 0; k < n; ++k) data[position + k] = copies[k];
        delete[] copies;
      } else {
        T* copies = new T[n];
        std::memcpy(static_cast<void*>(copies), values, sizeof(T) * n);
        T* data = Edit(n, kZMFRelative);
        std::memmove(static_cast<void*>(data + position + n), data + position,
                     sizeof(T) * (count - position));
        std::memcpy(static_cast<void*>(data + position), copies, sizeof(T) * n);
        delete[] copies;
      }
    }
  }
  // Drops n elements from index i and closes the gap.
  void Remove(uint32_t i, uint32_t n) {
    if constexpr (kKind == kZMFContainer || kKind == kZMFInterface) {
      ZuvMFRemoveRefs(&m_p, i, n);
    } else {
      uint32_t count = GetCount();
      if (n == 0 || i > count || n > count - i) return;
      T* data = EditInPlace();
      if constexpr (kKind == kZMFString) {
        for (uint32_t k = i; k + n < count; ++k) data[k] = data[k + n];
      } else {
        std::memmove(static_cast<void*>(data + i), data + i + n, sizeof(T) * (count - i - n));
      }
      Edit(count - n);
    }
  }
  void Clear() { Edit(0, kZMFDiscard); }

 private:
  ZM<T>* m_p;
};

// A single container field member: holds one reference (null at first),
// releases it when the container goes.
template <class T>
class ZCtrField {
 public:
  ZCtrField() = default;
  ~ZCtrField() {
    if (m_p) m_p->Release();
  }
  ZCtrField(const ZCtrField&) = delete;
  ZCtrField& operator=(const ZCtrField&) = delete;

  T* Get() const { return static_cast<T*>(m_p); }
  operator T*() const { return Get(); }  // NOLINT: reads like the pointer
  T* operator->() const { return Get(); }
  // Takes a reference to the new container before releasing the old one,
  // so setting the same container again is safe.
  void Set(T* value) {
    ZContainer* p = value;
    if (p) p->AddRef();
    ZContainer* old = m_p;
    m_p = p;
    if (old) old->Release();
  }

 private:
  ZContainer* m_p = nullptr;
};

// A single interface field member, likewise.
template <class I>
class ZIfaceField {
 public:
  ZIfaceField() = default;
  ~ZIfaceField() {
    if (m_p) m_p->Release();
  }
  ZIfaceField(const ZIfaceField&) = delete;
  ZIfaceField& operator=(const ZIfaceField&) = delete;

  I* Get() const { return m_p; }
  operator I*() const { return m_p; }  // NOLINT: reads like the pointer
  I* operator->() const { return m_p; }
  void Set(I* value) {
    if (value) value->AddRef();
    I* old = m_p;
    m_p = value;
    if (old) old->Release();
  }

 private:
  I* m_p = nullptr;
};
