/*
 * Gives developers keyboard shortcuts and text overlays. HandleMessage counts each incoming
 * message while statistics are on, clears the Ctrl state on a raw left-Ctrl release, and passes
 * raw keyboard presses to OnKeyPressed, which toggles overlay flags or posts debug messages.
 * Update writes each overlay whose flag is set into g_DebugTextStream. WriteMessages also zeroes
 * the counts it prints, so the counting in HandleMessage and the printing in Update together give
 * per-frame figures.
 */
#include "tasks/DebugTask.h"

#include <algorithm>
#include <cstdio>

#include "ZTextStream.h"
#include "app/GameApp.h"
#include "app/GameServices.h"
#include "app/IGraphicalResources.h"
#include "entities/BaseEntity.h"
#include "tasks/ControlBinding.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/TaskRegistry.h"
#include "tasks/TimerTask.h"

namespace {
// Built without a parent; the factory ignores both of its arguments.
const TaskRegistration c_registration(DebugTask::kTypeId, [](GameRoot*, int) -> Task* { return new DebugTask; });

constexpr int32_t kKeyLeftCtrl = 29;
constexpr int32_t kKeyW = 17;
constexpr int32_t kKeyE = 18;
constexpr int32_t kKeyR = 19;
constexpr int32_t kKeyT = 20;
constexpr int32_t kKeyF = 33;
constexpr int32_t kKeyG = 34;
constexpr int32_t kKeyC = 46;
constexpr int32_t kKeyM = 50;
constexpr int32_t kDeviceKeyboard = 0;

// The type id looked up to find the task whose timer slots are listed.
constexpr int kTimerTaskType = 1000;

// The keyboard event a raw input message carries, or null.
const InputEvent* KeyboardEventOf(const Message* message) {
  // Null data or any non-keyboard device gives null, so controller input never reaches the
  // shortcuts.
  const auto* event = static_cast<const InputEvent*>(message->data);
  return event && event->deviceType == kDeviceKeyboard ? event : nullptr;
}
}  // namespace

DebugTask::DebugTask() { SetName("Debug Task"); }

// A binary search keeps m_counts sorted by id. An existing record is incremented; a new id is
// inserted in its place, e.g. 7 goes between 5 and 9. Records whose count was zeroed stay in the
// list and print as 0.
void DebugTask::CountMessage(int32_t id) {
  auto at = std::lower_bound(m_counts.begin(), m_counts.end(), id,
                             [](const MessageCount& record, int32_t value) { return record.id < value; });
  if (at != m_counts.end() && at->id == id) {
    ++at->count;
  } else {
    m_counts.insert(at, MessageCount{id, 1, 0});
  }
}

void DebugTask::HandleMessage(Message* message) {
  // Counting happens before dispatch, while the flag is still off, so the M press that turns
  // statistics on is not itself counted.
  if (m_showMessages) CountMessage(message->id);
  switch (message->id) {
    case MSG_INPUT_RAW_PRESSED:
      if (const InputEvent* event = KeyboardEventOf(message)) OnKeyPressed(event->objectIndex);
      break;
    case MSG_INPUT_RAW_RELEASED:
      if (const InputEvent* event = KeyboardEventOf(message); event && event->objectIndex == kKeyLeftCtrl)
        m_ctrlHeld = 0;
      break;
    case MSG_DEBUG_TOGGLE_PROFILING:
      if (g_GameApp) g_GameApp->m_ProfilingOverlay = g_GameApp->m_ProfilingOverlay ? 0 : 1;
      break;
    default:
      break;
  }
}

void DebugTask::OnKeyPressed(int32_t key) {
  if (key == kKeyLeftCtrl) {
    // Ctrl counts as held only when the application allows debug keys; without that, every Ctrl
    // shortcut below is ignored.
    if (g_GameApp && g_GameApp->m_DebugKeysEnabled) m_ctrlHeld = 1;
    return;
  }
  if (key == kKeyM) {
    if (m_ctrlHeld) m_showMessages = m_showMessages ? 0 : 1;
    // This is checked after the toggle, so switching statistics off also empties the list.
    if (!m_showMessages) m_counts.clear();
    return;
  }
  if (!m_ctrlHeld) return;
  switch (key) {
    case kKeyW:
      PostMessage(MSG_START_WEATHER, 0, nullptr);
      break;
    case kKeyE:
      m_showEntities = m_showEntities ? 0 : 1;
      break;
    case kKeyR:
      if (g_GraphicalResourceManager) g_GraphicalResourceManager->DumpInstanceCounts();
      break;
    case kKeyT:
      m_showTasks = m_showTasks ? 0 : 1;
      break;
    case kKeyF:
      PostMessage(MSG_FISH_FOOD_LANDED, 0, nullptr);
      PostMessage(MSG_FISH_FOOD_LANDED, 1, nullptr);
      break;
    case kKeyG:
      if (g_GameApp) g_GameApp->SaveScreenshot(nullptr, nullptr);
      break;
    case kKeyC:
      m_showTimers = m_showTimers ? 0 : 1;
      break;
    default:
      break;
  }
}

