/*
 * Finds the touching entities of the root's list once per Update and only afterwards calls
 * OnCollision on both sides of each pair. BuildGrid fills 24 cell lists and their mask ORs: rays
 * by a stepping walk, other shapes by their bounds. Update then tests and clears each cell in one
 * sweep, tests the off-grid list and dispatches. m_pairs and m_contacts are parallel lists indexed
 * together, and m_pairSet mirrors m_pairs for the duplicate check. All four containers are emptied
 * at the end, so each pass starts clean. The manager is the left wall and owns the seven other
 * boundary entities, which appear only as the second entity of wall and off-screen contacts.
 */
#include "entities/CollisionManager.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "entities/GameMath.h"
#include "entities/PlayField.h"
#include "tasks/GameRoot.h"

namespace {
constexpr float kCellWidth = 160.0f;
constexpr float kCellHeight = 80.0f;
constexpr float kWallReach = 10000.0f;
// Reserved room only; the vectors still grow past it.
constexpr size_t kCellRoom = 100;
constexpr size_t kPairRoom = 50;
// A ray crosses at most every column and row once; the walk stops long
// before this even from a start beyond the edges.
constexpr int kMaxRaySteps = 64;

bool IsFinite(const ZVector3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Gives the fractional column; TruncToInt turns -0.5 into column 0, while -1.2 becomes -1 and
// counts as off the grid.
float ColumnOf(float x) { return (x - kPlayFieldLeft) / kCellWidth; }
float RowOf(float y) { return (y - kPlayFieldFloorY) / kCellHeight; }
}  // namespace

// Keys are stored in address order, so (a, b) and (b, a) hash the same.
size_t CollisionManager::PairKeyHash::operator()(const PairKey& key) const {
  const size_t low = std::hash<const void*>()(key.low);
  const size_t high = std::hash<const void*>()(key.high);
  return low ^ (high + 0x9E3779B97F4A7C15ull + (low << 6) + (low >> 2));
}

// Box corners are given top-left then bottom-right, in world coordinates. The manager and
// boundaries 0 to 2 become the left, right, top and bottom walls; boundaries 3 to 6 keep their
// default unset shapes.
CollisionManager::CollisionManager() {
  // The walls: boxes in world coordinates, the entities at (0, 0, 0).
  m_shape.SetBox(ZVector3(-kWallReach, kWallReach, 0.0f), ZVector3(kPlayFieldLeft, -kWallReach, 0.0f));
  m_boundaries[0].GetCollisionShape().SetBox(ZVector3(kPlayFieldRight, kWallReach, 0.0f),
                                             ZVector3(kWallReach, -kWallReach, 0.0f));
  m_boundaries[1].GetCollisionShape().SetBox(ZVector3(kPlayFieldLeft, kWallReach, 0.0f),
                                             ZVector3(kPlayFieldRight, kPlayFieldTopY, 0.0f));
  m_boundaries[2].GetCollisionShape().SetBox(ZVector3(kPlayFieldLeft, kPlayFieldFloorY, 0.0f),
                                             ZVector3(kPlayFieldRight, -kWallReach, 0.0f));
  SetTypeId(kLeftWallType);
  for (int i = 0; i < 7; ++i) m_boundaries[i].SetTypeId(kRightWallType + i);
  for (std::vector<BaseEntity*>& cell : m_cells) cell.reserve(kCellRoom);
  m_pairs.reserve(kPairRoom);
  m_contacts.reserve(kPairRoom);
}

CollisionManager::~CollisionManager() = default;

// 1401 to 1407 map to m_boundaries[0] to [6]: 1404 is index 3; any other id gives null.
BaseEntity* CollisionManager::GetBoundary(int typeId) {
  if (typeId == kLeftWallType) return this;
  if (typeId > kLeftWallType && typeId <= kOffBottomType) {
    return &m_boundaries[typeId - kRightWallType];
  }
  return nullptr;
}

// An entity spanning several cells is tested in each of them; the pair set keeps one contact per
// pair, wall and off-screen pairs included. An entity's wall and off-screen tests run only within
// a tested cell or the off-grid list. Cells are cleared whether tested or not, and bit 23 is the
// highest that can be set.
void CollisionManager::Update(int) {
  BuildGrid();
  m_lastTestedCells = 0;
  m_lastOffGridCount = m_offGrid.size();
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const int cell = CellIndex(column, row);
      if ((m_cellCollidesWith[cell] & m_cellCategory[cell]) != 0) {
        m_lastTestedCells |= 1u << cell;
        TestList(m_cells[cell]);
      }
      m_cells[cell].clear();
      m_cellCollidesWith[cell] = 0;
      m_cellCategory[cell] = 0;
    }
  }
  TestList(m_offGrid);
  m_lastContactCount = m_pairs.size();
  Dispatch();
  m_pairs.clear();
  m_contacts.clear();
  m_pairSet.clear();
  m_offGrid.clear();
}

