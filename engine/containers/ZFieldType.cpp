/*
 * Builds the fixed table of field-type records. For each kind a macro instantiates a templated
 * print, archive-write and archive-read function and stores their addresses in a constinit static
 * member, together with the size, alignment, component names, GUID, kind and fewest archive bytes.
 * Print picks a text form per kind at compile time, and write and read mirror each other so a
 * value reads back what it wrote. Two null-terminated lists, one of base types and one of math
 * types, are registered as meta component data whose callback InitTypes hands out run-time ids
 * through Init. GetTypeOfKind maps a kind to its record through a table built from the kinds list.
 */
#include "ZFieldType.h"

#include "IZObjectStream.h"
#include "ZuvLog.h"
#include "ZContainer.h"
#include "ZTextStream.h"

namespace {

// --- Text forms ------------------------------------------------------------

template <class M>
void PrintRows(ZTextStream& stream, const M& m, int rows, int columns) {
  // Row by row, each element preceded by a space, so a 3x3 matrix prints as nine space-prefixed
  // numbers on one line with nothing between rows.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) stream << " " << m.m[r][c];
}

// p must point at a ZFieldValue<K>. Only the branch that matches K is instantiated, so one kind's
// branch may use members that other kinds' value types lack.
template <ZFieldKind K>
void PrintValue(ZTextStream& stream, const void* p) {
  const auto& v = *static_cast<const ZFieldValue<K>*>(p);
  if constexpr (K == kZFieldBool) {
    stream << v;
  } else if constexpr (K == kZFieldInt8 || K == kZFieldUint8 || K == kZFieldInt16 ||
                       K == kZFieldUint16 || K == kZFieldInt32) {
    // Widened to int so that int8 and uint8 print as numbers rather than as characters.
    stream << static_cast<int>(v);
  } else if constexpr (K == kZFieldUint32 || K == kZFieldEnum || K == kZFieldBitfield32) {
    // Enum, Uint32 and Bitfield32 all print as unsigned decimal.
    stream << static_cast<unsigned int>(v);
  } else if constexpr (K == kZFieldInt64) {
    stream << static_cast<long long>(v);
  } else if constexpr (K == kZFieldUint64 || K == kZFieldBitfield64) {
    stream << static_cast<unsigned long long>(v);
  } else if constexpr (K == kZFieldFloat32 || K == kZFieldFloat64 || K == kZFieldCoord1f) {
    stream << v;
  } else if constexpr (K == kZFieldPointer) {
    // The address itself is printed; the pointee is never read.
    stream << static_cast<const void*>(v);
  } else if constexpr (K == kZFieldCtr) {
    // A container prints as its IUnknown pointer, not its contents.
    stream << static_cast<IUnknown*>(v);
  } else if constexpr (K == kZFieldInterface) {
    stream << v;
  } else if constexpr (K == kZFieldString) {
    stream << v;
  } else if constexpr (K == kZFieldAtomString) {
    // Converted to ZString so it prints through the string operator.
    stream << ZString(v);
  } else if constexpr (K == kZFieldFourCc) {
    stream.WriteFourCc(v);
  } else if constexpr (K == kZFieldColor1f) {
    // A one-channel colour prints only r.
    stream << v.r;
  } else if constexpr (K == kZFieldColor2f) {
    // The channels are repacked into a vector of matching width and printed with the vector
    // operator.
    stream << ZVector2(v.r, v.g);
  } else if constexpr (K == kZFieldColor3f) {
    stream << ZVector3(v.r, v.g, v.b);
  } else if constexpr (K == kZFieldColor4f) {
    stream << ZVector4(v.r, v.g, v.b, v.a);
  } else if constexpr (K == kZFieldMatrix3f) {
    PrintRows(stream, v, 3, 3);
  } else if constexpr (K == kZFieldMatrix4f) {
    PrintRows(stream, v, 4, 4);
  } else if constexpr (K == kZFieldBoundSphere || K == kZFieldBoundBox || K == kZFieldFrustum) {
    // The bounds types print through their own Write member.
    v.Write(stream);
  } else {
    // Colours of bytes, vectors, Matrix43f and Ray have their own operators.
    stream << v;
  }
}

// --- Archive forms ---------------------------------------------------------

// n floats in order; stops at the first failure.
HRESULT WriteFloats(IZObjectOutputStream* stream, const float* values, uint32_t n) {
  // hr starts at S_OK, so n == 0 writes nothing and succeeds. After a failure the remaining values
  // are skipped and the failing HRESULT is returned.
  HRESULT hr = S_OK;
  for (uint32_t i = 0; i < n && SUCCEEDED(hr); ++i) hr = stream->WriteFloat(values[i]);
  return hr;
}

// Reads in the same order as WriteFloats. Values after a failed read keep what they held.
HRESULT ReadFloats(IZObjectInputStream* stream, float* values, uint32_t n) {
  HRESULT hr = S_OK;
  for (uint32_t i = 0; i < n && SUCCEEDED(hr); ++i) hr = stream->ReadFloat(values + i);
  return hr;
}

// One WriteUint8 per byte, never a block write, matching ReadBytesEach.
HRESULT WriteBytesEach(IZObjectOutputStream* stream, const uint8_t* values, uint32_t n) {
  HRESULT hr = S_OK;
  for (uint32_t i = 0; i < n && SUCCEEDED(hr); ++i) hr = stream->WriteUint8(values[i]);
  return hr;
}

HRESULT ReadBytesEach(IZObjectInputStream* stream, uint8_t* values, uint32_t n) {
  HRESULT hr = S_OK;
  for (uint32_t i = 0; i < n && SUCCEEDED(hr); ++i) hr = stream->ReadUint8(values + i);
  return hr;
}

// Every branch must match the ReadValue branch for the same K in the calls it makes and their
// order. Any mismatch shifts every later value in the archive.
template <ZFieldKind K>
HRESULT WriteValue(IZObjectOutputStream* stream, const void* p) {
  using Traits = ZFieldKindTraits<K>;
  const auto& v = *static_cast<const ZFieldValue<K>*>(p);
  if constexpr (K == kZFieldBool) {
    return stream->WriteBool(v);
  } else if constexpr (K == kZFieldInt8) {
    return stream->WriteInt8(v);
  } else if constexpr (K == kZFieldUint8) {
    return stream->WriteUint8(v);
  } else if constexpr (K == kZFieldInt16) {
    return stream->WriteInt16(v);
  } else if constexpr (K == kZFieldUint16) {
    return stream->WriteUint16(v);
  } else if constexpr (K == kZFieldInt32) {
    return stream->WriteInt32(v);
  } else if constexpr (K == kZFieldUint32 || K == kZFieldEnum || K == kZFieldBitfield32 ||
                       K == kZFieldFourCc) {
    // FourCc, Enum and both 32-bit kinds share the unsigned 32-bit call, so they are
    // interchangeable in the file.
    return stream->WriteUint32(v);
  } else if constexpr (K == kZFieldInt64) {
    return stream->WriteInt64(v);
  } else if constexpr (K == kZFieldUint64 || K == kZFieldBitfield64) {
    return stream->WriteUint64(v);
  } else if constexpr (K == kZFieldFloat32) {
    return stream->WriteFloat(v);
  } else if constexpr (K == kZFieldFloat64) {
    return stream->WriteDouble(v);
  } else if constexpr (K == kZFieldPointer) {
    // Addresses mean nothing in a file: always four zero bytes.
    return stream->WriteUint32(0);
  } else if constexpr (K == kZFieldCtr) {
    return stream->WriteObject(v);
  } else if constexpr (K == kZFieldInterface) {
    // The object's IZTypedObject; null (or an object without one) is the
    // null reference.
    IZTypedObject* typed = nullptr;
    // A successful QueryInterface adds a reference. It is released after the write whatever the
    // write returns.
    if (v) v->QueryInterface(IID_IZTypedObject, reinterpret_cast<void**>(&typed));
    HRESULT hr = stream->WriteObject(typed);
    if (typed) typed->Release();
    return hr;
  } else if constexpr (K == kZFieldString) {
    return stream->WriteString(v);
  } else if constexpr (K == kZFieldAtomString) {
    return stream->WriteAtomString(v);
  } else if constexpr (K == kZFieldBoundSphere || K == kZFieldBoundBox || K == kZFieldFrustum ||
                       K == kZFieldRay) {
    return v.Write(stream);
  } else if constexpr (Traits::kFloats != 0) {
    static_assert(sizeof(v) == Traits::kFloats * sizeof(float));
    // The static_assert proves the value is exactly kFloats floats with no padding, so treating
    // its bytes as that many consecutive floats covers all of it.
    return WriteFloats(stream, reinterpret_cast<const float*>(&v), Traits::kFloats);
  } else {
    // Any other kind must be a byte-only type whose size equals kBytes, or compilation fails.
    static_assert(Traits::kBytes != 0 && sizeof(v) == Traits::kBytes);
    return WriteBytesEach(stream, reinterpret_cast<const uint8_t*>(&v), Traits::kBytes);
  }
}

// Overwrites the value at p in place; p must point at a ZFieldValue<K>.
template <ZFieldKind K>
HRESULT ReadValue(IZObjectInputStream* stream, void* p) {
  using Traits = ZFieldKindTraits<K>;
  auto& v = *static_cast<ZFieldValue<K>*>(p);
  if constexpr (K == kZFieldBool) {
    return stream->ReadBool(&v);
  } else if constexpr (K == kZFieldInt8) {
    return stream->ReadInt8(&v);
  } else if constexpr (K == kZFieldUint8) {
    return stream->ReadUint8(&v);
  } else if constexpr (K == kZFieldInt16) {
    return stream->ReadInt16(&v);
  } else if constexpr (K == kZFieldUint16) {
    return stream->ReadUint16(&v);
  } else if constexpr (K == kZFieldInt32) {
    return stream->ReadInt32(&v);
  } else if constexpr (K == kZFieldUint32 || K == kZFieldEnum || K == kZFieldBitfield32 ||
                       K == kZFieldFourCc) {
    return stream->ReadUint32(&v);
  } else if constexpr (K == kZFieldInt64) {
    return stream->ReadInt64(&v);
  } else if constexpr (K == kZFieldUint64 || K == kZFieldBitfield64) {
    return stream->ReadUint64(&v);
  } else if constexpr (K == kZFieldFloat32) {
    return stream->ReadFloat(&v);
  } else if constexpr (K == kZFieldFloat64) {
    return stream->ReadDouble(&v);
  } else if constexpr (K == kZFieldPointer) {
    // Four bytes in the file, eight in memory: the field becomes null.
    uint32_t ignored = 0;
    HRESULT hr = stream->ReadUint32(&ignored);
    v = nullptr;
    return hr;
  } else if constexpr (K == kZFieldCtr) {
    // A null required class puts no class restriction on the container read.
    return ZuvReadContainerValue(stream, p, nullptr);
  } else if constexpr (K == kZFieldInterface) {
    // A null iid stores the object as IZTypedObject, as WriteValue wrote it.
    return ZuvReadInterfaceValue(stream, p, nullptr);
  } else if constexpr (K == kZFieldString) {
    return stream->ReadString(v);
  } else if constexpr (K == kZFieldAtomString) {
    return stream->ReadAtomString(v);
  } else if constexpr (K == kZFieldBoundSphere || K == kZFieldBoundBox || K == kZFieldFrustum ||
                       K == kZFieldRay) {
    return v.Read(stream);
  } else if constexpr (Traits::kFloats != 0) {
    // Floats are read back in memory order, matching WriteFloats.
    return ReadFloats(stream, reinterpret_cast<float*>(&v), Traits::kFloats);
  } else {
    return ReadBytesEach(stream, reinterpret_cast<uint8_t*>(&v), Traits::kBytes);
  }
}

// --- Component names -------------------------------------------------------

constexpr const char* kR[] = {"r"};
// Component-name tables for the math types. GetComponentName indexes up to the type's component
// count, so each table must have at least that many entries.
constexpr const char* kRG[] = {"r", "g"};
constexpr const char* kRGB[] = {"r", "g", "b"};
constexpr const char* kRGBA[] = {"r", "g", "b", "a"};
constexpr const char* kX[] = {"x"};
constexpr const char* kXY[] = {"x", "y"};
constexpr const char* kXYZ[] = {"x", "y", "z"};
constexpr const char* kXYZW[] = {"x", "y", "z", "w"};
// Row-major, so index 5 of kM3 is m23, and index 7 of kM4 is m24.
constexpr const char* kM3[] = {"m11", "m12", "m13", "m21", "m22", "m23", "m31", "m32", "m33"};
constexpr const char* kM4[] = {"m11", "m12", "m13", "m14", "m21", "m22", "m23", "m24",
                               "m31", "m32", "m33", "m34", "m41", "m42", "m43", "m44"};
// Three rows of three followed by the fourth row, twelve names for a Matrix43f.
constexpr const char* kM43[] = {"m11", "m12", "m13", "m21", "m22", "m23",
                                "m31", "m32", "m33", "m41", "m42", "m43"};
constexpr const char* kSphere[] = {"x", "y", "z", "Radius"};
constexpr const char* kBox[] = {"min.x", "min.y", "min.z", "max.x", "max.y", "max.z"};
constexpr const char* kFrustum[] = {"Left", "Right", "Top", "Bottom", "Front", "Back", "Parallel"};
// Position, direction and one trailing flag: seven names for seven components.
constexpr const char* kRay[] = {"Pos.x", "Pos.y", "Pos.z", "Dir.x", "Dir.y", "Dir.z", "Infinite"};

// The id most recently handed out, shared by every record; 0 before any. Init pre-increments it,
// so the first id is 1 and 0 means no id.
uint32_t c_nextRuntimeId = 0;

}  // namespace

