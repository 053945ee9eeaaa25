// The Land Task's block rules: the per-frame pass over the grids (chains,
// support and falling, counters, combos, the rumble shake and sound, the
// hanging objects) and the handlers of hits, area effects, script clears and
// the bonus mode.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "ZuvLog.h"
#include "app/GameSwitches.h"
#include "app/IAudioResources.h"
#include "entities/BaseEntity.h"
#include "entities/GameMath.h"
#include "entities/ILandBlock.h"
#include "entities/ILandPickup.h"
#include "entities/ParticleParams.h"
#include "entities/PlayField.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameModeCounters.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/LandTask.h"
#include "tasks/MessageIds.h"
#include "weapons/BaseMissile.h"

namespace {

// Audio Task cues and the Player Task's combo voice.
constexpr int kMsgComboJingle = 16021;
// PopBlock posts this together with the combo voice when a combo count reaches 25 before the pop,
// that is, on its 26th pop.
constexpr int kMsgComboSting = 16004;
constexpr int kMsgComboVoice = 21007;
// The countdown JoinChain gives a block that joins a chain. ProcessSide spreads a chain from a
// block when its countdown first drops below kChainBase minus the chain delay. With a delay of
// 100, a joined block spreads after about 100 ms and pops about 200 ms later.
constexpr int kPopCountdown = 300;
constexpr int kChainBase = 300;
// A correct hit starts the block's countdown at the chain delay plus this. A delay of 100 gives
// 150.
constexpr int kHitExtra = 50;
// The shake state advances once the shake clock passes this many milliseconds. Each state step
// moves the land kShakeDistance in x.
constexpr int kShakeStepMs = 50;
constexpr float kShakeDistance = 5.0f;
// UpdateObjects kills any block or object in a grid slot whose y falls below this.
constexpr float kLostY = -350.0f;
// Missile type ids that decide what a wrong-colour hit does: bazooka and shotgun recolour a
// radius, and grenade recolours the hit row.
constexpr int kBazookaMissile = 1316;
constexpr int kShotgunMissile = 1318;
constexpr int kGrenadeMissile = 1319;

// The combo colours, in the order of their flags and messages: yellow (also
// every colour that is not one of the five), red, green, purple, orange.
int ComboIndex(int colour) { return colour >= 1 && colour <= 5 ? colour - 1 : 0; }
// Indexed by ComboIndex. PopBlock adds one pop to the matching counter of the credited side.
constexpr int kComboCounters[5] = {kCounterYellowCombo, kCounterRedCombo, kCounterGreenCombo,
                                   kCounterPurpleCombo, kCounterOrangeCombo};
// The on-screen counters and the colours they count (0: the total).
constexpr std::pair<int, int> kOnScreenCounters[] = {
    {kCounterRedBlocksOnScreen, 2},     {kCounterGreenBlocksOnScreen, 3},
    {kCounterYellowBlocksOnScreen, 1},  {kCounterOrangeBlocksOnScreen, 5},
    {kCounterPurpleBlocksOnScreen, 4},  {kCounterRainbowBlocksOnScreen, 7},
    {kCounterAnchorBlocksOnScreen, 8},  {kCounterDeadBlocksOnScreen, 6},
    {kCounterTotalBlocksOnScreen, 0}};

// Looks up the counter's id in g_LandTaskCounters and narrows it to the signed byte that
// AddToCounter and ResetCounter take.
int8_t LandCounter(int counter) { return static_cast<int8_t>(g_LandTaskCounters[counter]); }

// The last hitters that are players (4: never hit, 5: nobody).
constexpr int kLastPlayer = 3;
// The side a last hitter plays: 1 and 3 the right, the rest the left.
int HitterSide(int hitter) { return hitter == 1 || hitter == 3 ? 1 : 0; }

// Block countdowns are 16-bit, so values are clamped rather than wrapped. For example, 40000
// becomes 32767.
int16_t Countdown(int ms) { return static_cast<int16_t>(std::clamp(ms, -32768, 32767)); }

// The cells of a row (mask) widened along their runs of occupied cells.
uint32_t SpreadInRow(uint32_t mask, uint32_t occupied) {
  // Seed cells without a block are dropped first. Each pass then grows the mask one column both
  // ways inside occupied cells, until nothing changes. For example, occupied 0b01110 with seed
  // 0b00100 gives 0b01110 after one pass, and the next pass returns it.
  mask &= occupied;
  for (;;) {
    const uint32_t wider = (mask | (mask << 1) | (mask >> 1)) & occupied;
    if (wider == mask) return mask;
    mask = wider;
  }
}

// A point within the radius of (x, y), heights measured unsquashed.
bool Within(const ZVector3& at, float x, float y, float radius) {
  const float dx = std::fabs(at.x - x);
  // Heights are divided by the play-field squash, so the radius is round in unsquashed space. With
  // squash 0.8, a y gap of 16 counts as 20.
  const float dy = std::fabs(at.y - y) / g_PlayFieldSquash;
  // The square test rejects far points before the circle test.
  return dx < radius && dy < radius && dx * dx + dy * dy < radius * radius;
}

}  // namespace

