// One parsed game mode (GameMode) and one entry of the game-mode index
// (GameModeHeader). A mode is what a script's GAMEMODE section gives: the
// counter bindings, the name and the ten titles (by language code), the two
// programs, the header values and the buffers.
//
// The program of side 0 serves the first and third player, that of side 1
// the second and fourth; PROGRAM0123 makes both the same list, which is then
// owned once. A program list that PROGRAM0123 replaces in side 1 is kept
// (unlinked, never run) until the mode goes, and a side that has no loops
// gets an empty loop when the mode is linked, so both programs always exist.
#pragma once

#include <cstdint>
#include <vector>

#include "ZString.h"
#include "tasks/GameModeCounters.h"

class LoopStatement;
class ScriptBuffer;

class GameMode {
 public:
  static constexpr int kTitles = 10;
  // Which program a LOOP goes to.
  enum ProgramSelection { kProgram02 = 0, kProgram13 = 1, kProgram0123 = 2 };

  // Every counter unbound, every title the name.
  explicit GameMode(const ZString& name);
  // Deletes the programs (a shared one once), the buffers and the lists
  // that were replaced.
  ~GameMode();
  GameMode(const GameMode&) = delete;
  GameMode& operator=(const GameMode&) = delete;

  // The first loop of a side's program (side & 1).
  LoopStatement* GetProgram(int side) const { return (side & 1) ? program1 : program0; }
  // Appends a loop (owned from now on) to the selected program.
  void AppendLoop(ProgramSelection selection, LoopStatement* loop);
  // The last buffer of the code given so far, or null.
  ScriptBuffer* FindBuffer(uint32_t code) const;
  // Takes the side-0 program out of the mode (the shared code of a file's
  // COMMONCODE section); side 1 lets go of it too when it is the same list.
  LoopStatement* TakeProgram0();

  uint8_t counterBindings[kGameModeCounterCount];
  ZString name;
  ZString titles[kTitles];
  LoopStatement* program0 = nullptr;  // owned
  LoopStatement* program1 = nullptr;  // owned unless it is program0
  uint8_t hiddenId = 0;
  bool cpuCanPlay = false;
  int32_t gameType = 1;
  std::vector<ScriptBuffer*> buffers;          // owned
  std::vector<LoopStatement*> replacedLists;  // owned
};

struct GameModeHeader {
  ZString path;
  ZString name;
  ZString titles[GameMode::kTitles];
  uint8_t hiddenId = 0;
  int32_t gameType = 1;
  bool cpuCanPlay = false;
};
