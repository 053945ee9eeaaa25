// The generated sets of the procedural shapes: their counts, and hand-
// computed vertices and triangles of the sphere, the cylinder, the plane on
// each axis, the fixed box and the general box; the arrays Flags and
// ColorFunc ask for, the colours at the poles, the largest sphere and
// shapes outside their limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ZColorInterpolator2D.h"
#include "ZCubeGeom.h"
#include "ZCylinderGeom.h"
#include "ZPlaneGeom.h"
#include "ZProcTestSupport.h"
#include "ZShape.h"
#include "ZSphereGeom.h"
#include "ZuvLogCapture.h"

namespace {

// Tolerance for coordinates that come from square roots, such as sqrt(0.75).
constexpr float kNear = 1e-6f;

// Reads the coordinate set as a ZCoord3fSet. The normal and texture helpers below do the same for
// their arrays and are only called where Flags asks for that array.
std::vector<ZVector3> Coords(ZIndexedTriangleSet* set) {
  const auto* coords = static_cast<ZCoord3fSet*>(set->GetCoordSet());
  return std::vector<ZVector3>(coords->m_Coord.begin(), coords->m_Coord.end());
}

std::vector<ZVector3> Normals(ZIndexedTriangleSet* set) {
  const auto* normals = static_cast<ZNormal3fSet*>(set->GetNormalSet());
  return std::vector<ZVector3>(normals->m_Normal.begin(), normals->m_Normal.end());
}

std::vector<ZVector2> TexCoords(ZIndexedTriangleSet* set) {
  const auto* uv = static_cast<ZTexCoord2fSet*>(set->GetTexCoordSet());
  return std::vector<ZVector2>(uv->m_TexCoord.begin(), uv->m_TexCoord.end());
}

// Indices are 16 bits, so a set can address at most 65536 vertices; the limit tests depend on
// this.
std::vector<uint16_t> Indices(ZIndexedTriangleSet* set) {
  return std::vector<uint16_t>(set->GetIndexSet()->m_Index.begin(),
                               set->GetIndexSet()->m_Index.end());
}

std::vector<int> Bytes4(const ZColor4ub& c) { return {c.r, c.g, c.b, c.a}; }

// Evaluates actual once into value_ and prints the expression's text when a component misses.
#define EXPECT_VEC3(actual, ex, ey, ez)        \
  do {                                         \
    const ZVector3 value_ = (actual);          \
    EXPECT_NEAR(value_.x, (ex), kNear) << #actual; \
    EXPECT_NEAR(value_.y, (ey), kNear) << #actual; \
    EXPECT_NEAR(value_.z, (ez), kNear) << #actual; \
  } while (0)

ZVector3 Cross(const ZVector3& a, const ZVector3& b) {
  return ZVector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Dot(const ZVector3& a, const ZVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The right-hand normal of triangle t.
ZVector3 Facing(const std::vector<ZVector3>& p, const std::vector<uint16_t>& idx, size_t t) {
  // Triangle t uses indices 3t to 3t + 2. The cross product is left unnormalized because only its
  // sign is used.
  const ZVector3& a = p[idx[3 * t]];
  return Cross(p[idx[3 * t + 1]] - a, p[idx[3 * t + 2]] - a);
}

// A shape held as its base class.
template <class T>
Held<ZProceduralGeom> AsGeom(const Held<T>& shape) {
  // Holds the same object through its base class, so different shapes fit in one table.
  return Held<ZProceduralGeom>(shape.Get());
}

// The set of a shape, built on demand; a test failure when it is not built.
template <class T>
ZIndexedTriangleSet* Build(const Held<T>& shape) {
  // Builds the set directly, without a draw. EXPECT does not leave the test, so each caller also
  // ASSERTs on the result.
  ZIndexedTriangleSet* set = shape->BuildCachedGeom();
  EXPECT_NE(set, nullptr);
  return set;
}

}  // namespace

// Checks the counts GetMeshSize reports against the set a draw builds: the array sizes, that every
// index is in range and used, and the highest and lowest y.
TEST(ZProcShapes, VertexAndTriangleCounts) {
  struct Row {
    const char* what;
    Held<ZProceduralGeom> shape;
    uint32_t vertices, triangles;
    float top, bottom;  // the highest and lowest y
  };
  Held<ZSphereGeom> sphere2 = Make<ZSphereGeom>();
  sphere2->SetSubdivisionsHeight(2);
  Held<ZCylinderGeom> cylinder3x4 = Make<ZCylinderGeom>();
  cylinder3x4->SetSubdivisionsAxis(3.9f);  // truncated to 3
  cylinder3x4->SetSubdivisionsHeight(4);
  Held<ZCubeGeom> box211 = Make<ZCubeGeom>();
  box211->SetSubdivisionsWidth(2);
  // A general box has 2 x ((w + 1)((d + 1) + (h + 1)) + (d + 1)(h + 1)) vertices and 4 x (wh + d(w
  // + h)) triangles. For 3 x 2 x 4 that is 94 and 104.
  Held<ZCubeGeom> box324 = Make<ZCubeGeom>();
  box324->SetSubdivisionsWidth(3);
  box324->SetSubdivisionsHeight(2);
  box324->SetSubdivisionsDepth(4);
  Held<ZPlaneGeom> plane32 = Make<ZPlaneGeom>();
  plane32->SetSubdivisionsWidth(3);
  plane32->SetSubdivisionsHeight(2);
  Held<ZCylinderGeom> cylinderMax = Make<ZCylinderGeom>();
  cylinderMax->SetSubdivisionsAxis(32767);
  // Sphere: axis x (height - 1) + 2 vertices, twice axis x (height - 1) triangles, so 14 and 24 by
  // default. Cylinder: axis x (height + 1) + 2 vertices and 2 x axis x (height + 1) triangles, so
  // 18 and 32. Plane: (w + 1)(h + 1) vertices and 2wh triangles. At 32767 segments the cylinder
  // has 32767 x 2 + 2 = 65536 vertices, all that 16 bits can address.
  Row rows[] = {
      {"default sphere", AsGeom(Make<ZSphereGeom>()), 14, 24, 1, -1},
      {"sphere of two bands: the equator and two fans", AsGeom(sphere2), 6, 8, 1, -1},
      {"default cylinder, from +Height to -Height", AsGeom(Make<ZCylinderGeom>()), 18, 32, 2, -2},
      {"cylinder 3 x 4", AsGeom(cylinder3x4), 3 * 5 + 2, 2 * 3 * 5, 2, -2},
      {"default box, the fixed layout", AsGeom(Make<ZCubeGeom>()), 24, 12, 0.5f, -0.5f},
      {"box 2 x 1 x 1 by the general rule", AsGeom(box211), 32, 20, 0.5f, -0.5f},
      {"box 3 x 2 x 4", AsGeom(box324), 2 * (4 * 8 + 5 * 3), 4 * (6 + 4 * 5), 0.5f, -0.5f},
      {"default plane", AsGeom(Make<ZPlaneGeom>()), 4, 2, 0, 0},
      {"plane 3 x 2", AsGeom(plane32), 12, 12, 0, 0},
      {"cylinder of 65536 vertices", AsGeom(cylinderMax), 65536, 4 * 32767, 2, -2},
  };
  Held<TProcDrawAction> draw = MakeAction<TProcDrawAction>();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ZProceduralGeom::MeshSize size{};
    // The set built below must match the counts reported here, before anything is built.
    ASSERT_TRUE(row.shape->GetMeshSize(&size));
    EXPECT_EQ(size.vertices, row.vertices);
    EXPECT_EQ(size.triangles, row.triangles);
    ASSERT_EQ(draw->Dispatch(row.shape), S_OK);
    ZIndexedTriangleSet* set = row.shape->GetCachedGeom();
    ASSERT_NE(set, nullptr);
    const std::vector<ZVector3> p = Coords(set);
    ASSERT_EQ(p.size(), row.vertices);
    EXPECT_EQ(Normals(set).size(), row.vertices);
    EXPECT_EQ(TexCoords(set).size(), row.vertices);
    EXPECT_EQ(set->GetPrimitiveCount(), row.triangles);
    const std::vector<uint16_t> idx = Indices(set);
    ASSERT_EQ(idx.size(), 3u * row.triangles);
    EXPECT_LT(*std::max_element(idx.begin(), idx.end()), row.vertices);
    // Every vertex is used.
    std::vector<bool> used(row.vertices);
    for (uint16_t i : idx) used[i] = true;
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
    auto byY = [](const ZVector3& a, const ZVector3& b) { return a.y < b.y; };
    EXPECT_NEAR(std::max_element(p.begin(), p.end(), byY)->y, row.top, kNear);
    EXPECT_NEAR(std::min_element(p.begin(), p.end(), byY)->y, row.bottom, kNear);
  }
}

// The rings are evenly spaced in y: with four bands they sit at 0.5, 0 and -0.5, and the one at
// 0.5 has radius sqrt(1 - 0.25). Vertex 0 is the north pole, each ring starts on +X and turns
// towards +Z, and vertex 13 is the south pole.
TEST(ZProcShapes, DefaultSphereIsFourRingsOfFour) {
  Held<ZSphereGeom> sphere = Make<ZSphereGeom>();
  ZIndexedTriangleSet* set = Build(sphere);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->GetPrimitiveCount(), 24u);
  const std::vector<ZVector3> p = Coords(set);
  ASSERT_EQ(p.size(), 14u);
  const float r = std::sqrt(0.75f);
  EXPECT_VEC3(p[0], 0, 1, 0);
  EXPECT_VEC3(p[1], r, 0.5f, 0);  // ring 1 (h = 0.5), around the Y axis
  EXPECT_VEC3(p[2], 0, 0.5f, r);
  EXPECT_VEC3(p[3], -r, 0.5f, 0);
  EXPECT_VEC3(p[4], 0, 0.5f, -r);
  EXPECT_VEC3(p[5], 1, 0, 0);  // the equator
  EXPECT_VEC3(p[6], 0, 0, 1);
  // Vertex 12 = 1 + 2 x 4 + 3 is the last vertex of the third ring.
  EXPECT_VEC3(p[12], 0, -0.5f, -r);
  EXPECT_VEC3(p[13], 0, -1, 0);
  const std::vector<ZVector3> n = Normals(set);
  for (size_t i = 0; i < p.size(); ++i) EXPECT_VEC3(n[i], p[i].x, p[i].y, p[i].z);
  const std::vector<ZVector2> uv = TexCoords(set);
  EXPECT_EQ(uv[0].x, 0.0f);
  EXPECT_EQ(uv[0].y, 0.0f);
  // Here u = segment / 4 and v = ring / 4: vertex 6, segment 1 of ring 2, gives 0.25 and 0.5.
  EXPECT_EQ(uv[6].x, 0.25f);
  EXPECT_EQ(uv[6].y, 0.5f);
  EXPECT_EQ(uv[13].x, 0.0f);
  EXPECT_EQ(uv[13].y, 1.0f);
  // A fan triangle is (pole, a, b), and the last one wraps from 4 back to 1. A band quad with
  // upper vertices a and b is (a, a + 4, b + 4), then (b, b + 4, a): for example 1, 5, 6 and 2, 6,
  // 1.
  EXPECT_EQ(Indices(set), (std::vector<uint16_t>{
                              0,  1,  2, 0, 2,  3, 0, 3,  4,  0,  4,  1,   // north fan
                              1,  5,  6, 2, 6,  1, 2, 6,  7,  3,  7,  2,   // band 0
                              3,  7,  8, 4, 8,  3, 4, 8,  5,  1,  5,  4,   //
                              5,  9,  10, 6, 10, 5, 6, 10, 11, 7, 11, 6,   // band 1
                              7,  11, 12, 8, 12, 7, 8, 12, 9,  5, 9,  8,   //
                              13, 9,  10, 13, 10, 11, 13, 11, 12, 13, 12, 9}));  // south fan
}

