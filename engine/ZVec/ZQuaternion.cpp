/*
 * Implements quaternion arithmetic, the exponential and logarithm maps, Slerp and Squad, and
 * conversions to and from axis-angle, Euler angles and 4x4 matrices. Intermediate combines Log and
 * Exp to turn neighbouring keys into Squad control points, and Squad blends two Slerp results.
 * Matrix conversions read and write only the upper 3x3 block.
 */
#include "ZQuaternion.h"

#include <algorithm>
#include <cmath>

#include "MatrixOps.h"
#include "ZMatrix4.h"

ZQuaternion &ZQuaternion::Normalize() {
  const float length = Magnitude();
  // Needs a nonzero magnitude.
  x /= length;
  y /= length;
  z /= length;
  w /= length;
  return *this;
}

ZQuaternion ZQuaternion::operator*(const ZQuaternion &q) const {
  const ZVector3 v1(x, y, z), v2(q.x, q.y, q.z);
  ZVector3 c;
  c.Cross(v1, v2);
  const ZVector3 v = v2 * w + v1 * q.w + c;
  // The scalar is w1 w2 - v1 . v2 and the vector is w1 v2 + w2 v1 + v1 x v2.
  return ZQuaternion(w * q.w - v1.Dot(v2), v.x, v.y, v.z);
}

ZQuaternion ZQuaternion::Exp(const ZQuaternion &q) {
  const float a = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  const float s = std::sin(a);
  // For (0, v) with |v| = a, exp is (cos a, v sin a / a), and q.w is ignored. When |sin a| <
  // 0.001, k falls back to 1, the limit of sin a / a at a = 0.
  const float k = std::fabs(s) >= 0.001f ? s / a : 1.0f;
  return ZQuaternion(std::cos(a), q.x * k, q.y * k, q.z * k);
}

ZQuaternion ZQuaternion::Log(const ZQuaternion &q) {
  float k = 1.0f;
  if (std::fabs(q.w) < 1.0f) {
    const float a = std::acos(q.w);
    const float s = std::sin(a);
    if (std::fabs(s) >= 0.001f) {
      // A unit q = (cos a, u sin a) has log (0, u a), so k = a / sin a. A |w| of 1 or more, or a
      // tiny sin, leaves k at 1.
      k = a / s;
    }
  }
  return ZQuaternion(0.0f, q.x * k, q.y * k, q.z * k);
}

ZQuaternion ZQuaternion::Slerp(float t, const ZQuaternion &p, const ZQuaternion &q) {
  const float co = p.Dot(q);
  const float si = std::sqrt(std::fabs(1.0f - co * co));
  if (std::fabs(si) < 0.001f) {
    return p;
  }
  // Using |co| takes the shorter arc, and q's term is subtracted when co is negative. At t = 0
  // with unit inputs, wp = sin(angle) / si = 1 and wq = 0, giving p.
  const float angle = std::atan2(si, std::fabs(co));
  const float wp = std::sin(angle * (1.0f - t)) / si;
  const float wq = std::sin(angle * t) / si;
  return co >= 0.0f ? p * wp + q * wq : p * wp - q * wq;
}

void ZQuaternion::Intermediate(const ZQuaternion &q0, const ZQuaternion &q1, const ZQuaternion &q2, ZQuaternion &a,
                               ZQuaternion &b) {
  const ZQuaternion g = (Log(UnitInverse(q0) * q1) - Log(UnitInverse(q1) * q2)) * 0.25f;
  // A copy, because a or b may be q1: writing a would otherwise change the q1 used for b.
  const ZQuaternion base = q1;
  a = base * Exp(g);
  b = base * Exp(-g);
}

ZQuaternion ZQuaternion::Squad(float t, const ZQuaternion &p, const ZQuaternion &a, const ZQuaternion &b,
                               const ZQuaternion &q) {
  // The outer weight 2t(1 - t) is 0 at t = 0 and t = 1, so the ends give p and q; at t = 0.5 the
  // weight is 0.5.
  return Slerp(2.0f * t * (1.0f - t), Slerp(t, p, q), Slerp(t, a, b));
}

