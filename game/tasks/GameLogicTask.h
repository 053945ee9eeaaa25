// The Game Logic Task (task type 1004, "Game Logic Task", built with the
// root as parent): runs one game in play, from the front end's creation of
// the game's tasks until MSG_GAME_TASKS_GO_AWAY. It owns the collision
// manager (whose pass opens every update), both sides' game-mode programs
// (GameModeSides: they run every update and see every message before the
// task's own handling), the divider between the halves (games with two
// sides), the backdrop and its theme values, the title letters each side
// collects and the bonus mode they start, the characters' sound banks, and
// the flow from the end of a round to the next round or to the front end's
// result screens, through one-shot timers that ask the Wiper Task to cover
// the screen and then send the next step.
//
// Every update (none while paused, none after MSG_GAME_TASKS_GO_AWAY): the
// collision pass; side 0's program, then side 1's; once a program has run
// (until the next restart), the divider opens with the chance of game value
// 2000003; and with the chance 0.01 a bubble rises from below the sea.
// Chances are drawn as zwin_rand() / 32767 < p.
//
// Round ends (MSG_GME_GAME_OVER, and MSG_GME_WIN_CONDITION after its own
// steps) by game type (game value 8000006): type 1 covers and shows the
// front end's result (26061, or 26056 for a win condition); type 3 is a
// match of game value 1000202 rounds: the winner's round wins (7000018,
// 7000019) go up and show, and the match is decided when
// min(w0, w1) + rounds - w0 - w1 < max(w0, w1) (match wins 7000016, 7000017,
// then 26059) or the next round comes (MSG_GME_RESTART_ROUND after the
// covering wipe with the word); type 2, a tournament, shows the game-over
// display (1601), which then asks for the high-score entry; any other type
// covers and shows 26060.
//
// Changes from the plain design:
// - Chances are drawn from the runtime's 15-bit generator with a float
//   division (zwin_rand() / 32767.0 < p): with the host's 31-bit rand the
//   divider would almost never open, with an integer division every update.
// - Sound banks: a slot whose character type names no bank code (types
//   other than 1201 "Grub" and 1208 "Gote"), with no code from an earlier
//   slot, loads and unloads nothing (the plain design asked for
//   "audio\Some.aud", a bank that does not exist).
// - The divider and the bonus-mode controllers are kept as EntityRefs: an
//   entity deleted without announcing it (a purge) is never called. A side
//   counts as in the bonus mode from its start until MSG_HAVOC_MODE_END or
//   the end of the round, as designed.
// - A tournament's game (type 2) ends, by its round's end or a lost round,
//   on the game-over display, which leads to the high-score entry (or the
//   tables), instead of covering and showing the title (26060), which left
//   the score unseen and the high-score entry unreachable.
// - MSG_GME_SET_BACKDROP with an index outside 0-12 is ignored with a log
//   line (the plain design read past the backdrop table). Title letters
//   outside 0-4 are ignored.
// - The round's won word swells to 1.25 times its size and settles at 1
//   instead of 2.6 and 1.6: at 2.6 the longest (the Polish) ran off the
//   screen and far into the other half; now every language's keeps 40
//   units of the winner's half clear at each side.
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "tasks/GameModeSides.h"
#include "tasks/Task.h"

class CollisionManager;
class IDivider;

class GameLogicTask : public Task {
 public:
  static constexpr int kTypeId = 1004;
  static constexpr int kTitleLetters = 5;
  static constexpr int kRoundEndDelayMs = 4000;

  // The game values the task reads and writes.
  static constexpr int kGameValueSides = 5000003;
  static constexpr int kGameValueGameType = 8000006;
  static constexpr int kGameValueDividerChance = 2000003;
  static constexpr int kGameValueNextMode = 8000017;
  static constexpr int kGameValueRounds = 1000202;
  static constexpr int kGameValueRoundWins0 = 7000018;
  static constexpr int kGameValueRoundWins1 = 7000019;
  static constexpr int kGameValueMatchWins0 = 7000016;
  static constexpr int kGameValueMatchWins1 = 7000017;
  static constexpr int kGameValueWordScore = 5001137;

  // In this order: the collision manager with its boundaries, the sides
  // cleared, the current backdrop applied, game value 7000001 = 0, the
  // divider with two sides, MSG_CREATE_TASK of the Land Task and
  // MSG_LAND_RESET posted, the name, both sides' title letters reset, the
  // round wins 0, the characters' sound banks loaded.
  explicit GameLogicTask(MessageReceiver* parent);
  // Deletes the backdrop instance, unloads the banks and frees the
  // collision manager.
  ~GameLogicTask() override;

  void HandleMessage(Message* message) override;
  void Update(int dt) override;

  bool IsActive() const { return m_active; }
  bool HaveScriptsRun() const { return m_scriptsRan; }
  GameModeSides& GetSides() { return m_sides; }
  CollisionManager* GetCollisionManager() const { return m_collision; }
  // The divider, or null (one side, or removed).
  BaseEntity* GetDivider() const { return m_divider.Get(); }
  // The side's bonus-mode controller, or null.
  BaseEntity* GetHavocMode(int side) const { return m_havocMode[side & 1].Get(); }
  bool IsInHavocMode(int side) const { return m_havocMode[side & 1].GetHandle() != 0; }
  bool HasTitleLetter(int side, int letter) const;
  int32_t GetBackdropInstance() const { return m_backdrop; }
  int GetSideCount() const { return m_sideCount; }

 private:
  // The divider's control, or null.
  IDivider* Divider() const;
  void ApplyBackdrop();
  void RemoveScriptTimers();
  void SendBlockScaleReset();
  void SelectNextGameMode();
  void EndRound(const Message& message, bool fromWinCondition);
  // A tournament's end: the game-over display, once.
  void ShowGameOver();
  void RestartRound();
  void CollectTitleLetter(int side, int letter);
  void ResetTitleLetters(int side);
  void StartHavocMode(int side);
  void KillHavocModes();
  // The bank code of each player slot (empty for none) and the banks.
  void LoadSoundBanks();
  void UnloadSoundBanks();
  void SendRoundText(int textId, const char* suffix, bool roundResult, int side);
  int GameType() const;

  bool m_active = true;
  bool m_scriptsRan = false;
  CollisionManager* m_collision = nullptr;
  EntityRef m_divider;
  int m_sideCount = 1;
  GameModeSides m_sides;
  int32_t m_backdrop = -1;
  uint8_t m_titleLetters[2][kTitleLetters] = {};
  EntityRef m_havocMode[2];
  EntityRef m_gameOver;
};
