// Class records, object roots and interface maps. Every engine class has one
// static record (`c_class`): name, parent, create function, class id, unit,
// category, the list of live instances and a lazy, parent-first init. Objects
// carry a root base right behind their first virtual table pointer; see
// ZuvObject.h for the pattern that declares a class in a few lines.
// Changed from the original design: CleanupClasses puts every record back in
// the pending list, uninitialised, with its first create function, so that a
// second engine start registers the classes again with a new object manager.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZComponentRegistry.h"
#include "ZKernApi.h"
#include "ZPublisher.h"
#include "ZuvGuid.h"
#include "win/types.h"

class ZTextStream;
class ZUnit;
class ZuvClass;
struct IZObjectInputStream;
struct IZObjectOutputStream;

// The links of an object in its class record's list of live instances.
struct ZuvInstanceLink {
  ZuvInstanceLink* m_pNextInstance = nullptr;
  ZuvInstanceLink* m_pPrevInstance = nullptr;
};

// The reference count and instance-list links of a reference-counted object.
// It has no virtual functions and must be the first base of its class, so
// that it sits right behind the object's primary virtual table pointer.
class ZKERN_API ZuvObjectRootBase : public ZuvInstanceLink {
 public:
  ZuvObjectRootBase() = default;
  ZuvObjectRootBase(const ZuvObjectRootBase&) = default;
  ZuvObjectRootBase& operator=(const ZuvObjectRootBase&) = default;

  // Returns the count before the increment.
  ULONG InternalAddRef() {
    return static_cast<ULONG>(__atomic_fetch_add(&m_refCount, 1, __ATOMIC_SEQ_CST));
  }
  // Returns the count after the decrement.
  ULONG InternalRelease() {
    return static_cast<ULONG>(__atomic_sub_fetch(&m_refCount, 1, __ATOMIC_SEQ_CST));
  }
  void OnFinalRelease() {}

  int32_t m_refCount = 0;
};

// The same for containers: a 16-bit count and a 16-bit id (the container
// class index).
class ZKERN_API ZuvIdObjectRootBase : public ZuvInstanceLink {
 public:
  explicit ZuvIdObjectRootBase(uint16_t id = 0) : m_id(id) {}

  ULONG InternalAddRef() {
    return __atomic_fetch_add(&m_refCount, static_cast<uint16_t>(1), __ATOMIC_SEQ_CST);
  }
  ULONG InternalRelease() {
    return __atomic_sub_fetch(&m_refCount, static_cast<uint16_t>(1), __ATOMIC_SEQ_CST);
  }
  void OnFinalRelease() {}

  uint16_t m_refCount = 0;
  uint16_t m_id;
};

// Interface maps. An entry's kind is 1 for an offset entry (the interface is
// the object address plus data), 0 for the end of the map, otherwise a
// function that answers the request. The first entry must be an offset entry:
// it gives the object's IUnknown.
using ZuvIntMapFunc = HRESULT (*)(void* object, REFIID iid, void** out, intptr_t data);

struct _ZUV_INTMAP_ENTRY {
  const IID* piid;  // null matches every request
  intptr_t data;
  ZuvIntMapFunc kind;
};

using ZuvGetEntriesFunc = const _ZUV_INTMAP_ENTRY* (*)();

// The data of a chaining entry: the base part's offset and its map.
struct _ZUV_CHAINDATA {
  intptr_t baseOffset;
  ZuvGetEntriesFunc getEntries;
};

inline ZuvIntMapFunc ZuvOffsetEntryKind() {
  return reinterpret_cast<ZuvIntMapFunc>(static_cast<intptr_t>(1));
}

// Sets size bytes of a new object's block to zero (out of line, so that the
// compiler does not turn it into a string instruction of its own).
ZKERN_API void ZuvClearObjectBlock(void* block, size_t size);

ZKERN_API HRESULT ZuvInternalQueryInterface(void* object, const _ZUV_INTMAP_ENTRY* map,
                                            REFIID iid, void** out);
// The offset of the object's IUnknown: the first entry's offset, or, when
// the map starts with a chain (a class that adds no interface of its own),
// the base map's, moved by the base's offset.
ZKERN_API intptr_t ZuvUnknownOffset(const _ZUV_INTMAP_ENTRY* map);
// Chaining entry: asks the base part's map (data points to a _ZUV_CHAINDATA).
ZKERN_API HRESULT _ZUV_Chain(void* object, REFIID iid, void** out, intptr_t data);
// Answers E_NOINTERFACE.
ZKERN_API HRESULT _ZUV_NoInterface(void* object, REFIID iid, void** out, intptr_t data);

// Told when a class record initialises.
inline constexpr IID IID_IZuvClassObserver = ZuvGuid("7D3C51E2-6F0A-4B8E-9C21-5A4E8B3F0D17");
struct IZuvClassObserver : public IUnknown {
  virtual HRESULT OnClassInitialized(ZuvClass* record) = 0;
  // Declared for symmetry; nothing raises it.
  virtual HRESULT OnClassChanged(ZuvClass* record) = 0;

 protected:
  ~IZuvClassObserver() = default;
};

enum InstanceDumpTypeEnum : int32_t { kInstanceDumpBrief = 0, kInstanceDumpFull = 1 };

using ZuvCreateFunc = IUnknown* (*)();
using ZuvClassInitFunc = HRESULT (*)(ZuvClass*);

inline constexpr CLSID CLSID_ZuvClass = ZuvGuid("089123FE-152A-41AC-8378-693B58605200");

