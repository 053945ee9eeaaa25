// What a person meets when something is wrong, with the real program: a
// game killed mid-run keeps its log, a folder without the game's files
// names what is missing (every missing bundle among it), a bad option value
// keeps its default, a bad row of the tuning text is named by file and
// line, a missing bundle is reported once instead of every frame, a bundle
// too big for the arenas is read and named once, and what lets the game
// play on (a bundle of play missing, an unwritable save game,
// a game mode not found, a tuning text over 16 MB) is named on standard
// error once while the round goes on; so are a damaged save game, kept
// beside it, a save game that cannot be read or kept aside, left as it is,
// a language out of range in the save game, a machine without a sound
// device, and a log that cannot be written; a start-up bundle that names one
// container more often than it can count stops the start with its line.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "GameFileBytes.h"
#include "GrubsHavocCapture.h"
#include "GrubsHavocRun.h"
#include "IZObjectStream.h"
#include "PngRead.h"
#include "XvfbServer.h"
#include "ZGraphSet.h"
#include "ZNode.h"
#include "ZShape.h"
#include "ZuvArchiveFormat.h"
#include "ZuvLittleEndian.h"
#include "ZuvPtr.h"
#include "tasks/GameDataStore.h"

namespace e2e {
namespace {

using GrubsHavocFailures = GrubsHavocEndToEnd;
// Failures met as a person meets them, on a display of the test's own with
// nothing forced (skipped where Xvfb cannot start).
using GrubsHavocFailuresOnADisplay = OnARealDisplay;

// The lines of a text (standard error).
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Killed with SIGKILL while it runs (as soon as its log shows the front
// end's first screen), the game leaves every line it logged up to then.
TEST_F(GrubsHavocFailures, AKilledGameKeepsItsLog) {
  const std::string screen = "Front End Task : building screen 15096";
  const RunResult run = RunProgram(m_run, {"/WIN", "/NOLOGO", "/NOSOUND"}, Headless(1000000, false), {},
                                   m_dir / "errors.txt", 120, screen);
  EXPECT_EQ(run.exitCode, -1) << "killed";
  for (const char* line : {"Command line options:", "Grubs Havoc : Build 1.08 (PC Demo)", "Loading Section : 2",
                           "Loading Section : 1"})
    EXPECT_TRUE(Has(run.log, line)) << line;
  EXPECT_EQ(CountStartingWith(run.log, screen), 1u);
  EXPECT_EQ(CountStartingWith(run.log, "---------------- End log @ "), 0u);
}

// Started in an empty folder, the game ends with exit code 1 and names each
// thing it needs and where it looked for it.
TEST_F(GrubsHavocFailures, AnEmptyFolderNamesWhatIsMissing) {
  const fs::path empty = m_dir / "empty";
  fs::create_directories(empty);
  const RunResult run = RunProgram(empty, {"/WIN", "/NOSOUND"}, Headless(10, false), {}, m_dir / "errors.txt", 120);
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  const std::string where = fs::canonical(empty).string();
  for (const std::string& line :
       {"GrubsHavoc: cannot start in " + where + ": what it needs is missing:",
        "  the plug-in folder ZUV/bin (looked for " + where + "/ZUV/bin)",
        "  the class database ZUV/ZuvClsDb.dat, which is built from the plug-in folder (looked for " + where +
            "/ZUV/ZuvClsDb.dat)",
        "  the game's data folder demo (looked for " + where + "/demo)"})
    EXPECT_NE(run.errors.find(line + "\n"), std::string::npos) << line << "\n" << run.errors;
  EXPECT_EQ(run.errors.find("is a display available"), std::string::npos) << run.errors;
  // The run folder with its data but without the start-up bundle: the same,
  // and every other bundle missing is named with it.
  fs::remove(m_run / "demo" / "bundles" / "Bundle02.zuv");
  fs::remove(m_run / "demo" / "bundles" / "Bundle09.zuv");
  const RunResult withoutBundle = Run({"/WIN", "/NOSOUND"}, Headless(10, false));
  EXPECT_EQ(withoutBundle.exitCode, 1) << withoutBundle.errors;
  const std::string bundles = fs::canonical(m_run).string() + "/demo/bundles/";
  for (const std::string& line :
       {"  the start-up bundle demo/bundles/Bundle02.zuv (looked for " + bundles + "Bundle02.zuv)\n",
        "  the bundle demo/bundles/Bundle09.zuv, loaded during play (looked for " + bundles + "Bundle09.zuv)\n"})
    EXPECT_NE(withoutBundle.errors.find(line), std::string::npos) << line << withoutBundle.errors;
}

// "/W abc" is no width: the window keeps 800 pixels and the person reads why.
TEST_F(GrubsHavocFailures, AWidthThatIsNoNumberKeepsTheDefault) {
  const RunResult run = Run({"/WIN", "/W", "abc", "/NOSOUND"}, Headless(5));
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_NE(run.errors.find("GrubsHavoc: /W abc: not a width from 160 to 16384; the width stays 800.\n"),
            std::string::npos)
      << run.errors;
  EXPECT_TRUE(Has(run.log, "***Error   : Bad value for command line option /W : 'abc' is not a width from 160 to "
                           "16384 - the width stays 800"));
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(ReadPng(CapturePath().string(), &pixels, &width, &height));
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
}

// A row of the tuning text that cannot be read is named with the file and
// its line; the rows after it are read and converted all the same.
TEST_F(GrubsHavocFailures, ABadTuningRowIsNamedByFileAndLine) {
  const fs::path tweak = m_run / "tweakme.txt";
  const std::string text = ReadFile(tweak);
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(text.back(), '\n');
  const long line = std::count(text.begin(), text.end(), '\n') + 1;
  std::ofstream(tweak, std::ios::app) << "8000901\tBroken\tINT32\tfive\n8000902\tAfterIt\tINT32\t42\n";
  const RunResult run = Run({"/WIN", "/NOLOGO", "/NOSOUND"}, Headless(5, false));
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_TRUE(Has(run.log, "*** tweakme.txt line " + std::to_string(line) +
                               ": the INT32 value 'five' is not a whole number - the row is skipped"));
  GameDataStore tuning;
  ASSERT_TRUE(tuning.Load((m_run / "demo" / "data" / "tweak.dat").c_str(), false));
  int value = 0;
  EXPECT_FALSE(tuning.GetInt(8000901, &value));
  EXPECT_TRUE(tuning.GetInt(8000902, &value));
  EXPECT_EQ(value, 42);
}

// Without the front end's bundle the game plays on through its menus and
// says once that the bundle could not be read, not on every frame.
TEST_F(GrubsHavocFailures, AMissingBundleIsReportedOnce) {
  fs::remove(m_run / "demo" / "bundles" / "Bundle03.zuv");
  const RunResult run = Run({"/WIN", "/NOLOGO", "/NOSOUND"}, Headless(300, false));
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  EXPECT_EQ(CountStartingWith(run.log, "Failed to load resource section bundle: 3"), 1u);
  // The line that names it (on standard error too) and the engine's failed
  // open, once.
  EXPECT_EQ(CountContaining(run.log, "GrubsHavoc: the bundle demo/bundles/Bundle03.zuv is missing"), 1u);
  EXPECT_EQ(CountContaining(SplitLines(run.errors), "Bundle03.zuv"), 1u) << run.errors;
  EXPECT_LE(CountContaining(run.log, "Bundle03.zuv"), 3u);
  EXPECT_LE(CountStartingWith(run.log, "Loading section on demand : 3"), 1u);
  // Each resource that cannot be made says so once.
  std::vector<std::string> instances;
  for (const std::string& l : run.log)
    if (l.rfind("*** Unable to create instance", 0) == 0) instances.push_back(l);
  std::vector<std::string> distinct = instances;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  EXPECT_EQ(instances.size(), distinct.size());
  EXPECT_LT(run.log.size(), 2000u);
}

// The object archive with `count` texts of `length` characters each ('a',
// 'b', ...) added at the end of its string table, held by nothing: the
// same objects with more text than the string arena holds. Empty when the
// bytes are not laid out as an archive.
std::string WithLongTexts(const std::string& archive, uint32_t count, uint32_t length) {
  namespace fmt = zuv_archive;
  const auto* bytes = reinterpret_cast<const uint8_t*>(archive.data());
  auto u32 = [&](size_t at) { return at + 4 <= archive.size() ? ZuvLoadLE<uint32_t>(bytes + at) : 0u; };
  const size_t schema = fmt::kHeaderSize + size_t{fmt::kTypeEntrySize} * u32(fmt::kHeaderTypeCount);
  const size_t strings = schema + fmt::kSchemaSize + u32(schema + fmt::kSchemaLength);
  if (strings + fmt::kStringsHeadSize > archive.size() || archive.compare(strings, 4, "STRS") != 0) return {};
  const uint32_t held = u32(strings + 4), size = u32(strings + 8);
  const size_t offsetsEnd = strings + fmt::kStringsHeadSize + size_t{4} * held;
  if (offsetsEnd + size > archive.size()) return {};
  std::string head(12, '\0'), offsets, texts;
  auto put = [](std::string& out, size_t at, uint32_t value) {
    ZuvStoreLE(reinterpret_cast<uint8_t*>(out.data()) + at, value);
  };
  head.replace(0, 4, "STRS");
  put(head, 4, held + count);
  put(head, 8, size + count * (length + 1));
  for (uint32_t i = 0; i < count; ++i) {
    offsets.append(4, '\0');
    put(offsets, offsets.size() - 4, size + i * (length + 1));
    texts.append(length, static_cast<char>('a' + i % 26)).push_back('\0');
  }
  return archive.substr(0, strings) + head + archive.substr(strings + 12, offsetsEnd - strings - 12) + offsets +
         archive.substr(offsetsEnd, size) + texts + archive.substr(offsetsEnd + size);
}

// A section bundle whose texts the string arena (512,000 bytes) cannot
// hold, the game's own Bundle04 with 600,000 bytes of texts added: the
// round reads it once, when the section is first asked for, names it once
// on standard error, and plays on without it: the boat comes onto the sea.
// (It was read again at every request, over a hundred times in a frame.)
TEST_F(GrubsHavocFailures, ABundleTooBigForTheArenasIsReadOnceAndNamedOnceAndTheRoundPlays) {
  const fs::path bundle = m_run / "demo" / "bundles" / "Bundle04.zuv";
  const std::string big = WithLongTexts(ReadFile(bundle), 10, 60000);
  ASSERT_FALSE(big.empty()) << "not an archive: " << bundle;
  Put(bundle, big);
  std::vector<std::string> env = Headless(300, false);
  env.push_back("GRUBSHAVOC_NO_DRAW=1");
  env.push_back(CaptureAt("round", {100, 300}));
  const RunResult run = Run(OnePlayerRoundArgs(), env);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
    EXPECT_EQ(run.errors.find(report), std::string::npos) << run.errors;

  const std::string line = "GrubsHavoc: the bundle demo/bundles/Bundle04.zuv does not fit in the game's memory (read "
                           "from " + fs::canonical(bundle).string() + "); the game goes on without what it holds.";
  const std::vector<std::string> errors = SplitLines(run.errors);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), line), 1) << run.errors;
  EXPECT_EQ(CountContaining(errors, "Bundle04"), 1u) << run.errors;
  // Read once: one request loads the section, the reader refuses its texts
  // once and names the file once; the line above is the log's other one.
  EXPECT_EQ(CountStartingWith(run.log, "Loading section on demand : 4"), 1u);
  EXPECT_EQ(CountContaining(run.log, "refused: the 'ZString' arena is full"), 1u);
  EXPECT_EQ(CountContaining(run.log, "Bundle04.zuv"), 2u);
  EXPECT_EQ(CountContaining(run.log, line), 1u);

