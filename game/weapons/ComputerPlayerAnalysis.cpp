// The computer players' world analysis: the store, the interval lists, the
// safe and clear zones, the colour groups, the block clearance, the divider
// path and the star and crate census (see ComputerPlayerState.h).
#include <algorithm>
#include <cmath>

#include "entities/DividerEntity.h"
#include "entities/ILandBlock.h"
#include "entities/ILandPickup.h"
#include "entities/LandBlockEntity.h"
#include "entities/PickupEntity.h"
#include "entities/WaterEntity.h"
#include "tasks/LandTask.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "weapons/BaseMissile.h"
#include "weapons/ComputerPlayerShared.h"
#include "weapons/ComputerPlayerState.h"
#include "weapons/ShieldEntity.h"

// The single analysis store shared by all computer players; each part records which task owns it.
AIAnalysis g_AIAnalysis;

namespace {
// The left half's water-level parameter; the right half's is one more.
constexpr int kLeftWaterParam = 1326;
// The height UpdateBlockClearance uses when the grid holds no block.
constexpr float kFieldTop = 240.0f;
// The water height used when no water entity is found.
constexpr float kFieldFloor = -240.0f;
// Each half spans from the divider's thickness out to this x.
constexpr float kWallX = 320.0f;
// A shield with this much time left protects its half from the hazards.
constexpr int32_t kShieldProtectsMs = 5000;
// The low blocks: the headroom above the player, and the band above it
// that is still unsafe to stand under.
constexpr float kHeadroom = 16.0f;
constexpr float kLowBand = 40.0f;
constexpr int kBazookaMissileType = 1316;
constexpr int kDynamiteMissileType = 1320;
constexpr int kTorpedoType = 1620;
constexpr int kMineType = 1655;
constexpr int kJunkType = 1145;
constexpr int kStarType = 1117;
constexpr int kCrateType = 1602;
// Dynamite keeps the boat 40 x its explosion scale away in its direction;
// a torpedo twice its reach of 50.
constexpr float kDynamiteReach = 40.0f;
constexpr float kTorpedoReach = 100.0f;
// A cell count that no block grid reaches (a wrong answer is read as empty).
constexpr int64_t kMaxCells = 1 << 20;

// The three-way place of v against [lo, hi]: 0 below, 1 inside, 2 above.
int Classify(float v, float lo, float hi) { return v < lo ? 0 : (v <= hi ? 1 : 2); }

// A block's view when the cell holds a land block.
ILandBlock* BlockView(BaseEntity* entity) { return LandBlockOf(entity); }

// The x where the flight crosses height h, the later crossing in the
// direction of flight (both the missile's x when it never reaches h).
float CrossingAt(const BaseMissile& missile, float h) {
  const ZVector3& p = missile.GetLaunchPoint();
  const ZVector3& v = missile.GetLaunchVelocity();
  const float g = missile.GetGravity();
  // Solves launch.y + v.y t - g t²/2 = h; a negative d means the arc never reaches h. Example:
  // launch (0, 0), v (10, 10), g 10, h 0 give root 10 and crossings at x 0 and 20. For a rightward
  // flight, 20 is taken.
  const float d = v.y * v.y + 2.0f * g * (p.y - h);
  if (d < 0.0f) return missile.GetPosition().x;
  const float root = std::sqrt(d);
  const float first = p.x + v.x * (v.y + root) / g;
  const float second = p.x + v.x * (v.y - root) / g;
  return v.x > 0.0f ? std::max(first, second) : std::min(first, second);
}
}  // namespace

// --- The store ---

void AIAnalysis::Reset() { *this = AIAnalysis(); }

// Releases what a leaving task owned: the analysis ownership, and any safe list it computed,
// marked dirty with -1 so the next reader rebuilds it. The player's reachability masks are freed
// by swapping with an empty vector.
void AIAnalysis::ForgetPlayer(int taskId, int playerIndex) {
  if (owner == taskId) {
    owner = -1;
    age = -1;
  }
  for (int half = 0; half < kHalves; ++half) {
    if (safeOwner[half] == taskId) {
      safeOwner[half] = -1;
      safeDirty[half] = -1;
    }
  }
  if (playerIndex >= 0 && playerIndex < kPlayers) {
    std::vector<EdgeMask>().swap(reachability[playerIndex]);
  }
}

