// The library's rows in the draw and bound actions' tables, and what a
// shape does when actions meet it: built on its first draw and never
// again, no bounds before that, the box of its set after it; the chart,
// the level-of-detail sphere and the base class draw nothing.
#include <gtest/gtest.h>

#include <vector>

#include "ZChart.h"
#include "ZCubeGeom.h"
#include "ZCylinderGeom.h"
#include "ZLodSphere.h"
#include "ZPlaneGeom.h"
#include "ZProcMethods.h"
#include "ZProcTestSupport.h"
#include "ZShape.h"
#include "ZSphereGeom.h"
#include "ZuvLogCapture.h"

TEST(ZProcRows, BindTheShapesInTheDrawAndBoundActions) {
  const struct {
    ZContainerClass* record;
    ZActionMethod draw;  // null: not one of the library's handlers
  } rows[] = {
      {&ZSphereGeom::c_class, &ZuvDrawSphereGeom},
      {&ZCylinderGeom::c_class, &ZuvDrawCylinderGeom},
      {&ZCubeGeom::c_class, &ZuvDrawCubeGeom},
      {&ZPlaneGeom::c_class, &ZuvDrawPlaneGeom},
      {&ZChart::c_class, &ZuvDrawChart},
      {&ZLodSphere::c_class, nullptr},
      {&ZProceduralGeom::c_class, nullptr},
  };
  const ZActionMethod mine[] = {&ZuvDrawSphereGeom, &ZuvDrawCylinderGeom, &ZuvDrawCubeGeom,
                                &ZuvDrawPlaneGeom,  &ZuvDrawChart,        &ZuvActionProceduralGeom};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.record->GetClassName());
    // A derived draw action (as a renderer's) takes the rows over.
    for (ZActionClass* action : {static_cast<ZActionClass*>(&ZDrawAction::c_class),
                                 static_cast<ZActionClass*>(&TProcDrawAction::c_class)}) {
      const ZActionMethod method = MethodOf(*action, *row.record);
      if (row.draw) {
        EXPECT_EQ(method, row.draw) << action->GetClassName();
      } else {
        EXPECT_EQ(method, MethodOf(*action, ZGeometry::c_class)) << action->GetClassName();
        for (ZActionMethod handler : mine) EXPECT_NE(method, handler);
      }
    }
    // The one bound row serves the base class and every subclass.
    const bool geometry = row.record != &ZChart::c_class;
    EXPECT_EQ(MethodOf(ZBoundAction::c_class, *row.record) == &ZuvActionProceduralGeom, geometry);
  }
}

TEST(ZProcDraw, AShapeIsBuiltOnItsFirstDrawAndBoundedOnlyAfterIt) {
  Held<ZCubeGeom> box = Make<ZCubeGeom>();
  box->SetWidth(2);
  box->SetHeight(4);
  box->SetDepth(6);
  Held<ZShape> shape = Make<ZShape>();
  shape->SetGeometry(box);
  ZuvPtr<IZBoundAction> bound = NewBoundAction();
  ASSERT_TRUE(bound);

  // Before the first draw: nothing built, nothing bounded.
  EXPECT_EQ(bound->Apply(shape), S_OK);
  EXPECT_TRUE(bound->GetBoundSphere()->IsEmpty());
  EXPECT_TRUE(bound->GetBoundBox()->IsEmpty());
  EXPECT_EQ(box->GetCachedGeom(), nullptr);

  Held<TProcDrawAction> draw = MakeAction<TProcDrawAction>();
  ASSERT_EQ(draw->Dispatch(box), S_OK);
  ZIndexedTriangleSet* set = box->GetCachedGeom();
  ASSERT_NE(set, nullptr);
  // Later draws draw the same set, also after the fields change.
  box->SetWidth(20);
  box->SetSubdivisionsWidth(3);
  ASSERT_EQ(draw->Dispatch(box), S_OK);
  EXPECT_EQ(box->GetCachedGeom(), set);
  EXPECT_EQ(draw->drawn, (std::vector<ZContainer*>{set, set}));
  EXPECT_EQ(set->GetPrimitiveCount(), 12u);
  // The shape's handler answers what the set's handler answers.
  draw->answer = E_FAIL;
  EXPECT_EQ(draw->Dispatch(box), E_FAIL);

  // After it: the box of the built set.
  EXPECT_EQ(bound->Apply(shape), S_OK);
  const ZBoundBox* measured = bound->GetBoundBox();
  EXPECT_EQ(measured->min.x, -1.0f);
  EXPECT_EQ(measured->min.y, -2.0f);
  EXPECT_EQ(measured->min.z, -3.0f);
  EXPECT_EQ(measured->max.x, 1.0f);
  EXPECT_EQ(measured->max.y, 2.0f);
  EXPECT_EQ(measured->max.z, 3.0f);
  EXPECT_FALSE(shape->GetBounds().IsEmpty());
  EXPECT_NEAR(shape->GetBounds().radius, std::sqrt(1.0f + 4 + 9), 1e-5f);
}

TEST(ZProcDraw, TheChartTheLodSphereAndTheBaseDrawNothing) {
  Held<TProcDrawAction> draw = MakeAction<TProcDrawAction>();
  draw->answer = E_FAIL;  // not reached
  ZuvPtr<IZBoundAction> bound = NewBoundAction();
  ASSERT_TRUE(bound);
  Held<ZChart> chart = Make<ZChart>();
  chart->m_Values.Append(3);
  Held<ZLodSphere> lod = Make<ZLodSphere>();
  lod->SetRadius(5);
  Held<ZProceduralGeom> base = Make<ZProceduralGeom>();
  ZuvLogCapture log;
  EXPECT_EQ(draw->Dispatch(chart), S_OK);
  for (ZProceduralGeom* geometry : {static_cast<ZProceduralGeom*>(lod.Get()), base.Get()}) {
    SCOPED_TRACE(geometry->GetClass()->GetClassName());
    EXPECT_EQ(draw->Dispatch(geometry), S_OK);
    EXPECT_EQ(geometry->GetCachedGeom(), nullptr);
    Held<ZShape> shape = Make<ZShape>();
    shape->SetGeometry(geometry);
    EXPECT_EQ(bound->Apply(shape), S_OK);
    EXPECT_TRUE(bound->GetBoundSphere()->IsEmpty());
  }
  EXPECT_TRUE(draw->drawn.empty());
  EXPECT_EQ(log.Text().find("***Warning"), std::string::npos) << log.Text();
}
