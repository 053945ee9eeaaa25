// The pattern every engine class follows, in a few lines.
//
// Header:
//
//   class ZFOO_API ZFoo final : public ZuvObjectRootBase, public IZFoo, public IZBar {
//     ZUV_DECLARE_CLASS(ZFoo)        // record, map, QueryInterface, AddRef, Release
//    public:
//     ...IZFoo and IZBar operations...
//    private:
//     ZFoo();
//     ~ZFoo();
//   };
//
// Source:
//
//   ZUV_IMPLEMENT_CLASS(ZFoo, ZFoo, CLSID_ZFoo, g_ZFooUnit, kComponentCategoryClass, nullptr)
//   ZUV_BEGIN_INTERFACE_MAP(ZFoo)
//     ZUV_INTERFACE_ENTRY(IZFoo)     // the first entry gives the object's IUnknown
//                                    // (a leading chain: the base map's first)
//     ZUV_INTERFACE_ENTRY(IZBar)
//   ZUV_END_INTERFACE_MAP()
//
// The second argument of ZUV_IMPLEMENT_CLASS is the parent class (the class
// itself for a root class). The root base must be the first base class: the
// create function checks at compile time that it sits right behind the
// virtual table pointer. A class derived from another engine class declares
// its own record and chains to the parent's map:
//
//   class ZFooEx final : public ZFoo, public IZBaz { ZUV_DECLARE_CLASS(ZFooEx) ... };
//
//   ZUV_IMPLEMENT_CLASS(ZFooEx, ZFoo, CLSID_ZFooEx, g_ZFooUnit, kComponentCategoryClass, nullptr)
//   ZUV_BEGIN_INTERFACE_MAP(ZFooEx)
//     ZUV_INTERFACE_ENTRY(IZBaz)
//     ZUV_CHAIN_INTERFACE_MAP(ZFoo)
//   ZUV_END_INTERFACE_MAP()
//
// A concrete class is final, or has a virtual destructor (the last Release
// deletes through the class that declared it): ZFoo above, once it has a
// derived class, gives up `final` for a virtual destructor. An abstract
// class uses ZUV_DECLARE_ABSTRACT_CLASS and ZUV_IMPLEMENT_ABSTRACT_CLASS
// (a record without a create function, and a map to chain to).
//
// Instances come from the record's create function with a reference count
// of 0, linked into the record's instance list and counted; the last Release
// unlinks, uncounts and deletes them. Singletons (ZUV_DECLARE_SINGLETON_CLASS,
// ZUV_IMPLEMENT_SINGLETON_CLASS) are created once and held by the object
// manager.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "IZuvmo.h"
#include "ZuvClass.h"

// The offset of interface I inside class C, computed by the compiler.
template <class C, class I>
intptr_t ZuvInterfaceOffset() {
  constexpr intptr_t kProbe = 0x10000;
  C* object = reinterpret_cast<C*>(kProbe);
  return reinterpret_cast<intptr_t>(static_cast<I*>(object)) - kProbe;
}

// The chaining data of C's map to its base class B's map.
template <class C, class B>
static const _ZUV_CHAINDATA* ZuvChainDataOf() {
  static const _ZUV_CHAINDATA c_data = {ZuvInterfaceOffset<C, B>(), &B::_GetEntries};
  return &c_data;
}

// The object's IUnknown: its address plus its map's first offset.
// The offset is worked out from the map once per class.
template <class T>
IUnknown* ZuvUnknownOf(T* object) {
  static const intptr_t c_offset = ZuvUnknownOffset(T::_GetEntries());
  return reinterpret_cast<IUnknown*>(reinterpret_cast<char*>(object) + c_offset);
}

// What the class macros call; befriended by every class so that
// constructors and destructors can stay protected.
struct ZuvClassAccess {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
  template <class T>
  static constexpr bool RootSitsBehindVtable() {
    return __builtin_offsetof(T, m_pNextInstance) == sizeof(void*);
  }
#pragma GCC diagnostic pop