// The end of the previous Update cleared every category, so the 16 outer cells get the wall bit
// again here, even when there is no root.
void CollisionManager::BuildGrid() {
  for (int column = 0; column < kColumns; ++column) {
    for (int row = 0; row < kRows; ++row) {
      if (IsOuterCell(column, row)) m_cellCategory[CellIndex(column, row)] = kCollideWalls;
    }
  }
  if (!g_GameRoot) return;
  for (BaseEntity* entity : g_GameRoot->GetEntities()) {
    const CollisionShape& shape = entity->GetCollisionShape();
    if (shape.GetCategory() == 0 && shape.GetCollidesWith() == 0) continue;
    if (shape.GetKind() == kShapeUnset) continue;
    if (shape.GetKind() == kShapeRay) {
      EnterRay(entity);
    } else {
      EnterShape(entity);
    }
  }
}

// Entries are appended without a duplicate check; each entity's walk decides which cells it
// enters.
void CollisionManager::EnterInCell(BaseEntity* entity, int column, int row) {
  const int cell = CellIndex(column, row);
  const CollisionShape& shape = entity->GetCollisionShape();
  m_cells[cell].push_back(entity);
  m_cellCollidesWith[cell] |= shape.GetCollidesWith();
  m_cellCategory[cell] |= shape.GetCategory();
}

// Bounds are relative to the position, and rows run from the bottom edge up to the top. A range
// wholly outside the grid clamps to empty loops and lands only in the off-grid list; inverted
// bounds enter nowhere.
void CollisionManager::EnterShape(BaseEntity* entity) {
  ZVector3 topLeft, bottomRight;
  entity->GetCollisionShape().GetBounds(&topLeft, &bottomRight);
  const ZVector3& position = entity->GetPosition();
  const float left = topLeft.x + position.x, right = bottomRight.x + position.x;
  const float top = topLeft.y + position.y, bottom = bottomRight.y + position.y;
  if (!IsFinite(position) || !std::isfinite(left) || !std::isfinite(right) ||
      !std::isfinite(top) || !std::isfinite(bottom)) {
    m_offGrid.push_back(entity);
    return;
  }
  const int firstColumn = TruncToInt(ColumnOf(left)), lastColumn = TruncToInt(ColumnOf(right));
  const int firstRow = TruncToInt(RowOf(bottom)), lastRow = TruncToInt(RowOf(top));
  if (firstColumn > lastColumn || firstRow > lastRow) return;
  // The part of the range inside the grid gets the entity cell by cell; any
  // part outside puts it once into the off-grid list.
  const int columnFrom = std::max(firstColumn, 0), columnTo = std::min(lastColumn, kColumns - 1);
  const int rowFrom = std::max(firstRow, 0), rowTo = std::min(lastRow, kRows - 1);
  for (int row = rowFrom; row <= rowTo; ++row) {
    for (int column = columnFrom; column <= columnTo; ++column) EnterInCell(entity, column, row);
  }
  if (firstColumn < 0 || lastColumn >= kColumns || firstRow < 0 || lastRow >= kRows) {
    m_offGrid.push_back(entity);
  }
}

