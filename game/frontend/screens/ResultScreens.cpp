// The screens after a game: the match result (15018), the high-score name
// entry (15020), the high-score tables (15021) and the route-completed
// screen of the campaign (15105).
//
// Match result: the winner is player 1 when player 2 won fewer rounds
// (7000019 < 7000018), else player 2; the winner's rays spin behind both
// players' names and pictures (the winner's alternative picture, the
// loser's base one), the matches each has won are shown as tallies, and
// the two entries lead, through a wipe, to the title or to the character
// screen (play again). When player 1 has won, the next computer opponent
// is chosen.
//
// High scores: a score that does not beat the lowest entry of its table
// (the table titled with the mode played) goes straight to the tables,
// whose OK entry leads to the game-mode list; else 26 letters, a blank, a
// delete and a done entry type the name (the letters keep the focus), shown
// on the entry text above them. The tables show each table's mode by its
// title in the current language (empty when no mode of type 2 has the
// table's name), the table just played in its own colour and the new entry
// highlighted.
//
// Route completed: the campaign's route in progress is marked done and
// saved, the share of the routes done is shown, and character 3 is
// unlocked (and character 7 at 100 percent).
//
// Changes from the plain design:
// - The winner's rays are a SpinningButton (type 1526), given its picture
//   with SetSprite; a plain button has no operation that shows one.
// - The tallies' icons stop at the last free slot: no widget is written
//   past slot 48, and one line is logged when icons are left out.
// - The match result's pictures and icons are drawn in render bin 39, with
//   the other pictures of the menus (the plain design names no bin).
// - The route-completed share is 0 while the number of routes (game value
//   1000018, which only the map sets) is missing or not above 0 (the plain
//   design divides by it), and the route flag 1000101 + (1000206) is set
//   and saved only while a route is in progress (1000204 is not -1 and
//   1000206 is below the number of routes): a mission reaches this screen
//   with a stale or unset route index and would mark the wrong route done.
#include <algorithm>
#include <cstdio>

#include "ZString.h"
#include "app/GameServices.h"
#include "app/IGraphicalResources.h"
#include "frontend/Button.h"
#include "frontend/CupButton.h"
#include "frontend/FrontendBackground.h"
#include "frontend/FrontendScreens.h"
#include "frontend/FrontendTask.h"
#include "frontend/HiScoreButton.h"
#include "frontend/LetterButton.h"
#include "frontend/MapData.h"
#include "frontend/SpinningButton.h"
#include "frontend/TextButton.h"
#include "frontend/TitleButton.h"
#include "frontend/WidgetParts.h"
#include "frontend/screens/ScreenParts.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameModeManager.h"
#include "tasks/HighScoreTable.h"
#include "tasks/MessageIds.h"
#include "tasks/WiperTask.h"

