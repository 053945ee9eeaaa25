// The Debug Task: the left Ctrl key counts only with debug keys enabled,
// the overlays it writes into the debug text (tasks, the entity census,
// message statistics per frame and sorted by id, timers), the statistics
// emptied by M, the profiling toggle and the screenshot asked by Ctrl+G.
#include <filesystem>
#include <string>

#include "DebugTextCapture.h"
#include "GameTestSupport.h"
#include "ScopedGameApp.h"
#include "StreamTestSupport.h"
#include "ZWin32Storage.h"
#include "ZuvLogCapture.h"
#include "ZuvStorage.h"
#include "tasks/DebugTask.h"
#include "tasks/TimerTask.h"

namespace {

constexpr int kCtrl = 29;

class DebugTaskTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    root->SendMessage(MSG_CREATE_TASK, DebugTask::kTypeId, nullptr);
    GameRoot::TaskIterator it;
    ASSERT_TRUE(root->FindFirstTask(it, DebugTask::kTypeId));
    task = static_cast<DebugTask*>(it.task);
  }
  void Key(int key, bool press = true) {
    InputEvent event{0, 0, 0, press ? 1 : 2, key};
    root->SendMessage(press ? MSG_INPUT_RAW_PRESSED : MSG_INPUT_RAW_RELEASED, -1, &event);
  }
  void CtrlKey(int key) {
    Key(kCtrl);
    Key(key);
    Key(key, false);
    Key(kCtrl, false);
  }
  std::string Frame() {
    root->UpdateWorld(20);
    return text.Take();
  }

  ScopedGameApp game;
  DebugTextCapture text;
  DebugTask* task = nullptr;
};

TEST_F(DebugTaskTest, WithoutDebugKeysCtrlCountsForNothing) {
  game.app.m_DebugKeysEnabled = 0;
  Key(kCtrl);
  EXPECT_FALSE(task->IsCtrlHeld());
  Key(20);  // T
  EXPECT_FALSE(task->ShowsTasks());
  EXPECT_EQ(Frame(), "");

  game.app.m_DebugKeysEnabled = 1;
  Key(kCtrl);
  EXPECT_TRUE(task->IsCtrlHeld());
  Key(20);
  EXPECT_TRUE(task->ShowsTasks());
  Key(kCtrl, false);
  EXPECT_FALSE(task->IsCtrlHeld());
  // A controller button of the same number is no key.
  InputEvent button{2, 0, 2, 1, kCtrl};
  root->SendMessage(MSG_INPUT_RAW_PRESSED, -1, &button);
  EXPECT_FALSE(task->IsCtrlHeld());
}

TEST_F(DebugTaskTest, TheTaskListAndTheEntityCensusInOrderOfFirstAppearance) {
  game.app.m_DebugKeysEnabled = 1;
  UseStubEntities({1113, 1114});
  AddTask("recorder")->SetName("Recorder");
  Spawn(1113, "first fish");
  Spawn(1114, "eel");
  Spawn(1113, "second fish");
  CtrlKey(20);  // T
  CtrlKey(18);  // E
  EXPECT_EQ(Frame(),
            "Task: Debug Task\n"
            "Task: Recorder\n"
            "Ent: first fish(ID:1113, count:2)\n"
            "Ent: eel(ID:1114, count:1)\n");
  CtrlKey(18);
  CtrlKey(20);
  EXPECT_EQ(Frame(), "");
}

