// Container classes of the container library's tests, declared the way the
// scene library declares its own.
//
//   TA (a0 int32, a1 float32) > TB (b0 ZString)      flattening, ids, clones
//   TNode (Bounds, BoundMode, Name) > TInterior (Children) > TGroup (Core)
//                                                      mirrors a scene group
//   TCore                                              what a group's core is
//   TAllTypes                                          one field of every type
//   TArrays                                            arrays of several kinds
//   TRecorder                                          setters that log calls
//   TTransient                                         only a run-time field
//   TAttr (category 3, an array field)                 compaction of attributes
//   TAttrRef (category 3, a container field)           reference patching skips it
#pragma once

#include <string>
#include <vector>

#include "ZBoxUnit.h"
#include "ZContainerDecl.h"

// Each class id is handed to one ZUV_BEGIN_CONTAINER in ZBoxTestClasses.cpp, and
// GetContainerIdFromClsId finds a class's index from it, so no two may be equal.
inline constexpr CLSID CLSID_TA = ZuvGuid("A1000000-0000-4000-8000-000000000001");
inline constexpr CLSID CLSID_TB = ZuvGuid("A1000000-0000-4000-8000-000000000002");
inline constexpr CLSID CLSID_TNode = ZuvGuid("A1000000-0000-4000-8000-000000000003");
inline constexpr CLSID CLSID_TInterior = ZuvGuid("A1000000-0000-4000-8000-000000000004");
inline constexpr CLSID CLSID_TGroup = ZuvGuid("A1000000-0000-4000-8000-000000000005");
inline constexpr CLSID CLSID_TCore = ZuvGuid("A1000000-0000-4000-8000-000000000006");
inline constexpr CLSID CLSID_TAllTypes = ZuvGuid("A1000000-0000-4000-8000-000000000007");
inline constexpr CLSID CLSID_TArrays = ZuvGuid("A1000000-0000-4000-8000-000000000008");
inline constexpr CLSID CLSID_TRecorder = ZuvGuid("A1000000-0000-4000-8000-000000000009");
inline constexpr CLSID CLSID_TTransient = ZuvGuid("A1000000-0000-4000-8000-00000000000A");
inline constexpr CLSID CLSID_TAttr = ZuvGuid("A1000000-0000-4000-8000-00000000000B");
inline constexpr CLSID CLSID_TAttrRef = ZuvGuid("A1000000-0000-4000-8000-00000000000C");

// An interface some test objects answer, for interface fields.
inline constexpr IID IID_IZTestThing = ZuvGuid("A1000000-0000-4000-8000-0000000000F0");
// Implemented by TThing, whose Which returns its public which value; TAllTypes' Interface field
// and TArrays' Things array name it through IID_IZTestThing.
struct IZTestThing : public IUnknown {
  virtual int Which() = 0;

 protected:
  // Protected and non-virtual: an object can't be deleted through an IZTestThing pointer, only
  // released through IUnknown.
  ~IZTestThing() = default;
};

// The underlying type is uint32_t so the enum has the width of a Uint32 field; the values 0 and 1
// match the order of names in c_TUpdateMode.
enum TUpdateMode : uint32_t { kTUpdateModeStatic = 0, kTUpdateModeDynamic = 1 };

// Not final, so TB and other subclasses can extend it. Subclasses see its fields at the same
// flattened indices 0 and 1.
class TA : public ZContainer {
  ZUV_DECLARE_CONTAINER(TA)
  ZUV_VALUE_ACCESSORS(int32_t, a0)
  ZUV_VALUE_ACCESSORS(float, a1)

 protected:
  // The class index comes from the container machinery when ZuvCreateContainer makes the object; a
  // new container reports its class's index.
  explicit TA(uint16_t classIndex) : ZContainer(classIndex) {}
  // Both initialisers must equal the declared defaults, or the first instance draws a warning.
  int32_t m_a0 = -1;
  float m_a1 = 0.5f;
};

// Its own field list holds only b0; the flattened list is a0, a1, b0.
class TB final : public TA {
  ZUV_DECLARE_CONTAINER(TB)
  ZUV_REF_ACCESSORS(ZString, b0)

 private:
  explicit TB(uint16_t classIndex) : TA(classIndex) {}
  ZString m_b0;
};

// The object a TGroup's Core field refers to; PatchAllReferences can swap one TCore for another
// there.
class TCore final : public ZContainer {
  ZUV_DECLARE_CONTAINER(TCore)
  ZUV_VALUE_ACCESSORS(uint32_t, Mode)

