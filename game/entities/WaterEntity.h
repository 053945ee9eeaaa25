// The sea at the bottom of the play field (entity type 1006, "Water"): a
// grid of wave heights over the surface, simulated in fixed 5 ms steps
// (ripples, a swell of the whole surface, a level easing towards a target),
// with height queries, disturbances and a water collision shape on the grid
// (category 0x0001). The sea is one full-width water (layout 1) or a left
// and a right half (layouts 2 and 3); the Water Task creates and drives
// them.
//
// Two process-wide registration slots, the left and the right water, name
// the waters that BaseEntity's water queries ask: a full-width water fills
// both, a half its own. A water gives up its slots when it is killed.
//
// Level: an offset above the entity's y (every water body sits at
// y = -240); the water's users call y + level the water level. The surface
// height at a point adds the wave height and the swell.
//
// Kept as designed: the height query maps z to rows from z - depth (a point
// at the water's own z reads the last row), while disturbances and the
// collision tests map from the centre (z - depth / 2).
//
// Changes from the plain design:
// - A water used before Init (no grid) answers its y to height queries and
//   ignores disturbances, instead of dividing by a zero width or cell count
//   and reading a null array.
// - The slots are given up only while they still name this water, and the
//   destructor gives them up too (a water deleted without being killed,
//   at shutdown, left its slots pointing at freed memory).
// - A grid of more than kMaxCells cells reported by the resource manager is
//   refused (logged, no grid) rather than sized from an unchecked product.
// - The water's grid length goes with the heights to the resource manager,
//   which refuses a grid shorter than the instance's.
// - Game values 5000001/5000002 name a water by a handle of the kernel's
//   handle table (kind kGameObjectWater), never by its address; the
//   destructor forgets the handle, so a value that named a deleted water
//   names none.
#pragma once

#include <cstdint>

#include "entities/BaseEntity.h"
#include "entities/WaterHeightField.h"

// The argument of WaterEntity::Disturb.
struct WaterDisturbance {
  ZVector3 position;
  ZVector3 velocity;  // not read
  float strength;
  float value;
};

class WaterEntity : public BaseEntity {
 public:
  static constexpr int kTypeId = 1006;
  enum Layout : int32_t { kLayoutFull = 1, kLayoutLeft = 2, kLayoutRight = 3 };
  static constexpr uint32_t kResourceFull = 0x1020002;
  static constexpr uint32_t kResourceLeft = 0x1020003;
  static constexpr uint32_t kResourceRight = 0x1020004;
  static constexpr int kStepMs = 5;
  static constexpr uint32_t kMaxCells = 1u << 20;

  // Not initialised, no grid, level and target 220, water category.
  WaterEntity();
  // Frees the grids (and gives up the slots it still holds).
  ~WaterEntity() override;

  // The simulation: as many whole 5 ms steps as the time owed allows (the
  // rest is kept for the next frame), then the heights go to the instance.
  void Update(int ms) override;
  const char* GetName() override;
  // Killing the water gives up its registration and its initialised flag.
  uint8_t SetAlive(bool alive) override;

  // Creates the instance of the layout's surface, registers the water,
  // sizes and zeroes the grids from the instance's dimensions and sets the
  // level and target. Nothing when already initialised, without a
  // graphical resource manager or for a layout other than 1-3.
  void Init(int layout, float level);
  // The surface height in world y at (x, z), or the entity's y outside the
  // surface.
  float GetHeightAt(float x, float z) const;
  // Sets the target (a world y), held within the limits of game values
  // 2000009 (lower) and 2000006 (upper) scaled by the play-field squash;
  // immediate also moves the level there; easing selects how the level
  // moves (0: 10 units a second; non-zero: a seventh of the gap a step).
  void SetLevel(float targetY, bool immediate, bool easing);
  // Sets (not adds) the wave speed of every cell within the radius of the
  // cell to value x (1 - distance / |radius|); value 0 means radius.
  void DisturbCell(unsigned column, unsigned row, float radius, float value);
  // DisturbCell at the cell under (x, z); nothing outside the surface.
  void DisturbAt(float x, float z, float radius, float value);
  void Disturb(WaterDisturbance disturbance);
  // Pushes the whole surface: swell velocity += amount.
  void AddSwell(float amount);
  void ClearWaves();
  float GetDepthExtent() const { return m_field.depth; }
  bool IsRightSide() const { return m_layout == kLayoutRight; }

  float GetLevel() const { return m_field.level; }
  float GetTargetLevel() const { return m_targetLevel; }
  float GetSwell() const { return m_swell; }
  float GetSwellVelocity() const { return m_swellVelocity; }
  int GetStepTime() const { return m_stepTime; }
  int GetLayout() const { return m_layout; }
  bool IsInitialised() const { return m_initialised != 0; }
  bool IsEasing() const { return m_easing != 0; }
  const WaterHeightField& GetHeightField() const { return m_field; }
  // The wave speed of a cell (0 outside the grid).
  float GetSpeed(unsigned column, unsigned row) const;
  float* GetHeights() { return m_field.heights; }

  // The left and the right water of game values 5000001 and 5000002 (the
  // Water Task writes them with SetGameObjectValue, kind kGameObjectWater);
  // null for a missing value, 0, or a water since deleted.
  static constexpr int kLeftWaterValue = 5000001;
  static constexpr int kRightWaterValue = 5000002;
  static WaterEntity* FromGameValue(int valueId);

  // The registered waters (null while a slot is empty).
  static WaterEntity* GetLeftWater() { return c_pLeftWater; }
  static WaterEntity* GetRightWater() { return c_pRightWater; }
  // Empties both slots (program start, tests).
  static void ClearRegistrations();

 private:
  void Step();
  // The wave speeds of row r from the heights before the step; kUp and
  // kDown: the row has a row above or below.
  template <bool kUp, bool kDown>
  void StepSpeeds(int r, int columns);
  void Register();
  void Unregister();
  void FreeGrids();

  WaterHeightField m_field;
  float m_targetLevel = 220.0f;
  float m_swell = 0.0f;
  float m_swellVelocity = 0.0f;
  int32_t m_stepTime = 0;
  int32_t m_layout = 0;
  uint8_t m_initialised = 0;
  uint8_t m_easing = 0;
  float* m_speeds = nullptr;

  static WaterEntity* c_pLeftWater;
  static WaterEntity* c_pRightWater;
};

// Adds delta to the water target of the half (0 left, 1 right) through the
// Water Task (MSG_GET_WATER_TARGET, then MSG_SET_WATER_TARGET), which keeps
// it as the half's wave strength; false, and nothing stored, when no task
// answers the query.
bool ShiftWaterTarget(int half, float delta);
