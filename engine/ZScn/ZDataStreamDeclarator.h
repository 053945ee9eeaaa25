// ZDataStreamDeclarator: the layout a shader requires of a data stream,
// made by the effect-file parser for a custom shader's stream declarations.
// Per component i: ComponentFourCC[i], ComponentOffset[i], Format[i] and the
// names Method[i] (the procedural method that computes it) and Source[i].
// Type 1 asks for a vertex stream (device buffer), any other value for a
// system stream.
#pragma once

#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZDataStreamDeclarator =
    ZuvGuid("45F82906-2E29-4595-B0B3-D1141FAEC0B3");

// The declarator Type that asks for a vertex stream.
inline constexpr uint32_t kDataStreamTypeVertex = 1;

// A component's data type, held in bits 16 to 18 of its Format entry.
enum StreamDataType : uint32_t {
  kStreamDataTypeFloat1 = 0,
  kStreamDataTypeFloat2 = 1,
  kStreamDataTypeFloat3 = 2,
  kStreamDataTypeFloat4 = 3,
  kStreamDataTypeColor4ub = 4,
};
inline constexpr uint32_t kStreamDataTypeCount = 5;

// The data type of a Format entry (its 3-bit code; codes above 4 name no
// type and are the caller's to refuse).
inline uint32_t ZuvStreamFormatDataType(uint32_t format) { return (format >> 16) & 7; }

// The map through which the renderer turns the 3-bit code into a
// StreamDataType: the identity {0, 1, 2, 3, 4}.
extern ZSCN_API const uint32_t g_DrawActionTypeMap[kStreamDataTypeCount];

// The bytes one component of a data type takes (0 beyond the table).
inline uint32_t ZuvStreamDataTypeBytes(uint32_t type) {
  constexpr uint32_t kBytes[kStreamDataTypeCount] = {4, 8, 12, 16, 4};
  return type < kStreamDataTypeCount ? kBytes[type] : 0;
}

class ZSCN_API ZDataStreamDeclarator : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZDataStreamDeclarator)
  ZUV_VALUE_ACCESSORS(uint32_t, FourCC)
  ZUV_VALUE_ACCESSORS(uint32_t, FVF)
  ZUV_VALUE_ACCESSORS(uint32_t, Type)
  ZUV_VALUE_ACCESSORS(uint16_t, Stride)
  ZUV_VALUE_ACCESSORS(uint32_t, ComponentRotationMask)
  ZUV_VALUE_ACCESSORS(uint32_t, ComponentTranslationMask)
  ZUV_VALUE_ACCESSORS(uint32_t, BoundsComponentOffset)
  ZUV_VALUE_ACCESSORS(bool, PureVirtual)

 public:
  ZMField<ZString> m_Method;
  ZMField<ZString> m_Source;
  ZMField<uint32_t> m_Format;
  ZMField<uint32_t> m_ComponentFourCC;
  ZMField<uint8_t> m_ComponentOffset;

 protected:
  explicit ZDataStreamDeclarator(uint16_t classIndex) : ZContainer(classIndex) {}

  uint32_t m_FourCC = 0;
  uint32_t m_FVF = 0;
  uint32_t m_Type = 0;
  uint16_t m_Stride = 0;
  uint32_t m_ComponentRotationMask = 0;
  uint32_t m_ComponentTranslationMask = 0;
  uint32_t m_BoundsComponentOffset = 0;
  bool m_PureVirtual = false;
};
