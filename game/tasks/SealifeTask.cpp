/*
 * Keeps one side's sea creatures in 14 fixed slots and changes them in answer to game messages.
 * Spawns pick a free slot and pass it to FillSlot, which makes the creature, starts it with Enter
 * and stores it. The water depth read at construction scales every depth shift, and Update keeps
 * spawning while a fish-food spawn is pending.
 */
#include "tasks/SealifeTask.h"

#include "ZuvLog.h"
#include "entities/FishEntity.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/TaskRegistry.h"

namespace {
const TaskRegistration c_registration(SealifeTask::kTypeId, [](GameRoot*, int side) -> Task* {
  return new SealifeTask(side);
});
}  // namespace

// Only the low bit is kept, so a side of 2 gives 0 and a side of 3 gives 1.
SealifeTask::SealifeTask(int side) : m_side(side & 1) {
  SetName("Sealife Task");
  // Without the store or the root, the header defaults stay: threshold 20 and depth 0.
  if (g_GameDataStore) g_GameDataStore->GetInt(kThresholdValue, &m_threshold);
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_GET_WATER_DEPTH, 0, &m_depth);
}

FishEntity* SealifeTask::GetCreature(int slot) const {
  // An index outside 0-13 gives null instead of reading past the array.
  if (slot < 0 || slot >= kSlotCount) return nullptr;
  return m_slots[slot].Get<FishEntity>();
}

int SealifeTask::CountCreatures() const {
  int count = 0;
  for (const EntityRef& slot : m_slots) count += slot ? 1 : 0;
  return count;
}

bool SealifeTask::FillSlot(int slot, int type, float depthShift) {
  // An occupied slot is kept and nothing is made, so a single-slot type fails while its creature
  // lives.
  if (m_slots[slot]) return false;
  auto* creature = CreateEntityOf<FishEntity>(type);
  if (!creature) return false;
  creature->Enter(m_side != 0, depthShift);
  m_slots[slot] = creature;
  return true;
}

bool SealifeTask::SpawnOfType(int type) {
  switch (type) {
    case kSmallFish:
      for (int i = 0; i < kSmallFishSlots; ++i) {
        if (!m_slots[kFirstSmallFishSlot + i]) {
          // Deeper slots shift further: with depth 2, slot 0 gets -6 and slot 7 gets -20.
          return FillSlot(kFirstSmallFishSlot + i, type, -static_cast<float>(i + 3) * m_depth);
        }
      }
      return false;
    case kSecondFish:
      for (int i = 0; i < kSecondFishSlots; ++i) {
        if (!m_slots[kFirstSecondFishSlot + i]) {
          return FillSlot(kFirstSecondFishSlot + i, type, -2.0f * m_depth);
        }
      }
      return false;
    case kThirdFish:
      return FillSlot(kThirdFishSlot, type, -m_depth);
    case kJellyfish:
      return FillSlot(kJellyfishSlot, type, 0.0f);
    default:
      return false;
  }
}

bool SealifeTask::SpawnOne() {
  // A type whose slots are full, or whose creature could not be made, passes on to the next type.
  for (int type : {kSmallFish, kSecondFish, kThirdFish, kJellyfish}) {
    if (SpawnOfType(type)) return true;
  }
  return false;
}

void SealifeTask::SendOneAway() {
  for (int slot : {kJellyfishSlot, kThirdFishSlot}) {
    if (FishEntity* creature = GetCreature(slot)) {
      creature->Leave();
      m_slots[slot].Reset();
      return;
    }
  }
  // Small-fish slots are not visited here, so with only small fish left nothing leaves.
  for (int i = 0; i < kSecondFishSlots; ++i) {
    if (FishEntity* creature = GetCreature(kFirstSecondFishSlot + i)) {
      // Its slot is freed when it has gone (MSG_FISH_GONE).
      creature->Leave();
      return;
    }
  }
}

void SealifeTask::SetPiranhaMode(bool on, int side) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (FishEntity* creature = GetCreature(slot)) creature->SetPiranhaMode(on, side);
  }
  // The flag is only reported through MSG_GET_PIRANHA_FLAG; FillSlot does not read it.
  m_piranha[side & 1] = on;
}

void SealifeTask::Update(int dt) {
  // The queue is delivered first, so a fish-food message in it starts spawning in this same frame.
  Task::Update(dt);
  // The flag stays true while spawns succeed: with 3 free slots, three frames each add one
  // creature and the fourth frame clears the flag.
  if (m_spawnPending) m_spawnPending = SpawnOne();
}

void SealifeTask::HandleMessage(Message* message) {
  const int param = message->param;
  void* data = message->data;
  switch (message->id) {
    case MSG_GAME_TASKS_GO_AWAY:
      g_GlobalApp_LogContext.Info() << "SeaLife Task posting to go away \n";
      PostMessage(MSG_DELETE_TASK, 0, this);
      break;
    case MSG_SPAWN_SEALIFE:
      if ((data ? 1 : 0) == m_side) SpawnOfType(param);
      break;
    case MSG_BOAT_DAMAGED:
      // Only an amount above the threshold counts: 20 against a threshold of 20 is ignored, while
      // 21 falls through.
      if (!data || static_cast<const int32_t*>(data)[0] <= m_threshold) break;
      [[fallthrough]];
    case MSG_BOAT_SUNK:
      if (IsOtherSide(param)) {
        SendOneAway();
      } else {
        SpawnOne();
      }
      break;
    case MSG_FISH_ATTRACT:
      if (!data) break;
      for (int slot = 0; slot < kSlotCount; ++slot) {
        if (FishEntity* creature = GetCreature(slot)) {
          creature->SetAttractor(*static_cast<const ZVector3*>(data));
        }
      }
      break;
    case MSG_FISH_ATTRACT_END:
      for (int slot = 0; slot < kSlotCount; ++slot) {
        if (FishEntity* creature = GetCreature(slot)) creature->ClearAttractor();
      }
      break;
    case MSG_CRATE_COLLECTED:
    case MSG_STAR_COLLECTED:
      if (IsOtherSide(param)) SpawnOne();
      break;
    case MSG_FISH_FOOD_LANDED:
      if (IsOtherSide(param)) m_spawnPending = true;
      break;
    case MSG_PIRANHAS_ON:
      if (IsOtherSide(param)) SetPiranhaMode(true, param);
      break;
    case MSG_PIRANHAS_OFF:
    case MSG_END_OF_ROUND:
      if (IsOtherSide(param)) SetPiranhaMode(false, param);
      break;
    case MSG_FISH_GONE:
      for (EntityRef& slot : m_slots) {
        // Slots are matched by pointer identity, and null data frees nothing.
        if (data && slot.Get() == data) slot.Reset();
      }
      break;
    case MSG_GET_SEALIFE_COUNT:
      if (IsOtherSide(param) && data) *static_cast<int32_t*>(data) = CountCreatures();
      break;
    case MSG_GET_PIRANHA_FLAG:
      if (IsOtherSide(param) && data) *static_cast<uint8_t*>(data) = m_piranha[param & 1] ? 1 : 0;
      break;
    default:
      break;
  }
}
