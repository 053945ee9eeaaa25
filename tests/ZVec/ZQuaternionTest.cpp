/*
 * Checks the quaternion type against the matrix rotations and against its own algebra: matrix
 * conversion both ways, products as composed rotations, Euler angles, Slerp, Log and Exp, Squad
 * with its control points, axis-angle extraction and tolerance comparisons. Constructors take w
 * first, as kIdentity (1, 0, 0, 0) and the Conjugate check show. Because q and -q are the same
 * rotation, SameRotation accepts either sign wherever a conversion may pick one. Random cases come
 * from a seeded zvectest::Random, so each run is the same.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ZVecTestUtil.h"

namespace {

using zvectest::kPi;
using zvectest::Near;
using zvectest::NearMatrix;
using zvectest::NearQuaternion;

const ZQuaternion kIdentity(1, 0, 0, 0);

// Returns SetRotation's result so that products can be written inline; callers pass unit axes.
ZQuaternion AboutAxis(const ZVector3 &axis, float angle) {
  ZQuaternion q;
  return q.SetRotation(axis, angle);
}

// q and -q are the same rotation.
bool SameRotation(const ZQuaternion &a, const ZQuaternion &b, float tolerance) {
  return NearQuaternion(a, b, tolerance) || NearQuaternion(a, -b, tolerance);
}

TEST(ZQuaternion, MatrixConversionsAgreeWithTheMatrixRotation) {
  const ZQuaternion q = AboutAxis(ZVector3(0, 0, 1), kPi / 2);
  ZMatrix4 fromQuaternion, expected;
  q.GetMatrix(fromQuaternion);
  expected.SetRotation(0, 0, 1, kPi / 2);
  EXPECT_TRUE(NearMatrix(fromQuaternion, expected, 1e-6f));
  ZQuaternion back;
  // For this quarter turn, SetMatrix must return q itself, not -q.
  EXPECT_TRUE(NearQuaternion(back.SetMatrix(expected), q, 1e-5f));

  zvectest::Random random(61);
  for (int trial = 0; trial < 100; ++trial) {
    const ZVector3 axis = random.UnitVector();
    const float angle = random.Uniform(-3.1f, 3.1f);
    const ZQuaternion r = AboutAxis(axis, angle);
    ZMatrix4 m;
    r.GetMatrix(m);
    expected.SetRotation(axis, angle);
    EXPECT_TRUE(NearMatrix(m, expected, 1e-5f));
    // Random angles in (-3.1, 3.1) may come back with either sign, so SameRotation is used.
    EXPECT_TRUE(SameRotation(back.SetMatrix(m), r, 1e-4f));
  }

  // Half turns have no axis in the skew part; the diagonal gives it.
  for (const ZVector3 &axis : {ZVector3::X, ZVector3(0, 0.6f, -0.8f), ZVector3(-0.48f, 0.6f, 0.64f)}) {
    const ZQuaternion half = AboutAxis(axis, kPi);
    ZMatrix4 m;
    half.GetMatrix(m);
    EXPECT_TRUE(SameRotation(back.SetMatrix(m), half, 1e-3f)) << axis.x << " " << axis.y << " " << axis.z;
  }
  // The identity converts exactly in both directions, with tolerance 0 and plain equality.
  EXPECT_TRUE(NearQuaternion(back.SetMatrix(ZMatrix4::Identity), kIdentity, 0));
  ZMatrix4 m;
  kIdentity.GetMatrix(m);
  EXPECT_EQ(m, ZMatrix4::Identity);
}

TEST(ZQuaternion, ProductComposesRotations) {
  // With row vectors, the rotation p followed by q is the matrix P Q, and
  // the quaternion q p.
  zvectest::Random random(67);
  for (int trial = 0; trial < 50; ++trial) {
    const ZQuaternion p = random.UnitQuaternion(), q = random.UnitQuaternion();
    ZMatrix4 mp, mq, mqp, expected;
    p.GetMatrix(mp);
    q.GetMatrix(mq);
    (q * p).GetMatrix(mqp);
    // mq p is p followed by q, so it must match mp times mq.
    EXPECT_TRUE(NearMatrix(mqp, expected.Multiply(mp, mq), 1e-4f));
    // For a unit p, UnitInverse undoes it.
    EXPECT_TRUE(NearQuaternion(p * ZQuaternion::UnitInverse(p), kIdentity, 1e-6f));
  }
}

TEST(ZQuaternion, EulerAnglesTurnAboutZThenYThenX) {
  zvectest::Random random(71);
  for (int trial = 0; trial < 20; ++trial) {
    const float a = random.Uniform(-3, 3), b = random.Uniform(-3, 3), c = random.Uniform(-3, 3);
    ZQuaternion e;
    e.SetEuler(a, b, c);
    // By the product rule above, the rightmost factor X(c) applies first, then Y(b), then Z(a).
    const ZQuaternion expected = AboutAxis(ZVector3::Z, a) * AboutAxis(ZVector3::Y, b) * AboutAxis(ZVector3::X, c);
    EXPECT_TRUE(NearQuaternion(e, expected, 1e-5f));
  }
}

TEST(ZQuaternion, Slerp) {
  const ZQuaternion p = AboutAxis(ZVector3(1, 2, 3).Normalize(), 0.7f);
  // Slerp of p with itself is exactly p.
  EXPECT_EQ(ZQuaternion::Slerp(0.5f, p, p), p);
  for (float t : {0.0f, 0.3f, 1.0f}) {
    // -p is the same rotation, and Slerp must return p exactly for every t. At t = 1 a plain blend
    // would give -p.
    EXPECT_EQ(ZQuaternion::Slerp(t, p, -p), p);
  }
  const ZQuaternion from = AboutAxis(ZVector3::Z, 0), to = AboutAxis(ZVector3::Z, kPi / 2);
  for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
    // At t = 0.25, for example, the result is a turn of pi/8 about z.
    EXPECT_TRUE(NearQuaternion(ZQuaternion::Slerp(t, from, to), AboutAxis(ZVector3::Z, t * kPi / 2), 1e-5f)) << t;
    // The shorter arc: -to is the same rotation.
    EXPECT_TRUE(SameRotation(ZQuaternion::Slerp(t, from, -to), AboutAxis(ZVector3::Z, t * kPi / 2), 1e-5f)) << t;
  }
}

TEST(ZQuaternion, LogAndExp) {
  // The identity has log zero, and exp of zero is the identity, both exact.
  EXPECT_TRUE(NearQuaternion(ZQuaternion::Log(kIdentity), ZQuaternion(0, 0, 0, 0), 0));
  EXPECT_TRUE(NearQuaternion(ZQuaternion::Exp(ZQuaternion(0, 0, 0, 0)), kIdentity, 0));
  // Log of a rotation by angle about an axis is (0, axis angle / 2).
  const ZQuaternion log = ZQuaternion::Log(AboutAxis(ZVector3::Y, 1.2f));
  // A turn of 1.2 about Y gives (w 0, 0, 0.6, 0).
  EXPECT_TRUE(NearQuaternion(log, ZQuaternion(0, 0, 0.6f, 0), 1e-6f));
  zvectest::Random random(73);
  for (int trial = 0; trial < 50; ++trial) {
    const ZQuaternion q = random.UnitQuaternion();
    EXPECT_TRUE(NearQuaternion(ZQuaternion::Exp(ZQuaternion::Log(q)), q, 1e-5f));
  }
}

TEST(ZQuaternion, SquadEndPointsAndControlPoints) {
  zvectest::Random random(79);
  for (int trial = 0; trial < 20; ++trial) {
    // Keys in one hemisphere, as the rotation spline hands them over.
    const ZQuaternion q0 = random.UnitQuaternion();
    ZQuaternion q1 = random.UnitQuaternion(), q2 = random.UnitQuaternion();
    // Each key is flipped to have a non-negative dot product with the one before.
    if (q0.Dot(q1) < 0) q1 = -q1;
    if (q1.Dot(q2) < 0) q2 = -q2;
    ZQuaternion a, b;
    // Intermediate fills the control points a and b from three keys. Both must be unit length, and
    // Squad must run from q0 at t = 0 to q1 at t = 1.
    ZQuaternion::Intermediate(q0, q1, q2, a, b);
    EXPECT_NEAR(a.Magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(b.Magnitude(), 1.0f, 1e-5f);
    EXPECT_TRUE(NearQuaternion(ZQuaternion::Squad(0, q0, a, b, q1), q0, 1e-5f));
    EXPECT_TRUE(NearQuaternion(ZQuaternion::Squad(1, q0, a, b, q1), q1, 1e-5f));
  }
  // On one great circle at even steps the control points are the key itself.
  const ZQuaternion k0 = AboutAxis(ZVector3::X, 0.2f), k1 = AboutAxis(ZVector3::X, 0.6f),
                    k2 = AboutAxis(ZVector3::X, 1.0f);
  ZQuaternion a, b;
  ZQuaternion::Intermediate(k0, k1, k2, a, b);
  // Keys at 0.2, 0.6 and 1.0 about x are evenly spaced on one great circle.
  EXPECT_TRUE(NearQuaternion(a, k1, 1e-5f));
  EXPECT_TRUE(NearQuaternion(b, k1, 1e-5f));
}

TEST(ZQuaternion, GetRotation) {
  ZVector3 axis;
  float angle = -1;
  kIdentity.GetRotation(axis, angle);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, ZVector3::X);
  // (0, 0.6, 0.8) is already unit length, since 0.36 + 0.64 = 1.
  AboutAxis(ZVector3(0, 0.6f, 0.8f), 2.5f).GetRotation(axis, angle);
  EXPECT_NEAR(angle, 2.5f, 1e-5f);
  EXPECT_TRUE(Near(axis, ZVector3(0, 0.6f, 0.8f), 1e-5f));
}

TEST(ZQuaternion, ToleranceComparisons) {
  const ZQuaternion q(0.5f, 0.5f, 0.5f, 0.5f), r(0.501f, 0.5f, 0.5f, 0.5f);
  // r differs from q by 0.001 in w only. That gap passes 1e-5 and fails 1e-7, so this tolerance is
  // not a bound on the raw component difference.
  EXPECT_TRUE(q.IsAlmostEqual(r, 1e-5f));
  EXPECT_FALSE(q.IsAlmostEqual(r, 1e-7f));
  EXPECT_FALSE(q == r);
  // Likewise a w of 0.001 counts as almost zero at 1e-5.
  EXPECT_TRUE(ZQuaternion(0.001f, 0, 0, 0).IsAlmostZero(1e-5f));
  EXPECT_FALSE(q.IsAlmostZero(0.5f));
  ZQuaternion n(2, 0, 0, 0);
  EXPECT_TRUE(NearQuaternion(n.Normalize(), kIdentity, 0));
  EXPECT_TRUE(NearQuaternion(ZQuaternion(q).Conjugate(), ZQuaternion(0.5f, -0.5f, -0.5f, -0.5f), 0));
}

}  // namespace
