// The default traversal: the binding rows of the base action, the order in
// which the default handlers visit a graph, where negative results stop,
// cores, detail selection and the transform rebuild.
#include <gtest/gtest.h>

#include <cmath>

#include "ZActionTestSupport.h"
#include "ZAttribute.h"
#include "ZBinSelector.h"
#include "ZContainerSelector.h"
#include "ZCustomShader.h"
#include "ZCustomTriangleSet.h"
#include "ZDefaultTraversal.h"
#include "ZExternalReference.h"
#include "ZGeoSet.h"
#include "ZImage.h"
#include "ZLight.h"
#include "ZMatrix.h"
#include "ZMatrixEntry.h"
#include "ZShape.h"
#include "ZSimpleShader.h"
#include "ZSkin.h"
#include "ZStreamSet.h"
#include "ZTechnique.h"
#include "ZTextureStage.h"

namespace {

using Trace = std::vector<std::string>;
constexpr float kPi = 3.14159265358979f;

// A group with a plain core and the given children.
ZGroup* CoreGroup(TGraph& g, const std::string& label, std::initializer_list<ZNode*> children) {
  ZGroup* group = g.Add<ZGroup>(label);
  group->SetCore(g.Add<ZCore>(label + ".core"));
  AppendChildren(group, children);
  return group;
}

}  // namespace

TEST(ZDefaultTraversal, BaseActionBindsEveryClassToItsNearestBoundAncestor) {
  struct Row {
    ZContainerClass* container;
    ZActionMethod method;
  };
  const Row rows[] = {
      {&ZInteriorNode::c_class, &ZuvActionInteriorNode},
      {&ZBone::c_class, &ZuvActionInteriorNode},
      {&ZGroup::c_class, &ZuvActionGroup},
      {&ZCore::c_class, &ZuvActionCore},
      {&ZMatrix::c_class, &ZuvActionCore},
      {&ZBillboard::c_class, &ZuvActionCore},
      {&ZDetailSwitch::c_class, &ZuvActionDetail},
      {&ZSkinShape::c_class, &ZuvActionShape},
      {&ZTexFont::c_class, &ZuvActionSimpleShader},
      {&ZOglTextureMap::c_class, &ZuvActionTextureMap},
      {&ZTriangleStripSet::c_class, &ZuvActionGeoSet},
      {&ZIndexedTriangleSet::c_class, &ZuvActionIndexedGeoSet},
      {&ZCustomTriangleStripSet::c_class, &ZuvActionCustomTriangleSet},
      {&ZIndexedCustomTriangleStripSet::c_class, &ZuvActionIndexedCustomTriangleSet},
      {&ZTransform::c_class, &ZuvActionTransform},
      {&ZPivotTransform::c_class, &ZuvActionPivotTransform},
      {&ZJointTransform::c_class, &ZuvActionJointTransform},
      // Classes without a bound ancestor go on without visiting anything.
      {&ZNode::c_class, &ZuvActionContinue},
      {&ZDirectionalLight::c_class, &ZuvActionContinue},
      {&ZCoord3fSet::c_class, &ZuvActionContinue},
      {&ZMaterial::c_class, &ZuvActionContinue},
      {&ZImage::c_class, &ZuvActionContinue},
      {&ZTextureStage::c_class, &ZuvActionContinue},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.container->GetClassName());
    EXPECT_EQ(MethodOf(ZAction::c_class, *row.container), row.method);
  }
  // A derived action that binds ZMatrix keeps the transform rows (flag 2)
  // and its own row reaches ZMatrix's subclasses without one.
  EXPECT_NE(MethodOf(TTraceAction::c_class, ZMatrix::c_class), &ZuvActionCore);
  EXPECT_EQ(MethodOf(TTraceAction::c_class, ZTransform::c_class), &ZuvActionTransform);
  EXPECT_EQ(MethodOf(TTraceAction::c_class, ZPivotTransform::c_class), &ZuvActionPivotTransform);
  EXPECT_EQ(MethodOf(TTraceAction::c_class, ZJointTransform::c_class), &ZuvActionJointTransform);
}

