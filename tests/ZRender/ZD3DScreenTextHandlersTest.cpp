// Screen text and sprite sets over the recording double: glyph quads where
// the pen stands (a space only moves it), the transforms put back, the
// shadow kept in step for the shapes after the text; sprite buffers with
// room to spare and kept when the count shrinks, disabled sprites, one
// colour for all, rotation and size.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ZImage.h"
#include "ZRenderDrawSupport.h"
#include "ZScreenText.h"
#include "ZSpriteSet.h"
#include "ZuvCreateTexFont.h"

namespace rendertest {
namespace {

using ::testing::ElementsAre;

class ScreenTextTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    // A 64 x 64 image in a grid of 16 x 16 cells of 4 x 4 texels.
    auto* image = g.Add<ZImage>();
    image->SetFormat(kImageFormat_A8R8G8B8);
    image->SetWidth(64);
    image->SetHeight(64);
    ASSERT_EQ(image->Initialize(), S_OK);
    font = ZuvCreateTexFontFromImage(image, 16, 16);
    ASSERT_TRUE(font);
  }
  void TearDown() override {
    font.Release();
    DrawTest::TearDown();
  }

  // The positions each draw read, one list per draw call.
  std::vector<std::vector<D3DVECTOR>> Frame(ZContainer* root) {
    recorder.ClearCalls();
    EXPECT_EQ(draw->Apply(root), S_OK);
    std::vector<std::vector<D3DVECTOR>> drawn;
    for (const auto& d : recorder.Draws()) drawn.push_back(d.positions);
    return drawn;
  }
  ZScreenText* Text(std::initializer_list<const char*> lines, float x, float y, uint16_t size) {
    auto* text = g.Add<ZScreenText>();
    for (const char* line : lines) {
      text->Print(ZString(line), ZVector2(x, y), size, ZColor4f(1, 1, 1, 1));
      y += size;
    }
    return text;
  }
  // `count` sprites of frame 17, 10 units apart along x at depth 0.5.
  static void SetCount(ZSpriteSet* set, uint32_t count) {
    std::vector<ZVector3> positions;
    for (uint32_t k = 0; k < count; ++k) positions.emplace_back(10.0f * k, 0.0f, 0.5f);
    Fill(set->m_FrameNumber, std::vector<uint8_t>(count, 17));
    Fill(set->m_Position, positions);
  }
  ZSpriteSet* Sprites(uint32_t count) {
    auto* set = g.Add<ZSpriteSet>();
    SetCount(set, count);
    return set;
  }

  ZuvPtr<ZTexFont> font;
};