  // The round plays: the sea from the start, the boat on it later.
  const Area seaLine{0, 380, 800, 470};
  Capture early, later;
  ASSERT_TRUE(early.Load(CapturedAt("round", 100)));
  ASSERT_TRUE(later.Load(CapturedAt("round", 300)));
  for (const Capture* capture : {&early, &later}) EXPECT_TRUE(capture->Near(400, 500, kWaterBody, 8));
  EXPECT_LT(early.Count(seaLine, kCharacterColour), 6u);
  EXPECT_GE(later.Count(seaLine, kCharacterColour), 6u);
}

// The archive at `path` with a model added to its root set: a group > bone >
// skin shape listing that bone `names` times among its bones (written
// naming it once, the bytes then edited: its bones, a count and the bone's
// index, stand right before its flags, which are marked). Empty when the
// archive cannot be read or rewritten.
std::string WithASkinNamingItsBone(const fs::path& path, uint32_t names) {
  IZTypedObject* loaded = nullptr;
  if (FAILED(ZuvLoadObject(path.c_str(), &loaded)) || !loaded) return {};
  ZuvPtr<IZTypedObject> root;
  root.Attach(loaded);
  ZuvPtr<IZGraphSet> set;
  if (FAILED(root->QueryInterface(IID_IZGraphSet, reinterpret_cast<void**>(&set))) || !set) return {};
  constexpr uint32_t kMark = 0x5EADF1A9;
  ZuvPtr<ZGroup> model = ZuvCreateContainer<ZGroup>();
  ZuvPtr<ZBone> bone = ZuvCreateContainer<ZBone>();
  ZuvPtr<ZSkinShape> skin = ZuvCreateContainer<ZSkinShape>();
  skin->SetFlags(kMark);
  model->m_Children.Append(bone);
  bone->m_Children.Append(skin);
  skin->m_Bones.Append(bone);
  const ZString name("a skin under its bone");
  set->Add(&kGraphSetKindGeometryGraph, model, &name);
  const fs::path written = path.string() + ".written";
  const HRESULT saved = ZuvSaveObject(written.c_str(), root);
  skin->m_Bones.Clear();
  if (FAILED(saved)) return {};
  std::string bytes = ReadFile(written);
  fs::remove(written);
  const size_t flags = bytes.find(std::string("\xA9\xF1\xAD\x5E", 4));
  if (flags == std::string::npos || flags < 2 || bytes[flags - 2] != 1 ||
      static_cast<uint8_t>(bytes[flags - 1]) >= 0x80)
    return {};
  std::string bones;  // the count, seven bits a byte from the lowest, then the names
  uint32_t count = names;
  for (; count >= 0x80; count >>= 7) bones.push_back(static_cast<char>(count | 0x80));
  bones.push_back(static_cast<char>(count));
  bones.append(names, bytes[flags - 1]);
  return bytes.replace(flags - 2, 2, bones);
}

