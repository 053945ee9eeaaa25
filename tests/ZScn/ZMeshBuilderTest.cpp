// The mesh builder: fan triangulation into triangle lists or triangle fans,
// vertex welding within the process-wide tolerances, the opaque and
// transparent groups, the standard vertex data and the options that keep
// normals and colours, weights, declared custom streams, damaged
// declarations, pools past the reach of 16-bit indices, and the build
// cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "IZuvmo.h"
#include "ZCustomTriangleSet.h"
#include "ZGeoSet.h"
#include "ZMeshBuilder.h"
#include "ZScnTestSupport.h"
#include "ZStreamSet.h"
#include "ZuvLogCapture.h"

namespace {

struct P {
  float x, y, z;
};

// Creates a builder through the registry; a failure is recorded and the result is then null, which
// callers check.
ZuvPtr<IZMeshBuilder> NewBuilder() {
  ZuvPtr<IZMeshBuilder> builder;
  EXPECT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZMeshBuilder, IID_IZMeshBuilder,
                                          reinterpret_cast<void**>(&builder)),
            S_OK);
  return builder;
}

// Attribute values set before this call apply to the polygon's vertices, which are fed in order.
void Polygon(IZMeshBuilder* builder, const std::vector<P>& points) {
  builder->BeginPolygon();
  for (const P& p : points) builder->Vertex(p.x, p.y, p.z);
  builder->EndPolygon();
}

// The regular n-gon of radius 1 in the XY plane.
std::vector<P> NGon(int n, float z = 0) {
  // Points at angle 2πi/n, starting at (1, 0, z) and going counter-clockwise; tests rebuild the
  // same points to compare coordinates exactly.
  std::vector<P> points;
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    points.push_back({float(std::cos(a)), float(std::sin(a)), z});
  }
  return points;
}

// Reads the 16-bit index list of either indexed kind; any other class yields an empty vector, so
// an unexpected kind shows up as an index mismatch.
std::vector<uint16_t> Indices(ZGeometry* geometry) {
  ZIndexSet* set = nullptr;
  if (geometry->GetClass()->IsKindOf(&ZIndexedGeoSet::c_class))
    set = static_cast<ZIndexedGeoSet*>(geometry)->GetIndexSet();
  else if (geometry->GetClass()->IsKindOf(&ZIndexedCustomTriangleSet::c_class))
    set = static_cast<ZIndexedCustomTriangleSet*>(geometry)->GetIndexSet();
  if (!set) return {};
  return std::vector<uint16_t>(set->m_Index.begin(), set->m_Index.end());
}

ZGeoSet* AsGeoSet(ZGeometry* geometry) {
  // The kind check only records a failure; the cast happens regardless.
  EXPECT_TRUE(geometry->GetClass()->IsKindOf(&ZGeoSet::c_class));
  return static_cast<ZGeoSet*>(geometry);
}

uint32_t CoordCount(ZGeometry* geometry) {
  // Treats the coordinate set as three-float positions; a missing set counts as 0.
  ZCoordSet* coords = AsGeoSet(geometry)->GetCoordSet();
  return coords ? static_cast<ZCoord3fSet*>(coords)->m_Coord.GetCount() : 0;
}

std::vector<uint16_t> FanLengths(ZGeometry* geometry) {
  // Requires the exact fan class, not a subclass, before reading one length per fan.
  EXPECT_EQ(geometry->GetClass(), &ZIndexedTriangleFanSet::c_class);
  auto* fans = static_cast<ZIndexedTriangleFanSet*>(geometry);
  return std::vector<uint16_t>(fans->m_FanLength.begin(), fans->m_FanLength.end());
}

uint32_t PrimitiveCount(ZGeometry* geometry) {
  // Custom triangle sets are checked first and count their own primitives; anything else is taken
  // as a GeoSet.
  if (geometry->GetClass()->IsKindOf(&ZCustomTriangleSet::c_class))
    return static_cast<ZCustomTriangleSet*>(geometry)->GetPrimitiveCount();
  return AsGeoSet(geometry)->GetPrimitiveCount();
}

// Restores the process-wide tolerances every test may change.
void RestoreTolerances(IZMeshBuilder* builder) {
  // These are the thresholds that WeldsVerticesWithinTheTolerances probes, restored so that a test
  // widening one does not leak into the next; all 32 custom tolerances go back to 0.
  builder->SetPositionTolerance(0.001f);
  builder->SetNormalTolerance(0.001f);
  builder->SetTexCoordTolerance(1.0f / 1024);
  builder->SetWeightTolerance(0.01f);
  builder->SetReservedTolerance(1.0f / 256);
  for (int i = 0; i < 32; ++i) builder->SetCustomTolerance(i, 0);
}

class ZMeshBuilderTest : public ::testing::Test {
 protected:
  // Reset leaves mode 0, in which Build makes nothing, so every test starts in mode 1.
  void SetUp() override {
    m_builder = NewBuilder();
    ASSERT_TRUE(m_builder);
    m_builder->Reset();
    m_builder->SetMode(1);
  }
  // Tolerances outlive the builder, so they are restored after each test, including one that fails
  // midway.
  void TearDown() override { RestoreTolerances(m_builder); }

