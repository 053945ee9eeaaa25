// The Timer Task (task type 1000, "Timer Task", built without a parent): the
// game's only timers, 128 slots counted down by the frame time and stopped
// while the game is paused (game value 1000001 = 1). On expiry a slot calls
// its owner entity back (BaseEntity::OnTimer with the message id) or, without
// owner, sends the message id with its param to the whole tree; a repeating
// timer then starts its full period again (the overshoot is dropped), a
// one-shot timer frees its slot. A timer expires at most once a frame, slots
// in index order. Exactly one exists; it also keeps the game clock.
//
// MSG_ADD_TIMER (data: TimerRequest) takes the lowest free slot and writes
// the handle into the request's param: slot | generation << 7, where the
// generation counts the slot's hand-outs, so an old handle cannot remove a
// newer timer of its slot. MSG_REMOVE_TIMER (param: handle, data: result
// byte) answers 1 when it removed the live timer the handle names.
//
// Changes from the plain design:
// - A full table writes -1 into the request's param and logs one warning
//   ("*** Timer table full - timer of message %d not added"): leaving the
//   caller's param there let callers take it for the handle of some other
//   timer. Removing -1 answers 0.
// - Generations and handles are computed unsigned (a handle keeps the low 25
//   bits of the generation), and a handle is live only when its generation is
//   exactly the one of the timer now in its slot: no shift overflows and no
//   wrapped generation passes for a live one.
// - An owned slot keeps its owner's entity handle and calls the owner only
//   while that handle still names it; a timer whose owner was deleted without
//   removing it is dropped instead of calling a deleted entity.
// - A callback that removes its own timer, or removes it and arms a new one
//   in the same slot, leaves the slot to that: the expiry does not free or
//   reload it afterwards.
#pragma once

#include <cstdint>

#include "tasks/Task.h"

class BaseEntity;

// The data of MSG_ADD_TIMER.
struct TimerRequest {
  int32_t periodMs;       // first expiry after this many ms, and the repeat period
  uint8_t repeat;         // non-zero: repeating
  int32_t messageId;      // message to send, or the id passed to the owner's callback
  int32_t param;          // in: param of the expiry message; out: the handle, or -1
  BaseEntity* owner;      // null, or the entity to call back
  bool answered = false;  // set by the Timer Task when it took the request
};

class TimerTask : public Task {
 public:
  static constexpr int kTypeId = 1000;
  static constexpr int kSlots = 128;
  static constexpr uint32_t kGenerationMask = 0x1FFFFFF;  // the 25 bits a handle keeps

  // The clock the game clock reads, in ms; ZuvGetSystemTime unless a test
  // gives another.
  using ClockFunction = uint32_t (*)();

  TimerTask();
  // Logs "Max Timers = " with the high-water mark of active timers.
  ~TimerTask() override;

  void HandleMessage(Message* message) override;
  // The task's own queue, then (unless paused) every active slot in index
  // order.
  void Update(int dt) override;
  // Update with dt 0: the queue only; no timer advances.
  void PausedUpdate(int dt) override;

  int GetActiveCount() const { return m_activeCount; }
  int GetMaxActiveCount() const { return m_maxActiveCount; }
  // The time left of the timer a handle names, or -1 when it is not live.
  int GetRemaining(int handle) const;
  // A slot (0-127) as the debug overlay lists it: its time left, message
  // id and whether it calls an owner back; false for a free slot.
  bool GetSlot(int index, int* remaining, int* messageId, bool* owned) const;

  // The game clock: ms between the task's construction and the last
  // UpdateGameTime.
  int UpdateGameTime();
  int GetGameTime() const;

  // The one Timer Task, or null.
  static TimerTask* GetInstance() { return c_pInstance; }
  // Replaces the clock (null restores the engine's); read at construction
  // and by the game-clock calls.
  static void SetClockFunction(ClockFunction clock);

 private:
  struct Slot {
    int32_t remaining;
    int32_t period;
    int32_t messageId;
    int32_t param;
    BaseEntity* owner;
    int32_t ownerHandle;
    uint8_t flags;
  };
  static constexpr uint8_t kFlagRepeat = 1;
  static constexpr uint8_t kFlagActive = 2;

  void AddTimer(TimerRequest* request);
  uint8_t RemoveTimer(int32_t handle);
  // The slot of a handle when the handle names the timer now in it, else -1.
  int LiveSlot(int32_t handle) const;
  void Expire(int index);
  void FreeSlot(int index);

  Slot m_slots[kSlots] = {};
  uint32_t m_generations[kSlots] = {};
  int m_activeCount = 0;
  int m_maxActiveCount = 0;
  uint32_t m_clockBase = 0;
  int m_clock = 0;

  static TimerTask* c_pInstance;
  static ClockFunction c_clock;
};

// The game clock of the one Timer Task (0 without one): UpdateGameTime sets
// it to the time since the task was made and returns it; GetGameTime is the
// time passed since the last UpdateGameTime.
int UpdateGameTime();
int GetGameTime();
