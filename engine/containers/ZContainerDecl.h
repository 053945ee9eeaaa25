// Declaring a container class: the record, the create function and the
// field table, one line per field.
//
// Header:
//
//   class ZSCN_API ZNode : public ZContainer {
//     ZUV_DECLARE_CONTAINER(ZNode)
//    public:
//     ZUV_REF_ACCESSORS(ZBoundSphere, Bounds)     // GetBounds, SetBounds
//     ZUV_VALUE_ACCESSORS(uint32_t, BoundMode)
//     ZUV_REF_ACCESSORS(ZString, Name)
//    protected:
//     explicit ZNode(uint16_t classIndex) : ZContainer(classIndex) {}
//     ZBoundSphere m_Bounds = ZBoundSphere::Empty;
//     uint32_t m_BoundMode = kUpdateModeDynamic;
//     ZString m_Name;
//   };
//
// Source:
//
//   ZUV_ENUM_DESCRIPTION(c_UpdateMode, "UpdateMode", "kUpdateModeStatic", "kUpdateModeDynamic");
//
//   ZUV_BEGIN_CONTAINER(ZNode, ZContainer, CLSID_ZNode, g_ZScnUnit, kComponentCategoryContainer)
//     ZUV_FIELD(0, Bounds, BoundSphere, m_Bounds, kZFieldFlagScene, ZBoundSphere::Empty)
//     ZUV_ENUM_FIELD(1, BoundMode, m_BoundMode, kZFieldFlagScene, &c_UpdateMode, kUpdateModeDynamic)
//     ZUV_FIELD(2, Name, String, m_Name, 0)
//   ZUV_END_CONTAINER()
//
// A field line gives the field id (its flattened index: the parent's fields
// come first), the name (the accessors are Get<Name> and Set<Name>), the
// field type's kind (ZFieldKind.h), the member, the flags and, for single
// values, the default (the arguments of the value's constructor; none: a
// value-initialised one). The kind and the member type are checked against
// each other at compile time; ids, offsets, names and flags are checked
// against the class chain when the class initialises, and a table that
// does not fit is a fatal error naming the class and the field.
//
// Members: plain values for the scalar and vector-library kinds (an enum
// field may be a 32-bit C++ enum), ZString, ZAtomString, ZCtrField<T> for
// container references, ZIfaceField<I> for interfaces and ZMField<T> for
// arrays (ZMField.h). Members may be protected: the table is compiled
// inside the class.
//
// Other lines:
//   ZUV_ENUM_FIELD(id, Name, member, flags, &description, default)
//   ZUV_CTR_FIELD(id, Name, member, flags, RequiredClass)
//   ZUV_IFACE_FIELD(id, Name, member, flags, IID_IZSomething)
//   ZUV_ARRAY_FIELD(id, Name, Kind, member, flags)
//   ZUV_CTR_ARRAY_FIELD(id, Name, member, flags, RequiredClass)
//   ZUV_IFACE_ARRAY_FIELD(id, Name, member, flags, IID_IZSomething)
//   ZUV_FIELD_EX(id, Name, Kind, member, flags, extra, Getter, Setter, default...)
// A class without fields: ZUV_BEGIN_CONTAINER(...) ZUV_END_CONTAINER().
#pragma once

#include <cstddef>
#include <type_traits>

#include "ZContainer.h"
#include "ZContainerClass.h"
#include "ZFieldDescriptor.h"
#include "ZFieldKind.h"
#include "ZFieldType.h"
#include "ZMField.h"

// In the body of a container class (leaves the access at public).
#define ZUV_DECLARE_CONTAINER(Class)                   \
 public:                                              \
  static ZContainerClass c_class;                     \
  ZuvClass* GetClass() override { return &c_class; }  \
  static HRESULT _ZuvInitContainerClass(ZuvClass* record); \
                                                      \
 private:                                             \
  friend struct ::ZuvContainerAccess;                 \
                                                      \
 public:

// Accessors in the class body. Setters call OnFieldSet() after storing,
// which a class hides to react to every change (attributes set their
// dirty flag).
#define ZUV_VALUE_ACCESSORS(Type, Name)            \
  Type Get##Name() const { return m_##Name; }      \
  void Set##Name(Type value) {                     \
    m_##Name = value;                              \
    OnFieldSet();                                  \
  }
#define ZUV_REF_ACCESSORS(Type, Name)              \
  const Type& Get##Name() const { return m_##Name; } \
  void Set##Name(const Type& value) {              \
    m_##Name = value;                              \
    OnFieldSet();                                  \
  }
