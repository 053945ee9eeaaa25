// The to-paletted-skinning action made by class id: one table of weight
// sets (largest weights kept and scaled, ties, limits, palette sets, zero
// sums, limit 0, too many slots) through geometry sets, and the
// replacement installed in stream sets with the source left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZActionTestSupport.h"
#include "ZCustomTriangleSet.h"
#include "ZEngineObjectSupport.h"
#include "ZGeoSet.h"
#include "ZShape.h"
#include "ZStreamSet.h"
#include "ZToPalettedSkinningAction.h"
#include "ZuvLogCapture.h"

namespace {

// The weight limit is passed through SetFlags. If creation fails, the null pointer comes back and
// no flags are set.
ZuvPtr<ZToPalettedSkinningAction> MakeConverter(uint32_t limit) {
  ZuvPtr<ZToPalettedSkinningAction> action =
      CreateHeld<ZToPalettedSkinningAction, IZToPalettedSkinningAction>(
          CLSID_ZToPalettedSkinningAction, IID_IZToPalettedSkinningAction);
  if (action) action->SetFlags(limit);
  return action;
}

// Weights are stored flat, count per vertex: vertex v's slot k is at v × count + k. Trailing
// weights that do not fill a vertex stay in the set.
template <class Set>
Set* Weights(TGraph& g, uint16_t count, const std::vector<float>& weights) {
  Set* set = g.Add<Set>("weights");
  set->SetWeightCount(count);
  for (float w : weights) set->m_Weight.Append(w);
  return set;
}

// A node above a shape with a geometry set holding the weights.
ZInteriorNode* SkinnedScene(TGraph& g, ZGeoSet* set) {
  ZShape* shape = g.Add<ZShape>("shape");
  shape->SetGeometry(set);
  ZInteriorNode* root = g.Add<ZInteriorNode>("root");
  AppendChildren(root, {TranslatedGroup(g, "group", ZVector3(0, 0, 1), {shape})});
  return root;
}

}  // namespace

