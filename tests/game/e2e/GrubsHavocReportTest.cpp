// The real program's headless switches for repeatable runs: a run without
// drawing ends at its frame limit with its round report written, and runs
// with the same seed give the same report, drawn or not, but for the
// wall-clock lines (and, drawn or not, the engine's arenas, which drawing
// uses too).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GrubsHavocRun.h"

namespace e2e {
namespace {

constexpr int kFrames = 300;

const std::vector<std::string> kOptions = {"/WIN", "/NOLOGO", "/NOSOUND"};

class GrubsHavocReport : public GrubsHavocEndToEnd {
 protected:
  // A run with the seed and its report in the test's folder, drawn or not;
  // the report's path.
  fs::path RunWithReport(const char* name, uint32_t seed, bool draw) {
    FreshRunFolder();
    const fs::path report = m_dir / name;
    std::vector<std::string> env = Checked(kFrames);
    env.push_back("GRUBSHAVOC_SEED=" + std::to_string(seed));
    env.push_back("GRUBSHAVOC_ROUND_REPORT=" + report.string());
    if (!draw) env.push_back("GRUBSHAVOC_NO_DRAW=1");
    const RunResult run = Run(kOptions, env);
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    ExpectCleanRun(run);
    return report;
  }
};

TEST_F(GrubsHavocReport, ARunWithoutDrawingEndsAtItsLimitWithItsReport) {
  const fs::path path = RunWithReport("report.txt", 1, false);
  ASSERT_TRUE(fs::exists(path));
  const std::map<std::string, std::string> report = ReadRoundReport(path, true);
  EXPECT_EQ(report.at("seed"), "1");
  EXPECT_EQ(report.at("frames"), std::to_string(kFrames));
  EXPECT_EQ(report.at("game_time_ms"), std::to_string(kFrames * 20));
  EXPECT_EQ(report.at("positions.not_finite"), "0");
  EXPECT_EQ(report.at("message_hash").size(), 16u);
  const uint64_t peak = std::stoull(report.at("arena.peak"));
  EXPECT_GT(peak, 0u);
  EXPECT_LT(peak, std::stoull(report.at("arena.capacity")));
  for (const char* key : {"wall.simulate_ms", "wall.draw_ms", "wall.frame_mean_ms", "wall.frame_max_ms"})
    EXPECT_EQ(report.count(key), 1u) << key;
}

TEST_F(GrubsHavocReport, TheSameSeedGivesTheSameReportDrawnOrNot) {
  const auto first = ReadRoundReport(RunWithReport("first.txt", 1, false));
  const auto second = ReadRoundReport(RunWithReport("second.txt", 1, false));
  const auto drawn = ReadRoundReport(RunWithReport("drawn.txt", 1, true));
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);
  EXPECT_EQ(WithoutEngineArenas(first), WithoutEngineArenas(drawn));
  // Every arena's peak is within its capacity.
  for (const auto& [key, value] : drawn) {
    const size_t peak = key.rfind(".peak");
    if (key.rfind("arena.", 0) != 0 || peak == std::string::npos || peak + 5 != key.size()) continue;
    EXPECT_LE(std::stoull(value), std::stoull(drawn.at(key.substr(0, peak) + ".capacity"))) << key;
  }
}

}  // namespace
}  // namespace e2e
