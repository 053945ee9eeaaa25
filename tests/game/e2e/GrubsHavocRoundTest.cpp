// The one-player round with the front end off (/NOFEND), on the demo data:
// game initialisation asks the front end's game set-up for a game of type 1,
// which starts the round of the default mode at once. Each run is checked by
// its exit code, its log (clean, every missing game value logged) and the
// frame it captured last, at pixels whose colours the demo data fixes; the
// whole round, with nobody at the keys, by its report and a few frames:
// its time runs out with the wall standing, which loses the round ("TIME
// UP!"), and the round starts again with nothing saved; the boat's last
// life loses it too (and, in this game of the campaign's type, it starts
// again).
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GrubsHavocCapture.h"
#include "GrubsHavocRun.h"
#include "ImageSheets.h"
#include "tasks/GameDataStore.h"

namespace e2e {
namespace {

using GrubsHavocRound = GrubsHavocEndToEnd;

constexpr const char* kParsingDefaultMode = "Parsing Mode File : demo\\modes\\default.txt";
constexpr const char* kGameStart = "Front End Task : starting game of type 1";

// The band of the sea where the boat floats, and the wall's place on the
// left half of the field.
constexpr Area kSeaLine{0, 380, 800, 470};
constexpr Area kWall{0, 20, 420, 180};

void ExpectRoundLog(const RunResult& run) {
  ExpectCleanRun(run);
  for (const char* line : {"Grubs Havoc : Build 1.08 (PC Demo)", "  Skip frontend", "Loading Section : 2",
                           "Loading Section : 1"})
    EXPECT_TRUE(Has(run.log, line)) << line;
  for (const char* line : {kGameStart, "MSG_START_GAME"}) EXPECT_EQ(CountStartingWith(run.log, line), 1u) << line;
  EXPECT_EQ(CountStartingWith(run.log, "Front End Task : building screen "), 0u);
}

TEST_F(GrubsHavocRound, OnePlayerRoundWithoutTheFrontEndShowsTheFieldTheSameOnEveryRun) {
  RunResult run = RunRound(kOnePlayerRoundFrames);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectRoundLog(run);
  EXPECT_TRUE(Has(run.log, kParsingDefaultMode));
  EXPECT_LT(FindStartingWith(run.log, kGameStart), FindStartingWith(run.log, "MSG_START_GAME"));

  Capture capture;
  ASSERT_TRUE(capture.Load(CapturePath()));
  ASSERT_EQ(capture.Width(), 800);
  ASSERT_EQ(capture.Height(), 600);
  struct KnownPixel {
    const char* what;
    int x, y;
    Rgba colour;
    int tolerance;
  };
  const KnownPixel pixels[] = {
      {"the backdrop above the wall's right end", 600, 150, kGameBackdropColour, 2},
      {"the backdrop over the right half", 700, 300, kGameBackdropColour, 2},
      {"the sea's surface", 400, 440, kWaterSurface, 8},
      {"the sea below the boats", 400, 500, kWaterBody, 8},
      {"the sea on the right", 700, 470, kWaterBody, 8},
      {"the health bar's frame", 470, 539, Rgba(20, 20, 30), 8},
      {"the health bar's fill", 470, 543, Rgba(6, 186, 125), 8},
      {"the weapon panel's disc", 226, 540, Rgba(30, 40, 70), 8},
      {"the weapon panel's bazooka", 261, 557, Rgba(40, 180, 60), 8},
  };
  for (const KnownPixel& pixel : pixels) {
    const Rgba at = capture.At(pixel.x, pixel.y);
    EXPECT_TRUE(capture.Near(pixel.x, pixel.y, pixel.colour, pixel.tolerance))
        << pixel.what << " at " << pixel.x << ", " << pixel.y << ": " << int(at.r) << ", " << int(at.g) << ", "
        << int(at.b);
  }
  // The wall holds blocks of each of the level's five colours (yellow, red,
  // green, purple, orange), and the boat floats on the sea.
  for (int colour = 0; colour < 5; ++colour)
    EXPECT_GE(capture.Count(kWall, kBlockColours[colour]), 200u) << "block colour " << colour + 1;
  EXPECT_GE(capture.Count(kSeaLine, kCharacterColour), 6u);

  // A second run from a fresh copy draws the same frame, byte for byte.
  const std::string first = ReadFile(CapturePath());
  FreshRunFolder();
  run = RunRound(kOnePlayerRoundFrames);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectRoundLog(run);
  EXPECT_TRUE(ReadFile(CapturePath()) == first) << "the captures differ";

  // A run in the same folder keeps the mode index it built.
  run = RunRound(100);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectRoundLog(run);
  EXPECT_EQ(CountStartingWith(run.log, "Parsing Mode File : "), 0u);
}

TEST_F(GrubsHavocRound, TheRightKeyMovesTheBoatRightAndClosingTheWindowEndsTheRoundInOrder) {
  RunResult run = RunRound(kOnePlayerRoundFrames);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  Capture capture;
  ASSERT_TRUE(capture.Load(CapturePath()));
  const double still = capture.MeanX(kSeaLine, kCharacterColour);
  ASSERT_GE(still, 0.0) << "no boat on the sea";

  // Player 1's right key held for a second, once the round is on.
  FreshRunFolder();
  run = RunRound(kOnePlayerRoundFrames, "2000 key down Right\n3000 key up Right\n");
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectRoundLog(run);
  ASSERT_TRUE(capture.Load(CapturePath()));
  EXPECT_GT(capture.MeanX(kSeaLine, kCharacterColour), still + 20.0);

  // The window closed in the middle of the round: everything is shut down
  // in order and the exit code is 0.
  FreshRunFolder();
  run = RunRound(kOnePlayerRoundFrames, "3000 close\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  ExpectRoundLog(run);
}

// The right key held for a second moves the boat right: where the boat is
// in the round's last frame, without and with it.
struct BoatPlaces {
  double still = -1.0;
  double moved = -1.0;
};

class GrubsHavocUnwritableTables : public GrubsHavocRound {
 protected:
  // Plays the round twice in fresh run folders made ready by `prepare`,
  // without and with the right key, and gives where the boat ended and
  // standard error of the run with the key.
  BoatPlaces PlayWithAndWithoutTheKey(const std::function<void()>& prepare, std::string* errors) {
    BoatPlaces places;
    Capture capture;
    for (const bool key : {false, true}) {
      FreshRunFolder();
      prepare();
      const RunResult run = RunRound(kOnePlayerRoundFrames, key ? "2000 key down Right\n3000 key up Right\n" : nullptr);
      EXPECT_EQ(run.exitCode, 3) << run.errors;
      // Writable again, so that the folder can be emptied.
      fs::permissions(m_run / "demo" / "data", fs::perms::owner_all, fs::perm_options::add);
      if (key) *errors = run.errors;
      if (!capture.Load(CapturePath())) continue;
      (key ? places.moved : places.still) = capture.MeanX(kSeaLine, kCharacterColour);
    }
    return places;
  }
  std::string Where() const { return fs::canonical(m_run / "demo" / "data").string(); }
};

// The controls table cannot be written (a folder in its place, which stops
// root too): the game says so once, with where, and the keys still move the
// boat, from the values it converted.
TEST_F(GrubsHavocUnwritableTables, AControlsTableThatCannotBeWrittenLeavesTheKeysWorking) {
  std::string errors;
  const BoatPlaces places = PlayWithAndWithoutTheKey(
      [this] {
        fs::remove(m_run / "demo" / "data" / "controls.dat");
        fs::create_directories(m_run / "demo" / "data" / "controls.dat");
      },
      &errors);
  ASSERT_GE(places.still, 0.0) << "no boat on the sea";
  EXPECT_GT(places.moved, places.still + 20.0);
  const std::string line = "GrubsHavoc: the converted table controls.dat cannot be written in " + Where() +
                           "; the game plays with the values it converted, kept in memory for this run.\n";
  EXPECT_NE(errors.find(line), std::string::npos) << errors;
  EXPECT_EQ(errors.find(line), errors.rfind(line)) << "named once";
}

// A read-only data folder (root's program runs without its override of
// file permissions, so that the folder is read-only to it too): every table
// and the save game are named, and the keys work.
TEST_F(GrubsHavocUnwritableTables, AReadOnlyDataFolderLeavesTheKeysWorking) {
  m_permissionsHold = true;
  const fs::path data = m_run / "demo" / "data";
  std::string errors;
  const BoatPlaces places = PlayWithAndWithoutTheKey(
      [&] { fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec); }, &errors);
  ASSERT_GE(places.still, 0.0) << "no boat on the sea";
  EXPECT_GT(places.moved, places.still + 20.0);
  for (const std::string& part : {std::string("GrubsHavoc: the converted tables boats.dat, chars.dat, "),
                                  std::string("controls.dat"), "cannot be written in " + Where(),
                                  std::string("GameSave.dat")})
    EXPECT_NE(errors.find(part), std::string::npos) << part << "\n" << errors;
}

// The round played without drawing, nobody at the keys, at most `frames`
// frames (exit 0 once the front end is asked for the result), its run
// checked as clean and, when it `ends`, ending the game once; its report.
class GrubsHavocRoundAlone : public GrubsHavocRound {
 protected:
  std::map<std::string, std::string> PlayToTheEnd(int frames, RunResult* run, bool ends = true,
                                                  const std::vector<std::string>& extraEnv = {}) {
    const fs::path report = m_dir / "report.txt";
    std::vector<std::string> env = Checked(frames);
    for (std::string setting : {"GRUBSHAVOC_NO_DRAW=1", "GRUBSHAVOC_EXIT_AT_END=1", "GRUBSHAVOC_SEED=1"})
      env.push_back(setting);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    env.push_back("GRUBSHAVOC_ROUND_REPORT=" + report.string());
    *run = Run(OnePlayerRoundArgs(), env);
    ExpectRoundLog(*run);
    // The end of the game, once: the game's tasks go and the front end
    // takes over with the result.
    if (ends) {
      EXPECT_EQ(CountStartingWith(run->log, "Do end of game cleanup called"), 1u);
      EXPECT_EQ(CountStartingWith(run->log, "Game Logic Task posting to go away"), 1u);
    }
    return ReadRoundReport(report);
  }
};

TEST_F(GrubsHavocRoundAlone, WithNobodyAtTheKeysTheTimeUpLosesTheRoundWhichStartsAgainAndNothingIsSaved) {
  // A player who has played before: the save game the program wrote (here
  // at the start of a short first run, from a save with the language and a
  // music level). Then nobody touches the keys for 120 s of game time. The
  // round's 90 s clock runs out with the wall standing: "TIME UP!", a lost
  // round, and the round again; no result screen (which would end this run
  // with exit code 0), nothing won, nothing saved.
  const fs::path save = m_run / "demo" / "data" / "GameSave.dat";
  {
    GameDataStore store;
    const int32_t english = 1, music = 3;
    ASSERT_TRUE(store.SetValue(GameDataStore::kKindInt, 99, true, &english));
    ASSERT_TRUE(store.SetValue(GameDataStore::kKindInt, 8000010, true, &music));
    ASSERT_TRUE(store.SavePersistent(save.c_str()));
  }
  ASSERT_EQ(Run(OnePlayerRoundArgs(), Headless(25, false)).exitCode, 3);
  const std::string saved = ReadFile(save);
  ASSERT_FALSE(saved.empty());
  // Drawn only: 1 s before the time is up, 1.5 s after it, and 20 s after
  // it (the round started again).
  const int kBefore = 4460, kTimeUp = 4585, kAgain = 5510;
  RunResult run;
  const auto report = PlayToTheEnd(6000, &run, false, {CaptureAt("pass", {kBefore, kTimeUp, kAgain})});
  ASSERT_EQ(run.exitCode, 3) << "no result screen came: " << run.errors;
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report.at("game_time_ms"), "120000");
  EXPECT_EQ(report.count("round.1.winner"), 0u) << "nobody won";
  EXPECT_EQ(report.at("side.0.sinkings"), "0");
  EXPECT_EQ(CountStartingWith(run.log, "Do end of game cleanup called"), 0u);
  EXPECT_EQ(ReadFile(save), saved) << "the save game changed";
  // The round again: restarted once, its wall loaded anew.
  const size_t restart = FindStartingWith(run.log, "MSG_GME_RESTART_ROUND handled in Gamelogic");
  ASSERT_LT(restart, run.log.size());
  EXPECT_EQ(CountStartingWith(run.log, "MSG_GME_RESTART_ROUND handled in Gamelogic"), 1u);
  EXPECT_LT(FindStartingWith(run.log, "Loading level : ", restart), run.log.size());