TEST(ZDefaultTraversal, VisitsAGraphInOrder) {
  TGraph g;
  auto* s1 = g.Add<ZShape>("s1");
  auto* shader = g.Add<ZSimpleShader>("sh");
  shader->m_Attributes.Append(g.Add<ZMaterial>("mat"));
  auto* map = g.Add<ZTextureMap>("tm");
  map->SetTexture(g.Add<ZImage>("img"));
  shader->m_TextureStages.Append(map);
  s1->SetShader(shader);
  auto* geo = g.Add<ZIndexedTriangleSet>("geo");
  geo->SetIndexSet(g.Add<ZIndexSet>("ix"));
  geo->SetCoordSet(g.Add<ZCoord3fSet>("co"));
  geo->SetColorSet(g.Add<ZColor4ubSet>("col"));
  geo->SetNormalSet(g.Add<ZNormal3fSet>("nor"));
  geo->SetTexCoordSet(g.Add<ZTexCoord2fSet>("tc"));
  geo->SetWeightSet(g.Add<ZWeightSet>("w"));
  s1->SetGeometry(geo);

  auto* s2 = g.Add<ZShape>("s2");
  auto* custom = g.Add<ZCustomShader>("cs");
  custom->m_Attributes.Append(g.Add<ZMaterial>("cmat"));
  custom->m_TextureStages.Append(g.Add<ZTextureStage>("cst"));
  custom->m_VertexShaders.Append(g.Add<ZVertexShader>("vs"));
  custom->m_Techniques.Append(g.Add<ZTechnique>("tech"));
  s2->SetShader(custom);
  auto* triangles = g.Add<ZIndexedCustomTriangleSet>("ict");
  auto* streams = g.Add<ZStreamSet>("ss");
  streams->SetWeightSet(g.Add<ZWeightSet>("sw"));
  streams->m_SystemStreams.Append(g.Add<ZSystemStream>("sys"));
  streams->m_VertexStreams.Append(g.Add<ZVertexStream>("vtx"));
  triangles->SetStreamSet(streams);
  triangles->SetIndexSet(g.Add<ZIndexSet>("cix"));
  s2->SetGeometry(triangles);

  auto* inner = g.Add<ZInteriorNode>("n");
  AppendChildren(inner, {s2});
  auto* root = g.Add<ZGroup>("root");
  root->SetCore(g.Add<ZTransform>("t"));
  AppendChildren(root, {s1, inner, g.Add<ZDirectionalLight>("light")});

  Held<TTraceAction> action = TTraceAction::Create(&g);
  ASSERT_EQ(action->Apply(root), S_OK);
  // The transform reaches the ZMatrix entry (flag 2 kept its rebuild row);
  // geometry sets visit coordinates, colours, normals, texture coordinates
  // and weights; stream sets vertex streams before system streams; a
  // custom shader visits no technique.
  const Trace expected = {"root", "t>ZMatrix", "s1", "sh", "mat", "tm", "img", "geo", "ix", "co",
                          "col", "nor", "tc", "w", "n", "s2", "cs", "cmat", "cst", "vs", "ict",
                          "ss", "sw", "vtx", "sys", "cix", "light"};
  EXPECT_EQ(action->trace, expected);

  // Passes of a technique, and a display list's plain elements.
  auto* technique = g.Add<ZTechnique>("tq");
  technique->m_Passes.Append(g.Add<ZPass>("p1"));
  technique->m_Passes.Append(g.Add<ZAttrPass>("p2"));
  action->trace.clear();
  EXPECT_EQ(action->Apply(technique), S_OK);
  EXPECT_EQ(action->trace, (Trace{"tq", "p1", "p2"}));
  auto* list = g.Add<ZDisplayList>("dl");
  list->m_Children.Append(static_cast<ZContainer*>(g.Add<ZMatrixEntry>("me")));
  list->m_Children.Append(static_cast<ZContainer*>(s1));
  action->trace.clear();
  EXPECT_EQ(action->Apply(list), S_OK);
  // A matrix entry is nothing to the default traversal.
  EXPECT_EQ(action->trace, (Trace{"dl", "s1", "sh", "mat", "tm", "img", "geo", "ix", "co", "col",
                                  "nor", "tc", "w"}));
}

