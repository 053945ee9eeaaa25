/*
 * Checks the fast approximations against the standard library in double precision: the inverse
 * square root and fixed entries of its lookup table, each polynomial over the range it is built
 * for with its own tolerance, and SinCos0 over small, large and non-finite angles. The polynomial
 * rows run through one parameterised test, and each instance is named after its case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "ZVecTestUtil.h"

namespace {

using zvectest::kPi;

// Fixed entries at both ends of each half of the table, indices 0, 63, 64 and 127, are compared as
// stored.
TEST(FastTrig, InvSqrtTableEntries) {
  ASSERT_NE(g_iSqrt, nullptr);
  EXPECT_EQ(g_iSqrt[0], 106);
  EXPECT_EQ(g_iSqrt[63], 1);
  EXPECT_EQ(g_iSqrt[64], 255);
  EXPECT_EQ(g_iSqrt[127], 107);
}

TEST(FastTrig, InvSqrtMatchesExactValues) {
  EXPECT_NEAR(invSqrt(1.0f), 1.0f, 1e-6f);
  EXPECT_NEAR(invSqrt(4.0f), 0.5f, 1e-6f);
  EXPECT_NEAR(invSqrt(0.25f), 2.0f, 1e-6f);
  // Across the exponent range, including odd and even exponents and the
  // mantissas at both ends of the table.
  for (float x = 1e-30f; x < 1e30f; x *= 1.37f) {
    // The test compares the ratio to the exact value rather than the difference, so the 2e-6 bound
    // is a relative error that means the same at 1e-30 as at 1e29. With x multiplied by 1.37 each
    // step, about 440 values are sampled.
    const double exact = 1.0 / std::sqrt(static_cast<double>(x));
    EXPECT_NEAR(invSqrt(x) / exact, 1.0, 2e-6) << "x = " << x;
  }
}

// One row: the function under test, its double reference, the closed range [lo, hi] it is sampled
// over and the absolute tolerance allowed there.
struct PolynomialCase {
  const char *name;
  float (*fast)(float);
  double (*exact)(double);
  float lo, hi, tolerance;
};

// Lets gtest print a failing parameter by its name instead of as raw bytes.
void PrintTo(const PolynomialCase &c, std::ostream *os) { *os << c.name; }

class FastTrigPolynomial : public ::testing::TestWithParam<PolynomialCase> {};

TEST_P(FastTrigPolynomial, StaysWithinItsErrorBoundOverItsRange) {
  const PolynomialCase &c = GetParam();
  for (int i = 0; i <= 1000; ++i) {
    // 1001 evenly spaced samples that include both end points; i = 500 is the midpoint of the
    // range.
    const float x = c.lo + (c.hi - c.lo) * static_cast<float>(i) / 1000.0f;
    EXPECT_NEAR(c.fast(x), c.exact(x), c.tolerance) << c.name << "(" << x << ")";
  }
}

double ExactSin(double x) { return std::sin(x); }
double ExactCos(double x) { return std::cos(x); }
double ExactTan(double x) { return std::tan(x); }
double ExactAtan(double x) { return std::atan(x); }
double ExactAsin(double x) { return std::asin(x); }
double ExactAcos(double x) { return std::acos(x); }

// Each function is held only to its own range: sine and cosine over a half turn, tangent over a
// quarter turn, the inverse tangents over [-1, 1], the inverse sine and cosine over [0, 1]. Within
// each family the higher-numbered variant has the tighter bound, e.g. InvTan0 5.5e-3 against
// InvTan2 1e-6.
INSTANTIATE_TEST_SUITE_P(
    Table, FastTrigPolynomial,
    ::testing::Values(PolynomialCase{"Sin1", FastTrig::Sin1, ExactSin, -kPi / 2, kPi / 2, 1e-6f},
                      PolynomialCase{"Cos1", FastTrig::Cos1, ExactCos, -kPi / 2, kPi / 2, 1e-6f},
                      PolynomialCase{"Tan0", FastTrig::Tan0, ExactTan, -kPi / 4, kPi / 4, 1e-3f},
                      PolynomialCase{"Tan1", FastTrig::Tan1, ExactTan, -kPi / 4, kPi / 4, 2e-6f},
                      PolynomialCase{"InvTan0", FastTrig::InvTan0, ExactAtan, -1.0f, 1.0f, 5.5e-3f},
                      PolynomialCase{"InvTan1", FastTrig::InvTan1, ExactAtan, -1.0f, 1.0f, 2e-5f},
                      PolynomialCase{"InvTan2", FastTrig::InvTan2, ExactAtan, -1.0f, 1.0f, 1e-6f},
                      PolynomialCase{"InvSin0", FastTrig::InvSin0, ExactAsin, 0.0f, 1.0f, 1e-4f},
                      PolynomialCase{"InvCos0", FastTrig::InvCos0, ExactAcos, 0.0f, 1.0f, 1e-4f}),
    [](const ::testing::TestParamInfo<PolynomialCase> &info) { return std::string(info.param.name); });

TEST(FastTrig, InverseEndPoints) {
  // InvCos0 is exact at 1. At 0, InvSin0 must equal pi/2 less InvCos0(0), so the two inverses are
  // consistent with each other there.
  EXPECT_FLOAT_EQ(FastTrig::InvCos0(1.0f), 0.0f);
  EXPECT_FLOAT_EQ(FastTrig::InvCos0(0.0f), 1.5707288f);
  EXPECT_FLOAT_EQ(FastTrig::InvSin0(0.0f), 1.5707964f - 1.5707288f);
}

TEST(FastTrig, SinCos0AtQuarterTurns) {
  float s, c;
  FastTrig::SinCos0(0.0f, s, c);
  // At zero the sine gets a looser bound (1e-4) than the cosine (1e-6).
  EXPECT_NEAR(s, 0.0f, 1e-4f);
  EXPECT_NEAR(c, 1.0f, 1e-6f);
  FastTrig::SinCos0(kPi / 2, s, c);
  EXPECT_NEAR(s, 1.0f, 1e-3f);
  EXPECT_NEAR(c, 0.0f, 1e-3f);
  FastTrig::SinCos0(-kPi / 2, s, c);
  EXPECT_NEAR(s, -1.0f, 1e-3f);
  EXPECT_NEAR(c, 0.0f, 1e-3f);
}

TEST(FastTrig, SinCos0FollowsTheRuntimeOverSeveralTurns) {
  // Its quarter-turn polynomials are good to about 1.2e-3, the angle steps
  // add 1e-4.
  for (float a = -20.0f; a <= 20.0f; a += 0.0137f) {
    // Steps of 0.0137 avoid landing exactly on quarter turns and give about 2900 angles, a little
    // over three full turns each way.
    float s, c;
    FastTrig::SinCos0(a, s, c);
    EXPECT_NEAR(s, std::sin(a), 1.5e-3f) << a;
    EXPECT_NEAR(c, std::cos(a), 1.5e-3f) << a;
  }
}

TEST(FastTrig, SinCos0StaysDefinedForLargeAngles) {
  // Beyond about 2e5 radians the step count no longer fits 32 bits. Up to
  // the float's own resolution the result still follows the angle.
  for (float a : {3.3e5f, -4.5e5f}) {
    // The reference widens the same float to double, so the 0.05 bound covers only the fast path's
    // own error and not the float's rounding of the angle.
    float s, c;
    FastTrig::SinCos0(a, s, c);
    EXPECT_NEAR(s, std::sin(static_cast<double>(a)), 0.05) << a;
    EXPECT_NEAR(c, std::cos(static_cast<double>(a)), 0.05) << a;
  }
  // Huge and non-finite angles give a point on the unit circle.
  for (float a : {1e20f, -3e38f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    // Only the unit-circle property is checked. s and c start at 5, so outputs left unwritten
    // would give 50 and fail.
    float s = 5, c = 5;
    FastTrig::SinCos0(a, s, c);
    EXPECT_NEAR(s * s + c * c, 1.0f, 1e-3f) << a;
  }
}

}  // namespace
