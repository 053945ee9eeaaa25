// Data streams: blocks of interleaved vertices described by FourCC codes,
// the form that effect-file shaders consume. VertexCount vertices of Stride
// bytes each are stored in Data; component i is named ComponentFourCC[i]
// and lies at byte ComponentOffset[i] of each vertex.
//
//   ZContainer > ZDataStream > ZSystemStream, ZVertexStream
//
// BoundsComponentOffset is the byte offset of the three-float position the
// bound action makes the stream's box from; kNoBoundsComponent means the
// stream adds nothing to the bound. Bit i of the rotation and translation
// masks refers to component i: when a stream is transformed, a component
// with its translation bit is a point (full affine transform), else one
// with its rotation bit a direction (rotation and renormalisation); others
// are copied unchanged. ComponentProc, ComponentProcOffset and
// ResolvedDeclarator are set by the shader-resolution action and never
// archived.
#pragma once

#include "IZProceduralMethod.h"
#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZDataStream = ZuvGuid("9513FFC8-8EA8-4DDA-87EF-32D209163745");
inline constexpr CLSID CLSID_ZSystemStream = ZuvGuid("7D83AE8F-7A35-4562-86A7-D5D71D55E3A5");
inline constexpr CLSID CLSID_ZVertexStream = ZuvGuid("E4221E1E-ED4A-483F-A4EA-242A28632C11");

inline constexpr uint32_t kNoBoundsComponent = 0xFFFFFFFFu;

class ZDataStreamDeclarator;

class ZSCN_API ZDataStream : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZDataStream)
  ZUV_VALUE_ACCESSORS(uint32_t, FourCC)
  ZUV_VALUE_ACCESSORS(uint16_t, Stride)
  ZUV_VALUE_ACCESSORS(uint32_t, FVF)
  ZUV_VALUE_ACCESSORS(uint32_t, VertexCount)
  ZUV_VALUE_ACCESSORS(uint32_t, BoundsComponentOffset)
  ZUV_VALUE_ACCESSORS(uint32_t, ComponentRotationMask)
  ZUV_VALUE_ACCESSORS(uint32_t, ComponentTranslationMask)

 public:
  // The declarator the stream was matched to (run-time).
  ZDataStreamDeclarator* GetResolvedDeclarator() const;
  void SetResolvedDeclarator(ZDataStreamDeclarator* declarator);

  ZMField<uint32_t> m_ComponentFourCC;
  ZMField<uint8_t> m_ComponentOffset;
  ZMField<IZProceduralMethod*> m_ComponentProc;
  ZMField<uint8_t> m_ComponentProcOffset;
  ZMField<uint8_t> m_Data;

 protected:
  explicit ZDataStream(uint16_t classIndex) : ZContainer(classIndex) {}

  uint32_t m_FourCC = 0;
  uint16_t m_Stride = 0;
  uint32_t m_FVF = 0;
  uint32_t m_VertexCount = 0;
  uint32_t m_BoundsComponentOffset = 0;
  uint32_t m_ComponentRotationMask = 0;
  uint32_t m_ComponentTranslationMask = 0;
  ZCtrField<ZDataStreamDeclarator> m_ResolvedDeclarator;
};

// A stream drawn from its Data in memory.
class ZSCN_API ZSystemStream : public ZDataStream {
  ZUV_DECLARE_CONTAINER(ZSystemStream)

 protected:
  explicit ZSystemStream(uint16_t classIndex) : ZDataStream(classIndex) {}
};

// A stream the renderer copies into a device vertex buffer: the buffer's
// handle, the pointer into it while it is locked and the lock count are
// run-time fields. The pointer is pointer-sized (a Pointer field): it is
// never archived, so nothing depends on a 32-bit width.
class ZSCN_API ZVertexStream : public ZDataStream {
  ZUV_DECLARE_CONTAINER(ZVertexStream)
  ZUV_VALUE_ACCESSORS(uint32_t, DataAPIHandle)
  ZUV_VALUE_ACCESSORS(void*, DataAPIPointer)
  ZUV_VALUE_ACCESSORS(uint16_t, Locked)

 protected:
  explicit ZVertexStream(uint16_t classIndex) : ZDataStream(classIndex) {}

  uint32_t m_DataAPIHandle = 0;
  void* m_DataAPIPointer = nullptr;
  uint16_t m_Locked = 0;
};
