// The computer player's hazard layer: before it follows its decision, each
// frame checks whether something more urgent must be done (struggling in
// the sea monster's hold, using a shield, leaving an unsafe spot, keeping
// away from mines, fetching health, dodging its own missiles that may fly
// off the screen, picking up free stars and crates, fleeing piranhas and
// lightning). A response is pushed committed, so it outlasts the decision's
// timeout and no other hazard is looked at until it is carried out. Also
// the swap and dispose decisions, and the hazards' and weapon steps' part
// of the reset.
#include <algorithm>
#include <cmath>
#include <limits>

#include "entities/CharacterEntity.h"
#include "entities/FloatingEntity.h"
#include "entities/ILandPickup.h"
#include "entities/IPlayerBoat.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "weapons/AITuningIds.h"
#include "weapons/BaseMissile.h"
#include "weapons/BaseWeapon.h"
#include "weapons/BazookaMissile.h"
#include "weapons/ComputerPlayerState.h"

namespace {
constexpr int kShieldType = 1617;
constexpr int kBoatRepairType = 1612;
constexpr int kStarType = 1117;
constexpr int kCrateType = 1602;
constexpr float kNoRecordMaxHealth = 100.0f;
constexpr float kWallX = 320.0f;

// The tuning values of the hazards.
constexpr int kSwapTimeoutValue = 6000013;
constexpr int kSafeMoveTimeoutValue = 6000020;
constexpr int kLowHealthValue = 6000022;
constexpr int kRepairHealthValue = 6000023;
constexpr int kOffscreenLookAheadValue = 6000030;
constexpr int kSafeMarginValue = 6000032;

constexpr const char* kShieldLabel = "Handle Shield Activation.";
constexpr const char* kSafeZonesLabel = "Handle Safe Zones.";
constexpr const char* kMinesLabel = "Handle Mines.";
constexpr const char* kHealthLabel = "Handle Health Buoys.";
constexpr const char* kOffscreenLabel = "Handle Weapons Going Offscreen.";
constexpr const char* kPickupsLabel = "Handle Collecting Stars And Crates.";
constexpr const char* kPiranhasLabel = "Handle Piranhas.";
constexpr const char* kLightningLabel = "Handle Lightning Cloud.";

// True when any instruction on the stack is committed, not only the top one; HandleHazards uses
// this to hold back every handler except the button bash while a committed response is still
// pending.
bool AnyCommitted(const std::vector<AIInstruction>& instructions) {
  return std::any_of(instructions.begin(), instructions.end(),
                     [](const AIInstruction& instruction) { return instruction.committed != 0; });
}
}  // namespace

// --- Game queries ---

int ComputerPlayerState::QueryBonusModeSides() {
  // Stays 0 when there is no game root to ask.
  int32_t sides = 0;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GET_HAVOC_MODE_SIDES, 0, &sides);
  return sides;
}

bool ComputerPlayerState::QueryWeatherActive() {
  bool active = false;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_IS_WEATHER_ACTIVE, 0, &active);
  return active;
}

// --- The stack's top ---

AIInstruction* ComputerPlayerState::GetTopInstruction() {
  // The back of m_instructions is the top of the stack; an empty stack gives null.
  return m_instructions.empty() ? nullptr : &m_instructions.back();
}

void ComputerPlayerState::RemoveTopInstruction() {
  // Cuts the stack to one fewer entry, so only the top goes; on an empty stack nothing happens.
  if (!m_instructions.empty()) TruncateInstructions(m_instructions.size() - 1);
}

void ComputerPlayerState::PushSteps(std::initializer_list<AIInstruction> steps,
                                    const char* label) {
  // Only the first step in the list carries the label; the rest are pushed with null.
  bool first = true;
  for (const AIInstruction& step : steps) {
    PushInstruction(step, first ? label : nullptr);
    first = false;
  }
}

void ComputerPlayerState::ReplaceTopWith(std::initializer_list<AIInstruction> steps,
                                         const char* label) {
  // With an empty stack the removal does nothing and the steps are simply pushed.
  RemoveTopInstruction();
  PushSteps(steps, label);
}