// --- Interval lists ---

void IntervalList::Subtract(float a, float b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return;
  size_t i = 0;
  while (i < entries.size()) {
    const Interval entry = entries[i];
    const int ca = Classify(a, entry.lo, entry.hi);
    const int cb = Classify(b, entry.lo, entry.hi);
    if (ca == 0) {
      if (cb == 1) {
        entries[i].lo = b;
      } else if (cb == 2) {
        // Covered: the next entry moves into this place.
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      ++i;
    } else if (ca == 1) {
      if (cb == 1) {
        entries[i].hi = a;
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(i) + 1, {b, entry.hi});
        // Skips over the new right piece, which lies above b.
        i += 2;
        continue;
      }
      if (cb == 2) entries[i].hi = a;
      ++i;
    } else {
      ++i;
    }
  }
}

// Answers from the first entry that ends at or after a: true when that entry starts at or before
// b. Later entries are not examined.
bool IntervalList::Overlaps(float a, float b) const {
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  for (const Interval& entry : entries) {
    if (entry.hi < a) continue;
    return b >= entry.lo;
  }
  return false;
}

// Both ends are included.
bool IntervalList::Contains(float x) const {
  for (const Interval& entry : entries) {
    if (entry.lo <= x && x <= entry.hi) return true;
  }
  return false;
}

// --- The state ---

ComputerPlayerState::ComputerPlayerState(PlayerTask& player)
    : m_player(player), m_side(player.GetSide()), m_taskId(player.GetTaskId()) {}

// Kills this player's probes and gives up its share of the shared analysis.
ComputerPlayerState::~ComputerPlayerState() {
  KillProbes();
  g_AIAnalysis.ForgetPlayer(m_taskId, m_side);
}

// Clears the shared store and forgets the debug sprites, which all players share.
void ComputerPlayerState::ResetStatics() {
  g_AIAnalysis.Reset();
  ResetDebugSprites();
}

// --- Queries ---

BlockGrid ComputerPlayerState::QueryBlockGrid(int half) const {
  // Only the low bit of half is sent. A missing, non-positive or oversized answer becomes an empty
  // grid, so loops over width × height cells run zero times. Example: 2000 × 1000 cells is over 1
  // << 20 and is rejected.
  BlockGrid grid{};
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GET_BLOCK_GRID, half & 1, &grid);
  const int64_t cells = static_cast<int64_t>(grid.width) * grid.height;
  if (!grid.blocks || grid.width <= 0 || grid.height <= 0 || cells > kMaxCells) {
    grid = BlockGrid{};
    grid.side = half & 1;
  }
  return grid;
}

GridGeometry ComputerPlayerState::QueryGridGeometry(int half) const {
  GridGeometry geometry{};
  // If the message goes unanswered, the geometry stays zero.
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GET_GRID_GEOMETRY, half & 1, &geometry);
  return geometry;
}

DividerStatus ComputerPlayerState::QueryDividerStatus() const {
  DividerStatus status{};
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GET_DIVIDER_STATUS, 0, &status);
  return status;
}

float ComputerPlayerState::QueryWaterLevel(int half) const {
  // The Water Task answers the surface; without it the water entity's own.
  float level = GetWaterEntityHeight(half);
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GET_WATER_LEVEL, kLeftWaterParam + (half & 1), &level);
  return level;
}

float ComputerPlayerState::GetWaterEntityHeight(int half) const {
  // Without the game root or a water entity, the field floor is used.
  if (!g_GameRoot) return kFieldFloor;
  BaseEntity* entity = (half & 1) ? g_GameRoot->GetSide1Water() : g_GameRoot->GetSide0Water();
  // One water across the field serves both halves.
  if (!entity && (half & 1)) entity = g_GameRoot->GetSide0Water();
  const auto* water = dynamic_cast<const WaterEntity*>(entity);
  return water ? water->GetLevel() + water->GetPosition().y : kFieldFloor;
}

float ComputerPlayerState::GetTopY() const { return m_player.GetBounds().maxY; }

