// The computer players' world model: one store for the whole program
// (g_AIAnalysis), shared by every computer-controlled Player Task, and the
// small types it is made of. The computer players fill and read it through
// their ComputerPlayerState; the store itself only holds the tables.
//
// Per half (0 left, 1 right): the safe and clear interval lists with their
// owner and dirty counter, the colour groups of colours 1-6, the block
// structures, the divider path result and the block clearance. Per player
// index 0-3: the reachability buffer (one EdgeMask per cell) and the weapon
// slots. Program-wide: the analysis owner (task id of the Player Task that
// refreshed the analysis last, -1 none) and its age in frames.
//
// The built flags of the structures, of the reachability buffers and of the
// divider paths are the analysis marks of ComputerPlayerShared.h, which
// every Player Task clears when a half's land changes.
//
// Grid cells: a BlockGrid (the Land Task's answer to MSG_GET_BLOCK_GRID)
// holds width x height cells, (col, row) at col + row x width, row 0 at the
// top; a row whose index parity differs from the grid's shifted-row parity
// sits half a column further in. Neighbour direction d of a cell:
//   d  unshifted row  shifted row  row
//   0      -1             -1        0
//   1      +1             +1        0
//   2      -1              0       -1
//   3       0             +1       -1
//   4      -1              0       +1
//   5       0             +1       +1
// (column offsets). Hexagon edge k of a cell (EdgeMask bit k) is counted
// round the cell: 0 left, 1 upper-left, 2 upper-right, 3 right, 4
// lower-right, 5 lower-left, in grid terms.
//
// Changes from the plain design:
// - IntervalList::Subtract and Overlaps ignore a range with a bound that is
//   not finite: their three-way classification fails on NaN and could
//   corrupt the list.
// - The structures hold their block and item cells as the grid gave them
//   for the one analysis that uses them; the reachability buffers are
//   vectors sized by the grid, so a grid that changes size never overruns
//   them.
#pragma once

#include <cstdint>
#include <vector>

#include "ZVector3.h"
#include "weapons/WeaponCapability.h"

class BaseEntity;
struct BlockGrid;
struct GridGeometry;

// One x interval of a safe or clear list, or an angle interval of the
// reverse trajectory search.
struct Interval {
  float lo;
  float hi;
};

// Sorted, disjoint intervals.
class IntervalList {
 public:
  // Removes [a, b] (a <= b): entries below or above it are kept, one that
  // holds it is split, one it covers is deleted, one it overlaps is cut.
  void Subtract(float a, float b);
  // True when some entry meets [a, b]: at the first entry that does not lie
  // wholly below a, whether b reaches its lower end.
  bool Overlaps(float a, float b) const;
  // True when an entry holds x (ends included).
  bool Contains(float x) const;

  void Clear() { entries.clear(); }
  void Add(float lo, float hi) { entries.push_back({lo, hi}); }
  bool IsEmpty() const { return entries.empty(); }
  size_t Size() const { return entries.size(); }

  std::vector<Interval> entries;
};

// Cell queries on a block grid (col and row unsigned, so a negative step is
// outside). IsOutsideGrid and GetItemAt serve the tests and the debug
// displays.
bool IsOutsideGrid(const BlockGrid& grid, unsigned col, unsigned row);
BaseEntity* GetBlockAt(const BlockGrid& grid, unsigned col, unsigned row);
BaseEntity* GetItemAt(const BlockGrid& grid, unsigned col, unsigned row);
// Whether the grid's row is shifted half a column in.
bool IsShiftedRow(const BlockGrid& grid, unsigned row);
// The neighbour of (col, row) in direction d (0-5, table above); the result
// may lie outside the grid.
void StepToNeighbour(int d, const BlockGrid& grid, unsigned col, unsigned row, unsigned* outCol,
                     unsigned* outRow);
// The neighbour across hexagon edge k (0-5) of (col, row).
void StepAcrossEdge(int k, const BlockGrid& grid, unsigned col, unsigned row, unsigned* outCol,
                    unsigned* outRow);

// A connected group of cells in flood-fill order: column, row and block of
// each cell (null for a cell that holds only an item).
class BlockGroup {
 public:
  void AddCell(BaseEntity* block, int col, int row);
  // False when i is out of range (the outputs unchanged).
  bool GetCell(size_t i, BaseEntity** block, int* col, int* row) const;
  size_t Size() const { return columns.size(); }

