// The bound action: spheres of shapes, interior nodes and matrix groups,
// boxes of geometry sets and data streams, static bounds, freezing and
// stopping results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ZActionTestSupport.h"
#include "ZBoundAction.h"
#include "ZCustomTriangleSet.h"
#include "ZDataStream.h"
#include "ZGeoSet.h"
#include "ZLight.h"
#include "ZMatrix.h"
#include "ZScnTestClasses.h"
#include "ZShape.h"

// A node class of the tests whose bound handler stops the walk, as a
// library adds rows of its own to another library's action.
ZUV_BEGIN_ACTION_METHODS(ZBoundAction, CLSID_ZBoundAction)
  ZUV_ACTION_METHOD(CLSID_TChartNode, ZuvActionStop, 1)
ZUV_END_ACTION_METHODS(ZBoundAction)

namespace {

void ExpectSphere(const ZBoundSphere& sphere, ZVector3 center, float radius) {
  EXPECT_NEAR(sphere.center.x, center.x, 1e-5f);
  EXPECT_NEAR(sphere.center.y, center.y, 1e-5f);
  EXPECT_NEAR(sphere.center.z, center.z, 1e-5f);
  EXPECT_NEAR(sphere.radius, radius, 1e-5f);
}

class ZBoundActionTest : public ::testing::Test {
 protected:
  void SetUp() override { action = MakeAction<ZBoundAction>(); }

  // A shape whose geometry set holds the points.
  ZShape* Shape(const std::string& label, std::vector<ZVector3> points) {
    auto* coords = g.Add<ZCoord3fSet>(label + ".co");
    for (const ZVector3& p : points) coords->m_Coord.Append(p);
    auto* set = g.Add<ZTriangleSet>(label + ".geo");
    set->SetCoordSet(coords);
    auto* shape = g.Add<ZShape>(label);
    shape->SetGeometry(set);
    return shape;
  }
  ZGroup* Moved(const std::string& label, ZVector3 by, std::initializer_list<ZNode*> children) {
    return TranslatedGroup(g, label, by, children);
  }

  TGraph g;
  Held<ZBoundAction> action;
};

}  // namespace

TEST_F(ZBoundActionTest, SpheresAndBoxesBottomUp) {
  ZShape* unit = Shape("unit", {{-1, 0, 0}, {1, 0, 0}});
  ZShape* far = Shape("far", {{0, 4, 0}, {0, 6, 0}});
  auto* node = g.Add<ZInteriorNode>("node");
  AppendChildren(node, {unit, g.Add<ZPointLight>("light"), far});
  ZGroup* group = Moved("grp", {10, 0, 0}, {node});

  ASSERT_EQ(action->Apply(group), S_OK);
  auto* set = static_cast<ZGeoSet*>(unit->GetGeometry());
  EXPECT_EQ(set->GetBoundBox().min, ZVector3(-1, 0, 0));
  EXPECT_EQ(set->GetBoundBox().max, ZVector3(1, 0, 0));
  ExpectSphere(unit->GetBounds(), {0, 0, 0}, 1);
  ExpectSphere(far->GetBounds(), {0, 5, 0}, 1);
  // The smallest sphere around both (the light adds nothing), and the
  // group's in its parent's frame.
  ExpectSphere(node->GetBounds(), {0, 2.5f, 0}, 3.5f);
  ExpectSphere(group->GetBounds(), {10, 2.5f, 0}, 3.5f);
  ExpectSphere(*action->GetBoundSphere(), {10, 2.5f, 0}, 3.5f);

  // A group with a single translated unit shape.
  ZGroup* single = Moved("single", {10, 0, 0}, {unit});
  ASSERT_EQ(action->Apply(single), S_OK);
  ExpectSphere(single->GetBounds(), {10, 0, 0}, 1);

  // Nothing to measure: the empty sphere.
  auto* empty = g.Add<ZInteriorNode>("empty");
  ASSERT_EQ(action->Apply(empty), S_OK);
  EXPECT_LT(empty->GetBounds().radius, 0);
  EXPECT_LT(action->GetBoundSphere()->radius, 0);
  EXPECT_TRUE(action->GetBoundBox()->IsEmpty());
}

