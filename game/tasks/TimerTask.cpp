/*
 * Runs the 128-slot timer table and the game clock. A TimerRequest arrives as MSG_ADD_TIMER,
 * AddTimer fills the lowest free slot and answers a handle, and every call that takes a handle
 * goes through LiveSlot, which checks the slot's active flag and its generation. Update counts the
 * slots down and hands each expired one to Expire, which calls the owner back or sends the
 * message, then frees or reloads the slot unless the callback already changed it. Both clock
 * functions read the shared static c_clock.
 */
#include "tasks/TimerTask.h"

#include "ZuvLog.h"
#include "ZuvTime.h"
#include "entities/BaseEntity.h"
#include "tasks/GameDataStore.h"
#include "tasks/GameRoot.h"
#include "tasks/MessageIds.h"
#include "tasks/TaskRegistry.h"

TimerTask* TimerTask::c_pInstance = nullptr;
TimerTask::ClockFunction TimerTask::c_clock = &ZuvGetSystemTime;

namespace {
const TaskRegistration c_registration(TimerTask::kTypeId,
                                      [](GameRoot*, int) -> Task* { return new TimerTask; });
}  // namespace

// The clock base is read once here, from whatever clock c_clock holds at that moment.
TimerTask::TimerTask() : m_clockBase(c_clock()) {
  SetName("Timer Task");
  // A later construction replaces the instance; the destructor clears it only while it is still
  // this one.
  c_pInstance = this;
}

TimerTask::~TimerTask() {
  if (c_pInstance == this) c_pInstance = nullptr;
  g_GlobalApp_LogContext.Info() << "Max Timers = " << m_maxActiveCount << "\n";
}

void TimerTask::SetClockFunction(ClockFunction clock) {
  c_clock = clock ? clock : &ZuvGetSystemTime;
}

void TimerTask::HandleMessage(Message* message) {
  switch (message->id) {
    case MSG_ADD_TIMER:
      if (message->data) AddTimer(static_cast<TimerRequest*>(message->data));
      break;
    case MSG_REMOVE_TIMER:
      if (message->data) *static_cast<uint8_t*>(message->data) = RemoveTimer(message->param);
      break;
    default:
      break;
  }
}

void TimerTask::AddTimer(TimerRequest* request) {
  request->answered = true;
  for (int index = 0; index < kSlots; ++index) {
    Slot& slot = m_slots[index];
    if (slot.flags & kFlagActive) continue;
    // -1 answers a full table, so no handle may read as -1.
    uint32_t handle = static_cast<uint32_t>(index) | (m_generations[index] & kGenerationMask) << 7;
    // Only slot 127 with all 25 masked generation bits set makes 0xFFFFFFFF; one more step wraps
    // the masked bits to 0, giving handle 127.
    if (handle == UINT32_MAX) {
      ++m_generations[index];
      handle = static_cast<uint32_t>(index) | (m_generations[index] & kGenerationMask) << 7;
    }
    BaseEntity* owner = request->owner;
    // The slot takes request->param before that field is overwritten with the handle below, so
    // these two steps must stay in this order.
    slot = Slot{request->periodMs,
                request->periodMs,
                request->messageId,
                request->param,
                owner,
                owner ? owner->GetHandle() : 0,
                static_cast<uint8_t>(kFlagActive | (request->repeat ? kFlagRepeat : 0))};
    request->param = static_cast<int32_t>(handle);
    // The generation moves past the one just handed out, so LiveSlot compares a handle against the
    // stored generation minus one.
    ++m_generations[index];
    if (++m_activeCount > m_maxActiveCount) m_maxActiveCount = m_activeCount;
    return;
  }
  g_GlobalApp_LogContext.Warning().PrintF("*** Timer table full - timer of message %d not added\n",
                                          request->messageId);
  request->param = -1;
}

int TimerTask::LiveSlot(int32_t handle) const {
  if (handle == -1) return -1;
  const uint32_t bits = static_cast<uint32_t>(handle);
  const int index = static_cast<int>(bits & (kSlots - 1));
  if (!(m_slots[index].flags & kFlagActive)) return -1;
  // Any other generation, such as one from before the slot was reused, is rejected.
  if ((bits >> 7) != ((m_generations[index] - 1) & kGenerationMask)) return -1;
  return index;
}

uint8_t TimerTask::RemoveTimer(int32_t handle) {
  int index = LiveSlot(handle);
  if (index < 0) return 0;
  FreeSlot(index);
  return 1;
}

int TimerTask::GetRemaining(int handle) const {
  int index = LiveSlot(handle);
  return index < 0 ? -1 : m_slots[index].remaining;
}

bool TimerTask::GetSlot(int index, int* remaining, int* messageId, bool* owned) const {
  if (index < 0 || index >= kSlots || !(m_slots[index].flags & kFlagActive)) return false;
  if (remaining) *remaining = m_slots[index].remaining;
  if (messageId) *messageId = m_slots[index].messageId;
  if (owned) *owned = m_slots[index].owner != nullptr;
  return true;
}

void TimerTask::FreeSlot(int index) {
  // The generation is left as it is: the freed slot fails LiveSlot by its cleared flags, and the
  // next AddTimer in this slot moves the generation on.
  m_slots[index] = Slot{};
  --m_activeCount;
}

void TimerTask::Update(int dt) {
  // The queue runs before the pause check, so messages are still handled while the game is paused.
  Task::Update(dt);
  if (IsGamePaused()) return;
  for (int index = 0; index < kSlots; ++index) {
    Slot& slot = m_slots[index];
    if (!(slot.flags & kFlagActive)) continue;
    // A slot at or below zero after this subtraction expires in the same pass.
    slot.remaining -= dt;
    if (slot.remaining <= 0) Expire(index);
  }
}

void TimerTask::PausedUpdate(int) { Update(0); }

void TimerTask::Expire(int index) {
  Slot& slot = m_slots[index];
  // Read before the callback, which may arm a timer in this very slot through AddTimer and so step
  // this generation.
  const uint32_t generation = m_generations[index];
  if (slot.owner) {
    // An owner deleted without removing its timer takes the timer with it.
    if (BaseEntity::FromHandle(slot.ownerHandle) != slot.owner) {
      FreeSlot(index);
      return;
    }
    slot.owner->OnTimer(slot.messageId);
  } else {
    SendMessage(slot.messageId, slot.param, nullptr);
  }
  // The callback may have removed this timer, or removed it and armed another
  // in this slot: the slot is then theirs.
  if (m_generations[index] != generation || !(slot.flags & kFlagActive)) return;
  if (slot.flags & kFlagRepeat) {
    // Example: period 100 with 10 left and a frame of 30 reaches -20 and restarts at 100, not 80.
    slot.remaining = slot.period;
  } else {
    FreeSlot(index);
  }
}

int TimerTask::UpdateGameTime() {
  // The subtraction is unsigned, so a wrap of the millisecond clock still gives the elapsed time.
  m_clock = static_cast<int>(c_clock() - m_clockBase);
  return m_clock;
}

int TimerTask::GetGameTime() const {
  // Example: base 1000 and a last UpdateGameTime at 5000 store 4000; at 5250 this gives 5250 -
  // 1000 - 4000 = 250.
  return static_cast<int>(c_clock() - m_clockBase - static_cast<uint32_t>(m_clock));
}

int UpdateGameTime() {
  TimerTask* timers = TimerTask::GetInstance();
  return timers ? timers->UpdateGameTime() : 0;
}

int GetGameTime() {
  TimerTask* timers = TimerTask::GetInstance();
  return timers ? timers->GetGameTime() : 0;
}
