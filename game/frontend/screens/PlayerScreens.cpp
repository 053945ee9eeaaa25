// The screens around the players and their games: the character screen
// (15013, and 15026-15028 from the team set-up), the team set-up of four
// players (15051), the tournament intro (15081), the campaign map (15060)
// and the pause menu of a running game (15037).
//
// The character screen routes input by player: each taking part (game
// value 1000009 + player is 1 and 1000005 + player above 0) rests on the
// first character and gets a name tag; every player's choice posts
// MSG_FE_CHARACTER_CHOSEN. With no player taking part the screen goes on
// at once (one choice counted and posted). The team set-up routes input by
// player to four sliding markers and puts the first two players on
// opposite teams.
//
// Changes from the plain design:
// - The team set-up starts the markers' arrival before it hands them the
//   first two players' moves: a marker takes no input before it arrives,
//   so the moves would be lost and both players left without a team.
// - The map screen releases the spare widget (as the credits do) before it
//   builds.
// - On the character screen only the players taking part get a receiver:
//   a player sitting out whose controls are on would otherwise choose on
//   the first character and count as one of the players still to choose,
//   so the screen went on before a player taking part had chosen.
#include <cstdint>

#include "ZuvLog.h"
#include "frontend/Button.h"
#include "frontend/CharacterSelectButton.h"
#include "frontend/FrontendScreens.h"
#include "frontend/FrontendTask.h"
#include "frontend/MapDisplay.h"
#include "frontend/MapMarker.h"
#include "frontend/MapRouteButton.h"
#include "frontend/PlayerTagButton.h"
#include "frontend/SlidingButton.h"
#include "frontend/SpriteButton.h"
#include "frontend/TeamStartButton.h"
#include "frontend/TextButton.h"
#include "frontend/TitleButton.h"
#include "frontend/screens/ScreenParts.h"
#include "tasks/GameDataStore.h"
#include "tasks/MessageIds.h"
#include "tasks/WiperTask.h"

