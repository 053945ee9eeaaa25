/*
 * Keeps a grid of blocks and a parallel grid of attached pickups for each of the two sides, fills
 * them from level rows, scrolls them down on a timer and answers queries and commands from other
 * tasks and game-mode scripts. Level data comes in through ReadLevel, and InstallLevel stores it
 * as m_rows; ResetLand then sizes the grids and feeds in the starting rows. A speed tick starts
 * the rumble and arms an add-row timer, and OnAddRow then moves the land down one row and calls
 * AddRow, which clears the bottom row, shifts the rest and places the next level row through
 * PlaceCell. Rows come from the level only after a level has been installed, and ResetLand
 * allocates grids only for the sides in play, so every accessor treats an empty grid as absent.
 */
#include "tasks/LandTask.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "ZuvLog.h"
#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "entities/BaseEntity.h"
#include "entities/GameMath.h"
#include "entities/ILandBlock.h"
#include "entities/ILandPickup.h"
#include "entities/LandBlockEntity.h"
#include "entities/PlayField.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameFileReader.h"
#include "tasks/GameModeCounters.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/ScriptBuffer.h"
#include "tasks/TaskRegistry.h"
#include "weapons/BaseMissile.h"
#include "win/kernel.h"

namespace {

// The factory ignores its int argument and builds a new LandTask parented to the root for each
// call.
const TaskRegistration c_registration(LandTask::kTypeId, [](GameRoot* root, int) -> Task* {
  return new LandTask(root);
});

// The Audio Task's cue after the land moved a row (it ignores it).
constexpr int kMsgLandMoved = 16027;
// More starting rows than this only scroll through the level again.
constexpr int kMaxStartingRows = 100;
// Each name from a LOADLEVEL list is appended directly to this prefix, with no separator added.
constexpr const char* kLevelFolder = "demo\\levels\\";

// Looks up a counter id in g_LandTaskCounters and narrows it to int8_t, the form AddToCounter is
// given in AddRow.
int8_t LandCounter(int counter) { return static_cast<int8_t>(g_LandTaskCounters[counter]); }

}  // namespace

LandTask::LandTask(MessageReceiver* parent) : Task(parent) {
  SetName("Land Task");
  // A missing store or a failed read keeps sides at 1; only a stored value of exactly 2 sets
  // m_sides to 2, and otherwise m_sides is left as it was.
  int sides = 1;
  if (g_GameDataStore && g_GameDataStore->GetInt(kSidesValue, &sides) && sides == 2) m_sides = 2;
}

// Stops the looping rumble sound, if one was started, so it does not outlive the task.
LandTask::~LandTask() { StopRumbleSound(); }

// --- Geometry ---

bool LandTask::IsUnshifted(int side, int row) const {
  // side & 1 maps any side to 0 or 1. A row is unshifted when the parity flag equals "row is
  // even". AddRow flips parity each time it shifts rows down, so a row keeps its shift as it
  // moves: with parity true, row 2 is unshifted; after a shift it is row 3 and parity is false,
  // and it is still unshifted.
  return m_side[side & 1].parity == ((row & 1) == 0);
}

// Shifted rows sit half a column further in. For example, column 2 shifted gives x = 2.5 *
// kColumnWidth, so side 0 gets 2.5w - kEdgeX and side 1 gets the mirror image, kEdgeX - 2.5w.
float LandTask::ColumnX(int side, int column, bool shifted) const {
  const float x = kColumnWidth * static_cast<float>(column) + (shifted ? kColumnWidth / 2 : 0.0f);
  return (side & 1) ? kEdgeX - x : x - kEdgeX;
}

// Row 0 lies on g_BlockBaseline, and each further row is kRowHeight * g_PlayFieldSquash lower.
float LandTask::RowY(int row) {
  return g_BlockBaseline - static_cast<float>(row) * kRowHeight * g_PlayFieldSquash;
}

BaseEntity* LandTask::GetBlock(int side, int row, int column) const {
  const Side& s = m_side[side & 1];
  // Returns null for cells outside the grid, and for a side whose grid was never allocated (side 1
  // in a one-side game, or any side when the level width is 0).
  return IsInGrid(row, column) && !s.blocks.empty() ? s.blocks[Index(row, column)] : nullptr;
}

BaseEntity* LandTask::GetObject(int side, int row, int column) const {
  const Side& s = m_side[side & 1];
  return IsInGrid(row, column) && !s.objects.empty() ? s.objects[Index(row, column)] : nullptr;
}

int LandTask::GetComboCount(int side, int colour) const {
  // Only colours 0 to 4 have counts; any other value reads as 0.
  return colour >= 0 && colour < 5 ? m_side[side & 1].comboCounts[colour] : 0;
}

// --- Messages ---

