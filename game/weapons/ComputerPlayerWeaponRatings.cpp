// The computer players' weapon slots and the six ratings of each weapon
// class (see WeaponCapability.h): one row per class, constants where the
// rating is fixed and a function of the game where it is computed.
#include <cmath>

#include "entities/CharacterEntity.h"
#include "entities/PickupEntity.h"
#include "entities/WeaponTypes.h"
#include "tasks/LandTask.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "weapons/ComputerPlayerState.h"
#include "weapons/ShieldEntity.h"
#include "weapons/TorpedoMissile.h"

namespace {
using Rating = float (*)(PlayerTask& player, ComputerPlayerState& analyst);

// Type ids compared against entity GetTypeId values or passed to entity searches; kCrateType
// serves both the grid scan and the loose-crate count in SpeedUpUtility.
constexpr int kCrateType = 1602;
constexpr int kMineType = 1655;
constexpr int kShieldType = 1153;

// The rating fields in WeaponCapability's order.
enum Field { kAttack = 0, kCreateCombos, kTriggerCombos, kThroughDivider, kDestroyBlocks, kUtility };

// One weapon class. matches picks the class by type id, constant holds the six ratings in
// WeaponCapability order, and computed holds optional functions at the same indexes. A row written
// with {} or a short initializer leaves the remaining entries zero or null, so {&BazookaAttack}
// computes only the attack rating.
struct RatingRow {
  bool (*matches)(int type);
  float constant[6];
  // A computed rating replaces the constant of its field.
  Rating computed[6];
};

// Predicate for one exact type id, instantiated once per row so each row can hold a plain function
// pointer.
template <int Type>
bool Is(int type) {
  return type == Type;
}

// Game answers the ratings read.
int BonusModeSides() { return ComputerPlayerState::QueryBonusModeSides(); }
// Any nonzero side mask counts as bonus mode running.
bool BonusModeRuns() { return BonusModeSides() != 0; }
bool WeatherRuns() { return ComputerPlayerState::QueryWeatherActive(); }

// Crates of the own half's grid, and its blocks.
int CountGridCrates(ComputerPlayerState& analyst, int half) {
  const BlockGrid grid = analyst.QueryBlockGrid(half);
  int count = 0;
  // A grid without an objects array counts as no crates. Otherwise every one of the width*height
  // cells is checked and empty cells are skipped.
  if (!grid.objects) return 0;
  for (int i = 0; i < grid.width * grid.height; ++i) {
    if (grid.objects[i] && grid.objects[i]->GetTypeId() == kCrateType) ++count;
  }
  return count;
}

// Counts the nonzero entries of the half's block array over all width*height cells;
// DoubleDamageUtility rates from this count.
int CountGridBlocks(ComputerPlayerState& analyst, int half) {
  const BlockGrid grid = analyst.QueryBlockGrid(half);
  int count = 0;
  for (int i = 0; i < grid.width * grid.height; ++i) {
    if (grid.blocks[i]) ++count;
  }
  return count;
}

// Walks every entity of the given type with the root's find-first and find-next calls and stops at
// the first live one the test accepts. The test is a plain function pointer, so callers pass the
// half as an argument instead of capturing it. With no game root nothing is found.
bool AnyEntity(int type, bool (*test)(BaseEntity*, int), int half) {
  if (!g_GameRoot) return false;
  GameRoot::EntityIterator it;
  for (bool found = g_GameRoot->FindFirstEntity(it, type); found; found = g_GameRoot->FindNextEntity(it)) {
    if (it.entity->IsAlive() && test(it.entity, half)) return true;
  }
  return false;
}

// --- The computed ratings ---

float BazookaAttack(PlayerTask&, ComputerPlayerState& analyst) {
  // Attack is high (0.75) only while the divider is open and near zero (0.05) otherwise.
  return analyst.IsDividerOpen() ? 0.75f : 0.05f;
}

float BoatRepairUtility(PlayerTask& player, ComputerPlayerState&) {
  // Needs a boat view. With one, a health ratio below 0.75 (say 0.6) rates 1, and 0.75 or more
  // rates 0.
  return player.GetBoatView() && ComputerPlayerState::GetBoatHealthRatio(player) < 0.75f ? 1.0f : 0.0f;
}

float DoubleDamageUtility(PlayerTask& player, ComputerPlayerState& analyst) {
  // Rates 0 whenever the damage factor is not exactly 1.
  if (player.GetDamageFactor() != 1.0f) return 0.0f;
  const int blocks = CountGridBlocks(analyst, player.GetHalf());
  // Grows by 0.01 per block above 20: 45 blocks give (45 - 20) * 0.01 = 0.25, and 20 or fewer give
  // 0. Nothing clamps the top, so 120 blocks give 1.0.
  return blocks < 20 ? 0.0f : static_cast<float>(blocks - 20) * 0.01f;
}

float FishFoodUtility(PlayerTask& player, ComputerPlayerState& analyst) {
  // Rates 1 when piranhas are on the player's side or the player has fewer than 4 own sea life,
  // else 0.
  return analyst.ArePiranhasOnSide(player) || player.GetOwnSeaLifeCount() < 4 ? 1.0f : 0.0f;
}

float GhostCratesUtility(PlayerTask& player, ComputerPlayerState& analyst) {
  // More than three crates in the own grid (four or more) rate 1.
  return CountGridCrates(analyst, player.GetHalf()) > 3 ? 1.0f : 0.0f;
}

// Used as the utility of two rows: 1 outside bonus mode, 0 during it.
float UnlessBonusMode(PlayerTask&, ComputerPlayerState&) { return BonusModeRuns() ? 0.0f : 1.0f; }

float PiranhaUtility(PlayerTask& player, ComputerPlayerState&) {
  // All three must hold: opponent sea life above 6 (7 or more), no fish food on the opponent's
  // side, and no bonus mode.
  return player.GetOpponentSeaLifeCount() > 6 && !player.IsFishFoodOnOpponentSide() &&
                 !BonusModeRuns()
             ? 1.0f
             : 0.0f;
}

float ReverseUtility(PlayerTask& player, ComputerPlayerState&) {
  // Checks the four sides. Any existing player on the other half who is not human-controlled makes
  // the rating 0, so it is 1 only when every other-half player present is human or none exists.
  for (int side = 0; side < 4; ++side) {
    const PlayerTask* other = PlayerTask::FromSide(side);
    if (other && other->GetHalf() != player.GetHalf() && !other->IsHumanControlled()) return 0.0f;
  }
  return 1.0f;
}

// Tests run in order and the first that applies decides. An own-half shield already alive rates 0;
// then an open divider, a torpedo targeting this half, a mine on this half or the boat outside its
// safe range each rate 1; otherwise the weather kind decides.
float ShieldUtility(PlayerTask& player, ComputerPlayerState& analyst) {
  const int half = player.GetHalf();
  if (AnyEntity(kShieldType, [](BaseEntity* e, int h) {
        const auto* shield = dynamic_cast<const ShieldEntity*>(e);
        // A side's parity picks its half, so sides 1 and 3 compare against half 1.
        return shield && (shield->GetSide() & 1) == h;
      }, half)) {
    return 0.0f;
  }
  if (analyst.IsDividerOpen()) return 1.0f;
  // A torpedo on its way to this half.
  if (AnyEntity(TorpedoMissile::kTypeId, [](BaseEntity* e, int h) {
        const auto* torpedo = dynamic_cast<const TorpedoMissile*>(e);
        return torpedo && (torpedo->GetTargetSide() & 1) == h;
      }, half)) {
    return 1.0f;
  }
  if (AnyEntity(kMineType, [](BaseEntity* e, int h) {
        const float x = e->GetPosition().x;
        // Half 1 owns x > 0 and half 0 owns x <= 0, so a mine at exactly x = 0 counts for half 0.
        return h == 1 ? x > 0.0f : x <= 0.0f;
      }, half)) {
    return 1.0f;
  }
  if (const BaseEntity* boat = player.GetBoatEntity()) {
    float lo = 0.0f;
    float hi = 0.0f;
    analyst.GetSafeRangeOf(player, half, &lo, &hi);
    const float x = boat->GetPosition().x;
    // The safe range is open at both ends, so a boat at exactly lo or hi counts as outside and
    // rates 1.
    if (!(lo < x && x < hi)) return 1.0f;
  }
  // Starts at 7 so that with no game root, or a reply that leaves it untouched, the kind falls
  // outside 1, 2, 4 and 5 and the rating is 0.
  int32_t kind = 7;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GET_WEATHER_KIND, player.GetSide(), &kind);
  return kind == 1 || kind == 2 || kind == 4 || kind == 5 ? 1.0f : 0.0f;
}