void DebugTask::Update(int dt) {
  // Without a debug text stream nothing is written, but the default update still runs.
  if (ZTextStream* out = g_DebugTextStream) {
    if (m_showTasks) WriteTasks(*out);
    if (m_showEntities) WriteEntities(*out);
    if (m_showMessages) WriteMessages(*out);
    if (m_showTimers) WriteTimers(*out);
  }
  Task::Update(dt);
}

void DebugTask::WriteTasks(ZTextStream& out) const {
  if (!g_GameRoot) return;
  for (size_t i = 0; i < g_GameRoot->GetChildCount(); ++i) {
    // Only children that are Tasks are listed, by name.
    if (const auto* task = dynamic_cast<const Task*>(g_GameRoot->GetChild(i)))
      out << "Task: " << task->GetName() << "\n";
  }
}

void DebugTask::WriteEntities(ZTextStream& out) const {
  if (!g_GameRoot) return;
  // The groups in order of first appearance: the first entity of each type
  // names it.
  struct Group {
    int typeId;
    BaseEntity* first;
    int count;
  };
  std::vector<Group> groups;
  for (BaseEntity* entity : g_GameRoot->GetEntities()) {
    if (!entity) continue;
    const int typeId = entity->GetTypeId();
    // A linear search over the groups found so far: entities of types A, B, A give A with count 2,
    // then B with count 1.
    auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.typeId == typeId; });
    if (group == groups.end()) {
      groups.push_back(Group{typeId, entity, 1});
    } else {
      ++group->count;
    }
  }
  for (const Group& group : groups) {
    const char* name = group.first->GetName();
    out << "Ent: " << (name ? name : "") << "(ID:" << group.typeId << ", count:" << group.count << ")\n";
  }
}

void DebugTask::WriteMessages(ZTextStream& out) {
  int total = 0;
  char line[96];
  // Records go two to a line, with an odd last one on its own line; %.6d pads ids with zeros to
  // six digits.
  for (size_t i = 0; i < m_counts.size(); i += 2) {
    MessageCount& a = m_counts[i];
    if (i + 1 < m_counts.size()) {
      MessageCount& b = m_counts[i + 1];
      std::snprintf(line, sizeof line, "Msg=%.6d (No=%.3d, T=%.6d)  Msg=%.6d (No=%.3d, T=%.6d)\n", a.id, a.count,
                    a.t, b.id, b.count, b.t);
      total += a.count + b.count;
      // Counts are zeroed once printed, so the next frame shows only that frame's messages.
      a.count = 0;
      b.count = 0;
    } else {
      std::snprintf(line, sizeof line, "Msg=%.6d (No=%.3d, T=%.6d)\n", a.id, a.count, a.t);
      total += a.count;
      a.count = 0;
    }
    out << line;
  }
  out << "Total Messages : " << total << "\n";
}

void DebugTask::WriteTimers(ZTextStream& out) const {
  GameRoot::TaskIterator it;
  // Only the first task of the timer type is read, and only if it is a TimerTask.
  if (!g_GameRoot || !g_GameRoot->FindFirstTask(it, kTimerTaskType)) return;
  const auto* timers = dynamic_cast<const TimerTask*>(it.task);
  if (!timers) return;
  int messageTimers = 0;
  int callbackTimers = 0;
  char line[96];
  for (int slot = 0; slot < TimerTask::kSlots; ++slot) {
    int remaining = 0;
    int messageId = 0;
    bool owned = false;
    // Slots for which GetSlot returns false are skipped; owned slots count as callback timers, and
    // the others print their message id.
    if (!timers->GetSlot(slot, &remaining, &messageId, &owned)) continue;
    if (owned) {
      std::snprintf(line, sizeof line, "Timer: %.5d (callback)\n", remaining);
      ++callbackTimers;
    } else {
      std::snprintf(line, sizeof line, "Timer: %.5d (MSG=%.8d)\n", remaining, messageId);
      ++messageTimers;
    }
    out << line;
  }
  std::snprintf(line, sizeof line, "MSG Timers:%.3d,  Callback Timers:%.3d,  Total: %.3d\n", messageTimers,
                callbackTimers, messageTimers + callbackTimers);
  out << line;
}