  // Reads one output with its transparency flag; a null output is recorded as a failure and
  // returned as it is.
  ZGeometry* Output(int32_t index, bool* transparent = nullptr) {
    bool flag = false;
    ZGeometry* geometry = m_builder->GetOutput(index, &flag);
    if (transparent) *transparent = flag;
    EXPECT_NE(geometry, nullptr) << "output " << index;
    return geometry;
  }

  ZuvPtr<IZMeshBuilder> m_builder;
};

}  // namespace

TEST(ZMeshBuilder, StartsWithBuildFlagsThreeWhichResetKeeps) {
  ZuvPtr<IZMeshBuilder> builder = NewBuilder();
  ASSERT_TRUE(builder);
  EXPECT_STREQ(builder->GetClass()->GetClassName(), "ZMeshBuilder");
  // A fresh builder has build flags 0 and 1 set and option 0 enabled.
  EXPECT_TRUE(builder->IsBuildFlagSet(0));
  EXPECT_TRUE(builder->IsBuildFlagSet(1));
  EXPECT_FALSE(builder->IsBuildFlagSet(2));
  EXPECT_TRUE(builder->IsOptionEnabled(0));
  EXPECT_FALSE(builder->IsOptionEnabled(1));
  // Bit numbers count modulo 32.
  builder->EnableOption(33);
  EXPECT_TRUE(builder->IsOptionEnabled(1));
  builder->DisableOption(32);
  EXPECT_FALSE(builder->IsOptionEnabled(0));
  builder->ClearBuildFlag(1);
  builder->SetBuildFlag(36);
  // Reset keeps the build flags as changed (1 cleared, 4 set) but returns the options to their
  // starting values.
  builder->Reset();
  EXPECT_FALSE(builder->IsBuildFlagSet(1));
  EXPECT_TRUE(builder->IsBuildFlagSet(4));
  EXPECT_TRUE(builder->IsOptionEnabled(0));
  EXPECT_FALSE(builder->IsOptionEnabled(1));
  // Mode 0 builds nothing.
  Polygon(builder, NGon(3));
  // The polygon survives the refused Build, so after SetMode(1) the same triangle gives one
  // output.
  EXPECT_EQ(builder->Build(), 0);
  EXPECT_EQ(builder->GetOutputCount(), 0);
  builder->SetMode(1);
  EXPECT_EQ(builder->Build(), 1);
}

TEST_F(ZMeshBuilderTest, TriangulatesPolygonsFromTheirFirstVertex) {
  // Each row gives the polygon size, whether build flag 1 (fans) is set, and the expected class,
  // indices, fan lengths and primitive count.
  const struct {
    int vertices;
    bool fans;
    const ZuvClass* kind;  // null: no output
    std::vector<uint16_t> indices;
    std::vector<uint16_t> fanLengths;
    uint32_t primitives;
  } rows[] = {
      {2, false, nullptr, {}, {}, 0},
      {2, true, nullptr, {}, {}, 0},
      {3, true, &ZIndexedTriangleSet::c_class, {0, 1, 2}, {}, 1},
      {4, false, &ZIndexedTriangleSet::c_class, {0, 1, 2, 0, 2, 3}, {}, 2},
      {4, true, &ZIndexedTriangleFanSet::c_class, {0, 1, 2, 3}, {4}, 1},
      {5, false, &ZIndexedTriangleSet::c_class, {0, 1, 2, 0, 2, 3, 0, 3, 4}, {}, 3},
  };
  // Without fans, n corners become n-2 triangles fanned from vertex 0: for 5, (0,1,2), (0,2,3),
  // (0,3,4). With fans a triangle still goes to a triangle list, while a quad becomes one fan of
  // length 4. A two-vertex polygon is counted but yields no output.
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.vertices << " vertices, fans " << row.fans);
    m_builder->Reset();
    m_builder->SetMode(1);
    // Reset keeps build flags, so each row sets or clears flag 1 itself.
    if (!row.fans) m_builder->ClearBuildFlag(1);
    if (row.fans) m_builder->SetBuildFlag(1);
    Polygon(m_builder, NGon(row.vertices));
    EXPECT_EQ(m_builder->GetPolygonCount(), 1);
    ASSERT_EQ(m_builder->Build(), row.kind ? 1 : 0);
    if (!row.kind) continue;
    ZGeometry* geometry = Output(0);
    EXPECT_EQ(geometry->GetClass(), row.kind);
    EXPECT_EQ(Indices(geometry), row.indices);
    EXPECT_EQ(PrimitiveCount(geometry), row.primitives);
    // The n-gon corners lie far apart, so none weld and each keeps its place in the pool.
    EXPECT_EQ(CoordCount(geometry), uint32_t(row.vertices));
    if (row.kind == &ZIndexedTriangleFanSet::c_class) {
      EXPECT_EQ(FanLengths(geometry), row.fanLengths);
    }
    const auto* coords = static_cast<ZCoord3fSet*>(AsGeoSet(geometry)->GetCoordSet());
    std::vector<P> points = NGon(row.vertices);
    for (int i = 0; i < row.vertices; ++i) {
      EXPECT_EQ(coords->m_Coord[i].x, points[i].x);
      EXPECT_EQ(coords->m_Coord[i].y, points[i].y);
    }
  }
}

