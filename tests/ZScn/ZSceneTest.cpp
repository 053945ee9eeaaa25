// The scene collector: entries per (root, node), paths of matrix cores and
// the world matrices made from them, removal, key order and references.
#include <gtest/gtest.h>

#include <algorithm>

#include "ZEngineObjectSupport.h"
#include "ZGatherSceneAction.h"
#include "ZLight.h"
#include "ZMatrix.h"
#include "ZNode.h"
#include "ZScene.h"
#include "ZScnTestSupport.h"

namespace {

Held<ZScene> NewScene() { return CreateHeld<ZScene, IZScene>(CLSID_ZScene, IID_IZScene); }

ZMatrix43 Rows(ZVector3 r0, ZVector3 r1, ZVector3 r2, ZVector3 t) {
  ZMatrix43 m = ZMatrix43::Identity;
  for (int c = 0; c < 3; ++c) {
    m[0][c] = r0[c];
    m[1][c] = r1[c];
    m[2][c] = r2[c];
    m[3][c] = t[c];
  }
  return m;
}

Held<ZMatrix> Core(const ZMatrix43& m) {
  Held<ZMatrix> core = Make<ZMatrix>();
  core->SetMatrix(m);
  return core;
}

// A quarter turn about z with a lift of 1 in y; and a shift of 10 in x.
const ZMatrix43 kInner = Rows({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0});
const ZMatrix43 kOuter = Rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 0, 0});

}  // namespace

// A camera under two nested cores: its world matrix is the inner core's
// matrix times the outer one's (node space to root space).
TEST(ZScene, WorldMatrixOfNestedCores) {
  Held<ZScene> scene = NewScene();
  ASSERT_TRUE(scene);
  EXPECT_STREQ(scene->GetClass()->GetClassName(), "ZScene");
  Held<ZGroup> root = Make<ZGroup>();
  Held<ZSceneCamera> camera = Make<ZSceneCamera>();
  Held<ZMatrix> outer = Core(kOuter), inner = Core(kInner);
  ZMatrix* path[] = {outer, inner};
  ASSERT_EQ(scene->AddCamera(camera, root, path, 2), S_OK);
  EXPECT_EQ(scene->GetCameraCount(), 1u);

  const ZMatrix43* world = nullptr;
  ASSERT_EQ(scene->GetCameraWorldMatrix(camera, root, &world), S_OK);
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(*world, Rows({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 1, 0}));
  ZVector3 point;
  point.Transform(ZVector3(1, 0, 0), *world);
  EXPECT_EQ(point, ZVector3(10, 2, 0));

  // The same pair again replaces the path; a changed core counts at the
  // next lookup.
  ZMatrix* shorter[] = {inner};
  ASSERT_EQ(scene->AddCamera(camera, root, shorter, 1), S_OK);
  EXPECT_EQ(scene->GetCameraCount(), 1u);
  inner->SetMatrix(kOuter);
  ASSERT_EQ(scene->GetCameraWorldMatrix(camera, root, &world), S_OK);
  EXPECT_EQ(*world, kOuter);

  // Nothing between the root and the node: the identity.
  Held<ZProxy> proxy = Make<ZProxy>();
  ASSERT_EQ(scene->AddProxy(proxy, root, nullptr, 0), S_OK);
  ASSERT_EQ(scene->GetProxyWorldMatrix(proxy, root, &world), S_OK);
  EXPECT_EQ(*world, ZMatrix43::Identity);
}