float SpeedUpUtility(PlayerTask& player, ComputerPlayerState& analyst) {
  // An odd side while bit 0 of the bonus-mode side mask is set rates 1 at once, before any crate
  // search.
  if ((player.GetSide() & 1) && (BonusModeSides() & 1)) return 1.0f;
  float lo = 0.0f;
  float hi = 0.0f;
  analyst.GetSafeRangeOf(player, player.GetHalf(), &lo, &hi);
  int loose = 0;
  if (g_GameRoot) {
    GameRoot::EntityIterator it;
    for (bool found = g_GameRoot->FindFirstEntity(it, kCrateType); found;
         found = g_GameRoot->FindNextEntity(it)) {
      const ILandPickup* crate = LandPickupOf(it.entity);
      const float x = it.entity->GetPosition().x;
      // A crate counts as loose when it is alive, exposes the land-pickup interface, lacks the
      // in-grid flag and lies within the closed safe range [lo, hi].
      if (it.entity->IsAlive() && crate && !(crate->GetPickupFlags() & kPickupInGrid) && lo <= x &&
          x <= hi) {
        ++loose;
      }
    }
  }
  // Three or more loose crates rate 1; two or fewer rate 0.
  return loose > 2 ? 1.0f : 0.0f;
}

float TimeStopUtility(PlayerTask&, ComputerPlayerState& analyst) {
  // 1 only while the divider is open and bonus mode is off.
  return analyst.IsDividerOpen() && !BonusModeRuns() ? 1.0f : 0.0f;
}

