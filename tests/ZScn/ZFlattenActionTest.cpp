// The flatten action made by class id: a table of small graphs (flags 0,
// baking with the sources untouched, the identity, nested matrices,
// flattening into the outermost node and into groups with cores, both in
// two passes, streams and normal sets under a scaling matrix, damaged
// stream components, other cores), a graph with a cycle, the visited set,
// and random nested matrix groups whose world positions survive flags 2
// and then flags 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "ZEngineObjectSupport.h"
#include "ZFlattenAction.h"
#include "ZFlattenTestSupport.h"
#include "ZStreamSet.h"
#include "ZuvLogCapture.h"

namespace {

// Creates the action through its class id and interface id and sets the flags only when creation
// gave an object; the fixture loop asserts the result is non-empty before use.
ZuvPtr<ZFlattenAction> MakeFlattener(uint32_t flags) {
  ZuvPtr<ZFlattenAction> action =
      CreateHeld<ZFlattenAction, IZFlattenAction>(CLSID_ZFlattenAction, IID_IZFlattenAction);
  if (action) action->SetFlags(flags);
  return action;
}

// The fixed points used by every shape of the small graphs, so each expected value is recomputed
// from this one list.
const std::vector<ZVector3> kPoints = {{1, 2, 3}, {-1, 0, 2}, {0.5f, -4, 1}};

// A quarter turn about z, then a move of 10 along x.
ZMatrix43 Turn() {
  ZMatrix43 m = ZMatrix43::Identity;
  m.rotation = ZMatrix3(0, 1, 0, -1, 0, 0, 0, 0, 1);
  m.translation = ZVector3(10, 0, 0);
  return m;
}

// A scale by (2, 3, 4), then a move of 1 along z.
ZMatrix43 Stretch() {
  ZMatrix43 m = ZMatrix43::Identity;
  m.rotation = ZMatrix3(2, 0, 0, 0, 3, 0, 0, 0, 4);
  m.translation = ZVector3(0, 0, 1);
  return m;
}

// Reference positions in double: each point passes through the matrices in list order, so
// {Stretch(), Turn()} stretches before it turns, as for a shape under G2 under G1; an empty list
// returns the points unchanged, which is how untouched sources are checked.
std::vector<TPoint> Transformed(std::initializer_list<ZMatrix43> innermostFirst,
                                const std::vector<ZVector3>& points) {
  std::vector<TPoint> out;
  for (const ZVector3& p : points) {
    TPoint q = PointOf(p);
    for (const ZMatrix43& m : innermostFirst) q = TransformPoint(m, q);
    out.push_back(q);
  }
  return out;
}

// Compares each component with an absolute tolerance of 1e-5; a size mismatch ends only this
// helper, since ASSERT returns from the enclosing void function.
void ExpectPoints(const std::vector<ZVector3>& actual, const std::vector<TPoint>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5) << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5) << i;
    EXPECT_NEAR(actual[i].z, expected[i].z, 1e-5) << i;
  }
}

// An index past the end gives null instead of reading out of range, so a missing child fails a
// comparison rather than crashing; the cast is unchecked, so the node must be an interior node.
ZNode* Child(ZContainer* node, uint32_t index) {
  auto* interior = static_cast<ZInteriorNode*>(node);
  return index < interior->m_Children.GetCount() ? interior->m_Children[index] : nullptr;
}

// Names rather than pointers, since flattening may put clones where originals stood; a null child
// is listed as "(null)" so it still shows in the comparison.
std::vector<std::string> ChildNames(ZContainer* node) {
  std::vector<std::string> names;
  for (ZNode* child : static_cast<ZInteriorNode*>(node)->m_Children)
    names.emplace_back(child ? child->GetName().GetText() : "(null)");
  return names;
}

// Gives null both for a group without a core and for anything that is not a group.
ZCore* CoreOf(ZNode* node) {
  return node && node->GetContainerClass()->IsKindOf(&ZGroup::c_class)
             ? static_cast<ZGroup*>(node)->GetCore()
             : nullptr;
}

