/*
 * Implements the shape setters, bounds and the pairwise collision tests declared in
 * CollisionShape.h. Collide switches on both kinds and either runs a dedicated test or calls
 * Mirror, which re-enters Collide on the other shape with the positions swapped and negates the
 * normal. Shapes with two boxes are tested as two temporary single boxes built by Box from corner
 * pairs 0/1 and 2/3, and the first hit wins. Water tests dereference the WaterHeightField pointer
 * kept in the union at every call and turn positions into one grid row and a clamped range of
 * columns through the helpers below.
 */
#include "entities/CollisionShape.h"

#include <algorithm>
#include <cmath>

#include "entities/GameMath.h"
#include "entities/WaterHeightField.h"

namespace {
// Both components of a unit vector at 45 degrees, used for the corner normals in CircleBox.
constexpr float kDiagonal = 0.70710677f;

// Lets every test treat point and normal as optional: a null output is simply skipped.
void Write(ZVector3* out, float x, float y, float z) {
  if (out) out->Set(x, y, z);
}

// The column of a water surface under an x, as the collision tests count
// them (integer part of the distance from the left edge in cells).
int WaterColumn(const WaterHeightField& w, float x, float left) {
  // Example: width 100 and 10 columns give cells 10 wide, so an x 35 past the left edge falls in
  // column 3.
  return TruncToInt((x - left) / (w.width / static_cast<float>(w.columns)));
}

// The row of a water surface for an entity at z, mapped from the surface's
// centre (the height query maps from z - depth instead).
int WaterRow(const WaterHeightField& w, float z, float waterZ) {
  // Example: depth 20 and 4 rows, with z equal to the water's z, gives (0 + 10) * 4 / 20 = row 2;
  // the clamp makes an entity outside the depth use the first or last row.
  int row = TruncToInt(((z - waterZ) + w.depth * 0.5f) * static_cast<float>(w.rows) / w.depth);
  return std::clamp(row, 0, static_cast<int>(w.rows) - 1);
}
}  // namespace

CollisionShape::CollisionShape()
    : m_kind(kShapeUnset), m_category(kCategoryDefault), m_collidesWith(kCategoryDefault) {
  // The radius is written after the pointer, so the union ends up holding the float 0.
  m_extent.surface = nullptr;
  m_extent.radius = 0.0f;
  for (ZVector3& corner : m_corners) corner.Set(0.0f, 0.0f, 0.0f);
}

void CollisionShape::SetNone() {
  // With both masks 0, MasksMeet is false for this shape against any other.
  m_kind = kShapeNone;
  m_category = 0;
  m_collidesWith = 0;
}

void CollisionShape::SetCircle(float radius) {
  m_kind = kShapeCircle;
  // Only the union changes; corners and masks keep their old values.
  m_extent.radius = radius;
}

void CollisionShape::SetBox(const ZVector3& p, const ZVector3& q) {
  // Normalises the corners. Example: p (5, -2) and q (1, 3) give corner 0 (1, 3) and corner 1 (5,
  // -2). Only x and y are written.
  m_kind = kShapeBox;
  m_corners[0].x = std::min(p.x, q.x);
  m_corners[0].y = std::max(p.y, q.y);
  m_corners[1].x = std::max(p.x, q.x);
  m_corners[1].y = std::min(p.y, q.y);
}

void CollisionShape::SetTwoBoxes(const ZVector3& p, const ZVector3& q, const ZVector3& r,
                                 const ZVector3& s) {
  // The order matters: SetBox writes only corners 0 and 1 and sets the kind to box. So the second
  // box is built first and copied to 2 and 3, then overwritten by the first box, and the kind is
  // fixed last.
  SetBox(r, s);
  m_corners[2] = m_corners[0];
  m_corners[3] = m_corners[1];
  SetBox(p, q);
  m_kind = kShapeTwoBoxes;
}

void CollisionShape::SetWater(const WaterHeightField* surface) {
  m_kind = kShapeWater;
  m_extent.surface = surface;
}

