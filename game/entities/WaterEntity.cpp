/*
 * Simulates one body of sea as two equally sized float grids, wave heights and wave speeds,
 * advanced in fixed 5 ms steps. Update spends the frame's time on whole steps and only then hands
 * the heights, with level plus swell, to the graphics instance. Init must run first: it creates
 * the surface instance, claims the left and right slots, and sizes the grids from the instance's
 * dimensions. Disturbances write into the speed grid, the next step turns speeds into height
 * changes, and height queries read the heights back in world y. The slots are released when the
 * water is killed and in the destructor.
 */
#include "entities/WaterEntity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "ZuvLog.h"
#include "app/IGraphicalResources.h"
#include "entities/GameMath.h"
#include "entities/PlayField.h"
#include "tasks/EntityRegistry.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameObjectValue.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

WaterEntity* WaterEntity::c_pLeftWater = nullptr;
WaterEntity* WaterEntity::c_pRightWater = nullptr;

namespace {
constexpr int kGameValueWaterUpperLimit = 2000006;
constexpr int kGameValueWaterLowerLimit = 2000009;

// A zeroed float array aligned to 64 bytes, its byte size rounded up to a
// multiple of 64.
float* AllocateGrid(uint32_t cells) {
  // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up. For
  // example, 10 cells take 40 bytes, rounded to 64.
  size_t bytes = (static_cast<size_t>(cells) * sizeof(float) + 63) & ~static_cast<size_t>(63);
  // Zero cells allocate nothing and give null.
  if (bytes == 0) return nullptr;
  auto* grid = static_cast<float*>(std::aligned_alloc(64, bytes));
  if (grid) std::memset(grid, 0, bytes);
  return grid;
}

BaseEntity* MakeWater(int) { return new WaterEntity(); }
// The side is 1 only for the right half; a full-width water and the left half both give 0.
int WaterSide(const BaseEntity* entity) {
  return static_cast<const WaterEntity*>(entity)->IsRightSide() ? 1 : 0;
}
const EntityRegistration c_registration({WaterEntity::kTypeId}, &MakeWater, &WaterSide);
}  // namespace

WaterEntity::WaterEntity() {
  m_field.level = 220.0f;
  m_shape.SetMasks(kCategoryWater, 0);
}

WaterEntity::~WaterEntity() {
  Unregister();
  // Game values that named this water name none from now on.
  ForgetGameObject(this, kGameObjectWater);
  FreeGrids();
}

WaterEntity* WaterEntity::FromGameValue(int valueId) {
  if (!g_GameDataStore) return nullptr;
  return GetGameObjectValue<WaterEntity>(*g_GameDataStore, valueId, kGameObjectWater);
}

void WaterEntity::FreeGrids() {
  // Freeing null does nothing, so this can run before any grid exists or twice in a row.
  std::free(m_field.heights);
  std::free(m_speeds);
  m_field.heights = nullptr;
  m_speeds = nullptr;
  // Zero dimensions make Step, ClearWaves, GetSpeed and DisturbCell skip the grids.
  m_field.columns = m_field.rows = 0;
}

const char* WaterEntity::GetName() { return "Water"; }

void WaterEntity::Register() {
  // A full-width water claims both slots. A half registered later takes over only the slot it
  // covers.
  if (m_layout == kLayoutFull || m_layout == kLayoutLeft) c_pLeftWater = this;
  if (m_layout == kLayoutFull || m_layout == kLayoutRight) c_pRightWater = this;
}

void WaterEntity::Unregister() {
  if (c_pLeftWater == this) c_pLeftWater = nullptr;
  if (c_pRightWater == this) c_pRightWater = nullptr;
}

void WaterEntity::ClearRegistrations() {
  c_pLeftWater = nullptr;
  c_pRightWater = nullptr;
}

uint8_t WaterEntity::SetAlive(bool alive) {
  if (!alive) {
    Unregister();
    // Clearing the flag lets Init run again when the water is revived.
    m_initialised = 0;
  }
  return BaseEntity::SetAlive(alive);
}

