// Kochanek-Bartels position spline: keys with tension, continuity and bias;
// evaluation by time or by arc length. The first and last key only shape the
// tangents: n keys give n - 3 cubic segments, from the second key to the
// second-to-last. A spline of fewer than four keys has no segment and
// evaluates to its first key.
#pragma once

#include "ZVecApi.h"
#include "ZVector3.h"

class ZVEC_API ZKBSpline {
 public:
  struct PositionKey {
    float time;
    float x, y, z;
    float tension, continuity, bias;
  };

  // position = c0 + c1 u + c2 u^2 + c3 u^3 for u from 0 to 1.
  struct CubicPolynomial {
    ZVector3 c0, c1, c2, c3;
    float startTime, endTime, duration;
  };

  ZKBSpline() = default;
  ZKBSpline(const ZKBSpline &other);
  ZKBSpline &operator=(const ZKBSpline &other);
  ~ZKBSpline();

  // Builds count - 3 segments and the arc-length table; replaces any earlier
  // contents.
  void Init(const PositionKey *keys, int count);

  // Position, first and second derivative at time t (clamped to the spline).
  void Eval(float t, ZVector3 *out) const;
  void Eval1(float t, ZVector3 *out) const;
  void Eval2(float t, ZVector3 *out) const;
  // The same at arc length s from the start.
  void Interpolate0_AL(float s, ZVector3 *out) const;
  void Interpolate1_AL(float s, ZVector3 *out) const;
  void Interpolate2_AL(float s, ZVector3 *out) const;

  float TotalLength() const { return m_totalLength; }
  // The arc length from the start of the spline to time t.
  float Length(float t) const;

  int GetSegmentCount() const { return m_segmentCount; }
  const CubicPolynomial *GetSegments() const { return m_segments; }

 private:
  enum class Order { kPosition, kFirst, kSecond };

  void Free();
  void FindByTime(float t, int &segment, float &u) const;
  void FindByLength(float s, int &segment, float &u) const;
  void Evaluate(float param, bool byLength, Order order, ZVector3 *out) const;
  void EvalAt(int segment, float u, Order order, ZVector3 *out) const;
  float SegmentLength(int segment, float u) const;
  float Speed(int segment, float u) const;

  int m_segmentCount = 0;
  CubicPolynomial *m_segments = nullptr;
  float *m_arcLength = nullptr;  // m_segmentCount + 1 entries
  float m_totalLength = 0.0f;
  bool m_hasFirstKey = false;
  ZVector3 m_firstKey{0, 0, 0};
};