void LandTask::HandleMessage(Message* message) {
  const int32_t param = message->param;
  void* data = message->data;
  switch (message->id) {
    case MSG_PURGE_GAME_ENTITIES:
      // The slots are nulled without killing anything, and the grids keep their size.
      for (Side& side : m_side) {
        std::fill(side.blocks.begin(), side.blocks.end(), nullptr);
        std::fill(side.objects.begin(), side.objects.end(), nullptr);
      }
      break;
    case MSG_GAME_TASKS_GO_AWAY:
      StopGame(true);
      break;
    case MSG_ENTITY_REMOVED:
      // Clears every occurrence from both grids of both sides. The entity itself is left alone.
      Forget(static_cast<BaseEntity*>(data), true, true, false);
      break;
    case MSG_LAND_SPEED_TICK:
      if (m_side[0].active || m_side[1].active) OnSpeedTick();
      break;
    case MSG_LAND_ADD_ROW:
      OnAddRow();
      break;
    case MSG_LAND_RUMBLE:
      if ((m_side[0].active || m_side[1].active) && m_quakesAllowed) SetRumble(true);
      break;
    case MSG_BLOCK_REMOVED:
      Forget(static_cast<BaseEntity*>(data), true, false, false);
      break;
    case MSG_GET_BLOCK_GRID:
      // Hands out pointers into the grids themselves, not copies (see FillGridRecord).
      if ((param == 0 || param == 1) && data) FillGridRecord(param, static_cast<BlockGrid*>(data));
      break;
    case MSG_LAND_RELEASE_CRATES:
      ReleaseCrates(param == 0 ? 0 : 1);
      break;
    case MSG_LAND_RECOLOUR_AREA:
      if (data) RecolourArea(param, static_cast<const float*>(data));
      break;
    case MSG_LAND_DESTROY_AREA:
      if (data) DestroyArea(BaseEntity::FromHandle(param), static_cast<const float*>(data));
      break;
    case MSG_LAND_PURGE_DEAD:
      ForgetDead();
      break;
    case MSG_GET_LAND_GEOMETRY:
      if ((param == 0 || param == 1) && data) FillGeometry(param, static_cast<GridGeometry*>(data));
      break;
    case MSG_LAND_LOAD_FILE:
      // ResetLand runs even when data is null or the load failed, so the land is rebuilt from
      // whatever level was installed before.
      if (data) LoadLevel(static_cast<const char*>(data));
      ResetLand();
      break;
    case MSG_LAND_PAUSE_SIDE0:
      PauseSide(0, param);
      break;
    case MSG_LAND_PAUSE_SIDE1:
      PauseSide(1, param);
      break;
    case MSG_LOAD_LEVEL:
      if (data) LoadLevelList(static_cast<GameModeEventParams*>(data));
      break;
    case MSG_BLOCK_HIT:
      HitBlock(dynamic_cast<BaseMissile*>(BaseEntity::FromHandle(param)),
               static_cast<BaseEntity*>(data));
      break;
    case MSG_LAND_RESET:
      ResetLand();
      break;
    case MSG_START_GAME:
      // Starts the default speed only when no speed timer exists, so a speed set earlier by a
      // script is kept.
      if (m_speedTimer == -1) SetLandSpeed(kStartSpeedMs);
      m_stopped = false;
      break;
    case MSG_STOP_GAME:
      StopGame(false);
      break;
    case MSG_PICKUP_REMOVED:
      // Pickups are only looked up in the object grids, and the search stops at the first match.
      Forget(static_cast<BaseEntity*>(data), false, true, true);
      break;
    case MSG_GME_QUAKE_NO:
      m_quakesAllowed = false;
      if (m_rumbling) SetRumble(false);
      break;
    case MSG_GME_QUAKE_YES:
      m_quakesAllowed = true;
      break;
    case MSG_GME_PAUSE_LAND_LEFT:
    case MSG_GME_PAUSE_LAND_RIGHT:
      // While a side is in bonus mode this only changes the side's saved state; see
      // SetSidePausedByScript.
      SetSidePausedByScript(message->id == MSG_GME_PAUSE_LAND_LEFT ? 0 : 1, true);
      break;
    case MSG_GME_UNPAUSE_LAND_LEFT:
    case MSG_GME_UNPAUSE_LAND_RIGHT:
      SetSidePausedByScript(message->id == MSG_GME_UNPAUSE_LAND_LEFT ? 0 : 1, false);
      break;
    case MSG_GME_UNLOCK_COLOURS:
      // The "unlock" message makes blocks recolourable (true), and the "lock" message turns that
      // off.
      LockColours(true);
      break;
    case MSG_GME_LOCK_COLOURS:
      LockColours(false);
      break;
    case MSG_HAVOC_MODE_START:
      StartBonusMode(param & 1);
      break;
    case MSG_HAVOC_MODE_END:
      EndBonusMode(param & 1);
      break;
    default:
      // Every other id that carries data is treated as a game-mode event; ids HandleGameModeEvent
      // does not know are dropped there.
      if (data) HandleGameModeEvent(message->id, static_cast<GameModeEventParams*>(data));
      break;
  }
}

void LandTask::HandleGameModeEvent(int id, GameModeEventParams* params) {
  switch (id) {
    case MSG_GME_WIN_CONDITION:
    case MSG_GME_GAME_OVER:
    case MSG_GME_LOSE_CONDITION:
      // Any side value other than 1 means side 0.
      ExplodeSide(params->ints[GameModeEventParams::kSide] == 1 ? 1 : 0);
      break;
    case MSG_GME_SET_LAND_SPEED:
      SetLandSpeed(params->ints[GameModeEventParams::kInterval]);
      break;
    case MSG_GME_DETONATE_BLOCK:
    case MSG_GME_SPAWN_IN_BLOCK:
    case MSG_GME_SET_BLOCK_COLOUR:
    case MSG_GME_GET_BLOCK_POSITION:
    case MSG_GME_GET_BLOCK_COLOUR:
      CellOperation(id, params);
      break;
    case MSG_GME_SET_START_LINES: {
      const int32_t lines = params->ints[GameModeEventParams::kNumLines];
      // Out-of-range counts are clamped and then logged: 150 becomes 100 and -3 becomes 0.
      m_startingRows = std::clamp(lines, 0, kMaxStartingRows);
      if (m_startingRows != lines) {
        g_GlobalApp_LogContext.Warning() << "*** Land Task : " << lines
                                         << " starting lines taken as " << m_startingRows << "\n";
      }
      break;
    }
    case MSG_GME_CLEAR_BLOCKS:
      ClearBlocks(params);
      break;
    default:
      break;
  }
}

