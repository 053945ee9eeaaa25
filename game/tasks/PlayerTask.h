// The Player Task (task type 1011, "Player Task", built without a parent;
// the task factory passes the player index 0-3): one player of a game.
// Players 0 and 2 play the left half, 1 and 3 the right (the half is the
// index's low bit). It spawns the player's character (which brings its
// boat), turns the player's control messages into moves, aim, fire and
// weapon swaps, passes the game's player events (damage, voices, the
// utilities' effects, round start and end, win and lose) on to the
// character and the boat, shows the player's effect bubbles and, for a
// computer-controlled player, hands each frame and each message to the
// computer player.
//
// It names itself in game value 8000001 + index while it lives (a handle of
// kind kGameObjectPlayerTask, never its address): the HUD, the boat and the
// utilities look it up there, and CountActivePlayers counts the non-zero
// values. The destructor sets the value back to 0 and forgets the handle,
// so an old value names no task.
//
// Game values read when it is made: the control slot 1000013 + index
// (default 4; the control messages of this player carry it as their param),
// the human flag 1000009 + control slot (1: a person plays, else the
// computer) and the character type 5000021 + control slot (1200-1209).
//
// Messages. "Side" messages act when their param's low bit is the player's
// half, "player" messages when their param is the player index, "control"
// messages when it is the control slot. First, in every state: 15106 and
// 23001 end the player's effects (24008, 21116, 21118, 24011 sent with the
// index) and clear the boat's title letters; 4002 forgets the character or
// the boat; 2302 posts the task's deletion. While character and boat exist:
// 23127, 24010/24011 (the time stop), 26013, 26015, 21116, 21118, 24008.
// Then, while the player takes part (its character was spawned), every
// message goes first to the computer player of a computer-controlled player
// (HandleAIMessage), then the game's messages act (firing and moving
// switches, win and lose, lives, round start and end, the data files read
// again, the controls, the analysis marks) and last the player's own
// messages (position, damage, hiding, voices, the sea monster's hold,
// releases, the shield, weapons, speed up, double damage, reversed controls,
// repairs, lives, piranhas, lightning, queries).
//
// Controls (17000-17009 and 17012, control messages) are ignored while input
// is blocked, while the sea monster holds the boat and while the game is
// paused. While the controls are reversed (and the computer player has not
// adapted), right sets left, up sets down and the other way round; when the
// reversal ends the direction flags swap, so a direction in progress carries
// over and its release clears it. Each frame of a running round the first
// held direction of up, down, left, right becomes the character's request.
//
// The computer player: one hook (SetComputerPlayerHook) that the computer
// player registers makes, runs, tells and resets the state of a
// computer-controlled Player Task (a ComputerPlayerState, whose class the
// computer player declares); the task owns that state through the hook that
// made it. Without a hook a computer-controlled Player Task holds no state
// and does nothing on its own. The tuning values 6000001-6000048 are copied
// into g_AITuning when the task is made and on 15098; the analysis marks of
// the task's half are cleared when it is made and whenever that half's land
// changes (ComputerPlayerShared.h).
//
// Debug displays: under /SHOWDIRECTIONS four arrows show the held
// directions; with the computer player's displays on (/SHOWAI), a computer
// player's 36 decision gauges and its activity marker exist.
//
// Changes from the plain design:
// - The character, the boat, the bubbles, the gauges and the marker are kept
//   by their entity handles (EntityRef), so none of them is used once
//   deleted (a purge, the end of a round); every operation on a character
//   or boat that is gone does nothing.
// - MSG_GAME_TASKS_GO_AWAY ends the task also when its character or boat is
//   gone: read literally it acted only while both existed, so such a task
//   stayed for good and kept its player's game value.
// - The character and boat are reached through their views
//   (IPlayerCharacter, IPlayerBoat), the bubbles through IThinkBubble; a
//   character type outside 1200-1209, or one that makes no character, gives
//   no character (logged) and the player does not take part.
// - 21016 starts the character's phone ring (StartPhoneRing), the name the
//   character's own description gives the operation.
// - The computer player's members live in its own state object made through
//   the hook (see above); the task holds only the owning pointer.
// - GetBounds answers a record with named fields (the two descriptions
//   disagree on the order of the y outputs).
#pragma once

