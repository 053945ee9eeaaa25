// The animation scheduler: scripted timelines of SetTime/Update, Play,
// Stop and SetLoop steps with the weights, clip times, fields and handle
// states expected after each step; refused plays, clocks that jump far,
// schedulers side by side, and the references it holds.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "ZAnimTestSupport.h"
#include "ZAnimatedTestNode.h"
#include "ZNode.h"

namespace {

enum Clip : uint32_t { kA, kB, kC, kAB, kLoop, kEmpty, kClipCount };

// One model for a scheduler: a node "Head" under a root; channel 0 is its
// Fade, channel 1 its Steps.
//   a     2 s, channel 0: 10 x local time (0 to 20)
//   b     2 s, channel 0: 3
//   c     1 s, channel 1: 5
//   ab    1 s, both channels: 1
//   loop  1 s, channel 0: local time (0 to 1)
//   empty 0 s, channel 1: 8
struct Model {
  Held<ZGroup> root = Make<ZGroup>();
  Held<TAnimatedNode> head = Make<TAnimatedNode>();
  Held<ZAnimClipLibrary> library;
  Held<ZAnimInstance> instance = NewAnimInstance();
  Held<ZAnimScheduler> scheduler = NewAnimScheduler();

  Model() {
    root->SetName(ZString("Root"));
    head->SetName(ZString("Head"));
    ZNode* children[] = {head};
    root->m_Children.Insert(0, children, 1);
    ZAnimCurve eight;
    eight.animated = 1;
    eight.keys = {Key(0, 8)};
    library = MakeLibrary(
        "lib", {{"Head", TAnimatedNode::kFadeField, 0}, {"Head", TAnimatedNode::kStepsField, 0}},
        {{"a", 2, {LinearCurve({{0, 0}, {2, 20}}), {}}},
         {"b", 2, {Constant(3), {}}},
         {"c", 1, {{}, Constant(5)}},
         {"ab", 1, {Constant(1), Constant(1)}},
         {"loop", 1, {LinearCurve({{0, 0}, {1, 1}}), {}}},
         {"empty", 0, {{}, eight}}});
    instance->SetClipLibrary(library);
    EXPECT_EQ(instance->Bind(root), S_OK);
    scheduler->SetInstance(instance);
  }

  float Weight(uint32_t clip) { return instance->GetClipState(clip)->weight; }
  void At(float seconds) {
    scheduler->SetTime(seconds);
    EXPECT_EQ(scheduler->Update(), S_OK);
  }
};

// One step of a timeline: an action, then what must hold after it.
struct Step {
  enum Kind { kAt, kPlay, kStop, kSetLoop } kind = kAt;
  float time = 0;  // kAt
  // kPlay
  uint32_t clip = 0;
  bool loop = false;
  float start = 0, speed = 1, fade = 0;
  // kStop, kSetLoop: the handle; kPlay, kStop, kSetLoop: the result.
  int32_t handle = 0;
  int32_t result = 0;

  // Expected after the step.
  std::vector<std::pair<uint32_t, float>> weights;
  std::optional<std::set<int32_t>> active, pending;
  uint32_t clipTimeOf = 0;
  std::optional<std::pair<float, float>> clipTime;  // offset, scale of clip clipTimeOf
  std::optional<float> fadeValue, steps;           // the Head's fields
  std::optional<std::pair<bool, float>> untilDone;
  bool sumsToOne = false;  // the weights listed add up to 1