// A start-up bundle that names one container more often than its 16-bit
// count of holders can take (the game's own Bundle01 with a skin listing
// its bone 90,000 times) stops the start with the start-up failure's line on
// standard error and one "Damaged archive" line in the log (the process
// ended at once, exit 231, with the count's overflow in the log alone); the
// same bundle with the bone listed once starts, and its model goes at the
// end with everything else.
TEST_F(GrubsHavocFailures, AStartUpBundleNamingOneContainer90000TimesStopsTheStartWithItsLine) {
  const fs::path bundle = m_run / "demo" / "bundles" / "Bundle01.zuv";
  const fs::path original = m_dir / "Bundle01.zuv";
  fs::copy_file(bundle, original);
  for (const uint32_t names : {1u, 90000u}) {
    SCOPED_TRACE(std::to_string(names) + " names");
    const std::string bytes = WithASkinNamingItsBone(original, names);
    ASSERT_FALSE(bytes.empty()) << "not an archive of a set: " << original;
    Put(bundle, bytes);
    const RunResult run = Run({"/WIN", "/NOSOUND"}, Headless(30, false));
    EXPECT_EQ(CountContaining(run.log, "Container reference count overflow"), 0u);
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
      EXPECT_EQ(run.errors.find(report), std::string::npos) << run.errors;
    if (names == 1) {
      EXPECT_EQ(run.exitCode, 3) << run.errors;
      EXPECT_EQ(CountContaining(run.log, "Damaged archive"), 0u);
      continue;
    }
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    std::vector<std::string> said;
    for (const std::string& line : SplitLines(run.errors))
      if (line.rfind("GrubsHavoc:", 0) == 0) said.push_back(line);
    EXPECT_EQ(said, (std::vector<std::string>{"GrubsHavoc: the game's start-up data (demo/bundles) could not be "
                                              "loaded. The log ZUV_log.txt has the details."}))
        << run.errors;
    EXPECT_EQ(CountContaining(run.log, "(ZBone) is named more than 65533 times"), 1u);
    EXPECT_EQ(CountContaining(run.log, "Damaged archive"), 1u);
  }
}

