#include "StandInPlayer.h"

#include <algorithm>
#include <cstdio>

#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"

namespace {
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%#x", value);
  return text;
}

std::string LabelOf(BaseEntity* entity) {
  if (!entity) return "null";
  auto* standIn = dynamic_cast<StandInEntity*>(entity);
  return standIn ? standIn->Label() : std::to_string(entity->GetTypeId());
}

// A stand-in computer player's state: the player it was made for.
struct StandInState {
  int player;
};
}  // namespace

// --- The character ---

StandInCharacter::StandInCharacter() {
  label = "character";
  m_shape.SetCircle(10.0f);
  // Made through the factory, so while UsePlayerStandIns is in force this boat is a StandInBoat.
  m_boat = EntityRef(CreateEntity(kBoatType));
}

void StandInCharacter::SetSide(int side) {
  Record("SetSide " + std::to_string(side));
  // The character's own record comes first; the side is passed on only when the boat resolves to a
  // boat view.
  if (IPlayerBoat* boat = PlayerBoatOf(m_boat.Get())) boat->SetSide(side);
}

void StandInCharacter::PushWeapon(int type, int colour) {
  Record("PushWeapon " + std::to_string(type) + " " + std::to_string(colour));
}

int StandInCharacter::AddMissile(BaseEntity* missile) {
  Record("AddMissile " + LabelOf(missile));
  // Returns the count after adding, so 1 for the first missile.
  return ++missiles;
}

int StandInCharacter::RemoveMissile(BaseEntity* missile) {
  Record("RemoveMissile " + LabelOf(missile));
  // The count stops at 0, so a removal with none added still records but returns 0.
  if (missiles > 0) --missiles;
  return missiles;
}

// --- The boat ---

StandInBoat::StandInBoat() {
  label = "boat";
  m_shape.SetCircle(20.0f);
}

void StandInBoat::SetSide(int value) {
  side = value;
  Record("SetSide " + std::to_string(value));
}

bool StandInBoat::ApplyDamage(int amount, int attackerSide) {
  Record("ApplyDamage " + std::to_string(amount) + " " + std::to_string(attackerSide));
  // A sunk boat records the damage but keeps its health; the call returns true either way.
  if (state == kStateSunk) return true;
  health = std::max(0, health - amount);
  // Health 100 and damage 120 give 0, which sinks the boat.
  if (health == 0) state = kStateSunk;
  return true;
}

void StandInBoat::RestoreHealth() {
  Record("RestoreHealth");
  if (state != kStateSunk) health = maxHealth;
}

void StandInBoat::SetLives(int value) {
  lives = value;
  Record("SetLives " + std::to_string(value));
  // The param is the side last given to SetSide, 0 until then.
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_HUD_SET_LIVES, side, MessageDataFromInt(value));
}

void StandInBoat::SetVulnerable(bool value) {
  vulnerable = value;
  Record(value ? "SetVulnerable 1" : "SetVulnerable 0");
}

void StandInBoat::SetHeldByMonster(bool held) {
  heldByMonster = held;
  Record(held ? "SetHeldByMonster 1" : "SetHeldByMonster 0");
}

void StandInBoat::SetPulledUnder(bool pulled) {
  pulledUnder = pulled;
  Record(pulled ? "SetPulledUnder 1" : "SetPulledUnder 0");
}

// --- The bubble ---

void StandInThinkBubble::Show(int side, uint32_t pictureResource, uint32_t bubbleResource) {
  Record("Show " + std::to_string(side) + " " + Hex(pictureResource) + " " + Hex(bubbleResource));
}

// --- The computer player ---

StandInComputerPlayer* StandInComputerPlayer::c_current = nullptr;

const ComputerPlayerHook StandInComputerPlayer::c_hook = {
    &StandInComputerPlayer::Create, &StandInComputerPlayer::Destroy,
    &StandInComputerPlayer::Update, &StandInComputerPlayer::HandleMessage,
    &StandInComputerPlayer::Reset,  &StandInComputerPlayer::ClearDecisions,
};

StandInComputerPlayer::StandInComputerPlayer()
    : m_previous(PlayerTask::SetComputerPlayerHook(&c_hook)), m_previousCurrent(c_current) {
  c_current = this;
}

StandInComputerPlayer::~StandInComputerPlayer() {
  PlayerTask::SetComputerPlayerHook(m_previous);
  c_current = m_previousCurrent;
}

int StandInComputerPlayer::CountCalls(const std::string& prefix) const {
  return static_cast<int>(std::count_if(m_calls.begin(), m_calls.end(), [&](const std::string& c) {
    return c.rfind(prefix, 0) == 0;
  }));
}

bool StandInComputerPlayer::HasCall(const std::string& call) const {
  return std::find(m_calls.begin(), m_calls.end(), call) != m_calls.end();
}

void StandInComputerPlayer::Note(const std::string& call) {
  // Calls arriving while no instance is alive are dropped, though Create and Destroy still make
  // and free the states.
  if (c_current) c_current->m_calls.push_back(call);
}

ComputerPlayerState* StandInComputerPlayer::Create(PlayerTask& player) {
  Note("create " + std::to_string(player.GetSide()));
  if (c_current) ++c_current->m_liveStates;
  // The hook's opaque state is really a StandInState; Destroy casts it back the same way, so only
  // Destroy may free it.
  return reinterpret_cast<ComputerPlayerState*>(new StandInState{player.GetSide()});
}

void StandInComputerPlayer::Destroy(ComputerPlayerState* state) {
  auto* own = reinterpret_cast<StandInState*>(state);
  Note("destroy " + std::to_string(own->player));
  if (c_current) --c_current->m_liveStates;
  delete own;
}

void StandInComputerPlayer::Update(PlayerTask& player, ComputerPlayerState&, int dt) {
  Note("update " + std::to_string(player.GetSide()) + " " + std::to_string(dt));
}

void StandInComputerPlayer::HandleMessage(PlayerTask& player, ComputerPlayerState&,
                                          Message* message) {
  Note("message " + std::to_string(player.GetSide()) + " " + std::to_string(message->id) + " " +
       std::to_string(message->param));
}

void StandInComputerPlayer::Reset(PlayerTask& player, ComputerPlayerState&) {
  Note("reset " + std::to_string(player.GetSide()));
}

void StandInComputerPlayer::ClearDecisions(PlayerTask& player, ComputerPlayerState&) {
  Note("clear " + std::to_string(player.GetSide()));
}

void UsePlayerStandIns(StandInScope& scope) {
  for (int type = 1200; type <= 1209; ++type) scope.Use<StandInCharacter>({type});
  scope.Use<StandInBoat>({1110});
  for (int type = 1210; type <= 1219; ++type) scope.Use<StandInBoat>({type});
  scope.Use<StandInThinkBubble>({1654});
}

void SetPlayerValues(GameDataStore& store, int index, int slot, bool human, int characterType) {
  // Three (value id, value) pairs: the index's control slot, then that slot's human flag (1 or 0)
  // and character type. The flag and the type are keyed by slot, not by index.
  const int32_t values[3][2] = {{PlayerTask::kControlSlotValue + index, slot},
                                {PlayerTask::kHumanFlagValue + slot, human ? 1 : 0},
                                {PlayerTask::kCharacterTypeValue + slot, characterType}};
  for (const auto& [id, value] : values) {
    store.SetValue(GameDataStore::kKindInt, id, false, &value);
  }
}
