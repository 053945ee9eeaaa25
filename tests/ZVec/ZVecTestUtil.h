// Helpers for the vector library tests: seeded random values and
// comparisons with a tolerance that print both values on failure.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ZVec.h"

namespace zvectest {

// Wraps a Mersenne Twister seeded by the caller, so each test draws the same sequence on every
// run. Values come out in call order, so adding or reordering a draw changes every later value in
// that test.
class Random {
 public:
  explicit Random(unsigned seed) : m_engine(seed) {}
  // Gives values in [lo, hi).
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_engine); }
  ZVector3 Vector(float lo = -10.0f, float hi = 10.0f) { return ZVector3(Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi)); }
  ZVector3 UnitVector() {
    // Draws from the cube until a point falls inside the unit ball and outside radius 0.1, then
    // normalises. The ball spreads directions evenly, and the lower bound keeps very short vectors
    // from being normalised.
    for (;;) {
      ZVector3 v = Vector(-1.0f, 1.0f);
      const float m = v.MagnitudeSquared();
      if (m > 0.01f && m <= 1.0f) {
        return v.Normalize();
      }
    }
  }
  ZMatrix3 Matrix3(float lo = -3.0f, float hi = 3.0f) {
    ZMatrix3 m;
    for (auto &row : m.m) {
      for (float &e : row) e = Uniform(lo, hi);
    }
    return m;
  }
  ZMatrix43 Matrix43() { return ZMatrix43(Matrix3(), Vector()); }
  // Every entry is random, the last column too, so the result is in general not affine.
  ZMatrix4 Matrix4() {
    ZMatrix4 m;
    for (auto &row : m.m) {
      for (float &e : row) e = Uniform(-3.0f, 3.0f);
    }
    return m;
  }
  // A rotation about a random axis by a random angle.
  ZMatrix3 Rotation() {
    ZMatrix3 m;
    return m.SetRotation(UnitVector(), Uniform(-3.0f, 3.0f));
  }
  // A unit quaternion, since the axis is unit length.
  ZQuaternion UnitQuaternion() {
    ZQuaternion q;
    return q.SetRotation(UnitVector(), Uniform(-3.0f, 3.0f));
  }

 private:
  std::mt19937 m_engine;
};

inline ::testing::AssertionResult Near(const ZVector3 &a, const ZVector3 &b, float tolerance) {
  // Uses the vector's own IsAlmostEqual; on failure both vectors and the tolerance are printed.
  if (a.IsAlmostEqual(b, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ") tolerance " << tolerance;
}

template <typename M>
::testing::AssertionResult NearMatrix(const M &a, const M &b, float tolerance) {
  if (a.IsAlmostEqual(b, tolerance)) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "matrices differ by more than " << tolerance << ":";
  const float *pa = reinterpret_cast<const float *>(&a);
  const float *pb = reinterpret_cast<const float *>(&b);
  // M must hold nothing but floats, so sizeof(M) / sizeof(float) counts its entries, which print
  // flat in memory order.
  for (size_t i = 0; i < sizeof(M) / sizeof(float); ++i) {
    failure << " [" << i << "] " << pa[i] << "/" << pb[i];
  }
  return failure;
}

inline ::testing::AssertionResult NearQuaternion(const ZQuaternion &a, const ZQuaternion &b, float tolerance) {
  // An absolute bound on each component, stricter than any sign-blind check: q and -q do not count
  // as near here.
  const bool near = std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
                    std::fabs(a.z - b.z) <= tolerance && std::fabs(a.w - b.w) <= tolerance;
  if (near) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(w " << a.w << ", " << a.x << ", " << a.y << ", " << a.z << ") vs (w " << b.w
                                       << ", " << b.x << ", " << b.y << ", " << b.z << ")";
}

// A float constant, so angles built from it match the float maths under test.
constexpr float kPi = 3.14159265358979f;

}  // namespace zvectest