void CollisionShape::SetRay(const ZVector3& direction) {
  m_kind = kShapeRay;
  // Normalised over x and y only. Example: (3, 4, 9) becomes (0.6, 0.8, 0).
  float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
  if (length > 0.0f) {
    m_corners[0].Set(direction.x / length, direction.y / length, 0.0f);
  } else {
    m_corners[0].Set(0.0f, 0.0f, 0.0f);
  }
}

void CollisionShape::GetBounds(ZVector3* topLeft, ZVector3* bottomRight) const {
  // Every output starts at zero, so any kind without a case below reports (0, 0) for both corners.
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  switch (m_kind) {
    case kShapeCircle:
      left = bottom = -m_extent.radius;
      right = top = m_extent.radius;
      break;
    case kShapeBox:
      left = m_corners[0].x;
      top = m_corners[0].y;
      right = m_corners[1].x;
      bottom = m_corners[1].y;
      break;
    case kShapeTwoBoxes:
      left = std::min(m_corners[0].x, m_corners[2].x);
      top = std::max(m_corners[0].y, m_corners[2].y);
      right = std::max(m_corners[1].x, m_corners[3].x);
      bottom = std::min(m_corners[1].y, m_corners[3].y);
      break;
    case kShapeWater:
      if (const WaterHeightField* w = m_extent.surface) {
        left = -w->width * 0.5f;
        right = w->width * 0.5f;
        top = w->highest + w->level;
        // The bottom is clamped to at most 0, so the bounds always reach down to the entity's own
        // y even when the lowest wave is above it.
        bottom = std::min(w->lowest + w->level, 0.0f);
      }
      break;
    default:  // none, ray, unset
      break;
  }
  Write(topLeft, left, top, 0.0f);
  Write(bottomRight, right, bottom, 0.0f);
}

// Copies the corners as given, without reordering, and keeps the default masks. It is only used to
// build temporaries for the two-box tests.
CollisionShape CollisionShape::Box(const ZVector3& topLeft, const ZVector3& bottomRight) {
  CollisionShape box;
  box.m_kind = kShapeBox;
  box.m_corners[0] = topLeft;
  box.m_corners[1] = bottomRight;
  return box;
}

bool CollisionShape::Collide(const CollisionShape& other, const ZVector3& ownPosition,
                             const ZVector3& otherPosition, ZVector3* point,
                             ZVector3* normal) const {
  const ZVector3& pa = ownPosition;
  const ZVector3& pb = otherPosition;
  // Each Mirror case below lands on a pair that has its own test, so the recursion is one level
  // deep. A new pair routed to Mirror in both directions would recurse without end.
  switch (m_kind) {
    case kShapeCircle:
      switch (other.m_kind) {
        case kShapeCircle:
          return CircleCircle(other, pa, pb, point, normal);
        case kShapeBox:
          return CircleBox(other, pa, pb, point, normal);
        case kShapeTwoBoxes:
          return CircleTwoBoxes(other, pa, pb, point, normal);
        case kShapeWater:
          return CircleWater(other, pa, pb, point, normal);
        case kShapeRay:
          return CircleRay(other, pa, pb, point, normal);
        default:
          return false;
      }
    case kShapeBox:
      switch (other.m_kind) {
        case kShapeCircle:
          return Mirror(other, pa, pb, point, normal);
        case kShapeBox:
          return BoxBox(other, pa, pb, point, normal);
        case kShapeTwoBoxes:
          // This test gets no normal pointer, so a caller's normal is left untouched.
          return BoxTwoBoxes(other, pa, pb, point);
        case kShapeWater:
          return BoxWater(other, pa, pb, point, normal);
        case kShapeRay:
          return BoxRay(other, pa, pb, point, normal);
        default:
          return false;
      }
    case kShapeTwoBoxes:
      switch (other.m_kind) {
        case kShapeCircle:
        case kShapeBox:
          return Mirror(other, pa, pb, point, normal);
        case kShapeRay:
          return TwoBoxesRay(other, pa, pb, point, normal);
        default:
          return false;
      }
    case kShapeWater:
      switch (other.m_kind) {
        case kShapeCircle:
        case kShapeBox:
          return Mirror(other, pa, pb, point, normal);
        default:
          return false;
      }
    case kShapeRay:
      switch (other.m_kind) {
        case kShapeCircle:
        case kShapeBox:
        case kShapeTwoBoxes:
          return Mirror(other, pa, pb, point, normal);
        default:
          return false;
      }
    default:  // none, unset
      return false;
  }
}

