// The computer players' block structures, their outlines and the
// reachability of their edges from the firing window (see
// ComputerPlayerState.h and AIAnalysis.h).
#include <algorithm>
#include <cmath>

#include "ZuvLog.h"
#include "app/GameApp.h"
#include "app/GameSwitches.h"
#include "entities/ILandBlock.h"
#include "entities/LandBlockEntity.h"
#include "tasks/GameDataStore.h"
#include "tasks/LandTask.h"
#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerShared.h"
#include "weapons/ComputerPlayerState.h"

namespace {
// The wedge test's fixed constants.
constexpr float kRayLength = 100000.0f;
// Returned by RayParameter for parallel lines; it is far above kRayLength and kOnSegmentEnd, so
// every range test on a parameter then fails.
constexpr float kNoMeeting = 1e38f;
// Tolerance on ray parameters: a crossing must lie more than this ahead of the ray's origin, and a
// segment parameter may fall this far below 0 and still count.
constexpr float kNear = 0.001f;
// Upper bound of a segment parameter that still counts as meeting the segment, so a crossing just
// past its end point is accepted.
constexpr float kOnSegmentEnd = 1.001f;
// Per-component difference below which two unit directions count as the same, so a turn that would
// change nothing is not reported.
constexpr float kTurnTolerance = 0.01f;

// Column offsets of the six neighbour directions for unshifted and shifted
// rows, and the row offsets.
constexpr int c_directionColumn[2][6] = {{-1, 1, -1, 0, -1, 0}, {-1, 1, 0, 1, 0, 1}};
// Directions 0 and 1 stay in the row (left, right), 2 and 3 go to the row above, 4 and 5 to the
// row below; the column offset of those four depends on whether the row is shifted.
constexpr int c_directionRow[6] = {0, 0, -1, -1, 1, 1};
// The hexagon edge each direction crosses.
constexpr int c_directionEdge[6] = {0, 3, 1, 2, 5, 4};
// The neighbour across each hexagon edge, the same way.
constexpr int c_edgeColumn[2][6] = {{-1, -1, 0, 1, 0, -1}, {-1, 0, 1, 1, 1, 0}};
// Edge 0 is the left side, then 1 to 5 go clockwise in row terms (up-left, up-right, right,
// down-right, down-left), so edge k and edge (k + 3) % 6 face each other.
constexpr int c_edgeRow[6] = {0, -1, -1, 0, 1, 1};
// The hexagon's corners in cell units; edge k runs from corner k to k + 1.
constexpr float c_cornerA[6] = {-0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 0.0f};
// Coordinates are (column, row) offsets from the cell centre; a negative row offset points towards
// the previous row, so edge 0 is the vertical side at -0.5.
constexpr float c_cornerB[6] = {0.4f, -0.4f, -0.6f, -0.4f, 0.4f, 0.6f};

// The profile's words of the firing window.
constexpr int kWindowLowWord = 30;
// Indices of the profile floats added to the water level for the window's top and bottom.
constexpr int kWindowHighWord = 31;
constexpr int kLeftWaterParam = 1326;

// The z part of the 2D cross product: positive when b points to the left of a, which is the sense
// of "left" all the tests below use.
float Cross(const ZVector3& a, const ZVector3& b) { return a.x * b.y - a.y * b.x; }

// The vector scaled to length 1 (a zero vector stays zero).
ZVector3 Unit(const ZVector3& v) {
  // Only x and y take part; z is dropped from the result.
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  return length > 0.0f ? ZVector3(v.x / length, v.y / length, 0.0f) : ZVector3(0.0f, 0.0f, 0.0f);
}

// True when either component differs by more than kTurnTolerance.
bool Differs(const ZVector3& a, const ZVector3& b) {
  return std::fabs(a.x - b.x) > kTurnTolerance || std::fabs(a.y - b.y) > kTurnTolerance;
}

// λ with a + λ da on the line m + μ dm.
float RayParameter(const ZVector3& a, const ZVector3& da, const ZVector3& m, const ZVector3& dm) {
  // Solved with 2D cross products; e.g. a (0,0), da (1,0), m (2,-1), dm (0,1) gives denominator 1
  // and λ = 2, the point (2,0) on the line x = 2.
  const float denominator = dm.y * da.x - da.y * dm.x;
  if (denominator == 0.0f) return kNoMeeting;
  return (dm.x * (a.y - m.y) - dm.y * (a.x - m.x)) / denominator;
}

// The firing window and its corners.
struct Window {
  ZVector3 topLeft;
  ZVector3 bottomRight;
  ZVector3 corners[4];

  Window(const ZVector3& tl, const ZVector3& br) : topLeft(tl), bottomRight(br) {
    corners[0] = tl;
    corners[1] = br;
    corners[2] = ZVector3(tl.x, br.y, 0.0f);
    corners[3] = ZVector3(br.x, tl.y, 0.0f);
  }

