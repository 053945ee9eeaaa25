/*
 * Registers ZCustomShader as a ZShader subclass under its class ID and declares its fields 2 to
 * 10: five container arrays, the two parameter arrays and the two numbers, both defaulting to 0.
 */
#include "ZCustomShader.h"

// The destructor is defined here, out of line.
ZCustomShader::~ZCustomShader() = default;

ZSCN_BEGIN_CONTAINER(ZCustomShader, ZShader, CLSID_ZCustomShader)
  ZUV_CTR_ARRAY_FIELD(2, Techniques, m_Techniques, kScnField, ZTechnique)
  ZUV_FIELD(3, ActiveTechnique, Uint32, m_ActiveTechnique, kScnField, 0u)
  ZUV_FIELD(4, LODSwitchFourCC, Uint32, m_LODSwitchFourCC, kScnField, 0u)
  ZUV_CTR_ARRAY_FIELD(5, VertexShaders, m_VertexShaders, kScnField, ZVertexShader)
  ZUV_CTR_ARRAY_FIELD(6, TextureStages, m_TextureStages, kScnField, ZTextureStage)
  ZUV_CTR_ARRAY_FIELD(7, Attributes, m_Attributes, kScnField, ZAttribute)
  ZUV_CTR_ARRAY_FIELD(8, DataStreamDecl, m_DataStreamDecl, kScnField, ZDataStreamDeclarator)
  ZUV_ARRAY_FIELD(9, ParameterNames, Uint32, m_ParameterNames, kScnField)
  ZUV_ARRAY_FIELD(10, ParameterValues, Uint32, m_ParameterValues, kScnField)
ZSCN_END_CONTAINER()
