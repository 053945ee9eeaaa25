// The procedural library's unit and classes: creation by class id, the
// field tables with their ids and defaults, archives (neither the generated
// set nor the colour function is written), and the 2D colour interpolator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IZuvmo.h"
#include "ZChart.h"
#include "ZColorInterpolator2D.h"
#include "ZCubeGeom.h"
#include "ZCylinderGeom.h"
#include "ZLodSphere.h"
#include "ZPlaneGeom.h"
#include "ZProcTestSupport.h"
#include "ZProcUnit.h"
#include "ZSphereGeom.h"

// Looks the unit up by name, then for each row creates an object from the class id alone and
// checks the record the registry holds for that id: its name, its unit, version 1 and its parent.
TEST(ZProcClasses, BelongToTheUnitAndAreCreatedByClassId) {
  EXPECT_EQ(ZUnit::FindUnit("ZProc"), &g_ZProcUnit);
  EXPECT_TRUE(g_ZProcUnit.IsInitialized());
  EXPECT_EQ(g_ZProcUnit.GetVersion(), 1u);
  const struct {
    const CLSID* clsid;
    const char* name;
    const ZuvClass* parent;
  } rows[] = {
      {&CLSID_ZProceduralGeom, "ZProceduralGeom", &ZGeometry::c_class},
      {&CLSID_ZSphereGeom, "ZSphereGeom", &ZProceduralGeom::c_class},
      {&CLSID_ZCylinderGeom, "ZCylinderGeom", &ZProceduralGeom::c_class},
      {&CLSID_ZCubeGeom, "ZCubeGeom", &ZProceduralGeom::c_class},
      {&CLSID_ZPlaneGeom, "ZPlaneGeom", &ZProceduralGeom::c_class},
      {&CLSID_ZLodSphere, "ZLodSphere", &ZProceduralGeom::c_class},
      {&CLSID_ZChart, "ZChart", &ZNode::c_class},
      {&CLSID_ZColorInterpolator2D, "ZColorInterpolator2D", &ZColorInterpolator2D::c_class},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // An ASSERT in the loop returns from the whole test, so a row that cannot be created also
    // skips every row after it; SCOPED_TRACE names that row.
    ZuvPtr<IUnknown> object(ZuvInternalCreateInstance(*row.clsid));
    ASSERT_TRUE(object);
    ZuvClass* record = ZuvGetZuvmo()->FindClass(*row.clsid);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetClassName(), row.name);
    EXPECT_EQ(record->GetUnit(), &g_ZProcUnit);
    EXPECT_EQ(record->GetVersion(), 1u);
    EXPECT_EQ(record->GetSuperClass(), row.parent);
  }
}