// The value is read on every call. When the store or the value is missing, 0 is used and the
// warning is logged once per task.
int LandTask::ChainDelay() {
  int delay = 0;
  if (!g_GameDataStore || !g_GameDataStore->GetInt(kChainDelayValue, &delay)) {
    delay = 0;
    if (!m_chainDelayReported) {
      g_GlobalApp_LogContext.Warning() << "*** Land Task : no chain delay (game value "
                                       << kChainDelayValue << "), 0 used\n";
      m_chainDelayReported = true;
    }
  }
  return delay;
}

void LandTask::Update(int dt) {
  // Nothing runs while stopped or before side 0 has a grid, so ResetLand must have made the grids.
  if (m_stopped || m_side[0].blocks.empty()) return;
  UpdateShake(dt);
  for (Side& side : m_side) {
    // Last frame's combo flags are kept so that ReportEndedCombos can see which combos got no
    // counting block this frame.
    std::copy(std::begin(side.comboFlags), std::end(side.comboFlags), side.lastComboFlags);
    std::fill(std::begin(side.comboFlags), std::end(side.comboFlags), false);
  }
  for (int side = 0; side < 2; ++side) {
    if (m_side[side].blocks.empty()) continue;
    // The colour counts are shared by both sides, so they are cleared before each side's pass.
    // ProcessSide clears m_total itself.
    std::fill(std::begin(m_colourCounts), std::end(m_colourCounts), 0);
    Support support;
    ProcessSide(side, dt, &support);
    RefreshOnScreenCounters(side);
    const int fallen = DropUnsupported(side, support);
    // The blocks set falling this frame are added to the side's LandBlocksFallen counter.
    AddToCounter(static_cast<uint8_t>(side), LandCounter(kCounterLandBlocksFallen), fallen);
  }
  // This runs after both sides, because a block on either grid sets the combo flag of the side its
  // hitter plays.
  ReportEndedCombos();
  UpdateRumbleSound(dt);
  UpdateObjects(0);
  UpdateObjects(1);
}

void LandTask::UpdateShake(int dt) {
  if (m_rumbling) {
    m_shakeClock += dt;
    if (m_shakeClock > kShakeStepMs) {
      m_shakeClock = 0;
      // From a nonzero state the shake returns to 0. From 0 it goes against the state before it.
      // Starting at 0 after -1, the states run 1, 0, -1, 0, 1.
      const int next = m_shakeState != 0 ? 0 : (m_shakeBefore == -1 ? 1 : -1);
      m_shakeBefore = m_shakeState;
      m_shakeState = next;
    }
    // Only active sides shake, and side 1 only in a two-sided game.
    int sides = m_side[0].active ? kLeft : 0;
    if (m_sides == 2 && m_side[1].active) sides |= kRight;
    // The sprites are moved by the gap between the target state and the drawn one. Going from
    // drawn -1 to state 1 moves them +10. With no active side, m_shakeDrawn is left as it was, so
    // the gap is made up later.
    if (sides && m_shakeState != m_shakeDrawn) {
      const float move = static_cast<float>(m_shakeState - m_shakeDrawn) * kShakeDistance;
      MoveLand(ZVector3(move, 0.0f, 0.0f), true, sides, true);
      m_shakeDrawn = m_shakeState;
    }
    return;
  }
  // m_shakeDrawn only ever takes a shake state (-1, 0 or 1), so one step of kShakeDistance back to
  // 0 returns the land to rest.
  if (m_shakeDrawn != 0) {
    const float back = m_shakeDrawn < 0 ? kShakeDistance : -kShakeDistance;
    MoveLand(ZVector3(back, 0.0f, 0.0f), false, kBoth, true);
  }
  m_shakeDrawn = m_shakeState = 0;
}