// Builds a ZGroup with no core, the kind the flags-1 pass dissolves; the name is set because
// ChildNames reads GetName. Callers may cast the result back to ZGroup.
ZInteriorNode* Plain(TGraph& g, const std::string& label, std::initializer_list<ZNode*> children) {
  ZInteriorNode* node = g.Add<ZGroup>(label);
  node->SetName(ZString(label.c_str()));
  AppendChildren(node, children);
  return node;
}

// One graph: built, flattened with the flags and checked.
struct Fixture {
  // Passed to SCOPED_TRACE so a failure names its fixture.
  const char* what;
  uint32_t flags;
  // Builds a fresh graph, stores the containers the check needs in the variables the lambdas
  // capture, and returns the root.
  std::function<ZInteriorNode*(TGraph&)> build;
  std::function<void(TGraph&, ZInteriorNode*)> check;
};

}  // namespace

TEST(ZFlattenAction, SmallGraphs) {
  // Containers the builders name, for the checks.
  ZGroup* G = nullptr;
  // Captured by reference in every lambda: each build overwrites these and the following check
  // reads them, which works because fixtures run one at a time, each in its own graph.
  ZGroup* G2 = nullptr;
  ZShape* S = nullptr;
  ZInteriorNode* P = nullptr;
  ZCore* sw = nullptr;
  const Fixture fixtures[] = {
      {"flags 0 changes nothing", 0,
       [&](TGraph& g) {
         S = CoordShape(g, "S", kPoints);
         G = MatrixGroup(g, "G", Turn(), {S});
         return Plain(g, "root", {G});
       },
       [&](TGraph&, ZInteriorNode* root) {
         // The root still holds the very group G with its core, and S keeps its points: nothing
         // was cloned or baked.
         EXPECT_EQ(Child(root, 0), G);
         EXPECT_NE(G->GetCore(), nullptr);
         EXPECT_EQ(Child(G, 0), S);
         ExpectPoints(PointsOf(S), Transformed({}, kPoints));
       }},
      {"a bake clones up to the root and leaves the sources", 2,
       [&](TGraph& g) {
         S = CoordShape(g, "S", kPoints);
         G = MatrixGroup(g, "G", Turn(), {S});
         return Plain(g, "root", {G});
       },
       [&](TGraph&, ZInteriorNode* root) {
         ZNode* group = Child(root, 0);
         // A different pointer shows the bake cloned the group rather than editing it; the clone
         // is a plain ZGroup with its matrix core gone, since the matrix now lives in the points.
         ASSERT_NE(group, G);
         EXPECT_EQ(group->GetContainerClass(), &ZGroup::c_class);
         EXPECT_EQ(CoreOf(group), nullptr);
         auto* shape = static_cast<ZShape*>(Child(group, 0));
         ASSERT_NE(shape, S);
         // The clone's geometry is separate too, so the baked coordinates never reach S; the
         // checks below confirm G and S are as built.
         EXPECT_NE(shape->GetGeometry(), S->GetGeometry());
         ExpectPoints(PointsOf(shape), Transformed({Turn()}, kPoints));
         EXPECT_NE(G->GetCore(), nullptr);
         EXPECT_EQ(Child(G, 0), S);
         ExpectPoints(PointsOf(S), Transformed({}, kPoints));
       }},
      {"an identity bake drops the core in place", 2,
       [&](TGraph& g) {
         S = CoordShape(g, "S", kPoints);
         ZMatrix43 almost = ZMatrix43::Identity;
         // A move of 0.000004 counts as the identity, so G itself loses its core and S is neither
         // cloned nor moved.
         almost.translation.x = 0.000004f;
         G = MatrixGroup(g, "G", almost, {S});
         return Plain(g, "root", {G});
       },
       [&](TGraph&, ZInteriorNode* root) {
         EXPECT_EQ(Child(root, 0), G);
         EXPECT_EQ(G->GetCore(), nullptr);
         EXPECT_EQ(Child(G, 0), S);
         ExpectPoints(PointsOf(S), Transformed({}, kPoints));
       }},
      {"nested matrices are applied once, the inner first", 2,
       [&](TGraph& g) {
         S = CoordShape(g, "S", kPoints);
         G2 = MatrixGroup(g, "G2", Stretch(), {S});
         G = MatrixGroup(g, "G1", Turn(), {G2});
         return Plain(g, "root", {G});
       },
       [&](TGraph&, ZInteriorNode* root) {
         ZNode* outer = Child(root, 0);
         ZNode* inner = Child(outer, 0);
         // Both levels are clones with their cores dropped, and the shape's points carry Stretch
         // then Turn, each exactly once.
         ASSERT_NE(outer, G);
         ASSERT_NE(inner, G2);
         EXPECT_EQ(CoreOf(outer), nullptr);
         EXPECT_EQ(CoreOf(inner), nullptr);
         ExpectPoints(PointsOf(static_cast<ZShape*>(Child(inner, 0))),
                      Transformed({Stretch(), Turn()}, kPoints));
         ExpectPoints(PointsOf(S), Transformed({}, kPoints));
       }},
      {"a plain group dissolves into the outermost node", 1,
       [&](TGraph& g) {
         P = Plain(g, "P", {CoordShape(g, "A", kPoints), CoordShape(g, "B", kPoints)});
         return Plain(g, "root", {P, CoordShape(g, "D", kPoints)});
       },
       [&](TGraph&, ZInteriorNode* root) {
         // P's shapes are appended after root's remaining child D, giving D, A, B; P itself still
         // lists A and B.
         EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"D", "A", "B"}));
         EXPECT_EQ(ChildNames(P), (std::vector<std::string>{"A", "B"}));
       }},
      {"a group with a core is a level of its own", 1,
       [&](TGraph& g) {
         P = Plain(g, "Q", {CoordShape(g, "A", kPoints), CoordShape(g, "B", kPoints)});
         G = MatrixGroup(g, "G", Turn(), {P, CoordShape(g, "C", kPoints)});
         return Plain(g, "root", {G});
       },
       [&](TGraph&, ZInteriorNode* root) {
         // The matrix core makes G a level: it stays under root with its core, and the plain Q
         // inside it dissolves into G, whose children become C, then Q's A and B.
         EXPECT_EQ(ChildNames(root), std::vector<std::string>{"G"});
         EXPECT_NE(G->GetCore(), nullptr);
         EXPECT_EQ(ChildNames(G), (std::vector<std::string>{"C", "A", "B"}));
       }},
      {"flags 3 bake, then bake and flatten", 3,
       [&](TGraph& g) {
         S = CoordShape(g, "S", kPoints);
         G = MatrixGroup(g, "G", Turn(), {S});
         P = Plain(g, "P", {G});
         return Plain(g, "root", {P});
       },
       [&](TGraph&, ZInteriorNode* root) {
         // The bake pass gives a coreless clone of G, and the flatten pass then dissolves that
         // clone and P, so root holds only the cloned shape named S with turned points, while P, G
         // and S stay as built.
         EXPECT_EQ(ChildNames(root), std::vector<std::string>{"S"});
         ASSERT_NE(Child(root, 0), S);
         ExpectPoints(PointsOf(static_cast<ZShape*>(Child(root, 0))),
                      Transformed({Turn()}, kPoints));
         EXPECT_EQ(Child(P, 0), G);
         EXPECT_NE(G->GetCore(), nullptr);
         ExpectPoints(PointsOf(S), Transformed({}, kPoints));
       }},
      {"stream normals stay unit length under a scaling bake", 2,
       [&](TGraph& g) {
         // The third normal is the zero vector, to see that renormalising a degenerate normal
         // gives zero rather than NaN.
         S = StreamShape(g, "S", kPoints, {{1, 0, 0}, {0, 0.6f, 0.8f}, {0, 0, 0}});
         return Plain(g, "root", {MatrixGroup(g, "G", Stretch(), {S})});
       },
       [&](TGraph&, ZInteriorNode* root) {
         auto* shape = static_cast<ZShape*>(Child(Child(root, 0), 0));
         ASSERT_NE(shape, S);
         ExpectPoints(PointsOf(shape), Transformed({Stretch()}, kPoints));
         const std::vector<ZVector3> normals = StreamNormalsOf(shape);
         ASSERT_EQ(normals.size(), 3u);
         for (int i = 0; i < 2; ++i) {
           // Stretch scales the axes unevenly, so a baked normal must be rescaled; the reference
           // from TransformDirection is unit length too, and only its y and z are compared.
           EXPECT_NEAR(normals[i].Magnitude(), 1.0f, 1e-6f);
           const TPoint expected = TransformDirection(
               Stretch(), PointOf(i == 0 ? ZVector3(1, 0, 0) : ZVector3(0, 0.6f, 0.8f)));
           EXPECT_NEAR(normals[i].y, expected.y, 1e-6);
           EXPECT_NEAR(normals[i].z, expected.z, 1e-6);
         }
         // A normal of length 0 stays 0 rather than NaN.
         EXPECT_EQ(normals[2].MagnitudeSquared(), 0.0f);
         // Tags, named by no mask, keep their bytes.
         const ZVertexStream* stream = StreamOf(shape);
         // StreamShape writes each vertex's index as its tag, so reading back 0, 1, 2 shows the
         // bake left these bytes alone.
         for (uint32_t v = 0; v < 3; ++v) {
           uint32_t tag = 0;
           std::memcpy(&tag, stream->m_Data.GetData() + v * kStreamStride + kStreamTagOffset, 4);
           EXPECT_EQ(tag, v);
         }
         ExpectPoints(PointsOf(S), Transformed({}, kPoints));
       }},
      {"normal sets of geometry sets turn with the coordinates", 2,
       [&](TGraph& g) {
         S = CoordShape(g, "S", kPoints);
         // The same three normals as the stream case: unit x, unit (0, 0.6, 0.8) and zero.
         ZNormal3fSet* normals = g.Add<ZNormal3fSet>("normals");
         for (const ZVector3& n : {ZVector3(1, 0, 0), ZVector3(0, 0.6f, 0.8f), ZVector3(0, 0, 0)})
           normals->m_Normal.Append(n);
         static_cast<ZGeoSet*>(S->GetGeometry())->SetNormalSet(normals);
         return Plain(g, "root", {MatrixGroup(g, "G", Stretch(), {S})});
       },
       [&](TGraph&, ZInteriorNode* root) {
         auto* shape = static_cast<ZShape*>(Child(Child(root, 0), 0));
         auto* set = static_cast<ZGeoSet*>(shape->GetGeometry());
         ExpectPoints(PointsOf(shape), Transformed({Stretch()}, kPoints));
         // The clone gets its own normal set instead of sharing the source's, and the source's
         // second normal still reads 0.6 afterwards.
         ASSERT_NE(set->GetNormalSet(), static_cast<ZGeoSet*>(S->GetGeometry())->GetNormalSet());
         const auto& normals = static_cast<ZNormal3fSet*>(set->GetNormalSet())->m_Normal;
         ASSERT_EQ(normals.GetCount(), 3u);
         EXPECT_NEAR(normals[0].x, 1.0f, 1e-6f);
         const TPoint turned = TransformDirection(Stretch(), {0, 0.6, 0.8});
         EXPECT_NEAR(normals[1].y, turned.y, 1e-6);
         EXPECT_NEAR(normals[1].z, turned.z, 1e-6);
         EXPECT_EQ(normals[2].MagnitudeSquared(), 0.0f);
         const auto& source =
             static_cast<ZNormal3fSet*>(static_cast<ZGeoSet*>(S->GetGeometry())->GetNormalSet())
                 ->m_Normal;
         EXPECT_EQ(source[1].y, 0.6f);
       }},
      {"damaged stream components keep their values", 2,
       [&](TGraph& g) {
         S = StreamShape(g, "S", kPoints, {});
         ZVertexStream* stream = StreamOf(S);
         // The tag named as a point runs past the stride; a component
         // beyond the mask bits; more vertices claimed than Data holds.
         stream->SetComponentTranslationMask(1u | 4u);
         // Grows the component list from 3 to 33 entries, so component 32 lies beyond the 32 bits
         // a uint32 mask holds.
         for (uint32_t i = 3; i < 33; ++i) stream->m_ComponentOffset.Append(0);
         stream->SetComponentRotationMask(2u);
         // Claims 40 vertices while m_Data holds bytes for only 3.
         stream->SetVertexCount(40);
         return Plain(g, "root", {MatrixGroup(g, "G", Turn(), {S})});
       },
       [&](TGraph&, ZInteriorNode* root) {
         auto* shape = static_cast<ZShape*>(Child(Child(root, 0), 0));
         const ZVertexStream* stream = StreamOf(shape);
         // Data keeps its 3-vertex size, the 3 real positions are turned, and the tags keep their
         // index values though a mask names them as a point.
         ASSERT_EQ(stream->m_Data.GetCount(), 3 * kStreamStride);
         for (uint32_t v = 0; v < 3; ++v) {
           ZVector3 p;
           std::memcpy(&p, stream->m_Data.GetData() + v * kStreamStride, 12);
           const TPoint expected = TransformPoint(Turn(), PointOf(kPoints[v]));
           EXPECT_NEAR(p.x, expected.x, 1e-5);
           EXPECT_NEAR(p.y, expected.y, 1e-5);
           uint32_t tag = 0;
           std::memcpy(&tag, stream->m_Data.GetData() + v * kStreamStride + kStreamTagOffset, 4);
           EXPECT_EQ(tag, v);
         }
       }},
      {"a cloned group with a core gets what its level collected", 3,
       [&](TGraph& g) {
         // Q is plain and sits inside G, whose core is a switch rather than a matrix.
         ZInteriorNode* q = Plain(g, "Q", {StreamShape(g, "A", kPoints, {})});
         sw = g.Add<ZSwitch>("switch");
         G = g.Add<ZGroup>("G");
         G->SetName(ZString("G"));
         G->SetCore(sw);
         AppendChildren(G, {q, StreamShape(g, "B", kPoints, {})});
         return Plain(g, "root", {Plain(g, "P", {G})});
       },
       [&](TGraph&, ZInteriorNode* root) {
         // P dissolves into root, leaving one child named G; that child is a clone holding the
         // same switch core object, with Q's A appended after B, while the source G still holds Q
         // and B.
         ASSERT_EQ(ChildNames(root), std::vector<std::string>{"G"});
         ZNode* group = Child(root, 0);
         EXPECT_NE(group, G);
         EXPECT_EQ(CoreOf(group), sw);
         EXPECT_EQ(ChildNames(group), (std::vector<std::string>{"B", "A"}));
         EXPECT_EQ(ChildNames(G), (std::vector<std::string>{"Q", "B"}));
       }},
      {"a group with another core keeps it over baked groups", 2,
       [&](TGraph& g) {
         S = CoordShape(g, "S", kPoints);
         sw = g.Add<ZSwitch>("switch");
         G = g.Add<ZGroup>("G");
         G->SetCore(sw);
         AppendChildren(G, {MatrixGroup(g, "G2", Turn(), {S})});
         return Plain(g, "root", {G});
       },
       [&](TGraph&, ZInteriorNode* root) {
         ZNode* group = Child(root, 0);
         // The switch core stays on the outer group; only the matrix group below it lost its core,
         // its Turn now baked into the shape's points.
         EXPECT_EQ(CoreOf(group), sw);
         EXPECT_EQ(CoreOf(Child(group, 0)), nullptr);
         ExpectPoints(PointsOf(static_cast<ZShape*>(Child(Child(group, 0), 0))),
                      Transformed({Turn()}, kPoints));
       }},
  };
  // Every fixture gets a new graph and a new action, so only the captured pointers carry over, and
  // each build resets those.
  for (const Fixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.what);
    TGraph g;
    ZInteriorNode* root = fixture.build(g);
    ZuvPtr<ZFlattenAction> action = MakeFlattener(fixture.flags);
    ASSERT_TRUE(action);
    ASSERT_EQ(action->Apply(root), S_OK);
    // Apply leaves the flags it was given unchanged.
    EXPECT_EQ(action->GetFlags(), fixture.flags);
    fixture.check(g, root);
  }
}

