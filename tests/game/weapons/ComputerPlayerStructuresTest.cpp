// The computer player's block structures, outlines and reachability on
// small hexagonal grid fixtures in the test world: lone blocks, rings,
// falling blocks, the wedge test's window rule, the walls, mirrored halves,
// and termination on many random dense grids.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "AIWorldRig.h"
#include "entities/LandBlockEntity.h"
#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerShared.h"
#include "weapons/ComputerPlayerState.h"

namespace {

using Rows = std::vector<std::string>;

class ComputerPlayerStructuresTest : public GameWorldTest {
 protected:
  void SetUp() override {
    rig.PlaceBoat(-150.0f);
    rig.SetWaterLevel(0, -140.0f);
    rig.SetWaterLevel(1, -140.0f);
  }
  ComputerPlayerState& state() { return rig.state; }
  BlockGrid Grid(int half = 0) { return state().QueryBlockGrid(half); }

  AIWorldRig rig{world};
};

// Every outline is one closed chain of edges, each on the face of a cell
// whose neighbour across it is not part of the mass.
void ExpectClosedOutline(const BlockStructure& structure, const BlockGrid& grid) {
  const std::vector<OutlineEdge>& edges = structure.edges;
  if (structure.Size() < 2) {
    EXPECT_TRUE(edges.empty());
    return;
  }
  ASSERT_FALSE(edges.empty());
  for (size_t i = 0; i < edges.size(); ++i) {
    const OutlineEdge& edge = edges[i];
    const OutlineEdge& next = edges[(i + 1) % edges.size()];
    EXPECT_NEAR(edge.end.x, next.start.x, 1e-3f) << "edge " << i;
    EXPECT_NEAR(edge.end.y, next.start.y, 1e-3f) << "edge " << i;
    int k = 0;
    while ((1 << k) != edge.edgeBit) ++k;
    unsigned col = 0;
    unsigned row = 0;
    StepAcrossEdge(k, grid, edge.column, edge.row, &col, &row);
    const ILandBlock* across = LandBlockOf(GetBlockAt(grid, col, row));
    const bool solid = across && across->GetHitDelay() == 0 &&
                       !(across->GetBlockFlags() & (ILandBlock::kBlockFalling | 0x10));
    EXPECT_FALSE(solid) << "edge " << i << " of " << int(edge.column) << "," << int(edge.row);
  }
}

TEST_F(ComputerPlayerStructuresTest, ALoneBlockIsAStructureWithoutEdgesAndNeverReachable) {
  rig.topY = -60.0f;
  rig.SetGrid(0, {".....",
                  "..R..",
                  "....."});
  const std::vector<BlockStructure>& structures = state().GetStructures(0);
  ASSERT_EQ(structures.size(), 1u);
  EXPECT_EQ(structures[0].Size(), 1u);
  EXPECT_EQ(structures[0].masks[0], kAllEdges);
  EXPECT_TRUE(structures[0].edges.empty());
  const std::vector<EdgeMask>& masks = state().GetReachability(0);
  ASSERT_EQ(masks.size(), 15u);
  for (EdgeMask mask : masks) EXPECT_EQ(mask, 0);
  EXPECT_FALSE(state().IsCellReachable(Grid(), 2, 1));
  EXPECT_TRUE(g_AiAnalysisMarks.IsValid(0, AiAnalysisMarks::kStructure));
  EXPECT_TRUE(g_AiAnalysisMarks.IsValid(0, AiAnalysisMarks::kReachableFirst));
}

TEST_F(ComputerPlayerStructuresTest, ARingAroundAHoleTracesOnlyItsOuterOutline) {
  // A full 7 x 7 mass with a hole in the middle: the hole's six neighbours
  // touch nothing but the mass and the hole, so they are dropped.
  Rows rows(7, std::string(7, 'G'));
  rows[3][3] = '.';
  rig.SetGrid(0, rows);
  const BlockGrid grid = Grid();
  const std::vector<BlockStructure>& structures = state().GetStructures(0);
  ASSERT_EQ(structures.size(), 1u);
  const BlockStructure& ring = structures[0];
  ExpectClosedOutline(ring, grid);

  // Exactly the faces towards the outside of the grid, each once.
  std::set<std::pair<int, int>> expected;
  std::set<std::pair<int, int>> cells;
  for (unsigned row = 0; row < 7; ++row) {
    for (unsigned col = 0; col < 7; ++col) {
      if (row == 3 && col == 3) continue;
      for (int k = 0; k < 6; ++k) {
        unsigned nc = 0;
        unsigned nr = 0;
        StepAcrossEdge(k, grid, col, row, &nc, &nr);
        if (IsOutsideGrid(grid, nc, nr)) {
          expected.insert({static_cast<int>(col + row * 7), k});
          cells.insert({static_cast<int>(col), static_cast<int>(row)});
        }
      }
    }
  }
  std::set<std::pair<int, int>> traced;
  for (const OutlineEdge& edge : ring.edges) {
    int k = 0;
    while ((1 << k) != edge.edgeBit) ++k;
    EXPECT_TRUE(traced.insert({edge.column + edge.row * 7, k}).second) << "edge twice";
  }
  EXPECT_EQ(traced, expected);
  std::set<std::pair<int, int>> kept;
  for (size_t i = 0; i < ring.Size(); ++i) kept.insert({ring.columns[i], ring.rows[i]});
  EXPECT_EQ(kept, cells);
  for (size_t i = 0; i < ring.Size(); ++i) {
    EXPECT_NE(ring.masks[i], 0) << ring.columns[i] << "," << ring.rows[i];
  }
}

TEST_F(ComputerPlayerStructuresTest, FallingBlocksAndBlocksInTheWaterJoinNoStructure) {
  rig.SetGrid(0, {"RRRRR"});
  auto flag = [&](int col, uint8_t flags) {
    auto* block = dynamic_cast<LandBlockEntity*>(rig.Cell(0, col, 0));
    block->SetBlockFlags(static_cast<uint8_t>(block->GetBlockFlags() | flags));
  };
  flag(1, ILandBlock::kBlockFalling);
  flag(3, LandBlockEntity::kBlockInWater);
  const std::vector<BlockStructure>& structures = state().GetStructures(0);
  ASSERT_EQ(structures.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(structures[i].Size(), 1u);
    EXPECT_EQ(structures[i].columns[0], static_cast<int>(2 * i));
    // The falling and sinking neighbours count as open faces.
    EXPECT_EQ(structures[i].masks[0], kAllEdges);
  }
}

TEST_F(ComputerPlayerStructuresTest, ItemCellsArePartOfTheMass) {
  rig.SetGrid(0, {"RSR",
                  ".C."});
  const std::vector<BlockStructure>& structures = state().GetStructures(0);
  ASSERT_EQ(structures.size(), 1u);
  const BlockStructure& mass = structures[0];
  ExpectClosedOutline(mass, Grid());
  const int star = mass.FindCell(1, 0);
  const int crate = mass.FindCell(1, 1);
  ASSERT_GE(star, 0);
  ASSERT_GE(crate, 0);
  EXPECT_EQ(mass.blocks[static_cast<size_t>(star)], nullptr);
  EXPECT_EQ(mass.items[static_cast<size_t>(star)], rig.Item(0, 1, 0));
  EXPECT_EQ(mass.items[static_cast<size_t>(crate)], rig.Item(0, 1, 1));
}

TEST_F(ComputerPlayerStructuresTest, AnEdgeWithAnEndpointInTheWindowIsNeverHidden) {
  // An edge facing down at y 50 with an edge beneath it that faces it: from
  // a window below both, the lower edge hides it; from a window round its
  // start point it stays as it was.
  OutlineEdge p;
  p.start = ZVector3(-20.0f, 50.0f, 0.0f);
  p.end = ZVector3(20.0f, 50.0f, 0.0f);
  p.edgeClass = OutlineEdge::kAcross;
  OutlineEdge q;
  q.start = ZVector3(30.0f, 30.0f, 0.0f);
  q.end = ZVector3(-30.0f, 30.0f, 0.0f);
  q.edgeClass = OutlineEdge::kHidden;
  struct Case {
    ZVector3 topLeft;
    ZVector3 bottomRight;
    int edgeClass;
  };
  const Case cases[] = {
      {ZVector3(-10.0f, 10.0f, 0.0f), ZVector3(10.0f, -10.0f, 0.0f), OutlineEdge::kHidden},
      {ZVector3(-25.0f, 55.0f, 0.0f), ZVector3(-15.0f, 45.0f, 0.0f), OutlineEdge::kAcross},
      {ZVector3(15.0f, 55.0f, 0.0f), ZVector3(25.0f, 45.0f, 0.0f), OutlineEdge::kAcross},
  };
  for (const Case& c : cases) {
    std::vector<OutlineEdge> list = {p, q};
    state().TestEdgeVisibility(list, c.topLeft, c.bottomRight);
    EXPECT_EQ(list[0].edgeClass, c.edgeClass) << c.topLeft.x;
    EXPECT_EQ(list[1].edgeClass, OutlineEdge::kHidden);
  }
}

TEST(ComputerPlayerWallTest, TheWallsTakeTheOutermostFacesOfARowPair) {
  // A 3 x 2 grid: row 0 unshifted (parity 0), row 1 shifted.
  BlockGrid grid{};
  grid.width = 3;
  grid.height = 2;
  grid.shiftedRowParity = 0;
  struct Case {
    int cell;
    EdgeMask before;
    EdgeMask after;
  };
  const Case cases[] = {
      {0, 0x01, 0x00},  // first cell of the unshifted row: only its left face
      {0, 0x03, 0x03},  // with its upper-left face
      {0, 0x21, 0x21},  // with its lower-left face
      {0, 0x09, 0x08},  // the right face stays
      {5, 0x08, 0x00},  // last cell of the shifted row: only its right face
      {5, 0x0C, 0x0C},
      {5, 0x18, 0x18},
      {3, 0x01, 0x01},  // the shifted row's first cell is not at the wall
      {2, 0x08, 0x08},  // nor is the unshifted row's last cell
  };
  for (const Case& c : cases) {
    std::vector<EdgeMask> masks(6, 0);
    masks[static_cast<size_t>(c.cell)] = c.before;
    ApplyWallCorrection(grid, masks);
    EXPECT_EQ(masks[static_cast<size_t>(c.cell)], c.after) << c.cell << " " << int(c.before);
  }
  // With parity 1 the rows swap roles.
  grid.shiftedRowParity = 1;
  std::vector<EdgeMask> masks = {0x01, 0, 0x08, 0x01, 0, 0x08};
  ApplyWallCorrection(grid, masks);
  EXPECT_EQ(masks, (std::vector<EdgeMask>{0x01, 0, 0x00, 0x00, 0, 0x08}));
}

// The reachability of player `side` for a fixture on its own half.
std::vector<EdgeMask> MasksOf(int side, const Rows& rows, float topY) {
  GameTestWorld world;
  AIWorldRig rig(world, side);
  rig.PlaceBoat(side == 0 ? -150.0f : 150.0f);
  rig.SetWaterLevel(side & 1, -140.0f);
  rig.topY = topY;
  rig.SetGrid(side & 1, rows);
  for (const BlockStructure& structure : rig.state.GetStructures(side & 1)) {
    ExpectClosedOutline(structure, rig.state.QueryBlockGrid(side & 1));
  }
  return rig.state.GetReachability(side);
}

TEST(ComputerPlayerMirrorTest, MirroredHalvesReachTheSameEdges) {
  struct Case {
    const char* what;
    Rows rows;
    float topY;
  };
  const Case cases[] = {
      {"a slab", {"RRRRRRRR", "RRRRRRRR", "..RRRR.."}, 0.0f},
      {"a staircase", {"RRRRRRRRRR", "RRRRRRR...", "RRRR......", "R........."}, 0.0f},
      {"pillars", {"R.R.R.R.R", "R.R.R.R.R", "R.R.R.R.R"}, 20.0f},
      {"an overhang", {"..RRRRRR", ".......R", "RRRR...R", "...R...."}, -20.0f},
      {"a ring", {"RRRRRR", "R....R", "R....R", "RRRRRR"}, 40.0f},
      {"high up", {"RRRRRRRRRR", ".RR..RR..R"}, 200.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<EdgeMask> left = MasksOf(0, c.rows, c.topY);
    const std::vector<EdgeMask> right = MasksOf(1, c.rows, c.topY);
    EXPECT_EQ(left, right);
    int reachable = 0;
    for (EdgeMask mask : left) reachable += mask != 0;
    EXPECT_GT(reachable, 0);
  }
}

TEST_F(ComputerPlayerStructuresTest, CellAndGroupQueriesReadTheOwnIndexsMasks) {
  rig.topY = -20.0f;
  rig.SetGrid(0, {"GGGGGG",
                  "GGGGGG"});
  const BlockGrid grid = Grid();
  const std::vector<EdgeMask>& masks = state().GetReachability(0);
  // The bottom row faces the window below; the top row's cells are covered
  // from below.
  int edges = 0;
  BlockGroup bottom;
  for (unsigned col = 0; col < 6; ++col) {
    EXPECT_EQ(state().GetReachableEdges(grid, col, 1), masks[col + 6]);
    edges += state().CountReachableEdges(grid, col, 1);
    bottom.AddCell(rig.Cell(0, static_cast<int>(col), 1), static_cast<int>(col), 1);
  }
  EXPECT_GT(edges, 0);
  EXPECT_TRUE(state().IsGroupReachable(grid, bottom));
  EXPECT_EQ(state().CountGroupReachableEdges(grid, bottom), edges);
  BlockGroup none;
  EXPECT_FALSE(state().IsGroupReachable(grid, none));

  // A stale mark recomputes; a fresh one keeps the buffer.
  ComputerPlayerState::MarkReachabilityStale(0);
  EXPECT_FALSE(g_AiAnalysisMarks.IsValid(0, AiAnalysisMarks::kReachableFirst));
  EXPECT_EQ(state().GetReachability(0), masks);
  EXPECT_TRUE(g_AiAnalysisMarks.IsValid(0, AiAnalysisMarks::kReachableFirst));
}

TEST_F(ComputerPlayerStructuresTest, EveryAnalysisOfRandomDenseGridsEnds) {
  // Dense grids with holes, falling blocks and items: every analysis ends
  // (bounded by ray turns and outline steps), every outline is closed and
  // every reachable face is an open face of its cell.
  std::mt19937 random(60);
  const char letters[] = "RRGGYYPOXWABSC";
  int reachableCells = 0;
  for (int round = 0; round < 200; ++round) {
    const int width = 6 + static_cast<int>(random() % 12);
    const int height = 3 + static_cast<int>(random() % 10);
    const unsigned density = 60 + random() % 35;
    Rows rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (std::string& row : rows) {
      for (char& cell : row) {
        if (random() % 100 < density) cell = letters[random() % (sizeof letters - 1)];
      }
    }
    const int half = round & 1;
    rig.topY = -40.0f + static_cast<float>(random() % 200);
    rig.SetGrid(half, rows, static_cast<uint8_t>(random() & 1));
    const BlockGrid grid = state().QueryBlockGrid(half);
    for (int col = 0; col < width; ++col) {
      for (int row = 0; row < height; ++row) {
        auto* block = dynamic_cast<LandBlockEntity*>(rig.Cell(half, col, row));
        if (block && random() % 10 == 0) block->SetBlockFlags(ILandBlock::kBlockFalling);
      }
    }
    g_AiAnalysisMarks.ClearHalf(half);
    for (const BlockStructure& structure : state().GetStructures(half)) {
      ExpectClosedOutline(structure, grid);
    }
    for (int index : {half, half + 2}) {
      const std::vector<EdgeMask>& masks = state().GetReachability(index);
      ASSERT_EQ(masks.size(), static_cast<size_t>(width * height));
      for (size_t i = 0; i < masks.size(); ++i) {
        if (!masks[i]) continue;
        ++reachableCells;
        const unsigned col = static_cast<unsigned>(i % static_cast<size_t>(width));
        const unsigned row = static_cast<unsigned>(i / static_cast<size_t>(width));
        EXPECT_TRUE(GetBlockAt(grid, col, row) || GetItemAt(grid, col, row)) << round;
      }
    }
    if (HasFailure()) break;
  }
  // The window sees some of them.
  EXPECT_GT(reachableCells, 0);
}

}  // namespace