void LandTask::ProcessSide(int side, int dt, Support* support) {
  // A counting block spreads its chain on the frame its countdown crosses below this value.
  const int threshold = kChainBase - ChainDelay();
  uint32_t sources[kRows] = {};
  std::vector<BaseEntity*>& grid = SideOf(side).blocks;
  // m_total counts every block of this side for the total on-screen counter.
  m_total = 0;
  // The grid is read afresh after every call out: a handler of a counter or
  // score message may have reset the land.
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < m_gridWidth; ++column) {
      const size_t index = static_cast<size_t>(Index(row, column));
      // A shorter grid means a message handler reset the land during this pass, so the pass ends.
      if (index >= grid.size()) return;
      ILandBlock* block = LandBlockOf(grid[index]);
      if (!block) continue;
      const int colour = block->GetColourType();
      ++m_total;
      if (colour >= 0 && colour <= 9) ++m_colourCounts[colour];
      const int countdown = block->GetHitDelay();
      if (countdown > 0) {
        int next = countdown - dt;
        // The test needs the previous countdown to be at or above the threshold, so each block
        // spreads once. The new value is held at 1 at least, so the block pops on a later frame,
        // not on the frame it spreads.
        if (next < threshold && countdown >= threshold) {
          SpreadChain(side, row, column);
          next = std::max(next, 1);
        }
        const int hitter = block->GetLastHitter();
        // Only players (hitters up to 3) mark a combo, and the flag goes to the hitter's side, not
        // to the grid's side.
        if (hitter <= 3) SideOf(HitterSide(hitter)).comboFlags[ComboIndex(colour)] = true;
        if (next > 0) {
          block->SetHitDelay(Countdown(next));
          // A counting block is a support source until it pops, so a chain in progress still holds
          // up its neighbours.
          sources[row] |= 1u << column;
          // The squash is set to five sixths of the block's size plus one sixth. A size of 0.8
          // gives about 0.833.
          block->SetSquash((5.0f * block->GetSize() + 1.0f) / 6.0f);
        } else {
          PopBlock(side, static_cast<int>(index), block);
        }
      } else if (colour == ILandBlock::kAnchor) {
        // An anchor holds up the blocks joined to it without counting down.
        sources[row] |= 1u << column;
      }
    }
  }

  // Support: row 0 and the source cells hold up every block joined to them.
  uint32_t* occupied = support->occupied;
  // The held seeds are every non-falling block of row 0, plus the source cells of the other rows.
  // Each seed is widened along its run in the row.
  uint32_t* held = support->held;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < m_gridWidth; ++column) {
      const size_t index = static_cast<size_t>(Index(row, column));
      ILandBlock* block = index < grid.size() ? LandBlockOf(grid[index]) : nullptr;
      // Falling blocks neither occupy a cell nor hold anything up.
      if (block && !block->IsFalling()) occupied[row] |= 1u << column;
    }
    held[row] = SpreadInRow(row == 0 ? occupied[0] : sources[row], occupied[row]);
  }
  // The shift is done in 64 bits, so a width of 32 does not overflow. A width of 10 gives 0x3FF.
  const uint32_t columns = static_cast<uint32_t>((uint64_t{1} << m_gridWidth) - 1);
  bool grew = true;
  // Held masks only grow and are limited by the occupied cells, so the loop repeats until a whole
  // pass adds nothing.
  while (grew) {
    grew = false;
    for (int row = 0; row < kRows; ++row) {
      if (!held[row]) continue;
      // The cells of the neighbouring rows that this row's cells touch.
      const uint32_t touched =
          (IsUnshifted(side, row) ? held[row] | (held[row] >> 1) : held[row] | (held[row] << 1)) &
          columns;
      for (int next : {row - 1, row + 1}) {
        if (next < 0 || next >= kRows) continue;
        // Newly touched cells are widened along their own row's runs, so a whole run hangs
        // together.
        const uint32_t wider = SpreadInRow(held[next] | (touched & occupied[next]), occupied[next]);
        if (wider != held[next]) {
          held[next] = wider;
          grew = true;
        }
      }
    }
  }
}