#define ZUV_CTR_ACCESSORS(Type, Name)              \
  Type* Get##Name() const { return m_##Name.Get(); } \
  void Set##Name(Type* value) {                    \
    m_##Name.Set(value);                           \
    OnFieldSet();                                  \
  }
#define ZUV_IFACE_ACCESSORS(Type, Name) ZUV_CTR_ACCESSORS(Type, Name)

// --- The field table -------------------------------------------------------

namespace zuv_decl {

template <class M>
struct IsCtrField : std::false_type {};
template <class T>
struct IsCtrField<ZCtrField<T>> : std::bool_constant<std::is_base_of_v<ZContainer, T>> {};
template <class M>
struct IsIfaceField : std::false_type {};
template <class I>
struct IsIfaceField<ZIfaceField<I>> : std::bool_constant<std::is_base_of_v<IUnknown, I>> {};
template <class M>
struct ArrayElement {
  using Type = void;
};
template <class T>
struct ArrayElement<ZMField<T>> {
  using Type = T;
};

// Whether a member of type M can hold a single value of kind K.
template <ZFieldKind K, class M>
constexpr bool SingleMemberFits() {
  using V = ZFieldValue<K>;
  if constexpr (K == kZFieldCtr) {
    return IsCtrField<M>::value;
  } else if constexpr (K == kZFieldInterface) {
    return IsIfaceField<M>::value;
  } else if constexpr (K == kZFieldPointer) {
    return std::is_pointer_v<M>;
  } else if constexpr (K == kZFieldEnum || K == kZFieldUint32 || K == kZFieldBitfield32 ||
                       K == kZFieldFourCc) {
    return (std::is_same_v<M, uint32_t> || std::is_enum_v<M>) && sizeof(M) == 4;
  } else {
    return std::is_same_v<M, V>;
  }
}

// Whether ZMField<E> can hold elements of kind K.
template <ZFieldKind K, class E>
constexpr bool ArrayElementFits() {
  using V = ZFieldValue<K>;
  if constexpr (std::is_void_v<E>) {
    return false;
  } else if constexpr (K == kZFieldCtr) {
    return ZMField<E>::kKind == kZMFContainer;
  } else if constexpr (K == kZFieldInterface) {
    return ZMField<E>::kKind == kZMFInterface;
  } else if constexpr (K == kZFieldPointer) {
    return std::is_pointer_v<E> && ZMField<E>::kKind == kZMFPlain;
  } else if constexpr (K == kZFieldEnum || K == kZFieldUint32 || K == kZFieldBitfield32 ||
                       K == kZFieldFourCc) {
    return (std::is_same_v<E, uint32_t> || std::is_enum_v<E>) && sizeof(E) == 4;
  } else {
    return std::is_same_v<E, V>;
  }
}

// The parameter type of a setter.
template <class F>
struct SetterParam;
template <class C, class R, class A>
struct SetterParam<R (C::*)(A)> {
  using Type = std::remove_cvref_t<A>;
};
template <class C, class R, class A>
struct SetterParam<R (C::*)(A) noexcept> {
  using Type = std::remove_cvref_t<A>;
};

template <class C, ZFieldKind K, auto Getter>
void GetThunk(const ZContainer* container, void* out) {
  using V = ZFieldValue<K>;
  *static_cast<V*>(out) = static_cast<V>((static_cast<const C*>(container)->*Getter)());
}

template <class C, ZFieldKind K, auto Setter>
void SetThunk(ZContainer* container, const void* in) {
  using V = ZFieldValue<K>;
  using P = typename SetterParam<decltype(Setter)>::Type;
  const V& value = *static_cast<const V*>(in);
  if constexpr (std::is_same_v<P, V>) {
    (static_cast<C*>(container)->*Setter)(value);
  } else {
    (static_cast<C*>(container)->*Setter)(static_cast<P>(value));
  }
}

template <ZFieldKind K, class L>
void DefaultThunk(void* out) {
  *static_cast<ZFieldValue<K>*>(out) = L{}();
}

template <class C, ZFieldKind K, class M, auto Getter, auto Setter, class L>
ZFieldInfo SingleField(const char* name, uint32_t id, uint32_t flags, size_t offset,
                       const void* extra, L) {
  static_assert(SingleMemberFits<K, M>(),
                "the member's type does not hold a single value of the field's kind");
  return ZFieldInfo{name,
                    static_cast<uint32_t>(offset),
                    static_cast<uint8_t>(id > 255 ? 255 : id),
                    static_cast<uint8_t>(flags),
                    ZuvFieldTypeOf<K>(),
                    extra,
                    &GetThunk<C, K, Getter>,
                    &SetThunk<C, K, Setter>,
                    &DefaultThunk<K, L>,
                    static_cast<uint32_t>(sizeof(M)),
                    static_cast<uint32_t>(sizeof(C))};
}

template <class C, ZFieldKind K, class M>
ZFieldInfo ArrayField(const char* name, uint32_t id, uint32_t flags, size_t offset,
                      const void* extra) {
  static_assert(ArrayElementFits<K, typename ArrayElement<M>::Type>(),
                "an array field is a ZMField of the field kind's value");
  return ZFieldInfo{name,
                    static_cast<uint32_t>(offset),
                    static_cast<uint8_t>(id > 255 ? 255 : id),
                    static_cast<uint8_t>(flags | kZFieldFlagArray),
                    ZuvFieldTypeOf<K>(),
                    extra,
                    nullptr,
                    nullptr,
                    nullptr,
                    static_cast<uint32_t>(sizeof(M)),
                    static_cast<uint32_t>(sizeof(C))};
}

}  // namespace zuv_decl