TEST(ZProcShapes, SphereOfTwoBandsIsTwoFansAroundTheEquator) {
  Held<ZSphereGeom> sphere = Make<ZSphereGeom>();
  sphere->SetSubdivisionsHeight(2);
  // Radius 2 scales the positions, but the normals stay unit length.
  sphere->SetRadius(2);
  ZIndexedTriangleSet* set = Build(sphere);
  ASSERT_TRUE(set);
  const std::vector<ZVector3> p = Coords(set);
  ASSERT_EQ(p.size(), 6u);
  EXPECT_VEC3(p[0], 0, 2, 0);
  EXPECT_VEC3(p[1], 2, 0, 0);
  EXPECT_VEC3(p[2], 0, 0, 2);
  EXPECT_VEC3(p[5], 0, -2, 0);
  EXPECT_VEC3(Normals(set)[2], 0, 0, 1);
  EXPECT_EQ(set->GetPrimitiveCount(), 8u);
  EXPECT_EQ(Indices(set), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1,  //
                                                 5, 1, 2, 5, 2, 3, 5, 3, 4, 5, 4, 1}));
}

// Height is half the span, so the default of 2 reaches from +2 to -2. Vertex 0 is the top centre,
// 1 to 8 are the top rim, 9 to 16 the bottom rim, and 17 the bottom centre.
TEST(ZProcShapes, DefaultCylinderSpansTwiceItsHeight) {
  Held<ZCylinderGeom> cylinder = Make<ZCylinderGeom>();
  ZIndexedTriangleSet* set = Build(cylinder);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->GetPrimitiveCount(), 32u);
  const std::vector<ZVector3> p = Coords(set);
  ASSERT_EQ(p.size(), 18u);
  const float h = std::sqrt(0.5f);
  EXPECT_VEC3(p[0], 0, 2, 0);
  EXPECT_VEC3(p[1], 1, 2, 0);
  EXPECT_VEC3(p[2], h, 2, h);
  EXPECT_VEC3(p[3], 0, 2, 1);
  EXPECT_VEC3(p[9], 1, -2, 0);
  EXPECT_VEC3(p[12], -h, -2, h);
  EXPECT_VEC3(p[17], 0, -2, 0);
  // The rim carries the side normals.
  const std::vector<ZVector3> n = Normals(set);
  EXPECT_VEC3(n[0], 0, 1, 0);
  EXPECT_VEC3(n[3], 0, 0, 1);
  EXPECT_VEC3(n[9], 1, 0, 0);
  EXPECT_VEC3(n[17], 0, -1, 0);
  const std::vector<ZVector2> uv = TexCoords(set);
  // Vertex 12 is segment 3 of the bottom rim: u = 3 / 8 and v = 1.
  EXPECT_EQ(uv[12].x, 0.375f);
  EXPECT_EQ(uv[12].y, 1.0f);
  const std::vector<uint16_t> idx = Indices(set);
  ASSERT_EQ(idx.size(), 96u);
  // The top fan's 8 triangles come first, then 8 side quads and then the bottom fan. The last
  // quad, starting at index 66, wraps from rim vertex 8 back to 1.
  const std::vector<uint16_t> top(idx.begin(), idx.begin() + 6);
  const std::vector<uint16_t> side(idx.begin() + 24, idx.begin() + 30);
  const std::vector<uint16_t> lastSide(idx.begin() + 66, idx.begin() + 72);
  const std::vector<uint16_t> bottom(idx.end() - 6, idx.end());
  EXPECT_EQ(top, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(side, (std::vector<uint16_t>{1, 9, 10, 2, 10, 1}));
  EXPECT_EQ(lastSide, (std::vector<uint16_t>{8, 16, 9, 1, 9, 8}));
  EXPECT_EQ(bottom, (std::vector<uint16_t>{17, 15, 16, 17, 16, 9}));

  // More bands: rings evenly from +Height to -Height.
  Held<ZCylinderGeom> banded = Make<ZCylinderGeom>();
  banded->SetSubdivisionsAxis(3.9f);  // truncated to 3
  banded->SetSubdivisionsHeight(4);
  banded->SetHeight(1);
  ZIndexedTriangleSet* bandedSet = Build(banded);
  ASSERT_TRUE(bandedSet);
  const std::vector<ZVector3> q = Coords(bandedSet);
  ASSERT_EQ(q.size(), 3u * 5 + 2);
  // The five rings step by 2 x 1 / 4 = 0.5 from 1 down to -1; q[1 + 3i] is ring i's first vertex.
  for (uint32_t i = 0; i <= 4; ++i) EXPECT_NEAR(q[1 + 3 * i].y, 1 - 0.5f * i, kNear) << i;
}

