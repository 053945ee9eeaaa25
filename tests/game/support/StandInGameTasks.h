// Stand-ins for the tasks that a game start makes (Game Logic 1004, Sealife
// 1009, Sea Monster 1010, Player 1011, Weather 1108 and Hud 1657), in the
// task factory for the scope, so that a test of the front end's game
// set-up sees what it made without running a game:
//
//   StandInGameTasks tasks;
//   Send(MSG_FE_START_NEXT_GAME);
//   EXPECT_EQ(tasks.Made(), (std::vector<std::string>{"1004 0", "1108 0", ...}));
//
// Each records "<type> <argument>" (the argument the factory hands the
// constructor: the side of a Player Task, 1 or 0 for a Sealife Task) when
// it is made, and keeps the real tasks' rules that the front end relies
// on: it takes its name from the factory's table and the root as its
// parent where the factory gives one; the Player Task stand-in names itself
// in game value 8000001 + side while it lives (a non-zero value, 0 again
// when it goes), so that a side counts as taken; each goes away on
// MSG_GAME_TASKS_GO_AWAY by posting its deletion. The StartGame Task (1018)
// is the real one. The previous creators come back at the end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GameTestSupport.h"

class StandInGameTasks {
 public:
  static constexpr int kTypes[] = {1004, 1009, 1010, 1011, 1108, 1657};

  StandInGameTasks();
  ~StandInGameTasks();
  StandInGameTasks(const StandInGameTasks&) = delete;
  StandInGameTasks& operator=(const StandInGameTasks&) = delete;

  // "<type> <argument>" of every stand-in made, in order.
  const std::vector<std::string>& Made() const { return m_made; }
  void Clear() { m_made.clear(); }
  // The creator that was registered for the type before the stand-in (a
  // real task's), or null.
  TaskCreator Previous(int typeId) const;

 private:
  template <int TypeId>
  static Task* Make(GameRoot* parent, int argument);

  std::vector<std::string> m_made;
  std::vector<std::unique_ptr<ScopedTaskCreator>> m_creators;
  StandInGameTasks* m_previous;
};