TEST_F(ZMeshBuilderTest, WeldsVerticesWithinTheTolerances) {
  using Change = std::function<void(IZMeshBuilder*, bool on)>;
  // Weight 39 of forty becomes the value.
  auto lastWeight = [](float value) -> Change {
    return [value](IZMeshBuilder* b, bool on) {
      // All forty weights are passed: zero except the last.
      float v[40] = {};
      v[39] = on ? value : 0.0f;
      b->SetWeights(v, 40);
    };
  };
  // Each row changes one attribute of the second triangle's first vertex A'. Texture rows use sets
  // 3 and 7, below the 8 that SetTexCoord refuses. Custom slot 31 keeps tolerance 0, where even
  // 1e-6 splits; slot 5 gets 0.01 of its own.
  const struct {
    const char* what;
    Change change;
    P offset;
    bool welded;
  } rows[] = {
      {"equal", nullptr, {0, 0, 0}, true},
      {"position within 0.001", nullptr, {0.0009f, 0, 0}, true},
      {"position beyond 0.001", nullptr, {0, 0.0011f, 0}, false},
      {"normal within 0.001",
       [](IZMeshBuilder* b, bool on) { b->SetNormal(0, 0, on ? 1.0009f : 1.0f); }, {}, true},
      {"normal beyond 0.001",
       [](IZMeshBuilder* b, bool on) { b->SetNormal(0, on ? 0.002f : 0.0f, 1.0f); }, {}, false},
      {"colour by the least step",
       [](IZMeshBuilder* b, bool on) { b->SetColor(1, on ? 0.9999999f : 1.0f, 1, 1); }, {},
       false},
      {"texture coordinates within 2^-10",
       [](IZMeshBuilder* b, bool on) { b->SetTexCoord(0.5f, on ? 0.5009f : 0.5f, 3); }, {}, true},
      {"texture coordinates beyond 2^-10",
       [](IZMeshBuilder* b, bool on) { b->SetTexCoord(on ? 0.5011f : 0.5f, 0.5f, 7); }, {},
       false},
      {"weight within 0.01", lastWeight(0.009f), {}, true},
      {"weight beyond 0.01", lastWeight(0.011f), {}, false},
      {"custom value, tolerance 0",
       [](IZMeshBuilder* b, bool on) { b->SetCustomFloat(on ? 1e-6f : 0.0f, 31); }, {}, false},
      {"custom value within its own tolerance",
       [](IZMeshBuilder* b, bool on) {
         b->SetCustomTolerance(5, 0.01f);
         b->SetCustomFloat(on ? 0.009f : 0.0f, 5);
       },
       {}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    m_builder->Reset();
    m_builder->SetMode(1);
    // Two triangles sharing the edge A-C; the second one's A is changed.
    if (row.change) row.change(m_builder, false);
    Polygon(m_builder, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    m_builder->BeginPolygon();
    if (row.change) row.change(m_builder, true);
    m_builder->Vertex(row.offset.x, row.offset.y, row.offset.z);
    if (row.change) row.change(m_builder, false);
    m_builder->Vertex(1, 1, 0);
    m_builder->Vertex(0, 1, 0);
    m_builder->EndPolygon();
    ASSERT_EQ(m_builder->Build(), 1);
    ZGeometry* geometry = Output(0);
    // Welded: A' is vertex 0 and D is new, giving 4 coords and 0,1,2,0,2,3. Split: A' is added as
    // 3, C is found again as 2 and D becomes 4, giving 5 coords and 0,1,2,3,2,4.
    if (row.welded) {
      EXPECT_EQ(CoordCount(geometry), 4u);
      EXPECT_EQ(Indices(geometry), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    } else {
      EXPECT_EQ(CoordCount(geometry), 5u);
      EXPECT_EQ(Indices(geometry), (std::vector<uint16_t>{0, 1, 2, 3, 2, 4}));
    }
    // Restored inside the loop as well, since the last row widens custom tolerance 5 for the whole
    // process.
    RestoreTolerances(m_builder);
  }
}

TEST_F(ZMeshBuilderTest, WeldsToTheFirstMatchingVertexAndKeepsDegenerateTriangles) {
  // B is too far from A to weld with it; C lies within reach of both and
  // takes A, the first; D reaches only B.
  Polygon(m_builder, {{0, 0, 0}, {0.0015f, 0, 0}, {0, 1, 0}});
  // Along x with tolerance 0.001: 0.0008 is 0.0008 from A and 0.0007 from B, and takes A (0).
  // 0.0014 is 0.0014 from A but only 0.0001 from B (1). (0,1,0) is found as 2.
  Polygon(m_builder, {{0.0008f, 0, 0}, {0.0014f, 0, 0}, {0, 1, 0}});
  // Three positions within reach of each other: one vertex, a triangle
  // that covers nothing, still counted.
  Polygon(m_builder, {{5, 5, 5}, {5.0005f, 5, 5}, {5, 5.0005f, 5}});
  // The three near-equal corners all resolve to new vertex 3, giving a degenerate 3,3,3 that still
  // counts: 3 primitives over 4 coords.
  ASSERT_EQ(m_builder->Build(), 1);
  ZGeometry* geometry = Output(0);
  EXPECT_EQ(Indices(geometry), (std::vector<uint16_t>{0, 1, 2, 0, 1, 2, 3, 3, 3}));
  EXPECT_EQ(CoordCount(geometry), 4u);
  EXPECT_EQ(PrimitiveCount(geometry), 3u);

  // The tolerances belong to the process: another builder widens them for
  // this one too.
  ZuvPtr<IZMeshBuilder> other = NewBuilder();
  // At 0.01 the 0.0015 offset lies within reach of the origin, so the second corner welds to index
  // 0.
  other->SetPositionTolerance(0.01f);
  m_builder->Reset();
  m_builder->SetMode(1);
  Polygon(m_builder, {{0, 0, 0}, {0.0015f, 0, 0}, {0, 1, 0}});
  ASSERT_EQ(m_builder->Build(), 1);
  EXPECT_EQ(Indices(Output(0)), (std::vector<uint16_t>{0, 0, 1}));
}

TEST_F(ZMeshBuilderTest, KeepsNormalsAndColoursOnlyWhenAsked) {
  const struct {
    bool normals, colors, fans;
  } rows[] = {{false, false, false}, {true, false, false}, {false, true, false},
              {true, true, false},   {false, false, true}, {true, true, true}};
  // Option 1 keeps normals and option 2 colours. Texture coordinates are kept in every row, and
  // with no weights given no weight set appears.
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "normals " << row.normals << " colours " << row.colors
                                    << " fans " << row.fans);
    m_builder->Reset();
    m_builder->SetMode(1);
    if (row.normals) m_builder->EnableOption(1);
    if (row.colors) m_builder->EnableOption(2);
    m_builder->BeginPolygon();
    // Normal and colour stay in force until changed: vertex 2 still carries normal (0,0,1) and the
    // colour set before vertex 1.
    m_builder->SetNormal(0, 0, 1);
    m_builder->SetColor(2, -1, 0.5f, 1);  // clamped to (1, 0, 0.5, 1)
    m_builder->SetTexCoord(0.25f, 0.75f, 0);
    m_builder->Vertex(0, 0, 0);
    m_builder->SetColor(0.2f, 0.4f, 0.6f, 1);
    m_builder->SetTexCoord(1, 0, 0);
    m_builder->Vertex(1, 0, 0);
    m_builder->Vertex(1, 1, 0);
    // Build flag 1 is set from the start, so the quad of the fans rows becomes a fan set, and its
    // colour pool holds 4 entries.
    if (row.fans) m_builder->Vertex(0, 1, 0);
    m_builder->EndPolygon();
    ASSERT_EQ(m_builder->Build(), 1);
    ZGeoSet* set = AsGeoSet(Output(0));
    ASSERT_NE(set->GetCoordSet(), nullptr);
    ASSERT_NE(set->GetTexCoordSet(), nullptr);
    EXPECT_EQ(set->GetWeightSet(), nullptr);
    const auto* uv = static_cast<ZTexCoord2fSet*>(set->GetTexCoordSet());
    EXPECT_EQ(uv->m_TexCoord[0].x, 0.25f);
    EXPECT_EQ(uv->m_TexCoord[0].y, 0.75f);
    EXPECT_EQ(uv->m_TexCoord[1].x, 1.0f);
    EXPECT_EQ(set->GetNormalSet() != nullptr, row.normals);
    EXPECT_EQ(set->GetColorSet() != nullptr, row.colors);
    if (row.normals) {
      const auto* normals = static_cast<ZNormal3fSet*>(set->GetNormalSet());
      EXPECT_EQ(normals->m_Normal[2].z, 1.0f);
    }
    if (row.colors) {
      const auto* colors = static_cast<ZColor4ubSet*>(set->GetColorSet());
      ASSERT_EQ(colors->m_Color.GetCount(), row.fans ? 4u : 3u);
      const ZColor4ub first = colors->m_Color[0], second = colors->m_Color[1];
      // 0.5 x 255 = 127.5, which truncates to 127.
      EXPECT_EQ((std::vector<int>{first.r, first.g, first.b, first.a}),
                (std::vector<int>{255, 0, 127, 255}));
      // 0.2, 0.4 and 0.6 times 255, truncated.
      EXPECT_EQ((std::vector<int>{second.r, second.g, second.b, second.a}),
                (std::vector<int>{51, 102, 153, 255}));
    }
  }
}

TEST_F(ZMeshBuilderTest, SplitsOpaqueAndTransparentPolygons) {
  // Flag 1 sends the quad and the pentagon to fan sets; the triangles go to lists.
  m_builder->SetBuildFlag(1);
  Polygon(m_builder, NGon(4, 0));  // opaque fan
  m_builder->BeginPolygon();       // transparent triangle: one vertex
  m_builder->Vertex(0, 0, 1);
  // One vertex with alpha below 1 makes the triangle transparent.
  m_builder->SetColor(1, 1, 1, 0.999f);
  m_builder->Vertex(1, 0, 1);
  m_builder->SetColor(1, 1, 1, 1);
  m_builder->Vertex(1, 1, 1);
  m_builder->EndPolygon();
  Polygon(m_builder, NGon(3, 2));  // opaque triangle
  // Set between polygons, alpha 0 applies to every vertex of the next polygon.
  m_builder->SetColor(1, 1, 1, 0);
  Polygon(m_builder, NGon(5, 3));  // transparent fan
  ASSERT_EQ(m_builder->Build(), 4);

  // Opaque list, opaque fans, transparent list, transparent fans.
  const struct {
    const ZuvClass* kind;
    bool transparent;
    uint32_t coords;
    std::vector<uint16_t> indices;
  } expected[] = {
      {&ZIndexedTriangleSet::c_class, false, 3, {0, 1, 2}},
      {&ZIndexedTriangleFanSet::c_class, false, 4, {0, 1, 2, 3}},
      // The pools are shared by both groups of a kind: the transparent
      // outputs carry the opaque vertices too, unreferenced.
      {&ZIndexedTriangleSet::c_class, true, 6, {3, 4, 5}},
      {&ZIndexedTriangleFanSet::c_class, true, 9, {4, 5, 6, 7, 8}},
  };
  // The list pool holds the opaque triangle at 0-2 and the transparent one at 3-5; the fan pool
  // holds the quad at 0-3 and the pentagon at 4-8.
  std::vector<ZGeometry*> seen;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Starts opposite to the expectation so that the check proves GetOutput writes the flag.
    bool transparent = !expected[i].transparent;
    ZGeometry* geometry = Output(i, &transparent);
    EXPECT_EQ(geometry->GetClass(), expected[i].kind);
    EXPECT_EQ(transparent, expected[i].transparent);
    EXPECT_EQ(CoordCount(geometry), expected[i].coords);
    EXPECT_EQ(Indices(geometry), expected[i].indices);
    for (ZGeometry* other : seen) EXPECT_NE(other, geometry);
    seen.push_back(geometry);
  }
  bool transparent = true;
  // Past the last output the result is null and the flag is set false; a negative index with no
  // flag pointer also gives null.
  EXPECT_EQ(m_builder->GetOutput(4, &transparent), nullptr);
  EXPECT_FALSE(transparent);
  EXPECT_EQ(m_builder->GetOutput(-1, nullptr), nullptr);
}

