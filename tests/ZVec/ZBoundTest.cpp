/*
 * Checks the bounding volumes: sphere fits of points and of other spheres, sphere transforms, box
 * fits and box-sphere conversions, the frustum's symmetry test and six planes, and planes built
 * from points. Empty inputs are checked throughout and must give the Empty value. Random cases use
 * fixed seeds, so every run sees the same clouds and spheres.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "ZVecTestUtil.h"

namespace {

using zvectest::kPi;
using zvectest::Near;

// Containment allows a relative and an absolute slack, because fitted spheres are float and
// surface points can land just outside. For radius 10 the limit is 10 * 1.0001 + 0.0001 = 10.0011.
bool Contains(const ZBoundSphere &s, const ZVector3 &p, float slack = 1e-4f) {
  return p.Distance(s.center) <= s.radius * (1.0f + slack) + slack;
}

TEST(ZBoundSphere, FitOfPoints) {
  const ZVector3 single(1, 2, 3);
  ZBoundSphere s;
  // A single point gives a zero-radius sphere exactly at that point.
  s.MakeFrom(&single, 1);
  EXPECT_TRUE(Near(s.center, single, 0.0f));
  EXPECT_EQ(s.radius, 0.0f);

  // Points whose coordinates are all negative: the fit is among them.
  const ZVector3 negative[] = {{-1, -2, -3}, {-5, -2, -3}, {-3, -6, -3}, {-3, -2, -9}, {-4, -4, -4}};
  s.MakeFrom(negative, 5);
  for (const ZVector3 &p : negative) EXPECT_TRUE(Contains(s, p));
  EXPECT_LT(s.center.x, 0.0f);
  EXPECT_LT(s.center.y, 0.0f);
  EXPECT_LT(s.center.z, 0.0f);

  zvectest::Random random(53);
  for (int trial = 0; trial < 20; ++trial) {
    // Cloud sizes run 1, 8, 15, and so on up to 134. A random offset keeps the fit away from the
    // origin.
    std::vector<ZVector3> cloud(1 + trial * 7);
    const ZVector3 offset = random.Vector(-100, 100);
    for (ZVector3 &p : cloud) p = random.Vector() + offset;
    s.MakeFrom(cloud.data(), static_cast<int>(cloud.size()));
    for (const ZVector3 &p : cloud) EXPECT_TRUE(Contains(s, p));
  }

  // No points give the empty sphere, not one built from the sentinels.
  s = ZBoundSphere::Zero;
  // s was reset to Zero first, so an empty result here cannot be left over from the previous fit.
  // A null pointer with count 0 and a real array with count 0 must both give Empty.
  EXPECT_TRUE(s.MakeFrom(static_cast<const ZVector3 *>(nullptr), 0).IsEmpty());
  EXPECT_TRUE(s.MakeFrom(negative, 0).IsEmpty());
}

TEST(ZBoundSphere, Merges) {
  const ZBoundSphere a(ZVector3(0, 0, 0), 1), b(ZVector3(4, 0, 0), 1);
  ZBoundSphere s;
  // Merging with Empty on either side returns the other sphere exactly, and Empty with Empty stays
  // empty.
  s.MakeFrom(a, ZBoundSphere::Empty);
  EXPECT_TRUE(Near(s.center, a.center, 0) && s.radius == a.radius);
  s.MakeFrom(ZBoundSphere::Empty, b);
  EXPECT_TRUE(Near(s.center, b.center, 0) && s.radius == b.radius);
  s.MakeFrom(a, a);
  EXPECT_TRUE(Near(s.center, a.center, 0) && s.radius == a.radius);
  EXPECT_TRUE(s.MakeFrom(ZBoundSphere::Empty, ZBoundSphere::Empty).IsEmpty());

  // Two unit spheres 4 apart span x from -1 to 5, so the merge has centre 2 and radius 3.
  s.MakeFrom(a, b);
  EXPECT_TRUE(Near(s.center, ZVector3(2, 0, 0), 1e-6f));
  EXPECT_FLOAT_EQ(s.radius, 3.0f);

  // One inside the other: the larger one, in either order.
  const ZBoundSphere big(ZVector3(1, 1, 0), 5);
  // The centre of a is sqrt(2) from big's centre, so a reaches at most 2.414 from it, inside
  // radius 5. The result is big unchanged.
  EXPECT_EQ(s.MakeFrom(a, big).radius, 5.0f);
  EXPECT_EQ(s.MakeFrom(big, a).radius, 5.0f);

  // This may be either operand.
  s = a;
  // Here s is the first operand and below it is the second; the result must match the merge
  // without aliasing.
  s.MakeFrom(s, b);
  EXPECT_TRUE(Near(s.center, ZVector3(2, 0, 0), 1e-6f));
  s = b;
  s.MakeFrom(a, s);
  EXPECT_FLOAT_EQ(s.radius, 3.0f);

  // Random merges bound both spheres.
  zvectest::Random random(59);
  for (int trial = 0; trial < 50; ++trial) {
    const ZBoundSphere p(random.Vector(), random.Uniform(0, 5)), q(random.Vector(), random.Uniform(0, 5));
    s.MakeFrom(p, q);
    // Each input must lie wholly inside the result: its centre distance plus its radius must not
    // exceed the merged radius, with 1e-4 slack.
    EXPECT_LE(p.center.Distance(s.center) + p.radius, s.radius + 1e-4f);
    EXPECT_LE(q.center.Distance(s.center) + q.radius, s.radius + 1e-4f);
  }

  const ZBoundSphere list[] = {a, ZBoundSphere::Empty, b};
  // The Empty entry in the middle is skipped, giving the same centre as merging a and b; a count
  // of 0 gives Empty.
  s.MakeFrom(list, 3);
  EXPECT_TRUE(Near(s.center, ZVector3(2, 0, 0), 1e-6f));
  EXPECT_TRUE(s.MakeFrom(list, 0).IsEmpty());
}

TEST(ZBoundSphere, Transforms) {
  // Every case is checked through Transform and through TransformAffine on the ZMatrix4 form, each
  // out of place and in place.
  const ZBoundSphere s(ZVector3(1, 0, 0), 2);
  struct Case {
    ZMatrix43 m;
    float radius;
    ZVector3 center;
  };
  ZMatrix43 rotation, scale3, scaleSlight, scaleAxis;
  // A quarter turn about z moves the centre from (1,0,0) to (0,1,0), and the translation then adds
  // 5 in z; the radius stays 2.
  rotation.SetRotation(0, 0, 1, kPi / 2);
  rotation.PostTranslate(0, 0, 5);
  scale3.SetScale(3, 3, 3);
  // A uniform scale this close to 1 is expected to leave the radius at 2 within 1e-5, while the
  // centre still moves to x = 1.004.
  scaleSlight.SetScale(1.004f, 1.004f, 1.004f);
  scaleAxis.SetScale(1, 1, 4);  // the largest axis scale counts
  // scale3 triples both centre and radius, giving (3,0,0) and 6. scaleAxis scales the radius by
  // its factor 4, giving 8, while the centre on the x axis stays at 1.
  const Case cases[] = {{rotation, 2, ZVector3(0, 1, 5)},
                        {scale3, 6, ZVector3(3, 0, 0)},
                        {scaleSlight, 2, ZVector3(1.004f, 0, 0)},
                        {scaleAxis, 8, ZVector3(1, 0, 0)}};
  for (const Case &c : cases) {
    ZBoundSphere t;
    t.Transform(c.m, s);
    EXPECT_NEAR(t.radius, c.radius, 1e-5f);
    EXPECT_TRUE(Near(t.center, c.center, 1e-5f));
    t.TransformAffine(ZMatrix4(c.m), s);
    EXPECT_NEAR(t.radius, c.radius, 1e-5f);
    EXPECT_TRUE(Near(t.center, c.center, 1e-5f));
    // In place.
    t = s;
    // Output and input are the same object here; the centre must still come out as in the separate
    // case.
    t.Transform(c.m, t);
    EXPECT_TRUE(Near(t.center, c.center, 1e-5f));
    t = s;
    t.TransformAffine(ZMatrix4(c.m), t);
    EXPECT_TRUE(Near(t.center, c.center, 1e-5f));
  }
  ZBoundSphere e;
  // Empty stays Empty whatever the matrix.
  EXPECT_TRUE(e.Transform(scale3, ZBoundSphere::Empty).IsEmpty());
}

TEST(ZBoundBox, FitsAndConversions) {
  ZBoundBox box;
  box.MakeFrom(static_cast<const ZVector3 *>(nullptr), 0);
  EXPECT_TRUE(box.IsEmpty());
  // The empty fit must match Empty byte for byte, not only report IsEmpty.
  EXPECT_EQ(std::memcmp(&box, &ZBoundBox::Empty, sizeof(box)), 0);
  ZBoundSphere s(ZVector3(7, 8, 9), 1);
  // A sphere made from an empty box gets radius -1 and keeps its previous centre.
  s.MakeFrom(box);
  EXPECT_EQ(s.radius, -1.0f);
  EXPECT_TRUE(Near(s.center, ZVector3(7, 8, 9), 0));  // left as it was
  EXPECT_TRUE(box.MakeFrom(ZBoundSphere::Empty).IsEmpty());

  const ZVector3 points[] = {{1, -2, 3}, {-4, 5, 0}, {2, 2, -6}};
  // min and max are taken per axis across all points: x from -4 and 2, y from -2 and 5, z from -6
  // and 3.
  box.MakeFrom(points, 3);
  EXPECT_TRUE(Near(box.min, ZVector3(-4, -2, -6), 0));
  EXPECT_TRUE(Near(box.max, ZVector3(2, 5, 3), 0));
  // The sphere around a box sits at the box's middle with half its diagonal as radius: the
  // diagonal is (6,7,9), so the radius is sqrt(166) / 2, about 6.44.
  s.MakeFrom(box);
  EXPECT_TRUE(Near(s.center, ZVector3(-1, 1.5f, -1.5f), 1e-6f));
  EXPECT_FLOAT_EQ(s.radius, ZVector3(6, 7, 9).Magnitude() * 0.5f);

  // The box around a sphere is its centre minus and plus the radius on each axis.
  box.MakeFrom(ZBoundSphere(ZVector3(1, 2, 3), 2));
  EXPECT_TRUE(Near(box.min, ZVector3(-1, 0, 1), 0));
  EXPECT_TRUE(Near(box.max, ZVector3(3, 4, 5), 0));

  // Points read every stride bytes, also where the stride leaves them
  // unaligned.
  for (unsigned stride : {16u, 13u}) {
    // Each point is copied to a multiple of the stride, with the gaps between them pre-filled.
    // With stride 13 the second and third points start at offsets 13 and 26, neither a multiple of
    // 4.
    std::vector<unsigned char> buffer(stride * 3, 0xEE);
    for (int i = 0; i < 3; ++i) std::memcpy(buffer.data() + i * stride, &points[i], sizeof(ZVector3));
    box.MakeFrom(reinterpret_cast<const ZVector3 *>(buffer.data()), 3, stride);
    EXPECT_TRUE(Near(box.min, ZVector3(-4, -2, -6), 0)) << stride;
    EXPECT_TRUE(Near(box.max, ZVector3(2, 5, 3), 0)) << stride;
  }
}

TEST(ZFrustum, IsSymmetricTable) {
  struct Case {
    float left, right, bottom, top;
    bool symmetric;
  };
  // A right edge of 1.005 against a left edge of -1 still counts as symmetric, but 1.02 does not,
  // so IsSymmetric allows a small mismatch. The top and bottom pair is held to the same rule, and
  // a frustum from 0 to 2 is not symmetric.
  const Case cases[] = {{-1, 1, -0.75f, 0.75f, true},
                        {-1, 1.005f, -0.75f, 0.75f, true},
                        {-1, 1.02f, -0.75f, 0.75f, false},
                        {-1, 1, -0.75f, 0.77f, false},
                        {0, 2, -1, 1, false}};
  for (const Case &c : cases) {
    // Arguments in order: left, right, bottom, top, near 1, far 100, and false for a perspective
    // frustum.
    const ZFrustum f(c.left, c.right, c.bottom, c.top, 1, 100, false);
    EXPECT_EQ(f.IsSymmetric(), c.symmetric) << c.left << " " << c.right << " " << c.bottom << " " << c.top;
  }
}

TEST(ZFrustum, PlanesBoundTheVolumeConsistently) {
  for (bool ortho : {false, true}) {
    // The box is deliberately off-centre: x from -2 to 1, y from -1 to 1.5, depth from 1 to 10.
    const ZFrustum f(-2, 1, -1, 1.5f, 1, 10, ortho);
    ZPlane planes[6];
    f.GetPlanes(&planes[0], &planes[1], &planes[2], &planes[3], &planes[4], &planes[5]);
    auto side = [](const ZPlane &p, const ZVector3 &v) { return p.normal.Dot(v) + p.d; };
    // A point inside lies on the same (negative) side of all six planes.
    const float s = ortho ? 1.0f : 5.0f;
    // In perspective the cross-section at depth 5 is five times the near rectangle, so x and y are
    // scaled by 5; ortho keeps them as given.
    const ZVector3 inside(-0.5f * s, 0.25f * s, 5);
    for (const ZPlane &p : planes) {
      EXPECT_NEAR(p.normal.Magnitude(), 1.0f, 1e-5f);
      EXPECT_LT(side(p, inside), 0.0f) << "ortho " << ortho;
    }
    // Just beyond each face, only that face's plane has the point outside.
    const ZVector3 outside[6] = {{-2.5f * s, 0.25f * s, 5}, {1.5f * s, 0.25f * s, 5}, {-0.5f * s, -1.5f * s, 5},
                                 {-0.5f * s, 2 * s, 5},     {-0.5f, 0.25f, 0.5f},     {-0.5f * s, 0.25f * s, 11}};
    // The outside points are ordered to match how GetPlanes fills them: left, right, bottom, top,
    // near, far. The near point needs no scaling, since at depth 0.5 both projections contain x
    // -0.5, y 0.25.
    for (int i = 0; i < 6; ++i) {
      for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(side(planes[j], outside[i]) > 0.0f, i == j) << "ortho " << ortho << " point " << i << " plane " << j;
      }
    }
    // The far corners lie on the side planes.
    const float k = ortho ? 1.0f : 10.0f;
    // At depth 10 the perspective edges are ten times the near ones, so the left edge is at x =
    // -20 and the top at y = 15.
    EXPECT_NEAR(side(planes[0], ZVector3(-2 * k, 0, 10)), 0.0f, 1e-4f);
    EXPECT_NEAR(side(planes[3], ZVector3(0, 1.5f * k, 10)), 0.0f, 1e-4f);
  }
}

TEST(ZPlane, FromPointsAndNormalize) {
  ZPlane p;
  // The winding of the three points at z = 2 makes the normal -z. Since normal·p + d = 0 at z = 2,
  // d is 2.
  p.SetFromPoints(ZVector3(0, 0, 2), ZVector3(1, 0, 2), ZVector3(1, 1, 2));
  EXPECT_TRUE(Near(p.normal, ZVector3(0, 0, -1), 1e-6f));
  EXPECT_FLOAT_EQ(p.d, 2.0f);
  ZPlane q(ZVector3(0, 3, 4), 10);
  // Normalize divides both normal and d by the normal's length 5: (0,3,4) / 5 and 10 / 5 = 2.
  q.Normalize();
  EXPECT_TRUE(Near(q.normal, ZVector3(0, 0.6f, 0.8f), 1e-5f));
  EXPECT_NEAR(q.d, 2.0f, 1e-5f);
}

}  // namespace
