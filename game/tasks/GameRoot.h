// The root of the game's message tree and the owner of everything in the
// game world: its children are the tasks (in creation order, the order of
// their updates and of every message), and it keeps the entity list (in
// creation order). It makes tasks and entities on request (TaskRegistry,
// EntityRegistry), runs the world update once a frame, removes dead
// entities, freezes the entities of one side and purges entities at the end
// of a round and of a game.
//
// The end of a game (MSG_END_OF_GAME_CLEANUP) marks the graphical
// resources' section 9 to unload with its last instance (when there is a
// graphical resource manager), then sends its end-of-game messages.
//
// The world update (UpdateWorld): deliver the posted messages; read the
// pause flag (game value 1000001 = 1) once; every task gets Update, or
// PausedUpdate while paused; the shared oscillator advances (also while
// paused); every entity gets Update unless frozen, or PausedUpdate while
// paused (frozen or not); then dead entities are reaped: MSG_ENTITY_REMOVED
// for those that announce removal, while they are still listed, then
// removal (keeping the order of the rest) and deletion. The loops re-read
// their lists' sizes, so what is created during a loop is updated in it.
//
// The application builds the root before any task or entity and points
// g_GameRoot at it; the root's destructor removes the entities front to
// back (announcing those that ask), then the receiver deletes the tasks.
//
// Changes from the plain design:
// - The factories are registration tables (TaskRegistry, EntityRegistry): a
//   task or entity type whose class is not registered makes nothing and is
//   logged once per id ("*** Task type %d has no class yet", "*** Entity type
//   %d has no class yet"); the missiles' detonate operation, the weapons'
//   colour and crate-weapon flag and the sides of entities come through
//   hooks and side readers that their families register.
// - An entity or task leaves the list before it is deleted (reaping, purges,
//   MSG_DELETE_TASK, MSG_DELETE_ALL_ENTITIES), so no handler that runs
//   meanwhile finds a deleted object in a list. MSG_DELETE_TASK with a
//   pointer that is not in the task list logs its line without reading a
//   name from it ("unknown").
// - Entity queries by type id (FindFirstEntity, FindNextEntity, the water,
//   kills by type) answer from an index per type id that the root keeps
//   with its list (entries in list order, found by binary search), not from
//   a scan of every entity; the answers, list positions included, are those
//   of the scan. A listed entity whose type id changes has the index rebuilt
//   at the next query.
// - The side freeze takes its side param as a half (side & 1, so 2 and 3
//   name the halves of players 2 and 3), as messages about a side do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "app/GameServices.h"
#include "tasks/MessageReceiver.h"

class BaseEntity;
class Task;

class GameRoot : public MessageReceiver {
 public:
  // A position in the entity or task list and the object found there.
  struct EntityIterator {
    size_t index = 0;
    BaseEntity* entity = nullptr;
  };
  struct TaskIterator {
    size_t index = 0;
    Task* task = nullptr;
  };

  GameRoot();
  ~GameRoot() override;

  // The root's own work for its ids, then the message to every task.
  void HandleMessage(Message* message) override;

  void UpdateWorld(int dt);
  void ReapEntities();
  // Sets the frozen byte of every entity whose side the root can tell (its
  // type's side reader) and whose half is the side's: water, sea monster,
  // fish, health buoy, mine, characters 1201-1209 and boats 1210-1219.
  void SetSideFrozen(bool freeze, int side);
  // Kills the creatures, weather and effects that must not outlive a round.
  void EndOfRoundCleanup();
  // Deletes at once every entity but those that live on between games.
  void EndOfGameCleanup();

  // MSG_CREATE_TASK: the registered class of the type, attached as the last
  // task; nothing for a type outside the table or without a class.
  void CreateTaskOfType(int typeId, void* data);
  // MSG_CREATE_ENTITY: the new entity, or null.
  BaseEntity* CreateEntityOfType(int typeId);
  // Deletes the task when it is in the task list.
  void DeleteTask(Task* task);
  void DeleteAllTasks();
  void DeleteAllEntities();

  bool FindFirstEntity(EntityIterator& it, int typeId) const;
  bool FindNextEntity(EntityIterator& it) const;
  bool FindFirstTask(TaskIterator& it, int typeId) const;
  bool FindNextTask(TaskIterator& it) const;
  // Clears the alive flag of a listed entity (reaping removes it); false
  // when the entity is not listed.
  bool KillEntity(BaseEntity* entity);
  // The first water entity (1006) of side 0 or 1, or null.
  BaseEntity* GetSide0Water() const;
  BaseEntity* GetSide1Water() const;
  // The game clock's time since the previous call (the frame time).
  int GetElapsedMs();

  const std::vector<BaseEntity*>& GetEntities() const { return m_entities; }
  float GetOscillatorPhase() const { return m_oscillatorPhase; }

 private:
  // Announces a dead or purged entity (when it asks), takes it out of the
  // list and deletes it. Returns false when a handler of the announcement
  // took it out already.
  bool RemoveEntity(BaseEntity* entity);
  void EndOfGame();
  void ClearProjectiles();
  void KillEntitiesOfType(int typeId);
  void KillParachutesOfSide(int side);
  BaseEntity* GetWater(int side) const;
  void AdvanceOscillator(int dt);

  // The type-id index: per type id the listed entities of that type with
  // their list serials, in list order. Serials grow with each entity listed,
  // so m_serials (one per list entry) is sorted and a serial's list position
  // is found by binary search.
  struct IndexEntry {
    uint64_t serial;
    BaseEntity* entity;
  };
  using TypeIndex = std::unordered_map<int, std::vector<IndexEntry>>;
  void ListEntity(BaseEntity* entity);
  void UnlistEntity(size_t position);
  // The index, rebuilt first when a listed entity's type id has changed.
  const TypeIndex& Index() const;
  const std::vector<IndexEntry>* EntriesOfType(int typeId) const;
  size_t PositionOf(uint64_t serial) const;

  std::vector<BaseEntity*> m_entities;
  std::vector<uint64_t> m_serials;
  uint64_t m_nextSerial = 0;
  mutable TypeIndex m_index;
  mutable uint32_t m_indexedRetypes = 0;
  int m_lastClock = 0;
  float m_oscillatorPhase = 0.0f;
};


// The shared oscillator that entities read: g_OscillatorLow between 0.45 and
// 0.5, g_OscillatorHigh between 0.4 and 0.5.
extern float g_OscillatorLow;
extern float g_OscillatorHigh;
