// What a person sees of the real program with the demo data: frames drawn
// at chosen passes (GRUBSHAVOC_CAPTURE_AT) of runs that draw nothing else,
// checked as a person would look at them.
// - The round between two computer players at 10 s and 40 s: each boat
//   shows a hull of its colour at least 40 x 12 pixels, the wall's blocks
//   are flat colours (no frame numbers on them; tiles that a sprite cuts
//   into left out), the HUD's title letters read as letters and its score
//   as white digits on dark outlines, the sea moves within 0.16 s, and the
//   wall and the HUD change between the two moments (which a frozen
//   picture cannot pass).
// - The menus, through one run of scripted keys: the language list shows
//   its flag, the title the game's name, the game type screen a person and
//   the computer on the entry against the computer and two people on the
//   entry for two, and the character screen all eight characters: the two
//   unlocked ones in their own colours, the six locked ones each under a
//   lock, and the first player's ring.
// - The tournament's "GO!" and seconds light on the sky; the credits' name
//   below the heading, not over it, the nickname on its bar and the role
//   clear of the bar.
// - Both players' characters show their faces on the versus card and on
//   the match result, player 1's turned half round among them.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "ComputerRound.h"
#include "GrubsHavocCapture.h"
#include "GrubsHavocRun.h"
#include "ImageSheets.h"

namespace e2e {
namespace {

// The boats' hulls (grub_b and goat_b of the model table).
constexpr Rgba kGrubBoat{217, 89, 38};
constexpr Rgba kGoatBoat{51, 102, 217};
// The players' pictures of the game type screen: a person's face and the
// computer's screen.
constexpr Rgba kFace{250, 205, 160};
constexpr Rgba kComputerScreen{120, 190, 255};
// The HUD's digits (the faces of score1) and the unlit title letters.
constexpr Rgba kDigitFace{255, 255, 255};
constexpr Rgba kUnlitLetter{110, 110, 125};

constexpr Area kLeftSea{0, 380, 400, 480};
constexpr Area kRightSea{400, 380, 800, 480};
constexpr Area kSea{0, 380, 800, 480};
constexpr Area kWall{0, 20, 800, 330};
constexpr Area kHud{0, 515, 800, 600};
// Each side's score and title letters (at 800 x 600).
constexpr Area kScores[2] = {{140, 560, 250, 595}, {545, 560, 655, 595}};
constexpr Area kLetters[2] = {{125, 520, 265, 560}, {530, 520, 670, 560}};

// A patch of pixels within a tolerance of one colour, four-connected.
struct Patch {
  size_t pixels = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // its bounding box, inclusive

