// The Timer Task: slots, handles, expiry by callback or message, pause, the
// full table and the game clock.
#include "GameTestSupport.h"
#include "ZuvLogCapture.h"
#include "tasks/TimerTask.h"

namespace {

// The message id the user task's timers deliver. The journal shows it as "user 90301" followed by
// the param.
constexpr int kExpired = 90301;

class TimerTaskTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // This fixture registers no stubs, so the factory builds the real Timer Task, which is then
    // reached through GetInstance.
    root->SendMessage(MSG_CREATE_TASK, TimerTask::kTypeId, nullptr);
    timers = TimerTask::GetInstance();
    ASSERT_NE(timers, nullptr);
    user = AddTask("user");
    UseStubEntities({1104});
  }
  // The frames' numbers (1 on) at which the user task heard kExpired.
  std::vector<int> RunFrames(int count, int dt) {
    std::vector<int> heard;
    for (int frame = 1; frame <= count; ++frame) {
      size_t before = LinesStartingWith(journal, "user 90301").size();
      root->UpdateWorld(dt);
      if (LinesStartingWith(journal, "user 90301").size() > before) heard.push_back(frame);
    }
    return heard;
  }

  TimerTask* timers = nullptr;
  RecordingTask* user = nullptr;
};

TEST_F(TimerTaskTest, AOneShotOf100msWith40msFramesExpiresInTheThirdFrame) {
  // The handle's low 7 bits (mask 127) hold the slot, and the bits above them hold the generation.
  int handle = user->AddTimer(100, kExpired, 0, 7);
  EXPECT_EQ(handle, 0);  // slot 0, generation 0
  EXPECT_EQ(timers->GetActiveCount(), 1);
  root->UpdateWorld(40);
  // 100 - 40 = 60, then 20. The third frame takes the timer to -20, so it expires and GetRemaining
  // answers -1.
  EXPECT_EQ(timers->GetRemaining(handle), 60);
  root->UpdateWorld(40);
  EXPECT_EQ(timers->GetRemaining(handle), 20);
  journal.clear();
  root->UpdateWorld(40);
  EXPECT_EQ(LinesStartingWith(journal, "user 90301"), Journal{"user 90301 7"});
  EXPECT_EQ(timers->GetRemaining(handle), -1);
  EXPECT_EQ(timers->GetActiveCount(), 0);
  EXPECT_EQ(RunFrames(5, 40), std::vector<int>{});
  // The freed slot is handed out again with the next generation.
  EXPECT_EQ(user->AddTimer(10, kExpired, 0, 0), 1 << 7);
}

