/*
 * Builds a computer-against-computer match for the real program by appending whole-number game
 * values to the run folder's tuning text, and lists the environment switches for a headless run of
 * it. WriteComputerRoundSettings is WriteComputerMatchSettings with one round per match. Writing
 * the settings and building the switches are independent, so a caller does both before starting
 * the run.
 */
#include "ComputerRound.h"

#include <fstream>
#include <sstream>

#include "GrubsHavocProgram.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {
constexpr int kRoundsPerMatch = 1000202;
}  // namespace

const std::vector<GameValueSetting>& ComputerRoundSettings() {
  static const std::vector<GameValueSetting> settings = {
      {8000006, "GameType", 3},          {1000005, "Player0Side", 1},        {1000006, "Player1Side", 2},
      {1000009, "Player0Person", 0},     {1000010, "Player1Person", 0},      {kRoundsPerMatch, "RoundsPerMatch", 1},
      {5000021, "Player0Character", 1201}, {5000022, "Player1Character", 1208},
  };
  return settings;
}

bool WriteComputerRoundSettings(const fs::path& runFolder) { return WriteComputerMatchSettings(runFolder, 1); }

bool WriteComputerMatchSettings(const fs::path& runFolder, int32_t roundsPerMatch) {
  const fs::path tuning = runFolder / "tweakme.txt";
  std::string text;
  {
    std::ifstream in(tuning, std::ios::binary);
    // A missing or unreadable tuning file gives false without writing anything.
    if (!in) return false;
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  // Keeps the first appended setting off the file's last line; an empty file stays without a
  // leading line end.
  if (!text.empty() && text.back() != '\n') text += "\n";
  for (const GameValueSetting& setting : ComputerRoundSettings()) {
    // Only the rounds-per-match row takes the caller's count; every other row keeps its listed
    // value.
    const int32_t value = setting.id == kRoundsPerMatch ? roundsPerMatch : setting.value;
    // Each row is tab-separated as id, name, the INT32 type and the value.
    text += std::to_string(setting.id) + "\t" + setting.name + "\tINT32\t" + std::to_string(value) + "\n";
  }
  std::ofstream out(tuning, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

std::vector<std::string> ComputerRoundSwitches(int frames, uint32_t seed, const fs::path& report, bool draw) {
  std::vector<std::string> env = HeadlessSettings(frames);
  for (std::string setting : {"SDL_AUDIODRIVER=dummy", "GRUBSHAVOC_EXIT_AT_END=1", "GRUBSHAVOC_LOG_MISSING_VALUES=1"})
    env.push_back(setting);
  env.push_back("GRUBSHAVOC_SEED=" + std::to_string(seed));
  env.push_back("GRUBSHAVOC_ROUND_REPORT=" + report.string());
  // The no-draw switch is added only for undrawn runs.
  if (!draw) env.push_back("GRUBSHAVOC_NO_DRAW=1");
  return env;
}

}  // namespace e2e
