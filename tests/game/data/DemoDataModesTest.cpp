// The demo data set's game modes, as the game reads them from a copy of the
// run folder: the index built from "demo\modes" lists every mode with its
// game type and titles and no file fails to parse; and each mode, selected
// and run by the game-mode harness (the Game Logic Task's part), sends what
// its round needs (the level with its row count, the weapons, the score, the
// clock) and ends its round by its own rules: the versus mode on a cleared
// wall, on the other boat's last life, or on time, when it shows both
// halves' tallies (played alone: won on its cleared wall, lost with its own
// last life or on time); the tournament mode, which sets its score whole,
// after its sixty ticks or on the last life; the campaign's modes on their
// goal or the last life. The clocks' seconds stay whole from one tick to
// the next: the tournament's all round, the versus mode's in its last ten
// seconds (10 down to 1, nothing before or once the round is decided),
// those drawn on black outlines. Every text a round shows reads in the
// game's language (the modes' titles, the tasks, the tournament's start,
// each end of a round); the tutorial tells in every language what pops a
// block and how a shot is aimed and charged, and time up's heading over
// each half's blocks reads in every language for one block as for many;
// each such line fits its place on the screen.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DemoTextData.h"
#include "ZuvLogCapture.h"
#include "frontend/Fonts.h"
#include "frontend/TextEntity.h"
#include "frontend/screens/ScreenParts.h"
#include "GameModeHarness.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/MessageIds.h"
#include "tasks/ScriptBuffer.h"

namespace {

constexpr int kTimer1 = 23100;
constexpr int kTimer2 = 23101;
constexpr int kTimer3 = 23102;
// NUMWEAPONS is the integer parameter 0 (with HIDDEN_ID).
constexpr int kNumWeapons = GameModeEventParams::kHiddenId;

// A message a program sent, with a copy of the side's parameter block and
// the words of the text buffer it names.
struct SentMessage {
  int id = 0;
  int param = 0;
  GameModeEventParams params;
  std::vector<std::string> buffer;

  int Int(int index) const { return params.ints[index]; }
  std::string Text() const { return params.text.GetText(); }
};

// Whether an id is a message that scripts send with their parameter block
// (the level load and the game-mode events, but the timers' ticks, which the
// tests send themselves).
bool IsScriptMessage(int id) {
  return id == MSG_LOAD_LEVEL || (id >= 23000 && id <= 23140 && (id < kTimer1 || id > 23109));
}

// A clock's text, shown at one tick, is whole (no fade) from then until the
// next tick `intervalMs` later, and gone within a frame or two after it,
// so that the top never goes blank nor shows two numbers at once.
void ExpectShownUntilNextTick(const SentMessage& text, int intervalMs) {
  const ZVector4& lifetime = text.params.vectors[GameModeEventParams::kLifetime];
  const float interval = static_cast<float>(intervalMs) / 1000.0f;
  EXPECT_EQ(lifetime.x, 0.0f) << text.Text() << ": whole at once";
  EXPECT_GE(lifetime.z, interval) << text.Text() << ": whole until the next tick";
  EXPECT_LE(lifetime.w, interval + 0.05f) << text.Text() << ": gone when the next one comes";
}

// The screen's width in text units where the scripts place their texts
// (x from -320 to 320).
constexpr float kScreenWidth = 640.0f;

// How wide a text is drawn at the scale, in text units, by the fonts'
// kerning (loaded by the text check).
float DrawnWidth(const std::string& text, float scale) {
  TextEntity line;
  line.SetText(text.c_str(), 0, 1.0f);
  return static_cast<float>(line.GetWidth()) * scale;
}

// The largest of a text's scales (SCALE1 to SCALE5), the size it swells to.
float LargestScale(const SentMessage& text) {
  float largest = 0.0f;
  for (int i = GameModeEventParams::kScale1; i <= GameModeEventParams::kScale5; ++i)
    largest = std::max(largest, text.params.vectors[i].x);
  return largest;
}

// How wide a text's ink, outline and all, is drawn at its largest (half a
// letter's ink beyond its kerned width at each end, and the outline).
float InkAtLargest(const SentMessage& text) {
  const float largest = LargestScale(text);
  return DrawnWidth(text.Text(), largest) + 19.0f * largest;
}

// A text's outline colour (the second colour, OUTLINE1 to OUTLINE3).
bool OutlinesAre(const SentMessage& text, const ZVector4& colour) {
  for (int i = GameModeEventParams::kOutline1; i <= GameModeEventParams::kOutline3; ++i) {
    const ZVector4& v = text.params.vectors[i];
    if (v.x != colour.x || v.y != colour.y || v.z != colour.z || v.w != colour.w) return false;
  }
  return true;
}

class DemoDataModesTest : public GameModeTest {
 protected:
  void SetUp() override {
    GameModeTest::SetUp();
    RecordingTask* recorder = AddTask("script");
    recorder->onMessage = [this](Message* message) {
      if (!IsScriptMessage(message->id) || !message->data) return;
      SentMessage sent;
      sent.id = message->id;
      sent.param = message->param;
      sent.params = *static_cast<const GameModeEventParams*>(message->data);
      ScriptBuffer* buffer =
          ScriptBuffer::FromHandle(sent.params.ints[GameModeEventParams::kBufferName]);
      if (TextBuffer* words = buffer ? buffer->AsTextBuffer() : nullptr)
        for (size_t i = 0; i < words->GetCount(); ++i) sent.buffer.push_back(words->GetWord(i));
      this->sent.push_back(sent);
    };
  }

