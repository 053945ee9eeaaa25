// The clone action: what each mode copies, sub-graphs shared in the source
// stay shared in the copy, shared classes stay the source's, dropped
// children, cores shared by groups, skins and bin selectors.
#include <gtest/gtest.h>

#include <string>

#include "ZActionTestSupport.h"
#include "ZAttribute.h"
#include "ZBinSelector.h"
#include "ZCloneAction.h"
#include "ZGeoSet.h"
#include "ZImage.h"
#include "ZMatrix.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZSkin.h"
#include "ZTextureStage.h"
#include "ZuvLogCapture.h"

namespace {

inline constexpr CLSID CLSID_TDropProxyCloneAction = ZuvGuid("B2300000-0000-4000-8000-000000000147");

// A clone action whose proxies produce no result.
class TDropProxyCloneAction final : public ZCloneAction {
  ZUV_DECLARE_ACTION_CLASS(TDropProxyCloneAction)

 private:
  TDropProxyCloneAction() = default;
  ~TDropProxyCloneAction() override = default;
};

HRESULT ProduceNothing(ZActionBase* action, ZContainer*) {
  static_cast<ZCloneAction*>(action)->m_result = nullptr;
  return S_OK;
}

}  // namespace

ZUV_IMPLEMENT_ACTION_CLASS(TDropProxyCloneAction, ZCloneAction, CLSID_TDropProxyCloneAction,
                           g_ZScnUnit, nullptr)
ZUV_BEGIN_ACTION_METHODS(TDropProxyCloneAction, CLSID_TDropProxyCloneAction)
  ZUV_ACTION_METHOD(CLSID_ZProxy, ProduceNothing, 1)
ZUV_END_ACTION_METHODS(TDropProxyCloneAction)

namespace {

// The copy a clone action made of the container, held.
template <class T>
Held<T> CloneOf(ZCloneAction* action, T* source, uint32_t mode) {
  action->SetFlags(mode);
  EXPECT_GE(action->Apply(source), 0);
  auto* result = static_cast<T*>(action->GetResult());
  EXPECT_NE(result, nullptr);
  if (result) {
    EXPECT_EQ(result->GetClass(), source->GetClass());
  }
  return Held<T>(result);
}

// A shape with a textured shader (one attribute) and a triangle set.
ZShape* TexturedShape(TGraph& g) {
  ZSimpleShader* shader = g.Add<ZSimpleShader>("shader");
  shader->m_Attributes.Append(g.Add<ZMaterial>("material"));
  ZTextureMap* map = g.Add<ZTextureMap>("map");
  map->SetTexture(g.Add<ZImage>("image"));
  shader->m_TextureStages.Append(map);
  ZShape* shape = g.Add<ZShape>("shape");
  shape->SetShader(shader);
  shape->SetGeometry(g.Add<ZTriangleSet>("triangles"));
  return shape;
}

}  // namespace

TEST(ZCloneAction, RootModeCopiesTheRootOnly) {
  TGraph g;
  ZInteriorNode* root = g.Add<ZInteriorNode>("root");
  ZInteriorNode* child = g.Add<ZInteriorNode>("child");
  AppendChildren(root, {child, TexturedShape(g)});
  Held<ZCloneAction> action = MakeAction<ZCloneAction>();
  EXPECT_EQ(action->GetFlags(), kCloneModeRoot);
  Held<ZInteriorNode> copy = CloneOf(action.Get(), root, kCloneModeRoot);
  ASSERT_NE(copy.Get(), root);
  ASSERT_EQ(copy->m_Children.GetCount(), 2u);
  EXPECT_EQ(copy->m_Children[0], child);
  EXPECT_EQ(copy->m_Children[1], root->m_Children[1]);
}

