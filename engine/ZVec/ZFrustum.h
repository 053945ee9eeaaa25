// The view volume: its extents on the near plane, the near and far distances
// along the view axis, and whether the projection is orthographic.
#pragma once

#include "ZPlane.h"
#include "ZVecApi.h"
#include "win/types.h"

class ZTextStream;
struct IZObjectInputStream;
struct IZObjectOutputStream;

struct ZVEC_API ZFrustum {
  float left, right, bottom, top, near, far;
  bool orthographic;

  ZFrustum() = default;
  constexpr ZFrustum(float l, float r, float b, float t, float n, float f, bool ortho)
      : left(l), right(r), bottom(b), top(t), near(n), far(f), orthographic(ortho) {}

  // The six bounding planes, made from the corners of the volume.
  void GetPlanes(ZPlane *leftPlane, ZPlane *rightPlane, ZPlane *bottomPlane, ZPlane *topPlane, ZPlane *nearPlane,
                 ZPlane *farPlane) const;
  // |left + right| and |bottom + top| both below 0.01.
  bool IsSymmetric() const;

  // "[Frustum]: ", left, right, bottom, top, near and far each followed by
  // a blank, then "true" or "false" for orthographic.
  ZTextStream &Write(ZTextStream &stream) const;

  // Archive form: left, right, bottom, top, near, far as 32-bit floats,
  // then the orthographic flag as one byte. Each returns the result of its last
  // stream call.
  HRESULT Write(IZObjectOutputStream *stream) const;
  HRESULT Read(IZObjectInputStream *stream);
};

static_assert(sizeof(ZFrustum) == 28);

// The frustum's Write.
ZVEC_API ZTextStream &operator<<(ZTextStream &stream, const ZFrustum &value);
