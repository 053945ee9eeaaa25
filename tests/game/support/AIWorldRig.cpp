/*
 * Builds a computer-player fixture on the test world: a real Player Task made through the task
 * factory, a ComputerPlayerState either owned by the rig or taken from the task, and hexagonal
 * grids of real blocks and pickups built from letter rows. The constructor registers answers for
 * the block grid, grid geometry and divider queries that read the rig's current grids and divider,
 * and the destructor forgets them along with the water-level answers, since the answers capture
 * the rig. Grid changes kill and reap the old entities and clear the half's analysis marks, so the
 * analysis has to be refreshed after each SetGrid.
 */
#include "AIWorldRig.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "StandInPlayer.h"
#include "WeaponTestRig.h"
#include "entities/ILandPickup.h"
#include "entities/LandBlockEntity.h"
#include "entities/PickupEntity.h"
#include "entities/WaterEntity.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerShared.h"

namespace {
constexpr int kStarType = 1117;
constexpr int kCrateType = 1602;
constexpr int kLeftWaterParam = 1326;

// The colour type of a fixture letter, 0 for none.
int ColourOf(char letter) {
  // Maps only upper-case letters; any other character, '.' included, leaves the cell empty.
  switch (letter) {
    case 'Y':
      return 1;
    case 'R':
      return 2;
    case 'G':
      return 3;
    case 'P':
      return 4;
    case 'O':
      return 5;
    case 'X':
      return 6;
    case 'W':
      return 7;
    case 'A':
      return 8;
    case 'B':
      return 9;
    default:
      return 0;
  }
}
}  // namespace

PlayerTask& AIWorldRig::MakePlayer(GameTestWorld& world, int side, int characterType,
                                   StateOwner owner) {
  WeaponTestRig::Install(world);
  // The fixture profile: the firing window's offsets.
  CharacterRecord profile;
  // Record 4500001 is read first so that only fields 30 and 31 are overwritten, starting from the
  // default record when none is stored.
  if (!world.store.GetCharacterRecord(4500001, &profile)) profile = CharacterRecord::Default();
  profile.SetFloat(30, kWindowLow);
  profile.SetFloat(31, kWindowHigh);
  world.store.SetValue(GameDataStore::kKindCharacter, 4500001, false, &profile);
  SetPlayerValues(world.store, side, side, false, characterType);
  // For kRigState the hook is cleared while the task is made, so the task makes no state; in both
  // cases the kept hook is set back right after the create message.
  const ComputerPlayerHook* hook = owner == kTaskState
                                        ? PlayerTask::GetComputerPlayerHook()
                                        : PlayerTask::SetComputerPlayerHook(nullptr);
  world.root().SendMessage(MSG_CREATE_TASK, PlayerTask::kTypeId, MessageDataFromInt(side));
  PlayerTask::SetComputerPlayerHook(hook);
  PlayerTask* player = PlayerTask::FromSide(side);
  // The function returns a reference, so it has no null to give back and aborts instead.
  if (!player || (owner == kTaskState && !player->GetAIState())) {
    ADD_FAILURE() << "no Player Task with the wanted state for side " << side;
    std::abort();
  }
  return *player;
}

ComputerPlayerState& AIWorldRig::StateOf(PlayerTask& player,
                                         std::unique_ptr<ComputerPlayerState>& owned,
                                         StateOwner owner) {
  // With kRigState the state is built into `owned`; this works only because `owned` is declared
  // before `state` and is already constructed when the initialiser list calls StateOf.
  if (owner == kTaskState) return *player.GetAIState();
  owned = std::make_unique<ComputerPlayerState>(player);
  return *owned;
}