// Mode 1 walks without copying below the root, except a root group's core.
TEST(ZCloneAction, WalkModeCopiesTheRootAndItsCore) {
  TGraph g;
  ZGroup* root = g.Add<ZGroup>("root");
  ZTransform* core = g.Add<ZTransform>("core");
  root->SetCore(core);
  ZInteriorNode* child = g.Add<ZInteriorNode>("child");
  ZShape* shape = TexturedShape(g);
  AppendChildren(child, {shape});
  AppendChildren(root, {child});
  Held<ZCloneAction> action = MakeAction<ZCloneAction>();
  Held<ZGroup> copy = CloneOf(action.Get(), root, kCloneModeWalk);
  ASSERT_NE(copy.Get(), root);
  ASSERT_NE(copy->GetCore(), nullptr);
  EXPECT_NE(copy->GetCore(), core);
  EXPECT_EQ(copy->GetCore()->GetClass(), &ZTransform::c_class);
  ASSERT_EQ(copy->m_Children.GetCount(), 1u);
  EXPECT_EQ(copy->m_Children[0], child);
  EXPECT_EQ(child->m_Children[0], shape);
  EXPECT_EQ(root->GetCore(), core);
}

// Mode 2 copies everything reached once: a shape met twice gives one copy,
// and so does everything below it.
TEST(ZCloneAction, DeepModeKeepsSharedSubgraphsShared) {
  TGraph g;
  ZGroup* root = g.Add<ZGroup>("root");
  ZShape* shape = TexturedShape(g);
  AppendChildren(root, {shape, shape});
  Held<ZCloneAction> action = MakeAction<ZCloneAction>();
  Held<ZGroup> copy = CloneOf(action.Get(), root, kCloneModeDeep);
  ASSERT_EQ(copy->m_Children.GetCount(), 2u);
  auto* first = static_cast<ZShape*>(copy->m_Children[0]);
  EXPECT_NE(first, shape);
  EXPECT_EQ(copy->m_Children[1], first);
  auto* shader = static_cast<ZSimpleShader*>(first->GetShader());
  EXPECT_NE(shader, shape->GetShader());
  EXPECT_NE(first->GetGeometry(), shape->GetGeometry());
  auto* sourceShader = static_cast<ZSimpleShader*>(shape->GetShader());
  EXPECT_NE(shader->m_Attributes[0], sourceShader->m_Attributes[0]);
  auto* map = static_cast<ZTextureMap*>(shader->m_TextureStages[0]);
  auto* sourceMap = static_cast<ZTextureMap*>(sourceShader->m_TextureStages[0]);
  EXPECT_NE(map, sourceMap);
  EXPECT_NE(map->GetTexture(), sourceMap->GetTexture());
  // The source is untouched.
  EXPECT_EQ(root->m_Children[0], shape);
  EXPECT_EQ(sourceShader->m_TextureStages[0], sourceMap);
}

// Shared classes met through fields stay the source's; everything else is
// copied.
TEST(ZCloneAction, SharedClassesStayTheSources) {
  TGraph g;
  ZInteriorNode* root = g.Add<ZInteriorNode>("root");
  ZShape* shape = TexturedShape(g);
  AppendChildren(root, {shape});
  Held<ZCloneAction> action = MakeAction<ZCloneAction>();
  action->AddSharedClass(&ZAttribute::c_class);
  Held<ZInteriorNode> copy = CloneOf(action.Get(), root, kCloneModeDeep);
  auto* sourceShader = static_cast<ZSimpleShader*>(shape->GetShader());
  auto* shader = static_cast<ZSimpleShader*>(
      static_cast<ZShape*>(copy->m_Children[0])->GetShader());
  EXPECT_NE(shader, sourceShader);
  EXPECT_EQ(shader->m_Attributes[0], sourceShader->m_Attributes[0]);
  EXPECT_NE(shader->m_TextureStages[0], sourceShader->m_TextureStages[0]);

  // Cleared, the attributes are copied again.
  action->ClearSharedClasses();
  Held<ZInteriorNode> again = CloneOf(action.Get(), root, kCloneModeDeep);
  shader = static_cast<ZSimpleShader*>(static_cast<ZShape*>(again->m_Children[0])->GetShader());
  EXPECT_NE(shader->m_Attributes[0], sourceShader->m_Attributes[0]);
}

