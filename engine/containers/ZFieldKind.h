// The 44 field types as compile-time kinds, and the C++ value each kind
// holds in a container.
//
// A kind names a field-type record (ZFieldType::c_BoolType is kZFieldBool,
// ZMathFieldType::c_Vector3fType is kZFieldVector3f) and fixes how a field of
// that type is held and accessed:
//
//   kind                         value (ZFieldValue<K>)   getter gives
//   Bool .. Uint64, Enum,        the scalar               the value
//   Float32, Float64, FourCc
//   Pointer                      void*                    the value
//   Ctr                          ZContainer*              the pointer
//   Interface                    IUnknown*                the pointer
//   Bitfield32, Bitfield64       uint32_t, uint64_t       a const reference
//   String, AtomString           ZString, ZAtomString     a const reference
//   the vector-library kinds     ZVector3, ZMatrix4, ...  a const reference
//
// Pointer, Container, Interface and ZString values are pointer-sized.
#pragma once

#include <cstdint>
#include <type_traits>

#include "ZAtomString.h"
#include "ZString.h"
#include "ZVec.h"
#include "win/types.h"

class ZContainer;

// X(kind) for the 20 base types and the 24 vector-library types, each list
// in the order of its record list.
#define ZUV_BASE_FIELD_KINDS(X)                                                              \
  X(Bool) X(Int8) X(Uint8) X(Int16) X(Uint16) X(Int32) X(Uint32) X(Int64) X(Uint64) X(Enum) \
  X(Float32) X(Float64) X(Pointer) X(Ctr) X(Interface) X(Bitfield32) X(Bitfield64) X(String) \
  X(AtomString) X(FourCc)
#define ZUV_MATH_FIELD_KINDS(X)                                                            \
  X(Color1f) X(Color2f) X(Color3f) X(Color4f) X(Color1ub) X(Color2ub) X(Color3ub)          \
  X(Color4ub) X(Coord1f) X(Coord2f) X(Coord3f) X(Coord4f) X(Normal2f) X(Normal3f)          \
  X(Normal4f) X(Vector2f) X(Vector3f) X(Matrix3f) X(Matrix4f) X(Matrix43f) X(BoundSphere) \
  X(BoundBox) X(Frustum) X(Ray)
#define ZUV_FIELD_KINDS(X) ZUV_BASE_FIELD_KINDS(X) ZUV_MATH_FIELD_KINDS(X)

enum ZFieldKind : uint8_t {
#define ZUV_FIELD_KIND_ENUM(K) kZField##K,
  ZUV_FIELD_KINDS(ZUV_FIELD_KIND_ENUM)
#undef ZUV_FIELD_KIND_ENUM
  kZFieldKindCount
};

// How a kind is held: Value is the C++ type of the field, kByReference
// whether its getter returns a const reference, kFloats the number of float
// components SetFromFloats works on (0: none), kBytes the number of byte
// components (the Color..ub kinds).
template <ZFieldKind K>
struct ZFieldKindTraits;

#define ZUV_FIELD_KIND_TRAITS(K, V, byRef, floats, bytes) \
  template <>                                              \
  struct ZFieldKindTraits<kZField##K> {                    \
    using Value = V;                                       \
    static constexpr bool kByReference = byRef;            \
    static constexpr uint32_t kFloats = floats;            \
    static constexpr uint32_t kBytes = bytes;              \
  };

