// ZColorInterpolator2D: a colour function that blends four corner colours
// bilinearly. Evaluate shows C2 at (0, 0), C3 at (1, 0), C0 at (0, 1) and
// C1 at (1, 1); every corner is white in a new interpolator. Channels are
// multiplied by 255 and truncated, keeping the low byte: nothing is
// clamped, so channels outside 0 to 1 wrap (1.5 gives 126).
//
// It is a plain object, not a container: it has no fields and cannot be
// written to an archive.
//
// Change from the first description, which stored the quadrants in other
// corners than Evaluate shows them: SetCornerColor sets the corner that
// Evaluate shows nearest to (u, v), so SetCornerColor(0, 0, c) followed by
// Evaluate(0, 0) gives c. u and v below 0.5 pick C2, u from 0.5 with v
// below it C3, u below 0.5 with v from 0.5 C0, both from 0.5 C1.
#pragma once

#include "IZProcedural.h"
#include "ZProcApi.h"
#include "ZuvObject.h"

class ZPROC_API ZColorInterpolator2D final : public ZuvObjectRootBase, public IZColorEvaluator2D {
  ZUV_DECLARE_CLASS(ZColorInterpolator2D)

  HRESULT Evaluate(float u, float v, ZColor4ub* out) override;
  HRESULT SetCornerColor(float u, float v, const ZColor4f* color) override;

  // Corner i (0 to 3).
  const ZColor4f& GetCorner(uint32_t i) const { return m_corners[i & 3]; }

 private:
  ZColor4f m_corners[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};

  ZColorInterpolator2D() = default;
  ~ZColorInterpolator2D() = default;
};