 private:
  explicit TCore(uint16_t classIndex) : ZContainer(classIndex) {}
  uint32_t m_Mode = 0;
};

// Not final: TInterior and TGroup extend it with ids 3 and 4.
class TNode : public ZContainer {
  ZUV_DECLARE_CONTAINER(TNode)
  ZUV_REF_ACCESSORS(ZBoundSphere, Bounds)
  ZUV_VALUE_ACCESSORS(TUpdateMode, BoundMode)
  ZUV_REF_ACCESSORS(ZString, Name)

 protected:
  explicit TNode(uint16_t classIndex) : ZContainer(classIndex) {}
  ZBoundSphere m_Bounds = ZBoundSphere::Empty;
  TUpdateMode m_BoundMode = kTUpdateModeDynamic;
  ZString m_Name;
};

class TInterior : public TNode {
  ZUV_DECLARE_CONTAINER(TInterior)

 public:
  // Public so tests can insert and clear elements directly. As field 3 it can share its block with
  // another container's array; patching copies a shared block before changing elements.
  ZMField<TNode*> m_Children;

 protected:
  explicit TInterior(uint16_t classIndex) : TNode(classIndex) {}
};

class TGroup final : public TInterior {
  ZUV_DECLARE_CONTAINER(TGroup)
  ZUV_CTR_ACCESSORS(TCore, Core)

 private:
  explicit TGroup(uint16_t classIndex) : TInterior(classIndex) {}
  // Held as a counted reference, so setting the core adds a reference to the new TCore and drops
  // the old one; tests set it to nullptr before the end.
  ZCtrField<TCore> m_Core;
};

// One field of each field type, ids 0 to 43. Every initialiser below repeats the table's declared
// default, so the first instance draws no warning.
class TAllTypes final : public ZContainer {
  ZUV_DECLARE_CONTAINER(TAllTypes)
  ZUV_VALUE_ACCESSORS(bool, Bool)
  ZUV_VALUE_ACCESSORS(int8_t, Int8)
  ZUV_VALUE_ACCESSORS(uint8_t, Uint8)
  ZUV_VALUE_ACCESSORS(int16_t, Int16)
  ZUV_VALUE_ACCESSORS(uint16_t, Uint16)
  ZUV_VALUE_ACCESSORS(int32_t, Int32)
  ZUV_VALUE_ACCESSORS(uint32_t, Uint32)
  ZUV_VALUE_ACCESSORS(int64_t, Int64)
  ZUV_VALUE_ACCESSORS(uint64_t, Uint64)
  ZUV_VALUE_ACCESSORS(uint32_t, Enum)
  ZUV_VALUE_ACCESSORS(float, Float32)
  ZUV_VALUE_ACCESSORS(double, Float64)
  ZUV_VALUE_ACCESSORS(void*, Pointer)
  ZUV_CTR_ACCESSORS(ZContainer, Ctr)
  ZUV_IFACE_ACCESSORS(IZTestThing, Interface)
  ZUV_REF_ACCESSORS(uint32_t, Bitfield32)
  ZUV_REF_ACCESSORS(uint64_t, Bitfield64)
  ZUV_REF_ACCESSORS(ZString, String)
  ZUV_REF_ACCESSORS(ZAtomString, AtomString)
  ZUV_VALUE_ACCESSORS(uint32_t, FourCc)
  ZUV_REF_ACCESSORS(ZColor1f, Color1f)
  ZUV_REF_ACCESSORS(ZColor2f, Color2f)
  ZUV_REF_ACCESSORS(ZColor3f, Color3f)
  ZUV_REF_ACCESSORS(ZColor4f, Color4f)
  ZUV_REF_ACCESSORS(ZColor1ub, Color1ub)
  ZUV_REF_ACCESSORS(ZColor2ub, Color2ub)
  ZUV_REF_ACCESSORS(ZColor3ub, Color3ub)
  ZUV_REF_ACCESSORS(ZColor4ub, Color4ub)
  ZUV_REF_ACCESSORS(float, Coord1f)
  ZUV_REF_ACCESSORS(ZVector2, Coord2f)
  ZUV_REF_ACCESSORS(ZVector3, Coord3f)
  ZUV_REF_ACCESSORS(ZVector4, Coord4f)
  ZUV_REF_ACCESSORS(ZVector2, Normal2f)
  ZUV_REF_ACCESSORS(ZVector3, Normal3f)
  ZUV_REF_ACCESSORS(ZVector4, Normal4f)
  ZUV_REF_ACCESSORS(ZVector2, Vector2f)
  ZUV_REF_ACCESSORS(ZVector3, Vector3f)
  ZUV_REF_ACCESSORS(ZMatrix3, Matrix3f)
  ZUV_REF_ACCESSORS(ZMatrix4, Matrix4f)
  ZUV_REF_ACCESSORS(ZMatrix43, Matrix43f)
  ZUV_REF_ACCESSORS(ZBoundSphere, BoundSphere)
  ZUV_REF_ACCESSORS(ZBoundBox, BoundBox)
  ZUV_REF_ACCESSORS(ZFrustum, Frustum)
  ZUV_REF_ACCESSORS(ZRay, Ray)