// Each counter is reset and then refilled, so it shows this side's counts from the pass just run,
// not a running sum.
void LandTask::RefreshOnScreenCounters(int side) {
  const uint8_t who = static_cast<uint8_t>(side);
  for (const auto& [counter, colour] : kOnScreenCounters) {
    ResetCounter(who, LandCounter(counter));
    AddToCounter(who, LandCounter(counter), colour == 0 ? m_total : m_colourCounts[colour]);
  }
}

int LandTask::DropUnsupported(int side, const Support& support) {
  int loose = 0;
  for (int row = 0; row < kRows; ++row) {
    // Loose blocks are the ones occupied but not held. Their count also sets how long each of them
    // falls.
    loose += std::popcount(support.occupied[row] & ~support.held[row]);
  }
  if (loose == 0) return 0;
  std::vector<BaseEntity*>& grid = SideOf(side).blocks;
  for (int row = 0; row < kRows; ++row) {
    const uint32_t drop = support.occupied[row] & ~support.held[row];
    for (int column = 0; column < m_gridWidth; ++column) {
      if (!(drop & (1u << column))) continue;
      const size_t index = static_cast<size_t>(Index(row, column));
      if (ILandBlock* block = index < grid.size() ? LandBlockOf(grid[index]) : nullptr) {
        // With 4 loose blocks, each one falls with 500 + 200 = 700.
        block->StartFalling(500 + 50 * loose);
      }
    }
  }
  return loose;
}

void LandTask::PopBlock(int side, int index, ILandBlock* block) {
  const int hitter = block->GetLastHitter();
  // Any recorded hitter below kHitByNobody gets the combo pop, but only players count a destroyed
  // block.
  if (hitter < ILandBlock::kHitByNobody) {
    const int credited = HitterSide(hitter);
    const int combo = ComboIndex(block->GetColourType());
    AddToCounter(static_cast<uint8_t>(credited), LandCounter(kComboCounters[combo]), 1);
    // A block a player's hit popped is one that player's side destroyed.
    if (hitter <= kLastPlayer) {
      AddToCounter(static_cast<uint8_t>(credited), LandCounter(kCounterLandBlocksDestroyed), 1);
    }
    // before is the count before this pop. The 16th pop posts the jingle, and the 26th posts the
    // voice for the hitter and the sting.
    const int before = SideOf(credited).comboCounts[combo]++;
    if (before == 15) PostMessage(kMsgComboJingle, 0, nullptr);
    if (before == 25) {
      PostMessage(kMsgComboVoice, hitter, nullptr);
      PostMessage(kMsgComboSting, 0, nullptr);
    }
    if (g_ScoreActive) {
      BaseEntity* entity = dynamic_cast<BaseEntity*>(block);
      const ZVector3 at = entity ? entity->GetPosition() : ZVector3(0.0f, 0.0f, 0.0f);
      // The points come back from the particle burst, which takes the combo count, and are sent as
      // score to the credited side.
      const int points = SpawnParticleBurst(static_cast<unsigned>(before), at.x, at.y, at.z);
      SendMessage(MSG_ADD_SCORE, credited, MessageDataFromInt(points));
    }
  }
  // The countdown is cleared before Pop, and the grid slot is cleared only if the grid still
  // reaches this index.
  block->SetHitDelay(0);
  block->Pop(hitter != ILandBlock::kHitByNobody);
  std::vector<BaseEntity*>& grid = SideOf(side).blocks;
  if (static_cast<size_t>(index) < grid.size()) grid[index] = nullptr;
}

void LandTask::SpreadChain(int side, int row, int column) {
  ILandBlock* from = LandBlockOf(GetBlock(side, row, column));
  if (!from) return;
  // The diagonal column follows the row's shift. For unshifted row 4, column 3, the six cells are
  // (4,2), (4,4), (3,3), (5,3), (3,2) and (5,2).
  const int diagonal = IsUnshifted(side, row) ? column - 1 : column + 1;
  const int cells[6][2] = {{row, column - 1}, {row, column + 1}, {row - 1, column},
                           {row + 1, column}, {row - 1, diagonal}, {row + 1, diagonal}};
  for (const auto& [r, c] : cells) JoinChain(side, r, c, from);
}

