/*
 * Keeps the fixed table of task types and, beside it, one creator slot per row. Every lookup turns
 * a type id into its row index, so only ids in the table can be found, named or given a creator.
 */
#include "tasks/TaskRegistry.h"

#include <iterator>

namespace {
// The rows are kept in type-id order, which GetTypes hands out as is.
constexpr TaskTypeInfo c_taskTypes[] = {
    {1000, "Timer Task", false, TaskArgument::kNone},
    {1001, "Front End Task", false, TaskArgument::kNone},
    {1002, "Input Task", false, TaskArgument::kNone},
    {1004, "Game Logic Task", true, TaskArgument::kNone},
    {1007, "Water Task", true, TaskArgument::kNone},
    {1008, "Particle Task", false, TaskArgument::kNone},
    {1009, "Sealife Task", false, TaskArgument::kDataNotNull},
    {1010, "Sea Monster Task", false, TaskArgument::kNone},
    {1011, "Player Task", false, TaskArgument::kDataInt},
    {1012, "Debug Task", false, TaskArgument::kNone},
    {1013, "Game Mode Event Task", true, TaskArgument::kNone},
    {1014, "Cheats task", true, TaskArgument::kNone},
    {1015, "Startup Logo Task", true, TaskArgument::kNone},
    {1016, "Wiper Task", true, TaskArgument::kNone},
    {1017, "CreditScreenTask", true, TaskArgument::kNone},
    {1018, "StartGameTask", false, TaskArgument::kNone},
    {1108, "Weather Task", false, TaskArgument::kNone},
    {1115, "Land Task", true, TaskArgument::kNone},
    {1119, "Audio Task", true, TaskArgument::kNone},
    {1657, "Hud Task", true, TaskArgument::kNone},
    {1663, "Tournament Intro Task", true, TaskArgument::kNone},
};
constexpr size_t kTaskTypeCount = std::size(c_taskTypes);

// Constant-initialised, so that creators registered by static initialisers
// of other files are never lost to initialisation order.
TaskCreator c_creators[kTaskTypeCount] = {};

// A linear search that gives -1 for an id outside the table.
int IndexOf(int typeId) {
  for (size_t i = 0; i < kTaskTypeCount; ++i) {
    if (c_taskTypes[i].typeId == typeId) return static_cast<int>(i);
  }
  return -1;
}
}  // namespace

const TaskTypeInfo* TaskRegistry::Find(int typeId) {
  int index = IndexOf(typeId);
  return index < 0 ? nullptr : &c_taskTypes[index];
}

const TaskTypeInfo* TaskRegistry::GetTypes(size_t* count) {
  if (count) *count = kTaskTypeCount;
  return c_taskTypes;
}

const char* TaskRegistry::GetName(int typeId) {
  const TaskTypeInfo* info = Find(typeId);
  // Gives an empty string rather than null, so the result is never null.
  return info ? info->name : "";
}

TaskCreator TaskRegistry::Register(int typeId, TaskCreator creator) {
  int index = IndexOf(typeId);
  // Unknown ids store nothing and return null, the same as a known type with no creator yet.
  if (index < 0) return nullptr;
  TaskCreator previous = c_creators[index];
  // The new creator replaces the old one in place, and null clears it.
  c_creators[index] = creator;
  return previous;
}

TaskCreator TaskRegistry::GetCreator(int typeId) {
  int index = IndexOf(typeId);
  // Returns null both for unknown ids and for types with no registered creator.
  return index < 0 ? nullptr : c_creators[index];
}