// The width runs along x for Y and Z and along y for X. The height runs along z for X and Y and
// along y for Z.
TEST(ZProcShapes, PlaneFacesItsAxis) {
  const struct {
    uint32_t axis;
    ZVector3 corner;  // vertex 1: q = 1, r = 0
    ZVector3 normal;
    float facing;  // sign of the first triangle's right-hand normal along it
  } rows[] = {
      {kGeomAxisX, {0, 2, -1}, {1, 0, 0}, -1},
      {kGeomAxisY, {2, 0, -1}, {0, 1, 0}, 1},
      {kGeomAxisZ, {2, -1, 0}, {0, 0, 1}, -1},
      {7, {2, -1, 0}, {0, 0, 1}, -1},  // any other value is Z
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.axis);
    Held<ZPlaneGeom> plane = Make<ZPlaneGeom>();
    plane->SetAxis(static_cast<GeomAxis>(row.axis));
    plane->SetWidth(4);
    plane->SetHeight(2);
    ZIndexedTriangleSet* set = Build(plane);
    ASSERT_TRUE(set);
    const std::vector<ZVector3> p = Coords(set);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_VEC3(p[1], row.corner.x, row.corner.y, row.corner.z);
    EXPECT_VEC3(Normals(set)[2], row.normal.x, row.normal.y, row.normal.z);
    const std::vector<uint16_t> idx = Indices(set);
    // A single cell gives (a, b, b + 1, b + 1, a, a + 1) with a = 0 and b = 2, the start of the
    // next row.
    EXPECT_EQ(idx, (std::vector<uint16_t>{0, 2, 3, 3, 0, 1}));
    // The first triangle of a cell faces +Y, -X or -Z; the second the other
    // way.
    EXPECT_GT(row.facing * Dot(Facing(p, idx, 0), row.normal), 0);
    EXPECT_LT(row.facing * Dot(Facing(p, idx, 1), row.normal), 0);
  }

  Held<ZPlaneGeom> plane = Make<ZPlaneGeom>();
  ZIndexedTriangleSet* set = Build(plane);
  ASSERT_TRUE(set);
  const std::vector<ZVector3> p = Coords(set);
  EXPECT_VEC3(p[0], -0.5f, 0, -0.5f);
  EXPECT_VEC3(p[3], 0.5f, 0, 0.5f);
  EXPECT_EQ(set->GetPrimitiveCount(), 2u);
  const std::vector<ZVector2> uv = TexCoords(set);
  EXPECT_EQ(uv[2].x, 0.0f);
  EXPECT_EQ(uv[2].y, 1.0f);

  Held<ZPlaneGeom> grid = Make<ZPlaneGeom>();
  grid->SetSubdivisionsWidth(3);
  grid->SetSubdivisionsHeight(2);
  ZIndexedTriangleSet* gridSet = Build(grid);
  ASSERT_TRUE(gridSet);
  EXPECT_EQ(Coords(gridSet).size(), 12u);
  EXPECT_EQ(gridSet->GetPrimitiveCount(), 12u);
  // Cell (1, 2) is cell 5 of a grid with three cells per row, so its indices start at 5 x 6 = 30.
  // a = 1 x 4 + 2 = 6.
  const std::vector<uint16_t> idx = Indices(gridSet);
  // Row 1, column 2: a = 6, b = 10.
  EXPECT_EQ(std::vector<uint16_t>(idx.begin() + 30, idx.begin() + 36),
            (std::vector<uint16_t>{6, 10, 11, 11, 6, 7}));
}