TEST_F(ZBoundActionTest, StaticBoundsAreTrustedAndFreezingMakesThemStatic) {
  ZShape* shape = Shape("s", {{-1, 0, 0}, {1, 0, 0}});
  auto* node = g.Add<ZInteriorNode>("node");
  AppendChildren(node, {shape});

  // A static node answers its stored sphere without visiting its children.
  node->SetBoundMode(kUpdateModeStatic);
  node->SetBounds(ZBoundSphere(ZVector3(7, 7, 7), 2));
  ASSERT_EQ(action->Apply(node), S_OK);
  ExpectSphere(*action->GetBoundSphere(), {7, 7, 7}, 2);
  EXPECT_LT(shape->GetBounds().radius, 0);  // never measured
  node->SetBoundMode(kUpdateModeDynamic);

  // Freeze everything: geometry (bit 0), shapes (bit 1), nodes (bit 3).
  EXPECT_EQ(action->SetFreezeMask(kBoundFreezeGeometry | kBoundFreezeShapes | kBoundFreezeNodes),
            S_OK);
  EXPECT_EQ(action->GetFreezeMask(), 11u);
  ASSERT_EQ(action->Apply(node), S_OK);
  ExpectSphere(node->GetBounds(), {0, 0, 0}, 1);
  EXPECT_EQ(node->GetBoundMode(), kUpdateModeStatic);
  EXPECT_EQ(shape->GetBoundMode(), kUpdateModeStatic);
  EXPECT_EQ(shape->GetGeometry()->GetBoundMode(), kUpdateModeStatic);
  // A second Apply after the geometry changed keeps what the first made.
  auto* coords = static_cast<ZGeoSet*>(shape->GetGeometry())->GetCoordSet();
  static_cast<ZCoord3fSet*>(coords)->m_Coord.Append(ZVector3(0, 50, 0));
  ASSERT_EQ(action->Apply(node), S_OK);
  ExpectSphere(node->GetBounds(), {0, 0, 0}, 1);

  // A static geometry set answers its stored box; a dynamic shape takes
  // the sphere around it.
  shape->SetBoundMode(kUpdateModeDynamic);
  node->SetBoundMode(kUpdateModeDynamic);
  action->SetFreezeMask(0);
  shape->GetGeometry()->SetBoundBox(ZBoundBox(ZVector3(0, 0, 0), ZVector3(2, 0, 0)));
  ASSERT_EQ(action->Apply(node), S_OK);
  ExpectSphere(shape->GetBounds(), {1, 0, 0}, 1);
}

TEST_F(ZBoundActionTest, DataStreamsMeasureTheirBoundsComponent) {
  // Two vertices of 16 bytes, the position at byte 4.
  auto fill = [](auto* s, uint32_t offset, std::vector<float> values) {
    s->SetStride(16);
    s->SetVertexCount(2);
    s->SetBoundsComponentOffset(offset);
    uint8_t* data = s->m_Data.Edit(static_cast<uint32_t>(values.size() * sizeof(float)));
    std::memcpy(data, values.data(), values.size() * sizeof(float));
    return s;
  };
  auto* first = fill(g.Add<ZVertexStream>("first"), 4, {0, 1, 1, 1, 0, 3, 3, 3});
  auto* none = fill(g.Add<ZSystemStream>("none"), kNoBoundsComponent, {0, 9, 9, 9, 0, 9, 9, 9});
  auto* set = g.Add<ZStreamSet>("ss");
  set->m_VertexStreams.Append(first);
  set->m_SystemStreams.Append(none);
  auto* triangles = g.Add<ZCustomTriangleSet>("ct");
  triangles->SetStreamSet(set);
  auto* shape = g.Add<ZShape>("s");
  shape->SetGeometry(triangles);
  ASSERT_EQ(action->Apply(shape), S_OK);
  EXPECT_EQ(action->GetBoundBox()->min, ZVector3(1, 1, 1));
  EXPECT_EQ(action->GetBoundBox()->max, ZVector3(3, 3, 3));
  ExpectSphere(shape->GetBounds(), {2, 2, 2}, std::sqrt(3.0f));

  // A stream that claims more vertices than its data holds is not read.
  first->SetVertexCount(3);
  ASSERT_EQ(action->Apply(shape), S_OK);
  EXPECT_LT(shape->GetBounds().radius, 0);
  // An offset whose position runs past the data.
  first->SetVertexCount(2);
  first->SetBoundsComponentOffset(8);
  ASSERT_EQ(action->Apply(shape), S_OK);
  EXPECT_LT(shape->GetBounds().radius, 0);
}

TEST_F(ZBoundActionTest, AStoppingChildLeavesItsParentUnchanged) {
  auto* node = g.Add<ZInteriorNode>("node");
  node->SetBounds(ZBoundSphere(ZVector3(1, 2, 3), 4));
  ZShape* before = Shape("before", {{-1, 0, 0}, {1, 0, 0}});
  ZShape* after = Shape("after", {{-1, 0, 0}, {1, 0, 0}});
  AppendChildren(node, {before, g.Add<TChartNode>("stop"), after});
  EXPECT_EQ(action->Apply(node), kZuvActionStopped);
  ExpectSphere(node->GetBounds(), {1, 2, 3}, 4);
  ExpectSphere(before->GetBounds(), {0, 0, 0}, 1);
  EXPECT_LT(after->GetBounds().radius, 0);
}

TEST_F(ZBoundActionTest, SettersKeepSphereAndBoxTogether) {
  ZBoundSphere sphere(ZVector3(1, 0, 0), 2);
  EXPECT_EQ(action->SetBoundSphere(&sphere), S_OK);
  EXPECT_EQ(action->GetBoundBox()->min, ZVector3(-1, -2, -2));
  EXPECT_EQ(action->GetBoundBox()->max, ZVector3(3, 2, 2));
  ZBoundBox box(ZVector3(0, 0, 0), ZVector3(2, 2, 2));
  EXPECT_EQ(action->SetBoundBox(&box), S_OK);
  ExpectSphere(*action->GetBoundSphere(), {1, 1, 1}, std::sqrt(3.0f));
  ZMatrix43 m = ZMatrix43::Identity;
  m.translation.Set(0, 0, 5);
  EXPECT_EQ(action->TransformBoundSphere(action->GetBoundSphere(), &m), S_OK);
  ExpectSphere(*action->GetBoundSphere(), {1, 1, 6}, std::sqrt(3.0f));
}
