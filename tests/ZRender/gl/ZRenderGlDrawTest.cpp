// Graphs built in code drawn on OpenGL under SDL's offscreen driver, each
// frame as the game draws one: the camera, the cull-sort action's draw list,
// the context's begin, clear and projection, the draw action, end and
// present. The pixels of the back buffer are checked: a textured custom
// set, flat-coloured classic sets with culling, depth and blending, a
// two-pass technique, and a graph whose device objects were let go or made
// on a device that replaced the first.
#include <gtest/gtest.h>

#include <vector>

#include "IZResourceManager.h"
#include "ZD3DApiResourceManager.h"
#include "ZD3DDeviceObjects.h"
#include "ZImage.h"
#include "ZRenderGlSupport.h"
#include "win/handles.h"

namespace rendertest {
namespace {

class GlDrawTest : public GlFrameTest {
 protected:
  // A triangle set under a simple shader lit only by its emissive colour;
  // the material's diffuse alpha is the pixels' alpha.
  ZShape* Flat(std::initializer_list<ZVector3> corners, ZColor4f emissive, float alpha,
               std::initializer_list<ZAttribute*> more = {}) {
    auto* material = g.Add<ZMaterial>();
    material->SetEmissive(emissive);
    material->SetDiffuse(ZColor4f(0, 0, 0, alpha));
    material->SetAmbient(ZColor4f(0, 0, 0, 1));
    auto* lighting = g.Add<ZLightingEnable>();
    lighting->SetEnable(true);
    auto* shader = g.Add<ZSimpleShader>();
    shader->m_Attributes.Append(material);
    shader->m_Attributes.Append(lighting);
    for (ZAttribute* attribute : more) shader->m_Attributes.Append(attribute);
    return g.Shape(shader, g.GeoSet<ZTriangleSet>(corners, static_cast<uint32_t>(corners.size() / 3)));
  }

  // A quad of a custom set from x, y = -0.5 to 0.5 at depth 2.5, textured
  // with a 2 x 2 image whose rows (bottom first) are red, green and blue,
  // white, through an unlit attribute pass. Its buffers and its declaration-only
  // vertex shader are made here, as the shader-resolution action makes them.
  ZShape* TexturedQuad() {
    auto* map = g.Add<ZTextureMap>();
    map->SetTexture(QuarterImage());
    map->SetEnable(true);
    map->SetMagFilter(kFilterModeNearest);
    map->SetMinFilter(kFilterModeNearest);
    map->SetAddressModeS(kAddressModeClamp);
    map->SetAddressModeT(kAddressModeClamp);
    auto* noCulling = g.Add<ZCullFace>();
    noCulling->SetCullMode(kCullModeOff);
    auto* unlit = g.Add<ZLightingEnable>();
    auto* pass = g.Add<ZAttrPass>();
    pass->m_TextureStages.Append(map);
    pass->m_Attributes.Append(noCulling);
    pass->m_Attributes.Append(unlit);
    pass->SetVertexShaderFourCC(Code("QUAD"));
    ZCustomShader* effect = g.Effect({pass});
    ZVertexShader* shader = g.VertexShader(Code("QUAD"), {Code("POS0")}, {0},
                                           {D3DVSD_STREAM(0), D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),
                                            D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2), D3DVSD_END()});
    effect->m_VertexShaders.Append(shader);
    // Texture row 0 is the image's bottom row: v = 0 at the bottom.
    ZVertexStream* stream = g.Stream(Code("POS0"), 20,
                                     {-0.5f, -0.5f, -2.5f, 0, 0, 0.5f, -0.5f, -2.5f, 1, 0,
                                      -0.5f, 0.5f, -2.5f, 0, 1, 0.5f, 0.5f, -2.5f, 1, 1});
    auto* indices = g.Add<ZIndexSet>();
    Fill(indices->m_Index, {uint16_t{0}, uint16_t{1}, uint16_t{2}, uint16_t{2}, uint16_t{1}, uint16_t{3}});
    IDirect3DDevice8* device = renderer.screen->GetDevice();
    EXPECT_NE(ZD3DMakeVertexBuffer(stream, device), nullptr);
    EXPECT_NE(ZD3DMakeIndexBuffer(indices, device), nullptr);
    EXPECT_NE(ZD3DMakeVertexShader(shader, device), 0u);
    auto* set = g.Add<ZIndexedCustomTriangleSet>();
    set->SetStreamSet(g.CustomSet({stream}, 0)->GetStreamSet());
    set->SetIndexSet(indices);
    set->SetPrimitiveCount(2);
    return g.Shape(effect, set);
  }
  // The quad's four quarters and a pixel outside it.
  void ExpectQuarters() {
    EXPECT_EQ(Pixel(24, 40), kRed);
    EXPECT_EQ(Pixel(40, 40), kGreen);
    EXPECT_EQ(Pixel(24, 24), kBlue);
    EXPECT_EQ(Pixel(40, 24), kWhite);
    EXPECT_EQ(Pixel(8, 8), 0xFF000000u);
  }

};

TEST_F(GlDrawTest, ATexturedCustomSetShowsItsTexelsInItsQuarters) {
  Frame(Root({TexturedQuad()}));
  ExpectQuarters();
}