TEST(ZDefaultTraversal, NegativeResultsStopTheLoopsThatDoNotIgnoreThem) {
  TGraph g;
  Held<TTraceAction> action = TTraceAction::Create(&g);

  // Children of an interior node: the walk ends at the failing child.
  auto* a = g.Add<ZShape>("a");
  auto* b = g.Add<ZShape>("b");
  auto* c = g.Add<ZShape>("c");
  auto* node = g.Add<ZInteriorNode>("n");
  AppendChildren(node, {a, b, c});
  action->results[b] = kZuvActionStopped;
  EXPECT_EQ(action->Apply(node), kZuvActionStopped);
  EXPECT_EQ(action->trace, (Trace{"n", "a", "b"}));

  // The same below a core, and positive results go on.
  action->results[b] = 1;
  action->trace.clear();
  EXPECT_EQ(action->Apply(CoreGroup(g, "grp", {a, b, c})), S_OK);
  EXPECT_EQ(action->trace, (Trace{"grp", "grp.core", "a", "b", "c"}));

  // A shape ignores its shader's result and still visits the geometry.
  auto* shape = g.Add<ZShape>("s");
  auto* shader = g.Add<ZSimpleShader>("sh");
  shape->SetShader(shader);
  shape->SetGeometry(g.Add<ZTriangleSet>("geo"));
  action->results[shader] = E_FAIL;
  action->trace.clear();
  EXPECT_EQ(action->Apply(shape), S_OK);
  EXPECT_EQ(action->trace, (Trace{"s", "sh", "geo"}));

  // A failing attribute of a custom shader stops before its stages; its
  // vertex shaders' results are ignored.
  auto* custom = g.Add<ZCustomShader>("cs");
  auto* attribute = g.Add<ZMaterial>("at");
  custom->m_Attributes.Append(attribute);
  custom->m_TextureStages.Append(g.Add<ZTextureStage>("st"));
  auto* vs1 = g.Add<ZVertexShader>("vs1");
  custom->m_VertexShaders.Append(vs1);
  custom->m_VertexShaders.Append(g.Add<ZVertexShader>("vs2"));
  action->results[attribute] = E_FAIL;
  action->trace.clear();
  EXPECT_EQ(action->Apply(custom), E_FAIL);
  EXPECT_EQ(action->trace, (Trace{"cs", "at"}));
  action->results.erase(attribute);
  action->results[vs1] = E_FAIL;
  action->trace.clear();
  EXPECT_EQ(action->Apply(custom), S_OK);
  EXPECT_EQ(action->trace, (Trace{"cs", "at", "st", "vs1", "vs2"}));

  // A skin whose skeleton fails visits none of its children.
  auto* skin = g.Add<ZSkin>("skin");
  auto* skeleton = g.Add<ZBone>("bone");
  skin->SetSkeleton(skeleton);
  AppendChildren(skin, {g.Add<ZShape>("skinned")});
  action->results[skeleton] = E_INVALIDARG;
  action->trace.clear();
  EXPECT_EQ(action->Apply(skin), E_INVALIDARG);
  EXPECT_EQ(action->trace, (Trace{"skin", "bone"}));
  action->results.erase(skeleton);
  action->trace.clear();
  EXPECT_EQ(action->Apply(skin), S_OK);
  EXPECT_EQ(action->trace, (Trace{"skin", "bone", "skin>ZInteriorNode", "skinned"}));

  // An indexed set without an index set visits nothing; a failing index
  // set stops before the coordinates.
  auto* indexed = g.Add<ZIndexedLineSet>("ils");
  indexed->SetCoordSet(g.Add<ZCoord3fSet>("co"));
  action->trace.clear();
  EXPECT_EQ(action->Apply(indexed), S_OK);
  EXPECT_EQ(action->trace, (Trace{"ils"}));
  auto* indices = g.Add<ZIndexSet>("ix");
  indexed->SetIndexSet(indices);
  action->results[indices] = E_FAIL;
  action->trace.clear();
  EXPECT_EQ(action->Apply(indexed), E_FAIL);
  EXPECT_EQ(action->trace, (Trace{"ils", "ix"}));
}