TEST_F(ScreenTextTest, GlyphsAreDrawnWhereThePenStands) {
  struct Case {
    const char* text;
    std::vector<float> lefts;  // of each glyph's quad
  };
  const Case kCases[] = {
      {"AB", {-320, -304}},
      {"A B", {-320, -288}},
      {"  ", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const auto drawn = Frame(g.Shape(font.Get(), Text({c.text}, 0, 0, 16)));
    ASSERT_EQ(drawn.size(), c.lefts.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
      // Indices 0, 1, 2, 1, 3, 2 of the corners bottom left, bottom right,
      // top left, top right: y from 240 down to 224.
      const float l = c.lefts[i], r = l + 16;
      ASSERT_EQ(drawn[i].size(), 6u);
      EXPECT_TRUE(NearVector(drawn[i][0], l, 224, 0));
      EXPECT_TRUE(NearVector(drawn[i][1], r, 224, 0));
      EXPECT_TRUE(NearVector(drawn[i][2], l, 240, 0));
      EXPECT_TRUE(NearVector(drawn[i][4], r, 240, 0));
    }
  }
  // A second line at its own position and size.
  const auto drawn = Frame(g.Shape(font.Get(), Text({"A", "B"}, 100, 20, 8)));
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_TRUE(NearVector(drawn[1][0], -220, 240 - 36, 0));
  EXPECT_TRUE(NearVector(drawn[1][4], -212, 240 - 28, 0));
}

TEST_F(ScreenTextTest, TextDrawsUnderAnOrthographicProjectionAndPutsTheTransformsBack) {
  D3DMATRIX projection{};
  projection.m[0][0] = 2;
  projection.m[3][3] = 1;
  Device()->SetTransform(D3DTS_PROJECTION, &projection);
  const ZwinD3D8StateView before = DeviceState();
  Frame(g.Shape(font.Get(), Text({"A"}, 0, 0, 16)));
  const ZwinD3D8StateView after = DeviceState();
  EXPECT_EQ(std::memcmp(&after.projection, &before.projection, sizeof(D3DMATRIX)), 0);
  EXPECT_EQ(std::memcmp(&after.view, &before.view, sizeof(D3DMATRIX)), 0);
  // After the shape's view, the draw went out under the viewport's
  // orthographic projection (2 / 640 and 2 / 480, depths 0 to 1) and an
  // identity view, both put back after.
  EXPECT_THAT(CallsOf({"SetTransform", "DrawIndexedPrimitiveUP"}),
              ElementsAre(testing::StartsWith("SetTransform(2, "),
                          "SetTransform(3, [0.003125 0 0 0 0 0.00416667 0 0 0 0 1 0 0 0 -0 1])",
                          "SetTransform(2, [1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1])",
                          testing::StartsWith("DrawIndexedPrimitiveUP(4, 0, 4, 2, "),
                          testing::StartsWith("SetTransform(2, "),
                          "SetTransform(3, [2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1])"));
  EXPECT_EQ(Calls("SetVertexShader").back(), "SetVertexShader(0x102)");
  EXPECT_EQ(after.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
  EXPECT_EQ(after.renderStates[D3DRS_LIGHTING], 0u);
}

TEST_F(ScreenTextTest, AShapeAfterTheTextGetsItsCullingAndLightingOnTheDevice) {
  // The game's defaults, and a font that sets neither state: the text
  // leaves both defaults current.
  auto* culling = g.Add<ZCullFace>();
  culling->SetCullMode(kCullModeBack);
  auto* lit = g.Add<ZLightingEnable>();
  lit->SetEnable(true);
  ASSERT_EQ(draw->AddDefaultAttribute(culling), S_OK);
  ASSERT_EQ(draw->AddDefaultAttribute(lit), S_OK);
  auto* bare = g.Add<ZTexFont>();
  Fill(bare->m_CharCoords, std::vector<ZVector2>(font->m_CharCoords.begin(), font->m_CharCoords.end()));
  Fill(bare->m_CharSizes, std::vector<ZVector2>(font->m_CharSizes.begin(), font->m_CharSizes.end()));

  // The shape after it has attributes of its own with the same values.
  auto* ownCulling = g.Add<ZCullFace>();
  ownCulling->SetCullMode(kCullModeBack);
  auto* ownLighting = g.Add<ZLightingEnable>();
  ownLighting->SetEnable(true);
  auto* shader = g.Add<ZSimpleShader>();
  shader->m_Attributes.Append(ownCulling);
  shader->m_Attributes.Append(ownLighting);
  auto* triangle = g.GeoSet<ZTriangleSet>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1);
  auto* list = g.Add<ZDisplayList>();
  Fill<void*>(list->m_Children, {g.Shape(g.Add<ZSimpleShader>(), triangle),
                                 g.Shape(bare, Text({"A"}, 0, 0, 16)), g.Shape(shader, triangle)});
  Frame(list);
  const ZwinD3D8StateView state = DeviceState();
  EXPECT_EQ(state.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_CW));
  EXPECT_EQ(state.renderStates[D3DRS_LIGHTING], 1u);
}

TEST_F(ScreenTextTest, SpriteBuffersHaveRoomForTenMoreAndAreKeptWhenTheCountShrinks) {
  ZSpriteSet* set = Sprites(3);
  ZShape* shape = g.Shape(font.Get(), set);
  struct Step {
    uint32_t count;
    std::vector<std::string> made;
    std::string drawCall;
  };
  const Step kSteps[] = {
      {3, {"CreateIndexBuffer(156, 0x8, 101, 1)", "CreateVertexBuffer(1040, 0x0, 0x102, 1)"},
       "DrawIndexedPrimitive(4, 0, 12, 0, 6)"},
      {14, {"CreateIndexBuffer(288, 0x8, 101, 1)", "CreateVertexBuffer(1920, 0x0, 0x102, 1)"},
       "DrawIndexedPrimitive(4, 0, 56, 0, 28)"},
      {3, {}, "DrawIndexedPrimitive(4, 0, 12, 0, 6)"},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.count);
    SetCount(set, step.count);
    Frame(shape);
    std::vector<std::string> made;
    for (const std::string& call : CallsOf({"CreateIndexBuffer", "CreateVertexBuffer"}))
      made.push_back(call.substr(0, call.find(" ->")));
    EXPECT_EQ(made, step.made);
    EXPECT_THAT(Calls("DrawIndexedPrimitive"), ElementsAre(step.drawCall));
  }
  EXPECT_EQ(set->GetCurrentMaxSpriteCount(), 24u);
  EXPECT_EQ(set->GetCurrentVBStride(), 20u);
  EXPECT_EQ(set->GetIndexAPIHandle(), ZwinD3D8Handle(DeviceState().indices));
}

