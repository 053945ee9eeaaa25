// The real program's letters as a reader of each language meets them, read
// off its captures: the hyphen of the German sound options' title and of the
// French quit question stands at the middle of the line (it was drawn as an
// underscore); the round's start word, drawn in the bold font (the outline
// page), ends its French "PARTEZ !" with a "!" that has its gap and dot, and
// begins the Spanish "¡YA!" with a "¡" that has them too (each was one solid
// bar, read as I) and stands close to the Y; the Polish tutorial line, in the same font, shows the Ł
// of "STRZAŁ" and "NAŁADOWAĆ" apart from the A before it (its stroke ran
// into the A) and the ogonek of CELUJĄ under the line's foot (the bold A
// covered it); the tilde of CAMPAÑA stays within its bar and the mark of Ź
// in the Polish sound options' title stays clear of the title's first line;
// the Polish options' JĘZYK and DŹWIĘKU space their letters evenly, Ę too,
// and the ogonek of JĘZYK, a dark edge under its tip, keeps off the lower
// edge of its bar.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GrubsHavocCapture.h"
#include "GrubsHavocRun.h"

namespace e2e {
namespace {

class GrubsHavocLetters : public GrubsHavocEndToEnd {
 protected:
  // Runs the program from its menus under the locale with the keys up to
  // the last of the passes, drawing only those, and loads their captures.
  void RunCapturing(const std::string& keys, const char* locale, const std::vector<int>& passes,
                    std::vector<Capture>* captures) {
    const RunResult run = RunMenus(keys, passes.back(), {std::string("LANG=") + locale, CaptureAt("pass", passes)});
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    ExpectCleanRun(run);
    for (const int pass : passes) {
      captures->emplace_back();
      ASSERT_TRUE(captures->back().Load(CapturedAt("pass", pass))) << "pass " << pass;
    }
  }
};

// The menus' keys to the sound options from a first start: the language
// list (the locale's language), the title, OPTIONS (up from the first
// entry of the game type screen), then SOUND OPTIONS (its second entry).
const std::string kToSoundOptions = Press(1000, "Return") + Press(4000, "Return") + Press(7000, "Up") +
                                    Press(10000, "Return") + Press(13000, "Down") + Press(16000, "Return");
constexpr int kSoundOptionsShown = 950;

constexpr Rgba kWhite{255, 255, 255};

// The faces of a line of text in an area: the letters' band (the rows where
// faces are many: the marks over and under the letters add a few) and the
// runs of columns with faces in the band, each with the rows its faces take
// in the whole area. The thin font's letters stand apart, their diagonal
// strokes stepping through blended columns that are no face: runs closer
// than two units of the font (a band is 21) are one letter. The bold font's
// letters touch but for a blended column: each clear column parts them.
struct FaceRun {
  int x0, x1;       // columns [x0, x1)
  int top, bottom;  // rows [top, bottom]
};
struct FaceLine {
  int bandTop = 0, bandBottom = 0;  // rows [bandTop, bandBottom]
  std::vector<FaceRun> runs;
  int BandHeight() const { return bandBottom - bandTop + 1; }
};
enum class Font { kThin, kBold };

FaceLine ReadFaces(const Capture& capture, const Area& area, Font font, Rgba colour, int tolerance) {
  const auto isFace = [&](int x, int y) { return capture.Near(x, y, colour, tolerance); };
  FaceLine line;
  std::vector<int> rowFaces;
  for (int y = area.y0; y < area.y1; ++y) {
    int count = 0;
    for (int x = area.x0; x < area.x1; ++x) count += isFace(x, y);
    rowFaces.push_back(count);
  }
  const int most = *std::max_element(rowFaces.begin(), rowFaces.end());
  if (most == 0) return line;
  line.bandTop = area.y1, line.bandBottom = area.y0;
  for (int y = area.y0; y < area.y1; ++y)
    if (rowFaces[static_cast<size_t>(y - area.y0)] * 4 >= most)
      line.bandTop = std::min(line.bandTop, y), line.bandBottom = std::max(line.bandBottom, y);
  const double within = font == Font::kThin ? std::max(2.0, 2.0 * line.BandHeight() / 21.0) : 1.0;
  for (int x = area.x0; x < area.x1; ++x) {
    bool face = false;
    for (int y = line.bandTop; y <= line.bandBottom && !face; ++y) face = isFace(x, y);
    if (!face) continue;
    if (!line.runs.empty() && x - line.runs.back().x1 < within)
      line.runs.back().x1 = x + 1;
    else
      line.runs.push_back({x, x + 1, 0, 0});
  }
  for (FaceRun& run : line.runs) {
    run.top = area.y1, run.bottom = area.y0;
    for (int y = area.y0; y < area.y1; ++y)
      for (int x = run.x0; x < run.x1; ++x)
        if (isFace(x, y)) run.top = std::min(run.top, y), run.bottom = std::max(run.bottom, y);
  }
  return line;
}

// The longest stretch of rows of a run that hold no face, between its
// first and its last (the gap of "!" and "?"; a diagonal stroke leaves a
// blended row or so): its first and last row, -1 and -1 when there is none.
std::pair<int, int> ClearRows(const Capture& capture, const FaceRun& run, Rgba colour, int tolerance) {
  std::pair<int, int> longest{-1, -1};
  int from = -1;
  for (int y = run.top; y <= run.bottom; ++y) {
    bool face = false;
    for (int x = run.x0; x < run.x1 && !face; ++x) face = capture.Near(x, y, colour, tolerance);
    if (!face && from < 0) from = y;
    if (face && from >= 0) {
      if (longest.first < 0 || y - from > longest.second - longest.first + 1) longest = {from, y - 1};
      from = -1;
    }
  }
  return longest;
}

// A hyphen: a run a quarter of the band high at most, standing at the
// band's middle, narrower than the letter before it.
void ExpectHyphen(const FaceLine& line, size_t at) {
  ASSERT_LT(at, line.runs.size());
  ASSERT_GT(at, 0u);
  const FaceRun& hyphen = line.runs[at];
  const double middle = (line.bandTop + line.bandBottom) / 2.0;
  EXPECT_LE((hyphen.bottom - hyphen.top + 1) * 4, line.BandHeight()) << "a short bar";
  EXPECT_NEAR((hyphen.top + hyphen.bottom) / 2.0, middle, line.BandHeight() / 8.0) << "at the middle of the line";
  EXPECT_LT(hyphen.x1 - hyphen.x0, line.runs[at - 1].x1 - line.runs[at - 1].x0) << "shorter than a letter";
}

// "!" (dot below, `dotBelow`) or "¡": its faces parted by a clear row, the
// dot a quarter of the band at most, at the band's foot (or head).
void ExpectExclamationMark(const Capture& capture, const FaceLine& line, const FaceRun& mark, bool dotBelow,
                           Rgba colour, int tolerance) {
  const std::pair<int, int> clear = ClearRows(capture, mark, colour, tolerance);
  ASSERT_GE(clear.first, 0) << "a gap between the bar and the dot";
  const int dot = dotBelow ? mark.bottom - clear.second : clear.first - mark.top;
  EXPECT_GT(dot, 0);
  EXPECT_LE(dot * 4, line.BandHeight()) << "a dot";
  EXPECT_GE(mark.bottom - mark.top + 1, line.BandHeight() * 3 / 4) << "as high as the letters";
  if (dotBelow) {
    EXPECT_GE(clear.first, line.bandTop + line.BandHeight() / 2) << "the dot at the foot";
  } else {
    EXPECT_LE(clear.second, line.bandTop + line.BandHeight() / 2) << "the dot at the head";
  }
}

TEST_F(GrubsHavocLetters, TheGermanSoundOptionsTitleHasAHyphenAtTheMiddleOfTheLine) {
  std::vector<Capture> shown;
  ASSERT_NO_FATAL_FAILURE(RunCapturing(kToSoundOptions, "de_DE.UTF-8", {kSoundOptionsShown}, &shown));
  const Capture& capture = shown[0];
  // "AUDIO-OPTIONEN", white over the sky: five letters, the hyphen, eight.
  const FaceLine title = ReadFaces(capture, Area{0, 95, 800, 150}, Font::kThin, kWhite, 40);
  ASSERT_EQ(title.runs.size(), 14u);
  ExpectHyphen(title, 5);
}

TEST_F(GrubsHavocLetters, TheFrenchStartWordEndsWithItsMarkAndTheQuitQuestionHasItsHyphen) {
  // The title, TOURNAMENT, its mode and a character: the round starts at
  // about pass 850 with "PARTEZ !", growing; then Escape pauses it, QUIT
  // (the second entry) asks "ÊTES-VOUS SÛR ?".
  const std::string keys = Press(2000, "Return") + Press(5000, "Return") + Press(8000, "Down") +
                           Press(9000, "Return") + Press(12000, "Return") + Press(15000, "Return") +
                           Press(20000, "Escape") + Press(22000, "Down") + Press(24000, "Return");
  std::vector<Capture> shown;
  ASSERT_NO_FATAL_FAILURE(RunCapturing(keys, "fr_FR.UTF-8", {880, 1280}, &shown));
  const Capture &start = shown[0], &question = shown[1];

  // "PARTEZ !" over the sky: the word (its bold letters touch) and the "!"
  // after a blank.
  const FaceLine word = ReadFaces(start, Area{200, 170, 600, 290}, Font::kBold, kWhite, 60);
  ASSERT_GE(word.runs.size(), 2u);
  ASSERT_GE(word.runs.back().x0 - word.runs[word.runs.size() - 2].x1, word.BandHeight() / 3) << "a blank before it";
  ExpectExclamationMark(start, word, word.runs.back(), true, kWhite, 60);

  // "ÊTES-VOUS SÛR ?": four letters, the hyphen, four, a blank, three, a
  // blank and the question mark, whose dot stands apart too.
  const FaceLine line = ReadFaces(question, Area{0, 190, 800, 255}, Font::kThin, kWhite, 40);
  ASSERT_EQ(line.runs.size(), 13u);
  ExpectHyphen(line, 4);
  const std::pair<int, int> gap = ClearRows(question, line.runs.back(), kWhite, 40);
  EXPECT_GE(gap.first, line.bandTop + line.BandHeight() / 2) << "the question mark's dot";
}

TEST_F(GrubsHavocLetters, TheSpanishTildeStaysOnItsBarAndTheStartWordOpensWithItsMark) {
  // The title and the game type screen, arrived at about pass 550 with
  // CAMPAÑA focused (drawn larger, in cream); then TOURNAMENT, its mode and
  // a character: the round starts at about pass 1080 with "¡YA!".
  const std::string keys = Press(2000, "Return") + Press(5000, "Return") + Press(12000, "Down") +
                           Press(13000, "Return") + Press(16000, "Return") + Press(19000, "Return");
  std::vector<Capture> shown;
  ASSERT_NO_FATAL_FAILURE(RunCapturing(keys, "es_ES.UTF-8", {570, 1100}, &shown));
  const Capture &types = shown[0], &start = shown[1];

  // The bar's top: the first row of the button where its green spans most
  // of the columns (the bar, not the letters' outlines).
  constexpr Area kButton{280, 160, 520, 230};
  constexpr Rgba kCream{255, 240, 207};
  const auto isBar = [&](int x, int y) {
    const Rgba p = types.At(x, y);
    return p.g > p.r + 30 && p.g > p.b + 30;
  };
  int barTop = -1;
  for (int y = kButton.y0; y < kButton.y1 && barTop < 0; ++y) {
    int green = 0;
    for (int x = kButton.x0; x < kButton.x1; ++x) green += isBar(x, y);
    if (green * 2 > kButton.x1 - kButton.x0) barTop = y;
  }
  ASSERT_GE(barTop, 0) << "the bar";
  const FaceLine word = ReadFaces(types, kButton, Font::kThin, kCream, 40);
  ASSERT_EQ(word.runs.size(), 7u) << "CAMPAÑA";
  const FaceRun& enye = word.runs[5];
  EXPECT_LT(enye.top, word.bandTop - 1) << "the tilde over the N";
  EXPECT_GE(enye.top, barTop) << "the tilde within the bar";
  EXPECT_EQ(types.CountNear(Area{kButton.x0, kButton.y0, kButton.x1, barTop}, kCream, 40), 0u)
      << "nothing of the letters over the bar";

  // "¡YA!": the "¡" apart, its dot over its bar, and close to the Y (it
  // stood a blank's width off).
  const FaceLine yes = ReadFaces(start, Area{200, 170, 600, 290}, Font::kBold, kWhite, 60);
  ASSERT_GE(yes.runs.size(), 2u);
  ExpectExclamationMark(start, yes, yes.runs.front(), false, kWhite, 60);
  EXPECT_LE((yes.runs[1].x0 - yes.runs[0].x1) * 8, yes.BandHeight()) << "the gap after it";
}

TEST_F(GrubsHavocLetters, ThePolishSoundOptionsTitleKeepsTheMarkOfZClearOfItsFirstLine) {
  // "OPCJE" over "DŹWIĘKU", 30 units apart: the mark of Ź stood on the
  // first line's letters.
  std::vector<Capture> shown;
  ASSERT_NO_FATAL_FAILURE(RunCapturing(kToSoundOptions, "pl_PL.UTF-8", {kSoundOptionsShown}, &shown));
  const Capture& capture = shown[0];
  const FaceLine first = ReadFaces(capture, Area{0, 95, 800, 138}, Font::kThin, kWhite, 40);
  const FaceLine second = ReadFaces(capture, Area{0, 138, 800, 185}, Font::kThin, kWhite, 40);
  ASSERT_EQ(first.runs.size(), 5u) << "OPCJE";
  ASSERT_EQ(second.runs.size(), 7u) << "DŹWIĘKU";
  // From the first line's lowest face row down to the mark of Ź: four clear
  // rows and more (two, under the first line's outline, when it stood six
  // pixels high from two over its letter's cell).
  const FaceRun& zet = second.runs[1];
  EXPECT_LT(zet.top, second.bandTop - 1) << "the mark over the Z";
  int firstBottom = first.bandBottom;
  for (const FaceRun& run : first.runs) firstBottom = std::max(firstBottom, run.bottom);
  EXPECT_GE(zet.top - firstBottom - 1, 4) << "rows clear between the first line and the mark";
}

// Expects the gaps between the runs [from, to) of a line, a letter each, to
// be even: the widest a pixel wider than the narrowest at most.
void ExpectEvenGaps(const FaceLine& line, size_t from, size_t to) {
  ASSERT_LE(to, line.runs.size());
  std::vector<int> gaps;
  for (size_t i = from; i + 1 < to; ++i) gaps.push_back(line.runs[i + 1].x0 - line.runs[i].x1);
  ASSERT_FALSE(gaps.empty());
  const auto [narrowest, widest] = std::minmax_element(gaps.begin(), gaps.end());
  EXPECT_LE(*widest - *narrowest, 1) << "gaps from run " << from << ": " << ::testing::PrintToString(gaps);
}

TEST_F(GrubsHavocLetters, ThePolishOptionsSpaceTheLettersWithAnOgonekAsTheOthersAndKeepItInTheBar) {
  // The options, with GAME SETTINGS focused, show JĘZYK and OPCJE DŹWIĘKU
  // pale yellow on their bars; the sound options' title reads OPCJE over
  // DŹWIĘKU. Ę stood farther from the letter after it than any other
  // letter from its neighbour (seven pixels against four: "JĘ ZYK",
  // "DŹWIĘ KU"), given the room of Ą's ogonek, and the outline of JĘZYK's
  // ogonek reached the lower edge of its bar; then its tip had no dark
  // edge.
  constexpr int kOptionsShown = 640;
  std::vector<Capture> shown;
  ASSERT_NO_FATAL_FAILURE(RunCapturing(kToSoundOptions, "pl_PL.UTF-8", {kOptionsShown, kSoundOptionsShown}, &shown));
  const Capture &options = shown[0], &sound = shown[1];
  constexpr Rgba kPale{255, 216, 129};

  constexpr Area kLanguage{320, 395, 480, 435};
  const FaceLine language = ReadFaces(options, kLanguage, Font::kThin, kPale, 40);
  ASSERT_EQ(language.runs.size(), 5u) << "JĘZYK";
  ExpectEvenGaps(language, 0, 5);
  // The ogonek hangs under the E, and the bar's last two rows under it show
  // the bar alone: neither the ogonek nor its outline.
  const auto isBar = [&](int x, int y) {
    const Rgba p = options.At(x, y);
    return p.g > p.r + 30 && p.g > p.b + 30;
  };
  int barBottom = -1;
  for (int y = kLanguage.y0; y < kLanguage.y1; ++y) {
    int green = 0;
    for (int x = kLanguage.x0; x < kLanguage.x1; ++x) green += isBar(x, y);
    if (green * 2 > kLanguage.x1 - kLanguage.x0) barBottom = y;
  }
  ASSERT_GT(barBottom, language.bandBottom) << "the bar";
  const FaceRun& e = language.runs[1];
  EXPECT_GT(e.bottom, language.bandBottom + 1) << "the ogonek under the E";
  // Its tip has a dark edge under it (the tip's light ended on the bar).
  for (int x = e.x0; x < e.x1; ++x) {
    if (!options.Near(x, e.bottom, kPale, 40)) continue;
    const Rgba under = options.At(x, e.bottom + 1);
    EXPECT_LE(std::max({int{under.r}, int{under.g}, int{under.b}}), 40) << "under the ogonek's tip at x " << x;
  }
  int notBar = 0;
  for (int y = barBottom - 1; y <= barBottom; ++y)
    for (int x = e.x0 - 3; x < e.x1 + 3; ++x) notBar += !isBar(x, y);
  EXPECT_EQ(notBar, 0) << "pixels of the ogonek or its outline on the bar's last two rows, " << barBottom - 1 << " and "
                       << barBottom;

  const FaceLine button = ReadFaces(options, Area{265, 245, 535, 282}, Font::kThin, kPale, 40);
  ASSERT_EQ(button.runs.size(), 12u) << "OPCJE DŹWIĘKU";
  ExpectEvenGaps(button, 0, 5);
  ExpectEvenGaps(button, 5, 12);

  const FaceLine title = ReadFaces(sound, Area{0, 138, 800, 185}, Font::kThin, kWhite, 40);
  ASSERT_EQ(title.runs.size(), 7u) << "DŹWIĘKU";
  ExpectEvenGaps(title, 0, 7);
}

// The runs of a line in words (parted by a gap of half a letter or more),
// each run with the characters it holds by its width: a letter of the bold
// font touches the next, so two that do are one run.
struct Word {
  std::vector<int> characters;  // per run
};
std::vector<Word> Words(const FaceLine& line) {
  std::vector<int> widths;
  for (const FaceRun& run : line.runs) widths.push_back(run.x1 - run.x0);
  std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
  const double letter = widths[widths.size() / 2];  // most runs are a letter
  std::vector<Word> words;
  for (size_t i = 0; i < line.runs.size(); ++i) {
    if (i == 0 || line.runs[i].x0 - line.runs[i - 1].x1 >= letter / 2) words.emplace_back();
    words.back().characters.push_back(
        std::max(1, static_cast<int>((line.runs[i].x1 - line.runs[i].x0) / letter + 0.5)));
  }
  return words;
}

// The menus' keys to the tutorial's round: the title, CAMPAIGN, the first
// character, the map: fire sails and asks whether to play the tutorial; up
// to yes. The round shows under the task a line on what pops a block and
// under it, in the bold font at six tenths, the line on how to shoot, in
// Polish "GÓRA I DÓŁ CELUJĄ, TRZYMAJ STRZAŁ, BY NAŁADOWAĆ".
const std::string kToTutorial = Press(1000, "Return") + Press(4000, "Return") + Press(7000, "Return") +
                                Press(10000, "Return") + Press(20000, "Return") + Press(23000, "Up") +
                                Press(24000, "Return");
constexpr int kTutorialShown = 1500;
constexpr Area kHowToShoot{0, 284, 800, 320};

TEST_F(GrubsHavocLetters, ThePolishTutorialLineShowsEachLOfItsOwn) {
  std::vector<Capture> shown;
  ASSERT_NO_FATAL_FAILURE(RunCapturing(kToTutorial, "pl_PL.UTF-8", {kTutorialShown}, &shown));
  const Capture& capture = shown[0];
  // Each Ł the first of its run: its stroke ran into the letter before it
  // (the A of STRZAŁ and NAŁADOWAĆ, the Ó of DÓŁ), which made the two one
  // run. The letter after it may touch it, as bold letters do where no
  // blended column falls between them.
  const std::vector<std::string> written = {"GÓRA", "I", "DÓŁ", "CELUJĄ,", "TRZYMAJ", "STRZAŁ,", "BY", "NAŁADOWAĆ"};
  const std::vector<Word> words = Words(ReadFaces(capture, kHowToShoot, Font::kBold, kWhite, 60));
  ASSERT_EQ(words.size(), written.size());
  for (size_t w = 0; w < written.size(); ++w) {
    SCOPED_TRACE(written[w]);
    // The word's characters, as UTF-8 sequences.
    std::vector<std::string> characters;
    for (const char c : written[w]) {
      if ((static_cast<unsigned char>(c) & 0xC0) == 0x80)
        characters.back() += c;
      else
        characters.push_back(std::string(1, c));
    }
    size_t at = 0;
    for (const int held : words[w].characters) {
      for (int k = 0; k < held && at + k < characters.size(); ++k)
        if (characters[at + k] == "\xC5\x81") {
          EXPECT_EQ(k, 0) << "Ł shares a run with the letter before it";
        }
      at += static_cast<size_t>(held);
    }
    EXPECT_EQ(at, characters.size()) << "the word's characters";
  }
}

TEST_F(GrubsHavocLetters, ThePolishTutorialLineShowsTheOgonekOfAUnderTheLine) {
  // The ogonek hangs from the A's right leg, within the letter; in the
  // bold font the A, grown two pixels, covered it down to the line's foot
  // and left four grey pixels in one row under it: CELUJĄ read CELUJA.
  // Under the line's foot its tip shows in the face colour, two rows deep
  // and as wide as a stroke, and no other letter of the line reaches there.
  std::vector<Capture> shown;
  ASSERT_NO_FATAL_FAILURE(RunCapturing(kToTutorial, "pl_PL.UTF-8", {kTutorialShown}, &shown));
  const Capture& capture = shown[0];
  const FaceLine line = ReadFaces(capture, kHowToShoot, Font::kBold, kWhite, 60);
  const std::vector<Word> words = Words(line);
  ASSERT_EQ(words.size(), 8u) << "GÓRA I DÓŁ CELUJĄ, TRZYMAJ STRZAŁ, BY NAŁADOWAĆ";
  // The run of Ą, the sixth character of the fourth word: the runs of the
  // words before it and those of CELUJĄ, up to the one that holds it.
  size_t aogonek = 0;
  for (size_t w = 0; w < 3; ++w) aogonek += words[w].characters.size();
  int before = 0;
  for (size_t r = 0; r < words[3].characters.size() && before + words[3].characters[r] < 6; ++r) {
    before += words[3].characters[r];
    ++aogonek;
  }
  ASSERT_LT(aogonek, line.runs.size());
  // Per run, the rows under the line's foot that hold a stretch of four
  // faces or more side by side.
  for (size_t r = 0; r < line.runs.size(); ++r) {
    const FaceRun& run = line.runs[r];
    int rows = 0, faces = 0;
    for (int y = line.bandBottom + 1; y < kHowToShoot.y1; ++y) {
      int stretch = 0, widest = 0;
      for (int x = run.x0; x < run.x1; ++x) {
        stretch = capture.Near(x, y, kWhite, 60) ? stretch + 1 : 0;
        widest = std::max(widest, stretch);
        faces += stretch > 0;
      }
      rows += widest >= 4;
    }
    if (r == aogonek) {
      EXPECT_GE(rows, 2) << "rows under the foot of the line with the ogonek's tip, of " << faces << " faces";
    } else {
      EXPECT_EQ(faces, 0) << "faces under the foot of the line, run " << r << " at x " << run.x0;
    }
  }
}

}  // namespace
}  // namespace e2e