// What lets the game play on is named on standard error once, with what a
// person needs to put it right, and the game plays on; one run of the round
// without its front end meets four such things: the bundle of the sea's
// blocks missing, the save game unwritable (a read-only data folder, the
// program run without root's override of file permissions; the converted
// tables cannot be written there either), the game mode "Default" gone
// with its file, and a tuning text of more than 16 MB whose last row sets
// the player's character to the goat.
TEST_F(GrubsHavocFailures, WhatLetsTheGamePlayOnIsNamedOnStandardErrorOnce) {
  const fs::path data = m_run / "demo" / "data";
  fs::remove(m_run / "demo" / "bundles" / "Bundle09.zuv");
  m_permissionsHold = true;
  fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
  fs::remove(m_run / "demo" / "modes" / "default.txt");
  {
    std::ofstream tweak(m_run / "tweakme.txt", std::ios::app);
    const std::string padding = "8000900\tPadding\tINT32\t0\n";
    for (size_t written = 0; written <= (16u << 20); written += padding.size()) tweak << padding;
    tweak << "5000021\tPlayer0Character\tINT32\t1208\n";
  }
  ASSERT_GT(fs::file_size(m_run / "tweakme.txt"), 16u << 20);
  // The round asks for its sections and its mode in its first two frames;
  // nothing is drawn.
  std::vector<std::string> env = Headless(10, false);
  env.push_back("GRUBSHAVOC_NO_DRAW=1");
  const RunResult run = Run(OnePlayerRoundArgs(), env);
  // Writable again, so that the folder can be emptied.
  fs::permissions(data, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  const std::string where = fs::canonical(m_run).string();
  const std::vector<std::string> lines = {
      "GrubsHavoc: the bundle demo/bundles/Bundle09.zuv is missing (looked for " + where +
          "/demo/bundles/Bundle09.zuv); the game goes on without what it holds.",
      "GrubsHavoc: the save game cannot be written to " + where +
          "/demo/data/GameSave.dat; the game's settings and progress are not kept.",
      "GrubsHavoc: the game mode \"Default\" was not found; playing \"Countdown\" instead."};
  const std::vector<std::string> errors = SplitLines(run.errors);
  for (const std::string& line : lines)
    EXPECT_EQ(std::count(errors.begin(), errors.end(), line), 1) << line << "\n" << run.errors;
  // The log has the same lines (the mode's are its own, below).
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(CountContaining(run.log, lines[i]), 1u) << lines[i];
  EXPECT_EQ(CountContaining(errors, "Bundle09"), 1u) << run.errors;
  // The round went on: its blocks' section was asked for, the other mode
  // runs, and the player is the goat of the tuning text's last row.
  EXPECT_EQ(CountStartingWith(run.log, "Failed to load resource section bundle: 9"), 1u);
  EXPECT_GE(CountStartingWith(run.log, "Gamemode not found: Default"), 1u);
  EXPECT_GE(CountStartingWith(run.log, "Playing the first game mode instead: Countdown"), 1u);
  EXPECT_GE(CountStartingWith(run.log, "Loading Section : 13"), 1u);
  EXPECT_EQ(CountStartingWith(run.log, "Loading Section : 12"), 0u);
}

// The log cannot be written where the game runs: standard error says so in
// one sentence of the game's own, naming the folder and how to see the log
// instead, and never shows the engine's raw line; the round plays all the
// same, and with ZWIN_DEBUG_OUTPUT=1 the log's lines (the failed open among
// them) show on standard error. Two ways a person meets it: a read-only run
// folder (the program runs without root's override of file permissions)
// and a folder named ZUV_log.txt in the log's place.
TEST_F(GrubsHavocFailures, ALogThatCannotBeWrittenIsToldInASentenceAndTheRoundPlays) {
  struct Case {
    const char* what;
    bool readOnly;
  };
  for (const Case& c : {Case{"a read-only run folder", true}, Case{"a folder in the log's place", false}}) {
    SCOPED_TRACE(c.what);
    FreshRunFolder();
    const fs::path log = m_run / "ZUV_log.txt";
    if (c.readOnly) {
      m_permissionsHold = true;
      fs::permissions(m_run, fs::perms::owner_read | fs::perms::owner_exec);
    } else {
      fs::create_directories(log);
    }
    const std::string sentence = "GrubsHavoc: the log ZUV_log.txt cannot be written in " +
                                 fs::canonical(m_run).string() +
                                 "; this run keeps no log file (ZWIN_DEBUG_OUTPUT=1 shows its lines on standard "
                                 "error).";
    for (const bool debugOutput : {false, true}) {
      SCOPED_TRACE(debugOutput ? "with the debugger output" : "as it is");
      std::vector<std::string> env = Headless(100, false);
      env.push_back("GRUBSHAVOC_NO_DRAW=1");
      env.push_back("GRUBSHAVOC_CAPTURE_AT=100:" + CapturePath().string());
      if (debugOutput) env.push_back("ZWIN_DEBUG_OUTPUT=1");
      const RunResult run = Run(OnePlayerRoundArgs(), env);
      EXPECT_EQ(run.exitCode, 3) << run.errors;
      const std::vector<std::string> errors = SplitLines(run.errors);
      EXPECT_EQ(std::count(errors.begin(), errors.end(), sentence), 1) << run.errors;
      EXPECT_FALSE(fs::is_regular_file(log)) << "no log written";
      for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        EXPECT_EQ(run.errors.find(report), std::string::npos) << run.errors;
      // The round: the sea below the boats.
      Capture capture;
      ASSERT_TRUE(capture.Load(CapturePath()));
      EXPECT_TRUE(capture.Near(400, 500, kWaterBody, 8));
      // The engine's line is the log's own: on standard error only with the
      // log's other lines.
      const bool raw = run.errors.find("Unable to open file! (ZUV_log.txt)") != std::string::npos;
      EXPECT_EQ(raw, debugOutput) << run.errors;
      EXPECT_EQ(CountContaining(errors, "Loading Section : 1") > 0, debugOutput) << run.errors;
    }
    m_permissionsHold = false;
    fs::permissions(m_run, fs::perms::owner_all, fs::perm_options::add);
  }
}

// Where the language list writes the name of the language over its flag,
// and the name's colour.
constexpr Area kLanguageName{250, 165, 550, 215};
constexpr Rgba kLanguageNameColour{255, 255, 255};

// The bytes of a whole save game: the language and a music level of 3.
std::string WholeSaveGame(const fs::path& save, int32_t language) {
  GameDataStore store;
  const int32_t music = 3;
  store.SetValue(GameDataStore::kKindInt, 99, true, &language);
  store.SetValue(GameDataStore::kKindInt, 8000010, true, &music);
  EXPECT_TRUE(store.SavePersistent(save.c_str()));
  return ReadFile(save);
}

// The names of the save game's files in the folder, sorted.
std::vector<std::string> SaveGameFiles(const fs::path& data) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(data))
    if (entry.path().filename().string().rfind("GameSave", 0) == 0) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A damaged save game (bits flipped, cut short, a byte too many) is kept