// Each face has its own four corners. Corners are numbered with x in bit 0, z in bit 1 and y in
// bit 2, and order gives the corner each vertex copies.
TEST(ZProcShapes, DefaultBoxIsTheFixedBoxFacingInwards) {
  Held<ZCubeGeom> box = Make<ZCubeGeom>();
  box->SetWidth(2);
  box->SetHeight(4);
  box->SetDepth(6);
  ZIndexedTriangleSet* set = Build(box);
  ASSERT_TRUE(set);
  const std::vector<ZVector3> p = Coords(set);
  ASSERT_EQ(p.size(), 24u);
  EXPECT_EQ(set->GetPrimitiveCount(), 12u);
  // Groups of four: -Y, +Y, -Z, +Z, -X, +X.
  const ZVector3 corners[8] = {{-1, -2, -3}, {1, -2, -3}, {-1, -2, 3}, {1, -2, 3},
                               {-1, 2, -3},  {1, 2, -3},  {-1, 2, 3},  {1, 2, 3}};
  const int order[24] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 4, 5, 3, 2, 7, 6, 2, 0, 6, 4, 1, 3, 5, 7};
  const ZVector3 normals[6] = {{0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
  const std::vector<ZVector3> n = Normals(set);
  const std::vector<ZVector2> uv = TexCoords(set);
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
    const ZVector3& c = corners[order[i]];
    EXPECT_VEC3(p[i], c.x, c.y, c.z);
    EXPECT_VEC3(n[i], normals[i / 4].x, normals[i / 4].y, normals[i / 4].z);
    // The four (u, v) pairs repeat on every face: (0, 0), (1, 0), (0, 1), (1, 1).
    EXPECT_EQ(uv[i].x, float(i % 2));
    EXPECT_EQ(uv[i].y, float((i / 2) % 2));
  }
  const std::vector<uint16_t> idx = Indices(set);
  EXPECT_EQ(idx, (std::vector<uint16_t>{0,  2,  3,  3,  1,  0,  4,  5,  6,  6,  5,  7,
                                        8,  9,  11, 11, 10, 8,  12, 13, 15, 15, 14, 12,
                                        16, 17, 19, 19, 18, 16, 20, 21, 23, 23, 22, 20}));
  // Each right-hand normal points against the normal of its vertices, the opposite winding to the
  // subdivided box.
  for (size_t t = 0; t < 12; ++t) EXPECT_LT(Dot(Facing(p, idx, t), n[idx[3 * t]]), 0) << t;
}

