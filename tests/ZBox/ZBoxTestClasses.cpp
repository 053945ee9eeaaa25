/*
 * Registers the field tables of the test container classes declared in ZBoxTestClasses.h. Each
 * table gives a class its parent, class id, unit and category, then lists each field with its id,
 * name, type, member, flags and an optional declared default. Field ids continue along the parent
 * chain: TB's b0 is 2 after TA's 0 and 1, and TGroup's Core is 4 after TNode's 0 to 2 and
 * TInterior's 3. Class start-up checks each table against its class, and the first instance of a
 * class is compared with these defaults, so each declared default here must equal the member
 * initialiser in the header. TRecorder's log is the only state shared between instances.
 */
#include "ZBoxTestClasses.h"

// Names the TUpdateMode values under the type name UpdateMode; TNode's BoundMode and TAllTypes'
// Enum take their names from this description.
ZUV_ENUM_DESCRIPTION(c_TUpdateMode, "UpdateMode", "kTUpdateModeStatic", "kTUpdateModeDynamic");

// Ids start at 0 because the parent is ZContainer; a table whose first id differs from what the
// chain gives is fatal at start-up. The defaults -1 and 0.5f repeat TA's member initialisers.
ZUV_BEGIN_CONTAINER(TA, ZContainer, CLSID_TA, g_ZBoxUnit, kComponentCategoryContainer)
  ZUV_FIELD(0, a0, Int32, m_a0, 0, -1)
  ZUV_FIELD(1, a1, Float32, m_a1, 0, 0.5f)
ZUV_END_CONTAINER()

ZUV_BEGIN_CONTAINER(TB, TA, CLSID_TB, g_ZBoxUnit, kComponentCategoryContainer)
  ZUV_FIELD(2, b0, String, m_b0, 0)
ZUV_END_CONTAINER()

ZUV_BEGIN_CONTAINER(TCore, ZContainer, CLSID_TCore, g_ZBoxUnit, kComponentCategoryContainer)
  ZUV_FIELD(0, Mode, Uint32, m_Mode, kZFieldFlagScene)
ZUV_END_CONTAINER()

ZUV_BEGIN_CONTAINER(TNode, ZContainer, CLSID_TNode, g_ZBoxUnit, kComponentCategoryContainer)
  ZUV_FIELD(0, Bounds, BoundSphere, m_Bounds, kZFieldFlagScene, ZBoundSphere::Empty)
  ZUV_ENUM_FIELD(1, BoundMode, m_BoundMode, kZFieldFlagScene, &c_TUpdateMode, kTUpdateModeDynamic)
  ZUV_FIELD(2, Name, String, m_Name, 0)
ZUV_END_CONTAINER()

ZUV_BEGIN_CONTAINER(TInterior, TNode, CLSID_TInterior, g_ZBoxUnit, kComponentCategoryContainer)
  ZUV_CTR_ARRAY_FIELD(3, Children, m_Children, kZFieldFlagScene, TNode)
ZUV_END_CONTAINER()

ZUV_BEGIN_CONTAINER(TGroup, TInterior, CLSID_TGroup, g_ZBoxUnit, kComponentCategoryContainer)
  ZUV_CTR_FIELD(4, Core, m_Core, kZFieldFlagScene, TCore)
ZUV_END_CONTAINER()