// beside it as GameSave.dat.damaged before the defaults are written over
// it, the copies kept before moved on to .damaged.1 and .damaged.2, and
// standard error says so in one line; the game starts afresh on the
// language list. An empty save game (what a power loss after a write could
// leave) holds nothing to keep: it pushes out no copy, and the first
// damaged bytes are still there after it. A save game whose texts do not
// fit the text arena is such a damaged one.
TEST_F(GrubsHavocFailuresOnADisplay, ADamagedSaveGameIsKeptBesideItAndNamed) {
  const fs::path data = m_run / "demo" / "data";
  const fs::path save = data / "GameSave.dat";
  const fs::path kept = data / "GameSave.dat.damaged";
  const std::string whole = WholeSaveGame(save, 1);
  ASSERT_GT(whole.size(), 28u);
  std::string flipped = whole;
  flipped[3] = static_cast<char>(flipped[3] ^ 0x80);  // the first count's sign bit
  const std::string shortened = whole.substr(0, whole.size() - 3);
  const std::string longer = whole + "x";
  // Eight texts of 65,534 bytes under ids the game does not use: more than
  // the text arena holds (it ended the game at every start).
  std::string unheld;
  for (int32_t count : {0, 0, 8, 0, 0, 0, 0}) AppendInt32LE(unheld, count);
  for (int32_t id = 90000000; id < 90000008; ++id) {
    AppendInt32LE(unheld, id);
    AppendInt32LE(unheld, 65534);
    unheld.append(65534, static_cast<char>('a' + id % 26));
  }
  const std::string where = fs::canonical(data).string() + "/GameSave.dat.damaged";
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> copies;  // .damaged, .damaged.1, .damaged.2 after the start
  } cases[] = {
      {"bits flipped", flipped, {flipped}},
      {"cut short", shortened, {shortened, flipped}},
      {"empty", "", {shortened, flipped}},
      {"a byte too many", longer, {longer, shortened, flipped}},
      {"texts the text arena cannot hold", unheld, {unheld, longer, shortened}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put(save, c.bytes);
    const RunResult run = RunAsAPerson({"/WIN", "/NOLOGO", "/NOSOUND"}, PersonsSettings(10, false));
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    // Afresh: the language list of a first start, not the title.
    EXPECT_EQ(CountStartingWith(run.log, "Front End Task : building screen 15096"), 1u);
    EXPECT_EQ(CountStartingWith(run.log, "Front End Task : building screen 15005"), 0u);
    EXPECT_TRUE(Has(run.log, "***Error   : Game data file is damaged and was not loaded : demo\\data\\GameSave.dat"));
    const std::string line =
        c.bytes.empty() ? "GrubsHavoc: the save game demo/data/GameSave.dat is empty; the game starts afresh."
                        : "GrubsHavoc: the save game demo/data/GameSave.dat is damaged; it was kept as " + where +
                              "; the game starts afresh.";
    const std::vector<std::string> errors = SplitLines(run.errors);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), line), 1) << line << "\n" << run.errors;
    EXPECT_EQ(CountContaining(errors, "GameSave"), 1u) << run.errors;
    EXPECT_EQ(CountContaining(run.log, line), 1u);
    // The copies hold the damaged bytes, the newest first.
    std::vector<std::string> names = {"GameSave.dat"};
    for (size_t n = 0; n < c.copies.size(); ++n) {
      const fs::path copy = n == 0 ? kept : fs::path(kept.string() + "." + std::to_string(n));
      names.push_back(copy.filename());
      ASSERT_TRUE(fs::is_regular_file(copy)) << copy;
      EXPECT_EQ(ReadFile(copy), c.copies[n]) << copy;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(SaveGameFiles(data), names);
    // The defaults were written in its place: a save game that loads.
    GameDataStore defaults;
    int language = 0;
    EXPECT_TRUE(defaults.Load(save.c_str(), true));
    EXPECT_TRUE(defaults.GetInt(99, &language));
  }
}

