/*
 * Registers ZLodSphere under ZProceduralGeom with two float fields, Radius and MaxError, both
 * defaulting to 0.
 */
#include "ZLodSphere.h"

#include "ZProcUnit.h"

ZUV_BEGIN_CONTAINER(ZLodSphere, ZProceduralGeom, CLSID_ZLodSphere, g_ZProcUnit,
                    kComponentCategoryContainer)
  ZUV_FIELD(5, Radius, Float32, m_Radius, kScnField, 0.0f)
  ZUV_FIELD(6, MaxError, Float32, m_MaxError, kScnField, 0.0f)
ZUV_END_CONTAINER()

ZLodSphere::~ZLodSphere() = default;
