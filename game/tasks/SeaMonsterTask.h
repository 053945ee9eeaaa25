// The Sea Monster Task (task type 1010, "Sea Monster Task", built without a
// parent): runs the one sea monster (SeaMonsterEntity, 1109) that the
// sea-monster utility sends against a player. At construction it posts
// MSG_INPUT_DISABLE_BINDINGS for the binding groups 4-7 (the fire copies a
// held player bashes with; the monster enables its victim's group while it
// holds the boat).
//
// Messages:
//   2302 logs "SeaMonster Task posting to go away \n" and posts its
//     deletion.
//   24017 (param the victim): the victim is param; a monster is made and
//     started against it.
//   7001 (the monster's destructor): the monster has gone.
//   15106 (a round's reset), 21001 (a boat sank), 23001 (a game-mode win)
//     with param the victim: the monster leaves.
//   17008, 17009 (fire pressed, released) with param the victim: the
//     monster gets a bash (SeaMonsterEntity::Struggle), so the player can
//     struggle free.
//   21009: *data (three floats) = the monster's position, while one exists.
//   24006: *data (bool) = whether a monster exists.
//
// Changes from the plain design:
// - The monster is held by EntityRef: it counts as gone from the moment it
//   is deleted (also by a purge that never reaches 7001), and a 7001 that a
//   monster deleted earlier posted does not make the task forget a newer
//   one.
// - 24017 while a monster is out changes nothing: a second monster would
//   have taken the task's only reference, and the first, no longer led,
//   would have held its boat until it sank. (The utility asks 24006 first,
//   so the game never sends it.)
#pragma once

#include "entities/EntityRef.h"
#include "tasks/Task.h"

class SeaMonsterEntity;

class SeaMonsterTask : public Task {
 public:
  static constexpr int kTypeId = 1010;
  // The binding groups of the bash controls (the fire copies of players
  // 0-3).
  static constexpr int kFirstBashGroup = 4;
  static constexpr int kBashGroups = 4;

  SeaMonsterTask();

  void HandleMessage(Message* message) override;

  SeaMonsterEntity* GetMonster() const;
  int GetVictim() const { return m_victim; }

 private:
  EntityRef m_monster;
  int m_victim = -1;
};