  bool Inside(const ZVector3& p) const {
    return topLeft.x <= p.x && p.x <= bottomRight.x && bottomRight.y <= p.y && p.y <= topLeft.y;
  }

  // Where the ray from o along r leaves the window's lines outside the
  // window: the smallest positive parameter of its crossings with the four
  // lines that do not lie on the window's own sides.
  float RayLimit(const ZVector3& o, const ZVector3& r) const {
    // A ray that crosses no qualifying line keeps the full kRayLength.
    float best = kRayLength;
    auto consider = [&best](float lambda) {
      if (lambda > 0.0f && lambda < best) best = lambda;
    };
    for (float y : {topLeft.y, bottomRight.y}) {
      if (r.y == 0.0f) continue;
      const float lambda = (y - o.y) / r.y;
      const float x = o.x + lambda * r.x;
      // A crossing strictly between the side ends lies on the window's own side and is skipped.
      // For a window from (0,5) to (10,0), a ray from (-5,-5) along (1,0) meets x = 0 at λ = 5
      // below the window, so the limit becomes 5.
      if (topLeft.x < x && x < bottomRight.x) continue;
      consider(lambda);
    }
    for (float x : {topLeft.x, bottomRight.x}) {
      if (r.x == 0.0f) continue;
      const float lambda = (x - o.x) / r.x;
      const float y = o.y + lambda * r.y;
      if (bottomRight.y < y && y < topLeft.y) continue;
      consider(lambda);
    }
    return best;
  }

  // False when every corner lies on the non-left side of the start ray;
  // otherwise true unless the whole window lies left of the end ray.
  bool InWedge(const ZVector3& s, const ZVector3& b, const ZVector3& e, const ZVector3& t) const {
    bool anyLeft = false;
    for (const ZVector3& corner : corners) {
      // The corner counts when it lies strictly left of the start ray.
      if (Cross(b, corner - s) > 0.0f) anyLeft = true;
    }
    if (!anyLeft) return false;
    // The end ray is tested by treating e to e + t as an edge against the same corners.
    return OutlineEdge::ClassifyWindow(e, e + t, corners) != OutlineEdge::kLeftOfEdge;
  }
};

// Turns the start ray b from s towards the endpoint of q that lies furthest
// to its left; returns whether it turned, and towards q's start.
bool NarrowStartRay(const ZVector3& s, const OutlineEdge& q, ZVector3& b, bool* towardsStart) {
  // c1 and c2 say how far left of b each endpoint lies, scaled by its distance; the larger
  // positive one wins and c2 wins a tie.
  const float c1 = Cross(b, q.start - s);
  const float c2 = Cross(b, q.end - s);
  ZVector3 candidate;
  bool toStart = false;
  if (c1 > c2 && c1 > 0.0f) {
    candidate = Unit(q.start - s);
    toStart = true;
  } else if (c2 >= c1 && c2 > 0.0f) {
    candidate = Unit(q.end - s);
  } else {
    return false;
  }
  // A turn of less than the tolerance is not reported, and b and *towardsStart are then left
  // unchanged.
  if (!Differs(candidate, b)) return false;
  b = candidate;
  *towardsStart = toStart;
  return true;
}

// The mirror image for the end ray t from e (towards the right).
bool NarrowEndRay(const ZVector3& e, const OutlineEdge& q, ZVector3& t, bool* towardsStart) {
  // Here the most negative cross product, the endpoint furthest right of t, wins, and c2 wins a
  // tie.
  const float c1 = Cross(t, q.start - e);
  const float c2 = Cross(t, q.end - e);
  ZVector3 candidate;
  bool toStart = false;
  if (c1 < c2 && c1 < 0.0f) {
    candidate = Unit(q.start - e);
    toStart = true;
  } else if (c2 <= c1 && c2 < 0.0f) {
    candidate = Unit(q.end - e);
  } else {
    return false;
  }
  if (!Differs(candidate, t)) return false;
  t = candidate;
  *towardsStart = toStart;
  return true;
}

// Whether the line of the ray from a along da meets segment q inside it.
bool MeetsSegment(const ZVector3& a, const ZVector3& da, const OutlineEdge& q) {
  // mu runs from 0 at q.start to 1 at q.end; a ray parallel to q gets kNoMeeting and fails.
  const float mu = RayParameter(q.start, q.end - q.start, a, da);
  return mu >= -kNear && mu <= kOnSegmentEnd;
}

// The analysis mark of a player index's reachability.
int ReachabilityMark(int playerIndex) {
  // Bit 1 of the index picks the mark and bit 0 the half, so indices 0 to 3 map to four different
  // (half, mark) pairs.
  return (playerIndex & 2) ? AiAnalysisMarks::kReachableSecond : AiAnalysisMarks::kReachableFirst;
}

// The character record of the character type (4500001 for an unknown one).
int ProfileId(int characterType) {
  switch (characterType) {
    case 1202:
      return 4500002;
    case 1203:
      return 4500003;
    case 1204:
      return 4500007;
    case 1205:
      return 4500005;
    case 1206:
      return 4500004;
    case 1207:
      return 4500008;
    case 1208:
      return 4500006;
    case 1209:
      return 4500009;
    default:
      return 4500001;
  }
}

// Without a data store the default record comes back unchanged.
CharacterRecord ProfileOf(int characterType) {
  CharacterRecord record = CharacterRecord::Default();
  if (g_GameDataStore) g_GameDataStore->GetCharacterRecord(ProfileId(characterType), &record);
  return record;
}

// A block that counts as part of the wall: not popping, falling or in the
// water.
bool IsSolidBlock(BaseEntity* entity) {
  // An entity that yields no land block never counts as solid.
  const ILandBlock* block = LandBlockOf(entity);
  if (!block) return false;
  const uint8_t flags = block->GetBlockFlags();
  return block->GetHitDelay() == 0 && !(flags & ILandBlock::kBlockFalling) &&
         !(flags & LandBlockEntity::kBlockInWater);
}
}  // namespace

