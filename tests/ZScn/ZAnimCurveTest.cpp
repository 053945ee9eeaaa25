// Animation curves against hand-computed values: Hermite and Bezier
// segments, steps, static curves, exact key times, the five infinity modes,
// the held segment, and damaged curves that must not crash or hang.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ZAnimCurveEvaluator.h"
#include "ZAnimTestSupport.h"

namespace {

float Evaluate(const ZAnimCurve& curve, float t) {
  ZAnimCurveEvaluator evaluator;
  evaluator.SetCurve(&curve);
  return evaluator.Evaluate(t);
}

ZAnimCurve Curve(std::initializer_list<ZAnimKey> keys, bool weighted = false) {
  ZAnimCurve curve;
  curve.animated = 1;
  curve.weighted = weighted ? 1 : 0;
  curve.keys = keys;
  return curve;
}

struct SegmentCase {
  const char* name;
  ZAnimCurve curve;
  float t;
  float expected;
  float tolerance;
};

}  // namespace

// Segment values worked out by hand from the key tangents (a third of each
// tangent gives the inner control points).
TEST(ZAnimCurve, SegmentsGiveHandComputedValues) {
  // Flat tangents at 0 and 1: 3 s^2 - 2 s^3.
  const ZAnimCurve smooth = Curve({Key(0, 0, 1, 0, 1, 0), Key(1, 1, 1, 0, 1, 0)});
  // Slope 3 at (1, 2), slope -1 at (3, 4): -s^2 + 3 s + 2 with s = t - 1.
  const ZAnimCurve sloped = Curve({Key(1, 2, 1, 3, 1, 3), Key(3, 4, 1, -1, 1, -1)});
  // An out tangent of no width is vertical: slope 5729578.
  const ZAnimCurve vertical = Curve({Key(0, 0, 1, 0, 0, 1), Key(1, 0, 1, 0, 1, 0)});
  // Out tangent (0, 0): the earlier key's value up to the next key.
  const ZAnimCurve step = Curve({Key(0, 5, 1, 0, 0, 0), Key(1, 9)});
  // Weighted handles at a third and two thirds: the same smooth step.
  const ZAnimCurve bezier = Curve({Key(0, 0, 1, 0, 1, 0), Key(1, 1, 1, 0, 1, 0)}, true);
  // Weighted handles both at time 1: time 1 - (1 - u)^3, value 3 u^2 - 2 u^3,
  // so t = 0.875 is u = 0.5 and the value 0.5.
  const ZAnimCurve late = Curve({Key(0, 0, 1, 0, 3, 0), Key(1, 1, 0, 0, 1, 0)}, true);
  const ZAnimCurve peak = LinearCurve({{0, 0}, {1, 10}, {2, 0}});
  const SegmentCase cases[] = {
      {"hermite quarter", smooth, 0.25f, 0.15625f, 1e-6f},
      {"hermite middle", smooth, 0.5f, 0.5f, 1e-6f},
      {"hermite three quarters", smooth, 0.75f, 0.84375f, 1e-6f},
      {"hermite sloped", sloped, 1.5f, 3.25f, 1e-5f},
      {"hermite sloped late", sloped, 2.5f, 4.25f, 1e-5f},
      {"hermite vertical", vertical, 0.5f, 716197.25f, 0.5f},
      {"step holds", step, 0.999f, 5.0f, 0.0f},
      {"step at next key", step, 1.0f, 9.0f, 0.0f},
      {"bezier unit handles", bezier, 0.25f, 0.15625f, 1e-5f},
      {"bezier long handles", late, 0.875f, 0.5f, 1e-5f},
      {"bezier at start", late, 0.0f, 0.0f, 0.0f},
      {"exact middle key", peak, 1.0f, 10.0f, 0.0f},
      {"between keys", peak, 1.5f, 5.0f, 1e-5f},
  };
  for (const SegmentCase& c : cases)
    EXPECT_NEAR(Evaluate(c.curve, c.t), c.expected, c.tolerance) << c.name;
}

