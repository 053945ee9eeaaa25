// The Land Task (task type 1115, "Land Task", built with the root as its
// parent): the wall of coloured land blocks above each player's stretch of
// sea. It reads level files (LevelFile), feeds their rows into the play
// field from the top at the land speed, places one entity per cell (a land
// block for kinds 1-9, a star, crate or target for 10-12), keeps a block
// grid and an object grid per side, moves the land down one row at a time
// with a rumble before each step, answers the game's questions about the
// grid, carries out the game-mode scripts' cell operations and assembles
// random levels from chunks (LOADLEVEL). Its update applies the block rules
// (LandTaskRules.cpp): pop chains of one colour, the support of the wall
// and the blocks that fall, the game-mode counters, combos, the rumble
// shake, the objects hanging in the wall, the area effects of weapons and
// the bonus mode.
//
// Sides: the number of sides is game value 5000003 (2 gives two, anything
// else one), read when the task is built. Side 0 is the left half (x < 0),
// side 1 the right half, mirrored; with one side the side-1 grids do not
// exist and every row is added for both halves (kind 3).
//
// Grids: 25 rows x width entries per side, row 0 at the top, each a plain
// pointer to an entity the task does not own. Row r of a side lies at y =
// b - 20 r s (s the block y-scale g_PlayFieldSquash, b the baseline
// g_BlockBaseline); a row is unshifted when the side's parity flag is set
// and r is even, or the flag is clear and r is odd, else it sits half a
// column (12) further in. Column c of side 0 lies at x = 24c - 290, of side
// 1 at 290 - 24c. Every cell touches six: left and right in its row and two
// in each neighbouring row, columns (c - 1, c) from an unshifted row and
// (c, c + 1) from a shifted one. The parity flips with every row added, so a
// physical row keeps its shift as it moves down.
//
// The task reaches its entities through the views ILandBlock and
// ILandPickup (and ILandCrate for crates); an entity made under their type
// ids that lacks the view is killed at once and not kept.
//
// Changes from the plain design:
// - Level files are checked before anything changes (LevelFile); a refused
//   file logs "*** Invalid level file <path> : <reason>" and the land keeps
//   its previous level, or stays empty.
// - LOADLEVEL reads the level names from the text buffer that BUFFERNAME
//   names (a handle of the kernel's table); an empty list, files that fail
//   or a row count outside 1 to what 16 MiB of cells hold assemble nothing
//   and log; a file whose width differs from the first file's is refused,
//   so rows never overrun.
// - The grids forget an entity on MSG_ENTITY_REMOVED too (blocks announce
//   their removal), besides the messages of the plain design, so no grid
//   keeps an entity that went by another way.
// - The one-shot add-row timer of a speed tick is kept and removed with the
//   land speed timer (the plain design let it add a row after a stop), and
//   the looping rumble sound stops when the task is deleted.
// - The lowest block of each half (game values 5000004 and 5000005) is
//   found over both grids after a row move; the plain design reset both
//   halves and looked only at the side that moved, so in a two-sided game
//   the right half read 400 (no blocks) after every row.
// - The rumble shake swings -1, 0, 1, 0, -1 (the step from 0 goes against
//   the state before it) and moves the sprites by what they have not yet
//   been moved, so the land always comes back to rest at offset 0.
// - The chain delay (game value 1000004) reads as 0 when it is missing, with
//   one log line.
// - A block popped by a player's hit counts LANDBLOCKSDESTROYEDCOUNTER for
//   that player's side: uncounted, it left versus time-ups to the left.
// - Numbers from scripts are held to their range: starting lines to 0-100
//   (more only scroll the level through again, and a huge count would keep
//   a reset placing rows for minutes),
//   a spawned cell's kind and crate contents to a byte (others place
//   nothing).
// Where the Parts are silent: a block hit whose missile has gone (its handle
// no longer resolves) changes nothing; a block below -350 is removed from
// any grid position, with or without an object there; a level hands the
// land blocks their sprites (LandBlockEntity::SetLevelResources) from the
// theme values below, the overlay of state 1 (left) being the blocks'
// second overlay.
// Message ids without a value elsewhere: MSG_LAND_WRAPPED_SIDE0 and _SIDE1
// are 14505 and 14506 (MessageIds.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ZVector3.h"
#include "tasks/LevelFile.h"
#include "tasks/Task.h"

class BaseEntity;
class BaseMissile;
class ILandBlock;
struct GameModeEventParams;

// The answer to MSG_GET_BLOCK_GRID: a side's grids (null when the side has
// none), cell (col, row) at col + row x width.
struct BlockGrid {
  BaseEntity** blocks;
  BaseEntity** objects;
  // The side's parity flag inverted: a row whose index parity differs from
  // it is shifted half a column.
  uint8_t shiftedRowParity;
  int32_t width;
  int32_t height;
  int32_t side;
};