#include <cstdint>
#include <memory>

#include "ZVector3.h"
#include "entities/EntityRef.h"
#include "tasks/Task.h"

class BoatEntity;
class CharacterEntity;
class ComputerPlayerState;
class IPlayerBoat;
class IPlayerCharacter;
class PlayerTask;

// The computer player's one hook into the Player Task. Every entry is
// required. `create` makes the state of a computer-controlled task (null:
// none); `destroy` frees a state that `create` made; `update` is the
// computer player's frame (PlayerTask::UpdateAI); `handleMessage` sees every
// message of a taking-part task first (PlayerTask::HandleAIMessage); `reset`
// clears its state (PlayerTask::ResetAI); `clearDecisions` empties the
// decision list (a frame with firing off).
struct ComputerPlayerHook {
  ComputerPlayerState* (*create)(PlayerTask& player);
  void (*destroy)(ComputerPlayerState* state);
  void (*update)(PlayerTask& player, ComputerPlayerState& state, int dt);
  void (*handleMessage)(PlayerTask& player, ComputerPlayerState& state, Message* message);
  void (*reset)(PlayerTask& player, ComputerPlayerState& state);
  void (*clearDecisions)(PlayerTask& player, ComputerPlayerState& state);
};

class PlayerTask : public Task {
 public:
  static constexpr int kTypeId = 1011;
  static constexpr int kFirstGameValue = 8000001;
  static constexpr int kControlSlotValue = 1000013;    // + index
  static constexpr int kHumanFlagValue = 1000009;      // + control slot
  static constexpr int kCharacterTypeValue = 5000021;  // + control slot
  static constexpr int kActivePlayersValue = 5000008;
  static constexpr int kDefaultControlSlot = 4;
  static constexpr int kFirstCharacterType = 1200;
  static constexpr int kLastCharacterType = 1209;

  // The effect bubbles.
  enum Bubble : int { kBubbleReversed = 0, kBubbleTimeStop, kBubbleDoubleDamage, kBubbleSpeedUp };
  static constexpr int kBubbles = 4;
  static constexpr uint32_t kBubbleResource = 0x20400B0;
  static constexpr uint32_t kReversedIcon = 0x204009D;
  static constexpr uint32_t kTimeStopIcon = 0x204009E;
  static constexpr uint32_t kSpeedUpIcon = 0x20400B8;
  static constexpr uint32_t kDoubleDamageIcon = 0x20400BB;
  static constexpr int kBubbleType = 1654;

  // The debug displays.
  enum Arrow : int { kArrowUp = 0, kArrowDown, kArrowLeft, kArrowRight };
  static constexpr uint32_t kArrowResource = 0x20200D1;
  static constexpr float kArrowDistance = 50.0f;
  static constexpr int kMarkerType = 1124;
  static constexpr int kGaugeType = 1530;
  static constexpr uint32_t kDebugDotResource = 0x2010004;
  static constexpr uint32_t kDebugLineResource = 0x2010008;
  // g_AiDisplayFlags: the decision gauges, the activity marker.
  static constexpr int kGaugeDisplay = 0;
  static constexpr int kMarkerDisplay = 8;

  // The held direction and fire controls.
  struct InputFlags {
    uint8_t left = 0;
    uint8_t right = 0;
    uint8_t up = 0;
    uint8_t down = 0;
    uint8_t fire = 0;
  };

  // The smallest box around the boat's and the character's collision
  // circles and the character's weapon probe.
  struct Bounds {
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
  };

  // The player of the index (0-3): named in its game value, its character
  // spawned (see the header).
  explicit PlayerTask(int playerIndex);
  ~PlayerTask() override;

  void HandleMessage(Message* message) override;
  void Update(int dt) override;
  // Clears the four directions and the character's requests.
  void PausedUpdate(int dt) override;