  int Width() const { return x1 - x0 + 1; }
  int Height() const { return y1 - y0 + 1; }
  // How much of its bounding box it fills.
  double Fill() const { return static_cast<double>(pixels) / (static_cast<double>(Width()) * Height()); }
};

// The patches of the colour in the area, of at least `least` pixels.
std::vector<Patch> Patches(const Capture& capture, const Area& area, Rgba colour, int tolerance, size_t least) {
  const int w = area.x1 - area.x0, h = area.y1 - area.y0;
  std::vector<char> seen(static_cast<size_t>(w) * h, 0);
  std::vector<Patch> patches;
  for (int y = area.y0; y < area.y1; ++y) {
    for (int x = area.x0; x < area.x1; ++x) {
      if (seen[(y - area.y0) * w + (x - area.x0)] || !capture.Near(x, y, colour, tolerance)) continue;
      Patch patch{0, x, y, x, y};
      std::vector<std::pair<int, int>> open{{x, y}};
      seen[(y - area.y0) * w + (x - area.x0)] = 1;
      while (!open.empty()) {
        const auto [px, py] = open.back();
        open.pop_back();
        ++patch.pixels;
        patch.x0 = std::min(patch.x0, px), patch.x1 = std::max(patch.x1, px);
        patch.y0 = std::min(patch.y0, py), patch.y1 = std::max(patch.y1, py);
        for (const auto& [nx, ny] : {std::pair{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}}) {
          if (nx < area.x0 || ny < area.y0 || nx >= area.x1 || ny >= area.y1) continue;
          char& mark = seen[(ny - area.y0) * w + (nx - area.x0)];
          if (mark || !capture.Near(nx, ny, colour, tolerance)) continue;
          mark = 1;
          open.push_back({nx, ny});
        }
      }
      if (patch.pixels >= least) patches.push_back(patch);
    }
  }
  return patches;
}

// The largest patch of the colour in the area (empty when there is none).
Patch Largest(const Capture& capture, const Area& area, Rgba colour, int tolerance) {
  Patch largest;
  for (const Patch& patch : Patches(capture, area, colour, tolerance, 1))
    if (patch.pixels > largest.pixels) largest = patch;
  return largest;
}

// Whether something drawn over the tile cuts into it across its edge: a run
// of four pixels of another colour in its outermost row or column, the two
// pixels at each corner (where the tile's colour blends into its edge) left
// out. A sprite over the wall (a target, a star, the divider, the points
// that pop up) reaches into a tile from outside; a mark on the block itself
// (a frame number) lies inside it and leaves the outer rows whole.
bool CutAcrossItsEdge(const Capture& frame, const Patch& tile, Rgba colour, int tolerance) {
  constexpr int kCorner = 2, kRun = 4;
  auto cut = [&](int x, int y, int dx, int dy, int length) {
    int run = 0;
    for (int i = kCorner; i < length - kCorner; ++i) {
      run = frame.Near(x + i * dx, y + i * dy, colour, tolerance) ? 0 : run + 1;
      if (run >= kRun) return true;
    }
    return false;
  };
  return cut(tile.x0, tile.y0, 1, 0, tile.Width()) || cut(tile.x0, tile.y1, 1, 0, tile.Width()) ||
         cut(tile.x0, tile.y0, 0, 1, tile.Height()) || cut(tile.x1, tile.y0, 0, 1, tile.Height());
}

size_t Differing(const Capture& a, const Capture& b, const Area& area) {
  size_t count = 0;
  for (int y = area.y0; y < area.y1; ++y)
    for (int x = area.x0; x < area.x1; ++x) count += !a.Near(x, y, b.At(x, y), 4);
  return count;
}

class GrubsHavocLooks : public GrubsHavocEndToEnd {
 protected:
  // The frame drawn in `pass` of a run through the menus by the keys (an
  // input script), with nothing else drawn, into `frame`; the run ends
  // cleanly at that pass.
  void CaptureAfterKeys(const std::string& keys, int pass, const std::string& name, Capture* frame) {
    std::vector<std::string> env = Checked(pass);
    env.push_back("GRUBSHAVOC_NO_DRAW=1");
    env.push_back("GRUBSHAVOC_CAPTURE_AT=" + std::to_string(pass) + ":" + (m_dir / name).string());
    env.push_back(InputScript(keys));
    env.push_back("LANG=en_GB.UTF-8");
    const RunResult run = Run({"/WIN", "/NOLOGO", "/NOSOUND"}, env, {"LC_ALL", "LC_MESSAGES"});
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    ExpectCleanRun(run);
    ASSERT_TRUE(frame->Load(m_dir / name)) << name;
  }
};

TEST_F(GrubsHavocLooks, TheComputerRoundShowsBoatsFlatBlocksAndAHudThatReads) {
  // 10 s and 40 s of the round, and three more frames 0.16 s apart after
  // each (a boat in the middle of a turn shows its end): the only frames
  // drawn.
  ASSERT_TRUE(WriteComputerRoundSettings(m_run));
  const int moments[2] = {500, 2000};
  constexpr int kBurst = 4, kApart = 8;
  std::string captures;
  for (int moment : moments)
    for (int k = 0; k < kBurst; ++k) {
      const int pass = moment + k * kApart;
      captures += (captures.empty() ? "" : ",") + std::to_string(pass) + ":" +
                  (m_dir / ("round" + std::to_string(pass) + ".png")).string();
    }
  std::vector<std::string> env = ComputerRoundSwitches(moments[1] + kBurst * kApart, 7, m_dir / "report.txt", false);
  env.push_back("GRUBSHAVOC_CAPTURE_AT=" + captures);
  const RunResult run = Run(OnePlayerRoundArgs(), env);
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);