  // Loads the mode file of the data set and starts a round of the mode.
  void StartMode(const char* file, const char* mode, int sides) {
    SetValue(5000003, sides);
    ASSERT_EQ(manager.LoadModeFile(ZString((std::string("demo\\modes\\") + file).c_str())), S_OK)
        << ErrorFile();
    logic->StartRound(manager, mode);
    ASSERT_TRUE(logic->HasProgram(0)) << mode;
  }

  // Starts the mode afresh in the language (game value 99) with the text
  // check on until `play` has run too, and expects every text to have
  // passed it: each character one the fonts draw.
  void PlayInLanguage(int language, const char* file, const char* mode, int sides,
                      const std::function<void()>& play = {}) {
    manager.Clear();
    sent.clear();
    SetValue(99, language);
    const bool checking = g_CheckText;
    g_CheckText = true;
    ZuvLogCapture log;
    StartMode(file, mode, sides);
    if (play) play();
    g_CheckText = checking;
    EXPECT_EQ(log.Text().find("failed a text check"), std::string::npos) << log.Text();
  }

  std::vector<SentMessage> Sent(int id) const {
    std::vector<SentMessage> found;
    for (const SentMessage& message : sent)
      if (message.id == id) found.push_back(message);
    return found;
  }
  // A timer's tick as the Timer Task sends it, with the side it was made for.
  void Tick(int side, int timer = kTimer1) { root->SendMessage(timer, side, nullptr); }
  // The timer of the id that the script made last, or null.
  const SentMessage* TimerMade(int timer) const {
    const SentMessage* made = nullptr;
    for (const SentMessage& message : sent)
      if (message.id == MSG_GME_CREATE_TIMER && message.Int(GameModeEventParams::kMessageId) == timer) made = &message;
    return made;
  }
  // The texts the script showed from message `from` on.
  std::vector<std::string> TextsFrom(size_t from) const {
    std::vector<std::string> texts;
    for (size_t i = from; i < sent.size(); ++i)
      if (sent[i].id == MSG_GME_CREATE_TEXT) texts.push_back(sent[i].Text());
    return texts;
  }
  void Count(int side, char variable, int amount) {
    logic->AddToCounter(side, variable - 'A', amount);
  }
  // A round of two sides in which each has destroyed its blocks, up to its
  // clock's time up.
  void PlayToTimeUp(int leftDestroyed, int rightDestroyed) {
    Count(0, 'D', leftDestroyed);
    Count(1, 'D', rightDestroyed);
    logic->Frames(5);
    Tick(0);
    logic->Frames(3);
    Tick(0);
    logic->Frames(3);
  }

