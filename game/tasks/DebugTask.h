// The Debug Task (task type 1012, "Debug Task", built without a parent):
// developers' shortcuts and overlays while the game runs. The shortcuts are
// keyboard presses (MSG_INPUT_RAW_PRESSED of device type 0) with the left
// Ctrl key held, which counts only when the application enables debug keys
// (/ENABLEDEBUGKEYS):
//   W  start the weather (MSG_START_WEATHER, param 0)
//   E  the entity census overlay      T  the task list overlay
//   C  the timer overlay              M  the message statistics overlay
//   R  the graphical instance counts to the log
//   F  both Sealife Tasks start adding creatures (21108, param 0 then 1)
//   G  a screenshot ("Screen%03d.bmp", the next free number)
// M without Ctrl empties the statistics while they are off. The F2 key's
// debug binding (MSG_DEBUG_TOGGLE_PROFILING) toggles the application's
// profiling overlay.
//
// While the statistics are on, every message that reaches the task is
// counted by id (a list kept sorted by id); each frame prints the counts
// two records a line and sets them back to 0, so the numbers are messages
// per frame. The overlays are written every frame into g_DebugTextStream,
// in the order tasks, entities, messages, timers; the paused update does
// the same, so they also work while the game is paused.
#pragma once

#include <cstdint>
#include <vector>

#include "tasks/Task.h"

class ZTextStream;

class DebugTask : public Task {
 public:
  static constexpr int kTypeId = 1012;

  // One id's count; t is always 0.
  struct MessageCount {
    int32_t id;
    int32_t count;
    int32_t t;
  };

  DebugTask();

  void HandleMessage(Message* message) override;
  // Writes the overlays that are on, then the default update.
  void Update(int dt) override;
  void PausedUpdate(int dt) override { Update(dt); }

  bool IsCtrlHeld() const { return m_ctrlHeld != 0; }
  bool ShowsTasks() const { return m_showTasks != 0; }
  bool ShowsEntities() const { return m_showEntities != 0; }
  bool ShowsMessages() const { return m_showMessages != 0; }
  bool ShowsTimers() const { return m_showTimers != 0; }
  const std::vector<MessageCount>& GetMessageCounts() const { return m_counts; }

 private:
  void CountMessage(int32_t id);
  void OnKeyPressed(int32_t key);
  void WriteTasks(ZTextStream& out) const;
  void WriteEntities(ZTextStream& out) const;
  void WriteMessages(ZTextStream& out);
  void WriteTimers(ZTextStream& out) const;

  uint8_t m_ctrlHeld = 0;
  uint8_t m_showTasks = 0;
  uint8_t m_showEntities = 0;
  uint8_t m_showMessages = 0;
  uint8_t m_showTimers = 0;
  std::vector<MessageCount> m_counts;
};