TEST_F(DebugTaskTest, MessageStatisticsStaySortedAndCountPerFrame) {
  game.app.m_DebugKeysEnabled = 1;
  CtrlKey(50);  // M: on; the releases after it are counted already
  ASSERT_TRUE(task->ShowsMessages());
  for (int id : {30005, 30001, 30009, 30001, 30003}) root->SendMessage(id, 0, nullptr);
  std::vector<int> ids;
  for (const DebugTask::MessageCount& record : task->GetMessageCounts()) ids.push_back(record.id);
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_EQ(ids, (std::vector<int>{MSG_INPUT_RAW_RELEASED, 30001, 30003, 30005, 30009}));
  EXPECT_EQ(Frame(),
            "Msg=009601 (No=002, T=000000)  Msg=030001 (No=002, T=000000)\n"
            "Msg=030003 (No=001, T=000000)  Msg=030005 (No=001, T=000000)\n"
            "Msg=030009 (No=001, T=000000)\n"
            "Total Messages : 7\n");
  // The counts start again each frame.
  root->SendMessage(30003, 0, nullptr);
  EXPECT_EQ(Frame(),
            "Msg=009601 (No=000, T=000000)  Msg=030001 (No=000, T=000000)\n"
            "Msg=030003 (No=001, T=000000)  Msg=030005 (No=000, T=000000)\n"
            "Msg=030009 (No=000, T=000000)\n"
            "Total Messages : 1\n");
  // M without Ctrl while they are on changes nothing.
  Key(50);
  EXPECT_TRUE(task->ShowsMessages());
  EXPECT_FALSE(task->GetMessageCounts().empty());
  // Ctrl+M switches them off and empties the list.
  Key(kCtrl);
  Key(50);
  EXPECT_FALSE(task->ShowsMessages());
  EXPECT_TRUE(task->GetMessageCounts().empty());
}

TEST_F(DebugTaskTest, MWithoutCtrlEmptiesTheStatisticsWhileTheyAreOff) {
  game.app.m_DebugKeysEnabled = 1;
  CtrlKey(50);
  root->SendMessage(30001, 0, nullptr);
  // Switched off with Ctrl held over a message that keeps counting: M
  // empties what was counted; another M without Ctrl keeps it empty and off.
  Key(kCtrl);
  Key(50);
  EXPECT_TRUE(task->GetMessageCounts().empty());
  Key(kCtrl, false);
  Key(50);
  EXPECT_FALSE(task->ShowsMessages());
  EXPECT_TRUE(task->GetMessageCounts().empty());
}

TEST_F(DebugTaskTest, TheTimerOverlayListsMessageAndCallbackTimers) {
  game.app.m_DebugKeysEnabled = 1;
  root->SendMessage(MSG_CREATE_TASK, TimerTask::kTypeId, nullptr);
  TimerRequest request{1500, 0, 31234, 0, nullptr};
  root->SendMessage(MSG_ADD_TIMER, 0, &request);
  CtrlKey(46);  // C
  const std::string text = Frame();
  EXPECT_NE(text.find("Timer: 0"), std::string::npos) << text;
  EXPECT_NE(text.find("(MSG=00031234)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("MSG Timers:001,  Callback Timers:000,  Total: 001\n"), std::string::npos) << text;
}

TEST_F(DebugTaskTest, F2TogglesProfilingAndThePausedUpdateStillWrites) {
  game.app.m_DebugKeysEnabled = 1;
  root->SendMessage(MSG_DEBUG_TOGGLE_PROFILING, 0, nullptr);
  EXPECT_EQ(game.app.m_ProfilingOverlay, 1);
  root->SendMessage(MSG_DEBUG_TOGGLE_PROFILING, 0, nullptr);
  EXPECT_EQ(game.app.m_ProfilingOverlay, 0);
  CtrlKey(20);
  SetPaused(true);
  EXPECT_EQ(Frame(), "Task: Debug Task\n");
}

// Ctrl+G asks the application for a screenshot at every press. The test's
// application has no window: each press says why nothing was written, and
// no file is made (the numbered files of a real window are the GL tests').
TEST_F(DebugTaskTest, CtrlGAsksTheApplicationForAScreenshotAtEveryPress) {
  game.app.m_DebugKeysEnabled = 1;
  TempFolder folder;
  ZuvPtr<IZStorage> previous = ZuvGetDefaultStorage();
  ZuvSetDefaultStorage(ZWin32Storage::Create((folder.Path() + "/").c_str()));
  ZuvLogCapture log;
  CtrlKey(34);
  CtrlKey(34);
  ZuvSetDefaultStorage(previous);
  size_t refusals = 0;
  for (const std::string& line : log.Lines())
    if (line.find("*** Unable to save the screenshot : there is no window") != std::string::npos) ++refusals;
  EXPECT_EQ(refusals, 2u) << log.Text();
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

}  // namespace