  DemoTextFolder data;
  std::vector<SentMessage> sent;
};

TEST_F(DemoDataModesTest, TheIndexListsEveryModeWithItsTypeAndTitleAndNoFileFails) {
  manager.BuildIndex("demo\\data\\gmindex.dat", "demo\\modes");
  EXPECT_EQ(ErrorFile(), "") << "no mode file has a parse error";
  EXPECT_TRUE(data.Exists("demo/data/gmindex.dat"));
  // Each mode's title in the languages 1, 2, 3, 4, 5, 8 and 9 (English,
  // French, German, Italian, Spanish, Polish, Japanese in Latin letters).
  const struct {
    const char* name;
    int gameType;
    bool cpuCanPlay;
    std::vector<std::string> titles;
  } expected[] = {
      {"Default", 0, true,
       {"Versus", "Affrontement", "Gegeneinander", "Sfida", "Enfrentamiento", "Rywalizacja", "Taisen"}},
      {"Countdown", 2, false,
       {"Countdown", "Compte_\u00e0_rebours", "Gegen_die_Uhr", "Conto_alla_rovescia", "Cuenta_atr\u00e1s",
        "Odliczanie", "Kauntodaun"}},
      {"tut1", 1, false, {"Tutorial", "Tutoriel", "Tutorial", "Tutorial", "Tutorial", "Samouczek", "Chuutoriaru"}},
      {"Clearance", 1, false,
       {"Clearance", "D\u00e9blayage", "Abriss", "Demolizione", "Derribo", "Rozbi\u00f3rka", "Zenkeshi"}},
      {"StarHunt", 1, false,
       {"Star_hunt", "Chasse_aux_\u00e9toiles", "Sternenjagd", "Caccia_alle_stelle", "Caza_de_estrellas",
        "\u0141owy_na_gwiazdy", "Hoshi_atsume"}}};
  constexpr int kLanguages[] = {1, 2, 3, 4, 5, 8, 9};
  ASSERT_EQ(manager.GetModeCount(), static_cast<int>(std::size(expected)));
  for (const auto& mode : expected) {
    int index = -1;
    for (int i = 0; i < manager.GetModeCount(); ++i)
      if (manager.GetModeName(i) == ZString(mode.name)) index = i;
    ASSERT_GE(index, 0) << mode.name;
    EXPECT_EQ(manager.GetModeGameType(index), mode.gameType) << mode.name;
    EXPECT_EQ(manager.GetModeCpuCanPlay(index), mode.cpuCanPlay) << mode.name;
    EXPECT_EQ(manager.GetModeHiddenId(index), 0) << mode.name << ": unlocked from the start";
    for (size_t i = 0; i < std::size(kLanguages); ++i) {
      SetValue(99, kLanguages[i]);
      const std::string title = manager.GetModeText(index).GetText();
      EXPECT_EQ(title, mode.titles[i]) << mode.name;
      // Every character one the fonts draw; the mode list shows it upper
      // case on an entry (at most 0.88, centred), the high-score tables a
      // tournament's at 0.7 over a column centred 170 from the middle.
      g_CheckText = true;
      EXPECT_TRUE(CheckText(title.c_str())) << title;
      g_CheckText = false;
      const std::string caption = MenuCaption(ZString(title.c_str())).GetText();
      EXPECT_LE(DrawnWidth(caption, 0.88f), kScreenWidth - 120.0f) << caption;
      if (mode.gameType == 2) {
        EXPECT_LE(DrawnWidth(caption, 0.7f), 2 * 150.0f) << caption;
      }
    }
  }
  // The high-score tables are titled with the tournament modes' names.
  const auto scores = SplitTable(data.Read("hiscore.txt"));
  for (size_t row = 1; row < scores.size(); ++row) {
    bool tournament = false;
    for (int i = 0; i < manager.GetModeCount(); ++i)
      tournament |= manager.GetModeName(i) == ZString(scores[row][0].c_str()) &&
                    manager.GetModeGameType(i) == 2;
    EXPECT_TRUE(tournament) << scores[row][0];
  }
  // A second start reads the saved index.
  GameModeManager again;
  ASSERT_EQ(again.LoadIndex(ZString("demo\\data\\gmindex.dat")), S_OK);
  EXPECT_EQ(again.GetModeCount(), manager.GetModeCount());
}

TEST_F(DemoDataModesTest, EveryModeLoadsAWholeLevelOfItsFilesAndHandsOutWeapons) {
  const struct {
    const char* file;
    const char* mode;
    int sides;
    int rows;
  } modes[] = {{"default.txt", "Default", 2, 12},
               {"countdown.txt", "Countdown", 1, 10},
               {"quest.txt", "tut1", 1, 6},
               {"quest.txt", "Clearance", 1, 8},
               {"quest.txt", "StarHunt", 1, 10}};
  for (const auto& mode : modes) {
    manager.Clear();
    sent.clear();
    StartMode(mode.file, mode.mode, mode.sides);
    const std::vector<SentMessage> levels = Sent(MSG_LOAD_LEVEL);
    ASSERT_FALSE(levels.empty()) << mode.mode;
    // The land takes the message of every side but 1.
    const SentMessage& level = levels[0];
    EXPECT_NE(level.Int(GameModeEventParams::kSide), 1) << mode.mode;
    EXPECT_EQ(level.Int(GameModeEventParams::kNumLines), mode.rows) << mode.mode;
    ASSERT_FALSE(level.buffer.empty()) << mode.mode;
    for (const std::string& name : level.buffer)
      EXPECT_TRUE(data.Exists("demo/levels/" + name)) << mode.mode << " names " << name;
    // Every round needs weapons: the front end empties the list at the
    // start of a game.
    const std::vector<SentMessage> random = Sent(MSG_GME_RANDOM_WEAPONS);
    const std::vector<SentMessage> lists = Sent(MSG_GME_LOAD_WEAPON_LIST);
    EXPECT_FALSE(random.empty() && lists.empty()) << mode.mode;
    for (const SentMessage& message : random) EXPECT_GT(message.Int(kNumWeapons), 0) << mode.mode;
    for (const SentMessage& message : lists)
      EXPECT_TRUE(data.Exists("demo/levels/" + message.Text())) << mode.mode;
    EXPECT_FALSE(Sent(MSG_GME_ACTIVATE_SCORE).empty()) << mode.mode;
    // Nothing ends a round that has not begun.
    logic->Frames(3);
    for (int id : {MSG_GME_WIN_CONDITION, MSG_GME_LOSE_CONDITION, MSG_GME_GAME_OVER})
      EXPECT_TRUE(Sent(id).empty()) << mode.mode << " " << id;
  }
}

TEST_F(DemoDataModesTest, TheVersusRoundEndsWhenTimeIsUpWithTheSideThatDestroyedMoreAndShowsBothTallies) {
  const struct {
    int destroyed0, destroyed1;
    int winner;
  } cases[] = {{0, 0, 0}, {7, 3, 0}, {3, 7, 1}, {12, 31, 1}};
  for (const auto& c : cases) {
    manager.Clear();
    sent.clear();
    StartMode("default.txt", "Default", 2);
    // The clock is the left side's one-shot timer of at most 120 s.
    const SentMessage* clock = TimerMade(kTimer1);
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->param, 0);
    EXPECT_GT(clock->Int(GameModeEventParams::kInterval), 0);
    EXPECT_LE(clock->Int(GameModeEventParams::kInterval), 120000);
    EXPECT_EQ(clock->Int(GameModeEventParams::kRepeat), 0);
    // No counter has come in (still waiting for the land and the boats).
    Count(0, 'D', c.destroyed0);
    Count(1, 'D', c.destroyed1);
    logic->Frames(5);
    ASSERT_TRUE(Sent(MSG_GME_WIN_CONDITION).empty());
    Tick(0);
    logic->Frames(3);
    Tick(0);
    logic->Frames(3);
    const std::vector<SentMessage> wins = Sent(MSG_GME_WIN_CONDITION);
    ASSERT_EQ(wins.size(), 1u) << c.destroyed0 << " " << c.destroyed1;
    // Sent by the winner: its param and SIDE both name it.
    EXPECT_EQ(wins[0].param, c.winner);
    EXPECT_EQ(wins[0].Int(GameModeEventParams::kSide), c.winner);
    // Then (the win clears the texts on screen) the number that decided:
    // "TIME UP!" in the middle, and over each half (SIDE 0 left, 1 right)
    // its side's blocks destroyed under the heading that names them.
    const auto win = std::find_if(sent.begin(), sent.end(),
                                  [](const SentMessage& m) { return m.id == MSG_GME_WIN_CONDITION; });
    std::vector<std::pair<std::string, int>> texts;
    for (auto m = win; m != sent.end(); ++m)
      if (m->id == MSG_GME_CREATE_TEXT) texts.emplace_back(m->Text(), m->Int(GameModeEventParams::kSide));
    const std::string left = std::to_string(c.destroyed0);
    const std::string right = std::to_string(c.destroyed1);
    const std::vector<std::pair<std::string, int>> tallies =
        c.winner == 0 ? std::vector<std::pair<std::string, int>>{{"TIME UP!", 2}, {left, 0}, {right, 1},
                                                                 {"BLOCKS DESTROYED", 0}, {"BLOCKS DESTROYED", 1}}
                      : std::vector<std::pair<std::string, int>>{{"TIME UP!", 2}, {right, 1}, {left, 0},
                                                                 {"BLOCKS DESTROYED", 0}, {"BLOCKS DESTROYED", 1}};
    EXPECT_EQ(texts, tallies) << c.destroyed0 << " " << c.destroyed1;
    for (const SentMessage& text : Sent(MSG_GME_CREATE_TEXT))
      EXPECT_EQ(text.Int(GameModeEventParams::kJustify), 2) << text.Text();
  }
}

