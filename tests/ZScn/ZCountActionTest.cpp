// The count action and the frustum-cull action, which walks graphs with the
// default traversal.
#include <gtest/gtest.h>

#include "ZActionTestSupport.h"
#include "ZBoundAction.h"
#include "ZCallbackAction.h"
#include "ZCullSortAction.h"
#include "ZDrawAction.h"
#include "ZCountAction.h"
#include "ZFrustumCullAction.h"
#include "ZLight.h"
#include "ZMatrix.h"
#include "ZShape.h"
#include "ZSkin.h"

// One action serves every case; a skeleton set on a skin but not appended as a child is not
// counted, so the last case is the group, its transform core, shape a, the skin and its two
// leaves: 6.
TEST(ZCountAction, CountsNodesCoresAndLeaves) {
  TGraph g;
  Held<ZCountAction> action = MakeAction<ZCountAction>();
  struct Case {
    const char* what;
    ZContainer* root;
    uint32_t count;
  };
  ZShape* shape = g.Add<ZShape>("s");
  auto* skin = g.Add<ZSkin>("skin");
  skin->SetSkeleton(g.Add<ZBone>("bone"));  // a skin counts as an interior node
  AppendChildren(skin, {g.Add<ZShape>("skinned"), g.Add<ZPointLight>("light")});
  auto* transformed = g.Add<ZGroup>("t");
  transformed->SetCore(g.Add<ZTransform>("transform"));
  AppendChildren(transformed, {g.Add<ZShape>("a"), skin});
  const Case cases[] = {
      {"a group with a matrix core and two shapes",
       TranslatedGroup(g, "grp", {1, 0, 0}, {g.Add<ZShape>("a"), g.Add<ZShape>("b")}), 4},
      {"a single shape", shape, 1},
      {"an empty interior node", g.Add<ZInteriorNode>("n"), 1},
      {"a transform core, a shape and a skin with two leaves", transformed, 6},
  };
  // SCOPED_TRACE tags any failure with the case's description.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ASSERT_EQ(action->Apply(test.root), S_OK);
    EXPECT_EQ(action->GetCount(), test.count);
    // Counters start again with every Apply.
    ASSERT_EQ(action->Apply(test.root), S_OK);
    EXPECT_EQ(action->GetCount(), test.count);
  }
  // The transform is read through the group's core, the same object the count walk reached.
  auto* transform = static_cast<ZTransform*>(transformed->GetCore());
  EXPECT_EQ(transform->GetMatrixOutOfDate(), 0);  // rebuilt on the way to the core count
}

// Eight planes are made with d equal to their index 0 to 7.
TEST(ZFrustumCullAction, HoldsPlanesAndMatricesAndWalksByDefault) {
  Held<ZFrustumCullAction> action = MakeAction<ZFrustumCullAction>();
  EXPECT_EQ(action->GetCullObject(), nullptr);
  std::vector<ZPlane> planes;
  for (int i = 0; i < 8; ++i) planes.emplace_back(ZVector3(1, 0, 0), static_cast<float>(i));
  EXPECT_EQ(action->SetPlanes(planes.data(), 8), S_OK);
  EXPECT_EQ(action->GetPlanes().size(), 8u);
  // Starting at planes.data() + 2, six planes replace the eight, so the stored ones are planes 2
  // to 7 with d running from 2 to 7.
  EXPECT_EQ(action->SetPlanes(planes.data() + 2, 6), S_OK);
  ASSERT_EQ(action->GetPlanes().size(), 6u);
  EXPECT_EQ(action->GetPlanes()[0].d, 2.0f);
  EXPECT_EQ(action->GetPlanes()[5].d, 7.0f);
  // A null array is refused with E_POINTER even though a count is given.
  EXPECT_EQ(action->SetPlanes(nullptr, 3), E_POINTER);

  // The base matrix carries a translation of (1, 2, 3) and the current one is the identity, so
  // reading back either one shows which was stored.
  ZMatrix43 base = ZMatrix43::Identity;
  base.translation.Set(1, 2, 3);
  ZMatrix43 other = ZMatrix43::Identity;
  EXPECT_EQ(action->SetBaseMatrix(&base), S_OK);
  EXPECT_EQ(action->SetCurrentMatrix(&other), S_OK);
  EXPECT_EQ(*action->GetBaseMatrix(), base);
  EXPECT_EQ(*action->GetCurrentMatrix(), other);
  EXPECT_EQ(action->Reserved(nullptr), S_OK);

  // Applying it rebuilds transforms like the default traversal and starts
  // from the base matrix.
  TGraph g;
  auto* group = g.Add<ZGroup>("g");
  auto* transform = g.Add<ZTransform>("t");
  group->SetCore(transform);
  EXPECT_EQ(action->Apply(group), S_OK);
  EXPECT_EQ(transform->GetMatrixOutOfDate(), 0);
  EXPECT_EQ(*action->GetCurrentMatrix(), base);
  // The group method registered for this action is ZuvActionGroup, the default traversal's group
  // method.
  EXPECT_EQ(MethodOf(ZFrustumCullAction::c_class, ZGroup::c_class), &ZuvActionGroup);
}

// For each action class, the object made by class id must answer its own interface and the two
// common ones, and its class must report that same class id.
TEST(ZScnActions, AreCreatedByClassIdAndAnswerTheirInterfaces) {
  struct Row {
    const CLSID* clsid;
    const IID* iid;
  };
  const Row rows[] = {
      {&CLSID_ZDrawAction, &IID_IZDrawAction},       {&CLSID_ZCullSortAction, &IID_IZCullSortAction},
      {&CLSID_ZBoundAction, &IID_IZBoundAction},     {&CLSID_ZCountAction, &IID_IZCountAction},
      {&CLSID_ZFrustumCullAction, &IID_IZFrustumCullAction},
      {&CLSID_ZCallbackAction, &IID_IZCallbackAction},
  };
  for (const Row& row : rows) {
    ZuvPtr<IUnknown> object;
    object.Attach(ZuvInternalCreateInstance(*row.clsid));
    ASSERT_TRUE(object);
    // The object gets one more reference after Attach; each QueryInterface below is matched by a
    // Release, so the count is the same at the end of every row.
    object->AddRef();
    for (const IID* iid : {row.iid, &IID_IZAction, &IID_IZTypedObject}) {
      void* out = nullptr;
      ASSERT_EQ(object->QueryInterface(*iid, &out), S_OK);
      // Every face is the same interface pointer: the action's own.
      EXPECT_EQ(out, object.Get());
      static_cast<IUnknown*>(out)->Release();
    }
    // Since every interface returned the object's own pointer, reading it as an IZTypedObject is
    // the same as asking for that interface.
    auto* typed = static_cast<IZTypedObject*>(object.Get());
    EXPECT_EQ(*typed->GetClass()->GetClsId(), *row.clsid);
  }
}
