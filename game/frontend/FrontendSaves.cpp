// The Front End Task's settings and saves: the sound banks, the volumes and
// options saved at once, the control mapping, the default save and scores,
// the language, the jingle test and the text sources read again.
#include <iterator>

#include "ZuvLog.h"
#include "app/GameApp.h"
#include "app/GameServices.h"
#include "app/IAudioResources.h"
#include "app/IGraphicalResources.h"
#include "frontend/FrontendGameValues.h"
#include "frontend/FrontendTask.h"
#include "frontend/StateText.h"
#include "tasks/GameDataStore.h"
#include "tasks/MessageIds.h"

using namespace frontend_values;

namespace {

constexpr int kOptionsScreen = 15008;
// Rounds per match by the rounds chooser's option.
constexpr int32_t kRoundsByOption[] = {1, 3, 5};
// The rounds chooser's option of a stored rounds value other than 1, 3 or
// 5: 3 rounds, the registered default.
constexpr uint32_t kDefaultRoundsOption = 1;
// The jingles of the music test, by its option.
constexpr int kJingles[] = {16021, 16019, 16020, 16023, 16025, 16024, 16026};
// The text sources read again on MSG_FE_RELOAD_TEXT_DATA.
constexpr char kBoatsText[] = "boats.txt";
constexpr char kCharsText[] = "chars.txt";
constexpr char kTweaksText[] = "tweakme.txt";
constexpr char kAiTweaksText[] = "aitweaks.txt";

// Adds or sets an int value that belongs to the save game.
void WriteSavedInt(int id, int32_t value) {
  // Unlike WriteInt, this sets the persistent flag, so the value goes into the save game.
  if (g_GameDataStore) g_GameDataStore->SetValue(GameDataStore::kKindInt, id, true, &value);
}

}  // namespace

// Unloads before loading so that the bank is loaded afresh. The loaded flag is set even when sound
// is off or there is no audio manager.
void FrontendTask::LoadFrontendBank() {
  if (!SoundOff() && g_AudioResourceManager) {
    g_GlobalApp_LogContext.Info() << "loading frontend bank\n";
    g_AudioResourceManager->UnloadBank(kFrontendBank);
    g_AudioResourceManager->LoadBank(kFrontendBank);
  }
  m_frontendBankLoaded = true;
}

void FrontendTask::LoadGenericBank() {
  if (!SoundOff() && g_AudioResourceManager) {
    g_GlobalApp_LogContext.Info() << "loading generic bank\n";
    g_AudioResourceManager->LoadBank(kGenericBank);
  }
  // Clears the flag that LoadFrontendBank sets, whether or not a bank was loaded.
  m_frontendBankLoaded = false;
}

bool FrontendTask::SaveGame() { return SaveGameValues(); }