TEST(ZDefaultTraversal, CoresDecideWhichChildrenAreVisited) {
  TGraph g;
  Held<TTraceAction> action = TTraceAction::Create(&g);
  auto* a = g.Add<ZShape>("a");
  auto* b = g.Add<ZShape>("b");

  // A switch visits every child whatever its mask.
  auto* switched = g.Add<ZGroup>("sw");
  auto* core = g.Add<ZSwitch>("switch");
  core->SetChildMask(1);
  switched->SetCore(core);
  AppendChildren(switched, {a, b});
  EXPECT_EQ(action->Apply(switched), S_OK);
  EXPECT_EQ(action->trace, (Trace{"sw", "switch", "a", "b"}));

  // A traversal mask shows its children only to actions whose option mask
  // shares a bit with it.
  auto* masked = g.Add<ZGroup>("masked");
  auto* mask = g.Add<ZTraversalMask>("mask");
  mask->SetMask(2);
  masked->SetCore(mask);
  AppendChildren(masked, {a});
  action->trace.clear();
  EXPECT_EQ(action->Apply(masked), S_OK);
  EXPECT_EQ(action->trace, (Trace{"masked", "mask"}));
  ASSERT_EQ(action->SetOption(1, true), S_OK);
  action->trace.clear();
  EXPECT_EQ(action->Apply(masked), S_OK);
  EXPECT_EQ(action->trace, (Trace{"masked", "mask", "a"}));

  // A group nested below a core leaves the outer core's children intact.
  auto* outer = CoreGroup(g, "outer", {CoreGroup(g, "inner", {a}), b});
  action->trace.clear();
  EXPECT_EQ(action->Apply(outer), S_OK);
  EXPECT_EQ(action->trace, (Trace{"outer", "outer.core", "inner", "inner.core", "a", "b"}));
}

TEST(ZDefaultTraversal, DetailVisitsOneChildClampedToTheChildren) {
  struct Case {
    float detail;
    int children;
    const char* visited;  // null: nothing
  };
  const Case cases[] = {
      {-0.5f, 3, "c0"}, {0.9f, 3, "c0"}, {1.0f, 3, "c1"}, {2.5f, 3, "c2"},
      {7.0f, 3, "c2"},  {NAN, 3, "c0"},  {1.0f, 0, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.detail << " with " << test.children);
    TGraph g;
    auto* group = g.Add<ZGroup>("g");
    auto* detail = g.Add<ZDetail>("d");
    detail->SetDetail(test.detail);
    group->SetCore(detail);
    for (int i = 0; i < test.children; ++i)
      AppendChildren(group, {g.Add<ZShape>("c" + std::to_string(i))});
    Held<TTraceAction> action = TTraceAction::Create(&g);
    EXPECT_EQ(action->Apply(group), S_OK);
    Trace expected = {"g", "d"};
    if (test.visited) expected.push_back(test.visited);
    EXPECT_EQ(action->trace, expected);
  }
}

