// The Game Mode Event Task (task type 1013, "Game Mode Event Task", built
// with the root as parent): carries out the game-mode scripts' messages
// that make on-screen effects or set shared game state. The application
// makes it at start-up and keeps it. The data of every message it acts on
// is the sender's GameModeEventParams; the other script messages belong to
// the tasks that own what they change.
//
//   23000 CREATETEXT        a text (type 1666) carried by a pop-up (1152)
//   23038 (cheats)          a text (type 1124) carried by a pop-up (1159)
//   23026 CREATEICON        a pop-up (1152) showing its own icon
//   23033 CREATESCORE       a score (1323) carried by a pop-up (1152)
//   23012 CREATETIMER       the side's script timer of MESSAGE_ID (TIMER1-
//                           TIMER10, 23100-23109), replacing a running one
//   23013 DELETETIMER       removes that timer and frees its slot
//   23034 SETBLOCKYSCALE    the block y-scale (SCALE1 y) and the block
//                           baseline 320 - 120 x scale (entities/PlayField.h)
//   23004 CHANGEWATERHEIGHT the side's water level, scaled about the baseline
//   23031, 23032            the game mode's score switch off and on
//   23116, 23118            a float or integer game value (GAMEDATA)
//   23117 SETTIDEPERBLOCK   the land blocks' tide per block
//   23120 SETBOATPOSITION   a boat's x (and its start x, game value 4000100+)
//   23134 RANDOMWEAPONS     the weapon list refilled with NUMWEAPONS bazookas
//   23138 DONTCOLLECTSTARS  the star pickups' collect switch off
// Texts, icons and scores first shift the sender's POSITION x by -160 for
// SIDE 0 and +160 for SIDE 1 (the block itself changes).
//
// Changes from the plain design:
// - The sender's script timers are found through the side context that
//   holds its parameter block (GameModeSides::FindOwner), not at an address
//   behind the block; a block no side holds (an entity's own) creates and
//   deletes no timer, with a log line.
// - CREATETIMER and DELETETIMER with a MESSAGE_ID outside 23100-23109 are
//   ignored with a log line (the plain design indexed past the ten slots).
//   DELETETIMER of a free slot still sends the remove message with -1,
//   which removes nothing.
// - RANDOMWEAPONS takes at most 1000 weapons (a larger or negative count
//   from a script is held to 0-1000, with a log line), so a script cannot
//   make the list allocate without bound.
// - A pop-up whose carried text or score could not be made is not made
//   either (it would show an icon in its place).
#pragma once

#include "tasks/Task.h"

struct GameModeEventParams;

class GameModeEventTask : public Task {
 public:
  static constexpr int kTypeId = 1013;
  static constexpr int kFirstScriptTimer = 23100;  // TIMER1; TIMER10 is 23109
  static constexpr int kMaxRandomWeapons = 1000;

  explicit GameModeEventTask(MessageReceiver* parent);

  void HandleMessage(Message* message) override;
  // Nothing.
  void Update(int dt) override;

 private:
  // A text of the type carried by a pop-up of the pop-up type.
  void CreateText(GameModeEventParams& params, int textType, int popUpType);
  void CreateScore(GameModeEventParams& params);
  // A pop-up of the type configured with the block, carrying the entity.
  void CreatePopUp(const GameModeEventParams& params, int popUpType, BaseEntity* attached);
  void CreateTimer(GameModeEventParams& params);
  void DeleteTimer(GameModeEventParams& params);
  void SetBoatPosition(const GameModeEventParams& params);
};