void WaterEntity::Init(int layout, float level) {
  if (m_initialised || !g_GraphicalResourceManager) return;
  IGraphicalResources& graphics = *g_GraphicalResourceManager;
  uint32_t resource;
  float x;
  switch (layout) {
    case kLayoutFull:
      resource = kResourceFull, x = 0.0f;
      break;
    case kLayoutLeft:
      resource = kResourceLeft, x = -180.0f;
      break;
    case kLayoutRight:
      resource = kResourceRight, x = 180.0f;
      break;
    default:
      // An unknown layout returns before anything has been created or changed.
      return;
  }
  // A water killed and set up again gives its old surface back first.
  if (m_instance != -1) graphics.DeleteInstance(m_instance);
  m_instance = -1;
  graphics.CreateInstance(resource, &m_instance);
  m_position.Set(x, kPlayFieldFloorY, 0.0f);
  m_layout = layout;
  Register();
  // Level and target start equal, so the level does not drift after Init.
  m_field.level = m_targetLevel = level;

  uint16_t columns = 0, rows = 0;
  // The dimensions stay 0 if the manager writes none, which leaves the water without a grid.
  graphics.GetWaterDimensions(m_instance, &columns, &rows);
  FreeGrids();
  // The product is taken in 32 bits and cannot overflow: 65535 × 65535 = 4294836225 still fits in
  // uint32_t.
  const uint32_t cells = static_cast<uint32_t>(columns) * rows;
  if (cells > kMaxCells) {
    g_GlobalApp_LogContext.Error().PrintF("Water grid of %u x %u cells refused\n",
                                          static_cast<unsigned>(columns),
                                          static_cast<unsigned>(rows));
  } else if (cells > 0) {
    m_field.heights = AllocateGrid(cells);
    m_speeds = AllocateGrid(cells);
    // If either allocation fails, both grids are freed and the dimensions stay zero, so the arrays
    // and the dimensions always agree.
    if (m_field.heights && m_speeds) {
      m_field.columns = columns;
      m_field.rows = rows;
    } else {
      FreeGrids();
    }
  }
  graphics.SetPosition(m_instance, m_position);
  // Without a grid, the manager gets a null array with a count of 0.
  graphics.SetWaterHeights(m_instance, m_field.heights,
                           static_cast<uint32_t>(m_field.columns) * m_field.rows, m_field.level);
  graphics.GetPhysicalWaterDimensions(m_instance, &m_field.width, &m_field.depth);
  m_shape.SetWater(&m_field);
  m_initialised = 1;
}

void WaterEntity::Update(int ms) {
  bool stepped = false;
  // The time owed carries over between frames. Starting at 0, a 16 ms frame runs 4 steps (-16,
  // -11, -6, -1, then 4) and keeps 4 ms of credit. The next 16 ms frame then runs 3 steps.
  m_stepTime -= ms;
  while (m_stepTime < 0) {
    Step();
    m_stepTime += kStepMs;
    stepped = true;
  }
  // The heights are sent only when a step ran, and the swell is added to the level sent.
  if (stepped && m_instance != -1 && g_GraphicalResourceManager) {
    g_GraphicalResourceManager->SetWaterHeights(
        m_instance, m_field.heights, static_cast<uint32_t>(m_field.columns) * m_field.rows,
        m_swell + m_field.level);
  }
}

void WaterEntity::Step() {
  const float dt = static_cast<float>(kStepMs);

  // The swell of the whole surface, sprung back towards 0.
  m_swell += dt * 0.001f * m_swellVelocity;
  // Above zero the velocity is pulled down by 5 and damped; below zero it is pushed up. For
  // example, a swell of 10 at rest gets a velocity of (0 - 5) × 0.98 = -4.9.
  if (m_swell > 0.0f) m_swellVelocity = (m_swellVelocity - 5.0f) * 0.98f;
  if (m_swell < 0.0f) m_swellVelocity = m_swellVelocity * 0.95f + 4.75f;
  // Near rest the swell snaps out of its oscillation and decays by 0.7 per step instead.
  if (std::fabs(m_swellVelocity) < 2.0f && std::fabs(m_swell) < 5.0f) {
    m_swellVelocity = 0.0f;
    m_swell *= 0.7f;
  }

  // Wave speeds from the heights before this step, then the heights.
  const int columns = m_field.columns, rows = m_field.rows;
  if (columns > 0 && rows > 0) {
    float* heights = m_field.heights;
    for (int r = 0; r < rows; ++r) {
      const bool up = r > 0, down = r + 1 < rows;
      // The template is chosen by which neighbour rows exist, and a grid with one row uses <false,
      // false>.
      if (up && down)
        StepSpeeds<true, true>(r, columns);
      else if (up)
        StepSpeeds<true, false>(r, columns);
      else if (down)
        StepSpeeds<false, true>(r, columns);
      else
        StepSpeeds<false, false>(r, columns);
    }
    const int cells = rows * columns;
    m_field.highest = m_field.lowest = heights[0];
    // Heights change only after every speed is computed, so each speed reads the old heights
    // alone.
    for (int i = 0; i < cells; ++i) heights[i] += m_speeds[i];
    for (int i = 0; i < cells; ++i) {
      m_field.highest = std::max(m_field.highest, heights[i]);
      m_field.lowest = std::min(m_field.lowest, heights[i]);
    }
  }

  // The level towards its target.
  float& level = m_field.level;
  if (m_easing) {
    // The level closes a seventh of the gap each step: level 220 with target 150 becomes (1320 +
    // 150) / 7 = 210. Easing stops within 1 unit, and the linear mode closes the rest.
    level = (6.0f * level + m_targetLevel) / 7.0f;
    if (std::fabs(level - m_targetLevel) < 1.0f) m_easing = 0;
  } else {
    // u is 5 × 0.001 × 10 = 0.05 per step, and the min keeps the level from overshooting the
    // target.
    const float u = dt * 0.001f * 10.0f;
    if (level < m_targetLevel) {
      level += std::min(u, m_targetLevel - level);
    } else if (level > m_targetLevel) {
      level -= std::min(u, level - m_targetLevel);
    }
  }
}