// Falls back to the boat's x, then to 0.
float ComputerPlayerState::GetCharacterX() const {
  if (const BaseEntity* character = m_player.GetCharacterEntity()) return character->GetPosition().x;
  if (const BaseEntity* boat = m_player.GetBoatEntity()) return boat->GetPosition().x;
  return 0.0f;
}

// --- Safe and clear zones ---

void ComputerPlayerState::UpdateSafeZones(int half) {
  // Rebuilds both lists for the half only when safeDirty is nonzero. AgeAnalysis raises safeDirty
  // on each call for the halves this task owns, so other tasks reuse the lists until the owner
  // ages them.
  const int h = half & 1;
  AIAnalysis& analysis = g_AIAnalysis;
  if (analysis.safeDirty[h] == 0) return;
  IntervalList& safe = analysis.safeList[h];
  IntervalList& clear = analysis.clearList[h];
  safe.Clear();
  clear.Clear();
  const float thickness = QueryDividerStatus().halfThickness;
  // The left half runs from -320 to the divider's left face, and the right half from its right
  // face to 320.
  const Interval whole = h == 0 ? Interval{-kWallX, -thickness} : Interval{thickness, kWallX};
  safe.Add(whole.lo, whole.hi);
  clear.Add(whole.lo, whole.hi);

  bool shielded = false;
  ForEachEntityOf(ShieldEntity::kTypeId, [&](BaseEntity* entity) {
    const auto* shield = dynamic_cast<const ShieldEntity*>(entity);
    // A shield on this half with at least 5 s left keeps falling blocks, junk and missiles out of
    // the safe list. Low blocks are removed either way.
    if (shield && (shield->GetSide() & 1) == h && shield->GetTimeLeftMs() >= kShieldProtectsMs) {
      shielded = true;
    }
  });
  if (!shielded) {
    SubtractFallingBlocks(h);
    SubtractJunk(h);
    SubtractMissileZones(h);
  }
  SubtractLowBlocks(h);
  analysis.safeDirty[h] = 0;
  analysis.safeOwner[h] = m_taskId;
}

void ComputerPlayerState::SubtractFallingBlocks(int half) {
  const BlockGrid grid = QueryBlockGrid(half);
  IntervalList& safe = g_AIAnalysis.safeList[half & 1];
  const int cells = grid.width * grid.height;
  for (int i = 0; i < cells; ++i) {
    const ILandBlock* block = BlockView(grid.blocks[i]);
    if (!block) continue;
    const uint8_t flags = block->GetBlockFlags();
    // Only falling blocks that are not yet in water remove their width, x ± kHalfSize, from the
    // safe list.
    if (!(flags & ILandBlock::kBlockFalling) || (flags & LandBlockEntity::kBlockInWater)) continue;
    const float x = grid.blocks[i]->GetPosition().x;
    safe.Subtract(x - LandBlockEntity::kHalfSize, x + LandBlockEntity::kHalfSize);
  }
}

void ComputerPlayerState::SubtractLowBlocks(int half) {
  const BlockGrid grid = QueryBlockGrid(half);
  IntervalList& safe = g_AIAnalysis.safeList[half & 1];
  IntervalList& clear = g_AIAnalysis.clearList[half & 1];
  // Example: top 100 gives base 116. A block at y 110 is cut from both lists, one at 130 only from
  // the safe list, and one at 160 from neither.
  const float base = GetTopY() + kHeadroom;
  const int cells = grid.width * grid.height;
  for (int i = 0; i < cells; ++i) {
    const ILandBlock* block = BlockView(grid.blocks[i]);
    // Blocks already in the water are skipped.
    if (!block || (block->GetBlockFlags() & LandBlockEntity::kBlockInWater)) continue;
    const ZVector3& at = grid.blocks[i]->GetPosition();
    if (at.y >= base + kLowBand) continue;
    const float lo = at.x - LandBlockEntity::kHalfSize;
    const float hi = at.x + LandBlockEntity::kHalfSize;
    safe.Subtract(lo, hi);
    if (at.y < base) clear.Subtract(lo, hi);
  }
}

void ComputerPlayerState::SubtractJunk(int half) {
  IntervalList& safe = g_AIAnalysis.safeList[half & 1];
  // Each junk entity removes x ± its collision radius, whichever half it is on.
  ForEachEntityOf(kJunkType, [&](BaseEntity* junk) {
    const float r = junk->GetCollisionShape().GetRadius();
    safe.Subtract(junk->GetPosition().x - r, junk->GetPosition().x + r);
  });
}

