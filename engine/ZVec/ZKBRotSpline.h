// Kochanek-Bartels rotation spline, built on quaternion Squad. As for the
// position spline, n keys give n - 3 segments; fewer than four keys give none
// and the spline evaluates to its first key.
#pragma once

#include "ZQuaternion.h"
#include "ZVecApi.h"

class ZVEC_API ZKBRotSpline {
 public:
  struct RotationKey {
    float time;
    float x, y, z;  // axis
    float angle;
    float tension, continuity, bias;
  };

  struct SquadInfo {
    ZQuaternion q1, a, b, q2;  // start rotation, control points, end rotation
    float startTime, endTime, duration;
  };

  struct Rotation3 {
    float x, y, z;  // axis
    float angle;
  };

  ZKBRotSpline() = default;
  ZKBRotSpline(const ZKBRotSpline &other);
  ZKBRotSpline &operator=(const ZKBRotSpline &other);
  ~ZKBRotSpline();

  // Builds count - 3 segments. Where a key's rotation lies in the other
  // hemisphere from the one before, the key in the caller's array is
  // rewritten to the equal rotation in the same hemisphere.
  void Init(RotationKey *keys, int count);

  // The rotation at time t (clamped to the spline), as axis and angle.
  void Eval(float t, Rotation3 *out) const;

  int GetSegmentCount() const { return m_segmentCount; }
  const SquadInfo *GetSegments() const { return m_segments; }

 private:
  void Free();

  int m_segmentCount = 0;
  SquadInfo *m_segments = nullptr;
  bool m_hasFirstKey = false;
  Rotation3 m_firstKey{1, 0, 0, 0};
};