TEST(ZToPalettedSkinningAction, KeepsTheLargestWeightsOfEachVertex) {
  struct Row {
    const char* what;
    uint32_t limit;
    uint16_t count;
    std::vector<float> weights;
    bool palette;                  // the source is a palette set already
    bool converted;
    std::vector<uint8_t> indices;  // of the replacement
    std::vector<float> kept;
  };
  // Take "a zero sum" as an example. Vertex 0 (0,0,0) keeps slots 0 and 1, and the first kept slot
  // gets weight 1. Vertex 1 (0,0.6,0.2) keeps slots 1 and 2, scaled by 0.8 to 0.75 and 0.25. A
  // limit of 0, or one at or above the count, leaves the set as it is.
  const Row rows[] = {
      {"largest two, scaled", 2, 4, {0.1f, 0.5f, 0.3f, 0.1f}, false, true, {1, 2},
       {5.0f / 8, 3.0f / 8}},
      {"ties keep the lower slot", 2, 3, {0.4f, 0.4f, 0.2f}, false, true, {0, 1}, {0.5f, 0.5f}},
      {"a later equal weight never displaces", 2, 4, {0.2f, 0.3f, 0.3f, 0.3f}, false, true, {1, 2},
       {0.5f, 0.5f}},
      {"ties in order for a larger limit", 3, 5, {0.1f, 0.2f, 0.1f, 0.2f, 0.2f}, false, true,
       {1, 3, 4}, {1.0f / 3, 1.0f / 3, 1.0f / 3}},
      {"two vertices, the partial third dropped", 1, 2, {0.3f, 0.7f, 0.9f, 0.1f, 0.5f}, false, true,
       {1, 0}, {1.0f, 1.0f}},
      {"a zero sum weighs the first kept slot", 2, 3, {0.0f, 0.0f, 0.0f, 0.0f, 0.6f, 0.2f}, false,
       true, {0, 1, 1, 2}, {1.0f, 0.0f, 0.75f, 0.25f}},
      {"limit equal to the count", 4, 4, {0.1f, 0.5f, 0.3f, 0.1f}, false, false, {}, {}},
      {"limit above the count", 6, 4, {0.1f, 0.5f, 0.3f, 0.1f}, false, false, {}, {}},
      {"limit 0", 0, 4, {0.1f, 0.5f, 0.3f, 0.1f}, false, false, {}, {}},
      {"a palette set stays", 2, 4, {0.1f, 0.5f, 0.3f, 0.1f}, true, false, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TGraph g;
    ZWeightSet* source = row.palette
                             ? Weights<ZPaletteWeightSet>(g, row.count, row.weights)
                             : Weights<ZWeightSet>(g, row.count, row.weights);
    ZTriangleSet* set = g.Add<ZTriangleSet>("triangles");
    set->SetWeightSet(source);
    ZuvPtr<ZToPalettedSkinningAction> action = MakeConverter(row.limit);
    ASSERT_TRUE(action);
    // Apply returns S_OK whether or not anything was converted.
    ASSERT_EQ(action->Apply(SkinnedScene(g, set)), S_OK);
    // The source is never changed.
    EXPECT_EQ(std::vector<float>(source->m_Weight.begin(), source->m_Weight.end()), row.weights);
    EXPECT_EQ(source->GetWeightCount(), row.count);
    // With no conversion, the geometry still points at the very same source set.
    if (!row.converted) {
      EXPECT_EQ(set->GetWeightSet(), source);
      continue;
    }
    ZWeightSet* made = set->GetWeightSet();
    ASSERT_NE(made, source);
    // The class is checked before the static cast below relies on it.
    ASSERT_EQ(made->GetContainerClass(), &ZPaletteWeightSet::c_class);
    auto* palette = static_cast<ZPaletteWeightSet*>(made);
    // The replacement holds exactly limit weights per vertex.
    EXPECT_EQ(palette->GetWeightCount(), row.limit);
    EXPECT_EQ(std::vector<uint8_t>(palette->m_Indices.begin(), palette->m_Indices.end()),
              row.indices);
    ASSERT_EQ(palette->m_Weight.GetCount(), row.kept.size());
    for (uint32_t i = 0; i < row.kept.size(); ++i)
      EXPECT_FLOAT_EQ(palette->m_Weight[i], row.kept[i]);
  }
}

TEST(ZToPalettedSkinningAction, MoreSlotsThanAByteHoldsAreLeftWithAWarning) {
  TGraph g;
  std::vector<float> weights(257, 0.0f);
  // The only nonzero weight sits in slot 256, an index that a byte of m_Indices cannot hold.
  weights[256] = 1.0f;
  ZWeightSet* source = Weights<ZWeightSet>(g, 257, weights);
  ZTriangleSet* set = g.Add<ZTriangleSet>("triangles");
  set->SetWeightSet(source);
  ZuvLogCapture log;
  ASSERT_EQ(MakeConverter(2)->Apply(SkinnedScene(g, set)), S_OK);
  EXPECT_EQ(set->GetWeightSet(), source);
  EXPECT_NE(log.Text().find("Weight set of 257 weights per vertex left unchanged"),
            std::string::npos);
}

TEST(ZToPalettedSkinningAction, StreamSetsAndGeometrySetsGetTheirOwnReplacement) {
  TGraph g;
  // One weight set is shared by a stream set and by a plain triangle set.
  ZWeightSet* shared = Weights<ZWeightSet>(g, 3, {0.5f, 0.3f, 0.2f});
  ZStreamSet* streams = g.Add<ZStreamSet>("streams");
  streams->SetWeightSet(shared);
  ZCustomTriangleSet* custom = g.Add<ZCustomTriangleSet>("custom");
  custom->SetStreamSet(streams);
  ZTriangleSet* plain = g.Add<ZTriangleSet>("plain");
  plain->SetWeightSet(shared);
  ZIndexedTriangleSet* bare = g.Add<ZIndexedTriangleSet>("bare");
  ZInteriorNode* root = g.Add<ZInteriorNode>("root");
  for (ZGeometry* geometry : std::initializer_list<ZGeometry*>{custom, plain, bare}) {
    ZShape* shape = g.Add<ZShape>("shape");
    shape->SetGeometry(geometry);
    AppendChildren(root, {shape});
  }
  ZuvPtr<ZToPalettedSkinningAction> action = MakeConverter(2);
  ASSERT_EQ(action->Apply(root), S_OK);
  ZWeightSet* inStreams = streams->GetWeightSet();
  ZWeightSet* inPlain = plain->GetWeightSet();
  ASSERT_NE(inStreams, shared);
  ASSERT_NE(inPlain, shared);
  // Each holder gets its own replacement, even though both held the same source.
  EXPECT_NE(inStreams, inPlain);
  for (ZWeightSet* made : {inStreams, inPlain}) {
    ASSERT_EQ(made->GetContainerClass(), &ZPaletteWeightSet::c_class);
    EXPECT_EQ(made->GetWeightCount(), 2);
    // The kept weights 0.5 and 0.3 are scaled by their sum 0.8, so 0.5 becomes 0.625.
    EXPECT_FLOAT_EQ(made->m_Weight[0], 0.625f);
  }
  // Geometry with no weight set stays without one.
  EXPECT_EQ(bare->GetWeightSet(), nullptr);
  // Both holders now point at replacements, so the graph's reference is the only one left.
  EXPECT_EQ(shared->GetRefCount(), 1);  // only the test's graph holds it now
  // A second run finds palette sets only.
  ASSERT_EQ(action->Apply(root), S_OK);
  // The second run finds only palette sets, so both replacements stay in place.
  EXPECT_EQ(streams->GetWeightSet(), inStreams);
  EXPECT_EQ(plain->GetWeightSet(), inPlain);
}
