// Placing, showing and colouring instances of the graphical resource
// manager: the cached position, rotation and scale of graph-like instances
// and the elements of bitmap items, the bitmap item's matrix, GetTransform
// per kind of resource (the matrix of the last scene update), hiding under
// the never-drawn bin and showing last, and the colours of items, filters
// and models.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "GraphicalResourceFixture.h"
#include "ZAttribute.h"
#include "ZBinSelector.h"
#include "ZGeomHelper.h"
#include "ZSimpleShader.h"
#include "app/VertexComponent.h"

namespace grmtest {
namespace {

constexpr float kPi = 3.14159265358979f;

class PlacementTest : public GraphicalResourceTest {
 protected:
  void SetUp() override { ASSERT_TRUE(Start()); }
};

// The model's first material, through its shapes' simple shaders.
ZMaterial* FirstMaterial(ZContainer* node) {
  if (IsA<ZShape>(node)) {
    auto* shader = static_cast<ZSimpleShader*>(static_cast<ZShape*>(node)->GetShader());
    if (!IsA<ZSimpleShader>(shader)) return nullptr;
    for (ZAttribute* attribute : shader->m_Attributes)
      if (IsA<ZMaterial>(attribute)) return static_cast<ZMaterial*>(attribute);
    return nullptr;
  }
  if (!IsA<ZInteriorNode>(node)) return nullptr;
  for (ZNode* child : static_cast<ZInteriorNode*>(node)->m_Children)
    if (ZMaterial* found = FirstMaterial(reinterpret_cast<ZContainer*>(child))) return found;
  return nullptr;
}

// A model whose "Body" (a group with a transform, which the spin clips
// turn) holds a shape with a grey material, lit.
ZuvPtr<ZGroup> GreyModel() {
  ZuvPtr<ZGroup> model = MakeAnimatedModel();
  auto* body = static_cast<ZGroup*>(reinterpret_cast<ZContainer*>(model->m_Children[0]));
  ZuvPtr<ZMaterial> material = MakeContainer<ZMaterial>();
  material->SetEmissive(ZColor4f(0.5f, 0.5f, 0.5f, 1.0f));
  ZuvPtr<ZSimpleShader> shader = MakeContainer<ZSimpleShader>();
  shader->m_Attributes.Append(material.Get());
  ZuvPtr<ZShape> shape = MakeContainer<ZShape>();
  shape->SetShader(shader);
  body->m_Children.Append(shape.Get());
  return model;
}

TEST_F(PlacementTest, CachedValuesSkipWritesOfGraphsButBitmapPositionsAreAlwaysWritten) {
  const int32_t node = Create(kNode);
  const int32_t dot = Create(kDot);
  ZTransform* transform = TransformOf(node);
  ZSpriteSet* sprites = SpritesOf(kDot);
  ASSERT_TRUE(transform && sprites);
  const uint32_t item = static_cast<uint32_t>(manager->GetInstance(dot)->item);
  const ZVector3 zero(0, 0, 0), one(1, 1, 1), v(10, -20, 30);

  struct Case {
    const char* label;
    std::function<bool()> call;
    bool writes;  // the transform is marked for rebuilding
  };
  const std::vector<Case> graphs = {
      // A fresh instance is at (0, 0, 0) with no turn and scale 1 already.
      {"first position at the origin", [&] { return manager->SetPosition(node, zero); }, false},
      {"rotation unchanged", [&] { return manager->SetRotation(node, zero); }, false},
      {"scale unchanged", [&] { return manager->SetScale(node, 1.0f); }, false},
      {"new position", [&] { return manager->SetPosition(node, v); }, true},
      {"same position again", [&] { return manager->SetPosition(node, v); }, false},
      {"new rotation", [&] { return manager->SetRotation(node, ZVector3(0, 0, 1)); }, true},
      {"new scale", [&] { return manager->SetScale(node, ZVector3(1, 2, 3)); }, true},
      {"same scale as one float", [&] { return manager->SetScale(node, ZVector3(2, 2, 2)); }, true},
      {"the float form of it", [&] { return manager->SetScale(node, 2.0f); }, false},
  };
  for (const Case& c : graphs) {
    transform->SetMatrixOutOfDate(0);
    EXPECT_TRUE(c.call()) << c.label;
    EXPECT_EQ(transform->GetMatrixOutOfDate() != 0, c.writes) << c.label;
  }
  // Scene units: positions x 0.1, rotations and scales as they are.
  EXPECT_TRUE(transform->GetTranslate().IsAlmostEqual(ZVector3(1, -2, 3), 1e-6f));
  EXPECT_EQ(transform->GetRotate(), ZVector3(0, 0, 1));
  EXPECT_EQ(transform->GetScale(), ZVector3(2, 2, 2));

  // Bitmap items: the position always, rotation and scale when they change.
  sprites->m_Position.Set(item, ZVector3(7, 7, 7));
  EXPECT_TRUE(manager->SetPosition(dot, zero));
  EXPECT_EQ(sprites->m_Position[item], zero);
  EXPECT_TRUE(manager->SetRotation(dot, ZVector3(1, 2, 0.5f)));
  EXPECT_EQ(sprites->m_Rotation[item], 0.5f);  // about the view axis only
  sprites->m_Rotation.Set(item, 9.0f);
  EXPECT_TRUE(manager->SetRotation(dot, ZVector3(1, 2, 0.5f)));
  EXPECT_EQ(sprites->m_Rotation[item], 9.0f);
  EXPECT_TRUE(manager->SetScale(dot, ZVector3(3, 4, 5)));
  EXPECT_TRUE(sprites->m_Size[item].x == 0.3f && sprites->m_Size[item].y == 0.4f);
  sprites->m_Size.Set(item, ZVector2(1, 1));
  EXPECT_TRUE(manager->SetScale(dot, ZVector3(3, 4, 5)));
  EXPECT_EQ(sprites->m_Size[item].x, 1.0f);
  EXPECT_TRUE(manager->SetScale(dot, one));
  EXPECT_TRUE(sprites->m_Size[item].x == 0.1f && sprites->m_Size[item].y == 0.1f);
}

TEST_F(PlacementTest, TheFloatScaleIsTheVectorFormOnBothKinds) {
  const int32_t a = Create(kNode), b = Create(kNode);
  const int32_t c = Create(kDot), d = Create(kDot);
  EXPECT_TRUE(manager->SetScale(a, 2.5f));
  EXPECT_TRUE(manager->SetScale(b, ZVector3(2.5f, 2.5f, 2.5f)));
  EXPECT_EQ(TransformOf(a)->GetScale(), TransformOf(b)->GetScale());
  EXPECT_TRUE(manager->SetScale(c, 2.5f));
  EXPECT_TRUE(manager->SetScale(d, ZVector3(2.5f, 2.5f, 2.5f)));
  const ZSpriteSet* sprites = SpritesOf(kDot);
  const ZVector2 sc = sprites->m_Size[manager->GetInstance(c)->item];
  const ZVector2 sd = sprites->m_Size[manager->GetInstance(d)->item];
  EXPECT_TRUE(sc.x == sd.x && sc.y == sd.y && sc.x == 0.25f);
}

TEST_F(PlacementTest, SetMatrixGivesABitmapItemTheAngleSizeAndPositionOfTheMatrix) {
  const int32_t dot = Create(kDot);
  ZSpriteSet* sprites = SpritesOf(kDot);
  const uint32_t item = static_cast<uint32_t>(manager->GetInstance(dot)->item);
  // The x axis of each matrix (row 0), as GetTransform gives a sprite item
  // turned by the angle: row 0 = (cos a, -sin a).
  struct Case {
    float degrees;
    float scale;
    ZVector3 row0;
  };
  const Case cases[] = {
      {0, 1, {1, 0, 0}},
      {90, 1, {0, -1, 0}},
      {180, 1, {-1, 0, 0}},
      {270, 1, {0, 1, 0}},
      {0, 3, {3, 0, 0}},
      {90, 0.5f, {0, -0.5f, 0}},
      {45, 2, {1.41421356f, -1.41421356f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees, scale " << c.scale);
    ZMatrix43 matrix = ZMatrix43::Identity;
    matrix.rotation.m[0][0] = c.row0.x;
    matrix.rotation.m[0][1] = c.row0.y;
    matrix.translation = ZVector3(40, -60, 5);
    EXPECT_TRUE(manager->SetMatrix(dot, matrix));
    EXPECT_NEAR(sprites->m_Rotation[item], c.degrees * kPi / 180.0f, 1e-3f);
    EXPECT_NEAR(sprites->m_Size[item].x, 0.1f * c.scale, 1e-6f);
    EXPECT_NEAR(sprites->m_Size[item].y, 0.1f * c.scale, 1e-6f);
    EXPECT_TRUE(sprites->m_Position[item].IsAlmostEqual(ZVector3(4, -6, 0.5f), 1e-6f));
    // Read back: the sprite's own matrix (unit size) and the position.
    ZMatrix43 read;
    ASSERT_TRUE(manager->GetTransform(dot, &read));
    EXPECT_NEAR(read.rotation.m[0][0], c.row0.x / c.scale, 2e-3f);
    EXPECT_NEAR(read.rotation.m[0][1], c.row0.y / c.scale, 2e-3f);
    EXPECT_TRUE(read.translation.IsAlmostEqual(matrix.translation, 1e-4f));
  }
  // A graph's matrix is taken as it is and not rebuilt from its parts.
  const int32_t node = Create(kNode);
  ZMatrix43 matrix = ZMatrix43::Identity;
  matrix.rotation.m[1][1] = 2.0f;
  matrix.translation = ZVector3(1, 2, 3);
  TransformOf(node)->SetMatrixOutOfDate(0);
  EXPECT_TRUE(manager->SetMatrix(node, matrix));
  EXPECT_EQ(TransformOf(node)->GetMatrix(), matrix);
  EXPECT_EQ(TransformOf(node)->GetMatrixOutOfDate(), 0);
}

TEST_F(PlacementTest, SetTransformAndTheRotationMatrixWriteTheGroupsMatrix) {
  const int32_t node = Create(kNode), dot = Create(kDot);
  ZTransform* transform = TransformOf(node);
  ASSERT_TRUE(manager->SetPosition(node, ZVector3(50, 0, 0)));
  ZMatrix3 turn = ZMatrix3::Identity;
  turn.PostRotateZ(0.5f);
  // The rotation keeps the translation the components give; the flag
  // stays as it was (set by the position).
  EXPECT_TRUE(manager->SetRotationMatrix(node, turn));
  EXPECT_EQ(transform->GetMatrix().rotation, turn);
  EXPECT_EQ(transform->GetMatrix().translation, ZVector3(5, 0, 0));
  EXPECT_NE(transform->GetMatrixOutOfDate(), 0);
  // A whole transform is kept by the scene update (the flag is cleared).
  const ZMatrix43 whole(turn, ZVector3(7, 8, 9));
  EXPECT_TRUE(manager->SetTransform(node, whole));
  EXPECT_EQ(transform->GetMatrixOutOfDate(), 0);
  UpdateScene();
  EXPECT_EQ(transform->GetMatrix(), whole);
  // A bitmap has nothing to take either.
  EXPECT_TRUE(manager->SetRotationMatrix(dot, turn));
  EXPECT_TRUE(manager->SetTransform(dot, whole));
  EXPECT_EQ(SpritesOf(kDot)->m_Rotation.GetCount(), 0u);
}

TEST_F(PlacementTest, GetTransformAnswersPerKindWithTheMatrixOfTheLastSceneUpdate) {
  struct Case {
    uint32_t resource;
    bool answers;
  };
  const Case cases[] = {{kModel, true},    {kWater, true},    {kFilter, true}, {kNode, true},
                        {kDivider, false}, {kPicture, false}, {kDot, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.resource);
    const int32_t handle = Create(c.resource);
    ASSERT_TRUE(manager->SetPosition(handle, ZVector3(30, 40, 50)));
    UpdateScene();
    ZMatrix43 matrix = ZMatrix43::Identity;
    matrix.translation = ZVector3(-1, -1, -1);
    EXPECT_EQ(manager->GetTransform(handle, &matrix), c.answers);
    if (c.answers) {
      EXPECT_TRUE(matrix.translation.IsAlmostEqual(ZVector3(30, 40, 50), 1e-4f));
      EXPECT_TRUE(matrix.rotation.IsAlmostEqual(ZMatrix3::Identity, 1e-6f));
    } else {
      EXPECT_EQ(matrix.translation, ZVector3(-1, -1, -1));  // nothing written
    }
    manager->DeleteInstance(handle);
  }

  // A model set somewhere else reads where the last scene update left it.
  const int32_t model = Create(kModel);
  ASSERT_TRUE(manager->SetPosition(model, ZVector3(100, 0, 0)));
  ASSERT_TRUE(manager->SetRotation(model, ZVector3(0, 0, kPi / 2)));
  UpdateScene();
  ASSERT_TRUE(manager->SetPosition(model, ZVector3(200, 0, 0)));
  ZMatrix43 matrix;
  ASSERT_TRUE(manager->GetTransform(model, &matrix));
  EXPECT_TRUE(matrix.translation.IsAlmostEqual(ZVector3(100, 0, 0), 1e-4f));
  EXPECT_NEAR(matrix.rotation.m[0][1], 1.0f, 1e-6f);
  UpdateScene();
  ASSERT_TRUE(manager->GetTransform(model, &matrix));
  EXPECT_TRUE(matrix.translation.IsAlmostEqual(ZVector3(200, 0, 0), 1e-4f));
}

TEST_F(PlacementTest, FramesAndAllItemsFitTheKindOfInstance) {
  const int32_t model = Create(kModel), dot = Create(kDot);
  ZSpriteSet* sprites = SpritesOf(kDot);
  const uint32_t item = static_cast<uint32_t>(manager->GetInstance(dot)->item);
  TransformOf(model)->SetMatrixOutOfDate(0);
  EXPECT_FALSE(manager->SetFrame(model, 3));
  EXPECT_EQ(TransformOf(model)->GetMatrixOutOfDate(), 0);
  EXPECT_TRUE(manager->SetFrame(dot, 3));
  EXPECT_EQ(sprites->m_FrameNumber[item], 3);

  // Only a colour: the colour array is made (white for the other items).
  const int32_t other = Create(kDot);
  const uint8_t rgba[4] = {10, 20, 30, 40};
  EXPECT_EQ(sprites->m_Color.GetCount(), 0u);
  EXPECT_TRUE(manager->SetAllItems(dot, nullptr, nullptr, nullptr, rgba));
  ASSERT_EQ(sprites->m_Color.GetCount(), sprites->m_FrameNumber.GetCount());
  const ZColor4ub set = sprites->m_Color[item];
  const ZColor4ub white = sprites->m_Color[manager->GetInstance(other)->item];
  EXPECT_TRUE(set.r == 10 && set.g == 20 && set.b == 30 && set.a == 40);
  EXPECT_TRUE(white.r == 255 && white.a == 255);
  EXPECT_EQ(sprites->m_Rotation.GetCount(), 0u);
  EXPECT_TRUE(manager->SetAllItems(dot, nullptr, nullptr, nullptr, nullptr));

  // All four, in order; a water takes no colour, so the whole answers false
  // while the rest is set.
  const ZVector3 p(10, 20, 30), a(0, 0, 1), s(2, 2, 2);
  EXPECT_TRUE(manager->SetAllItems(model, &p, &a, &s, rgba));
  EXPECT_EQ(TransformOf(model)->GetRotate(), a);
  const int32_t water = Create(kWater);
  EXPECT_FALSE(manager->SetAllItems(water, &p, nullptr, nullptr, rgba));
  EXPECT_TRUE(TransformOf(water)->GetTranslate().IsAlmostEqual(ZVector3(1, 2, 3), 1e-6f));

  // The character mode goes to the draw action with flag 0 only.
  EXPECT_TRUE(manager->SetDrawCharMode(0, 3));
  EXPECT_TRUE(manager->SetDrawCharMode(1, 7));
  EXPECT_EQ(render.draw->GetParameter(0x43484152), 3);  // 'CHAR'
}

TEST_F(PlacementTest, HidingMovesTheGroupUnderTheUndrawnBinAndShowingPutsItLast) {
  const int32_t model = Create(kModel);
  ZGroup* group = manager->GetInstance(model)->group;
  EXPECT_TRUE(manager->SetVisible(model, true));  // shown already
  EXPECT_TRUE(manager->SetVisible(model, false));
  const ZBinSelector* selector = manager->GetInstance(model)->hideSelector;
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->GetOpaqueBin(), 46);
  EXPECT_EQ(selector->GetTransparentBin(), 46);
  EXPECT_EQ(selector->GetChain(), group);
  EXPECT_FALSE(UnderRoot(group));
  EXPECT_EQ(RootChildren().back(), selector);
  EXPECT_TRUE(manager->SetVisible(model, false));
  EXPECT_EQ(manager->GetInstance(model)->hideSelector.Get(), selector);

  // Something added meanwhile is drawn before the group shown again.
  const int32_t later = Create(kNode);
  EXPECT_TRUE(manager->SetVisible(model, true));
  EXPECT_EQ(manager->GetInstance(model)->hideSelector, nullptr);
  const std::vector<ZContainer*> children = RootChildren();
  ASSERT_GE(children.size(), 2u);
  EXPECT_EQ(children[children.size() - 2], manager->GetInstance(later)->group.Get());
  EXPECT_EQ(children.back(), group);
  EXPECT_EQ(std::count(children.begin(), children.end(), group), 1);

  // A hidden instance is shown again when it is deleted: nothing is left.
  EXPECT_TRUE(manager->SetVisible(model, false));
  const size_t before = RootChildren().size();
  manager->DeleteInstance(model);
  EXPECT_EQ(RootChildren().size(), before - 1);

  // A bitmap item switches its Enable element.
  const int32_t dot = Create(kDot);
  const uint32_t item = static_cast<uint32_t>(manager->GetInstance(dot)->item);
  EXPECT_TRUE(manager->SetVisible(dot, false));
  EXPECT_EQ(SpritesOf(kDot)->m_Enable[item], 0);
  EXPECT_TRUE(manager->SetVisible(dot, true));
  EXPECT_EQ(SpritesOf(kDot)->m_Enable[item], 1);

  // A second filter instance has no group: false, but it is hidden.
  const int32_t filter = Create(kFilter), alias = Create(kFilter);
  EXPECT_FALSE(manager->SetVisible(alias, false));
  EXPECT_EQ(manager->GetInstance(alias)->visible, 0);
  EXPECT_TRUE(UnderRoot(manager->GetInstance(filter)->group));
}

TEST_F(PlacementTest, ColoursGoToTheItemTheFilterQuadAndNothingForWaterAndDivider) {
  const int32_t filter = Create(kFilter);
  const uint8_t rgba[4] = {0x11, 0x22, 0x33, 0x44};
  EXPECT_TRUE(manager->SetColour(filter, rgba));
  const auto* selector = static_cast<ZBinSelector*>(RecordOf(kFilter).graph.Get());
  ASSERT_TRUE(IsA<ZBinSelector>(selector));
  auto* shape = static_cast<ZShape*>(selector->GetChain());
  {
    VertexComponent colours(render.geometry, shape, kComponentColours);
    ASSERT_TRUE(colours.Holds(4, 1));
    // Red and blue exchanged: the renderer's A8R8G8B8 word.
    for (uint32_t vertex = 0; vertex < 4; ++vertex)
      EXPECT_EQ(colours.GetWord(vertex, 0), 0x44112233u) << vertex;
  }
  const uint8_t clear[4] = {0, 0, 0, 0};
  EXPECT_TRUE(manager->SetColour(filter, clear));
  EXPECT_EQ(render.geometry->OpenLocks(), 0);

  for (uint32_t resource : {kWater, kDivider})
    EXPECT_FALSE(manager->SetColour(Create(resource), rgba));
  for (uint32_t resource : {kNode, kPicture})
    EXPECT_TRUE(manager->SetColour(Create(resource), rgba));
  EXPECT_FALSE(manager->SetColour(Create(kNode), nullptr));
}

class ModelColourTest : public GraphicalResourceTest {
 protected:
  void SetUp() override {
    // Both models carry equal grey materials, which are shared once loaded.
    WriteModelBundles(GreyModel(), GreyModel());
    ASSERT_TRUE(Start());
  }
  ZMaterial* MaterialOf(int32_t handle) {
    return FirstMaterial(manager->GetInstance(handle)->group.Get());
  }
};

TEST_F(ModelColourTest, AnAnimatedInstanceColoursACopyOfItsOwnAndLeavesTheOthers) {
  const int32_t first = Create(kAnimated), second = Create(kAnimated);
  const int32_t plain = Create(kModel);
  ZMaterial* shared = FirstMaterial(RecordOf(kAnimated).graph);
  ASSERT_NE(shared, nullptr);
  // One object for every holder after loading.
  EXPECT_EQ(FirstMaterial(RecordOf(kModel).graph), shared);
  EXPECT_EQ(MaterialOf(first), shared);
  EXPECT_EQ(MaterialOf(second), shared);

  const uint8_t red[4] = {255, 0, 0, 128};
  EXPECT_TRUE(manager->SetColour(first, red));
  ZMaterial* own = MaterialOf(first);
  ASSERT_NE(own, shared);
  // The colour replaces the four colours the material has.
  const ZColor4f expected(1.0f, 0.0f, 0.0f, 128 / 255.0f);
  for (const ZColor4f& c :
       {own->GetDiffuse(), own->GetAmbient(), own->GetSpecular(), own->GetEmissive()})
    EXPECT_TRUE(c.r == expected.r && c.g == expected.g && c.b == expected.b && c.a == expected.a);
  EXPECT_TRUE(own->IsDirty());
  EXPECT_EQ(own->GetFlags() & kContainerFlagShared, 0);
  // The others keep the grey.
  EXPECT_EQ(MaterialOf(second), shared);
  EXPECT_EQ(shared->GetEmissive().r, 0.5f);
  EXPECT_EQ(MaterialOf(plain), shared);
  // A second colour goes to the same copy.
  const uint8_t blue[4] = {0, 0, 255, 255};
  EXPECT_TRUE(manager->SetColour(first, blue));
  EXPECT_EQ(MaterialOf(first), own);
  EXPECT_EQ(own->GetEmissive().b, 1.0f);
}

class UnsharedModelColourTest : public ModelColourTest {
 protected:
  void SetUp() override {
    // Without the attribute-sharing action nothing is marked shared, but a
    // clone still holds its resource's materials.
    sharing.Release();
    ModelColourTest::SetUp();
  }
};

TEST_F(UnsharedModelColourTest, AnAnimatedInstanceStillColoursACopyOfItsOwn) {
  const int32_t first = Create(kAnimated), second = Create(kAnimated);
  ZMaterial* original = FirstMaterial(RecordOf(kAnimated).graph);
  ASSERT_EQ(MaterialOf(first), original);
  EXPECT_EQ(original->GetFlags() & kContainerFlagShared, 0);
  const uint8_t red[4] = {255, 0, 0, 255};
  EXPECT_TRUE(manager->SetColour(first, red));
  EXPECT_NE(MaterialOf(first), original);
  EXPECT_EQ(MaterialOf(first), manager->GetInstance(first)->ownMaterial.Get());
  EXPECT_EQ(MaterialOf(second), original);
  EXPECT_EQ(original->GetEmissive().r, 0.5f);
}

TEST_F(ModelColourTest, InstancesOfAModelWithoutClipsShareOneColour) {
  const int32_t a = Create(kModel), b = Create(kModel);
  const int32_t animated = Create(kAnimated);
  ZMaterial* shared = MaterialOf(animated);
  const uint8_t green[4] = {0, 255, 0, 255};
  EXPECT_TRUE(manager->SetColour(a, green));
  // One graph: both instances show the colour, the other model does not.
  EXPECT_EQ(MaterialOf(a), MaterialOf(b));
  EXPECT_NE(MaterialOf(a), shared);
  EXPECT_EQ(MaterialOf(b)->GetEmissive().g, 1.0f);
  EXPECT_EQ(MaterialOf(animated), shared);
  EXPECT_EQ(shared->GetEmissive().g, 0.5f);
}

}  // namespace
}  // namespace grmtest
