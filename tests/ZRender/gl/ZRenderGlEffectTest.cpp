// A shape built from an effect file on OpenGL, as the game builds and draws
// its water and backdrops: the shaded-geometry helper and the Direct3D
// resolve action make two quads from an effect of positions, normals and
// texture coordinates with one lit, textured attribute pass; the geometry
// helper fills them; each frame places the lights of a gathered scene and
// draws. The quad that faces the light shows its texels at full light, the
// one turned 60 degrees away at half; a vertex moved through the helper is
// drawn moved in the next frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ZD3DGeomHelper.h"
#include "ZD3DResolveZUVShadersAction.h"
#include "ZFxTestSupport.h"
#include "ZGatherSceneAction.h"
#include "ZImage.h"
#include "ZLight.h"
#include "ZRenderGlSupport.h"
#include "ZUVShadedGeomHelper.h"

namespace rendertest {
namespace {

constexpr float kDepth = -2.5f;

// Pixel (from the top left) of a point under the fixture's orthographic
// camera, which shows x and y from -1 to 1.
int PixelX(float x) { return static_cast<int>((x + 1) * kSize / 2); }
int PixelY(float y) { return static_cast<int>((1 - y) * kSize / 2); }

class GlEffectTest : public GlFrameTest {
 protected:
  void SetUp() override {
    GlFrameTest::SetUp();
    IDirect3DDevice8* device = renderer.screen->GetDevice();
    resolve = CreateHeld<ZD3DResolveZUVShadersAction, IZD3DResolveZUVShadersAction>(
        CLSID_ZD3DResolveZUVShadersAction, IID_IZD3DResolveZUVShadersAction);
    helper = CreateHeld<ZD3DGeomHelper, IZGeomHelper>(CLSID_ZD3DGeomHelper, IID_IZGeomHelper);
    ASSERT_TRUE(resolve && helper);
    resolve->SetDevice(device);
    resolve->SetDrawAction(static_cast<IZD3DDrawAction*>(draw.Get()));
    resolve->SetEffectDirectory(ZString(folder.Prefix().c_str()));
    helper->SetDevice(device);
    shapes.SetResolveZUVShadersAction(static_cast<IZD3DResolveZUVShadersAction*>(resolve.Get()));
    shapes.SetDrawAction(static_cast<IZD3DDrawAction*>(draw.Get()));
    folder.Write("LIT.zef", kLitEffect);
  }
  void TearDown() override {
    shapes.SetResolveZUVShadersAction(nullptr);
    shapes.SetDrawAction(nullptr);
    lit.Release();
    gathered.Release();
    helper.Release();
    resolve.Release();
    GlFrameTest::TearDown();
  }

  // Two quads side by side, 0.8 wide and 1.6 high at kDepth, texture
  // coordinates 0 to 1 over each: the left one faces the camera, the right
  // one is turned 60 degrees about y.
  ZShape* TwoQuads() {
    auto* material = g.Add<ZMaterial>();
    material->SetDiffuse(ZColor4f(1, 1, 1, 1));
    material->SetAmbient(ZColor4f(0, 0, 0, 1));
    ZShape* shape = shapes.CreateZUVShadedIndTriList("LIT", 8, 12, material);
    EXPECT_NE(shape, nullptr);
    if (!shape) return nullptr;
    g.Add<ZGroup>()->m_Children.Append(shape);  // held with the test's containers

    const float s = std::sin(60 * 3.14159265f / 180), c = 0.5f;
    const float left[2] = {-0.9f, 0.1f};
    const ZVector3 normals[2] = {{0, 0, 1}, {s, 0, c}};
    for (int quad = 0; quad < 2; ++quad) {
      for (int corner = 0; corner < 4; ++corner) {
        const float u = static_cast<float>(corner & 1), v = static_cast<float>(corner >> 1);
        Write(shape, kPositions, quad * 4 + corner,
              ZVector3(left[quad] + 0.8f * u, 1.6f * v - 0.8f, kDepth));
        Write(shape, kNormals, quad * 4 + corner, normals[quad]);
        const float uv[2] = {u, v};
        WriteBytes(shape, kTexCoords, quad * 4 + corner, uv, sizeof uv);
      }
    }
    uint16_t* index = nullptr;
    uint32_t count = 0;
    EXPECT_EQ(helper->LockIndices(shape, &index, &count), S_OK);
    EXPECT_EQ(count, 12u);
    for (uint16_t quad = 0; quad < 2 && index; ++quad) {
      const uint16_t first = static_cast<uint16_t>(quad * 4);
      const uint16_t six[6] = {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                               static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 1),
                               static_cast<uint16_t>(first + 3)};
      std::memcpy(index + 6 * quad, six, sizeof six);
    }
    EXPECT_EQ(helper->UnlockIndices(shape), S_OK);
    // The helper leaves the count of primitives to the caller.
    static_cast<ZCustomTriangleSet*>(shape->GetGeometry())->SetPrimitiveCount(4);

