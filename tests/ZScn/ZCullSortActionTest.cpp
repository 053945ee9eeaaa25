// The cull-sort action: frustum culling with bounding spheres, the bins and
// their sort orders, bin selectors, matrix entries and their pool blocks,
// and the draw list built from them.
#include <gtest/gtest.h>

#include <atomic>

#include "ZCamera.h"
#include "ZActionTestSupport.h"
#include "ZBinSelector.h"
#include "ZCullSortAction.h"
#include "ZGeoSet.h"
#include "ZImage.h"
#include "ZLight.h"
#include "ZMatrix.h"
#include "ZMatrixEntry.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZSkin.h"
#include "ZSpriteSet.h"
#include "ZTextureStage.h"

namespace {

// A camera at the origin looking along -z through the window -1..1 at
// distance 1, near 1, far 100.
class TCamera final : public IZCamera {
 public:
  TCamera() { SetProjectionParameters(ZFrustum(-1, 1, -1, 1, 1, 100, false)); }
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(refs++); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  HRESULT Reserved() override { return S_OK; }
  const ZMatrix4* GetViewMatrix() override { return &view; }
  HRESULT SetViewMatrix(const ZMatrix4& v) override {
    view = v;
    return S_OK;
  }
  const ZMatrix4* GetProjectionMatrix() override { return &projection; }
  const ZFrustum* GetProjectionParameters() override { return &parameters; }
  HRESULT SetProjectionParameters(const ZFrustum& p) override {
    parameters = p;
    float rl = p.right - p.left;
    float tb = p.top - p.bottom;
    float fn = p.far - p.near;
    projection = ZMatrix4(2 / rl, 0, 0, 0, 0, 2 / tb, 0, 0, (p.right + p.left) / rl,
                          (p.top + p.bottom) / tb, -(p.far + p.near) / fn, -1, 0, 0,
                          -2 * p.far * p.near / fn, 0);
    return S_OK;
  }
  HRESULT SetPosition(const ZVector3&) override { return E_NOTIMPL; }
  HRESULT SetTarget(const ZVector3&) override { return E_NOTIMPL; }
  HRESULT SetUp(const ZVector3&) override { return E_NOTIMPL; }
  HRESULT SetFromSceneCamera(ZSceneCamera*, ZContainer*, IZScene*) override { return E_NOTIMPL; }
  ZuvClass* GetClass() override { return nullptr; }

  std::atomic<int> refs{0};
  ZMatrix4 view = ZMatrix4::Identity;
  ZMatrix4 projection = ZMatrix4::Identity;
  ZFrustum parameters{};
};

using List = std::vector<std::string>;

class ZCullSortActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    action = MakeAction<ZCullSortAction>();
    ASSERT_TRUE(action);
    action->SetCamera(&camera);
  }
  void TearDown() override { action = nullptr; }

  // A shape with a geometry, its sphere at the centre with the radius.
  ZShape* Shape(const std::string& label, ZVector3 center = {0, 0, 0}, float radius = 1) {
    auto* shape = g.Add<ZShape>(label);
    shape->SetGeometry(g.Add<ZTriangleSet>(label + ".geo"));
    shape->SetBounds(ZBoundSphere(center, radius));
    return shape;
  }
  // A group translating its children; its sphere around the translation.
  ZGroup* Moved(const std::string& label, ZVector3 by, std::initializer_list<ZNode*> children,
                float radius = 2) {
    ZGroup* group = TranslatedGroup(g, label, by, children);
    group->SetBounds(ZBoundSphere(by, radius));
    return group;
  }
  // An interior node that holds everything in view.
  ZInteriorNode* Root(std::initializer_list<ZNode*> children) {
    auto* root = g.Add<ZInteriorNode>("root");
    root->SetBounds(ZBoundSphere(ZVector3(0, 0, -50), 1000));
    AppendChildren(root, children);
    return root;
  }
  // The frame's draw list as labels; matrix entries as "E(z)" with the
  // translation's z.
  List Frame(ZContainer* root, HRESULT expected = S_OK) {
    action->Reset();
    EXPECT_EQ(action->Apply(root), expected);
    return Labels(action->GetDrawList());
  }
  List Labels(ZDisplayList* list) {
    List labels;
    for (void* element : list->m_Children) {
      auto* container = static_cast<ZContainer*>(element);
      if (container->GetContainerClass() == &ZMatrixEntry::c_class) {
        char text[32];
        snprintf(text, sizeof text, "E(%g)", static_cast<ZMatrixEntry*>(container)->GetMatrix().m[3][2]);
        labels.push_back(text);
      } else {
        labels.push_back(g.Label(container));
      }
    }
    return labels;
  }

  TGraph g;
  TCamera camera;
  Held<ZCullSortAction> action;
};

}  // namespace