AIInstruction ComputerPlayerState::Committed(AIInstruction instruction) {
  // The instruction arrives by value, so a shared prototype such as AIPrototype::Fire() is not
  // marked; only the returned copy is committed.
  instruction.committed = 1;
  return instruction;
}

// --- The dispatcher ---

void ComputerPlayerState::HandleHazards() {
  // The button bash runs first and skips even the safe-zone update while the monster holds the
  // player. The handlers then run in priority order, and the first one that pushes ends the frame.
  // Lightning is tried only when all the others decline.
  if (HandleButtonBash()) return;
  UpdateSafeZones(GetHalf());
  if (AnyCommitted(m_instructions)) return;
  if (HandleShieldActivation() || HandleSafeZones() || HandleMines() || HandleHealthBuoys() ||
      HandleWeaponsGoingOffscreen() || HandleCollectingStarsAndCrates() || HandlePiranhas()) {
    return;
  }
  HandleLightningCloud();
}

bool ComputerPlayerState::HandleButtonBash() {
  // While free, the flag mirrors the real fire input, so the first struggle message after being
  // grabbed is the opposite of it. For example, if fire is held when grabbed, a release is posted
  // first.
  if (!m_player.IsHeldByMonster()) {
    m_bashFirePressed = m_player.GetInputFlags().fire;
    return false;
  }
  // Fire is pressed and released in turn; the sea monster's task counts
  // both as a struggle.
  const int id = m_bashFirePressed ? MSG_INPUT_FIRE_RELEASED : MSG_INPUT_FIRE_PRESSED;
  // Flipping every frame alternates press and release messages.
  m_bashFirePressed = m_bashFirePressed ? 0 : 1;
  m_player.PostMessage(id, m_side, nullptr);
  return true;
}

// --- The handlers ---

bool ComputerPlayerState::HandleShieldActivation() {
  // Masking with 3 keeps the index inside the four sides.
  const WeaponSlots& slots = g_AIAnalysis.weaponSlots[m_side & 3];
  const int held = slots.type[WeaponSlots::kHeld];
  if (held == 0) return false;
  if (held != kShieldType && slots.type[WeaponSlots::kStacked] != kShieldType) return false;
  WeaponCapability shield;
  shield.Fill(kShieldType, m_player, *this);
  // The negated test also declines a NaN utility.
  if (!(shield.utility > 0.9f)) return false;
  const bool storable = slots.heldStorable != 0;
  ResetAI();
  // A held shield is fired. Otherwise the shield is in the stacked slot, and the held weapon is
  // disposed of if storable or swapped away if not.
  const AIInstruction& step = held == kShieldType ? AIPrototype::Fire()
                              : storable          ? AIPrototype::DisposeOfWeapon()
                                                  : AIPrototype::SwapWeapons();
  PushInstruction(Committed(step), kShieldLabel);
  return true;
}

// Only the first safe entry whose hi reaches minX is tested. The player stays put when that
// interval covers its whole span minX..maxX.
bool ComputerPlayerState::HandleSafeZones() {
  const int half = GetHalf();
  const PlayerTask::Bounds bounds = m_player.GetBounds();
  const IntervalList& safe = g_AIAnalysis.safeList[half];
  for (const Interval& entry : safe.entries) {
    if (entry.hi < bounds.minX) continue;
    if (entry.lo <= bounds.minX && bounds.maxX <= entry.hi) return false;
    break;
  }

  const float mid = (bounds.minX + bounds.maxX) / 2.0f;
  float allowedLo = 0.0f;
  float allowedHi = 0.0f;
  m_player.GetMovementRange(half, &allowedLo, &allowedHi);
  // The allowed range starts as the movement range and is narrowed to a clear interval that
  // contains the midpoint; if several do, the last one wins.
  for (const Interval& entry : g_AIAnalysis.clearList[half].entries) {
    if (entry.lo <= mid && mid <= entry.hi) {
      allowedLo = entry.lo;
      allowedHi = entry.hi;
    }
  }

  // The space needed is the player's width plus the margin; bounds 10..30 with a margin of 4 need
  // 24.
  const float width = bounds.maxX - bounds.minX + AITuneFloat(kSafeMarginValue);
  bool found = false;
  float target = 0.0f;
  float nearest = 0.0f;
  for (const Interval& entry : safe.entries) {
    const float length = entry.hi - entry.lo;
    const float middle = (entry.lo + entry.hi) / 2.0f;
    if (!(middle >= allowedLo && middle <= allowedHi)) continue;
    const float distance = std::fabs(middle - mid);
    // The first candidate must be wider than the player; later ones may be
    // as wide, and replace it only when strictly nearer.
    if (!found ? length > width : length >= width && distance < nearest) {
      found = true;
      target = middle;
      nearest = distance;
    }
  }
  if (!found) {
    // When no safe interval has its middle inside the allowed range, a committed emergency fire is
    // pushed instead of a move.
    PushInstruction(Committed(AIPrototype::EmergencyFire()), kSafeZonesLabel);
    return true;
  }
  PushInstruction(AIInstruction::MoveTo(target, true), kSafeZonesLabel);
  // The longer timeout is set only for the move branch, after the push.
  m_decisionTimeout = AITuneFloat(kSafeMoveTimeoutValue);
  return true;
}

