// The type converter: the registered table of conversions as data, same-type
// copies, three- to four-component positions, registration and lookups.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "IZuvmo.h"
#include "ZBoxUnit.h"
#include "ZFieldType.h"
#include "ZTypeConverter.h"

namespace {

// Returns the shared type record of a kind.
const ZFieldType* Type(ZFieldKind kind) { return ZFieldType::GetTypeOfKind(kind); }

IZTypeConverter* Converter() {
  // EXPECT_NE only records a failure and still returns null, so each caller asserts on the pointer
  // itself before using it.
  IZTypeConverter* converter = ZTypeConverter::GetInstance();
  EXPECT_NE(converter, nullptr);
  return converter;
}

// One scalar of a base kind, stored in its field type's bytes and read back
// as a double.
void Put(ZFieldKind kind, double value, void* out) {
  // Bool is stored as one byte, like uint8; each row value must be representable in the source
  // kind, since it goes through a plain C++ cast.
  switch (kind) {
    case kZFieldBool: *static_cast<uint8_t*>(out) = static_cast<uint8_t>(value); break;
    case kZFieldUint8: *static_cast<uint8_t*>(out) = static_cast<uint8_t>(value); break;
    case kZFieldInt8: *static_cast<int8_t*>(out) = static_cast<int8_t>(value); break;
    case kZFieldUint16: *static_cast<uint16_t*>(out) = static_cast<uint16_t>(value); break;
    case kZFieldInt16: *static_cast<int16_t*>(out) = static_cast<int16_t>(value); break;
    case kZFieldUint32: *static_cast<uint32_t*>(out) = static_cast<uint32_t>(value); break;
    case kZFieldInt32: *static_cast<int32_t*>(out) = static_cast<int32_t>(value); break;
    case kZFieldFloat32: *static_cast<float*>(out) = static_cast<float>(value); break;
    // FAIL() returns from Put only, so the bytes are left unwritten.
    default: FAIL() << "no scalar kind";
  }
}

double Get(ZFieldKind kind, const void* in) {
  // Widens to double, which holds every 32-bit integer and every float exactly, so the
  // expectations can compare with ==.
  switch (kind) {
    case kZFieldBool: return *static_cast<const uint8_t*>(in);
    case kZFieldUint8: return *static_cast<const uint8_t*>(in);
    case kZFieldInt8: return *static_cast<const int8_t*>(in);
    case kZFieldUint16: return *static_cast<const uint16_t*>(in);
    case kZFieldInt16: return *static_cast<const int16_t*>(in);
    case kZFieldUint32: return *static_cast<const uint32_t*>(in);
    case kZFieldInt32: return *static_cast<const int32_t*>(in);
    case kZFieldFloat32: return *static_cast<const float*>(in);
    default: ADD_FAILURE() << "no scalar kind"; return 0;
  }
}

TEST(ZTypeConverter, IsASingletonOfTheObjectManager) {
  // The object manager hands out the converter as a singleton looked up by its class id.
  IUnknown* singleton = ZuvGetZuvmo()->GetSingleton(CLSID_ZTypeConverter);
  ASSERT_NE(singleton, nullptr);
  void* out = nullptr;
  // QueryInterface adds a reference, which the Release below gives back.
  ASSERT_EQ(singleton->QueryInterface(IID_IZTypeConverter, &out), S_OK);
  auto* converter = static_cast<IZTypeConverter*>(out);
  EXPECT_EQ(converter, ZTypeConverter::GetInstance());
  EXPECT_EQ(converter->GetClass(), &ZTypeConverter::c_class);
  EXPECT_STREQ(ZTypeConverter::c_class.GetClassName(), "ZTypeConverter");
  EXPECT_EQ(ZTypeConverter::c_class.GetCategory(), kComponentCategorySingleton);
  converter->Release();
  // The pair key: source run-time id times 256 plus the destination's.
  EXPECT_EQ(ZTypeConverter::KeyOf(Type(kZFieldFloat32), Type(kZFieldUint8)),
            Type(kZFieldFloat32)->GetRuntimeId() * 256 + Type(kZFieldUint8)->GetRuntimeId());
}

TEST(ZTypeConverter, TheUnitRegistersItsConvertersAfterTheContainers) {
  // Walks the unit's module list and records each name with its priority.
  std::vector<std::string> modules;
  for (const ZAutoInit* module = g_ZBoxUnit.GetFirstModule(); module; module = module->GetNext())
    modules.push_back(std::string(module->GetName()) + ":" + std::to_string(module->GetPriority()));
  // The list runs from priority 90 down to -10; among the priority-0 modules, ZContainer comes
  // before both converter modules.
  EXPECT_EQ(modules, (std::vector<std::string>{"MFImpl:90", "ZAction:10", "ZMFieldArena:10",
                                               "ZContainer:0", "MathTypeConverters:0",
                                               "BaseTypeConverters:0", "ZContainerArena:-10"}));
}

TEST(ZTypeConverter, TheRegisteredTableConvertsArrays) {
  // Worked through the Float32 rows: 65535.6 rounds to 65536, whose low 16 bits are 0; 4294967296
  // + 512 keeps 512 in 32 bits; 127.5 ties to 128, which wraps to -128 in an int8; -128.6 rounds
  // to -129 and wraps to 127; 0.5 and 6.5 tie down to the even 0 and 6.
  struct Row {
    ZFieldKind source;
    ZFieldKind destination;
    std::vector<double> in;
    // The rows into Float32 show the float's own rounding: -16777217 needs 25 bits and lands on
    // -16777216, just as 4294967295 lands on 4294967296.
    std::vector<double> out;
  };
  // The 19 scalar rows in registration order, each converting an array.
  // Rounding is to nearest with ties to even, in 64 bits, and the low bits
  // are kept: 300 wraps to 44 in a uint8, -1 to 255.
  const Row rows[] = {
      {kZFieldBool, kZFieldUint8, {0, 1}, {0, 1}},
      {kZFieldUint8, kZFieldBool, {0, 7, 255}, {0, 1, 1}},
      {kZFieldBool, kZFieldInt8, {0, 1}, {0, 1}},
      {kZFieldBool, kZFieldUint16, {1, 0}, {1, 0}},
      {kZFieldBool, kZFieldInt16, {1, 0}, {1, 0}},
      {kZFieldBool, kZFieldUint32, {1, 0}, {1, 0}},
      {kZFieldBool, kZFieldInt32, {1, 0}, {1, 0}},
      {kZFieldFloat32, kZFieldUint8, {2.5, 3.5, 300, -1, 0.49}, {2, 4, 44, 255, 0}},
      {kZFieldUint8, kZFieldFloat32, {0, 200, 255}, {0, 200, 255}},
      {kZFieldFloat32, kZFieldUint16, {65535.6, 65536, 1.5}, {0, 0, 2}},
      {kZFieldUint16, kZFieldFloat32, {65535, 7}, {65535, 7}},
      {kZFieldFloat32, kZFieldUint32, {4294967296.0 + 512, -2, 0.5}, {512, 4294967294.0, 0}},
      {kZFieldUint32, kZFieldFloat32, {4294967295.0, 16}, {4294967296.0, 16}},
      {kZFieldFloat32, kZFieldInt8, {-2.5, 127.5, -128.6}, {-2, -128, 127}},
      {kZFieldInt8, kZFieldFloat32, {-128, 127}, {-128, 127}},
      {kZFieldFloat32, kZFieldInt16, {-0.5, 32768, -1.5}, {0, -32768, -2}},
      {kZFieldInt16, kZFieldFloat32, {-32768, 5}, {-32768, 5}},
      {kZFieldFloat32, kZFieldInt32, {-7.5, 2147483648.0, 6.5}, {-8, -2147483648.0, 6}},
      {kZFieldInt32, kZFieldFloat32, {-16777217.0, 3}, {-16777216.0, 3}},
  };
  IZTypeConverter* converter = Converter();
  ASSERT_NE(converter, nullptr);
  for (const Row& row : rows) {
    const ZFieldType* source = Type(row.source);
    const ZFieldType* destination = Type(row.destination);
    SCOPED_TRACE(std::string(source->GetName()) + " -> " + destination->GetName());
    // Each registered pair reports that it can convert and has a lookup entry.
    EXPECT_TRUE(converter->CanConvert(source, destination));
    EXPECT_NE(converter->GetConverter(source, destination), nullptr);

    // The source values are packed back to back, one source size apart.
    std::vector<unsigned char> in(row.in.size() * source->GetSize());
    for (size_t i = 0; i < row.in.size(); ++i) Put(row.source, row.in[i], &in[i * source->GetSize()]);
    // One guard byte behind the output: nothing is written past the count.
    std::vector<unsigned char> out(row.out.size() * destination->GetSize() + 1, 0xCD);
    // The count is the number of values, not bytes.
    ASSERT_EQ(converter->ConvertArray(in.data(), source, out.data(), destination,
                                      static_cast<uint32_t>(row.in.size())),
              S_OK);
    for (size_t i = 0; i < row.out.size(); ++i)
      EXPECT_EQ(Get(row.destination, &out[i * destination->GetSize()]), row.out[i]) << "value " << i;
    // The guard byte past the last value is untouched.
    EXPECT_EQ(out.back(), 0xCD);

    // Convert is ConvertArray of one value.
    std::vector<unsigned char> one(destination->GetSize(), 0xCD);
    ASSERT_EQ(converter->Convert(in.data(), source, one.data(), destination), S_OK);
    // Only the first input is converted, giving the first expected output.
    EXPECT_EQ(Get(row.destination, one.data()), row.out[0]);
  }
}

TEST(ZTypeConverter, FloatsThatDoNotFitSixtyFourBitsGiveZeroLowBits) {
  IZTypeConverter* converter = Converter();
  ASSERT_NE(converter, nullptr);
  const float in[] = {std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity(), -1e30f, 1e19f};
  // Preset to 1 so that a zero proves each value was written; 1e19 is above 2^63, so like NaN,
  // infinity and -1e30 it has no 64-bit integer value.
  int32_t out[4] = {1, 1, 1, 1};
  ASSERT_EQ(converter->ConvertArray(in, Type(kZFieldFloat32), out, Type(kZFieldInt32), 4), S_OK);
  for (int32_t value : out) EXPECT_EQ(value, 0);
}

TEST(ZTypeConverter, PositionsAndNormalsGainAFourthComponentOfOne) {
  IZTypeConverter* converter = Converter();
  ASSERT_NE(converter, nullptr);
  for (ZFieldKind kind : {kZFieldCoord3f, kZFieldNormal3f}) {
    SCOPED_TRACE(Type(kind)->GetName());
    // Unaligned source and destination, as vertex components in a stream
    // may be.
    const float points[6] = {1, 2, 3, -4, 5.5f, 6};
    // One spare byte in front puts the source one byte off alignment.
    unsigned char in[sizeof points + 1];
    std::memcpy(in + 1, points, sizeof points);
    // Room for two 16-byte four-component values with a guard byte on each side; the output starts
    // at out + 1.
    unsigned char out[2 * 16 + 2];
    std::memset(out, 0xCD, sizeof out);
    ASSERT_EQ(converter->ConvertArray(in + 1, Type(kind), out + 1, Type(kZFieldCoord4f), 2), S_OK);
    float result[8];
    // Read back with memcpy because out + 1 is not float-aligned.
    std::memcpy(result, out + 1, sizeof result);
    EXPECT_EQ(std::vector<float>(result, result + 8),
              (std::vector<float>{1, 2, 3, 1, -4, 5.5f, 6, 1}));
    // The trailing guard shows nothing is written past the second value.
    EXPECT_EQ(out[sizeof out - 1], 0xCD);
  }
}

TEST(ZTypeConverter, TheSameTypeIsCopiedAndMissingPairsAreRefused) {
  IZTypeConverter* converter = Converter();
  ASSERT_NE(converter, nullptr);
  const float in[3] = {1.25f, -2, 3e10f};
  float out[4] = {9, 9, 9, 9};
  // The same type needs no registered converter: three floats are copied and the fourth slot keeps
  // its 9.
  EXPECT_EQ(converter->ConvertArray(in, Type(kZFieldFloat32), out, Type(kZFieldFloat32), 3), S_OK);
  EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{1.25f, -2, 3e10f, 9}));
  // Same type with no registered converter of its own: still a copy.
  EXPECT_FALSE(converter->CanConvert(Type(kZFieldVector3f), Type(kZFieldVector3f)));
  // Room for two vectors; converting one copies its 12 bytes, so vectors[2] gets the third float
  // and vectors[3] stays 0.
  float vectors[6] = {};
  EXPECT_EQ(converter->ConvertArray(in, Type(kZFieldVector3f), vectors, Type(kZFieldVector3f), 1),
            S_OK);
  EXPECT_EQ(vectors[2], 3e10f);
  EXPECT_EQ(vectors[3], 0.0f);

  // No converter: nothing written, E_NOTIMPL, and the lookups say so. The
  // conversions go one way only.
  double wide[2] = {1.5, 2.5};
  // None of these pairs has an entry; Coord4f to Coord3f is the reverse of the widening tested
  // above.
  const ZFieldKind missing[][2] = {{kZFieldFloat64, kZFieldFloat32},
                                   {kZFieldUint8, kZFieldInt8},
                                   {kZFieldInt32, kZFieldBool},
                                   {kZFieldCoord4f, kZFieldCoord3f}};
  for (const auto& pair : missing) {
    SCOPED_TRACE(std::string(Type(pair[0])->GetName()) + " -> " + Type(pair[1])->GetName());
    EXPECT_EQ(converter->GetConverter(Type(pair[0]), Type(pair[1])), nullptr);
    EXPECT_FALSE(converter->CanConvert(Type(pair[0]), Type(pair[1])));
    // Preset to 7 so that any write would show.
    float untouched[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(converter->ConvertArray(wide, Type(pair[0]), untouched, Type(pair[1]), 1), E_NOTIMPL);
    EXPECT_EQ(converter->Convert(wide, Type(pair[0]), untouched, Type(pair[1])), E_NOTIMPL);
    EXPECT_EQ(std::vector<float>(untouched, untouched + 8), std::vector<float>(8, 7));
  }
  // A null source type is refused with E_INVALIDARG.
  EXPECT_EQ(converter->ConvertArray(in, nullptr, out, Type(kZFieldFloat32), 1), E_INVALIDARG);
}