TEST_F(ZMeshBuilderTest, CarriesTheWeightCountWeightsOfEachVertex) {
  float many[129] = {};
  const float first[3] = {0.5f, 0.25f, 0.125f};
  // Three weights are stored now; the weight count of 2 set later keeps only the first two for
  // vertex 0.
  ASSERT_EQ(m_builder->SetWeights(first, 3), S_OK);
  for (float& v : many) v = 9;
  // 129 values exceed the 128 the builder takes; this call and the refused ones below (set 8,
  // custom slot 32, slot -1) change nothing.
  EXPECT_EQ(m_builder->SetWeights(many, 129), E_INVALIDARG);  // nothing changes
  EXPECT_EQ(m_builder->SetTexCoord(1, 1, 8), E_INVALIDARG);
  EXPECT_EQ(m_builder->SetCustomFloat(1, 32), E_INVALIDARG);
  EXPECT_EQ(m_builder->SetCustomTolerance(-1, 1), E_INVALIDARG);
  m_builder->SetWeightCount(2);
  m_builder->BeginPolygon();
  m_builder->Vertex(0, 0, 0);
  const float second[1] = {0.75f};
  // Replaces weight 0 only; weight 1 stays 0.25 for this vertex and the next.
  m_builder->SetWeights(second, 1);  // the others keep their values
  m_builder->Vertex(1, 0, 0);
  m_builder->Vertex(0, 1, 0);
  m_builder->EndPolygon();
  ASSERT_EQ(m_builder->Build(), 1);
  ZWeightSet* weights = AsGeoSet(Output(0))->GetWeightSet();
  ASSERT_NE(weights, nullptr);
  EXPECT_EQ(weights->GetWeightCount(), 2);
  // Two weights per vertex in vertex order: (0.5, 0.25), then (0.75, 0.25) twice.
  EXPECT_EQ(std::vector<float>(weights->m_Weight.begin(), weights->m_Weight.end()),
            (std::vector<float>{0.5f, 0.25f, 0.75f, 0.25f, 0.75f, 0.25f}));
}