void LandTask::StopGame(bool goAway) {
  // Both timer ids are set back to -1, so a later MSG_START_GAME sees no speed timer and restarts
  // the default speed.
  if (m_speedTimer != -1) RemoveTimer(m_speedTimer);
  if (m_addRowTimer != -1) RemoveTimer(m_addRowTimer);
  m_speedTimer = -1;
  m_addRowTimer = -1;
  m_stopped = true;
  StopRumbleSound();
  // A go-away request only asks for deletion and leaves the grids as they are. A plain stop also
  // silences the rumble and rebuilds the land from the current level.
  if (goAway) {
    g_GlobalApp_LogContext.Info() << "Land Task posting to go away \n";
    PostMessage(MSG_DELETE_TASK, 0, this);
    return;
  }
  SetRumble(false);
  ResetLand();
}

// Nulls the grid slots that point at entity, in the chosen grids of both sides; the entity is not
// killed. With firstOnly set it returns after the first slot it clears.
void LandTask::Forget(BaseEntity* entity, bool blocks, bool objects, bool firstOnly) {
  if (!entity) return;
  for (Side& side : m_side) {
    // Builds a two-entry list of grid pointers, with null for a grid that was not asked for; those
    // entries are skipped.
    for (auto* grid : {blocks ? &side.blocks : nullptr, objects ? &side.objects : nullptr}) {
      if (!grid) continue;
      for (BaseEntity*& entry : *grid) {
        if (entry != entity) continue;
        entry = nullptr;
        if (firstOnly) return;
      }
    }
  }
}

void LandTask::ForgetDead() {
  for (Side& side : m_side) {
    for (auto* grid : {&side.blocks, &side.objects}) {
      for (BaseEntity*& entry : *grid) {
        // Dead entities are only dropped from the grids; nothing else is done to them.
        if (entry && !entry->IsAlive()) entry = nullptr;
      }
    }
  }
}

void LandTask::FillGridRecord(int side, BlockGrid* grid) {
  Side& s = SideOf(side);
  // The pointers refer to the vectors' own storage and are only good until the grids are cleared
  // or reassigned, which ResetLand does on every reset. Empty grids are reported as null.
  grid->blocks = s.blocks.empty() ? nullptr : s.blocks.data();
  grid->objects = s.objects.empty() ? nullptr : s.objects.data();
  // Reports the inverse of parity: parity true means rows with odd index-parity are the shifted
  // ones, so 0 is written.
  grid->shiftedRowParity = s.parity ? 0 : 1;
  grid->width = m_gridWidth;
  grid->height = kRows;
  grid->side = side;
}

void LandTask::FillGeometry(int side, GridGeometry* geometry) const {
  // Matches ColumnX and RowY for unshifted cells. Side 0 starts at -kEdgeX and steps right; side 1
  // starts at kEdgeX and steps left; rows step downward by the squashed row height.
  geometry->originX = side == 0 ? -kEdgeX : kEdgeX;
  geometry->topY = g_BlockBaseline;
  geometry->columnStep = side == 0 ? kColumnWidth : -kColumnWidth;
  geometry->rowStep = -(kRowHeight * g_PlayFieldSquash);
  geometry->reserved = 0;
}

void LandTask::PauseSide(int side, int32_t param) {
  // A param of 0 resumes the side and any other value pauses it. The rumble is only stopped once
  // both sides are paused. Unlike the script path, this ignores bonus mode.
  SideOf(side).active = param == 0;
  if (param != 0 && !m_side[0].active && !m_side[1].active) SetRumble(false);
}

void LandTask::SetSidePausedByScript(int side, bool paused) {
  Side& s = SideOf(side);
  // During bonus mode the request is kept in savedActive, and active is left alone.
  if (s.pausedByBonus) {
    s.savedActive = !paused;
    return;
  }
  s.active = !paused;
  if (paused && !SideOf(side + 1).active) SetRumble(false);
}

// Sets the recolourable flag on every block of both sides. Pickups in the object grids are not
// touched.
void LandTask::LockColours(bool recolourable) {
  for (Side& side : m_side) {
    for (BaseEntity* entry : side.blocks) {
      if (ILandBlock* block = LandBlockOf(entry)) block->SetRecolourable(recolourable);
    }
  }
}

// --- Levels ---

