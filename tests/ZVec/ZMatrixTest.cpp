/*
 * Checks the 3x3, 4x3 and 4x4 matrix types against plain products and against each other. Each
 * rotate, scale and translate step must equal a multiply by the matching elementary matrix, and a
 * multiply must equal applying both transforms in turn. Inverses, adjoints, determinants,
 * transposes and axis-angle extraction must keep their algebraic identities. Vectors are rows, so
 * Multiply(a, b) applies a first and then b. Random cases come from a seeded zvectest::Random, so
 * every run sees the same values; an in-place call must match the out-of-place result with
 * tolerance 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ZVecTestUtil.h"

namespace {

using zvectest::kPi;
using zvectest::Near;
using zvectest::NearMatrix;

// Builds the rotation about x, y or z (axis 0, 1 or 2) through the general axis-angle SetRotation,
// so the fixed-axis rotate methods are checked against a separate path.
ZMatrix3 Elementary(int axis, float angle) {
  ZMatrix3 r;
  return r.SetRotation(ZVector3(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f), angle);
}

// Extends a 3x3 to 4x4 through a 4x3 with zero translation, so the translation row is zero and the
// last column is (0, 0, 0, 1).
ZMatrix4 Widened(const ZMatrix3 &r) { return ZMatrix4(ZMatrix43(r, ZVector3::Zero)); }

TEST(ZMatrix, QuarterTurnAboutZMapsXToY) {
  ZMatrix3 post = ZMatrix3::Identity, pre = ZMatrix3::Identity;
  post.PostRotateZ(kPi / 2);
  pre.PreRotateZ(kPi / 2);
  ZVector3 v;
  // With row vectors, X times a quarter turn about z is Y. On an identity the post and pre forms
  // give the same product, so both must map X to Y.
  EXPECT_TRUE(Near(v.Transform(ZVector3::X, post), ZVector3::Y, 1e-6f));
  EXPECT_TRUE(Near(v.Transform(ZVector3::X, pre), ZVector3::Y, 1e-6f));

  ZMatrix4 m4 = ZMatrix4::Identity;
  m4.PostRotateZ(kPi / 2);
  EXPECT_TRUE(Near(v.TransformAffine(ZVector3::X, m4), ZVector3::Y, 1e-6f));
}

TEST(ZMatrix, PostAndPreRotationsAreProductsWithTheElementaryRotation) {
  zvectest::Random random(3);
  using Rotate3 = ZMatrix3 &(ZMatrix3::*)(float);
  using Rotate4 = ZMatrix4 &(ZMatrix4::*)(float);
  // Member-function pointer tables indexed by axis, in the same x, y, z order as Elementary, so
  // one loop covers all twelve methods.
  const Rotate3 post3[3] = {&ZMatrix3::PostRotateX, &ZMatrix3::PostRotateY, &ZMatrix3::PostRotateZ};
  const Rotate3 pre3[3] = {&ZMatrix3::PreRotateX, &ZMatrix3::PreRotateY, &ZMatrix3::PreRotateZ};
  const Rotate4 post4[3] = {&ZMatrix4::PostRotateX, &ZMatrix4::PostRotateY, &ZMatrix4::PostRotateZ};
  const Rotate4 pre4[3] = {&ZMatrix4::PreRotateX, &ZMatrix4::PreRotateY, &ZMatrix4::PreRotateZ};
  for (int trial = 0; trial < 20; ++trial) {
    for (int axis = 0; axis < 3; ++axis) {
      // Angles in [-4, 4) pass a half turn in both directions, so the signs of sine and cosine
      // vary across trials.
      const float angle = random.Uniform(-4, 4);
      const ZMatrix3 r = Elementary(axis, angle);
      const ZMatrix3 m = random.Matrix3();
      ZMatrix3 expected, actual = m;
      // Post puts r on the right, so the rotation applies after m; the pre form on the next check
      // puts r first.
      EXPECT_TRUE(NearMatrix((actual.*post3[axis])(angle), expected.Multiply(m, r), 1e-5f));
      actual = m;
      EXPECT_TRUE(NearMatrix((actual.*pre3[axis])(angle), expected.Multiply(r, m), 1e-5f));

      const ZMatrix4 m4 = random.Matrix4();
      ZMatrix4 expected4, actual4 = m4;
      EXPECT_TRUE(NearMatrix((actual4.*post4[axis])(angle), expected4.Multiply(m4, Widened(r)), 1e-5f));
      actual4 = m4;
      EXPECT_TRUE(NearMatrix((actual4.*pre4[axis])(angle), expected4.Multiply(Widened(r), m4), 1e-5f));
    }
  }
}

TEST(ZMatrix, ScaleAndTranslateOperationsAreProducts) {
  zvectest::Random random(5);
  for (int trial = 0; trial < 20; ++trial) {
    const ZVector3 s = random.Vector(-3, 3);
    ZMatrix43 scale, move;
    scale.SetScale(s.x, s.y, s.z);
    move.SetTranslation(s.x, s.y, s.z);
    const ZMatrix43 m = random.Matrix43();
    ZMatrix43 expected, actual;
    // (actual = m) resets actual before each call, and the reference the method returns is what
    // gets compared.
    EXPECT_TRUE(NearMatrix((actual = m).PostScale(s.x, s.y, s.z), expected.Multiply(m, scale), 1e-5f));
    EXPECT_TRUE(NearMatrix((actual = m).PreScale(s.x, s.y, s.z), expected.Multiply(scale, m), 1e-5f));
    EXPECT_TRUE(NearMatrix((actual = m).PostTranslate(s.x, s.y, s.z), expected.Multiply(m, move), 1e-5f));
    // Pre-translate runs the translation through m's rotation: with entries up to 3 and
    // translations up to 10, sums reach the tens, hence the looser 1e-4.
    EXPECT_TRUE(NearMatrix((actual = m).PreTranslate(s.x, s.y, s.z), expected.Multiply(move, m), 1e-4f));

    // Widening m gives an affine 4x4 holding the same values, so the 4x4 checks mirror the 4x3
    // ones.
    const ZMatrix4 m4(m);
    ZMatrix4 scale4, move4, expected4, actual4;
    scale4.SetScale(s.x, s.y, s.z);
    move4.SetTranslation(s.x, s.y, s.z);
    EXPECT_TRUE(NearMatrix((actual4 = m4).PostScale(s.x, s.y, s.z), expected4.Multiply(m4, scale4), 1e-5f));
    EXPECT_TRUE(NearMatrix((actual4 = m4).PreScale(s.x, s.y, s.z), expected4.Multiply(scale4, m4), 1e-5f));
    EXPECT_TRUE(NearMatrix((actual4 = m4).PostTranslate(s.x, s.y, s.z), expected4.Multiply(m4, move4), 1e-5f));
    EXPECT_TRUE(NearMatrix((actual4 = m4).PreTranslate(s.x, s.y, s.z), expected4.Multiply(move4, m4), 1e-4f));

    ZMatrix3 m3 = m.rotation, scale3, expected3;
    scale3.SetScale(s);
    // ZMatrix3(m3) scales a temporary and leaves m3 alone. PreScale on the next line changes m3
    // itself, so its expectation reads m.rotation, which does not depend on the order the
    // arguments are evaluated in.
    EXPECT_TRUE(NearMatrix(ZMatrix3(m3).PostScale(s.x, s.y, s.z), expected3.Multiply(m3, scale3), 1e-5f));
    EXPECT_TRUE(NearMatrix(m3.PreScale(s.x, s.y, s.z), expected3.Multiply(scale3, m.rotation), 1e-5f));
  }
}

TEST(ZMatrix, MultiplyEqualsApplyingBothInTurnEvenInPlace) {
  zvectest::Random random(17);
  for (int trial = 0; trial < 50; ++trial) {
    const ZVector3 v = random.Vector();
    ZVector3 once, twice, step;

    const ZMatrix3 a3 = random.Matrix3(), b3 = random.Matrix3();
    ZMatrix3 ab3;
    ab3.Multiply(a3, b3);
    // step holds v after a alone, so applying b to it is the two-step path that the single product
    // must match.
    step.Transform(v, a3);
    // Entries up to 3 and components up to 10 give results in the hundreds, hence the 1e-3
    // tolerance.
    EXPECT_TRUE(Near(once.Transform(v, ab3), twice.Transform(step, b3), 1e-3f));
    ZMatrix3 left = a3, right = b3;
    // The target is also an operand, on the left here and on the right next; the result must equal
    // the out-of-place product exactly.
    EXPECT_TRUE(NearMatrix(left.Multiply(left, b3), ab3, 0.0f));
    EXPECT_TRUE(NearMatrix(right.Multiply(a3, right), ab3, 0.0f));

    const ZMatrix43 a43 = random.Matrix43(), b43 = random.Matrix43();
    ZMatrix43 ab43;
    ab43.Multiply(a43, b43);
    step.Transform(v, a43);
    EXPECT_TRUE(Near(once.Transform(v, ab43), twice.Transform(step, b43), 1e-3f));
    ZMatrix43 left43 = a43, right43 = b43;
    EXPECT_TRUE(NearMatrix(left43.Multiply(left43, b43), ab43, 0.0f));
    EXPECT_TRUE(NearMatrix(right43.Multiply(a43, right43), ab43, 0.0f));

    // Both 4x4 operands are widened 4x3s, so they are affine and TransformAffine applies to them.
    const ZMatrix4 a4(random.Matrix43()), b4(random.Matrix43());
    ZMatrix4 ab4;
    ab4.Multiply(a4, b4);
    step.TransformAffine(v, a4);
    EXPECT_TRUE(Near(once.TransformAffine(v, ab4), twice.TransformAffine(step, b4), 1e-3f));
    ZMatrix4 left4 = a4, right4 = b4, mixed;
    EXPECT_TRUE(NearMatrix(left4.Multiply(left4, b4), ab4, 0.0f));
    EXPECT_TRUE(NearMatrix(right4.Multiply(a4, right4), ab4, 0.0f));
    ZMatrix4 self = a4, squared;
    squared.Multiply(a4, a4);
    // Both operands alias the target, which is the hardest in-place case.
    EXPECT_TRUE(NearMatrix(self.Multiply(self, self), squared, 0.0f));
    // A 4x3 transform on the left is widened first.
    EXPECT_TRUE(NearMatrix(mixed.Multiply(a43, b4), ab4.Multiply(ZMatrix4(a43), b4), 0.0f));
  }
}

TEST(ZMatrix, InversesUndoTheTransformEvenInPlace) {
  zvectest::Random random(23);
  for (int trial = 0; trial < 50; ++trial) {
    ZMatrix3 a3 = random.Matrix3(), inv3, product3;
    // Keeps only draws with determinant at least 0.5 in size, so the inverse stays moderate and
    // the 1e-4 checks measure the method rather than rounding.
    if (std::fabs(a3.Determinant()) < 0.5f) continue;
    ASSERT_EQ(inv3.Inverse(a3), S_OK);
    EXPECT_TRUE(NearMatrix(product3.Multiply(a3, inv3), ZMatrix3::Identity, 1e-4f));
    ZMatrix3 inPlace = a3;
    ASSERT_EQ(inPlace.Inverse(inPlace), S_OK);
    EXPECT_TRUE(NearMatrix(inPlace, inv3, 0.0f));

    // The 4x3 shares a3's 3x3 part, so it is invertible whenever a3 is.
    const ZMatrix43 a43(a3, random.Vector());
    ZMatrix43 inv43, product43;
    ASSERT_EQ(inv43.Inverse(a43), S_OK);
    EXPECT_TRUE(product43.Multiply(a43, inv43).IsIdentity(1e-4f));
    ZMatrix43 inPlace43 = a43;
    ASSERT_EQ(inPlace43.Inverse(inPlace43), S_OK);
    EXPECT_TRUE(NearMatrix(inPlace43, inv43, 0.0f));

    const ZMatrix4 a4(a43);
    ZMatrix4 affine, full, product4;
    ASSERT_EQ(affine.InverseAffine(a4), S_OK);
    EXPECT_TRUE(NearMatrix(product4.Multiply(a4, affine), ZMatrix4::Identity, 1e-4f));
    ASSERT_EQ(full.InverseFull(a4), S_OK);
    // InverseFull and InverseAffine must agree on an affine input.
    EXPECT_TRUE(NearMatrix(full, affine, 1e-3f));
    ZMatrix4 inPlace4 = a4;
    ASSERT_EQ(inPlace4.InverseAffine(inPlace4), S_OK);
    EXPECT_TRUE(NearMatrix(inPlace4, affine, 0.0f));

    const ZMatrix4 general = random.Matrix4();
    // This continue ends the trial, so the general 4x4 case must stay last in the loop body.
    if (std::fabs(general.det4x4()) < 0.5f) continue;
    ZMatrix4 generalInverse = general;
    ASSERT_EQ(generalInverse.InverseFull(generalInverse), S_OK);
    EXPECT_TRUE(NearMatrix(product4.Multiply(general, generalInverse), ZMatrix4::Identity, 1e-4f));
  }
}

TEST(ZMatrix, SingularInversesFailAndLeaveTheTargetUnchanged) {
  const ZMatrix3 singular(1, 2, 3, 2, 4, 6, 0, 1, 1);  // row 1 = 2 row 0
  // A zero third row gives determinant 0.
  const ZMatrix3 flat(1, 0, 0, 0, 1, 0, 0, 0, 0);
  // A non-identity value, so a target that a failed inverse overwrote would show up.
  const ZMatrix43 before(ZMatrix3(2, 0, 0, 0, 2, 0, 0, 0, 2), ZVector3(1, 2, 3));

  for (const ZMatrix3 &m : {singular, flat}) {
    ZMatrix3 target = before.rotation;
    EXPECT_EQ(target.Inverse(m), E_FAIL);
    EXPECT_EQ(target, before.rotation);

    ZMatrix43 target43 = before;
    EXPECT_EQ(target43.Inverse(ZMatrix43(m, ZVector3(1, 1, 1))), E_FAIL);
    EXPECT_EQ(target43, before);

    ZMatrix4 target4(before);
    const ZMatrix4 unchanged = target4;
    // The 4x4 inverses report the singular case on stderr. Capturing stderr keeps that text out of
    // the test output and lets the next lines check it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(target4.InverseAffine(ZMatrix4(ZMatrix43(m, ZVector3::Zero))), E_FAIL);
    EXPECT_EQ(target4.InverseFull(ZMatrix4(ZMatrix43(m, ZVector3::Zero))), E_FAIL);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("No unique inverse!\n"), std::string::npos) << log;
    EXPECT_EQ(target4, unchanged);
  }

  // A small but regular scale is not singular.
  ZMatrix3 small, inverse;
  // The determinant is 0.01 cubed, 1e-6, yet the inverse must succeed with a diagonal of 100, so a
  // small but regular matrix is not treated as singular.
  small.SetScale(0.01f, 0.01f, 0.01f);
  ASSERT_EQ(inverse.Inverse(small), S_OK);
  EXPECT_TRUE(NearMatrix(inverse, ZMatrix3(100, 0, 0, 0, 100, 0, 0, 0, 100), 1e-3f));
}

TEST(ZMatrix, InverseAffineRejectsNonAffineMatrices) {
  ZMatrix4 m = ZMatrix4::Identity, target = ZMatrix4::Identity;
  // The last column becomes (0, 0, 0, 1.5), which is not the affine (0, 0, 0, 1).
  m.m[3][3] = 1.5f;
  testing::internal::CaptureStderr();
  EXPECT_EQ(target.InverseAffine(m), E_INVALIDARG);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Non-affine matrix, no inverse!\n"), std::string::npos) << log;
  // The message also names the source file that reported it.
  EXPECT_NE(log.find("ZMatrix4.cpp"), std::string::npos) << log;
  EXPECT_EQ(target, ZMatrix4::Identity);

  m = ZMatrix4::Identity;
  // An offset of 0.0005 is accepted and 0.002 rejected, so the affine check allows a tolerance
  // between those two values.
  m.m[0][3] = 0.0005f;
  EXPECT_EQ(target.InverseAffine(m), S_OK);
  m.m[0][3] = 0.002f;
  testing::internal::CaptureStderr();
  EXPECT_EQ(target.InverseAffine(m), E_INVALIDARG);
  // Read only to end the capture and keep the message out of the output.
  testing::internal::GetCapturedStderr();
}

TEST(ZMatrix, InverseFullOfADiagonal) {
  // A uniform scale by 2 in four dimensions: determinant 2^4 = 16 and inverse 0.5 on the diagonal.
  // Both are exact in float, so tolerance 0.
  ZMatrix4 m(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2), inverse;
  EXPECT_FLOAT_EQ(m.det4x4(), 16.0f);
  ASSERT_EQ(inverse.InverseFull(m), S_OK);
  EXPECT_TRUE(NearMatrix(inverse, ZMatrix4(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f), 0.0f));
}

TEST(ZMatrix, AdjointAndDeterminant) {
  zvectest::Random random(29);
  for (int trial = 0; trial < 20; ++trial) {
    const ZMatrix4 m = random.Matrix4();
    // m adj(m) = det(m) I
    ZMatrix4 adjoint, product;
    adjoint.Adjoint(m);
    product.Multiply(m, adjoint);
    const float d = m.det4x4();
    const ZMatrix4 scaled(d, 0, 0, 0, 0, d, 0, 0, 0, 0, d, 0, 0, 0, 0, d);
    // With entries up to 3, the determinant and the adjoint entries can reach the hundreds, hence
    // 1e-2.
    EXPECT_TRUE(NearMatrix(product, scaled, 1e-2f));
    ZMatrix4 self = m;
    // The adjoint taken in place must equal the out-of-place one exactly.
    EXPECT_TRUE(NearMatrix(self.Adjoint(self), adjoint, 0.0f));
    // The determinant of a product is the product of the determinants.
    const ZMatrix4 n = random.Matrix4();
    ZMatrix4 mn;
    mn.Multiply(m, n);
    // The tolerance is relative, 1e-2 times (1 + |product|), so it holds for determinants near
    // zero and for large ones.
    EXPECT_NEAR(mn.det4x4(), d * n.det4x4(), 1e-2f * (1.0f + std::fabs(d * n.det4x4())));
  }
}

TEST(ZMatrix, TransposeEvenInPlace) {
  zvectest::Random random(31);
  const ZMatrix4 m = random.Matrix4();
  ZMatrix4 t = m;
  t.Transpose(t);
  for (int i = 0; i < 4; ++i) {
    // Transposing only moves values, so exact equality holds.
    for (int j = 0; j < 4; ++j) EXPECT_EQ(t(i, j), m(j, i));
  }
  const ZMatrix3 m3 = random.Matrix3();
  ZMatrix3 t3 = m3;
  // The argument-less Transpose works on the result of the first call, so two transposes must
  // restore m3 exactly.
  EXPECT_TRUE(NearMatrix(t3.Transpose(t3).Transpose(), m3, 0.0f));
}

TEST(ZMatrix, InvertOrthoNorm) {
  ZMatrix43 m;
  m.SetRotation(0, 0, 1, kPi / 2);
  m.SetTranslationPart(1, 0, 0);
  // The forward transform sends the origin to (1, 0, 0), so the inverse, done in place by the
  // argument-less form, must send (1, 0, 0) back to the origin.
  m.InvertOrthoNorm();
  ZVector3 v;
  EXPECT_TRUE(Near(v.Transform(ZVector3(1, 0, 0), m), ZVector3::Zero, 1e-6f));

  zvectest::Random random(37);
  for (int trial = 0; trial < 20; ++trial) {
    const ZMatrix43 r(random.Rotation(), random.Vector());
    ZMatrix43 fast, exact;
    // r's 3x3 part is a pure rotation, which is the input for the orthonormal inverse; its result
    // must match the general Inverse to 1e-4.
    fast.InvertOrthoNorm(r);
    ASSERT_EQ(exact.Inverse(r), S_OK);
    EXPECT_TRUE(NearMatrix(fast, exact, 1e-4f));
  }
}

TEST(ZMatrix, GetRotation) {
  ZVector3 axis;
  float angle = -1;
  // The identity has no axis; the method gives angle 0 and axis X. angle starts at -1, so a call
  // that left it unwritten would fail.
  ZMatrix3::Identity.GetRotation(axis, angle);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, ZVector3::X);

  // Half turns about each axis and a diagonal one: the axis up to its sign.
  for (const ZVector3 &expected : {ZVector3::X, ZVector3::Y, ZVector3::Z, ZVector3(0.6f, -0.8f, 0),
                                   ZVector3(-0.48f, 0.6f, 0.64f)}) {
    ZMatrix3 m;
    m.SetRotation(expected, kPi);
    m.GetRotation(axis, angle);
    EXPECT_NEAR(angle, kPi, 1e-3f);
    // A half turn about a and one about -a are the same matrix, so either sign of the axis passes.
    EXPECT_TRUE(Near(axis, expected, 1e-3f) || Near(axis, -expected, 1e-3f))
        << axis.x << " " << axis.y << " " << axis.z;
  }

  zvectest::Random random(41);
  for (int trial = 0; trial < 50; ++trial) {
    const ZVector3 expected = random.UnitVector();
    // Angles in [0.05, 3) avoid 0, where the axis is undefined, and pi, where its sign is, so the
    // exact axis is required.
    const float expectedAngle = random.Uniform(0.05f, 3.0f);
    ZMatrix3 m;
    m.SetRotation(expected, expectedAngle);
    m.GetRotation(axis, angle);
    EXPECT_NEAR(angle, expectedAngle, 1e-3f);
    EXPECT_TRUE(Near(axis, expected, 1e-3f));
  }
}

TEST(ZMatrix, IsOrthoNorm) {
  zvectest::Random random(43);
  ZMatrix3 r = random.Rotation();
  EXPECT_TRUE(r.IsOrthoNorm());
  // Scaling keeps the rows orthogonal but makes them 1.01 long, which fails the norm test.
  r *= 1.01f;
  EXPECT_FALSE(r.IsOrthoNorm());
  // Rows still near unit length, but the 0.01 shear breaks orthogonality.
  EXPECT_FALSE(ZMatrix3(1, 0.01f, 0, 0, 1, 0, 0, 0, 1).IsOrthoNorm());
}

TEST(ZMatrix, WideningAndParts) {
  zvectest::Random random(47);
  const ZMatrix43 m = random.Matrix43();
  const ZMatrix4 wide(m);
  for (int i = 0; i < 4; ++i) {
    // Both index row then column; row 3 is the translation.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(wide(i, j), m[i][j]);
    EXPECT_EQ(wide(i, 3), i == 3 ? 1.0f : 0.0f);
  }
  ZMatrix43 back;
  // SetFromMatrix drops the last column and returns the target, which must equal m exactly.
  EXPECT_EQ(back.SetFromMatrix(wide), m);
}

}  // namespace