TEST_F(DemoDataModesTest, TimeUpsHeadingReadsInEveryLanguageForOneBlockAsForMany) {
  // Time up with 1 block destroyed on the left and 12 on the right: each
  // half's number under one heading in the game's language (game value
  // 99), the same over both halves and for 1 as for 12 (it holds no count,
  // so "1" never reads as "1 BLOCKS"), every character one the fonts draw,
  // above the number and, at its largest, its ink, outline and all,
  // keeping 40 units of its half clear at each side.
  const struct {
    int language;
    const char* heading;
  } headings[] = {{1, "BLOCKS DESTROYED"},   {2, "BLOCS D\u00c9TRUITS"},
                  {3, "ZERST\u00d6RTE BL\u00d6CKE"}, {4, "BLOCCHI DISTRUTTI"},
                  {5, "BLOQUES DESTRUIDOS"}, {8, "ZNISZCZONE KLOCKI"},
                  {9, "KOWASHITA BUROKKU"}};
  for (const auto& h : headings) {
    SCOPED_TRACE(h.language);
    PlayInLanguage(h.language, "default.txt", "Default", 2, [this] { PlayToTimeUp(1, 12); });
    ASSERT_EQ(Sent(MSG_GME_WIN_CONDITION).size(), 1u);
    std::map<std::string, std::vector<const SentMessage*>> shown;
    for (const SentMessage& text : sent)
      if (text.id == MSG_GME_CREATE_TEXT) shown[text.Text()].push_back(&text);
    ASSERT_EQ(shown[h.heading].size(), 2u) << "one heading over each half";
    ASSERT_EQ(shown["1"].size(), 1u);
    ASSERT_EQ(shown["12"].size(), 1u);
    for (const SentMessage* heading : shown[h.heading]) {
      const int side = heading->Int(GameModeEventParams::kSide);
      const SentMessage* number = side == 0 ? shown["1"][0] : shown["12"][0];
      EXPECT_EQ(number->Int(GameModeEventParams::kSide), side);
      EXPECT_GT(heading->params.vectors[GameModeEventParams::kPosition].y,
                number->params.vectors[GameModeEventParams::kPosition].y)
          << "above the number";
      EXPECT_LE(InkAtLargest(*heading), kScreenWidth / 2 - 80.0f) << "within its half";
    }
  }
}

TEST_F(DemoDataModesTest, TheVersusRoundIsWonByAClearedWallOrTheOtherBoatsLastLife) {
  const struct {
    const char* what;
    int side;       // whose counter changes
    char variable;  // T blocks on screen, L lives
    int winner;
  } cases[] = {{"left wall cleared", 0, 'T', 0},
               {"right wall cleared", 1, 'T', 1},
               {"left boat out of lives", 0, 'L', 1},
               {"right boat out of lives", 1, 'L', 0}};
  for (const auto& c : cases) {
    manager.Clear();
    sent.clear();
    StartMode("default.txt", "Default", 2);
    for (int side = 0; side < 2; ++side) {
      Count(side, 'T', 40);
      Count(side, 'L', 3);
    }
    logic->Frames(2);
    ASSERT_TRUE(Sent(MSG_GME_WIN_CONDITION).empty()) << c.what;
    Count(c.side, c.variable, c.variable == 'T' ? -40 : -3);
    logic->Frames(3);
    // The clock running out after the round was decided changes nothing.
    Tick(0);
    logic->Frames(3);
    const std::vector<SentMessage> wins = Sent(MSG_GME_WIN_CONDITION);
    ASSERT_EQ(wins.size(), 1u) << c.what;
    EXPECT_EQ(wins[0].param, c.winner) << c.what;
    EXPECT_EQ(wins[0].Int(GameModeEventParams::kSide), c.winner) << c.what;
  }
}