// The wave speed of a cell from its own height and those of its neighbours
// above, below, left and right that exist, summed in that order from 0 (as
// one loop over every cell with a test per neighbour would): the row's
// inner cells take the same sum without the tests, so that the compiler
// runs them several at a time with the same results.
template <bool kUp, bool kDown>
void WaterEntity::StepSpeeds(int r, int columns) {
  const float k = static_cast<float>(kStepMs) * 0.059880238f;
  const float* heights = m_field.heights;
  const float* row = heights + r * columns;
  // A missing neighbour row points at the row itself but is never read, because kUp or kDown is
  // false.
  const float* above = kUp ? row - columns : row;
  const float* below = kDown ? row + columns : row;
  float* speeds = m_speeds + r * columns;
  auto speedOf = [k](float speed, float neighbours, float height) {
    // Each speed moves towards the neighbours minus the cell's own height, is damped by 0.989 and
    // clamped to [-4, 2].
    return std::clamp((speed + k * 0.12f * (0.122f * neighbours - 0.97f * 0.5f * height)) * 0.989f, -4.0f, 2.0f);
  };
  auto edge = [&](int c) {
    float neighbours = 0.0f;
    if (kUp) neighbours += above[c];
    if (kDown) neighbours += below[c];
    if (c > 0) neighbours += row[c - 1];
    if (c + 1 < columns) neighbours += row[c + 1];
    speeds[c] = speedOf(speeds[c], neighbours, row[c]);
  };
  edge(0);
  for (int c = 1; c + 1 < columns; ++c) {
    float neighbours = 0.0f;
    if (kUp) neighbours += above[c];
    if (kDown) neighbours += below[c];
    neighbours += row[c - 1];
    neighbours += row[c + 1];
    speeds[c] = speedOf(speeds[c], neighbours, row[c]);
  }
  // A one-column row takes only edge(0), so its single cell is not updated twice.
  if (columns > 1) edge(columns - 1);
}

void WaterEntity::SetLevel(float targetY, bool immediate, bool easing) {
  // The target is kept as an offset from the entity's y. With y = -240 (base -440), an upper limit
  // of 0 and a squash of 1, the cap is (0 - 440) × 0.95 + 440 = 22.
  float target = targetY - m_position.y;
  const float base = m_position.y - 200.0f;
  const float q = g_PlayFieldSquash;
  float upper = 0.0f, lower = 0.0f;
  const bool hasUpper =
      g_GameDataStore && g_GameDataStore->GetFloat(kGameValueWaterUpperLimit, &upper);
  const bool hasLower =
      g_GameDataStore && g_GameDataStore->GetFloat(kGameValueWaterLowerLimit, &lower);
  if (hasUpper && target > (upper + base) * q * 0.95f - base) {
    target = (upper + base) * q * 0.95f - base;
  } else if (hasLower && target < (lower + base) * q * 0.95f - base) {
    target = (lower + base) * q * 0.95f - base;
  }
  m_targetLevel = target;
  if (immediate) m_field.level = target;
  // The easing flag is set on every call, whether or not the level moved at once.
  m_easing = easing ? 1 : 0;
}

