// Stand-ins of a player's entities and of the computer player's hook, for
// the Player Task's tests (the mechanism is StandInEntities.h):
//
//   StandInScope standIns(&journal);
//   UsePlayerStandIns(standIns);      // characters, boats, bubbles
//   SetPlayerValues(world.store, 0, 0, true, 1201);
//   world.root().SendMessage(MSG_CREATE_TASK, 1011, MessageDataFromInt(0));
//   StandInComputerPlayer computer;   // the hook, for the scope
//
// StandInCharacter ("character") records every operation of
// IPlayerCharacter by name with its arguments ("MoveLeft", "PlayVoice 5",
// "PushWeapon 1625 2", "SetReleased 1", "AddMissile <label>"), except the
// readers. As the real character does, it makes its boat when it is made
// (type 1211 through the factory), passes SetSide on to it, announces its
// removal, and counts its missiles without going below 0. Its collision
// circle has radius 10; the readers answer the public fields.
//
// StandInBoat ("boat") records the operations of IPlayerBoat ("ApplyDamage
// 10 1", "SetLives 2", "SetVulnerable 0", ...). As the real boat does it
// announces its removal, SetLives sends MSG_HUD_SET_LIVES (param the
// owner's index, the lives in the data slot), damage lowers the health to
// at least 0 and sinks the boat (state 9) at 0, and RestoreHealth mends a
// boat that has not sunk. Health and maximum start at 100, lives at 3,
// collision radius 20.
//
// StandInThinkBubble ("bubble") records "Show <side> <picture> <bubble>"
// (hexadecimal resources) and "Pop"; it never ends by itself.
//
// StandInComputerPlayer registers a computer-player hook for its lifetime
// (the previous one comes back after) and records what the Player Tasks
// ask of it, "<call> <player index> ...": "create 1", "update 1 40",
// "message 1 17008 4", "reset 1", "clear 1", "destroy 1". Its states are
// its own records, owned by the tasks as the real ones are: each is freed
// (and "destroy" recorded) only through the hook.
#pragma once

#include <string>
#include <vector>

#include "StandInEntities.h"
#include "entities/IPlayerBoat.h"
#include "entities/IPlayerCharacter.h"
#include "entities/IThinkBubble.h"
#include "tasks/PlayerTask.h"

class GameDataStore;

class StandInCharacter : public StandInEntity, public IPlayerCharacter {
 public:
  static constexpr int kBoatType = 1211;

  StandInCharacter();
  bool AnnounceRemoval() override { return true; }

  void SetSide(int side) override;
  BaseEntity* GetBoatEntity() const override { return m_boat.Get(); }
  void MoveLeft() override { Record("MoveLeft"); }
  void MoveRight() override { Record("MoveRight"); }
  void AimUp() override { Record("AimUp"); }
  void AimDown() override { Record("AimDown"); }
  void ClearInput() override { Record("ClearInput"); }
  void OnFirePressed() override { Record("OnFirePressed"); }
  void OnFireReleased() override { Record("OnFireReleased"); }
  void SwapWeapon() override { Record("SwapWeapon"); }
  void StowWeapon() override { Record("StowWeapon"); }
  void PushWeapon(int type, int colour) override;
  void EmptySpecialWeapons() override { Record("EmptySpecialWeapons"); }
  void DropWeapon() override { Record("DropWeapon"); }
  int AddMissile(BaseEntity* missile) override;
  int RemoveMissile(BaseEntity* missile) override;
  void NoteWeaponUsed() override { Record("NoteWeaponUsed"); }
  void OnHit() override { Record("OnHit"); }
  void OnPanic() override { Record("OnPanic"); }
  void PlayVoice(int kind) override { Record("PlayVoice " + std::to_string(kind)); }
  void PlayIdleSound() override { Record("PlayIdleSound"); }
  void StartPhoneRing() override { Record("StartPhoneRing"); }
  void SetReleased(bool released) override { RecordFlag("SetReleased", released); }
  void SetSpeedBoost(bool on) override { RecordFlag("SetSpeedBoost", on); }
  void Win() override { Record("Win"); }
  void Lose() override { Record("Lose"); }
  void ResetForRound() override { Record("ResetForRound"); }
  void EnablePaddleSound() override { Record("EnablePaddleSound"); }
  void ResetPaddleSound() override { Record("ResetPaddleSound"); }
  void RefreshCollisionSize() override { Record("RefreshCollisionSize"); }
  void SetFiringAllowed(bool allowed) override { RecordFlag("SetFiringAllowed", allowed); }
  void SetComputerPlayer(bool computer) override { RecordFlag("SetComputerPlayer", computer); }
  void SetVisible(bool visible) override { RecordFlag("SetVisible", visible); }
  bool IsReadyForAction() const override { return readyForAction; }
  bool IsAimSettled() const override { return aimSettled; }
  ZVector3 GetCheckerPosition() const override { return checkerPosition; }
  float GetCheckerRadius() const override { return checkerRadius; }

