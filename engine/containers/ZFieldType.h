// Field types: the fixed table of 44 static records that say how large a
// field value is, how it prints and how it is written to and read from an
// object archive. The 20 base types are static members of ZFieldType, the
// 24 vector-library types static members of ZMathFieldType.
//
// Each record gets a small run-time id (1 to 255) when the engine files the
// two type lists ("BaseTypes" and "MathTypes"); ids key the type
// converters and are never stored.
#pragma once

#include <cstdint>

#include "ZBoxApi.h"
#include "ZComponentRegistry.h"
#include "ZFieldKind.h"
#include "win/types.h"

class ZTextStream;
class ZuvClass;
struct IZObjectInputStream;
struct IZObjectOutputStream;

using ZFieldPrintFunc = void (*)(ZTextStream& stream, const void* value);
using ZFieldWriteFunc = HRESULT (*)(IZObjectOutputStream* stream, const void* value);
using ZFieldReadFunc = HRESULT (*)(IZObjectInputStream* stream, void* value);

class ZBOX_API ZFieldType {
 public:
  constexpr ZFieldType(const char* name, uint32_t size, uint16_t alignment, uint8_t components,
                       const char* const* componentNames, ZFieldPrintFunc print,
                       ZFieldWriteFunc write, ZFieldReadFunc read, const GUID& typeId,
                       ZFieldKind kind, uint8_t archiveSize)
      : m_pName(name),
        m_size(size),
        m_alignment(alignment),
        m_components(components),
        m_pComponentNames(componentNames),
        m_print(print),
        m_write(write),
        m_read(read),
        m_typeId(typeId),
        m_kind(kind),
        m_archiveSize(archiveSize) {}
  ZFieldType(const ZFieldType&) = delete;
  ZFieldType& operator=(const ZFieldType&) = delete;

  const char* GetName() const { return m_pName; }
  // Bytes of one value in a container or an array (pointer-sized for
  // Pointer, Container, Interface and ZString).
  uint32_t GetSize() const { return m_size; }
  uint16_t GetAlignment() const { return m_alignment; }
  uint8_t GetComponentCount() const { return m_components; }
  // The name of component i, or null (base types have none).
  const char* GetComponentName(uint32_t i) const {
    return m_pComponentNames && i < m_components ? m_pComponentNames[i] : nullptr;
  }
  uint8_t GetRuntimeId() const { return m_runtimeId; }
  ZFieldPrintFunc GetPrintFunc() const { return m_print; }
  ZFieldWriteFunc GetWriteFunc() const { return m_write; }
  ZFieldReadFunc GetReadFunc() const { return m_read; }
  const GUID& GetTypeId() const { return m_typeId; }
  ZFieldKind GetKind() const { return m_kind; }
  // The fewest archive bytes one value takes (a count check reads it).
  uint32_t GetArchiveSize() const { return m_archiveSize; }

  void Print(ZTextStream& stream, const void* value) const { m_print(stream, value); }
  HRESULT Write(IZObjectOutputStream* stream, const void* value) const {
    return m_write(stream, value);
  }
  HRESULT Read(IZObjectInputStream* stream, void* value) const { return m_read(stream, value); }

  // Gives the type the next run-time id unless it has one.
  void Init();
  // The init callback of the two type lists: Init on each type of the
  // null-terminated list the record's data points to, in list order.
  static HRESULT InitTypes(const ZComponentData* data);
  // The record of a kind.
  static const ZFieldType* GetTypeOfKind(ZFieldKind kind);

