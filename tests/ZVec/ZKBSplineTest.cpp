/*
 * Checks the position and rotation splines built from keys that carry tension, continuity and
 * bias. The first and last keys only shape tangents, so evaluation covers the second key to the
 * second-to-last, and a list of n keys gives n - 3 segments. The tests cover clamping outside that
 * span, tangents from the three parameters, arc length and its inverse, short or coinciding key
 * lists, copies, and the rotation spline's pass through its keys. They also check that Init
 * rewrites rotation keys into one hemisphere.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ZVecTestUtil.h"

namespace {

using zvectest::kPi;
using zvectest::Near;
using zvectest::NearQuaternion;
using Key = ZKBSpline::PositionKey;
using RotKey = ZKBRotSpline::RotationKey;

// Key fields in order: time, x, y, z, then tension, continuity and bias, each zero by default.
Key At(float time, const ZVector3 &p, float tension = 0, float continuity = 0, float bias = 0) {
  return Key{time, p.x, p.y, p.z, tension, continuity, bias};
}

ZVector3 PositionAt(const ZKBSpline &s, float t) {
  ZVector3 v;
  s.Eval(t, &v);
  return v;
}

// The single segment runs from time 1 to time 2, and times outside it clamp. So -5 and 0.5 give
// key 1, while 2.5 and 99 give key 2.
TEST(ZKBSpline, FourKeysMakeOneSegmentClampedAtItsEnds) {
  const Key keys[] = {At(0, {0, 0, 0}), At(1, {1, 2, 0}), At(2, {3, 1, 1}), At(3, {4, 4, 4})};
  ZKBSpline s;
  s.Init(keys, 4);
  ASSERT_EQ(s.GetSegmentCount(), 1);
  EXPECT_TRUE(Near(PositionAt(s, 1), ZVector3(1, 2, 0), 1e-6f));
  EXPECT_TRUE(Near(PositionAt(s, 2), ZVector3(3, 1, 1), 1e-6f));
  EXPECT_TRUE(Near(PositionAt(s, -5), ZVector3(1, 2, 0), 1e-6f));
  EXPECT_TRUE(Near(PositionAt(s, 0.5f), ZVector3(1, 2, 0), 1e-6f));
  EXPECT_TRUE(Near(PositionAt(s, 2.5f), ZVector3(3, 1, 1), 1e-6f));
  EXPECT_TRUE(Near(PositionAt(s, 99), ZVector3(3, 1, 1), 1e-6f));
}

TEST(ZKBSpline, TangentsFromTensionContinuityAndBias) {
  const ZVector3 p[] = {{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 4, 4}};
  // All zero with equal spacing: Catmull-Rom, half the difference of the
  // neighbours.
  const Key catmull[] = {At(0, p[0]), At(1, p[1]), At(2, p[2]), At(3, p[3])};
  ZKBSpline s;
  s.Init(catmull, 4);
  ZVector3 start, end;
  s.Eval1(1, &start);
  s.Eval1(2, &end);
  // With unit spacing the derivative equals the tangent: (3,1,1) / 2 = (1.5,0.5,0.5) at key 1, and
  // (3,2,4) / 2 = (1.5,1,2) at key 2.
  EXPECT_TRUE(Near(start, (p[2] - p[0]) * 0.5f, 1e-6f));
  EXPECT_TRUE(Near(end, (p[3] - p[1]) * 0.5f, 1e-6f));

  // Tension 1 at both inner keys: ease in and out.
  const Key tense[] = {At(0, p[0]), At(1, p[1], 1), At(2, p[2], 1), At(3, p[3])};
  s.Init(tense, 4);
  s.Eval1(1, &start);
  s.Eval1(2, &end);
  EXPECT_TRUE(Near(start, ZVector3::Zero, 1e-6f));
  EXPECT_TRUE(Near(end, ZVector3::Zero, 1e-6f));

  // Bias 1 takes the outgoing tangent from the incoming chord alone.
  const Key biased[] = {At(0, p[0]), At(1, p[1], 0, 0, 1), At(2, p[2]), At(3, p[3])};
  // With bias 1 at key 1 the tangent is p1 - p0 = (1,2,0).
  s.Init(biased, 4);
  s.Eval1(1, &start);
  EXPECT_TRUE(Near(start, p[1] - p[0], 1e-6f));

  // The second derivative is the derivative of the first.
  s.Init(catmull, 4);
  // A central difference with step 1e-3 approximates the derivative of Eval1; the 2e-2 tolerance
  // covers its error.
  for (float t : {1.1f, 1.5f, 1.9f}) {
    ZVector3 a, b, second;
    s.Eval1(t - 1e-3f, &a);
    s.Eval1(t + 1e-3f, &b);
    s.Eval2(t, &second);
    EXPECT_TRUE(Near(second, (b - a) / 2e-3f, 2e-2f)) << t;
  }
}

TEST(ZKBSpline, ArcLengthOnAStraightLine) {
  // Keys at constant speed along a line: the curve is the line itself.
  const ZVector3 dir = ZVector3(1, 2, 2) / 3.0f;
  std::vector<Key> keys;
  for (int i = 0; i < 6; ++i) keys.push_back(At(static_cast<float>(i), dir * (2.0f * i)));
  ZKBSpline s;
  s.Init(keys.data(), 6);
  ASSERT_EQ(s.GetSegmentCount(), 3);
  EXPECT_NEAR(s.TotalLength(), 6.0f, 1e-4f);  // from the second key to the second-to-last
  for (float d = 0; d <= 6.0f; d += 0.37f) {
    ZVector3 p;
    s.Interpolate0_AL(d, &p);
    // Arc length d lands at distance 2 + d along dir; for example d = 1.11 gives distance 3.11.
    EXPECT_TRUE(Near(p, dir * (2.0f + d), 1e-4f)) << d;
  }
  ZVector3 p;
  // Lengths below 0 clamp to key 1 and lengths above the total clamp to key 4.
  s.Interpolate0_AL(-1, &p);
  EXPECT_TRUE(Near(p, dir * 2.0f, 1e-5f));
  s.Interpolate0_AL(100, &p);
  EXPECT_TRUE(Near(p, dir * 8.0f, 1e-4f));
  // Length(t) is measured from the start of the spline.
  EXPECT_NEAR(s.Length(1.0f), 0.0f, 1e-5f);
  // Time 2.5 is distance 5 along the line and time 1 is distance 2, so the length is 3.
  EXPECT_NEAR(s.Length(2.5f), 3.0f, 1e-4f);
  EXPECT_NEAR(s.Length(4.0f), 6.0f, 1e-4f);
}

TEST(ZKBSpline, ArcLengthInvertsLengthOnACurve) {
  // Uneven times (key 3 at time 4) and nonzero parameters make a curved path whose speed varies.
  const Key keys[] = {At(0, {0, 0, 0}),   At(1, {1, 3, 0}),          At(2, {4, 2, 1}, 0.3f, -0.2f, 0.1f),
                      At(4, {5, -1, 2}),  At(5, {8, 0, 0}, 0, 0.5f), At(6, {9, 2, -1})};
  ZKBSpline s;
  s.Init(keys, 6);
  float previous = -1;
  // The length must rise strictly with t. Interpolate0_AL of that length must give back the
  // position at t, and Interpolate1_AL the velocity at t.
  for (float t = 1.0f; t <= 5.0f; t += 0.1f) {
    const float length = s.Length(t);
    EXPECT_GT(length, previous);
    previous = length;
    ZVector3 byLength, velocity, velocityByLength;
    s.Interpolate0_AL(length, &byLength);
    EXPECT_TRUE(Near(byLength, PositionAt(s, t), 1e-3f)) << t;
    s.Eval1(t, &velocity);
    s.Interpolate1_AL(length, &velocityByLength);
    EXPECT_TRUE(Near(velocityByLength, velocity, 1e-2f)) << t;
  }
  EXPECT_NEAR(s.Length(5.0f), s.TotalLength(), 1e-4f);
  // The length is at least the chord between the end points.
  EXPECT_GE(s.TotalLength(), PositionAt(s, 1).Distance(PositionAt(s, 5)));
}

TEST(ZKBSpline, FewKeysAndEqualTimes) {
  const Key keys[] = {At(0, {1, 2, 3}), At(1, {4, 5, 6}), At(2, {7, 8, 9})};
  // With 1 to 3 keys no segment is made: the position is the first key everywhere, the derivative
  // is zero and every length is zero.
  for (int count = 1; count <= 3; ++count) {
    ZKBSpline s;
    s.Init(keys, count);
    EXPECT_EQ(s.GetSegmentCount(), 0);
    EXPECT_EQ(s.TotalLength(), 0.0f);
    EXPECT_EQ(s.Length(1.0f), 0.0f);
    EXPECT_TRUE(Near(PositionAt(s, 1.5f), ZVector3(1, 2, 3), 0)) << count;
    ZVector3 v(9, 9, 9);
    s.Interpolate0_AL(0.5f, &v);
    EXPECT_TRUE(Near(v, ZVector3(1, 2, 3), 0));
    s.Eval1(0.5f, &v);
    EXPECT_TRUE(Near(v, ZVector3::Zero, 0));
  }
  // A spline that was never given keys writes nothing to its output.
  ZKBSpline empty;
  ZVector3 untouched(9, 9, 9);
  empty.Eval(0, &untouched);
  empty.Interpolate2_AL(0, &untouched);
  EXPECT_TRUE(Near(untouched, ZVector3(9, 9, 9), 0));

  // Keys that share a time give finite tangents and positions.
  const Key same[] = {At(1, {0, 0, 0}), At(1, {1, 0, 0}), At(1, {2, 1, 0}), At(1, {3, 0, 0}), At(2, {4, 0, 0})};
  // The first four keys share time 1, so their time spans are zero; only finiteness of positions,
  // derivatives and total length is checked.
  ZKBSpline s;
  s.Init(same, 5);
  for (float t : {0.0f, 1.0f, 1.5f, 3.0f}) {
    ZVector3 p, d;
    s.Eval(t, &p);
    s.Eval1(t, &d);
    EXPECT_TRUE(std::isfinite(p.x + p.y + p.z + d.x + d.y + d.z)) << t;
  }
  EXPECT_TRUE(std::isfinite(s.TotalLength()));
}

TEST(ZKBSpline, CopiesOwnTheirSegments) {
  const Key keys[] = {At(0, {0, 0, 0}), At(1, {1, 0, 0}), At(2, {2, 1, 0}), At(3, {3, 0, 0})};
  // The original is destroyed before the copies are read, so each copy must hold segment data of
  // its own.
  auto original = std::make_unique<ZKBSpline>();
  original->Init(keys, 4);
  ZKBSpline copy(*original), assigned;
  assigned = *original;
  const ZVector3 expected = PositionAt(*original, 1.5f);
  original.reset();
  EXPECT_TRUE(Near(PositionAt(copy, 1.5f), expected, 0));
  EXPECT_TRUE(Near(PositionAt(assigned, 1.5f), expected, 0));
  EXPECT_EQ(copy.TotalLength(), assigned.TotalLength());
}

RotKey Turn(float time, const ZVector3 &axis, float angle) {
  // Rotation key fields: time, axis x, y, z, angle, then tension, continuity and bias, all set to
  // zero here.
  return RotKey{time, axis.x, axis.y, axis.z, angle, 0, 0, 0};
}

ZQuaternion QuaternionOf(const ZKBRotSpline::Rotation3 &r) {
  ZQuaternion q;
  // Turns an axis-angle result into a quaternion so it can be compared with the quaternion of a
  // key.
  return q.SetRotation(r.x, r.y, r.z, r.angle);
}

TEST(ZKBRotSpline, PassesThroughItsInnerKeys) {
  RotKey keys[] = {Turn(0, ZVector3::Z, 0.1f), Turn(1, ZVector3::Z, 0.4f), Turn(2, ZVector3(0, 0.6f, 0.8f), 1.0f),
                   Turn(3, ZVector3::X, 0.5f), Turn(4, ZVector3::Y, 0.2f)};
  ZKBRotSpline s;
  s.Init(keys, 5);
  // Five keys give two segments, from time 1 to time 3; evaluating at times 1, 2 and 3 must
  // reproduce keys 1 to 3.
  ASSERT_EQ(s.GetSegmentCount(), 2);
  ZKBRotSpline::Rotation3 r;
  for (int k = 1; k <= 3; ++k) {
    s.Eval(static_cast<float>(k), &r);
    ZQuaternion expected;
    expected.SetRotation(keys[k].x, keys[k].y, keys[k].z, keys[k].angle);
    EXPECT_TRUE(NearQuaternion(QuaternionOf(r), expected, 1e-5f)) << k;
  }
  // Outside the segments the result clamps to key 1 (angle 0.4) and key 3 (angle 0.5).
  s.Eval(-1, &r);
  EXPECT_NEAR(r.angle, 0.4f, 1e-5f);
  s.Eval(10, &r);
  EXPECT_NEAR(r.angle, 0.5f, 1e-5f);

  // About one axis at an even pace the spline turns evenly.
  RotKey even[] = {Turn(0, ZVector3::Z, 0.0f), Turn(1, ZVector3::Z, 0.5f), Turn(2, ZVector3::Z, 1.0f),
                   Turn(3, ZVector3::Z, 1.5f)};
  s.Init(even, 4);
  // Halfway between 0.5 and 1.0 about z the turn is 0.75, with the axis still z.
  s.Eval(1.5f, &r);
  EXPECT_NEAR(r.angle, 0.75f, 1e-4f);
  EXPECT_NEAR(r.z, 1.0f, 1e-4f);
}

TEST(ZKBRotSpline, RewritesKeysIntoOneHemisphere) {
  // A turn by 2 pi - 0.5 about -z is the quaternion opposite to a turn by
  // 0.5 about z... plus a bit: key 2's quaternion lies in the other hemisphere.
  RotKey keys[] = {Turn(0, ZVector3::Z, 0.0f), Turn(1, ZVector3::Z, 0.3f),
                   Turn(2, ZVector3::Z, 0.6f + 2 * kPi), Turn(3, ZVector3::Z, 0.9f)};
  // A negative dot product puts q1 and q2 in opposite hemispheres, which is the situation the
  // rewrite must handle.
  ZQuaternion q1, q2;
  q1.SetRotation(ZVector3::Z, 0.3f);
  q2.SetRotation(ZVector3::Z, 0.6f + 2 * kPi);
  ASSERT_LT(q1.Dot(q2), 0.0f);
  ZKBRotSpline s;
  s.Init(keys, 4);
  ZQuaternion rewritten;
  // Init rewrites the array in place: key 2, read back, now lies on q1's side and is the negation
  // of its old quaternion.
  rewritten.SetRotation(keys[2].x, keys[2].y, keys[2].z, keys[2].angle);
  EXPECT_GT(q1.Dot(rewritten), 0.0f);
  EXPECT_TRUE(NearQuaternion(rewritten, -q2, 1e-5f));
  // The rotation goes the short way: halfway it has turned by 0.45.
  ZKBRotSpline::Rotation3 r;
  // Halfway between 0.3 and 0.6 the short way gives 0.45.
  s.Eval(1.5f, &r);
  EXPECT_NEAR(r.angle, 0.45f, 1e-3f);
}

TEST(ZKBRotSpline, FewKeys) {
  RotKey keys[] = {Turn(0, ZVector3::Y, 0.3f), Turn(1, ZVector3::Z, 0.4f)};
  ZKBRotSpline s;
  // Two keys give no segments, so Eval returns the first key: axis y, angle 0.3.
  s.Init(keys, 2);
  EXPECT_EQ(s.GetSegmentCount(), 0);
  ZKBRotSpline::Rotation3 r{9, 9, 9, 9};
  s.Eval(0.5f, &r);
  EXPECT_EQ(r.y, 1.0f);
  EXPECT_EQ(r.angle, 0.3f);
  ZKBRotSpline empty;
  ZKBRotSpline::Rotation3 untouched{9, 9, 9, 9};
  // A rotation spline that was never given keys leaves its output as it was.
  empty.Eval(0, &untouched);
  EXPECT_EQ(untouched.angle, 9.0f);
}

}  // namespace
