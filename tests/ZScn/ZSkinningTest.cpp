// CPU skinning against hand-computed vertices: weights as given, plain and
// paletted matrix choice, strides, normals and their renormalisation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ZuvSkin.h"

namespace {

ZMatrix4 Translation(float x, float y, float z) {
  ZMatrix4 m = ZMatrix4::Identity;
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

// A quarter turn about z for row vectors: (1, 0, 0) -> (0, 1, 0).
ZMatrix4 QuarterTurnZ(float tx = 0, float ty = 0, float tz = 0) {
  return ZMatrix4(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, tx, ty, tz, 1);
}

ZMatrix4 Scaling(float s) { return ZMatrix4(s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1); }

void ExpectVector(const ZVector3& actual, const ZVector3& expected, float tolerance = 1e-6f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

ZVector3 At(const std::vector<uint8_t>& bytes, size_t offset) {
  ZVector3 v;
  std::memcpy(&v, bytes.data() + offset, sizeof(v));
  return v;
}

}  // namespace

// Two vertices through the packed variant, each case a matrix list, its
// weights and the expected points. A null matrix stands behind a zero
// weight after the first: it must never be read.
TEST(ZuvSkin, BlendsPositionsWithTheWeightsAsGiven) {
  const ZMatrix4 identity = ZMatrix4::Identity;
  const ZMatrix4 right = Translation(2, 0, 0);
  const ZMatrix4 up = Translation(0, 2, 0);
  const ZMatrix4 turn = QuarterTurnZ(0, 0, 5);
  struct Case {
    const char* name;
    uint32_t weightsPerVertex;
    std::vector<const ZMatrix4*> matrices;
    std::vector<float> weights;
    ZVector3 expected[2];
  };
  const ZVector3 src[2] = {ZVector3(1, 2, 3), ZVector3(-4, 0.5f, 0)};
  const Case cases[] = {
      {"identity copies", 1, {&identity}, {1, 1}, {src[0], src[1]}},
      {"halves of two translations", 2, {&right, &up}, {0.5f, 0.5f, 0.5f, 0.5f},
       {ZVector3(2, 3, 3), ZVector3(-3, 1.5f, 0)}},
      {"weights are not normalised", 1, {&identity}, {2, 2},
       {ZVector3(2, 4, 6), ZVector3(-8, 1, 0)}},
      {"rotation with translation", 1, {&turn}, {1, 1}, {ZVector3(-2, 1, 8), ZVector3(-0.5f, -4, 5)}},
      {"zero weight skipped", 3, {&right, nullptr, &up}, {1, 0, 0.5f, 0.25f, 0, 0},
       {ZVector3(3.5f, 4, 4.5f), ZVector3(-0.5f, 0.125f, 0)}},
      {"first matrix counts with weight 0", 2, {&right, &up}, {0, 1, 0, 1},
       {ZVector3(1, 4, 3), ZVector3(-4, 2.5f, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZVector3 dst[2] = {ZVector3(9, 9, 9), ZVector3(9, 9, 9)};
    ZuvSkin(src, c.weightsPerVertex, c.weights.data(), const_cast<const ZMatrix4**>(c.matrices.data()),
            dst, 2);
    ExpectVector(dst[0], c.expected[0]);
    ExpectVector(dst[1], c.expected[1]);
  }
}

// Strided buffers: input and output step by their own strides, which need
// not keep floats aligned, and only the first three floats of each output
// vertex change.
TEST(ZuvSkin, StridedVariantsWriteOnlyThePosition) {
  const ZMatrix4 right = Translation(2, 0, 0);
  const ZMatrix4 up = Translation(0, 2, 0);
  const ZMatrix4* matrices[] = {&right, &up};
  const float weights[] = {0.5f, 0.5f, 1, 0, 0.25f, 0.75f};
  const uint32_t srcStride = 17, dstStride = 21;
  std::vector<uint8_t> src(3 * srcStride + 1), dst(3 * dstStride + 1, 0xAB);
  const ZVector3 points[] = {ZVector3(0, 0, 0), ZVector3(1, 1, 1), ZVector3(-1, 2, 4)};
  for (int v = 0; v < 3; ++v) std::memcpy(src.data() + 1 + v * srcStride, &points[v], 12);
  ZuvSkinStride(src.data() + 1, 2, weights, matrices, dst.data() + 1, 3, srcStride, dstStride);
  ExpectVector(At(dst, 1), ZVector3(1, 1, 0));
  ExpectVector(At(dst, 1 + dstStride), ZVector3(3, 1, 1));
  ExpectVector(At(dst, 1 + 2 * dstStride), ZVector3(-0.5f, 3.5f, 4));
  EXPECT_EQ(dst[0], 0xAB);
  for (int v = 0; v < 3; ++v)
    for (uint32_t b = 13; b <= dstStride; ++b)
      EXPECT_EQ(dst[v * dstStride + b], 0xAB) << "vertex " << v << " byte " << b;
}

// Palette indices name positions of the matrix array per weight; a zero
// weight's index is not followed.
TEST(ZuvSkin, PaletteIndicesPickTheMatrixOfEachWeight) {
  const ZMatrix4 m0 = Translation(10, 0, 0);
  const ZMatrix4 m1 = Translation(0, 10, 0);
  const ZMatrix4 m2 = Scaling(3);
  const ZMatrix4* matrices[] = {&m0, &m1, &m2, nullptr};
  const ZVector3 points[] = {ZVector3(1, 1, 1), ZVector3(2, 0, -1), ZVector3(0, 1, 0)};
  const float weights[] = {1, 0, 0.5f, 0.5f, 0.25f, 0.75f};
  const uint8_t indices[] = {2, 3, 1, 0, 1, 2};
  ZVector3 out[3];
  ZuvSkinStridePalette(reinterpret_cast<const uint8_t*>(points), 2, weights, indices, matrices,
                       reinterpret_cast<uint8_t*>(out), 3, 12, 12);
  ExpectVector(out[0], ZVector3(3, 3, 3));
  ExpectVector(out[1], ZVector3(7, 5, -1));
  ExpectVector(out[2], ZVector3(0, 5, 0));
}

// Normals use the 3 x 3 part only and come out with length 1 to within one
// Newton step; a zero normal stays zero.
TEST(ZuvSkin, NormalsIgnoreTranslationAndAreRenormalised) {
  ASSERT_NE(g_iSqrt, nullptr);
  ASSERT_NE(ZuvGetSkinInvSqrtTable(), nullptr);
  const ZMatrix4 twice = Scaling(2);
  const ZMatrix4 turn = QuarterTurnZ(100, 100, 100);
  const ZMatrix4* matrices[] = {&twice, &turn};
  const ZVector3 normals[] = {ZVector3(1, 0, 0), ZVector3(0, 0, 3), ZVector3(0, 0, 0),
                              ZVector3(0.6f, 0.8f, 0)};
  const float weights[] = {1, 0, 1, 0, 1, 1, 0.5f, 0.5f};
  const uint8_t indices[] = {0, 1, 0, 1, 0, 1, 0, 1};
  const ZVector3 expected[] = {ZVector3(1, 0, 0), ZVector3(0, 0, 1), ZVector3(0, 0, 0),
                               ZVector3(0.2f, 1.1f, 0) * (1.0f / std::sqrt(1.25f))};
  ZVector3 plain[4], palette[4];
  ZuvNormSkinStride(reinterpret_cast<const uint8_t*>(normals), 2, weights, matrices,
                    reinterpret_cast<uint8_t*>(plain), 4, 12, 12);
  ZuvNormSkinStridePalette(reinterpret_cast<const uint8_t*>(normals), 2, weights, indices,
                           matrices, reinterpret_cast<uint8_t*>(palette), 4, 12, 12);
  for (int v = 0; v < 4; ++v) {
    SCOPED_TRACE(v);
    ExpectVector(plain[v], expected[v], 1e-4f);
    ExpectVector(palette[v], expected[v], 1e-4f);
  }
  EXPECT_EQ(plain[2].x, 0.0f);
  EXPECT_FALSE(std::isnan(palette[2].y));
}

TEST(ZuvSkin, UnnormalisedPaletteNormalsFollowTheFirstIndexOnly) {
  const ZMatrix4 twice = Scaling(2);
  const ZMatrix4 turn = QuarterTurnZ(7, 7, 7);
  const ZMatrix4* matrices[] = {&twice, &turn};
  const ZVector3 normals[] = {ZVector3(1, 0, 0), ZVector3(0, 3, 0)};
  const float weights[] = {0, 5, 0, 0};
  const uint8_t indices[] = {1, 0, 0, 1};
  ZVector3 out[2];
  ZuvNormSkinStridePaletteNoNormalize(reinterpret_cast<const uint8_t*>(normals), 2, weights,
                                      indices, matrices, reinterpret_cast<uint8_t*>(out), 2, 12,
                                      12);
  ExpectVector(out[0], ZVector3(0, 1, 0));
  ExpectVector(out[1], ZVector3(0, 6, 0));
}

TEST(ZuvSkin, InverseSquareRootTableEntries) {
  const uint8_t* table = ZuvGetSkinInvSqrtTable();
  ASSERT_NE(table, nullptr);
  const struct {
    int index, value;
  } entries[] = {{0, 106}, {1, 103}, {63, 1}, {64, 255}, {65, 252}, {127, 107}};
  for (const auto& e : entries) EXPECT_EQ(table[e.index], e.value) << e.index;
  // The same rule as the vector library's table.
  ASSERT_NE(g_iSqrt, nullptr);
  EXPECT_EQ(std::memcmp(table, g_iSqrt, 128), 0);
}
