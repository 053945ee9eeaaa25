// Animation playback from end to end, as the game drives a model of a
// bundle: a graph set holding a model and its clip library goes through an
// object archive; the model is cloned, an instance bound to the group that
// holds the clone, a scheduler plays one clip and queues another, and the
// update action rebuilds the animated transform's matrix at fixed times.
#include <gtest/gtest.h>

#include "ZAnimTestSupport.h"
#include "ZCloneAction.h"
#include "ZEngineObjectSupport.h"
#include "ZGraphSet.h"
#include "ZMatrix.h"
#include "ZNode.h"
#include "ZSearchAction.h"
#include "ZUpdateAction.h"

namespace {

constexpr uint8_t kTranslate = 2;  // ZTransform's Translate
constexpr uint8_t kRotate = 3;     // ZTransform's Rotate
// The kind under which a model's graph set files its clip library.
constexpr GUID kClipLibraryKind = kGraphSetKindAltGraph;

// The straight line through the keys (time, value) at time t, held before
// the first and after the last key.
float Between(std::initializer_list<std::pair<float, float>> keys, float t) {
  const std::vector<std::pair<float, float>> k(keys);
  if (t <= k.front().first) return k.front().second;
  for (size_t i = 1; i < k.size(); ++i)
    if (t <= k[i].first)
      return k[i - 1].second +
             (k[i].second - k[i - 1].second) * (t - k[i - 1].first) / (k[i].first - k[i - 1].first);
  return k.back().second;
}

// "walk" (2 s): Body's Translate X from 0 to 4, Rotate Z up to 1.5 and
// back. "jump" (1 s): Translate X held at 4, Translate Y from 0 to 2,
// Rotate Z held at 0.
const std::initializer_list<std::pair<float, float>> kWalkX = {{0, 0}, {2, 4}};
const std::initializer_list<std::pair<float, float>> kWalkTurn = {{0, 0}, {1, 1.5f}, {2, 0}};
const std::initializer_list<std::pair<float, float>> kJumpY = {{0, 0}, {1, 2}};

// The bundle's graph set: the geometry graph "Model" (a group holding the
// group "Body", whose core is a transform) and its clip library.
Held<ZGraphSet> MakeBundle() {
  Held<ZGroup> model = Make<ZGroup>();
  model->SetName(ZString("Model"));
  Held<ZGroup> body = Make<ZGroup>();
  body->SetName(ZString("Body"));
  Held<ZTransform> transform = Make<ZTransform>();
  body->SetCore(transform);
  ZNode* children[] = {body};
  model->m_Children.Insert(0, children, 1);

  Held<ZAnimClipLibrary> library = MakeLibrary(
      "model", {{"Body", kTranslate, 0, 1}, {"Body", kTranslate, 1, 1}, {"Body", kRotate, 2, 1}},
      {{"walk", 2, {LinearCurve(kWalkX), {}, LinearCurve(kWalkTurn)}},
       {"jump", 1, {Constant(4), LinearCurve(kJumpY), Constant(0)}}});

  Held<ZGraphSet> set = CreateHeld<ZGraphSet, IZGraphSet>(CLSID_ZGraphSet, IID_IZGraphSet);
  const ZString modelName("model"), clipsName("clips");
  set->Add(&kGraphSetKindGeometryGraph, model, &modelName);
  set->Add(&kClipLibraryKind, library, &clipsName);
  return set;
}

// The first object of the kind in the set, held.
ZuvPtr<IZTypedObject> Found(IZGraphSet* set, const GUID& kind) {
  IZTypedObject* object = nullptr;
  ZuvPtr<IZTypedObject> held;
  if (SUCCEEDED(set->FindByKind(&kind, 0, &object))) held.Attach(object);
  return held;
}

// The transform core of the node "Body" below root.
ZTransform* BodyTransform(ZContainer* root) {
  Held<ZSearchAction> search =
      CreateHeld<ZSearchAction, IZSearchAction>(CLSID_ZSearchAction, IID_IZSearchAction);
  search->SetName("Body");
  search->Apply(root);
  auto* body = static_cast<ZGroup*>(search->GetResult());
  return body ? static_cast<ZTransform*>(body->GetCore()) : nullptr;
}

}  // namespace

