/*
 * Fixture methods and helpers that prepare the run folder copy and start the program in it. SetUp
 * makes a unique temporary folder and copies the run folder into m_run inside it; TearDown deletes
 * the whole folder. The setting builders stack: Headless gives the base, Checked adds
 * missing-value logging, and RunRound, RunMenus and PlayComputerRoundCapturing add their own
 * settings before calling Run. Input scripts and captures are written into m_dir beside the copy,
 * so FreshRunFolder wipes them too.
 */
#include "GrubsHavocRun.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "ComputerRound.h"

namespace e2e {

// Exactly one end line shows the log was closed; each error text is checked against every log line
// so that a failure prints the offending line.
void ExpectCleanRun(const RunResult& run) {
  EXPECT_EQ(CountStartingWith(run.log, "---------------- End log @ "), 1u);
  for (const std::string& text : ErrorLogTexts()) {
    for (const std::string& line : run.log) EXPECT_EQ(line.find(text), std::string::npos) << line;
  }
  for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
    EXPECT_EQ(run.errors.find(report), std::string::npos) << run.errors;
}

void GrubsHavocEndToEnd::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "grubshavoc-e2e-XXXXXX").string();
  // mkdtemp fills in the XXXXXX of the string's own buffer and creates the folder; on failure the
  // assert ends SetUp with m_dir still empty.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  m_dir = pattern;
  m_run = m_dir / "run";
  CopyRunFolder();
}

// Press(2000, "Right", 1000) gives "2000 key down Right\n3000 key up Right\n".
std::string Press(int at, const char* key, int ms) {
  return std::to_string(at) + " key down " + key + "\n" + std::to_string(at + ms) + " key up " + key + "\n";
}

void GrubsHavocEndToEnd::TearDown() {
  // m_dir is empty when SetUp failed before mkdtemp succeeded, so nothing is removed then.
  if (!m_dir.empty()) fs::remove_all(m_dir);
  m_dir.clear();
}

void GrubsHavocEndToEnd::CopyRunFolder() {
  // A fresh copy of the run folder, without what earlier runs left there.
  ASSERT_TRUE(e2e::CopyRunFolder(m_run)) << GRUBSHAVOC_RUN_FOLDER;
}

void GrubsHavocEndToEnd::FreshRunFolder() {
  // Removes every entry of m_dir, not only m_run, so captures, scripts and reports of earlier runs
  // go too.
  for (const fs::directory_entry& entry : fs::directory_iterator(m_dir)) fs::remove_all(entry.path());
  CopyRunFolder();
}

void GrubsHavocEndToEnd::Put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool GrubsHavocEndToEnd::ReplaceInModeFile(const std::string& file, const std::string& from, const std::string& to) {
  const fs::path mode = m_run / "demo" / "modes" / file;
  std::string script = ReadFile(mode);
  // An 8-bit script holds ASCII as it is; a UTF-16LE one (behind FF FE),
  // as the data build writes a script with letters beyond ASCII, each
  // character followed by a zero byte.
  const bool wide = script.compare(0, 2, "\xFF\xFE") == 0;
  const auto inFile = [wide](const std::string& ascii) {
    if (!wide) return ascii;
    std::string bytes;
    // Each ASCII character becomes two bytes in a wide script, e.g. "INTERVAL" becomes 16 bytes,
    // so find and replace work on the raw bytes.
    for (char c : ascii) bytes += {c, '\0'};
    return bytes;
  };
  const size_t at = script.find(inFile(from));
  if (at == std::string::npos) return false;
  // Only the first match is replaced; the file is then rewritten whole, keeping its byte-order
  // mark.
  script.replace(at, inFile(from).size(), inFile(to));
  Put(mode, script);
  return true;
}

RunResult GrubsHavocEndToEnd::Run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                                  const std::vector<std::string>& unset) {
  // A process that is not root already lacks the overrides, so setpriv is only needed under root.
  if (m_permissionsHold && geteuid() == 0) {
    // setpriv runs the program with the two overrides out of its bounding
    // set: root's program then has neither.
    std::vector<std::string> words = {"--bounding-set=-dac_override,-dac_read_search", "--", GRUBSHAVOC_PROGRAM};
    words.insert(words.end(), args.begin(), args.end());
    // setpriv is the program started, and the game's path and arguments follow its "--".
    RunResult result = RunProgramAt("/usr/bin/setpriv", m_run, words, extraEnv, unset, m_dir / "errors.txt");
    EXPECT_TRUE(result.started) << "/usr/bin/setpriv";
    return result;
  }
  RunResult result = RunProgram(m_run, args, extraEnv, unset, m_dir / "errors.txt");
  EXPECT_TRUE(result.started) << GRUBSHAVOC_PROGRAM;
  return result;
}

