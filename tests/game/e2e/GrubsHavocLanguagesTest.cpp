// The real program in each of its seven languages, as a person meets it,
// read off its captures (CapturedText.h):
// - a first start under each language's locale opens the language list on
//   that language's name; chosen, it shows the title's "PRESS ANY KEY" and
//   "DEMO VERSION" in it, and the demo's last screen (the quit question's
//   yes) its heading, with every line clear of the picture's big "DEMO"
//   label;
// - a save game of the Polish language opens the language list on Polish
//   under an English locale;
// - the credits in Spanish: their heading in Spanish throughout; after the
//   last row the bar that carried the rows is gone and the text table's
//   credits rise in Spanish over the spooler's prompt; then the backdrop
//   and its heading alone, and a key still leads back to the title.
#include <algorithm>
#include <cmath>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CapturedText.h"
#include "TextTable.h"
#include "GrubsHavocCapture.h"
#include "GrubsHavocRun.h"
#include "ImageSheets.h"

namespace e2e {
namespace {

// The game's languages: code, a locale of it and its column of the text
// table (after the id).
struct Language {
  int code;
  const char* locale;
  int column;
  const char* name;  // the language list's caption, game value 100-106
};
const Language kLanguages[] = {{1, "en_GB.UTF-8", 1, "ENGLISH"}, {2, "fr_FR.UTF-8", 2, "FRAN\xC3\x87" "AIS"},
                               {3, "de_DE.UTF-8", 3, "DEUTSCH"}, {4, "it_IT.UTF-8", 4, "ITALIANO"},
                               {5, "es_ES.UTF-8", 5, "ESPA\xC3\x91OL"},   {8, "pl_PL.UTF-8", 6, "POLSKA"},
                               {9, "ja_JP.UTF-8", 7, "NIHONGO"}};

// Where the texts stand at 800 x 600: the language list's caption (white),
// the title's prompt (flashing between two oranges) and its "DEMO VERSION"
// (blue), the demo screen's heading (white, top right).
constexpr Area kCaption{100, 170, 700, 215};
constexpr Area kPrompt{0, 520, 800, 557};
constexpr Area kDemoVersion{0, 563, 800, 592};
constexpr Area kDemoHeading{300, 20, 800, 58};
constexpr Rgba kWhite{255, 255, 255};
constexpr Rgba kPromptOrange{240, 140, 8};
constexpr Rgba kDemoVersionBlue{57, 134, 199};

// The navy bar of the credits scene, on which the rows' nicknames ride.
constexpr Rgba kCreditsBar{26, 31, 77};

class GrubsHavocLanguages : public GrubsHavocEndToEnd {
 protected:
  // The texts of a column of the run folder's text table, by id.
  std::map<int, std::string> TableColumn(int column) const {
    std::map<int, std::string> texts;
    for (const auto& row : SplitTable(TextAsUtf8(ReadFile(m_run / "unilang.txt"))))
      if (row.size() > static_cast<size_t>(column) && !row[0].empty() && std::isdigit(static_cast<unsigned char>(row[0][0])))
        texts[std::stoi(row[0])] = row[static_cast<size_t>(column)];
    return texts;
  }
  // A run from the menus under the locale, only the given passes drawn and
  // captured (CapturedAt(stem, pass)); it ends at the last, cleanly.
  void RunCapturing(const std::string& keys, const char* locale, const std::string& stem,
                    const std::vector<int>& passes) {
    std::vector<std::string> env = Checked(passes.back());
    env.push_back("GRUBSHAVOC_NO_DRAW=1");
    env.push_back(CaptureAt(stem, passes));
    env.push_back(InputScript(keys));
    env.push_back(std::string("LANG=") + locale);
    const RunResult run = Run({"/WIN", "/NOLOGO", "/NOSOUND"}, env, {"LC_ALL", "LC_MESSAGES"});
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    ExpectCleanRun(run);
    m_log = run.log;
  }
  Capture Captured(const std::string& stem, int pass) const {
    Capture capture;
    EXPECT_TRUE(capture.Load(CapturedAt(stem, pass))) << stem << pass;
    return capture;
  }