ZUV_BEGIN_CONTAINER(TAllTypes, ZContainer, CLSID_TAllTypes, g_ZBoxUnit,
                    kComponentCategoryContainer)
  ZUV_FIELD(0, Bool, Bool, m_Bool, 0, true)
  ZUV_FIELD(1, Int8, Int8, m_Int8, 0, -8)
  ZUV_FIELD(2, Uint8, Uint8, m_Uint8, 0, 8)
  ZUV_FIELD(3, Int16, Int16, m_Int16, 0, -16)
  ZUV_FIELD(4, Uint16, Uint16, m_Uint16, 0, 16)
  ZUV_FIELD(5, Int32, Int32, m_Int32, 0, -32)
  ZUV_FIELD(6, Uint32, Uint32, m_Uint32, 0, 32u)
  ZUV_FIELD(7, Int64, Int64, m_Int64, 0, -64)
  ZUV_FIELD(8, Uint64, Uint64, m_Uint64, 0, 64u)
  ZUV_ENUM_FIELD(9, Enum, m_Enum, 0, &c_TUpdateMode, 1u)
  ZUV_FIELD(10, Float32, Float32, m_Float32, 0, 1.5f)
  ZUV_FIELD(11, Float64, Float64, m_Float64, 0, 2.5)
  ZUV_FIELD(12, Pointer, Pointer, m_Pointer, 0)
  ZUV_CTR_FIELD(13, Ctr, m_Ctr, 0, ZContainer)
  ZUV_IFACE_FIELD(14, Interface, m_Interface, 0, IID_IZTestThing)
  ZUV_FIELD(15, Bitfield32, Bitfield32, m_Bitfield32, 0, 0x80000001u)
  ZUV_FIELD(16, Bitfield64, Bitfield64, m_Bitfield64, 0, 0x8000000000000001ull)
  ZUV_FIELD(17, String, String, m_String, 0, "text")
  ZUV_FIELD(18, AtomString, AtomString, m_AtomString, 0)
  ZUV_FIELD(19, FourCc, FourCc, m_FourCc, 0, 0x52544E43u)
  ZUV_FIELD(20, Color1f, Color1f, m_Color1f, 0, 0.25f)
  ZUV_FIELD(21, Color2f, Color2f, m_Color2f, 0, 0.25f, 0.5f)
  ZUV_FIELD(22, Color3f, Color3f, m_Color3f, 0, 0.25f, 0.5f, 0.75f)
  ZUV_FIELD(23, Color4f, Color4f, m_Color4f, 0, 0.25f, 0.5f, 0.75f, 1.0f)
  ZUV_FIELD(24, Color1ub, Color1ub, m_Color1ub, 0, uint8_t{1})
  ZUV_FIELD(25, Color2ub, Color2ub, m_Color2ub, 0, uint8_t{1}, uint8_t{2})
  ZUV_FIELD(26, Color3ub, Color3ub, m_Color3ub, 0, uint8_t{1}, uint8_t{2}, uint8_t{3})
  ZUV_FIELD(27, Color4ub, Color4ub, m_Color4ub, 0, uint8_t{1}, uint8_t{2}, uint8_t{3}, uint8_t{4})
  ZUV_FIELD(28, Coord1f, Coord1f, m_Coord1f, 0, 1.0f)
  ZUV_FIELD(29, Coord2f, Coord2f, m_Coord2f, 0, 1, 2)
  ZUV_FIELD(30, Coord3f, Coord3f, m_Coord3f, 0, 1, 2, 3)
  ZUV_FIELD(31, Coord4f, Coord4f, m_Coord4f, 0, 1, 2, 3, 4)
  ZUV_FIELD(32, Normal2f, Normal2f, m_Normal2f, 0, 0, 1)
  ZUV_FIELD(33, Normal3f, Normal3f, m_Normal3f, 0, 0, 0, 1)
  ZUV_FIELD(34, Normal4f, Normal4f, m_Normal4f, 0, 0, 0, 1, 0)
  ZUV_FIELD(35, Vector2f, Vector2f, m_Vector2f, 0, 1, 0)
  ZUV_FIELD(36, Vector3f, Vector3f, m_Vector3f, 0, 0, 0, -1)
  ZUV_FIELD(37, Matrix3f, Matrix3f, m_Matrix3f, 0, ZMatrix3::Identity)
  ZUV_FIELD(38, Matrix4f, Matrix4f, m_Matrix4f, 0, ZMatrix4::Identity)
  ZUV_FIELD(39, Matrix43f, Matrix43f, m_Matrix43f, 0, ZMatrix43::Identity)
  ZUV_FIELD(40, BoundSphere, BoundSphere, m_BoundSphere, 0, ZBoundSphere::Empty)
  ZUV_FIELD(41, BoundBox, BoundBox, m_BoundBox, 0, ZBoundBox::Empty)
  ZUV_FIELD(42, Frustum, Frustum, m_Frustum, 0, -1, 1, -1, 1, 1, 100, false)
  ZUV_FIELD(43, Ray, Ray, m_Ray, 0, ZVector3(0, 0, 0), ZVector3(0, 0, -1), true)
