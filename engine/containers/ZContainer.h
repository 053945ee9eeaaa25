// ZContainer: the engine's typed data object. A small reference-counted
// header (32 bytes) followed by the fields that its class and the class's
// ancestors declare. Every scene-graph node, geometry set, shader,
// attribute and image is a container. Containers live in the "ZContainer"
// arena, carry their class's container class index (actions dispatch on
// it) and are written to and read from object archives through their
// class's field descriptors.
//
// How to declare a container class: ZContainerDecl.h.
//
// Faults this class mends:
// - CompactMFArena fails with E_OUTOFMEMORY, every block where it was, when
//   the "MField" arena has no room for a block's copy, instead of ending the
//   process with the arena's out-of-memory error (the size test of the
//   design leaves out the alignment's slack and the room a block moved
//   earlier in the same pass took).
// - A container answers IZReferenceHolder (an object of its own, made when
//   asked for), so that the archive reader can have it let go of the
//   references of its container and interface fields that close a loop
//   (they become null): containers that held each other in a loop were
//   never destroyed.
// - Containers an archive makes (class records create through the nothrow
//   operator new) are refused, null, when the "ZContainer" arena is full
//   within the reader's refusal scope, so that the load fails instead of
//   the process ending.
// - A container whose last reference goes while another container is being
//   destroyed waits its turn and is destroyed by the outermost Release (a
//   work list, depth first in the order the references went), so that a
//   chain of nested groups of any length is released with the stack of one
//   destruction (it recursed once per level and overflowed the stack).
// - Fields whose references lead back up the graph (a skin shape's bones)
//   are read marked as such for a reader that tells them apart
//   (IZBackReferences), and a container never lets go of them for a loop; a
//   loop through such a reference (a skin shape under one of its own bones)
//   is collected by ZContainerLoops: while such references exist, a release
//   that leaves a count above 0 is noted, and a collection lets go of what
//   nothing outside holds.
// - A container that the full arena cannot give is asked for again after
//   ZContainerLoops has collected the loops waiting for their collection
//   (not within a walk over the instance lists, which no collection may
//   pull containers from under).
// - The class index takes the low 15 bits of its 16-bit word (at most 32,767
//   container classes); the top bit marks a container whose release was
//   noted since a collection last walked it, so that its further releases
//   cost a bit test (the header has no other bit to spare: both flag bytes
//   are persisted, the count and the dynamic-field handle use their 16
//   bits). While a collection is due, any release that leaves a count runs
//   it (a mark kept since long before would otherwise hide the releases
//   that leave loops made of old containers held by nothing).
// - While loops are tracked, containers made are noted toward the next
//   collection (four as one event): they can close new loops.
// - PatchAllReferences and OptimizeMFSharing run no collection while they
//   walk the instance lists (one due waits for the walk's end): a
//   collection destroyed the containers they stood on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "IZObjectStream.h"
#include "IZTypedObject.h"
#include "ZBoxApi.h"
#include "ZuvClass.h"
#include "ZuvGuid.h"
#include "ZuvRefArray.h"
#include "win/types.h"

class ZContainer;
class ZContainerClass;
class ZMemoryArena;

inline constexpr CLSID CLSID_ZContainer = ZuvGuid("5E1CD446-48A3-44FE-A55A-E247B8F5E713");
inline constexpr CLSID CLSID_ZEngine = ZuvGuid("13B4A96B-7906-4CDD-B771-A74AB3BA9349");
inline constexpr CLSID CLSID_ZEntity = ZuvGuid("5E687902-E45D-40E7-91D9-31FF4134398C");

// Bits of the container's first flag byte (persisted).
enum : uint8_t {
  kContainerFlagShared = 1,  // may be replaced by an equal instance the resource manager keeps
  kContainerFlagDirty = 2,   // set by attribute setters, cleared when the attribute is applied
  kContainerFlagIgnore = 4,  // the state manager skips the attribute
};