bool LandTask::ReadLevel(const char* path, LevelFile* level) {
  g_GlobalApp_LogContext.Info() << "Loading level : " << path << "\n";
  std::vector<uint8_t> bytes;
  std::string reason;
  // Reads at most LevelFile::kMaxFileSize bytes. Each failure sets a reason, and Parse may set one
  // too; any non-empty reason makes the level invalid.
  switch (ReadGameFile(path, LevelFile::kMaxFileSize, bytes)) {
    case GameFileRead::kMissing:
      reason = "file not found";
      break;
    case GameFileRead::kUnreadable:
      reason = "file cannot be opened";
      break;
    case GameFileRead::kDamaged:
      reason = "file too large or unreadable";
      break;
    case GameFileRead::kRead:
      level->Parse(bytes.data(), bytes.size(), &reason);
      break;
  }
  if (!reason.empty()) {
    g_GlobalApp_LogContext.Error() << "*** Invalid level file " << path << " : " << reason.c_str()
                                   << "\n";
    return false;
  }
  // Unknown names are only logged, and the function still returns true, so a level that contains
  // them is still used.
  const LevelFile::UnknownNames& unknowns = level->Unknowns();
  const std::pair<bool, const char*> lines[] = {
      {unknowns.blockTypes, "*** ERROR! - level contained unknown block types\n"},
      {unknowns.fallingObjects, "*** ERROR! - level contained unknown falling object types\n"},
      {unknowns.nonBlockTypes, "*** ERROR! - level contained unknown non block types\n"},
      {unknowns.crateContents, "*** ERROR! - level contained unknown crate types\n"},
      {unknowns.specialMessages, "*** ERROR! - level contained unknown special message types\n"},
  };
  for (const auto& [unknown, line] : lines) {
    if (unknown) g_GlobalApp_LogContext.Error() << line;
  }
  if (unknowns.Any()) g_GlobalApp_LogContext.Error() << unknowns.text.c_str() << "\n";
  return true;
}

bool LandTask::LoadLevel(const char* path) {
  LevelFile level;
  // A null path or a failed read returns false and leaves the installed level unchanged.
  if (!path || !ReadLevel(path, &level)) return false;
  // The cells are moved out of the file before InstallLevel copies its header and width.
  // InstallLevel is given the file's own height.
  std::vector<LevelCell> rows = std::move(level.Cells());
  InstallLevel(level, std::move(rows), level.Height());
  return true;
}

// The height is passed separately so that LoadLevelList can install an assembled level that is
// taller than any one file.
void LandTask::InstallLevel(LevelFile& level, std::vector<LevelCell> rows, int height) {
  m_header = level.Header();
  m_width = level.Width();
  m_height = height;
  m_rows = std::move(rows);
  // Bit mask with one bit per column: width 3 gives (1 << 3) - 1 = 7. Widths 0 and 1 give 1. The
  // 64-bit shift lets width 32 give 0xFFFFFFFF.
  m_columnMask = m_width > 1 ? static_cast<uint32_t>((uint64_t{1} << m_width) - 1) : 1u;
  m_levelLoaded = true;
  LandBlockEntity::LevelResources sprites;
  sprites.fixedBlock = kLeftBlockSprite;
  sprites.secondBlock = kRightBlockSprite;
  sprites.fallingBlock = kFallingBlockSprite;
  sprites.blockContents = kBlockContentsSprite;
  sprites.overlay[0] = kRightOverlaySprite;
  sprites.overlay[1] = kLeftOverlaySprite;
  LandBlockEntity::SetLevelResources(sprites);
  // Starts each side at the last level row. Both callers that follow with ResetLand have these
  // values replaced by nextLevelRow = m_height, with the same parity.
  for (Side& side : m_side) {
    side.nextLevelRow = height - 1;
    side.parity = ((height - 1) & 1) != 0;
  }
}

void LandTask::LoadLevelList(GameModeEventParams* params) {
  // Only the side-0 event loads levels; a side-1 event is ignored entirely.
  if (params->ints[GameModeEventParams::kSide] == 1) return;
  m_quakesAllowed = true;
  ScriptBuffer* buffer = ScriptBuffer::FromHandle(params->ints[GameModeEventParams::kBufferName]);
  TextBuffer* names = buffer ? buffer->AsTextBuffer() : nullptr;
  if (!names || names->GetCount() == 0) {
    g_GlobalApp_LogContext.Error() << "*** LOADLEVEL : no level names to load\n";
    return;
  }
  std::vector<LevelFile> chunks;
  // Files that fail to read are skipped, and so is any file whose width differs from the first
  // file accepted.
  for (size_t i = 0; i < names->GetCount(); ++i) {
    const std::string path = std::string(kLevelFolder) + names->GetWord(i);
    LevelFile chunk;
    if (!ReadLevel(path.c_str(), &chunk)) continue;
    if (!chunks.empty() && chunk.Width() != chunks.front().Width()) {
      g_GlobalApp_LogContext.Error() << "*** LOADLEVEL : " << path.c_str() << " is "
                                     << chunk.Width() << " wide, not "
                                     << chunks.front().Width() << " - not used\n";
      continue;
    }
    chunks.push_back(std::move(chunk));
  }
  if (chunks.empty()) {
    g_GlobalApp_LogContext.Error() << "*** LOADLEVEL : no level could be loaded\n";
    return;
  }
  const int width = chunks.front().Width();
  const int32_t target = params->ints[GameModeEventParams::kNumLines];
  // Caps the assembled height so it is no larger than a file of the maximum size could hold. For
  // example, a 10-wide level allows kMaxFileSize / (10 * kFileSize) rows.
  const int64_t maxRows = LevelFile::kMaxFileSize / (static_cast<int64_t>(width) * LevelCell::kFileSize);
  if (target < 1 || target > maxRows) {
    g_GlobalApp_LogContext.Error() << "*** LOADLEVEL : cannot assemble " << target << " rows\n";
    return;
  }
  std::vector<LevelCell> rows(static_cast<size_t>(target) * static_cast<size_t>(width));
  int filled = 0;
  // Copies whole randomly chosen files one after another and cuts the last one short. A target of
  // 25 with 10-row files takes 10, then 10, then 5 rows.
  while (filled < target) {
    const LevelFile& chunk = chunks[static_cast<size_t>(zwin_rand()) % chunks.size()];
    const int count = std::min(chunk.Height(), target - filled);
    std::copy_n(chunk.Cells().begin(), static_cast<size_t>(count) * width,
                rows.begin() + static_cast<size_t>(filled) * width);
    filled += count;
  }
  // The header and width come from the last file accepted, and the height is the assembled target.
  InstallLevel(chunks.back(), std::move(rows), target);
  ResetLand();
}