  // The side's Player Task as game value 8000001 + side names it, or null.
  static PlayerTask* FromSide(int side);

  // The computer player's hook; returns the one it replaces. Tasks made
  // meanwhile keep the hook that made their state.
  static const ComputerPlayerHook* SetComputerPlayerHook(const ComputerPlayerHook* hook);
  static const ComputerPlayerHook* GetComputerPlayerHook() { return c_aiHook; }

  // The computer player's frame, view of a message and reset, through the
  // hook that made the state (nothing without one).
  void UpdateAI(int dt);
  void HandleAIMessage(Message* message);
  void ResetAI();
  ComputerPlayerState* GetAIState() const { return m_aiState.get(); }
  // Copies the tuning values 6000001-6000048 into g_AITuning.
  void LoadAITuning();
  // The 36 decision gauges (kind + 12 x set), labelled with the decisions'
  // names; DeleteDecisionGauges kills them.
  void CreateDecisionGauges();
  void DeleteDecisionGauges();
  BaseEntity* GetDecisionGauge(int index) const;

  // The character and the boat (null until spawned and once gone). The
  // class getters answer null for an entity of another class (a stand-in).
  BaseEntity* GetCharacterEntity() const { return m_character.Get(); }
  BaseEntity* GetBoatEntity() const { return m_boat.Get(); }
  IPlayerCharacter* GetCharacterView() const;
  IPlayerBoat* GetBoatView() const;
  CharacterEntity* GetCharacter() const;
  BoatEntity* GetBoat() const;
  void SetCharacter(BaseEntity* character) { m_character = EntityRef(character); }
  void SetBoat(BaseEntity* boat) { m_boat = EntityRef(boat); }

  // The player index 0-3 (its low bit is the half of the field).
  int GetSide() const { return m_side; }
  int GetHalf() const { return m_side & 1; }
  // The character's entity type (1200-1209).
  int GetCharacterType() const { return m_characterType; }
  void SetCharacterType(int type) { m_characterType = type; }
  InputFlags& GetInputFlags() { return m_input; }
  const InputFlags& GetInputFlags() const { return m_input; }
  // The control slot: the param of the control messages this player takes.
  int GetInputId() const { return m_inputId; }
  void SetInputId(int inputId) { m_inputId = inputId; }
  bool IsHumanControlled() const { return m_humanControlled != 0; }
  void SetHumanControlled(bool human) { m_humanControlled = human ? 1 : 0; }
  // Set for a computer-controlled player when it is made; UpdateAI runs
  // only while it is set.
  bool IsComputerPlayerActive() const { return m_computerPlayerActive != 0; }
  void SetComputerPlayerActive(bool active) { m_computerPlayerActive = active ? 1 : 0; }
  bool IsReversedControls() const { return m_reversedControls != 0; }
  void SetReversedControls(bool reversed) { m_reversedControls = reversed ? 1 : 0; }
  // Kept by the computer player: it has adapted to the reversal (the
  // controls are no longer swapped), and the time left before it does.
  bool IsReverseAdapted() const { return m_reverseAdapted != 0; }
  void SetReverseAdapted(bool adapted) { m_reverseAdapted = adapted ? 1 : 0; }
  int GetReverseTime() const { return m_reverseTime; }
  void SetReverseTime(int ms) { m_reverseTime = ms; }
  // Unique per task: the count of Player Tasks built before it.
  int GetTaskId() const { return m_taskId; }
  // 1.0, or 2.0 while double damage is on.
  float GetDamageFactor() const { return m_damageFactor; }
  void SetDamageFactor(float factor) { m_damageFactor = factor; }

