// ZAnimScheduler: plays the clips of one animation instance over time.
// Clips start now or later, cross-fade against the clips that animate the
// same channels, loop or end; every Update turns that into per-clip weights
// and time offsets on the instance, sets the instance time and evaluates it.
// Two clips overlap when their curves with keys share a channel.
//
//   scheduler->SetInstance(instance);
//   int32_t walk = scheduler->Play(0, true, false, 0.0f, 1.0f, 0.0f);
//   ... every frame:
//   scheduler->SetTime(seconds);
//   scheduler->Update();
//
// Entries are active (in the order they became active) or pending (waiting
// for their start, in the order of Play). Each Play takes the next handle,
// also when it fails. Schedulers are never archived: Write and Read answer
// E_NOTIMPL. The scheduler holds its instance; GetInstance adds no
// reference.
//
// Deliberate rules, each guarding against a fault:
//  - Play gives -1 without instance or library, for an unknown clip, a speed not above 0
//    and a start, fade or clip length that is not a finite number: no entry without a clip
//    or with an end at infinity.
//  - A clip that takes no time plays once and ends at once, with clip time offset 0 and
//    scale 0, whatever its loop flag: no scale of 0/0, no loop adding periods of 0 for ever.
//  - A looping entry moves on by all its whole periods at once: no spinning on rounding.
//  - A fade over an interval of no length is complete (1 fading in, 0 fading out): no 0/0.
//  - A clip played again while an entry of it is active replaces that entry at once, without
//    a fade: the instance holds one weight per clip, and the weights the fade would give it
//    add up to less than 1, pulling its channels toward 0.
//  - Entries dropped for a clip fading in over clips that do not overlap each other get
//    weight 0 like every entry that ends, instead of playing on unscheduled.
//  - The list Update collects into belongs to the scheduler, not to all schedulers.
#pragma once

#include <cstdint>
#include <vector>

#include "IZTypedObject.h"
#include "ZAnimInstance.h"
#include "ZScnApi.h"
#include "ZuvObject.h"
#include "ZuvPtr.h"

inline constexpr CLSID CLSID_ZAnimScheduler = ZuvGuid("FC69321E-4514-4E4C-8FD9-5A20E9AED62F");
inline constexpr IID IID_IZAnimScheduler = ZuvGuid("970AD78B-F0B3-43EF-9219-B51079AA856C");

enum ZAnimScheduleState : uint32_t {
  kAnimScheduleFadingIn = 1,
  kAnimScheduleFadingOut = 2,
  kAnimSchedulePlaying = 3,
};

struct ZAnimScheduleEntry {
  uint32_t clip = 0;
  int32_t handle = -1;
  uint32_t state = kAnimSchedulePlaying;
  float start = 0;  // the scheduled start and end (start + clip length / speed)
  float end = 0;
  float fadeStart = 0;  // the interval of the current fade
  float fadeEnd = 0;
  uint8_t loop = 0;
  uint8_t flag2 = 0;  // Play's third argument, kept and not consulted
};

struct IZAnimScheduler : public IZTypedObject {
  // Holds the instance (releasing the old one), stops everything (every
  // clip's weight on the new instance 0) and learns which channels each
  // clip of its library animates. 0.
  virtual HRESULT SetInstance(IZAnimInstance* instance) = 0;
  // Schedules a clip: start offset 0 starts it now, a positive offset that
  // much later, a negative one when the clips scheduled now are done; a
  // negative fade fades in until then. Returns the handle, or -1 with
  // nothing scheduled (a negative start while a looping clip plays, and the
  // refusals above).
  virtual int32_t Play(uint32_t clip, bool loop, bool flag2, float startOffset, float speed,
                       float fade) = 0;
  // No reference added.
  virtual IZAnimInstance* GetInstance() = 0;
  // Advances every entry to the present time, sets the clips' weights and
  // evaluates the instance. 0.
  virtual HRESULT Update() = 0;
  // The present time in seconds. 0.
  virtual HRESULT SetTime(float seconds) = 0;
  // *seconds: the time until every entry has ended. False, with the time
  // up to the first looping entry (active entries first), when one loops.
  virtual bool GetTimeUntilDone(float* seconds) = 0;
  // True when an active or pending entry has the handle.
  virtual bool IsScheduled(int32_t handle) = 0;
  // True when an active entry has the handle.
  virtual bool IsActive(int32_t handle) = 0;
  // Sets the loop flag of the entry with the handle; true when there is
  // one.
  virtual bool SetLoop(int32_t handle, bool loop) = 0;
  // -1: stops everything (every clip's weight 0); -2: drops the pending
  // entries; both return false. Otherwise stops the entry with that handle
  // (its clip's weight 0): true, or false when there is none.
  virtual bool Stop(int32_t handle) = 0;
  // The entry with the handle (active ones first), or null; valid until
  // the scheduler changes its lists.
  virtual ZAnimScheduleEntry* FindEntry(int32_t handle) = 0;

 protected:
  ~IZAnimScheduler() = default;
};

class ZSCN_API ZAnimScheduler final : public ZuvObjectRootBase, public IZAnimScheduler {
  ZUV_DECLARE_CLASS(ZAnimScheduler)

  ZuvClass* GetClass() override { return &c_class; }
  HRESULT Write(IZObjectOutputStream* stream) override;
  HRESULT Read(IZObjectInputStream* stream) override;

  HRESULT SetInstance(IZAnimInstance* instance) override;
  int32_t Play(uint32_t clip, bool loop, bool flag2, float startOffset, float speed,
               float fade) override;
  IZAnimInstance* GetInstance() override { return m_instance; }
  HRESULT Update() override;
  HRESULT SetTime(float seconds) override;
  bool GetTimeUntilDone(float* seconds) override;
  bool IsScheduled(int32_t handle) override;
  bool IsActive(int32_t handle) override;
  bool SetLoop(int32_t handle, bool loop) override;
  bool Stop(int32_t handle) override;
  ZAnimScheduleEntry* FindEntry(int32_t handle) override;

  float GetTime() const { return m_now; }
  const std::vector<ZAnimScheduleEntry>& GetActiveEntries() const { return m_active; }
  const std::vector<ZAnimScheduleEntry>& GetPendingEntries() const { return m_pending; }
  // Whether curves with keys of the two clips share a channel.
  bool ClipsOverlap(uint32_t a, uint32_t b) const;

 private:
  ZAnimScheduler() = default;
  ~ZAnimScheduler();

  ZAnimClipLibrary* GetLibrary() const;
  void RebuildMasks();
  void Activate(ZAnimScheduleEntry entry);
  void SetWeight(uint32_t clip, float weight);
  float GetWeight(uint32_t clip);
  // Removes active entry i after setting its clip's weight to 0.
  void EndActive(size_t i);
  // Moves a looping entry's start and end on by whole periods until its
  // end is after now.
  void AdvanceLoop(ZAnimScheduleEntry& entry) const;

  ZuvPtr<IZAnimInstance> m_instance;
  float m_now = 0;
  std::vector<ZAnimScheduleEntry> m_active;
  std::vector<ZAnimScheduleEntry> m_pending;
  int32_t m_nextHandle = 0;
  // One bit per channel for each clip: the clip's curve has keys.
  std::vector<std::vector<uint32_t>> m_clipMasks;
  // The active entries a clip fading in overlaps (Update's third step).
  std::vector<size_t> m_collected;
};