// --- Cells ---

bool IsOutsideGrid(const BlockGrid& grid, unsigned col, unsigned row) {
  // Columns and rows are unsigned, so a step left from column 0 wraps to a huge value and counts
  // as outside here.
  return grid.width <= 0 || grid.height <= 0 || col >= static_cast<unsigned>(grid.width) ||
         row >= static_cast<unsigned>(grid.height);
}

BaseEntity* GetBlockAt(const BlockGrid& grid, unsigned col, unsigned row) {
  if (IsOutsideGrid(grid, col, row) || !grid.blocks) return nullptr;
  // Cells are stored row by row: index col + row * width.
  return grid.blocks[col + row * static_cast<unsigned>(grid.width)];
}

BaseEntity* GetItemAt(const BlockGrid& grid, unsigned col, unsigned row) {
  if (IsOutsideGrid(grid, col, row) || !grid.objects) return nullptr;
  return grid.objects[col + row * static_cast<unsigned>(grid.width)];
}

bool IsShiftedRow(const BlockGrid& grid, unsigned row) {
  // A row is shifted when its low bit differs from the low bit of shiftedRowParity; with parity 0,
  // rows 1, 3, 5 are shifted.
  return (row & 1u) != (grid.shiftedRowParity & 1u);
}

void StepToNeighbour(int d, const BlockGrid& grid, unsigned col, unsigned row, unsigned* outCol,
                     unsigned* outRow) {
  // Wraps any direction into 0 to 5, negatives too: -1 becomes 5.
  const int k = ((d % 6) + 6) % 6;
  *outCol = col + static_cast<unsigned>(c_directionColumn[IsShiftedRow(grid, row)][k]);
  *outRow = row + static_cast<unsigned>(c_directionRow[k]);
}

void StepAcrossEdge(int k, const BlockGrid& grid, unsigned col, unsigned row, unsigned* outCol,
                    unsigned* outRow) {
  const int e = ((k % 6) + 6) % 6;
  *outCol = col + static_cast<unsigned>(c_edgeColumn[IsShiftedRow(grid, row)][e]);
  *outRow = row + static_cast<unsigned>(c_edgeRow[e]);
}

ZVector3 PlaceCellPoint(const BlockGrid& grid, const GridGeometry& geometry, float a, float b,
                        unsigned row) {
  // A shifted row sits half a column to the right: column 2 at a = -0.5 lands at originX + 1.5
  // columns, or 2.0 in a shifted row.
  float x = geometry.originX + a * geometry.columnStep;
  if (IsShiftedRow(grid, row)) x += geometry.columnStep * 0.5f;
  return ZVector3(x, geometry.topY + b * geometry.rowStep, 0.0f);
}

// Clears the left edge (bit 0x01) of each unshifted row's first cell unless its up-left or
// down-left edge is set, and the right edge (0x08) of each shifted row's last cell unless its
// up-right or down-right edge is set.
void ApplyWallCorrection(const BlockGrid& grid, std::vector<EdgeMask>& masks) {
  if (grid.width <= 0 || grid.height <= 0) return;
  const size_t width = static_cast<size_t>(grid.width);
  const size_t height = static_cast<size_t>(grid.height);
  // A mask list smaller than the grid is left untouched.
  if (masks.size() < width * height) return;
  const bool parity = (grid.shiftedRowParity & 1) != 0;
  // Rows are handled in pairs, so with an odd height the last row gets no correction.
  for (size_t i = 0; i + 1 < height; i += 2) {
    const size_t unshifted = parity ? i + 1 : i;
    const size_t shifted = parity ? i : i + 1;
    EdgeMask& first = masks[unshifted * width];
    if (!(first & 0x02) && !(first & 0x20)) first &= static_cast<EdgeMask>(~0x01u);
    EdgeMask& last = masks[shifted * width + width - 1];
    if (!(last & 0x04) && !(last & 0x10)) last &= static_cast<EdgeMask>(~0x08u);
  }
}

