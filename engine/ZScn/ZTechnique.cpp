/*
 * Registers the field tables of the techniques, passes and vertex shaders an effect file
 * describes, and defines their destructors. Each table entry gives a field's number, name, archive
 * type, member and flags. ZTablePass and ZAttrPass are registered under ZPass and number their own
 * fields from 4, after ZPass's fields 0 to 3. A technique holds its passes as a container array
 * typed ZPass, and ZAttrPass holds its texture stages and attributes the same way, each array
 * typed by its element class.
 */
#include "ZTechnique.h"

// Each destructor is declared in its class and defaulted here, so destroying one of these objects
// runs only member and base destruction.
ZPass::~ZPass() = default;
ZTablePass::~ZTablePass() = default;
ZAttrPass::~ZAttrPass() = default;
ZTechnique::~ZTechnique() = default;
ZVertexShader::~ZVertexShader() = default;

// The renderer's handles are run-time fields that carry the skip flag alone.
ZSCN_BEGIN_CONTAINER(ZPass, ZContainer, CLSID_ZPass)
  ZUV_FIELD(0, VertexShaderFourCC, Uint32, m_VertexShaderFourCC, kScnField, 0u)
  ZUV_FIELD(1, FourCC, Uint32, m_FourCC, kScnField, 0u)
  ZUV_ARRAY_FIELD(2, SetParameterFourCCs, Uint32, m_SetParameterFourCCs, kScnField)
  ZUV_ARRAY_FIELD(3, SetParameterValues, Uint32, m_SetParameterValues, kScnField)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZTablePass, ZPass, CLSID_ZTablePass)
  ZUV_FIELD(4, APIHandle, Uint32, m_APIHandle, kZFieldFlagTransient, 0u)
  ZUV_ARRAY_FIELD(5, PassOpType, Uint8, m_PassOpType, kScnField)
  ZUV_ARRAY_FIELD(6, PassOpP1, Uint32, m_PassOpP1, kScnField)
  ZUV_ARRAY_FIELD(7, PassOpP2, Uint32, m_PassOpP2, kScnField)
  ZUV_ARRAY_FIELD(8, PassOpIndex, Uint8, m_PassOpIndex, kScnField)
  ZUV_ARRAY_FIELD(9, ParameterPassOpType, Uint8, m_ParameterPassOpType, kScnField)
  ZUV_ARRAY_FIELD(10, ParameterPassOpP1, Uint32, m_ParameterPassOpP1, kScnField)
  ZUV_ARRAY_FIELD(11, ParameterPassOpP2, Uint32, m_ParameterPassOpP2, kScnField)
  ZUV_ARRAY_FIELD(12, ParameterPassOpIndex, Uint8, m_ParameterPassOpIndex, kScnField)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZAttrPass, ZPass, CLSID_ZAttrPass)
  ZUV_CTR_ARRAY_FIELD(4, TextureStages, m_TextureStages, kScnField, ZTextureStage)
  ZUV_CTR_ARRAY_FIELD(5, Attributes, m_Attributes, kScnField, ZAttribute)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZTechnique, ZContainer, CLSID_ZTechnique)
  ZUV_FIELD(0, FourCC, Uint32, m_FourCC, kScnField, 0u)
  ZUV_FIELD(1, LODValid, Uint32, m_LODValid, kScnField, 0u)
  ZUV_CTR_ARRAY_FIELD(2, Passes, m_Passes, kScnField, ZPass)
  ZUV_ARRAY_FIELD(3, RequiredStreamFourCCs, Uint32, m_RequiredStreamFourCCs, kScnField)
  ZUV_ARRAY_FIELD(4, InvalidateOther, Uint32, m_InvalidateOther, kScnField)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZVertexShader, ZContainer, CLSID_ZVertexShader)
  ZUV_FIELD(0, FourCC, Uint32, m_FourCC, kScnField, 0u)
  ZUV_FIELD(1, Flags, Uint32, m_Flags, kScnField, 0u)
  ZUV_FIELD(2, APIHandle, Uint32, m_APIHandle, kZFieldFlagTransient, 0u)
  ZUV_ARRAY_FIELD(3, StreamFourCCs, Uint32, m_StreamFourCCs, kScnField)
  ZUV_ARRAY_FIELD(4, StreamCompFourCCs, Uint32, m_StreamCompFourCCs, kScnField)
  ZUV_ARRAY_FIELD(5, StreamTargets, Uint32, m_StreamTargets, kScnField)
  ZUV_ARRAY_FIELD(6, Declaration, Uint32, m_Declaration, kScnField)
  ZUV_ARRAY_FIELD(7, Function, Uint32, m_Function, kScnField)
ZSCN_END_CONTAINER()
