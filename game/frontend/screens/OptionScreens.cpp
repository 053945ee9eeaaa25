// The option screens of the front end: the options menu (15008), the sound
// options (15009: the effects and music sliders and the two-state option
// of game value 1000201), the control mapper (15011), the game settings
// (15089: the rounds of a match), the graphics option (15055), the music
// test (15056), the screen position (15112), the extras (15093) and their
// two tasks (15103, 15104), and the language list (15096).
//
// The choosers show the value saved for them. Where the select message is
// set before the option, the shown value is applied once when the screen is
// built: the game settings re-store and save the rounds (15091), the
// control mapper shows player 0's controls (15079 with 0) and the music
// test sets its two last choosers (15058 and 15059 with 0, which plays the
// first jingle). The others show the value without applying it.
//
// Changes from the plain design:
// - The effects slider shows game value 8000009 (level / 5) x 5 rounded to
//   the nearest level: truncated, a level stored as 0.6 reads back as 2.
// - The game settings show a saved rounds value other than 1, 3 and 5 as
//   3 rounds (the registered default), which their entry then stores and
//   saves.
// - The language list offers every language of the text table: after the
//   five of the plain design (codes 1-5, names 100-104, flags 0x2070024-8)
//   Polish (8, name 105, flag (2, 3, 102)) and Japanese (9, name 106, flag
//   (2, 3, 104)); with five only, a Polish or Japanese player's list opened
//   on English and offered no way back to the language in use.
#include <cmath>

#include "ZString.h"
#include "frontend/Button.h"
#include "frontend/ControlMapperButton.h"
#include "frontend/FrontendScreens.h"
#include "frontend/FrontendTask.h"
#include "frontend/LinkedTextButton.h"
#include "frontend/ListButton.h"
#include "frontend/ScreenAdjustButton.h"
#include "frontend/Slider.h"
#include "frontend/StateText.h"
#include "frontend/TextButton.h"
#include "frontend/TitleButton.h"
#include "frontend/screens/ScreenParts.h"
#include "tasks/GameDataStore.h"
#include "tasks/MessageIds.h"
#include "tasks/WiperTask.h"

