// The computer player's decision handlers: what each kind of decision with
// the held weapon pushes, or why it declines, and the combo group steps
// that choose the blocks a combo decision aims at.
//
// Grid terms (AIAnalysis.h): a cell is open when the player can reach one
// of its edges (IsCellReachable), its open-side count is the number of such
// edges; a coloured block is one of colour 1-6; a neighbour cell outside the
// grid counts as empty.
#include <algorithm>
#include <cmath>
#include <limits>

#include "entities/CharacterEntity.h"
#include "entities/ILandBlock.h"
#include "entities/ILandPickup.h"
#include "tasks/GameRoot.h"
#include "tasks/LandTask.h"
#include "tasks/PlayerTask.h"
#include "weapons/AITuningIds.h"
#include "weapons/BaseWeapon.h"
#include "weapons/ComputerPlayerState.h"

namespace {
constexpr int kStarType = 1117;
constexpr int kCrateType = 1602;
constexpr int kGreyColour = 6;
// Pickup flags the star and crate decisions read.
constexpr uint8_t kPickupKnockedLoose = 1 << 1;
constexpr uint8_t kPickupTrapped = 1 << 5;

constexpr const char* kTargetGroupLabel = "Target Group.";
constexpr const char* kJoinGroupsLabel = "Join Groups.";
constexpr const char* kExpandGroupLabel = "Expand Group.";
constexpr const char* kCreateNewGroupLabel = "Create New Group.";

int ColourOf(const BaseEntity* block) {
  const ILandBlock* view = LandBlockOf(const_cast<BaseEntity*>(block));
  return view ? view->GetColourType() : 0;
}

bool IsColoured(const BaseEntity* block) {
  const int colour = ColourOf(block);
  return colour >= 1 && colour <= kGreyColour;
}

// The block in the cell, or null for an empty cell or one outside the grid.
BaseEntity* BlockIn(const BlockGrid& grid, unsigned col, unsigned row) {
  return IsOutsideGrid(grid, col, row) ? nullptr : GetBlockAt(grid, col, row);
}

// The blocks of the six neighbour cells of (col, row) that pass the test,
// in direction order.
template <class Test>
void AddNeighbourBlocks(const BlockGrid& grid, unsigned col, unsigned row, Test test,
                        std::vector<EntityRef>* out) {
  for (int d = 0; d < 6; ++d) {
    unsigned ncol = 0;
    unsigned nrow = 0;
    StepToNeighbour(d, grid, col, row, &ncol, &nrow);
    const BaseEntity* block = BlockIn(grid, ncol, nrow);
    if (block && test(block)) out->push_back(EntityRef(block));
  }
}

const std::vector<BlockGroup>& GroupsOf(int half, int colour) {
  static const std::vector<BlockGroup> c_none;
  if (colour < 0 || colour >= AIAnalysis::kColours) return c_none;
  return g_AIAnalysis.groups[half & 1][colour];
}
}  // namespace

// --- The handlers ---

bool ComputerPlayerState::DecideAttackOpponent() {
  if (CountActivePlayers() == 1) return false;
  // The opponents' characters and boats: sides 0 and 2 for an odd side, 1
  // and 3 for an even one.
  std::vector<EntityRef> candidates;
  const int first = (m_side & 1) ? 0 : 1;
  for (int side = first; side < 4; side += 2) {
    const PlayerTask* opponent = PlayerTask::FromSide(side);
    if (!opponent) continue;
    if (const BaseEntity* character = opponent->GetCharacterEntity()) {
      candidates.push_back(EntityRef(character));
    }
    if (const BaseEntity* boat = opponent->GetBoatEntity()) candidates.push_back(EntityRef(boat));
  }
  if (candidates.empty()) return false;
  PushInstruction(AIInstruction::HitOneOf(std::move(candidates)), "Attack Opponent.");
  return true;
}

