// The prune action: empty branches leave the graph.
#include <gtest/gtest.h>

#include "ZDefaultTraversal.h"
#include "ZGeoSet.h"
#include "ZMatrix.h"
#include "ZPruneAction.h"
#include "ZSceneToolTestSupport.h"
#include "ZShape.h"

namespace {

// The node and, for interior nodes, what their children are now:
// "root[P[A]]"; an empty slot is "-".
std::string Tree(const TGraph& g, ZNode* node) {
  // An empty child slot prints as "-".
  if (!node) return "-";
  std::string text = g.Label(node);
  // Only interior nodes list their children; shapes and plain nodes print just their label.
  if (!node->GetClass()->IsKindOf(&ZInteriorNode::c_class)) return text;
  text += "[";
  const auto& children = static_cast<ZInteriorNode*>(node)->m_Children;
  for (uint32_t i = 0; i < children.GetCount(); ++i)
    text += (i ? "," : "") + Tree(g, children[i]);
  return text + "]";
}

ZShape* Solid(TGraph& g, const std::string& label) {
  auto* shape = g.Add<ZShape>(label);
  // Solid shapes carry geometry and survive pruning; shapes from a bare g.Add<ZShape> have none
  // and are removed.
  shape->SetGeometry(g.Add<ZTriangleSet>(label + ".tris"));
  return shape;
}

}  // namespace

TEST(ZPruneAction, RemovesEmptyBranches) {
  TGraph g;
  struct Case {
    const char* what;
    ZInteriorNode* root;
    const char* before;
    const char* after;
  };
  auto* first = g.Add<ZGroup>("root");
  auto* p1 = g.Add<ZGroup>("P");
  AppendChildren(p1, {Solid(g, "A"), g.Add<ZShape>("B")});
  AppendChildren(first, {p1});

  auto* second = g.Add<ZGroup>("root");
  auto* p2 = g.Add<ZGroup>("P");
  AppendChildren(p2, {g.Add<ZShape>("B")});
  AppendChildren(second, {p2});

  auto* third = g.Add<ZInteriorNode>("root");
  // TranslatedGroup gives G a core, which is what keeps it and its empty shape whole.
  AppendChildren(third, {TranslatedGroup(g, "G", ZVector3(1, 0, 0), {g.Add<ZShape>("B")})});

  auto* lone = g.Add<ZGroup>("P");
  AppendChildren(lone, {g.Add<ZShape>("B")});

  auto* holes = g.Add<ZInteriorNode>("root");
  auto* nested = g.Add<ZInteriorNode>("N");
  AppendChildren(nested, {g.Add<ZShape>("B"), g.Add<ZInteriorNode>("E")});
  // A null slot, a nested node that becomes empty, a plain leaf and a shape without geometry test
  // each rule in one array.
  AppendChildren(holes, {Solid(g, "A"), nullptr, nested, g.Add<ZNode>("leaf"), g.Add<ZShape>("C")});

  const Case cases[] = {
      {"a shape without geometry leaves its group", first, "root[P[A,B]]", "root[P[A]]"},
      {"a group left empty leaves its parent", second, "root[P[B]]", "root[]"},
      {"a group with a core stays whole", third, "root[G[B]]", "root[G[B]]"},
      {"a root left empty stays in place", lone, "P[B]", "P[]"},
      {"empty slots, nested empty nodes; leaves that are not shapes stay", holes,
       "root[A,-,N[B,E[]],leaf,C]", "root[A,leaf]"},
  };
  // One action serves every case, so each case's result must not depend on a run before it.
  Held<ZPruneAction> prune = MakeAction<ZPruneAction>();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ASSERT_EQ(Tree(g, test.root), test.before);
    EXPECT_EQ(prune->Apply(test.root), S_OK);
    EXPECT_EQ(Tree(g, test.root), test.after);
  }
}

TEST(ZPruneAction, CoresTakeTheContainerRowAndThePruneCoreIsExported) {
  // Matrix cores are kept like any container; transforms still rebuild
  // before they reach that row.
  EXPECT_EQ(MethodOf(ZPruneAction::c_class, ZMatrix::c_class), &ZuvPruneContainer);
  // Transforms go to their own handler rather than the container row.
  EXPECT_EQ(MethodOf(ZPruneAction::c_class, ZTransform::c_class), &ZuvActionTransform);
  EXPECT_EQ(MethodOf(ZPruneAction::c_class, ZSkinShape::c_class), &ZuvPruneShape);

  // Called by hand, the core handler prunes the current group's children.
  TGraph g;
  auto* group = TranslatedGroup(g, "G", ZVector3(1, 0, 0), {Solid(g, "A"), g.Add<ZShape>("B")});
  Held<ZPruneAction> prune = MakeAction<ZPruneAction>();
  // With no current group set, the core handler returns S_OK and removes nothing.
  EXPECT_EQ(ZuvPruneCore(prune.Get(), group->GetCore()), S_OK);  // no current group: kept
  // The default flags are 1.
  EXPECT_EQ(prune->GetFlags(), 1u);
  EXPECT_EQ(Tree(g, group), "G[A,B]");
  prune->SetCurrentGroup(group);
  // Once the group is current, the same call removes B, which has no geometry, and keeps A.
  EXPECT_EQ(ZuvPruneCore(prune.Get(), group->GetCore()), S_OK);
  EXPECT_EQ(Tree(g, group), "G[A]");
}

TEST(ZPruneAction, HoldsItsSettings) {
  Held<ZPruneAction> prune = MakeAction<ZPruneAction>();
  IZActionSettings* settings = nullptr;
  ASSERT_EQ(prune->QueryInterface(IID_IZActionSettings, reinterpret_cast<void**>(&settings)), S_OK);
  EXPECT_EQ(settings->SetFlags(0x1FE), S_OK);
  EXPECT_EQ(settings->GetFlags(), 0xFEu);  // the low byte
  // PreApply resets the flags to 0.
  EXPECT_EQ(prune->PreApply(nullptr), S_OK);
  EXPECT_EQ(prune->GetFlags(), 0u);

  ZuvPtr<TRecordingStream> context = TRecordingStream::Create();
  EXPECT_EQ(settings->SetContext(context), S_OK);
  EXPECT_EQ(prune->GetContext(), context.Get());
  // Two references: the test's pointer and the one the action took in SetContext.
  EXPECT_EQ(context->GetRefCount(), 2);
  // The interface from QueryInterface is released first; the count falls back to 1 only once the
  // action itself is gone, so the action lets go of its context.
  settings->Release();
  prune.Release();
  EXPECT_EQ(context->GetRefCount(), 1);
}
