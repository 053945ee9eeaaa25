/*
 * Sets up a computer-controlled player for tests. MakePlayer writes the side's player values and
 * boat start position into the game store. It then asks the root task to create the Player Task
 * and looks that task up by side. The constructor binds references to the task's AI state and
 * character, hangs a frame-callback task under the root, and steps one frame so the character
 * boards. The other methods write the shared g_AIAnalysis, the character record's weights or the
 * held weapon, which the state's decision pass then reads.
 */
#include "ComputerPlayerRig.h"

#include <utility>

#include "StandInPlayer.h"
#include "WeaponTestRig.h"
#include "entities/CharacterEntity.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"

namespace {
constexpr int kStartXValue = 4000100;
constexpr float kStartX = 160.0f;

PlayerTask& MakePlayer(GameTestWorld& world, int side, bool install) {
  if (install) WeaponTestRig::Install(world);
  SetPlayerValues(world.store, side, side, false, CharacterEntity::kGrubType);
  // The boat starts in the middle of its half.
  const float startX = (side & 1) ? kStartX : -kStartX;
  world.store.SetValue(GameDataStore::kKindFloat, kStartXValue + side, false, &startX);
  world.root().SendMessage(MSG_CREATE_TASK, PlayerTask::kTypeId, MessageDataFromInt(side));
  PlayerTask* player = PlayerTask::FromSide(side);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
  // returning void, and this one returns a reference.
  EXPECT_NE(player, nullptr);
  EXPECT_NE(player->GetAIState(), nullptr);
  EXPECT_NE(player->GetCharacter(), nullptr);
  return *player;
}
}  // namespace

// state and character dereference player, so player must come first in the header's member
// declarations, as it does.
ComputerPlayerRig::ComputerPlayerRig(GameTestWorld& w, int s, bool install)
    : world(w),
      side(s),
      player(MakePlayer(w, s, install)),
      state(*player.GetAIState()),
      character(*player.GetCharacter()),
      m_frame(new FrameCallbackTask()) {
  m_frame->SetName("Computer Player Test Frame");
  world.root().AddChild(m_frame);
  // The character takes its seat on the boat.
  world.Step(40);
}

void ComputerPlayerRig::EachFrame(std::function<void()> callback) {
  m_frame->callback = std::move(callback);
}

void ComputerPlayerRig::SetWeights(const std::array<float, 9>& weights) {
  CharacterRecord record = CharacterRecord::Default();
  world.store.GetCharacterRecord(CharacterEntity::kGrubCharacterId, &record);
  // The record is read over a default first, so only fields 18 to 26 change. For example,
  // weights[0] goes to field 18.
  for (int i = 0; i < 9; ++i) record.SetFloat(18 + i, weights[i]);
  world.store.SetValue(GameDataStore::kKindCharacter, CharacterEntity::kGrubCharacterId, false,
                       &record);
}

bool ComputerPlayerRig::RunUntilAiming() { return WeaponTestRig::RunUntilAiming(world, character); }

bool ComputerPlayerRig::HoldFromStack(int type, int colour) {
  character.PushWeapon(type, colour);
  character.SwapWeapon();
  if (!RunUntilAiming()) return false;
  const BaseWeapon* weapon = character.GetHeldWeapon();
  return weapon && weapon->GetTypeId() == type;
}

void ComputerPlayerRig::UseFreshAnalysis() {
  g_AIAnalysis.owner = player.GetTaskId();
  g_AIAnalysis.age = 0;
}

// side & 3 picks one of four analysis slots, so sides 0 and 4 would share one.
WeaponSlots& ComputerPlayerRig::Slots() { return g_AIAnalysis.weaponSlots[side & 3]; }

void ComputerPlayerRig::SetAllRatings(float rating, bool storable) {
  WeaponSlots& slots = Slots();
  for (int slot = 0; slot < WeaponSlots::kSlots; ++slot) {
    slots.type[slot] = 1302;
    // Slot values run 1, 2, 3 and so on, so every slot is different.
    slots.value[slot] = slot + 1;
    WeaponCapability& capability = slots.capability[slot];
    capability.attack = capability.createCombos = capability.triggerCombos = rating;
    capability.throughDivider = capability.destroyBlocks = capability.utility = rating;
  }
  slots.heldStorable = storable ? 1 : 0;
}

void ComputerPlayerRig::StartRound() { world.root().SendMessage(MSG_START_GAME, 0, nullptr); }