void LandTask::JoinChain(int side, int row, int column, ILandBlock* from) {
  ILandBlock* block = LandBlockOf(GetBlock(side, row, column));
  // A block already counting keeps its countdown, so chains do not restart one another.
  if (!block || block->GetHitDelay() > 0) return;
  const int colour = from->GetColourType();
  // Only blocks of the chain's colour or rainbow blocks join. A recolourable one takes the chain's
  // colour and is set again to its own state.
  if (block->GetColourType() != colour && block->GetColourType() != ILandBlock::kRainbow) return;
  if (block->IsRecolourable()) {
    block->SetColourType(colour);
    block->SetState(block->GetState());
  }
  block->SetHitDelay(kPopCountdown);
  // The original hitter is passed along the chain, so every pop in it is credited to the same
  // side.
  block->SetLastHitSide(from->GetLastHitter());
}

void LandTask::ReportEndedCombos() {
  // A combo ended if its flag was set last frame and not this one. The done message id is the
  // yellow one plus the combo index, and the count restarts at 0.
  for (int side = 1; side >= 0; --side) {
    Side& s = m_side[side];
    for (int combo = 0; combo < 5; ++combo) {
      if (!s.lastComboFlags[combo] || s.comboFlags[combo]) continue;
      SendMessage(MSG_GME_YELLOW_COMBO_DONE + combo, side, nullptr);
      s.comboCounts[combo] = 0;
    }
  }
}

void LandTask::UpdateRumbleSound(int dt) {
  IAudioResources* audio = g_AudioResourceManager;
  if (m_rumbleSound == 0 || !audio) return;
  // The volume rises at 0.72 a second while rumbling and falls four times as fast after. A 16 ms
  // frame adds about 0.0115.
  const float step = static_cast<float>(dt) * 0.001f * 0.72f;
  if (m_rumbling) {
    m_rumbleVolume = std::clamp(m_rumbleVolume + step, 0.0f, 1.0f);
  } else if (m_rumbleVolume > 0.01f) {
    m_rumbleVolume = std::clamp(m_rumbleVolume - 4.0f * step, 0.0f, 1.0f);
  } else {
    StopRumbleSound();
    return;
  }
  audio->SetSoundVolume(m_rumbleSound, m_rumbleVolume);
}

void LandTask::UpdateObjects(int side) {
  Side& s = SideOf(side);
  if (s.objects.empty()) return;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < m_gridWidth; ++column) {
      const int index = Index(row, column);
      // A shorter grid means it was replaced during this frame, so the pass ends.
      if (static_cast<size_t>(index) >= s.objects.size()) return;
      BaseEntity* object = s.objects[index];
      ILandPickup* pickup = LandPickupOf(object);
      if (pickup && (pickup->GetPickupFlags() & ILandPickup::kAttached)) {
        // An attached object in the bottom row is always let go.
        if (row == kRows - 1) {
          ReleaseObject(side, index, 0, false);
        } else {
          // What holds it: the two blocks below, and for a target also the
          // two above and the two beside it.
          const int diagonal = IsUnshifted(side, row) ? column - 1 : column + 1;
          int supports[6][2] = {{row + 1, column}, {row + 1, diagonal}};
          int count = 2;
          // A target also counts the two cells above and the two beside it as holders.
          if (object->GetTypeId() == kTargetType) {
            const int more[4][2] = {
                {row - 1, column}, {row - 1, diagonal}, {row, column - 1}, {row, column + 1}};
            for (const auto& cell : more) {
              supports[count][0] = cell[0];
              supports[count++][1] = cell[1];
            }
          }
          bool heldUp = false;
          bool anyNeighbour = false;
          int handOver = 0;
          for (int i = 0; i < count; ++i) {
            ILandBlock* block = LandBlockOf(GetBlock(side, supports[i][0], supports[i][1]));
            if (!block) continue;
            anyNeighbour = true;
            // The longest shake time among the holding blocks is passed on as the released
            // object's countdown.
            handOver = std::max(handOver, static_cast<int>(block->GetShakeTime()));
            if (!block->IsFalling()) heldUp = true;
          }
          // An object is let go when no holder is a non-falling block. noNeighbour is set when no
          // holder has any block at all.
          if (!heldUp) ReleaseObject(side, index, Countdown(handOver), !anyNeighbour);
        }
      }
      if (s.objects[index] && s.objects[index]->GetPosition().y < kLostY) KillAt(s.objects, index);
      if (s.blocks[index] && s.blocks[index]->GetPosition().y < kLostY) KillAt(s.blocks, index);
    }
  }
}