// The same proxy under two roots makes two entries, each with its own path;
// a wrong root finds nothing; removing one root's entries leaves the other.
TEST(ZScene, EntriesPerRoot) {
  Held<ZScene> scene = NewScene();
  Held<ZGroup> first = Make<ZGroup>(), second = Make<ZGroup>();
  Held<ZGroup> elsewhere = Make<ZGroup>();
  Held<ZProxy> proxy = Make<ZProxy>(), other = Make<ZProxy>();
  Held<ZMatrix> a = Core(kInner), b = Core(kOuter);
  ZMatrix* pathA[] = {a};
  ZMatrix* pathB[] = {b};
  scene->AddProxy(proxy, first, pathA, 1);
  scene->AddProxy(proxy, second, pathB, 1);
  scene->AddProxy(other, first, pathB, 1);
  EXPECT_EQ(scene->GetProxyCount(), 3u);

  const ZMatrix43* world = nullptr;
  ASSERT_EQ(scene->GetProxyWorldMatrix(proxy, first, &world), S_OK);
  EXPECT_EQ(*world, kInner);
  ASSERT_EQ(scene->GetProxyWorldMatrix(proxy, second, &world), S_OK);
  EXPECT_EQ(*world, kOuter);
  world = &ZMatrix43::Identity;
  EXPECT_EQ(scene->GetProxyWorldMatrix(proxy, elsewhere, &world), E_FAIL);
  EXPECT_EQ(world, nullptr);
  // Lists are separate: the proxy is not a camera or a light.
  EXPECT_EQ(scene->GetCameraWorldMatrix(proxy, first, &world), E_FAIL);
  EXPECT_EQ(scene->GetLightCount(), 0u);

  EXPECT_EQ(scene->RemoveProxy(proxy, elsewhere), E_FAIL);
  EXPECT_EQ(scene->RemoveProxy(nullptr, first), S_OK);
  EXPECT_EQ(scene->GetProxyCount(), 1u);
  ZContainer* node = nullptr;
  ZContainer* root = nullptr;
  ASSERT_EQ(scene->GetProxy(0, &node, &root), S_OK);
  EXPECT_EQ(node, proxy.Get());
  EXPECT_EQ(root, second.Get());
  EXPECT_EQ(scene->RemoveProxy(proxy, second), S_OK);
  EXPECT_EQ(scene->GetProxyCount(), 0u);
  EXPECT_EQ(scene->RemoveProxy(proxy, second), E_FAIL);
}

// Entries come in key order (root address, then node address); an index
// from the count on is refused.
TEST(ZScene, EntriesInKeyOrder) {
  Held<ZScene> scene = NewScene();
  std::vector<Held<ZGroup>> roots = {Make<ZGroup>(), Make<ZGroup>()};
  std::vector<Held<ZPointLight>> lights = {Make<ZPointLight>(), Make<ZPointLight>(),
                                           Make<ZPointLight>()};
  std::vector<std::pair<ZContainer*, ZContainer*>> expected;
  for (auto& root : roots)
    for (auto& light : lights) {
      scene->AddLight(light, root, nullptr, 0);
      expected.emplace_back(root.Get(), light.Get());
    }
  std::sort(expected.begin(), expected.end(), [](auto x, auto y) {
    auto key = [](auto p) {
      return std::make_pair(reinterpret_cast<uintptr_t>(p.first),
                            reinterpret_cast<uintptr_t>(p.second));
    };
    return key(x) < key(y);
  });
  ASSERT_EQ(scene->GetLightCount(), 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    ZContainer* node = nullptr;
    ZContainer* root = nullptr;
    ASSERT_EQ(scene->GetLight(i, &node, &root), S_OK);
    EXPECT_EQ(root, expected[i].first) << i;
    EXPECT_EQ(node, expected[i].second) << i;
  }
  ZContainer* node = lights[0];
  EXPECT_EQ(scene->GetLight(6, &node, nullptr), E_INVALIDARG);
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(scene->AddLight(nullptr, roots[0], nullptr, 0), E_POINTER);
}