std::vector<std::string> GrubsHavocEndToEnd::Headless(int frames, bool capture) const {
  return HeadlessSettings(frames, capture ? CapturePath() : fs::path());
}

std::vector<std::string> GrubsHavocEndToEnd::Checked(int frames) const {
  std::vector<std::string> env = Headless(frames, false);
  env.push_back("GRUBSHAVOC_LOG_MISSING_VALUES=1");
  return env;
}

RunResult GrubsHavocEndToEnd::RunRound(int frames, const char* input) {
  std::vector<std::string> env = Checked(frames);
  env.push_back("GRUBSHAVOC_NO_DRAW=1");
  // With 600 frames this is "GRUBSHAVOC_CAPTURE_AT=600:<m_dir>/frame.png", so only the last pass
  // is drawn.
  env.push_back("GRUBSHAVOC_CAPTURE_AT=" + std::to_string(frames) + ":" + CapturePath().string());
  if (input) env.push_back(InputScript(input));
  return Run(OnePlayerRoundArgs(), env);
}

RunResult GrubsHavocEndToEnd::RunFresh(const RunVariant& variant, std::vector<std::string> env) {
  FreshRunFolder();
  if (variant.input) env.push_back(InputScript(variant.input));
  RunResult run = Run(variant.args, env);
  EXPECT_EQ(run.exitCode, variant.exitCode) << run.errors;
  for (const std::string& line : variant.lines) EXPECT_GE(CountStartingWith(run.log, line), 1u) << line;
  return run;
}

std::string GrubsHavocEndToEnd::InputScript(const std::string& script) {
  // The path is fixed, so a later call overwrites the earlier script.
  const fs::path path = m_dir / "input.txt";
  Put(path, script);
  return "GRUBSHAVOC_INPUT=" + path.string();
}

std::string GrubsHavocEndToEnd::CaptureAt(const std::string& stem, const std::vector<int>& passes) const {
  std::string setting = "GRUBSHAVOC_CAPTURE_AT=";
  for (size_t i = 0; i < passes.size(); ++i)
    setting += (i ? "," : "") + std::to_string(passes[i]) + ":" + CapturedAt(stem, passes[i]).string();
  return setting;
}

void GrubsHavocEndToEnd::PlayComputerRoundCapturing(uint32_t seed, const std::string& stem,
                                                    const std::vector<int>& passes) {
  // The empty check guards passes.back(), whose value is the run's frame limit.
  ASSERT_FALSE(passes.empty());
  ASSERT_TRUE(WriteComputerRoundSettings(m_run));
  std::vector<std::string> env = ComputerRoundSwitches(passes.back(), seed, m_dir / "report.txt", false);
  env.push_back(CaptureAt(stem, passes));
  const RunResult run = Run(OnePlayerRoundArgs(), env);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
}

RunResult GrubsHavocEndToEnd::RunMenus(const std::string& keys, int frames,
                                       const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env = Checked(frames);
  env.push_back("GRUBSHAVOC_NO_DRAW=1");
  env.push_back("LANG=en_GB.UTF-8");
  // A setting given replaces the headless one of its name (the program
  // reads the first of two).
  const auto name = [](const std::string& setting) { return setting.substr(0, setting.find('=')); };
  // Giving "LANG=de_DE.UTF-8" removes "LANG=en_GB.UTF-8" first, since the program would read the
  // first of the two.
  for (const std::string& setting : extraEnv)
    std::erase_if(env, [&](const std::string& own) { return name(own) == name(setting); });
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  env.push_back(InputScript(keys));
  // LC_ALL and LC_MESSAGES are left out because either would override LANG.
  return Run({"/WIN", "/NOLOGO", "/NOSOUND"}, env, {"LC_ALL", "LC_MESSAGES"});
}

}  // namespace e2e
