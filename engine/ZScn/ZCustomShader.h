// ZCustomShader: what the effect-file reader made of an effect file. The
// renderer chooses a technique (ActiveTechnique indexes Techniques) and runs
// its passes with the shader's vertex shaders, data-stream declarations and
// named parameters (ParameterNames and ParameterValues are parallel
// arrays). LODSwitchFourCC is a four-character code.
#pragma once

#include "ZDataStreamDeclarator.h"
#include "ZShader.h"
#include "ZTechnique.h"

inline constexpr CLSID CLSID_ZCustomShader = ZuvGuid("89785A7F-3F98-4972-A223-0E615BBF5A8B");

class ZSCN_API ZCustomShader : public ZShader {
  ZUV_DECLARE_CONTAINER(ZCustomShader)
  ZUV_VALUE_ACCESSORS(uint32_t, ActiveTechnique)
  ZUV_VALUE_ACCESSORS(uint32_t, LODSwitchFourCC)

 public:
  ZMField<ZTechnique*> m_Techniques;
  ZMField<ZVertexShader*> m_VertexShaders;
  ZMField<ZTextureStage*> m_TextureStages;
  ZMField<ZAttribute*> m_Attributes;
  ZMField<ZDataStreamDeclarator*> m_DataStreamDecl;
  ZMField<uint32_t> m_ParameterNames;
  ZMField<uint32_t> m_ParameterValues;

 protected:
  explicit ZCustomShader(uint16_t classIndex) : ZShader(classIndex) {}
  ~ZCustomShader() override;

  uint32_t m_ActiveTechnique = 0;
  uint32_t m_LODSwitchFourCC = 0;
};