  Capture first[2];
  for (int m = 0; m < 2; ++m) {
    SCOPED_TRACE(m == 0 ? "at 10 s" : "at 40 s");
    // Each boat, side on in one of the burst's frames: a hull of its
    // colour at least 40 x 12 pixels on its half.
    Patch hulls[2];
    for (int k = 0; k < kBurst; ++k) {
      Capture frame;
      const int pass = moments[m] + k * kApart;
      ASSERT_TRUE(frame.Load(m_dir / ("round" + std::to_string(pass) + ".png"))) << "no capture at pass " << pass;
      ASSERT_EQ(frame.Width(), 800);
      for (int side = 0; side < 2; ++side) {
        const Patch hull = Largest(frame, side ? kRightSea : kLeftSea, side ? kGoatBoat : kGrubBoat, 6);
        if (hull.Width() > hulls[side].Width()) hulls[side] = hull;
      }
      // The sea moves from one frame of the burst to the next.
      if (k == 1) {
        EXPECT_GE(Differing(first[m], frame, kSea), 1000u) << "the sea 0.16 s on";
      }
      if (k == 0) first[m] = frame;
    }
    for (int side = 0; side < 2; ++side) {
      const char* what = side ? "the goat's boat" : "the grub's boat";
      EXPECT_GE(hulls[side].Width(), 40) << what;
      EXPECT_GE(hulls[side].Height(), 12) << what;
      EXPECT_GE(hulls[side].pixels, 40u * 12u / 2u) << what;
    }
    const Capture& frame = first[m];
    // The blocks: each tile's inside one flat colour. A number on a tile
    // leaves holes in it (a numbered sheet leaves hardly a tile flat). Tiles
    // partly behind a target, a star, a crate, the divider or the points
    // that pop up where a shot struck are left out: a few of the wall.
    size_t tiles = 0, covered = 0, flat = 0;
    for (int colour = 0; colour < 5; ++colour) {
      for (const Patch& tile : Patches(frame, kWall, kBlockColours[colour], 10, 150)) {
        ++tiles;
        if (tile.Fill() >= 0.9)
          ++flat;
        else if (CutAcrossItsEdge(frame, tile, kBlockColours[colour], 10))
          ++covered;
      }
    }
    EXPECT_GE(tiles, 100u) << "the wall";
    EXPECT_LE(covered, tiles / 4) << "tiles under sprites";
    EXPECT_GE(flat, (tiles - covered) * 9 / 10) << flat << " of " << tiles - covered << " uncovered tiles flat";
    // The HUD: each side's five title letters, unlit, and its score in
    // white digits.
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE(side);
      EXPECT_GE(frame.CountNear(kLetters[side], kUnlitLetter, 6), 300u) << "the title letters";
      EXPECT_GE(frame.CountNear(kScores[side], kDigitFace, 10), 100u) << "the score's digits";
    }
  }
  // 30 s on, the wall is not the same (it has come down and lost blocks),
  // nor is the HUD (weapons used, boats damaged, points).
  EXPECT_GE(Differing(first[0], first[1], kWall), (kWall.x1 - kWall.x0) * (kWall.y1 - kWall.y0) / 5u);
  EXPECT_GE(Differing(first[0], first[1], kHud), 200u);
}