  Step& Weights(std::vector<std::pair<uint32_t, float>> w) {
    weights = std::move(w);
    return *this;
  }
  Step& Active(std::set<int32_t> handles) {
    active = std::move(handles);
    return *this;
  }
  Step& Pending(std::set<int32_t> handles) {
    pending = std::move(handles);
    return *this;
  }
  Step& ClipTime(uint32_t of, float offset, float scale) {
    clipTimeOf = of;
    clipTime = {offset, scale};
    return *this;
  }
  Step& Fade(float value) {
    fadeValue = value;
    return *this;
  }
  Step& Steps(float value) {
    steps = value;
    return *this;
  }
  Step& UntilDone(bool done, float seconds) {
    untilDone = {done, seconds};
    return *this;
  }
  Step& SumsToOne() {
    sumsToOne = true;
    return *this;
  }
};

Step At(float time) {
  Step s;
  s.time = time;
  return s;
}
// Play(clip, loop, 0, start, speed, fade) returning `handle`.
Step Play(uint32_t clip, int32_t handle, float start = 0, float fade = 0, bool loop = false,
          float speed = 1) {
  Step s;
  s.kind = Step::kPlay;
  s.clip = clip;
  s.result = handle;
  s.start = start;
  s.fade = fade;
  s.loop = loop;
  s.speed = speed;
  return s;
}
Step Stop(int32_t handle, bool result) {
  Step s;
  s.kind = Step::kStop;
  s.handle = handle;
  s.result = result;
  return s;
}
Step SetLoop(int32_t handle, bool loop, bool result) {
  Step s;
  s.kind = Step::kSetLoop;
  s.handle = handle;
  s.loop = loop;
  s.result = result;
  return s;
}

struct Timeline {
  const char* what;
  std::vector<Step> steps;
};

void RunTimeline(const Timeline& timeline) {
  SCOPED_TRACE(timeline.what);
  Model m;
  int32_t handles = 0;  // every handle handed out so far is below this
  for (size_t n = 0; n < timeline.steps.size(); ++n) {
    const Step& s = timeline.steps[n];
    SCOPED_TRACE("step " + std::to_string(n));
    switch (s.kind) {
      case Step::kAt:
        m.At(s.time);
        break;
      case Step::kPlay:
        EXPECT_EQ(m.scheduler->Play(s.clip, s.loop, false, s.start, s.speed, s.fade), s.result);
        ++handles;
        break;
      case Step::kStop:
        EXPECT_EQ(m.scheduler->Stop(s.handle), s.result != 0);
        break;
      case Step::kSetLoop:
        EXPECT_EQ(m.scheduler->SetLoop(s.handle, s.loop), s.result != 0);
        break;
    }
    float sum = 0;
    for (const auto& [clip, weight] : s.weights) {
      EXPECT_NEAR(m.Weight(clip), weight, 1e-5f) << "clip " << clip;
      sum += m.Weight(clip);
    }
    if (s.sumsToOne) {
      EXPECT_NEAR(sum, 1.0f, 1e-6f);
    }
    if (s.active || s.pending) {
      const std::set<int32_t> active = s.active.value_or(std::set<int32_t>{});
      const std::set<int32_t> pending = s.pending.value_or(std::set<int32_t>{});
      for (int32_t h = 0; h <= handles; ++h) {
        EXPECT_EQ(m.scheduler->IsActive(h), active.count(h) != 0) << "handle " << h;
        EXPECT_EQ(m.scheduler->IsScheduled(h), active.count(h) + pending.count(h) != 0)
            << "handle " << h;
      }
    }
    if (s.clipTime) {
      EXPECT_NEAR(m.instance->GetClipState(s.clipTimeOf)->offset, s.clipTime->first, 1e-5f);
      EXPECT_NEAR(m.instance->GetClipState(s.clipTimeOf)->scale, s.clipTime->second, 1e-5f);
    }
    if (s.fadeValue) {
      EXPECT_NEAR(m.head->GetFade(), *s.fadeValue, 1e-4f);
    }
    if (s.steps) {
      EXPECT_EQ(m.head->GetSteps(), *s.steps);
    }
    if (s.untilDone) {
      float seconds = -1;
      EXPECT_EQ(m.scheduler->GetTimeUntilDone(&seconds), s.untilDone->first);
      EXPECT_NEAR(seconds, s.untilDone->second, 1e-5f);
    }
  }
}

}  // namespace

TEST(ZAnimScheduler, NewScheduler) {
  Held<ZAnimScheduler> scheduler = NewAnimScheduler();
  ASSERT_TRUE(scheduler);
  EXPECT_STREQ(scheduler->GetClass()->GetClassName(), "ZAnimScheduler");
  EXPECT_EQ(scheduler->Write(nullptr), E_NOTIMPL);
  EXPECT_EQ(scheduler->Read(nullptr), E_NOTIMPL);
  EXPECT_EQ(scheduler->GetInstance(), nullptr);
  EXPECT_EQ(scheduler->Play(0, false, false, 0, 1, 0), -1);  // no instance
  EXPECT_EQ(scheduler->Update(), S_OK);
  float seconds = -1;
  EXPECT_TRUE(scheduler->GetTimeUntilDone(&seconds));
  EXPECT_EQ(seconds, 0.0f);
  // An instance without a library: nothing to play.
  Held<ZAnimInstance> bare = NewAnimInstance();
  scheduler->SetInstance(bare);
  EXPECT_EQ(scheduler->Play(0, false, false, 0, 1, 0), -1);
  EXPECT_EQ(scheduler->Update(), S_OK);

  Model m;
  EXPECT_TRUE(m.scheduler->ClipsOverlap(kA, kB));
  EXPECT_TRUE(m.scheduler->ClipsOverlap(kAB, kC));
  EXPECT_FALSE(m.scheduler->ClipsOverlap(kA, kC));
  EXPECT_FALSE(m.scheduler->ClipsOverlap(kA, kClipCount));
}