bool CollisionShape::Mirror(const CollisionShape& other, const ZVector3& ownPosition,
                            const ZVector3& otherPosition, ZVector3* point,
                            ZVector3* normal) const {
  // The positions are swapped along with the roles, so the other shape sees its own position
  // first.
  if (!other.Collide(*this, otherPosition, ownPosition, point, normal)) return false;
  if (normal) normal->Set(-normal->x, -normal->y, -normal->z);
  return true;
}

bool CollisionShape::CircleCircle(const CollisionShape& other, const ZVector3& pa,
                                  const ZVector3& pb, ZVector3* point, ZVector3* normal) const {
  const ZVector3 d = pb - pa;
  const float reach = m_extent.radius + other.m_extent.radius;
  // Squared distances avoid a square root, and touching (equal values) counts as contact. Example:
  // radii 2 and 3 with d = (3, 4) gives 25 <= 25, so u = (0.6, 0.8), the point is pa + (1.2, 1.6)
  // and the normal is (-0.6, -0.8).
  if (reach * reach < d.x * d.x + d.y * d.y) return false;
  // With no outputs asked for, the direction is not needed.
  if (!point && !normal) return true;
  ZVector3 u(0.0f, -1.0f, 0.0f);
  if (d.x != 0.0f || d.y != 0.0f) u = d / d.Magnitude();
  if (point) *point = pa + m_extent.radius * u;
  if (normal) {
    // The normal is renormalised over x and y alone, so it is a unit 2D vector even if d has a z
    // part.
    float length = std::sqrt(u.x * u.x + u.y * u.y);
    normal->Set(-u.x / length, -u.y / length, 0.0f);
  }
  return true;
}

bool CollisionShape::CircleRay(const CollisionShape& other, const ZVector3& pa,
                               const ZVector3& pb, ZVector3* point, ZVector3* normal) const {
  const ZVector3& d = other.m_corners[0];
  // n is the unit direction turned a quarter turn, and s is the circle centre's signed distance
  // from the ray's line. Example: direction (1, 0) gives n = (0, -1); with the ray at (0, 0) and
  // the centre at (2, -3), s = 3, which is a hit for any radius of at least 3.
  const ZVector3 n(d.y, -d.x, 0.0f);
  const float s = n.x * (pa.x - pb.x) + n.y * (pa.y - pb.y);
  if (std::fabs(s) > m_extent.radius) return false;
  if (normal) *normal = n;
  if (point) *point = pa + s * n;
  return true;
}

