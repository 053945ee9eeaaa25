/*
 * Implements the singleton type converter: a map from a 16-bit pair key to a converter function,
 * filled by RegisterConverter and read by GetConverter, CanConvert and ConvertArray. ConvertArray
 * copies bytes when both types are the same object and otherwise calls the registered function,
 * which reads and writes each element through memcpy. The two register functions below fill the
 * map from static tables of source type, destination type and function, through the singleton. A
 * pair gets no conversion until one of them, or another RegisterConverter call, has run.
 */
#include "ZTypeConverter.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "ZBoxInternal.h"
#include "ZBoxUnit.h"
#include "ZuvLog.h"

ZUV_IMPLEMENT_SINGLETON_CLASS(ZTypeConverter, ZTypeConverter, CLSID_ZTypeConverter, g_ZBoxUnit,
                              nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZTypeConverter)
  ZUV_INTERFACE_ENTRY(IZTypeConverter)
ZUV_END_INTERFACE_MAP()

IZTypeConverter* ZTypeConverter::GetInstance() { return ZuvGetSingletonOf<ZTypeConverter>(); }

// Consults only the map, so two identical types answer false unless a converter was registered for
// that pair, even though ConvertArray copies them.
bool ZTypeConverter::CanConvert(const ZFieldType* sourceType, const ZFieldType* destinationType) {
  return GetConverter(sourceType, destinationType) != nullptr;
}

HRESULT ZTypeConverter::Convert(const void* source, const ZFieldType* sourceType,
                                void* destination, const ZFieldType* destinationType) {
  return ConvertArray(source, sourceType, destination, destinationType, 1);
}

HRESULT ZTypeConverter::ConvertArray(const void* source, const ZFieldType* sourceType,
                                     void* destination, const ZFieldType* destinationType,
                                     uint32_t count) {
  // Null types are rejected before GetSize or KeyOf dereferences them.
  if (!sourceType || !destinationType) return E_INVALIDARG;
  if (sourceType == destinationType) {
    // The count is widened to size_t before the multiply. Three values of a 4-byte type give 12
    // bytes.
    size_t bytes = size_t{count} * sourceType->GetSize();
    // memmove allows overlapping buffers; a zero count or an in-place call copies nothing. A
    // converter registered for a same-type pair is never called from here.
    if (bytes && source != destination) std::memmove(destination, source, bytes);
    return S_OK;
  }
  ZTypeConverterFunc converter = GetConverter(sourceType, destinationType);
  if (!converter) return E_NOTIMPL;
  // The converter's result is passed back unchanged.
  return converter(source, sourceType, destination, destinationType, count);
}

ZTypeConverterFunc ZTypeConverter::RegisterConverter(const ZFieldType* sourceType,
                                                     const ZFieldType* destinationType,
                                                     ZTypeConverterFunc converter) {
  if (!sourceType || !destinationType) return nullptr;
  // operator[] inserts a null slot for a new pair, which is why previous is null then. Registering
  // null leaves an entry that GetConverter reports as null.
  ZTypeConverterFunc& slot = m_converters[KeyOf(sourceType, destinationType)];
  ZTypeConverterFunc previous = slot;
  slot = converter;
  return previous;
}

ZTypeConverterFunc ZTypeConverter::GetConverter(const ZFieldType* sourceType,
                                                const ZFieldType* destinationType) {
  if (!sourceType || !destinationType) return nullptr;
  // find does not insert, so lookups never grow the map. A source id of 2 and a destination id of
  // 5 give key 517.
  auto it = m_converters.find(KeyOf(sourceType, destinationType));
  return it != m_converters.end() ? it->second : nullptr;
}

// --- The registered conversions ----------------------------------------------
//
// Values are read and written with memcpy: vertex components handed to a
// converter need not be aligned.

namespace {

// Element i sits at byte i * sizeof(T). Float 3 starts at byte 12, and it is read whatever the
// alignment.
template <class T>
T Load(const void* values, uint32_t i) {
  T value;
  std::memcpy(&value, static_cast<const unsigned char*>(values) + size_t{i} * sizeof(T),
              sizeof(T));
  return value;
}

template <class T>
void Store(void* values, uint32_t i, T value) {
  std::memcpy(static_cast<unsigned char*>(values) + size_t{i} * sizeof(T), &value, sizeof(T));
}

// Rounds to nearest, ties to even, in 64 bits. NaN and values outside the
// 64-bit range give 0x8000000000000000 (what the processor's conversion
// gives for them) rather than an undefined cast.
int64_t RoundTo64(float value) {
  // 2^63 is exact in float. It is excluded because it does not fit int64, while -2^63 does.
  constexpr float kLimit = 9223372036854775808.0f;  // 2^63
  // Written as a negation so that NaN, which fails both comparisons, also takes the INT64_MIN
  // branch.
  if (!(value >= -kLimit && value < kLimit)) return INT64_MIN;
  return std::llrintf(value);
}

// Each value converted as C++ converts S to D: bytes copied or zero- or
// sign-extended, integers to float exactly where they fit. bool values are
// read as their byte.
template <class S, class D>
HRESULT Widen(const void* source, const ZFieldType*, void* destination, const ZFieldType*,
              uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    Store<D>(destination, i, static_cast<D>(Load<S>(source, i)));
  return S_OK;
}

// float32 rounded to nearest in 64 bits, the low bits of D kept: out-of-range
// values wrap rather than saturate.
template <class D>
HRESULT RoundFloat(const void* source, const ZFieldType*, void* destination, const ZFieldType*,
                   uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    // Uses llrintf in the default rounding mode. 2.5f gives 2; 300.0f stored as uint8 keeps the
    // low byte 44; -1.0f stored as uint8 gives 255.
    uint64_t rounded = static_cast<uint64_t>(RoundTo64(Load<float>(source, i)));
    Store<D>(destination, i, static_cast<D>(rounded));
  }
  return S_OK;
}