TEST_F(GlDrawTest, ClassicSetsHaveTheirEmissiveColourAndAreCulled) {
  const ZColor4f blue(0, 0, 1, 1);
  // Left: counter-clockwise, facing the camera. Right: clockwise, its back.
  ZShape* front = Flat({{-0.9f, -0.5f, -2.5f}, {-0.1f, -0.5f, -2.5f}, {-0.5f, 0.5f, -2.5f}}, blue, 1);
  ZShape* back = Flat({{0.1f, -0.5f, -2.5f}, {0.5f, 0.5f, -2.5f}, {0.9f, -0.5f, -2.5f}}, blue, 1);
  Frame(Root({front, back}));
  EXPECT_EQ(Pixel(16, 36), kBlue);
  EXPECT_EQ(Pixel(48, 36), 0xFF000000u);
}

TEST_F(GlDrawTest, TheNearerOfTwoShapesWinsTheDepthTest) {
  const std::initializer_list<ZVector3> square = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0},
                                                  {-0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}};
  auto at = [&](float depth) {
    std::vector<ZVector3> corners(square);
    for (ZVector3& corner : corners) corner.z = depth;
    return corners;
  };
  std::vector<ZVector3> nearCorners = at(-2.2f), farCorners = at(-2.8f);
  ZShape* nearer = Flat({nearCorners[0], nearCorners[1], nearCorners[2], nearCorners[3], nearCorners[4],
                         nearCorners[5]},
                        ZColor4f(1, 0, 0, 1), 1);
  ZShape* farther = Flat({farCorners[0], farCorners[1], farCorners[2], farCorners[3], farCorners[4],
                          farCorners[5]},
                         ZColor4f(0, 1, 0, 1), 1);
  // The farther one goes to the transparent bin, which is drawn last.
  farther->SetFlags(ZuvSetTransparencyMode(0, kTransparencyBlended));
  Frame(Root({nearer, farther}));
  EXPECT_EQ(Pixel(32, 32), kRed);
}

TEST_F(GlDrawTest, AHalfTransparentMaterialBlendsWithTheClearColour) {
  auto* blend = g.Add<ZBlendModeGL>();
  blend->SetSourceFactor(kBlendFactorSrcAlpha);
  blend->SetDestFactor(kBlendFactorOneMinusSrcAlpha);
  ZShape* shape = Flat({{-0.5f, -0.5f, -2.5f}, {0.5f, -0.5f, -2.5f}, {0, 0.5f, -2.5f}},
                       ZColor4f(1, 0, 0, 1), 0.5f, {blend});
  const float blue[4] = {0, 0, 1, 1};
  Frame(Root({shape}), blue);
  EXPECT_TRUE(Near(Pixel(32, 40), 0xFF800080)) << std::hex << Pixel(32, 40);
  EXPECT_EQ(Pixel(4, 4), kBlue);
}

TEST_F(GlDrawTest, TwoTablePassesAddGreenToRed) {
  auto pass = [&](DWORD factor, bool add) {
    ZTablePass* table = g.StatePass({{D3DRS_TEXTUREFACTOR, factor},
                                     {D3DRS_LIGHTING, 0},
                                     {D3DRS_CULLMODE, D3DCULL_NONE},
                                     {D3DRS_ALPHABLENDENABLE, add ? 1u : 0u},
                                     {D3DRS_SRCBLEND, D3DBLEND_ONE},
                                     {D3DRS_DESTBLEND, D3DBLEND_ONE}});
    for (const auto& [state, value] :
         {std::pair<uint32_t, uint32_t>{D3DTSS_COLOROP, D3DTOP_SELECTARG1}, {D3DTSS_COLORARG1, D3DTA_TFACTOR},
          {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {D3DTSS_ALPHAARG1, D3DTA_TFACTOR}}) {
      table->m_PassOpType.Append(3);
      table->m_PassOpP1.Append(state);
      table->m_PassOpP2.Append(value);
      table->m_PassOpIndex.Append(0);
    }
    return table;
  };
  ZCustomShader* effect = g.Effect({pass(kRed, false), pass(kGreen, true)});
  ZShape* shape = g.Shape(effect, g.GeoSet<ZTriangleSet>({{-0.5f, -0.5f, -2.5f}, {0.5f, -0.5f, -2.5f},
                                                          {0, 0.5f, -2.5f}},
                                                         1));
  Frame(Root({shape}));
  EXPECT_EQ(Pixel(32, 40), kYellow);
  EXPECT_EQ(Pixel(4, 4), 0xFF000000u);
}

TEST_F(GlDrawTest, AGraphDrawsTheSameAfterItsDeviceObjectsWentOrTheDeviceWasReplaced) {
  const uint32_t handles = ZwinHandleCount();
  ZGroup* root = Root({TexturedQuad()});
  Frame(root);
  ExpectQuarters();

  ASSERT_EQ(ZD3DApiResourceManager::GetManager()->ReleaseAllResources(), S_OK);
  Frame(root);
  ExpectQuarters();

  // A new renderer, as the game makes one when it switches to full screen:
  // the old one goes once the new one is current.
  Renderer replacement;
  replacement.Open();
  ASSERT_EQ(draw->SetContext(static_cast<IZD3DContext*>(replacement.context.Get())), S_OK);
  renderer.Close();
  renderer = replacement;
  replacement.Close();
  Frame(root);
  ExpectQuarters();

  // The graph goes, and with it every device object the device does not
  // still bind.
  g.Clear();
  IDirect3DDevice8* device = renderer.screen->GetDevice();
  device->SetTexture(0, nullptr);
  device->SetStreamSource(0, nullptr, 0);
  device->SetIndices(nullptr, 0);
  EXPECT_EQ(ZwinHandleCount(), handles);
}

}  // namespace
}  // namespace rendertest