bool CollisionShape::CircleBox(const CollisionShape& other, const ZVector3& pa,
                               const ZVector3& pb, ZVector3* point, ZVector3* normal) const {
  const float r = m_extent.radius;
  const float cx = pa.x, cy = pa.y;
  const float left = pb.x + other.m_corners[0].x;
  const float right = pb.x + other.m_corners[1].x;
  const float top = pb.y + other.m_corners[0].y;
  const float bottom = pb.y + other.m_corners[1].y;
  // A cheap rejection against the circle's bounding square; a pass still needs an edge or corner
  // rule below.
  if (cx + r < left || cy - r > top || cx - r > right || cy + r < bottom) return false;
  if (!point && !normal) return true;
  // The circle lies strictly inside the box with a margin of r on every side, so there is no edge
  // to report: the point is the centre and the normal is zero.
  if (cx + r < right && cx - r > left && cy + r < top && cy - r > bottom) {
    if (point) *point = pa;
    Write(normal, 0.0f, 0.0f, 0.0f);
    return true;
  }

  // The four edge lines in the order left, right, top, bottom. Each runs
  // from its lower end to its upper end (in y for the side edges, in x for
  // the top and bottom); a chord end is inside when strictly between them.
  struct Edge {
    float offset;       // the edge line's distance from the centre
    float centre;       // the centre's coordinate along the edge
    float low, high;    // the edge's ends along it
    float edgeX, edgeY;  // the edge contact point, with the centre's other coordinate
    bool vertical;
    float nx, ny;                  // edge normal
    float hiCornerX, hiCornerY;    // "hi inside only" corner
    float hiNx, hiNy;
    float loCornerX, loCornerY;    // "lo inside only" corner
    float loNx, loNy;
  };
  const float s = kDiagonal;
  // Each entry pairs an edge's normal and contact with the corner used when only the upper or only
  // the lower chord end lies on that edge. The first edge in this order that matches decides the
  // result.
  const Edge edges[4] = {
      {left - cx, cy, bottom, top, left, cy, true, -1, 0, left, bottom, -s, -s, left, top, -s, s},
      {right - cx, cy, bottom, top, right, cy, true, 1, 0, right, bottom, s, -s, right, top, s, s},
      {top - cy, cx, left, right, cx, top, false, 0, 1, left, top, -s, s, right, top, s, s},
      {bottom - cy, cx, left, right, cx, bottom, false, 0, -1, left, bottom, -s, -s, right, bottom,
       s, -s},
  };
  for (const Edge& edge : edges) {
    // Edges at a distance of r or more (tangent or missed) give no chord and are skipped.
    if (!(std::fabs(edge.offset) < r)) continue;
    // h is half the chord cut by the edge line. Example: r 5 and an edge 3 away give h 4, so the
    // chord spans centre ± 4 along the edge.
    const float h = std::sqrt(r * r - edge.offset * edge.offset);
    const float hi = edge.centre + h;
    const float lo = edge.centre - h;
    const bool hiInside = hi > edge.low && hi < edge.high;
    const bool loInside = lo > edge.low && lo < edge.high;
    if (hiInside && !loInside) {
      Write(point, edge.hiCornerX, edge.hiCornerY, 0.0f);
      Write(normal, edge.hiNx, edge.hiNy, 0.0f);
      return true;
    }
    if (!hiInside && loInside) {
      Write(point, edge.loCornerX, edge.loCornerY, 0.0f);
      Write(normal, edge.loNx, edge.loNy, 0.0f);
      return true;
    }
    if ((hiInside && loInside) || (hi >= edge.high && lo <= edge.low)) {
      Write(point, edge.edgeX, edge.edgeY, 0.0f);
      Write(normal, edge.nx, edge.ny, 0.0f);
      return true;
    }
  }
  return false;
}

bool CollisionShape::CircleTwoBoxes(const CollisionShape& other, const ZVector3& pa,
                                    const ZVector3& pb, ZVector3* point,
                                    ZVector3* normal) const {
  // Both boxes are relative to the same entity, so the positions pass through unchanged.
  if (Collide(Box(other.m_corners[0], other.m_corners[1]), pa, pb, point, normal)) return true;
  return Collide(Box(other.m_corners[2], other.m_corners[3]), pa, pb, point, normal);
}

