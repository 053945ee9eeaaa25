/*
 * Table-driven and randomised checks of ZVector3 and ZVector4: cross products, octant numbers,
 * equality, tolerance edges, normalisation, component-wise arithmetic and matrix transforms whose
 * target may be their own source. The random cases come from zvectest::Random with fixed seeds, so
 * every run checks the same values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ZVecTestUtil.h"

namespace {

using zvectest::Near;

TEST(ZVector3, CrossProductTable) {
  struct Case {
    ZVector3 a, b, expected;
  };
  // Each row follows a×b = (ay·bz−az·by, az·bx−ax·bz, ax·by−ay·bx). For (1,2,3)×(4,5,6) that is
  // 2·6−3·5 = −3, 3·4−1·6 = 6 and 1·5−2·4 = −3. Parallel vectors give zero.
  const Case cases[] = {
      {ZVector3::X, ZVector3::Y, ZVector3::Z},
      {ZVector3::Y, ZVector3::X, ZVector3(0, 0, -1)},
      {ZVector3::Y, ZVector3::Z, ZVector3::X},
      {ZVector3::Z, ZVector3::X, ZVector3::Y},
      {ZVector3(1, 2, 3), ZVector3(4, 5, 6), ZVector3(-3, 6, -3)},
      {ZVector3(2, 0, 0), ZVector3(4, 0, 0), ZVector3(0, 0, 0)},
  };
  for (const Case &c : cases) {
    ZVector3 r;
    // The tolerance is zero because small whole numbers give exact float results.
    EXPECT_TRUE(Near(r.Cross(c.a, c.b), c.expected, 0.0f));
    // The target may be either operand.
    ZVector3 a = c.a, b = c.b;
    EXPECT_TRUE(Near(a.Cross(a, c.b), c.expected, 0.0f));
    EXPECT_TRUE(Near(b.Cross(c.a, b), c.expected, 0.0f));
  }
}

TEST(ZVector3, OctantTable) {
  struct Case {
    ZVector3 v;
    int octant;
  };
  // The expected values fit x<0 adding 4, y<0 adding 2 and z<0 adding 1, so (-1,2,-3) gives 4+1 =
  // 5. The last row shows that -0.0 counts as not negative.
  const Case cases[] = {{ZVector3(1, 2, 3), 0},   {ZVector3(1, 2, -3), 1},   {ZVector3(1, -2, 3), 2},
                        {ZVector3(-1, 2, -3), 5}, {ZVector3(-1, -2, -3), 7}, {ZVector3(0, -0.0f, 0), 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(c.v.GetOctant(), c.octant) << c.v.x << " " << c.v.y << " " << c.v.z;
  }
}

TEST(ZVector3, EqualityComparesBitPatternsButZVector4ComparesFloats) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // ZVector3 compares bit patterns, so +0 and -0 differ and a NaN equals the same NaN. ZVector4
  // compares floats, so +0 equals -0 and NaN never equals itself.
  EXPECT_FALSE(ZVector3(0, 0, 0) == ZVector3(-0.0f, 0, 0));
  EXPECT_TRUE(ZVector3(0, 0, 0) != ZVector3(-0.0f, 0, 0));
  EXPECT_TRUE(ZVector3(nan, 1, 2) == ZVector3(nan, 1, 2));
  EXPECT_TRUE(ZVector4(0, 0, 0, 1) == ZVector4(-0.0f, 0, 0, 1));
  EXPECT_FALSE(ZVector4(nan, 0, 0, 1) == ZVector4(nan, 0, 0, 1));
  EXPECT_TRUE(ZVector4(1, 2, 3, 4) != ZVector4(1, 2, 3, 5));
}

TEST(ZVector3, IsAlmostEqualAcceptsADifferenceEqualToTheTolerance) {
  const ZVector3 a(1.5f, 1, 1), b(1, 1, 1);
  // The difference of 0.5 equals the tolerance and is accepted, so the bound is inclusive.
  EXPECT_TRUE(a.IsAlmostEqual(b, 0.5f));
  EXPECT_FALSE(a.IsAlmostEqual(b, 0.25f));
  EXPECT_TRUE(ZVector4(1, 1, 1, 1.5f).IsAlmostEqual(ZVector4(1, 1, 1, 1), 0.5f));
  EXPECT_FALSE(ZVector4(1, 1, 1, 1.5f).IsAlmostEqual(ZVector4(1, 1, 1, 1), 0.25f));
}

TEST(ZVector3, Normalisations) {
  ZVector3 v(3, 4, 0);
  // The approximate path is held only to 0.001, while the exact one is held to 1e-6.
  EXPECT_TRUE(Near(v.NormalizeApprox(), ZVector3(0.6f, 0.8f, 0), 0.001f));
  v.Set(3, 4, 0);
  EXPECT_TRUE(Near(v.Normalize(), ZVector3(0.6f, 0.8f, 0), 1e-6f));
  v.Set(0, 0, -2);
  EXPECT_TRUE(Near(v.SafeNormalize(), ZVector3(0, 0, -1), 1e-6f));

  // A vector too short to normalise becomes zero, all three components.
  v.Set(1e-4f, 5e-4f, -5e-4f);
  // Its length is about sqrt(51)·1e-4 ≈ 7.1e-4, which the test expects to count as too short.
  v.SafeNormalize();
  EXPECT_EQ(v, ZVector3::Zero);

  // 200 vectors with components in ±1000. ZVector4's NormalizeApprox must bring all four
  // components, w included, to unit length within 1e-5.
  zvectest::Random random(7);
  for (int i = 0; i < 200; ++i) {
    const ZVector3 r = random.Vector(-1000.0f, 1000.0f);
    EXPECT_NEAR(r.InvMagnitude() * r.Magnitude(), 1.0f, 1e-4f);
    ZVector4 q(r.x, r.y, r.z, random.Uniform(-5, 5));
    q.NormalizeApprox();
    EXPECT_NEAR(q.Magnitude(), 1.0f, 1e-5f);
  }
}

TEST(ZVector3, ArithmeticIsComponentWise) {
  const ZVector3 a(1, 2, 3), b(4, -5, 6);
  // The exact checks hold because each result, including -5/2 = -2.5, can be written exactly in
  // binary.
  EXPECT_TRUE(Near(a + b, ZVector3(5, -3, 9), 0));
  EXPECT_TRUE(Near(a - b, ZVector3(-3, 7, -3), 0));
  EXPECT_TRUE(Near(a * b, ZVector3(4, -10, 18), 0));
  EXPECT_TRUE(Near(a * 2.0f, ZVector3(2, 4, 6), 0));
  EXPECT_TRUE(Near(b / 2.0f, ZVector3(2, -2.5f, 3), 0));
  ZVector3 c = a;
  // c + 2·b = (1+8, 2−10, 3+12) = (9,-8,15), with c as both the target and the first operand.
  EXPECT_TRUE(Near(c.AddScaled(c, 2.0f, b), ZVector3(9, -8, 15), 0));
  EXPECT_FLOAT_EQ(a.Dot(b), 12.0f);
  // The difference is (-3,7,-3), so the squared distance is 9+49+9 = 67.
  EXPECT_FLOAT_EQ(a.DistanceSq(b), 9 + 49 + 9);
  EXPECT_FLOAT_EQ(ZVector3(3, 4, 0).Magnitude(), 5.0f);
}

TEST(ZVector3, TransformsMayOverwriteTheirSource) {
  zvectest::Random random(11);
  const ZMatrix3 m3 = random.Matrix3();
  const ZMatrix43 m43 = random.Matrix43();
  const ZMatrix4 m4 = ZMatrix4(random.Matrix43());
  const ZVector3 v = random.Vector();

  // Reference values computed by hand from the row-vector convention.
  const ZVector3 expected3(v.x * m3.m[0][0] + v.y * m3.m[1][0] + v.z * m3.m[2][0],
                           v.x * m3.m[0][1] + v.y * m3.m[1][1] + v.z * m3.m[2][1],
                           v.x * m3.m[0][2] + v.y * m3.m[1][2] + v.z * m3.m[2][2]);
  ZVector3 out, in = v;
  // The first call writes to a separate vector. The second overwrites its own input and must give
  // the same result.
  EXPECT_TRUE(Near(out.Transform(v, m3), expected3, 1e-4f));
  EXPECT_TRUE(Near(in.Transform(in, m3), expected3, 1e-4f));

  ZVector3 rotated;
  rotated.Transform(v, m43.rotation);
  in = v;
  // A ZMatrix43 transform must equal the rotation applied alone plus the translation.
  EXPECT_TRUE(Near(in.Transform(in, m43), rotated + m43.translation, 1e-4f));

  ZMatrix3 block;
  m4.GetRotationPart(block);
  ZVector3 translation;
  m4.GetTranslationPart(translation);
  rotated.Transform(v, block);
  in = v;
  // m4 is built from a ZMatrix43, so its rotation block and translation part give the reference
  // for the affine transform.
  EXPECT_TRUE(Near(in.TransformAffine(in, m4), rotated + translation, 1e-4f));
  in = v;
  // The rotation-only transform must ignore the translation part.
  EXPECT_TRUE(Near(in.TransformRotationOnly(in, m4), rotated, 1e-4f));
}

}  // namespace