TEST_F(GrubsHavocLooks, TheMenusShowTheFlagTheTitleTheVersusPicturesAndEveryCharacter) {
  // The language list (no save game yet), then the title, the game type,
  // the two-player item, the mode list and the character screen.
  const std::string keys = Press(2000, "Return") + Press(5000, "Return") + Press(8000, "Down") +
                           Press(11000, "Return") + Press(14000, "Return");
  const char* const names[] = {"language", "title", "type", "characters"};
  const int passes[] = {90, 240, 390, 840};
  std::string captures;
  for (int k = 0; k < 4; ++k)
    captures += (k ? "," : "") + std::to_string(passes[k]) + ":" + (m_dir / (std::string(names[k]) + ".png")).string();
  std::vector<std::string> env = Checked(passes[3]);
  env.push_back("GRUBSHAVOC_NO_DRAW=1");
  env.push_back("GRUBSHAVOC_CAPTURE_AT=" + captures);
  env.push_back(InputScript(keys));
  env.push_back("LANG=en_GB.UTF-8");
  const RunResult run = Run({"/WIN", "/NOLOGO", "/NOSOUND"}, env, {"LC_ALL", "LC_MESSAGES"});
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
  Capture screen[4];
  for (int k = 0; k < 4; ++k) ASSERT_TRUE(screen[k].Load(m_dir / (std::string(names[k]) + ".png"))) << names[k];
  const Area whole{0, 0, 800, 600};

  // The English flag in front of the menu's board: its blue and red.
  EXPECT_GE(screen[0].CountNear(whole, Rgba(20, 40, 120), 8), 2000u) << "the flag's blue";
  EXPECT_GE(screen[0].CountNear(whole, Rgba(200, 20, 40), 8), 1000u) << "the flag's red";
  // The title: the game's name in gold and red letters.
  EXPECT_GE(screen[1].CountNear(whole, Rgba(250, 200, 40), 8), 3000u) << "GRUBS";
  EXPECT_GE(screen[1].CountNear(whole, Rgba(220, 40, 40), 8), 3000u) << "HAVOC";
  // The game type screen: the entry against the computer shows a person
  // and a computer, the entry for two people two people (faces, and no
  // computer's screen).
  const Area againstComputer{300, 315, 500, 385}, twoPeople{300, 395, 500, 465};
  EXPECT_EQ(Patches(screen[2], againstComputer, kFace, 8, 100).size(), 1u) << "a person against the computer";
  EXPECT_EQ(Patches(screen[2], againstComputer, kComputerScreen, 8, 100).size(), 1u) << "the computer";
  EXPECT_EQ(Patches(screen[2], twoPeople, kFace, 8, 100).size(), 2u) << "two people";
  EXPECT_EQ(Patches(screen[2], twoPeople, kComputerScreen, 8, 100).size(), 0u) << "no computer for two people";
  // The character screen: the grub and the goat in their colours, six
  // locks, the free rings and the first player's red one.
  EXPECT_GE(screen[3].CountNear(whole, Rgba(242, 191, 64), 8), 1500u) << "the grub";
  EXPECT_GE(screen[3].CountNear(whole, Rgba(230, 230, 217), 8), 1000u) << "the goat";
  EXPECT_EQ(Patches(screen[3], Area{100, 80, 700, 520}, Rgba(250, 200, 40), 8, 60).size(), 6u) << "six locks";
  EXPECT_GE(screen[3].CountNear(whole, Rgba(242, 51, 51), 8), 500u) << "the first player's ring";
  EXPECT_GE(screen[3].CountNear(whole, Rgba(204, 204, 217), 8), 5000u) << "the others' rings";
}

// The pixels of the area that are light: every channel 215 or more.
size_t Light(const Capture& capture, const Area& area) {
  size_t count = 0;
  for (int y = area.y0; y < area.y1; ++y)
    for (int x = area.x0; x < area.x1; ++x) {
      const Rgba pixel = capture.At(x, y);
      count += pixel.r >= 215 && pixel.g >= 215 && pixel.b >= 215;
    }
  return count;
}