TEST(ZDefaultTraversal, DetailSwitchPicksTheLevelByViewDepth) {
  struct Case {
    const char* what;
    float centerZ;      // view space: the viewer looks along -z
    float translationZ; // element 14 of the matrix
    std::vector<float> range;
    DetailMode mode;
    float detailBefore;
    const char* visited;  // null: nothing
    float detailAfter;
  };
  const Case cases[] = {
      {"beyond every range", -25, 0, {10, 20}, kDetailModeDynamic, 0, nullptr, 0},
      {"second range", -15, 0, {10, 20}, kDetailModeDynamic, 0, "c1", 1},
      {"depth from the matrix", 0, -15, {10, 20}, kDetailModeDynamic, 0, "c1", 1},
      {"at the first limit", -10, 0, {10, 20}, kDetailModeDynamic, 1, "c0", 0},
      {"behind the viewer", 5, 0, {10, 20}, kDetailModeDynamic, 1, "c0", 0},
      {"empty range", -5, 0, {}, kDetailModeDynamic, 1, nullptr, 1},
      {"static keeps Detail", -25, 0, {10, 20}, kDetailModeStatic, 1, "c1", 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TGraph g;
    auto* group = g.Add<ZGroup>("g");
    auto* lod = g.Add<ZDetailSwitch>("lod");
    lod->SetCenter(ZVector3(0, 0, test.centerZ));
    lod->SetDetailMode(test.mode);
    lod->SetDetail(test.detailBefore);
    for (float limit : test.range) lod->m_Range.Append(limit);
    group->SetCore(lod);
    AppendChildren(group, {g.Add<ZShape>("c0"), g.Add<ZShape>("c1")});
    Held<TTraceAction> action = TTraceAction::Create(&g);
    ZMatrix4 view = ZMatrix4::Identity;
    view.m[3][2] = test.translationZ;
    action->SetCurrentParent(group);
    EXPECT_EQ(ZuvDoDetailSwitch(action.Get(), lod, &view.m[0][0]), S_OK);
    Trace expected;
    // The switch's own entry is the ZDetail one (the trace binds no row of
    // its own for it).
    if (test.visited) expected = {"lod", test.visited};
    EXPECT_EQ(action->trace, expected);
    EXPECT_EQ(lod->GetDetail(), test.detailAfter);
  }
}

namespace {

ZVector3 Apply(const ZMatrix3& m, const ZVector3& v) {
  return ZVector3(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
                  v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                  v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]);
}

ZVector3 Apply(const ZMatrix43& m, const ZVector3& v) {
  ZVector3 r = Apply(m.rotation, v);
  return ZVector3(r.x + m.translation.x, r.y + m.translation.y, r.z + m.translation.z);
}

void ExpectNear(const ZVector3& actual, const ZVector3& expected, float tolerance = 3e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

ZMatrix3 Axis(int axis, float angle) {
  float s = std::sin(angle);
  float c = std::cos(angle);
  if (axis == 0) return ZMatrix3(1, 0, 0, 0, c, s, 0, -s, c);
  if (axis == 1) return ZMatrix3(c, 0, -s, 0, 1, 0, s, 0, c);
  return ZMatrix3(c, s, 0, -s, c, 0, 0, 0, 1);
}

}  // namespace

TEST(ZDefaultTraversal, RotationsFollowTheRotateOrder) {
  ZMatrix3 r;
  ZuvBuildRotation(r, ZVector3(0, kPi / 2, 0), kRotateOrderXYZ);
  ExpectNear(Apply(r, ZVector3(1, 0, 0)), ZVector3(0, 0, -1));

  const ZVector3 angles(0.3f, -0.7f, 1.1f);
  const int orders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}, {2, 1, 0}};
  const float angle[3] = {angles.x, angles.y, angles.z};
  for (uint32_t order = 0; order < 6; ++order) {
    SCOPED_TRACE(order);
    ZMatrix3 expected;
    expected.Multiply(Axis(orders[order][0], angle[orders[order][0]]),
                      Axis(orders[order][1], angle[orders[order][1]]));
    expected.Multiply(ZMatrix3(expected), Axis(orders[order][2], angle[orders[order][2]]));
    ZuvBuildRotation(r, angles, static_cast<RotateOrder>(order));
    // The fast sine and cosine are good to about 1e-3.
    EXPECT_TRUE(r.IsAlmostEqual(expected, 3e-3f));
    ZMatrix3 product;
    ZMatrix3 transposed;
    transposed.Transpose(r);
    product.Multiply(r, transposed);
    EXPECT_TRUE(product.IsAlmostEqual(ZMatrix3::Identity, 3e-3f));
  }
}

