// A computer player in the test world: the real Player Task (made by the
// task factory, its real character and boat from the weapon rig's models)
// with a ComputerPlayerState the rig makes for it, and answers for the
// queries of the world analysis that the Land Task and the Game Logic Task
// give in the game, built from small hexagonal grid fixtures:
// MSG_GET_BLOCK_GRID (14410), MSG_GET_GRID_GEOMETRY (14415),
// MSG_GET_DIVIDER_STATUS (26007) and MSG_GET_WATER_LEVEL (8500).
//
//   GameTestWorld world;
//   AIWorldRig rig(world);                  // player 0, character 1201
//   rig.SetGrid(0, {"RRY.",
//                   ".YW."});                 // row 0 at the top
//   rig.SetDivider(true);
//   rig.state.RefreshAnalysis();
//
// Fixture letters, one cell each: '.' empty, Y R G P O yellow, red, green,
// purple, orange, X grey, W rainbow, A anchor, B bouncy (real land blocks
// placed as the Land Task places them), S a star and C a crate held in the
// cell (real pickups, attached to the land). Rows of different lengths are
// padded with empty cells. Geometry: origin x -290 (half 0) or 290 (half
// 1), column step +24 / -24, the top row at topY (kTopY unless set) and
// rows kRowHeight
// apart downwards; a row whose parity differs from the grid's
// shifted-row parity (0 unless given: row 0 unshifted) sits half a column
// further in.
//
// No hook is registered while the Player Task is made, so the task holds no
// state of its own and its frame never runs the computer player (the round
// is not started); the rig's state is the one the tests drive. Made with
// kTaskState, the task makes its state through the registered hook as in
// the game, and the rig's state is the task's (the held weapon reaches it
// through the task); the round is still not started. EachFrame
// runs a function in every frame after the collision pass and before the
// entities move, where the Player Task's update would call the computer
// player (probes read their touches there).
//
// The weapon rig's full-width water stands in the middle at y = -140 unless
// UseHalfWaters replaces it with a left and a right water.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameTestWorld.h"
#include "entities/DividerEntity.h"
#include "entities/EntityRef.h"
#include "tasks/LandTask.h"
#include "weapons/ComputerPlayerState.h"

class PlayerTask;
class WaterEntity;

// A task that runs a function in its update.
class FrameCallbackTask : public Task {
 public:
  void Update(int) override {
    if (callback) callback();
  }
  std::function<void()> callback;
};

class AIWorldRig {
 public:
  static constexpr float kTopY = 200.0f;
  static constexpr float kRowHeight = 20.0f;
  static constexpr float kColumnWidth = 24.0f;
  static constexpr float kEdgeX = 290.0f;
  // The firing window's offsets above the water in the fixture profile.
  static constexpr float kWindowLow = 30.0f;
  static constexpr float kWindowHigh = 45.0f;

  // Whose state the rig drives: its own, or the one the task made.
  enum StateOwner { kRigState, kTaskState };

  // Player `side` (0-3), a computer player with the character type.
  explicit AIWorldRig(GameTestWorld& world, int side = 0, int characterType = 1201,
                      StateOwner owner = kRigState);
  ~AIWorldRig();
  AIWorldRig(const AIWorldRig&) = delete;
  AIWorldRig& operator=(const AIWorldRig&) = delete;

  // The half's grid from the fixture rows (an earlier grid's entities are
  // killed and removed) and the half's analysis marked out of date.
  void SetGrid(int half, const std::vector<std::string>& rows, uint8_t shiftedRowParity = 0);
  // An empty grid of the size (no answer at all until a grid is set).
  void SetEmptyGrid(int half, int width, int height, uint8_t shiftedRowParity = 0);
  // The block or item of a cell (null when empty or gone).
  BaseEntity* Cell(int half, int col, int row) const;
  BaseEntity* Item(int half, int col, int row) const;
  // Where a cell's centre lies.
  ZVector3 CellCentre(int half, int col, int row) const;
  GridGeometry Geometry(int half) const;

  // The divider's answer (closed, no gap, half-thickness 16 until set).
  void SetDivider(bool open, float gapTop = 60.0f, float gapBottom = -20.0f);
  // The water level the Water Task would answer for the half (the water
  // entity's own until set).
  void SetWaterLevel(int half, float y);
  // Kills the full-width water and puts a left and a right one at the
  // level (world y = -240 + level).
  void UseHalfWaters(float level);
  // Moves the player's boat (and its character with it) to x and runs one
  // 20 ms frame.
  void PlaceBoat(float x);
  // A function run in each frame where the computer player runs (null:
  // none).
  void EachFrame(std::function<void()> callback) { m_frame->callback = std::move(callback); }

  // The top row's y of grids set from now on.
  float topY = kTopY;

  GameTestWorld& world;
  PlayerTask& player;
  std::unique_ptr<ComputerPlayerState> owned;
  ComputerPlayerState& state;

 private:
  struct Grid {
    bool present = false;
    int width = 0;
    int height = 0;
    uint8_t parity = 0;
    float topY = kTopY;
    std::vector<EntityRef> blocks;
    std::vector<EntityRef> items;
    // What the last answer pointed the sender at.
    std::vector<BaseEntity*> blockView;
    std::vector<BaseEntity*> itemView;
  };
  static PlayerTask& MakePlayer(GameTestWorld& world, int side, int characterType,
                                StateOwner owner);
  static ComputerPlayerState& StateOf(PlayerTask& player, std::unique_ptr<ComputerPlayerState>& owned,
                                      StateOwner owner);
  void ClearGrid(int half);
  void Answer();

  Grid m_grids[2];
  DividerStatus m_divider{};
  FrameCallbackTask* m_frame;
};
