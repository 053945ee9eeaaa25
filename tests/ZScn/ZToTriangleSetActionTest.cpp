// The to-triangle-set action: strips and fans become triangle lists with
// the strips' winding kept, every vertex data set rebuilt per corner.
#include <gtest/gtest.h>

#include "ZGeometryToolTestSupport.h"
#include "ZShape.h"
#include "ZToTriangleSetAction.h"
#include "ZuvLogCapture.h"

namespace {

// The corners of a numbered coordinate set, three to a triangle:
// "0 1 2, 2 1 3".
std::string Triangles(const ZGeoSet* set) {
  // Numbers gives the coordinates separated by spaces. A geometry without a coordinate set gives
  // the empty string.
  const std::string numbers = set->GetCoordSet() ? Numbers(set->GetCoordSet()) : "";
  std::string text;
  int corner = 0;
  for (char c : numbers) {
    // The count only advances on spaces, because && short-circuits. Every third space gets a comma
    // before it, so "0 1 2 2 1 3" becomes "0 1 2, 2 1 3".
    if (c == ' ' && ++corner % 3 == 0) {
      text += ",";
    }
    text += c;
  }
  return text;
}

template <class T>
T* Strips(TGraph& g, std::initializer_list<uint16_t> lengths, uint32_t vertices) {
  T* set = g.Add<T>("set");
  set->SetCoordSet(NumberedCoords(g, "coords", vertices));
  for (uint16_t n : lengths) {
    // Fan sets keep their lengths in m_FanLength and the strip kinds in m_StripLength. The
    // primitive count is the number of lengths.
    if constexpr (std::is_same_v<T, ZTriangleFanSet>) {
      set->m_FanLength.Append(n);
    } else {
      set->m_StripLength.Append(n);
    }
  }
  set->SetPrimitiveCount(static_cast<uint32_t>(lengths.size()));
  return set;
}

// The value is truncated to an int, so only whole numbers should be passed here.
std::string Whole(float v) { return std::to_string(static_cast<int>(v)); }

}  // namespace

TEST(ZToTriangleSetAction, UnrollsStripsAndFansKeepingTheWinding) {
  using Make = ZGeometry* (*)(TGraph&);
  struct Case {
    const char* what;
    Make make;
    int primitives;  // -1: the geometry is left as it is
    const char* corners;
  };
  // Take strips (4, 3). Strip 1 gives 0 1 2, then 1 2 3 with its first two corners swapped, which
  // is 2 1 3. Strip 2 starts at vertex 4 and gives 4 5 6. A fan of 5 gives 0 i i+1 for i = 1 to 3.
  const Case cases[] = {
      {"strips (4, 3): odd triangles swap their first two corners",
       [](TGraph& g) -> ZGeometry* { return Strips<ZTriangleStripSet>(g, {4, 3}, 7); }, 3,
       "0 1 2, 2 1 3, 4 5 6"},
      {"a longer strip", [](TGraph& g) -> ZGeometry* { return Strips<ZTriangleStripSet>(g, {6}, 6); },
       4, "0 1 2, 2 1 3, 2 3 4, 4 3 5"},
      {"fan (5)", [](TGraph& g) -> ZGeometry* { return Strips<ZTriangleFanSet>(g, {5}, 5); }, 3,
       "0 1 2, 0 2 3, 0 3 4"},
      {"a strip of 2 gives nothing, its vertices are skipped",
       [](TGraph& g) -> ZGeometry* { return Strips<ZTriangleStripSet>(g, {2, 3}, 5); }, 1,
       "2 3 4"},
      {"lengths of 2, 1 and 0 give no triangle",
       [](TGraph& g) -> ZGeometry* { return Strips<ZTriangleFanSet>(g, {2, 1, 0}, 3); }, 0, ""},
      {"a plain triangle set stays",
       [](TGraph& g) -> ZGeometry* {
         auto* set = g.Add<ZTriangleSet>("set");
         set->SetCoordSet(NumberedCoords(g, "coords", 3));
         return set;
       },
       -1, "0 1 2"},
      {"indexed strips stay",
       [](TGraph& g) -> ZGeometry* { return Strips<ZIndexedTriangleStripSet>(g, {3}, 3); }, -1,
       "0 1 2"},
  };
  Held<ZToTriangleSetAction> action = MakeAction<ZToTriangleSetAction>();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TGraph g;
    ZGeometry* source = test.make(g);
    ZShape* shape = ShapeOver(g, "shape", source);
    // The source is saved to an archive before the action. Comparing with the archive afterwards
    // shows the action changed nothing in it.
    const Bytes before = SaveArchive(source);
    ASSERT_EQ(action->Apply(shape), S_OK);
    auto* result = static_cast<ZGeoSet*>(shape->GetGeometry());
    EXPECT_EQ(Triangles(result), test.corners);
    EXPECT_EQ(SaveArchive(source), before);
    if (test.primitives < 0) {
      EXPECT_EQ(result, source);
      continue;
    }
    ASSERT_EQ(result->GetClass(), &ZTriangleSet::c_class);
    EXPECT_EQ(result->GetPrimitiveCount(), static_cast<uint32_t>(test.primitives));
    // The shape alone holds the new set, and the source set is down to one reference.
    EXPECT_EQ(result->GetRefCount(), 1);
    EXPECT_EQ(source->GetRefCount(), 1);
  }
}

