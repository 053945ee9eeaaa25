// The transparency actions: modes read from images and colour alphas and
// written into the Flags of shaders, geometry sets and shapes; the
// attributes the init action gives shaders of each mode, shared through a
// resource-manager double and through the real manager.
#include <gtest/gtest.h>

#include "ZActionTestSupport.h"
#include "ZAttribute.h"
#include "ZCustomTriangleSet.h"
#include "ZDefaultTraversal.h"
#include "ZEngineObjectSupport.h"
#include "ZGeoSet.h"
#include "ZImage.h"
#include "ZInitTransparencyAction.h"
#include "ZMatrix.h"
#include "ZResourceManager.h"
#include "ZScnResourceManagerDouble.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZTextureStage.h"
#include "ZUpdateTransparencyAction.h"
#include "ZVertexDataSet.h"

namespace {

ZImage* ImageOfMode(TGraph& g, const std::string& label, uint32_t mode) {
  ZImage* image = g.Add<ZImage>(label);
  image->SetFlags(static_cast<uint16_t>(ZuvSetTransparencyMode(0x21, mode)));
  return image;
}

// A simple shader with one texture map per image, in order.
ZSimpleShader* TexturedShader(TGraph& g, std::initializer_list<ZImage*> images) {
  ZSimpleShader* shader = g.Add<ZSimpleShader>("shader");
  for (ZImage* image : images) {
    ZTextureMap* map = g.Add<ZTextureMap>("map");
    map->SetTexture(image);
    shader->m_TextureStages.Append(map);
  }
  return shader;
}

ZTriangleSet* ColoredSet(TGraph& g, std::initializer_list<ZColor4ub> colors) {
  ZColor4ubSet* set = g.Add<ZColor4ubSet>("colors");
  for (const ZColor4ub& c : colors) set->m_Color.Append(c);
  ZTriangleSet* geometry = g.Add<ZTriangleSet>("triangles");
  geometry->SetColorSet(set);
  return geometry;
}

uint32_t ModeOf(uint32_t flags) { return ZuvGetTransparencyMode(flags); }

}  // namespace

TEST(ZUpdateTransparencyAction, RowsReachTheSubclassesOfTheirClasses) {
  struct Row {
    ZContainerClass* container;
    ZActionMethod method;
  };
  const Row rows[] = {
      {&ZSwitch::c_class, &ZuvActionCore},  // every core visits all children
      {&ZDetailSwitch::c_class, &ZuvActionCore},
      {&ZTransform::c_class, &ZuvActionTransform},
      {&ZTexFont::c_class, &ZuvUpdateTransparencySimpleShader},
      {&ZImage::c_class, &ZuvUpdateTransparencyImage},
      {&ZIndexedTriangleSet::c_class, &ZuvUpdateTransparencyGeoSet},
      {&ZColor4fSet::c_class, &ZuvUpdateTransparencyColor4fSet},
      {&ZColor4ubSet::c_class, &ZuvUpdateTransparencyColor4ubSet},
      {&ZSkinShape::c_class, &ZuvUpdateTransparencyShape},
      {&ZCustomTriangleSet::c_class, &ZuvActionCustomTriangleSet},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.container->GetClassName());
    EXPECT_EQ(MethodOf(ZUpdateTransparencyAction::c_class, *row.container), row.method);
  }
  EXPECT_EQ(MethodOf(ZInitTransparencyAction::c_class, ZOglTextureMap::c_class),
            &ZuvInitTransparencyOglTextureMap);
  EXPECT_EQ(MethodOf(ZInitTransparencyAction::c_class, ZTextureMap::c_class),
            &ZuvActionTextureMap);
  EXPECT_EQ(MethodOf(ZInitTransparencyAction::c_class, ZDetail::c_class), &ZuvActionCore);
}

// A colour set decides its geometry set's mode: an alpha between 0 and
// opaque gives 1 at once, else any 0 gives 2. The other Flags bits stay.
TEST(ZUpdateTransparencyAction, ColourAlphasGiveTheGeometrySetItsMode) {
  struct Case {
    const char* name;
    std::vector<float> floats;
    std::vector<uint8_t> bytes;
    uint32_t mode;
  };
  const Case cases[] = {
      {"all opaque", {1, 1, 1}, {255, 255}, kTransparencyOpaque},
      {"no colours", {}, {}, kTransparencyOpaque},
      {"a cut-out", {1, 0, 1}, {255, 0, 255}, kTransparencyAlphaTested},
      {"zeros only", {-0.0f, 0}, {0, 0}, kTransparencyAlphaTested},
      {"a partial alpha stops the scan", {1, 0.5f, 0}, {255, 128, 0}, kTransparencyBlended},
      {"only exactly one is opaque", {1.0000001f}, {254}, kTransparencyBlended},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGraph g;
    ZColor4fSet* floats = g.Add<ZColor4fSet>("floats");
    for (float a : c.floats) floats->m_Color.Append(ZColor4f(0.5f, 0.5f, 0.5f, a));
    ZColor4ubSet* bytes = g.Add<ZColor4ubSet>("bytes");
    for (uint8_t a : c.bytes) bytes->m_Color.Append(ZColor4ub(9, 9, 9, a));
    ZTriangleSet* floatSet = g.Add<ZTriangleSet>("floatSet");
    floatSet->SetColorSet(floats);
    floatSet->SetFlags(0x101 | 6);
    // Indexed sets reach the geometry-set handler too.
    ZIndexedTriangleSet* byteSet = g.Add<ZIndexedTriangleSet>("byteSet");
    byteSet->SetColorSet(bytes);
    byteSet->SetIndexSet(g.Add<ZIndexSet>("indices"));
    byteSet->SetFlags(2);
    Held<ZUpdateTransparencyAction> action = MakeAction<ZUpdateTransparencyAction>();
    EXPECT_EQ(action->Apply(floatSet), S_OK);
    EXPECT_EQ(action->Apply(byteSet), S_OK);
    EXPECT_EQ(ModeOf(floatSet->GetFlags()), c.mode);
    EXPECT_EQ(floatSet->GetFlags() & ~6u, 0x101u);
    EXPECT_EQ(ModeOf(byteSet->GetFlags()), c.mode);
  }
}

