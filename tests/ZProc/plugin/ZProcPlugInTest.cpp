// The procedural geometry library is a plug-in: nothing links against it.
// This program knows its classes only through the class ids of
// IZProcedural.h. Draw and bound actions that are alive before the library
// loads take its rows once the first request for a sphere has loaded it,
// and draw and bound the sphere through them.
#include <gtest/gtest.h>

#include "IZProcedural.h"
#include "IZuvmo.h"
#include "ZGeoSet.h"
#include "ZProcTestSupport.h"
#include "ZShape.h"
#include "ZUnit.h"
#include "ZuvConfig.h"
#include "ZuvEngine.h"
#include "ZuvPlugInHome.h"

namespace {

TEST(ZProcPlugIn, LiveActionsTakeTheRowsOfTheLibraryLoadedByClassId) {
  ZuvPlugInHome home(ZUV_PROC_PLUGIN_BIN, {"ZProcDLL.so"});
  ASSERT_TRUE(home.IsReady());
  ASSERT_EQ(ZuvInitialize(0), S_OK);
  ASSERT_EQ(ZuvSetConfigVar("HOME", ZString(home.Path().c_str())), S_OK);
  ASSERT_EQ(ZUnit::FindUnit("ZProc"), nullptr);
  {
    Held<TProcDrawAction> draw = MakeAction<TProcDrawAction>();
    ZuvPtr<IZBoundAction> bound = NewBoundAction();
    ASSERT_TRUE(draw && bound);

    IUnknown* raw = nullptr;
    ASSERT_EQ(ZuvGetZuvmo()->CreateInstance(CLSID_ZSphereGeom, IID_IUnknown,
                                            reinterpret_cast<void**>(&raw)),
              S_OK);
    ZuvPtr<IUnknown> object;
    object.Attach(raw);
    ZUnit* unit = ZUnit::FindUnit("ZProc");
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->IsInitialized());
    EXPECT_TRUE(unit->IsLoadedByClassDb());
    ZContainer* sphere = ZuvContainerOf(object);
    ASSERT_NE(sphere, nullptr);
    EXPECT_STREQ(sphere->GetClass()->GetClassName(), "ZSphereGeom");
    float radius = 2;
    FieldOf(sphere, "Radius")->SetFromFloats(sphere, 1, &radius);

    // Drawn through the live action's new row: the generated set reaches
    // the action's own row for indexed triangle sets.
    ASSERT_EQ(draw->Dispatch(sphere), S_OK);
    ASSERT_EQ(draw->drawn.size(), 1u);
    ASSERT_EQ(draw->drawn[0]->GetClass(), &ZIndexedTriangleSet::c_class);
    auto* set = static_cast<ZIndexedTriangleSet*>(draw->drawn[0]);
    EXPECT_EQ(set->GetPrimitiveCount(), 24u);
    EXPECT_EQ(static_cast<ZCoord3fSet*>(set->GetCoordSet())->m_Coord.GetCount(), 14u);

    // Bounded through the live bound action's new row.
    Held<ZShape> shape = Make<ZShape>();
    shape->SetGeometry(static_cast<ZGeometry*>(sphere));
    ASSERT_EQ(bound->Apply(shape), S_OK);
    EXPECT_NEAR(bound->GetBoundBox()->max.y, 2.0f, 1e-6f);
    EXPECT_NEAR(bound->GetBoundBox()->min.y, -2.0f, 1e-6f);
  }
  ZuvCleanup();
}

}  // namespace