TEST_F(GrubsHavocLooks, TheTournamentsGoAndSecondsAreLightOnTheSky) {
  // The title, TOURNAMENT, its mode and a character: the round starts
  // about pass 820 with "GO!" and the seconds a second later, both texts
  // of the game-mode script, which draw their face from the outline page.
  const std::string keys = Press(2000, "Return") + Press(5000, "Return") + Press(8000, "Down") +
                           Press(9000, "Return") + Press(12000, "Return") + Press(15000, "Return");
  Capture frame;
  ASSERT_NO_FATAL_FAILURE(CaptureAfterKeys(keys, 880, "go.png", &frame));
  // The sky is blue: light pixels there are the texts' (a black face,
  // drawn from a black page, has none).
  EXPECT_GE(Light(frame, Area{250, 170, 550, 290}), 300u) << "GO!";
  EXPECT_GE(Light(frame, Area{300, 60, 500, 140}), 300u) << "the seconds";
}

// The rows of the area that hold a pixel near the colour: the first and the
// last (-1 and -1 when none does).
std::pair<int, int> RowsOf(const Capture& capture, const Area& area, Rgba colour, int tolerance) {
  std::pair<int, int> rows{-1, -1};
  for (int y = area.y0; y < area.y1; ++y) {
    if (capture.CountNear(Area{area.x0, y, area.x1, y + 1}, colour, tolerance) == 0) continue;
    if (rows.first < 0) rows.first = y;
    rows.second = y;
  }
  return rows;
}

// The columns of the area that hold a pixel near the colour, as RowsOf.
std::pair<int, int> ColumnsOf(const Capture& capture, const Area& area, Rgba colour, int tolerance) {
  std::pair<int, int> columns{-1, -1};
  for (int x = area.x0; x < area.x1; ++x) {
    if (capture.CountNear(Area{x, area.y0, x + 1, area.y1}, colour, tolerance) == 0) continue;
    if (columns.first < 0) columns.first = x;
    columns.second = x;
  }
  return columns;
}

TEST_F(GrubsHavocLooks, TheCreditsShowTheNameBelowTheHeadingAndTheRoleClearOfTheBar) {
  // The title, OPTIONS (up from the first entry), CREDITS (the fourth
  // entry); from pass 1100 on, over a row's 2 s, the credits show a row's
  // name, nickname and role. The heading and the name are the white texts
  // of the screen's upper part: two bands of rows, apart.
  const std::string keys = Press(2000, "Return") + Press(5000, "Return") + Press(8000, "Up") +
                           Press(9000, "Return") + Press(12000, "Down") + Press(13000, "Down") +
                           Press(14000, "Down") + Press(15000, "Return");
  const std::vector<int> passes = {1100, 1125, 1150, 1175, 1200};
  std::vector<std::string> env = Checked(passes.back());
  env.push_back("GRUBSHAVOC_NO_DRAW=1");
  env.push_back(CaptureAt("credits", passes));
  env.push_back(InputScript(keys));
  env.push_back("LANG=en_GB.UTF-8");
  const RunResult run = Run({"/WIN", "/NOLOGO", "/NOSOUND"}, env, {"LC_ALL", "LC_MESSAGES"});
  EXPECT_EQ(run.exitCode, 3) << run.errors;
  ExpectCleanRun(run);
  for (int pass : passes) {
    SCOPED_TRACE(pass);
    Capture frame;
    ASSERT_TRUE(frame.Load(CapturedAt("credits", pass)));
    struct Band {
      int top, bottom;  // rows, inclusive
    };
    std::vector<Band> bands;
    for (int y = 0; y < 400; ++y) {
      if (Light(frame, Area{100, y, 700, y + 1}) < 10) continue;
      if (!bands.empty() && bands.back().bottom == y - 1)
        bands.back().bottom = y;
      else
        bands.push_back({y, y});
    }
    ASSERT_EQ(bands.size(), 2u) << "the heading and the name apart";
    EXPECT_GT(bands[0].bottom - bands[0].top, bands[1].bottom - bands[1].top) << "the heading above, larger";
    EXPECT_GE(bands[1].top - bands[0].bottom, 8) << "rows clear between them";
    // The nickname (gold) lies on its bar (dark blue), which reaches past
    // its ends; the role (light blue) below keeps clear of the bar: its
    // outline's two rows and at least one more lie between them.
    const Area texts{0, bands[1].bottom, 800, 400};
    const auto nicknameRows = RowsOf(frame, texts, Rgba(255, 210, 29), 8);
    const auto nicknameColumns = ColumnsOf(frame, texts, Rgba(255, 210, 29), 8);
    const auto barRows = RowsOf(frame, texts, Rgba(26, 31, 77), 8);
    const auto barColumns = ColumnsOf(frame, texts, Rgba(26, 31, 77), 8);
    const auto roleRows = RowsOf(frame, texts, Rgba(64, 174, 255), 8);
    ASSERT_GE(nicknameRows.first, 0) << "a nickname";
    ASSERT_GE(barRows.first, 0) << "the bar";
    ASSERT_GE(roleRows.first, 0) << "a role";
    EXPECT_LE(barRows.first, nicknameRows.first + 1);
    EXPECT_GE(barRows.second, nicknameRows.second - 1);
    EXPECT_LT(barColumns.first, nicknameColumns.first);
    EXPECT_GT(barColumns.second, nicknameColumns.second);
    EXPECT_GE(roleRows.first - barRows.second, 4) << "the role below the bar, clear of it";
  }
}