// --- Groups and structures ---

void BlockGroup::AddCell(BaseEntity* block, int col, int row) {
  // blocks, columns and rows are parallel lists and must stay the same length.
  blocks.push_back(block);
  columns.push_back(col);
  rows.push_back(row);
}

// Any null out-pointer is skipped; the index is checked against columns only.
bool BlockGroup::GetCell(size_t i, BaseEntity** block, int* col, int* row) const {
  if (i >= columns.size()) return false;
  if (block) *block = blocks[i];
  if (col) *col = columns[i];
  if (row) *row = rows[i];
  return true;
}

// A corner on the line counts as not left, so a window whose corners all lie on it comes out
// kRightOfEdge.
int OutlineEdge::ClassifyWindow(const ZVector3& a, const ZVector3& b, const ZVector3 corners[4]) {
  const ZVector3 d = b - a;
  int left = 0;
  for (int i = 0; i < 4; ++i) {
    if (Cross(d, corners[i] - a) > 0.0f) ++left;
  }
  return left == 4 ? kLeftOfEdge : (left == 0 ? kRightOfEdge : kAcross);
}

// masks and items grow with the cell lists so all five stay aligned for RemoveCell.
void BlockStructure::AddBlockCell(EdgeMask mask, BaseEntity* block, int col, int row) {
  AddCell(block, col, row);
  masks.push_back(mask);
  items.push_back(nullptr);
}

void BlockStructure::AddItemCell(EdgeMask mask, BaseEntity* item, int col, int row) {
  AddCell(nullptr, col, row);
  masks.push_back(mask);
  items.push_back(item);
}

// Edge k runs from corner k to corner k + 1 of the cell's own hexagon; edgeBit is 1 << k, the same
// bit the cell's mask uses for that edge.
void BlockStructure::AddOutlineEdge(const BlockGrid& grid, const GridGeometry& geometry, int k,
                                    int col, int row) {
  const int from = ((k % 6) + 6) % 6;
  const int to = (from + 1) % 6;
  const unsigned r = static_cast<unsigned>(row);
  OutlineEdge edge;
  edge.start = PlaceCellPoint(grid, geometry, static_cast<float>(col) + c_cornerA[from],
                              static_cast<float>(row) + c_cornerB[from], r);
  edge.end = PlaceCellPoint(grid, geometry, static_cast<float>(col) + c_cornerA[to],
                            static_cast<float>(row) + c_cornerB[to], r);
  // Column and row are kept as 8-bit values.
  edge.column = static_cast<uint8_t>(col);
  edge.row = static_cast<uint8_t>(row);
  edge.edgeBit = 1 << from;
  edges.push_back(edge);
}

// Linear search; the first match is returned, -1 when the cell is absent.
int BlockStructure::FindCell(int col, int row) const {
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i] == col && rows[i] == row) return static_cast<int>(i);
  }
  return -1;
}

// Removes the same index from all five lists; edges already traced keep their column and row.
void BlockStructure::RemoveCell(size_t i) {
  if (i >= columns.size()) return;
  const auto at = static_cast<std::ptrdiff_t>(i);
  columns.erase(columns.begin() + at);
  rows.erase(rows.begin() + at);
  blocks.erase(blocks.begin() + at);
  masks.erase(masks.begin() + at);
  items.erase(items.begin() + at);
}

// --- Building the structures ---

std::vector<BlockStructure>& ComputerPlayerState::GetStructures(int half) {
  // The structures of a half are rebuilt in place only when its structure mark is invalid, and
  // setting the mark afterwards makes later calls return the cached list.
  const int h = half & 1;
  if (!g_AiAnalysisMarks.IsValid(h, AiAnalysisMarks::kStructure)) {
    const BlockGrid grid = QueryBlockGrid(h);
    std::vector<uint8_t> marked(static_cast<size_t>(grid.width) * grid.height);
    g_AIAnalysis.structures[h].clear();
    BuildStructures(h, grid, marked);
    g_AiAnalysisMarks.SetValid(h, AiAnalysisMarks::kStructure, true);
  }
  return g_AIAnalysis.structures[h];
}

