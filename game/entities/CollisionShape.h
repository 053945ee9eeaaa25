// The collision geometry every entity embeds: a kind (none, circle, box,
// two boxes, water, ray, unset), a category mask (what the entity is) and a
// collides-with mask (what it wants to meet), a radius or a water surface,
// and up to four corners. Geometry is relative to the owning entity's
// position and two-dimensional (x, y) unless a test says otherwise; the
// corners keep z as it was.
//
// Masks: two entities are a candidate pair when either's collides-with mask
// meets the other's category (MasksMeet). Collides-with bit 0x100 asks the
// collision manager for the walls, 0x400 for the off-screen bounds.
//
// Collide tests a pair: true when the shapes touch or overlap; the contact
// point (world coordinates) and the normal, pointing from the other shape
// towards this one, are written where asked. Every pair of kinds has its
// case; "this B against that A" runs the A-against-B case with the roles
// swapped and negates the normal (a mirror). Impossible pairs (none, unset,
// ray against ray, water against water, two boxes against two boxes or
// water) are no contact.
//
// Kept as designed (callers rely on them):
// - Circle against box near a corner is true when neither point nor normal
//   is asked for and false otherwise (the bounding-box test passes, no edge
//   or corner rule does); a circle only touching an edge line is the same.
// - The circle-ray line is unbounded both ways; its point is centre + s x n.
// - Box against two boxes writes no normal (callers pass a zeroed record).
// - A ray whose line passes exactly through a box corner counts that corner
//   on the "false" side of the line.
// - Water collisions map z to rows from the surface's centre, unlike the
//   water's height query (which maps from z - depth).
//
// Changes from the plain design:
// - The radius-or-surface field is a pointer-sized union; a new shape has
//   radius 0 and no surface.
// - GetBounds writes (0, 0), (0, 0) for ray and unset shapes too, instead of
//   leaving the caller's outputs unwritten.
// - Circle-circle with coincident centres (in x and y) takes u = (0, -1, 0):
//   point = own centre moved down by the own radius, normal (0, 1, 0),
//   instead of dividing by zero.
// - A circle-water contact whose averaged point equals the circle's centre
//   gets the normal (0, 1, 0) instead of a normalised zero vector; a water
//   shape without a grid (no heights yet) touches nothing.
#pragma once

#include <cstdint>

#include "ZVector3.h"

struct WaterHeightField;

enum ShapeKind : int32_t {
  kShapeNone = 0,
  kShapeCircle = 1,
  kShapeBox = 2,
  kShapeTwoBoxes = 3,
  kShapeWater = 4,
  kShapeRay = 5,
  kShapeUnset = 6,
};

// Category bits.
constexpr uint16_t kCategoryWater = 0x0001;
constexpr uint16_t kCategoryFloating = 0x0002;
constexpr uint16_t kCategoryFish = 0x0004;
constexpr uint16_t kCategoryLandBlock = 0x0008;
constexpr uint16_t kCategoryCharacter = 0x0010;
constexpr uint16_t kCategoryBoat = 0x0020;
constexpr uint16_t kCategoryMissile = 0x0040;
constexpr uint16_t kCategoryDamageZone = 0x0080;
constexpr uint16_t kCollideWalls = 0x0100;  // collides-with only
constexpr uint16_t kCategoryDivider = 0x0200;
constexpr uint16_t kCollideOffScreen = 0x0400;  // collides-with only
constexpr uint16_t kCategoryPickup = 0x0800;
constexpr uint16_t kCategoryDefault = 0x8000;

class CollisionShape {
 public:
  // Unset, corners (0, 0, 0), both masks 0x8000, radius 0.
  CollisionShape();

  // Kind none and both masks 0.
  void SetNone();
  // The setters below keep the masks.
  void SetCircle(float radius);
  // A box from two opposite corners, in either order.
  void SetBox(const ZVector3& p, const ZVector3& q);
  void SetTwoBoxes(const ZVector3& p, const ZVector3& q, const ZVector3& r, const ZVector3& s);
  void SetWater(const WaterHeightField* surface);
  // A ray from the entity's position along the direction (x and y,
  // normalised; a zero direction stays zero and meets nothing).
  void SetRay(const ZVector3& direction);