// --- Hits and area effects ---

void LandTask::HitBlock(BaseMissile* missile, BaseEntity* entity) {
  if (!missile || !entity) return;
  for (int side = 0; side < 2; ++side) {
    std::vector<BaseEntity*>& grid = m_side[side].blocks;
    const auto found = std::find(grid.begin(), grid.end(), entity);
    if (found == grid.end()) continue;
    ILandBlock* block = LandBlockOf(entity);
    if (!block) return;
    // The row is the grid index divided by the width, for the grenade's row recolour.
    const int row = static_cast<int>(found - grid.begin()) / m_gridWidth;
    const int colour = missile->GetColour();
    // Hitting the right colour, or a rainbow block, starts a countdown unless one is already
    // running, and records the missile as hitter.
    if (block->GetColourType() == colour || block->GetColourType() == ILandBlock::kRainbow) {
      if (block->IsRecolourable()) {
        block->SetColourType(colour);
        block->SetState(block->GetState());
      }
      if (block->GetHitDelay() > 0) return;
      block->SetHitDelay(Countdown(ChainDelay() + kHitExtra));
      block->SetLastHitter(missile);
      return;
    }
    const int type = missile->GetTypeId();
    if (type == kBazookaMissile || type == kShotgunMissile) {
      // With an explosion scale of 1, the radius is 1.5 rows, or 30. In a two-sided game, blocks
      // on the side other than the missile's side turn grey.
      const float radius = (missile->GetExplosionScale() + 0.5f) * kRowHeight;
      const bool enemy = m_sides == 2 && side != (missile->GetSide() & 1);
      const ZVector3& at = entity->GetPosition();
      RecolourRadius(side, at.x, at.y, radius, enemy ? ILandBlock::kGrey : colour);
    } else if (type == kGrenadeMissile) {
      RecolourRow(side, row, colour);
    }
    if (g_AudioResourceManager) {
      const ZVector3 at = missile->GetPosition();
      g_AudioResourceManager->PlaySound("HitWrongColour", &at);
    }
    return;
  }
}

void LandTask::RecolourRadius(int side, float x, float y, float radius, int colour) {
  for (BaseEntity* entity : SideOf(side).blocks) {
    ILandBlock* block = LandBlockOf(entity);
    // Anchors and bouncy blocks keep their colour and get no overlay.
    if (!block || block->GetColourType() == ILandBlock::kAnchor ||
        block->GetColourType() == ILandBlock::kBouncy || !Within(entity->GetPosition(), x, y, radius)) {
      continue;
    }
    if (block->IsRecolourable()) {
      block->SetColourType(colour);
      block->SetState(block->GetState());
    }
    block->ShowOverlay();
  }
}

void LandTask::RecolourRow(int side, int row, int colour) {
  for (int column = 0; column < m_gridWidth; ++column) {
    ILandBlock* block = LandBlockOf(GetBlock(side, row, column));
    if (!block) continue;
    if (block->IsRecolourable()) {
      block->SetColourType(colour);
      block->SetState(block->GetState());
    }
    block->ShowOverlay();
  }
}

void LandTask::RecolourArea(int colour, const float* area) {
  // The area holds x, y, explosion scale and owner side. The owner's side takes the colour, and
  // the other side turns grey.
  const float radius = (area[2] + 0.5f) * kRowHeight;
  const int ownerSide = TruncToInt(area[3]) & 1;
  if (m_sides == 2) {
    RecolourRadius(0, area[0], area[1], radius, ownerSide == 0 ? colour : ILandBlock::kGrey);
    RecolourRadius(1, area[0], area[1], radius, ownerSide == 1 ? colour : ILandBlock::kGrey);
  } else {
    RecolourRadius(0, area[0], area[1], radius, colour);
  }
}