ZUV_FIELD_KIND_TRAITS(Bool, bool, false, 0, 0)
ZUV_FIELD_KIND_TRAITS(Int8, int8_t, false, 0, 0)
ZUV_FIELD_KIND_TRAITS(Uint8, uint8_t, false, 0, 0)
ZUV_FIELD_KIND_TRAITS(Int16, int16_t, false, 0, 0)
ZUV_FIELD_KIND_TRAITS(Uint16, uint16_t, false, 0, 0)
ZUV_FIELD_KIND_TRAITS(Int32, int32_t, false, 0, 0)
ZUV_FIELD_KIND_TRAITS(Uint32, uint32_t, false, 0, 0)
ZUV_FIELD_KIND_TRAITS(Int64, int64_t, false, 0, 0)
ZUV_FIELD_KIND_TRAITS(Uint64, uint64_t, false, 0, 0)
ZUV_FIELD_KIND_TRAITS(Enum, uint32_t, false, 0, 0)
ZUV_FIELD_KIND_TRAITS(Float32, float, false, 0, 0)
ZUV_FIELD_KIND_TRAITS(Float64, double, false, 0, 0)
ZUV_FIELD_KIND_TRAITS(Pointer, void*, false, 0, 0)
ZUV_FIELD_KIND_TRAITS(Ctr, ZContainer*, false, 0, 0)
ZUV_FIELD_KIND_TRAITS(Interface, IUnknown*, false, 0, 0)
ZUV_FIELD_KIND_TRAITS(Bitfield32, uint32_t, true, 0, 0)
ZUV_FIELD_KIND_TRAITS(Bitfield64, uint64_t, true, 0, 0)
ZUV_FIELD_KIND_TRAITS(String, ZString, true, 0, 0)
ZUV_FIELD_KIND_TRAITS(AtomString, ZAtomString, true, 0, 0)
ZUV_FIELD_KIND_TRAITS(FourCc, uint32_t, false, 0, 0)
ZUV_FIELD_KIND_TRAITS(Color1f, ZColor1f, true, 1, 0)
ZUV_FIELD_KIND_TRAITS(Color2f, ZColor2f, true, 2, 0)
ZUV_FIELD_KIND_TRAITS(Color3f, ZColor3f, true, 3, 0)
ZUV_FIELD_KIND_TRAITS(Color4f, ZColor4f, true, 4, 0)
ZUV_FIELD_KIND_TRAITS(Color1ub, ZColor1ub, true, 0, 1)
ZUV_FIELD_KIND_TRAITS(Color2ub, ZColor2ub, true, 0, 2)
ZUV_FIELD_KIND_TRAITS(Color3ub, ZColor3ub, true, 0, 3)
ZUV_FIELD_KIND_TRAITS(Color4ub, ZColor4ub, true, 0, 4)
ZUV_FIELD_KIND_TRAITS(Coord1f, float, true, 1, 0)
ZUV_FIELD_KIND_TRAITS(Coord2f, ZVector2, true, 2, 0)
ZUV_FIELD_KIND_TRAITS(Coord3f, ZVector3, true, 3, 0)
ZUV_FIELD_KIND_TRAITS(Coord4f, ZVector4, true, 4, 0)
ZUV_FIELD_KIND_TRAITS(Normal2f, ZVector2, true, 2, 0)
ZUV_FIELD_KIND_TRAITS(Normal3f, ZVector3, true, 3, 0)
// 16 bytes: SetFromFloats and the archive work on four components although
// the type record lists three.
ZUV_FIELD_KIND_TRAITS(Normal4f, ZVector4, true, 4, 0)
ZUV_FIELD_KIND_TRAITS(Vector2f, ZVector2, true, 2, 0)
ZUV_FIELD_KIND_TRAITS(Vector3f, ZVector3, true, 3, 0)
ZUV_FIELD_KIND_TRAITS(Matrix3f, ZMatrix3, true, 9, 0)
ZUV_FIELD_KIND_TRAITS(Matrix4f, ZMatrix4, true, 16, 0)
ZUV_FIELD_KIND_TRAITS(Matrix43f, ZMatrix43, true, 12, 0)
ZUV_FIELD_KIND_TRAITS(BoundSphere, ZBoundSphere, true, 4, 0)
ZUV_FIELD_KIND_TRAITS(BoundBox, ZBoundBox, true, 6, 0)
ZUV_FIELD_KIND_TRAITS(Frustum, ZFrustum, true, 0, 0)
ZUV_FIELD_KIND_TRAITS(Ray, ZRay, true, 0, 0)

#undef ZUV_FIELD_KIND_TRAITS

template <ZFieldKind K>
using ZFieldValue = typename ZFieldKindTraits<K>::Value;

// A field value made from the given arguments (none: value-initialised):
// ZuvMakeFieldValue<kZFieldVector3f>(0, 0, -1).
template <ZFieldKind K, class... A>
ZFieldValue<K> ZuvMakeFieldValue(A&&... args) {
  if constexpr (sizeof...(A) == 0) {
    return ZFieldValue<K>{};
  } else {
    return ZFieldValue<K>(static_cast<A&&>(args)...);
  }
}