ZUV_END_CONTAINER()

ZUV_BEGIN_CONTAINER(TArrays, ZContainer, CLSID_TArrays, g_ZBoxUnit, kComponentCategoryContainer)
  ZUV_ARRAY_FIELD(0, Floats, Float32, m_Floats, 0)
  ZUV_ARRAY_FIELD(1, Shorts, Uint16, m_Shorts, 0)
  ZUV_ARRAY_FIELD(2, Bools, Bool, m_Bools, 0)
  ZUV_ARRAY_FIELD(3, Coords, Coord3f, m_Coords, 0)
  ZUV_ARRAY_FIELD(4, Names, String, m_Names, 0)
  ZUV_CTR_ARRAY_FIELD(5, Items, m_Items, 0, ZContainer)
  ZUV_IFACE_ARRAY_FIELD(6, Things, m_Things, 0, IID_IZTestThing)
  ZUV_ARRAY_FIELD(7, Pointers, Pointer, m_Pointers, 0)
  ZUV_ARRAY_FIELD(8, Frusta, Frustum, m_Frusta, 0)
  ZUV_ARRAY_FIELD(9, Transient, Uint32, m_Transient, kZFieldFlagTransient)
ZUV_END_CONTAINER()

std::vector<std::string>& TRecorder::Log() {
  // A function-local static, so every TRecorder and every test appends to this one vector, created
  // on first use; a test that checks the order of setter calls clears it first.
  static std::vector<std::string> c_log;
  // Returned by reference so the setters' push_back calls and the test read the same vector.
  return c_log;
}

// The three fields have ids 0, 1 and 2, with no declared defaults, so the members start at 0. A
// clone copies them last id first, so cloning a TRecorder logs Third, Second, First.
ZUV_BEGIN_CONTAINER(TRecorder, ZContainer, CLSID_TRecorder, g_ZBoxUnit,
                    kComponentCategoryContainer)
  ZUV_FIELD(0, First, Int32, m_First, 0)
  ZUV_FIELD(1, Second, Int32, m_Second, 0)
  ZUV_FIELD(2, Third, Int32, m_Third, 0)
ZUV_END_CONTAINER()

ZUV_BEGIN_CONTAINER(TTransient, ZContainer, CLSID_TTransient, g_ZBoxUnit,
                    kComponentCategoryContainer)
  ZUV_FIELD(0, Counter, Uint32, m_Counter, kZFieldFlagTransient, 5u)
ZUV_END_CONTAINER()

ZUV_BEGIN_CONTAINER(TAttr, ZContainer, CLSID_TAttr, g_ZBoxUnit,
                    kComponentCategoryAttributeContainer)
  ZUV_FIELD(0, Level, Float32, m_Level, 0)
  ZUV_ARRAY_FIELD(1, Values, Float32, m_Values, 0)
ZUV_END_CONTAINER()

ZUV_BEGIN_CONTAINER(TAttrRef, ZContainer, CLSID_TAttrRef, g_ZBoxUnit,
                    kComponentCategoryAttributeContainer)
  ZUV_CTR_FIELD(0, Target, m_Target, 0, ZContainer)
ZUV_END_CONTAINER()

ZUV_IMPLEMENT_CLASS(TThing, TThing, CLSID_TThing, g_ZBoxUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(TThing)
  ZUV_INTERFACE_ENTRY(IZTestThing)
  ZUV_INTERFACE_ENTRY(IZTypedObject)
ZUV_END_INTERFACE_MAP()
