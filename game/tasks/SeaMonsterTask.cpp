/*
 * Runs at most one sea monster through an entity reference. A start message creates a monster
 * against the victim in param; later messages naming that victim make it leave or struggle, and
 * two queries report its position and whether it exists.
 */
#include "tasks/SeaMonsterTask.h"

#include "ZuvLog.h"
#include "entities/SeaMonsterEntity.h"
#include "tasks/MessageIds.h"
#include "tasks/TaskRegistry.h"

namespace {
// The factory lambda ignores its GameRoot and int arguments.
const TaskRegistration c_registration(SeaMonsterTask::kTypeId,
                                      [](GameRoot*, int) -> Task* { return new SeaMonsterTask; });
}  // namespace

SeaMonsterTask::SeaMonsterTask() {
  SetName("Sea Monster Task");
  for (int group = kFirstBashGroup; group < kFirstBashGroup + kBashGroups; ++group) {
    PostMessage(MSG_INPUT_DISABLE_BINDINGS, group, nullptr);
  }
}

SeaMonsterEntity* SeaMonsterTask::GetMonster() const {
  return m_monster.Get<SeaMonsterEntity>();
}

void SeaMonsterTask::HandleMessage(Message* message) {
  SeaMonsterEntity* monster = GetMonster();
  switch (message->id) {
    case MSG_GAME_TASKS_GO_AWAY:
      g_GlobalApp_LogContext.Info() << "SeaMonster Task posting to go away \n";
      PostMessage(MSG_DELETE_TASK, 0, this);
      break;
    case MSG_START_SEA_MONSTER: {
      // A start while a monster is out is ignored, and the first victim is kept.
      if (monster) break;
      m_victim = message->param;
      monster = CreateEntityOf<SeaMonsterEntity>(SeaMonsterEntity::kTypeId);
      if (!monster) break;
      m_monster = monster;
      monster->Start(m_victim);
      break;
    }
    case MSG_SEA_MONSTER_GONE:
      // Resets only once the reference no longer yields a monster, so a stale gone message keeps a
      // newer one.
      if (!monster) m_monster.Reset();
      break;
    case MSG_RESET_ROUND_STATE:
    case MSG_BOAT_SUNK:
    case MSG_GME_WIN_CONDITION:
      if (monster && message->param == m_victim) monster->Leave();
      break;
    case MSG_INPUT_FIRE_PRESSED:
    case MSG_INPUT_FIRE_RELEASED:
      if (monster && message->param == m_victim) monster->Struggle();
      break;
    case MSG_GET_SEA_MONSTER_POSITION:
      if (monster && message->data) *static_cast<ZVector3*>(message->data) = monster->GetPosition();
      break;
    case MSG_IS_SEA_MONSTER_ACTIVE:
      if (message->data) *static_cast<bool*>(message->data) = monster != nullptr;
      break;
    default:
      break;
  }
}