bool ComputerPlayerState::DecideCreateCombos(int colour) {
  const int half = GetHalf();
  const BlockGrid grid = QueryBlockGrid(half);
  // A grey group open on enough sides is the target.
  const BlockGroup* grey = nullptr;
  int greyTotal = 0;
  for (const BlockGroup& group : GroupsOf(half, kGreyColour)) {
    const int total = CountGroupReachableEdges(grid, group);
    if (total > greyTotal) {
      grey = &group;
      greyTotal = total;
    }
  }
  if (grey && greyTotal >= AITuneInt(AITuningId::kGreyGroupOpenSides)) {
    return TargetGroup(grid, *grey, true);
  }
  const size_t groups = GroupsOf(half, colour).size();
  if (groups == 0) return CreateNewGroup(grid, colour);
  if (groups == 1) return ExpandGroup(grid, colour) || CreateNewGroup(grid, colour);
  return JoinGroups(grid, colour) || ExpandGroup(grid, colour) || CreateNewGroup(grid, colour);
}

bool ComputerPlayerState::DecideTriggerCombos(int colour) {
  const int half = GetHalf();
  const BlockGrid grid = QueryBlockGrid(half);
  const BlockGroup* best = nullptr;
  int bestTotal = 0;
  for (const BlockGroup& group : GroupsOf(half, colour)) {
    const int total = CountGroupReachableEdges(grid, group);
    if (total > bestTotal) {
      best = &group;
      bestTotal = total;
    }
  }
  return best && TargetGroup(grid, *best, false);
}

bool ComputerPlayerState::DecideDestroyMyBlocks() {
  PushInstruction(AIPrototype::DestroyBlocks(), "Destroy Blocks.");
  return true;
}

bool ComputerPlayerState::DecideDestroyOpponentsBlocks() {
  if (!IsDividerPathClear(GetHalf())) return false;
  PushInstruction(AIPrototype::FireThroughDivider(), "Destroy Opponents Blocks.");
  return true;
}

bool ComputerPlayerState::DecideDestroyStars() {
  if (!IsDividerPathClear(GetHalf())) return false;
  PushInstruction(AIPrototype::FireThroughDivider(), "Destroy Stars.");
  return true;
}

bool ComputerPlayerState::DecideDestroyCrates() {
  if (!IsDividerPathClear(GetHalf())) return false;
  PushInstruction(AIPrototype::FireThroughDivider(), "Destroy Crates.");
  return true;
}

bool ComputerPlayerState::DecideCollectStars() { return CollectFirstPickup(kStarType, "Collect Free Stars."); }

bool ComputerPlayerState::DecideCollectCrates() {
  return CollectFirstPickup(kCrateType, "Collect Free Crates.");
}

bool ComputerPlayerState::CollectFirstPickup(int type, const char* label) {
  float lo = 0.0f;
  float hi = 0.0f;
  GetOwnSafeRange(&lo, &hi);
  BaseEntity* first = nullptr;
  ForEachEntityOf(type, [&](BaseEntity* entity) {
    const float x = entity->GetPosition().x;
    if (first || !(x >= lo && x <= hi)) return;
    const ILandPickup* pickup = LandPickupOf(entity);
    const uint8_t flags = pickup ? pickup->GetPickupFlags() : 0;
    if (!(flags & (kPickupTrapped | kPickupKnockedLoose))) first = entity;
  });
  if (!first) return false;
  PushInstruction(AIInstruction::CollectItem(first), label);
  return true;
}

bool ComputerPlayerState::DecideActivateUtility() {
  PushInstruction(AIPrototype::Fire(), "Weapon wants using.");
  return true;
}

// --- The group steps ---