  void SetCategory(uint16_t category) { m_category = category; }
  void SetCollidesWith(uint16_t collidesWith) { m_collidesWith = collidesWith; }
  void SetMasks(uint16_t category, uint16_t collidesWith) {
    m_category = category;
    m_collidesWith = collidesWith;
  }

  ShapeKind GetKind() const { return m_kind; }
  uint16_t GetCategory() const { return m_category; }
  uint16_t GetCollidesWith() const { return m_collidesWith; }
  float GetRadius() const { return m_kind == kShapeWater ? 0.0f : m_extent.radius; }
  const WaterHeightField* GetSurface() const {
    return m_kind == kShapeWater ? m_extent.surface : nullptr;
  }
  // Corner 0: a box's top-left corner (smaller x, larger y) or a ray's unit
  // direction; corner 1 its bottom-right corner; corners 2 and 3 the second
  // box of two.
  const ZVector3& GetCorner(int index) const { return m_corners[index & 3]; }

  // Whether the masks of a and b make them a candidate pair.
  static bool MasksMeet(const CollisionShape& a, const CollisionShape& b) {
    return (a.m_collidesWith & b.m_category) != 0 || (a.m_category & b.m_collidesWith) != 0;
  }

  // The shape's bounding box relative to the entity, x and y (z = 0).
  void GetBounds(ZVector3* topLeft, ZVector3* bottomRight) const;

  bool Collide(const CollisionShape& other, const ZVector3& ownPosition,
               const ZVector3& otherPosition, ZVector3* point, ZVector3* normal) const;

 private:
  // A box shape made of two corners of this one (the boxes of two).
  static CollisionShape Box(const ZVector3& topLeft, const ZVector3& bottomRight);
  bool Mirror(const CollisionShape& other, const ZVector3& ownPosition,
              const ZVector3& otherPosition, ZVector3* point, ZVector3* normal) const;

  bool CircleCircle(const CollisionShape& other, const ZVector3& pa, const ZVector3& pb,
                    ZVector3* point, ZVector3* normal) const;
  bool CircleRay(const CollisionShape& other, const ZVector3& pa, const ZVector3& pb,
                 ZVector3* point, ZVector3* normal) const;
  bool CircleBox(const CollisionShape& other, const ZVector3& pa, const ZVector3& pb,
                 ZVector3* point, ZVector3* normal) const;
  bool CircleTwoBoxes(const CollisionShape& other, const ZVector3& pa, const ZVector3& pb,
                      ZVector3* point, ZVector3* normal) const;
  bool CircleWater(const CollisionShape& other, const ZVector3& pa, const ZVector3& pb,
                   ZVector3* point, ZVector3* normal) const;
  bool BoxBox(const CollisionShape& other, const ZVector3& pa, const ZVector3& pb,
              ZVector3* point, ZVector3* normal) const;
  bool BoxRay(const CollisionShape& other, const ZVector3& pa, const ZVector3& pb,
              ZVector3* point, ZVector3* normal) const;
  bool BoxTwoBoxes(const CollisionShape& other, const ZVector3& pa, const ZVector3& pb,
                   ZVector3* point) const;
  bool BoxWater(const CollisionShape& other, const ZVector3& pa, const ZVector3& pb,
                ZVector3* point, ZVector3* normal) const;
  bool TwoBoxesRay(const CollisionShape& other, const ZVector3& pa, const ZVector3& pb,
                   ZVector3* point, ZVector3* normal) const;

  ShapeKind m_kind;
  uint16_t m_category;
  uint16_t m_collidesWith;
  union {
    float radius;
    const WaterHeightField* surface;
  } m_extent;
  ZVector3 m_corners[4];
};
