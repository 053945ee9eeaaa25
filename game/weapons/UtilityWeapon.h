// The base of the one-shot utility weapons that crates give (shield, speed
// up, reverse controls, weather, sea monster, mines and the rest, in
// UtilityWeapons.h): a weapon that is not aimed and throws nothing. Its
// holder shows the utility icon (resource 0x104009a at scale 1.2) and draws
// it with the "thrown" pose; it has no crosshair, no power bar and no
// markers, so it stays at its owner's position. One use.
//
// Using it: a concrete utility does its work in StartCharging, which the
// holder calls on a fire press while the weapon aims (state 2). The shared
// pattern (BeginUse, Refuse, EndUse): nothing unless aiming with a use left;
// a utility whose effect may not start now plays "Duff" and keeps its use
// and state; otherwise the effect starts, MSG_WEAPON_USED (21110) is posted
// with the side and a use is spent, and the holder, seeing no use left,
// finishes the weapon. The base's own StartCharging only turns aiming into
// charging (the phone call keeps it), and its Fire (on the release while
// charging) marks the weapon fired and, with a use left, spends it, posts
// MSG_WEAPON_USED and runs the weapon base's Fire.
//
// Pop-up texts (ShowPickupText) rise over the left half (side 0), the right
// half (1) or the middle (2). GetTargetSide names the side a utility acts
// against: the other half's player, in a four-player game the partner slot
// of the other half when that player takes part (game value 8000001 +
// player names the Player Task of each player taking part; it holds a
// handle, so a value whose task is gone counts as no player).
#pragma once

#include "weapons/BaseWeapon.h"

class UtilityWeapon : public BaseWeapon {
 public:
  static constexpr uint32_t kIconResource = 0x104009a;
  static constexpr float kIconScale = 1.2f;
  static constexpr float kProbeRadius = 1.0f;

  // The icon, one use.
  UtilityWeapon();
  ~UtilityWeapon() override;

  bool IsHandHeld() override;
  bool IsStorable() override;
  // Aiming becomes charging; nothing else.
  void StartCharging() override;
  // Fired; with a use left: the use spent, MSG_WEAPON_USED, the base's Fire.
  void Fire() override;

  // Its own virtual operation, after all of the weapon base's: the pop-up
  // text over the side's half (2: the middle).
  virtual void ShowPickupText(int side, const char* text);

  // Whether the player (0-3) takes part: game value 8000001 + player names a
  // live Player Task.
  static bool IsPlayerActive(int player);
  // The side this weapon acts against: 0 -> 1, 1 -> 0, 2 -> 3 (1 without
  // player 3), 3 -> 2 (0 without player 2), any other -> 1.
  int GetTargetSide() const;

 protected:
  // True when the weapon aims with a use left (a use may be tried).
  bool CanUse() const;
  // A refused use: "Duff"; the use and the state stay.
  void Refuse();
  // MSG_WEAPON_USED posted with the side, one use spent.
  void SpendUse();
  // A title-letter bonus mode runs on either side (MSG_GET_HAVOC_MODE_SIDES
  // answers non-zero).
  static bool IsHavocModeActive();
  // Sends the query with a flag for the answer (false when unanswered).
  static bool AskFlag(int messageId, int param);
  // An unowned one-shot timer that sends the message with the param.
  void ArmTimer(int periodMs, int messageId, int param);
  // The pop-up text of a string game value.
  void ShowGameText(int side, int stringValueId);
  // 1 ... 320 at random, negative on the left half.
  static float RandomX(bool left);
  static void Post(int messageId, int param);
  static void Send(int messageId, int param, void* data = nullptr);
};
