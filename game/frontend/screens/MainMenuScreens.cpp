// The main menus of the front end: the title (15005), the game-type screen
// (15007; the two-player layout, or the four-player one with the
// application's four-player option, which carries a "DEBUG" entry with the
// debug-menu option), the debug menu (15032), the attract screen (15047:
// a prompt over a demonstration match), the credits (15046: the credits
// task takes the screen) and the demo screen that the quit question's yes
// leads to (15123).
//
// The title switches to the menu music and the front-end sea, sets the
// front end's water (theme value 7, 0x2020017) and droplets (theme value
// 8, 0x202001C), clears the match tallies (7000016, 7000017), shows the logo
// and its three captions and uncovers the screen; on it any key selects
// (the task's input rule), which leads to the game-type screen.
//
// Changes from the plain design:
// - The attract screen names the mode to play (8000017) by game mode 0's
//   name; the plain design writes the mode's title there, which names no
//   mode, so the game logic would find none to play.
// - The credits screen releases the spare widget and lets the background
//   set leave before the credits task shows its own backdrop, and leaves
//   the front end inactive while the credits run (its input and Escape are
//   the credits task's).
#include "ZString.h"
#include "app/GameApp.h"
#include "entities/BackdropTheme.h"
#include "frontend/BarTextButton.h"
#include "frontend/Button.h"
#include "frontend/DemoScreenEntity.h"
#include "frontend/FrontendScreens.h"
#include "frontend/FrontendTask.h"
#include "frontend/Logo.h"
#include "frontend/TextButton.h"
#include "frontend/TitleButton.h"
#include "frontend/screens/ScreenParts.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameModeManager.h"
#include "tasks/MessageIds.h"
#include "tasks/WiperTask.h"

