/*
 * Swaps a recording creator in for each id in kTypes. Each task made records "<type> <argument>"
 * into the innermost live instance and builds a bare task that posts its own deletion on the
 * go-away message. Destruction drops the creators newest first, then restores the previous
 * instance.
 */
#include "StandInGameTasks.h"

#include <string>

#include "tasks/GameDataStore.h"
#include "tasks/MessageIds.h"
#include "tasks/PlayerTask.h"
#include "tasks/Task.h"
#include "tasks/TaskRegistry.h"

namespace {

// The innermost live StandInGameTasks. A task made while none is alive is still built, only not
// recorded.
StandInGameTasks* c_current = nullptr;

class StandInGameTask : public Task {
 public:
  StandInGameTask(GameRoot* parent, int typeId, int argument) : m_typeId(typeId), m_argument(argument) {
    SetName(TaskRegistry::GetName(typeId));
    if (parent) SetParent(parent);
    if (IsPlayer()) WritePlayerValue(1);
  }
  ~StandInGameTask() override {
    if (IsPlayer()) WritePlayerValue(0);
  }
  void HandleMessage(Message* message) override {
    if (message->id == MSG_GAME_TASKS_GO_AWAY) PostMessage(MSG_DELETE_TASK, 0, this);
  }

 private:
  // Only a Player Task with argument 0 through 3 is a side; argument 4 or -1 writes no game value.
  bool IsPlayer() const { return m_typeId == PlayerTask::kTypeId && m_argument >= 0 && m_argument < 4; }
  void WritePlayerValue(int32_t value) {
    if (g_GameDataStore)
      g_GameDataStore->SetValue(GameDataStore::kKindInt, PlayerTask::kFirstGameValue + m_argument, false, &value);
  }

  int m_typeId;
  int m_argument;
};

}  // namespace

template <int TypeId>
Task* StandInGameTasks::Make(GameRoot* parent, int argument) {
  if (c_current) c_current->m_made.push_back(std::to_string(TypeId) + " " + std::to_string(argument));
  return new StandInGameTask(parent, TypeId, argument);
}

StandInGameTasks::StandInGameTasks() : m_previous(c_current) {
  c_current = this;
  // Must keep the order of kTypes: creators[i] is registered under kTypes[i], and Previous finds
  // its answer by the same index.
  const TaskCreator creators[] = {&Make<1004>, &Make<1009>, &Make<1010>, &Make<1011>, &Make<1108>, &Make<1657>};
  for (size_t i = 0; i < std::size(kTypes); ++i)
    m_creators.push_back(std::make_unique<ScopedTaskCreator>(kTypes[i], creators[i]));
}

TaskCreator StandInGameTasks::Previous(int typeId) const {
  for (size_t i = 0; i < std::size(kTypes); ++i)
    if (kTypes[i] == typeId) return m_creators[i]->Previous();
  return nullptr;
}

StandInGameTasks::~StandInGameTasks() {
  while (!m_creators.empty()) m_creators.pop_back();
  c_current = m_previous;
}