void ComputerPlayerState::SubtractMissileZones(int half) {
  const int h = half & 1;
  IntervalList& safe = g_AIAnalysis.safeList[h];
  const float water = GetWaterEntityHeight(h);
  const float topY = GetTopY();
  const bool open = QueryDividerStatus().open != 0;
  const float characterX = GetCharacterX();

  ForEachEntityOf(kBazookaMissileType, [&](BaseEntity* entity) {
    const auto* missile = dynamic_cast<const BaseMissile*>(entity);
    if (!missile) return;
    const float x = missile->GetPosition().x;
    const ZVector3& velocity = missile->GetVelocity();
    // A bazooka missile counts only while it is closing on the character's x.
    const bool towards =
        (x < characterX && velocity.x > 0.0f) || (x > characterX && velocity.x < 0.0f);
    if (!towards) return;
    // This side's own missile is skipped while it is on its way down.
    if (missile->GetSide() == h && velocity.y < 0.0f) return;
    const bool overThisHalf = h == 0 ? x < 0.0f : x > 0.0f;
    // With the divider closed, only missiles over this half count.
    if (!open && !overThisHalf) return;
    // A missile in the water flies without gravity: its arc has no landing.
    const float g = missile->GetGravity();
    if (g == 0.0f || !std::isfinite(g)) return;
    const float atTop = CrossingAt(*missile, topY);
    const float atWater = CrossingAt(*missile, water);
    // The span between where the arc crosses the player's top and where it meets the water is
    // removed.
    safe.Subtract(std::min(atTop, atWater), std::max(atTop, atWater));
  });

  ForEachEntityOf(kDynamiteMissileType, [&](BaseEntity* entity) {
    const auto* missile = dynamic_cast<const BaseMissile*>(entity);
    if (!missile) return;
    const float x = missile->GetPosition().x;
    // Dynamite removes 40 × its explosion scale ahead in its x direction; torpedoes remove a fixed
    // 100 ahead; mines remove their radius on both sides.
    const float reach = kDynamiteReach * missile->GetExplosionScale();
    if (missile->GetVelocity().x > 0.0f) {
      safe.Subtract(x, x + reach);
    } else {
      safe.Subtract(x - reach, x);
    }
  });

  ForEachEntityOf(kTorpedoType, [&](BaseEntity* torpedo) {
    const float x = torpedo->GetPosition().x;
    if (torpedo->GetVelocity().x > 0.0f) {
      safe.Subtract(x, x + kTorpedoReach);
    } else {
      safe.Subtract(x - kTorpedoReach, x);
    }
  });

  ForEachEntityOf(kMineType, [&](BaseEntity* mine) {
    const float r = mine->GetCollisionShape().GetRadius();
    safe.Subtract(mine->GetPosition().x - r, mine->GetPosition().x + r);
  });
}

void ComputerPlayerState::GetSafeRange(int half, float* lo, float* hi) {
  GetSafeRangeOf(m_player, half, lo, hi);
}

// Turns the safe interval under the middle of the player's bounds into a range for the boat's x
// that keeps the whole bounds inside. Example: bounds 90 to 130, boat at 100 and interval [0, 300]
// give lo 10 and hi 270. When no interval holds the middle, both ends are the boat's x.
void ComputerPlayerState::GetSafeRangeOf(const PlayerTask& who, int half, float* lo, float* hi) {
  UpdateSafeZones(half);
  const PlayerTask::Bounds bounds = who.GetBounds();
  const float mid = (bounds.minX + bounds.maxX) * 0.5f;
  const BaseEntity* boat = who.GetBoatEntity();
  const float boatX = boat ? boat->GetPosition().x : mid;
  float first = boatX;
  float second = boatX;
  for (const Interval& entry : g_AIAnalysis.safeList[half & 1].entries) {
    if (entry.lo <= mid && mid <= entry.hi) {
      first = entry.lo + (boatX - bounds.minX);
      second = entry.hi - (bounds.maxX - boatX);
      break;
    }
  }
  if (lo) *lo = first;
  if (hi) *hi = second;
}