// What the container destructor tells the dynamic-field manager: drop the
// per-instance fields of a container that goes away.
struct IZContainerDynamicFields {
  virtual void RemoveContainer(ZContainer* container) = 0;

 protected:
  ~IZContainerDynamicFields() = default;
};

// Creates container instances for the class records (the create function
// of every container class) and lets the records reach protected
// constructors.
struct ZuvContainerAccess {
  // A new instance with a reference count of 0, constructed with the class
  // index its record holds, registered with the record and counted; null
  // within an arena refusal scope when the "ZContainer" arena is full.
  template <class T>
  static IUnknown* Create();
};

class ZBOX_API ZContainer : public ZuvIdObjectRootBase, public IZTypedObject {
 public:
  static ZContainerClass c_class;

  // IUnknown: IUnknown and IZTypedObject, both the container itself.
  HRESULT QueryInterface(REFIID iid, void** out) override;
  // Returns the count before the increment. The count is 16 bits wide: a
  // 65536th reference is a fatal error naming the container's class.
  ULONG AddRef() override;
  // Returns the count after the decrement; at 0 the container leaves its
  // class's instance list, is destroyed and goes back to the arena.
  ULONG Release() override;
  // IZTypedObject.
  ZuvClass* GetClass() override;
  // The container payload: "CTNR", the two flag bytes, 0, then the
  // persisted fields of every class level from the most derived one up.
  // Both return the first failure of the stream (0 when all went well).
  HRESULT Write(IZObjectOutputStream* stream) override;
  HRESULT Read(IZObjectInputStream* stream) override;
  // Drops the container's dynamic fields (when it has any).
  virtual ~ZContainer();

  // Every container's memory comes from the "ZContainer" arena, cleared.
  // The nothrow form (which class records create with) answers null within
  // an arena refusal scope when the arena is full; every form ends the
  // process otherwise.
  static void* operator new(size_t size);
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void* operator new[](size_t size);
  static void operator delete(void* p) noexcept;
  static void operator delete(void* p, const std::nothrow_t&) noexcept;
  static void operator delete[](void* p) noexcept;

  // The class index: the low 15 bits of the index word (the top bit marks
  // a release noted by ZContainerLoops).
  uint16_t GetClassIndex() const { return m_id & kClassIndexMask; }
  static constexpr uint16_t kClassIndexMask = 0x7FFF;
  uint16_t GetRefCount() const { return m_refCount; }
  // The record of the most-derived class.
  ZContainerClass* GetContainerClass() const;

  uint8_t GetFlags() const { return m_flags; }
  void SetFlags(uint8_t flags) { m_flags = flags; }
  uint8_t GetFlags2() const { return m_flags2; }
  void SetFlags2(uint8_t flags) { m_flags2 = flags; }
  void SetDirty() { m_flags |= kContainerFlagDirty; }
  void ClearDirty() { m_flags &= static_cast<uint8_t>(~kContainerFlagDirty); }
  bool IsDirty() const { return (m_flags & kContainerFlagDirty) != 0; }

  // The slot of the container's block in the dynamic-field manager, 0 when
  // it has none.
  uint16_t GetDynamicFieldHandle() const { return m_dynamicFieldHandle; }
  void SetDynamicFieldHandle(uint16_t handle) { m_dynamicFieldHandle = handle; }
  // The manager the destructor tells; null when none exists.
  static void SetDynamicFieldManager(IZContainerDynamicFields* manager);
  static IZContainerDynamicFields* GetDynamicFieldManager();

  // A new instance of this container's class (reference count 0) holding
  // copies of every field.
  ZContainer* CreateClone() const;
  // Copies every field from the source, the last flattened field first.
  // E_INVALIDARG when the source is null or of another class.
  HRESULT Clone(const ZContainer* source);
  // The field at flattened index `index` copied from the source (same
  // class) through its descriptor. E_INVALIDARG for a bad index or source.
  HRESULT CopyField(uint32_t index, const ZContainer* source);
  // The field at `index` copied from the source's field at `sourceIndex`;
  // both must have the same field type.
  HRESULT CopyField(uint32_t index, const ZContainer* source, uint32_t sourceIndex);

