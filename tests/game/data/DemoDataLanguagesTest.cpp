// The demo data set's text table in the game's seven languages, as the game
// reads it from a copy of the run folder: every text that a player reads is
// written in each language (the English word stays only where it is that
// language's word too, or a name), and each text stands where the game
// shows it within its room at the largest it is drawn, measured by the
// fonts' kerning: on the screen, within its half, clear of the entry beside
// it, and on the demo's last screen above the picture's "DEMO" label. The
// fonts' check of every text is the tables test's.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DemoTextData.h"
#include "GameTestSupport.h"
#include "ImageSheets.h"
#include "frontend/DemoScreenEntity.h"
#include "frontend/Fonts.h"
#include "frontend/MenuText.h"
#include "frontend/TextEntity.h"
#include "tasks/GameDataStore.h"

namespace {

// The languages: code (game value 99), the column of the table after the
// id, and a name for the messages.
struct Language {
  int code;
  size_t column;
  const char* name;
};
constexpr Language kLanguages[] = {{1, 1, "English"}, {2, 2, "French"},  {3, 3, "German"},  {4, 4, "Italian"},
                                   {5, 5, "Spanish"}, {8, 6, "Polish"}, {9, 7, "Japanese"}};

// The credits roll (the spooler's lines, which the credits screen rolls
// after its rows); "." leaves a gap.
constexpr int kFirstCreditsLine = 3000300;
constexpr int kLastCreditsLine = 3000346;

// Texts that stay as the English in a language, each for its reason: the
// game's name and its title word, the characters' names, and words that are
// that language's own too.
const std::map<int, std::set<int>> kSameAsEnglish = {
    {3000003, {2, 3, 4, 5, 8, 9}},  // HAVOC!, the title word the round's letters spell
    {3000004, {2, 3, 4, 5, 8, 9}},  // GRUBS HAVOC, the game's name
    {3100114, {2, 3, 4, 5, 8, 9}},  // GRUB, a name
    {3100115, {2, 3, 4, 5, 8, 9}},  // LADY GRUB, a name
    {3100135, {2, 3, 4, 5, 8, 9}},  // OK
    {3000010, {2}},                 // OPTIONS
    {3000013, {4, 5}},              // NO
    {3000018, {3}},                 // TEAM 1
    {3000019, {3}},                 // TEAM 2
    {3000202, {3, 5}},              // EXTRAS
    {3100005, {3, 8}},              // MINUS
    {3100006, {2, 3, 8}},           // PLUS
    {7000005, {3}},                 // PIRANHAS!
    {7000010, {3}},                 // TORPEDO!
    {3000300, {2, 3, 4, 5, 8, 9}},  // GRUBS HAVOC, the credits roll's first line
    {3000320, {2, 3, 4, 5, 8, 9}},  // TEST01, a level's name
    {3000321, {2, 3, 4, 5, 8, 9}},  // VS, a level's name
    {3000334, {2, 3, 4, 5, 8, 9}},  // SDL OPENGL OPENAL, names
    {3000319, {3}},                 // LEVELS
    {3000327, {3, 4, 5}},           // TUTORIAL
};

class DemoDataLanguagesTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ResetFonts();
    InitFonts();
  }
  void TearDown() override {
    ResetFonts();
    GameTest::TearDown();
  }
  // The texts of the language as the game converts them, by id.
  std::map<int, std::string> Texts(const Language& language) {
    store.Clear();
    std::map<int, std::string> texts;
    EXPECT_TRUE(store.ImportLanguageText("unilang.txt", language.code)) << language.name;
    const int32_t code = language.code;
    store.SetValue(GameDataStore::kKindInt, kGameValueLanguage, false, &code);
    for (const auto& row : SplitTable(data.ReadText("unilang.txt"))) {
      if (row.empty() || row[0].empty() || !std::isdigit(static_cast<unsigned char>(row[0][0]))) continue;
      const int id = std::stoi(row[0]);
      ZString* text = nullptr;
      if (store.GetString(id, &text)) texts[id] = text->GetText();
    }
    return texts;
  }

  DemoTextFolder data;
};

// How wide a text's glyphs are drawn at scale 1, by the fonts' kerning
// (from the first glyph's middle to the last one's).
float KernedWidth(const std::string& text) {
  TextEntity line;
  line.SetText(text.c_str(), 0, 1.0f);
  return static_cast<float>(line.GetWidth());
}
// The ink of a text at scale 1: its kerned width, half a letter's ink (15
// units) at each end and the outlines (2 units a side).
float InkWidth(const std::string& text) { return KernedWidth(text) + 19.0f; }
// The bar of a menu entry at scale 1: the pieces its text needs.
float BarWidth(const std::string& text) {
  MenuText entry;
  entry.SetText(text.c_str(), 0, 1.0f);
  return static_cast<float>(entry.PiecesForText() * MenuText::kPieceWidth);
}

