// A computer player in the test world as the game makes one: the real
// Player Task of the side, made by the task factory for a computer-played
// control slot, whose ComputerPlayerState comes from the computer player's
// registered hook; its real character (type 1201) and boat with the weapon
// rig's models (WeaponTestRig::Install), the boat starting at x = -160 on the
// left half or 160 on the right (game value 4000100 + side), one 40 ms frame
// run so that the character sits in it. The round is not started, so the
// task's frame does not run the computer player until StartRound: the tests
// drive the state's operations themselves, or start the round and step the
// world.
//
//   GameTestWorld world;
//   ComputerPlayerRig rig(world);
//   ASSERT_TRUE(rig.RunUntilAiming());          // the list's bazooka
//   rig.SetWeights({1, 1, 1, 1, 1, 1, 1, 1, 1});
//   rig.UseFreshAnalysis();                     // the pass reads what the test set
//   rig.Slots().capability[0].attack = 1.0f;
//   rig.state.RunDecisionPass();
//
// The control slot (the input id of the player's messages) is the side.
#pragma once

#include <array>
#include <functional>

#include "AIWorldRig.h"
#include "GameTestWorld.h"
#include "weapons/ComputerPlayerState.h"

class CharacterEntity;
class PlayerTask;

class ComputerPlayerRig {
 public:
  // With install false the weapon rig is taken as installed (a second
  // player in the same world).
  explicit ComputerPlayerRig(GameTestWorld& world, int side = 0, bool install = true);

  // The profile's nine decision weights (character record fields 18-26).
  void SetWeights(const std::array<float, 9>& weights);
  // Steps 40 ms frames until the character aims its held weapon.
  bool RunUntilAiming();
  // The character pushes the weapon on its stack, swaps to it and aims it.
  bool HoldFromStack(int type, int colour);
  // The shared analysis counts as this player's and fresh (owner, age 0):
  // a decision pass reads the slots, groups and clearance the test set.
  void UseFreshAnalysis();
  WeaponSlots& Slots();
  // Every rating of the three slots, the held type set (a bazooka) and the
  // storable flag.
  void SetAllRatings(float rating, bool storable);
  // MSG_START_GAME: the task's frame runs the computer player from now on.
  void StartRound();
  // A function run in each frame after the collision pass and the world's
  // own tasks, where the Player Task's frame runs the computer player (null:
  // none).
  void EachFrame(std::function<void()> callback);

  GameTestWorld& world;
  int side;
  PlayerTask& player;
  ComputerPlayerState& state;
  CharacterEntity& character;

 private:
  FrameCallbackTask* m_frame;
};