AIWorldRig::AIWorldRig(GameTestWorld& testWorld, int side, int characterType, StateOwner owner)
    : world(testWorld),
      player(MakePlayer(testWorld, side, characterType, owner)),
      state(StateOf(player, owned, owner)),
      m_frame(new FrameCallbackTask()) {
  m_frame->SetName("Computer Player Frame");
  // After the collision pass and the world's own tasks, as the Player Task.
  world.root().AddChild(m_frame);
  m_divider.halfThickness = 16.0f;
  world.answers.Handle(MSG_GET_BLOCK_GRID, [this](Message* message) {
    const int half = message->param;
    // With a half other than 0 or 1, no data or no grid set, the record is left untouched.
    if ((half != 0 && half != 1) || !message->data || !m_grids[half].present) return;
    Grid& grid = m_grids[half];
    // The views are rebuilt from the references on every query, so entities that have died since
    // the grid was set show as null cells.
    for (size_t i = 0; i < grid.blocks.size(); ++i) {
      grid.blockView[i] = grid.blocks[i].Get();
      grid.itemView[i] = grid.items[i].Get();
    }
    auto* record = static_cast<BlockGrid*>(message->data);
    // The pointers point into the rig's vectors and hold only until the half's grid is set or
    // cleared again.
    record->blocks = grid.blockView.empty() ? nullptr : grid.blockView.data();
    record->objects = grid.itemView.empty() ? nullptr : grid.itemView.data();
    record->shiftedRowParity = grid.parity;
    record->width = grid.width;
    record->height = grid.height;
    record->side = half;
  });
  world.answers.Handle(MSG_GET_GRID_GEOMETRY, [this](Message* message) {
    if ((message->param == 0 || message->param == 1) && message->data) {
      *static_cast<GridGeometry*>(message->data) = Geometry(message->param);
    }
  });
  world.answers.Handle(MSG_GET_DIVIDER_STATUS, [this](Message* message) {
    if (message->data) *static_cast<DividerStatus*>(message->data) = m_divider;
  });
}

AIWorldRig::~AIWorldRig() {
  // The callback is cleared because the frame task stays in the world's tree after the rig is gone
  // and may still be updated.
  m_frame->callback = nullptr;
  world.answers.Forget(MSG_GET_BLOCK_GRID);
  world.answers.Forget(MSG_GET_GRID_GEOMETRY);
  world.answers.Forget(MSG_GET_DIVIDER_STATUS);
  world.answers.Forget(MSG_GET_WATER_LEVEL, kLeftWaterParam);
  world.answers.Forget(MSG_GET_WATER_LEVEL, kLeftWaterParam + 1);
  owned.reset();
}

GridGeometry AIWorldRig::Geometry(int half) const {
  GridGeometry geometry{};
  // Only half 0 runs left to right from x -290; any other half runs right to left from 290.
  geometry.originX = half == 0 ? -kEdgeX : kEdgeX;
  // A grid keeps the topY it was set with; later changes to the rig's topY only affect halves with
  // no grid.
  geometry.topY = m_grids[half & 1].present ? m_grids[half & 1].topY : topY;
  geometry.columnStep = half == 0 ? kColumnWidth : -kColumnWidth;
  geometry.rowStep = -kRowHeight;
  return geometry;
}

ZVector3 AIWorldRig::CellCentre(int half, int col, int row) const {
  const GridGeometry geometry = Geometry(half);
  // Example: half 0, parity 0, column 2, row 1: the odd row is shifted, so the column is 2.5,
  // giving x = -290 + 2.5 * 24 = -230 and y = 200 - 20 = 180.
  const bool shifted = ((row & 1) != (m_grids[half & 1].parity & 1));
  const float column = static_cast<float>(col) + (shifted ? 0.5f : 0.0f);
  return ZVector3(geometry.originX + column * geometry.columnStep,
                  geometry.topY + static_cast<float>(row) * geometry.rowStep, 0.0f);
}

void AIWorldRig::ClearGrid(int half) {
  Grid& grid = m_grids[half & 1];
  for (auto* list : {&grid.blocks, &grid.items}) {
    for (EntityRef& ref : *list) {
      if (BaseEntity* entity = ref.Get()) entity->SetAlive(false);
    }
  }
  // Resetting to Grid() also clears `present`, so the half gets no answer until it is set again.
  grid = Grid();
}

void AIWorldRig::SetEmptyGrid(int half, int width, int height, uint8_t shiftedRowParity) {
  ClearGrid(half);
  // The old grid's entities go now; the half's analysis is out of date, as
  // after the Land Task's changes.
  world.root().ReapEntities();
  g_AiAnalysisMarks.ClearHalf(half);
  Grid& grid = m_grids[half & 1];
  grid.present = true;
  grid.width = width;
  grid.height = height;
  grid.parity = shiftedRowParity;
  grid.topY = topY;
  const size_t cells = static_cast<size_t>(width) * height;
  grid.blocks.assign(cells, EntityRef());
  grid.items.assign(cells, EntityRef());
  grid.blockView.assign(cells, nullptr);
  grid.itemView.assign(cells, nullptr);
}