// A ray starting outside the grid is ignored. Example: moving right from ax 0.25, ay 0.5 with
// slope 0.4 gives 0.8, where it meets the cell's right edge. The next column brings 1.2, which
// moves a row and leaves 0.2. The walk ends at the grid edge or after 64 steps.
void CollisionManager::EnterRay(BaseEntity* entity) {
  const ZVector3& start = entity->GetPosition();
  if (!IsFinite(start)) return;
  const float fx = ColumnOf(start.x), fy = RowOf(start.y);
  int column = TruncToInt(fx), row = TruncToInt(fy);
  auto inGrid = [&] { return column >= 0 && column < kColumns && row >= 0 && row < kRows; };
  if (!inGrid()) return;
  const float ax = fx - static_cast<float>(column), ay = fy - static_cast<float>(row);
  const ZVector3& direction = entity->GetCollisionShape().GetCorner(0);
  const float dx = direction.x / kCellWidth, dy = direction.y / kCellHeight;
  if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0f && dy == 0.0f)) {
    EnterInCell(entity, column, row);
    return;
  }
  // Step along the major axis; the accumulator holds the position along the
  // minor axis within the current cell and moves a cell when it leaves 0..1.
  const bool horizontal = std::fabs(dy) < std::fabs(dx);
  float slope, accumulator;
  int step;
  if (horizontal) {
    slope = dy / dx;
    step = dx > 0.0f ? 1 : -1;
    if (dx <= 0.0f) slope = -slope;
    accumulator = dx > 0.0f ? ay + (1.0f - ax) * slope : ay + ax * slope;
  } else {
    slope = dx / dy;
    step = dy > 0.0f ? 1 : -1;
    if (dy <= 0.0f) slope = -slope;
    accumulator = dy > 0.0f ? ax + (1.0f - ay) * slope : ax + ay * slope;
  }
  int& major = horizontal ? column : row;
  int& minor = horizontal ? row : column;
  for (int steps = 0; inGrid() && steps < kMaxRaySteps; ++steps) {
    EnterInCell(entity, column, row);
    if (accumulator > 1.0f) {
      ++minor;
      accumulator -= 1.0f;
    } else if (accumulator < 0.0f) {
      --minor;
      accumulator += 1.0f;
    } else {
      major += step;
      accumulator += slope;
    }
  }
}

// Tests every pair once (j > i). Point and normal start zeroed, so fields Collide leaves unwritten
// read as 0.
void CollisionManager::TestList(const std::vector<BaseEntity*>& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    BaseEntity* a = list[i];
    const CollisionShape& shapeA = a->GetCollisionShape();
    if (shapeA.GetCategory() == 0 && shapeA.GetCollidesWith() == 0) continue;
    for (size_t j = i + 1; j < list.size(); ++j) {
      BaseEntity* b = list[j];
      const CollisionShape& shapeB = b->GetCollisionShape();
      if (!CollisionShape::MasksMeet(shapeA, shapeB)) continue;
      // A pair already found keeps its first contact; testing it again
      // could only be thrown away.
      if (HasPair(a, b)) continue;
      ZVector3 point(0.0f, 0.0f, 0.0f), normal(0.0f, 0.0f, 0.0f);
      if (shapeA.Collide(shapeB, a->GetPosition(), b->GetPosition(), &point, &normal)) {
        AddContact(a, b, point, normal);
      }
    }
    if (shapeA.GetCollidesWith() & kCollideWalls) TestWalls(a);
    if (shapeA.GetCollidesWith() & kCollideOffScreen) TestOffScreen(a);
  }
}

// The walls sit at the origin because their boxes are already in world coordinates. Only the first
// hit of each pair counts, so an entity touching both left and right records the left wall only.
void CollisionManager::TestWalls(BaseEntity* a) {
  const CollisionShape& shape = a->GetCollisionShape();
  const ZVector3 origin(0.0f, 0.0f, 0.0f), noNormal(0.0f, 0.0f, 0.0f);
  // Left or else right, then top or else bottom; the point only.
  const int pairs[2][2] = {{kLeftWallType, kRightWallType}, {kTopWallType, kBottomWallType}};
  for (const auto& walls : pairs) {
    for (int type : walls) {
      BaseEntity* wall = GetBoundary(type);
      ZVector3 point(0.0f, 0.0f, 0.0f);
      if (shape.Collide(wall->GetCollisionShape(), a->GetPosition(), origin, &point, nullptr)) {
        AddContact(a, wall, point, noNormal);
        break;
      }
    }
  }
}