// --- Rows ---

void LandTask::ResetLand() {
  // Removes every crate, star, target and block entity before the grids are cleared, so no entity
  // is left unreferenced on the field.
  for (int type : {kCrateType, kStarType, kTargetType, kBlockType}) {
    SendMessage(MSG_KILL_ENTITIES_OF_TYPE, type, nullptr);
  }
  for (Side& side : m_side) {
    side.pausedByBonus = false;
    side.nextLevelRow = m_height;
    side.parity = (m_height & 1) == 0;
    side.blocks.clear();
    side.objects.clear();
  }
  m_gridWidth = m_width;
  // With no level width, the grids stay empty and the active flags below are not set.
  if (m_width == 0) return;
  const size_t cells = static_cast<size_t>(kRows) * static_cast<size_t>(m_width);
  // Only the sides in play get grids. In a one-side game side 1 stays empty, and every accessor
  // then skips it.
  for (int s = 0; s < m_sides; ++s) {
    m_side[s].blocks.assign(cells, nullptr);
    m_side[s].objects.assign(cells, nullptr);
  }
  // Each starting row moves the land down, steps the level row and adds a row at the top. With
  // m_height 10 and 3 starting rows, level rows 9, 8 and 7 enter, and row 9 ends up at grid row 2.
  for (int i = 0; i < m_startingRows; ++i) {
    MoveLand(ZVector3(0.0f, -kRowHeight * g_PlayFieldSquash, 0.0f), true, kBoth, false);
    StepNextLevelRow(0);
    if (m_sides == 2) {
      StepNextLevelRow(1);
      AddRow(kLeft, nullptr);
      AddRow(kRight, nullptr);
    } else {
      AddRow(kBoth, nullptr);
    }
  }
  // Clears any shake offset, both in the stored value and in the sprites' bitmap offsets.
  m_landOffset = ZVector3(0.0f, 0.0f, 0.0f);
  m_shakeState = m_shakeBefore = m_shakeDrawn = 0;
  if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
    for (uint32_t sprite : {kLeftBlockSprite, kRightBlockSprite, kLeftOverlaySprite,
                            kRightOverlaySprite, kLeftRainbowSprite, kRightRainbowSprite}) {
      graphics->SetBitmapOffset(sprite, ZVector3(0.0f, 0.0f, 0.0f));
    }
  }
  for (Side& side : m_side) side.active = true;
}

// Counts the level row down. From 0 it wraps to m_height - 1 and posts the side's wrapped message:
// with m_height 10, 1 becomes 0 and then 0 becomes 9. A negative row is left as it is.
void LandTask::StepNextLevelRow(int side) {
  Side& s = SideOf(side);
  if (s.nextLevelRow > 0) {
    --s.nextLevelRow;
  } else if (s.nextLevelRow == 0) {
    s.nextLevelRow = m_height - 1;
    PostMessage(side == 0 ? MSG_LAND_WRAPPED_SIDE0 : MSG_LAND_WRAPPED_SIDE1, 0, nullptr);
  }
}

void LandTask::OnSpeedTick() {
  // Starts the rumble now and adds the row m_rumbleLead ms later, which is a fifth of the speed
  // interval.
  if ((m_side[0].active || m_side[1].active) && m_quakesAllowed) SetRumble(true);
  m_addRowTimer = AddTimer(m_rumbleLead, MSG_LAND_ADD_ROW, 0, 0);
}

void LandTask::OnAddRow() {
  // The add-row timer has just fired, so its id is cleared and StopGame does not try to remove it.
  m_addRowTimer = -1;
  SetRumble(false);
  Update(0);
  const ZVector3 down(0.0f, -kRowHeight * g_PlayFieldSquash, 0.0f);
  // A paused side is not stepped, moved or given a row. In a one-side game only side 0's active
  // flag matters.
  const bool left = m_side[0].active;
  if (left) StepNextLevelRow(0);
  if (m_sides == 2) {
    const bool right = m_side[1].active;
    if (right) {
      StepNextLevelRow(1);
      MoveLand(down, true, kRight, false);
    }
    if (left) {
      MoveLand(down, true, kLeft, false);
      AddRow(kLeft, nullptr);
    }
    if (right) AddRow(kRight, nullptr);
  } else if (left) {
    MoveLand(down, true, kBoth, false);
    AddRow(kBoth, nullptr);
  }
}