void AIWorldRig::SetGrid(int half, const std::vector<std::string>& rows,
                         uint8_t shiftedRowParity) {
  size_t width = 0;
  for (const std::string& row : rows) width = std::max(width, row.size());
  SetEmptyGrid(half, static_cast<int>(width), static_cast<int>(rows.size()), shiftedRowParity);
  Grid& grid = m_grids[half & 1];
  for (size_t row = 0; row < rows.size(); ++row) {
    for (size_t col = 0; col < rows[row].size(); ++col) {
      const char letter = rows[row][col];
      // Cells are stored row by row at the longest row's width; for rows {"RRY.", ".YW."} the 'W'
      // at column 2, row 1 is index 6.
      const size_t i = col + row * width;
      const ZVector3 at = CellCentre(half, static_cast<int>(col), static_cast<int>(row));
      if (const int colour = ColourOf(letter)) {
        LandBlockEntity* block = WeaponTestRig::PlaceBlock(world, colour, at);
        block->SetState(half == 0 ? 1 : 2);
        grid.blocks[i] = EntityRef(block);
      } else if (letter == 'S' || letter == 'C') {
        BaseEntity* item = world.Create(letter == 'S' ? kStarType : kCrateType);
        // When the item can't be created, the cell stays empty and no error is raised.
        if (!item) continue;
        item->SetPosition(at);
        if (ILandPickup* pickup = LandPickupOf(item)) {
          pickup->SetPickupFlags(kPickupInGrid);
          pickup->SetAnchorPosition(at);
        }
        grid.items[i] = EntityRef(item);
      }
    }
  }
}

BaseEntity* AIWorldRig::Cell(int half, int col, int row) const {
  const Grid& grid = m_grids[half & 1];
  // Out-of-range cells give null rather than reading outside the vectors.
  if (col < 0 || row < 0 || col >= grid.width || row >= grid.height) return nullptr;
  return grid.blocks[static_cast<size_t>(col + row * grid.width)].Get();
}

BaseEntity* AIWorldRig::Item(int half, int col, int row) const {
  const Grid& grid = m_grids[half & 1];
  if (col < 0 || row < 0 || col >= grid.width || row >= grid.height) return nullptr;
  return grid.items[static_cast<size_t>(col + row * grid.width)].Get();
}

void AIWorldRig::SetDivider(bool open, float gapTop, float gapBottom) {
  m_divider.open = open ? 1 : 0;
  m_divider.gapTop = gapTop;
  m_divider.gapBottom = gapBottom;
  // Every call resets the half-thickness to 16, as the constructor does.
  m_divider.halfThickness = 16.0f;
}

void AIWorldRig::SetWaterLevel(int half, float y) {
  // Half 0 answers under parameter 1326 and half 1 under 1327, the two the destructor forgets.
  world.answers.Answer(MSG_GET_WATER_LEVEL, kLeftWaterParam + (half & 1), y);
}

void AIWorldRig::UseHalfWaters(float level) {
  for (BaseEntity* water : world.EntitiesOf(WaterEntity::kTypeId)) water->SetAlive(false);
  // A zero-length step runs between killing the old waters and adding the new ones.
  world.Step(0);
  world.AddWater(WaterEntity::kLayoutLeft, level);
  world.AddWater(WaterEntity::kLayoutRight, level);
}

void AIWorldRig::PlaceBoat(float x) {
  BaseEntity* boat = player.GetBoatEntity();
  BaseEntity* character = player.GetCharacterEntity();
  // With no boat nothing moves and no frame is run.
  if (!boat) return;
  const float dx = x - boat->GetPosition().x;
  // Only x changes, and the character is moved by the same dx, so its offset from the boat stays
  // the same.
  boat->SetPosition(boat->GetPosition() + ZVector3(dx, 0.0f, 0.0f));
  if (character) character->SetPosition(character->GetPosition() + ZVector3(dx, 0.0f, 0.0f));
  // One frame, so that the character's weapon probe follows.
  world.Step(20);
}