// A save game that is there but cannot be read (no permission: copied
// from another account), or that is damaged and cannot be kept aside (a
// folder where its copy goes), keeps its bytes: the game names it and why
// on standard error, starts afresh on the language list and plays on with
// what it saves kept in memory; choosing a language (which saves) writes
// nothing over it either.
TEST_F(GrubsHavocFailuresOnADisplay, ASaveGameThatCannotBeReadOrKeptAsideKeepsItsBytes) {
  const fs::path data = m_run / "demo" / "data";
  const fs::path save = data / "GameSave.dat";
  const fs::path kept = data / "GameSave.dat.damaged";
  const struct {
    const char* what;
    bool locked;
    std::string line;
  } cases[] = {
      {"no permission to read it", true, "cannot be read (Permission denied)"},
      {"damaged, a folder where its copy goes", false,
       "is damaged and could not be kept as " + fs::canonical(data).string() +
           "/GameSave.dat.damaged (Is a directory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreshRunFolder();
    std::string bytes = WholeSaveGame(save, 2);
    if (!c.locked) {
      bytes[3] = static_cast<char>(bytes[3] ^ 0x80);
      Put(save, bytes);
      fs::create_directories(kept / "inside");
    }
    // The language list, then Return on it: the language chosen is saved.
    std::vector<std::string> env = PersonsSettings(250, false);
    env.push_back(InputScript(Press(2000, "Return")));
    const std::vector<std::string> args = {"/WIN", "/NOLOGO", "/NOSOUND"};
    // Root passes file permissions: the game runs without that right, as
    // any other account does.
    m_permissionsHold = c.locked;
    if (c.locked) fs::permissions(save, fs::perms::none);
    const RunResult run = RunAsAPerson(args, env);
    m_permissionsHold = false;
    if (c.locked) fs::permissions(save, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    const std::string line = "GrubsHavoc: the save game demo/data/GameSave.dat " + c.line +
                             "; it is left as it is, and the game starts afresh with its settings and progress "
                             "kept in memory for this run.";
    const std::vector<std::string> errors = SplitLines(run.errors);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), line), 1) << line << "\n" << run.errors;
    EXPECT_EQ(CountContaining(errors, "GameSave"), 1u) << run.errors;
    EXPECT_EQ(CountContaining(run.log, line), 1u);
    // Afresh on the language list, and on to the title with the language
    // chosen.
    EXPECT_EQ(CountStartingWith(run.log, "Front End Task : building screen 15096"), 1u);
    EXPECT_EQ(CountStartingWith(run.log, "Front End Task : building screen 15005"), 1u);
    // Nothing was written over it, nor beside it.
    EXPECT_EQ(ReadFile(save), bytes);
    std::vector<std::string> names = {"GameSave.dat"};
    if (!c.locked) names.push_back("GameSave.dat.damaged");
    EXPECT_EQ(SaveGameFiles(data), names);
    if (!c.locked) {
      EXPECT_TRUE(fs::is_directory(kept / "inside"));
    }
  }
}