// Pointer, Container, Interface and ZString are pointer-sized in memory.
#define ZUV_DEFINE_FIELD_TYPE(Owner, K, name, size, align, comps, names, guid, archive)      \
  constinit ZFieldType Owner::c_##K##Type(name, size, align, comps, names, &PrintValue<kZField##K>, \
                                          &WriteValue<kZField##K>, &ReadValue<kZField##K>,   \
                                          ZuvGuid(guid), kZField##K, archive);
// Base types have one component and no component names; name is the quoted string.
#define ZUV_BASE_TYPE(K, name, size, align, guid, archive) \
  ZUV_DEFINE_FIELD_TYPE(ZFieldType, K, name, size, align, 1, nullptr, guid, archive)
// Math types take their name from the kind's identifier through #K, for example "Vector3f".
#define ZUV_MATH_TYPE(K, size, align, comps, names, guid, archive) \
  ZUV_DEFINE_FIELD_TYPE(ZMathFieldType, K, #K, size, align, comps, names, guid, archive)

// Pointer-sized kinds take their size and alignment from this build: 8 and 8 on a 64-bit build.
constexpr uint32_t kPtr = sizeof(void*);

// Columns: kind, name, bytes in memory, alignment, type GUID and fewest archive bytes per value.
// DoRead multiplies the last by an element count to check it against the bytes left.
ZUV_BASE_TYPE(Bool, "bool", 1, 1, "FC53F81E-CCD0-4FC4-AB84-A216BC8EA2DE", 1)
ZUV_BASE_TYPE(Int8, "int8", 1, 1, "8C42ED17-BA15-420F-9162-303BEB067B97", 1)
ZUV_BASE_TYPE(Uint8, "uint8", 1, 1, "B552DFA8-DBC0-463D-B6B2-168118E3953E", 1)
ZUV_BASE_TYPE(Int16, "int16", 2, 2, "7B950678-0A90-4147-811A-1E635E99561D", 2)
ZUV_BASE_TYPE(Uint16, "uint16", 2, 2, "06850F61-4543-409C-9203-E6DF78A85126", 2)
ZUV_BASE_TYPE(Int32, "int32", 4, 4, "5636F1D3-91E6-4E21-A0A0-24DA20F9B0C8", 4)
ZUV_BASE_TYPE(Uint32, "uint32", 4, 4, "FB4DC887-9EDB-41D8-94F2-219526ACF3BF", 4)
ZUV_BASE_TYPE(Int64, "int64", 8, 8, "EFF6A261-142A-4B70-96B0-27393F4214C9", 8)
ZUV_BASE_TYPE(Uint64, "uint64", 8, 8, "C083C1A3-3CBB-4268-8523-746B038FE124", 8)
ZUV_BASE_TYPE(Enum, "enum", 4, 4, "D9FDBD94-B5EF-4675-A860-571FBCFA5D85", 4)
ZUV_BASE_TYPE(Float32, "float32", 4, 4, "74CDDA86-DFBB-47C5-A1B3-1836608728E9", 4)
ZUV_BASE_TYPE(Float64, "float64", 8, 8, "126A9E43-ABDC-4152-ADDF-F0D5CCCEBD20", 8)
ZUV_BASE_TYPE(Pointer, "Pointer", kPtr, kPtr, "DC17C8D5-55BF-4805-8687-571270FEF7AB", 4)
ZUV_BASE_TYPE(Ctr, "Container", kPtr, kPtr, "09086EBD-D8E1-4274-90F2-87756F5AAAE0", 1)
ZUV_BASE_TYPE(Interface, "Interface", kPtr, kPtr, "F0DF85A7-1311-42E3-B4D2-9FE3DFF7299F", 1)
ZUV_BASE_TYPE(Bitfield32, "Bitfield32", 4, 4, "4609155A-B354-49E0-9DF7-A9FEF3F8DECE", 4)
ZUV_BASE_TYPE(Bitfield64, "Bitfield64", 8, 4, "DB3DCD95-C3CF-4C4F-B0B7-002BA104087B", 8)
ZUV_BASE_TYPE(String, "ZString", kPtr, kPtr, "8E9BDCB0-84B8-40A7-BA17-E49F22425880", 1)
ZUV_BASE_TYPE(AtomString, "ZAtomString", 2, 2, "FA3DBFC1-8A19-48E4-912B-9A9FE22F6DD5", 1)
ZUV_BASE_TYPE(FourCc, "fourcc", 4, 4, "0E925636-E9FA-4B2B-91B9-3725215AE77C", 4)

ZUV_MATH_TYPE(Color1f, 4, 4, 1, kR, "31F02DFD-5D4D-4502-90A9-8272970CB494", 4)
ZUV_MATH_TYPE(Color2f, 8, 4, 2, kRG, "3874556C-D5D6-4F5E-A5F8-0607D8870D79", 8)
ZUV_MATH_TYPE(Color3f, 12, 4, 3, kRGB, "F50BB895-5506-4652-AF6B-12CCDB6AF1FB", 12)
ZUV_MATH_TYPE(Color4f, 16, 4, 4, kRGBA, "5E9461D7-5F39-455F-B295-11E305437AD8", 16)
ZUV_MATH_TYPE(Color1ub, 1, 1, 1, kR, "0082E18A-212F-4FC9-B98F-E6E8A7F41236", 1)
ZUV_MATH_TYPE(Color2ub, 2, 2, 2, kRG, "CC4C90CC-C057-4DE6-AA4D-955EFC7DCC49", 2)
ZUV_MATH_TYPE(Color3ub, 3, 4, 3, kRGB, "388F84BD-1886-4187-9DDD-680377E67EBF", 3)
ZUV_MATH_TYPE(Color4ub, 4, 4, 4, kRGBA, "D72ACEB0-ADB4-4103-97E5-284CFA405F2A", 4)
ZUV_MATH_TYPE(Coord1f, 4, 4, 1, kX, "8C5C5D79-E3CF-4441-AE85-2AD40118EFC1", 4)
ZUV_MATH_TYPE(Coord2f, 8, 4, 2, kXY, "E1CA01B9-2AA2-4361-83AB-05A6C423526F", 8)
ZUV_MATH_TYPE(Coord3f, 12, 4, 3, kXYZ, "839943B5-B4CE-495A-A911-F6C1C43CF465", 12)
ZUV_MATH_TYPE(Coord4f, 16, 4, 4, kXYZW, "D43AFF27-4AA2-4A04-B100-34802231C609", 16)
ZUV_MATH_TYPE(Normal2f, 8, 4, 2, kXY, "ACCF5579-2CC5-490C-88BE-8B690E0FF648", 8)
ZUV_MATH_TYPE(Normal3f, 12, 4, 3, kXYZ, "BB138221-A815-4782-8E0C-2A778B0A6947", 12)
ZUV_MATH_TYPE(Normal4f, 16, 4, 3, kXYZ, "0A9286F0-2DA0-4BBC-B28E-DBE4183B88FE", 16)
ZUV_MATH_TYPE(Vector2f, 8, 4, 2, kXY, "7A70C78C-E7AE-487C-B1B5-33819AEA1483", 8)
ZUV_MATH_TYPE(Vector3f, 12, 4, 3, kXYZ, "FDA0E1C0-003F-4B28-9054-95020CC7C058", 12)
ZUV_MATH_TYPE(Matrix3f, 36, 4, 9, kM3, "E16EE891-5ED4-4814-BF8F-2A18DC81F98F", 36)
ZUV_MATH_TYPE(Matrix4f, 64, 4, 16, kM4, "6834753B-31FF-4A1F-97C6-5CC32CE19E20", 64)
ZUV_MATH_TYPE(Matrix43f, 48, 4, 12, kM43, "5F02C23A-771A-4910-904E-C60FA3F689F7", 48)
ZUV_MATH_TYPE(BoundSphere, 16, 4, 4, kSphere, "7E9C59C9-C9FA-48C7-ACAC-45AF3F17CD87", 16)
ZUV_MATH_TYPE(BoundBox, 24, 4, 6, kBox, "1271093E-0016-4F9E-B725-C41542E54277", 24)
ZUV_MATH_TYPE(Frustum, 28, 4, 7, kFrustum, "360E15F1-439E-4BE1-B912-AB2B92C0BAED", 25)
ZUV_MATH_TYPE(Ray, 28, 4, 7, kRay, "26CEA868-7FD1-4C16-B9FC-EF0EEF70D39A", 25)

#undef ZUV_DEFINE_FIELD_TYPE
#undef ZUV_BASE_TYPE
#undef ZUV_MATH_TYPE

void ZFieldType::Init() {
  // A type that already has an id keeps it, so filing a list twice or a type twice changes
  // nothing.
  if (m_runtimeId != 0) return;
  // At 255 a further increment would not fit the uint8 id. The type keeps 0 and the error is
  // logged.
  if (c_nextRuntimeId >= 255) {
    LogErrorStream() << "Field type '" << m_pName << "' gets no run-time id: all 255 are given\n";
    return;
  }
  // With math types filed first, as noted below, they get ids 1 to 24 and base types get 25 to 44.
  m_runtimeId = static_cast<uint8_t>(++c_nextRuntimeId);
}

HRESULT ZFieldType::InitTypes(const ZComponentData* data) {
  // A missing record or a missing list is not an error.
  if (!data || !data->data) return S_OK;
  // Stops at the null entry that ends each list.
  for (ZFieldType* const* type = static_cast<ZFieldType* const*>(data->data); *type; ++type)
    (*type)->Init();
  return S_OK;
}

const ZFieldType* ZFieldType::GetTypeOfKind(ZFieldKind kind) {
  // Built once, on the first call, in ZUV_FIELD_KINDS order. The table is indexed by kind value,
  // so that order must follow the enumerators.
  static const ZFieldType* const c_types[] = {
#define ZUV_FIELD_TYPE_ENTRY(K) ZuvFieldTypeOf<kZField##K>(),
      ZUV_FIELD_KINDS(ZUV_FIELD_TYPE_ENTRY)
#undef ZUV_FIELD_TYPE_ENTRY
  };
  // Any kind at or past kZFieldKindCount returns null instead of reading past the table.
  return kind < kZFieldKindCount ? c_types[kind] : nullptr;
}

void ZMathFieldType::RegisterConverters() {}

// The two type lists. "BaseTypes" is added before "MathTypes"; the registry
// files the record added last first.
namespace {

// The trailing nullptr ends the walk in InitTypes.
ZFieldType* const c_baseTypes[] = {
#define ZUV_BASE_TYPE_ENTRY(K) &ZFieldType::c_##K##Type,
    ZUV_BASE_FIELD_KINDS(ZUV_BASE_TYPE_ENTRY)
#undef ZUV_BASE_TYPE_ENTRY
        nullptr};

ZFieldType* const c_mathTypes[] = {
#define ZUV_MATH_TYPE_ENTRY(K) &ZMathFieldType::c_##K##Type,
    ZUV_MATH_FIELD_KINDS(ZUV_MATH_TYPE_ENTRY)
#undef ZUV_MATH_TYPE_ENTRY
        nullptr};

// Each record carries its list as data and InitTypes as its callback, so filing the record assigns
// the ids.
constinit ZComponentData c_baseTypesData = {
    nullptr, kComponentCategoryMeta, 0, nullptr, "BaseTypes", &ZFieldType::InitTypes, c_baseTypes, 0};
constinit ZComponentData c_mathTypesData = {
    nullptr, kComponentCategoryMeta, 0, nullptr, "MathTypes", &ZFieldType::InitTypes, c_mathTypes, 0};
// Objects in one translation unit are initialised in definition order, so the base registration is
// constructed before the math one.
const ZComponentDataRegistration c_baseTypesRegistration(&c_baseTypesData);
const ZComponentDataRegistration c_mathTypesRegistration(&c_mathTypesData);

}  // namespace