bool CollisionShape::CircleWater(const CollisionShape& other, const ZVector3& pa,
                                 const ZVector3& pb, ZVector3* point, ZVector3* normal) const {
  const WaterHeightField* w = other.m_extent.surface;
  // A water shape without a surface or grid never collides.
  if (!w || !w->HasGrid()) return false;
  const float r = m_extent.radius;
  const int row = WaterRow(*w, pa.z, pb.z);
  const float left = pb.x - w->width * 0.5f;
  int first = WaterColumn(*w, pa.x - r, left);
  int last = WaterColumn(*w, pa.x + r, left);
  // The circle's x span lies wholly left or right of the grid.
  if (first >= w->columns || last < 0) return false;
  first = std::max(first, 0);
  last = std::min(last, w->columns - 1);
  const bool wantContact = point || normal;
  float sumX = 0.0f, sumY = 0.0f;
  int hits = 0;
  // Each column is sampled at its left x; its height is relative to the water entity's y (pb.y).
  for (int k = first; k <= last; ++k) {
    const float h = w->level + w->Height(row, k);
    // Quick rejection: this column's surface lies below the circle's lowest point.
    if (h < pa.y - r - pb.y) continue;
    const float dx = (static_cast<float>(k) * w->width / static_cast<float>(w->columns) + left) -
                     pa.x;
    if (dx * dx > r * r) continue;
    // The surface lies below the circle's arc at this column's x.
    if (h < pa.y - std::sqrt(r * r - dx * dx) - pb.y) continue;
    // Without outputs, the first column that qualifies is enough.
    if (!wantContact) return true;
    sumX += pa.x + dx;
    sumY += pb.y + h;
    ++hits;
  }
  if (hits == 0) return false;
  // The contact averages all the qualifying samples. Example: hits at (10, 2) and (12, 4) give
  // (11, 3).
  const ZVector3 contact(sumX / static_cast<float>(hits), sumY / static_cast<float>(hits), 0.0f);
  if (point) *point = contact;
  if (normal) {
    ZVector3 away = pa - contact;
    if (away.MagnitudeSquared() > 0.0f) {
      *normal = away / away.Magnitude();
    } else {
      normal->Set(0.0f, 1.0f, 0.0f);
    }
  }
  return true;
}

bool CollisionShape::BoxBox(const CollisionShape& other, const ZVector3& pa, const ZVector3& pb,
                            ZVector3* point, ZVector3* normal) const {
  const float aL = pa.x + m_corners[0].x, aR = pa.x + m_corners[1].x;
  const float aT = pa.y + m_corners[0].y, aB = pa.y + m_corners[1].y;
  const float bL = pb.x + other.m_corners[0].x, bR = pb.x + other.m_corners[1].x;
  const float bT = pb.y + other.m_corners[0].y, bB = pb.y + other.m_corners[1].y;
  // The overlap test is inclusive, so boxes that only share an edge collide.
  if (!(bR >= aL && bL <= aR && bB <= aT && bT >= aB)) return false;
  // Example: box a at x 0..4 and box b at x 3..7, both y 0..2, with pa at the origin give contact
  // (3.5, 1). dx 3.5 > dy 1, so the normal is (-1, 0).
  const ZVector3 contact((aL + aR + bL + bR) / 4.0f, (aT + aB + bT + bB) / 4.0f, 0.0f);
  if (point) *point = contact;
  if (normal) {
    const float dx = std::fabs(contact.x - pa.x);
    const float dy = std::fabs(contact.y - pa.y);
    if (dx > dy) {
      normal->Set(contact.x > pa.x ? -1.0f : 1.0f, 0.0f, 0.0f);
    } else {
      normal->Set(0.0f, contact.y > pa.y ? -1.0f : 1.0f, 0.0f);
    }
  }
  return true;
}

