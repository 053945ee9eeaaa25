// The externalize action: texture images become external references of
// their names, references can drop their targets, and a shader graph
// saved after it names its texture, which the resolve-references action
// and the real resource manager load back.
#include <gtest/gtest.h>

#include "ZExternalReference.h"
#include "ZExternalizeAction.h"
#include "ZImage.h"
#include "ZImageTestSupport.h"
#include "ZResolveReferencesAction.h"
#include "ZResourceManager.h"
#include "ZSceneToolTestSupport.h"
#include "ZScnTempStorage.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZTextureStage.h"

namespace {

// A shader with one texture map of an image of that name.
ZSimpleShader* TexturedShader(TGraph& g, const char* imageName, ZTextureMap** map = nullptr,
                              ZImage** image = nullptr) {
  auto* picture = g.Add<ZImage>("image");
  picture->SetName(imageName);
  auto* texture = g.Add<ZTextureMap>("map");
  texture->SetTexture(picture);
  auto* shader = g.Add<ZSimpleShader>("shader");
  shader->m_TextureStages.Append(texture);
  if (map) *map = texture;
  if (image) *image = picture;
  return shader;
}

// The map's Texture as the container it is.
ZContainer* TextureOf(const ZTextureMap* map) { return map->GetTexture(); }

ZExternalReference* AsReference(ZContainer* container) {
  EXPECT_NE(container, nullptr);
  if (!container || container->GetClass() != &ZExternalReference::c_class) {
    ADD_FAILURE() << "no external reference";
    return nullptr;
  }
  return static_cast<ZExternalReference*>(container);
}

}  // namespace

TEST(ZExternalizeAction, TurnsTextureImagesIntoReferencesOfTheirNames) {
  TGraph g;
  ZGroup* model = ModelGraph(g);  // its texture map holds "wood.tga"
  ZTextureMap* map = nullptr;
  ZImage* image = nullptr;
  auto* shape = g.Add<ZShape>("extra");
  shape->SetShader(TexturedShader(g, "stone.tga", &map, &image));
  AppendChildren(model, {shape});

  Held<ZExternalizeAction> action = MakeAction<ZExternalizeAction>();
  EXPECT_EQ(action->GetFlags(), kExternalizeTextureImages);
  ASSERT_EQ(action->Apply(model), S_OK);
  ZExternalReference* reference = AsReference(TextureOf(map));
  ASSERT_NE(reference, nullptr);
  EXPECT_STREQ(reference->GetResourceName().GetText(), "stone.tga");
  // The name's text is the image's, shared.
  EXPECT_EQ(reference->GetResourceName().GetText(), image->GetName().GetText());
  EXPECT_EQ(reference->GetResolvedTarget(), image);
  EXPECT_EQ(image->GetRefCount(), 2);  // the graph's and the reference's
  EXPECT_EQ(reference->GetRefCount(), 1);
  // The model's own map went the same way: body, hull, its shader's map.
  // The shader is shared by three shapes, and every visit wraps once more.
  auto* body = static_cast<ZGroup*>(model->m_Children[0]);
  auto* hull = static_cast<ZShape*>(body->m_Children[0]);
  auto* modelMap =
      static_cast<ZTextureMap*>(static_cast<ZSimpleShader*>(hull->GetShader())->m_TextureStages[0]);
  ZContainer* texture = TextureOf(modelMap);
  int wraps = 0;
  for (; texture && texture->GetClass() == &ZExternalReference::c_class; ++wraps) {
    auto* wrapper = static_cast<ZExternalReference*>(texture);
    EXPECT_STREQ(wrapper->GetResourceName().GetText(), "wood.tga");
    texture = wrapper->GetResolvedTarget();
  }
  EXPECT_EQ(wraps, 3);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetClass(), &ZImage::c_class);

  // A second run wraps the reference into another one of the same name.
  ASSERT_EQ(action->Apply(model), S_OK);
  ZExternalReference* outer = AsReference(TextureOf(map));
  ASSERT_NE(outer, nullptr);
  EXPECT_STREQ(outer->GetResourceName().GetText(), "stone.tga");
  EXPECT_EQ(outer->GetResolvedTarget(), reference);
  EXPECT_EQ(reference->GetResolvedTarget(), image);
}