TEST(ZAnimScheduler, Timelines) {
  const Timeline timelines[] = {
      {"a clip played without a fade replaces the clip on its channels at once",
       {At(1).Weights({{kA, 0}, {kB, 0}}),
        Play(kA, 0).Active({0}).ClipTime(kA, -1, 1),
        At(1.5f).Weights({{kA, 1}}).Fade(5),
        Play(kB, 1).Weights({{kA, 0}}).Active({1}),
        At(1.5f).Weights({{kA, 0}, {kB, 1}}).Fade(3).ClipTime(kB, -1.5f, 1),
        // A clip on other channels plays beside it.
        Play(kC, 2).Active({1, 2}),
        At(1.75f).Weights({{kB, 1}, {kC, 1}}).Steps(5)}},

      {"a 0.5 s cross-fade against a clip that ends later",
       {At(0), Play(kA, 0), At(0.5f).Weights({{kA, 1}}),
        Play(kB, 1, 0, 0.5f).Active({0, 1}),
        At(0.6f).Weights({{kA, 0.8f}, {kB, 0.2f}}).SumsToOne().Fade(0.8f * 6 + 0.2f * 3),
        At(0.75f).Weights({{kA, 0.5f}, {kB, 0.5f}}).SumsToOne().Active({0, 1}),
        At(0.9f).Weights({{kA, 0.2f}, {kB, 0.8f}}).SumsToOne().Fade(0.2f * 9 + 0.8f * 3),
        At(1.0f).Weights({{kA, 0}, {kB, 1}}).SumsToOne().Active({1}).Fade(3)}},

      {"a start of -1 while a looping clip plays is refused, the handle used up",
       {At(0), Play(kLoop, 0, 0, 0, true).UntilDone(false, 1),
        Play(kB, -1, -1).Active({0}),
        Play(kC, 2).Active({0, 2}),
        At(0.5f).Weights({{kLoop, 1}, {kC, 1}}).Fade(0.5f)}},

      {"a later start waits in the pending list",
       {At(1), Play(kA, 0, 2).Pending({0}).UntilDone(true, 4),
        At(2.9f).Pending({0}).Weights({{kA, 0}}),
        At(3).Active({0}).Weights({{kA, 1}}).ClipTime(kA, -3, 1).Fade(0).UntilDone(true, 2),
        Play(kC, 1, -1).Active({0}).Pending({1}).UntilDone(true, 3),
        At(5).Active({1}).Weights({{kA, 0}, {kC, 1}}).Fade(20).Steps(5)}},

      {"a clip queued with start -1 and fade 0 takes over when the first ends",
       {At(0), Play(kA, 0), Play(kB, 1, -1).Active({0}).Pending({1}),
        At(1).Weights({{kA, 1}, {kB, 0}}).Fade(10),
        At(2.5f).Active({1}).Weights({{kA, 0}, {kB, 1}}).ClipTime(kB, -2, 1).Fade(3),
        At(4.5f).Active({}).Weights({{kB, 0}}).UntilDone(true, 0)}},

      {"a non-looping clip ends with its last pose at full weight, then goes",
       {At(0), Play(kA, 0), At(1).Fade(10),
        At(2.7f).Active({}).Weights({{kA, 0}}).Fade(20),
        // Twice as fast: the end comes after half the length.
        Play(kA, 1, 0, 0, false, 2).ClipTime(kA, -5.4f, 2).UntilDone(true, 1),
        At(3).Fade(6), At(3.8f).Active({}).Fade(20)}},

      {"looping entries move on by whole periods; the clip time stays",
       {At(0), Play(kLoop, 0, 0, 0, true, 2).ClipTime(kLoop, 0, 2),
        At(1.3f).Active({0}).Weights({{kLoop, 1}}).ClipTime(kLoop, 0, 2).Fade(1).UntilDone(false, 0.2f),
        SetLoop(0, false, true).UntilDone(true, 0.2f),
        At(1.6f).Active({}).Weights({{kLoop, 0}})}},

      {"Stop of one, of the pending entries, of an unknown handle and of all",
       {At(0), Play(kA, 0), Play(kC, 1), Play(kB, 2, 4),
        At(0.5f).Active({0, 1}).Pending({2}).Weights({{kA, 1}, {kC, 1}}),
        Stop(1000, false).Active({0, 1}).Pending({2}),
        Stop(1, true).Active({0}).Pending({2}).Weights({{kA, 1}, {kC, 0}}),
        Stop(-2, false).Active({0}),
        Play(kB, 3, 4).Pending({3}).Active({0}),
        Stop(-1, false).Active({}).Weights({{kA, 0}, {kB, 0}, {kC, 0}, {kAB, 0}, {kLoop, 0}}),
        At(1).Active({}).Weights({{kA, 0}})}},

      {"the time until done, with and without a looping entry",
       {At(0).UntilDone(true, 0), Play(kA, 0).UntilDone(true, 2),
        Play(kC, 1, 3).UntilDone(true, 4),
        // The loop replaces a: active entries are counted first.
        Play(kLoop, 2, 0, 0, true).Active({2}).Pending({1}).UntilDone(false, 1),
        SetLoop(2, false, true).UntilDone(true, 4), SetLoop(1000, true, false)}},

      {"a fade asked for until the scheduled clips are done",
       {At(0), Play(kA, 0), At(0.5f),
        // 1.5 s left, less the start offset of 0.5: a fade from 1 to 2.
        Play(kB, 1, 0.5f, -1).Active({0}).Pending({1}),
        At(1.5f).Active({0, 1}).Weights({{kA, 0.5f}, {kB, 0.5f}}).SumsToOne()}},

      {"clips that do not overlap each other give way to one that overlaps both",
       {At(0), Play(kA, 0, 0, 0, true), Play(kC, 1, 0, 0, true), At(0.25f),
        Play(kAB, 2, 0, 1, true).Active({0, 1, 2}),
        At(0.5f).Active({2}).Weights({{kA, 0}, {kC, 0}, {kAB, 1}}).Fade(1).Steps(1)}},

      {"a clip played again while it plays restarts at once",
       {At(0), Play(kLoop, 0, 0, 0, true), At(0.5f),
        Play(kLoop, 1, 0, 0.5f, true).Active({1}).ClipTime(kLoop, -0.5f, 1),
        At(0.75f).Weights({{kLoop, 1}}).Fade(0.25f)}},

      {"speed 0 or below and an unknown clip give -1 and use a handle up",
       {Play(kA, -1, 0, 0, false, 0), Play(kA, -1, 0, 0, false, -1), Play(kClipCount, -1),
        Play(kA, 3).Active({3})}},

      {"a looping clip of no length plays once; a jump of the clock",
       {At(0), Play(kLoop, 0, 0, 0, true),
        Play(kEmpty, 1, 0, 0, true).Active({0, 1}).ClipTime(kEmpty, 0, 0).UntilDone(false, 1),
        At(1e7f).Active({0}).Weights({{kLoop, 1}, {kEmpty, 0}}).Steps(8).UntilDone(false, 1)}},
  };
  for (const Timeline& timeline : timelines) RunTimeline(timeline);
}