// The last image a shader's texture stages reach decides its mode; a shape
// takes its geometry set's mode over its shader's, but keeps the shader's
// when the geometry is not a geometry set.
TEST(ZUpdateTransparencyAction, ShadersTakeTheLastImageAndShapesTheirGeometrySet) {
  TGraph g;
  ZImage* blended = ImageOfMode(g, "blended", kTransparencyBlended);
  ZImage* opaque = ImageOfMode(g, "opaque", kTransparencyOpaque);
  ZSimpleShader* lastOpaque = TexturedShader(g, {blended, opaque});
  ZSimpleShader* lastBlended = TexturedShader(g, {opaque, blended});
  lastBlended->SetFlags(0x40);

  ZShape* withSet = g.Add<ZShape>("withSet");
  withSet->SetShader(lastBlended);
  withSet->SetGeometry(ColoredSet(g, {ZColor4ub(1, 2, 3, 255)}));
  ZShape* withCustom = g.Add<ZShape>("withCustom");
  withCustom->SetShader(lastBlended);
  withCustom->SetGeometry(g.Add<ZCustomTriangleSet>("custom"));
  ZShape* cutOut = g.Add<ZShape>("cutOut");
  cutOut->SetShader(lastOpaque);
  cutOut->SetGeometry(ColoredSet(g, {ZColor4ub(1, 2, 3, 0)}));

  // Under a group with a traversal mask that the default traversal would
  // skip: this action's cores visit everything.
  ZGroup* root = g.Add<ZGroup>("root");
  ZTraversalMask* mask = g.Add<ZTraversalMask>("mask");
  mask->SetMask(0);
  root->SetCore(mask);
  AppendChildren(root, {withSet, withCustom, cutOut});
  ZInteriorNode* top = g.Add<ZInteriorNode>("top");
  AppendChildren(top, {root});

  Held<ZUpdateTransparencyAction> action = MakeAction<ZUpdateTransparencyAction>();
  EXPECT_EQ(action->Apply(top), S_OK);
  EXPECT_EQ(ModeOf(lastOpaque->GetFlags()), kTransparencyOpaque);
  EXPECT_EQ(ModeOf(lastBlended->GetFlags()), kTransparencyBlended);
  EXPECT_EQ(lastBlended->GetFlags() & ~6u, 0x40u);
  EXPECT_EQ(ModeOf(withSet->GetFlags()), kTransparencyOpaque);
  EXPECT_EQ(ModeOf(withCustom->GetFlags()), kTransparencyBlended);
  EXPECT_EQ(ModeOf(cutOut->GetFlags()), kTransparencyAlphaTested);
  // The images keep their own flags.
  EXPECT_EQ(blended->GetFlags(), ZuvSetTransparencyMode(0x21, kTransparencyBlended));
}

using ZInitTransparency = WithResourceManager;