namespace {

constexpr int kGameTypeScreen = 15007;
constexpr int kOptionsScreen = 15008;
constexpr int kTitle = TitleButton::kTypeId;
constexpr int kText = TextButton::kTypeId;
// The match tallies shown on the result screen, cleared by the title.
constexpr int kGameValueMatchesWon1 = 7000016;
constexpr int kGameValueMatchesWon2 = 7000017;
constexpr uint32_t kTitleDroplets = 0x202001C;
constexpr uint8_t kPressStartColour[4] = {57, 134, 199, 255};
constexpr uint8_t kPressStartOutline[4] = {171, 216, 255, 255};
// A wipe setting the game-type screen gives the Wiper Task.
constexpr int kMsgWiperGameTypeSetting = 17117;
constexpr int kCreditsTaskType = 1017;
constexpr int kGameValueModeIndex = 10000001;
constexpr int kGameValueModeName = 8000017;

// --- Title ---

void BuildTitle(FrontendTask& fe) {
  SwitchToMenuMusic(fe);
  WriteGameInt(kGameValueMatchesWon1, 0);
  WriteGameInt(kGameValueMatchesWon2, 0);
  SetThemeValue(kThemeWaterGradient, FrontendTask::kFrontendWater);
  SetThemeValue(kThemeDroplet, kTitleDroplets);
  fe.RemoveBackgroundButton();
  fe.EnsureBackground();
  PlaceWidgets(fe, {
      {.slot = 1, .type = Logo::kTypeId, .target = {0, 80, 0}, .from = ZVector3(0, 550, 0), .arrive = 100,
       .leave = 0},
      {.slot = 2, .type = kTitle, .textId = 3100107, .target = {0, -190, 0}, .from = ZVector3(0, -200, 500),
       .select = kGameTypeScreen, .arrive = 300, .leave = 0, .scale = 0.75f},
      {.slot = 3, .type = kTitle, .textId = 3000002, .target = {0, -220, 0}, .from = ZVector3(0, -400, 500),
       .arrive = 400, .scale = 0.5f, .flags = kWidgetWaits},
      {.slot = 4, .type = kTitle, .textId = 3000004, .target = {0, -75, 0}, .from = ZVector3(0, -100, 500),
       .arrive = 200, .scale = 1.0f, .flags = kWidgetWaits},
  });
  if (auto* pressStart = dynamic_cast<TitleButton*>(fe.GetItem(3))) {
    pressStart->SetTextColour(kPressStartColour);
    pressStart->SetTextSecondColour(kPressStartOutline);
  }
  FocusSlot(fe, 2);
  CountScreenWidgets(fe);
  fe.ResetGameType();
  fe.SetBackScreen(FrontendTask::kFirstBackScreen);
  fe.SendMessage(WiperTask::kMsgPanelsClearNow, 0, nullptr);
  fe.WipeScreenIn(0);
  fe.PostMessage(kMusicCueTitle, 0, nullptr);
}
const ScreenRegistration c_title(FrontendTask::kTitleScreen, &BuildTitle);

// --- Game type ---

void BuildTwoPlayerGameType(FrontendTask& fe) {
  PlaceWidgets(fe, {
      {.slot = 1, .type = kTitle, .textId = 3000005, .target = {0, 130, 10}, .from = ZVector3(0, 430, 600),
       .arrive = 20, .leave = 0},
      {.slot = 2, .type = kText, .textId = 3000006, .target = {0, 80, 10}, .from = ZVector3(-500, 400, 500),
       .select = MSG_FE_NEW_TYPE1_GAME, .arrive = 50, .leave = 200},
      {.slot = 3, .type = kText, .textId = 3000007, .target = {0, 20, 10}, .from = ZVector3(500, 400, 500),
       .select = MSG_FE_NEW_TYPE2_GAME, .arrive = 100, .leave = 400},
      {.slot = 4, .type = BarTextButton::kTypeId, .target = {0, -40, 10}, .from = ZVector3(-500, -40, 500),
       .select = MSG_FE_NEW_TYPE3_CPU_GAME, .arrive = 100, .leave = 400},
      {.slot = 5, .type = BarTextButton::kTypeId, .target = {0, -100, 10}, .from = ZVector3(500, -100, 500),
       .select = MSG_FE_NEW_TYPE3_PAIR_GAME, .arrive = 50, .leave = 200},
      {.slot = 6, .type = kText, .textId = 3000010, .target = {0, -160, 10}, .from = ZVector3(-500, -500, 500),
       .select = kOptionsScreen, .arrive = 20},
  });
  // The entries below the first bob one phase step after another.
  for (int k = 1; k <= 4; ++k)
    if (auto* button = dynamic_cast<TextButton*>(fe.GetItem(2 + k))) button->SetBobPhase(k * kBobPhaseStep);
  // The computer match shows the second picture on its right, the match of
  // two people the first.
  if (auto* cpu = dynamic_cast<BarTextButton*>(fe.GetItem(4))) cpu->UseSecondFrame();
  if (auto* pair = dynamic_cast<BarTextButton*>(fe.GetItem(5))) pair->UseFirstFrame();
  LinkRing(fe, {2, 3, 4, 5, 6});
  FocusSlot(fe, 2);
  CountScreenWidgets(fe);
  fe.SetModePage(0);
  fe.SetBackScreen(FrontendTask::kTitleScreen);
  fe.SendMessage(kMsgWiperGameTypeSetting, 0, nullptr);
  fe.SendMessage(MSG_FE_ENABLE_PLAYER_INPUT, 0, nullptr);
}

void BuildFourPlayerGameType(FrontendTask& fe) {
  PlaceWidgets(fe, {
      {.slot = 1, .type = kTitle, .textId = 3000005, .target = {0, 130, 10}, .from = ZVector3(0, 430, 600),
       .arrive = 50, .leave = 0},
      {.slot = 2, .type = kText, .textId = 3000006, .target = {0, 80, 10}, .from = ZVector3(-500, 400, 500),
       .select = MSG_FE_NEW_TYPE1_GAME, .arrive = 50, .leave = 200},
      {.slot = 3, .type = kText, .textId = 3000007, .target = {0, 20, 10}, .from = ZVector3(500, 400, 500),
       .select = MSG_FE_NEW_TYPE2_GAME, .arrive = 100, .leave = 400},
      {.slot = 4, .type = kText, .textId = 3000008, .target = {0, -40, 10}, .from = ZVector3(-500, -440, 500),
       .select = MSG_FE_NEW_TYPE3_GAME, .arrive = 50, .leave = 400},
      {.slot = 5, .type = kText, .textId = 3000010, .target = {0, -100, 10}, .from = ZVector3(500, -500, 500),
       .select = kOptionsScreen, .arrive = 50, .leave = 200},
  });
  if (g_GameApp && g_GameApp->m_ShowDebugMenu) {
    PlaceWidget(fe, {.slot = 7, .type = kText, .text = "DEBUG", .target = {0, -160, 10},
                     .from = ZVector3(0, -160, 400), .select = MSG_FE_SHOW_DEBUG_MENU, .arrive = 0, .leave = 100});
  }
  LinkRing(fe, {2, 3, 4, 5, 7});
  FocusSlot(fe, 4);
  CountScreenWidgets(fe);
  fe.ResetGameType();
  fe.SetBackScreen(FrontendTask::kTitleScreen);
}

void BuildGameType(FrontendTask& fe) {
  fe.EnsureBackgroundButton();
  if (g_GameApp && g_GameApp->m_FourPlayers) {
    BuildFourPlayerGameType(fe);
  } else {
    BuildTwoPlayerGameType(fe);
  }
  fe.PostMessage(kMusicCueMenus, 0, nullptr);
}
const ScreenRegistration c_gameType(kGameTypeScreen, &BuildGameType);

// --- Debug menu ---

void BuildDebugMenu(FrontendTask& fe) {
  PlaceWidgets(fe, {
      {.slot = 1, .type = kText, .text = "Hiscore test", .target = {-150, 100, 10},
       .from = ZVector3(-300, 300, 80), .select = 15033, .arrive = 0, .leave = 50},
      {.slot = 2, .type = kText, .text = "Lang select", .target = {150, 50, 10}, .from = ZVector3(300, 300, 80),
       .select = 15096, .arrive = 0, .leave = 0},
      {.slot = 3, .type = kText, .text = "Missions", .target = {-150, -50, 10}, .from = ZVector3(-300, -300, 80),
       .select = 15087, .arrive = 0, .leave = 0},
      {.slot = 4, .type = kText, .text = "Game Mode Select", .target = {150, -100, 10},
       .from = ZVector3(300, -300, 90), .select = 15062, .arrive = 0, .leave = 150},
      {.slot = 5, .type = kText, .text = "main menu", .target = {0, -200, 10}, .from = ZVector3(0, -370, 100),
       .select = kGameTypeScreen, .arrive = 0, .leave = 100},
  });
  // Neighbours by slot: left, right, up, down (0: none).
  constexpr int kNeighbours[5][4] = {{2, 2, 5, 3}, {1, 1, 5, 4}, {4, 4, 1, 5}, {3, 3, 2, 5}, {0, 0, 3, 0}};
  for (int slot = 1; slot <= 5; ++slot) {
    Button* button = fe.GetItem(slot);
    if (!button) continue;
    const int* n = kNeighbours[slot - 1];
    button->SetNeighbours(fe.GetItem(n[0]), fe.GetItem(n[1]), fe.GetItem(n[2]), fe.GetItem(n[3]));
  }
  FocusSlot(fe, 1);
  CountScreenWidgets(fe);
}
const ScreenRegistration c_debugMenu(MSG_FE_SHOW_DEBUG_MENU, &BuildDebugMenu);

// --- Attract ---

void BuildAttract(FrontendTask& fe) {
  PlaceWidget(fe, {.slot = 24, .type = kTitle, .textId = 3100107, .target = {0, -195, 0},
                   .from = ZVector3(0, -195, 500), .select = MSG_FE_AFTER_GAME, .arrive = 200, .leave = 0});
  FocusSlot(fe, 24);
  WriteGameInt(kGameValueModeIndex, 0);
  if (g_GameModeManager && g_GameDataStore && g_GameModeManager->GetModeCount() > 0) {
    const ZString mode = g_GameModeManager->GetModeName(0);
    g_GameDataStore->SetValue(GameDataStore::kKindString, kGameValueModeName, false, &mode);
  }
  WriteGameInt(kGameValueGameType, 3);
  fe.RemoveBackgroundSet();
  fe.RemoveTrees();
  CountScreenWidgets(fe);
  fe.SetBackScreen(MSG_FE_AFTER_GAME);
  fe.StartGameFromFrontEnd();
}
const ScreenRegistration c_attract(MSG_FE_SHOW_ATTRACT, &BuildAttract);

// --- Credits ---

void BuildCredits(FrontendTask& fe) {
  if (Button* spare = fe.GetSpareWidget()) spare->Release();
  fe.SetSpareWidget(nullptr);
  fe.RemoveBackgroundSet();
  fe.SendMessage(MSG_CREATE_TASK, kCreditsTaskType, nullptr);
  fe.SetActive(false);
}
const ScreenRegistration c_credits(FrontendTask::kCreditsScreen, &BuildCredits);

// --- Demo screen ---

// The quit question's yes: the demo screen over everything, after which
// any menu input ends the program (the task's input rule).
void ShowDemoScreen(FrontendTask& fe, const Message&) {
  fe.SetDemoRunning(true);
  fe.SetScreenId(MSG_FE_SHOW_DEMO_SCREEN);
  CreateEntity(DemoScreenEntity::kTypeId);
  fe.WipeScreenIn(0);
  fe.ClearScreen();
  fe.RemoveTrees();
  fe.RemoveBackgroundSet();
  fe.RemoveDecorations();
  fe.PostMessage(MSG_WATER_HIDE, 0, nullptr);
}
const ScreenMessageRegistration c_demoScreen(MSG_FE_SHOW_DEMO_SCREEN, &ShowDemoScreen);

}  // namespace