// Plays that would make an entry without a clip, or with times that are
// not numbers, give -1 and take a handle all the same.
TEST(ZAnimScheduler, RefusedPlays) {
  Model m;
  EXPECT_EQ(m.scheduler->Play(kA, false, false, 0, std::nanf(""), 0), -1);
  EXPECT_EQ(m.scheduler->Play(kA, false, false, std::nanf(""), 1, 0), -1);
  EXPECT_EQ(m.scheduler->Play(kA, false, false, 0, 1, std::nanf("")), -1);
  EXPECT_EQ(m.scheduler->Play(kA, false, false, 0, 1, INFINITY), -1);
  EXPECT_EQ(m.scheduler->Play(kA, false, false, -INFINITY, 1, 0), -1);
  m.library->GetClip(kB)->length = INFINITY;
  EXPECT_EQ(m.scheduler->Play(kB, false, false, 0, 1, 0), -1);
  EXPECT_EQ(m.scheduler->Play(kA, false, false, 0, 1, 0), 6);
  EXPECT_TRUE(m.scheduler->GetPendingEntries().empty());
  ASSERT_EQ(m.scheduler->GetActiveEntries().size(), 1u);
  EXPECT_EQ(m.scheduler->FindEntry(6), &m.scheduler->GetActiveEntries()[0]);
  EXPECT_EQ(m.scheduler->FindEntry(0), nullptr);
}

