// The meshes the graphical resource manager builds in code: the divider
// and its heights, the screen filter quad, and the three-layer water with
// its heights, dimensions and gradient. Vertex data is read back through
// the geometry helper of the render-services double, as the manager wrote
// it.
#include <gtest/gtest.h>

#include <vector>

#include "GraphicalResourceFixture.h"
#include "ZAttribute.h"
#include "ZBinSelector.h"
#include "ZCustomShader.h"
#include "ZCustomTriangleSet.h"
#include "ZSimpleShader.h"
#include "app/VertexComponent.h"
#include "tasks/GameDataStore.h"

namespace grmtest {
namespace {

// FourCC that the divider's texture map and the gradient's first stage must carry, compared as a
// whole 32-bit word.
constexpr uint32_t kDiffuse = 0x44494646;  // 'DIFF'

// Fixture for the built-in meshes: SetUp writes the two bitmaps, points the global data store at a
// local one and starts the manager, and TearDown checks that no vertex or index lock was left open
// before restoring the previous store.
class MeshTest : public GraphicalResourceTest {
 protected:
  void SetUp() override {
    // Both bitmaps are written before Start(), so they exist when the manager builds its
    // resources.
    folder.WriteTga("ZEF/w_temper.tga", 4, 64, 0xFF204080);
    folder.WriteTga("ZEF/divider.tga", 16, 128, 0xFF808080);
    // The previous store is kept so TearDown can put it back and later tests see the global as it
    // was.
    previousStore = g_GameDataStore;
    g_GameDataStore = &store;
    // ASSERT here ends the test at once if the manager fails to start, so no test body runs on a
    // half-built manager.
    ASSERT_TRUE(Start());
  }
  void TearDown() override {
    // Every lock taken while reading or writing vertex or index data must have been released by
    // the end of the test, whether the reader or the manager took it.
    EXPECT_EQ(render.geometry->OpenLocks(), 0);
    g_GameDataStore = previousStore;
  }

  // The divider's record graph is the shape itself, with no group or selector above it.
  ZShape* DividerShape() { return static_cast<ZShape*>(RecordOf(kDivider).graph.Get()); }
  // Layer 0 to 2 of a water resource.
  ZShape* Layer(uint32_t water, int layer) {
    // A water record is a group whose three children are bin selectors, each chaining one layer's
    // shape; layer must be 0, 1 or 2.
    auto* group = static_cast<ZGroup*>(RecordOf(water).graph.Get());
    auto* selector =
        static_cast<ZBinSelector*>(reinterpret_cast<ZContainer*>(group->m_Children[layer]));
    return static_cast<ZShape*>(selector->GetChain());
  }
  // The y (scene units) of the vertices, in order.
  std::vector<float> Heights(ZShape* shape) {
    // Component 1 of each position is y, in scene units, so the heights come back already
    // multiplied by 0.1.
    VertexComponent positions(render.geometry, shape, kComponentPositions);
    std::vector<float> y;
    for (uint32_t vertex = 0; vertex < positions.VertexCount(); ++vertex)
      y.push_back(positions.Get(vertex, 1));
    return y;
  }
  // GetIndices hands out a pointer into the geometry's index data, which is copied out; on failure
  // the expectation records it and, with count still 0, an empty vector is returned.
  std::vector<uint16_t> Indices(ZShape* shape) {
    uint16_t* indices = nullptr;
    uint32_t count = 0;
    EXPECT_EQ(render.geometry->GetIndices(shape, &indices, &count), S_OK);
    return std::vector<uint16_t>(indices, indices + count);
  }