TEST_F(GrubsHavocLooks, BothPlayersCharactersShowTheirFacesOnTheVersusCardAndTheMatchResult) {
  // Both screens turn player 1's character, on the left, half round; each
  // still shows its face's colours: the grub (player 1) its white eyes,
  // dark pupils and red mouth, the goat (player 2) its pale yellow eyes and
  // dark pupils.
  static constexpr Rgba kGrubEye{255, 255, 255}, kGoatEye{255, 255, 179}, kPupil{13, 13, 26}, kMouth{153, 38, 26};
  auto expectFaces = [](const Capture& frame, const Area& left, const Area& right) {
    EXPECT_GE(frame.CountNear(left, kGrubEye, 6), 60u) << "the grub's eyes";
    EXPECT_GE(frame.CountNear(left, kPupil, 6), 40u) << "the grub's pupils";
    EXPECT_GE(frame.CountNear(left, kMouth, 6), 60u) << "the grub's mouth";
    EXPECT_GE(frame.CountNear(right, kGoatEye, 6), 60u) << "the goat's eyes";
    EXPECT_GE(frame.CountNear(right, kPupil, 6), 40u) << "the goat's pupils";
  };
  {
    // The versus card: the title, the game type's match against the
    // computer, the mode and the grub; the card shows from pass 795 to 995.
    SCOPED_TRACE("the versus card");
    const std::string keys = Press(2000, "Return") + Press(5000, "Return") + Press(8000, "Down") +
                             Press(8500, "Down") + Press(9000, "Return") + Press(12000, "Return") +
                             Press(15000, "Return");
    Capture frame;
    ASSERT_NO_FATAL_FAILURE(CaptureAfterKeys(keys, 900, "versus.png", &frame));
    expectFaces(frame, Area{40, 100, 290, 400}, Area{510, 100, 760, 400});
  }
  {
    // The match result between two computer players, won by player 1
    // (seed 1): the winner's picture on the left, the loser's on the right.
    SCOPED_TRACE("the match result");
    FreshRunFolder();
    ASSERT_TRUE(WriteComputerRoundSettings(m_run));
    constexpr int kResult = 4980;
    std::vector<std::string> env = Checked(kResult);
    env.push_back("GRUBSHAVOC_SEED=1");
    env.push_back("GRUBSHAVOC_NO_DRAW=1");
    env.push_back(CaptureAt("result", {kResult}));
    const RunResult run = Run(OnePlayerRoundArgs(), env);
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    ExpectCleanRun(run);
    EXPECT_EQ(CountStartingWith(run.log, "Front End Task : building screen 15018"), 1u) << "the match result";
    Capture frame;
    ASSERT_TRUE(frame.Load(CapturedAt("result", kResult)));
    expectFaces(frame, Area{60, 140, 300, 360}, Area{500, 140, 740, 360});
  }
}

}  // namespace
}  // namespace e2e