void LandTask::AddRow(int kind, const LevelCell* cells) {
  // Counts the line for side 1 on kRight, and for side 0 on kLeft and kBoth.
  AddToCounter(kind == kRight ? 1 : 0, LandCounter(kCounterLandLines), 1);
  // kLeft and kBoth both read side 0's next level row.
  const int levelRow = SideOf(kind == kRight ? 1 : 0).nextLevelRow;
  // Parity flips before the shift and the placement, so existing rows keep their shift and the new
  // row 0 takes the opposite one.
  if (kind != kRight) m_side[0].parity = !m_side[0].parity;
  if (kind != kLeft) m_side[1].parity = !m_side[1].parity;
  for (int side = 0; side < 2; ++side) {
    if ((side == 0 && kind == kRight) || (side == 1 && kind == kLeft)) continue;
    ClearBottomRow(side);
    ShiftRowsDown(side);
  }
  if (!cells) {
    // With no level installed, or a level row out of range, the top row is left empty after the
    // shift.
    if (!m_levelLoaded || levelRow < 0 || levelRow >= m_height) return;
    cells = &m_rows[static_cast<size_t>(levelRow) * static_cast<size_t>(m_width)];
  }
  // Only as many columns as both the level and the grid have are placed.
  const int columns = std::min(m_width, m_gridWidth);
  for (int column = 0; column < columns; ++column) {
    if (kind == kBoth) {
      PlaceCell(kLeft, column, 0, cells[column]);
      // kBoth in a two-side game puts the same level row on both sides.
      if (m_sides == 2) PlaceCell(kRight, column, 0, cells[column]);
    } else {
      PlaceCell(kind, column, 0, cells[column]);
    }
  }
}

void LandTask::KillAt(std::vector<BaseEntity*>& grid, int index) {
  // Out-of-range indexes and empty slots are ignored. Otherwise the entity is marked dead and its
  // slot is nulled.
  if (index < 0 || static_cast<size_t>(index) >= grid.size() || !grid[index]) return;
  grid[index]->SetAlive(false);
  grid[index] = nullptr;
}

void LandTask::ReleaseObject(int side, int index, int16_t handOver, bool noNeighbour) {
  std::vector<BaseEntity*>& objects = SideOf(side).objects;
  if (index < 0 || static_cast<size_t>(index) >= objects.size()) return;
  // A pickup is marked released and no longer attached, optionally flagged as having no neighbour,
  // and given handOver as its hold countdown. Any other entity is only dropped from the slot, not
  // killed.
  if (ILandPickup* pickup = LandPickupOf(objects[index])) {
    uint8_t flags = pickup->GetPickupFlags();
    flags = static_cast<uint8_t>((flags | ILandPickup::kReleased) & ~ILandPickup::kAttached);
    if (noNeighbour) flags |= ILandPickup::kNoNeighbour;
    pickup->SetPickupFlags(flags);
    pickup->SetHoldCountdown(handOver);
  }
  objects[index] = nullptr;
}

void LandTask::ClearBottomRow(int side) {
  Side& s = SideOf(side);
  if (s.blocks.empty()) return;
  for (int column = 0; column < m_gridWidth; ++column) {
    const int index = Index(kRows - 1, column);
    KillAt(s.blocks, index);
    // Relies on the object grid being the same size as the block grid; ResetLand assigns both
    // together.
    if (s.objects[index]) ReleaseObject(side, index, 0, false);
  }
}

void LandTask::ShiftRowsDown(int side) {
  Side& s = SideOf(side);
  if (s.blocks.empty()) return;
  for (auto* grid : {&s.blocks, &s.objects}) {
    // Every entry moves m_gridWidth slots later. The last m_gridWidth entries, the bottom row just
    // cleared, are overwritten, and the first row is then nulled.
    std::copy_backward(grid->begin(), grid->end() - m_gridWidth, grid->end());
    std::fill_n(grid->begin(), m_gridWidth, nullptr);
  }
}

void LandTask::PlaceCell(int kind, int column, int row, const LevelCell& cell) {
  const int side = kind == kRight ? 1 : 0;
  Side& s = SideOf(side);
  if (s.blocks.empty() || !IsInGrid(row, column)) return;
  const int index = Index(row, column);
  // Whatever occupied the cell is killed first, so a kind that creates nothing leaves the cell
  // empty.
  KillAt(s.blocks, index);
  KillAt(s.objects, index);
  const bool unshifted = IsUnshifted(side, row);
  const ZVector3 position(ColumnX(side, column, !unshifted), RowY(row), 0.0f);
  const int cellKind = cell.kind;
  // Kinds from kYellow to kBouncy become blocks; star, crate and target kinds become pickups
  // below.
  if (cellKind >= ILandBlock::kYellow && cellKind <= ILandBlock::kBouncy) {
    BaseEntity* entity = CreateEntity(kBlockType);
    ILandBlock* block = LandBlockOf(entity);
    // An entity that lacks the block interface is killed rather than left in play without a slot.
    if (!block) {
      if (entity) entity->SetAlive(false);
      return;
    }
    block->SetState(kind);
    entity->SetPosition(position.x, position.y, position.z);
    block->SetHomePosition(position);
    entity->SetRotation(0.0f, 0.0f, 0.0f);
    block->SetSquash(kNewBlockSquash);
    const uint8_t flags = block->GetBlockFlags();
    // kBlockOddRow is set for unshifted rows and cleared for shifted ones.
    block->SetBlockFlags(unshifted ? flags | ILandBlock::kBlockOddRow
                                   : static_cast<uint8_t>(flags & ~ILandBlock::kBlockOddRow));
    // A block that is not recolourable keeps whatever colour it was created with, and the cell
    // kind only decides that it is a block.
    if (block->IsRecolourable()) {
      block->SetColourType(cellKind);
      block->SetState(block->GetState());
    }
    // The sends above may have reset the land.
    if (static_cast<size_t>(index) < s.blocks.size()) s.blocks[index] = entity;
    return;
  }
  int type = 0;
  if (cellKind == LevelFile::kStar) type = kStarType;
  if (cellKind == LevelFile::kCrate) type = kCrateType;
  if (cellKind == LevelFile::kTarget) type = kTargetType;
  if (!type) return;
  BaseEntity* entity = CreateEntity(type);
  ILandPickup* pickup = LandPickupOf(entity);
  ILandCrate* crate = LandCrateOf(entity);
  // A crate must also expose the crate interface; if it or any pickup lacks the interfaces it
  // needs, it is killed.
  if (!pickup || (type == kCrateType && !crate)) {
    if (entity) entity->SetAlive(false);
    return;
  }
  if (crate) crate->SetContents(LevelFile::CrateContentsCode(cell.crateContents));
  // The attached flag is what makes MoveLand carry the pickup with the land.
  pickup->SetPickupFlags(pickup->GetPickupFlags() | ILandPickup::kAttached);
  entity->SetPosition(position.x, position.y, position.z);
  pickup->SetAnchorPosition(position);
  entity->SetRotation(0.0f, 0.0f, 0.0f);
  if (static_cast<size_t>(index) < s.objects.size()) s.objects[index] = entity;
}