TEST(ZProcShapes, SubdividedBoxLaysOutSixGridsFacingOutwards) {
  const struct {
    uint8_t sw, sh, sd;
    uint32_t vertices, triangles;
  } rows[] = {{2, 1, 1, 32, 20}, {1, 3, 2, 2 * (2 * 7 + 3 * 4), 4 * (3 + 2 * 4)},
              {3, 2, 4, 2 * (4 * 8 + 5 * 3), 4 * (6 + 4 * 5)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << int(row.sw) << "x" << int(row.sh) << "x" << int(row.sd));
    Held<ZCubeGeom> box = Make<ZCubeGeom>();
    box->SetSubdivisionsWidth(row.sw);
    box->SetSubdivisionsHeight(row.sh);
    box->SetSubdivisionsDepth(row.sd);
    box->SetWidth(2);
    box->SetHeight(4);
    box->SetDepth(6);
    ZIndexedTriangleSet* set = Build(box);
    ASSERT_TRUE(set);
    const std::vector<ZVector3> p = Coords(set);
    const std::vector<ZVector3> n = Normals(set);
    const std::vector<uint16_t> idx = Indices(set);
    ASSERT_EQ(p.size(), row.vertices);
    ASSERT_EQ(set->GetPrimitiveCount(), row.triangles);
    ASSERT_EQ(idx.size(), 3u * row.triangles);
    // Every vertex lies on the face its normal names; every triangle faces
    // along its vertices' normal.
    const float half[3] = {1, 2, 3};
    for (size_t i = 0; i < p.size(); ++i) {
      const float along = Dot(p[i], n[i]);
      const float extent = std::fabs(n[i].x) * half[0] + std::fabs(n[i].y) * half[1] +
                           std::fabs(n[i].z) * half[2];
      EXPECT_NEAR(along, extent, kNear) << "vertex " << i;
      EXPECT_LE(std::fabs(p[i].x), 1 + kNear);
      EXPECT_LE(std::fabs(p[i].y), 2 + kNear);
      EXPECT_LE(std::fabs(p[i].z), 3 + kNear);
    }
    for (size_t t = 0; t < row.triangles; ++t)
      EXPECT_GT(Dot(Facing(p, idx, t), n[idx[3 * t]]), 0) << "triangle " << t;
  }

  // 2 x 1 x 1 by hand: the top face first, its upper row first in a strip.
  Held<ZCubeGeom> box = Make<ZCubeGeom>();
  box->SetSubdivisionsWidth(2);
  ZIndexedTriangleSet* set = Build(box);
  ASSERT_TRUE(set);
  const std::vector<ZVector3> p = Coords(set);
  EXPECT_VEC3(p[0], -0.5f, 0.5f, -0.5f);
  EXPECT_VEC3(p[1], 0, 0.5f, -0.5f);
  EXPECT_VEC3(p[5], 0.5f, 0.5f, 0.5f);
  EXPECT_VEC3(p[6], -0.5f, -0.5f, -0.5f);  // the bottom face
  const std::vector<uint16_t> idx = Indices(set);
  // A top cell gives (a + 3, a + 4, a), then (a + 4, a + 1, a). The bottom face's first cell
  // instead gives (a, a + 1, a + 3), then (a + 1, a + 4, a + 3).
  EXPECT_EQ(std::vector<uint16_t>(idx.begin(), idx.begin() + 12),
            (std::vector<uint16_t>{3, 4, 0, 4, 1, 0, 4, 5, 1, 5, 2, 1}));
  EXPECT_EQ(std::vector<uint16_t>(idx.begin() + 12, idx.begin() + 18),
            (std::vector<uint16_t>{6, 7, 9, 7, 10, 9}));
}