TEST_F(ZInitTransparency, GivesEachShaderTheSharedAttributesOfItsMode) {
  TGraph g;
  ZImage* blended = ImageOfMode(g, "blended", kTransparencyBlended);
  ZImage* cutOut = ImageOfMode(g, "cutOut", kTransparencyAlphaTested);
  ZImage* opaque = ImageOfMode(g, "opaque", kTransparencyOpaque);
  ZSimpleShader* glassy = TexturedShader(g, {blended});
  // An own blend attribute is replaced; other attributes stay.
  ZBlendModeGL* ownBlend = g.Add<ZBlendModeGL>("ownBlend");
  ZMaterial* material = g.Add<ZMaterial>("material");
  glassy->m_Attributes.Append(ownBlend);
  glassy->m_Attributes.Append(material);
  ZSimpleShader* leafy = TexturedShader(g, {cutOut});
  ZSimpleShader* solid = TexturedShader(g, {opaque});
  ZInteriorNode* root = g.Add<ZInteriorNode>("root");
  for (ZSimpleShader* shader : {glassy, leafy, solid}) {
    ZShape* shape = g.Add<ZShape>("shape");
    shape->SetShader(shader);
    AppendChildren(root, {shape});
  }

  Held<ZInitTransparencyAction> first = MakeAction<ZInitTransparencyAction>();
  ASSERT_EQ(first->Apply(root), S_OK);
  EXPECT_EQ(ModeOf(glassy->GetFlags()), kTransparencyBlended);
  ASSERT_EQ(glassy->m_Attributes.GetCount(), 3u);
  EXPECT_EQ(glassy->m_Attributes[0], first->GetBlend());
  EXPECT_EQ(glassy->m_Attributes[1], material);
  EXPECT_EQ(glassy->m_Attributes[2], first->GetZWrite());
  ASSERT_EQ(leafy->m_Attributes.GetCount(), 1u);
  EXPECT_EQ(leafy->m_Attributes[0], first->GetAlphaTest());
  EXPECT_EQ(solid->m_Attributes.GetCount(), 0u);

  ZBlendModeGL* blend = first->GetBlend();
  EXPECT_EQ(blend->GetSourceFactor(), kBlendFactorSrcAlpha);
  EXPECT_EQ(blend->GetDestFactor(), kBlendFactorOneMinusSrcAlpha);
  EXPECT_TRUE(blend->IsDirty());
  EXPECT_FALSE(first->GetZWrite()->GetEnable());
  EXPECT_TRUE(first->GetAlphaTest()->GetEnable());
  EXPECT_EQ(first->GetAlphaTest()->GetRefValue(), 0.5f);
  EXPECT_EQ(first->GetAlphaTest()->GetCompareFunction(), kCompareFunctionGreater);

  // Again, and with a second action: nothing is added, and the second
  // action's attributes are the first one's, shared through the manager.
  Held<ZInitTransparencyAction> second = MakeAction<ZInitTransparencyAction>();
  EXPECT_EQ(second->GetBlend(), first->GetBlend());
  EXPECT_EQ(second->GetZWrite(), first->GetZWrite());
  EXPECT_EQ(second->GetAlphaTest(), first->GetAlphaTest());
  ASSERT_EQ(first->Apply(root), S_OK);
  ASSERT_EQ(second->Apply(root), S_OK);
  EXPECT_EQ(glassy->m_Attributes.GetCount(), 3u);
  EXPECT_EQ(leafy->m_Attributes.GetCount(), 1u);
}

// A font's OpenGL texture map is not looked into by the init walk: the
// font gets its mode from the update pass but no attributes.
TEST_F(ZInitTransparency, LeavesOpenGlTextureMapsAlone) {
  TGraph g;
  ZTexFont* font = g.Add<ZTexFont>("font");
  ZOglTextureMap* map = g.Add<ZOglTextureMap>("map");
  map->SetTexture(ImageOfMode(g, "glyphs", kTransparencyBlended));
  font->m_TextureStages.Append(map);
  Held<ZInitTransparencyAction> action = MakeAction<ZInitTransparencyAction>();
  EXPECT_EQ(action->Apply(font), S_OK);
  EXPECT_EQ(ModeOf(font->GetFlags()), kTransparencyBlended);
  EXPECT_EQ(font->m_Attributes.GetCount(), 0u);
}

// With the real resource manager (the object manager's singleton) the
// attributes of every init action are the same instances.
TEST(ZInitTransparencyWithTheManager, TwoActionsHoldTheSameAttributes) {
  IUnknown* singleton = ZuvGetZuvmo()->GetSingleton(CLSID_ZResourceManager);
  ASSERT_NE(singleton, nullptr);
  ZuvPtr<IZResourceManager> manager;
  ASSERT_EQ(singleton->QueryInterface(IID_IZResourceManager, reinterpret_cast<void**>(&manager)),
            S_OK);
  ASSERT_EQ(manager->GetClass(), &ZResourceManager::c_class) << "the real manager";

  auto make = [] {
    return CreateHeld<ZInitTransparencyAction, IZInitTransparencyAction>(
        CLSID_ZInitTransparencyAction, IID_IZInitTransparencyAction);
  };
  ZuvPtr<ZInitTransparencyAction> first = make();
  ZuvPtr<ZInitTransparencyAction> second = make();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(second->GetBlend(), first->GetBlend());
  EXPECT_EQ(second->GetZWrite(), first->GetZWrite());
  EXPECT_EQ(second->GetAlphaTest(), first->GetAlphaTest());
  // They are the manager's shared instances.
  EXPECT_EQ(manager->ShareGraph(first->GetBlend()), first->GetBlend());
  Held<ZBlendModeGL> equal = Make<ZBlendModeGL>();
  equal->SetSourceFactor(kBlendFactorSrcAlpha);
  equal->SetDestFactor(kBlendFactorOneMinusSrcAlpha);
  EXPECT_EQ(manager->ShareGraph(equal), first->GetBlend());
}