  std::vector<std::string> m_log;
};

// Where the demo's picture stands in a capture: picture pixel (x, y) shows
// at screen pixel (x0 + kx x, y0 + ky y). The picture is drawn a little
// larger than the screen, so this is measured on the capture itself, from
// the row of five white hexagons along the picture's foot (centres 120
// pixels apart, the first at 80, on row 380; 80 pixels high) that nothing
// covers.
struct PictureOnScreen {
  double x0 = 0, y0 = 0, kx = 0, ky = 0;
};
bool FindPicture(const Capture& capture, PictureOnScreen* found) {
  // The hexagons' columns below the label, each hexagon's sum of x and
  // pixels.
  std::vector<std::pair<double, int>> hexagons;
  int lastColumn = -10;
  for (int x = 0; x < capture.Width(); ++x) {
    int column = 0;
    for (int y = capture.Height() * 3 / 4; y < capture.Height(); ++y) column += capture.Near(x, y, kWhite, 30);
    if (!column) continue;
    if (x - lastColumn > 1) hexagons.push_back({0.0, 0});
    hexagons.back().first += static_cast<double>(x) * column;
    hexagons.back().second += column;
    lastColumn = x;
  }
  if (hexagons.size() != 5) return false;
  const double first = hexagons.front().first / hexagons.front().second;
  const double last = hexagons.back().first / hexagons.back().second;
  found->kx = (last - first) / 480.0;
  found->x0 = first - 80.0 * found->kx;
  // The first hexagon's height, from tip to tip along its middle column.
  const int middle = static_cast<int>(std::lround(first));
  int top = capture.Height() * 3 / 4, bottom = top;
  if (!capture.Near(middle, top, kWhite, 30)) return false;
  while (top > 0 && capture.Near(middle, top - 1, kWhite, 30)) --top;
  while (bottom + 1 < capture.Height() && capture.Near(middle, bottom + 1, kWhite, 30)) ++bottom;
  found->ky = static_cast<double>(bottom - top + 1) / 80.0;
  found->y0 = (top + bottom) / 2.0 - 380.0 * found->ky;
  return true;
}

// The pixels of the capture within the picture's box (in the picture's
// pixels) whose colour is none that the picture shows there: in a channel
// beyond the picture's pixels within two of it (the picture is scaled with
// filtering, so its edges show blends of their two sides). What is drawn
// over the picture there.
size_t DrawnOver(const Capture& capture, const Picture& picture, const PictureOnScreen& at, const LabelBox& box) {
  size_t count = 0;
  const auto screen = [](double v) { return static_cast<int>(std::lround(v)); };
  for (int y = screen(at.y0 + at.ky * box.y); y < screen(at.y0 + at.ky * (box.y + box.height)); ++y) {
    for (int x = screen(at.x0 + at.kx * box.x); x < screen(at.x0 + at.kx * (box.x + box.width)); ++x) {
      const int px = screen((x - at.x0) / at.kx), py = screen((y - at.y0) / at.ky);
      int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const Rgba p = picture.At(std::clamp(px + dx, 0, 639), std::clamp(py + dy, 0, 479));
          const int channels[3] = {p.r, p.g, p.b};
          for (int c = 0; c < 3; ++c) low[c] = std::min(low[c], channels[c]), high[c] = std::max(high[c], channels[c]);
        }
      const Rgba shown = capture.At(x, y);
      const int channels[3] = {shown.r, shown.g, shown.b};
      bool beyond = false;
      for (int c = 0; c < 3; ++c) beyond |= channels[c] < low[c] - 12 || channels[c] > high[c] + 12;
      count += beyond;
    }
  }
  return count;
}

TEST_F(GrubsHavocLanguages, EachLanguagesLocaleShowsTheListTheTitleAndTheDemosEndInIt) {
  // The list (no save game yet) opens on the locale's language; Return
  // chooses it; the title; Escape asks to quit, Up and Return say yes: the
  // demo's last screen.
  const std::string keys = Press(2000, "Return") + Press(5000, "Escape") + Press(7000, "Up") + Press(8000, "Return");
  const Picture picture = DrawFullScreenPicture("Images\\demopic.tga");
  const std::map<int, std::string> english = TableColumn(1);
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.locale);
    FreshRunFolder();
    RunCapturing(keys, language.locale, "screen", {90, 240, 560});
    const std::map<int, std::string> texts = TableColumn(language.column);
    const Capture list = Captured("screen", 90), title = Captured("screen", 240), demo = Captured("screen", 560);
    EXPECT_PRED2(ReadAsShown, ReadTextLine(list, kCaption, kWhite, 40), ShownLetters(language.name));
    const std::string prompt = ReadTextLine(title, kPrompt, kPromptOrange, 36);
    const std::string version = ReadTextLine(title, kDemoVersion, kDemoVersionBlue, 40);
    EXPECT_PRED2(ReadAsShown, prompt, ShownLetters(texts.at(3100107)));
    EXPECT_PRED2(ReadAsShown, version, ShownLetters(texts.at(3000002)));
    if (language.code != 1) {
      EXPECT_NE(prompt, ShownLetters(english.at(3100107))) << "not the English";
      EXPECT_NE(version, ShownLetters(english.at(3000002))) << "not the English";
    }
    // The demo's last screen: the heading in the language, and nothing of
    // its lines over the picture's "DEMO" label.
    EXPECT_PRED2(ReadAsShown, ReadTextLine(demo, kDemoHeading, kWhite, 40), ShownLetters(texts.at(3100141)));
    PictureOnScreen at;
    ASSERT_TRUE(FindPicture(demo, &at)) << "the demo's picture";
    EXPECT_EQ(DrawnOver(demo, picture, at, kDemoPictureLabel), 0u) << "the lines clear of the DEMO label";
  }
}