TEST_F(DemoDataModesTest, TheVersusModeAloneIsWonOnItsWallAndLostOnItsLastLifeOrTheTime) {
  // One side (a game without the front end): one program serves the whole
  // sea with side code 2; there is no other boat and nobody to beat, and
  // the time running out with the wall standing loses the round.
  const struct {
    const char* what;
    char variable;  // the counter that changes, or 0 for the clock
    int end;        // the message that ends the round
    const char* text;
  } cases[] = {{"wall cleared", 'T', MSG_GME_WIN_CONDITION, "WALL CLEARED!"},
               {"last life lost", 'L', MSG_GME_LOSE_CONDITION, "OUT OF LIVES"},
               {"time up with the wall standing", 0, MSG_GME_LOSE_CONDITION, "TIME UP!"}};
  for (const auto& c : cases) {
    manager.Clear();
    sent.clear();
    StartMode("default.txt", "Default", 1);
    // The clock is the side's own one-shot timer of 90 s.
    const SentMessage* clock = TimerMade(kTimer1);
    ASSERT_TRUE(clock) << c.what;
    EXPECT_EQ(clock->param, 2);
    EXPECT_EQ(clock->Int(GameModeEventParams::kInterval), 90000);
    EXPECT_EQ(clock->Int(GameModeEventParams::kRepeat), 0);
    // Nothing ends while the land and the boat have not counted.
    logic->Frames(3);
    Count(0, 'T', 40);
    Count(0, 'L', 3);
    Count(0, 'D', 5);
    logic->Frames(3);
    for (int id : {MSG_GME_WIN_CONDITION, MSG_GME_LOSE_CONDITION, MSG_GME_GAME_OVER})
      ASSERT_TRUE(Sent(id).empty()) << c.what << " " << id;

    if (c.variable)
      Count(0, c.variable, c.variable == 'T' ? -40 : -3);
    else
      Tick(2);
    logic->Frames(3);
    // Whatever comes later changes nothing: the clock, a lost life, the wall.
    Tick(2);
    Count(0, 'L', -3);
    Count(0, 'T', -40);
    logic->Frames(3);

    const std::vector<SentMessage> ends = Sent(c.end);
    ASSERT_EQ(ends.size(), 1u) << c.what;
    EXPECT_EQ(ends[0].param, 2) << c.what;
    EXPECT_EQ(ends[0].Int(GameModeEventParams::kSide), 2) << c.what;
    EXPECT_EQ(Sent(MSG_GME_WIN_CONDITION).size() + Sent(MSG_GME_LOSE_CONDITION).size() +
                  Sent(MSG_GME_GAME_OVER).size(),
              1u)
        << c.what;
    // The player is told why, in the middle of the screen.
    const std::vector<SentMessage> texts = Sent(MSG_GME_CREATE_TEXT);
    ASSERT_EQ(texts.size(), 1u) << c.what;
    EXPECT_EQ(texts[0].Text(), c.text);
    EXPECT_EQ(texts[0].param, 2);
    EXPECT_EQ(texts[0].Int(GameModeEventParams::kJustify), 2);
  }
}

TEST_F(DemoDataModesTest, TheTournamentRoundCountsDownSixtySecondsAndScoresEveryBlock) {
  StartMode("countdown.txt", "Countdown", 1);
  const std::vector<SentMessage> tables = Sent(MSG_GME_SET_HIGHSCORE_TABLE);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].Text(), "Countdown");
  const std::vector<SentMessage> timers = Sent(MSG_GME_CREATE_TIMER);
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(timers[0].Int(GameModeEventParams::kMessageId), kTimer1);
  EXPECT_EQ(timers[0].Int(GameModeEventParams::kInterval), 1000);
  EXPECT_EQ(timers[0].Int(GameModeEventParams::kRepeat), 1);
  ASSERT_EQ(Sent(MSG_GME_CREATE_TEXT).size(), 1u);
  EXPECT_EQ(Sent(MSG_GME_CREATE_TEXT)[0].Text(), "GO!");

  // The score is set whole, 0 at the start, then 10 more for each block
  // destroyed, however many one counter update brings.
  auto scoresSet = [this] {
    std::vector<int> scores;
    for (const SentMessage& score : Sent(MSG_GME_SET_SCORE)) scores.push_back(score.Int(GameModeEventParams::kScore));
    return scores;
  };
  EXPECT_EQ(scoresSet(), std::vector<int>{0});
  Count(0, 'D', 1);
  Count(0, 'D', 1);
  Count(0, 'D', 3);
  EXPECT_EQ(scoresSet(), (std::vector<int>{0, 10, 20, 50}));
  EXPECT_TRUE(Sent(MSG_GME_INCREMENT_SCORE).empty());

  for (int second = 59; second >= 1; --second) {
    Tick(2);
    logic->Frame();
    EXPECT_EQ(Sent(MSG_GME_CREATE_TEXT).back().Text(), std::to_string(second));
    ExpectShownUntilNextTick(Sent(MSG_GME_CREATE_TEXT).back(), 1000);
  }
  EXPECT_TRUE(Sent(MSG_GME_GAME_OVER).empty());
  Tick(2);
  logic->Frames(2);
  EXPECT_EQ(Sent(MSG_GME_CREATE_TEXT).back().Text(), "0");
  ASSERT_EQ(Sent(MSG_GME_DELETE_TIMER).size(), 1u);
  EXPECT_EQ(Sent(MSG_GME_DELETE_TIMER)[0].Int(GameModeEventParams::kMessageId), kTimer1);
  EXPECT_EQ(Sent(MSG_GME_GAME_OVER).size(), 1u);
  // Over: later ticks and lost lives change nothing.
  Tick(2);
  Count(0, 'L', 3);
  Count(0, 'L', -3);
  logic->Frames(2);
  EXPECT_EQ(Sent(MSG_GME_GAME_OVER).size(), 1u);
  EXPECT_EQ(Sent(MSG_GME_CREATE_TEXT).back().Text(), "0");

  // A round that the boat's last life ends before the time.
  manager.Clear();
  sent.clear();
  StartMode("countdown.txt", "Countdown", 1);
  Count(0, 'L', 3);
  logic->Frames(2);
  Count(0, 'L', -3);
  logic->Frames(2);
  EXPECT_EQ(Sent(MSG_GME_GAME_OVER).size(), 1u);
  EXPECT_EQ(Sent(MSG_GME_DELETE_TIMER).size(), 1u);
}