// The answer to MSG_GET_LAND_GEOMETRY: where a side's grid lies.
struct GridGeometry {
  float originX;
  float topY;
  float columnStep;
  float rowStep;
  int32_t reserved;
};

class LandTask : public Task {
 public:
  static constexpr int kTypeId = 1115;
  static constexpr int kRows = 25;
  static constexpr float kColumnWidth = 24.0f;
  static constexpr float kRowHeight = 20.0f;
  static constexpr float kEdgeX = 290.0f;
  static constexpr float kNewBlockSquash = 0.8f;
  static constexpr int kStartingRows = 5;
  static constexpr int kStartSpeedMs = 10000;
  // Placement kinds (and block states).
  static constexpr int kLeft = 1;
  static constexpr int kRight = 2;
  static constexpr int kBoth = 3;
  // Entity types.
  static constexpr int kBlockType = 1116;
  static constexpr int kStarType = 1117;
  static constexpr int kTargetType = 1154;
  static constexpr int kCrateType = 1602;
  // Game values.
  static constexpr int kSidesValue = 5000003;
  static constexpr int kChainDelayValue = 1000004;
  static constexpr int kLowestLeftValue = 5000004;
  static constexpr int kLowestRightValue = 5000005;
  // The blocks' sprites: theme values 1-6, the same for every backdrop
  // (block contents, falling block, then the block and the overlay of the
  // left and of the right half), and the rainbow stars. The six the shake
  // moves are the blocks, overlays and stars of each half.
  static constexpr uint32_t kBlockContentsSprite = 0x2090074;
  static constexpr uint32_t kFallingBlockSprite = 0x2090069;
  static constexpr uint32_t kLeftBlockSprite = 0x209006F;
  static constexpr uint32_t kLeftOverlaySprite = 0x2090081;
  static constexpr uint32_t kRightBlockSprite = 0x20900D4;
  static constexpr uint32_t kRightOverlaySprite = 0x20900DB;
  static constexpr uint32_t kLeftRainbowSprite = 0x2040070;
  static constexpr uint32_t kRightRainbowSprite = 0x20400D8;

  explicit LandTask(MessageReceiver* parent);
  // Frees the grids and the level; stops the rumble sound.
  ~LandTask() override;

  void HandleMessage(Message* message) override;
  // The block rules of one frame (LandTaskRules.cpp).
  void Update(int dt) override;
  // Reads a level file and makes it the level; false (the level as it was)
  // when the file cannot be read or is refused.
  virtual bool LoadLevel(const char* path);

  // Kills every block and object, makes new empty grids and feeds the
  // starting rows.
  void ResetLand();
  void SetLandSpeed(int ms);
  void SetRumble(bool on);
  // Adds a row at grid row 0 of side 0 (kind 1), side 1 (2) or both (3),
  // from the cells given or, without, from the level row of the side's next
  // level row.
  void AddRow(int kind, const LevelCell* cells);
  // Places a cell at a grid position of side 0 (kind 1 or 3) or side 1 (2).
  void PlaceCell(int kind, int column, int row, const LevelCell& cell);
  // Moves the land of side 0 (sides 1), side 1 (2) or both (3). The shake
  // form moves the sprites and the hanging objects' anchors; the row form
  // moves the blocks' home positions and the objects' anchors, and records
  // the lowest block of each half.
  void MoveLand(const ZVector3& offset, bool updateDrawn, int sides, bool shake);

