/*
 * Builds and tears down a parsed game mode. AppendLoop links loops into the side-0 or side-1
 * program, and under PROGRAM0123 both sides share one list. The destructor and TakeProgram0 check
 * for that sharing, so a shared list is deleted or handed out only once.
 */
#include "tasks/GameMode.h"

#include <cstring>

#include "tasks/GameModeNode.h"
#include "tasks/ScriptBuffer.h"

GameMode::GameMode(const ZString& modeName) : name(modeName) {
  std::memset(counterBindings, kCounterUnbound, sizeof counterBindings);
  for (ZString& title : titles) title = modeName;
}

GameMode::~GameMode() {
  if (program1 != program0) delete program1;
  delete program0;
  for (ScriptBuffer* buffer : buffers) delete buffer;
  for (LoopStatement* list : replacedLists) delete list;
}

void GameMode::AppendLoop(ProgramSelection selection, LoopStatement* loop) {
  // PROGRAM02 and PROGRAM0123 both build on program0; only PROGRAM13 goes to program1.
  LoopStatement*& program = selection == kProgram13 ? program1 : program0;
  if (program) {
    program->AppendLoop(loop);
    return;
  }
  program = loop;
  if (selection == kProgram0123 && program1 != program0) {
    // The first loop of side 0 under PROGRAM0123: side 1 runs the same list.
    if (program1) replacedLists.push_back(program1);
    program1 = program0;
  }
}

ScriptBuffer* GameMode::FindBuffer(uint32_t code) const {
  // The search runs from the back, so a later buffer with the same code hides an earlier one.
  for (auto buffer = buffers.rbegin(); buffer != buffers.rend(); ++buffer) {
    if ((*buffer)->GetCode() == code) return *buffer;
  }
  return nullptr;
}

LoopStatement* GameMode::TakeProgram0() {
  LoopStatement* program = program0;
  if (program1 == program0) program1 = nullptr;
  program0 = nullptr;
  return program;
}