// A looping entry that is far behind a clock that jumped moves on at once,
// and every weight stays a number, also where the rounding of large times
// swallows a period.
TEST(ZAnimScheduler, ClockJumps) {
  Model m;
  m.At(0);
  const int32_t loop = m.scheduler->Play(kLoop, true, false, 0, 3, 0);  // a third of a second
  for (float now : {1.0e7f, 3.0e7f, 3.0e7f + 2, 1.0e9f}) {
    m.At(now);
    const ZAnimScheduleEntry* entry = m.scheduler->FindEntry(loop);
    ASSERT_NE(entry, nullptr) << now;
    EXPECT_LT(entry->start, entry->end) << now;
    EXPECT_LE(entry->start, now) << now;
    EXPECT_GT(entry->end, now) << now;
    for (uint32_t clip = 0; clip < kClipCount; ++clip)
      EXPECT_TRUE(std::isfinite(m.Weight(clip))) << now;
    EXPECT_TRUE(std::isfinite(m.head->GetFade())) << now;
  }
}

// Two schedulers updated in turn, each in the middle of what its Update
// collects and normalises, end as each would alone.
TEST(ZAnimScheduler, SchedulersSideBySide) {
  Model first, second;
  first.At(0);
  second.At(0);
  first.scheduler->Play(kA, true, false, 0, 1, 0);
  first.scheduler->Play(kC, true, false, 0, 1, 0);
  second.scheduler->Play(kA, false, false, 0, 1, 0);
  first.At(0.25f);
  second.At(0.25f);
  first.scheduler->Play(kAB, true, false, 0, 1, 1.0f);
  second.scheduler->Play(kB, false, false, 0, 1, 0.5f);
  for (float t : {0.5f, 0.6f}) {
    first.At(t);
    second.At(t);
    EXPECT_EQ(first.Weight(kAB), 1.0f);
    EXPECT_EQ(first.Weight(kA), 0.0f);
    EXPECT_EQ(first.Weight(kC), 0.0f);
    const float rising = (t - 0.25f) / 0.5f;
    EXPECT_NEAR(second.Weight(kB), rising, 1e-6f);
    EXPECT_NEAR(second.Weight(kA), 1.0f - rising, 1e-6f);
  }
  EXPECT_EQ(first.scheduler->GetActiveEntries().size(), 1u);
  EXPECT_EQ(second.scheduler->GetActiveEntries().size(), 2u);
}

// The scheduler holds its instance and hands it out without a reference; a
// new instance stops everything on it and brings its library's clips.
TEST(ZAnimScheduler, InstanceAndReferences) {
  Model m;
  m.At(0);
  m.scheduler->Play(kA, true, false, 0, 1, 0);
  m.At(0.5f);
  EXPECT_EQ(m.scheduler->GetInstance(), static_cast<IZAnimInstance*>(m.instance.Get()));
  const int32_t held = m.instance->m_refCount;

  Held<ZAnimInstance> other = NewAnimInstance();
  Held<ZAnimClipLibrary> small = MakeLibrary(
      "small", {{"Head", TAnimatedNode::kStepsField, 0}}, {{"x", 1, {Constant(1)}}, {"y", 1, {}}});
  other->SetClipLibrary(small);
  other->SetWeight(0, 0.5f);
  m.scheduler->SetInstance(other);
  EXPECT_EQ(other->GetClipState(0)->weight, 0.0f);  // stopped on the new instance
  EXPECT_EQ(m.Weight(kA), 1.0f);                    // the old one is left as it was
  EXPECT_EQ(m.instance->m_refCount, held - 1);
  EXPECT_TRUE(m.scheduler->GetActiveEntries().empty());
  EXPECT_EQ(m.scheduler->GetInstance(), static_cast<IZAnimInstance*>(other.Get()));
  EXPECT_TRUE(m.scheduler->ClipsOverlap(0, 0));
  EXPECT_FALSE(m.scheduler->ClipsOverlap(0, 1));  // y has no keys
  EXPECT_FALSE(m.scheduler->ClipsOverlap(0, kLoop));  // not a clip of the new library
  EXPECT_EQ(m.scheduler->Play(kLoop, false, false, 0, 1, 0), -1);

  // The scheduler lets its instance go when it goes.
  const int32_t otherHeld = other->m_refCount;
  m.scheduler.Release();
  EXPECT_EQ(other->m_refCount, otherHeld - 1);
}