// Handles that would make time run backwards are pulled in: the segment
// still runs from the first key's value to the second's, monotonically.
TEST(ZAnimCurve, OverlongWeightedHandlesStayMonotonic) {
  const ZAnimCurve curve = Curve({Key(0, 0, 1, 0, 6, 3), Key(1, 1, 0, 0, 1, 0)}, true);
  ZAnimCurveEvaluator evaluator;
  evaluator.SetCurve(&curve);
  float previous = evaluator.Evaluate(0.0f);
  EXPECT_EQ(previous, 0.0f);
  for (int i = 1; i <= 100; ++i) {
    const float value = evaluator.Evaluate(i / 100.0f);
    ASSERT_TRUE(std::isfinite(value)) << i;
    EXPECT_GE(value, previous - 1e-5f) << i;
    previous = value;
  }
  EXPECT_EQ(previous, 1.0f);
}

TEST(ZAnimCurve, EmptySingleAndStaticCurves) {
  ZAnimCurve empty;
  empty.animated = 1;
  EXPECT_EQ(Evaluate(empty, 3.0f), 0.0f);
  ZAnimCurveEvaluator none;
  EXPECT_EQ(none.Evaluate(1.0f), 0.0f);

  ZAnimCurve single = Curve({Key(2, 6, 1, 1, 1, 1)});
  single.preInfinity = kAnimInfinityLinear;
  single.postInfinity = kAnimInfinityCycleWithOffset;
  for (float t : {-10.0f, 2.0f, 2.5f, 100.0f}) EXPECT_EQ(Evaluate(single, t), 6.0f) << t;

  ZAnimCurve still = LinearCurve({{0, 3}, {1, 7}, {2, 1}});
  still.isStatic = 1;
  still.postInfinity = kAnimInfinityCycle;
  for (float t : {0.0f, 0.5f, 1.5f, 2.0f, 7.25f}) EXPECT_EQ(Evaluate(still, t), 3.0f) << t;
}

struct InfinityCase {
  int32_t pre;
  int32_t post;
  float t;
  float expected;
};

// The curve runs from (0, 0) to (1, 1) along a straight line, so its value
// inside the keys is its time.
TEST(ZAnimCurve, InfinityModesOutsideTheKeys) {
  const InfinityCase cases[] = {
      {kAnimInfinityConstant, kAnimInfinityConstant, -5.0f, 0.0f},
      {kAnimInfinityConstant, kAnimInfinityConstant, 7.0f, 1.0f},
      {kAnimInfinityLinear, kAnimInfinityLinear, -2.0f, -2.0f},
      {kAnimInfinityLinear, kAnimInfinityLinear, 3.0f, 3.0f},
      {kAnimInfinityCycle, kAnimInfinityCycle, -0.25f, 0.75f},
      {kAnimInfinityCycle, kAnimInfinityCycle, 1.25f, 0.25f},
      {kAnimInfinityCycle, kAnimInfinityCycle, 3.5f, 0.5f},
      {kAnimInfinityCycleWithOffset, kAnimInfinityCycleWithOffset, -0.25f, -0.25f},
      {kAnimInfinityCycleWithOffset, kAnimInfinityCycleWithOffset, 1.25f, 1.25f},
      {kAnimInfinityCycleWithOffset, kAnimInfinityCycleWithOffset, 2.5f, 2.5f},
      {kAnimInfinityCycleWithOffset, kAnimInfinityCycleWithOffset, -1.5f, -1.5f},
      {kAnimInfinityOscillate, kAnimInfinityOscillate, -0.25f, 0.25f},
      {kAnimInfinityOscillate, kAnimInfinityOscillate, -1.25f, 0.75f},
      {kAnimInfinityOscillate, kAnimInfinityOscillate, 1.25f, 0.75f},
      {kAnimInfinityOscillate, kAnimInfinityOscillate, 2.25f, 0.25f},
      // A mode the curve model does not know holds the end value.
      {9, -3, -4.0f, 0.0f},
      {9, -3, 4.0f, 1.0f},
  };
  for (const InfinityCase& c : cases) {
    ZAnimCurve curve = LinearCurve({{0, 0}, {1, 1}});
    curve.preInfinity = c.pre;
    curve.postInfinity = c.post;
    EXPECT_NEAR(Evaluate(curve, c.t), c.expected, 1e-5f)
        << "modes " << c.pre << "/" << c.post << " at " << c.t;
  }
  // A linear mode whose tangent has no width holds the end value.
  ZAnimCurve flat = Curve({Key(0, 2, 0, 5, 1, 0), Key(1, 4, 1, 0, 0, 5)});
  flat.preInfinity = flat.postInfinity = kAnimInfinityLinear;
  EXPECT_EQ(Evaluate(flat, -3.0f), 2.0f);
  EXPECT_EQ(Evaluate(flat, 3.0f), 4.0f);
}