float WaterEntity::GetHeightAt(float x, float z) const {
  // Without a grid, the query answers the entity's y.
  if (!m_field.HasGrid()) return m_position.y;
  const float left = m_position.x - m_field.width * 0.5f;
  const float back = m_position.z - m_field.depth;
  if (x < left || x > m_position.x + m_field.width * 0.5f) return m_position.y;
  if (z < back || z > m_position.z + m_field.depth * 0.5f) return m_position.y;
  // A point exactly on the right edge would map to index columns, so the index is clamped to the
  // last column.
  const int column = std::min(
      TruncToInt((x - left) * static_cast<float>(m_field.columns) / m_field.width),
      m_field.columns - 1);
  const int row = std::min(TruncToInt((z - back) * static_cast<float>(m_field.rows) / m_field.depth),
                           m_field.rows - 1);
  return m_field.Height(row, column) + m_swell + m_field.level + m_position.y;
}

void WaterEntity::DisturbCell(unsigned column, unsigned row, float radius, float value) {
  // A zero value takes the radius, so a negative radius with value 0 pushes the cells downward.
  if (value == 0.0f) value = radius;
  if (column >= m_field.columns || row >= m_field.rows || !m_speeds) return;
  const float reach = std::fabs(radius);
  // n is the whole part of |radius|, capped at 0xFFFF.
  const int n = std::min(TruncToInt(reach), 0xFFFF);
  const int col = static_cast<int>(column), r0 = static_cast<int>(row);
  const int rowEnd = std::min(r0 + n, static_cast<int>(m_field.rows));
  const int columnEnd = std::min(col + n, static_cast<int>(m_field.columns));
  for (int r = std::max(r0 - n, 0); r < rowEnd; ++r) {
    for (int c = std::max(col - n, 0); c < columnEnd; ++c) {
      const float dr = static_cast<float>(r0 - r), dc = static_cast<float>(col - c);
      const float d = std::sqrt(dr * dr + dc * dc);
      // The speeds are overwritten, not added. With value 8 and radius 4, a cell at distance 2
      // gets 8 × (1 - 2/4) = 4, while the centre gets the full 8.
      if (d < reach) m_speeds[r * m_field.columns + c] = value * (1.0f - d / reach);
    }
  }
}

void WaterEntity::DisturbAt(float x, float z, float radius, float value) {
  if (!m_field.HasGrid()) return;
  // Rows are mapped from the surface's centre here (unlike GetHeightAt).
  const float left = m_position.x - m_field.width * 0.5f;
  const float back = m_position.z - m_field.depth * 0.5f;
  if (x < left || x > m_position.x + m_field.width * 0.5f) return;
  if (z < back || z > m_position.z + m_field.depth * 0.5f) return;
  // A point exactly on the right edge gives column == columns, which DisturbCell drops.
  const int column =
      TruncToInt((x - left) / (m_field.width / static_cast<float>(m_field.columns)));
  const int row = TruncToInt((z - back) / (m_field.depth / static_cast<float>(m_field.rows)));
  DisturbCell(static_cast<unsigned>(column), static_cast<unsigned>(row), radius, value);
}

void WaterEntity::Disturb(WaterDisturbance disturbance) {
  // The strength is used as the radius.
  DisturbAt(disturbance.position.x, disturbance.position.z, disturbance.strength,
            disturbance.value);
}

void WaterEntity::AddSwell(float amount) { m_swellVelocity += amount; }

void WaterEntity::ClearWaves() {
  const size_t cells = static_cast<size_t>(m_field.columns) * m_field.rows;
  // This also covers a water without a grid, whose array pointers are null.
  if (cells == 0) return;
  std::fill(m_field.heights, m_field.heights + cells, 0.0f);
  std::fill(m_speeds, m_speeds + cells, 0.0f);
}

float WaterEntity::GetSpeed(unsigned column, unsigned row) const {
  // Out-of-range cells, and a water without a grid, answer 0 before the array is read.
  if (column >= m_field.columns || row >= m_field.rows) return 0.0f;
  return m_speeds[row * m_field.columns + column];
}

bool ShiftWaterTarget(int half, float delta) {
  if (!g_GameRoot) return false;
  // NaN marks "no answer": if no handler writes the target, the query fails and nothing is sent.
  float target = std::numeric_limits<float>::quiet_NaN();
  g_GameRoot->SendMessage(MSG_GET_WATER_TARGET, half, &target);
  if (std::isnan(target)) return false;
  target += delta;
  g_GameRoot->SendMessage(MSG_SET_WATER_TARGET, half, &target);
  return true;
}