TEST_F(ZCullSortActionTest, ConstructionAndSettings) {
  EXPECT_EQ(action->GetBinCount(), 3u);
  EXPECT_EQ(action->GetBinSortMode(0), kBinSortFrontToBack);
  EXPECT_EQ(action->GetBinSortMode(1), kBinSortTexture);
  EXPECT_EQ(action->GetBinSortMode(2), kBinSortBackToFront);
  EXPECT_EQ(action->GetDefaultBin(0), 1);
  EXPECT_EQ(action->GetDefaultBin(1), 2);
  EXPECT_EQ(action->GetPoolBlockCount(), 1u);
  EXPECT_EQ(action->GetCamera(), &camera);
  EXPECT_EQ(camera.refs, 1);
  ASSERT_NE(action->GetDrawList(), nullptr);
  EXPECT_EQ(action->GetDrawList()->m_Children.GetCount(), 0u);

  EXPECT_EQ(action->SetBinCount(5), S_OK);
  EXPECT_EQ(action->GetBinSortMode(4), kBinSortTexture);
  EXPECT_EQ(action->SetBinCount(2), S_OK);
  EXPECT_EQ(action->GetBinCount(), 2u);
  // Bins beyond the count are refused, or read as disabled.
  EXPECT_EQ(action->SetBinSortMode(2, kBinSortTexture), E_INVALIDARG);
  EXPECT_EQ(action->SetBinSortMode(1, 4), E_INVALIDARG);
  EXPECT_EQ(action->GetBinSortMode(7), kBinSortDisabled);
  EXPECT_EQ(action->SetDefaultBin(2, 0), E_INVALIDARG);

  EXPECT_EQ(action->ReserveDrawList(4), S_OK);
  EXPECT_EQ(action->GetDrawList()->m_Children.GetCount(), 8u);

  // Frustum planes, normalised, pointing inwards.
  action->SetCamera(&camera);
  ASSERT_EQ(action->Apply(Root({})), S_OK);
  const ZPlane& left = action->GetPlanes()[0];
  EXPECT_NEAR(left.normal.x, 0.7071f, 1e-4f);
  EXPECT_NEAR(left.normal.z, -0.7071f, 1e-4f);
  const ZPlane& nearPlane = action->GetPlanes()[4];
  EXPECT_NEAR(nearPlane.normal.z, -1.0f, 1e-4f);
  EXPECT_NEAR(nearPlane.d, -1.0f, 1e-3f);

  // Without a camera nothing is walked.
  action->SetCamera(nullptr);
  EXPECT_EQ(camera.refs, 0);
  EXPECT_EQ(action->Apply(Root({})), E_POINTER);
}

TEST_F(ZCullSortActionTest, MatrixEntriesPrecedeTheShapesThatUseThem) {
  ZNode* root = Root({Moved("grp", {0, 0, -10}, {Shape("s1"), Shape("s2")}),
                      Shape("s3", {0, 0, -20})});
  EXPECT_EQ(Frame(root), (List{"E(-10)", "s1", "s2", "E(0)", "s3"}));
  // The entries hold world-view matrices: the camera's view counts.
  camera.view = ZMatrix4::Identity;
  camera.view.m[3][0] = 0.5f;
  ZDisplayList* list = action->GetDrawList();
  EXPECT_EQ(list, action->GetDrawList());
  action->Reset();
  ASSERT_EQ(action->Apply(root), S_OK);
  list = action->GetDrawList();
  EXPECT_EQ(static_cast<ZMatrixEntry*>(list->m_Children[0])->GetMatrix().m[3][0], 0.5f);
}

TEST_F(ZCullSortActionTest, CullingByBoundingSpheres) {
  // Outside: right of the view, behind the viewer, beyond the far plane.
  ZNode* root = Root({Shape("in", {0, 0, -10}), Shape("right", {30, 0, -10}),
                      Shape("behind", {0, 0, 5}), Shape("far", {0, 0, -200}),
                      Shape("edge", {10.5f, 0, -10}, 1)});
  EXPECT_EQ(Frame(root), (List{"E(0)", "in", "edge"}));

  // A group wholly inside switches the test off for its subtree: a
  // descendant whose own sphere is outside is still drawn.
  auto* inside = g.Add<ZInteriorNode>("inside");
  inside->SetBounds(ZBoundSphere(ZVector3(0, 0, -20), 2));
  AppendChildren(inside, {Shape("lost", {500, 0, 0})});
  // A straddling group tests its children.
  auto* straddling = g.Add<ZInteriorNode>("straddling");
  straddling->SetBounds(ZBoundSphere(ZVector3(0, 0, -20), 100));
  AppendChildren(straddling, {Shape("tested", {500, 0, 0}), Shape("kept", {0, 0, -30})});
  EXPECT_EQ(Frame(Root({inside, straddling})), (List{"E(0)", "lost", "kept"}));

  // An empty sphere counts as its centre.
  auto* point = Shape("point", {0, 0, -10}, -1);
  auto* offside = Shape("offside", {0, 0, 10}, -1);
  EXPECT_EQ(Frame(Root({point, offside})), (List{"E(0)", "point"}));
}

