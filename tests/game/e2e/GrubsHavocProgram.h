// The real GrubsHavoc program as a child process, without GoogleTest (the
// end-to-end tests build their fixture on it, GrubsHavocRun.h, and the
// round's benchmark uses it as it is): a copy of the build's run folder,
// the program started there (argument vector, no shell) with a chosen
// environment, and its exit code, log and standard error read back.
#pragma once

#include <cstddef>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path);

// The lines of a log without their time stamps ("%7d | ").
std::vector<std::string> LogLines(const std::string& log);

size_t CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix);
size_t CountContaining(const std::vector<std::string>& lines, const std::string& text);
bool Has(const std::vector<std::string>& lines, const std::string& line);
// The index of the first line at or after `from` that starts with the
// prefix; lines.size() when there is none.
size_t FindStartingWith(const std::vector<std::string>& lines, const std::string& prefix, size_t from = 0);

// The time stamp (the game clock's milliseconds) of the first line of the
// log in the run folder that holds the text; -1 when none does.
long TimeOf(const fs::path& runFolder, const std::string& text);

struct RunResult {
  bool started = false;  // the program could be started at all
  int exitCode = -1;     // -1: killed after the time limit, or no exit
  std::vector<std::string> log;
  std::string errors;  // standard error
};

// Texts that a clean run never logs: errors, missing game values and
// animations, missing resource bundles and instances not released at the
// end.
const std::vector<std::string>& ErrorLogTexts();

// The options of the one-player round with the front end off: windowed,
// without the logos and without sound.
const std::vector<std::string>& OnePlayerRoundArgs();
// Its length in frames (of 20 ms): 12 s, the wall come down and the round
// on.
constexpr int kOnePlayerRoundFrames = 600;

// The key=value lines of a round report (GRUBSHAVOC_ROUND_REPORT), the
// wall-clock ones (which differ from run to run) left out unless asked
// for; empty when the file cannot be read.
std::map<std::string, std::string> ReadRoundReport(const fs::path& path, bool withWall = false);

// A round report without the lines of the engine's own arenas
// ("arena.<name>." but the entities'), which the draw step uses too: what a
// drawn and an undrawn run of the same seed have in common.
std::map<std::string, std::string> WithoutEngineArenas(std::map<std::string, std::string> report);

// Copies the build's run folder to `to` (which must not exist) without what
// earlier runs left in it: the log, the class database, the save game (and
// the damaged ones kept), the mode index and the map file. False when the build's run folder is not
// there or cannot be copied.
bool CopyRunFolder(const fs::path& to);

// The settings of a headless run of `frames` frames at most: SDL's
// offscreen driver, OpenAL's null output, the virtual clock at 20 ms a
// frame, and (unless `capture` is empty) the last frame captured into that
// PNG file.
std::vector<std::string> HeadlessSettings(int frames, const fs::path& capture = {});

// Runs the program in `folder`. The environment is this process's own
// without any of the program's switches (nor the engine's debugger output
// switch that test hosts set for themselves), with the variables named in
// `unset` left out and the `extraEnv` settings ("NAME=value") replacing
// this process's values. Standard error goes to the file `errors`. A run
// still going after the time limit is killed (SIGKILL), and so is one whose
// log holds the text `killWhenLogged` (when not empty) as soon as it does.
RunResult RunProgram(const fs::path& folder, const std::vector<std::string>& args,
                     const std::vector<std::string>& extraEnv, const std::vector<std::string>& unset,
                     const fs::path& errors, int timeLimitSeconds = 420, const std::string& killWhenLogged = {});
// The same for another program of the build (Reelplay); its log is the
// folder's ZUV_log.txt too, empty when it writes none.
RunResult RunProgramAt(const std::string& program, const fs::path& folder, const std::vector<std::string>& args,
                       const std::vector<std::string>& extraEnv, const std::vector<std::string>& unset,
                       const fs::path& errors, int timeLimitSeconds = 420, const std::string& killWhenLogged = {});

}  // namespace e2e
