// What every container class of the scene library shares.
//
// A class of the library is declared as ZContainerDecl.h describes, with
// the library's own begin macros and field flags:
//
//   // ZFoo.h
//   class ZSCN_API ZFoo : public ZNode {
//     ZUV_DECLARE_CONTAINER(ZFoo)
//     ZUV_VALUE_ACCESSORS(float, Weight)
//    protected:
//     explicit ZFoo(uint16_t classIndex);
//     ~ZFoo() override;
//     float m_Weight = 1;
//   };
//
//   // ZFoo.cpp
//   ZSCN_BEGIN_CONTAINER(ZFoo, ZNode, CLSID_ZFoo)
//     ZUV_FIELD(3, Weight, Float32, m_Weight, kScnField, 1.0f)
//   ZSCN_END_CONTAINER()
//
// Field flags: every field described by a record carries kScnField (8);
// run-time fields, which archives skip, kScnRuntimeField (8 | 4); single
// string fields carry no flag (0). Array fields get the array bit from the
// array line itself.
//
// Constructors and destructors are exported and protected, so that other
// libraries derive their own classes from the scene classes. Setters of
// attribute classes (category 3, ZSCN_BEGIN_ATTRIBUTE) set the dirty flag:
// such a class hides OnFieldSet() with one that calls SetDirty().
#pragma once

#include "ZContainerDecl.h"
#include "ZScnApi.h"
#include "ZScnUnit.h"

inline constexpr uint32_t kScnField = kZFieldFlagScene;
inline constexpr uint32_t kScnRuntimeField = kZFieldFlagScene | kZFieldFlagTransient;

#define ZSCN_BEGIN_CONTAINER(Class, Parent, clsid) \
  ZUV_BEGIN_CONTAINER(Class, Parent, clsid, g_ZScnUnit, kComponentCategoryContainer)
#define ZSCN_BEGIN_ATTRIBUTE(Class, Parent, clsid) \
  ZUV_BEGIN_CONTAINER(Class, Parent, clsid, g_ZScnUnit, kComponentCategoryAttributeContainer)
#define ZSCN_END_CONTAINER() ZUV_END_CONTAINER()

// Transparency modes (bits 1 and 2 of the Flags of shapes, geometry sets,
// shaders and images).
enum : uint32_t {
  kTransparencyOpaque = 0,
  kTransparencyBlended = 1,
  kTransparencyAlphaTested = 2,
};
// The transparency mode held in a Flags value, and the Flags value with the
// mode replaced (the other bits kept).
inline uint32_t ZuvGetTransparencyMode(uint32_t flags) { return (flags >> 1) & 3; }
inline uint32_t ZuvSetTransparencyMode(uint32_t flags, uint32_t mode) {
  return (flags & ~6u) | ((mode & 3) << 1);
}