TEST_F(GrubsHavocLanguages, ASaveGameInPolishOpensTheLanguageListOnPolish) {
  // A first start under a Polish locale chooses Polish; the second, under
  // an English locale, starts on the title (the save game) and goes to
  // OPTIONS (up from the first entry), LANGUAGE (the fifth entry): the
  // list shows Polish, the save game's language.
  RunCapturing(Press(2000, "Return"), "pl_PL.UTF-8", "first", {300});
  const std::string keys = Press(2000, "Return") + Press(5000, "Up") + Press(6000, "Return") + Press(9000, "Down") +
                           Press(10000, "Down") + Press(11000, "Down") + Press(12000, "Down") + Press(13000, "Return");
  RunCapturing(keys, "en_GB.UTF-8", "options", {900});
  EXPECT_EQ(CountStartingWith(m_log, "Front End Task : building screen 15096"), 1u) << "the language list";
  EXPECT_EQ(ReadTextLine(Captured("options", 900), kCaption, kWhite, 40), "POLSKA");
}

// The navy bar's pixels over the middle of the screen.
size_t BarPixels(const Capture& capture) { return capture.CountNear(Area{0, 150, 800, 450}, kCreditsBar, 8); }

TEST_F(GrubsHavocLanguages, TheCreditsShowTheirHeadingAndTheTablesRollInSpanishAndEndOnTheirBackdrop) {
  // The title, OPTIONS (up from the first entry), CREDITS (the fourth
  // entry), in Spanish: the last row (Reelplay) shows from about pass
  // 4100, the end clip from 4200 takes the bar away, and then the text
  // table's credits rise, a line every 10 passes, from about pass 4250 to
  // 4850, over the spooler's prompt; Escape at 108 s.
  const std::string keys = Press(2000, "Return") + Press(5000, "Return") + Press(8000, "Up") +
                           Press(9000, "Return") + Press(12000, "Down") + Press(13000, "Down") +
                           Press(14000, "Down") + Press(15000, "Return") + Press(108000, "Escape");
  std::vector<int> roll;
  for (int pass = 4320; pass <= 4800; pass += 40) roll.push_back(pass);
  std::vector<int> passes = {4150};
  passes.insert(passes.end(), roll.begin(), roll.end());
  passes.insert(passes.end(), {5200, 5500});
  RunCapturing(keys, "es_ES.UTF-8", "credits", passes);
  const std::map<int, std::string> spanish = TableColumn(5), english = TableColumn(1);
  const Area headingArea{0, 30, 800, 170}, rollArea{0, 130, 800, 520}, promptArea{0, 535, 800, 580};
  // The heading in Spanish over every moment of the credits.
  for (int pass : {4150, roll.front(), 5200}) {
    EXPECT_PRED2(ReadAsShown, ReadTextLine(Captured("credits", pass), headingArea, kWhite, 40),
                 ShownLetters(spanish.at(3000071)))
        << "pass " << pass;
  }
  EXPECT_GE(BarPixels(Captured("credits", 4150)), 2000u) << "the last row on its bar";
  // The roll: every line read is one of the table's credits texts in
  // Spanish (none only the English has), many of them over the moments.
  std::set<std::string> credits, englishOnly;
  for (int id = 3000300; id <= 3000346; ++id) {
    credits.insert(ShownLetters(spanish.at(id)));
    englishOnly.insert(ShownLetters(english.at(id)));
  }
  for (const std::string& line : credits) englishOnly.erase(line);
  std::set<std::string> read;
  for (int pass : roll) {
    SCOPED_TRACE(pass);
    const Capture frame = Captured("credits", pass);
    EXPECT_EQ(BarPixels(frame), 0u) << "the bar gone after the last row";
    for (const std::string& line : ReadTextLines(frame, rollArea, kWhite, 40, 15)) {
      EXPECT_EQ(credits.count(line), 1u) << line;
      EXPECT_EQ(englishOnly.count(line), 0u) << line;
      read.insert(line);
    }
    EXPECT_PRED2(ReadAsShown, ReadTextLine(frame, promptArea, kWhite, 40), ShownLetters(spanish.at(3100107)));
  }
  EXPECT_GE(read.size(), 12u) << "lines of the roll read";
  // After the roll, the backdrop and its heading alone.
  const Capture end = Captured("credits", 5200);
  EXPECT_EQ(BarPixels(end), 0u);
  EXPECT_EQ(ReadTextLine(end, Area{0, 130, 800, 600}, kWhite, 40), "") << "no row, line or prompt";
  // The title only after the key.
  const size_t shown = FindStartingWith(m_log, "Front End Task : building screen 15046");
  ASSERT_LT(shown, m_log.size());
  EXPECT_LT(FindStartingWith(m_log, "Front End Task : building screen 15005", shown), m_log.size());
  EXPECT_EQ(BarPixels(Captured("credits", 5500)), 0u);
}

}  // namespace
}  // namespace e2e
