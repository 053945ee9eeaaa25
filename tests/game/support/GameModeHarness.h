// A task that plays the Game Logic Task's part for game-mode programs, so
// that the manager and the interpreter are tested without the rest of that
// task: it holds the two sides as the Game Logic Task does (GameModeSides),
// runs side 0's then side 1's current loop in Frame(), offers every message
// to both sides' programs before its own handling (which it skips when a
// script stopped the message), and acts on the programs' own messages:
// 22000 activates the mode (one program for both sides while game value
// 5000003 is below 2), 22001-22004 reset and add to the sides' variables,
// 23137 releases the programs.
//
//   GameModeHarness* logic = AddHarness();        // a child of the root
//   manager.LoadModeFile(path);
//   logic->StartRound(manager, "Mode");
//   logic->Frame();
//   EXPECT_EQ(logic->Variable(0, 'A'), 3);
//
// GameModeTest is a fixture over GameTest with a harness attached to the
// root, a manager, a temporary folder that is drive C (where the parse error
// file goes) and two sides in play (game value 5000003).
#pragma once

#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "StreamTestSupport.h"

#include "tasks/GameModeManager.h"
#include "tasks/GameModeNode.h"
#include "tasks/GameModeSideContext.h"
#include "tasks/GameModeSides.h"
#include "tasks/Task.h"

class GameModeHarness : public Task, public GameModeSides {
 public:
  void HandleMessage(Message* message) override;

  // One frame of the programs.
  void Frame();
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // The start of a round: SelectMode (without retry), then for each side
  // with a program its Reset and a first Execute.
  void StartRound(GameModeManager& manager, const char* modeName);
  // A counter change as a counting site sends it (22003 or 22004 to the
  // root, data the amount).
  void AddToCounter(int side, int variable, int32_t amount);

  int32_t Variable(int side, char letter) const { return sides[side].variables[letter - 'A']; }

  // The ids the task's own handling saw, and those a script stopped.
  std::vector<int> handled;
  std::vector<int> stopped;
};

class GameModeTest : public GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the script to "<name>" in the folder and loads it.
  HRESULT Load(const std::string& script, const char* name = "mode.txt");
  // Loads the script (which must parse) and starts a round of the mode.
  void Start(const std::string& script, const char* modeName = "M");
  void SetValue(int id, int value) { store.SetValue(GameDataStore::kKindInt, id, false, &value); }
  // The parse error file, or "" when there is none.
  std::string ErrorFile() const { return folder.Read("ParseErrorLog.txt"); }

  TempFolder folder;
  GameModeManager manager;
  GameModeHarness* logic = nullptr;
};