TEST_F(DemoDataModesTest, TheVersusRoundShowsTheSecondsLeftInItsLastTenSeconds) {
  // Ten seconds before time up the clock's side (the left one, or the one
  // program of a side alone) counts down at the top of the screen: 10 at
  // its timer, then 9 to 1 at the ticks of a second's timer, each whole
  // until the next; nothing before, and nothing once the round is decided.
  const struct {
    const char* what;
    int sides;
    bool decidedBefore;  // the left wall cleared before the last ten seconds
    std::vector<std::string> shown;
  } cases[] = {{"two sides", 2, false, {"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}},
               {"a side alone", 1, false, {"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}},
               {"decided before", 2, true, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    manager.Clear();
    sent.clear();
    StartMode("default.txt", "Default", c.sides);
    const SentMessage* clock = TimerMade(kTimer1);
    const SentMessage* lastTen = TimerMade(kTimer2);
    ASSERT_TRUE(clock && lastTen);
    EXPECT_EQ(lastTen->Int(GameModeEventParams::kInterval), clock->Int(GameModeEventParams::kInterval) - 10000);
    EXPECT_EQ(lastTen->Int(GameModeEventParams::kRepeat), 0);
    EXPECT_EQ(lastTen->Int(GameModeEventParams::kSide), clock->Int(GameModeEventParams::kSide));
    const int side = clock->Int(GameModeEventParams::kSide);
    for (int s = 0; s < c.sides; ++s) {
      Count(s, 'T', 40);
      Count(s, 'L', 3);
    }
    logic->Frames(3);
    if (c.decidedBefore) Count(0, 'T', -40);
    logic->Frames(3);
    const size_t before = sent.size();
    EXPECT_TRUE(TextsFrom(0).empty()) << "nothing shown before the last ten seconds";

    Tick(side, kTimer2);
    logic->Frame();
    const SentMessage* seconds = TimerMade(kTimer3);
    ASSERT_TRUE(seconds);
    EXPECT_EQ(seconds->Int(GameModeEventParams::kInterval), 1000);
    EXPECT_EQ(seconds->Int(GameModeEventParams::kRepeat), 1);
    const int tickSide = seconds->Int(GameModeEventParams::kSide);
    EXPECT_EQ(tickSide, side) << "the ticks reach the clock's side";
    for (int tick = 1; tick <= 10; ++tick) {
      Tick(tickSide, kTimer3);
      logic->Frame();
    }
    EXPECT_EQ(TextsFrom(before), c.shown);
    for (size_t i = before; i < sent.size(); ++i) {
      if (sent[i].id != MSG_GME_CREATE_TEXT) continue;
      // Over the middle of the sea (SIDE 2 is shifted to neither half), at
      // the top, centred.
      EXPECT_EQ(sent[i].Int(GameModeEventParams::kSide), 2);
      EXPECT_EQ(sent[i].Int(GameModeEventParams::kJustify), 2);
      EXPECT_EQ(sent[i].params.vectors[GameModeEventParams::kPosition].x, 0.0f);
      EXPECT_GE(sent[i].params.vectors[GameModeEventParams::kPosition].y, 150.0f);
      ExpectShownUntilNextTick(sent[i], 1000);
      // The first font's faces on its outlines in opaque black, which part
      // the white digits from the light blocks they cross.
      EXPECT_EQ(sent[i].params.vectors[GameModeEventParams::kPosition].w, 0.0f) << "the first font";
      EXPECT_TRUE(OutlinesAre(sent[i], ZVector4(0.0f, 0.0f, 0.0f, 1.0f))) << sent[i].Text();
    }
    const size_t afterSeconds = sent.size();
    // The tenth tick stops the ticks; the clock's own time up follows.
    const std::vector<SentMessage> stops = Sent(MSG_GME_DELETE_TIMER);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].Int(GameModeEventParams::kMessageId), kTimer3);
    Tick(side);
    logic->Frames(2);
    EXPECT_EQ(Sent(MSG_GME_WIN_CONDITION).size() + Sent(MSG_GME_LOSE_CONDITION).size(), 1u);
    // The texts of time up stand over the wall and its bursts the same
    // way: the first font's faces on black outlines.
    for (size_t i = afterSeconds; i < sent.size(); ++i) {
      if (sent[i].id == MSG_GME_CREATE_TEXT) {
        EXPECT_EQ(sent[i].params.vectors[GameModeEventParams::kPosition].w, 0.0f) << sent[i].Text();
        EXPECT_TRUE(OutlinesAre(sent[i], ZVector4(0.0f, 0.0f, 0.0f, 1.0f))) << sent[i].Text();
      }
    }
  }
}

TEST_F(DemoDataModesTest, TheTutorialSaysInEveryLanguageWhatPopsABlockAndHowToAimAndCharge) {
  // Under its task (itself in the game's language), one line on what pops
  // a block and under that one on aiming (Up and Down) and charging
  // (holding fire fills the power bar), in the game's language (game value
  // 99), read from the mode file as the game reads it (its accented letters
  // through UTF-16), every character one the fonts draw, at least as long
  // as the task and narrower than the screen.
  const struct {
    int language;
    const char* task;
    const char* pop;
    const char* shoot;
  } lines[] = {{1, "SHOOT 20 BLOCKS", "POP A BLOCK WITH A SHOT OF ITS OWN COLOUR",
                "UP AND DOWN AIM, HOLD FIRE TO CHARGE THE POWER BAR"},
               {2, "D\u00c9TRUISEZ 20 BLOCS", "FAITES \u00c9CLATER UN BLOC AVEC UN TIR DE SA COULEUR",
                "VISEZ AVEC HAUT ET BAS, MAINTENEZ TIR POUR CHARGER"},
               {3, "ZERST\u00d6RE 20 BL\u00d6CKE", "EIN SCHUSS IN DER FARBE EINES BLOCKS L\u00c4SST IHN PLATZEN",
                "ZIELE MIT HOCH UND RUNTER, HALTE FEUER ZUM AUFLADEN"},
               {4, "DISTRUGGI 20 BLOCCHI", "FAI SCOPPIARE UN BLOCCO CON UN COLPO DEL SUO COLORE",
                "MIRA CON SU E GI\u00d9, TIENI PREMUTO FUOCO PER CARICARE"},
               {5, "DESTRUYE 20 BLOQUES", "REVIENTA UN BLOQUE CON UN DISPARO DE SU COLOR",
                "APUNTA CON ARRIBA Y ABAJO, MANT\u00c9N DISPARO PARA CARGAR"},
               {8, "ZNISZCZ 20 KLOCK\u00d3W", "ROZBIJ KLOCEK POCISKIEM W JEGO KOLORZE",
                "G\u00d3RA I D\u00d3\u0141 CELUJ\u0104, TRZYMAJ STRZA\u0141, BY NA\u0141ADOWA\u0106"},
               {9, "20 BUROKKU O KOWASE", "BUROKKU WA ONAJI IRO NO TAMA DE KOWARERU",
                "UE SHITA DE NERAI, FAIA NAGAOSHI DE PAWAA O TAMERU"}};
  for (const auto& line : lines) {
    SCOPED_TRACE(line.language);
    PlayInLanguage(line.language, "quest.txt", "tut1", 1);
    const std::vector<SentMessage> texts = Sent(MSG_GME_CREATE_TEXT);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0].Text(), line.task);
    EXPECT_EQ(texts[1].Text(), line.pop);
    EXPECT_EQ(texts[2].Text(), line.shoot);
    for (size_t i : {1u, 2u}) {
      SCOPED_TRACE(texts[i].Text());
      EXPECT_EQ(texts[i].Int(GameModeEventParams::kJustify), 2);
      EXPECT_LT(texts[i].params.vectors[GameModeEventParams::kPosition].y,
                texts[i - 1].params.vectors[GameModeEventParams::kPosition].y)
          << "below the line before";
      EXPECT_GE(texts[i].params.vectors[GameModeEventParams::kLifetime].w,
                texts[0].params.vectors[GameModeEventParams::kLifetime].w)
          << "as long as the task at least";
      EXPECT_LE(DrawnWidth(texts[i].Text(), LargestScale(texts[i])), kScreenWidth - 40.0f) << "within the screen";
    }
  }
}

TEST_F(DemoDataModesTest, EveryTaskAndEveryEndOfARoundReadsInTheGamesLanguage) {
  // The rounds' other texts, each in the seven languages (1, 2, 3, 4, 5, 8,
  // 9): the campaign's tasks and the tournament's start, and how the versus
  // round ends, for a side alone and on time between two. Each reads in the
  // game's language, never the English in another, every character one the
  // fonts draw, and fits the screen at the scale it holds while it is read;
  // as it swells when it comes in, its ink, outline and all, keeps 40 units
  // of the screen clear at each side.
  const auto alone = [this](char variable) {
    return [this, variable] {
      Count(0, 'T', 40);
      Count(0, 'L', 3);
      logic->Frames(3);
      if (variable)
        Count(0, variable, variable == 'T' ? -40 : -3);
      else
        Tick(2);
      logic->Frames(3);
    };
  };
  const struct {
    const char* file;
    const char* mode;
    int sides;
    std::function<void()> play;
    bool last;  // the text is the last one shown, else the first
    std::vector<std::string> texts;
  } cases[] = {
      {"quest.txt", "Clearance", 1, {}, false,
       {"CLEAR THE WALL", "ABATTEZ LE MUR", "R\u00c4UME DIE MAUER AB", "ABBATTI IL MURO", "DERRIBA EL MURO",
        "ZBURZ MUR", "KABE O KESE"}},
      {"quest.txt", "StarHunt", 1, {}, false,
       {"COLLECT 5 STARS", "RAMASSEZ 5 \u00c9TOILES", "SAMMLE 5 STERNE", "RACCOGLI 5 STELLE", "RECOGE 5 ESTRELLAS",
        "ZBIERZ 5 GWIAZDEK", "HOSHI O 5 KO ATSUMERO"}},
      {"countdown.txt", "Countdown", 1, {}, false,
       {"GO!", "PARTEZ !", "LOS!", "VIA!", "\u00a1YA!", "START!", "SUTAATO!"}},
      {"default.txt", "Default", 1, alone('T'), true,
       {"WALL CLEARED!", "MUR ABATTU !", "MAUER ABGER\u00c4UMT!", "MURO ABBATTUTO!", "\u00a1MURO DERRIBADO!",
        "MUR ZBURZONY!", "KABE KURIA!"}},
      {"default.txt", "Default", 1, alone('L'), true,
       {"OUT OF LIVES", "PLUS DE VIES", "KEINE LEBEN MEHR", "VITE ESAURITE", "SIN VIDAS", "KONIEC \u017bY\u0106",
        "ZANKI ZERO"}},
      {"default.txt", "Default", 1, alone(0), true,
       {"TIME UP!", "TEMPS \u00c9COUL\u00c9 !", "ZEIT UM!", "TEMPO SCADUTO!", "\u00a1TIEMPO!", "KONIEC CZASU!",
        "TAIMU APPU!"}},
  };
  constexpr int kLanguages[] = {1, 2, 3, 4, 5, 8, 9};
  for (const auto& c : cases) {
    for (size_t i = 0; i < std::size(kLanguages); ++i) {
      SCOPED_TRACE(c.texts[i]);
      PlayInLanguage(kLanguages[i], c.file, c.mode, c.sides, c.play);
      const std::vector<SentMessage> texts = Sent(MSG_GME_CREATE_TEXT);
      ASSERT_FALSE(texts.empty());
      const SentMessage& shown = c.last ? texts.back() : texts.front();
      EXPECT_EQ(shown.Text(), c.texts[i]);
      const float held = std::max(shown.params.vectors[GameModeEventParams::kScale3].x,
                                  shown.params.vectors[GameModeEventParams::kScale4].x);
      EXPECT_LE(DrawnWidth(shown.Text(), held), kScreenWidth - 40.0f);
      EXPECT_LE(InkAtLargest(shown), kScreenWidth - 80.0f) << "as it swells";
    }
  }
  // Time up between two sides: "TIME UP!" over the middle, in the language.
  const char* const timeUp[] = {"TIME UP!", "TEMPS \u00c9COUL\u00c9 !", "ZEIT UM!", "TEMPO SCADUTO!",
                                "\u00a1TIEMPO!", "KONIEC CZASU!", "TAIMU APPU!"};
  for (size_t i = 0; i < std::size(kLanguages); ++i) {
    SCOPED_TRACE(timeUp[i]);
    PlayInLanguage(kLanguages[i], "default.txt", "Default", 2, [this] { PlayToTimeUp(2, 1); });
    const std::vector<SentMessage> texts = Sent(MSG_GME_CREATE_TEXT);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().Text(), timeUp[i]);
    EXPECT_EQ(texts.front().Int(GameModeEventParams::kSide), 2);
    EXPECT_LE(InkAtLargest(texts.front()), kScreenWidth - 80.0f) << "as it swells";
  }
}