namespace {

constexpr int kMatchResultScreen = 15018;
constexpr int kHighScoreEntryScreen = 15020;
constexpr int kHighScoreTablesScreen = 15021;
constexpr int kModeListScreen = 15062;
constexpr int kTitle = TitleButton::kTypeId;
constexpr int kText = TextButton::kTypeId;
constexpr int kPicture = Button::kTypeId;
constexpr int kPictureBin = 39;
constexpr float kPi = 3.14159265f;

// The sea hidden, the game's music stopped and, with music on, the game's
// sound bank gone and the menu music started; then the result's cue: how
// the match result and the route-completed screen open.
void OpenResultScene(FrontendTask& fe) {
  fe.PostMessage(MSG_WATER_HIDE, 0, nullptr);
  fe.SendMessage(MSG_MUSIC_STOP_2, 0, nullptr);
  if (IsMusicOn()) {
    UnloadSoundBank(kGenericBank);
    fe.SendMessage(MSG_PLAY_MUSIC, 0, nullptr);
  }
  fe.PostMessage(kMusicCueResult, 0, nullptr);
}

// --- Match result ---

constexpr int kGameValueRoundsWon1 = 7000018;
constexpr int kGameValueRoundsWon2 = 7000019;
constexpr int kGameValueMatchesWon1 = 7000016;
constexpr int kGameValueMatchesWon2 = 7000017;
constexpr int kGameValueCharacter = 5000021;  // + player
// The winner's rays: player 1's, player 2's.
constexpr uint32_t kRays[2] = {0x1030043, 0x1030042};
constexpr uint32_t kPictureFrame = 0x1030051;
constexpr uint32_t kTallyIcon = 0x2030044;
constexpr uint32_t kTallyTenIcon = 0x2030045;
// A character's name is the text of its type plus this.
constexpr int kCharacterNameOffset = 3098913;
constexpr uint8_t kSecondColours[2][4] = {{243, 97, 98, 255}, {79, 172, 246, 255}};

// A character's pictures: the base one (the loser's) and, after it, the
// alternative (the winner's).
uint32_t CharacterPicture(int characterType) {
  switch (characterType) {
    case 1201:
      return 0x10c0005;
    case 1208:
      return 0x10d0004;
    default:
      return 0;
  }
}

// A plain button showing the frame of the resource at the scale.
Button* PlacePicture(SlotCursor& slots, WidgetRow row, uint32_t resource, uint8_t frame, float scale) {
  Button* picture = slots.Place(row);
  if (!picture) return nullptr;
  picture->CreateInstance(resource, kPictureBin);
  if (g_GraphicalResourceManager) g_GraphicalResourceManager->SetFrame(picture->GetInstance(), frame);
  picture->SetScale(scale);
  return picture;
}

// A player's matches won, at the row's height: one icon per match and one
// large one per ten above the last ten, large ones first; above 50 one
// icon and the count.
void PlaceTally(SlotCursor& slots, int count, float y) {
  if (count <= 0) return;
  int arrive = 500;
  float x = -20.0f;
  const auto place = [&](uint32_t icon, uint8_t frame, float scale, float step) {
    PlacePicture(slots, {.type = kPicture, .target = {x, y, 10}, .from = ZVector3(500, y, 10), .arrive = arrive},
                 icon, frame, scale);
    arrive += 150;
    x += step;
  };
  if (count > 50) {
    place(kTallyIcon, 41, 0.55f, 0.0f);
    char text[24];
    std::snprintf(text, sizeof text, "x %d", count);
    slots.Place({.type = kTitle, .text = text, .target = {15, y, 10}, .from = ZVector3(500, y, 10),
                 .arrive = arrive, .flags = kWidgetLeftAligned});
    return;
  }
  int tens = 0;
  int rest = count;
  while (rest > 10) {
    ++tens;
    rest -= 10;
  }
  for (int i = 0; i < tens; ++i) place(kTallyTenIcon, 40, 0.65f, 25.0f);
  for (int i = 0; i < rest; ++i) place(kTallyIcon, 41, 0.55f, 20.0f);
}

void BuildMatchResult(FrontendTask& fe) {
  OpenResultScene(fe);
  const int winner = ReadGameInt(kGameValueRoundsWon2, 0) < ReadGameInt(kGameValueRoundsWon1, 0) ? 0 : 1;

  SlotCursor slots(fe);
  if (auto* rays = dynamic_cast<SpinningButton*>(
          slots.Place({.type = SpinningButton::kTypeId, .target = {0, -300, 0}})))
    rays->SetSprite(kRays[winner]);
  ZString winnerText;
  const bool named = GetGameText(3100112, &winnerText);
  char line[128];
  std::snprintf(line, sizeof line, "%s %d", winnerText.GetText(), winner + 1);
  slots.Place({.type = kTitle, .text = named ? line : nullptr, .target = {0, 210, 10}});
  if (auto* subtitle = dynamic_cast<TitleButton*>(slots.Place({.type = kTitle, .textId = 3100113, .target = {0, 180, 10}})))
    subtitle->SetTextColour(kPlayerColours[winner]);

  for (int player = 0; player < 2; ++player) {
    const float x = player == 0 ? -180.0f : 180.0f;
    const float fromX = player == 0 ? -500.0f : 500.0f;
    const int character = ReadGameInt(kGameValueCharacter + player, FrontendTask::kFirstCharacterType);
    if (auto* name = dynamic_cast<TitleButton*>(
            slots.Place({.type = kTitle, .textId = character + kCharacterNameOffset, .target = {x, -70, 10},
                         .from = ZVector3(fromX, -70, 10)}))) {
      name->SetTextColour(kPlayerColours[player]);
      name->SetTextSecondColour(kSecondColours[player]);
    }
    const WidgetRow pictureRow{.type = kPicture, .target = {x, 40, 10}, .from = ZVector3(fromX, 40, 10)};
    if (const uint32_t base = CharacterPicture(character)) {
      Button* picture = PlacePicture(slots, pictureRow, player == winner ? base + 1 : base, 35, 1.0f);
      // Player 1 faces player 2.
      if (picture && player == 0) picture->SetInstanceRotation(ZVector3(0.0f, kPi, 0.0f));
    }
    PlacePicture(slots, pictureRow, kPictureFrame, 34, 1.0f);
  }
  for (int player = 0; player < 2; ++player) {
    if (auto* label = dynamic_cast<TitleButton*>(
            slots.Place({.type = kTitle, .text = player == 0 ? "1UP" : "2UP", .target = {-80, player == 0 ? -110.0f : -150.0f, 10}})))
      label->SetTextColour(kPlayerColours[player]);
  }
  Button* toTitle = slots.Place({.type = kText, .textId = 3100111, .target = {100, -200, 10},
                                 .from = ZVector3(500, -200, 10), .select = WiperTask::kMsgCoverWithWord,
                                 .selectParam = FrontendTask::kTitleScreen, .scale = 0.8f, .flags = kWidgetWaits});
  Button* playAgain = slots.Place({.type = kText, .textId = 3100110, .target = {-100, -200, 10},
                                   .from = ZVector3(-500, -200, 10), .select = WiperTask::kMsgCoverWithWord,
                                   .selectParam = FrontendTask::kCharacterScreen, .scale = 0.8f,
                                   .flags = kWidgetWaits});
  LinkLeftRight(playAgain, toTitle);
  FocusWidget(fe, playAgain);
  if (winner == 0) fe.NextComputerOpponent(false);
  PlaceTally(slots, ReadGameInt(kGameValueMatchesWon1, 0), -110.0f);
  PlaceTally(slots, ReadGameInt(kGameValueMatchesWon2, 0), -150.0f);
  CountScreenWidgets(fe);
  fe.SetBackScreen(FrontendTask::kCharacterScreen);
  fe.WipeScreenIn(0);
}
const ScreenRegistration c_matchResult(kMatchResultScreen, &BuildMatchResult);

// --- High-score tables ---

// The title of the mode of type 2 named like the table (names compared
// upper-case with "_" as blanks), as the menus show it; empty when none.
ZString TableCaption(const HighScoreTable& table) {
  if (!g_GameModeManager) return ZString();
  const ZString title = MenuCaption(table.GetTitle());
  for (int mode = 0; mode < g_GameModeManager->GetModeCount(); ++mode) {
    if (g_GameModeManager->GetModeGameType(mode) != 2) continue;
    if (MenuCaption(g_GameModeManager->GetModeName(mode)) == title)
      return MenuCaption(g_GameModeManager->GetModeText(mode));
  }
  return ZString();
}

void BuildHighScoreTables(FrontendTask& fe) {
  constexpr uint8_t kPlayedColour[4] = {255, 90, 41, 255};
  int delay = 2500;
  if (fe.GetBackgroundButton()) {
    fe.RemoveBackgroundButton();
    delay = 500;
  }
  const int base = delay;
  PlaceWidget(fe, {.slot = 1, .type = kTitle, .textId = 3100133, .target = {0, 205, 0},
                   .from = ZVector3(-600, 205, 0), .arrive = delay});
  int slot = 2;
  for (int t = 0; t < FrontendTask::kHighScoreTableCount; ++t, slot += 1 + HighScoreTable::kPlaces) {
    const HighScoreTable* table = FrontendTask::GetHighScoreTable(t);
    if (!table) continue;
    const float x = t < 5 ? -170.0f : 170.0f;
    const float y = 170.0f - 80.0f * static_cast<float>(t % 5);
    const bool played = table->GetTitle() == fe.GetPlayerName();
    const ZString caption = TableCaption(*table);
    delay += 50;
    if (auto* title = dynamic_cast<TitleButton*>(PlaceWidget(
            fe, {.slot = slot, .type = kTitle, .text = caption, .target = {x, y, 10}, .arrive = delay, .scale = 0.7f}))) {
      if (played) title->SetTextColour(kPlayedColour);
    }
    for (int place = 0; place < HighScoreTable::kPlaces; ++place) {
      delay += 50;
      const ZVector3 at(x, y - 20.0f * static_cast<float>(place + 1), 10.0f);
      auto* row = dynamic_cast<HiScoreButton*>(
          PlaceWidget(fe, {.slot = slot + 1 + place, .type = HiScoreButton::kTypeId, .target = at, .arrive = delay}));
      if (!row) continue;
      row->SetDriftTarget(at);
      row->SetEntry(table->GetPlace(place));
      row->SetHighlight(played && place == fe.GetHighScorePlace());
    }
  }
  PlaceWidget(fe, {.slot = slot, .type = kText, .textId = 3000049, .target = {0, -200, 10},
                   .select = fe.GetBackScreen(), .arrive = base, .scale = 0.8f});
  FocusSlot(fe, slot);
  CountScreenWidgets(fe);
  fe.WipeScreenIn(0);
}
const ScreenRegistration c_highScoreTables(kHighScoreTablesScreen, &BuildHighScoreTables);

// --- High-score entry ---

void BuildHighScoreEntry(FrontendTask& fe) {
  constexpr int kLetters = 26;
  constexpr int kColumns = 7;
  constexpr int kBlankSlot = 27;
  constexpr int kDeleteSlot = 28;
  constexpr int kDoneSlot = 29;
  fe.SetBackScreen(kModeListScreen);
  fe.PostMessage(kMusicCueHighScores, 0, nullptr);
  fe.EnsureBackground();
  if (!fe.IsScoreInTable()) {
    BuildHighScoreTables(fe);
    return;
  }
  fe.EnsureBackgroundButton();
  for (int n = 0; n < kLetters; ++n) {
    const float x = static_cast<float>(n % kColumns * 35 - 105);
    const float y = static_cast<float>(80 - n / kColumns * 35);
    auto* letter = dynamic_cast<LetterButton*>(
        PlaceWidget(fe, {.slot = 1 + n, .type = LetterButton::kTypeId, .target = {x, y, 10},
                         .from = ZVector3(2 * x, 2 * y, 500), .arrive = 0, .leave = 10 * n,
                         .flags = kWidgetKeepsFocus}));
    if (letter) letter->SetLetter(static_cast<uint8_t>('A' + n));
  }
  if (Button* entry = MakeWidget(fe, {.type = kTitle, .target = {0, 120, 10}, .from = ZVector3(-100, -300, 500),
                                      .arrive = 10})) {
    fe.SetEntryText(entry);
    entry->StartArriving();
  }
  fe.StartEntryName();
  PlaceWidgets(fe, {
      {.slot = kBlankSlot, .type = kText, .textId = 3000068, .target = {-100, -80, 10}, .from = ZVector3(0, 0, 500),
       .select = MSG_FE_ENTRY_ADD_CHAR, .selectParam = ' ', .arrive = 0, .leave = 0, .scale = 0.8f,
       .flags = kWidgetKeepsFocus},
      {.slot = kDeleteSlot, .type = kText, .textId = 3000069, .target = {100, -80, 10}, .from = ZVector3(0, 0, 500),
       .select = MSG_FE_ENTRY_DELETE, .arrive = 0, .leave = 0, .scale = 0.8f, .flags = kWidgetKeepsFocus},
      {.slot = kDoneSlot, .type = kText, .textId = 3000049, .target = {0, -130, 10}, .from = ZVector3(0, 0, 500),
       .select = MSG_FE_ENTRY_DONE, .arrive = 0, .leave = 0, .scale = 0.8f},
  });
  // The letters in rows of seven, wrapping left and right within a row and
  // from the top row up to "done"; below the last letter of a column lies
  // the blank (the left four columns) or the delete entry.
  const auto letterAt = [&fe](int n) { return n >= 0 && n < kLetters ? fe.GetItem(1 + n) : nullptr; };
  for (int n = 0; n < kLetters; ++n) {
    Button* letter = letterAt(n);
    if (!letter) continue;
    const int row = n / kColumns;
    const int rowStart = row * kColumns;
    const int rowLength = std::min(kColumns, kLetters - rowStart);
    const int column = n - rowStart;
    Button* left = letterAt(rowStart + (column + rowLength - 1) % rowLength);
    Button* right = letterAt(rowStart + (column + 1) % rowLength);
    Button* up = row == 0 ? fe.GetItem(kDoneSlot) : letterAt(n - kColumns);
    Button* down = n + kColumns < kLetters ? letterAt(n + kColumns) : fe.GetItem(column < 4 ? kBlankSlot : kDeleteSlot);
    letter->SetNeighbours(left, right, up, down);
  }
  const int lastRow = (kLetters - 1) / kColumns * kColumns;
  Button* blank = fe.GetItem(kBlankSlot);
  Button* del = fe.GetItem(kDeleteSlot);
  Button* done = fe.GetItem(kDoneSlot);
  LinkLeftRight(blank, del);
  if (blank) blank->SetNeighbours(del, del, letterAt(lastRow), done);
  if (del) del->SetNeighbours(blank, blank, letterAt(kLetters - 1), done);
  if (done) done->SetNeighbours(nullptr, nullptr, blank, letterAt(0));
  FocusSlot(fe, 1);
  fe.SetButtonCount(CountSlotWidgets(fe) + (fe.GetEntryText() ? 1 : 0));
  fe.SetBackScreen(MSG_FE_ENTRY_DONE);
  fe.WipeScreenIn(0);
}
const ScreenRegistration c_highScoreEntry(kHighScoreEntryScreen, &BuildHighScoreEntry);

// --- Route completed ---

constexpr int kGameValueRouteCount = 1000018;
constexpr int kGameValueFirstRouteDone = MapData::kGameValueRouteDone;
constexpr int kRouteFlags = MapData::kRouteFlags;
constexpr int kGameValueFarNode = 1000204;
constexpr int kGameValueRouteIndex = 1000206;

// Marks the route in progress done (and saves); the share of the routes
// done, in percent.
int CompleteRoute(FrontendTask& fe) {
  const int routes = ReadGameInt(kGameValueRouteCount, 0);
  const int route = ReadGameInt(kGameValueRouteIndex, -1);
  if (ReadGameInt(kGameValueFarNode, -1) != -1 && route >= 0 && route < routes && route < kRouteFlags) {
    const int32_t done = 1;
    if (g_GameDataStore) g_GameDataStore->SetValue(GameDataStore::kKindInt, kGameValueFirstRouteDone + route, true, &done);
    fe.SaveGame();
  }
  if (routes <= 0) return 0;
  int done = 0;
  for (int i = 0; i < routes && i < kRouteFlags; ++i)
    if (ReadGameInt(kGameValueFirstRouteDone + i, 0) == 1) ++done;
  return done * 100 / routes;
}

void BuildRouteCompleted(FrontendTask& fe) {
  constexpr uint32_t kBackdrops[2] = {0x20c0007, 0x20d0006};
  constexpr int kDelay = 3000;
  constexpr int kSecondCharacter = 1208;
  OpenResultScene(fe);
  fe.AddTimer(kDelay, WiperTask::kMsgPanelsDim, 0, 0);
  if (Button* previous = fe.GetSpareWidget()) previous->Release();
  auto* backdrop = dynamic_cast<FrontendBackground*>(fe.CreateWidget(FrontendBackground::kTypeId));
  if (backdrop) {
    backdrop->SetPicture(kBackdrops[ReadGameInt(kGameValueCharacter, 0) == kSecondCharacter ? 1 : 0]);
    backdrop->SetDelays(0, 0);
    backdrop->StartArriving();
  }
  fe.SetSpareWidget(backdrop);

  PlaceWidget(fe, {.slot = 1, .type = kTitle, .textId = 3000054, .target = {0, 200, 0},
                   .from = ZVector3(-600, 200, 0), .arrive = kDelay});
  if (auto* cup = dynamic_cast<CupButton*>(PlaceWidget(
          fe, {.slot = 2, .type = CupButton::kTypeId, .target = {0, 40, 0}, .from = ZVector3(-600, 40, 0),
               .arrive = kDelay})))
    cup->SetStartDelay(kDelay);
  const int share = CompleteRoute(fe);
  ZString label;
  GetGameText(3100123, &label);
  char text[128];
  std::snprintf(text, sizeof text, "%d%% %s", share, label.GetText());
  PlaceWidget(fe, {.slot = 3, .type = kTitle, .text = text, .target = {0, -110, 0}, .from = ZVector3(-600, -110, 0),
                   .arrive = kDelay});
  fe.SendMessage(MSG_GME_UNLOCK_CHARACTER, 3, nullptr);
  if (share == 100) fe.SendMessage(MSG_GME_UNLOCK_CHARACTER, 7, nullptr);
  PlaceWidgets(fe, {
      {.slot = 4, .type = kTitle, .textId = 3100124, .target = {0, -150, 0}, .from = ZVector3(-600, -150, 0),
       .arrive = kDelay, .scale = 0.7f},
      {.slot = 5, .type = kText, .textId = 3100110, .target = {0, -200, 0}, .from = ZVector3(-600, -200, 0),
       .select = WiperTask::kMsgCoverWithWord, .selectParam = FrontendTask::kCreditsScreen, .arrive = kDelay,
       .flags = kWidgetWaits},
  });
  FocusSlot(fe, 5);
  CountScreenWidgets(fe);
  fe.SetBackScreen(FrontendTask::kRouteDoneScreen);
  fe.WipeScreenIn(0);
  fe.SendMessage(MSG_INPUT_SET_CONTROLLER_CHECKSTATE, 2, nullptr);
  fe.SendMessage(MSG_FE_ENABLE_PLAYER_INPUT, 0, nullptr);
}
const ScreenRegistration c_routeCompleted(FrontendTask::kRouteDoneScreen, &BuildRouteCompleted);

}  // namespace
