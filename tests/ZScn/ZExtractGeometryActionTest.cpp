// The extract-geometry action: every triangle of a graph, in world
// coordinates, handed to the caller's sink shape by shape; and, as a cross
// check, the same triangles in the same order before and after the
// de-index action rewrites a random mesh.
#include <gtest/gtest.h>

#include <random>

#include "ZDeindexAction.h"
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

// A random indexed mesh under nested transforms gives the same triangles
// in the same order before and after it is de-indexed.
TEST(ZExtractGeometryAction, SeesTheSameTrianglesBeforeAndAfterDeindexing) {
  TGraph g;
  std::mt19937 random(20240531);
  std::uniform_real_distribution<float> coordinate(-10, 10);
  auto* root = g.Add<ZGroup>("root");
  ZInteriorNode* parent = root;
  for (int level = 0; level < 3; ++level) {
    auto* group = g.Add<ZGroup>("level" + std::to_string(level));
    auto* transform = g.Add<ZTransform>("t" + std::to_string(level));
    transform->SetTranslate(ZVector3(coordinate(random), coordinate(random), coordinate(random)));
    transform->SetRotate(ZVector3(coordinate(random) / 10, coordinate(random) / 10, 0.3f));
    transform->SetScale(ZVector3(1.5f, 0.5f, 2));
    transform->SetMatrixOutOfDate(1);
    group->SetCore(transform);
    for (int s = 0; s < 2; ++s) {
      const uint16_t vertices = 40;
      auto* coords = g.Add<ZCoord3fSet>("coords");
      for (int i = 0; i < vertices; ++i)
        coords->m_Coord.Append(ZVector3(coordinate(random), coordinate(random), coordinate(random)));
      auto* indices = g.Add<ZIndexSet>("indices");
      std::uniform_int_distribution<int> index(0, vertices - 1);
      const uint32_t triangles = 30;
      for (uint32_t i = 0; i < 3 * triangles; ++i)
        indices->m_Index.Append(static_cast<uint16_t>(index(random)));
      auto* set = g.Add<ZIndexedTriangleSet>("mesh");
      set->SetPrimitiveCount(triangles);
      set->SetCoordSet(coords);
      set->SetIndexSet(indices);
      AppendChildren(group, {ShapeOver(g, "shape", set)});
    }
    AppendChildren(parent, {group});
    parent = group;
  }

  TRecordingSink before(&g);
  Held<ZExtractGeometryAction> extract = MakeAction<ZExtractGeometryAction>();
  extract->SetSink(&before);
  ASSERT_EQ(extract->Apply(root), S_OK);
  ASSERT_EQ(before.corners.size(), 6u * 30 * 3);

  Held<ZDeindexAction> deindex = MakeAction<ZDeindexAction>();
  ASSERT_EQ(deindex->Apply(root), S_OK);
  TRecordingSink after(&g);
  extract->SetSink(&after);
  ASSERT_EQ(extract->Apply(root), S_OK);
  ASSERT_EQ(after.corners.size(), before.corners.size());
  for (size_t i = 0; i < before.corners.size(); ++i)
    ASSERT_TRUE(before.corners[i] == after.corners[i]) << "corner " << i;
  // The shapes hold plain sets now.
  const auto* first = static_cast<ZInteriorNode*>(root->m_Children[0]);
  EXPECT_EQ(static_cast<ZShape*>(first->m_Children[0])->GetGeometry()->GetClass(),
            &ZTriangleSet::c_class);
}