// The whole shape must be beyond a bound: a circle of radius 10 needs x below left minus 10. Rays
// and unset shapes get no off-screen test.
void CollisionManager::TestOffScreen(BaseEntity* a) {
  const CollisionShape& shape = a->GetCollisionShape();
  const ZVector3& p = a->GetPosition();
  switch (shape.GetKind()) {
    case kShapeCircle: {
      const float r = shape.GetRadius();
      const ZVector3 zero(0.0f, 0.0f, 0.0f);
      if (p.x + r < kPlayFieldLeft) AddContact(a, GetBoundary(kOffLeftType), zero, zero);
      if (p.x - r > kPlayFieldRight) AddContact(a, GetBoundary(kOffRightType), zero, zero);
      if (p.y + r < kPlayFieldFloorY) AddContact(a, GetBoundary(kOffBottomType), zero, zero);
      if (p.y - r > kPlayFieldTopY) AddContact(a, GetBoundary(kOffTopType), zero, zero);
      break;
    }
    case kShapeBox:
      TestBoxOffScreen(a, shape.GetCorner(0), shape.GetCorner(1));
      break;
    case kShapeTwoBoxes:
      TestBoxOffScreen(a, shape.GetCorner(0), shape.GetCorner(1));
      TestBoxOffScreen(a, shape.GetCorner(2), shape.GetCorner(3));
      break;
    default:
      break;
  }
}

// For two boxes, the second box's contact with the same bound is dropped by AddContact's set.
void CollisionManager::TestBoxOffScreen(BaseEntity* a, const ZVector3& topLeft,
                                        const ZVector3& bottomRight) {
  const ZVector3& p = a->GetPosition();
  const ZVector3 zero(0.0f, 0.0f, 0.0f);
  if (p.x + bottomRight.x < kPlayFieldLeft) AddContact(a, GetBoundary(kOffLeftType), zero, zero);
  if (p.x + topLeft.x > kPlayFieldRight) AddContact(a, GetBoundary(kOffRightType), zero, zero);
  if (p.y + topLeft.y < kPlayFieldFloorY) AddContact(a, GetBoundary(kOffBottomType), zero, zero);
  if (p.y + bottomRight.y > kPlayFieldTopY) AddContact(a, GetBoundary(kOffTopType), zero, zero);
}

bool CollisionManager::HasPair(const BaseEntity* a, const BaseEntity* b) const {
  return m_pairSet.count(a < b ? PairKey{a, b} : PairKey{b, a}) != 0;
}

// The first contact of a pair wins; the handles taken now let Dispatch notice an entity deleted
// later.
void CollisionManager::AddContact(BaseEntity* a, BaseEntity* b, const ZVector3& point,
                                  const ZVector3& normal) {
  if (!m_pairSet.insert(a < b ? PairKey{a, b} : PairKey{b, a}).second) return;
  m_pairs.push_back(Pair{a, b, a->GetHandle(), b->GetHandle()});
  m_contacts.push_back(Contact{point, normal});
}

// Liveness is checked again between the two calls because a's handler may delete either entity. b
// gets a local negated copy, so its handler cannot change the stored normal.
void CollisionManager::Dispatch() {
  for (size_t i = 0; i < m_pairs.size(); ++i) {
    const Pair& pair = m_pairs[i];
    Contact& contact = m_contacts[i];
    // A handler may have deleted an entity outright (a purge); a pair with a
    // deleted entity gets no further calls.
    auto bothLive = [&pair] {
      return BaseEntity::FromHandle(pair.handleA) == pair.a &&
             BaseEntity::FromHandle(pair.handleB) == pair.b;
    };
    if (!bothLive()) continue;
    pair.a->OnCollision(pair.b, &contact.point, &contact.normal);
    if (!bothLive()) continue;
    const ZVector3 reversed = -contact.normal;
    pair.b->OnCollision(pair.a, &contact.point, &reversed);
  }
}
