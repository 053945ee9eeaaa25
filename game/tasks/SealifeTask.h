// The Sealife Task (task type 1009, "Sealife Task", one per side, built
// without a parent; the factory passes 1 for side 1, when the creating
// message carries data, else 0). It keeps up to 14 creatures in fixed slots:
// eight small fish (1113), four of a second kind (1136), one of a third
// (1114) and a jellyfish (1135). A creature of side s's task enters with
// FishEntity::Enter(s, depth shift), that is in the right half for side 0
// and the left half for side 1: the task looks after the sea of the other
// half, so a message "for the other side" (param & 1 differs from the task's
// side) is about the creatures in param's half.
//
// Messages:
//   2302 logs "SeaLife Task posting to go away \n" and posts its deletion.
//   19000 (param a creature type; data null: side 0, else side 1) for this
//     task's side: one creature of that type when its slot is free.
//   21001 (a boat sank, param its player) and 21107 (a boat was damaged,
//     param its player, data {amount, attacker}) with an amount above the
//     damage threshold (game value 7000003, 20 when missing): this side
//     spawns one creature, the other side sends one away.
//   21100 every creature swims to the point in data; 21101 no more.
//   21105, 21106 (a crate or star collected) for the other side: one
//     creature spawns; 21108 (fish food landed) for the other side: a spawn
//     is pending (one a frame until no slot is free).
//   24013 / 24014 and 26000 (the end of a round) for the other side:
//     piranha mode on / off for every creature against side param; the
//     piranha flag of param's half follows.
//   24015 (a creature died, data the creature): its slot is freed.
//   26009 for the other side: *data (int) = how many slots hold a
//     creature; 26010 for the other side: *data (byte) = the piranha flag of
//     param's half.
// Spawning takes the first free small-fish slot i (depth shift -(i + 3) x
// d, d the water's depth), else the first free 1136 slot (-2 d), else the
// 1114 slot (-d), else the 1135 slot (0). Sending one away: the 1135
// creature, else the 1114 one (both slots freed at once), else the first
// 1136 creature (freed when it has gone). Creature-wide operations visit
// 1135, 1114, the 1136 slots, then the small-fish slots.
//
// Changes from the plain design:
// - The slots are EntityRefs: a creature deleted without dying (a purge at
//   the end of a game) frees its slot instead of leaving a dangling pointer.
// - The water's depth is asked through the game root at construction (the
//   task has no parent yet, so its own sends would reach only itself); no
//   answer leaves 0.
// - An entity of another class made under a creature's type id is killed
//   and counts as no creature.
// - Sending one away with the 1135 and 1114 slots free takes the first 1136
//   slot that holds a creature (slot 0 may already be free).
// - The piranha flags are indexed by param & 1 (a side param of 2 or 3
//   names a half).
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "entities/EntityRef.h"
#include "tasks/Task.h"

class FishEntity;

class SealifeTask : public Task {
 public:
  static constexpr int kTypeId = 1009;
  static constexpr int kSmallFish = 1113;
  static constexpr int kThirdFish = 1114;
  static constexpr int kJellyfish = 1135;
  static constexpr int kSecondFish = 1136;
  static constexpr int kSmallFishSlots = 8;
  static constexpr int kSecondFishSlots = 4;
  static constexpr int kSlotCount = 14;
  static constexpr int kThresholdValue = 7000003;
  static constexpr int kDefaultThreshold = 20;

  explicit SealifeTask(int side);

  void HandleMessage(Message* message) override;
  // While a spawn is pending: one creature a frame; the first frame that
  // can add none ends it.
  void Update(int dt) override;

  int GetSide() const { return m_side; }
  int GetThreshold() const { return m_threshold; }
  float GetWaterDepth() const { return m_depth; }
  bool IsSpawnPending() const { return m_spawnPending; }
  bool GetPiranhaFlag(int side) const { return m_piranha[side & 1]; }
  // How many slots hold a creature.
  int CountCreatures() const;
  // The creature of slot 0-13 in visiting order (1135, 1114, 1136 x 4,
  // 1113 x 8), or null.
  FishEntity* GetCreature(int slot) const;

  // One creature into the first free slot (see above); false when every
  // slot is taken.
  bool SpawnOne();
  // One creature of the type into its first free slot; false when none is
  // free (or the type is none of the four).
  bool SpawnOfType(int type);
  // Sends one creature away.
  void SendOneAway();

 private:
  // Slot indices in visiting order.
  static constexpr int kJellyfishSlot = 0;
  static constexpr int kThirdFishSlot = 1;
  static constexpr int kFirstSecondFishSlot = 2;
  static constexpr int kFirstSmallFishSlot = 6;

  bool FillSlot(int slot, int type, float depthShift);
  bool IsOtherSide(int param) const { return (param & 1) != m_side; }
  void SetPiranhaMode(bool on, int side);

  int m_side;
  EntityRef m_slots[kSlotCount];
  int m_threshold = kDefaultThreshold;
  bool m_spawnPending = false;
  float m_depth = 0.0f;
  bool m_piranha[2] = {false, false};
};