// Bit 0 adds normals, bit 1 adds texture coordinates, and a colour function adds colours. 0xFFFC
// sets only other bits and adds nothing.
TEST(ZProcShapes, FlagsAndColorFuncChooseTheArrays) {
  ZuvPtr<IZColorEvaluator2D> colors;
  ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZColorInterpolator2D, IID_IZColorEvaluator2D,
                                          reinterpret_cast<void**>(&colors)),
            S_OK);
  const struct {
    uint16_t flags;
    bool colorFunc;
  } rows[] = {{0, false}, {0, true}, {1, false}, {2, false}, {3, true}, {0xFFFC, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "flags " << row.flags << " colours " << row.colorFunc);
    Held<ZPlaneGeom> plane = Make<ZPlaneGeom>();
    plane->SetFlags(row.flags);
    if (row.colorFunc) plane->SetColorFunc(colors);
    ZIndexedTriangleSet* set = Build(plane);
    ASSERT_TRUE(set);
    EXPECT_EQ(Coords(set).size(), 4u);
    EXPECT_EQ(Indices(set).size(), 6u);
    EXPECT_EQ(set->GetNormalSet() != nullptr, (row.flags & 1) != 0);
    EXPECT_EQ(set->GetTexCoordSet() != nullptr, (row.flags & 2) != 0);
    EXPECT_EQ(set->GetColorSet() != nullptr, row.colorFunc);
    EXPECT_EQ(set->GetWeightSet(), nullptr);
    EXPECT_EQ(set->GetFlags(), 0u);
    if (row.colorFunc) {
      const auto* c = static_cast<ZColor4ubSet*>(set->GetColorSet());
      ASSERT_EQ(c->m_Color.GetCount(), 4u);
      EXPECT_EQ(Bytes4(c->m_Color[3]), (std::vector<int>{255, 255, 255, 255}));
    }
  }
}

