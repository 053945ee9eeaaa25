// The Hud Task (task type 1657, "Hud Task", built with the root as
// parent): builds and feeds the on-screen display of a game in play. Per
// player slot with a Player Task (game values 8000001-8000004): a weapon
// panel (1312), a health bar (1614) and a lives counter (1658); per side in
// play (one with one player, else two): a score display (1322), a
// round-wins counter (1658) and, with two sides, the row of collected title
// letters (1325). It lays them out by the number of players, then changes
// their values on request. It has no per-frame work (its update does
// nothing, not even its own queue) and goes away on
// MSG_GAME_TASKS_GO_AWAY.
//
// Messages: a side param of 0 or 2 is side 0, 1 or 3 side 1; a player slot
// param is 0-3. MSG_ADD_SCORE (points in the data slot) adds to the side's
// score unless scores are frozen (MSG_FREEZE_SCORES) and only while the game
// mode's scoring is active (g_ScoreActive); 23028 shows the script block's
// SCORE on side 0 in game type 2 only; 23029 adds a script block's SCORE by its SIDE; 23031
// kills both score displays and 23032 makes them again; 24022 and 25121
// reset a side's title letters and 24023 lights one (the letter in the data
// slot) while the row lives; 25102 fills every health bar and zeroes both
// scores; 25103/25104 set a slot's health maximum and health, 25105 a
// side's round wins, 25112 a slot's lives, 25119 adds a round win, 25120
// refreshes the weapon panel named in the record, 25111 stores a side's
// score in game value 5000009 + param; 15106 and 26000 send MSG_HUD_RESET
// and post MSG_HUD_READY (which construction sends). Every shown value is
// held to 0 .. 9999999; a message about a display that is missing does
// nothing.
//
// The displays are reached through their views (IHudDisplays.h). The lives
// counters show the lives icon and the round-wins counters the counter
// icon.
//
// Changes from the plain design:
// - The displays are kept by their entity handles (EntityRef), so one that
//   was purged or killed is never touched.
// - Negative values are shown as 0 (lives, as designed, and every other
//   value), and negative points are not added: added as unsigned they
//   would have filled the score to its cap.
// - A score display made again by 23032 is placed where the layout puts
//   that side's score (the design left it at the origin).
// - 25111 adds game value 5000009 + param when it is missing, and takes
//   params 0-3 only.
// - 23028 shows the event's SCORE (as the front end reads it for the
//   high-score table), not the message's param, which a script's send fills
//   with its side code: a tournament's score stayed 0 for the whole game.
#pragma once

#include <cstdint>

#include "ZVector3.h"
#include "entities/EntityRef.h"
#include "tasks/Task.h"

class HudTask : public Task {
 public:
  static constexpr int kTypeId = 1657;
  static constexpr int kWeaponPanelType = 1312;
  static constexpr int kHealthBarType = 1614;
  static constexpr int kCounterType = 1658;
  static constexpr int kScoreType = 1322;
  static constexpr int kTitleLettersType = 1325;
  static constexpr float kDepth = 70.0f;
  static constexpr float kScoreScale = 0.6f;
  static constexpr float kCounterScale = 0.5f;
  static constexpr int kStoredScoreValue = 5000009;  // + param

  explicit HudTask(MessageReceiver* parent);

  void HandleMessage(Message* message) override;
  // Nothing at all.
  void Update(int dt) override;
  // Appended after the task's operations: the task's name.
  virtual const char* GetDisplayName() const { return "Hud Task"; }

  int GetPlayerCount() const { return m_playerCount; }
  bool AreScoresFrozen() const { return m_scoresFrozen != 0; }
  BaseEntity* GetWeaponPanel(int slot) const { return Slot(m_weaponPanels, slot); }
  BaseEntity* GetHealthBar(int slot) const { return Slot(m_healthBars, slot); }
  BaseEntity* GetLivesCounter(int slot) const { return Slot(m_livesCounters, slot); }
  BaseEntity* GetScore(int side) const { return Side(m_scores, side); }
  BaseEntity* GetRoundWins(int side) const { return Side(m_roundWins, side); }
  BaseEntity* GetTitleLetters(int side) const { return Side(m_titleLetters, side); }

 private:
  static BaseEntity* Slot(const EntityRef (&refs)[4], int slot) {
    return slot >= 0 && slot < 4 ? refs[slot].Get() : nullptr;
  }
  static BaseEntity* Side(const EntityRef (&refs)[2], int side) {
    return side >= 0 && side < 2 ? refs[side].Get() : nullptr;
  }
  // The side of a side param (0 or 2: 0, 1 or 3: 1), -1 for others.
  static int SideOf(int param);
  // A counter (score or round wins or lives) of the scale showing `value`.
  EntityRef MakeCounter(int typeId, float scale, int value, int iconKind);
  void MakeScore(int side);
  int SidesInPlay() const { return m_playerCount == 0 ? 0 : (m_playerCount == 1 ? 1 : 2); }
  // A group of the two player slots of a side is laid out compact.
  bool IsCompact(int side) const;
  ZVector3 ScorePosition(int side) const;
  void Layout();
  void PlaceSlot(int slot, float panelX, float panelY, float healthX, float healthY, float livesX,
                 float livesY);
  void ShowValue(BaseEntity* counter, int value);
  void AddPoints(int side, int points);
  void ResetHud();

  bool m_playing[4] = {};
  EntityRef m_weaponPanels[4];
  EntityRef m_healthBars[4];
  EntityRef m_livesCounters[4];
  EntityRef m_roundWins[2];
  EntityRef m_scores[2];
  EntityRef m_titleLetters[2];
  uint8_t m_playerCount = 0;
  uint8_t m_scoresFrozen = 0;
};
