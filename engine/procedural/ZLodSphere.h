// ZLodSphere: a procedural shape that only carries its fields (Radius and
// MaxError, ids 5 and 6, both 0); it has no draw handler and builds
// nothing.
#pragma once

#include "ZProceduralGeom.h"

class ZPROC_API ZLodSphere : public ZProceduralGeom {
  ZUV_DECLARE_CONTAINER(ZLodSphere)
  ZUV_VALUE_ACCESSORS(float, Radius)
  ZUV_VALUE_ACCESSORS(float, MaxError)

 protected:
  explicit ZLodSphere(uint16_t classIndex) : ZProceduralGeom(classIndex) {}
  ~ZLodSphere() override;

  float m_Radius = 0;
  float m_MaxError = 0;
};