void ComputerPlayerState::BuildStructures(int half, const BlockGrid& grid,
                                          std::vector<uint8_t>& marked) {
  // Negative dimensions count as zero; an empty grid returns with an empty marked list and no
  // structures.
  const unsigned width = static_cast<unsigned>(std::max(grid.width, 0));
  const unsigned height = static_cast<unsigned>(std::max(grid.height, 0));
  const size_t cells = static_cast<size_t>(width) * height;
  marked.assign(cells, 0);
  std::vector<BlockStructure>& structures = g_AIAnalysis.structures[half & 1];
  if (cells == 0) return;

  // A cell takes part when it holds a solid block, or no block but an item.
  auto occupied = [&](size_t i) {
    BaseEntity* block = grid.blocks[i];
    BaseEntity* item = grid.objects ? grid.objects[i] : nullptr;
    return IsSolidBlock(block) || (!block && item);
  };
  // Empty cells start marked, so the flood below enters only occupied cells and marked doubles as
  // "do not enter".
  for (size_t i = 0; i < cells; ++i) marked[i] = occupied(i) ? 0 : 1;

  // The flood, as a recursive step would run it: each cell is marked when
  // reached, takes its neighbours in the order edge 0, 3, 1, 2, 5, 4 and is
  // appended (unless surrounded) once all of them are done.
  struct Frame {
    unsigned col;
    unsigned row;
    int direction;
    EdgeMask mask;
  };
  std::vector<Frame> frames;
  for (unsigned row = 0; row < height; ++row) {
    for (unsigned col = 0; col < width; ++col) {
      if (marked[col + row * width]) continue;
      // Each occupied cell not reached by an earlier flood, taken in row order, starts a new
      // structure holding every occupied cell connected to it.
      BlockStructure& structure = structures.emplace_back();
      marked[col + row * width] = 1;
      frames.push_back({col, row, 0, kAllEdges});
      while (!frames.empty()) {
        // The reference is not used after the push_back below, which may move the frames.
        Frame& frame = frames.back();
        if (frame.direction < 6) {
          const int d = frame.direction++;
          unsigned nc = 0;
          unsigned nr = 0;
          StepToNeighbour(d, grid, frame.col, frame.row, &nc, &nr);
          // A neighbour outside the grid leaves its edge set, so cells on the grid's border stay
          // exposed there.
          if (IsOutsideGrid(grid, nc, nr)) continue;
          const size_t n = nc + nr * width;
          if (!marked[n]) {
            // Every unmarked cell is occupied, so this edge is inner: it is cleared and the
            // neighbour is entered.
            frame.mask &= static_cast<EdgeMask>(~(1u << c_directionEdge[d]));
            marked[n] = 1;
            frames.push_back({nc, nr, 0, kAllEdges});
          } else if (occupied(n)) {
            frame.mask &= static_cast<EdgeMask>(~(1u << c_directionEdge[d]));
          }
          continue;
        }
        const Frame done = frame;
        frames.pop_back();
        // A cell whose six neighbours are all occupied has mask 0 and is left out of the
        // structure.
        if (done.mask == 0) continue;
        const size_t i = done.col + done.row * width;
        BaseEntity* block = grid.blocks[i];
        if (IsSolidBlock(block)) {
          structure.AddBlockCell(done.mask, block, static_cast<int>(done.col),
                                 static_cast<int>(done.row));
        } else {
          structure.AddItemCell(done.mask, grid.objects ? grid.objects[i] : nullptr,
                                static_cast<int>(done.col), static_cast<int>(done.row));
        }
      }
    }
  }

  const GridGeometry geometry = QueryGridGeometry(half);
  // Maps a grid cell to its index within the structure being traced; each structure resets its own
  // entries after tracing.
  std::vector<int32_t> cellIndex(cells, -1);
  for (BlockStructure& structure : structures) {
    const size_t count = structure.Size();
    // Structures of fewer than two cells get no outline edges and keep their flood masks.
    if (count < 2) continue;
    for (size_t i = 0; i < count; ++i) {
      cellIndex[structure.columns[i] + structure.rows[i] * width] = static_cast<int32_t>(i);
    }
    // The start: the leftmost cell by doubled column, the earlier on ties.
    size_t start = 0;
    int startColumn = 0;
    for (size_t i = 0; i < count; ++i) {
      // Doubling the column adds the half-column shift exactly: column 0 of a shifted row gives 1
      // and beats column 1 of an unshifted row at 2. The strict < keeps the earlier cell on ties.
      const int doubled =
          2 * structure.columns[i] + (IsShiftedRow(grid, static_cast<unsigned>(structure.rows[i])) ? 1 : 0);
      if (i == 0 || doubled < startColumn) {
        start = i;
        startColumn = doubled;
      }
    }
    std::vector<EdgeMask> traced(count, 0);
    std::vector<uint8_t> passed(count, 0);
    // No cell of the structure lies left of the leftmost one, so its edge 0 starts the outline.
    structure.AddOutlineEdge(grid, geometry, 0, structure.columns[start], structure.rows[start]);
    traced[start] |= 1;
    passed[start] = 1;
    size_t current = start;
    int k = 1;
    // Each edge of each cell is emitted or crossed at most once on the
    // outline; more steps than that mean the walk has lost its way.
    const size_t limit = 12 * count + 12;
    size_t steps = 0;
    // The walk ends when it is back at the start cell about to test edge 0 again.
    while (!(current == start && k == 0)) {
      if (++steps > limit) {
        g_GlobalApp_LogContext.Error().PrintF(
            "*** AI outline of %u cells did not close - outline ended\n", static_cast<unsigned>(count));
        break;
      }
      // An exposed edge is emitted, and the walk turns on to the next edge of the same cell.
      if (structure.masks[current] & (1u << k)) {
        structure.AddOutlineEdge(grid, geometry, k, structure.columns[current], structure.rows[current]);
        traced[current] |= static_cast<EdgeMask>(1u << k);
        k = (k + 1) % 6;
        continue;
      }
      passed[current] = 1;
      unsigned nc = 0;
      unsigned nr = 0;
      // A covered edge is crossed into the neighbour; one that is not part of this structure ends
      // the walk with a logged error.
      StepAcrossEdge(k, grid, static_cast<unsigned>(structure.columns[current]),
                     static_cast<unsigned>(structure.rows[current]), &nc, &nr);
      const int32_t next = IsOutsideGrid(grid, nc, nr) ? -1 : cellIndex[nc + nr * width];
      if (next < 0) {
        g_GlobalApp_LogContext.Error().PrintF(
            "*** AI outline lost at cell %u, %u - outline ended\n", nc, nr);
        break;
      }
      current = static_cast<size_t>(next);
      // The shared edge is (k + 3) % 6 in the neighbour, so the walk goes on with the edge after
      // it: crossing edge 3 resumes at edge 1 of the cell to the right.
      k = (k + 4) % 6;
    }
    for (size_t i = 0; i < count; ++i) {
      // Each mask now holds only the edges emitted on the outer outline; edges facing inner holes
      // are dropped.
      structure.masks[i] = traced[i];
      cellIndex[structure.columns[i] + structure.rows[i] * width] = -1;
    }
    // Cells that border only inner holes are no part of the outline.
    for (size_t i = count; i-- > 0;) {
      if (!passed[i]) structure.RemoveCell(i);
    }
  }
}