ZQuaternion &ZQuaternion::SetRotation(float ax, float ay, float az, float angle) {
  ZVector3 axis(ax, ay, az);
  axis.Normalize();
  const float s = std::sin(angle * 0.5f);
  // Half angles: angle pi about z gives w = 0, z = 1.
  return Set(std::cos(angle * 0.5f), axis.x * s, axis.y * s, axis.z * s);
}

void ZQuaternion::GetRotation(ZVector3 &axis, float &angle) const {
  const ZVector3 v(x, y, z);
  if (v.MagnitudeSquared() > 0.0f) {
    // The clamp keeps acos defined when rounding pushes |w| just past 1; the angle ranges from 0
    // to 2 pi.
    angle = 2.0f * std::acos(std::clamp(w, -1.0f, 1.0f));
    axis = v;
    axis.Normalize();
  } else {
    angle = 0.0f;
    axis = ZVector3::X;
  }
}

ZQuaternion &ZQuaternion::SetEuler(float first, float second, float third) {
  const float c1 = std::cos(first * 0.5f), s1 = std::sin(first * 0.5f);
  const float c2 = std::cos(second * 0.5f), s2 = std::sin(second * 0.5f);
  const float c3 = std::cos(third * 0.5f), s3 = std::sin(third * 0.5f);
  return Set(c1 * c2 * c3 + s1 * s2 * s3, c1 * c2 * s3 - s1 * s2 * c3, c1 * s2 * c3 + s1 * c2 * s3,
             s1 * c2 * c3 - c1 * s2 * s3);
}

void ZQuaternion::GetMatrix(ZMatrix4 &m) const {
  ZMatrix3 r = ZMatrix3::Identity;
  ZVector3 axis(x, y, z);
  // No rotation (|w| of 1 or more, or no axis) leaves the identity.
  if (std::fabs(w) < 1.0f && axis.MagnitudeSquared() > 0.0f) {
    axis.Normalize();
    zvec::AxisAngleRows(r.m, axis.x, axis.y, axis.z, 2.0f * std::acos(w));
  }
  m = ZMatrix4::Identity;
  m.SetRotationPart(r);
}

ZQuaternion &ZQuaternion::SetMatrix(const ZMatrix4 &m) {
  ZMatrix3 r;
  m.GetRotationPart(r);
  // The trace of a rotation is 1 + 2 cos angle, so c is cos angle; the branches keep acos within
  // its domain.
  const float c = (r.m[0][0] + r.m[1][1] + r.m[2][2] - 1.0f) * 0.5f;
  float angle;
  if (c <= -1.0f) {
    angle = 3.1415927f;
  } else if (c >= 1.0f) {
    angle = 0.0f;
  } else {
    angle = std::acos(c);
  }
  const float s = std::sin(angle * 0.5f);
  // The antisymmetric part gives the axis times 2 sin angle, so v becomes the unit axis times
  // sin(angle / 2).
  ZVector3 axis(r.m[1][2] - r.m[2][1], r.m[2][0] - r.m[0][2], r.m[0][1] - r.m[1][0]);
  const float h = axis.Magnitude();
  if (h >= 0.001f) {
    const ZVector3 v = axis * (s / h);
    return Set(std::cos(angle * 0.5f), v.x, v.y, v.z);
  }
  // h below 0.001 means the angle is near 0 or pi. At pi each diagonal element is 2 a_i^2 - 1, so
  // the diagonal (-1, -1, 1) gives the axis (0, 0, 1).
  if (angle > 1.0f) {
    // A half turn: the axis from the diagonal, its signs from m v = v.
    ZVector3 v(std::sqrt(std::max(0.0f, (r.m[0][0] + 1.0f) * 0.5f)),
               std::sqrt(std::max(0.0f, (r.m[1][1] + 1.0f) * 0.5f)),
               std::sqrt(std::max(0.0f, (r.m[2][2] + 1.0f) * 0.5f)));
    v *= s;
    zvec::FixHalfTurnSigns(r, v, 0.001f);
    return Set(std::cos(angle * 0.5f), v.x, v.y, v.z);
  }
  // The angle is near zero here, so the result is the identity quaternion.
  return Set(1.0f, 0.0f, 0.0f, 0.0f);
}