// The class record (category 2, or 3 for attribute classes), the create
// function, and the start of the field table.
#define ZUV_BEGIN_CONTAINER(Class, Parent, clsid, unit, category)                               \
  ZContainerClass Class::c_class(#Class, &Parent::c_class, &ZuvContainerAccess::Create<Class>,  \
                                 &(clsid), &(unit), 1, category,                                \
                                 &Class::_ZuvInitContainerClass);                               \
  HRESULT Class::_ZuvInitContainerClass(ZuvClass* record) {                                    \
    using _ZuvFieldClass [[maybe_unused]] = Class;                                              \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")     \
    static const ZFieldInfo c_fields[] = {

#define ZUV_END_CONTAINER()                            \
      ZFieldInfo{}};                                   \
    _Pragma("GCC diagnostic pop")                      \
    return ZContainerClass::InitFields(record, c_fields); \
  }

#define ZUV_FIELD_EX(id, Name, Kind, member, flags, extra, Getter, Setter, ...)                  \
  zuv_decl::SingleField<_ZuvFieldClass, kZField##Kind, decltype(_ZuvFieldClass::member), Getter, \
                        Setter>(#Name, id, flags, offsetof(_ZuvFieldClass, member), extra,      \
                                [] { return ZuvMakeFieldValue<kZField##Kind>(__VA_ARGS__); }),

#define ZUV_FIELD(id, Name, Kind, member, flags, ...)                                      \
  ZUV_FIELD_EX(id, Name, Kind, member, flags, nullptr, &_ZuvFieldClass::Get##Name,         \
               &_ZuvFieldClass::Set##Name __VA_OPT__(, ) __VA_ARGS__)
#define ZUV_ENUM_FIELD(id, Name, member, flags, description, ...)                          \
  ZUV_FIELD_EX(id, Name, Enum, member, flags, description, &_ZuvFieldClass::Get##Name,     \
               &_ZuvFieldClass::Set##Name __VA_OPT__(, ) __VA_ARGS__)
#define ZUV_CTR_FIELD(id, Name, member, flags, RequiredClass)                              \
  ZUV_FIELD_EX(id, Name, Ctr, member, flags,                                               \
               static_cast<const ZuvClass*>(&RequiredClass::c_class),                      \
               &_ZuvFieldClass::Get##Name, &_ZuvFieldClass::Set##Name)
#define ZUV_IFACE_FIELD(id, Name, member, flags, iid)                                      \
  ZUV_FIELD_EX(id, Name, Interface, member, flags, &(iid), &_ZuvFieldClass::Get##Name,     \
               &_ZuvFieldClass::Set##Name)

#define ZUV_ARRAY_FIELD_EX(id, Name, Kind, member, flags, extra)                           \
  zuv_decl::ArrayField<_ZuvFieldClass, kZField##Kind, decltype(_ZuvFieldClass::member)>(   \
      #Name, id, flags, offsetof(_ZuvFieldClass, member), extra),
#define ZUV_ARRAY_FIELD(id, Name, Kind, member, flags) \
  ZUV_ARRAY_FIELD_EX(id, Name, Kind, member, flags, nullptr)
#define ZUV_CTR_ARRAY_FIELD(id, Name, member, flags, RequiredClass) \
  ZUV_ARRAY_FIELD_EX(id, Name, Ctr, member, flags,                    \
                     static_cast<const ZuvClass*>(&RequiredClass::c_class))
#define ZUV_IFACE_ARRAY_FIELD(id, Name, member, flags, iid) \
  ZUV_ARRAY_FIELD_EX(id, Name, Interface, member, flags, &(iid))
