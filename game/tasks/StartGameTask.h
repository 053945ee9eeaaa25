// The StartGame Task (task type 1018, "StartGameTask", built without a
// parent): holds the start of a game back until its music is ready. The
// front end creates it while it sets a game up and then asks the Audio Task
// for the game music; when MSG_MUSIC_READY arrives the task logs its line,
// posts its own deletion and MSG_START_GAME (both delivered at the next
// world update), and sends 23023 (the Wiper Task uncovers the screen, with
// no completion) and 26030 (the screen is uncovered). Every other message,
// MSG_MUSIC_GAME_START included, leaves it waiting.
//
// Changes from the plain design:
// - Only the first MSG_MUSIC_READY starts the game: a second one before
//   the deletion is delivered (the music off and the music volume at 0 both
//   answer) is ignored, where the plain design starts the game twice.
#pragma once

#include "tasks/Task.h"

class StartGameTask : public Task {
 public:
  static constexpr int kTypeId = 1018;

  StartGameTask();

  void HandleMessage(Message* message) override;

  bool HasStarted() const { return m_started; }

 private:
  bool m_started = false;
};
