// The game-mode counters as the counting sites see them. A game mode binds
// each of its 32 counters to one of its script variables (A-Z, 0-25) or to
// none (255); activating the mode copies each binding to the site that
// counts that event, and the site adds to its bound variable through the
// Game Logic Task (MSG_ADD_TO_COUNTER_SIDE0/1). An unbound site sends
// nothing.
//
// The sites' bytes are program-wide (the star pickup, target and land block
// entities, the weapon and missile bases, the Land and Water tasks read
// them), declared here so that activation works before, and independently
// of, the classes that read them. The boat keeps its two lives counters
// itself (BoatEntity::SetLivesCounter).
#pragma once

#include <cstdint>

// The counters in the order of their keywords.
enum GameModeCounter : int {
  kCounterCollectStar = 0,
  kCounterDestroyOwnStar = 1,
  kCounterDestroyEnemyStar = 2,
  kCounterDestroyOwnTarget = 3,
  kCounterDestroyEnemyTarget = 4,
  kCounterTargetInWater = 5,
  kCounterLandLines = 6,
  kCounterRedCombo = 7,
  kCounterGreenCombo = 8,
  kCounterYellowCombo = 9,
  kCounterOrangeCombo = 10,
  kCounterPurpleCombo = 11,
  kCounterLandBlocksDestroyed = 12,
  kCounterEnemyLandBlocksDestroyed = 13,
  kCounterLandBlocksFallen = 14,
  kCounterLandDroppedInWater = 15,
  kCounterLandScrolledIntoWater = 16,
  kCounterRedBlocksOnScreen = 17,
  kCounterGreenBlocksOnScreen = 18,
  kCounterYellowBlocksOnScreen = 19,
  kCounterOrangeBlocksOnScreen = 20,
  kCounterPurpleBlocksOnScreen = 21,
  kCounterRainbowBlocksOnScreen = 22,
  kCounterAnchorBlocksOnScreen = 23,
  kCounterDeadBlocksOnScreen = 24,
  kCounterTotalBlocksOnScreen = 25,
  kCounterLivesRemaining02 = 26,
  kCounterLivesRemaining13 = 27,
  kCounterWaterHeight = 28,
  kCounterWeaponFired = 29,
  kCounterFallingJunk = 30,
  kCounterBulletGone = 31,
  kGameModeCounterCount = 32,
};

// A site's byte when the mode does not use its counter.
constexpr uint8_t kCounterUnbound = 255;

// Counters 0-2 (collect, destroy own, destroy enemy star), by counter - 0.
extern uint8_t g_StarPickupCounters[3];
// Counters 3-5 (destroy own, destroy enemy target, target in water), by
// counter - 3.
extern uint8_t g_TargetCounters[3];
// The Land Task's table, by counter number: counters 6-14 and 17-25 are
// set, the others stay unbound.
extern uint8_t g_LandTaskCounters[kGameModeCounterCount];
// Counters 15 and 16 (land dropped in, land scrolled into the water), by
// counter - 15.
extern uint8_t g_LandBlockCounters[2];
// Counter 28, the water height.
extern uint8_t g_WaterTaskCounter;
// Counter 29, weapons fired (the weapon base's byte).
extern uint8_t g_WeaponCounter;
// Counters 30 and 31 (falling junk, bullet gone), by counter - 30.
extern uint8_t g_MissileCounters[2];

// Copies a mode's 32 bindings to the sites.
void SetGameModeCounterBindings(const uint8_t bindings[kGameModeCounterCount]);
// The variable a counter is bound to at its site (255 when unbound).
uint8_t GetGameModeCounterBinding(int counter);
// Every site unbound, as at program start.
void ResetGameModeCounters();