// A language the text table does not have (48, as a flipped bit can leave
// it, or -1) is taken as absent: the game starts as a first start does, on
// the language list with its names and flags, in the locale's language,
// says so once on standard error, and the title after it has its texts;
// the save game afterwards holds a language of the table, and the other
// saved values (the music level) as they were.
TEST_F(GrubsHavocFailures, ALanguageTheTableDoesNotHaveShowsTheLanguageListWithItsTexts) {
  for (const int32_t language : {48, -1}) {
    SCOPED_TRACE(language);
    FreshRunFolder();
    const fs::path save = m_run / "demo" / "data" / "GameSave.dat";
    WholeSaveGame(save, language);
    const RunResult run = RunMenus(Press(2000, "Return"), 240, {CaptureAt("menus", {90, 240})});
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    ExpectCleanRun(run);
    const std::string line = "GrubsHavoc: the save game demo/data/GameSave.dat holds a value that the game does "
                             "not have (language = " + std::to_string(language) +
                             "); the game uses its default and starts on the language list.";
    const std::vector<std::string> errors = SplitLines(run.errors);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), line), 1) << line << "\n" << run.errors;
    EXPECT_EQ(CountContaining(errors, "GameSave"), 1u) << run.errors;
    std::vector<std::string> screens;
    for (const std::string& logged : run.log)
      if (logged.rfind("Front End Task : building screen ", 0) == 0) screens.push_back(logged.substr(33));
    EXPECT_EQ(screens, (std::vector<std::string>{"15096", "15005"}));

    Capture list, title;
    ASSERT_TRUE(list.Load(CapturedAt("menus", 90)));
    ASSERT_TRUE(title.Load(CapturedAt("menus", 240)));
    const Area whole{0, 0, 800, 600};
    // The English flag of the locale's language, and its name.
    EXPECT_GE(list.CountNear(whole, Rgba(20, 40, 120), 8), 2000u) << "the flag's blue";
    EXPECT_GE(list.CountNear(whole, Rgba(200, 20, 40), 8), 1000u) << "the flag's red";
    EXPECT_GE(list.CountNear(kLanguageName, kLanguageNameColour, 8), 300u) << "the language's name";
    // The title's DEMO VERSION.
    EXPECT_GE(title.CountNear(Area{300, 560, 500, 595}, Rgba(171, 216, 255), 8), 200u) << "DEMO VERSION";

    GameDataStore after;
    int32_t saved = 0, music = 0;
    ASSERT_TRUE(after.Load(save.c_str(), true));
    EXPECT_TRUE(after.GetInt(99, &saved));
    EXPECT_EQ(saved, 1) << "English, of the locale";
    EXPECT_TRUE(after.GetInt(8000010, &music));
    EXPECT_EQ(music, 3);
  }
}