  std::vector<int32_t> columns;
  std::vector<int32_t> rows;
  std::vector<BaseEntity*> blocks;
};

// Bit k of a cell's hexagon edges (0 left, 1 upper-left, 2 upper-right, 3
// right, 4 lower-right, 5 lower-left).
using EdgeMask = uint8_t;
constexpr EdgeMask kAllEdges = 63;

// One edge of a structure's outline, from its first corner to its second.
struct OutlineEdge {
  // Classes against the firing window: 0 not yet classified; 1 every
  // window corner to the edge's left, 2 none, 3 some; 4 not visible.
  static constexpr int kUnclassified = 0;
  static constexpr int kLeftOfEdge = 1;
  static constexpr int kRightOfEdge = 2;
  static constexpr int kAcross = 3;
  static constexpr int kHidden = 4;

  ZVector3 start;
  ZVector3 end;
  int32_t edgeClass = kUnclassified;
  uint8_t column = 0;
  uint8_t row = 0;
  int32_t edgeBit = 0;

  // The class of the segment from a to b against the four window corners:
  // 1 when all lie to its left (cross product > 0), 2 when none does, 3
  // otherwise.
  static int ClassifyWindow(const ZVector3& a, const ZVector3& b, const ZVector3 corners[4]);
};

// A connected mass of blocks (and cells that hold only an item) with the
// outline of its outer edge. After tracing it holds only the outline's
// cells, each with the mask of its traced edges.
class BlockStructure : public BlockGroup {
 public:
  void AddBlockCell(EdgeMask mask, BaseEntity* block, int col, int row);
  void AddItemCell(EdgeMask mask, BaseEntity* item, int col, int row);
  // Edge k of the cell from the hexagon's corner table, placed by the
  // geometry (class 0).
  void AddOutlineEdge(const BlockGrid& grid, const GridGeometry& geometry, int k, int col, int row);
  // Index of the cell (col, row) in the structure, or -1.
  int FindCell(int col, int row) const;
  // Removes cell i from all five cell vectors.
  void RemoveCell(size_t i);

  std::vector<EdgeMask> masks;
  std::vector<BaseEntity*> items;
  std::vector<OutlineEdge> edges;
};

// The walls: in each pair of rows, the unshifted row's first cell loses
// its left edge (bit 0) unless it also has bit 1 or 5, and the shifted
// row's last cell its right edge (bit 3) unless it also has bit 2 or 4 (a
// shot cannot reach a face against the wall). Masks are one per cell of the
// grid.
void ApplyWallCorrection(const BlockGrid& grid, std::vector<EdgeMask>& masks);

// A corner of cell (col, row) at (a, b) in cell units, placed by the
// geometry (a shifted row half a column further in).
ZVector3 PlaceCellPoint(const BlockGrid& grid, const GridGeometry& geometry, float a, float b,
                        unsigned row);

class AIAnalysis {
 public:
  static constexpr int kHalves = 2;
  static constexpr int kColours = 8;
  static constexpr int kPlayers = 4;

  // Program start: empty lists and groups, no owners, counters -1.
  void Reset();
  // A Player Task goes (Part of its destruction): the analysis and the
  // safe lists it owns lose their owner, its index's reachability buffer
  // is freed.
  void ForgetPlayer(int taskId, int playerIndex);

  IntervalList safeList[kHalves];
  IntervalList clearList[kHalves];
  // Non-zero: the half's lists are rebuilt before their next use.
  int32_t safeDirty[kHalves] = {-1, -1};
  // Task id of the Player Task whose update ages the half's lists.
  int32_t safeOwner[kHalves] = {-1, -1};
  // Groups per half and colour (only 1-6 are built).
  std::vector<BlockGroup> groups[kHalves][kColours];
  std::vector<BlockStructure> structures[kHalves];
  // One EdgeMask per cell of the index's half's grid.
  std::vector<EdgeMask> reachability[kPlayers];
  uint8_t dividerPath[kHalves] = {0, 0};
  // Height of the half's lowest block above its water.
  float clearance[kHalves] = {0.0f, 0.0f};
  WeaponSlots weaponSlots[kPlayers];
  int32_t owner = -1;
  int32_t age = -1;
  // Draws each step of the visibility test (a switch for debugging; no
  // code sets it).
  uint8_t debugStep = 0;
};

extern AIAnalysis g_AIAnalysis;