// --- Reachability ---

CharacterRecord ComputerPlayerState::GetAIProfile() const {
  return ProfileOf(m_player.GetCharacterType());
}

void ComputerPlayerState::MarkReachabilityStale(int playerIndex) {
  // Only this player's reachability on its half is made stale.
  g_AiAnalysisMarks.SetValid(playerIndex & 1, ReachabilityMark(playerIndex), false);
}

const std::vector<EdgeMask>& ComputerPlayerState::GetReachability(int playerIndex) {
  const int index = playerIndex & 3;
  const int mark = ReachabilityMark(index);
  // Reachability is recomputed only when its mark is invalid.
  if (!g_AiAnalysisMarks.IsValid(index & 1, mark)) {
    ComputeReachability(index);
    g_AiAnalysisMarks.SetValid(index & 1, mark, true);
  }
  return g_AIAnalysis.reachability[index];
}

void ComputerPlayerState::GetFiringWindow(int playerIndex, ZVector3* topLeft,
                                          ZVector3* bottomRight) {
  const int half = playerIndex & 1;
  // Another player's window is measured with its own bounds and profile.
  const PlayerTask* who = &m_player;
  if ((playerIndex & 3) != m_side) {
    // When no player is found for that side, the own player's bounds and profile are used.
    if (const PlayerTask* other = PlayerTask::FromSide(playerIndex & 3)) who = other;
  }
  float lo = 0.0f;
  float hi = 0.0f;
  GetSafeRangeOf(*who, half, &lo, &hi);
  const CharacterRecord profile = ProfileOf(who->GetCharacterType());
  const float water = QueryWaterLevel(half);
  // x spans the range from GetSafeRangeOf; y lies at the two profile offsets above the water
  // level, the high word giving the top.
  if (topLeft) *topLeft = ZVector3(lo, water + profile.GetFloat(kWindowHighWord), 0.0f);
  if (bottomRight) *bottomRight = ZVector3(hi, water + profile.GetFloat(kWindowLowWord), 0.0f);
}