 private:
  explicit TAllTypes(uint16_t classIndex) : ZContainer(classIndex) {}
  // The declared defaults (ZBoxTestClasses.cpp).
  bool m_Bool = true;
  int8_t m_Int8 = -8;
  uint8_t m_Uint8 = 8;
  int16_t m_Int16 = -16;
  uint16_t m_Uint16 = 16;
  int32_t m_Int32 = -32;
  uint32_t m_Uint32 = 32;
  int64_t m_Int64 = -64;
  uint64_t m_Uint64 = 64;
  // 1 is kTUpdateModeDynamic; the member is a plain uint32_t, with names from c_TUpdateMode.
  uint32_t m_Enum = 1;
  float m_Float32 = 1.5f;
  double m_Float64 = 2.5;
  // The table declares no default for Pointer, and the member starts null.
  void* m_Pointer = nullptr;
  ZCtrField<ZContainer> m_Ctr;
  ZIfaceField<IZTestThing> m_Interface;
  // The highest and lowest bits are set, so a copy that drops either end shows up.
  uint32_t m_Bitfield32 = 0x80000001u;
  uint64_t m_Bitfield64 = 0x8000000000000001ull;
  ZString m_String = ZString("text");
  ZAtomString m_AtomString;
  uint32_t m_FourCc = 0x52544E43u;
  ZColor1f m_Color1f{0.25f};
  ZColor2f m_Color2f{0.25f, 0.5f};
  ZColor3f m_Color3f{0.25f, 0.5f, 0.75f};
  ZColor4f m_Color4f{0.25f, 0.5f, 0.75f, 1.0f};
  ZColor1ub m_Color1ub{1};
  ZColor2ub m_Color2ub{1, 2};
  ZColor3ub m_Color3ub{1, 2, 3};
  ZColor4ub m_Color4ub{1, 2, 3, 4};
  float m_Coord1f = 1;
  ZVector2 m_Coord2f{1, 2};
  ZVector3 m_Coord3f{1, 2, 3};
  ZVector4 m_Coord4f{1, 2, 3, 4};
  ZVector2 m_Normal2f{0, 1};
  ZVector3 m_Normal3f{0, 0, 1};
  ZVector4 m_Normal4f{0, 0, 1, 0};
  ZVector2 m_Vector2f{1, 0};
  ZVector3 m_Vector3f{0, 0, -1};
  ZMatrix3 m_Matrix3f = ZMatrix3::Identity;
  ZMatrix4 m_Matrix4f = ZMatrix4::Identity;
  ZMatrix43 m_Matrix43f = ZMatrix43::Identity;
  ZBoundSphere m_BoundSphere = ZBoundSphere::Empty;
  ZBoundBox m_BoundBox = ZBoundBox::Empty;
  ZFrustum m_Frustum{-1, 1, -1, 1, 1, 100, false};
  ZRay m_Ray{ZVector3(0, 0, 0), ZVector3(0, 0, -1), true};
};

// Ten arrays with ids 0 to 9, public so tests fill them directly; OptimizeMFSharing merges equal
// arrays such as two m_Floats holding the same values into one block.
class TArrays final : public ZContainer {
  ZUV_DECLARE_CONTAINER(TArrays)

 public:
  ZMField<float> m_Floats;
  ZMField<uint16_t> m_Shorts;
  ZMField<bool> m_Bools;
  ZMField<ZVector3> m_Coords;
  ZMField<ZString> m_Names;
  ZMField<ZContainer*> m_Items;
  ZMField<IZTestThing*> m_Things;
  ZMField<void*> m_Pointers;
  ZMField<ZFrustum> m_Frusta;
  // Flagged kZFieldFlagTransient in the table, unlike the other nine arrays.
  ZMField<uint32_t> m_Transient;