TEST_F(TimerTaskTest, ARepeatingTimerShorterThanTheFrameExpiresOnceEveryFrame) {
  int handle = user->AddTimer(30, kExpired, 1, 0);
  // 30 ms is less than one 40 ms frame, so the timer fires each frame. Afterwards the remaining
  // time is the full 30 again: the 10 ms past each expiry is not carried over.
  EXPECT_EQ(RunFrames(4, 40), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(timers->GetRemaining(handle), 30);
  EXPECT_TRUE(user->RemoveTimer(handle));
  EXPECT_FALSE(user->RemoveTimer(handle));
  EXPECT_EQ(RunFrames(2, 40), std::vector<int>{});
}

TEST_F(TimerTaskTest, AStaleHandleCannotRemoveTheNewerTimerOfItsSlot) {
  int old = user->AddTimer(500, kExpired, 0, 0);
  EXPECT_TRUE(user->RemoveTimer(old));
  int newer = user->AddTimer(500, kExpired, 0, 0);
  // Same slot, different generation, so the old handle no longer matches.
  EXPECT_EQ(newer & 127, old & 127);
  EXPECT_NE(newer, old);
  EXPECT_FALSE(user->RemoveTimer(old));
  EXPECT_EQ(timers->GetRemaining(newer), 500);
  // -1 is invalid. 127 is slot 127 in generation 0, which is unused. The last value is newer's
  // slot in a wrong generation.
  for (int handle : {-1, 127, newer + (5 << 7)}) {
    EXPECT_FALSE(user->RemoveTimer(handle)) << handle;
  }
  // A remove without a result byte changes nothing.
  root->SendMessage(MSG_REMOVE_TIMER, newer, nullptr);
  EXPECT_TRUE(user->RemoveTimer(newer));
}

TEST_F(TimerTaskTest, NothingAdvancesWhileThePauseFlagIsSet) {
  int handle = user->AddTimer(50, kExpired, 0, 0);
  SetPaused(true);
  // While paused, the remaining time stays at 50. After the pause it drops 50 to 10, and the timer
  // expires in the second frame.
  EXPECT_EQ(RunFrames(20, 40), std::vector<int>{});
  EXPECT_EQ(timers->GetRemaining(handle), 50);
  SetPaused(false);
  EXPECT_EQ(RunFrames(2, 40), std::vector<int>{2});
}

TEST_F(TimerTaskTest, AFullTableAnswersMinusOneAndKeepsEveryTimerRunning) {
  StubEntity* owner = Spawn(1104, "owner");
  std::vector<int> handles;
  // Fills every slot. The task path, the entity path and the message path below must each answer
  // -1 and log the warning once.
  for (int i = 0; i < TimerTask::kSlots; ++i) handles.push_back(user->AddTimer(80, kExpired, 0, i));
  ZuvLogCapture log;
  EXPECT_EQ(user->AddTimer(10, kExpired, 0, 55), -1);
  EXPECT_EQ(owner->AddTimer(10, kExpired, false, false, 55), -1);
  TimerRequest request{10, 0, kExpired, 33, nullptr};
  root->SendMessage(MSG_ADD_TIMER, 0, &request);
  // The message path reports failure by writing -1 into the request's param.
  EXPECT_EQ(request.param, -1);
  EXPECT_EQ(log.Lines(),
            Journal(3, "***Warning : *** Timer table full - timer of message 90301 not added"));
  EXPECT_EQ(timers->GetActiveCount(), TimerTask::kSlots);
  EXPECT_FALSE(user->RemoveTimer(-1));
  journal.clear();
  root->UpdateWorld(40);
  root->UpdateWorld(40);
  // All kSlots timers of 80 ms expire in the second 40 ms frame, one line each.
  EXPECT_EQ(LinesStartingWith(journal, "user 90301").size(), 128u);
  EXPECT_EQ(timers->GetMaxActiveCount(), TimerTask::kSlots);
}

TEST_F(TimerTaskTest, OwnedTimersCallTheirOwnerBackAndDieWithIt) {
  StubEntity* owner = Spawn(1104, "owner");
  int once = owner->AddTimer(40, 11, false, false, 0);
  int unowned = owner->AddTimer(40, kExpired, false, true, 9);
  EXPECT_NE(once, -1);
  journal.clear();
  root->UpdateWorld(40);
  // The owned timer calls its owner back with its id. With the fourth argument set, expiry instead
  // reaches the user task as kExpired with param 9, and the owner cannot remove that timer.
  EXPECT_EQ(LinesStartingWith(journal, "owner timer"), Journal{"owner timer 11"});
  EXPECT_EQ(LinesStartingWith(journal, "user 90301"), Journal{"user 90301 9"});
  EXPECT_FALSE(owner->RemoveTimer(unowned));

  // An owner deleted without removing its timer takes it along.
  owner->AddTimer(40, 12, true, false, 0);
  owner->SetAlive(false);
  root->UpdateWorld(10);  // reaped
  // The 10 ms frame did not expire the timer, so it is still counted. On the next pass it is
  // dropped without calling back its dead owner.
  EXPECT_EQ(timers->GetActiveCount(), 1);
  journal.clear();
  root->UpdateWorld(40);
  EXPECT_EQ(timers->GetActiveCount(), 0);
  EXPECT_TRUE(LinesStartingWith(journal, "owner").empty());
}

TEST_F(TimerTaskTest, CallbacksMayAddTimersAndRemoveTheirOwn) {
  StubEntity* owner = Spawn(1104, "owner");
  int added = -1;
  int self = -1;
  owner->onTimer = [&](int id) {
    if (id == 1) added = owner->AddTimer(100, 2, false, false, 0);
    if (id == 3) {
      EXPECT_TRUE(owner->RemoveTimer(self));
    }
  };
  int first = owner->AddTimer(40, 1, false, false, 0);
  root->UpdateWorld(40);
  // The expiring slot was still busy: the new timer took the next one, and
  // being behind the scan it was advanced in the same pass.
  EXPECT_EQ(added & 127, (first & 127) + 1);
  // Taking 40 ms from 100 gives 60.
  EXPECT_EQ(timers->GetRemaining(added), 60);
  EXPECT_EQ(timers->GetActiveCount(), 1);
  EXPECT_TRUE(owner->RemoveTimer(added));

  self = owner->AddTimer(40, 3, false, false, 0);
  root->UpdateWorld(40);
  EXPECT_EQ(timers->GetActiveCount(), 0);
  EXPECT_EQ(timers->GetRemaining(self), -1);
  // Its slot is free and is handed out again.
  EXPECT_EQ(owner->AddTimer(40, 4, false, false, 0) & 127, self & 127);
}

TEST_F(TimerTaskTest, ACallbackThatReplacesItsOwnTimerKeepsTheReplacement) {
  StubEntity* owner = Spawn(1104, "owner");
  int self = -1;
  int replacement = -1;
  owner->onTimer = [&](int) {
    EXPECT_TRUE(owner->RemoveTimer(self));
    replacement = owner->AddTimer(200, 6, false, false, 0);
  };
  self = owner->AddTimer(40, 5, true, false, 0);
  root->UpdateWorld(40);
  // The remove freed the slot, so the replacement takes it. The scan has already passed that slot,
  // so the 200 is not reduced this frame.
  EXPECT_EQ(replacement & 127, self & 127);
  EXPECT_EQ(timers->GetRemaining(replacement), 200);
  EXPECT_EQ(timers->GetActiveCount(), 1);
}

TEST_F(TimerTaskTest, TheDestructorLogsTheHighWaterMark) {
  user->AddTimer(10, kExpired, 0, 0);
  user->AddTimer(10, kExpired, 0, 0);
  ZuvLogCapture log;
  // Tearing down destroys the Timer Task, which logs its peak of 2 timers and clears the instance.
  // SetUp is run again so that the fixture's own TearDown still has a world to tear down.
  TearDown();
  Journal lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Max Timers = 2"), lines.end());
  EXPECT_EQ(TimerTask::GetInstance(), nullptr);
  SetUp();
}

}  // namespace