void ComputerPlayerState::ComputeReachability(int playerIndex) {
  const int index = playerIndex & 3;
  const int half = index & 1;
  const BlockGrid grid = QueryBlockGrid(half);
  const size_t width = static_cast<size_t>(grid.width);
  const size_t height = static_cast<size_t>(grid.height);
  std::vector<EdgeMask>& buffer = g_AIAnalysis.reachability[index];
  // Every cell starts with no reachable edge.
  buffer.assign(width * height, 0);

  HideDebugLines();
  // May rebuild the half's structures first.
  const std::vector<BlockStructure>& structures = GetStructures(half);
  ZVector3 topLeft;
  ZVector3 bottomRight;
  GetFiringWindow(index, &topLeft, &bottomRight);
  const Window window(topLeft, bottomRight);

  std::vector<OutlineEdge> list;
  for (const BlockStructure& structure : structures) {
    for (OutlineEdge edge : structure.edges) {
      edge.edgeClass = OutlineEdge::ClassifyWindow(edge.start, edge.end, window.corners);
      // The window lies behind the edge.
      if (half == 1 && edge.edgeClass == OutlineEdge::kLeftOfEdge) edge.edgeClass = OutlineEdge::kHidden;
      if (half == 0 && edge.edgeClass == OutlineEdge::kRightOfEdge) edge.edgeClass = OutlineEdge::kHidden;
      list.push_back(edge);
    }
  }
  // The left half's outlines wind the other way round: test them reversed.
  if (half == 0) {
    std::vector<OutlineEdge> reversed;
    reversed.reserve(list.size());
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      OutlineEdge edge = *it;
      std::swap(edge.start, edge.end);
      if (edge.edgeClass == OutlineEdge::kLeftOfEdge) {
        edge.edgeClass = OutlineEdge::kRightOfEdge;
      } else if (edge.edgeClass == OutlineEdge::kRightOfEdge) {
        edge.edgeClass = OutlineEdge::kLeftOfEdge;
      }
      reversed.push_back(edge);
    }
    list.swap(reversed);
  }
  // The test reads each edge's list neighbours (previous start, next end), so the order set up
  // above matters.
  TestEdgeVisibility(list, topLeft, bottomRight);

  for (const OutlineEdge& edge : list) {
    if (edge.edgeClass == OutlineEdge::kHidden) continue;
    // Edges outside the grid are skipped.
    if (edge.column >= width || edge.row >= height) continue;
    // Each visible edge sets its own bit in its cell's mask.
    buffer[edge.column + edge.row * width] |= static_cast<EdgeMask>(edge.edgeBit);
  }

  ApplyWallCorrection(grid, buffer);

  if (g_AiDisplayFlags[kOpenBlocksDisplay]) {
    DrawWindowLines(topLeft, bottomRight);
    // Line slots start at 4 and stop before kLines; visible edges are drawn green, hidden ones
    // red.
    for (size_t i = 0; i < list.size() && i + 4 < kLines; ++i) {
      const bool hidden = list[i].edgeClass == OutlineEdge::kHidden;
      DrawDebugLine(static_cast<int>(i) + 4, list[i].start, list[i].end, hidden ? &kRed : &kGreen,
                    2.0f);
    }
  }
}