TEST(ZToTriangleSetAction, RebuildsEveryVertexDataSetPerCorner) {
  TGraph g;
  // A fan of 4 gives corners 0 1 2 and 0 2 3. Each per-vertex set must come out in that corner
  // order.
  auto* fans = Strips<ZTriangleFanSet>(g, {4}, 4);
  fans->SetColorSet(NumberedColors(g, "colors", 4));
  fans->SetTexCoordSet(NumberedTexCoords(g, "uvs", 4));
  auto* normals = g.Add<ZNormal3fSet>("normals");
  for (int i = 0; i < 4; ++i) normals->m_Normal.Append(ZVector3(0, 0, static_cast<float>(i)));
  fans->SetNormalSet(normals);
  // Three weights and three bone slots for each vertex: 10v + k and 3v + k.
  auto* weights = g.Add<ZPaletteWeightSet>("weights");
  // Each vertex gets three weights, 10v + k, and three indices, 3v + k, so every corner's copy can
  // be traced to its vertex.
  weights->SetWeightCount(3);
  for (int v = 0; v < 4; ++v) {
    for (int k = 0; k < 3; ++k) {
      weights->m_Weight.Append(static_cast<float>(10 * v + k));
      weights->m_Indices.Append(static_cast<uint8_t>(3 * v + k));
    }
  }
  fans->SetWeightSet(weights);
  // The flags are set to a nonzero value so the test can show they are not copied.
  fans->SetFlags(2);
  ZShape* shape = ShapeOver(g, "shape", fans);

  Held<ZToTriangleSetAction> action = MakeAction<ZToTriangleSetAction>();
  ASSERT_EQ(action->Apply(shape), S_OK);
  auto* triangles = static_cast<ZTriangleSet*>(shape->GetGeometry());
  ASSERT_EQ(triangles->GetClass(), &ZTriangleSet::c_class);
  EXPECT_EQ(Triangles(triangles), "0 1 2, 0 2 3");
  EXPECT_EQ(Numbers(triangles->GetColorSet()), "0 1 2 0 2 3");
  EXPECT_EQ(Numbers(triangles->GetTexCoordSet()), "0 1 2 0 2 3");
  EXPECT_EQ(Joined(static_cast<ZNormal3fSet*>(triangles->GetNormalSet())->m_Normal,
                   [](const ZVector3& n) { return Whole(n.z); }),
            "0 1 2 0 2 3");
  auto* newWeights = static_cast<ZPaletteWeightSet*>(triangles->GetWeightSet());
  ASSERT_NE(newWeights, nullptr);
  ASSERT_NE(newWeights, weights);
  EXPECT_EQ(newWeights->GetWeightCount(), 3);
  // Corners 0,1,2,0,2,3 each copy their vertex's three weights in corner order.
  EXPECT_EQ(Joined(newWeights->m_Weight, Whole),
            "0 1 2 10 11 12 20 21 22 0 1 2 20 21 22 30 31 32");
  EXPECT_EQ(Joined(newWeights->m_Indices, [](uint8_t b) { return std::to_string(b); }),
            "0 1 2 3 4 5 6 7 8 0 1 2 6 7 8 9 10 11");
  // Flags are not carried over; the source keeps its weights.
  EXPECT_EQ(triangles->GetFlags(), 0u);
  EXPECT_EQ(weights->m_Weight.GetCount(), 12u);
}

TEST(ZToTriangleSetAction, LeavesOutWhatTheCopierCannotCopy) {
  TGraph g;
  auto* strips = g.Add<ZTriangleStripSet>("strips");
  strips->m_StripLength.Append(3);
  auto* wide = g.Add<ZCoord4fSet>("wide");
  for (int i = 0; i < 3; ++i) wide->m_Coord.Append(ZVector4(static_cast<float>(i), 0, 0, 1));
  // The coordinates are four-component. The check below shows they are left out while the colours
  // are still rebuilt.
  strips->SetCoordSet(wide);
  strips->SetColorSet(NumberedColors(g, "colors", 3));
  ZShape* shape = ShapeOver(g, "shape", strips);
  Held<ZToTriangleSetAction> action = MakeAction<ZToTriangleSetAction>();
  ASSERT_EQ(action->Apply(shape), S_OK);
  auto* triangles = static_cast<ZTriangleSet*>(shape->GetGeometry());
  ASSERT_EQ(triangles->GetClass(), &ZTriangleSet::c_class);
  EXPECT_EQ(triangles->GetCoordSet(), nullptr);
  EXPECT_EQ(Numbers(triangles->GetColorSet()), "0 1 2");
}

TEST(ZToTriangleSetAction, ACornerBeyondTheDataLeavesTheShapeAsItWas) {
  TGraph g;
  // Seven vertices of strips, but the colours stop at five.
  auto* strips = Strips<ZTriangleStripSet>(g, {4, 3}, 7);
  strips->SetColorSet(NumberedColors(g, "colors", 5));
  ZShape* bad = ShapeOver(g, "bad", strips);
  ZShape* good = ShapeOver(g, "good", Strips<ZTriangleStripSet>(g, {3}, 3));
  auto* root = g.Add<ZGroup>("root");
  AppendChildren(root, {bad, good});
  Held<ZToTriangleSetAction> action = MakeAction<ZToTriangleSetAction>();
  ZuvLogCapture log;
  // Apply still returns S_OK. The bad shape is left as it was, the good shape is converted, and
  // the log names the bad shape, its corner and the set that is too short.
  ASSERT_EQ(action->Apply(root), S_OK);
  EXPECT_EQ(bad->GetGeometry(), strips);
  EXPECT_EQ(good->GetGeometry()->GetClass(), &ZTriangleSet::c_class);
  EXPECT_NE(log.Text().find("ZToTriangleSetAction: shape \"bad\" keeps its ZTriangleStripSet: "
                            "corner 6 is beyond the 5 elements of its ZColor4ubSet"),
            std::string::npos)
      << log.Text();
}