// Cycle counts far beyond any 32-bit integer still count.
TEST(ZAnimCurve, CyclesFarOutsideTheKeys) {
  ZAnimCurve curve = LinearCurve({{0, 0}, {1, 1}});
  curve.postInfinity = kAnimInfinityCycleWithOffset;
  curve.preInfinity = kAnimInfinityOscillate;
  const float far = Evaluate(curve, 6e9f);
  EXPECT_NEAR(far, 6e9f, 6e9f * 1e-6f);
  EXPECT_TRUE(std::isfinite(Evaluate(curve, -6e12f)));
}

// The held segment and the one after it answer forward steps; any other
// time searches. Every order of times gives what a fresh evaluator gives.
TEST(ZAnimCurve, HeldSegmentGivesTheSameValuesInAnyOrder) {
  ZAnimCurve curve = LinearCurve({{0, 0}, {1, 4}, {2, -1}, {3, 2}, {4, 8}, {5, 0}});
  curve.keys[2].outTangentX = 2;  // a curved segment among straight ones
  ZAnimCurveEvaluator held;
  held.SetCurve(&curve);
  const float times[] = {0.1f, 0.2f, 1.3f, 2.7f, 4.5f, 0.5f, 3.9f, 3.1f, 2.2f, 4.99f, 0.0f, 5.0f};
  for (float t : times) EXPECT_EQ(held.Evaluate(t), Evaluate(curve, t)) << t;
  held.Evaluate(1.5f);
  EXPECT_EQ(held.GetCurrentSegment(), 1);
  held.Evaluate(2.5f);
  EXPECT_EQ(held.GetCurrentSegment(), 2);
}

// Curves from damaged archives: keys out of order, equal times, NaN times
// and values, NaN and infinite evaluation times. Nothing crashes or hangs.
TEST(ZAnimCurve, DamagedCurvesEvaluateWithoutFault) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<ZAnimCurve> curves = {
      Curve({Key(3, 1), Key(1, 2), Key(2, 3)}),
      Curve({Key(1, 1), Key(1, 2), Key(1, 3)}),
      Curve({Key(0, 1), Key(nan, 2), Key(2, nan)}, true),
      Curve({Key(2, 1, nan, nan, nan, nan), Key(0, 5, inf, inf, inf, inf)}, true),
  };
  for (ZAnimCurve& curve : curves) {
    for (int32_t mode = 0; mode <= 5; ++mode) {
      curve.preInfinity = curve.postInfinity = mode;
      ZAnimCurveEvaluator evaluator;
      evaluator.SetCurve(&curve);
      for (float t : {nan, inf, -inf, -1.0f, 0.5f, 1.0f, 1.5f, 2.5f, 9.0f}) evaluator.Evaluate(t);
    }
  }
  EXPECT_EQ(ZAnimCurveEvaluator::Epsilon(), std::ldexp(1.0, -52));
}
