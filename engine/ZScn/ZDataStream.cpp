/*
 * Registers the three stream container classes and their fields in the order they are numbered.
 * ZDataStream owns fields 0 to 12. ZSystemStream adds none. ZVertexStream continues with 13 to 15,
 * so its numbers never collide with its base's. Component arrays are variable-length array fields.
 * ComponentProc holds interfaces of the IZProceduralMethod type, and ResolvedDeclarator holds a
 * ZDataStreamDeclarator container.
 */
#include "ZDataStream.h"

#include "ZDataStreamDeclarator.h"

ZSCN_BEGIN_CONTAINER(ZDataStream, ZContainer, CLSID_ZDataStream)
  ZUV_FIELD(0, FourCC, Uint32, m_FourCC, kScnField, 0u)
  ZUV_FIELD(1, Stride, Uint16, m_Stride, kScnField, uint16_t{0})
  ZUV_FIELD(2, FVF, Uint32, m_FVF, kScnField, 0u)
  ZUV_FIELD(3, VertexCount, Uint32, m_VertexCount, kScnField, 0u)
  ZUV_ARRAY_FIELD(4, ComponentFourCC, Uint32, m_ComponentFourCC, kScnField)
  ZUV_ARRAY_FIELD(5, ComponentOffset, Uint8, m_ComponentOffset, kScnField)
  ZUV_FIELD(6, BoundsComponentOffset, Uint32, m_BoundsComponentOffset, kScnField, 0u)
  ZUV_IFACE_ARRAY_FIELD(7, ComponentProc, m_ComponentProc, kScnRuntimeField,
                        IID_IZProceduralMethod)
  ZUV_ARRAY_FIELD(8, ComponentProcOffset, Uint8, m_ComponentProcOffset, kScnRuntimeField)
  ZUV_FIELD(9, ComponentRotationMask, Uint32, m_ComponentRotationMask, kScnField, 0u)
  ZUV_FIELD(10, ComponentTranslationMask, Uint32, m_ComponentTranslationMask, kScnField, 0u)
  ZUV_ARRAY_FIELD(11, Data, Uint8, m_Data, kScnField)
  ZUV_CTR_FIELD(12, ResolvedDeclarator, m_ResolvedDeclarator, kScnRuntimeField,
                ZDataStreamDeclarator)
ZSCN_END_CONTAINER()

ZDataStreamDeclarator* ZDataStream::GetResolvedDeclarator() const {
  return m_ResolvedDeclarator.Get();
}

void ZDataStream::SetResolvedDeclarator(ZDataStreamDeclarator* declarator) {
  m_ResolvedDeclarator.Set(declarator);
}

// A system stream registers no fields of its own; everything it stores comes from ZDataStream.
ZSCN_BEGIN_CONTAINER(ZSystemStream, ZDataStream, CLSID_ZSystemStream)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZVertexStream, ZDataStream, CLSID_ZVertexStream)
  ZUV_FIELD(13, DataAPIHandle, Uint32, m_DataAPIHandle, kScnRuntimeField, 0u)
  ZUV_FIELD(14, DataAPIPointer, Pointer, m_DataAPIPointer, kScnRuntimeField)
  ZUV_FIELD(15, Locked, Uint16, m_Locked, kScnRuntimeField, uint16_t{0})
ZSCN_END_CONTAINER()