TEST(ZDefaultTraversal, TransformsRebuildTheirMatrixOnlyWhenOutOfDate) {
  TGraph g;
  auto* group = g.Add<ZGroup>("g");
  auto* transform = g.Add<ZTransform>("t");
  transform->SetTranslate(ZVector3(1, 2, 3));
  transform->SetRotate(ZVector3(0, kPi / 2, 0));
  transform->SetScale(ZVector3(2, 1, 1));
  group->SetCore(transform);
  Held<TTraceAction> action = TTraceAction::Create(&g);
  ASSERT_EQ(transform->GetMatrixOutOfDate(), 1);
  EXPECT_EQ(action->Apply(group), S_OK);
  EXPECT_EQ(transform->GetMatrixOutOfDate(), 0);
  // Scale first, then the rotation, then the translation.
  ExpectNear(Apply(transform->GetMatrix(), ZVector3(1, 0, 0)), ZVector3(1, 2, 1));
  ExpectNear(Apply(transform->GetMatrix(), ZVector3(0, 1, 0)), ZVector3(1, 3, 3));

  // Unchanged components: the matrix is kept bit for bit, even one set by
  // hand.
  ZMatrix43 manual = ZMatrix43::Identity;
  manual.translation.Set(7, 8, 9);
  transform->SetMatrix(manual);
  EXPECT_EQ(action->Apply(group), S_OK);
  EXPECT_EQ(transform->GetMatrix(), manual);
  transform->SetTranslate(ZVector3(0, 0, 0));
  EXPECT_EQ(action->Apply(group), S_OK);
  EXPECT_NE(transform->GetMatrix(), manual);

  // A pivot rotation leaves the pivot in place: a quarter turn about z
  // through (1, 0, 0), then the translation.
  auto* pivot = g.Add<ZPivotTransform>("p");
  pivot->SetRotatePivot(ZVector3(1, 0, 0));
  pivot->SetRotate(ZVector3(0, 0, kPi / 2));
  pivot->SetTranslate(ZVector3(0, 0, 5));
  group->SetCore(pivot);
  EXPECT_EQ(action->Apply(group), S_OK);
  ExpectNear(Apply(pivot->GetMatrix(), ZVector3(1, 0, 0)), ZVector3(1, 0, 5));
  ExpectNear(Apply(pivot->GetMatrix(), ZVector3(2, 0, 0)), ZVector3(1, 1, 5));

  // A joint: the rotation between its axis and its orientation, (A R) J.
  auto* joint = g.Add<ZJointTransform>("j");
  joint->SetRotateAxis(ZVector3(kPi / 2, 0, 0));
  joint->SetRotate(ZVector3(0, kPi / 2, 0));
  joint->SetJointOrientation(ZVector3(0, 0, kPi / 2));
  joint->SetTranslate(ZVector3(0, 1, 0));
  group->SetCore(joint);
  action->trace.clear();
  EXPECT_EQ(action->Apply(group), S_OK);
  ZMatrix3 expected;
  expected.Multiply(Axis(0, kPi / 2), Axis(1, kPi / 2));
  expected.Multiply(ZMatrix3(expected), Axis(2, kPi / 2));
  EXPECT_TRUE(joint->GetMatrix().rotation.IsAlmostEqual(expected, 3e-3f));
  ExpectNear(joint->GetMatrix().translation, ZVector3(0, 1, 0));
  // Up to date, a joint goes through the ZTransform entry to ZMatrix.
  EXPECT_EQ(action->trace, (Trace{"g", "j>ZMatrix"}));
  action->trace.clear();
  EXPECT_EQ(action->Apply(group), S_OK);
  EXPECT_EQ(action->trace, (Trace{"g", "j>ZMatrix"}));
}

TEST(ZDefaultTraversal, SelectorsAndReferencesPassTheWalkOn) {
  TGraph g;
  Held<TTraceAction> action = TTraceAction::Create(&g);
  auto* a = g.Add<ZShape>("a");
  auto* b = g.Add<ZShape>("b");

  auto* selector = g.Add<ZContainerSelector>("sel");
  selector->m_Choices.Append(a);
  selector->m_Choices.Append(b);
  selector->SetCurrentChoice(1);
  action->results[b] = E_FAIL;
  EXPECT_EQ(action->Apply(selector), E_FAIL);
  EXPECT_EQ(action->trace, (Trace{"sel", "b"}));
  selector->SetCurrentChoice(2);
  action->trace.clear();
  EXPECT_EQ(action->Apply(selector), S_OK);
  EXPECT_EQ(action->trace, (Trace{"sel"}));

  auto* reference = g.Add<ZExternalReference>("ref");
  action->trace.clear();
  EXPECT_EQ(action->Apply(reference), S_OK);
  reference->SetResolvedTarget(b);
  EXPECT_EQ(action->Apply(reference), E_FAIL);
  EXPECT_EQ(action->trace, (Trace{"ref", "ref", "b"}));

  auto* bins = g.Add<ZBinSelector>("bins");
  action->trace.clear();
  EXPECT_EQ(action->Apply(bins), S_OK);
  bins->SetChain(a);
  EXPECT_EQ(action->Apply(bins), S_OK);
  EXPECT_EQ(action->trace, (Trace{"bins", "bins", "a"}));
}