// Own fields are the ones a class adds, in table order, with ids counting up by one from firstId.
// The base's three fields take 2, 3 and 4, so each shape subclass starts at 5, while the chart
// starts at 3. For example, ZCubeGeom's SubdivisionsDepth is at index 5 and so has id 10.
TEST(ZProcClasses, FieldTablesFollowTheirParents) {
  const struct {
    ZContainerClass* record;
    std::vector<std::string> own;
    uint32_t firstId;
  } rows[] = {
      {&ZProceduralGeom::c_class, {"Flags", "ColorFunc", "CachedGeom"}, 2},
      {&ZSphereGeom::c_class, {"SubdivisionsAxis", "SubdivisionsHeight", "Radius"}, 5},
      {&ZCylinderGeom::c_class,
       {"Radius", "Height", "SubdivisionsAxis", "SubdivisionsHeight", "Axis"},
       5},
      {&ZCubeGeom::c_class,
       {"Width", "Height", "Depth", "SubdivisionsWidth", "SubdivisionsHeight",
        "SubdivisionsDepth"},
       5},
      {&ZPlaneGeom::c_class,
       {"Width", "Height", "SubdivisionsWidth", "SubdivisionsHeight", "Axis"},
       5},
      {&ZLodSphere::c_class, {"Radius", "MaxError"}, 5},
      {&ZChart::c_class, {"Style", "Values", "BackgroundColor", "GraphColor"}, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.record->GetClassName());
    ZuvPtr<IUnknown> object(row.record->_CreateInstance());
    ZContainer* container = ZuvContainerOf(object);
    ASSERT_NE(container, nullptr);
    // Inherited fields are not counted. A count mismatch stops the test here, before GetOwnField
    // is asked for an index past the end.
    ASSERT_EQ(row.record->GetOwnFieldCount(), row.own.size());
    for (uint32_t i = 0; i < row.own.size(); ++i) {
      const ZFieldDescriptor* field = row.record->GetOwnField(i);
      EXPECT_EQ(field->GetName(), row.own[i]);
      EXPECT_EQ(field->GetId(), row.firstId + i) << row.own[i];
      // Only the generated set and the colour function stay out of files.
      EXPECT_EQ(field->IsPersisted(), row.own[i] != "CachedGeom" && row.own[i] != "ColorFunc")
          << row.own[i];
    }
  }
  // Defaults.
  Held<ZSphereGeom> sphere = Make<ZSphereGeom>();
  // Flags defaults to 3, which sets both bits the shape tests read: bit 0 for normals and bit 1
  // for texture coordinates.
  EXPECT_EQ(sphere->GetFlags(), 3);
  EXPECT_EQ(sphere->GetColorFunc(), nullptr);
  EXPECT_EQ(sphere->GetCachedGeom(), nullptr);
  EXPECT_EQ(sphere->GetSubdivisionsAxis(), 4);
  EXPECT_EQ(sphere->GetSubdivisionsHeight(), 4);
  EXPECT_EQ(sphere->GetRadius(), 1.0f);
  Held<ZCylinderGeom> cylinder = Make<ZCylinderGeom>();
  EXPECT_EQ(cylinder->GetHeight(), 2.0f);
  // The cylinder's subdivisions are floats, unlike the integer counts of the other shapes.
  EXPECT_EQ(cylinder->GetSubdivisionsAxis(), 8.0f);
  EXPECT_EQ(cylinder->GetSubdivisionsHeight(), 1.0f);
  EXPECT_EQ(cylinder->GetAxis(), kGeomAxisY);
  // FieldText shows an enumerated field by its name.
  EXPECT_EQ(FieldText(FieldOf(cylinder, "Axis"), cylinder), "Y");
  Held<ZCubeGeom> box = Make<ZCubeGeom>();
  EXPECT_EQ(box->GetDepth(), 1.0f);
  EXPECT_EQ(box->GetSubdivisionsDepth(), 1);
  Held<ZPlaneGeom> plane = Make<ZPlaneGeom>();
  EXPECT_EQ(plane->GetAxis(), kGeomAxisY);
  Held<ZLodSphere> lod = Make<ZLodSphere>();
  EXPECT_EQ(lod->GetRadius(), 0.0f);
  EXPECT_EQ(lod->GetMaxError(), 0.0f);
  Held<ZChart> chart = Make<ZChart>();
  EXPECT_EQ(chart->GetStyle(), kChartStyleBars);
  EXPECT_EQ(FieldText(FieldOf(chart, "Style"), chart), "Bars");
  EXPECT_EQ(chart->m_Values.GetCount(), 0u);
  EXPECT_EQ(chart->GetBackgroundColor().a, 1.0f);
  EXPECT_EQ(chart->GetGraphColor().g, 0.6f);
}