  // Inspection.
  int GetSideCount() const { return m_sides; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  bool IsLevelLoaded() const { return m_levelLoaded; }
  const std::vector<LevelCell>& GetLevelRows() const { return m_rows; }
  uint32_t GetColumnMask() const { return m_columnMask; }
  bool HasGrid(int side) const { return !m_side[side & 1].blocks.empty(); }
  BaseEntity* GetBlock(int side, int row, int column) const;
  BaseEntity* GetObject(int side, int row, int column) const;
  int GetNextLevelRow(int side) const { return m_side[side & 1].nextLevelRow; }
  bool GetParity(int side) const { return m_side[side & 1].parity; }
  bool IsActive(int side) const { return m_side[side & 1].active; }
  int GetLandSpeedTimer() const { return m_speedTimer; }
  int GetRumbleLead() const { return m_rumbleLead; }
  bool IsRumbling() const { return m_rumbling; }
  int GetRumbleSound() const { return m_rumbleSound; }
  float GetRumbleVolume() const { return m_rumbleVolume; }
  int GetShakeState() const { return m_shakeState; }
  const ZVector3& GetLandOffset() const { return m_landOffset; }
  bool IsStopped() const { return m_stopped; }
  bool AreQuakesAllowed() const { return m_quakesAllowed; }
  int GetStartingRows() const { return m_startingRows; }
  int GetComboCount(int side, int colour) const;
  // The grid position's geometry.
  bool IsUnshifted(int side, int row) const;
  float ColumnX(int side, int column, bool shifted) const;
  static float RowY(int row);

 private:
  struct Side {
    std::vector<BaseEntity*> blocks;
    std::vector<BaseEntity*> objects;
    bool parity = false;
    int nextLevelRow = 0;
    bool active = true;
    float lowestY = 400.0f;
    // Per combo colour (yellow, red, green, purple, orange).
    bool comboFlags[5] = {};
    bool lastComboFlags[5] = {};
    int comboCounts[5] = {};
    bool pausedByBonus = false;
    bool savedActive = true;
  };
  // What ProcessSide leaves for DropUnsupported: per row the cells that
  // hold a block that is not falling, and those held up.
  struct Support {
    uint32_t occupied[kRows] = {};
    uint32_t held[kRows] = {};
  };

  // Messages (LandTask.cpp).
  void HandleGameModeEvent(int id, GameModeEventParams* params);
  void OnSpeedTick();
  void OnAddRow();
  void PauseSide(int side, int32_t param);
  void SetSidePausedByScript(int side, bool paused);
  void StopGame(bool goAway);
  void Forget(BaseEntity* entity, bool blocks, bool objects, bool firstOnly);
  void ForgetDead();
  void FillGridRecord(int side, BlockGrid* grid);
  void FillGeometry(int side, GridGeometry* geometry) const;
  void LoadLevelList(GameModeEventParams* params);
  void CellOperation(int id, GameModeEventParams* params);
  void ExplodeSide(int side);
  void LockColours(bool recolourable);
  // Reads and checks a level file, logging as the load does; false when it
  // is refused.
  bool ReadLevel(const char* path, LevelFile* level);
  void InstallLevel(LevelFile& level, std::vector<LevelCell> rows, int height);
  void StepNextLevelRow(int side);
  void ClearBottomRow(int side);
  void ShiftRowsDown(int side);
  void ReleaseObject(int side, int index, int16_t handOver, bool noNeighbour);
  void KillAt(std::vector<BaseEntity*>& grid, int index);
  void StopRumbleSound();

  // The block rules (LandTaskRules.cpp).
  int ChainDelay();
  void UpdateShake(int dt);
  void ProcessSide(int side, int dt, Support* support);
  void RefreshOnScreenCounters(int side);
  int DropUnsupported(int side, const Support& support);
  void PopBlock(int side, int index, ILandBlock* block);
  void SpreadChain(int side, int row, int column);
  void JoinChain(int side, int row, int column, ILandBlock* from);
  void ReportEndedCombos();
  void UpdateRumbleSound(int dt);
  void UpdateObjects(int side);
  void HitBlock(BaseMissile* missile, BaseEntity* block);
  void RecolourRadius(int side, float x, float y, float radius, int colour);
  void RecolourRow(int side, int row, int colour);
  void RecolourArea(int colour, const float* area);
  void DestroyArea(BaseEntity* cause, const float* area);
  void ReleaseCrates(int side);
  void ClearBlocks(GameModeEventParams* params);
  void StartBonusMode(int side);
  void EndBonusMode(int side);

  Side& SideOf(int side) { return m_side[side & 1]; }
  int Index(int row, int column) const { return row * m_gridWidth + column; }
  bool IsInGrid(int row, int column) const {
    return row >= 0 && row < kRows && column >= 0 && column < m_gridWidth;
  }

  // The level.
  std::array<uint8_t, LevelFile::kHeaderSize> m_header{};
  std::vector<LevelCell> m_rows;
  int m_width = 0;
  int m_height = 0;
  bool m_levelLoaded = false;
  uint32_t m_columnMask = 1;

  Side m_side[2];
  int m_gridWidth = 0;
  int m_sides = 1;

  int m_speedTimer = -1;
  int m_addRowTimer = -1;
  int m_rumbleLead = 0;
  bool m_rumbling = false;
  int m_rumbleSound = 0;
  float m_rumbleVolume = 0.0f;
  int m_shakeState = 0;
  int m_shakeBefore = 0;  // the state before the current one
  int m_shakeDrawn = 0;   // the state the sprites have been moved to
  int m_shakeClock = 0;
  bool m_quakesAllowed = true;
  bool m_stopped = false;
  int m_startingRows = kStartingRows;
  ZVector3 m_landOffset{0.0f, 0.0f, 0.0f};
  bool m_chainDelayReported = false;

  // Per-colour block counts (0-9) and the total of the side in hand.
  int m_colourCounts[10] = {};
  int m_total = 0;
};