// uint8 to bool: 1 when non-zero.
HRESULT ByteToBool(const void* source, const ZFieldType*, void* destination, const ZFieldType*,
                   uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    Store<uint8_t>(destination, i, Load<uint8_t>(source, i) != 0 ? 1 : 0);
  return S_OK;
}

// (x, y, z) to (x, y, z, 1).
HRESULT ThreeToFour(const void* source, const ZFieldType*, void* destination, const ZFieldType*,
                    uint32_t count) {
  const auto* in = static_cast<const unsigned char*>(source);
  auto* out = static_cast<unsigned char*>(destination);
  for (uint32_t i = 0; i < count; ++i) {
    // Only the first three floats are overwritten, so w stays 1. The source stride is 12 bytes and
    // the destination stride 16: element 2 reads bytes 24 to 35 and writes bytes 32 to 47.
    float point[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(point, in + size_t{i} * 3 * sizeof(float), 3 * sizeof(float));
    std::memcpy(out + size_t{i} * 4 * sizeof(float), point, sizeof point);
  }
  return S_OK;
}

struct ConverterRow {
  const ZFieldType* source;
  const ZFieldType* destination;
  ZTypeConverterFunc converter;
};

// Logs and returns E_FAIL when GetInstance gives null. A row whose pair is already registered
// replaces the earlier function, and the replaced one is dropped.
HRESULT RegisterRows(const char* module, const ConverterRow* rows, size_t count) {
  IZTypeConverter* converter = ZTypeConverter::GetInstance();
  if (!converter) {
    LogErrorStream() << "'" << module << "': no type converter to register with\n";
    return E_FAIL;
  }
  for (size_t i = 0; i < count; ++i)
    converter->RegisterConverter(rows[i].source, rows[i].destination, rows[i].converter);
  return S_OK;
}

}  // namespace

HRESULT ZuvRegisterMathTypeConverters() {
  // Normals are widened like positions, so they also get w = 1.
  static const ConverterRow c_rows[] = {
      {&ZMathFieldType::c_Coord3fType, &ZMathFieldType::c_Coord4fType, &ThreeToFour},
      {&ZMathFieldType::c_Normal3fType, &ZMathFieldType::c_Coord4fType, &ThreeToFour},
  };
  return RegisterRows("MathTypeConverters", c_rows, std::size(c_rows));
}

HRESULT ZuvRegisterBaseTypeConverters() {
  using T = ZFieldType;
  // bool is read through uint8_t, so its byte is copied or extended as is. uint32 to float rounds
  // above 2^24: 16777217 becomes 16777216.
  static const ConverterRow c_rows[] = {
      {&T::c_BoolType, &T::c_Uint8Type, &Widen<uint8_t, uint8_t>},
      {&T::c_Uint8Type, &T::c_BoolType, &ByteToBool},
      {&T::c_BoolType, &T::c_Int8Type, &Widen<uint8_t, int8_t>},
      {&T::c_BoolType, &T::c_Uint16Type, &Widen<uint8_t, uint16_t>},
      {&T::c_BoolType, &T::c_Int16Type, &Widen<uint8_t, int16_t>},
      {&T::c_BoolType, &T::c_Uint32Type, &Widen<uint8_t, uint32_t>},
      {&T::c_BoolType, &T::c_Int32Type, &Widen<uint8_t, int32_t>},
      {&T::c_Float32Type, &T::c_Uint8Type, &RoundFloat<uint8_t>},
      {&T::c_Uint8Type, &T::c_Float32Type, &Widen<uint8_t, float>},
      {&T::c_Float32Type, &T::c_Uint16Type, &RoundFloat<uint16_t>},
      {&T::c_Uint16Type, &T::c_Float32Type, &Widen<uint16_t, float>},
      {&T::c_Float32Type, &T::c_Uint32Type, &RoundFloat<uint32_t>},
      {&T::c_Uint32Type, &T::c_Float32Type, &Widen<uint32_t, float>},
      {&T::c_Float32Type, &T::c_Int8Type, &RoundFloat<int8_t>},
      {&T::c_Int8Type, &T::c_Float32Type, &Widen<int8_t, float>},
      {&T::c_Float32Type, &T::c_Int16Type, &RoundFloat<int16_t>},
      {&T::c_Int16Type, &T::c_Float32Type, &Widen<int16_t, float>},
      {&T::c_Float32Type, &T::c_Int32Type, &RoundFloat<int32_t>},
      {&T::c_Int32Type, &T::c_Float32Type, &Widen<int32_t, float>},
  };
  return RegisterRows("BaseTypeConverters", c_rows, std::size(c_rows));
}