// Saves and loads a sphere that has a built set and a colour function. The plain fields come back
// but neither pointer does, and the copy builds its own set on its first draw.
TEST(ZProcClasses, ArchivesKeepTheFieldsButNotTheGeneratedSetOrTheColours) {
  ZuvPtr<IZColorEvaluator2D> colors = NewInterpolator();
  ASSERT_TRUE(colors);
  Held<ZSphereGeom> sphere = Make<ZSphereGeom>();
  sphere->SetSubdivisionsAxis(6);
  sphere->SetRadius(2.5f);
  sphere->SetFlags(1);
  sphere->SetColorFunc(colors);
  Held<TProcDrawAction> draw = MakeAction<TProcDrawAction>();
  // Drawing builds the cached set, so the sphere that is saved really has a set to leave out.
  ASSERT_EQ(draw->Dispatch(sphere), S_OK);
  ASSERT_NE(sphere->GetCachedGeom(), nullptr);
  // hr starts at E_FAIL, so a load that never writes it fails the assertion.
  HRESULT hr = E_FAIL;
  Held<ZContainer> loaded = LoadArchive(SaveArchive(sphere), &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_EQ(loaded->GetClass(), &ZSphereGeom::c_class);
  auto* copy = static_cast<ZSphereGeom*>(loaded.Get());
  EXPECT_EQ(copy->GetSubdivisionsAxis(), 6);
  // SubdivisionsHeight was never set, so its default of 4 is what comes back.
  EXPECT_EQ(copy->GetSubdivisionsHeight(), 4);
  EXPECT_EQ(copy->GetRadius(), 2.5f);
  EXPECT_EQ(copy->GetFlags(), 1);
  EXPECT_EQ(copy->GetColorFunc(), nullptr);
  EXPECT_EQ(copy->GetCachedGeom(), nullptr);
  // Built anew on its first draw, from the fields read back.
  draw->drawn.clear();
  ASSERT_EQ(draw->Dispatch(copy), S_OK);
  ZIndexedTriangleSet* set = copy->GetCachedGeom();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(draw->drawn, (std::vector<ZContainer*>{set}));
  EXPECT_NE(set, sphere->GetCachedGeom());
  // A sphere has 2 x SubdivisionsAxis x (SubdivisionsHeight - 1) triangles. Here that is 2 x 6 x 3
  // = 36, so the count shows the set was built from the fields read back.
  EXPECT_EQ(set->GetPrimitiveCount(), 2u * 6 * 3);
  // Flags was saved as 1, bit 0 only, so there are normals but no texture coordinates, and there
  // are no colours because the colour function did not come back.
  EXPECT_NE(set->GetNormalSet(), nullptr);
  EXPECT_EQ(set->GetTexCoordSet(), nullptr);
  EXPECT_EQ(set->GetColorSet(), nullptr);

  // The cylinder's axis is kept although the shape does not use it.
  Held<ZCylinderGeom> cylinder = Make<ZCylinderGeom>();
  cylinder->SetAxis(kGeomAxisX);
  // 5.5 comes back exactly: the archive keeps the float as it was set, not its truncated count.
  cylinder->SetSubdivisionsAxis(5.5f);
  Held<ZContainer> loadedCylinder = LoadArchive(SaveArchive(cylinder), &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(static_cast<ZCylinderGeom*>(loadedCylinder.Get())->GetAxis(), kGeomAxisX);
  EXPECT_EQ(static_cast<ZCylinderGeom*>(loadedCylinder.Get())->GetSubdivisionsAxis(), 5.5f);

  Held<ZChart> chart = Make<ZChart>();
  chart->SetStyle(kChartStyleDots);
  chart->m_Values.Append(1.5f);
  chart->m_Values.Append(-2.0f);
  chart->SetGraphColor(ZColor4f(1, 0.5f, 0.25f, 1));
  Held<ZContainer> loadedChart = LoadArchive(SaveArchive(chart), &hr);
  ASSERT_EQ(hr, S_OK);
  auto* chartCopy = static_cast<ZChart*>(loadedChart.Get());
  EXPECT_EQ(chartCopy->GetStyle(), kChartStyleDots);
  EXPECT_EQ(std::vector<float>(chartCopy->m_Values.begin(), chartCopy->m_Values.end()),
            (std::vector<float>{1.5f, -2.0f}));
  EXPECT_EQ(chartCopy->GetGraphColor().b, 0.25f);
  EXPECT_EQ(chartCopy->GetBackgroundColor().a, 1.0f);
}

namespace {

// The colour is preset to 1, 2, 3, 4, so an Evaluate that writes nothing shows up as those bytes.
// The channels are returned as ints so that failures print numbers.
std::vector<int> At(IZColorEvaluator2D* colors, float u, float v) {
  ZColor4ub c(1, 2, 3, 4);
  EXPECT_EQ(colors->Evaluate(u, v, &c), S_OK);
  return {c.r, c.g, c.b, c.a};
}

}  // namespace

// A fresh interpolator is white everywhere. SetCornerColor replaces the corner on the side of (u,
// v), and Evaluate blends the four corners and truncates each channel times 255.
TEST(ZColorInterpolator2D, BlendsTheCornersBilinearly) {
  ZuvPtr<IZColorEvaluator2D> colors = NewInterpolator();
  ASSERT_TRUE(colors);
  const std::vector<int> white = {255, 255, 255, 255};
  EXPECT_EQ(At(colors, 0, 0), white);
  EXPECT_EQ(At(colors, 0.3f, 0.9f), white);
  EXPECT_EQ(At(colors, 1, 1), white);

  // Each corner is set where Evaluate shows it.
  const ZColor4f red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), clear(1, 1, 1, 0);
  // As the rows show, a u or v of exactly 0.5 counts as the far side. The corner indices are 2 for
  // (0, 0), 3 for (1, 0), 0 for (0, 1) and 1 for (1, 1).
  const struct {
    float u, v;
    const ZColor4f* color;
    uint32_t corner;
  } corners[] = {{0.2f, 0.1f, &red, 2}, {0.5f, 0.4f, &green, 3}, {0.1f, 0.5f, &blue, 0},
                 {0.9f, 0.7f, &clear, 1}};
  auto* interpolator = static_cast<ZColorInterpolator2D*>(colors.Get());
  for (const auto& corner : corners) {
    EXPECT_EQ(colors->SetCornerColor(corner.u, corner.v, corner.color), S_OK);
    EXPECT_EQ(interpolator->GetCorner(corner.corner).g, corner.color->g);
    EXPECT_EQ(interpolator->GetCorner(corner.corner).a, corner.color->a);
  }
  EXPECT_EQ(At(colors, 0, 0), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(At(colors, 1, 0), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(At(colors, 0, 1), (std::vector<int>{0, 0, 255, 255}));
  // In the middle each corner weighs a quarter: red, green and blue each average 0.5, which gives
  // 127.5 and truncates to 127, and alpha averages 0.75, which gives 191. At (0.25, 0.75) the
  // colour is Q + 0.75 (P - Q) = (0.375, 0.25, 0.75, 0.8125), which truncates to 95, 63, 191 and
  // 207.
  EXPECT_EQ(At(colors, 1, 1), (std::vector<int>{255, 255, 255, 0}));
  // (0.5, 0.5): the mean of the four, truncated.
  EXPECT_EQ(At(colors, 0.5f, 0.5f), (std::vector<int>{127, 127, 127, 191}));
  // (0.25, 0.75): P = blue + 0.25 (clear - blue), Q = red + 0.25 (green - red).
  EXPECT_EQ(At(colors, 0.25f, 0.75f), (std::vector<int>{95, 63, 191, 207}));

  // Nothing is clamped: channels outside 0 to 1 keep the low byte of their
  // truncated product with 255 (382, -255, 127, 510).
  const ZColor4f wild(1.5f, -1, 0.5f, 2);
  colors->SetCornerColor(0, 0, &wild);
  // The low bytes are 382 - 256 = 126, -255 + 256 = 1, 127, and 510 - 256 = 254.
  EXPECT_EQ(At(colors, 0, 0), (std::vector<int>{126, 1, 127, 254}));
  EXPECT_EQ(colors->Evaluate(0, 0, nullptr), E_POINTER);
  EXPECT_EQ(colors->SetCornerColor(0, 0, nullptr), E_POINTER);
}
