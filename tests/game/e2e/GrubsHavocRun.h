// Running the real GrubsHavoc program in the end-to-end tests: a fixture
// that gives each test a fresh copy of the build's run folder, starts the
// program there as a child process (argument vector, no shell) with a
// chosen environment (GrubsHavocProgram.h), and reads back its exit code,
// its log and what it wrote to standard error. Every GrubsHavoc*Test.cpp of
// this folder builds on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GrubsHavocProgram.h"

namespace e2e {

// An input script's lines for one key pressed at `at` ms and let go `ms`
// later.
std::string Press(int at, const char* key, int ms = 100);

// Expects a run that ended in order: exactly one end line, none of the
// error texts in its log and no sanitizer report on standard error.
void ExpectCleanRun(const RunResult& run);

// One of a table of runs that differ by their options and input.
struct RunVariant {
  const char* what;
  std::vector<std::string> args;
  const char* input;  // an input script, or null
  int frames;
  int exitCode;
  std::vector<std::string> lines;  // the log must hold lines that start so
};

class GrubsHavocEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Empties the test's folder (the run folder copy, captures, scripts) and
  // copies the run folder again; the paths stay the same.
  void FreshRunFolder();

  void Put(const fs::path& path, const std::string& text);
  // Replaces the first `from` in a game-mode script of the run folder copy
  // (demo/modes/<file>) with `to`, both ASCII, whichever encoding the data
  // build wrote it in; false when the script does not hold `from`.
  bool ReplaceInModeFile(const std::string& file, const std::string& from, const std::string& to);

  // Runs the program in the run folder copy. The environment is the test's
  // own without any of the program's switches, with the variables named in
  // `unset` left out and the `extraEnv` settings ("NAME=value") replacing
  // the test's own values.
  RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
                const std::vector<std::string>& unset = {});

  // The settings of a headless run of `frames` frames at most: SDL's
  // offscreen driver, OpenAL's null output, the virtual clock at 20 ms a
  // frame, and (unless `capture` is false) the last frame captured into
  // the test's folder ("frame.png").
  std::vector<std::string> Headless(int frames, bool capture = true) const;

  // Headless without capture, and every game value that is read but not
  // there logged.
  std::vector<std::string> Checked(int frames) const;
  // The test's capture file.
  fs::path CapturePath() const { return m_dir / "frame.png"; }

  // Runs the one-player round with the front end off (OnePlayerRoundArgs)
  // in the run folder copy as it is: `frames` frames, checked, with the
  // input script when one is given. Only the last frame is drawn, into
  // CapturePath(): the frames before it are what nobody looks at, and
  // drawing them under the sanitizers cost most of the run.
  RunResult RunRound(int frames, const char* input = nullptr);

  // Runs a variant in a fresh run folder with the given settings (its input
  // script added) and expects its exit code and lines.
  RunResult RunFresh(const RunVariant& variant, std::vector<std::string> env);

  // Writes an input script into the test's folder and answers the setting
  // that hands it to the program.
  std::string InputScript(const std::string& script);

  // The setting that has the program draw and capture only the given
  // passes, each into the test's folder as CapturedAt(stem, pass).
  std::string CaptureAt(const std::string& stem, const std::vector<int>& passes) const;
  fs::path CapturedAt(const std::string& stem, int pass) const {
    return m_dir / (stem + std::to_string(pass) + ".png");
  }

  // Plays a round between two computer players (ComputerRound.h, with the
  // seed) up to the last of `passes`, drawing and capturing only those
  // (CapturedAt(stem, pass)), and expects it ended by that frame limit,
  // clean.
  void PlayComputerRoundCapturing(uint32_t seed, const std::string& stem, const std::vector<int>& passes);

  // Runs the program from its menus (windowed, no logos, no sound) under an
  // English locale with the input script `keys`, `frames` frames, checked
  // and without drawing but for the `extraEnv` settings (CaptureAt), which
  // replace the headless ones of their names (GRUBSHAVOC_CLOCK for another
  // frame time, LANG for another locale).
  RunResult RunMenus(const std::string& keys, int frames, const std::vector<std::string>& extraEnv = {});

  void CopyRunFolder();

  fs::path m_dir;  // the test's own temporary folder
  fs::path m_run;  // the copy of the run folder, the program's working folder
  // Set: Run starts the program without root's override of file
  // permissions (when this process is root, through setpriv), so that a
  // read-only folder is read-only to it as to anyone else.
  bool m_permissionsHold = false;
};

}  // namespace e2e