// Blocks in the radius are killed on both sides. Attached objects are cleared from their slot
// before they shatter.
void LandTask::DestroyArea(BaseEntity* cause, const float* area) {
  const float radius = (area[2] + 0.5f) * kRowHeight;
  for (int side = 0; side < 2; ++side) {
    Side& s = m_side[side];
    for (size_t index = 0; index < s.blocks.size(); ++index) {
      BaseEntity* block = s.blocks[index];
      if (block && Within(block->GetPosition(), area[0], area[1], radius)) {
        KillAt(s.blocks, static_cast<int>(index));
      }
      BaseEntity* object = s.objects[index];
      ILandPickup* pickup = LandPickupOf(object);
      if (pickup && (pickup->GetPickupFlags() & ILandPickup::kAttached) &&
          Within(object->GetPosition(), area[0], area[1], radius)) {
        s.objects[index] = nullptr;
        pickup->Shatter(cause);
      }
    }
  }
}

void LandTask::ReleaseCrates(int side) {
  std::vector<BaseEntity*>& objects = SideOf(side).objects;
  for (size_t index = 0; index < objects.size(); ++index) {
    if (objects[index] && objects[index]->GetTypeId() == kCrateType) {
      ReleaseObject(side, static_cast<int>(index), 0, false);
    }
  }
}

void LandTask::ClearBlocks(GameModeEventParams* params) {
  // Only a side value of exactly 1 picks side 1. Kinds star to target shatter every object of that
  // type. Other kinds pick blocks of that colour, or every block with 13.
  const int side = params->ints[GameModeEventParams::kSide] == 1 ? 1 : 0;
  const int kind = params->ints[GameModeEventParams::kBlockColour];
  const float z = params->vectors[GameModeEventParams::kPosition].z;
  Side& s = SideOf(side);
  if (kind >= LevelFile::kStar && kind <= LevelFile::kTarget) {
    const int type = kind == LevelFile::kStar ? kStarType : kind == LevelFile::kCrate ? kCrateType : kTargetType;
    for (BaseEntity* object : s.objects) {
      ILandPickup* pickup = LandPickupOf(object);
      if (pickup && object->GetTypeId() == type) pickup->Shatter(nullptr);
    }
    return;
  }
  for (size_t index = 0; index < s.blocks.size(); ++index) {
    ILandBlock* block = LandBlockOf(s.blocks[index]);
    if (!block || (kind != 13 && block->GetColourType() != kind)) continue;
    // z of 2 kills the block outright. Otherwise its countdown is set to 1, so it pops in the next
    // pass. z of 1 credits nobody, and other values credit the side.
    if (z == 2.0f) {
      KillAt(s.blocks, static_cast<int>(index));
    } else {
      block->SetHitDelay(1);
      block->SetLastHitSide(z == 1.0f ? ILandBlock::kHitByNobody : static_cast<uint8_t>(side));
    }
  }
}

// --- The bonus mode ---

void LandTask::StartBonusMode(int side) {
  Side& s = SideOf(side);
  // The side's activity is saved before the pause message changes it, so that EndBonusMode can
  // restore it.
  s.savedActive = s.active;
  SendMessage(side == 0 ? MSG_LAND_PAUSE_SIDE0 : MSG_LAND_PAUSE_SIDE1, 1, nullptr);
  s.pausedByBonus = true;
  for (size_t index = 0; index < s.blocks.size(); ++index) {
    if (ILandBlock* block = LandBlockOf(s.blocks[index])) {
      block->SetLastHitSide(ILandBlock::kHitByNobody);
      // Countdowns are staggered by 5 per index. With width 10, index 0 gets 1250 and index 24
      // gets 1130, so lower cells pop first. Hitter nobody gives no combo or score.
      block->SetHitDelay(Countdown(125 * m_gridWidth - 5 * static_cast<int>(index)));
    }
  }
}

void LandTask::EndBonusMode(int side) {
  // Sends the pause flag that restores the saved activity. Both sides' bonus flags are cleared,
  // whichever side ended.
  SendMessage(side == 0 ? MSG_LAND_PAUSE_SIDE0 : MSG_LAND_PAUSE_SIDE1,
              SideOf(side).savedActive ? 0 : 1, nullptr);
  m_side[0].pausedByBonus = false;
  m_side[1].pausedByBonus = false;
}
