// The sixteen one-shot utilities that crates give, each a UtilityWeapon
// (its rules of use, "Duff" refusals and MSG_WEAPON_USED are that base's).
// "Target" is the side the utility acts against (GetTargetSide); "havoc"
// means a title-letter bonus mode runs on either side; a text is a pop-up
// text of a string game value over the given half; timers are unowned
// one-shot timers, so their messages arrive after the weapon is gone.
//
//   1607 SeaMonsterWeapon  refused while a sea monster is out or in havoc;
//                          MSG_START_SEA_MONSTER against the target.
//   1608 WeatherWeapon     refused while a weather runs or in havoc;
//                          MSG_START_WEATHER (posted) for the user's side.
//   1609 ReverseWeapon     MSG_REVERSE_CONTROLS_ON for the target turns them
//                          on (refused when they were on); the music, the
//                          ending at 8 s, the end at 10 s, text 7000006.
//   1610 TimeStopWeapon    refused in havoc, while the opponent's half is
//                          frozen or while the own boat sinks; freezes the
//                          opponent's half for 15 s (ending shown at 13 s),
//                          text 7000008.
//   1611 WaterBalanceWeapon both waters to their mean level,
//                          "WaterBalanceUtility", text 7000009 in the middle.
//   1612 BoatRepairWeapon  a health buoy surfaces on the user's half; the
//                          weapon finishes itself (state 5).
//   1613 PiranhaWeapon     refused in havoc; the target's own fish turn
//                          piranha for 10 s, text 7000005.
//   1615 FishFoodWeapon    fish food falls on the user's half.
//   1616 SailorsDelightWeapon a deployed Sailors Delight falls on the
//                          target's half; the vindaloo music.
//   1617 ShieldWeapon      a shield for the user's side (18 s); finishes
//                          itself (state 5).
//   1618 DoubleDamageWeapon double damage for both players of the user's
//                          half that take part (game value 10000002 ms),
//                          text "2X"; refused when one already has it.
//   1619 TorpedoWeapon     refused in havoc; a torpedo from the user's side
//                          at the target, text 7000010.
//   1621 SpeedUpWeapon     MSG_SPEED_UP_ON for the user's side turns it on
//                          (refused when it was on); ending at 8 s, end at
//                          10 s, text 8000015.
//   1622 GhostCratesWeapon the crates held in the user's half's blocks drop
//                          (MSG_GHOST_CRATES), text 8000016 in the middle.
//   1656 MineWeapon        refused in havoc; a mine surfaces on the
//                          opponent's half.
//   1529 PhoneCallWeapon   rings ("ObrinCall") from MakeReady; answered
//                          (fire pressed and released, the use spent) it
//                          ends quietly, else after 1500 ms it blows up in
//                          the holder's hands (an explosion at the owner and
//                          50 damage to the holder's own boat).
//
// Every utility answers CanSwap true and a probe radius of 1.0 to the
// computer player. Its steps (UtilityWeaponsAI.cpp): disposing of a utility
// or an emergency fires it (the weather is swapped away while a weather
// runs, the water balance while the own water is not the higher one);
// the mine, the sea monster, the torpedo, the piranhas and the reverse are
// fired at an opponent's character or boat; the phone call takes no step.
// The torpedo refuses an emergency shot while a bonus mode runs and logs
// "Emergency firing a torp when not allowed!".
//
// Changes from the plain design:
// - The phone stops ringing when it is answered (the use spent by its Fire)
//   and when it is deleted; the plain design left the ring playing.
// - Water balance uses the other half's level where a half's level query
//   is not answered (one water for both halves), and sets nothing when
//   neither is.
// - Double damage without game value 10000002 lasts 0 ms, its ending
//   message at once (no timer is armed with a negative period).
// - A phone made ready twice rings once (the plain design lost the first
//   ring's handle, which then rang on).
// - The torpedo logs its refusal of an emergency shot once per weapon: the
//   computer player asks again in every frame while it stands where it is
//   not safe.
// Kept as designed: double damage that turns the factor on for the first
// player and then finds it on for the second plays "Duff" without spending
// a use (the first keeps the factor); the phone posts MSG_WEAPON_USED only
// when answered, and spends its use also when it explodes.
#pragma once