TEST(ZAnimPlayback, AModelOfABundleMovesInTime) {
  // The bundle through an object archive.
  HRESULT hr = E_FAIL;
  ZuvPtr<IZTypedObject> loaded = LoadObject(SaveArchive(MakeBundle().Get()), &hr);
  ASSERT_EQ(hr, S_OK);
  ZuvPtr<IZGraphSet> bundle;
  ASSERT_EQ(loaded->QueryInterface(IID_IZGraphSet, reinterpret_cast<void**>(&bundle)), S_OK);
  ZuvPtr<ZContainer> model(ZuvContainerOf(Found(bundle, kGraphSetKindGeometryGraph)));
  ZuvPtr<ZAnimClipLibrary> library(
      ZAnimClipLibrary::FromObject(Found(bundle, kClipLibraryKind)));
  ASSERT_TRUE(model);
  ASSERT_TRUE(library);
  ASSERT_EQ(library->GetClipCount(), 2u);

  // The group of the game's instance: a transform core and the model's
  // own clone (clone mode 2).
  Held<IZCloneAction> clone =
      CreateHeld<IZCloneAction, IZCloneAction>(CLSID_ZCloneAction, IID_IZCloneAction);
  ASSERT_TRUE(clone);
  clone->SetFlags(kCloneModeDeep);
  ASSERT_EQ(clone->Apply(model), S_OK);
  ZuvPtr<ZContainer> copy(clone->GetResult());
  ASSERT_TRUE(copy);
  ASSERT_NE(copy.Get(), model.Get());
  Held<ZGroup> group = Make<ZGroup>();
  group->SetName(ZString("Graph Clone (0)"));
  group->SetCore(Make<ZTransform>());
  ZNode* children[] = {static_cast<ZNode*>(copy.Get())};
  group->m_Children.Insert(0, children, 1);

  Held<ZAnimInstance> instance = NewAnimInstance();
  ASSERT_EQ(instance->SetClipLibrary(library), S_OK);
  ASSERT_EQ(instance->Bind(group), S_OK);
  Held<ZAnimScheduler> scheduler = NewAnimScheduler();
  ASSERT_EQ(scheduler->SetInstance(instance), S_OK);
  scheduler->SetTime(0);
  // "walk" now; "jump" as the game plays a clip with a negative blend: when
  // what plays now has ended, without a fade.
  const int32_t walk = scheduler->Play(0, false, false, 0.0f, 1.0f, 0.0f);
  const int32_t jump = scheduler->Play(1, false, false, -1.0f, 1.0f, 0.0f);
  ASSERT_EQ(walk, 0);
  ASSERT_EQ(jump, 1);

  Held<IZUpdateAction> update =
      CreateHeld<IZUpdateAction, IZUpdateAction>(CLSID_ZUpdateAction, IID_IZUpdateAction);
  ASSERT_TRUE(update);
  ZTransform* animated = BodyTransform(copy);
  ASSERT_NE(animated, nullptr);
  ASSERT_NE(animated, BodyTransform(model));
  Held<ZTransform> expected = Make<ZTransform>();
  for (float t : {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.25f, 2.5f, 2.75f, 3.5f}) {
    SCOPED_TRACE(t);
    scheduler->SetTime(t);
    ASSERT_EQ(scheduler->Update(), S_OK);
    ASSERT_EQ(update->Apply(animated), S_OK);
    ZVector3 translate, rotate(0, 0, 0);
    if (t < 2) {
      translate = ZVector3(Between(kWalkX, t), 0, 0);
      rotate.z = Between(kWalkTurn, t);
    } else {
      translate = ZVector3(4, Between(kJumpY, t - 2), 0);
    }
    EXPECT_NEAR(animated->GetTranslate().x, translate.x, 1e-5f);
    EXPECT_NEAR(animated->GetTranslate().y, translate.y, 1e-5f);
    EXPECT_EQ(animated->GetTranslate().z, 0.0f);
    EXPECT_NEAR(animated->GetRotate().z, rotate.z, 1e-5f);
    EXPECT_EQ(animated->GetMatrixOutOfDate(), 0);
    expected->SetTranslate(translate);
    expected->SetRotate(rotate);
    update->Apply(expected);
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 3; ++column)
        EXPECT_NEAR(animated->GetMatrix()[row][column], expected->GetMatrix()[row][column], 1e-5f)
            << row << ", " << column;
    EXPECT_EQ(scheduler->IsScheduled(walk), t < 2);
    EXPECT_EQ(scheduler->IsScheduled(jump), t < 3);
  }
  // The model in the bundle stays as it was.
  EXPECT_EQ(BodyTransform(model)->GetTranslate(), ZVector3(0, 0, 0));
}