  // The store the manager writes to during the test, such as the front water depth read in the
  // water test.
  GameDataStore store;
  GameDataStore* previousStore = nullptr;
};

// --- The divider ------------------------------------------------------------------------

TEST_F(MeshTest, TheDividerIsSixQuadsWithTheirTexturePlaces) {
  // Checks the built divider shape: indices, shader, material, texture and the fixed parts of its
  // 24 vertices.
  ZShape* shape = DividerShape();
  ASSERT_TRUE(IsA<ZShape>(shape));
  EXPECT_EQ(std::string(shape->GetName()), "Divider Mesh");
  auto* set = static_cast<ZIndexedCustomTriangleSet*>(shape->GetGeometry());
  ASSERT_TRUE(IsA<ZIndexedCustomTriangleSet>(set));
  // Twelve triangles, two for each of the six quads.
  EXPECT_EQ(set->GetPrimitiveCount(), 12u);
  std::vector<uint16_t> expected;
  for (uint16_t q = 0; q < 6; ++q)
    for (uint16_t k : {0, 1, 2, 2, 1, 3}) expected.push_back(static_cast<uint16_t>(4 * q + k));
  EXPECT_EQ(Indices(shape), expected);

  auto* shader = static_cast<ZCustomShader*>(shape->GetShader());
  ASSERT_TRUE(IsA<ZCustomShader>(shader));
  EXPECT_EQ(std::string(shader->GetName()), "C_UNOZ_created");
  ASSERT_GE(shader->m_Attributes.GetCount(), 1u);
  auto* material = static_cast<ZMaterial*>(shader->m_Attributes[0]);
  ASSERT_TRUE(IsA<ZMaterial>(material));
  EXPECT_EQ(material->GetEmissive().r, 0.75f);
  EXPECT_EQ(material->GetPower(), 20.0f);
  // The divider's material must carry the shared flag.
  EXPECT_NE(material->GetFlags() & kContainerFlagShared, 0);
  ASSERT_EQ(shader->m_TextureStages.GetCount(), 1u);
  auto* map = static_cast<ZOglTextureMap*>(shader->m_TextureStages[0]);
  ASSERT_TRUE(IsA<ZOglTextureMap>(map));
  EXPECT_EQ(map->GetFourCC(), kDiffuse);
  EXPECT_EQ(map->GetBlend(), kOglBlendDecal);
  EXPECT_EQ(map->GetAddressModeS(), kAddressModeClamp);
  EXPECT_NE(map->GetTexture(), nullptr);

  VertexComponent positions(render.geometry, shape, kComponentPositions);
  VertexComponent texCoords(render.geometry, shape, kComponentTexCoords);
  // 24 vertices: three floats of position and two of texture coordinate each.
  ASSERT_TRUE(positions.Holds(24, 3) && texCoords.Holds(24, 2));
  for (uint32_t v = 0; v < 24; ++v) {
    SCOPED_TRACE(v);
    // Even vertices sit at x 0.8 and odd ones at -0.8; quads 1 and 4 (vertices 4-7 and 16-19) are
    // the stretching bars and use u 0.5/0.01 instead of the caps' 1.0/0.5, so vertex 5 expects u
    // 0.01.
    const bool even = v % 2 == 0, stretch = v / 4 == 1 || v / 4 == 4;
    EXPECT_EQ(positions.Get(v, 0), even ? 0.8f : -0.8f);
    EXPECT_EQ(positions.Get(v, 2), 0.0f);
    EXPECT_EQ(texCoords.Get(v, 0), stretch ? (even ? 0.5f : 0.01f) : (even ? 1.0f : 0.5f));
  }
  // The caps' v: top cap 0 to 0.140625, bottom cap 0.859375 to 1.
  const float capV[24] = {0, 0, 0.140625f, 0.140625f, 0, 0, 0, 0, 0.859375f, 0.859375f, 1, 1,
                          0, 0, 0.140625f, 0.140625f, 0, 0, 0, 0, 0.859375f, 0.859375f, 1, 1};
  // Only the cap vertices have fixed v; the bars' v depends on the positions and is checked in the
  // next test.
  for (uint32_t v : {0u, 1u, 2u, 3u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 20u, 21u, 22u, 23u})
    EXPECT_EQ(texCoords.Get(v, 1), capV[v]) << v;
}

// SetDividerPositions sets all 24 heights from four edges and gives each bar a v that tiles the
// texture along its length.
TEST_F(MeshTest, DividerPositionsSetTheHeightsAndTheStretchesV) {
  const int32_t divider = Create(kDivider);
  struct Case {
    const char* label;
    float p1, p2, p3, p4;
    float upperV, lowerV;  // vertices 4, 5 and 18, 19
  };
  // Caps are 9 high, the texture repeats every 96.
  const Case cases[] = {
      {"open", 150, 40, -20, -150, (141.0f - 49.0f) / 96, (-141.0f + 29.0f) / 96},
      {"no gap", 150, 10, 10, -150, (141.0f - 19.0f) / 96, (-141.0f - 1.0f) / 96},
      {"short upper bar", 150, 140, -20, -150, -8.0f / 96, -112.0f / 96},
      {"short lower bar", 150, 40, -140, -150, 92.0f / 96, 8.0f / 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(manager->SetDividerPositions(divider, c.p1, c.p2, c.p3, c.p4));
    // One height per vertex pair (index v/2): cap from p1 to p1-9, bar down to p2+9, cap to p2,
    // then the same for p3 and p4; for "open", vertices 4 and 5 sit at 141, so y 14.1.
    const float edge[12] = {c.p1, c.p1 - 9, c.p1 - 9, c.p2 + 9, c.p2 + 9, c.p2,
                            c.p3, c.p3 - 9, c.p3 - 9, c.p4 + 9, c.p4 + 9, c.p4};
    const std::vector<float> y = Heights(DividerShape());
    ASSERT_EQ(y.size(), 24u);
    for (uint32_t v = 0; v < 24; ++v) EXPECT_NEAR(y[v], edge[v / 2] * 0.1f, 1e-5f) << v;
    VertexComponent texCoords(render.geometry, DividerShape(), kComponentTexCoords);
    // The upper bar's v is its length over 96: open gives (141 - 49) / 96; with p2 = 140 the caps
    // overlap and v goes negative, -8/96, without being clamped.
    for (uint32_t v : {4u, 5u}) EXPECT_NEAR(texCoords.Get(v, 1), c.upperV, 1e-6f);
    for (uint32_t v : {6u, 7u, 16u, 17u}) EXPECT_EQ(texCoords.Get(v, 1), 0.0f);
    // The lower bar's v runs from 0 at vertices 16 and 17 to (p4 + 9) - (p3 - 9) over 96 at 18 and
    // 19, for open (-141 + 29) / 96.
    for (uint32_t v : {18u, 19u}) EXPECT_NEAR(texCoords.Get(v, 1), c.lowerV, 1e-6f);
  }
  // Another kind of instance: false without a line.
  ZuvLogCapture log;
  // A node instance is not a divider, so the call answers false without logging a failure line.
  EXPECT_FALSE(manager->SetDividerPositions(Create(kNode), 1, 2, 3, 4));
  EXPECT_TRUE(FailureLines(log).empty());
}

// --- Screen filters ---------------------------------------------------------------------

TEST_F(MeshTest, AScreenFilterIsATransparentQuadInBinTwentyNine) {
  // The filter's record graph is the bin selector, which chains the quad shape.
  const auto* selector = static_cast<ZBinSelector*>(RecordOf(kFilter).graph.Get());
  ASSERT_TRUE(IsA<ZBinSelector>(selector));
  EXPECT_EQ(selector->GetOpaqueBin(), 29);
  EXPECT_EQ(selector->GetTransparentBin(), 29);
  auto* shape = static_cast<ZShape*>(selector->GetChain());
  ASSERT_TRUE(IsA<ZShape>(shape));
  EXPECT_EQ(std::string(shape->GetName()), "Screen Filter Shape");
  EXPECT_EQ(std::string(shape->GetShader()->GetName()), "C_FILTER_created");
  auto* strips = static_cast<ZIndexedCustomTriangleStripSet*>(shape->GetGeometry());
  ASSERT_TRUE(IsA<ZIndexedCustomTriangleStripSet>(strips));
  // One strip of four indices, 0 to 3, draws the two triangles of the quad.
  EXPECT_EQ(strips->GetPrimitiveCount(), 1u);
  ASSERT_EQ(strips->m_StripLength.GetCount(), 1u);
  EXPECT_EQ(strips->m_StripLength[0], 4);
  EXPECT_EQ(Indices(shape), (std::vector<uint16_t>{0, 1, 2, 3}));
  const auto* material =
      static_cast<ZMaterial*>(static_cast<ZCustomShader*>(shape->GetShader())->m_Attributes[0]);
  // Diffuse alpha 0 with full red emissive.
  EXPECT_EQ(material->GetDiffuse().a, 0.0f);
  EXPECT_EQ(material->GetEmissive().r, 1.0f);

  VertexComponent positions(render.geometry, shape, kComponentPositions);
  VertexComponent colours(render.geometry, shape, kComponentColours);
  // The corners are written unscaled, x ±32 and y ±24 at z 20, in strip order: top left, top
  // right, bottom left, bottom right.
  const ZVector3 corners[4] = {{-32, 24, 20}, {32, 24, 20}, {-32, -24, 20}, {32, -24, 20}};
  for (uint32_t v = 0; v < 4; ++v) {
    EXPECT_EQ(ZVector3(positions.Get(v, 0), positions.Get(v, 1), positions.Get(v, 2)), corners[v]);
    EXPECT_EQ(colours.GetWord(v, 0), 0u);  // transparent black
  }
}

// --- Water ------------------------------------------------------------------------------

TEST_F(MeshTest, EachWaterHasThreeLayersCarriedToTheirDepths) {
  struct Case {
    uint32_t resource;
    const char* name;
    float width, offset;
  };
  // The left water is half as wide and centred 180 to the left.
  const Case cases[] = {{kWater, "Water Group Node - 1Player", 720, 0},
                        {kWaterLeft, "Water Group Node - 2Player (Left)", 360, -180}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* group = static_cast<ZGroup*>(RecordOf(c.resource).graph.Get());
    ASSERT_TRUE(IsA<ZGroup>(group));
    EXPECT_EQ(std::string(group->GetName()), c.name);
    ASSERT_EQ(group->m_Children.GetCount(), 3u);
    // One column every 8 units: 90 columns for 720, 45 for 360.
    const uint32_t n = static_cast<uint32_t>(c.width / 8);
    const ZTextureStage* shared = nullptr;
    for (int layer = 0; layer < 3; ++layer) {
      SCOPED_TRACE(layer);
      auto* selector = reinterpret_cast<ZBinSelector*>(group->m_Children[layer]);
      // The two back layers go to bin 3 and the front one to bin 24.
      EXPECT_EQ(selector->GetOpaqueBin(), layer == 2 ? 24 : 3);
      EXPECT_EQ(selector->GetTransparentBin(), layer == 2 ? 24 : 3);
      ZShape* shape = Layer(c.resource, layer);
      EXPECT_EQ(std::string(shape->GetName()), "Water Mesh");
      auto* shader = static_cast<ZCustomShader*>(shape->GetShader());
      // Blended: bit 1 set, bit 2 clear, shape and shader alike.
      EXPECT_EQ(shape->GetFlags() & 6u, 2u);
      EXPECT_EQ(shader->GetFlags() & 6u, 2u);
      ASSERT_EQ(shader->m_TextureStages.GetCount(), 1u);
      // Layer 0's stage is remembered and the other two shaders must hold the very same stage
      // object.
      if (layer == 0) shared = shader->m_TextureStages[0];
      EXPECT_EQ(shader->m_TextureStages[0], shared);
      auto* strips = static_cast<ZIndexedCustomTriangleStripSet*>(shape->GetGeometry());
      // Three strips of 2n indices join four vertex rows of n columns.
      EXPECT_EQ(strips->GetPrimitiveCount(), 3u);
      EXPECT_EQ(std::vector<uint16_t>(strips->m_StripLength.begin(), strips->m_StripLength.end()),
                std::vector<uint16_t>(3, static_cast<uint16_t>(2 * n)));
      const std::vector<uint16_t> indices = Indices(shape);
      ASSERT_EQ(indices.size(), 6 * n);
      for (uint32_t strip = 0; strip < 3; ++strip) {
        for (uint32_t i : {0u, n - 1}) {
          // Strip s zips row s with row s+1; with n = 45, strip 1, column 44 expects indices 89
          // and 134 at positions 178 and 179.
          EXPECT_EQ(indices[strip * 2 * n + 2 * i], strip * n + i);
          EXPECT_EQ(indices[strip * 2 * n + 2 * i + 1], (strip + 1) * n + i);
        }
      }

      VertexComponent positions(render.geometry, shape, kComponentPositions);
      VertexComponent texCoords(render.geometry, shape, kComponentTexCoords);
      ASSERT_TRUE(positions.Holds(4 * n, 3));
      // Layer depths come out -89.6, -33.6 and 22.4.
      const float depth = 112.0f * layer * 0.5f - 112.0f * 0.8f;
      const float v[4] = {0.9921875f, 0.9140625f, 0.8828125f, 0.0078125f};
      const float start[4] = {0.0f, -0.5f, -1.0f, -5.0f};
      for (uint32_t i : {0u, n / 3, n - 1}) {
        // The column keeps its place on the screen of the camera at z 500.
        const float x = (static_cast<float>(i) / static_cast<float>(n - 1) - 0.5f) * c.width;
        // x is scaled about the water's centre by (500 - depth)/500 and the offset removed; for
        // one-player layer 0, column 0: -360 x 589.6/500 = -424.512, read back as -42.4512.
        const float shifted = (x + c.offset) * (500.0f - depth) / 500.0f - c.offset;
        for (uint32_t row = 0; row < 4; ++row) {
          const uint32_t vertex = row * n + i;
          EXPECT_NEAR(positions.Get(vertex, 0), shifted * 0.1f, 1e-4f) << vertex;
          // The row starts are compared exactly, unscaled.
          EXPECT_EQ(positions.Get(vertex, 1), start[row]);
          EXPECT_NEAR(positions.Get(vertex, 2), depth * 0.1f, 1e-5f);
          // u is constant across a layer: 0.75, 0.5 and 0.25 for layers 0 to 2.
          EXPECT_EQ(texCoords.Get(vertex, 0), (1.5f - 0.5f * layer) * 0.5f);
          EXPECT_EQ(texCoords.Get(vertex, 1), v[row]);
        }
      }
    }
  }
  // The front layer's depth, for what floats on the water.
  float front = 0.0f;
  ASSERT_TRUE(store.GetFloat(7000011, &front));
  // 22.4 is layer 2's depth before the 0.1 scaling.
  EXPECT_NEAR(front, 22.4f, 1e-5f);
}

TEST_F(MeshTest, WaterDimensionsComeFromTheCatalogueRow) {
  struct Case {
    uint32_t resource;
    uint16_t columns, rows;
    float width, depth;
  };
  // Columns match the 8-unit spacing of the previous test, and both waters have 7 rows and depth
  // 112.
  for (const Case& c : {Case{kWater, 90, 7, 720, 112}, Case{kWaterLeft, 45, 7, 360, 112}}) {
    const int32_t water = Create(c.resource);
    uint16_t columns = 0, rows = 0;
    float width = 0, depth = 0;
    EXPECT_TRUE(manager->GetWaterDimensions(water, &columns, &rows));
    EXPECT_TRUE(manager->GetPhysicalWaterDimensions(water, &width, &depth));
    EXPECT_TRUE(columns == c.columns && rows == c.rows) << columns << " x " << rows;
    EXPECT_TRUE(width == c.width && depth == c.depth);
  }
  uint16_t columns = 3;
  float width = 4;
  const int32_t model = Create(kModel);
  // A model answers false even with a null second output, and the first output is left as it was.
  EXPECT_FALSE(manager->GetWaterDimensions(model, &columns, nullptr));
  EXPECT_FALSE(manager->GetPhysicalWaterDimensions(model, &width, nullptr));
  EXPECT_TRUE(columns == 3 && width == 4);
}

TEST_F(MeshTest, HeightsPutEachLayersRowsAtTheirPlaces) {
  const int32_t water = Create(kWaterLeft);
  constexpr uint32_t n = 45, rows = 7;
  const float base = 30.0f;
  std::vector<float> flat(n * rows, 0.0f);
  // A grid needs columns x rows values, 315 for the left water.
  ASSERT_TRUE(manager->SetWaterHeights(water, flat.data(), n * rows, base));
  for (int layer = 0; layer < 3; ++layer) {
    const std::vector<float> y = Heights(Layer(kWaterLeft, layer));
    ASSERT_EQ(y.size(), 4 * n);
    // Flat: the slope term is 1 (2 x 0.5 at the edges).
    const float edge[4] = {base, base - 5, base - 6, base - 1000};
    for (uint32_t row = 0; row < 4; ++row)
      for (uint32_t i = 0; i < n; ++i)
        EXPECT_NEAR(y[row * n + i], edge[row] * 0.1f, 1e-4f) << layer << " " << row << " " << i;
  }

  // A spike of p in grid row 3 moves layer 1 only (it follows rows 0, 3
  // and 6); its face drops by the slope to the next column.
  struct Case {
    uint32_t column;
    float p;
    std::vector<std::pair<uint32_t, float>> row2;  // column, y of row 2
  };
  const Case cases[] = {
      {20, 0.8f, {{19, base - 0.8f - 6}, {20, base + 0.8f - 6}, {21, base - 5.2f}}},
      {20, 4.0f, {{19, base - 4.0f - 6}, {20, base + 4.0f - 6}, {21, base - 5.2f}}},
      // At the edges the slope looks at the one neighbour, twice.
      {0, 2.0f, {{0, base + 2.0f - 5.2f}, {1, base - 5.2f}}},
      {n - 1, 2.0f, {{n - 2, base - 2.0f - 6}, {n - 1, base + 2.0f - 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.column << ", spike " << c.p);
    std::vector<float> grid(n * rows, 0.0f);
    // Grid row 3 gets the spike in one column only.
    grid[3 * n + c.column] = c.p;
    ASSERT_TRUE(manager->SetWaterHeights(water, grid.data(), n * rows, base));
    const std::vector<float> y = Heights(Layer(kWaterLeft, 1));
    // Layer 1's rows 0 and 1 carry the spike in full, row 1 five lower.
    EXPECT_NEAR(y[c.column], (base + c.p) * 0.1f, 1e-4f);
    EXPECT_NEAR(y[n + c.column], (base + c.p - 5) * 0.1f, 1e-4f);
    for (const auto& [column, height] : c.row2)
      EXPECT_NEAR(y[2 * n + column], height * 0.1f, 1e-4f) << column;
    // Row 3 stays near base - 1000; the looser tolerance fits a value near -97.
    EXPECT_NEAR(y[3 * n + c.column], (base - 1000) * 0.1f, 1e-3f);
    // Row 0 of layers 0 and 2 keeps base in the spiked column.
    for (int layer : {0, 2})
      EXPECT_NEAR(Heights(Layer(kWaterLeft, layer))[c.column], base * 0.1f, 1e-4f);
  }

  // A grid shorter than the water's is refused, and nothing moves.
  const std::vector<float> before = Heights(Layer(kWaterLeft, 0));
  std::vector<float> high(n * rows, 50.0f);
  ZuvLogCapture log;
  // 314 values are one short of 45 x 7; a null grid is logged as 0 values.
  EXPECT_FALSE(manager->SetWaterHeights(water, high.data(), n * rows - 1, base));
  EXPECT_FALSE(manager->SetWaterHeights(water, nullptr, n * rows, base));
  EXPECT_EQ(FailureLines(log), (std::vector<std::string>{
                                   "*** Water heights refused - 314 values for a grid of 45 x 7",
                                   "*** Water heights refused - 0 values for a grid of 45 x 7"}));
  // Neither refused call changed the layer's vertices, though the rejected grid was all 50.
  EXPECT_EQ(Heights(Layer(kWaterLeft, 0)), before);
  EXPECT_FALSE(manager->SetWaterHeights(Create(kModel), high.data(), n * rows, base));
}

TEST_F(MeshTest, AGradientBitmapColoursEveryLayerWithItsOwnStage) {
  const int32_t water = Create(kWater);
  // Layer 0's stage before any gradient is set, which every layer holds.
  const ZTextureStage* temper =
      static_cast<ZCustomShader*>(Layer(kWater, 0)->GetShader())->m_TextureStages[0];
  // A model is no gradient; an unknown id is logged; the water stays.
  ZuvLogCapture log;
  // A model and an unknown id are refused, and so is a node instance as the target; only the
  // unknown id logs a line.
  EXPECT_FALSE(manager->SetGradient(water, kModel));
  EXPECT_FALSE(manager->SetGradient(water, kUnknown));
  EXPECT_FALSE(manager->SetGradient(Create(kNode), kGradient));
  EXPECT_EQ(
      FailureLines(log),
      std::vector<std::string>{"*** Unable to set gradient - resource not found ( 0x02020777 )"});
  for (int layer = 0; layer < 3; ++layer) {
    const auto& stages =
        static_cast<ZCustomShader*>(Layer(kWater, layer)->GetShader())->m_TextureStages;
    ASSERT_EQ(stages.GetCount(), 1u);
    EXPECT_EQ(stages[0], temper);
  }

  // The gradient's section loads on demand; its first stage serves all
  // three layers.
  EXPECT_TRUE(manager->SetGradient(water, kGradient));
  EXPECT_TRUE(Logged(log, "Loading section on demand : 5"));
  // The gradient's stage is taken from its record's sprite node shape, through its simple shader.
  auto* shape = static_cast<ZShape*>(RecordOf(kGradient).spriteNode.Get());
  ZTextureStage* stage = static_cast<ZSimpleShader*>(shape->GetShader())->m_TextureStages[0];
  EXPECT_EQ(stage->GetFourCC(), kDiffuse);
  for (int layer = 0; layer < 3; ++layer) {
    const auto& stages =
        static_cast<ZCustomShader*>(Layer(kWater, layer)->GetShader())->m_TextureStages;
    ASSERT_EQ(stages.GetCount(), 1u);
    // Each layer now holds the gradient's stage itself, not a copy.
    EXPECT_EQ(stages[0], stage);
  }
}

}  // namespace
}  // namespace grmtest
