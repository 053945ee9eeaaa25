// ZShader: the base of every shader. A shape names one shader; its Flags
// bits 1 and 2 hold the shader's transparency mode (0 opaque, 1 blended,
// 2 alpha-tested).
#pragma once

#include "ZScnContainer.h"

inline constexpr CLSID CLSID_ZShader = ZuvGuid("58A4C3A0-8C4D-4E94-AE28-975CC0D246E0");

class ZSCN_API ZShader : public ZContainer {
  ZUV_DECLARE_CONTAINER(ZShader)
  ZUV_VALUE_ACCESSORS(uint32_t, Flags)
  ZUV_REF_ACCESSORS(ZString, Name)

 protected:
  explicit ZShader(uint16_t classIndex) : ZContainer(classIndex) {}

  uint32_t m_Flags = 0;
  ZString m_Name;
};