TEST_F(DemoDataModesTest, TheTutorialShowsItsCountOfTwentyBlocksAtEveryTick) {
  // The count at the top of the free right half: the number ending left of
  // its middle and "/20" starting right of it, both lasting until the next
  // tick (twice a second), the number never past the goal.
  StartMode("quest.txt", "tut1", 1);
  const std::vector<SentMessage> timers = Sent(MSG_GME_CREATE_TIMER);
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(timers[0].Int(GameModeEventParams::kMessageId), kTimer1);
  EXPECT_EQ(timers[0].Int(GameModeEventParams::kInterval), 500);
  EXPECT_EQ(timers[0].Int(GameModeEventParams::kRepeat), 1);
  const struct {
    int add;
    const char* shown;
  } steps[] = {{0, "0"}, {3, "3"}, {16, "19"}, {3, "20"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.shown);
    Count(0, 'D', step.add);
    if (step.add) {
      sent.clear();
      Tick(2);
      logic->Frame();
    }
    const std::vector<SentMessage> texts = Sent(MSG_GME_CREATE_TEXT);
    ASSERT_GE(texts.size(), 2u);
    const SentMessage& number = texts[texts.size() - 2];
    const SentMessage& goal = texts.back();
    EXPECT_EQ(number.Text(), step.shown);
    EXPECT_EQ(goal.Text(), "/20");
    EXPECT_EQ(number.Int(GameModeEventParams::kJustify), 1) << "right";
    EXPECT_EQ(goal.Int(GameModeEventParams::kJustify), 0) << "left";
    const ZVector4& left = number.params.vectors[GameModeEventParams::kPosition];
    const ZVector4& right = goal.params.vectors[GameModeEventParams::kPosition];
    EXPECT_GT(left.x, 100.0f) << "clear of the wall";
    EXPECT_LT(left.x, right.x);
    EXPECT_EQ(left.y, right.y);
    for (const SentMessage* text : {&number, &goal})
      EXPECT_FLOAT_EQ(text->params.vectors[GameModeEventParams::kLifetime].w, 0.5f) << "until the next tick";
  }
}