 private:
  explicit TArrays(uint16_t classIndex) : ZContainer(classIndex) {}
};

// Setters that append "<field>" to Log(), for the order of copies.
class TRecorder final : public ZContainer {
  ZUV_DECLARE_CONTAINER(TRecorder)

 public:
  static std::vector<std::string>& Log();
  int32_t GetFirst() const { return m_First; }
  // Sets first, then logs; the log records only calls, not values, and the getters read the
  // values.
  void SetFirst(int32_t v) {
    m_First = v;
    Log().push_back("First");
  }
  int32_t GetSecond() const { return m_Second; }
  void SetSecond(int32_t v) {
    m_Second = v;
    Log().push_back("Second");
  }
  int32_t GetThird() const { return m_Third; }
  void SetThird(int32_t v) {
    m_Third = v;
    Log().push_back("Third");
  }

 private:
  explicit TRecorder(uint16_t classIndex) : ZContainer(classIndex) {}
  int32_t m_First = 0;
  int32_t m_Second = 0;
  int32_t m_Third = 0;
};

// Its only field is transient; the initial 5 matches the declared default 5u.
class TTransient final : public ZContainer {
  ZUV_DECLARE_CONTAINER(TTransient)
  ZUV_VALUE_ACCESSORS(uint32_t, Counter)

 private:
  explicit TTransient(uint16_t classIndex) : ZContainer(classIndex) {}
  uint32_t m_Counter = 5;
};

// An attribute class: its setters set the dirty flag.
class TAttr final : public ZContainer {
  // Declared with kComponentCategoryAttributeContainer rather than the plain container category.
  ZUV_DECLARE_CONTAINER(TAttr)
  ZUV_VALUE_ACCESSORS(float, Level)

 public:
  ZMField<float> m_Values;

 protected:
  void OnFieldSet() { SetDirty(); }

 private:
  explicit TAttr(uint16_t classIndex) : ZContainer(classIndex) {}
  float m_Level = 0;
};

// An attribute class with a container field (reference patching skips it).
class TAttrRef final : public ZContainer {
  // Its Target keeps pointing at the old container after PatchAllReferences, and its class
  // start-up logs a report that the field is not visited.
  ZUV_DECLARE_CONTAINER(TAttrRef)
  ZUV_CTR_ACCESSORS(ZContainer, Target)

 private:
  explicit TAttrRef(uint16_t classIndex) : ZContainer(classIndex) {}
  ZCtrField<ZContainer> m_Target;
};

// A plain object that answers IZTestThing and IZTypedObject and counts its
// references, for interface fields.
class TThing final : public ZuvObjectRootBase, public IZTestThing, public IZTypedObject {
  ZUV_DECLARE_CLASS(TThing)

  int Which() override { return which; }
  ZuvClass* GetClass() override { return &c_class; }
  // Serialises only which, as one int32.
  HRESULT Write(IZObjectOutputStream* stream) override { return stream->WriteInt32(which); }
  // Reads straight into which, so Which returns the read value.
  HRESULT Read(IZObjectInputStream* stream) override { return stream->ReadInt32(&which); }
  // Reads m_refCount from ZuvObjectRootBase, for tests that follow how interface fields add and
  // drop references.
  int32_t RefCount() const { return m_refCount; }

  int32_t which = 0;

 private:
  // Private constructor and destructor: tests can't make a TThing on the stack or delete one
  // directly.
  TThing() = default;
  ~TThing() = default;
};
// Declared after the class but before ZBoxTestClasses.cpp uses it in ZUV_IMPLEMENT_CLASS.
inline constexpr CLSID CLSID_TThing = ZuvGuid("A1000000-0000-4000-8000-0000000000F1");

// A new container of class T holding the caller's one reference.
template <class T>
T* NewHeld() {
  // A new container starts with a reference count of 0, so this one AddRef makes the caller its
  // only holder and a single Release frees it.
  T* object = ZuvCreateContainer<T>();
  object->AddRef();
  return object;
}

// Releases on scope exit.
template <class T>
using Held = ZuvPtr<T>;

template <class T>
Held<T> Make() {
  // Empty until Attach; on scope exit it releases whatever it holds.
  Held<T> held;
  // Attach adopts the reference NewHeld took without adding another, so the count stays 1 and the
  // Held is the only holder.
  held.Attach(NewHeld<T>());
  return held;
}