bool ComputerPlayerState::HandleMines() {
  if (!g_GameRoot) return false;
  float lo = 0.0f;
  float hi = 0.0f;
  GetOwnSafeRange(&lo, &hi);
  const BaseEntity* character = m_player.GetCharacterEntity();
  const float cx = character ? character->GetPosition().x : 0.0f;
  GameRoot::EntityIterator it;
  for (bool found = g_GameRoot->FindFirstEntity(it, MineEntity::kTypeId); found;
       found = g_GameRoot->FindNextEntity(it)) {
    auto* mine = dynamic_cast<MineEntity*>(it.entity);
    if (!mine || !mine->IsAlive()) continue;
    const float x = mine->GetPosition().x;
    // Half 0 looks only at mines with x < 0, and half 1 only at mines with x >= 0.
    if (GetHalf() == 0 ? !(x < 0.0f) : !(x >= 0.0f)) continue;
    const bool surfaced = mine->HasSurfaced();
    if (!surfaced || mine->IsArmed()) {
      // The boat moves to the end of its safe range away from the mine: with the character at 5
      // and the mine at 20, it goes to lo.
      PushInstruction(AIInstruction::MoveTo(cx < x ? lo : hi, true), kMinesLabel);
      return true;
    }
    if (!m_mineApproached && x >= lo && x <= hi) {
      // The boat goes to switch the mine on (its first contact arms it).
      PushInstruction(AIInstruction::MoveTo(x, false), kMinesLabel);
      // Set once and cleared only by ResetWeaponSteps, so a dormant mine is approached once per
      // reset.
      m_mineApproached = 1;
      return true;
    }
  }
  return false;
}

// A player with no boat reports full health, so repairs never trigger. A maximum of zero or less
// falls back to 100, making health 40 a ratio of 0.4.
float ComputerPlayerState::GetBoatHealthRatio(const PlayerTask& player) {
  const IPlayerBoat* boat = player.GetBoatView();
  if (!boat) return 1.0f;
  const float maximum =
      boat->GetMaxHealth() > 0 ? static_cast<float>(boat->GetMaxHealth()) : kNoRecordMaxHealth;
  return static_cast<float>(boat->GetHealth()) / maximum;
}