void LandTask::MoveLand(const ZVector3& offset, bool updateDrawn, int sides, bool shake) {
  // In a one-side game only the left bit survives. Side s moves when bit s + 1 of sides is set.
  if (m_sides < 2) sides &= kLeft;
  // A shake adds the offset to the sprites' bitmap offsets only. Blocks keep their positions, but
  // attached pickups below still have their anchors moved.
  if (shake) {
    m_landOffset = m_landOffset + offset;
    if (IGraphicalResources* graphics = g_GraphicalResourceManager) {
      if (sides & kLeft) {
        for (uint32_t sprite : {kLeftBlockSprite, kLeftRainbowSprite, kLeftOverlaySprite}) {
          graphics->SetBitmapOffset(sprite, m_landOffset);
        }
      }
      if (sides & kRight) {
        for (uint32_t sprite : {kRightBlockSprite, kRightRainbowSprite, kRightOverlaySprite}) {
          graphics->SetBitmapOffset(sprite, m_landOffset);
        }
      }
    }
  }
  for (int side = 0; side < 2; ++side) {
    if (!(sides & (side + 1))) continue;
    Side& s = m_side[side];
    if (!shake) {
      for (BaseEntity* entity : s.blocks) {
        ILandBlock* block = LandBlockOf(entity);
        // Falling blocks are not carried along with the land.
        if (!block || block->IsFalling()) continue;
        const ZVector3 home = block->GetHomePosition() + offset;
        block->SetHomePosition(home);
        // With updateDrawn the block snaps to its new home and loses kBlockPlaced; without it,
        // only the home position moves.
        if (updateDrawn) {
          entity->SetPosition(home.x, home.y, home.z);
          block->SetBlockFlags(static_cast<uint8_t>(block->GetBlockFlags() & ~ILandBlock::kBlockPlaced));
        }
      }
    }
    for (BaseEntity* entity : s.objects) {
      ILandPickup* pickup = LandPickupOf(entity);
      if (!pickup || !(pickup->GetPickupFlags() & ILandPickup::kAttached)) continue;
      const ZVector3 anchor = pickup->GetAnchorPosition() + offset;
      pickup->SetAnchorPosition(anchor);
      if (updateDrawn) entity->SetPosition(anchor.x, anchor.y, anchor.z);
    }
  }
  // A shake does not change the lowest-block values.
  if (shake) return;
  // The lowest block of each half, over both grids: a half that did not move
  // keeps its blocks.
  m_side[0].lowestY = m_side[1].lowestY = 400.0f;
  for (const Side& s : m_side) {
    for (BaseEntity* entity : s.blocks) {
      ILandBlock* block = LandBlockOf(entity);
      if (!block || block->IsFalling()) continue;
      const ZVector3& home = block->GetHomePosition();
      // The half is chosen by the sign of the block's home x, not by which grid holds it.
      float& lowest = m_side[home.x < 0.0f ? 0 : 1].lowestY;
      lowest = std::min(lowest, home.y);
    }
  }
  if (g_GameDataStore) {
    g_GameDataStore->SetValue(GameDataStore::kKindFloat, kLowestLeftValue, false, &m_side[0].lowestY);
    g_GameDataStore->SetValue(GameDataStore::kKindFloat, kLowestRightValue, false,
                              &m_side[1].lowestY);
  }
  PostMessage(kMsgLandMoved, 0, nullptr);
}

// --- Land speed and rumble ---

void LandTask::SetLandSpeed(int ms) {
  if (m_speedTimer != -1) RemoveTimer(m_speedTimer);
  m_speedTimer = -1;
  if (ms <= 0) return;
  m_speedTimer = AddTimer(ms, MSG_LAND_SPEED_TICK, 1, 0);
  // For example, 2000 ms gives a 400 ms rumble lead before each row is added.
  m_rumbleLead = ms / 5;
}

