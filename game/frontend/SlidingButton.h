// One player's marker on the team screen (entity type 1515): a player picture
// ("Images\cpuboy.tga", frame 0 for a human player, 1 for the computer)
// that slides between a left slot, the middle (no team) and a right slot,
// with the two empty slots at its target's sides, a full-slot picture under
// it, the player's number and four arrows.
//
// Input whose param is the button's player, or 0, moves it: right and left
// step the slot ("MenuSlide"; nothing at the ends), fire switches between
// human and computer. A param of 0 then also goes to the Button's handling
// (neighbours, the select message); any other player's input changes
// nothing and gives the button itself.
//
// Every update, for players 0-3, it writes the choice: game value
// 1000005 + player = 1 in the left slot, 2 in the right, 0 in the middle;
// 1000009 + player = 1 for a computer player in a slot, else 0.
//
// It arrives at and stays eased on its slot position (the target moved by
// -100 or +100 in x), 10.9 x the frame time of the way a frame. While its
// leave delay (460 ms) runs the empty slots fade out. The first one of the
// run sets its pictures' render bins.
//
// Changes from the plain design:
// - The number's text is an EntityRef: a text the world deleted is not
//   touched.
// - A human player shows frame 0 of the player pictures and the computer
//   frame 1 (the plain design has them the other way round), as the
//   game-type entries use them: the entry for two people shows frame 0 twice.
#pragma once

#include <cstdint>

#include "entities/EntityRef.h"
#include "frontend/Button.h"

class TextEntity;

class SlidingButton : public Button {
 public:
  static constexpr int kTypeId = 1515;
  static constexpr uint32_t kEmptySlot = 0x203000F;  // "Images\empslot.tga"
  static constexpr uint32_t kMarker = 0x203000C;     // "Images\cpuboy.tga"
  static constexpr uint32_t kArrow = 0x203000E;      // "Images\arrows.tga"
  static constexpr uint32_t kFullSlot = 0x2030010;   // "Images\fullslot.tga"
  // The marker's frames: a person and the computer.
  static constexpr uint8_t kHumanFrame = 0;
  static constexpr uint8_t kComputerFrame = 1;
  static constexpr int kLeaveDelay = 460;
  static constexpr int kNoPlayer = 4;
  static constexpr int kGameValueTeam = 1000005;      // + player
  static constexpr int kGameValueComputer = 1000009;  // + player
  enum Slot : int32_t { kSlotLeft = 0, kSlotMiddle = 1, kSlotRight = 2 };
  // Red, green, blue, alpha of players 0-3.
  static constexpr uint8_t kPlayerColours[4][4] = {
      {208, 31, 32, 255}, {12, 118, 202, 255}, {0, 146, 46, 255}, {155, 34, 204, 255}};

  SlidingButton();
  // Deletes every picture and kills the number.
  ~SlidingButton() override;

  void Update(int ms) override;
  Button* HandleInput(Message* message) override;
  // Kills the number, then the Button's Release.
  void Release() override;
  // Stores the focus of the index; player 0 shows arrows 0 and 1 with it,
  // any other player arrows 2 and 3; then the Button's.
  void SetFocus(bool focused, int index = 0) override;
  // The Button's, then the empty slots fade with the leave delay.
  void UpdateLeaving(int ms) override;
  // After the arrive delay, eases onto the slot position; active within
  // 0.005 on every axis.
  void UpdateArriving(int ms) override;

  // The player 0-3: arrows 0 and 1 and the number ("1" to "4") in its
  // colour, arrows 2 and 3 in player 0's.
  void SetPlayer(int32_t player);
  void SetSlot(int32_t slot) { m_slot = slot; }
  void SetHuman(bool human);

  int32_t GetSlot() const { return m_slot; }
  int32_t GetPlayer() const { return m_player; }
  bool IsHuman() const { return m_human; }
  bool GetFocusFlag(int index) const { return index >= 0 && index < 4 && m_focusFlags[index]; }
  // The target moved to the slot.
  ZVector3 GetSlotPosition() const;
  int32_t GetEmptySlot(int side) const { return side == 0 ? m_leftSlot : m_rightSlot; }
  int32_t GetArrow(int i) const { return m_arrows[i]; }
  int32_t GetFullSlot() const { return m_fullSlot; }
  TextEntity* GetNumber() const;

 private:
  void KillNumber();
  void Slide(int32_t slot);

  int32_t m_slot = kSlotMiddle;
  int32_t m_player = kNoPlayer;
  bool m_human = true;
  uint8_t m_focusFlags[4] = {0, 0, 0, 0};
  int32_t m_leftSlot = -1;
  int32_t m_rightSlot = -1;
  int32_t m_arrows[4] = {-1, -1, -1, -1};
  EntityRef m_number;
  int32_t m_fullSlot = -1;
};