#include "weapons/UtilityWeapon.h"

// The computer player's step for the utility of the type on top of the
// player's stack (see above); false when the utility takes none.
bool UtilityAIStep(int type, PlayerTask& player);

// The computer player's answers that every utility gives.
template <int kType>
class UtilityOf : public UtilityWeapon {
 public:
  static constexpr int kTypeId = kType;
  float GetAIProbeRadius() override { return kProbeRadius; }
  bool CanSwap() override { return true; }
  bool HandleAIInstruction(PlayerTask& player) override { return UtilityAIStep(kType, player); }
};

class SeaMonsterWeapon final : public UtilityOf<1607> {
 public:
  void StartCharging() override;
};

class WeatherWeapon final : public UtilityOf<1608> {
 public:
  void StartCharging() override;
};

class ReverseWeapon final : public UtilityOf<1609> {
 public:
  static constexpr int kTextValue = 7000006;
  void StartCharging() override;
};

class TimeStopWeapon final : public UtilityOf<1610> {
 public:
  static constexpr int kTextValue = 7000008;
  void StartCharging() override;
};

class WaterBalanceWeapon final : public UtilityOf<1611> {
 public:
  static constexpr int kTextValue = 7000009;
  void StartCharging() override;
};

class BoatRepairWeapon final : public UtilityOf<1612> {
 public:
  void StartCharging() override;
};

class PiranhaWeapon final : public UtilityOf<1613> {
 public:
  static constexpr int kTextValue = 7000005;
  void StartCharging() override;
};

class FishFoodWeapon final : public UtilityOf<1615> {
 public:
  void StartCharging() override;
};

class SailorsDelightWeapon final : public UtilityOf<1616> {
 public:
  void StartCharging() override;
};

class ShieldWeapon final : public UtilityOf<1617> {
 public:
  void StartCharging() override;
};

class DoubleDamageWeapon final : public UtilityOf<1618> {
 public:
  static constexpr int kDurationValue = 10000002;
  static constexpr int kEndingBeforeMs = 2000;
  void StartCharging() override;
};

class TorpedoWeapon final : public UtilityOf<1619> {
 public:
  static constexpr int kTextValue = 7000010;
  void StartCharging() override;
  // The refusal in a bonus mode, then the utilities' step.
  bool HandleAIInstruction(PlayerTask& player) override;

 private:
  bool m_refusalLogged = false;
};

class SpeedUpWeapon final : public UtilityOf<1621> {
 public:
  static constexpr int kTextValue = 8000015;
  void StartCharging() override;
};

class GhostCratesWeapon final : public UtilityOf<1622> {
 public:
  static constexpr int kTextValue = 8000016;
  void StartCharging() override;
};

class MineWeapon final : public UtilityOf<1656> {
 public:
  void StartCharging() override;
};

class PhoneCallWeapon final : public UtilityOf<1529> {
 public:
  static constexpr int kFuseMs = 1500;
  static constexpr int kDamage = 50;

  PhoneCallWeapon() = default;
  // Stops the ring.
  ~PhoneCallWeapon() override;
  // Rings at the owner's position, then the base's MakeReady.
  void MakeReady() override;
  // The fuse while ringing; the explosion; then the base's update.
  void Update(int ms) override;
  // The utility's Fire; a spent use answers the call and stops the ring.
  void Fire() override;

  bool IsRinging() const { return m_ringing; }
  int GetFuseMs() const { return m_fuseMs; }
  int GetRingSound() const { return m_ringSound; }

 private:
  void StopRing();

  int32_t m_fuseMs = kFuseMs;
  bool m_ringing = false;
  int32_t m_ringSound = 0;
};