bool ComputerPlayerState::HandleHealthBuoys() {
  const float ratio = GetBoatHealthRatio(m_player);
  // The negated test also declines a NaN ratio.
  if (!(ratio < AITuneFloat(kRepairHealthValue))) return false;
  float lo = 0.0f;
  float hi = 0.0f;
  GetOwnSafeRange(&lo, &hi);
  // Below the lower threshold the boat goes to the first live buoy inside its safe range, in
  // iteration order rather than by distance.
  if (ratio < AITuneFloat(kLowHealthValue) && g_GameRoot) {
    GameRoot::EntityIterator it;
    for (bool found = g_GameRoot->FindFirstEntity(it, HealthBuoyEntity::kTypeId); found;
         found = g_GameRoot->FindNextEntity(it)) {
      if (!it.entity->IsAlive()) continue;
      const float x = it.entity->GetPosition().x;
      if (x >= lo && x <= hi) {
        PushInstruction(AIInstruction::MoveTo(x, true), kHealthLabel);
        return true;
      }
    }
  }
  const WeaponSlots& slots = g_AIAnalysis.weaponSlots[m_side & 3];
  const CharacterEntity* character = GetCharacter();
  const BaseWeapon* weapon = GetHeldWeapon();
  // A held repair kit is used only while the character is busy and ready and uses remain.
  if (slots.type[WeaponSlots::kHeld] == kBoatRepairType && m_player.IsCharacterBusy() &&
      character && character->IsReady() && weapon && weapon->GetUsesLeft() > 0) {
    ResetAI();
    PushInstruction(Committed(AIPrototype::Fire()), kHealthLabel);
    return true;
  }
  // A stacked repair kit is swapped in only over a held weapon that can't be stored; an empty held
  // slot gets no swap.
  if (slots.type[WeaponSlots::kStacked] == kBoatRepairType &&
      slots.type[WeaponSlots::kHeld] != 0 && !slots.heldStorable) {
    ResetAI();
    PushInstruction(Committed(AIPrototype::SwapWeapons()), kHealthLabel);
    return true;
  }
  return false;
}

bool ComputerPlayerState::HandleWeaponsGoingOffscreen() {
  if (!g_GameRoot) return false;
  float lo = 0.0f;
  float hi = 0.0f;
  GetOwnSafeRange(&lo, &hi);
  float moveLo = 0.0f;
  float moveHi = 0.0f;
  m_player.GetMovementRange(GetHalf(), &moveLo, &moveHi);
  // A cramped safe range stops this dodge. For example, with a movement range of 280 wide, a safe
  // range under 140 returns false.
  if (hi - lo < (moveHi - moveLo) * 0.5f) return false;

  const float water[2] = {QueryWaterLevel(0), QueryWaterLevel(1)};
  const float lookAhead = AITuneFloat(kOffscreenLookAheadValue);
  const BaseMissile* leaving = nullptr;
  GameRoot::EntityIterator it;
  for (bool found = g_GameRoot->FindFirstEntity(it, BazookaMissile::kTypeId); found && !leaving;
       found = g_GameRoot->FindNextEntity(it)) {
    const auto* missile = dynamic_cast<const BaseMissile*>(it.entity);
    if (!missile || !missile->IsAlive() || missile->GetSide() != m_side) continue;
    // Its own missiles over its own half.
    const float x = missile->GetPosition().x;
    // Half 1 takes missiles with x > 0 and half 0 those with x < 0, so a missile at exactly 0
    // counts for neither.
    if (GetHalf() == 1 ? !(x > 0.0f) : !(x < 0.0f)) continue;
    const ZVector3& p = missile->GetLaunchPoint();
    const ZVector3& v = missile->GetLaunchVelocity();
    if (v.x == 0.0f) continue;
    const bool right = v.x > 0.0f;
    const float wall = right ? kWallX : -kWallX;
    // The time to reach the wall is measured from the launch point. Launched at x 100 with v.x
    // 110, it reaches the wall at 320 in t = 2.
    const float t = (wall - p.x) / v.x;
    if (t == 0.0f || !(t < lookAhead)) continue;
    // With p.y 10, v.y 50, gravity 20 and t 2, the height is 10 + 100 - 40 = 70. The missile
    // counts as leaving when this is at or above the water level on the wall's side, and the loop
    // stops at the first such missile.
    const float height = p.y + v.y * t - missile->GetGravity() * t * t / 2.0f;
    if (height >= water[right ? 1 : 0]) leaving = missile;
  }
  if (!leaving) return false;
  // The boat is turned one way or the other: it goes to the far end first.
  // Both moves name the missile they dodge (MonitorActivities ends them
  // with it).
  const BaseEntity* boat = m_player.GetBoatEntity();
  // A boat is taken as turned left when its y rotation is below zero; with no boat it is treated
  // as turned right.
  const bool turnedLeft = boat && boat->GetRotation().y < 0.0f;
  AIInstruction far = AIInstruction::MoveTo(turnedLeft ? lo : hi, true);
  AIInstruction near = AIInstruction::MoveTo(turnedLeft ? hi : lo, true);
  far.param[kDodgedMissileWord] = near.param[kDodgedMissileWord] = AIWord::Entity(leaving);
  PushInstruction(far, kOffscreenLabel);
  PushInstruction(near, nullptr);
  return true;
}

