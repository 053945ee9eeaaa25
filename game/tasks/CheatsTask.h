// The Cheats Task (task type 1014, "Cheats task", built with the root as
// parent): the game's hidden extras. It registers a key sequence with the
// Input Task (owner 14, strict, 5 s, once): Up and Down pressed and released
// as "UDUDUDUDUDUDUDUDUDUDUDUDUDUD" lists them (each letter a change of its
// key, press and release in turn) switches the build string "Build 1.08 (PC
// Demo)" on and off: a pop-up shows it when it goes on, and while it is on
// the task writes it into the debug text every frame.
//
// Unlocks, each saved at once ("demo\data\GameSave.dat"):
// - MSG_GME_UNLOCK_GAME_MODE (data: the script's parameter block): bit
//   HIDDEN_ID of game value 7000015, with the pop-up of language text
//   3100108;
// - MSG_GME_UNLOCK_CHARACTER (param: the character): bit param of 7000014,
//   with the pop-up of language text 3100109;
// - MSG_UNLOCK_ALL_CHARACTERS / MSG_UNLOCK_ALL_GAME_MODES: only while the
//   front end answers screen 15005 (the title): a beach ball thrown in (from
//   the left for the characters), and every bit of 7000014 / 7000015 set.
// A bit already set shows nothing and saves nothing.
//
// Changes from the plain design:
// - A save that fails after an unlock is logged ("*** Failed to save " and
//   the file); the plain design reports nothing.
// - Bit numbers are the low five bits of the number (the plain design's
//   "modulo 32"), so a negative number names a bit too instead of shifting
//   by a negative amount; an unlock of a game mode without a parameter
//   block does nothing.
#pragma once

#include "tasks/Task.h"

class CheatsTask : public Task {
 public:
  static constexpr int kTypeId = 1014;
  static constexpr int kOwner = 14;
  static constexpr int kUnlockedCharacters = 7000014;
  static constexpr int kUnlockedGameModes = 7000015;
  static constexpr const char* kBuildString = "Build 1.08 (PC Demo)";
  static constexpr const char* kBuildCode = "UDUDUDUDUDUDUDUDUDUDUDUDUDUD";

  explicit CheatsTask(MessageReceiver* parent);

  void HandleMessage(Message* message) override;
  // While the build string is on, writes it into the debug text.
  void Update(int dt) override;

  // Registers the code (letters U and D) with the Input Task: the message
  // is posted when the code is entered.
  void RegisterKeySequence(const char* code, int messageId);
  // A pop-up text through the Game Mode Event Task: placement 3 above the
  // middle (y -150), else below it (y 150).
  void ShowPopupText(const ZString& text, int placement);

  // The build-string switch: program-wide, off at start, it outlives the
  // task.
  static bool IsBuildTextOn() { return c_buildTextOn; }
  static void ResetBuildText() { c_buildTextOn = false; }

 private:
  // Sets a bit of an unlock set and saves, with the pop-up of the language
  // text; nothing when the bit is set already.
  void Unlock(int valueId, int bit, int textId);
  // Both "unlock all" messages: only on the title screen.
  void UnlockAll(int valueId, bool fromLeft);

  static bool c_buildTextOn;
};
