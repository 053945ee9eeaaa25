// The once-a-frame collision pass. The Game Logic Task owns one manager and
// calls Update at the start of its own update; the pass finds which
// entities of the root's entity list touch and then tells both entities of
// each touching pair through OnCollision.
//
// The pass: entities go into a 4 x 6 grid over the play field (column =
// integer part, towards zero, of (x + 320) / 160, row = that of
// (y + 240) / 80, so up to one cell beyond the left or bottom edge still
// counts as column or row 0); each cell keeps the OR of its entities'
// collides-with masks and of their categories, and a cell is tested only
// when the two meet (the outer ring starts each pass with the wall bit
// 0x100 among its categories). Rays are walked across the grid; entities
// that reach outside it also go once into an off-grid list, which is always
// tested. A list is tested pair by pair where the masks match, then each
// entity that asks for the walls (0x100) against the left or else the right
// wall and the top or else the bottom wall, and each that asks for the
// off-screen bounds (0x400) against those four bounds. The first contact of
// a pair in a pass wins. Only after every test do the handlers run: a's
// OnCollision(b, point, normal), then b's with the normal negated as a's
// handler left it. Entities a handler creates are first tested next pass.
//
// The manager is itself the first of eight boundary entities (type ids
// 1400-1407: the left, right, top and bottom walls, boxes reaching 10000
// out, and the four off-screen bounds, unset shapes that only stand as the
// other entity of a contact). They are not in the root's entity list.
//
// Changes from the plain design:
// - Entities with an unset shape are left out of the grid (they have no
//   bounds, and every test with them is false); a fresh entity is unset
//   with masks that match each other.
// - Every contact record starts zeroed: wall contacts carry the point the
//   shape test wrote and the normal (0, 0, 0), off-screen contacts point and
//   normal (0, 0, 0).
// - An entity whose position or bounds are not finite goes to the off-grid
//   list, and a ray whose start is not finite is entered nowhere (no
//   float-to-int conversion of a NaN); a ray without a usable direction is
//   entered in its start cell only.
// - Column and row ranges are clamped to the grid before they are walked,
//   so a huge shape costs its cells and not its extent; the cells and the
//   off-grid list get exactly the entries the plain walk gives.
// - A set of the pairs found beside the pair list makes the duplicate check
//   constant time; the result is the plain linear search's.
// - A pair whose entity was deleted by an earlier handler of the same pass
//   gets no further calls (each pair keeps the entities' handles).
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "entities/BaseEntity.h"

class CollisionManager : public BaseEntity {
 public:
  static constexpr int kColumns = 4;
  static constexpr int kRows = 6;
  static constexpr int kCells = kColumns * kRows;
  static constexpr int kLeftWallType = 1400;
  static constexpr int kRightWallType = 1401;
  static constexpr int kTopWallType = 1402;
  static constexpr int kBottomWallType = 1403;
  static constexpr int kOffLeftType = 1404;
  static constexpr int kOffRightType = 1405;
  static constexpr int kOffTopType = 1406;
  static constexpr int kOffBottomType = 1407;

  // A contact: where and which way (from b towards a).
  struct Contact {
    ZVector3 point;
    ZVector3 normal;
  };
  // Two entities found touching in this pass, in the order of discovery.
  struct Pair {
    BaseEntity* a;
    BaseEntity* b;
    int32_t handleA;
    int32_t handleB;
  };

  // The eight boundary entities, the walls' boxes, empty lists with room.
  CollisionManager();
  ~CollisionManager() override;

  // One pass over the root's entity list (the frame time is not read).
  void Update(int ms) override;

  // A boundary entity by its type id (1400-1407), or null.
  BaseEntity* GetBoundary(int typeId);

  // What the last pass did (statistics, tests, benchmarks): the contacts
  // it reported, the cells it tested (bit column x 6 + row) and the length
  // of its off-grid list.
  size_t GetLastContactCount() const { return m_lastContactCount; }
  uint32_t GetLastTestedCells() const { return m_lastTestedCells; }
  size_t GetLastOffGridCount() const { return m_lastOffGridCount; }

 private:
  // Cell index = column x 6 + row.
  static int CellIndex(int column, int row) { return column * kRows + row; }
  static bool IsOuterCell(int column, int row) {
    return column == 0 || column == kColumns - 1 || row == 0 || row == kRows - 1;
  }

  void BuildGrid();
  void EnterInCell(BaseEntity* entity, int column, int row);
  void EnterShape(BaseEntity* entity);
  void EnterRay(BaseEntity* entity);
  void TestList(const std::vector<BaseEntity*>& list);
  void TestWalls(BaseEntity* a);
  void TestOffScreen(BaseEntity* a);
  void TestBoxOffScreen(BaseEntity* a, const ZVector3& topLeft, const ZVector3& bottomRight);
  bool HasPair(const BaseEntity* a, const BaseEntity* b) const;
  void AddContact(BaseEntity* a, BaseEntity* b, const ZVector3& point, const ZVector3& normal);
  void Dispatch();

  // Boundaries 1401-1407 (the manager itself is 1400).
  BaseEntity m_boundaries[7];
  std::vector<BaseEntity*> m_cells[kCells];
  uint16_t m_cellCollidesWith[kCells] = {};
  uint16_t m_cellCategory[kCells] = {};
  std::vector<BaseEntity*> m_offGrid;
  std::vector<Pair> m_pairs;
  std::vector<Contact> m_contacts;
  // The pairs of this pass, each as its two entities in address order.
  struct PairKey {
    const BaseEntity* low;
    const BaseEntity* high;
    bool operator==(const PairKey&) const = default;
  };
  struct PairKeyHash {
    size_t operator()(const PairKey& key) const;
  };
  std::unordered_set<PairKey, PairKeyHash> m_pairSet;
  size_t m_lastContactCount = 0;
  uint32_t m_lastTestedCells = 0;
  size_t m_lastOffGridCount = 0;
};