  // Replaces every reference to one of the old containers, in the single
  // and array container fields of every instance of every initialised
  // container class of category 2, by the replacement. Returns the number
  // of replacements.
  static int32_t PatchAllReferences(ZContainer* const* olds, uint32_t count,
                                    ZContainer* replacement);
  // Makes equal array data of instances of the same class (category 2)
  // share one block. Returns the number of fields merged.
  static int32_t OptimizeMFSharing();
  // Compacts the "MField" arena and patches every array field whose block
  // moved. Returns the number of passes, or E_OUTOFMEMORY when the arena
  // has no room for the copy of a block it would move (the passes before
  // stand; nothing of that pass moves). No code may keep a raw pointer to
  // array data across it.
  static int32_t CompactMFArena();

  // The "ZContainer" arena.
  static ZMemoryArena& GetArena();

 protected:
  explicit ZContainer(uint16_t classIndex);
  ZContainer(const ZContainer&) = delete;
  ZContainer& operator=(const ZContainer&) = delete;

  // Called by the generated setters after they stored a value; classes
  // hide it to react (attributes set their dirty flag).
  void OnFieldSet() {}

 private:
  friend struct ZuvContainerAccess;

  friend class ZContainerLoops;
  static constexpr uint16_t kNoted = 0x8000;
  bool IsNoted() const { return (m_id & kNoted) != 0; }
  void SetNoted(bool on) {
    m_id = static_cast<uint16_t>(on ? m_id | kNoted : m_id & kClassIndexMask);
  }

  uint16_t m_dynamicFieldHandle = 0;
  uint8_t m_flags = 0;
  uint8_t m_flags2 = 0;
};

static_assert(sizeof(ZContainer) == 32, "the container header is 32 bytes");

// Two container classes without fields and without a class index: the
// class of ZEngine never initialises, that of ZEntity initialises without
// taking a slot. Both make bare container headers.
class ZBOX_API ZEngine : public ZContainer {
 public:
  static ZContainerClass c_class;
  ZuvClass* GetClass() override;
  static HRESULT InitClass(ZuvClass* record);

 protected:
  using ZContainer::ZContainer;

 private:
  friend struct ZuvContainerAccess;
};

class ZBOX_API ZEntity : public ZContainer {
 public:
  static ZContainerClass c_class;
  ZuvClass* GetClass() override;
  static HRESULT InitClass(ZuvClass* record);

 protected:
  using ZContainer::ZContainer;

 private:
  friend struct ZuvContainerAccess;
};

// The growable array of referenced containers: the layout and operations
// of ZuvRefArrayBase with containers as elements.
using ZuvCtrArrayBase = ZuvRefArrayT<ZContainer>;

template <class T>
IUnknown* ZuvContainerAccess::Create() {
  // Null only when an archive's load finds the arena full (a refusal scope).
  T* object = new (std::nothrow) T(static_cast<uint16_t>(T::c_class.GetID()));
  if (!object) return nullptr;
  T::c_class.RegisterInstance(static_cast<ZuvIdObjectRootBase*>(object));
  T::c_class.IncInstanceCount();
  T::c_class.CheckInitialValues(object);
  return static_cast<IZTypedObject*>(object);
}

// The container behind an IUnknown or IZTypedObject pointer of a
// container (both are the container's address).
inline ZContainer* ZuvContainerOf(IUnknown* unknown) {
  return unknown ? static_cast<ZContainer*>(static_cast<IZTypedObject*>(unknown)) : nullptr;
}

// A new instance of container class T (reference count 0): initialises the
// class first when needed.
template <class T>
T* ZuvCreateContainer() {
  return static_cast<T*>(ZuvContainerOf(T::c_class._CreateInstance()));
}
