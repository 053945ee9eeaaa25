/*
 * Waits for the game music before the game starts: the first MSG_MUSIC_READY deletes the task,
 * starts the game, uncovers the screen and unblocks front-end input.
 */
#include "tasks/StartGameTask.h"

#include "ZuvLog.h"
#include "tasks/MessageIds.h"
#include "tasks/TaskRegistry.h"

namespace {
const TaskRegistration c_registration(StartGameTask::kTypeId, [](GameRoot*, int) -> Task* { return new StartGameTask; });

// The Wiper Task's uncover request (its param the completion, none here).
constexpr int kMsgUncoverScreen = 23023;
}  // namespace

StartGameTask::StartGameTask() { SetName("StartGameTask"); }

void StartGameTask::HandleMessage(Message* message) {
  if (message->id != MSG_MUSIC_READY || m_started) return;
  m_started = true;
  g_GlobalApp_LogContext.Info() << "Start Game Task posting to go away \n";
  PostMessage(MSG_DELETE_TASK, 0, this);
  // This is posted, so the game starts at the next update, after the two sends below have been
  // handled.
  PostMessage(MSG_START_GAME, 0, nullptr);
  SendMessage(kMsgUncoverScreen, 0, nullptr);
  SendMessage(MSG_FE_UNBLOCK_INPUT, 0, nullptr);
}