TEST(ZCloneAction, TwoAppliesGiveIndependentCopies) {
  TGraph g;
  ZInteriorNode* root = g.Add<ZInteriorNode>("root");
  ZShape* shape = TexturedShape(g);
  AppendChildren(root, {shape});
  const uint16_t shapeRefs = shape->GetRefCount();
  Held<ZCloneAction> action = MakeAction<ZCloneAction>();
  Held<ZInteriorNode> first = CloneOf(action.Get(), root, kCloneModeDeep);
  Held<ZInteriorNode> second = CloneOf(action.Get(), root, kCloneModeDeep);
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_NE(first->m_Children[0], second->m_Children[0]);
  // Nothing of the source is held by the copies or the action.
  first.Release();
  second.Release();
  action.Release();
  EXPECT_EQ(shape->GetRefCount(), shapeRefs);
}

// A child whose walk produces no result is dropped; the later ones move up.
TEST(ZCloneAction, ChildrenWithoutResultAreDropped) {
  TGraph g;
  ZInteriorNode* root = g.Add<ZInteriorNode>("root");
  ZInteriorNode* a = g.Add<ZInteriorNode>("a");
  ZInteriorNode* b = g.Add<ZInteriorNode>("b");
  AppendChildren(root, {g.Add<ZProxy>("proxy"), a, g.Add<ZProxy>("proxy2"), b});
  Held<TDropProxyCloneAction> action = MakeAction<TDropProxyCloneAction>();
  Held<ZInteriorNode> copy = CloneOf<ZInteriorNode>(action.Get(), root, kCloneModeWalk);
  ASSERT_EQ(copy->m_Children.GetCount(), 2u);
  EXPECT_EQ(copy->m_Children[0], a);
  EXPECT_EQ(copy->m_Children[1], b);
  EXPECT_EQ(root->m_Children.GetCount(), 4u);
}

// A core shared by two groups is copied once; each group's children are
// cloned under its own copy.
TEST(ZCloneAction, ACoreSharedByGroupsIsCopiedOnce) {
  TGraph g;
  ZMatrix* core = g.Add<ZMatrix>("core");
  ZGroup* left = g.Add<ZGroup>("left");
  ZGroup* right = g.Add<ZGroup>("right");
  left->SetCore(core);
  right->SetCore(core);
  ZProxy* leftChild = g.Add<ZProxy>("leftChild");
  ZProxy* rightChild = g.Add<ZProxy>("rightChild");
  AppendChildren(left, {leftChild});
  AppendChildren(right, {rightChild});
  ZInteriorNode* root = g.Add<ZInteriorNode>("root");
  AppendChildren(root, {left, right});
  Held<ZCloneAction> action = MakeAction<ZCloneAction>();
  Held<ZInteriorNode> copy = CloneOf(action.Get(), root, kCloneModeDeep);
  auto* leftCopy = static_cast<ZGroup*>(copy->m_Children[0]);
  auto* rightCopy = static_cast<ZGroup*>(copy->m_Children[1]);
  EXPECT_NE(leftCopy, left);
  EXPECT_NE(leftCopy->GetCore(), core);
  EXPECT_EQ(leftCopy->GetCore(), rightCopy->GetCore());
  ASSERT_EQ(leftCopy->m_Children.GetCount(), 1u);
  ASSERT_EQ(rightCopy->m_Children.GetCount(), 1u);
  EXPECT_NE(leftCopy->m_Children[0], leftChild);
  EXPECT_EQ(leftCopy->m_Children[0]->GetClass(), &ZProxy::c_class);
  EXPECT_NE(rightCopy->m_Children[0], rightChild);
  EXPECT_NE(rightCopy->m_Children[0], leftCopy->m_Children[0]);
}

