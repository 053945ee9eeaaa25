// A round between two computer players, as the real program plays it with
// the front end off (GrubsHavocProgram.h runs it): the settings that make it (game values added to the
// run folder's tuning text, which the game converts and loads at every
// start) and the options and switches of a headless run that ends with the
// match. The end-to-end test and the round's benchmark both run it so.
#pragma once

#include <cstdint>

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

// One line of the tuning text: a whole-number game value.
struct GameValueSetting {
  int id;
  const char* name;  // the tuning text's NAME column (not stored)
  int32_t value;
};

// Game type 3 (a match), players 0 and 1 on the left and the right half,
// both played by the computer, one round per match, characters 1201 and
// 1208.
const std::vector<GameValueSetting>& ComputerRoundSettings();

// Appends the settings to "tweakme.txt" of the run folder (a line end is
// added first when its last line has none); false when it cannot be
// written.
bool WriteComputerRoundSettings(const std::filesystem::path& runFolder);
// The same with another number of rounds per match.
bool WriteComputerMatchSettings(const std::filesystem::path& runFolder, int32_t roundsPerMatch);

// The program's options are those of the one-player round
// (OnePlayerRoundArgs: windowed, no logos, no front end, no sound); the
// tuning makes the difference.

// The switches of a headless round (HeadlessSettings without a capture,
// SDL's dummy audio, every missing game value logged, the end of the run at
// the end of the match) with the frame limit, the seed and the report file;
// drawn or not.
std::vector<std::string> ComputerRoundSwitches(int frames, uint32_t seed, const std::filesystem::path& report,
                                               bool draw);

// The frame limit of a whole round: far more than the mode's time limit
// (90 s of game time, 4500 frames) needs.
constexpr int kComputerRoundFrames = 30000;

}  // namespace e2e
