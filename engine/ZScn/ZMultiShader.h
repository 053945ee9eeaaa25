// Shaders that group other shaders. Both are stored and copied as data: no
// run-time action draws them.
//
//   ZShader > ZMultiShader, ZShaderSwitch
#pragma once

#include "ZShader.h"

inline constexpr CLSID CLSID_ZMultiShader = ZuvGuid("2B6D3431-43FD-4737-B7AD-CA431182E782");
inline constexpr CLSID CLSID_ZShaderSwitch = ZuvGuid("703229BA-24C4-4A3F-99B6-CB55F92EA3E2");

class ZSCN_API ZMultiShader : public ZShader {
  ZUV_DECLARE_CONTAINER(ZMultiShader)

 public:
  ZMField<ZShader*> m_Techniques;

 protected:
  explicit ZMultiShader(uint16_t classIndex) : ZShader(classIndex) {}
  ~ZMultiShader() override;
};

// Selects one shader of a list: ActiveShader indexes Shaders.
class ZSCN_API ZShaderSwitch : public ZShader {
  ZUV_DECLARE_CONTAINER(ZShaderSwitch)
  ZUV_VALUE_ACCESSORS(uint32_t, ActiveShader)

 public:
  ZMField<ZShader*> m_Shaders;

 protected:
  explicit ZShaderSwitch(uint16_t classIndex) : ZShader(classIndex) {}
  ~ZShaderSwitch() override;

  uint32_t m_ActiveShader = 0;
};
