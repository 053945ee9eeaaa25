// A task: a long-lived game service that the root updates once a frame and
// that sees every message. Tasks are made by MSG_CREATE_TASK through the task
// factory (TaskRegistry.h), which writes the type id and attaches the task
// to the root; they end by posting MSG_DELETE_TASK with themselves as data
// (never by deleting themselves or by sending it: they are still running
// when a send returns). Every task is allocated from the general heap.
//
// The counter helpers talk to the Game Logic Task's game-mode counters by
// send: "who" 0 is the first side, 1 the second, 2 both (first side first);
// a negative counter index sends nothing. SetCounter's ids (22006, 22007)
// have no receiver, so it has no effect.
#pragma once

#include <cstdint>

#include "ZString.h"
#include "tasks/MessageReceiver.h"

class BaseEntity;

class Task : public MessageReceiver {
 public:
  // Without a parent: named "Undefined".
  Task();
  // With a parent: the parent is stored (the task is not its child yet) and
  // the name left empty.
  explicit Task(MessageReceiver* parent);
  ~Task() override;

  // Default: nothing.
  void HandleMessage(Message* message) override;
  // Default: delivers the task's own queue.
  virtual void Update(int dt);
  // Called instead of Update while the game is paused. Default: nothing.
  virtual void PausedUpdate(int dt);
  virtual void AddToCounter(uint8_t who, int8_t counter, int amount);
  virtual void SetCounter(uint8_t who, int8_t counter, void* value);
  virtual void ResetCounter(uint8_t who, int8_t counter);

  // Arms a timer (MSG_ADD_TIMER) without owner, so that its expiry sends
  // messageId with param to the whole tree. Returns the handle, or -1 when
  // no timer could be armed (the timer table is full, or there is no Timer
  // Task).
  int AddTimer(int periodMs, int messageId, uint8_t repeat, int param);
  // True when a live timer was removed (MSG_REMOVE_TIMER).
  bool RemoveTimer(int handle);
  // Creates an entity (MSG_CREATE_ENTITY) and, when one came back, sets its
  // rotation, then its position, then its velocity.
  BaseEntity* CreateEntityAt(int typeId, float px, float py, float pz, float rx, float ry, float rz,
                             float vx, float vy, float vz);

  int GetTypeId() const { return m_typeId; }
  void SetTypeId(int typeId) { m_typeId = typeId; }
  const ZString& GetName() const { return m_name; }
  void SetName(const char* name) { m_name = name; }

 protected:
  int m_typeId = 0;
  ZString m_name;
};

// The game-mode counter messages of a counter operation, sent through the
// sender: firstSideId for "who" 0 or 2, then secondSideId for 1 or 2, each
// with param = counter and the data; nothing for a negative counter.
void SendCounterMessages(MessageReceiver* sender, uint8_t who, int8_t counter, int firstSideId,
                         int secondSideId, void* data);

// Creates an entity through the root's entity factory (MSG_CREATE_ENTITY
// sent to g_GameRoot); null when nothing was created or there is no root.
BaseEntity* CreateEntity(int typeId);
// Kills a listed entity through g_GameRoot (GameRoot::KillEntity).
void KillEntity(BaseEntity* entity);
// CreateEntity as class T (whose header the caller includes) for a task
// that drives what it makes: an entity of another class under the type id
// (a replaced registration) is killed at once and gives null, as does no
// entity.
template <class T>
T* CreateEntityOf(int typeId) {
  BaseEntity* entity = CreateEntity(typeId);
  T* made = dynamic_cast<T*>(entity);
  if (!made && entity) KillEntity(entity);
  return made;
}
// CreateEntityOf for a view, an interface that entity classes implement
// beside BaseEntity (IPlayerCharacter, IHudCounter): the entity made, or
// null when none was made or it lacks the view (then killed at once).
template <class View>
BaseEntity* CreateEntityWith(int typeId) {
  return dynamic_cast<BaseEntity*>(CreateEntityOf<View>(typeId));
}