// Entries hold their node and path cores; the root is only a key.
TEST(ZScene, EntriesHoldNodesAndCores) {
  Held<ZGroup> root = Make<ZGroup>();
  Held<ZSceneCamera> camera = Make<ZSceneCamera>();
  Held<ZMatrix> core = Core(kOuter), replacement = Core(kInner);
  const uint16_t rootRefs = root->GetRefCount(), cameraRefs = camera->GetRefCount();
  const uint16_t coreRefs = core->GetRefCount();
  {
    Held<ZScene> scene = NewScene();
    ZMatrix* path[] = {core};
    scene->AddCamera(camera, root, path, 1);
    EXPECT_EQ(root->GetRefCount(), rootRefs);
    EXPECT_EQ(camera->GetRefCount(), cameraRefs + 1);
    EXPECT_EQ(core->GetRefCount(), coreRefs + 1);
    // Replacing the path releases the old cores.
    ZMatrix* other[] = {replacement, replacement};
    scene->AddCamera(camera, root, other, 2);
    EXPECT_EQ(camera->GetRefCount(), cameraRefs + 1);
    EXPECT_EQ(core->GetRefCount(), coreRefs);
    EXPECT_EQ(replacement->GetRefCount(), coreRefs + 2);
    scene->AddCamera(camera, root, path, 1);
  }
  EXPECT_EQ(camera->GetRefCount(), cameraRefs);
  EXPECT_EQ(core->GetRefCount(), coreRefs);
  EXPECT_EQ(replacement->GetRefCount(), coreRefs);
}

// Filled by the gather-scene action: a camera under two nested transforms,
// a light right under the root and a proxy under the outer transform.
// Gathering again changes no count; a transform changed afterwards counts
// at the next lookup, without a new gather.
TEST(ZScene, FilledByTheGatherAction) {
  Held<ZGroup> root = Make<ZGroup>(), outer = Make<ZGroup>(), inner = Make<ZGroup>();
  Held<ZTransform> outerCore = Make<ZTransform>(), innerCore = Make<ZTransform>();
  outerCore->SetTranslate(ZVector3(10, 0, 0));
  innerCore->SetTranslate(ZVector3(0, 1, 0));
  outer->SetCore(outerCore);
  inner->SetCore(innerCore);
  Held<ZSceneCamera> camera = Make<ZSceneCamera>();
  Held<ZDirectionalLight> light = Make<ZDirectionalLight>();
  Held<ZProxy> proxy = Make<ZProxy>();
  ZNode* innerChildren[] = {camera};
  inner->m_Children.Insert(0, innerChildren, 1);
  ZNode* outerChildren[] = {inner, proxy};
  outer->m_Children.Insert(0, outerChildren, 2);
  ZNode* rootChildren[] = {light, outer};
  root->m_Children.Insert(0, rootChildren, 2);

  Held<ZScene> scene = NewScene();
  ZuvPtr<IZGatherSceneAction> gather =
      CreateHeld<IZGatherSceneAction, IZGatherSceneAction>(CLSID_ZGatherSceneAction,
                                                           IID_IZGatherSceneAction);
  ASSERT_TRUE(gather);
  gather->SetScene(scene);
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(gather->Apply(root), S_OK);
    EXPECT_EQ(scene->GetCameraCount(), 1u);
    EXPECT_EQ(scene->GetLightCount(), 1u);
    EXPECT_EQ(scene->GetProxyCount(), 1u);
  }
  const ZMatrix43* world = nullptr;
  ASSERT_EQ(scene->GetCameraWorldMatrix(camera, root, &world), S_OK);
  EXPECT_EQ(world->translation, ZVector3(10, 1, 0));
  ASSERT_EQ(scene->GetProxyWorldMatrix(proxy, root, &world), S_OK);
  EXPECT_EQ(world->translation, ZVector3(10, 0, 0));
  ASSERT_EQ(scene->GetLightWorldMatrix(light, root, &world), S_OK);
  EXPECT_EQ(*world, ZMatrix43::Identity);

  innerCore->SetTranslate(ZVector3(0, 0, 4));
  ASSERT_EQ(scene->GetCameraWorldMatrix(camera, root, &world), S_OK);
  EXPECT_EQ(world->translation, ZVector3(10, 0, 4));
  EXPECT_EQ(innerCore->GetMatrixOutOfDate(), 0);
}