// The ids of the credits roll's lines.
std::vector<int> CreditsLines() {
  std::vector<int> ids;
  for (int id = kFirstCreditsLine; id <= kLastCreditsLine; ++id) ids.push_back(id);
  return ids;
}

// Where a text stands and the room it has there, in text units of the
// screen (x from -320 to 320).
enum Alignment { kCentred, kStarts, kEnds };
struct Place {
  const char* where;
  std::vector<int> ids;
  float x;
  Alignment alignment;
  bool bar;     // a menu entry on its bar (the bar is what must fit)
  float scale;  // the largest it is drawn at
  float left = -320.0f, right = 320.0f;
  const char* prefix = "";  // what the game puts before or after it
  const char* suffix = "";
  bool split = false;  // a title split at its first blank into two lines
};

// The left and right ends of a text at a place.
std::pair<float, float> Extent(const Place& place, const std::string& text) {
  const std::string shown = place.prefix + text + place.suffix;
  const float width = (place.bar ? BarWidth(shown) : InkWidth(shown)) * place.scale;
  switch (place.alignment) {
    case kStarts:
      return {place.x, place.x + width};
    case kEnds:
      return {place.x - width, place.x};
    default:
      return {place.x - width / 2, place.x + width / 2};
  }
}

// The places of the texts. A menu entry pulses to 1.1 of its scale with
// the focus (at rest 0.8); a title stays at its scale. The words of the
// round that swell as they come in (the round's result, its number) are
// given at their largest, where they keep 40 units of their half, or of
// the screen, clear at each side; the pop-ups come in larger as they fade
// in and settle at the scale given here: the English, too, runs past its
// room for that moment. The game-over words grow from 1 until
// they fill the screen between its margins (whatever their length); the
// credits' heading shrinks to fit.
const std::vector<Place> kPlaces = {
    {"the title's prompt (and the attract screen's)", {3100107}, 0, kCentred, false, 1.0f},
    {"the title's demo version", {3000002}, 0, kCentred, false, 0.5f},
    {"a screen's title or a question",
     {3000005, 3000036, 3000082, 3000202, 3000203, 3100113, 3100133, 3000054, 3000067, 3000027, 3000088, 3000106,
      3100106, 3100101, 3100134, 3000062},
     0, kCentred, false, 1.0f},
    {"a title in two lines",
     {3000020, 3000021, 3000029, 3000035, 3100137, 3000087},
     0, kCentred, false, 1.0f, -320, 320, "", "", true},
    {"the match's winner", {3100112}, 0, kCentred, false, 1.0f, -320, 320, "", " 2"},
    {"the route's share done", {3100123}, 0, kCentred, false, 1.0f, -320, 320, "100% "},
    {"the route's praise", {3100124}, 0, kCentred, false, 0.7f},
    {"a menu entry",
     {3000006, 3000007, 3000008, 3000010, 3000012, 3000013, 3100135, 3000050, 3000051, 3000104, 3000105, 3000070,
      3100136, 3000090, 3000091, 3000061, 3000083, 3100110, 3000021, 3000029, 3000035, 3000071, 3000089, 3000049},
     0, kCentred, true, 1.1f},
    {"a character's name on the match result", {3100114, 3100115, 3100116, 3100117, 3100118, 3100119, 3100120,
                                                3100121, 3100122},
     -180, kCentred, false, 1.0f, -320, 0},
    {"a sound option's label", {3000030, 3000031, 3100102}, 0, kEnds, false, 0.8f},
    {"the rounds' label", {3000025}, 0, kEnds, false, 0.7f},
    {"the detail's label", {3000084}, -20, kEnds, false, 1.0f},
    {"a control's name", {3000074, 3000075, 3000076, 3000077, 3000078, 3000079}, -10, kEnds, false, 0.65f},
    {"a key's name or the prompt for one", {3000081, 3100001, 3100002, 3100003, 3100004, 3100005, 3100006}, 10,
     kStarts, false, 0.65f},
    {"the pad's hint", {3100201}, 44, kStarts, false, 0.5f},
    {"the control scheme", {3000014, 3000015}, 0, kCentred, true, 0.77f},
    {"the voices' choice", {3100103, 3100104}, 80, kCentred, true, 0.66f},
    {"the detail's choice", {3000085, 3000086}, 100, kCentred, true, 1.1f},
    {"the screen position's hint (its marker 14 units left of it)", {3000026}, 14, kCentred, false, 0.6f},
    {"a pop-up over a half", {7000005, 7000006, 7000007, 7000008, 7000009, 7000010, 8000015, 8000016}, -160,
     kCentred, false, 1.0f},
    {"the round's result over the winner's half", {3000058}, -160, kCentred, false, 1.25f, -280, -40},
    {"the round's number", {3100130}, 0, kCentred, false, 3.0f, -280, 280, "", " 3"},
    {"an unlocked mode or character", {3100108, 3100109}, 0, kCentred, false, 1.2f},
    {"the game-over words as they start", {3000048}, 0, kCentred, false, 1.0f},
    {"a line of the credits roll", CreditsLines(), 0, kCentred, false, 1.0f},
};