  // What `new (std::nothrow) T()` makes, with the zero fill of value
  // initialisation done by the library's clear before the constructor runs:
  // the compiler fills the object with a string instruction that costs as
  // much as the rest of a small object's creation (loading an archive creates
  // hundreds of thousands). The block is all zero, then the constructor sets
  // what it sets; members it leaves keep the zero, also in classes with a
  // constructor of their own. The build keeps that clear where the optimiser
  // sees it (GCC's -flifetime-dse=1, in the top-level CMakeLists.txt), which
  // would otherwise drop it as a store made dead by the constructor's start.
  // A class with its own operator new, or one aligned beyond what the heap
  // gives, keeps the expression. `Clear` is the clear (a test passes one the
  // optimiser can see).
  template <class T, void (*Clear)(void*, size_t) = &ZuvClearObjectBlock>
  static T* Construct() {
    constexpr bool kOwnNew = requires { T::operator new(sizeof(T)); } ||
                             requires { T::operator new(sizeof(T), std::nothrow); };
    if constexpr (kOwnNew || alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
      return new (std::nothrow) T();
    } else {
      void* block = ::operator new(sizeof(T), std::nothrow);
      if (!block) return nullptr;
      Clear(block, sizeof(T));
      try {
        return ::new (block) T;
      } catch (...) {
        ::operator delete(block);
        throw;
      }
    }
  }

  // A new instance (reference count 0), linked and counted by its record;
  // for code of the class's own library that needs the class pointer.
  template <class T>
  static T* New() {
    static_assert(RootSitsBehindVtable<T>(),
                  "the object root must be the first base, right behind the virtual table pointer");
    T* object = Construct<T>();
    if (!object) return nullptr;
    T::c_class.RegisterInstance(object);
    T::c_class.IncInstanceCount();
    return object;
  }

  template <class T>
  static IUnknown* Create() {
    T* object = New<T>();
    return object ? ZuvUnknownOf(object) : nullptr;
  }

  template <class T>
  static ULONG Release(T* object) {
    static_assert(std::is_final_v<T> || std::has_virtual_destructor_v<T>,
                  "the last Release deletes through this class: make it final or give it a "
                  "virtual destructor");
    ULONG count = object->InternalRelease();
    if (count == 0) {
      T::c_class.UnregisterInstance(object);
      T::c_class.DecInstanceCount();
      if constexpr (T::kZuvIsSingleton) {
        if (SingletonSlot<T>() == ZuvUnknownOf(object)) SingletonSlot<T>() = nullptr;
      }
      object->OnFinalRelease();
      delete object;
    }
    return count;
  }

  // The first call creates the instance, stores it with the object manager
  // (which holds a reference) and switches the record's create function to
  // one that hands out the stored instance (null once it is gone).
  template <class T>
  static IUnknown* CreateSingleton() {
    IUnknown* unknown = Create<T>();
    if (!unknown) return nullptr;
    SingletonSlot<T>() = unknown;
    ZuvGetZuvmo()->RegisterSingleton(*T::c_class.GetClsId(), unknown);
    T::c_class.SetCreator(&StoredSingleton<T>);
    return T::c_class._CreateInstance();
  }

  template <class T>
  static IUnknown* StoredSingleton() {
    return SingletonSlot<T>();
  }

  template <class T>
  static IUnknown*& SingletonSlot() {
    static IUnknown* c_instance = nullptr;
    return c_instance;
  }
};

// The running engine's instance of the singleton class T (created on first
// use), or null while no object manager exists (before ZuvInitialize, after
// ZuvCleanup) or when another object is registered under T's class id.
template <class T>
T* ZuvGetSingletonOf() {
  static_assert(T::kZuvIsSingleton, "T must be a singleton class");
  IZuvmo* zuvmo = ZuvPeekZuvmo();
  if (!zuvmo) return nullptr;
  IUnknown* unknown = zuvmo->GetSingleton(*T::c_class.GetClsId());
  if (!unknown || unknown != ZuvClassAccess::SingletonSlot<T>()) return nullptr;
  return reinterpret_cast<T*>(reinterpret_cast<char*>(unknown) -
                              ZuvUnknownOffset(T::_GetEntries()));
}

