// Collision shapes: the setters, the masks, the bounds, and the pair test
// for every pair of kinds (a touching, a separate and an edge case each),
// with the mirrored cases' negated normals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "entities/CollisionShape.h"
#include "entities/WaterHeightField.h"

namespace {

// The component of a unit normal along a 45-degree diagonal: {-kS, kS, 0} has length 1 to within
// float rounding, so the corner contacts below can be compared with ExpectNear.
constexpr float kS = 0.70710677f;

// Each helper builds a fresh shape and returns it by value, so every case and every test works on
// its own shape rather than sharing one.
CollisionShape Circle(float r) {
  CollisionShape shape;
  shape.SetCircle(r);
  return shape;
}
// The corners may come in either order: SettersNormaliseAndKeepTheMasks shows SetBox storing the
// top-left corner first with z dropped, and Square passes its bottom-right corner first and relies
// on that.
CollisionShape Box(ZVector3 p, ZVector3 q) {
  CollisionShape shape;
  shape.SetBox(p, q);
  return shape;
}
// The box from (-10, 10) to (10, -10).
CollisionShape Square() { return Box({10, -10, 0}, {-10, 10, 0}); }
// Boxes (-10, 10)-(0, 0) and (0, 0)-(10, -10).
CollisionShape Pair() {
  // The second box's corners are given bottom-right first. BoundsOfEveryKind expects the pair's
  // bounds to span both boxes, from (-10, 10) to (10, -10).
  CollisionShape shape;
  shape.SetTwoBoxes({-10, 10, 0}, {0, 0, 0}, {10, -10, 0}, {0, 0, 0});
  return shape;
}
// SetRay keeps only the x-y part of the direction and normalises it, so {3, 4, 9} is stored as
// (0.6, 0.8, 0) and a pure z direction as zero.
CollisionShape Ray(ZVector3 direction) {
  CollisionShape shape;
  shape.SetRay(direction);
  return shape;
}
// SetNone also clears both masks, as the setter test checks.
CollisionShape None() {
  CollisionShape shape;
  shape.SetNone();
  return shape;
}
// A default-built shape whose kind was never set. ImpossiblePairsNeverTouch expects it to touch
// nothing, whatever its masks allow.
CollisionShape Unset() { return CollisionShape(); }

// A flat surface of 4 x 2 cells over 40 x 20 units, at its water's y.
float c_heights[8] = {};
// Water shapes keep only a pointer to this field, so it lives at namespace scope and outlives
// every copy of Water(). With all heights 0, its surface lies at the water shape's own y, which is
// -100 in the cases.
WaterHeightField c_field{c_heights, 40.0f, 20.0f, 0.0f, 4, 2, 0.0f, 0.0f};
CollisionShape Water() {
  CollisionShape shape;
  shape.SetWater(&c_field);
  return shape;
}

// One collision case: a at pa against b at pb, the expected result, and, on a hit, the expected
// contact point and normal.
struct PairCase {
  std::string name;
  CollisionShape a;
  ZVector3 pa;
  CollisionShape b;
  ZVector3 pb;
  bool hit;
  ZVector3 point;
  std::optional<ZVector3> normal;  // none: the case writes no normal
  bool mirrored = false;  // b against a is the mirror of this case
  // The result expected from Collide with null point and normal pointers. Every case that sets it
  // expects true where the full test misses, so without outputs a coarser test decides.
  std::optional<bool> hitWithoutContact = std::nullopt;  // when it differs
};

const ZVector3 O(0, 0, 0);

// Built anew on each call, so each pair test gets its own shapes. In each case the value after the
// normal is mirrored, and the one after that is hitWithoutContact.
std::vector<PairCase> PairCases() {
  // The normal of every water contact. The variable water is where those cases place the water
  // shape, so its flat surface lies at y -100.
  const ZVector3 up(0, 1, 0);
  const ZVector3 water(0, -100, 0);
  // Worked cases: touching circles of radius 10 at x 0 and x 20 meet at a's rim, (10, 0, 0), with
  // normal (-1, 0, 0). Overlapping circles of radius 6 set 10 apart still report a's rim, (6, 0,
  // 0). With one shared centre (3, 4) there is no direction between them, and the contact is a's
  // radius straight down, (3, 4 - 10, 0) = (3, -6, 0), with the normal up. A circle of radius 5 at
  // x -16 stays 1 short of the box edge at -10 and misses.
  return {
      // Circle against circle.
      {"circles touching", Circle(10), O, Circle(10), {20, 0, 0}, true, {10, 0, 0}, {{-1, 0, 0}}},
      {"circles apart", Circle(10), O, Circle(10), {20.5f, 0, 0}, false, O, {O}},
      {"circles overlapping", Circle(6), O, Circle(6), {10, 0, 0}, true, {6, 0, 0}, {{-1, 0, 0}}},
      {"circles on one centre", Circle(10), {3, 4, 0}, Circle(5), {3, 4, 0}, true, {3, -6, 0},
       {{0, 1, 0}}},
      // Circle against box.
      {"circle at the left edge", Circle(5), {-12, 0, 0}, Square(), O, true, {-10, 0, 0},
       {{-1, 0, 0}}, true},
      {"circle left of the box", Circle(5), {-16, 0, 0}, Square(), O, false, O, {O}, true},
      {"circle inside the box", Circle(5), O, Square(), O, true, O, {O}, true},
      {"circle over the top-left corner", Circle(5), {-13, 13, 0}, Square(), O, true, {-10, 10, 0},
       {{-kS, kS, 0}}, true},
      {"circle near the top-left corner", Circle(5), {-14, 14, 0}, Square(), O, false, O, {O},
       true, true},
      {"circle only touching the left edge line", Circle(5), {-15, 0, 0}, Square(), O, false, O,
       {O}, true, true},
      {"circle over the bottom-right corner", Circle(5), {13, -13, 0}, Square(), O, true,
       {10, -10, 0}, {{kS, -kS, 0}}, true},
      {"circle across the whole left edge", Circle(20), {-15, 0, 0}, Square(), O, true,
       {-10, 0, 0}, {{-1, 0, 0}}, true},
      {"circle over the top edge and a corner", Circle(30), {0, 25, 0}, Square(), O, true,
       {-10, 10, 0}, {{-kS, kS, 0}}, true},
      // Circle against two boxes.
      {"circle at the first box", Circle(5), {-12, 5, 0}, Pair(), O, true, {-10, 5, 0},
       {{-1, 0, 0}}, true},
      // Inside the first box's bounding test, outside every edge rule.
      {"circle beside both boxes", Circle(5), {-12, -5, 0}, Pair(), O, false, O, {O}, true, true},
      {"circle at the second box only", Circle(5), {12, -5, 0}, Pair(), O, true, {10, -5, 0},
       {{1, 0, 0}}, true},
      // Circle against water.
      {"circle dipping into the water", Circle(5), {0, -97, 0}, Water(), water, true,
       {0, -100, 0}, {up}, true},
      {"circle above the water", Circle(5), {0, -90, 0}, Water(), water, false, O, {O}, true},
      {"circle touching the surface", Circle(5), {0, -95, 0}, Water(), water, true, {0, -100, 0},
       {up}, true},
      {"circle centred on the surface", Circle(5), {0, -100, 0}, Water(), water, true,
       {0, -100, 0}, {up}, true},
      {"circle beside the water", Circle(5), {100, -100, 0}, Water(), water, false, O, {O}, true},
      // Circle against ray (a line through the ray's start, unbounded).
      {"circle touching the ray", Circle(5), {10, 5, 0}, Ray({2, 0, 0}), O, true, {10, 10, 0},
       {{0, -1, 0}}, true},
      {"circle off the ray", Circle(5), {10, 6, 0}, Ray({2, 0, 0}), O, false, O, {O}, true},
      {"circle behind the ray's start", Circle(5), {-50, -3, 0}, Ray({1, 0, 0}), O, true,
       {-50, -6, 0}, {{0, -1, 0}}, true},
      // Box against box.
      {"boxes sharing an edge", Square(), O, Square(), {20, 0, 0}, true, {10, 0, 0},
       {{-1, 0, 0}}},
      {"boxes apart", Square(), O, Square(), {20.5f, 0, 0}, false, O, {O}},
      {"box inside a box", Square(), O, Box({-2, 2, 0}, {2, -2, 0}), {3, 1, 0}, true,
       {1.5f, 0.5f, 0}, {{-1, 0, 0}}},
      {"boxes overlapping on y", Square(), O, Square(), {0, -15, 0}, true, {0, -7.5f, 0},
       {{0, 1, 0}}},
      // Box against two boxes: no normal is written.
      {"box overlapping the first box", Square(), O, Pair(), {15, 0, 0}, true, {5, 2.5f, 0},
       std::nullopt, true},
      {"box beside both boxes", Square(), O, Pair(), {30, 0, 0}, false, O, std::nullopt, true},
      {"box overlapping the second box only", Square(), O, Pair(), {-15, 5, 0}, true,
       {-5, 0, 0}, std::nullopt, true},
      // Box against water.
      {"box in the water", Square(), {0, -105, 0}, Water(), water, true, {-10, -100, 0}, {up},
       true},
      {"box above the water", Square(), {0, -85, 0}, Water(), water, false, O, {O}, true},
      {"box touching the surface", Square(), {0, -90, 0}, Water(), water, true, {-10, -100, 0},
       {up}, true},
      // Box against ray.
      {"ray into the left edge", Square(), O, Ray({1, 0, 0}), {-20, 0, 0}, true, {-10, 0, 0},
       {{1, 0, 0}}, true},
      {"ray above the box", Square(), O, Ray({1, 0, 0}), {-20, 15, 0}, false, O, {O}, true},
      {"ray through one corner only", Square(), O, Ray({1, 1, 0}), {-30, -10, 0}, false, O, {O},
       true},
      // The same line walked the other way: the corner on the line counts
      // on the false side, which is now the box's.
      {"ray through one corner, backwards", Square(), O, Ray({-1, -1, 0}), {-30, -10, 0}, true,
       {-10, 10, 0}, {{0, -1, 0}}, true},
      {"ray starting inside the box", Square(), O, Ray({0, 1, 0}), {2, 3, 0}, true, {2, 3, 0},
       {{0, -1, 0}}, true},
      {"ray down into the top edge", Square(), O, Ray({0, -1, 0}), {5, 30, 0}, true, {5, 10, 0},
       {{0, -1, 0}}, true},
      // Two boxes against ray.
      {"ray into the first box", Pair(), O, Ray({1, 0, 0}), {-20, 5, 0}, true, {-10, 5, 0},
       {{1, 0, 0}}, true},
      {"ray above both boxes", Pair(), O, Ray({1, 0, 0}), {-20, 15, 0}, false, O, {O}, true},
      {"ray into the second box only", Pair(), O, Ray({1, 0, 0}), {-20, -5, 0}, true, {0, -5, 0},
       {{1, 0, 0}}, true},
  };
}

// Compares with a tolerance of 1e-4 through IsAlmostEqual, because computed contacts rarely come
// out exact, and prints both vectors on failure.
void ExpectNear(const ZVector3& actual, const ZVector3& expected, const std::string& what) {
  EXPECT_TRUE(actual.IsAlmostEqual(expected, 1e-4f))
      << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of ("
      << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

TEST(CollisionShape, EveryPairCaseTouchesMissesAndReportsItsContact) {
  // Preset into both outputs so that a write by Collide can be told apart from no write.
  const ZVector3 sentinel(7, 7, 7);
  for (const PairCase& c : PairCases()) {
    SCOPED_TRACE(c.name);
    ZVector3 point = sentinel, normal = sentinel;
    // ASSERT ends the whole test at the first case with the wrong result, since the checks below
    // only make sense once the result is right. SCOPED_TRACE names the failing case.
    ASSERT_EQ(c.a.Collide(c.b, c.pa, c.pb, &point, &normal), c.hit);
    // The same pair with null outputs must still give a result: hitWithoutContact where the case
    // sets it, otherwise hit.
    EXPECT_EQ(c.a.Collide(c.b, c.pa, c.pb, nullptr, nullptr), c.hitWithoutContact.value_or(c.hit));
    if (!c.hit) {
      EXPECT_EQ(point, sentinel);
      continue;
    }
    EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z));
    ExpectNear(point, c.point, "point");
    // A case with no normal expects the sentinel back, so its normal must stay unwritten even on a
    // hit.
    ExpectNear(normal, c.normal.value_or(sentinel), "normal");
  }
}

TEST(CollisionShape, TheMirroredCaseGivesTheSamePointAndTheNegatedNormal) {
  for (const PairCase& c : PairCases()) {
    // Only the cases marked mirrored run here, with the shapes and their positions swapped.
    if (!c.mirrored) continue;
    SCOPED_TRACE(c.name + " (mirrored)");
    // Preset to zero, not to the sentinel, so a case without a normal expects zero back, which
    // still means unwritten.
    ZVector3 point(0, 0, 0), normal(0, 0, 0);
    ASSERT_EQ(c.b.Collide(c.a, c.pb, c.pa, &point, &normal), c.hit);
    EXPECT_EQ(c.b.Collide(c.a, c.pb, c.pa, nullptr, nullptr),
              c.hitWithoutContact.value_or(c.hit));
    if (!c.hit) continue;
    ExpectNear(point, c.point, "point");
    // The mirrored normal is the case's normal negated. For example, the circle at the left edge
    // gives (-1, 0, 0), so the box tested against that circle gives (1, 0, 0).
    const ZVector3 expected = c.normal ? -*c.normal : ZVector3(0, 0, 0);
    ExpectNear(normal, expected, "normal");
  }
}

TEST(CollisionShape, ImpossiblePairsNeverTouch) {
  // Every ordered pair of these seven shapes is tried with both shapes at the origin, where any
  // pair that can touch would overlap. Only pairs involving none or unset, or listed in never, are
  // checked.
  const std::vector<std::pair<std::string, CollisionShape>> shapes = {
      {"none", None()},          {"circle", Circle(50)}, {"box", Square()}, {"two boxes", Pair()},
      {"water", Water()},        {"ray", Ray({1, 0, 0})}, {"unset", Unset()}};
  const std::vector<std::pair<std::string, std::string>> never = {
      {"ray", "ray"},   {"water", "water"}, {"two boxes", "two boxes"}, {"two boxes", "water"},
      {"water", "two boxes"}, {"water", "ray"}, {"ray", "water"}};
  for (const auto& [nameA, a] : shapes) {
    for (const auto& [nameB, b] : shapes) {
      const bool impossible = nameA == "none" || nameB == "none" || nameA == "unset" ||
                              nameB == "unset" ||
                              std::find(never.begin(), never.end(), std::make_pair(nameA, nameB)) !=
                                  never.end();
      if (!impossible) continue;
      ZVector3 point(7, 7, 7), normal(7, 7, 7);
      EXPECT_FALSE(a.Collide(b, O, O, &point, &normal)) << nameA << " / " << nameB;
      // Both outputs must keep their preset values.
      EXPECT_EQ(point, ZVector3(7, 7, 7));
      EXPECT_EQ(normal, ZVector3(7, 7, 7));
    }
  }
}

// Masks set before SetBox survive it and survive SetWater; only SetNone clears them. SetBox({5,
// -3, 9}, {-5, 7, 9}) stores (-5, 7, 0) first: the smaller x and the larger y, with z dropped. The
// ray (3, 4) has length 5, giving (0.6, 0.8).
TEST(CollisionShape, SettersNormaliseAndKeepTheMasks) {
  CollisionShape shape;
  shape.SetMasks(0x20, 0x4A);
  shape.SetBox({5, -3, 9}, {-5, 7, 9});
  EXPECT_EQ(shape.GetKind(), kShapeBox);
  EXPECT_EQ(shape.GetCorner(0), ZVector3(-5, 7, 0));
  EXPECT_EQ(shape.GetCorner(1), ZVector3(5, -3, 0));
  EXPECT_EQ(shape.GetCategory(), 0x20);
  EXPECT_EQ(shape.GetCollidesWith(), 0x4A);
  shape.SetCircle(12.5f);
  EXPECT_EQ(shape.GetRadius(), 12.5f);
  shape.SetRay({3, 4, 9});
  EXPECT_EQ(shape.GetKind(), kShapeRay);
  ExpectNear(shape.GetCorner(0), {0.6f, 0.8f, 0}, "direction");
  shape.SetRay({0, 0, 1});
  EXPECT_EQ(shape.GetCorner(0), ZVector3(0, 0, 0));
  shape.SetWater(&c_field);
  EXPECT_EQ(shape.GetSurface(), &c_field);
  EXPECT_EQ(shape.GetRadius(), 0.0f);
  EXPECT_EQ(shape.GetCategory(), 0x20);
  shape.SetNone();
  EXPECT_EQ(shape.GetKind(), kShapeNone);
  EXPECT_EQ(shape.GetCategory(), 0);
  EXPECT_EQ(shape.GetCollidesWith(), 0);
}

// MasksMeet holds when either side's collide-with mask contains the other's category. The block
// wants nothing, yet it meets the missile in both orders because the missile wants land blocks.
// The inert shape has no category and wants nothing, so it meets no one.
TEST(CollisionShape, MasksMeetWhenEitherSideWantsTheOther) {
  CollisionShape missile, block, fish, inert;
  missile.SetMasks(kCategoryMissile, kCategoryLandBlock | kCollideWalls);
  block.SetMasks(kCategoryLandBlock, 0);
  fish.SetMasks(kCategoryFish, kCategoryDamageZone);
  inert.SetMasks(0, 0);
  EXPECT_TRUE(CollisionShape::MasksMeet(missile, block));
  EXPECT_TRUE(CollisionShape::MasksMeet(block, missile));
  EXPECT_FALSE(CollisionShape::MasksMeet(missile, fish));
  EXPECT_FALSE(CollisionShape::MasksMeet(inert, missile));
  EXPECT_TRUE(CollisionShape::MasksMeet(CollisionShape(), CollisionShape()));  // 0x8000 both
}

TEST(CollisionShape, BoundsOfEveryKind) {
  // Row 0 holds the highest height, 3, and the lowest, -2. The last two arguments of both fields
  // repeat those values.
  float heights[8] = {0, 3, -2, 0, 0, 0, 0, 0};
  // Worked bounds: a width of 40 spans x -20 to 20. The top is the base plus the highest height: 5
  // + 3 = 8 and -8 + 3 = -5. The sunk field's bottom is -8 - 2 = -10, while the raised field's
  // bottom is 0, not 5 - 2 = 3.
  WaterHeightField raised{heights, 40.0f, 20.0f, 5.0f, 4, 2, 3.0f, -2.0f};
  WaterHeightField sunk{heights, 40.0f, 20.0f, -8.0f, 4, 2, 3.0f, -2.0f};
  CollisionShape water, lowWater;
  water.SetWater(&raised);
  lowWater.SetWater(&sunk);
  struct Case {
    const char* name;
    CollisionShape shape;
    ZVector3 topLeft, bottomRight;
  };
  const Case cases[] = {
      {"none", None(), O, O},
      {"circle", Circle(4), {-4, 4, 0}, {4, -4, 0}},
      {"box", Box({-3, 1, 0}, {6, -2, 0}), {-3, 1, 0}, {6, -2, 0}},
      {"two boxes", Pair(), {-10, 10, 0}, {10, -10, 0}},
      {"water", water, {-20, 8, 0}, {20, 0, 0}},
      {"water below its base", lowWater, {-20, -5, 0}, {20, -10, 0}},
      {"ray", Ray({1, 0, 0}), O, O},
      {"unset", Unset(), O, O},
  };
  for (const Case& c : cases) {
    // Preset to (7, 7, 7) so that every kind, including none, ray and unset, must write both
    // corners.
    ZVector3 topLeft(7, 7, 7), bottomRight(7, 7, 7);
    c.shape.GetBounds(&topLeft, &bottomRight);
    EXPECT_EQ(topLeft, c.topLeft) << c.name;
    EXPECT_EQ(bottomRight, c.bottomRight) << c.name;
  }
}

TEST(CollisionShape, AWaterShapeWithoutAGridTouchesNothing) {
  // A default field has no grid, so nothing touches its water in either order, even with null
  // outputs.
  WaterHeightField empty;
  CollisionShape water;
  water.SetWater(&empty);
  ZVector3 point, normal;
  EXPECT_FALSE(Circle(50).Collide(water, O, O, &point, &normal));
  EXPECT_FALSE(Square().Collide(water, O, O, &point, &normal));
  EXPECT_FALSE(water.Collide(Circle(50), O, O, nullptr, nullptr));
}

TEST(CollisionShape, WaterCollisionsMapRowsFromTheSurfacesCentre) {
  float heights[8] = {0, 0, 0, 0, 9, 9, 9, 9};  // row 1 is raised
  // Depth 20 over 2 rows makes each row 10 deep, counted from the centre: z -6 falls in the back
  // half, row 0, and z 0 already lies in row 1. A circle of radius 2 at y 5 reaches down to y 3.
  // That is below row 1's height of 9, giving contact at 9, but above row 0's height of 0, giving
  // a miss.
  WaterHeightField field{heights, 40.0f, 20.0f, 0.0f, 4, 2, 9.0f, 0.0f};
  CollisionShape water;
  water.SetWater(&field);
  ZVector3 point, normal;
  // z 0 is the middle of the depth: row 1.
  ASSERT_TRUE(Circle(2).Collide(water, {0, 5, 0}, O, &point, &normal));
  EXPECT_EQ(point.y, 9.0f);
  // z -6 lies in the back half: row 0, flat.
  EXPECT_FALSE(Circle(2).Collide(water, {0, 5, -6}, O, &point, &normal));
}

}  // namespace
