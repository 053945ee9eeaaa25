/*
 * Defines both destructors and registers the stored fields of the two grouping shaders, numbered
 * from 2 in each class.
 */
#include "ZMultiShader.h"

ZMultiShader::~ZMultiShader() = default;
ZShaderSwitch::~ZShaderSwitch() = default;

// ActiveShader starts at 0, selecting the first entry of Shaders.
ZSCN_BEGIN_CONTAINER(ZMultiShader, ZShader, CLSID_ZMultiShader)
  ZUV_CTR_ARRAY_FIELD(2, Techniques, m_Techniques, kScnField, ZShader)
ZSCN_END_CONTAINER()

ZSCN_BEGIN_CONTAINER(ZShaderSwitch, ZShader, CLSID_ZShaderSwitch)
  ZUV_CTR_ARRAY_FIELD(2, Shaders, m_Shaders, kScnField, ZShader)
  ZUV_FIELD(3, ActiveShader, Uint32, m_ActiveShader, kScnField, 0u)
ZSCN_END_CONTAINER()
