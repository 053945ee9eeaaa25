/*
 * Gives every task its default update and message handling, plus helpers that reach other tasks by
 * message: counter changes, timers and entity creation. Each helper reads its answer out of the
 * data right after the send returns, so the receiver must answer during the send.
 */
#include "tasks/Task.h"

#include "entities/BaseEntity.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/TimerTask.h"

Task::Task() : m_name("Undefined") {}

Task::Task(MessageReceiver* parent) : MessageReceiver(parent) {}

Task::~Task() = default;

void Task::HandleMessage(Message*) {}

// An override that skips this call leaves the task's queue undelivered.
void Task::Update(int) { ProcessMessageQueue(); }

void Task::PausedUpdate(int) {}

void SendCounterMessages(MessageReceiver* sender, uint8_t who, int8_t counter, int firstSideId,
                         int secondSideId, void* data) {
  // A negative counter such as -1 sends nothing, and so does a who above 2.
  if (!sender || counter < 0) return;
  if (who == 0 || who == 2) sender->SendMessage(firstSideId, counter, data);
  if (who == 1 || who == 2) sender->SendMessage(secondSideId, counter, data);
}

void Task::AddToCounter(uint8_t who, int8_t counter, int amount) {
  // amount is a local, so the receivers must read it during the send.
  SendCounterMessages(this, who, counter, MSG_ADD_TO_COUNTER_SIDE0, MSG_ADD_TO_COUNTER_SIDE1,
                      &amount);
}

void Task::SetCounter(uint8_t who, int8_t counter, void* value) {
  SendCounterMessages(this, who, counter, MSG_SET_COUNTER_SIDE0, MSG_SET_COUNTER_SIDE1, value);
}

void Task::ResetCounter(uint8_t who, int8_t counter) {
  SendCounterMessages(this, who, counter, MSG_RESET_COUNTER_SIDE0, MSG_RESET_COUNTER_SIDE1,
                      nullptr);
}

int Task::AddTimer(int periodMs, int messageId, uint8_t repeat, int param) {
  TimerRequest request{periodMs, repeat, messageId, param, nullptr};
  SendMessage(MSG_ADD_TIMER, 0, &request);
  // A receiver sets answered and writes the handle into param; without an answer the result is -1.
  return request.answered ? request.param : -1;
}

bool Task::RemoveTimer(int handle) {
  uint8_t removed = 0;
  // The value stays 0 when no receiver answers.
  SendMessage(MSG_REMOVE_TIMER, handle, &removed);
  return removed != 0;
}

BaseEntity* Task::CreateEntityAt(int typeId, float px, float py, float pz, float rx, float ry,
                                 float rz, float vx, float vy, float vz) {
  BaseEntity* entity = nullptr;
  SendMessage(MSG_CREATE_ENTITY, typeId, &entity);
  if (entity) {
    entity->SetRotation(rx, ry, rz);
    entity->SetPosition(px, py, pz);
    entity->SetVelocity(vx, vy, vz);
  }
  return entity;
}

BaseEntity* CreateEntity(int typeId) {
  BaseEntity* entity = nullptr;
  if (g_GameRoot) g_GameRoot->SendMessage(MSG_CREATE_ENTITY, typeId, &entity);
  return entity;
}

void KillEntity(BaseEntity* entity) {
  if (g_GameRoot) g_GameRoot->KillEntity(entity);
}