float TorpedoUtility(PlayerTask& player, ComputerPlayerState&) {
  // Opponent sea life below 6 (5 or fewer) with no bonus mode rates 1.
  return player.GetOpponentSeaLifeCount() < 6 && !BonusModeRuns() ? 1.0f : 0.0f;
}

float WaterBalanceUtility(PlayerTask& player, ComputerPlayerState& analyst) {
  const float own = analyst.QueryWaterLevel(player.GetHalf());
  const float other = analyst.QueryWaterLevel(player.GetHalf() ^ 1);
  // Rates 1 only when the own level exceeds the other by at least 20. Own 50 and other 25 give 1,
  // while own 25 and other 50 give 0 despite the same gap.
  return std::fabs(own - other) >= 20.0f && own > other ? 1.0f : 0.0f;
}

float WeatherUtility(PlayerTask& player, ComputerPlayerState&) {
  // Needs boat health above half, no weather already running and no bonus mode.
  return ComputerPlayerState::GetBoatHealthRatio(player) > 0.5f && !WeatherRuns() && !BonusModeRuns() ? 1.0f : 0.0f;
}

// The rating rows, by weapon class.
const RatingRow c_rows[] = {
    {&IsBazookaType, {0, 0.9f, 1.0f, 1.0f, 0, 0}, {&BazookaAttack}},
    {&IsShotgunType, {0, 0.5f, 1.0f, 1.0f, 0, 0}, {}},
    {&IsGrenadeType, {0, 1.0f, 0, 0, 0, 0}, {}},
    {&IsDynamiteType, {0, 0, 0, 1.0f, 1.0f, 0}, {}},
    {&IsLaserType, {0.5f, 0, 0, 1.0f, 1.0f, 0}, {}},
    {&Is<1607>, {1.0f, 0, 0, 0, 0, 0}, {nullptr, nullptr, nullptr, nullptr, nullptr, &UnlessBonusMode}},
    {&Is<1608>, {0.1f, 0, 0, 0, 0, 0}, {nullptr, nullptr, nullptr, nullptr, nullptr, &WeatherUtility}},
    {&Is<1609>, {}, {nullptr, nullptr, nullptr, nullptr, nullptr, &ReverseUtility}},
    {&Is<1610>, {}, {nullptr, nullptr, nullptr, nullptr, nullptr, &TimeStopUtility}},
    {&Is<1611>, {}, {nullptr, nullptr, nullptr, nullptr, nullptr, &WaterBalanceUtility}},
    {&Is<1612>, {}, {nullptr, nullptr, nullptr, nullptr, nullptr, &BoatRepairUtility}},
    {&Is<1613>, {1.0f, 0, 0, 0, 0, 0}, {nullptr, nullptr, nullptr, nullptr, nullptr, &PiranhaUtility}},
    {&Is<1615>, {}, {nullptr, nullptr, nullptr, nullptr, nullptr, &FishFoodUtility}},
    {&Is<1616>, {0, 0, 0, 0, 0, 1.0f}, {}},
    {&Is<1617>, {}, {nullptr, nullptr, nullptr, nullptr, nullptr, &ShieldUtility}},
    {&Is<1618>, {}, {nullptr, nullptr, nullptr, nullptr, nullptr, &DoubleDamageUtility}},
    {&Is<1619>, {1.0f, 0, 0, 0, 0, 0}, {nullptr, nullptr, nullptr, nullptr, nullptr, &TorpedoUtility}},
    {&Is<1621>, {}, {nullptr, nullptr, nullptr, nullptr, nullptr, &SpeedUpUtility}},
    {&Is<1622>, {}, {nullptr, nullptr, nullptr, nullptr, nullptr, &GhostCratesUtility}},
    {&Is<1656>, {1.0f, 0, 0, 0, 0, 0}, {nullptr, nullptr, nullptr, nullptr, nullptr, &UnlessBonusMode}},
};
}  // namespace

