// The Player Task (task type 1011, "Player Task"): one per player index
// 0-3; it stands for that player in a game. Players 0 and 2 play the left
// half, 1 and 3 the right (the half is the index's low bit).
//
// This is the task as the entities, the weapons and the computer player see
// it: the members they read (its character and boat, its side, character
// type, input flags and input id, the human-controlled, computer-player-
// active and reversed-controls flags, its task id and its damage factor).
// The task's own work (spawning the character, control input, the player
// messages, the effect bubbles, the computer player) completes this class.
//
// It names itself in game value 8000001 + index while it lives (a handle of
// kind kGameObjectPlayerTask, never its address): a boat reads through it
// whether the computer plays its side, and CountActivePlayers counts the
// non-zero values. The destructor sets the value back to 0 and forgets the
// handle, so an old value names no task.
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "tasks/Task.h"

class BoatEntity;
class CharacterEntity;

class PlayerTask : public Task {
 public:
  static constexpr int kTypeId = 1011;
  static constexpr int kFirstGameValue = 8000001;

  // The held direction and fire controls.
  struct InputFlags {
    uint8_t left = 0;
    uint8_t right = 0;
    uint8_t up = 0;
    uint8_t down = 0;
    uint8_t fire = 0;
  };

  // The player of the index (0-3), named in its game value.
  explicit PlayerTask(int playerIndex);
  ~PlayerTask() override;

  // The side's Player Task as game value 8000001 + side names it, or null.
  static PlayerTask* FromSide(int side);

  // Non-owning: null until spawned and after the entity went.
  CharacterEntity* GetCharacter() const { return m_character; }
  void SetCharacter(CharacterEntity* character) { m_character = character; }
  BoatEntity* GetBoat() const { return m_boat; }
  void SetBoat(BoatEntity* boat) { m_boat = boat; }
  // The player index 0-3 (its low bit is the half of the field).
  int GetSide() const { return m_side; }
  // The character's entity type (1200-1209).
  int GetCharacterType() const { return m_characterType; }
  void SetCharacterType(int type) { m_characterType = type; }
  InputFlags& GetInputFlags() { return m_input; }
  const InputFlags& GetInputFlags() const { return m_input; }
  // The param of the control messages this player accepts.
  int GetInputId() const { return m_inputId; }
  void SetInputId(int inputId) { m_inputId = inputId; }
  bool IsHumanControlled() const { return m_humanControlled != 0; }
  void SetHumanControlled(bool human) { m_humanControlled = human ? 1 : 0; }
  bool IsComputerPlayerActive() const { return m_computerPlayerActive != 0; }
  void SetComputerPlayerActive(bool active) { m_computerPlayerActive = active ? 1 : 0; }
  bool IsReversedControls() const { return m_reversedControls != 0; }
  void SetReversedControls(bool reversed) { m_reversedControls = reversed ? 1 : 0; }
  // Unique per task: the count of Player Tasks built before it.
  int GetTaskId() const { return m_taskId; }
  // 1.0, or 2.0 while double damage is on.
  float GetDamageFactor() const { return m_damageFactor; }
  void SetDamageFactor(float factor) { m_damageFactor = factor; }

 protected:
  CharacterEntity* m_character = nullptr;
  BoatEntity* m_boat = nullptr;
  int32_t m_side = 0;
  int32_t m_characterType = 0;
  InputFlags m_input;
  int32_t m_inputId = 0;
  uint8_t m_humanControlled = 0;
  uint8_t m_computerPlayerActive = 0;
  uint8_t m_reversedControls = 0;
  int32_t m_taskId = 0;
  float m_damageFactor = 1.0f;

 private:
  static int32_t c_builtCount;
};

// The number of non-zero game values among 8000001-8000004 (the players
// taking part).
int CountActivePlayers();
// The position of the side's boat as its Player Task answers
// MSG_GET_PLAYER_POSITION; the fallback when no task answers.
ZVector3 GetPlayerPosition(int side, const ZVector3& fallback);
