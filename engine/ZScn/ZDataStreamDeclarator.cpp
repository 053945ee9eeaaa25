/*
 * Defines the table that maps a Format entry's 3-bit data-type code to a StreamDataType. It also
 * registers the declarator's scalar fields and per-component array fields under
 * CLSID_ZDataStreamDeclarator, so each can be read and written by field id.
 */
#include "ZDataStreamDeclarator.h"

// Indexed by the code from ZuvStreamFormatDataType. With five entries only codes 0 to 4 may be
// looked up, so a code of 5 to 7 must be refused before indexing.
const uint32_t g_DrawActionTypeMap[kStreamDataTypeCount] = {
    kStreamDataTypeFloat1, kStreamDataTypeFloat2, kStreamDataTypeFloat3, kStreamDataTypeFloat4,
    kStreamDataTypeColor4ub};

// Field ids 0 to 12 follow the order of the rows. The five array fields carry no default and hold
// one entry per component.
ZSCN_BEGIN_CONTAINER(ZDataStreamDeclarator, ZContainer, CLSID_ZDataStreamDeclarator)
  ZUV_FIELD(0, FourCC, Uint32, m_FourCC, kScnField, 0u)
  ZUV_FIELD(1, FVF, Uint32, m_FVF, kScnField, 0u)
  ZUV_FIELD(2, Type, Uint32, m_Type, kScnField, 0u)
  ZUV_FIELD(3, Stride, Uint16, m_Stride, kScnField, uint16_t{0})
  ZUV_FIELD(4, ComponentRotationMask, Uint32, m_ComponentRotationMask, kScnField, 0u)
  ZUV_FIELD(5, ComponentTranslationMask, Uint32, m_ComponentTranslationMask, kScnField, 0u)
  ZUV_FIELD(6, BoundsComponentOffset, Uint32, m_BoundsComponentOffset, kScnField, 0u)
  ZUV_FIELD(7, PureVirtual, Bool, m_PureVirtual, kScnField, false)
  ZUV_ARRAY_FIELD(8, Method, String, m_Method, kScnField)
  ZUV_ARRAY_FIELD(9, Source, String, m_Source, kScnField)
  ZUV_ARRAY_FIELD(10, Format, Uint32, m_Format, kScnField)
  ZUV_ARRAY_FIELD(11, ComponentFourCC, Uint32, m_ComponentFourCC, kScnField)
  ZUV_ARRAY_FIELD(12, ComponentOffset, Uint8, m_ComponentOffset, kScnField)
ZSCN_END_CONTAINER()
