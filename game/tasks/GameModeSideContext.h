// The state of one side's game-mode program, held twice (side 0 and side 1)
// by the Game Logic Task, which runs the side's current loop every frame and
// offers it every message and counter change (see GameModeNode.h).
#pragma once

#include <cstdint>

#include "tasks/GameModeEventParams.h"

class LoopStatement;

struct GameModeSideContext {
  static constexpr int kVariables = 26;  // A to Z
  static constexpr int kTimers = 10;     // TIMER1 to TIMER10

  GameModeSideContext() {
    for (int32_t& variable : variables) variable = 0;
    for (int32_t& handle : timerHandles) handle = -1;
  }

  // Where the side's program stands; null when the side has no program.
  LoopStatement* currentLoop = nullptr;
  int32_t variables[kVariables];
  // Set to 1 before each message is offered to the programs; STOPMESSAGE
  // clears it, and the task's own handling then skips the message.
  uint8_t messageContinue = 1;
  // 0, 1, or 2 for a program that serves both sides.
  uint8_t sideCode = 0;
  // The side's bit in the conditions' state: 1, 2, or 3 for both.
  uint8_t sideMask = 1;
  // The data of every message the side's program sends.
  GameModeEventParams params;
  // Script timers, -1 when free; slot n belongs to TIMER(n + 1), 23100 + n.
  int32_t timerHandles[kTimers];
};
