// The type converter: converts arrays of values from one field type to
// another, element by element, through converter functions registered per
// pair of types. The container library registers the conversions between
// bool, the small integers and float32, and from three-component positions
// and normals to four-component positions; other libraries may add more.
//
//   IZTypeConverter* converter = ZTypeConverter::GetInstance();
//   ZTypeConverterFunc toFloat =
//       converter->GetConverter(&ZFieldType::c_Uint8Type, &ZFieldType::c_Float32Type);
//   if (toFloat) toFloat(bytes, &ZFieldType::c_Uint8Type, floats, &ZFieldType::c_Float32Type, n);
//
// A pair is keyed by the source type's run-time id times 256 plus the
// destination type's, so the types' run-time ids must be set (the engine
// files the type lists before the units' modules run).
#pragma once

#include <cstdint>
#include <map>

#include "ZBoxApi.h"
#include "ZFieldType.h"
#include "ZuvObject.h"

inline constexpr CLSID CLSID_ZTypeConverter = ZuvGuid("9A6C24FF-EC41-423B-B6FE-D692B95B517A");
inline constexpr IID IID_IZTypeConverter = ZuvGuid("17FA3FF8-2130-4A80-A2DB-B2DDDC454C2D");

// Converts `count` values at `source` (packed at the source type's size)
// into values at `destination` (packed at the destination type's size).
// The registered converters ignore the two types and answer 0.
using ZTypeConverterFunc = HRESULT (*)(const void* source, const ZFieldType* sourceType,
                                       void* destination, const ZFieldType* destinationType,
                                       uint32_t count);

struct IZTypeConverter : public IUnknown {
  // Whether a converter is registered for the pair.
  virtual bool CanConvert(const ZFieldType* sourceType, const ZFieldType* destinationType) = 0;
  // ConvertArray with a count of 1.
  virtual HRESULT Convert(const void* source, const ZFieldType* sourceType, void* destination,
                          const ZFieldType* destinationType) = 0;
  // The same type on both sides copies count times the type's size bytes
  // and answers 0; otherwise the registered converter's result; E_NOTIMPL
  // (nothing written) when the pair has none; E_INVALIDARG for a null type.
  virtual HRESULT ConvertArray(const void* source, const ZFieldType* sourceType, void* destination,
                               const ZFieldType* destinationType, uint32_t count) = 0;
  // Registers the converter of the pair; returns the one it replaces, or
  // null when the pair was new.
  virtual ZTypeConverterFunc RegisterConverter(const ZFieldType* sourceType,
                                               const ZFieldType* destinationType,
                                               ZTypeConverterFunc converter) = 0;
  // The converter of the pair, or null.
  virtual ZTypeConverterFunc GetConverter(const ZFieldType* sourceType,
                                          const ZFieldType* destinationType) = 0;
  virtual ZuvClass* GetClass() const = 0;

 protected:
  ~IZTypeConverter() = default;
};

class ZBOX_API ZTypeConverter final : public ZuvObjectRootBase, public IZTypeConverter {
  ZUV_DECLARE_SINGLETON_CLASS(ZTypeConverter)

  bool CanConvert(const ZFieldType* sourceType, const ZFieldType* destinationType) override;
  HRESULT Convert(const void* source, const ZFieldType* sourceType, void* destination,
                  const ZFieldType* destinationType) override;
  HRESULT ConvertArray(const void* source, const ZFieldType* sourceType, void* destination,
                       const ZFieldType* destinationType, uint32_t count) override;
  ZTypeConverterFunc RegisterConverter(const ZFieldType* sourceType,
                                       const ZFieldType* destinationType,
                                       ZTypeConverterFunc converter) override;
  ZTypeConverterFunc GetConverter(const ZFieldType* sourceType,
                                  const ZFieldType* destinationType) override;
  ZuvClass* GetClass() const override { return &c_class; }

  // The running engine's converter (created on first use), or null while
  // no object manager exists.
  static IZTypeConverter* GetInstance();
  // The key of a pair: source run-time id * 256 + destination run-time id.
  static uint16_t KeyOf(const ZFieldType* sourceType, const ZFieldType* destinationType) {
    return static_cast<uint16_t>(sourceType->GetRuntimeId() * 256u +
                                 destinationType->GetRuntimeId());
  }

 private:
  ZTypeConverter() = default;
  ~ZTypeConverter() = default;

  std::map<uint16_t, ZTypeConverterFunc> m_converters;
};