void ComputerPlayerState::TestEdgeVisibility(std::vector<OutlineEdge>& list,
                                             const ZVector3& topLeft,
                                             const ZVector3& bottomRight) {
  const Window window(topLeft, bottomRight);
  const size_t count = list.size();
  // A ray turns only towards an endpoint of the list: each ray may turn
  // towards every endpoint twice before the test counts as looping.
  const int turnLimit = 4 * static_cast<int>(count) + 16;
  bool warned = false;
  for (size_t i = 0; i < count; ++i) {
    OutlineEdge& p = list[i];
    if (p.edgeClass == OutlineEdge::kHidden) continue;
    const ZVector3 s = p.start;
    const ZVector3 e = p.end;
    // An edge with an endpoint inside the window is left with its class.
    if (window.Inside(s) || window.Inside(e)) continue;

    // b starts pointing back from s away from e, and t forward from e away from s.
    ZVector3 b = Unit(s - e);
    ZVector3 t = ZVector3(-b.x, -b.y, 0.0f);
    // The list wraps around: the first entry uses the last entry's start and the last entry the
    // first one's end.
    const ZVector3 previous = list[i == 0 ? count - 1 : i - 1].start;
    const ZVector3 next = list[i + 1 == count ? 0 : i + 1].end;
    // A neighbouring endpoint to the left of b turns b towards it; one to the right of t turns t
    // towards it.
    if (Cross(b, previous - s) > 0.0f) b = Unit(previous - s);
    if (Cross(t, next - e) < 0.0f) t = Unit(next - e);

    // A window wholly right of the start ray or wholly left of the end ray hides the edge.
    if (OutlineEdge::ClassifyWindow(s, s + b, window.corners) == OutlineEdge::kRightOfEdge) {
      p.edgeClass = OutlineEdge::kHidden;
      continue;
    }
    if (OutlineEdge::ClassifyWindow(e, e + t, window.corners) == OutlineEdge::kLeftOfEdge) {
      p.edgeClass = OutlineEdge::kHidden;
      continue;
    }
    float startLimit = kRayLength;
    float endLimit = kRayLength;
    // Only an edge whose line crosses the window limits its rays with RayLimit; others keep
    // kRayLength.
    if (p.edgeClass == OutlineEdge::kAcross) {
      startLimit = window.RayLimit(s, b);
      endLimit = window.RayLimit(e, t);
    }

    int turns = 0;
    bool keepTesting = true;
    bool hidden = false;
    // Passes over all other edges repeat while the previous pass turned a ray.
    while (keepTesting && !hidden) {
      keepTesting = false;
      size_t j = 0;
      while (j < count && !hidden) {
        if (j == i) {
          ++j;
          continue;
        }
        const OutlineEdge& q = list[j];
        const ZVector3 d = q.end - q.start;
        // Where each ray meets the line of q; only a crossing ahead of the ray, before its limit
        // and within q can turn it.
        const float us = RayParameter(s, b, q.start, d);
        const float ue = RayParameter(e, t, q.start, d);
        bool turned = false;
        bool towardsStart = false;
        if (kNear < us && us < startLimit && MeetsSegment(s, b, q)) {
          bool toStart = false;
          turned = NarrowStartRay(s, q, b, &toStart);
          if (turned) {
            ++turns;
            towardsStart = toStart;
            keepTesting = true;
            // A turned ray gets a new limit for its new direction.
            startLimit = window.RayLimit(s, b);
          }
        }
        if (kNear < ue && ue < endLimit && MeetsSegment(e, t, q)) {
          bool toStart = false;
          turned = NarrowEndRay(e, q, t, &toStart);
          if (turned) {
            ++turns;
            // Set when either ray turned towards q's start.
            towardsStart = towardsStart || toStart;
            keepTesting = true;
            endLimit = window.RayLimit(e, t);
          }
        }
        if (turned) {
          if (turns > turnLimit) {
            // Rays that keep turning: the edge counts as hidden.
            hidden = true;
            if (!warned) {
              g_GlobalApp_LogContext.Warning().PrintF(
                  "*** AI visibility test of %u edges stopped after %d ray turns\n",
                  static_cast<unsigned>(count), turns);
              warned = true;
            }
            break;
          }
          // The edge is hidden once no window corner is left of b or the window lies wholly left
          // of the end ray.
          if (!window.InWedge(s, b, e, t)) {
            hidden = true;
            break;
          }
          // Non-parallel rays that cross each other ahead of both origins, within either limit,
          // close the wedge and hide the edge.
          if (Cross(b, t) != 0.0f) {
            const float u = RayParameter(s, b, e, t);
            const float v = RayParameter(e, t, s, b);
            if ((kNear < u && u < startLimit) || (kNear < v && v < endLimit)) {
              hidden = true;
              break;
            }
          }
        }
        // With debugStep set, each step of the test is shown.
        if (g_AIAnalysis.debugStep) ShowVisibilityStep(list, topLeft, bottomRight, p, b, t);
        // After a turn towards q's start the preceding entry is tested again; otherwise the test
        // moves on.
        if (turned && towardsStart && j != 0) {
          --j;
        } else {
          ++j;
        }
      }
    }
    if (hidden) p.edgeClass = OutlineEdge::kHidden;
  }
}

// --- Cell and group queries ---

EdgeMask ComputerPlayerState::GetReachableEdges(const BlockGrid& grid, unsigned col, unsigned row) {
  // Reads this player's own buffer; an index beyond it gives no edges.
  const std::vector<EdgeMask>& buffer = GetReachability(m_side);
  const size_t i = col + static_cast<size_t>(row) * static_cast<size_t>(std::max(grid.width, 0));
  return i < buffer.size() ? buffer[i] : 0;
}

bool ComputerPlayerState::IsCellReachable(const BlockGrid& grid, unsigned col, unsigned row) {
  return GetReachableEdges(grid, col, row) != 0;
}

int ComputerPlayerState::CountReachableEdges(const BlockGrid& grid, unsigned col, unsigned row) {
  int count = 0;
  // Each step clears the lowest set bit: mask 0x2D takes four steps and gives 4.
  for (EdgeMask mask = GetReachableEdges(grid, col, row); mask; mask &= mask - 1) ++count;
  return count;
}

// True at the first reachable cell; an empty group gives false.
bool ComputerPlayerState::IsGroupReachable(const BlockGrid& grid, const BlockGroup& group) {
  for (size_t i = 0; i < group.Size(); ++i) {
    if (IsCellReachable(grid, static_cast<unsigned>(group.columns[i]),
                        static_cast<unsigned>(group.rows[i]))) {
      return true;
    }
  }
  return false;
}

int ComputerPlayerState::CountGroupReachableEdges(const BlockGrid& grid, const BlockGroup& group) {
  int count = 0;
  for (size_t i = 0; i < group.Size(); ++i) {
    // Sums the reachable edge counts of all cells in the group.
    count += CountReachableEdges(grid, static_cast<unsigned>(group.columns[i]),
                                 static_cast<unsigned>(group.rows[i]));
  }
  return count;
}
