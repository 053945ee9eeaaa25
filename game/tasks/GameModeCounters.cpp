/*
 * Maps each of the 32 game-mode counters to the byte of the site that counts it. SiteOf picks the
 * table by counter range. SetGameModeCounterBindings copies a mode's bindings into those bytes,
 * except the two lives counters, which go to the boat. GetGameModeCounterBinding reads the
 * bindings back, and ResetGameModeCounters runs the same copy with every binding unbound.
 */
#include "tasks/GameModeCounters.h"

#include <cstring>

#include "entities/BoatEntity.h"

uint8_t g_StarPickupCounters[3] = {kCounterUnbound, kCounterUnbound, kCounterUnbound};
uint8_t g_TargetCounters[3] = {kCounterUnbound, kCounterUnbound, kCounterUnbound};
// Indexed by the counter number itself, so only the slots SiteOf sends here (6-14 and 17-25) are
// ever written; the rest keep 255.
uint8_t g_LandTaskCounters[kGameModeCounterCount] = {
    kCounterUnbound, kCounterUnbound, kCounterUnbound, kCounterUnbound, kCounterUnbound,
    kCounterUnbound, kCounterUnbound, kCounterUnbound, kCounterUnbound, kCounterUnbound,
    kCounterUnbound, kCounterUnbound, kCounterUnbound, kCounterUnbound, kCounterUnbound,
    kCounterUnbound, kCounterUnbound, kCounterUnbound, kCounterUnbound, kCounterUnbound,
    kCounterUnbound, kCounterUnbound, kCounterUnbound, kCounterUnbound, kCounterUnbound,
    kCounterUnbound, kCounterUnbound, kCounterUnbound, kCounterUnbound, kCounterUnbound,
    kCounterUnbound, kCounterUnbound};
uint8_t g_LandBlockCounters[2] = {kCounterUnbound, kCounterUnbound};
uint8_t g_WaterTaskCounter = kCounterUnbound;
uint8_t g_WeaponCounter = kCounterUnbound;
uint8_t g_MissileCounters[2] = {kCounterUnbound, kCounterUnbound};

namespace {

bool IsLandTaskCounter(int counter) {
  return (counter >= kCounterLandLines && counter <= kCounterLandBlocksFallen) ||
         (counter >= kCounterRedBlocksOnScreen && counter <= kCounterTotalBlocksOnScreen);
}

bool IsBoatCounter(int counter) {
  return counter == kCounterLivesRemaining02 || counter == kCounterLivesRemaining13;
}

// The site's byte of a counter other than the boat's.
uint8_t* SiteOf(int counter) {
  // The tests run in order, and each one assumes the earlier ranges are already excluded. For
  // example, counter 20 fails the star and target tests and lands in the Land Task's table, while
  // counter 16 falls to the land block table at index 1. Both callers screen out the lives
  // counters 26 and 27 before calling.
  if (counter < 0 || counter >= kGameModeCounterCount) return nullptr;
  if (counter <= kCounterDestroyEnemyStar) return &g_StarPickupCounters[counter];
  if (counter <= kCounterTargetInWater) return &g_TargetCounters[counter - kCounterDestroyOwnTarget];
  if (IsLandTaskCounter(counter)) return &g_LandTaskCounters[counter];
  if (counter <= kCounterLandScrolledIntoWater) {
    return &g_LandBlockCounters[counter - kCounterLandDroppedInWater];
  }
  if (counter == kCounterWaterHeight) return &g_WaterTaskCounter;
  if (counter == kCounterWeaponFired) return &g_WeaponCounter;
  return &g_MissileCounters[counter - kCounterFallingJunk];
}

}  // namespace

void SetGameModeCounterBindings(const uint8_t bindings[kGameModeCounterCount]) {
  for (int counter = 0; counter < kGameModeCounterCount; ++counter) {
    // Counter 26 becomes the boat's lives slot 0 and counter 27 slot 1.
    if (IsBoatCounter(counter)) {
      BoatEntity::SetLivesCounter(counter - kCounterLivesRemaining02, bindings[counter]);
    } else {
      *SiteOf(counter) = bindings[counter];
    }
  }
}

uint8_t GetGameModeCounterBinding(int counter) {
  if (IsBoatCounter(counter)) return BoatEntity::GetLivesCounter(counter - kCounterLivesRemaining02);
  const uint8_t* site = SiteOf(counter);
  return site ? *site : kCounterUnbound;
}

void ResetGameModeCounters() {
  uint8_t unbound[kGameModeCounterCount];
  std::memset(unbound, kCounterUnbound, sizeof unbound);
  SetGameModeCounterBindings(unbound);
}