// A skin's skeleton and a bin selector's chain are cloned with the rest.
TEST(ZCloneAction, SkeletonsAndChainsAreCloned) {
  TGraph g;
  ZSkin* skin = g.Add<ZSkin>("skin");
  ZBone* bone = g.Add<ZBone>("bone");
  skin->SetSkeleton(bone);
  ZBinSelector* selector = g.Add<ZBinSelector>("selector");
  ZShape* shape = TexturedShape(g);
  selector->SetChain(shape);
  ZShape* holder = g.Add<ZShape>("holder");
  holder->SetGeometry(g.Add<ZTriangleSet>("t"));
  AppendChildren(skin, {bone, holder});
  ZInteriorNode* root = g.Add<ZInteriorNode>("root");
  AppendChildren(root, {skin});
  Held<ZCloneAction> action = MakeAction<ZCloneAction>();
  Held<ZInteriorNode> copy = CloneOf(action.Get(), root, kCloneModeDeep);
  auto* skinCopy = static_cast<ZSkin*>(copy->m_Children[0]);
  EXPECT_NE(skinCopy, skin);
  ASSERT_NE(skinCopy->GetSkeleton(), nullptr);
  EXPECT_NE(skinCopy->GetSkeleton(), bone);
  // The bone is one copy whether reached as a child or as the skeleton.
  EXPECT_EQ(skinCopy->m_Children[0], skinCopy->GetSkeleton());

  Held<ZBinSelector> selectorCopy = CloneOf(action.Get(), selector, kCloneModeDeep);
  EXPECT_NE(selectorCopy.Get(), selector);
  ASSERT_NE(selectorCopy->GetChain(), nullptr);
  EXPECT_NE(selectorCopy->GetChain(), shape);
  EXPECT_EQ(selectorCopy->GetChain()->GetClass(), &ZShape::c_class);
}

// A copy never ends the process on a container's 16-bit count. Copies of
// shapes that all name one shader left shared name it once each: as many as
// the count leaves room for are made; more fail the copy with one line,
// leave no result and take nothing from the source (its shader's holders
// are as they were, and no copied shape stays).
TEST(ZCloneAction, ACopyThatWouldOverflowASharedContainersCountFailsWithOneLine) {
  for (uint32_t shapes : {32000u, 33000u}) {
    SCOPED_TRACE(std::to_string(shapes) + " shapes");
    const bool copies = shapes == 32000u;
    Held<ZGroup> root = Make<ZGroup>();
    Held<ZSimpleShader> shader = Make<ZSimpleShader>();
    for (uint32_t i = 0; i < shapes; ++i) {
      Held<ZShape> shape = Make<ZShape>();
      shape->SetShader(shader);
      root->m_Children.Append(shape);
    }
    const uint16_t holders = shader->GetRefCount();
    const uint32_t liveShapes = ZShape::c_class.GetInstanceCount();
    Held<ZCloneAction> action = MakeAction<ZCloneAction>();
    action->AddSharedClass(&ZShader::c_class);
    action->SetFlags(kCloneModeDeep);
    ZuvLogCapture log;
    const HRESULT hr = action->Apply(root);
    EXPECT_EQ(log.LinesHolding("Clone: the copy would give an instance of 'ZSimpleShader' more "
                               "than 65535 holders; nothing is copied"),
              copies ? 0u : 1u)
        << log.Text();
    EXPECT_EQ(SUCCEEDED(hr), copies);
    Held<ZGroup> copy(static_cast<ZGroup*>(action->GetResult()));
    ASSERT_EQ(copy != nullptr, copies);
    if (copies) {
      ASSERT_EQ(copy->m_Children.GetCount(), shapes);
      EXPECT_EQ(static_cast<ZShape*>(copy->m_Children[shapes - 1])->GetShader(), shader.Get());
      EXPECT_EQ(shader->GetRefCount(), holders + shapes);
    }
    copy = nullptr;
    action = nullptr;  // which holds its last result
    EXPECT_EQ(shader->GetRefCount(), holders);
    EXPECT_EQ(ZShape::c_class.GetInstanceCount(), liveShapes);
    EXPECT_EQ(root->m_Children.GetCount(), shapes);
  }
}