class ZKERN_API ZuvClass : public IZCallbackPublisher {
 public:
  // A root class passes its own record as parent. The record goes to the
  // head of the pending list.
  ZuvClass(const char* name, ZuvClass* parent, ZuvCreateFunc create, const CLSID* clsid,
           ZUnit* unit, uint32_t version, ComponentCategoryEnum category,
           ZuvClassInitFunc init);
  ZuvClass(const ZuvClass&) = delete;
  ZuvClass& operator=(const ZuvClass&) = delete;

  // IUnknown: records are static and not counted.
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  // IZPublisher, IZCallbackPublisher.
  HRESULT HandleRequest(const char* request, IZStream* out) override;
  const ZPublisherInfo* GetPublisherInfo() const override;
  HRESULT SetCallback(ZuvPublisherCallback callback) override;

  // Unregisters the record when one of the three lists holds it.
  virtual ~ZuvClass();
  virtual ZuvClass* GetClass() const;
  virtual HRESULT Write(IZObjectOutputStream* stream);
  virtual HRESULT Read(IZObjectInputStream* stream);
  // Initialises the class when it is not (whatever that returns), then
  // returns what the create function returns (reference count 0), or null.
  virtual IUnknown* _CreateInstance();
  virtual void DumpAllInstances(ZTextStream& stream, InstanceDumpTypeEnum type);

  static const _ZUV_INTMAP_ENTRY* _GetEntries();

  IUnknown* GetUnknown() { return this; }
  ZuvCreateFunc GetCreator() const { return m_create; }
  void SetCreator(ZuvCreateFunc create) { m_create = create; }
  const char* GetClassName() const { return m_pName; }
  ZuvClass* GetSuperClass() const { return m_pParent; }
  uint32_t GetVersion() const { return m_version; }
  void GetVersion(int& major, int& minor, int& build) const;
  const CLSID* GetClsId() const { return m_pClsid; }
  void SetID(uint32_t id) { m_id = id; }
  uint32_t GetID() const { return m_id; }
  ComponentCategoryEnum GetCategory() const { return m_category; }
  bool IsInitialized() const { return m_initialized != 0; }
  ZUnit* GetUnit() const { return m_pUnit; }
  uint32_t GetInstanceCount() const { return m_instanceCount; }
  ZuvClass* GetNext() const { return m_pNext; }
  void IncInstanceCount() { ++m_instanceCount; }
  void DecInstanceCount() { --m_instanceCount; }
  ZuvPublisherCallback GetCallback() const { return m_callback; }

  static ZuvClass* GetFirstUninitClass() { return c_pFirstRegisteredClass; }
  static ZuvClass* GetFirstInitClass() { return c_pFirstInitClass; }

  // True when `other` is this record or one of its ancestors.
  bool IsKindOf(const ZuvClass* other) const;

  // The initialised records whose parent is this record.
  struct ZKERN_API ChildIterator {
    const ZuvClass* record;
    ZuvClass* current;
    ZuvClass* operator*() const { return current; }
    ChildIterator& operator++();
    bool operator==(const ChildIterator& other) const { return current == other.current; }
  };
  ChildIterator ChildBegin() const;
  ChildIterator ChildEnd() const;

  void RegisterInstance(ZuvInstanceLink* root);
  void UnregisterInstance(ZuvInstanceLink* root);
  // Instances as object addresses (the root sits one pointer behind the
  // object's start), newest first; null at the end.
  void* GetFirstInstance() const;
  void* GetNextInstance(void* object) const;

  // Hands the pending records to the object manager (those with a class id)
  // and moves them all to the registered list.
  static HRESULT InitClasses();
  // Unregisters every record (back to pending) and releases the object manager.
  static HRESULT CleanupClasses();
  // Initialises the record, parent first; a failing init callback leaves it
  // uninitialised, so the next call runs it again.
  static HRESULT InitClass(ZuvClass* record);

  static void AddObserver(IZuvClassObserver* observer);
  static void RemoveObserver(IZuvClassObserver* observer);
  // Releases every observer (the "ZuvClass" module's cleanup).
  static void ReleaseObservers();

  static ZuvClass c_class;
  static ZuvClass* c_pFirstClass;
  static ZuvClass* c_pFirstRegisteredClass;
  static ZuvClass* c_pFirstInitClass;

 private:
  enum ListEnum : uint8_t { kListNone, kListPending, kListRegistered, kListInit };
  static ZuvClass** ListHead(ListEnum list);
  void Link(ListEnum list);
  void Unlink();
  static void UnregisterClass(ZuvClass* record);

  const char* m_pName;
  uint32_t m_version;
  ZuvClass* m_pParent;
  ZuvCreateFunc m_create;
  ZuvClassInitFunc m_init;
  ComponentCategoryEnum m_category;
  const CLSID* m_pClsid;
  ZUnit* m_pUnit;
  uint32_t m_id = 0;
  ZuvClass* m_pNext = nullptr;
  ZuvClass* m_pPrev = nullptr;
  uint8_t m_initialized = 0;
  ListEnum m_list = kListNone;
  ZuvPublisherCallback m_callback = nullptr;
  uint32_t m_instanceCount = 0;
  ZuvInstanceLink* m_pFirstInstance = nullptr;
};

// The record type of singleton classes (category 8); no behaviour of its own.
class ZKERN_API ZuvSingletonClass : public ZuvClass {
 public:
  using ZuvClass::ZuvClass;
  ~ZuvSingletonClass() override;
};