// Two texts side by side that do not meet: menu entries' bars whichever
// has the focus, or two titles.
struct Pair {
  const char* where;
  int left, right;
  float x;      // the right one's x; the left one's is -x
  float scale;  // the entries' scale
  bool entries;
};
const Pair kPairs[] = {
    {"the control options' back and accept", 3000061, 3000083, 100, 1.0f, true},
    {"the name entry's space and delete", 3000068, 3000069, 100, 0.8f, true},
    {"the match result's continue and quit", 3100110, 3100111, 100, 0.8f, true},
    {"the mode list's previous and next", 3000063, 3000064, 150, 0.7f, true},
    {"the team set-up's two teams", 3000018, 3000019, 60, 0.6f, false},
};

TEST_F(DemoDataLanguagesTest, EveryTextAPlayerReadsIsWrittenInEachLanguage) {
  const std::map<int, std::string> english = Texts(kLanguages[0]);
  ASSERT_GT(english.size(), 150u);
  for (const Language& language : kLanguages) {
    if (language.code == 1) continue;
    SCOPED_TRACE(language.name);
    const std::map<int, std::string> texts = Texts(language);
    EXPECT_EQ(texts.size(), english.size()) << "a text for every row";
    for (const auto& [id, text] : english) {
      if (id >= kFirstCreditsLine && id <= kLastCreditsLine && text == ".") continue;
      const auto same = kSameAsEnglish.find(id);
      const bool stays = same != kSameAsEnglish.end() && same->second.count(language.code);
      ASSERT_TRUE(texts.count(id)) << id;
      if (stays) {
        EXPECT_EQ(texts.at(id), text) << id;
      } else {
        EXPECT_NE(texts.at(id), text) << id << " is the English";
      }
    }
  }
}

TEST_F(DemoDataLanguagesTest, EachTextFitsWhereItStandsAtItsLargestInEveryLanguage) {
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.name);
    const std::map<int, std::string> texts = Texts(language);
    for (const Place& place : kPlaces) {
      SCOPED_TRACE(place.where);
      for (int id : place.ids) {
        ASSERT_TRUE(texts.count(id)) << id;
        std::vector<std::string> lines = {texts.at(id)};
        const size_t blank = texts.at(id).find(' ');
        if (place.split && blank != std::string::npos)
          lines = {texts.at(id).substr(0, blank), texts.at(id).substr(blank + 1)};
        for (const std::string& line : lines) {
          const auto [left, right] = Extent(place, line);
          EXPECT_GE(left, place.left) << id << " " << line;
          EXPECT_LE(right, place.right) << id << " " << line;
        }
      }
    }
    for (const Pair& pair : kPairs) {
      SCOPED_TRACE(pair.where);
      const std::string left = texts.at(pair.left), right = texts.at(pair.right);
      const auto width = [&](const std::string& text, float pulse) {
        return pair.entries ? BarWidth(text) * pair.scale * pulse : InkWidth(text) * pair.scale;
      };
      for (const auto& [leftPulse, rightPulse] : {std::pair{1.1f, 0.8f}, std::pair{0.8f, 1.1f}}) {
        EXPECT_LE(width(left, leftPulse) / 2 + width(right, rightPulse) / 2, 2 * pair.x) << left << " " << right;
      }
      EXPECT_LE(pair.x + width(right, 1.1f) / 2, 320.0f) << right;
    }
  }
}

TEST_F(DemoDataLanguagesTest, TheDemosLastScreenWritesItsLinesAboveThePicturesLabel) {
  // The lines stand right-aligned at x 300, the first at y 210 (scale
  // 0.75), the others from y 180 down, 20 apart (0.5). The label's top, in
  // text units of the screen (the picture fills it: 480 rows, 240 above
  // the middle).
  const float labelTop = 240.0f - static_cast<float>(kDemoPictureLabel.y);
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.name);
    const std::map<int, std::string> texts = Texts(language);
    for (int i = 0; i < DemoScreenEntity::kLineCount; ++i) {
      const std::string& line = texts.at(DemoScreenEntity::kFirstText + i);
      const float scale = i == 0 ? 0.75f : 0.5f;
      const float y = i == 0 ? 210.0f : 200.0f - 20.0f * static_cast<float>(i);
      // A glyph's cell is 32 units high; its letters' band and outline
      // reach 13 units below its middle.
      EXPECT_GT(y - 13.0f * scale, labelTop) << line;
      EXPECT_GE(300.0f - InkWidth(line) * scale, -320.0f) << line;
    }
  }
}

}  // namespace