namespace {

constexpr int kGameTypeScreen = 15007;
constexpr int kTeamScreen = 15051;
// The character screen of the team set-up (the request also sets the game
// parameter).
constexpr int kTeamCharacterScreen = MSG_FE_PLAYER_SETUP + 2;
constexpr int kModeListScreen = 15062;
constexpr int kTournamentIntroScreen = 15081;
constexpr int kRestartRoundScreen = 15106;
constexpr int kTitle = TitleButton::kTypeId;
constexpr int kText = TextButton::kTypeId;
constexpr int kTournamentIntroTask = 1663;
constexpr int kGameValueTakesPart = 1000005;  // + player
constexpr int kGameValuePerson = 1000009;     // + player

// --- Character select ---

void BuildCharacterSelect(FrontendTask& fe) {
  constexpr int kCharacters = 8;
  const ZVector3 kTargets[kCharacters] = {{0, 98, 10},    {80, 49, 9.4f},  {160, 0, 10},   {80, -50, 9.4f},
                                          {0, -100, 10},  {-80, -50, 9.4f}, {-160, 0, 10}, {-80, 49, 9.4f}};
  constexpr int kArrive[kCharacters] = {125, 400, 300, 200, 0, 100, 300, 400};
  constexpr int kLeave[kCharacters] = {55, 170, 130, 100, 0, 70, 100, 150};
  // Neighbours by character: left, right, up, down (-1: none).
  constexpr int kNeighbours[kCharacters][4] = {{7, 1, -1, -1}, {0, 2, 0, 3}, {1, -1, 1, 3}, {4, 2, 1, 4},
                                               {5, 3, -1, -1}, {6, 4, 7, 4}, {-1, 5, 7, 5}, {6, 0, 0, 5}};
  const ZVector3 kTagTargets[4] = {{-95, 55, 320}, {95, 55, 320}, {-95, -50, 320}, {95, -50, 320}};

  SwitchToMenuMusic(fe);
  fe.RemoveBackgroundButton();
  fe.EnsureBackground();
  for (int i = 0; i < kCharacters; ++i) {
    auto* character = dynamic_cast<CharacterSelectButton*>(
        PlaceWidget(fe, {.slot = 1 + i, .type = CharacterSelectButton::kTypeId, .target = kTargets[i],
                         .from = ZVector3(0, 400, 10), .arrive = kArrive[i], .leave = kLeave[i]}));
    if (!character) continue;
    character->SetTagIndex(i);
    character->SetCharacter(MSG_FE_CHARACTER_CHOSEN, FrontendTask::kFirstCharacterType + i);
  }
  const auto characterAt = [&fe](int index) { return index < 0 ? nullptr : fe.GetItem(1 + index); };
  for (int i = 0; i < kCharacters; ++i) {
    if (Button* character = characterAt(i)) {
      const int* n = kNeighbours[i];
      character->SetNeighbours(characterAt(n[0]), characterAt(n[1]), characterAt(n[2]), characterAt(n[3]));
    }
  }
  if (Button* title = PlaceWidget(fe, {.slot = 21, .type = kTitle, .textId = 3000062, .target = {0, 110, 220},
                                       .from = ZVector3(10, 350, 300), .scale = 0.5f}))
    title->SetFocus(true);

  fe.SetPerPlayerInput(true);
  fe.SetPlayersToConfirm(0);
  Button* first = fe.GetItem(1);
  int players = 0;
  for (int player = 0; player < 4; ++player) {
    fe.SetPlayerFocus(player, nullptr);
    if (ReadGameInt(kGameValuePerson + player, 0) != 1 || ReadGameInt(kGameValueTakesPart + player, 0) <= 0)
      continue;
    fe.SetPlayerFocus(player, first);
    if (first) first->SetFocus(true, player);
    ++players;
    const ZVector3& at = kTagTargets[player];
    auto* tag = dynamic_cast<PlayerTagButton*>(
        PlaceWidget(fe, {.slot = 22 + player, .type = PlayerTagButton::kTypeId, .target = at,
                         .from = ZVector3(at.x < 0.0f ? -400.0f : 400.0f, 500, 550)}));
    if (tag) tag->SetFrame(player);
  }
  fe.SetPerPlayerInputFlag(true);
  fe.SetBackScreen(kGameTypeScreen);
  if (players == 0) {
    // Nobody to choose: the screen goes on as if everybody had.
    fe.SetPlayersToConfirm(1);
    fe.PostMessage(MSG_FE_CHARACTER_CHOSEN, 0, nullptr);
  } else {
    fe.SetPlayersToConfirm(players);
  }
  CountScreenWidgets(fe);
  fe.WipeScreenIn(0);
  fe.PostMessage(kMusicCueMenus, 0, nullptr);
}
const ScreenRegistration c_characterSelect(FrontendTask::kCharacterScreen, &BuildCharacterSelect);
const ScreenRegistration c_characterSelect1(MSG_FE_PLAYER_SETUP, &BuildCharacterSelect);
const ScreenRegistration c_characterSelect2(MSG_FE_PLAYER_SETUP + 1, &BuildCharacterSelect);
const ScreenRegistration c_characterSelect3(MSG_FE_PLAYER_SETUP + 2, &BuildCharacterSelect);

// --- Team set-up ---

// Hands a marker a control press of a player.
void Press(Button* marker, int id, int player) {
  if (!marker) return;
  Message message{id, 1, player, nullptr};
  marker->HandleInput(&message);
}

void BuildTeamSetUp(FrontendTask& fe) {
  constexpr float kMarkerY[4] = {57, 9, -39, -87};
  fe.EnsureBackgroundButton();
  PlaceWidgets(fe, {
      {.slot = 1, .type = kTitle, .textId = 3000082, .target = {0, 130, 10}, .from = ZVector3(20, 400, 350)},
      {.slot = 2, .type = kTitle, .textId = 3000018, .target = {-60, 100, 10}, .from = ZVector3(-500, 100, 100),
       .scale = 0.6f},
      {.slot = 3, .type = kTitle, .textId = 3000019, .target = {60, 100, 10}, .from = ZVector3(500, 100, 100),
       .scale = 0.6f},
  });
  SlidingButton* markers[4] = {};
  for (int player = 0; player < 4; ++player) {
    const float y = kMarkerY[player];
    markers[player] = dynamic_cast<SlidingButton*>(
        PlaceWidget(fe, {.slot = 4 + player, .type = SlidingButton::kTypeId, .target = {0, y, 10},
                         .from = ZVector3(player % 2 == 0 ? -500.0f : 500.0f, y, 100)}));
    if (markers[player]) markers[player]->SetPlayer(player);
  }
  Button* start = PlaceWidget(fe, {.slot = 8, .type = TeamStartButton::kTypeId, .textId = 3000083,
                                   .target = {0, -170, 10}, .from = ZVector3(0, -600, 200),
                                   .select = kTeamCharacterScreen, .flags = kWidgetDisabled});
  PlaceWidget(fe, {.slot = 9, .type = SpriteButton::kTypeId, .target = {0, -20, 0}, .from = ZVector3(0, 0, 0)});
  LinkRing(fe, {4, 5, 6, 7, 8});
  for (int player = 0; player < 4; ++player) fe.SetPlayerFocus(player, markers[player]);
  fe.SetTeamInput(true);
  fe.SendMessage(MSG_INPUT_DISABLE_BINDINGS, FrontendTask::kMenuBindings, nullptr);
  for (int group = 0; group < 4; ++group) fe.SendMessage(MSG_INPUT_ENABLE_BINDINGS, group, nullptr);
  fe.SetBackScreen(kModeListScreen);
  // The first two players start on opposite teams.
  for (SlidingButton* marker : {markers[0], markers[1]})
    if (marker) marker->StartArriving();
  Press(markers[0], MSG_INPUT_LEFT_PRESSED, 0);
  Press(markers[0], MSG_INPUT_FIRE_PRESSED, 0);
  Press(markers[1], MSG_INPUT_RIGHT_PRESSED, 1);
  Press(markers[1], MSG_INPUT_FIRE_PRESSED, 1);
  if (start) {
    if (markers[0]) markers[0]->SetFocus(false, 0);
    start->SetFocus(true);
    fe.SetPlayerFocus(0, start);
    fe.SetFocusWidget(start);
  }
  CountScreenWidgets(fe);
}
const ScreenRegistration c_teamSetUp(kTeamScreen, &BuildTeamSetUp);

// --- Tournament intro ---

void BuildTournamentIntro(FrontendTask& fe) {
  fe.SendMessage(MSG_FE_BLOCK_INPUT, 0, nullptr);
  PlaceWidget(fe, {.slot = 1, .type = kTitle, .target = {0, 200, 10}, .from = ZVector3(20, 400, 350)});
  fe.SendMessage(MSG_CREATE_TASK, kTournamentIntroTask, nullptr);
  fe.RemoveBackgroundSet();
  fe.PostMessage(MSG_WATER_HIDE, 0, nullptr);
  fe.PostMessage(MSG_MUSIC_STOP_2, 0, nullptr);
  CountScreenWidgets(fe);
}
const ScreenRegistration c_tournamentIntro(kTournamentIntroScreen, &BuildTournamentIntro);

// --- Map ---

void BuildMap(FrontendTask& fe) {
  fe.RemoveTrees();
  fe.RemoveBackgroundButton();
  fe.RemoveDecorations();
  fe.RemoveBackgroundSet();
  if (Button* spare = fe.GetSpareWidget()) spare->Release();
  fe.SetSpareWidget(nullptr);
  fe.PostMessage(MSG_WATER_HIDE, 0, nullptr);
  UnloadSoundBank(kGenericBank);
  LoadSoundBank(kFrontendBank);
  fe.SendMessage(MSG_PLAY_MUSIC, 0, nullptr);
  fe.PostMessage(kMusicCueMap, 0, nullptr);
  SlotCursor slots(fe);
  if (Button* display = slots.Place({.type = MapDisplay::kTypeId, .target = {0, 0, -299}})) {
    display->SetLeaveDelay(MapRouteButton::kLeaveDelay);
    if (auto* map = dynamic_cast<MapDisplay*>(display)) map->ShowKeys();
  }
  MapRouteButton::SetUpMap(fe, CountSlotWidgets(fe) + 1);
  SlotCursor markerSlots(fe, CountSlotWidgets(fe) + 1);
  for (int kind = 0; kind < 3; ++kind) {
    if (auto* marker = dynamic_cast<MapMarker*>(markerSlots.Place({.type = MapMarker::kTypeId})))
      marker->SetKind(kind);
  }
  CountScreenWidgets(fe);
  fe.SetBackScreen(FrontendTask::kCharacterScreen);
  g_GlobalApp_LogContext.Info() << "Finished map screen init\n";
  fe.WipeScreenIn(0);
}
const ScreenRegistration c_map(MSG_FE_SHOW_MAP, &BuildMap);

// --- Pause menu ---

void BuildPauseMenu(FrontendTask& fe) {
  g_GlobalApp_LogContext.Info() << "Create Pause Menu\n";
  fe.PostMessage(MSG_MUSIC_GAME_PAUSE, 0, nullptr);
  constexpr unsigned kItem = kWidgetWaits | kWidgetSecondFont;
  PlaceWidgets(fe, {
      {.slot = 1, .type = kTitle, .textId = 3000067, .target = {0, 100, 50}, .from = ZVector3(0, 500, 300),
       .flags = kWidgetSecondFont},
      {.slot = 2, .type = kText, .textId = 3000050, .target = {0, 40, 50}, .from = ZVector3(-500, 0, 300),
       .select = MSG_FE_RESUME, .flags = kItem},
      {.slot = 3, .type = kText, .textId = 3000051, .target = {0, -20, 50}, .from = ZVector3(500, 0, 300),
       .select = WiperTask::kMsgCover, .selectParam = MSG_FE_ASK_QUIT_GAME, .flags = kItem},
      {.slot = 4, .type = kText, .textId = 3000104, .target = {0, -80, 50}, .from = ZVector3(-500, 0, 300),
       .select = kRestartRoundScreen, .flags = kItem},
  });
  // A campaign game can also be left for the map.
  if (GetGameType() == 1) {
    PlaceWidget(fe, {.slot = 5, .type = kText, .textId = 3000105, .target = {0, -140, 50},
                     .from = ZVector3(500, 0, 300), .select = WiperTask::kMsgWordIn,
                     .selectParam = MSG_FE_QUIT_TO_MAP, .flags = kItem});
  }
  LinkRing(fe, {2, 3, 4, 5});
  FocusSlot(fe, 2);
  CountScreenWidgets(fe);
  fe.SendMessage(WiperTask::kMsgCoverKeepPanels, 0, nullptr);
  fe.SetBackScreen(FrontendTask::kResumeScreen);
}
const ScreenRegistration c_pauseMenu(FrontendTask::kPauseScreen, &BuildPauseMenu);

}  // namespace
