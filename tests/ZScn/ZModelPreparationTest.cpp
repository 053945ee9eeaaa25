// The actions the game runs over every model it loads from a single file,
// each made by class id and applied in the game's order: customize
// textures (maximum 256, mip-map mode 0), the two transparency actions,
// paletted skinning with a limit of 2, attribute sharing with share-all,
// and flatten with flags 2 and then flags 1.
#include <gtest/gtest.h>

#include "ZAttribute.h"
#include "ZCustomizeTexturesAction.h"
#include "ZEngineObjectSupport.h"
#include "ZFlattenAction.h"
#include "ZFlattenTestSupport.h"
#include "ZImageTestSupport.h"
#include "ZInitTransparencyAction.h"
#include "ZOptimizeAttributesAction.h"
#include "ZSimpleShader.h"
#include "ZToPalettedSkinningAction.h"
#include "ZUpdateTransparencyAction.h"

namespace {

// A shader with the texture and a fog marked shared (a start no other test
// uses: the shared list lives as long as the process).
ZSimpleShader* ModelShader(TGraph& g, ZImage* texture) {
  ZTextureMap* map = g.Add<ZTextureMap>("map");
  map->SetTexture(texture);
  ZFog* fog = g.Add<ZFog>("fog");
  fog->SetEnable(true);
  fog->SetStart(3030.25f);
  fog->SetFlags(fog->GetFlags() | kContainerFlagShared);
  ZSimpleShader* shader = g.Add<ZSimpleShader>("shader");
  shader->m_TextureStages.Append(map);
  shader->m_Attributes.Append(fog);
  return shader;
}

// Four weights for each point.
ZWeightSet* FourWeights(TGraph& g, size_t points) {
  ZWeightSet* weights = g.Add<ZWeightSet>("weights");
  weights->SetWeightCount(4);
  for (size_t i = 0; i < points; ++i)
    for (float w : {0.1f, 0.2f, 0.3f, 0.4f}) weights->m_Weight.Append(w);
  return weights;
}

ZShape* SkinnedShape(TGraph& g, const std::string& name, const std::vector<ZVector3>& points,
                     ZSimpleShader* shader) {
  ZShape* shape = CoordShape(g, name, points);
  shape->SetShader(shader);
  static_cast<ZGeoSet*>(shape->GetGeometry())->SetWeightSet(FourWeights(g, points.size()));
  return shape;
}

template <class T, class I>
ZuvPtr<T> Made(REFCLSID clsid, REFIID iid) {
  ZuvPtr<T> held = CreateHeld<T, I>(clsid, iid);
  EXPECT_TRUE(held);
  return held;
}

}  // namespace

TEST(ModelPreparation, TheGamesChainPreparesASmallModel) {
  TGraph g;
  Held<ZImage> first = MakeImage(kImageFormat_A8R8G8B8, 300, 200, Bytes(300 * 200 * 4, 255));
  Held<ZImage> second = MakeImage(kImageFormat_A8R8G8B8, 300, 200, Bytes(300 * 200 * 4, 255));
  ZSimpleShader* shader1 = ModelShader(g, first);
  ZSimpleShader* shader2 = ModelShader(g, second);
  ZMatrix43 place = ZMatrix43::Identity;
  place.rotation = ZMatrix3(0, 2, 0, -2, 0, 0, 0, 0, 2);
  place.translation = ZVector3(3, -1, 7);
  ZGroup* model = MatrixGroup(
      g, "model", place,
      {SkinnedShape(g, "hull", {{1, 2, 3}, {4, 5, 6}, {-1, 0, 1}}, shader1),
       static_cast<ZNode*>(g.Add<ZGroup>("part")),
       SkinnedShape(g, "mast", {{0, 9, 0}, {0.5f, 8, 0.25f}, {1, 1, 1}, {2, 0, 2}}, shader2)});
  // The plain group "part" holds a shape of its own.
  AppendChildren(static_cast<ZGroup*>(model->m_Children[1]),
                 {SkinnedShape(g, "flag", {{0, 10, 0}, {1, 10, 0}, {0, 11, 0}}, shader2)});
  const auto before = WorldPositions(model);

  ZuvPtr<ZCustomizeTexturesAction> textures =
      Made<ZCustomizeTexturesAction, IZCustomizeTexturesAction>(CLSID_ZCustomizeTexturesAction,
                                                                IID_IZCustomizeTexturesAction);
  textures->SetMipMapMode(0);
  textures->SetMaxWidth(256);
  textures->SetMaxHeight(256);
  ASSERT_EQ(textures->Apply(model), S_OK);
  ZuvPtr<IZAction> update =
      Made<IZAction, IZAction>(CLSID_ZUpdateTransparencyAction, IID_IZAction);
  ASSERT_EQ(update->Apply(model), S_OK);
  ZuvPtr<IZAction> init = Made<IZAction, IZAction>(CLSID_ZInitTransparencyAction, IID_IZAction);
  ASSERT_EQ(init->Apply(model), S_OK);
  ZuvPtr<ZToPalettedSkinningAction> skinning =
      Made<ZToPalettedSkinningAction, IZToPalettedSkinningAction>(
          CLSID_ZToPalettedSkinningAction, IID_IZToPalettedSkinningAction);
  skinning->SetFlags(2);
  ASSERT_EQ(skinning->Apply(model), S_OK);
  ZuvPtr<ZOptimizeAttributesAction> sharing =
      Made<ZOptimizeAttributesAction, IZOptimizeAttributesAction>(CLSID_ZOptimizeAttributesAction,
                                                                  IID_IZOptimizeAttributesAction);
  sharing->SetShareAll(1);
  ASSERT_EQ(sharing->Apply(model), S_OK);
  ZuvPtr<ZFlattenAction> flatten =
      Made<ZFlattenAction, IZFlattenAction>(CLSID_ZFlattenAction, IID_IZFlattenAction);
  flatten->SetFlags(kFlattenBakeTransforms);
  ASSERT_EQ(flatten->Apply(model), S_OK);
  flatten->SetFlags(kFlattenHierarchy);
  ASSERT_EQ(flatten->Apply(model), S_OK);

  for (ZImage* image : {first.Get(), second.Get()}) {
    EXPECT_EQ(image->GetWidth(), 256);
    EXPECT_EQ(image->GetHeight(), 256);
    EXPECT_EQ(image->GetMipLevels(), 1);
  }
  // The matrix is baked and the group without a core dissolved: the model
  // holds its three shapes, each with two weights per vertex.
  EXPECT_EQ(model->GetCore(), nullptr);
  ASSERT_EQ(model->m_Children.GetCount(), 3u);
  for (ZNode* child : model->m_Children) {
    ASSERT_TRUE(child->GetContainerClass()->IsKindOf(&ZShape::c_class));
    auto* set = static_cast<ZGeoSet*>(static_cast<ZShape*>(child)->GetGeometry());
    ZWeightSet* weights = set->GetWeightSet();
    ASSERT_NE(weights, nullptr);
    EXPECT_EQ(weights->GetContainerClass(), &ZPaletteWeightSet::c_class);
    EXPECT_EQ(weights->GetWeightCount(), 2);
    EXPECT_EQ(weights->m_Weight.GetCount(), 2 * PointsOf(static_cast<ZShape*>(child)).size());
  }
  // Equal marked attributes are one instance.
  EXPECT_EQ(shader1->m_Attributes[0], shader2->m_Attributes[0]);
  ExpectSamePositions(before, WorldPositions(model), 1e-5);
}