TEST_F(ZCullSortActionTest, BinsSortByTextureAndByDepth) {
  // Images are numbered as they are made: a < b < c.
  ZImage* images[3] = {g.Add<ZImage>("a"), g.Add<ZImage>("b"), g.Add<ZImage>("c")};
  auto textured = [&](const std::string& label, ZImage* image) {
    ZShape* shape = Shape(label, {0, 0, -10});
    auto* shader = g.Add<ZSimpleShader>(label + ".sh");
    auto* map = g.Add<ZTextureMap>(label + ".tm");
    map->SetTexture(image);
    shader->m_TextureStages.Append(map);
    shape->SetShader(shader);
    return shape;
  };
  auto transparent = [&](const std::string& label, float depth) {
    ZShape* shape = Shape(label);
    shape->SetFlags(ZuvSetTransparencyMode(0, kTransparencyBlended));
    return Moved(label + ".g", {0, 0, depth}, {shape});
  };
  ZNode* root = Root({textured("tc", images[2]), textured("ta", images[0]), textured("tb", images[1]),
                      transparent("t10", -10), transparent("t2", -2), transparent("t30", -30)});
  // Opaque (bin 1) by texture, then transparent (bin 2) back to front; an
  // entry wherever the matrix changes between neighbours.
  EXPECT_EQ(Frame(root), (List{"E(0)", "ta", "tb", "tc", "E(-30)", "t30", "E(-10)", "t10", "E(-2)",
                               "t2"}));

  // Front to back, and a shader without images keeps the previous key.
  ASSERT_EQ(action->SetBinSortMode(2, kBinSortFrontToBack), S_OK);
  EXPECT_EQ(Frame(Root({transparent("u10", -10), transparent("u2", -2), transparent("u30", -30)})),
            (List{"E(-2)", "u2", "E(-10)", "u10", "E(-30)", "u30"}));
  // Alpha-tested shapes are opaque.
  ZShape* tested = Shape("tested", {0, 0, -10});
  tested->SetFlags(ZuvSetTransparencyMode(0, kTransparencyAlphaTested));
  ASSERT_EQ(action->SetDefaultBin(0, 0), S_OK);
  EXPECT_EQ(Frame(Root({tested})), (List{"E(0)", "tested"}));
}

TEST_F(ZCullSortActionTest, BinSelectorsRedirectAndDisableBins) {
  ASSERT_EQ(action->SetBinCount(4), S_OK);
  ASSERT_EQ(action->SetBinSortMode(3, kBinSortDisabled), S_OK);
  auto transparentShape = [&](const std::string& label) {
    ZShape* shape = Shape(label, {0, 0, -10});
    shape->SetFlags(ZuvSetTransparencyMode(0, kTransparencyBlended));
    return shape;
  };
  // A selector whose opaque bin is disabled drops every opaque shape below
  // it, also below a nested selector, whose bins are not applied;
  // transparent shapes go to its transparent bin.
  auto* nested = g.Add<ZBinSelector>("nested");
  nested->SetOpaqueBin(1);
  nested->SetTransparentBin(0);
  nested->SetChain(Root({Shape("deep"), transparentShape("deepT")}));
  auto* disabling = g.Add<ZBinSelector>("disabling");
  disabling->SetOpaqueBin(3);
  disabling->SetTransparentBin(1);
  auto* inner = g.Add<ZInteriorNode>("inner");
  inner->SetBounds(ZBoundSphere(ZVector3(0, 0, -10), 5));
  AppendChildren(inner, {Shape("o1", {0, 0, -10}), transparentShape("t1")});
  disabling->SetChain(inner);
  // Selectors pass the walk on: apply one as the root.
  auto* after = Shape("after", {0, 0, -10});
  action->Reset();
  ASSERT_EQ(action->Apply(disabling), S_OK);
  EXPECT_EQ(Labels(action->GetDrawList()), (List{"E(0)", "t1"}));
  disabling->SetChain(nested);
  action->Reset();
  ASSERT_EQ(action->Apply(disabling), S_OK);
  EXPECT_EQ(Labels(action->GetDrawList()), (List{"E(0)", "deepT"}));
  // Enabled again: the nested selector files opaque shapes into bin 1 and
  // transparent ones into bin 0; after the selector the defaults are back.
  ASSERT_EQ(action->SetBinSortMode(3, kBinSortTexture), S_OK);
  action->Reset();
  ASSERT_EQ(action->Apply(disabling), S_OK);
  EXPECT_EQ(Labels(action->GetDrawList()), (List{"E(0)", "deepT", "deep"}));
  EXPECT_EQ(action->GetDefaultBin(0), 1);
  EXPECT_EQ(action->GetDefaultBin(1), 2);
  EXPECT_EQ(Frame(Root({after})), (List{"E(0)", "after"}));

  // A selector naming a bin beyond the count drops what it files there.
  auto* wild = g.Add<ZBinSelector>("wild");
  wild->SetOpaqueBin(1);
  wild->SetTransparentBin(200);
  wild->SetChain(Root({Shape("kept", {0, 0, -10}), transparentShape("dropped")}));
  action->Reset();
  ASSERT_EQ(action->Apply(wild), S_OK);
  EXPECT_EQ(Labels(action->GetDrawList()), (List{"E(0)", "kept"}));
}