// loop is its own child; under flags 3 the walk still ends with S_OK and logs the node by name.
TEST(ZFlattenAction, ANodeBelowItselfIsWalkedOnce) {
  TGraph g;
  ZInteriorNode* loop = Plain(g, "loop", {CoordShape(g, "A", kPoints)});
  AppendChildren(loop, {loop});
  ZInteriorNode* root = Plain(g, "root", {loop});
  // Captures log output so the warning text can be searched.
  ZuvLogCapture log;
  EXPECT_EQ(MakeFlattener(3)->Apply(root), S_OK);
  EXPECT_NE(log.Text().find("'loop' lies below itself"), std::string::npos);
  // Take the loop apart so that its nodes can go.
  for (ZInteriorNode* node : {root, loop}) node->m_Children.Clear();
}

TEST(ZFlattenAction, TheVisitedSetKeepsEachContainerOnce) {
  TGraph g;
  ZShape* a = CoordShape(g, "A", kPoints);
  ZShape* b = CoordShape(g, "B", kPoints);
  ZuvPtr<ZFlattenAction> action = MakeFlattener(0);
  // The same container added twice; FindContainer then reports it present and an unadded one
  // absent.
  action->AddContainer(a);
  action->AddContainer(a);
  EXPECT_TRUE(action->FindContainer(a));
  EXPECT_FALSE(action->FindContainer(b));
  // A run starts and ends with an empty set.
  ASSERT_EQ(action->Apply(Plain(g, "root", {a})), S_OK);
  EXPECT_FALSE(action->FindContainer(a));
}

