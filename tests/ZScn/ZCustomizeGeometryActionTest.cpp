// The customize-geometry action: with flags 3 byte colours become float
// colours, one new set per geo set; otherwise nothing changes.
#include <gtest/gtest.h>

#include "ZCustomizeGeometryAction.h"
#include "ZGeometryToolTestSupport.h"
#include "ZShape.h"

namespace {

// The colours of a geo set, "(r,g,b,a)" with floats as %g and bytes as
// numbers, and the set's class.
std::string Colors(const ZGeoSet* set) {
  // Any colour set that is not a kind of ZColor4fSet is printed as a ZColor4ubSet. %.9g gives a
  // float enough significant digits to tell neighbouring single-precision values apart, so a
  // conversion that is off by one rounding step shows up as a different string.
  const ZColorSet* colors = set->GetColorSet();
  if (!colors) return "-";
  std::string text = colors->GetContainerClass()->GetClassName();
  char item[96];
  if (colors->GetContainerClass()->IsKindOf(&ZColor4fSet::c_class)) {
    for (const ZColor4f& c : static_cast<const ZColor4fSet*>(colors)->m_Color) {
      std::snprintf(item, sizeof item, " (%.9g,%.9g,%.9g,%.9g)", c.r, c.g, c.b, c.a);
      text += item;
    }
  } else {
    for (const ZColor4ub& c : static_cast<const ZColor4ubSet*>(colors)->m_Color) {
      std::snprintf(item, sizeof item, " (%d,%d,%d,%d)", c.r, c.g, c.b, c.a);
      text += item;
    }
  }
  return text;
}

// Adds a byte colour set owned by the graph, with the single colour (255,128,0,255). Each test
// compares against these four values, so a change here must be matched in the expected strings.
ZColor4ubSet* Bytes4(TGraph& g, const std::string& label) {
  auto* colors = g.Add<ZColor4ubSet>(label);
  colors->m_Color.Append(ZColor4ub(255, 128, 0, 255));
  return colors;
}

}  // namespace

TEST(ZCustomizeGeometryAction, TurnsByteColoursIntoFloatColoursWithFlagsThree) {
  // 128 times the single-precision 1/255.
  char half[32];
  // The expected green is computed the way a float conversion would scale byte 128, as 128 times
  // the float 1/255, giving roughly 0.502. Byte 255 then becomes exactly 1 and byte 0 becomes 0,
  // which gives "ZColor4fSet (1,<half>,0,1)".
  std::snprintf(half, sizeof half, "%.9g", 128 * (1.0f / 255.0f));
  const std::string converted = std::string("ZColor4fSet (1,") + half + ",0,1)";

  using Make = ZGeoSet* (*)(TGraph&);
  // Make is a plain function pointer, so only captureless lambdas fit. Each one adds a different
  // geo set class under the same label.
  const Make triangles = [](TGraph& g) -> ZGeoSet* { return g.Add<ZTriangleSet>("set"); };
  const Make indexedStrips = [](TGraph& g) -> ZGeoSet* {
    return g.Add<ZIndexedTriangleStripSet>("set");
  };
  const Make lineStrips = [](TGraph& g) -> ZGeoSet* { return g.Add<ZLineStripSet>("set"); };
  struct Case {
    const char* what;
    uint32_t flags;
    Make make;
    bool floats;  // the colour set is a float set already
    std::string after;
  };
  // Three geo set kinds are converted with flags 3. Flags 2 leaves the byte set as it is, and a
  // set that already holds floats is kept unchanged even with flags 3.
  const Case cases[] = {
      {"flags 3, triangle set", 3, triangles, false, converted},
      {"flags 3, indexed strip set", 3, indexedStrips, false, converted},
      {"flags 3, line strip set", 3, lineStrips, false, converted},
      {"flags 2 (the default)", 2, triangles, false, "ZColor4ubSet (255,128,0,255)"},
      {"flags 3, float colours", 3, triangles, true, "ZColor4fSet (0.5,0.25,0,1)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TGraph g;
    ZGeoSet* set = test.make(g);
    ZColorSet* before = nullptr;
    if (test.floats) {
      auto* colors = g.Add<ZColor4fSet>("floats");
      colors->m_Color.Append(ZColor4f(0.5f, 0.25f, 0, 1));
      before = colors;
    } else {
      before = Bytes4(g, "bytes");
    }
    set->SetColorSet(before);
    auto* root = g.Add<ZGroup>("root");
    AppendChildren(root, {ShapeOver(g, "shape", set)});

    Held<ZCustomizeGeometryAction> action = MakeAction<ZCustomizeGeometryAction>();
    // Every case starts from a fresh action, so the default of 2 is checked before SetFlags
    // overrides it.
    EXPECT_EQ(action->GetFlags(), 2u);
    action->SetFlags(test.flags);
    EXPECT_EQ(action->Apply(root), S_OK);
    EXPECT_EQ(Colors(set), test.after);
    const bool replaced = set->GetColorSet() != before;
    // A new colour set is expected exactly in the cases whose result is the converted string. In
    // the others the geo set still points at the set it was given.
    EXPECT_EQ(replaced, test.after == converted);
    // The geo set let go of a replaced set; the graph's reference is left.
    EXPECT_EQ(before->GetRefCount(), replaced ? 1 : 2);
  }
}

TEST(ZCustomizeGeometryAction, GeoSetsSharingOneByteSetGetOneFloatSetEach) {
  TGraph g;
  ZColor4ubSet* shared = Bytes4(g, "bytes");
  auto* first = g.Add<ZTriangleSet>("first");
  auto* second = g.Add<ZTriangleFanSet>("second");
  first->SetColorSet(shared);
  second->SetColorSet(shared);
  auto* root = g.Add<ZGroup>("root");
  AppendChildren(root, {ShapeOver(g, "a", first), ShapeOver(g, "b", second)});

  // Declared outside the block so that the new set's count can still be read after the action has
  // been destroyed at the closing brace.
  ZColorSet* kept = nullptr;
  {
    Held<ZCustomizeGeometryAction> action = MakeAction<ZCustomizeGeometryAction>();
    action->SetFlags(kCustomizeGeometryFloatColors);
    ASSERT_EQ(action->Apply(root), S_OK);
    ZColorSet* a = first->GetColorSet();
    ZColorSet* b = second->GetColorSet();
    // The two geo sets share one byte set, yet each must end up with its own float set, and both
    // float sets must hold equal colours.
    ASSERT_NE(a, shared);
    ASSERT_NE(b, shared);
    EXPECT_NE(a, b);
    EXPECT_EQ(Colors(first), Colors(second));
    // Both geo sets dropped the shared byte set, so only the graph's reference is left.
    EXPECT_EQ(shared->GetRefCount(), 1);
    // The action holds the set it made last until it goes.
    EXPECT_EQ(a->GetRefCount(), 1);
    // b belongs to the second child shape, the one reached last, so it carries the extra count. a
    // is held only by its own geo set.
    EXPECT_EQ(b->GetRefCount(), 2);
    kept = b;
  }
  // Once the action is gone, b keeps only the second geo set's reference.
  EXPECT_EQ(kept->GetRefCount(), 1);
}