TEST_F(DemoDataModesTest, EachRoundEndsOnItsGoalOrOnTheLastLife) {
  const struct {
    const char* file;
    const char* mode;
    int sides;
    char goal;          // the counter of the mode's goal
    int before, after;  // its value once counted, and the value that ends the round
    int end;            // the message that ends it
  } cases[] = {{"quest.txt", "tut1", 1, 'D', 5, 20, MSG_GME_WIN_CONDITION},
               {"quest.txt", "Clearance", 1, 'T', 30, 0, MSG_GME_WIN_CONDITION},
               {"quest.txt", "StarHunt", 1, 'S', 2, 5, MSG_GME_WIN_CONDITION}};
  for (const auto& c : cases) {
    for (bool lastLife : {false, true}) {
      manager.Clear();
      sent.clear();
      StartMode(c.file, c.mode, c.sides);
      Count(0, 'L', 3);
      Count(0, c.goal, c.before);
      logic->Frames(2);
      ASSERT_TRUE(Sent(c.end).empty()) << c.mode;
      if (lastLife)
        Count(0, 'L', -3);
      else
        Count(0, c.goal, c.after - c.before);
      logic->Frames(3);
      const int expected = lastLife ? MSG_GME_LOSE_CONDITION : c.end;
      EXPECT_EQ(Sent(expected).size(), 1u) << c.mode << (lastLife ? " last life" : " goal");
      EXPECT_EQ(Sent(MSG_GME_WIN_CONDITION).size() + Sent(MSG_GME_LOSE_CONDITION).size() +
                    Sent(MSG_GME_GAME_OVER).size(),
                1u)
          << c.mode;
    }
  }
}

}  // namespace