    // The texture the effect names.
    auto* map = g.Add<ZTextureMap>();
    map->SetTexture(QuarterImage());
    map->SetFourCC(kLitTexture);
    static_cast<ZCustomShader*>(shape->GetShader())->m_TextureStages.Append(map);
    return shape;
  }
  // Writes the component of one vertex through the geometry helper.
  void WriteBytes(ZShape* shape, uint32_t component, int vertex, const void* bytes, size_t size) {
    void* data = nullptr;
    uint8_t offset = 0;
    uint32_t stride = 0, count = 0;
    ASSERT_EQ(helper->GetComponentData(shape, component, &data, &offset, &stride, &count), S_OK);
    ASSERT_LT(static_cast<uint32_t>(vertex), count);
    std::memcpy(static_cast<uint8_t*>(data) + size_t{stride} * vertex + offset, bytes, size);
    ASSERT_EQ(helper->ReleaseComponentData(shape, component), S_OK);
  }
  void Write(ZShape* shape, uint32_t component, int vertex, const ZVector3& value) {
    WriteBytes(shape, component, vertex, &value, sizeof value);
  }
  // A directional light shining along -z in a group, gathered into the
  // scene the frames place their lights from.
  void Light(ZGroup* root) {
    auto* sun = g.Add<ZDirectionalLight>();
    sun->SetDirection(ZVector3(0, 0, -1));
    root->m_Children.Append(sun);
    lit = CreateHeld<ZScene, IZScene>(CLSID_ZScene, IID_IZScene);
    gathered = CreateHeld<IZGatherSceneAction, IZGatherSceneAction>(CLSID_ZGatherSceneAction,
                                                                    IID_IZGatherSceneAction);
    ASSERT_TRUE(lit && gathered);
    gathered->SetScene(static_cast<IZScene*>(lit.Get()));
    ASSERT_EQ(gathered->Apply(root), S_OK);
    ASSERT_EQ(lit->GetLightCount(), 1u);
    scene = static_cast<IZScene*>(lit.Get());
  }

  fxtest::TempFolder folder;
  ZuvPtr<ZD3DResolveZUVShadersAction> resolve;
  ZuvPtr<ZD3DGeomHelper> helper;
  ZUVShadedGeomHelper shapes;
  ZuvPtr<ZScene> lit;
  ZuvPtr<IZGatherSceneAction> gathered;
};

TEST_F(GlEffectTest, AQuadFacingTheLightShowsItsTexelsAndOneTurnedAwayHalfOfThem) {
  ZShape* shape = TwoQuads();
  ASSERT_NE(shape, nullptr);
  const auto* shader = static_cast<const ZCustomShader*>(shape->GetShader());
  ASSERT_EQ(shader->GetName(), ZString("C_LIT_created"));
  ASSERT_EQ(shader->m_Techniques.GetCount(), 1u);
  ZGroup* root = Root({shape});
  Light(root);
  Frame(root);

  // The quarters of each quad: texture rows bottom first.
  const DWORD texels[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
  const float lefts[2] = {-0.9f, 0.1f};
  for (int quad = 0; quad < 2; ++quad) {
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < 2; ++column) {
        SCOPED_TRACE(testing::Message() << "quad " << quad << " row " << row << " column " << column);
        const int x = PixelX(lefts[quad] + 0.8f * (0.25f + 0.5f * column));
        const int y = PixelY(0.8f * (row - 0.5f));
        const DWORD expected = quad == 0 ? texels[row][column] : Half(texels[row][column]);
        EXPECT_TRUE(Near(Pixel(x, y), expected, 3)) << std::hex << Pixel(x, y) << " " << expected;
      }
    }
  }
  EXPECT_EQ(Pixel(2, 2), 0xFF000000u);
}

TEST_F(GlEffectTest, AVertexMovedThroughTheHelperIsDrawnMovedInTheNextFrame) {
  ZShape* shape = TwoQuads();
  ASSERT_NE(shape, nullptr);
  ZGroup* root = Root({shape});
  Light(root);
  Frame(root);
  const int x = PixelX(-0.85f), y = PixelY(0.9f);
  EXPECT_EQ(Pixel(x, y), 0xFF000000u);
  // The left quad's top left corner goes up by 0.15.
  Write(shape, kPositions, 2, ZVector3(-0.9f, 0.95f, kDepth));
  Frame(root);
  EXPECT_NE(Pixel(x, y), 0xFF000000u);
}

}  // namespace
}  // namespace rendertest