bool ComputerPlayerState::HandleCollectingStarsAndCrates() {
  const BaseEntity* character = m_player.GetCharacterEntity();
  if (!g_GameRoot || !character) return false;
  float lo = 0.0f;
  float hi = 0.0f;
  GetOwnSafeRange(&lo, &hi);
  // Items lower than the player's bounds are skipped.
  const float lowest = m_player.GetBounds().minY;
  const ZVector3 from = character->GetPosition();
  const BaseEntity* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::infinity();
  for (const int type : {kCrateType, kStarType}) {
    GameRoot::EntityIterator it;
    for (bool found = g_GameRoot->FindFirstEntity(it, type); found;
         found = g_GameRoot->FindNextEntity(it)) {
      const BaseEntity* item = it.entity;
      const ILandPickup* pickup = LandPickupOf(it.entity);
      if (!item->IsAlive() || !pickup || !(pickup->GetPickupFlags() & ILandPickup::kReleased)) {
        continue;
      }
      const ZVector3 at = item->GetPosition();
      if (!(at.x >= lo && at.x <= hi) || !(at.y >= lowest)) continue;
      const ZVector3 d = at - from;
      // Squared distance is enough for the comparison. Crates are scanned first, so on a tie the
      // crate found first is kept.
      const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
      if (!nearest || distance < nearestDistance) {
        nearest = item;
        nearestDistance = distance;
      }
    }
  }
  if (!nearest) return false;
  PushInstruction(AIInstruction::MoveTo(nearest->GetPosition().x, true), kPickupsLabel);
  return true;
}

// Piranhas and lightning: the boat flees to the end of the safe range
// farther from it (the upper end when both are as far).
bool ComputerPlayerState::HandlePiranhas() {
  // Piranhas are fled only when the player is their target, has sea life of its own, and is
  // vulnerable.
  if (!m_player.IsPiranhaTarget() || m_player.GetOwnSeaLifeCount() <= 0 ||
      !m_player.IsVulnerable()) {
    return false;
  }
  return FleeToFarEnd(kPiranhasLabel);
}

bool ComputerPlayerState::HandleLightningCloud() {
  if (!m_player.IsLightningTarget() || !m_player.IsVulnerable()) return false;
  return FleeToFarEnd(kLightningLabel);
}

bool ComputerPlayerState::FleeToFarEnd(const char* label) {
  const BaseEntity* boat = m_player.GetBoatEntity();
  if (!boat) return false;
  float lo = 0.0f;
  float hi = 0.0f;
  GetOwnSafeRange(&lo, &hi);
  const float bx = boat->GetPosition().x;
  // With lo -300, hi -20 and the boat at -250, lo is 50 away and hi is 230, so the boat flees to
  // hi.
  const float target = std::fabs(lo - bx) > std::fabs(hi - bx) ? lo : hi;
  PushInstruction(AIInstruction::MoveTo(target, true), label);
  return true;
}

// --- Swap, dispose and reset ---

bool ComputerPlayerState::DecideSwapWeapon() {
  ResetAI();
  // The timeout is set after ResetAI, so whatever the reset leaves, the swap runs under this
  // value.
  m_decisionTimeout = AITuneFloat(kSwapTimeoutValue);
  PushInstruction(AIPrototype::SwapWeapons(), "Swap Weapon.");
  return true;
}

bool ComputerPlayerState::DecideDisposeWeapon() {
  // Unlike the swap, disposing neither resets the stack nor sets a timeout.
  PushInstruction(AIPrototype::DisposeOfWeapon(), "Dispose of weapon.");
  return true;
}

void ComputerPlayerState::ResetWeaponSteps() {
  m_weaponAIStep = 6;
  m_locationSearchStart = 1;
  m_angleSearchTried = 0;
  // Clearing the flag lets HandleMines approach a dormant mine again.
  m_mineApproached = 0;
}