namespace {

constexpr uint32_t FourCC(const char (&s)[5]) {
  // The first character goes in bits 24-31 and the fourth in bits 0-7.
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

template <class T>
std::vector<T> Items(const ZMField<T>& field) {
  // Copies a field's items into a vector for whole-value comparisons.
  return std::vector<T>(field.begin(), field.end());
}

}  // namespace

TEST_F(ZMeshBuilderTest, BuildsDeclaredStreamsFromTheCustomValues) {
  IZMeshBuilder* b = m_builder;
  // A system stream: a listed float from custom value 0, an unlisted byte
  // from custom value 1.
  b->DeclareStreamFourCC(FourCC("SYS0"));
  b->DeclareStreamFlags(kMeshStreamSystemFlag);
  b->MarkListedComponent();
  b->DeclareComponentFourCC(FourCC("VALU"));
  b->DeclareFloatComponent(0);
  b->DeclareByteComponent(1);
  b->EndStreamComponents();
  b->DeclareRotationMask(3);
  b->DeclareTranslationMask(1);
  // A vertex stream: a short from custom value 2 that is also the bounds
  // component, then a listed float from custom value 3.
  b->DeclareStreamFourCC(FourCC("VTX0"));
  b->DeclareStreamFlags(0);
  // Only the vertex stream declares an FVF; the system stream's flags word is followed directly by
  // its components.
  b->DeclareStreamFVF(0x112);
  b->MarkBoundsComponent();
  b->DeclareComponentFourCC(FourCC("BNDS"));
  b->DeclareShortComponent(2);
  b->MarkListedComponent();
  b->DeclareComponentFourCC(FourCC("FLT3"));
  b->DeclareFloatComponent(3);
  b->EndStreamComponents();
  b->DeclareRotationMask(0);
  b->DeclareTranslationMask(2);
  // Each stream is fourcc and flags, then each component: an optional marker (0xFFFF listed,
  // 0xFFFFF bounds) followed by its fourcc, and then slot and type (0 float, 1 byte, 2 short).
  // After them come the end word and the rotation and translation masks.
  const std::vector<uint32_t> words = {
      FourCC("SYS0"), 0x80000000u, 0xFFFF, FourCC("VALU"), 0, 0, 1, 1, 0x7FFFFFF, 3, 1,
      FourCC("VTX0"), 0, 0x112, 0xFFFFF, FourCC("BNDS"), 2, 2, 0xFFFF, FourCC("FLT3"), 3, 0,
      0x7FFFFFF, 0, 2};
  EXPECT_EQ(std::vector<uint32_t>(static_cast<ZMeshBuilder*>(b)->GetDeclaration(),
                                  static_cast<ZMeshBuilder*>(b)->GetDeclaration() +
                                      static_cast<ZMeshBuilder*>(b)->GetDeclarationCount()),
            words);

  b->SetWeightCount(1);
  const float weight[1] = {0.5f};
  b->SetWeights(weight, 1);
  const float values[3][4] = {{2.75f, 300.7f, 70000.9f, -0.5f},
                              {-1.0f, -1.5f, -2.9f, 8.0f},
                              {0.0f, 255.0f, 1.0f, 1e9f}};
  b->BeginPolygon();
  for (int v = 0; v < 3; ++v) {
    // Each vertex sets slots 0-3: slot 0 feeds the system float, 1 the system byte, 2 the vertex
    // short and 3 the vertex float.
    for (int i = 0; i < 4; ++i) b->SetCustomFloat(values[v][i], i);
    b->Vertex(float(v), float(v * v), 0);
  }
  b->EndPolygon();
  ASSERT_EQ(b->Build(), 1);
  ZGeometry* geometry = Output(0);
  // With a declaration the triangle list becomes a custom triangle set carrying the streams.
  ASSERT_EQ(geometry->GetClass(), &ZIndexedCustomTriangleSet::c_class);
  auto* set = static_cast<ZIndexedCustomTriangleSet*>(geometry);
  EXPECT_EQ(Indices(set), (std::vector<uint16_t>{0, 1, 2}));
  EXPECT_EQ(set->GetPrimitiveCount(), 1u);
  ZStreamSet* streams = set->GetStreamSet();
  ASSERT_NE(streams, nullptr);
  ASSERT_EQ(streams->m_SystemStreams.GetCount(), 1u);
  ASSERT_EQ(streams->m_VertexStreams.GetCount(), 1u);
  ASSERT_NE(streams->GetWeightSet(), nullptr);
  EXPECT_EQ(Items(streams->GetWeightSet()->m_Weight), (std::vector<float>{0.5f, 0.5f, 0.5f}));

  ZSystemStream* system = streams->m_SystemStreams[0];
  EXPECT_EQ(system->GetFourCC(), FourCC("SYS0"));
  EXPECT_EQ(system->GetFVF(), 0u);
  // Stride 5 is the 4-byte float plus the byte. Only the listed float is named, at offset 0, and
  // no bounds component gives the all-ones offset.
  EXPECT_EQ(system->GetStride(), 5);
  EXPECT_EQ(system->GetVertexCount(), 3u);
  EXPECT_EQ(system->GetBoundsComponentOffset(), 0xFFFFFFFFu);
  EXPECT_EQ(system->GetComponentRotationMask(), 3u);
  EXPECT_EQ(system->GetComponentTranslationMask(), 1u);
  EXPECT_EQ(Items(system->m_ComponentFourCC), (std::vector<uint32_t>{FourCC("VALU")}));
  EXPECT_EQ(Items(system->m_ComponentOffset), (std::vector<uint8_t>{0}));
  // Each vertex's record is 5 bytes: the float of slot 0, then the byte of slot 1.
  std::vector<uint8_t> expectedSystem;
  for (int v = 0; v < 3; ++v) {
    uint8_t bytes[4];
    std::memcpy(bytes, &values[v][0], 4);
    expectedSystem.insert(expectedSystem.end(), bytes, bytes + 4);
  }
  // 300 keeps its low byte (44); -1.5 truncates to -1 (0xFF); 255 stays.
  expectedSystem.insert(expectedSystem.begin() + 4, 44);
  expectedSystem.insert(expectedSystem.begin() + 9, 0xFF);
  expectedSystem.push_back(255);
  EXPECT_EQ(Items(system->m_Data), expectedSystem);

  ZVertexStream* vertex = streams->m_VertexStreams[0];
  EXPECT_EQ(vertex->GetFourCC(), FourCC("VTX0"));
  EXPECT_EQ(vertex->GetFVF(), 0x112u);
  // Stride 6: the 2-byte short at offset 0, also the bounds component, then the float at offset 2;
  // both are named.
  EXPECT_EQ(vertex->GetStride(), 6);
  EXPECT_EQ(vertex->GetBoundsComponentOffset(), 0u);
  EXPECT_EQ(vertex->GetComponentTranslationMask(), 2u);
  EXPECT_EQ(Items(vertex->m_ComponentFourCC),
            (std::vector<uint32_t>{FourCC("BNDS"), FourCC("FLT3")}));
  EXPECT_EQ(Items(vertex->m_ComponentOffset), (std::vector<uint8_t>{0, 2}));
  const std::vector<uint8_t> data = Items(vertex->m_Data);
  ASSERT_EQ(data.size(), 18u);
  // 70000 keeps its low 16 bits (4464); -2.9 truncates to -2.
  EXPECT_EQ(data[0] | (data[1] << 8), 4464);
  EXPECT_EQ(data[6] | (data[7] << 8), 0xFFFE);
  EXPECT_EQ(data[12] | (data[13] << 8), 1);
  float f = 0;
  std::memcpy(&f, &data[14], 4);
  EXPECT_EQ(f, 1e9f);

  // Fans keep the standard vertex data with a declaration.
  b->SetBuildFlag(1);
  Polygon(b, NGon(4, 1));
  ASSERT_EQ(b->Build(), 2);
  EXPECT_EQ(Output(1)->GetClass(), &ZIndexedTriangleFanSet::c_class);
  EXPECT_NE(AsGeoSet(Output(1))->GetCoordSet(), nullptr);
}

TEST_F(ZMeshBuilderTest, DamagedDeclarationsBuildTheStreamsBeforeTheDamage) {
  // A well-formed system stream: flags, float from slot 0, end word, masks 0 and 0; each damaged
  // row is appended after it.
  const uint32_t good[] = {FourCC("GOOD"), 0x80000000u, 0, 0, 0x7FFFFFF, 0, 0};
  const struct {
    const char* what;
    std::vector<uint32_t> damaged;
  } rows[] = {
      {"unknown component type", {FourCC("BAD0"), 0x80000000u, 1, 3, 0x7FFFFFF, 0, 0}},
      {"custom value past 31", {FourCC("BAD1"), 0x80000000u, 40, 0, 0x7FFFFFF, 0, 0}},
      {"no end word", {FourCC("BAD2"), 0x80000000u, 1, 0}},
      {"no masks", {FourCC("BAD3"), 0x80000000u, 1, 0, 0x7FFFFFF, 0}},
      {"listed component cut short", {FourCC("BAD4"), 0x80000000u, 0xFFFF, 7}},
      {"vertex stream without its FVF", {FourCC("BAD5"), 0}},
      {"stream without flags", {FourCC("BAD6")}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    m_builder->Reset();
    m_builder->SetMode(1);
    // DeclareStreamFourCC appends its word as given, so it can feed any raw sequence.
    for (uint32_t word : good) m_builder->DeclareStreamFourCC(word);
    for (uint32_t word : row.damaged) m_builder->DeclareStreamFourCC(word);
    Polygon(m_builder, NGon(3));
    ZuvLogCapture log;
    ASSERT_EQ(m_builder->Build(), 1);
    // Build still gives one output and logs the damage, keeping GOOD and dropping the damaged
    // stream; BAD5 would have been the only vertex stream.
    EXPECT_NE(log.Text().find("stream declaration is damaged"), std::string::npos);
    auto* set = static_cast<ZIndexedCustomTriangleSet*>(Output(0));
    ASSERT_EQ(set->GetClass(), &ZIndexedCustomTriangleSet::c_class);
    ASSERT_EQ(set->GetStreamSet()->m_SystemStreams.GetCount(), 1u);
    EXPECT_EQ(set->GetStreamSet()->m_SystemStreams[0]->GetFourCC(), FourCC("GOOD"));
    EXPECT_EQ(set->GetStreamSet()->m_VertexStreams.GetCount(), 0u);
  }

  // The declaration holds 128 words; the rest is refused.
  m_builder->ClearStreamDeclaration();
  // Each declare call adds one word: the first 128 succeed, and later calls of any kind return
  // E_FAIL with the count left at 128.
  for (int i = 0; i < 128; ++i) EXPECT_EQ(m_builder->DeclareRotationMask(0), S_OK);
  EXPECT_EQ(m_builder->DeclareRotationMask(0), E_FAIL);
  EXPECT_EQ(m_builder->DeclareFloatComponent(0), E_FAIL);
  EXPECT_EQ(static_cast<ZMeshBuilder*>(m_builder.Get())->GetDeclarationCount(), 128u);
}

TEST_F(ZMeshBuilderTest, WeldsALargeGridIntoOnePool) {
  const int n = 100;
  // Lists only, so each quad becomes triangles (0,1,2) and (0,2,3) over its corners.
  m_builder->ClearBuildFlag(1);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      Polygon(m_builder, {{float(x), float(y), 0},
                          {float(x + 1), float(y), 0},
                          {float(x + 1), float(y + 1), 0},
                          {float(x), float(y + 1), 0}});
  ASSERT_EQ(m_builder->Build(), 1);
  ZGeometry* geometry = Output(0);
  // Shared corners weld: 101 x 101 = 10201 coords for 20000 triangles and 60000 indices.
  EXPECT_EQ(CoordCount(geometry), uint32_t((n + 1) * (n + 1)));
  EXPECT_EQ(PrimitiveCount(geometry), uint32_t(2 * n * n));
  const std::vector<uint16_t> indices = Indices(geometry);
  ASSERT_EQ(indices.size(), size_t(6 * n * n));
  // The last quad: its corners are found again, not added.
  const auto* coords = static_cast<ZCoord3fSet*>(AsGeoSet(geometry)->GetCoordSet());
  // Of the last six indices a,b,c,a,c,d, the fourth from the end is c, the quad's third corner
  // (100, 100).
  const ZVector3& corner = coords->m_Coord[indices[indices.size() - 4]];
  EXPECT_EQ(corner.x, float(n));
  EXPECT_EQ(corner.y, float(n));
}

// More vertices than 16-bit indices can name: the output in progress is
// emitted when the pool is full and the group goes on in a new output, so
// that no index wraps.
TEST_F(ZMeshBuilderTest, StartsANewOutputWhenThePoolIsFull) {
  for (bool fans : {false, true}) {
    SCOPED_TRACE(fans ? "fans" : "triangle lists");
    m_builder->Reset();
    m_builder->SetMode(1);
    if (fans) m_builder->SetBuildFlag(1);
    const int corners = fans ? 4 : 3;
    // No corners weld. With triangles, 21846 polygons give 65538 vertices; 21845 fill 65535 and
    // the last would pass 65536. With quads, 16384 of 16385 fill exactly 65536 and the last starts
    // output 1.
    const int polygons = 65536 / corners + 1;
    for (int i = 0; i < polygons; ++i) {
      m_builder->BeginPolygon();
      for (int k = 0; k < corners; ++k) m_builder->Vertex(float(i), float(k), 0);
      m_builder->EndPolygon();
    }
    ASSERT_EQ(m_builder->Build(), 2);
    uint32_t primitives = 0;
    for (int o = 0; o < 2; ++o) {
      ZGeometry* geometry = Output(o);
      const uint32_t coords = CoordCount(geometry);
      EXPECT_LE(coords, 65536u);
      // Every index must name a vertex of its own output.
      for (uint16_t index : Indices(geometry)) ASSERT_LT(index, coords);
      // Each fan length stands for one polygon, and so does each triangle of a list.
      primitives += fans ? uint32_t(FanLengths(geometry).size()) : PrimitiveCount(geometry);
    }
    EXPECT_EQ(primitives, uint32_t(polygons));
    // The last polygon starts the second output afresh.
    EXPECT_EQ(CoordCount(Output(1)), uint32_t(corners));
    const auto* coords = static_cast<ZCoord3fSet*>(AsGeoSet(Output(1))->GetCoordSet());
    EXPECT_EQ(coords->m_Coord[0].x, float(polygons - 1));
  }
}

TEST_F(ZMeshBuilderTest, RunsOneCycleBetweenResets) {
  // Vertices outside a primitive are ignored; auxiliaries are counted only.
  m_builder->Vertex(9, 9, 9);
  // Auxiliary vertices are counted as one auxiliary and never reach an output, so Build still
  // returns 0.
  m_builder->BeginAuxiliary();
  m_builder->Vertex(0, 0, 0);
  m_builder->Vertex(1, 0, 0);
  m_builder->Vertex(0, 1, 0);
  m_builder->EndAuxiliary();
  EXPECT_EQ(m_builder->GetAuxiliaryCount(), 1);
  EXPECT_EQ(m_builder->GetPolygonCount(), 0);
  EXPECT_EQ(m_builder->Build(), 0);

  m_builder->BeginPolygon();
  m_builder->Vertex(0, 0, 0);
  m_builder->EmitVertex();  // the same vertex again
  m_builder->Vertex(1, 0, 0);
  m_builder->EndPolygon();
  EXPECT_EQ(m_builder->GetPolygonCount(), 1);
  ASSERT_EQ(m_builder->Build(), 1);
  Held<ZGeometry> kept(Output(0));
  // The repeated vertex welds to itself, giving the degenerate triangle 0,0,1.
  EXPECT_EQ(Indices(kept), (std::vector<uint16_t>{0, 0, 1}));
  EXPECT_EQ(kept->GetRefCount(), 3);  // the test, the output, the builder's own

  // A second Build gives the same primitives once more, in a new object.
  ASSERT_EQ(m_builder->Build(), 1);
  EXPECT_NE(Output(0), kept.Get());
  EXPECT_EQ(Indices(Output(0)), (std::vector<uint16_t>{0, 0, 1}));
  EXPECT_EQ(PrimitiveCount(Output(0)), 1u);
  EXPECT_EQ(kept->GetRefCount(), 2);

  m_builder->Reset();
  EXPECT_EQ(m_builder->GetOutputCount(), 0);
  EXPECT_EQ(m_builder->GetPolygonCount(), 0);
  EXPECT_EQ(m_builder->GetAuxiliaryCount(), 0);
  EXPECT_EQ(kept->GetRefCount(), 1);
  EXPECT_EQ(Indices(kept), (std::vector<uint16_t>{0, 0, 1}));
  EXPECT_EQ(m_builder->Build(), 0);  // Reset also set the mode back to 0
}