// Resets every rating to WeaponCapability's defaults first, so an empty slot (type 0) or a type no
// row matches ends with the defaults. Otherwise the first row whose predicate accepts the type
// fills each field, and a computed function takes precedence over the constant at the same index.
void WeaponCapability::Fill(int typeId, PlayerTask& player, ComputerPlayerState& analyst) {
  *this = WeaponCapability();
  if (typeId == 0) return;
  for (const RatingRow& row : c_rows) {
    if (!row.matches(typeId)) continue;
    // Field pointers in the same order as each row's constant and computed arrays, so index i
    // lines up across all three.
    float* fields[6] = {&attack, &createCombos, &triggerCombos, &throughDivider, &destroyBlocks,
                        &utility};
    for (int i = 0; i < 6; ++i) {
      *fields[i] = row.computed[i] ? row.computed[i](player, analyst) : row.constant[i];
    }
    return;
  }
}

void ComputerPlayerState::RefreshWeaponSlots(int playerIndex) {
  // An out-of-range index or a side without a player leaves the stored slots unchanged.
  if (playerIndex < 0 || playerIndex >= AIAnalysis::kPlayers) return;
  PlayerTask* player = PlayerTask::FromSide(playerIndex);
  if (!player) return;
  WeaponSlots& slots = g_AIAnalysis.weaponSlots[playerIndex];
  const CharacterEntity* character = player->GetCharacter();
  // Zero-filled so that without a character every slot gets type 0 and value 0, and Fill then
  // leaves its ratings at the defaults.
  int types[WeaponSlots::kSlots] = {0, 0, 0};
  int values[WeaponSlots::kSlots] = {0, 0, 0};
  if (character) {
    character->GetHeldWeaponInfo(&types[WeaponSlots::kHeld], &values[WeaponSlots::kHeld]);
    character->GetNextWeaponInfo(&types[WeaponSlots::kNext], &values[WeaponSlots::kNext]);
    character->GetStackedWeaponInfo(&types[WeaponSlots::kStacked], &values[WeaponSlots::kStacked]);
  }
  // Set to 1 only when a character exists and its held weapon is in use.
  slots.heldStorable = character && character->IsHeldWeaponInUse() ? 1 : 0;
  for (int slot = 0; slot < WeaponSlots::kSlots; ++slot) {
    slots.type[slot] = types[slot];
    slots.value[slot] = values[slot];
    // Each slot is rated for this player with this state as the analyst; the rating functions read
    // its divider, grid and water queries.
    slots.capability[slot].Fill(types[slot], *player, *this);
  }
}

// Reads the flag from this state when asked about its own player, from the other player's AI state
// when that player has one, and otherwise falls back to the player's piranha-target check.
bool ComputerPlayerState::ArePiranhasOnSide(const PlayerTask& who) const {
  if (&who == &m_player) return m_piranhasOnSide != 0;
  if (const ComputerPlayerState* state = who.GetAIState()) return state->m_piranhasOnSide != 0;
  return who.IsPiranhaTarget();
}