TEST(ZExternalizeAction, WithFlagsTwoReferencesDropTheirTargetsAndImagesStay) {
  TGraph g;
  ZTextureMap* wrapped = nullptr;
  ZImage* wrappedImage = nullptr;
  ZTextureMap* plain = nullptr;
  ZImage* plainImage = nullptr;
  auto* first = g.Add<ZShape>("first");
  first->SetShader(TexturedShader(g, "a.tga", &wrapped, &wrappedImage));
  auto* second = g.Add<ZShape>("second");
  second->SetShader(TexturedShader(g, "b.tga", &plain, &plainImage));
  Held<ZExternalizeAction> action = MakeAction<ZExternalizeAction>();
  ASSERT_EQ(action->Apply(first), S_OK);
  ZExternalReference* reference = AsReference(TextureOf(wrapped));
  ASSERT_NE(reference, nullptr);

  IZActionSettings* settings = nullptr;
  ASSERT_EQ(action->QueryInterface(IID_IZActionSettings, reinterpret_cast<void**>(&settings)),
            S_OK);
  EXPECT_EQ(settings->SetFlags(kExternalizeDropTargets), S_OK);
  EXPECT_EQ(settings->GetFlags(), kExternalizeDropTargets);
  settings->Release();
  auto* root = g.Add<ZGroup>("root");
  AppendChildren(root, {first, second});
  ASSERT_EQ(action->Apply(root), S_OK);
  EXPECT_EQ(TextureOf(wrapped), reference);
  EXPECT_EQ(reference->GetResolvedTarget(), nullptr);
  EXPECT_STREQ(reference->GetResourceName().GetText(), "a.tga");
  EXPECT_EQ(wrappedImage->GetRefCount(), 1);
  EXPECT_EQ(TextureOf(plain), plainImage);
}

// Externalized, a shader graph is saved with its texture's name alone;
// read back, its reference resolves through the real manager to the
// manager's image. Collect and the release of everything leave no image.
TEST(ZExternalizeAction, ASavedGraphNamesItsTextureAndResolvesThroughTheManager) {
  const uint32_t imagesBefore = ZImage::c_class.GetInstanceCount();
  Bytes archive;
  {
    TGraph g;
    ZSimpleShader* shader = TexturedShader(g, "wood.tga");
    Held<ZExternalizeAction> action = MakeAction<ZExternalizeAction>();
    ASSERT_EQ(action->Apply(shader), S_OK);
    archive = SaveArchive(shader);
  }
  ASSERT_EQ(ZImage::c_class.GetInstanceCount(), imagesBefore);

  TempDefaultStorage storage;
  storage.Write("wood.tga", Tga().Build());
  ZResourceManager* manager = ZuvClassAccess::New<ZResourceManager>();
  manager->AddRef();
  {
    HRESULT hr = E_FAIL;
    Held<ZContainer> loaded = LoadArchive(archive, &hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_NE(loaded.Get(), nullptr);
    // Only the name came back: no image was made.
    EXPECT_EQ(ZImage::c_class.GetInstanceCount(), imagesBefore);
    auto* shader = static_cast<ZSimpleShader*>(loaded.Get());
    ASSERT_EQ(shader->m_TextureStages.GetCount(), 1u);
    auto* map = static_cast<ZTextureMap*>(shader->m_TextureStages[0]);
    ZExternalReference* reference = AsReference(TextureOf(map));
    ASSERT_NE(reference, nullptr);
    EXPECT_STREQ(reference->GetResourceName().GetText(), "wood.tga");
    EXPECT_EQ(reference->GetResolvedTarget(), nullptr);

    Held<ZResolveReferencesAction> resolve = MakeAction<ZResolveReferencesAction>();
    ASSERT_EQ(resolve->SetResourceManager(manager), S_OK);
    ASSERT_EQ(resolve->Apply(shader), S_OK);
    ZImage* cached = nullptr;
    ASSERT_EQ(manager->LoadImage("wood.tga", &cached), S_OK);
    EXPECT_EQ(reference->GetResolvedTarget(), cached);
    // The table's, the reference's and this lookup's.
    EXPECT_EQ(cached->GetRefCount(), 3);
    cached->Release();
    EXPECT_EQ(manager->GetImageCount(), 1u);
    EXPECT_EQ(ZImage::c_class.GetInstanceCount(), imagesBefore + 1);
  }
  ASSERT_EQ(manager->Collect(), S_OK);
  EXPECT_EQ(manager->GetImageCount(), 0u);
  EXPECT_EQ(ZImage::c_class.GetInstanceCount(), imagesBefore);
  manager->Release();
}
