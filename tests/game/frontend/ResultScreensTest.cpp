// The screens after a game: the match result (winner, pictures, tallies,
// the next computer opponent), the high-score entry and tables, and the
// route-completed screen's share, flag and unlocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "ZuvLogCapture.h"
#include "frontend/HiScoreButton.h"
#include "frontend/SpinningButton.h"
#include "frontend/TextEntity.h"
#include "frontend/TitleButton.h"
#include "frontend/screens/ScreenParts.h"
#include "tasks/MessageIds.h"

namespace {

// Screen ids handed to Build or Send. The route-completed test also passes its id to
// FrontendScreens::Find to build that screen on a world of its own.
constexpr int kMatchResult = 15018;
constexpr int kEntry = 15020;
constexpr int kTables = 15021;
constexpr int kRouteCompleted = 15105;

class ResultScreensTest : public ScreenTest {
 protected:
  // Every test starts with store values 5000021 and 5000022 at 1201 and 1208; the match result
  // checks read 1201 as player 1's character. A test that needs another value overwrites it after
  // SetUp.
  void SetUp() override {
    ScreenTest::SetUp();
    SetIntValue(5000021, 1201);
    SetIntValue(5000022, 1208);
  }
  // The widgets of the slots whose type is the plain button, in slot order.
  std::vector<Button*> Pictures() const {
    // Scans slots 1 to kSlotCount and skips empty slots. The type id must equal the plain button's
    // exactly, so a widget reporting any other type id is left out whatever its class. The result
    // keeps slot order, which the tally test relies on.
    std::vector<Button*> pictures;
    for (int slot = 1; slot <= FrontendTask::kSlotCount; ++slot)
      if (Button* widget = frontend->GetItem(slot); widget && widget->GetTypeId() == Button::kTypeId)
        pictures.push_back(widget);
    return pictures;
  }
  std::string TitleText(int slot) const {
    // A missing widget, a widget that is not a title, or a title without a text entity all yield
    // "?", so a wrong slot fails the string comparison instead of dereferencing null.
    auto* title = dynamic_cast<TitleButton*>(frontend->GetItem(slot));
    return title && title->GetText() ? title->GetText()->GetText() : "?";
  }
  void Leave() {
    // The loops call this after every case, giving the cleared widgets 80 frames before the next
    // case builds.
    frontend->ClearScreen();
    Frames(80);
  }
};

// --- Match result ---

TEST_F(ResultScreensTest, TheMatchResultShowsTheWinnerByRoundsAndChoosesTheNextOpponentAfterAWin) {
  // The winner follows the rounds won: 2 to 1 gives player 1 and 1 to 2 gives player 2. The even 1
  // to 1 is expected to go to player 2.
  const struct {
    int roundsWon1, roundsWon2;
    int winner;  // 1 or 2
  } cases[] = {{2, 1, 1}, {1, 2, 2}, {1, 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.winner);
    SetIntValue(7000018, c.roundsWon1);
    SetIntValue(7000019, c.roundsWon2);
    // This is reset in every case because a player 1 win rewrites it to 1208 during the build.
    SetIntValue(FrontendTask::kGameValueOpponentCharacter, 1203);  // player 2's character, as the last match left it
    Build(kMatchResult);
    const bool first = c.winner == 1;
    auto* rays = dynamic_cast<SpinningButton*>(frontend->GetItem(1));
    ASSERT_NE(rays, nullptr);
    EXPECT_EQ(world.graphics.Get(rays->GetInstance()).resourceId, first ? 0x1030043u : 0x1030042u);
    // The title reads the text key, a space and the winner's number, e.g. "T3100112 2" for the 1
    // to 2 case.
    EXPECT_EQ(TitleText(2), "T3100112 " + std::to_string(c.winner));
    const uint8_t* colour = dynamic_cast<TitleButton*>(frontend->GetItem(3))->GetText()->GetColour();
    // The colour is indexed by winner minus one, so player 2 takes kPlayerColours[1].
    EXPECT_EQ(ColourOf(colour), ColourOf(kPlayerColours[c.winner - 1]));
    // Player 1's character 1201 and the picture frame, then player 2's 1203.
    const std::vector<Button*> pictures = Pictures();
    ASSERT_EQ(pictures.size(), 3u) << "character 1203 has no picture";
    const auto& p1 = world.graphics.Get(pictures[0]->GetInstance());
    EXPECT_EQ(p1.resourceId, first ? 0x10c0006u : 0x10c0005u) << "the winner's alternative picture";
    EXPECT_EQ(p1.frame, 35);
    // A half turn about y, expected as pi.
    EXPECT_FLOAT_EQ(p1.rotation.y, 3.14159265f) << "player 1 faces player 2";
    const auto& frame1 = world.graphics.Get(pictures[1]->GetInstance());
    EXPECT_EQ(frame1.resourceId, 0x1030051u);
    EXPECT_EQ(frame1.frame, 34);
    EXPECT_EQ(TitleText(4), "T3100114");
    EXPECT_EQ(TitleText(7), "T3100116") << "1203's name";
    // Only in the 2 to 1 case does the value become 1208; otherwise the 1203 set before the build
    // stays.
    EXPECT_EQ(IntValue(FrontendTask::kGameValueOpponentCharacter), first ? 1208 : 1203)
        << "the next opponent only after player 1's win";
    Leave();
  }
}

TEST_F(ResultScreensTest, TheMatchTalliesShowOneIconAMatchAndALargeOneForTensAboveTheLastTen) {
  // Defaulted == compares every field in order, floats exactly, so targets and scales must match
  // the literals bit for bit.
  struct Icon {
    uint32_t resource;
    int frame;
    float x;
    float scale;
    int arrive;
    bool operator==(const Icon&) const = default;
  };
  // Traced from the cases: seven small icons step 20 in x from -20. For 23, two large icons step
  // 25 from -20, then three small ones continue from 30 in steps of 20. Arrive delays grow by 150
  // from 500 across all icons. Above 50, a single icon stands beside the count text.
  const struct {
    int count;
    std::vector<Icon> icons;
    std::string text;  // the count beside one icon, above 50
  } cases[] = {
      {0, {}, ""},
      {7,
       {{0x2030044, 41, -20, 0.55f, 500}, {0x2030044, 41, 0, 0.55f, 650}, {0x2030044, 41, 20, 0.55f, 800},
        {0x2030044, 41, 40, 0.55f, 950}, {0x2030044, 41, 60, 0.55f, 1100}, {0x2030044, 41, 80, 0.55f, 1250},
        {0x2030044, 41, 100, 0.55f, 1400}},
       ""},
      {23,
       {{0x2030045, 40, -20, 0.65f, 500}, {0x2030045, 40, 5, 0.65f, 650}, {0x2030044, 41, 30, 0.55f, 800},
        {0x2030044, 41, 50, 0.55f, 950}, {0x2030044, 41, 70, 0.55f, 1100}},
       ""},
      {60, {{0x2030044, 41, -20, 0.55f, 500}}, "x 60"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    SetIntValue(7000016, c.count);
    // With the other tally at zero, the icons picked out below come only from this case's count.
    SetIntValue(7000017, 0);
    Build(kMatchResult);
    std::vector<Icon> icons;
    for (Button* picture : Pictures()) {
      // Only widgets aimed at y -110 count as this tally's icons. Each one must still stand at x
      // 500 before it arrives.
      if (picture->GetTarget().y != -110.0f) continue;
      const auto& instance = world.graphics.Get(picture->GetInstance());
      EXPECT_EQ(picture->GetPosition().x, 500.0f);
      icons.push_back({instance.resourceId, instance.frame, picture->GetTarget().x, picture->GetScale().x,
                       picture->GetArriveDelay()});
    }
    // Comparing vectors checks order too, so icons must sit in slot order of their x positions.
    EXPECT_TRUE(icons == c.icons);
    std::string text;
    for (int slot = 1; slot <= FrontendTask::kSlotCount; ++slot) {
      auto* title = dynamic_cast<TitleButton*>(frontend->GetItem(slot));
      // The count text is found as the title aimed at x 15. It is left-aligned on the icons' row,
      // and for counts of 50 or less no such title exists, leaving the text empty.
      if (title && title->GetTarget().x == 15.0f) {
        text = title->GetText()->GetText();
        EXPECT_EQ(title->GetText()->GetAlignment(), TextEntity::kAlignLeft);
        EXPECT_EQ(title->GetTarget().y, -110.0f);
      }
    }
    EXPECT_EQ(text, c.text);
    Leave();
  }
}

// The most icons both tallies can have fit in the slots; a cursor past the
// last slot places nothing and says so once.
TEST_F(ResultScreensTest, NoWidgetGoesPastTheLastSlot) {
  // At 50 each tally needs 4 large and 10 small icons, 14 a player. This is the largest shown case
  // without the count text.
  SetIntValue(7000016, 50);
  SetIntValue(7000017, 50);
  {
    ZuvLogCapture log;
    Build(kMatchResult);
    EXPECT_EQ(log.Text().find("no free slot"), std::string::npos);
  }
  // 4 pictures plus 2 × 14 icons gives 32 plain buttons, all inside the slots.
  EXPECT_EQ(Pictures().size(), 4u + 2 * 14) << "four pictures and 4 + 10 icons a player";
  EXPECT_EQ(frontend->GetButtonCount(), 41);
  Leave();

  const size_t titles = world.CountOf(TitleButton::kTypeId);
  ZuvLogCapture log;
  // Starting at slot 47, the first two places fill 47 and 48. Every later place returns null, and
  // the cursor reports full.
  SlotCursor cursor(*frontend, 47);
  EXPECT_NE(cursor.Place({.type = TitleButton::kTypeId}), nullptr);
  EXPECT_NE(cursor.Place({.type = TitleButton::kTypeId}), nullptr);
  EXPECT_EQ(cursor.Place({.type = TitleButton::kTypeId}), nullptr);
  EXPECT_EQ(cursor.Place({.type = TitleButton::kTypeId}), nullptr);
  EXPECT_TRUE(cursor.IsFull());
  const std::string text = log.Text();
  const size_t line = text.find("has no free slot - widgets left out");
  ASSERT_NE(line, std::string::npos);
  // The overflow is logged once however many places fail after it.
  EXPECT_EQ(text.find("has no free slot", line + 1), std::string::npos) << "one line";
  EXPECT_NE(frontend->GetItem(47), nullptr);
  EXPECT_NE(frontend->GetItem(48), nullptr);
  // Only two titles were created, so a refused place creates no widget at all.
  EXPECT_EQ(world.CountOf(TitleButton::kTypeId), titles + 2) << "nothing made past the slots";
}

// --- High scores ---

// A score that does not beat the table's lowest entry goes straight to the
// tables, whose OK leads to the game-mode list.
TEST_F(ResultScreensTest, AScoreThatDoesNotBeatTheLowestEntryGoesStraightToTheTables) {
  AddHighScoreTable(0, "RACE", {{"AAA", 300}, {"BBB", 200}, {"CCC", 100}});
  frontend->SetPlayerName("RACE");
  // A score equal to the lowest entry, 100, does not qualify; the next test uses 101.
  frontend->SetScore(100);
  OpenInput();
  Send(kEntry);
  Frames(2);
  EXPECT_EQ(frontend->GetEntryName(), nullptr) << "no name to type";
  EXPECT_EQ(TitleText(1), "T3100133");
  Button* ok = frontend->GetFocusWidget();
  ASSERT_NE(ok, nullptr);
  // The OK entry and the back screen both lead to 15062, so either way out reaches the game-mode
  // list.
  EXPECT_EQ(ok->GetSelectMessage(), 15062);
  EXPECT_EQ(frontend->GetBackScreen(), 15062);
  // After 100 frames, fire on the focused OK switches the screen.
  Frames(100);
  Send(MSG_INPUT_FIRE_PRESSED);
  EXPECT_EQ(frontend->GetScreen(), 15062);
}

// A score that beats it shows the letters, the blank, delete and done
// entries and an empty name.
TEST_F(ResultScreensTest, AQualifyingScoreShowsTheLetterGrid) {
  AddHighScoreTable(0, "RACE", {{"AAA", 300}, {"BBB", 200}, {"CCC", 100}});
  frontend->SetPlayerName("RACE");
  frontend->SetScore(101);
  Build(kEntry);
  ASSERT_NE(frontend->GetEntryName(), nullptr);
  EXPECT_TRUE(frontend->GetEntryName()->IsEmpty());
  Button* entryText = frontend->GetEntryText();
  ASSERT_NE(entryText, nullptr);
  EXPECT_EQ(entryText->GetState(), kButtonArriving) << "the entry text is in no slot: the build starts it";
  // The letters A to Z fill slots 1 to 26 in rows of seven: A–G, H–N, O–U, V–Z. Blank, delete and
  // done follow in slots 27 to 29.
  EXPECT_EQ(frontend->GetButtonCount(), 30);
  // Neighbours: left, right, up, down by slot (27 blank, 28 delete, 29 done).
  const struct {
    int slot;
    int left, right, up, down;
  } cases[] = {
      {1, 7, 2, 29, 8},      // A: wraps to G, up to done, down to H
      {7, 6, 1, 29, 14},     // G
      {15, 21, 16, 8, 22},   // O: U to its left
      {20, 19, 21, 13, 28},  // T: no letter below, delete
      {22, 26, 23, 15, 27},  // V: the last row wraps over five letters
      {26, 25, 22, 19, 28},  // Z
      {27, 28, 28, 22, 29},  // blank
      {28, 27, 27, 26, 29},  // delete
      {29, 0, 0, 27, 1},     // done
  };
  // A neighbour of 0 in the table stands for none.
  const auto item = [this](int slot) { return slot == 0 ? nullptr : frontend->GetItem(slot); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    Button* widget = item(c.slot);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetNeighbour(Button::kLeft), item(c.left));
    EXPECT_EQ(widget->GetNeighbour(Button::kRight), item(c.right));
    EXPECT_EQ(widget->GetNeighbour(Button::kUp), item(c.up));
    EXPECT_EQ(widget->GetNeighbour(Button::kDown), item(c.down));
  }
}

// The tables: the played table's title in its colour, its new entry
// highlighted; a table named like no mode of type 2 has an empty title.
TEST_F(ResultScreensTest, TheTablesShowTheModesTitlesThePlayedTableAndTheNewEntry) {
  // Only modes of type 2 name the tables. "Race_On" is shown upper-case with the underscore as a
  // space, and the versus mode, of type 0, names nothing.
  WriteModes({{"Race", "Race_On", 2}, {"Versus", "Versus", 0}});
  AddHighScoreTable(0, "RACE", {{"AAA", 300}, {"NEW", 200}, {"CCC", 100}});
  AddHighScoreTable(1, "versus", {{"DDD", 50}});
  AddHighScoreTable(6, "race", {{"EEE", 70}});
  frontend->SetPlayerName("RACE");
  frontend->SetHighScorePlace(1);
  frontend->EnsureBackgroundButton();
  Build(kTables);
  EXPECT_EQ(frontend->GetBackgroundButton(), nullptr) << "the frame leaves";
  // Each table takes four slots from slot 2, a title then three rows, so table n's title sits at
  // slot 2 + 4n.
  const int firstTable = 2, secondTable = 2 + 4, seventhTable = 2 + 6 * 4;
  EXPECT_EQ(TitleText(firstTable), "RACE ON");
  EXPECT_EQ(TitleText(secondTable), "") << "no mode of type 2 is named VERSUS";
  EXPECT_EQ(TitleText(seventhTable), "RACE ON") << "names compared regardless of case";
  EXPECT_EQ(frontend->GetItem(seventhTable)->GetTarget().x, 170.0f);
  EXPECT_EQ(frontend->GetItem(secondTable)->GetTarget().y, 90.0f);
  const auto titleColour = [this](int slot) {
    return ColourOf(dynamic_cast<TitleButton*>(frontend->GetItem(slot))->GetText()->GetColour());
  };
  // The played table is the one whose name equals the player name "RACE" exactly. Table 6 named
  // "race" gets its title by a case-blind match but stays white.
  EXPECT_EQ(titleColour(firstTable), (Colour{255, 90, 41, 255}));
  EXPECT_EQ(titleColour(seventhTable), (Colour{255, 255, 255, 255})) << "only the table titled exactly so";
  EXPECT_EQ(frontend->GetItem(1)->GetArriveDelay(), 500) << "the frame was there";
  EXPECT_EQ(frontend->GetItem(firstTable + 1)->GetArriveDelay(), 600);
  // Colours are read only after 60 frames, once rows have arrived and faded in.
  Frames(60);  // all arrived and faded in
  for (int place = 0; place < 3; ++place) {
    SCOPED_TRACE(place);
    auto* row = dynamic_cast<HiScoreButton*>(frontend->GetItem(firstTable + 1 + place));
    ASSERT_NE(row, nullptr);
    const Colour name = ColourOf(row->GetNameText()->GetColour());
    // The row at the high-score place, 1, is white and the others orange.
    EXPECT_EQ(name, place == 1 ? (Colour{255, 255, 255, 255}) : (Colour{255, 178, 0, 255}));
    const char* const names[] = {"AAA", "NEW", "CCC"};
    EXPECT_EQ(row->GetNameText()->GetText(), names[place]);
  }
}

// --- Route completed ---

TEST_F(ResultScreensTest, TheRouteCompletedScreenMarksTheRouteInProgressAndShowsTheShare) {
  // Traced: 4 routes with route 0 done, marking route 1, gives 2 of 4, 50%. Only entries below the
  // route count are tallied, so {0,0,1,1} with 2 routes and route 0 marked gives 1 of 2. A far
  // node of -1 or an index past the routes marks nothing. A missing or zero route count shows 0%.
  const struct {
    const char* what;
    int routes;       // 1000018 (-1: missing)
    int farNode;      // 1000204
    int routeIndex;   // 1000206
    std::vector<int> doneBefore;
    int share;
    bool marked;      // 1000101 + routeIndex set and saved
  } cases[] = {
      {"a route in progress", 4, 3, 1, {1, 0, 0, 0}, 50, true},
      {"the last route", 2, 3, 1, {1, 0}, 100, true},
      {"only the first routes count", 2, 3, 0, {0, 0, 1, 1}, 50, true},
      {"a mission: no route in progress", 4, -1, 1, {1, 0, 0, 0}, 25, false},
      {"a route index beyond the routes", 2, 3, 2, {1, 1}, 100, false},
      {"no routes known", -1, 3, 0, {1}, 0, false},
      {"no routes", 0, 3, 0, {1}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own world and app, so values left by one case cannot leak into the next.
    GameTestWorld fresh;  // a store without 1000018 for each case
    ScopedGameApp app;
    AddMapStartValues(fresh.store);
    // The save is removed first so its existence shows whether this case wrote it.
    folder.Remove("demo/data/GameSave.dat");
    const auto set = [&fresh](int id, int32_t value) { fresh.store.SetValue(GameDataStore::kKindInt, id, false, &value); };
    const ZString label("DONE");
    // Text 3100123 supplies the word after the percentage.
    fresh.store.SetValue(GameDataStore::kKindString, 3100123, false, &label);
    if (c.routes >= 0) set(1000018, c.routes);
    set(1000204, c.farNode);
    set(1000206, c.routeIndex);
    for (size_t i = 0; i < c.doneBefore.size(); ++i) set(1000101 + static_cast<int>(i), c.doneBefore[i]);
    // The screen is built by hand on the fresh world: a front-end task is created under its root,
    // taken as the root's last child, then given the screen id and built directly.
    fresh.root().SendMessage(MSG_CREATE_TASK, FrontendTask::kTypeId, nullptr);
    auto* fe = dynamic_cast<FrontendTask*>(fresh.root().GetChild(fresh.root().GetChildCount() - 1));
    ASSERT_NE(fe, nullptr);
    fe->SetScreenId(kRouteCompleted);
    fe->SetActive(true);
    FrontendScreens::Find(kRouteCompleted)(*fe);
    auto* share = dynamic_cast<TitleButton*>(fe->GetItem(3));
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->GetText()->GetText(), std::to_string(c.share) + "% DONE");
    int32_t flag = -1;
    fresh.store.GetInt(1000101 + c.routeIndex, &flag);
    // The flag is 1 if this case marked the route or it was already done. An index outside the
    // seeded values leaves it unset.
    EXPECT_EQ(flag == 1, c.marked || (static_cast<size_t>(c.routeIndex) < c.doneBefore.size() &&
                                      c.doneBefore[c.routeIndex] == 1));
    EXPECT_EQ(folder.Exists("demo/data/GameSave.dat"), c.marked) << "saved only with the mark";
    if (c.marked) {
      GameDataStore saved;
      int32_t savedFlag = -1;
      ASSERT_TRUE(saved.Load("demo\\data\\GameSave.dat", true));
      EXPECT_TRUE(saved.GetInt(1000101 + c.routeIndex, &savedFlag));
      EXPECT_EQ(savedFlag, 1) << "the save holds the route done";
    }
    std::vector<int> unlocks;
    for (const RecordedMessage& m : fresh.messages.Of(MSG_GME_UNLOCK_CHARACTER)) unlocks.push_back(m.param);
    // Unlock 3 follows every completion; 7 follows only at 100%.
    EXPECT_EQ(unlocks, c.share == 100 ? (std::vector<int>{3, 7}) : (std::vector<int>{3}));
  }
}

// The backdrop of the second character, the cup's start and the timer of
// the panels.
TEST_F(ResultScreensTest, TheRouteCompletedScreenShowsTheCharactersBackdropAndArmsItsTimer) {
  AddMapStartValues(world.store);
  // The store value 5000021 is set to 1208 for this test, which selects the backdrop checked
  // below.
  SetIntValue(5000021, 1208);
  Build(kRouteCompleted);
  Button* backdrop = frontend->GetSpareWidget();
  ASSERT_NE(backdrop, nullptr);
  EXPECT_EQ(world.graphics.Get(backdrop->GetInstance()).resourceId, 0x20d0006u);
  EXPECT_EQ(backdrop->GetState(), kButtonArriving);
  // The backdrop is held as the spare widget rather than in a slot, so the count leaves it out.
  EXPECT_EQ(frontend->GetButtonCount(), 5) << "the backdrop is not counted";
  world.messages.Clear();
  // One frame past three seconds; the message must be posted exactly once by then.
  Frames(3000 / kFrameMs + 1);
  EXPECT_EQ(world.messages.Count(26027), 1) << "the panels dim after 3 s";
}

}  // namespace