// --- Refresh ---

void ComputerPlayerState::RefreshAnalysis() {
  // Rebuilds the shared analysis for both halves and all players, then takes ownership with age 0.
  BuildColourGroups(0);
  BuildColourGroups(1);
  for (int index = 0; index < AIAnalysis::kPlayers; ++index) RefreshWeaponSlots(index);
  UpdateBlockClearance(0);
  UpdateBlockClearance(1);
  g_AIAnalysis.owner = m_taskId;
  g_AIAnalysis.age = 0;
}

// With no owner, this task refreshes the analysis and becomes the owner. The owner ages it, and
// other tasks leave it alone. Each safe list this task owns is marked dirty.
void ComputerPlayerState::AgeAnalysis() {
  AIAnalysis& analysis = g_AIAnalysis;
  if (analysis.owner == -1) {
    RefreshAnalysis();
  } else if (analysis.owner == m_taskId) {
    ++analysis.age;
  }
  for (int half = 0; half < AIAnalysis::kHalves; ++half) {
    if (analysis.safeOwner[half] == m_taskId) ++analysis.safeDirty[half];
  }
}

// --- Colour groups and clearance ---

void ComputerPlayerState::BuildColourGroups(int half) {
  // Collects, for each colour from yellow to grey, the connected groups of cells holding that
  // colour or rainbow, skipping blocks whose hit delay is not 0. A rainbow block can therefore
  // belong to a group of every colour.
  const int h = half & 1;
  const BlockGrid grid = QueryBlockGrid(h);
  const unsigned width = static_cast<unsigned>(grid.width);
  const unsigned height = static_cast<unsigned>(grid.height);
  std::vector<uint8_t> visited(static_cast<size_t>(width) * height);
  // The flood: cells still to look at, each with the next direction to try
  // (the order a recursive fill visits them in).
  struct Pending {
    unsigned col;
    unsigned row;
    int direction;
  };
  std::vector<Pending> pending;
  for (int colour = ILandBlock::kYellow; colour <= ILandBlock::kGrey; ++colour) {
    std::vector<BlockGroup>& groups = g_AIAnalysis.groups[h][colour];
    groups.clear();
    for (size_t i = 0; i < visited.size(); ++i) {
      const ILandBlock* block = BlockView(grid.blocks[i]);
      const bool member = block && block->GetHitDelay() == 0 &&
                          (block->GetColourType() == colour ||
                           block->GetColourType() == ILandBlock::kRainbow);
      // Non-members are marked visited up front, so the scan below starts groups only on member
      // cells.
      visited[i] = member ? 0 : 1;
    }
    for (unsigned row = 0; row < height; ++row) {
      for (unsigned col = 0; col < width; ++col) {
        if (visited[col + row * width]) continue;
        BlockGroup& group = groups.emplace_back();
        visited[col + row * width] = 1;
        group.AddCell(grid.blocks[col + row * width], static_cast<int>(col), static_cast<int>(row));
        pending.push_back({col, row, 0});
        // The explicit stack tries the six neighbour directions of its top cell one at a time. It
        // adds each unvisited member and descends into it before trying the next direction.
        while (!pending.empty()) {
          Pending& top = pending.back();
          if (top.direction >= 6) {
            pending.pop_back();
            continue;
          }
          unsigned nc = 0;
          unsigned nr = 0;
          // The direction is advanced before use, so the parent entry resumes at the following
          // direction after its child finishes.
          StepToNeighbour(top.direction++, grid, top.col, top.row, &nc, &nr);
          if (IsOutsideGrid(grid, nc, nr) || visited[nc + nr * width]) continue;
          visited[nc + nr * width] = 1;
          group.AddCell(grid.blocks[nc + nr * width], static_cast<int>(nc), static_cast<int>(nr));
          pending.push_back({nc, nr, 0});
        }
      }
    }
  }
}

void ComputerPlayerState::UpdateBlockClearance(int half) {
  const int h = half & 1;
  const float water = QueryWaterLevel(h);
  const BlockGrid grid = QueryBlockGrid(h);
  float lowest = kFieldTop;
  // The last filled cell in grid order gives the height, and an empty grid gives kFieldTop. The
  // clearance is that height minus the water level.
  for (int i = grid.width * grid.height - 1; i >= 0; --i) {
    if (grid.blocks[i]) {
      lowest = grid.blocks[i]->GetPosition().y;
      break;
    }
  }
  g_AIAnalysis.clearance[h] = lowest - water;
}