TEST_F(ScreenTextTest, DisabledSpritesWriteNoVertices) {
  ZSpriteSet* set = Sprites(3);
  Fill(set->m_Enable, {uint8_t{1}, uint8_t{0}, uint8_t{1}});
  const auto drawn = Frame(g.Shape(font.Get(), set));
  EXPECT_THAT(Calls("DrawIndexedPrimitive"), ElementsAre("DrawIndexedPrimitive(4, 0, 8, 0, 4)"));
  ASSERT_EQ(drawn.size(), 1u);
  ASSERT_EQ(drawn[0].size(), 12u);
  // Sprites 0 and 2: 4 texels of the 64 x 64 texture a side, around x = 0
  // and x = 20.
  EXPECT_TRUE(NearVector(drawn[0][0], -2, -2, 0.5f));
  EXPECT_TRUE(NearVector(drawn[0][6], 18, -2, 0.5f));
  for (const D3DVECTOR& corner : drawn[0]) EXPECT_FALSE(std::fabs(corner.x - 10) < 3);

  // Nothing enabled: no draw.
  Fill(set->m_Enable, {uint8_t{0}, uint8_t{0}, uint8_t{0}});
  EXPECT_TRUE(Frame(g.Shape(font.Get(), set)).empty());
}

TEST_F(ScreenTextTest, OneColourEntryColoursEverySprite) {
  ZSpriteSet* set = Sprites(3);
  Fill(set->m_Color, {ZColor4ub(0x10, 0x20, 0x30, 0x40)});
  Frame(g.Shape(font.Get(), set));
  EXPECT_EQ(Calls("SetVertexShader").back(), "SetVertexShader(0x142)");
  const ZwinD3D8StateView state = DeviceState();
  ASSERT_NE(state.streams[0], nullptr);
  EXPECT_EQ(state.strides[0], 24u);
  EXPECT_EQ(state.renderStates[D3DRS_COLORVERTEX], 1u);
  EXPECT_EQ(state.renderStates[D3DRS_DIFFUSEMATERIALSOURCE], static_cast<DWORD>(D3DMCS_COLOR1));
  BYTE* data = nullptr;
  ASSERT_EQ(state.streams[0]->Lock(0, 0, &data, 0), S_OK);
  for (uint32_t v = 0; v < 12; ++v) {
    DWORD color = 0;
    std::memcpy(&color, data + v * 24 + 12, sizeof color);
    EXPECT_EQ(color, 0x40102030u) << v;
  }
  state.streams[0]->Unlock();
}

TEST_F(ScreenTextTest, RotationAndSizeMoveTheCorners) {
  ZSpriteSet* set = Sprites(1);
  ZShape* shape = g.Shape(font.Get(), set);
  const auto plain = Frame(shape);
  Fill(set->m_Rotation, {0.0f});
  const auto unturned = Frame(shape);
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(unturned.size(), 1u);
  for (size_t i = 0; i < plain[0].size(); ++i)
    EXPECT_TRUE(NearVector(unturned[0][i], plain[0][i].x, plain[0][i].y, plain[0][i].z)) << i;

  // A quarter turn of a 2 x 3 scaled frame: half sizes 4 and 6, the first
  // corner (-4, -6) turned to (-6, 4).
  Fill(set->m_Rotation, {static_cast<float>(M_PI / 2)});
  Fill(set->m_Size, {ZVector2(2, 3)});
  const auto turned = Frame(shape);
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_TRUE(NearVector(turned[0][0], -6, 4, 0.5f));
  EXPECT_TRUE(NearVector(turned[0][1], -6, -4, 0.5f));
}

}  // namespace
}  // namespace rendertest