TEST_F(ZCullSortActionTest, WhatIsNotDrawn) {
  // Sprite sets without an enabled sprite, shapes without geometry,
  // everything below a billboard, nodes other than groups, interior nodes
  // and shapes.
  auto sprites = [&](const std::string& label, std::vector<uint8_t> enable) {
    ZShape* shape = Shape(label, {0, 0, -10});
    auto* set = g.Add<ZSpriteSet>(label + ".set");
    set->m_FrameNumber.Append(0);
    set->m_FrameNumber.Append(0);
    for (uint8_t e : enable) set->m_Enable.Append(e);
    shape->SetGeometry(set);
    return shape;
  };
  ZShape* bare = Shape("bare", {0, 0, -10});
  bare->SetGeometry(nullptr);
  auto* board = g.Add<ZGroup>("board");
  board->SetCore(g.Add<ZBillboard>("bb"));
  board->SetBounds(ZBoundSphere(ZVector3(0, 0, -10), 2));
  AppendChildren(board, {Shape("below", {0, 0, -10})});
  auto* light = g.Add<ZPointLight>("light");
  EXPECT_EQ(Frame(Root({sprites("off", {0, 0}), sprites("on", {0, 1}), sprites("all", {}), bare,
                        board, light})),
            (List{"E(0)", "on", "all"}));

  // Bones take their pose times the world-view matrix.
  auto* bone = g.Add<ZBone>("bone");
  bone->SetBounds(ZBoundSphere(ZVector3(0, 0, 0), 1000));
  ZMatrix4 pose = ZMatrix4::Identity;
  pose.m[3][0] = 1;
  bone->SetPoseMatrix(pose);
  AppendChildren(bone, {Shape("skinned")});
  Frame(Root({Moved("arm", {0, 0, -10}, {bone})}));
  EXPECT_EQ(bone->GetTransform().m[3][0], 1.0f);
  EXPECT_EQ(bone->GetTransform().m[3][2], -10.0f);
}

TEST_F(ZCullSortActionTest, TheListIsRebuiltOnlyAfterAnApply) {
  ZNode* root = Root({Shape("a", {0, 0, -10})});
  EXPECT_EQ(Frame(root), (List{"E(0)", "a"}));
  ZDisplayList* list = action->GetDrawList();
  const void* elements = list->m_Children.GetData();
  EXPECT_EQ(action->GetDrawList(), list);
  EXPECT_EQ(list->m_Children.GetData(), elements);
  // Reset without an Apply: the old list, unchanged.
  action->Reset();
  EXPECT_EQ(Labels(action->GetDrawList()), (List{"E(0)", "a"}));
  // The next frame reuses the array in place.
  EXPECT_EQ(Frame(root), (List{"E(0)", "a"}));
  EXPECT_EQ(list->m_Children.GetData(), elements);
}

TEST_F(ZCullSortActionTest, MoreThan256MatricesTakeASecondPoolBlock) {
  auto* root = Root({});
  for (int i = 0; i < 300; ++i)
    AppendChildren(root, {Moved("m" + std::to_string(i), {0, 0, -10.0f - i * 0.1f},
                                {Shape("s" + std::to_string(i))})});
  List list = Frame(root);
  EXPECT_EQ(list.size(), 600u);
  EXPECT_EQ(action->GetPoolBlockCount(), 2u);
  action->Reset();
  EXPECT_EQ(action->GetPoolBlockCount(), 2u);
  list = Frame(root);
  EXPECT_EQ(list.size(), 600u);
  EXPECT_EQ(action->GetPoolBlockCount(), 2u);
  // Entry 257 sits in the second block and holds its own matrix.
  ZDisplayList* drawList = action->GetDrawList();
  auto* entry = static_cast<ZMatrixEntry*>(drawList->m_Children[2 * 256]);
  ASSERT_EQ(entry->GetContainerClass(), &ZMatrixEntry::c_class);
  EXPECT_FLOAT_EQ(entry->GetMatrix().m[3][2], -10.0f - 256 * 0.1f);
}
