// The task factory's table: the 21 task types that MSG_CREATE_TASK can make,
// with their display names, whether the task is built with the root as its
// parent, and what the factory hands its constructor. Each task class
// registers its creator from its own file:
//
//   const TaskRegistration c_registration(1000, [](GameRoot*, int) -> Task* {
//     return new TimerTask;
//   });
//
// The creator gets the root for a type built with the root as parent (it
// sets it as its parent at once, so its constructor's sends and posts reach
// the root), else null (the task is a root by itself until the factory
// attaches it: its constructor's posts wait and move on, its sends reach
// only itself). The argument is 1 or 0 for the Sealife Task (data not null),
// the player index carried in data for the Player Task, else 0.
//
// Registering a creator for a type that has one replaces it and gives the
// previous one back, so a test can put a stand-in in place and restore it.
// Type ids outside the table (1003, 1005, 1006 among them) make no task.
#pragma once

#include <cstddef>

class GameRoot;
class Task;

using TaskCreator = Task* (*)(GameRoot* parent, int argument);

enum class TaskArgument {
  kNone,         // 0
  kDataNotNull,  // 1 when data is not null, else 0
  kDataInt,      // the integer carried in data
};

struct TaskTypeInfo {
  int typeId;
  const char* name;  // the task's display name
  bool rootAsParent;
  TaskArgument argument;
};

class TaskRegistry {
 public:
  // The row of a type id, or null.
  static const TaskTypeInfo* Find(int typeId);
  // Every row, in type-id order.
  static const TaskTypeInfo* GetTypes(size_t* count);
  // The display name of a type id ("" for an id outside the table).
  static const char* GetName(int typeId);

  // Replaces the type's creator (null removes it) and returns the previous
  // one; an id outside the table registers nothing and returns null.
  static TaskCreator Register(int typeId, TaskCreator creator);
  static TaskCreator GetCreator(int typeId);
};

// Registers a creator while the program loads.
struct TaskRegistration {
  TaskRegistration(int typeId, TaskCreator creator) { TaskRegistry::Register(typeId, creator); }
};