void LandTask::SetRumble(bool on) {
  // The flag is always updated. Turning the rumble off does not stop the sound; StopRumbleSound
  // does that.
  m_rumbling = on;
  IAudioResources* audio = g_AudioResourceManager;
  // A sound starts only when turning on, with none playing, a lead above 100 ms (an interval of at
  // least 505 ms) and an audio manager present. It starts at volume 0.
  if (!on || m_rumbleSound != 0 || m_rumbleLead <= 100 || !audio) return;
  m_rumbleSound = audio->PlaySound("LandRumble");
  m_rumbleVolume = 0.0f;
  audio->SetSoundVolume(m_rumbleSound, 0.0f);
}

void LandTask::StopRumbleSound() {
  if (m_rumbleSound != 0 && g_AudioResourceManager) g_AudioResourceManager->StopSound(m_rumbleSound);
  m_rumbleSound = 0;
  m_rumbleVolume = 0.0f;
}

// --- Script cell operations ---

void LandTask::CellOperation(int id, GameModeEventParams* params) {
  ZVector4& where = params->vectors[GameModeEventParams::kPosition];
  int32_t* ints = params->ints;
  const int side = ints[GameModeEventParams::kSide] == 1 ? 1 : 0;
  // Scripts give the column in x and a level row in y. The grid row is y minus the side's next
  // level row, so y 12 with nextLevelRow 7 is grid row 5.
  const int column = TruncToInt(where.x);
  const int64_t gridRow = static_cast<int64_t>(TruncToInt(where.y)) - SideOf(side).nextLevelRow;
  Side& s = SideOf(side);
  // Cells outside the grid do nothing, so the "get" operations leave the caller's values
  // unchanged.
  if (s.blocks.empty() || gridRow < 0 || gridRow >= kRows || column < 0 || column >= m_gridWidth) {
    return;
  }
  const int row = static_cast<int>(gridRow);
  const int index = Index(row, column);
  BaseEntity* entity = s.blocks[index];
  ILandBlock* block = LandBlockOf(entity);
  switch (id) {
    // An empty block cell shatters its pickup, if any. z 2 kills the block at once. Otherwise a
    // block with no hit pending gets a 300 hit delay, credited to nobody when z is 1 and to the
    // side in all other cases.
    case MSG_GME_DETONATE_BLOCK:
      if (!block) {
        if (ILandPickup* pickup = LandPickupOf(s.objects[index])) pickup->Shatter(nullptr);
      } else if (where.z == 2.0f) {
        KillAt(s.blocks, index);
      } else if (block->GetHitDelay() <= 0) {
        block->SetHitDelay(300);
        block->SetLastHitSide(where.z == 1.0f ? ILandBlock::kHitByNobody : static_cast<uint8_t>(side));
      }
      break;
    case MSG_GME_SPAWN_IN_BLOCK: {
      LevelCell cell;
      const int32_t kind = ints[GameModeEventParams::kBlockColour];
      const int32_t crate = ints[GameModeEventParams::kCrateContents];
      // Values outside 0..255 become the unknown kind and no crate, so PlaceCell then leaves the
      // cell empty.
      cell.kind = kind >= 0 && kind <= 255 ? static_cast<uint8_t>(kind) : LevelCell::kUnknownKind;
      cell.crateContents = crate >= 0 && crate <= 255 ? static_cast<uint8_t>(crate) : LevelCell::kNoCrate;
      // side + 1 is passed as the kind. When z is 1, the block just placed has its collision
      // turned off.
      PlaceCell(side + 1, column, row, cell);
      if (where.z == 1.0f) {
        if (ILandBlock* placed = LandBlockOf(GetBlock(side, row, column))) placed->EnableCollision(false);
      }
      break;
    }
    case MSG_GME_SET_BLOCK_COLOUR:
      // A block that is not recolourable ignores the request.
      if (block && block->IsRecolourable()) {
        block->SetColourType(ints[GameModeEventParams::kBlockColour]);
        block->SetState(block->GetState());
      }
      break;
    case MSG_GME_GET_BLOCK_POSITION:
      where.x = side == 0 ? kColumnWidth * static_cast<float>(column) - kEdgeX
                          : kEdgeX - kColumnWidth * static_cast<float>(column);
      where.y = RowY(row);
      break;
    case MSG_GME_GET_BLOCK_COLOUR: {
      int colour = 0;
      if (block) {
        colour = block->GetColourType();
      } else if (BaseEntity* object = s.objects[index]) {
        const int type = object->GetTypeId();
        colour = type == kStarType     ? LevelFile::kStar
                 : type == kTargetType ? LevelFile::kTarget
                 : type == kCrateType  ? LevelFile::kCrate
                                       : 0;
      }
      ints[GameModeEventParams::kBlockColour] = colour;
      break;
    }
    default:
      break;
  }
}

void LandTask::ExplodeSide(int side) {
  // Both sides stop scrolling, whichever side explodes.
  m_side[0].active = false;
  m_side[1].active = false;
  Side& s = SideOf(side);
  int countdown = 0;
  // Walks from the last index back. Each block is credited to nobody and given a hit delay 5
  // longer than the previous one (5, 10, 15 and so on, capped at 32767), and every object on that
  // side is killed.
  for (int index = static_cast<int>(s.blocks.size()) - 1; index >= 0; --index) {
    if (ILandBlock* block = LandBlockOf(s.blocks[index])) {
      block->SetLastHitSide(ILandBlock::kHitByNobody);
      countdown += 5;
      block->SetHitDelay(static_cast<int16_t>(std::min(countdown, 32767)));
    }
    KillAt(s.objects, index);
  }
}