TEST(ZFlattenAction, RandomNestedMatrixGroupsKeepTheirWorldPositions) {
  // Fixed seed, so every run builds the same twelve graphs and a failure can be replayed.
  std::mt19937 random(20240611);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  auto randomMatrix = [&] {
    ZMatrix43 m;
    ZMatrix43 scale;
    // Each scale factor lies in [0.5, 2.5], so none is zero.
    scale.SetScale(1.5f + unit(random), 1.5f + unit(random), 1.5f + unit(random));
    m.SetRotation(ZVector3(unit(random), unit(random), unit(random) + 0.1f), 3.0f * unit(random));
    ZMatrix43 product;
    product.Multiply(scale, m);
    // Set after Multiply, so the translation replaces whatever the product held; each axis lies in
    // [-5, 5].
    product.translation = ZVector3(5 * unit(random), 5 * unit(random), 5 * unit(random));
    return product;
  };
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    TGraph g;
    int shapes = 0;
    // A std::function so the lambda can call itself; it captures itself by reference.
    std::function<ZNode*(int)> node = [&](int depth) -> ZNode* {
      std::uniform_int_distribution<int> pick(0, 9);
      // Depth starts at 1, so the depth > 0 test always holds: a node becomes a shape 3 times in
      // 10, and always at depth 4.
      if (depth >= 4 || (depth > 0 && pick(random) < 3)) {
        // 1 to 4 points, each coordinate in [-4, 4].
        std::vector<ZVector3> points(1 + pick(random) % 4);
        for (ZVector3& p : points)
          p = ZVector3(4 * unit(random), 4 * unit(random), 4 * unit(random));
        // Names must be unique, because WorldPositions keys points by name and would merge shapes
        // that share one.
        const std::string name = "shape" + std::to_string(shapes++);
        // About half the shapes keep their points in a coordinate set, the rest in a vertex
        // stream.
        return pick(random) < 5 ? CoordShape(g, name, points) : StreamShape(g, name, points, {});
      }
      // 7 groups in 10 get a random matrix core, the rest none; each gets 1 to 3 children.
      ZGroup* group = pick(random) < 7 ? MatrixGroup(g, "group", randomMatrix(), {})
                                       : static_cast<ZGroup*>(Plain(g, "plain", {}));
      for (int i = 1 + pick(random) % 3; i > 0; --i) AppendChildren(group, {node(depth + 1)});
      return group;
    };
    // A bare interior node, not a group, so it has no core of its own.
    ZInteriorNode* root = g.Add<ZInteriorNode>("root");
    AppendChildren(root, {node(1), node(1)});
    // Every shape's world position before any action, keyed by name.
    const auto before = WorldPositions(root);

    // Baking first pushes every matrix into the points and drops the cores, so the flatten pass
    // can then dissolve every group into root; each pass uses a new action.
    ASSERT_EQ(MakeFlattener(2)->Apply(root), S_OK);
    ASSERT_EQ(MakeFlattener(1)->Apply(root), S_OK);
    // Every group had a matrix core or none: only shapes are left.
    for (ZNode* child : root->m_Children)
      EXPECT_TRUE(child->GetContainerClass()->IsKindOf(&ZShape::c_class));
    ExpectSamePositions(before, WorldPositions(root), 1e-5);
  }
}
