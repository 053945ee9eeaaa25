// What an effect file's shader is made of: techniques (ways of drawing it),
// their passes and the vertex shaders the passes name. The effect-file
// reader fills them and the renderer reads them.
//
//   ZContainer > ZTechnique, ZVertexShader, ZPass > ZTablePass, ZAttrPass
//
// Four-character codes name techniques, passes, vertex shaders, streams and
// parameters. The APIHandle fields are the renderer's handles and are never
// archived.
#pragma once

#include "ZAttribute.h"
#include "ZScnContainer.h"
#include "ZTextureStage.h"

inline constexpr CLSID CLSID_ZTechnique = ZuvGuid("4F9A74E2-8722-4AD8-9D76-7A5BE6ADCDBC");
inline constexpr CLSID CLSID_ZPass = ZuvGuid("B73BD8A2-D929-47FD-8E28-B6C443E73987");
inline constexpr CLSID CLSID_ZTablePass = ZuvGuid("86F47926-B233-4277-9F11-551A4EFF0D3D");
inline constexpr CLSID CLSID_ZAttrPass = ZuvGuid("A6ED0D7F-1753-4E5A-BC6D-185753A76A11");
inline constexpr CLSID CLSID_ZVertexShader = ZuvGuid("5127E001-03B4-46E4-A471-680B4C05E83E");

// One drawing pass. SetParameterFourCCs and SetParameterValues are
// parallel arrays.
class ZSCN_API ZPass : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZPass)
  ZUV_VALUE_ACCESSORS(uint32_t, VertexShaderFourCC)
  ZUV_VALUE_ACCESSORS(uint32_t, FourCC)

 public:
  ZMField<uint32_t> m_SetParameterFourCCs;
  ZMField<uint32_t> m_SetParameterValues;

 protected:
  explicit ZPass(uint16_t classIndex) : ZContainer(classIndex) {}
  ~ZPass() override;

  uint32_t m_VertexShaderFourCC = 0;
  uint32_t m_FourCC = 0;
};

// A pass given as a table of render-state operations: four parallel arrays
// (type, two operands, index) for plain operations and four for
// parameter-driven ones.
class ZSCN_API ZTablePass : public ZPass {
  ZUV_DECLARE_CONTAINER(ZTablePass)
  ZUV_VALUE_ACCESSORS(uint32_t, APIHandle)

 public:
  ZMField<uint8_t> m_PassOpType;
  ZMField<uint32_t> m_PassOpP1;
  ZMField<uint32_t> m_PassOpP2;
  ZMField<uint8_t> m_PassOpIndex;
  ZMField<uint8_t> m_ParameterPassOpType;
  ZMField<uint32_t> m_ParameterPassOpP1;
  ZMField<uint32_t> m_ParameterPassOpP2;
  ZMField<uint8_t> m_ParameterPassOpIndex;

 protected:
  explicit ZTablePass(uint16_t classIndex) : ZPass(classIndex) {}
  ~ZTablePass() override;

  uint32_t m_APIHandle = 0;
};

// A pass given as texture stages and attributes.
class ZSCN_API ZAttrPass : public ZPass {
  ZUV_DECLARE_CONTAINER(ZAttrPass)

 public:
  ZMField<ZTextureStage*> m_TextureStages;
  ZMField<ZAttribute*> m_Attributes;

 protected:
  explicit ZAttrPass(uint16_t classIndex) : ZPass(classIndex) {}
  ~ZAttrPass() override;
};

// One way of drawing a custom shader: its passes, drawn in order, and the
// four-character codes of the data streams it needs.
class ZSCN_API ZTechnique : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZTechnique)
  ZUV_VALUE_ACCESSORS(uint32_t, FourCC)
  ZUV_VALUE_ACCESSORS(uint32_t, LODValid)

 public:
  ZMField<ZPass*> m_Passes;
  ZMField<uint32_t> m_RequiredStreamFourCCs;
  ZMField<uint32_t> m_InvalidateOther;

 protected:
  explicit ZTechnique(uint16_t classIndex) : ZContainer(classIndex) {}
  ~ZTechnique() override;

  uint32_t m_FourCC = 0;
  uint32_t m_LODValid = 0;
};

// A vertex shader of a custom shader: the streams it reads with their
// components and targets, its declaration tokens and its function tokens.
class ZSCN_API ZVertexShader : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZVertexShader)
  ZUV_VALUE_ACCESSORS(uint32_t, FourCC)
  ZUV_VALUE_ACCESSORS(uint32_t, Flags)
  ZUV_VALUE_ACCESSORS(uint32_t, APIHandle)

 public:
  ZMField<uint32_t> m_StreamFourCCs;
  ZMField<uint32_t> m_StreamCompFourCCs;
  ZMField<uint32_t> m_StreamTargets;
  ZMField<uint32_t> m_Declaration;
  ZMField<uint32_t> m_Function;

 protected:
  explicit ZVertexShader(uint16_t classIndex) : ZContainer(classIndex) {}
  ~ZVertexShader() override;

  uint32_t m_FourCC = 0;
  uint32_t m_Flags = 0;
  uint32_t m_APIHandle = 0;
};
