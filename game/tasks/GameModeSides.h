// The two sides' game-mode programs as the Game Logic Task holds and runs
// them (GameModeNode.h describes the programs' part): side 0's and side 1's
// GameModeSideContext, each frame side 0's current loop and then side 1's,
// every message offered to side 0's program and then side 1's before the
// task's own handling, the messages that belong to the programs themselves
// (22000 activates a mode, 22001-22004 reset and add to the counters,
// 23137 releases the programs) and the restart of both programs at the
// start of a round.
//
// MSG_GME_ACTIVATE_MODE installs the mode's side-0 program for side 0 and,
// with two sides in play (game value 5000003), its side-1 program for side
// 1 (side codes 0 and 1, masks 1 and 2); with one side the side-0 program
// serves both (side 0 code 2, mask 3; side 1 code 2, mask 0, no program).
// The counter messages of side 1 act on side 0 while side 1 has no
// program.
//
// Script messages carry their side's parameter block as data; FindOwner
// answers the side context that holds a block, among the sides of every
// GameModeSides that exists, so a receiver reaches the side's other state
// (its script timers) by a checked lookup, never by the block's address.
//
// Change: a restart asked for during a restart's first pass (a program that
// restarts the round or loses it from that pass) resets the programs but
// leaves their first pass to the next frame, instead of running it inside
// the pass that asked, which asked again: both sides at each of the 16
// levels of nested sends, 2^16 round restarts that held the game for
// minutes.
#pragma once

#include "tasks/GameModeSideContext.h"
#include "tasks/Message.h"

class GameModeSides {
 public:
  GameModeSides();
  ~GameModeSides();
  GameModeSides(const GameModeSides&) = delete;
  GameModeSides& operator=(const GameModeSides&) = delete;

  // Side 0's current loop, then side 1's, each with its enemy; true when
  // either side has a program.
  bool RunFrame();
  // Sets both continue flags and offers the message to side 0's program,
  // then side 1's; false when a script stopped it (STOPMESSAGE).
  bool OfferMessage(const Message& message);
  // Acts on MSG_GME_ACTIVATE_MODE, the counter messages 22001-22004 and
  // MSG_GME_RELEASE_PROGRAMS; true when the message was one of them.
  bool HandleProgramMessage(const Message& message);
  // The start of a round: for side 0 and then side 1, when it has a
  // program, its current loop's Reset and one Execute (only the Reset when
  // asked for during that Execute).
  void RestartPrograms();
  // Both sides lose their programs.
  void ReleasePrograms();

  bool HasProgram(int side) const { return sides[side & 1].currentLoop != nullptr; }

  // The side context whose parameter block this is, or null.
  static GameModeSideContext* FindOwner(const void* params);

  GameModeSideContext sides[2];

 private:
  // RestartPrograms calls under way.
  int m_restarting = 0;
};