bool ComputerPlayerState::TargetGroup(const BlockGrid& grid, const BlockGroup& group,
                                      bool withNeighbours) {
  const size_t size = group.Size();
  if (size == 0) return false;
  // The member open on most sides first (the first of equals), then the
  // others in group order.
  size_t best = 0;
  int bestCount = CountReachableEdges(grid, group.columns[0], group.rows[0]);
  for (size_t i = 1; i < size; ++i) {
    const int count = CountReachableEdges(grid, group.columns[i], group.rows[i]);
    if (count > bestCount) {
      best = i;
      bestCount = count;
    }
  }
  std::vector<EntityRef> candidates;
  if (group.blocks[best]) candidates.push_back(EntityRef(group.blocks[best]));
  for (size_t i = 0; i < size; ++i) {
    if (i != best && group.blocks[i]) candidates.push_back(EntityRef(group.blocks[i]));
  }
  if (withNeighbours) {
    // The members that touch other members come once more.
    std::vector<EntityRef> gathered;
    for (size_t i = 0; i < size; ++i) {
      std::vector<EntityRef> around;
      AddNeighbourBlocks(grid, group.columns[i], group.rows[i],
                         [](const BaseEntity*) { return true; }, &around);
      for (const EntityRef& block : around) {
        if (std::find(gathered.begin(), gathered.end(), block) == gathered.end()) {
          gathered.push_back(block);
        }
      }
    }
    const size_t members = candidates.size();
    for (const EntityRef& block : gathered) {
      if (std::find(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(members),
                    block) != candidates.begin() + static_cast<std::ptrdiff_t>(members)) {
        candidates.push_back(block);
      }
    }
  }
  if (candidates.empty()) return false;
  PushInstruction(AIInstruction::HitOneOf(std::move(candidates)), kTargetGroupLabel);
  return true;
}

float ComputerPlayerState::GroupDistance(const BlockGrid& grid, const BlockGroup& a,
                                         const BlockGroup& b, int* midCol, int* midRow) {
  // Cells in doubled coordinates: a shifted row half a cell further in.
  auto doubled = [&grid](int col, int row, int* x, int* y) {
    *x = 2 * col + (IsShiftedRow(grid, static_cast<unsigned>(row)) ? 1 : 0);
    *y = 2 * row;
  };
  float best = std::numeric_limits<float>::infinity();
  bool any = false;
  for (size_t i = 0; i < a.Size(); ++i) {
    int ax = 0;
    int ay = 0;
    doubled(a.columns[i], a.rows[i], &ax, &ay);
    for (size_t j = 0; j < b.Size(); ++j) {
      int bx = 0;
      int by = 0;
      doubled(b.columns[j], b.rows[j], &bx, &by);
      const float dx = static_cast<float>(bx - ax) / 2.0f;
      const float dy = static_cast<float>(by - ay) / 2.0f;
      const float distance = std::sqrt(dx * dx + dy * dy);
      if (!any || distance < best) {
        any = true;
        best = distance;
        if (midCol) *midCol = (ax + bx) / 4;
        if (midRow) *midRow = (ay + by) / 4;
      }
    }
  }
  return best;
}