// Without a sound device (OpenAL given no back end to open) the game says
// so in one line and plays on; with /NOSOUND, or with a device that opens
// (OpenAL's null output), it says nothing of it.
TEST_F(GrubsHavocFailuresOnADisplay, WithoutASoundDeviceTheGameSaysItPlaysWithoutSound) {
  const std::string line = "GrubsHavoc: no sound device could be opened; the game plays without sound.";
  const struct {
    const char* what;
    bool device;
    bool noSound;
  } cases[] = {{"no device, sound asked for", false, false},
               {"no device, /NOSOUND", false, true},
               {"a device that opens", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreshRunFolder();
    std::vector<std::string> env = PersonsSettings(10, false);
    if (!c.device)
      std::replace(env.begin(), env.end(), std::string("ALSOFT_DRIVERS=null"), std::string("ALSOFT_DRIVERS=none"));
    std::vector<std::string> args = {"/WIN", "/NOLOGO"};
    if (c.noSound) args.push_back("/NOSOUND");
    const RunResult run = RunAsAPerson(args, env);
    // It plays on into the front end: the language list of a first start.
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    EXPECT_EQ(CountStartingWith(run.log, "Front End Task : building screen 15096"), 1u);
    const bool told = !c.device && !c.noSound;
    const std::vector<std::string> errors = SplitLines(run.errors);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), line), told ? 1 : 0) << run.errors;
    EXPECT_EQ(CountContaining(run.log, line), told ? 1u : 0u);
    EXPECT_EQ(CountStartingWith(run.log, "Error init of audio manager"), told ? 1u : 0u);
  }
}

}  // namespace
}  // namespace e2e
