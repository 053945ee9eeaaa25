// The extract-geometry action: every triangle of a graph, in world
// coordinates, handed to the caller's sink shape by shape.
#include <gtest/gtest.h>

#include "ZGeometryToolTestSupport.h"
#include "ZMatrix.h"
#include "ZShape.h"
#include "ZSimpleShader.h"

namespace {

ZCoord3fSet* Coords(TGraph& g, const std::string& label, std::initializer_list<ZVector3> points) {
  auto* coords = g.Add<ZCoord3fSet>(label);
  for (const ZVector3& p : points) coords->m_Coord.Append(p);
  return coords;
}

std::vector<std::string> Extract(ZContainer* root, const TGraph& g) {
  TRecordingSink sink(&g);
  Held<ZExtractGeometryAction> action = MakeAction<ZExtractGeometryAction>();
  EXPECT_EQ(action->SetSink(&sink), S_OK);
  EXPECT_EQ(action->Apply(root), S_OK);
  return sink.lines;
}

}  // namespace

TEST(ZExtractGeometryAction, HandsOverTrianglesInWorldCoordinates) {
  TGraph g;
  auto* shader = g.Add<ZSimpleShader>("paint");
  auto* set = g.Add<ZTriangleSet>("tris");
  set->SetPrimitiveCount(1);
  set->SetCoordSet(Coords(g, "coords", {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  auto* root = g.Add<ZGroup>("root");
  AppendChildren(root, {TranslatedGroup(g, "moved", ZVector3(1, 0, 0),
                                        {ShapeOver(g, "shape", set, shader)})});
  const std::vector<std::string> expected = {"begin shape", "shader paint",
                                             "tri (1,0,0) (1,1,0) (1,0,1)"};
  EXPECT_EQ(Extract(root, g), expected);
}

TEST(ZExtractGeometryAction, NestedMatricesApplyTheInnerOneFirst) {
  TGraph g;
  auto* set = g.Add<ZTriangleSet>("tris");
  set->SetPrimitiveCount(1);
  set->SetCoordSet(Coords(g, "coords", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  // The inner transform scales by 2, the outer one moves by (0, 0, 5):
  // scaled first, then moved. A transform rebuilds its matrix on the way.
  auto* inner = g.Add<ZGroup>("inner");
  auto* scale = g.Add<ZTransform>("inner.t");
  scale->SetScale(ZVector3(2, 2, 2));
  scale->SetMatrixOutOfDate(1);
  inner->SetCore(scale);
  AppendChildren(inner, {ShapeOver(g, "shape", set)});
  auto* root = g.Add<ZGroup>("root");
  AppendChildren(root, {TranslatedGroup(g, "outer", ZVector3(0, 0, 5), {inner}),
                        ShapeOver(g, "after", set)});
  const std::vector<std::string> expected = {
      "begin shape", "shader -", "tri (2,0,5) (0,2,5) (0,0,7)",
      // Back outside, the identity again.
      "begin after", "shader -", "tri (1,0,0) (0,1,0) (0,0,1)"};
  EXPECT_EQ(Extract(root, g), expected);
}

TEST(ZExtractGeometryAction, YieldsOnlyTrianglesTheDataHold) {
  TGraph g;
  // Four-float coordinates yield nothing.
  auto* wide = g.Add<ZTriangleSet>("wide");
  wide->SetPrimitiveCount(1);
  auto* coords4 = g.Add<ZCoord4fSet>("coords4");
  for (int i = 0; i < 3; ++i) coords4->m_Coord.Append(ZVector4(0, 0, 0, 1));
  wide->SetCoordSet(coords4);
  // Seven coordinates and a PrimitiveCount of 5: two whole triangles.
  auto* lying = g.Add<ZTriangleSet>("lying");
  lying->SetPrimitiveCount(5);
  lying->SetCoordSet(NumberedCoords(g, "numbers", 7));
  // Indices past the 4 coordinates: those triangles are skipped; the
  // PrimitiveCount of 4 stops at the 3 whole triangles the indices give.
  auto* indexed = g.Add<ZIndexedTriangleSet>("indexed");
  indexed->SetPrimitiveCount(4);
  indexed->SetCoordSet(NumberedCoords(g, "four", 4));
  indexed->SetIndexSet(Indices(g, "indices", {0, 1, 2, 1, 4, 2, 3, 2, 1, 0, 0}));
  // Strips yield nothing.
  auto* strips = g.Add<ZTriangleStripSet>("strips");
  strips->SetPrimitiveCount(1);
  strips->m_StripLength.Append(3);
  strips->SetCoordSet(NumberedCoords(g, "three", 3));
  auto* root = g.Add<ZGroup>("root");
  AppendChildren(root, {ShapeOver(g, "a", wide), ShapeOver(g, "b", lying),
                        ShapeOver(g, "c", indexed), ShapeOver(g, "d", strips)});
  const std::vector<std::string> expected = {
      "begin a", "shader -",
      "begin b", "shader -", "tri (0,0,0) (1,0,0) (2,0,0)", "tri (3,0,0) (4,0,0) (5,0,0)",
      "begin c", "shader -", "tri (0,0,0) (1,0,0) (2,0,0)", "tri (3,0,0) (2,0,0) (1,0,0)",
      "begin d", "shader -"};
  EXPECT_EQ(Extract(root, g), expected);

  // Without a sink the walk reports nothing and ends well.
  Held<ZExtractGeometryAction> action = MakeAction<ZExtractGeometryAction>();
  EXPECT_EQ(action->Apply(root), S_OK);
}
