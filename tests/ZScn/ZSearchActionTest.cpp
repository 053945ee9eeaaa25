// The search action by name and by path, its node path and path name, and
// the update action that only brings transforms up to date.
#include <gtest/gtest.h>

#include "ZActionTestSupport.h"
#include "ZDefaultTraversal.h"
#include "ZGeoSet.h"
#include "ZMatrix.h"
#include "ZSearchAction.h"
#include "ZShape.h"
#include "ZSkin.h"
#include "ZUpdateAction.h"

namespace {

template <class T>
T* Named(TGraph& g, const char* name, std::initializer_list<ZNode*> children = {}) {
  T* node = g.Add<T>(name);
  node->SetName(ZString(name));
  if constexpr (std::is_base_of_v<ZInteriorNode, T>) AppendChildren(node, children);
  return node;
}

// Root
//   Group (unnamed, with a core)
//     Body
//       Head       <- the first Head in depth-first order
//   Other
//     Head
//   Skin (skeleton: Bone > Tip)
//     Tip
struct SearchGraph {
  TGraph g;
  ZShape* head = Named<ZShape>(g, "Head");
  ZInteriorNode* body = Named<ZInteriorNode>(g, "Body", {head});
  ZGroup* group = g.Add<ZGroup>("group");
  ZShape* otherHead = Named<ZShape>(g, "Head");
  ZInteriorNode* other = Named<ZInteriorNode>(g, "Other", {otherHead});
  ZShape* boneTip = Named<ZShape>(g, "Tip");
  ZBone* bone = Named<ZBone>(g, "Bone", {boneTip});
  ZShape* childTip = Named<ZShape>(g, "Tip");
  ZSkin* skin = Named<ZSkin>(g, "Skin", {childTip});
  ZInteriorNode* root = Named<ZInteriorNode>(g, "Root");

  SearchGraph() {
    group->SetCore(g.Add<ZCore>("core"));
    AppendChildren(group, {body});
    skin->SetSkeleton(bone);
    AppendChildren(root, {group, other, skin});
  }
};

std::vector<ZNode*> PathOf(ZSearchAction* action) {
  uint32_t count = 0;
  ZNode** nodes = action->GetNodePath(&count);
  return std::vector<ZNode*>(nodes, nodes + count);
}

}  // namespace

TEST(ZSearchAction, FindsNamesAndPaths) {
  SearchGraph s;
  struct Case {
    const char* name;
    ZNode* found;
    std::vector<ZNode*> path;
  };
  const Case cases[] = {
      {"Head", s.head, {s.root, s.group, s.body, s.head}},
      {"Root|Body|Head", nullptr, {}},  // Body is not a child of Root
      {"Root|Other|Head", s.otherHead, {s.root, s.other, s.otherHead}},
      {"Root", s.root, {s.root}},
      {"head", nullptr, {}},  // names compare with their case
      {"Other|Head", nullptr, {}},  // the first component names the root
      // A skin's skeleton is searched before its children; a single name
      // enters it without the skin joining the node path, a path with it.
      {"Tip", s.boneTip, {s.root, s.bone, s.boneTip}},
      {"Root|Skin|Bone|Tip", s.boneTip, {s.root, s.skin, s.bone, s.boneTip}},
      {"Root|Skin|Tip", s.childTip, {s.root, s.skin, s.childTip}},
      {"Nowhere", nullptr, {}},
  };
  Held<ZSearchAction> action = MakeAction<ZSearchAction>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(action->SetName(c.name), S_OK);
    EXPECT_EQ(action->Apply(s.root), c.found ? S_OK : E_FAIL);
    EXPECT_EQ(action->GetResult(), c.found);
    if (c.found) {
      EXPECT_EQ(PathOf(action.Get()), c.path);
    }
  }
}

// The names of the node path, the unnamed group skipped, appended to what
// the string held.
TEST(ZSearchAction, PathNameJoinsTheNamedNodes) {
  SearchGraph s;
  Held<ZSearchAction> action = MakeAction<ZSearchAction>();
  action->SetName("Head");
  ASSERT_EQ(action->Apply(s.root), S_OK);
  ZString name("model:");
  EXPECT_EQ(action->GetPathName(&name), S_OK);
  EXPECT_STREQ(name, "model:Root|Body|Head");
}

// Path components keep their whole length.
TEST(ZSearchAction, LongPathComponentsMatchWhole) {
  TGraph g;
  const std::string longName(100, 'n');
  const std::string prefix(63, 'n');
  ZShape* truncated = g.Add<ZShape>("truncated");
  truncated->SetName(ZString(prefix.c_str()));
  ZShape* whole = g.Add<ZShape>("whole");
  whole->SetName(ZString(longName.c_str()));
  ZInteriorNode* root = Named<ZInteriorNode>(g, "Root", {truncated, whole});
  Held<ZSearchAction> action = MakeAction<ZSearchAction>();
  action->SetName(("Root|" + longName).c_str());
  EXPECT_EQ(action->Apply(root), S_OK);
  EXPECT_EQ(action->GetResult(), whole);
}

TEST(ZUpdateAction, OnlyTransformsDoAnything) {
  EXPECT_EQ(MethodOf(ZUpdateAction::c_class, ZGroup::c_class), &ZuvActionContinue);
  EXPECT_EQ(MethodOf(ZUpdateAction::c_class, ZMatrix::c_class), &ZuvActionContinue);
  EXPECT_EQ(MethodOf(ZUpdateAction::c_class, ZShape::c_class), &ZuvActionContinue);
  EXPECT_EQ(MethodOf(ZUpdateAction::c_class, ZTransform::c_class), &ZuvActionTransform);
  EXPECT_EQ(MethodOf(ZUpdateAction::c_class, ZJointTransform::c_class),
            &ZuvActionJointTransform);

  TGraph g;
  ZTransform* transform = g.Add<ZTransform>("transform");
  transform->SetTranslate(ZVector3(1, 2, 3));
  ZGroup* group = g.Add<ZGroup>("group");
  group->SetCore(transform);
  Held<ZUpdateAction> action = MakeAction<ZUpdateAction>();
  // A group is not entered: its transform stays out of date.
  EXPECT_EQ(action->Apply(group), S_OK);
  EXPECT_EQ(transform->GetMatrixOutOfDate(), 1);
  // Applied to the transform itself it rebuilds the matrix.
  EXPECT_EQ(action->Apply(transform), S_OK);
  EXPECT_EQ(transform->GetMatrixOutOfDate(), 0);
  EXPECT_EQ(transform->GetMatrix().translation.x, 1.0f);
  EXPECT_EQ(transform->GetMatrix().translation.z, 3.0f);
}
