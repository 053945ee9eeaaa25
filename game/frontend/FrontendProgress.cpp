// The Front End Task during and after a game: quitting, restarting the
// round and leaving for the map, the ends of a game and the way back to the
// menus, the scores and the high-score name and entry.
#include "ZuvLog.h"
#include "app/GameApp.h"
#include "app/GameServices.h"
#include "app/IAudioResources.h"
#include "frontend/Button.h"
#include "frontend/FrontendGameValues.h"
#include "frontend/FrontendScreens.h"
#include "frontend/FrontendTask.h"
#include "frontend/TextEntity.h"
#include "frontend/TitleButton.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameModeEventParams.h"
#include "tasks/MessageIds.h"
#include "tasks/WiperTask.h"

using namespace frontend_values;

namespace {

constexpr int kMatchResultScreen = 15018;
constexpr int kHighScoreTablesScreen = 15021;
constexpr int kModeListScreen = 15062;
constexpr int kMapScreen = 15060;
constexpr int kGameTypeScreen = 15007;
// The high-score name: at most this many characters, then the focus goes
// to the "done" widget of its slot.
constexpr uint32_t kEntryNameLength = 8;
constexpr int kEntryDoneSlot = 29;
// The players' end-of-game messages of the clean-up.
constexpr int kMsgPlayersEndGame = 21002;
constexpr int kMsgPlayerEndGame = 21003;

// Restart round (a screen without widgets): the game goes on from the
// pause menu and the round starts again.
void BuildRestartRound(FrontendTask& frontend) {
  frontend.SendMessage(MSG_MUSIC_GAME_RESUME, 0, nullptr);
  WriteInt(kGameValuePaused, 0);
  if (g_AudioResourceManager) g_AudioResourceManager->ResumeAllSounds();
  frontend.SetActive(false);
  frontend.SendMessage(MSG_GME_UNPAUSE_LAND_LEFT, 0, nullptr);
  frontend.SendMessage(MSG_GME_UNPAUSE_LAND_RIGHT, 0, nullptr);
  frontend.SendMessage(MSG_GME_RESTART_ROUND, 0, nullptr);
}

const ScreenRegistration c_restartRound(MSG_RESET_ROUND_STATE, &BuildRestartRound);

}  // namespace

bool FrontendTask::HandleProgressMessage(const Message& message) {
  const int id = message.id;
  const int param = message.param;
  const auto* params = static_cast<const GameModeEventParams*>(message.data);
  switch (id) {
    // During a game.
    case MSG_FE_QUIT_GAME:
      SendMessage(MSG_FE_BLOCK_INPUT, 0, nullptr);
      ClearScreen();
      PostMessage(MSG_MUSIC_STOP, 0, nullptr);
      m_active = false;
      WriteInt(kGameValuePaused, 0);
      SendMessage(MSG_END_OF_GAME_CLEANUP, 0, nullptr);
      PostMessage(MSG_FE_SHOW_TITLE, 0, nullptr);
      return true;
    case MSG_FE_QUIT_TO_MAP:
      ClearScreen();
      if (MusicOn()) SendMessage(MSG_PLAY_MUSIC, 0, nullptr);
      WriteInt(kGameValuePaused, 0);
      if (g_AudioResourceManager) g_AudioResourceManager->ResumeAllSounds();
      m_active = false;
      SendMessage(MSG_FE_END_GAME_TO_MAP, 0, nullptr);
      return true;

    // The ends of a game.
    case MSG_FE_END_GAME_TO_MAP:
      SendMessage(MSG_END_OF_GAME_CLEANUP, 0, nullptr);
      SendMessage(kMapScreen, 0, nullptr);
      return true;
    case MSG_FE_END_GAME_TO_RESULT:
    case MSG_FE_END_GAME_TO_TITLE:
    case MSG_FE_END_GAME_TO_ROUTE_DONE:
      SendMessage(MSG_END_OF_GAME_CLEANUP, 0, nullptr);
      PostMessage(id == MSG_FE_END_GAME_TO_RESULT  ? kMatchResultScreen
                  : id == MSG_FE_END_GAME_TO_TITLE ? kTitleScreen
                                                   : kRouteDoneScreen,
                  0, nullptr);
      return true;
    case MSG_FE_AFTER_GAME:
      PostGameCleanupMsgs();
      ClearScreen();
      EnsureBackground();
      RequestScreen(kGameTypeScreen);
      return true;
    case MSG_FE_SHOW_CREDITS:
    case MSG_FE_SHOW_MAP:
      ShowScreen(id);
      return true;

    // Scores and the high-score entry.
    case MSG_GME_SET_HIGHSCORE_TABLE:
      if (params) m_playerName = params->text;
      m_highScorePlace = -1;
      return true;
    case MSG_GME_SET_SCORE:
      if (params) m_score = params->ints[GameModeEventParams::kScore];
      return true;
    case MSG_GME_INCREMENT_SCORE:
      ++m_score;
      PostMessage(MSG_ADD_SCORE, 0, MessageDataFromInt(1));
      return true;
    case MSG_FE_ENTRY_ADD_CHAR:
      AddEntryChar(param);
      return true;
    case MSG_FE_ENTRY_DELETE:
      DeleteEntryChar();
      return true;
    case MSG_FE_ENTRY_DONE:
      m_backScreen = kModeListScreen;
      if (m_entryName) m_highScorePlace = InsertHighScore();
      ClearScreen();
      SaveGame();
      PostMessage(kHighScoreTablesScreen, 0, nullptr);
      return true;

    default:
      return false;
  }
}

void FrontendTask::PostGameCleanupMsgs() {
  g_GlobalApp_LogContext.Info() << "FrontendTask PostGameCleanupMsgs called \n";
  SendMessage(kMsgPlayersEndGame, 0, nullptr);
  for (int player = 0; player < 4; ++player) SendMessage(kMsgPlayerEndGame, player, nullptr);
  SendMessage(MSG_GAME_TASKS_GO_AWAY, 0, nullptr);
  SendMessage(MSG_PURGE_GAME_ENTITIES, 0, nullptr);
  SendMessage(MSG_MUSIC_STOP, 0, nullptr);
}

// --- The high-score name ---

void FrontendTask::AddEntryChar(int character) {
  if (!m_entryName) return;
  if (m_entryName->GetLength() < kEntryNameLength) {
    *m_entryName += static_cast<char>(character);
    ShowEntryName();
  }
  if (m_entryName->GetLength() < kEntryNameLength) return;
  Button* done = GetItem(kEntryDoneSlot);
  if (!done) return;
  // The letter that sent this keeps the focus when its input returns; the
  // posted focus moves it on afterwards. The highlight moves now.
  if (Button* letter = Live(m_focus); letter && letter != done) letter->SetFocus(false, 0);
  done->SetFocus(true, 0);
  m_focus = EntityRef(done);
  PostMessage(MSG_FE_FOCUS_WIDGET, 0, done);
}

void FrontendTask::DeleteEntryChar() {
  if (!m_entryName || m_entryName->IsEmpty()) return;
  m_entryName->Chop(m_entryName->GetLength() - 1);
  ShowEntryName();
}

void FrontendTask::ShowEntryName() {
  if (auto* text = dynamic_cast<TitleButton*>(GetEntryText()))
    text->SetText(m_entryName->GetText(), TextEntity::kAlignCentre, 0);
}