bool CollisionShape::BoxRay(const CollisionShape& other, const ZVector3& pa, const ZVector3& pb,
                            ZVector3* point, ZVector3* normal) const {
  const ZVector3& d = other.m_corners[0];
  // The box's corners relative to the ray's start.
  const float x1 = pa.x + m_corners[0].x - pb.x, x2 = pa.x + m_corners[1].x - pb.x;
  const float y1 = pa.y + m_corners[0].y - pb.y, y2 = pa.y + m_corners[1].y - pb.y;
  // The ray's start lies strictly inside the box: the point is that start and the normal is the
  // reversed direction.
  if (x1 < 0.0f && 0.0f < x2 && y2 < 0.0f && 0.0f < y1) {
    if (point) *point = pb;
    Write(normal, -d.x, -d.y, -d.z);
    return true;
  }
  // Which side of the ray's line each corner lies on; a corner on the line
  // counts as the false side.
  auto side = [&](float x, float y) { return d.y * x < d.x * y; };
  const bool topLeft = side(x1, y1), topRight = side(x2, y1);
  const bool bottomRight = side(x2, y2), bottomLeft = side(x1, y2);
  const bool all = topLeft && topRight && bottomRight && bottomLeft;
  const bool none = !topLeft && !topRight && !bottomRight && !bottomLeft;
  // All four corners on one side of the line means it misses the box.
  if (all || none) return false;

  // The edge through which the moving ray enters, from P1 to P2.
  float p1x, p1y, p2x, p2y, nx, ny;
  if (topLeft != bottomLeft && d.x >= 0.0f) {
    p1x = x1, p1y = y1, p2x = x1, p2y = y2, nx = 1.0f, ny = 0.0f;
  } else if (topRight != bottomRight && d.x < 0.0f) {
    p1x = x2, p1y = y1, p2x = x2, p2y = y2, nx = -1.0f, ny = 0.0f;
  } else if (topLeft != topRight && d.y <= 0.0f) {
    p1x = x1, p1y = y1, p2x = x2, p2y = y1, nx = 0.0f, ny = -1.0f;
  } else {
    p1x = x1, p1y = y2, p2x = x2, p2y = y2, nx = 0.0f, ny = 1.0f;
  }
  // This intersects the line through the ray's start along d with P1 to P2; a parallel edge
  // (denominator 0) gives t = 0, which is P1. Example: d = (1, 0), x1 = 2, y1 = 1, y2 = -1 give t
  // = -1 / -2 = 0.5, so the point is pb + (2, 0).
  if (point) {
    const float ex = p2x - p1x, ey = p2y - p1y;
    const float denominator = ey * d.x - ex * d.y;
    const float t = denominator != 0.0f ? (p1x * d.y - p1y * d.x) / denominator : 0.0f;
    point->Set(pb.x + p1x + t * ex, pb.y + p1y + t * ey, 0.0f);
  }
  Write(normal, nx, ny, 0.0f);
  return true;
}

bool CollisionShape::BoxTwoBoxes(const CollisionShape& other, const ZVector3& pa,
                                 const ZVector3& pb, ZVector3* point) const {
  // Each half of the other shape is built as a box and made the caller, against this box with the
  // positions swapped, so the box-box test runs.
  if (Box(other.m_corners[0], other.m_corners[1]).Collide(*this, pb, pa, point, nullptr)) {
    return true;
  }
  return Box(other.m_corners[2], other.m_corners[3]).Collide(*this, pb, pa, point, nullptr);
}

bool CollisionShape::BoxWater(const CollisionShape& other, const ZVector3& pa, const ZVector3& pb,
                              ZVector3* point, ZVector3* normal) const {
  const WaterHeightField* w = other.m_extent.surface;
  if (!w || !w->HasGrid()) return false;
  const int row = WaterRow(*w, pa.z, pb.z);
  const float left = pb.x - w->width * 0.5f;
  // The first and last columns come from the box's left and right edges.
  int first = WaterColumn(*w, pa.x + m_corners[0].x, left);
  int last = WaterColumn(*w, pa.x + m_corners[1].x, left);
  if (first >= w->columns || last < 0) return false;
  first = std::max(first, 0);
  last = std::min(last, w->columns - 1);
  // The box's bottom is taken relative to the water entity's y, to match the heights.
  const float bottom = pa.y + m_corners[1].y - pb.y;
  // Columns are scanned left to right, and the first whose surface reaches the box's bottom gives
  // the contact at its left x. The normal is always straight up.
  for (int k = first; k <= last; ++k) {
    const float surface = w->level + w->Height(row, k);
    if (surface < bottom) continue;
    Write(point, static_cast<float>(k) * w->width / static_cast<float>(w->columns) + left,
          pb.y + surface, 0.0f);
    Write(normal, 0.0f, 1.0f, 0.0f);
    return true;
  }
  return false;
}

bool CollisionShape::TwoBoxesRay(const CollisionShape& other, const ZVector3& pa,
                                 const ZVector3& pb, ZVector3* point, ZVector3* normal) const {
  // This shape's halves are tested in turn, and the positions pass through unchanged because both
  // halves belong to this entity.
  if (Box(m_corners[0], m_corners[1]).Collide(other, pa, pb, point, normal)) return true;
  return Box(m_corners[2], m_corners[3]).Collide(other, pa, pb, point, normal);
}