bool FrontendTask::HandleSavesMessage(const Message& message) {
  const int param = message.param;
  switch (message.id) {
    // Volume changes are applied and saved at once. The sfx level itself is not written as a game
    // value here.
    case MSG_FE_SET_SFX_VOLUME:
      if (g_AudioResourceManager) g_AudioResourceManager->SetSfxVolumeLevel(static_cast<unsigned>(param));
      SaveGame();
      return true;
    case MSG_FE_SET_MUSIC_VOLUME:
      WriteSavedInt(kMusicLevel, param);
      if (g_AudioResourceManager) g_AudioResourceManager->SetMusicVolumeLevel(static_cast<unsigned>(param));
      SaveGame();
      return true;
    case MSG_FE_SET_OPTION_1000201:
      WriteSavedInt(kSoundOption, param);
      SaveGame();
      return true;
    case MSG_FE_SET_ROUNDS:
      // An option outside 0 to 2 counts as handled and changes nothing; otherwise, for example,
      // option 2 stores 5 rounds.
      if (param < 0 || param >= static_cast<int>(std::size(kRoundsByOption))) return true;
      WriteSavedInt(kRounds, kRoundsByOption[param]);
      SaveGame();
      return true;
    case MSG_FE_CONTROLS_ACCEPT:
    case MSG_FE_CONTROLS_CANCEL:
      // Accept saves the new mapping. Cancel reloads the save file, or the default save if that
      // load fails, so the store goes back to the saved values.
      if (message.id == MSG_FE_CONTROLS_ACCEPT) {
        SaveGame();
      } else if (g_GameDataStore && !g_GameDataStore->Load(kSaveGameFile, true)) {
        g_GameDataStore->Load(kDefaultSaveFile, true);
      }
      // In both cases binding groups kMenuBindings, 2 and 3 are switched off, player input is
      // enabled again and the options screen returns.
      for (int group : {kMenuBindings, 2, 3}) SendMessage(MSG_INPUT_DISABLE_BINDINGS, group, nullptr);
      SendMessage(MSG_FE_ENABLE_PLAYER_INPUT, 0, nullptr);
      RequestScreen(kOptionsScreen);
      return true;
    case MSG_FE_SET_CHAR_OPTION:
      // This option is stored but not saved at once, unlike the sound options.
      WriteSavedInt(kCharacterOption, param);
      if (g_GraphicalResourceManager) g_GraphicalResourceManager->SetDrawCharMode(0, param);
      return true;
    case MSG_FE_TEST_JINGLE:
      // Jingle options out of range are ignored.
      if (param >= 0 && param < static_cast<int>(std::size(kJingles))) SendMessage(kJingles[param], 0, nullptr);
      return true;
    case MSG_FE_LANGUAGE_CHOSEN:
      LoadLanguageFromMenu(param);
      return true;
    case MSG_FE_RELOAD_TEXT_DATA:
      if (g_GameDataStore) {
        g_GameDataStore->ImportBoatsText(kBoatsText);
        g_GameDataStore->ImportCharsText(kCharsText);
        g_GameDataStore->ImportTweakText(kTweaksText);
        g_GameDataStore->ImportTweakText(kAiTweaksText);
      }
      return true;
    case MSG_FE_LOAD_DEFAULT_SCORES:
      if (g_GameDataStore) g_GameDataStore->Load(kDefaultScoresFile, true);
      return true;
    case MSG_FE_LOAD_DEFAULT_SAVE:
      if (g_GameDataStore) g_GameDataStore->Load(kDefaultSaveFile, true);
      // After the default save loads, the rounds chooser on screen is set to match it.
      RefreshRoundsWidget();
      return true;
    default:
      return false;
  }
}

// Maps the stored rounds back to an option: 5 gives 2, while a missing value reads as 0 and keeps
// the default option 1. Only the first chooser whose select message is MSG_FE_SET_ROUNDS is
// updated; if none is on screen, nothing happens.
void FrontendTask::RefreshRoundsWidget() {
  uint32_t option = kDefaultRoundsOption;
  const int32_t rounds = ReadInt(kRounds, 0);
  for (uint32_t i = 0; i < std::size(kRoundsByOption); ++i)
    if (kRoundsByOption[i] == rounds) option = i;
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    auto* chooser = dynamic_cast<StateText*>(GetItem(slot));
    if (chooser && chooser->GetSelectMessage() == MSG_FE_SET_ROUNDS) {
      chooser->SetOption(option);
      return;
    }
  }
}

void FrontendTask::LoadLanguageFromMenu(int code) {
  LoadLanguage(code);
  WriteSavedInt(kLanguage, code);
  ClearScreen();
  if (g_GameApp) g_GameApp->BuildModeIndex();
  // Returns to the options screen only when the language was chosen from it, and otherwise to the
  // title.
  RequestScreen(m_backScreen == kOptionsScreen ? kOptionsScreen : kTitleScreen);
  SendMessage(MSG_INPUT_SET_CONTROLLER_CHECKSTATE, 2, nullptr);
}