bool ComputerPlayerState::JoinGroups(const BlockGrid& grid, int colour) {
  const std::vector<BlockGroup>& groups = GroupsOf(GetHalf(), colour);
  if (groups.size() < 2) return false;
  // The two nearest groups (the pair 0, 1 first; only a strictly nearer
  // pair replaces it) and the cell between their nearest members.
  int midCol = 0;
  int midRow = 0;
  float nearest = GroupDistance(grid, groups[0], groups[1], &midCol, &midRow);
  for (size_t i = 0; i < groups.size(); ++i) {
    for (size_t j = i + 1; j < groups.size(); ++j) {
      if (i == 0 && j == 1) continue;
      int col = 0;
      int row = 0;
      const float distance = GroupDistance(grid, groups[i], groups[j], &col, &row);
      if (distance < nearest) {
        nearest = distance;
        midCol = col;
        midRow = row;
      }
    }
  }
  auto otherColour = [colour](const BaseEntity* block) {
    return IsColoured(block) && ColourOf(block) != colour;
  };
  auto open = [&](unsigned col, unsigned row) {
    return !IsOutsideGrid(grid, col, row) && IsCellReachable(grid, col, row);
  };
  unsigned col = static_cast<unsigned>(midCol);
  unsigned row = static_cast<unsigned>(midRow);
  std::vector<EntityRef> candidates;
  const BaseEntity* middle = open(col, row) ? GetBlockAt(grid, col, row) : nullptr;
  if (!middle) {
    // A neighbour of the middle cell holding a block of another colour
    // becomes the middle.
    for (int d = 0; d < 6 && !middle; ++d) {
      unsigned ncol = 0;
      unsigned nrow = 0;
      StepToNeighbour(d, grid, col, row, &ncol, &nrow);
      if (!open(ncol, nrow)) continue;
      const BaseEntity* block = GetBlockAt(grid, ncol, nrow);
      if (block && otherColour(block)) {
        middle = block;
        col = ncol;
        row = nrow;
      }
    }
    if (!middle) return false;
  }
  candidates.push_back(EntityRef(middle));
  AddNeighbourBlocks(grid, col, row, otherColour, &candidates);
  PushInstruction(AIInstruction::HitOneOf(std::move(candidates)), kJoinGroupsLabel);
  return true;
}

bool ComputerPlayerState::ExpandGroup(const BlockGrid& grid, int colour) {
  auto otherColour = [colour](const BaseEntity* block) {
    return IsColoured(block) && ColourOf(block) != colour;
  };
  for (const BlockGroup& group : GroupsOf(GetHalf(), colour)) {
    // The members from the lowest row up (a bubble sort that exchanges only
    // when the first row is strictly smaller).
    std::vector<size_t> order(group.Size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (size_t pass = 1; pass < order.size(); ++pass) {
      for (size_t j = 0; j + pass < order.size(); ++j) {
        if (group.rows[order[j]] < group.rows[order[j + 1]]) std::swap(order[j], order[j + 1]);
      }
    }
    for (const size_t member : order) {
      for (int d = 0; d < 6; ++d) {
        unsigned col = 0;
        unsigned row = 0;
        StepToNeighbour(d, grid, group.columns[member], group.rows[member], &col, &row);
        if (IsOutsideGrid(grid, col, row) || !IsCellReachable(grid, col, row)) continue;
        const BaseEntity* block = GetBlockAt(grid, col, row);
        if (!block || !otherColour(block)) continue;
        std::vector<EntityRef> candidates{EntityRef(block)};
        AddNeighbourBlocks(grid, col, row, otherColour, &candidates);
        PushInstruction(AIInstruction::HitOneOf(std::move(candidates)), kExpandGroupLabel);
        return true;
      }
    }
  }
  return false;
}

bool ComputerPlayerState::CreateNewGroup(const BlockGrid& grid, int) {
  BaseWeapon* weapon = GetHeldWeapon();
  if (!weapon || grid.width <= 0 || grid.height <= 0) return false;
  // The lowest, rightmost open coloured block, and its coloured neighbours.
  for (int row = grid.height - 1; row >= 0; --row) {
    for (int col = grid.width - 1; col >= 0; --col) {
      BaseEntity* block = GetBlockAt(grid, col, row);
      if (!block || !IsCellReachable(grid, col, row) || !IsColoured(block)) continue;
      std::vector<EntityRef> candidates{EntityRef(block)};
      AddNeighbourBlocks(grid, col, row, IsColoured, &candidates);
      // A shot that touches one block type only makes no new group.
      int counts[BaseWeapon::kShotCounts] = {};
      weapon->EvaluateShot(&m_player, block, counts);
      int sum = 0;
      int largest = 0;
      for (const int count : counts) {
        sum += count;
        largest = std::max(largest, count);
      }
      if (sum == largest) return false;
      PushInstruction(AIInstruction::HitOneOf(std::move(candidates)), kCreateNewGroupLabel);
      return true;
    }
  }
  return false;
}