  Capture before, timeUp, again;
  ASSERT_TRUE(before.Load(CapturedAt("pass", kBefore)));
  ASSERT_TRUE(timeUp.Load(CapturedAt("pass", kTimeUp)));
  ASSERT_TRUE(again.Load(CapturedAt("pass", kAgain)));
  // "TIME UP!" over the middle of the sky, right of the wall: a band that
  // shows only the backdrop before the time is up and the words after it
  // (whatever colour their letters are drawn in).
  const Area words{405, 195, 540, 255};
  const size_t area = static_cast<size_t>(words.x1 - words.x0) * (words.y1 - words.y0);
  EXPECT_GE(before.CountNear(words, kGameBackdropColour, 2), area - area / 50) << "the sky before";
  EXPECT_LE(timeUp.CountNear(words, kGameBackdropColour, 2), area - area / 10) << "no words at the time up";
  EXPECT_GE(again.CountNear(words, kGameBackdropColour, 2), area - area / 50) << "the words gone";
  // Before the time is up the wall has come far down the sky; 20 s into
  // the round again it is back near the top, with each of its colours, and
  // the boat floats on the sea.
  const Area lowSky{0, 240, 360, 330};
  size_t lowBlocks[2] = {0, 0};
  for (int colour = 0; colour < 5; ++colour) {
    lowBlocks[0] += before.Count(lowSky, kBlockColours[colour]);
    lowBlocks[1] += again.Count(lowSky, kBlockColours[colour]);
    EXPECT_GE(again.Count(kWall, kBlockColours[colour]), 200u) << "block colour " << colour + 1;
  }
  EXPECT_GE(lowBlocks[0], 2000u) << "the wall before the time is up";
  EXPECT_LE(lowBlocks[1], lowBlocks[0] / 10) << "the wall of the round again";
  EXPECT_GE(again.Count(kSeaLine, kCharacterColour), 6u);
}

TEST_F(GrubsHavocRoundAlone, WithALongerClockTheBoatsLastLifeEndsTheRoundWhichStartsAgain) {
  // The same round with a clock of 300 s: the wall comes down onto the boat
  // nobody steers, which sinks again and again. Its third sinking loses its
  // last life, which ends the round (it used to go on without a boat); a
  // game of the campaign's type, as this one is, then plays it again, with
  // a new wall and the boat's lives back.
  ASSERT_TRUE(ReplaceInModeFile("default.txt", "INTERVAL 90000", "INTERVAL 300000"));

  RunResult run;
  const auto report = PlayToTheEnd(7500, &run, false);
  ASSERT_EQ(run.exitCode, 3) << run.errors;
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report.at("side.0.sinkings"), "3");
  // Lost, not won or over: no round winner, no end of the game.
  EXPECT_EQ(report.count("round.1.winner"), 0u);
  EXPECT_EQ(CountStartingWith(run.log, "Do end of game cleanup called"), 0u);
  // The round again: restarted once, its wall loaded anew after the
  // restart, and the boat afloat again without sinking (the new wall has
  // not come down yet).
  const size_t restart = FindStartingWith(run.log, "MSG_GME_RESTART_ROUND handled in Gamelogic");
  ASSERT_LT(restart, run.log.size());
  EXPECT_EQ(CountStartingWith(run.log, "MSG_GME_RESTART_ROUND handled in Gamelogic"), 1u);
  EXPECT_LT(FindStartingWith(run.log, "Loading level : ", restart), run.log.size());
  EXPECT_LT(FindStartingWith(run.log, "reset havoc letters", restart), run.log.size());
}

}  // namespace
}  // namespace e2e