TEST(ZProcShapes, ColoursFollowTheTextureCoordinatesAndThePolesTakeTheFarCorner) {
  ZuvPtr<IZColorEvaluator2D> colors;
  ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZColorInterpolator2D, IID_IZColorEvaluator2D,
                                          reinterpret_cast<void**>(&colors)),
            S_OK);
  // Each corner gets its own colour, so the bytes show where each vertex was looked up.
  const ZColor4f red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), grey(0.5f, 0.5f, 0.5f, 1);
  colors->SetCornerColor(0, 0, &red);
  colors->SetCornerColor(1, 0, &green);
  colors->SetCornerColor(0, 1, &blue);
  colors->SetCornerColor(1, 1, &grey);

  Held<ZSphereGeom> sphere = Make<ZSphereGeom>();
  sphere->SetColorFunc(colors);
  ZIndexedTriangleSet* set = Build(sphere);
  ASSERT_TRUE(set);
  const auto* c = static_cast<ZColor4ubSet*>(set->GetColorSet());
  ASSERT_EQ(c->m_Color.GetCount(), 14u);
  EXPECT_EQ(Bytes4(c->m_Color[0]), (std::vector<int>{255, 0, 0, 255}));  // (0, 0)
  // The equator's first vertex, (0, 0.5): half blue, half red.
  EXPECT_EQ(Bytes4(c->m_Color[5]), (std::vector<int>{127, 0, 127, 255}));
  // The south pole sits at (0, 1) but takes its colour at (1, 1).
  EXPECT_EQ(TexCoords(set)[13].y, 1.0f);
  // 0.5 x 255 = 127.5, which truncates to 127.
  EXPECT_EQ(Bytes4(c->m_Color[13]), (std::vector<int>{127, 127, 127, 255}));

  Held<ZCylinderGeom> cylinder = Make<ZCylinderGeom>();
  cylinder->SetColorFunc(colors);
  // With Flags 0 there is no texture array, yet the colours still follow the shape's (u, v).
  cylinder->SetFlags(0);
  ZIndexedTriangleSet* cylinderSet = Build(cylinder);
  ASSERT_TRUE(cylinderSet);
  EXPECT_EQ(cylinderSet->GetTexCoordSet(), nullptr);
  const auto* cc = static_cast<ZColor4ubSet*>(cylinderSet->GetColorSet());
  EXPECT_EQ(Bytes4(cc->m_Color[0]), (std::vector<int>{255, 0, 0, 255}));
  // Vertex 9 is the first vertex of the bottom rim. Like the sphere's pole, the bottom centre
  // takes (1, 1).
  EXPECT_EQ(Bytes4(cc->m_Color[9]), (std::vector<int>{0, 0, 255, 255}));  // (0, 1)
  EXPECT_EQ(Bytes4(cc->m_Color[17]), (std::vector<int>{127, 127, 127, 255}));

  Held<ZCubeGeom> box = Make<ZCubeGeom>();
  box->SetColorFunc(colors);
  ZIndexedTriangleSet* boxSet = Build(box);
  ASSERT_TRUE(boxSet);
  const auto* bc = static_cast<ZColor4ubSet*>(boxSet->GetColorSet());
  // Vertex 21 has u = 21 mod 2 = 1 and v = 10 mod 2 = 0.
  EXPECT_EQ(Bytes4(bc->m_Color[21]), (std::vector<int>{0, 255, 0, 255}));  // (1, 0)
  EXPECT_EQ(Bytes4(bc->m_Color[22]), (std::vector<int>{0, 0, 255, 255}));  // (0, 1)
}

// This sphere has 255 x 254 + 2 = 64772 vertices, so its highest index, 64771, fits in 16 bits.
TEST(ZProcShapes, LargestSphereStaysWithinSixteenBitIndices) {
  Held<ZSphereGeom> sphere = Make<ZSphereGeom>();
  sphere->SetSubdivisionsAxis(255);
  sphere->SetSubdivisionsHeight(255);
  ZIndexedTriangleSet* set = Build(sphere);
  ASSERT_TRUE(set);
  const uint32_t vertices = 255 * 254 + 2;
  EXPECT_EQ(Coords(set).size(), vertices);
  EXPECT_EQ(set->GetPrimitiveCount(), 2u * 255 * 254);
  uint16_t highest = 0;
  for (uint16_t index : Indices(set)) highest = std::max(highest, index);
  EXPECT_EQ(highest, vertices - 1);
}