// Counts the calls to Replacement.
int c_replacementCalls = 0;
HRESULT Replacement(const void*, const ZFieldType* source, void*, const ZFieldType* destination,
                    uint32_t count) {
  ++c_replacementCalls;
  // Registered converters get both types and the count.
  EXPECT_EQ(source, &ZFieldType::c_BoolType);
  EXPECT_EQ(destination, &ZFieldType::c_Uint8Type);
  // Returns the count as the HRESULT so the test can see that ConvertArray passes its converter's
  // result through.
  return static_cast<HRESULT>(count);
}

TEST(ZTypeConverter, RegisteringAgainReplacesAndReturnsThePrevious) {
  IZTypeConverter* converter = Converter();
  ASSERT_NE(converter, nullptr);
  const ZFieldType* source = &ZFieldType::c_BoolType;
  const ZFieldType* destination = &ZFieldType::c_Uint8Type;
  // The registered Bool to Uint8 converter, kept so it can be registered back.
  ZTypeConverterFunc original = converter->GetConverter(source, destination);
  ASSERT_NE(original, nullptr);

  // Registering over an existing pair returns the converter it replaces.
  EXPECT_EQ(converter->RegisterConverter(source, destination, &Replacement), original);
  EXPECT_EQ(converter->GetConverter(source, destination), &Replacement);
  uint8_t in[3] = {}, out[3] = {};
  // The converter's result is the result of ConvertArray.
  EXPECT_EQ(converter->ConvertArray(in, source, out, destination, 3), 3);
  // One call covers the whole array of three.
  EXPECT_EQ(c_replacementCalls, 1);
  // Registering the original again returns the replacement and puts the original back in the
  // table.
  EXPECT_EQ(converter->RegisterConverter(source, destination, original), &Replacement);

  // A new pair returns null, and removing it leaves the table as it was.
  const ZFieldType* wide = &ZFieldType::c_Float64Type;
  // Float64 to Float32 has no entry yet, so there is nothing earlier to return.
  EXPECT_EQ(converter->RegisterConverter(wide, &ZFieldType::c_Float32Type, &Replacement), nullptr);
  EXPECT_TRUE(converter->CanConvert(wide, &ZFieldType::c_Float32Type));
  // Registering null removes the pair and returns what was there.
  EXPECT_EQ(converter->RegisterConverter(wide, &ZFieldType::c_Float32Type, nullptr), &Replacement);
  EXPECT_FALSE(converter->CanConvert(wide, &ZFieldType::c_Float32Type));
}

}  // namespace