// --- The divider ---

bool ComputerPlayerState::ComputeDividerPath(int half) {
  const int h = half & 1;
  // Marked valid before computing, so IsDividerPathClear reuses this result until the mark is
  // cleared.
  g_AiAnalysisMarks.SetValid(h, AiAnalysisMarks::kDividerPath, true);
  uint8_t& result = g_AIAnalysis.dividerPath[h];
  const DividerStatus status = QueryDividerStatus();
  if (!status.open) {
    result = 0;
    return false;
  }
  const float middle = (status.gapTop + status.gapBottom) * 0.5f;
  const float lower = status.gapBottom;
  // Width of the band checked on each side of the divider: a third of the half-width.
  const float k = kWallX / 3.0f;
  const BlockGrid grid = QueryBlockGrid(h);
  const int cells = grid.width * grid.height;
  for (int i = 0; i < cells; ++i) {
    const BaseEntity* object = grid.blocks[i];
    if (!object && grid.objects) object = grid.objects[i];
    if (!object) continue;
    const float x = object->GetPosition().x;
    const float y = object->GetPosition().y;
    // Only objects between the gap's bottom and middle, within that band, are tested.
    if (!(lower < y && y < middle && std::fabs(x) < k)) continue;
    const float a = h == 1 ? x * (lower - middle) : -x * (lower - middle);
    // An object blocks the path when it lies above the line from the gap middle at x 0 down to the
    // gap bottom at |x| = k. Example, right half: gap bottom 0, middle 20, k about 106.7. An
    // object at x 50, y 19 gives -1000 minus -106.7, which is below 0, so the path is blocked; the
    // line there is near y 10.6.
    if (a - (y - middle) * k < 0.0f) {
      result = 0;
      return false;
    }
  }
  result = 1;
  return true;
}

bool ComputerPlayerState::IsDividerPathClear(int half) {
  const int h = half & 1;
  // Computes the path only when this half's mark is not valid.
  if (!g_AiAnalysisMarks.IsValid(h, AiAnalysisMarks::kDividerPath)) ComputeDividerPath(h);
  return g_AIAnalysis.dividerPath[h] != 0;
}

bool ComputerPlayerState::IsDividerOpen() { return QueryDividerStatus().open != 0; }

void ComputerPlayerState::GetDividerGap(float* upper, float* lower) {
  const DividerStatus status = QueryDividerStatus();
  if (upper) *upper = status.gapTop;
  if (lower) *lower = status.gapBottom;
}

// --- Stars and crates ---

void ComputerPlayerState::CountStarsAndCrates(int* trappedCrates, int* freeCrates,
                                              int* trappedStars, int* freeStars) {
  int counts[4] = {0, 0, 0, 0};  // trapped crates, free crates, trapped stars, free stars
  float lo = 0.0f;
  float hi = 0.0f;
  // Only pickups within the boat's safe range are counted.
  GetSafeRange(GetHalf(), &lo, &hi);
  auto count = [&](int type, int trappedSlot) {
    ForEachEntityOf(type, [&](BaseEntity* entity) {
      const ILandPickup* pickup = LandPickupOf(entity);
      const float x = entity->GetPosition().x;
      if (!pickup || x < lo || x > hi) return;
      const uint8_t flags = pickup->GetPickupFlags();
      // Attached pickups count as trapped and loose ones as free; loose pickups that are sinking
      // are not counted.
      if (flags & ILandPickup::kAttached) {
        ++counts[trappedSlot];
      } else if (!(flags & kPickupSinking)) {
        ++counts[trappedSlot + 1];
      }
    });
  };
  // Stars fill slots 2 and 3, crates slots 0 and 1.
  count(kStarType, 2);
  count(kCrateType, 0);
  if (trappedCrates) *trappedCrates = counts[0];
  if (freeCrates) *freeCrates = counts[1];
  if (trappedStars) *trappedStars = counts[2];
  if (freeStars) *freeStars = counts[3];
}