  static ZFieldType c_BoolType;
  static ZFieldType c_Int8Type;
  static ZFieldType c_Uint8Type;
  static ZFieldType c_Int16Type;
  static ZFieldType c_Uint16Type;
  static ZFieldType c_Int32Type;
  static ZFieldType c_Uint32Type;
  static ZFieldType c_Int64Type;
  static ZFieldType c_Uint64Type;
  static ZFieldType c_EnumType;
  static ZFieldType c_Float32Type;
  static ZFieldType c_Float64Type;
  static ZFieldType c_PointerType;
  static ZFieldType c_CtrType;
  static ZFieldType c_InterfaceType;
  static ZFieldType c_Bitfield32Type;
  static ZFieldType c_Bitfield64Type;
  static ZFieldType c_StringType;
  static ZFieldType c_AtomStringType;
  static ZFieldType c_FourCcType;

 private:
  const char* m_pName;
  uint32_t m_size;
  uint16_t m_alignment;
  uint8_t m_components;
  uint8_t m_runtimeId = 0;
  const char* const* m_pComponentNames;
  ZFieldPrintFunc m_print;
  ZFieldWriteFunc m_write;
  ZFieldReadFunc m_read;
  GUID m_typeId;
  ZFieldKind m_kind;
  uint8_t m_archiveSize;
};

class ZBOX_API ZMathFieldType {
 public:
  // Does nothing: the vector-library conversions are registered by a
  // start-up module of the unit.
  static void RegisterConverters();

  static ZFieldType c_Color1fType;
  static ZFieldType c_Color2fType;
  static ZFieldType c_Color3fType;
  static ZFieldType c_Color4fType;
  static ZFieldType c_Color1ubType;
  static ZFieldType c_Color2ubType;
  static ZFieldType c_Color3ubType;
  static ZFieldType c_Color4ubType;
  static ZFieldType c_Coord1fType;
  static ZFieldType c_Coord2fType;
  static ZFieldType c_Coord3fType;
  static ZFieldType c_Coord4fType;
  static ZFieldType c_Normal2fType;
  static ZFieldType c_Normal3fType;
  static ZFieldType c_Normal4fType;
  static ZFieldType c_Vector2fType;
  static ZFieldType c_Vector3fType;
  static ZFieldType c_Matrix3fType;
  static ZFieldType c_Matrix4fType;
  static ZFieldType c_Matrix43fType;
  static ZFieldType c_BoundSphereType;
  static ZFieldType c_BoundBoxType;
  static ZFieldType c_FrustumType;
  static ZFieldType c_RayType;
};

// The record of a kind at compile time: ZuvFieldTypeOf<kZFieldVector3f>().
template <ZFieldKind K>
constexpr const ZFieldType* ZuvFieldTypeOf();

#define ZUV_FIELD_TYPE_OF(Owner, K)                        \
  template <>                                              \
  constexpr const ZFieldType* ZuvFieldTypeOf<kZField##K>() { \
    return &Owner::c_##K##Type;                            \
  }
#define ZUV_BASE_FIELD_TYPE_OF(K) ZUV_FIELD_TYPE_OF(ZFieldType, K)
#define ZUV_MATH_FIELD_TYPE_OF(K) ZUV_FIELD_TYPE_OF(ZMathFieldType, K)
ZUV_BASE_FIELD_KINDS(ZUV_BASE_FIELD_TYPE_OF)
ZUV_MATH_FIELD_KINDS(ZUV_MATH_FIELD_TYPE_OF)
#undef ZUV_FIELD_TYPE_OF
#undef ZUV_BASE_FIELD_TYPE_OF
#undef ZUV_MATH_FIELD_TYPE_OF

// Container and interface values in archives. A container read from an
// archive must be a container (of `required` or a class derived from it,
// when given, or of a stand-in class: ZContainerClass::SetStandIn); an
// interface value is stored as the interface `iid` names
// (IZTypedObject when null). Both release what the slot held before and
// keep the one reference the reader gives. A wrong object fails with E_FAIL
// and leaves the slot null.
ZBOX_API HRESULT ZuvReadContainerValue(IZObjectInputStream* stream, void* slot,
                                       const ZuvClass* required);
ZBOX_API HRESULT ZuvReadInterfaceValue(IZObjectInputStream* stream, void* slot, const IID* iid);