  int missiles = 0;
  bool readyForAction = true;
  bool aimSettled = true;
  ZVector3 checkerPosition{0.0f, 0.0f, 0.0f};
  float checkerRadius = 0.0f;

 private:
  void RecordFlag(const char* call, bool value) {
    Record(std::string(call) + (value ? " 1" : " 0"));
  }
  EntityRef m_boat;
};

class StandInBoat : public StandInEntity, public IPlayerBoat {
 public:
  StandInBoat();
  bool AnnounceRemoval() override { return true; }

  void SetSide(int side) override;
  bool ApplyDamage(int amount, int attackerSide) override;
  void RestoreHealth() override;
  int GetLives() const override { return lives; }
  void SetLives(int value) override;
  void ClearTitleLetters() override { Record("ClearTitleLetters"); }
  void SetVulnerable(bool vulnerable) override;
  void SetHeldByMonster(bool held) override;
  bool IsHeldByMonster() const override { return heldByMonster; }
  void SetPulledUnder(bool pulled) override;
  int GetState() const override { return state; }
  int GetHealth() const override { return health; }
  int GetMaxHealth() const override { return maxHealth; }
  void RefreshCollisionSize() override { Record("RefreshCollisionSize"); }
  void SetVisible(bool visible) override { Record(visible ? "SetVisible 1" : "SetVisible 0"); }

  int side = 0;
  int lives = 3;
  int health = 100;
  int maxHealth = 100;
  int state = 4;
  bool vulnerable = true;
  bool heldByMonster = false;
  bool pulledUnder = false;
};

class StandInThinkBubble : public StandInEntity, public IThinkBubble {
 public:
  StandInThinkBubble() { label = "bubble"; }
  void Show(int side, uint32_t pictureResource, uint32_t bubbleResource) override;
  void Pop() override { Record("Pop"); }
};

class StandInComputerPlayer {
 public:
  StandInComputerPlayer();
  ~StandInComputerPlayer();
  StandInComputerPlayer(const StandInComputerPlayer&) = delete;
  StandInComputerPlayer& operator=(const StandInComputerPlayer&) = delete;

  const std::vector<std::string>& Calls() const { return m_calls; }
  int CountCalls(const std::string& prefix) const;
  bool HasCall(const std::string& call) const;
  void ClearCalls() { m_calls.clear(); }
  // The states made and not yet freed.
  int LiveStates() const { return m_liveStates; }

 private:
  static StandInComputerPlayer* c_current;
  static const ComputerPlayerHook c_hook;

  static ComputerPlayerState* Create(PlayerTask& player);
  static void Destroy(ComputerPlayerState* state);
  static void Update(PlayerTask& player, ComputerPlayerState& state, int dt);
  static void HandleMessage(PlayerTask& player, ComputerPlayerState& state, Message* message);
  static void Reset(PlayerTask& player, ComputerPlayerState& state);
  static void ClearDecisions(PlayerTask& player, ComputerPlayerState& state);
  static void Note(const std::string& call);

  const ComputerPlayerHook* m_previous;
  StandInComputerPlayer* m_previousCurrent;
  std::vector<std::string> m_calls;
  int m_liveStates = 0;
};

// Registers StandInCharacter for 1200-1209, StandInBoat for 1110 and
// 1210-1219 and StandInThinkBubble for 1654 in the scope.
void UsePlayerStandIns(StandInScope& scope);
// The game values a Player Task of the index reads when it is made: its
// control slot, the slot's human flag and character type.
void SetPlayerValues(GameDataStore& store, int index, int slot, bool human, int characterType);