  bool IsTakingPart() const { return m_takingPart; }
  bool IsFireEnabled() const { return m_fireEnabled; }
  bool IsMoveEnabled() const { return m_moveEnabled; }
  bool IsRoundRunning() const { return m_roundRunning; }
  bool IsInputBlocked() const { return m_inputBlocked; }
  // False while a shield is up.
  bool IsVulnerable() const { return m_vulnerable; }
  bool IsHeldByMonster() const { return m_heldByMonster; }
  bool IsPiranhaTarget() const { return m_piranhas; }
  bool IsLightningTarget() const { return m_lightning; }
  // The bubble of the kind while it is alive (not killed by the task or
  // by a cleanup), else null; its effect is on while it is there.
  BaseEntity* GetBubble(int kind) const;
  int32_t GetArrowInstance(int arrow) const { return m_arrows[arrow & 3]; }
  int32_t GetMarkerInstance() const { return m_markerInstance; }
  BaseEntity* GetMarkerEntity() const { return m_markerEntity.Get(); }
  // The computer player makes and deletes the activity marker as its
  // display switch asks; whatever is left goes with the task.
  void SetMarkerInstance(int32_t instance) { m_markerInstance = instance; }
  void SetMarkerEntity(BaseEntity* entity) { m_markerEntity = EntityRef(entity); }

  // What the computer player and the weapons ask.
  Bounds GetBounds() const;
  // The x range in which the character and boat stay on their half, from
  // the width w of GetBounds: side flag 0 gives (w - 320, -w), 1 gives
  // (w, 320 - w).
  void GetMovementRange(int sideFlag, float* first, float* second) const;
  int GetOwnSeaLifeCount() const;
  int GetOpponentSeaLifeCount() const;
  bool IsFishFoodOnOpponentSide() const;
  // The character's IsReadyForAction (false without one).
  bool IsCharacterBusy() const;
  // The character's IsAimSettled (false without one).
  bool GetCharacterAimStatus() const;

 protected:
  void SpawnCharacter();
  // The player's effects end: reversal, speed up, double damage, time stop.
  void EndEffects();
  // The rows that need the character and the boat.
  void HandleEffectMessage(Message* message);
  // The game's messages of a taking-part player.
  void HandleGameMessage(Message* message);
  void HandleControl(int id);
  void HandlePlayerMessage(Message* message);
  void MarkAnalysisOutOfDate(Message* message);
  void ClearDirections();
  void SwapDirections();
  // Makes the bubble of the kind show the icon (over a live one of the kind
  // nothing happens), kills it, makes it blink.
  void ShowBubble(int kind, uint32_t icon);
  void KillBubble(int kind);
  void PopBubble(int kind);
  void CreateDebugDisplays();
  void DeleteDebugDisplays();
  void UpdateArrows();

  EntityRef m_character;
  EntityRef m_boat;
  int32_t m_side = 0;
  int32_t m_characterType = 0;
  InputFlags m_input;
  int32_t m_inputId = kDefaultControlSlot;
  uint8_t m_humanControlled = 0;
  uint8_t m_computerPlayerActive = 0;
  uint8_t m_reversedControls = 0;
  uint8_t m_reverseAdapted = 0;
  int32_t m_reverseTime = 0;
  int32_t m_taskId = 0;
  float m_damageFactor = 1.0f;
  bool m_takingPart = false;
  bool m_fireEnabled = true;
  bool m_moveEnabled = true;
  bool m_roundRunning = false;
  bool m_inputBlocked = false;
  bool m_vulnerable = true;
  bool m_heldByMonster = false;
  bool m_piranhas = false;
  bool m_lightning = false;
  EntityRef m_bubbles[kBubbles];
  int32_t m_arrows[4] = {-1, -1, -1, -1};
  int32_t m_markerInstance = -1;
  EntityRef m_markerEntity;
  EntityRef m_gauges[36];
  const ComputerPlayerHook* m_aiHook = nullptr;
  std::unique_ptr<ComputerPlayerState, void (*)(ComputerPlayerState*)> m_aiState;

 private:
  static int32_t c_builtCount;
  static const ComputerPlayerHook* c_aiHook;
};

// The number of non-zero game values among 8000001-8000004 (the players
// taking part).
int CountActivePlayers();
// The position of the side's boat as its Player Task answers
// MSG_GET_PLAYER_POSITION; the fallback when no task answers.
ZVector3 GetPlayerPosition(int side, const ZVector3& fallback);