namespace {

constexpr int kGameTypeScreen = 15007;
constexpr int kOptionsScreen = 15008;
constexpr int kSoundScreen = 15009;
constexpr int kControlMapperScreen = 15011;
constexpr int kGraphicsScreen = 15055;
constexpr int kMusicTestScreen = 15056;
constexpr int kGameSettingsScreen = 15089;
constexpr int kExtrasScreen = 15093;
constexpr int kLanguageScreen = 15096;
constexpr int kExtraTaskScreens[2] = {15103, 15104};
constexpr int kScreenPositionScreen = 15112;
// The screen id the extra tasks leave shown (no widgets).
constexpr int kExtraTaskShownScreen = 15120;
constexpr int kHighScoreTablesScreen = 15021;

constexpr int kTitle = TitleButton::kTypeId;
constexpr int kText = TextButton::kTypeId;
constexpr int kBackText = 3000061;
const ZVector3 kFromAbove(0, 430, 600);

// --- Options ---

void BuildOptions(FrontendTask& fe) {
  fe.EnsureBackground();
  fe.EnsureBackgroundButton();
  PlaceTitleLines(fe, 3000020,
                  {.slot = 1, .type = kTitle, .target = {0, 140, 10}, .from = kFromAbove, .arrive = 450, .leave = 0},
                  {.slot = 2, .type = kTitle, .target = {0, 110, 10}, .from = kFromAbove, .arrive = 375, .leave = 150});
  PlaceWidgets(fe, {
      {.slot = 8, .type = kText, .textId = 3000021, .target = {0, 70, 10}, .from = kFromAbove,
       .select = kGameSettingsScreen, .arrive = 300, .leave = 300, .scale = 0.75f},
      {.slot = 3, .type = kText, .textId = 3000029, .target = {0, 30, 10}, .from = kFromAbove,
       .select = kSoundScreen, .arrive = 225, .leave = 450, .scale = 0.75f},
      {.slot = 4, .type = kText, .textId = 3000035, .target = {0, -10, 10}, .from = kFromAbove,
       .select = kControlMapperScreen, .arrive = 150, .leave = 300, .scale = 0.75f},
      {.slot = 7, .type = kText, .textId = 3000071, .target = {0, -50, 10}, .from = kFromAbove,
       .select = WiperTask::kMsgCoverWithWord, .selectParam = FrontendTask::kCreditsScreen, .arrive = 75,
       .leave = 150, .scale = 0.75f},
      {.slot = 9, .type = kText, .textId = 3000089, .target = {0, -90, 10}, .select = kLanguageScreen,
       .selectParam = kOptionsScreen, .leave = 100, .scale = 0.75f},
      {.slot = 5, .type = kText, .textId = kBackText, .target = {0, -170, 10}, .from = kFromAbove,
       .select = kGameTypeScreen, .arrive = 0, .leave = 0, .scale = 0.75f},
  });
  LinkRing(fe, {8, 3, 4, 7, 9, 5});
  FocusSlot(fe, 8);
  CountScreenWidgets(fe);
  fe.SetBackScreen(kGameTypeScreen);
  fe.PostMessage(kMusicCueOptions, 0, nullptr);
}
const ScreenRegistration c_options(kOptionsScreen, &BuildOptions);

// --- Sound options ---

void SetOptionOf(StateText* chooser, uint32_t index, int textId) { chooser->SetOptionTextId(index, textId); }
void SetOptionOf(StateText* chooser, uint32_t index, const char* text) { chooser->SetOptionText(index, text); }

// A chooser of the options (language text ids or texts as they stand)
// showing `option`. With `applied` the select message is set first, so that
// showing the option posts it; else it is set afterwards and showing the
// option applies nothing.
template <class Option>
void SetUpChooser(StateText* chooser, std::initializer_list<Option> options, int option, int select, bool applied) {
  if (!chooser) return;
  if (applied) chooser->SetSelectMessage(select);
  chooser->SetOptionCount(static_cast<uint32_t>(options.size()));
  uint32_t index = 0;
  for (Option text : options) SetOptionOf(chooser, index++, text);
  chooser->SetOption(static_cast<uint32_t>(option));
  chooser->SetSelectMessage(select);
}

void BuildSoundOptions(FrontendTask& fe) {
  PlaceTitleLines(fe, 3000029, {.slot = 1, .type = kTitle, .target = {0, 140, 10}, .from = kFromAbove},
                  {.slot = 2, .type = kTitle, .target = {0, 110, 10}, .from = kFromAbove});
  // Polish words are longer.
  const float effectsScale = GetGameLanguage() == 8 ? 0.6f : 0.8f;
  PlaceWidgets(fe, {
      {.slot = 4, .type = kTitle, .textId = 3000030, .target = {0, 60, 10}, .scale = effectsScale,
       .flags = kWidgetRightAligned},
      {.slot = 5, .type = Slider::kTypeId, .target = {30, 60, 20}, .select = MSG_FE_SET_SFX_VOLUME},
      {.slot = 6, .type = kTitle, .textId = 3000031, .target = {0, 0, 10}, .scale = 0.8f,
       .flags = kWidgetRightAligned},
      {.slot = 7, .type = Slider::kTypeId, .target = {30, 0, 20}, .select = MSG_FE_SET_MUSIC_VOLUME},
      {.slot = 11, .type = kTitle, .textId = 3100102, .target = {0, -60, 10}, .scale = 0.8f,
       .flags = kWidgetRightAligned | kWidgetLabelColour},
      {.slot = 10, .type = StateText::kTypeId, .target = {80, -60, 10}, .scale = 0.6f},
      {.slot = 8, .type = kText, .textId = kBackText, .target = {0, -170, 10}, .select = kOptionsScreen},
  });
  if (auto* effects = dynamic_cast<Slider*>(fe.GetItem(5)))
    effects->SetValue(static_cast<int32_t>(std::lround(ReadGameFloat(8000009, 1.0f) * 5.0f)));
  if (auto* music = dynamic_cast<Slider*>(fe.GetItem(7))) music->SetValue(ReadGameInt(8000010, 5));
  auto* option = dynamic_cast<StateText*>(fe.GetItem(10));
  if (option) option->SetLabel(dynamic_cast<TitleButton*>(fe.GetItem(11)));
  SetUpChooser(option, {3100103, 3100104}, ReadGameInt(1000201, 1), MSG_FE_SET_OPTION_1000201, false);
  // Every widget enters from beside its target, alternately from the left
  // and the right, one after another.
  int order = 0;
  for (int slot = 1; slot <= FrontendTask::kSlotCount; ++slot) {
    Button* widget = fe.GetItem(slot);
    if (!widget) continue;
    const ZVector3& target = widget->GetTarget();
    widget->SetPosition(ZVector3(target.x + (order % 2 == 0 ? -400.0f : 400.0f), target.y, 450.0f));
    ++order;
    widget->SetDelays(100 * order, 100 * order);
  }
  LinkRing(fe, {5, 7, 10, 8});
  FocusSlot(fe, 5);
  CountScreenWidgets(fe);
  fe.SetBackScreen(kOptionsScreen);
}
const ScreenRegistration c_soundOptions(kSoundScreen, &BuildSoundOptions);

// --- Control mapper ---

void BuildControlMapper(FrontendTask& fe) {
  fe.SaveGame();
  PlaceTitleLines(fe, 3000035, {.slot = 1, .type = kTitle, .target = {0, 140, 10}},
                  {.slot = 2, .type = kTitle, .target = {0, 110, 10}});
  // The scheme chooser applies scheme 0 at once: the rows show player 0.
  auto* scheme = dynamic_cast<StateText*>(
      PlaceWidget(fe, {.slot = 3, .type = StateText::kTypeId, .target = {0, 50, 10}, .scale = 0.7f}));
  SetUpChooser(scheme, {3000014, 3000015}, 0, MSG_FE_SET_CONTROL_SCHEME, true);
  constexpr int kControls[6] = {MSG_INPUT_LEFT_PRESSED, MSG_INPUT_RIGHT_PRESSED, MSG_INPUT_UP_PRESSED,
                                MSG_INPUT_DOWN_PRESSED, MSG_INPUT_FIRE_PRESSED,  MSG_INPUT_SWAP_PRESSED};
  for (int i = 0; i < 6; ++i) {
    const auto y = static_cast<float>(-20 * i);
    auto* row = dynamic_cast<ControlMapperButton*>(
        PlaceWidget(fe, {.slot = 4 + i, .type = ControlMapperButton::kTypeId, .target = {0, y, 10},
                         .from = ZVector3(i % 2 == 0 ? 400.0f : -400.0f, y, 10)}));
    if (row) row->SetControl(kControls[i]);
  }
  Button* cancel = PlaceWidget(fe, {.slot = 10, .type = kText, .textId = kBackText, .target = {-100, -170, 10},
                                    .select = MSG_FE_CONTROLS_CANCEL});
  auto* accept = dynamic_cast<LinkedTextButton*>(
      PlaceWidget(fe, {.slot = 11, .type = LinkedTextButton::kTypeId, .textId = 3000083, .target = {100, -170, 10},
                       .from = ZVector3(0, -400, 430), .select = MSG_FE_CONTROLS_ACCEPT}));
  if (accept) {
    for (int slot = 4; slot <= 9; ++slot)
      if (auto* row = dynamic_cast<ControlMapperButton*>(fe.GetItem(slot))) accept->Watch(row);
  }
  constexpr int kLeaveDelays[11] = {0, 100, 200, 420, 400, 370, 330, 270, 190, 100, 0};
  for (int slot = 1; slot <= 11; ++slot)
    if (Button* widget = fe.GetItem(slot)) widget->SetLeaveDelay(kLeaveDelays[slot - 1]);
  LinkRing(fe, {3, 4, 5, 6, 7, 8, 9, 10, 11});
  LinkLeftRight(cancel, accept);
  FocusSlot(fe, 3);
  CountScreenWidgets(fe);
  fe.SetBackScreen(MSG_FE_CONTROLS_CANCEL);
}
const ScreenRegistration c_controlMapper(kControlMapperScreen, &BuildControlMapper);

// --- Game settings ---

// The chooser state of a rounds value: 1, 3, 5 rounds are states 0, 1, 2;
// anything else shows 3 rounds.
int RoundsState(int rounds) {
  switch (rounds) {
    case 1:
      return 0;
    case 5:
      return 2;
    default:
      return 1;
  }
}

void BuildGameSettings(FrontendTask& fe) {
  fe.EnsureBackgroundButton();
  PlaceTitleLines(fe, 3000021,
                  {.slot = 1, .type = kTitle, .target = {0, 140, 10}, .from = ZVector3(-500, 140, 100), .arrive = 0,
                   .leave = 0},
                  {.slot = 2, .type = kTitle, .target = {0, 110, 10}, .from = ZVector3(500, 110, 100), .arrive = 50,
                   .leave = 30});
  PlaceWidgets(fe, {
      {.slot = 4, .type = StateText::kTypeId, .target = {50, 58, 10}, .from = ZVector3(500, 58, 100),
       .arrive = 100, .leave = 60},
      {.slot = 3, .type = kTitle, .textId = 3000025, .target = {0, 58, 10}, .from = ZVector3(-500, 58, 100),
       .arrive = 100, .leave = 90, .scale = 0.7f, .flags = kWidgetRightAligned | kWidgetLabelColour},
      {.slot = 5, .type = kText, .textId = 3000070, .target = {0, 6, 10}, .from = ZVector3(500, 6, 100),
       .select = kHighScoreTablesScreen, .arrive = 170, .leave = 120, .flags = kWidgetDisabled},
      {.slot = 6, .type = kText, .textId = 3100136, .target = {0, -46, 10}, .from = ZVector3(-500, -46, 100),
       .select = WiperTask::kMsgCover, .selectParam = MSG_FE_ASK_LOAD_DEFAULTS, .arrive = 210, .leave = 60,
       .flags = kWidgetDisabled | kWidgetWaits},
      {.slot = 8, .type = kText, .textId = kBackText, .target = {0, -170, 10}, .from = ZVector3(0, -400, 10),
       .select = kOptionsScreen, .arrive = 100, .leave = 0},
  });
  // Showing the saved rounds stores and saves them again.
  SetUpChooser(dynamic_cast<StateText*>(fe.GetItem(4)), {"1", "3", "5"}, RoundsState(ReadGameInt(1000202, 3)),
               MSG_FE_SET_ROUNDS, true);
  LinkRing(fe, {4, 8});
  Button* back = fe.GetItem(8);
  for (int slot : {5, 6}) {
    if (Button* button = fe.GetItem(slot)) {
      button->SetNeighbour(Button::kUp, back);
      button->SetNeighbour(Button::kDown, back);
    }
  }
  FocusSlot(fe, 4);
  CountScreenWidgets(fe);
  fe.SetBackScreen(kOptionsScreen);
}
const ScreenRegistration c_gameSettings(kGameSettingsScreen, &BuildGameSettings);

// --- Graphics option ---

void BuildGraphicsOption(FrontendTask& fe) {
  constexpr uint8_t kRed[4] = {255, 0, 0, 255};
  PlaceWidgets(fe, {
      {.slot = 1, .type = kTitle, .textId = 3000036, .target = {0, 130, 10}, .from = ZVector3(20, 400, 350)},
      {.slot = 2, .type = kTitle, .textId = 3000084, .target = {-20, 90, 10}, .from = ZVector3(20, -400, 350),
       .flags = kWidgetRightAligned},
      {.slot = 3, .type = StateText::kTypeId, .target = {100, 90, 10}, .from = ZVector3(0, 90, 400)},
      {.slot = 4, .type = kText, .textId = kBackText, .target = {0, -170, 10}, .from = ZVector3(0, -400, 430),
       .select = kOptionsScreen},
  });
  if (auto* label = dynamic_cast<TitleButton*>(fe.GetItem(2))) label->SetTextColour(kRed);
  SetUpChooser(dynamic_cast<StateText*>(fe.GetItem(3)), {3000085, 3000086}, ReadGameInt(1000017, 0),
               MSG_FE_SET_CHAR_OPTION, false);
  LinkColumn(fe, {3, 4});
  FocusSlot(fe, 3);
  CountScreenWidgets(fe);
  fe.SetBackScreen(kOptionsScreen);
}
const ScreenRegistration c_graphicsOption(kGraphicsScreen, &BuildGraphicsOption);

// --- Music test ---

void BuildMusicTest(FrontendTask& fe) {
  PlaceWidgets(fe, {
      {.slot = 3, .type = StateText::kTypeId, .target = {0, 80, 10}},
      {.slot = 4, .type = StateText::kTypeId, .target = {0, 0, 10}},
      {.slot = 6, .type = StateText::kTypeId, .target = {0, -50, 10}},
      {.slot = 7, .type = kText, .textId = kBackText, .target = {0, -130, 10}, .select = kOptionsScreen},
  });
  SetUpChooser(dynamic_cast<StateText*>(fe.GetItem(3)), {"Frontend", "Set 1", "Set 2", "Set 3", "Set 4"}, 0,
               15057, false);
  SetUpChooser(dynamic_cast<StateText*>(fe.GetItem(4)), {"Extreme Low", "Low", "Mid Low", "Mid High", "High"}, 0,
               15058, true);
  SetUpChooser(dynamic_cast<StateText*>(fe.GetItem(6)),
               {"Combo", "Health Bouy", "Boat Repair", "Letter Pickup", "Star Pickup", "Crate Pickup",
                "Star Destroyed"},
               0, MSG_FE_TEST_JINGLE, true);
  LinkColumn(fe, {3, 4, 6, 7});
  FocusSlot(fe, 7);
  CountScreenWidgets(fe);
  fe.SetBackScreen(kOptionsScreen);
}
const ScreenRegistration c_musicTest(kMusicTestScreen, &BuildMusicTest);

// --- Screen position ---

void BuildScreenPosition(FrontendTask& fe) {
  fe.EnsureBackgroundButton();
  PlaceTitleLines(fe, 3100137,
                  {.slot = 1, .type = kTitle, .target = {0, 140, 10}, .from = ZVector3(-500, 200, 100), .arrive = 0,
                   .leave = 0},
                  {.slot = 2, .type = kTitle, .target = {0, 110, 10}, .from = ZVector3(-500, 150, 100), .arrive = 70,
                   .leave = 70});
  PlaceWidgets(fe, {
      {.slot = 3, .type = ScreenAdjustButton::kTypeId, .target = {0, 20, 10}, .from = ZVector3(-500, 20, 100),
       .arrive = 130, .leave = 130},
      {.slot = 4, .type = kText, .textId = kBackText, .target = {0, -170, 10}, .from = ZVector3(-500, -200, 100),
       .select = kGameSettingsScreen, .arrive = 220, .leave = 220},
  });
  LinkRing(fe, {3, 4});
  FocusSlot(fe, 3);
  CountScreenWidgets(fe);
  fe.SetBackScreen(kGameSettingsScreen);
}
const ScreenRegistration c_screenPosition(kScreenPositionScreen, &BuildScreenPosition);

// --- Extras ---

void BuildExtras(FrontendTask& fe) {
  fe.EnsureBackground();
  fe.EnsureBackgroundButton();
  PlaceWidgets(fe, {
      {.slot = 1, .type = kTitle, .textId = 3000202, .target = {0, 132, 10}},
      {.slot = 2, .type = kTitle, .textId = 3000203, .target = {0, 96, 10}},
      {.slot = 3, .type = kText, .textId = 3000091, .target = {0, 0, 10}, .select = kExtraTaskScreens[0]},
      {.slot = 4, .type = kText, .textId = 3000090, .target = {0, -60, 10}, .select = kExtraTaskScreens[1]},
      {.slot = 5, .type = kText, .textId = kBackText, .target = {0, -170, 10}, .select = kOptionsScreen},
  });
  LinkRing(fe, {3, 4, 5});
  FocusSlot(fe, 3);
  CountScreenWidgets(fe);
  fe.SetBackScreen(kOptionsScreen);
}
const ScreenRegistration c_extras(kExtrasScreen, &BuildExtras);

// The extras' tasks: type 1019 with 8 or 4 (the task factory has no such
// type and logs it).
void StartExtraTask(FrontendTask& fe, int argument) {
  constexpr int kExtraTaskType = 1019;
  fe.RemoveBackgroundButton();
  fe.RemoveTrees();
  fe.PostMessage(MSG_CREATE_TASK, kExtraTaskType, MessageDataFromInt(argument));
  fe.SetBackScreen(kExtrasScreen);
  fe.SetScreenId(kExtraTaskShownScreen);
}
const ScreenRegistration c_extraTask1(kExtraTaskScreens[0], [](FrontendTask& fe) { StartExtraTask(fe, 8); });
const ScreenRegistration c_extraTask2(kExtraTaskScreens[1], [](FrontendTask& fe) { StartExtraTask(fe, 4); });

// --- Language list ---

// The languages of the text table: code (game value 99), name (a text game
// value) and flag.
struct LanguageItem {
  int code;
  int name;
  uint32_t flag;
};
constexpr LanguageItem kLanguageItems[] = {{1, 100, 0x2070024}, {2, 101, 0x2070025}, {3, 102, 0x2070026},
                                           {4, 103, 0x2070027}, {5, 104, 0x2070028}, {8, 105, 0x2030066},
                                           {9, 106, 0x2030068}};

void BuildLanguageList(FrontendTask& fe) {
  fe.EnsureBackground();
  fe.EnsureBackgroundButton();
  for (int group : {FrontendTask::kMenuBindings, 2, 3}) fe.SendMessage(MSG_INPUT_DISABLE_BINDINGS, group, nullptr);
  if (auto* list = dynamic_cast<ListButton*>(PlaceWidget(fe, {.slot = 2, .type = ListButton::kTypeId}))) {
    for (const LanguageItem& item : kLanguageItems) list->AddItem(item.code, item.name, item.flag);
    list->SelectValue(GetGameLanguage());
  }
  FocusSlot(fe, 2);
  CountScreenWidgets(fe);
  fe.SetBackScreen(fe.GetBackScreen() == kGameTypeScreen ? kOptionsScreen : FrontendTask::kTitleScreen);
  fe.WipeScreenIn(0);
}
const ScreenRegistration c_languageList(kLanguageScreen, &BuildLanguageList);

}  // namespace
