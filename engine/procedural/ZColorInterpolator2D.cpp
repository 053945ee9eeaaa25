/*
 * Blends four corner colours bilinearly into one byte colour per call, and lets a caller overwrite
 * the corner nearest a point. Evaluate and SetCornerColor share only m_corners.
 */
#include "ZColorInterpolator2D.h"

#include "ZProcUnit.h"
#include "ZuvTruncate.h"

ZUV_IMPLEMENT_CLASS(ZColorInterpolator2D, ZColorInterpolator2D, CLSID_ZColorInterpolator2D,
                    g_ZProcUnit, kComponentCategoryClass, nullptr)
ZUV_BEGIN_INTERFACE_MAP(ZColorInterpolator2D)
  ZUV_INTERFACE_ENTRY(IZColorEvaluator2D)
ZUV_END_INTERFACE_MAP()

namespace {

uint8_t ChannelByte(float value) {
  // Scales by 255, truncates and keeps the low eight bits: 1.0 gives 255 and 0.5 gives 127, and
  // out-of-range values wrap instead of clamping.
  return static_cast<uint8_t>(ZuvTruncateToInt32(value * 255.0f) & 0xFF);
}

}  // namespace

HRESULT ZColorInterpolator2D::Evaluate(float u, float v, ZColor4ub* out) {
  if (!out) return E_POINTER;
  const float* c0 = &m_corners[0].r;
  const float* c1 = &m_corners[1].r;
  const float* c2 = &m_corners[2].r;
  const float* c3 = &m_corners[3].r;
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) {
    // p runs from C0 to C1 and q from C2 to C3 along u, and v weighs p against q. So v = 1 gives
    // the C0–C1 edge, and (0, 0) gives C2.
    const float p = c0[i] + u * (c1[i] - c0[i]);
    const float q = c2[i] + u * (c3[i] - c2[i]);
    bytes[i] = ChannelByte(v * p + (1.0f - v) * q);
  }
  *out = ZColor4ub(bytes[0], bytes[1], bytes[2], bytes[3]);
  return S_OK;
}

HRESULT ZColorInterpolator2D::SetCornerColor(float u, float v, const ZColor4f* color) {
  if (!color) return E_POINTER;
  const bool left = u < 0.5f;
  const bool low = v < 0.5f;
  // Example: (0.7, 0.2) is right and low, so it sets corner 3; exactly 0.5 counts as right or
  // high.
  const int corner = low ? (left ? 2 : 3) : (left ? 0 : 1);
  m_corners[corner] = *color;
  return S_OK;
}