// 32768 segments would need 32768 x 2 + 2 = 65538 vertices. The 255 x 255 x 255 box would need 2 x
// (256 x 512 + 256 x 256) = 393216.
TEST(ZProcShapes, ShapesOutsideTheirLimitsBuildNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* what;
    Held<ZProceduralGeom> shape;
    const char* warning;
  };
  std::vector<Row> rows;
  auto sphere = [](uint8_t axis, uint8_t height) {
    Held<ZSphereGeom> s = Make<ZSphereGeom>();
    s->SetSubdivisionsAxis(axis);
    s->SetSubdivisionsHeight(height);
    return AsGeom(s);
  };
  auto cylinder = [](float axis, float height) {
    Held<ZCylinderGeom> c = Make<ZCylinderGeom>();
    c->SetSubdivisionsAxis(axis);
    c->SetSubdivisionsHeight(height);
    return AsGeom(c);
  };
  auto box = [](uint8_t w, uint8_t h, uint8_t d) {
    Held<ZCubeGeom> b = Make<ZCubeGeom>();
    b->SetSubdivisionsWidth(w);
    b->SetSubdivisionsHeight(h);
    b->SetSubdivisionsDepth(d);
    return AsGeom(b);
  };
  auto plane = [](uint8_t w, uint8_t h) {
    Held<ZPlaneGeom> p = Make<ZPlaneGeom>();
    p->SetSubdivisionsWidth(w);
    p->SetSubdivisionsHeight(h);
    return AsGeom(p);
  };
  rows.push_back({"sphere without segments", sphere(0, 4),
                  "ZSphereGeom (SubdivisionsAxis 0, SubdivisionsHeight 4, Radius 1.000000)"});
  rows.push_back({"sphere of one band", sphere(4, 1),
                  "ZSphereGeom (SubdivisionsAxis 4, SubdivisionsHeight 1, Radius 1.000000)"});
  rows.push_back({"cylinder of 0.5 segments", cylinder(0.5f, 1),
                  "ZCylinderGeom (Radius 1.000000, Height 2.000000, SubdivisionsAxis 0.500000, "
                  "SubdivisionsHeight 1.000000, Axis Y)"});
  // Floats print with six decimals, so these rows match only a fragment of the warning.
  rows.push_back({"cylinder of NaN segments", cylinder(nan, 1), "SubdivisionsAxis nan,"});
  rows.push_back({"cylinder of -3 bands", cylinder(8, -3), "SubdivisionsHeight -3.000000,"});
  rows.push_back({"cylinder of 1e10 segments", cylinder(1e10f, 1),
                  "SubdivisionsAxis 10000000000.000000,"});
  rows.push_back({"cylinder past 65536 vertices", cylinder(32768, 1),
                  "SubdivisionsAxis 32768.000000,"});
  rows.push_back({"box without depth cells", box(1, 1, 0),
                  "ZCubeGeom (Width 1.000000, Height 1.000000, Depth 1.000000, "
                  "SubdivisionsWidth 1, SubdivisionsHeight 1, SubdivisionsDepth 0)"});
  rows.push_back({"box past 65536 vertices", box(255, 255, 255), "SubdivisionsDepth 255)"});
  rows.push_back({"plane without width cells", plane(0, 1),
                  "ZPlaneGeom (Width 1.000000, Height 1.000000, SubdivisionsWidth 0, "
                  "SubdivisionsHeight 1, Axis Y)"});
  Held<TProcDrawAction> draw = MakeAction<TProcDrawAction>();
  draw->answer = E_FAIL;  // not reached
  ZuvPtr<IZBoundAction> bound = NewBoundAction();
  ASSERT_TRUE(bound);
  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    ZuvLogCapture log;
    Held<ZShape> shape = Make<ZShape>();
    shape->SetGeometry(row.shape);
    // The second pass shows that the warning is not repeated and that S_OK still comes back.
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(draw->Dispatch(row.shape), S_OK);
      EXPECT_EQ(bound->Apply(shape), S_OK);
      EXPECT_TRUE(bound->GetBoundSphere()->IsEmpty());
    }
    EXPECT_TRUE(draw->drawn.empty());
    EXPECT_EQ(row.shape->GetCachedGeom(), nullptr);
    // Said once per shape, with its class and fields, on the warning log.
    std::vector<std::string> warnings;
    for (const std::string& line : log.Lines())
      if (line.find("no geometry") != std::string::npos) warnings.push_back(line);
    ASSERT_EQ(warnings.size(), 1u) << log.Text();
    // rfind from position 0 matches only at the start of the line.
    EXPECT_EQ(warnings[0].rfind("! ZProc      | Z", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find(row.warning), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("): no geometry can be built from these fields; the shape draws "
                               "nothing"),
              std::string::npos)
        << warnings[0];
  }
}