#define ZUV_DECLARE_CLASS_COMMON(Class, RecordType, isSingleton)                   \
 public:                                                                          \
  static RecordType c_class;                                                      \
  static constexpr bool kZuvIsSingleton = isSingleton;                            \
  static const _ZUV_INTMAP_ENTRY* _GetEntries();                                  \
  HRESULT QueryInterface(REFIID iid, void** out) override {                       \
    return ZuvInternalQueryInterface(this, _GetEntries(), iid, out);              \
  }                                                                               \
  ULONG AddRef() override { return InternalAddRef(); }                            \
  ULONG Release() override { return ZuvClassAccess::Release<Class>(this); }       \
                                                                                  \
 private:                                                                         \
  friend struct ::ZuvClassAccess;                                                 \
                                                                                  \
 public:

// In the body of a concrete class (leaves the access at public).
#define ZUV_DECLARE_CLASS(Class) ZUV_DECLARE_CLASS_COMMON(Class, ZuvClass, false)
#define ZUV_DECLARE_SINGLETON_CLASS(Class) ZUV_DECLARE_CLASS_COMMON(Class, ZuvSingletonClass, true)

// In the body of an abstract class: the record and the map only.
#define ZUV_DECLARE_ABSTRACT_CLASS(Class)           \
 public:                                           \
  static ZuvClass c_class;                         \
  static const _ZUV_INTMAP_ENTRY* _GetEntries();   \
                                                   \
 private:                                          \
  friend struct ::ZuvClassAccess;                  \
                                                   \
 public:

#define ZUV_IMPLEMENT_CLASS(Class, Parent, clsid, unit, category, init)                      \
  ZuvClass Class::c_class(#Class, &Parent::c_class, &ZuvClassAccess::Create<Class>, &(clsid), \
                          &(unit), 1, category, init);

// A class whose record has no class id: never registered with the object
// manager, created only through its record.
#define ZUV_IMPLEMENT_CLASS_NO_CLSID(Class, Parent, unit, category, init)                   \
  ZuvClass Class::c_class(#Class, &Parent::c_class, &ZuvClassAccess::Create<Class>, nullptr, \
                          &(unit), 1, category, init);

#define ZUV_IMPLEMENT_ABSTRACT_CLASS(Class, Parent, clsid, unit, category, init) \
  ZuvClass Class::c_class(#Class, &Parent::c_class, nullptr, &(clsid), &(unit), 1, category, init);

#define ZUV_IMPLEMENT_SINGLETON_CLASS(Class, Parent, clsid, unit, init)                   \
  ZuvSingletonClass Class::c_class(#Class, &Parent::c_class,                              \
                                   &ZuvClassAccess::CreateSingleton<Class>, &(clsid),     \
                                   &(unit), 1, kComponentCategorySingleton, init);

#define ZUV_BEGIN_INTERFACE_MAP(Class)                   \
  const _ZUV_INTMAP_ENTRY* Class::_GetEntries() {        \
    using _ZuvMapClass = Class;                          \
    static const _ZUV_INTMAP_ENTRY c_entries[] = {
#define ZUV_INTERFACE_ENTRY(Interface) \
  {&IID_##Interface, ZuvInterfaceOffset<_ZuvMapClass, Interface>(), ZuvOffsetEntryKind()},
#define ZUV_INTERFACE_ENTRY_IID(iid, Interface) \
  {&(iid), ZuvInterfaceOffset<_ZuvMapClass, Interface>(), ZuvOffsetEntryKind()},
// An entry answered by a function (iid may be null: every request).
#define ZUV_INTERFACE_ENTRY_FUNC(piid, data, func) {piid, data, func},
#define ZUV_CHAIN_INTERFACE_MAP(Base) \
  {nullptr, reinterpret_cast<intptr_t>(ZuvChainDataOf<_ZuvMapClass, Base>()), &_ZUV_Chain},
#define ZUV_END_INTERFACE_MAP() \
  {nullptr, 0, nullptr}         \
  }                             \
  ;                             \
  return c_entries;             \
  }
